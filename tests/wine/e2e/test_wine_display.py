"""mirukaru.exe under Wine: a long display text shows whole, drawn smaller down to 9 px; past
that the tail shows behind the mark "…". Each case is read from the screen by comparing the
display's ink with the text drawn by the system at the size the display should use: the
largest whole pixel size from 21 down to 9 at which the system measures the text at most the
display's 105 pixels. The system's measure gives the sizes of the table; next to the Linux
build's, 1 ÷ 3 and the square are one size larger (the system's made-up italic reports no
lean beyond the last character's advance). Left out while the calculator window takes no keys
(the fitted display came with the keyboard)."""

import unittest

import wine_harness as wh
from wine_harness import harness

BACKUP_ON = "[buckup]\nbool=1\n"


class FitsWhole(unittest.TestCase):
    # name, keys clicked (or a display restored from the settings), the text, its size
    CASES = [
        ("nine_digits_full_size", "1 2 3 4 5 6 7 8 9", None, "123456789", None),
        ("ten_digits", "1 2 3 4 5 6 7 8 9 0", None, "1234567890", 20),
        ("one_third", "1 / 3 =", None, "0.333333333333333", 12),
        ("square", "1 2 3 4 5 6 7 * 1 2 3 4 5 6 7 =", None, "1524155677489", 16),
        ("longest_result", "", "-1.23456789012345E-300", "-1.23456789012345E-300", 9),
    ]

    def test_results_fit_whole(self):
        with wh.WineSession() as session:
            for name, keys, stored, text, pixels in self.CASES:
                ini = BACKUP_ON + ("ekisyou=%s\n" % stored if stored else "")
                with self.subTest(name):
                    calc = wh.WineCalculator(session, ini, name=name).Start()
                    if keys:
                        calc.Keys(keys)
                    session.ParkPointer()
                    calc.WaitDisplay(text, pixels=pixels)
                    calc.Exit()

    def test_past_the_minimum_the_tail_shows_behind_the_mark(self):
        digits = "1234567890" * 3 + "12"
        with wh.Running(BACKUP_ON + "ekisyou=%s\n" % digits) as (session, calc):
            session.ParkPointer()
            calc.WaitDisplay("…" + digits[-20:], pixels=9)
            calc.Exit()


if __name__ == "__main__":
    unittest.main()
