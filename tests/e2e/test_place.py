"""The place shown is the place saved: a stored position beyond what X11 can place (its
coordinates are 16-bit) is brought into range before the window is placed, and the file then
keeps where the window really was."""

import signal
import unittest

import harness


class StoredPlace(unittest.TestCase):
    CASES = [
        ("far_beyond", "[pos]\ntop=70000\nleft=-70000\n"),
        ("just_beyond", "[pos]\ntop=32768\nleft=-32769\n"),
        ("on_screen", "[pos]\ntop=120\nleft=240\n"),
    ]

    def test_saved_place_is_the_shown_place(self):
        for name, ini in self.CASES:
            with self.subTest(name):
                with harness.Running(ini) as (session, calc):
                    shown = calc.Origin()
                    for coordinate in shown:
                        self.assertTrue(-32768 <= coordinate <= 32767, shown)
                    # A window off the screen takes no click: the end signal ends it the
                    # orderly way, with its save.
                    calc.Signal(signal.SIGTERM)
                    self.assertEqual(calc.WaitExit(), 0)
                    settings = calc.Settings()
                    self.assertEqual(
                        (int(settings[("pos", "left")]), int(settings[("pos", "top")])), shown
                    )
                    if name == "on_screen":
                        self.assertEqual(shown, (240, 120))


if __name__ == "__main__":
    unittest.main()
