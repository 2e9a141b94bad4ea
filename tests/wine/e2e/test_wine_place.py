"""mirukaru.exe under Wine: a stored place is where the window opens, also a place partly off
the screen (negative, or past the right and bottom edges), though openbox pulls a window that
Wine maps there fully onto the screen; it stays there after a minimize and a restore, and the
next exit saves it."""

import unittest

import wine_harness as wh
from wine_harness import harness, MAIN_TITLE


class StoredPlace(unittest.TestCase):
    # name, the stored (left, top)
    CASES = [
        ("above_and_left_of_the_screen", (-80, -50)),
        ("left_of_the_screen", (-80, 100)),
        ("past_the_right_and_bottom_edges", (1200, 900)),
        ("on_the_screen", (240, 120)),
    ]

    def test_the_window_opens_where_it_was_and_saves_it_again(self):
        for name, place in self.CASES:
            with self.subTest(name):
                ini = "[pos]\ntop=%d\nleft=%d\n[buckup]\nbool=0\n" % (place[1], place[0])
                with wh.Running(ini) as (session, calc):
                    self.WaitPlace(session, calc, place, "where it was stored")
                    application = calc.ApplicationWindow()
                    session.XdoTool("windowminimize", str(application))
                    calc.WaitGone(calc.window)
                    session.XdoTool("windowactivate", str(application))
                    calc.window = calc.WaitWindow(MAIN_TITLE)
                    self.WaitPlace(session, calc, place, "after a restore")
                    # The exit key may lie off the screen: the window manager's close ends
                    # the program the orderly way, with its save.
                    session.CloseWindow(calc.window)
                    self.assertEqual(calc.WaitExit(wh.START_TIMEOUT), 0)
                    settings = calc.Settings()
                self.assertEqual(
                    (int(settings[("pos", "left")]), int(settings[("pos", "top")])), place
                )

    def WaitPlace(self, session, calc, place, when):
        """Waits until the window manager has the window (WM_STATE) and it lies at place."""
        harness.WaitUntil(
            lambda: "window state: Normal" in session.Property(calc.window, "WM_STATE"),
            "the window manager to take the window",
        )
        try:
            harness.WaitUntil(lambda: calc.Origin() == place, "the window at %s %s" % (place, when))
        except harness.Timeout:
            self.fail("the window lies at %s, not at %s, %s" % (calc.Origin(), place, when))


if __name__ == "__main__":
    unittest.main()
