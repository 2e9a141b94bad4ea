"""The display shows a long text whole, drawn smaller down to 9 px; past that it shows the
tail behind a mark "…" that says the text goes on. A click on it still shows the whole text.

Each case is read from the screen by comparing the display's ink with the text drawn by the
helper in the display font at the size the display should use: the largest whole pixel size
from 21 down to 9 at which the text's extent in the display font, its italic slant included,
is at most the display's 105 pixels (the font's characters are half an em wide, and the slant
adds about a quarter em at the right: "1234567890" takes 105 px at 20 px)."""

import unittest

import harness

BACKUP_ON = "[buckup]\nbool=1\n"


class FitsWhole(unittest.TestCase):
    # name, keys clicked (or a display restored from the settings), the text, its size
    CASES = [
        ("nine_digits_full_size", "1 2 3 4 5 6 7 8 9", None, "123456789", None),
        ("ten_digits", "1 2 3 4 5 6 7 8 9 0", None, "1234567890", 20),
        ("one_third", "1 / 3 =", None, "0.333333333333333", 11),
        ("square", "1 2 3 4 5 6 7 * 1 2 3 4 5 6 7 =", None, "1524155677489", 15),
        ("longest_result", "", "-1.23456789012345E-300", "-1.23456789012345E-300", 9),
        ("largest", "", "1.79769313486232E308", "1.79769313486232E308", 10),
    ]

    def test_results_fit_whole(self):
        for name, keys, stored, text, pixels in self.CASES:
            ini = BACKUP_ON + ("ekisyou=%s\n" % stored if stored else "")
            with self.subTest(name), harness.Running(ini) as (session, calc):
                calc.Keys(keys)
                session.ParkPointer()
                calc.WaitDisplay(text, pixels=pixels)


class Continues(unittest.TestCase):
    def test_past_the_minimum_the_tail_shows_behind_the_mark(self):
        digits = "1234567890" * 3 + "12"
        with harness.Running() as (session, calc):
            session.ParkPointer()
            session.Type(digits)
            # At 9 px the mark takes 12 px and leaves 93 px: 20 digits of 4.5 px and the slant.
            calc.WaitDisplay("…" + digits[-20:], pixels=9)
            # A click on the display shows the whole text.
            calc.Click(harness.DISPLAY_POINT)
            message = calc.WaitMessage()
            width = session.TextWidth("IPAPMincho", 15, digits)
            self.assertEqual(session.Geometry(message)[2], width + 100)
            session.Key("Return")
            calc.WaitGone(message)


if __name__ == "__main__":
    unittest.main()
