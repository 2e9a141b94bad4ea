"""mirukaru.exe under Wine: a long display text shows whole, drawn smaller down to 9 px; past
that the tail shows behind the mark "…"; the lit memory mark shows its "M" whole.

Each display case is read from the screen and compared with the same text drawn whole by the
system (the helper, nothing clipped) at the size the display should use: the largest whole
pixel size from 21 down to 9 at which the text's ink and a clear column fit into the
display's 105 pixels. The system's made-up italic reports no lean beyond the last
character's advance, so the ink is what the system draws, not what it reports. The two
drawings must agree pixel for pixel, and the ink must end at least one column before the
display's right edge (x 122), as on Linux (tests/e2e/test_display.py). A one-line text is drawn
at its characters' designed starts, not at the whole-pixel advances the system would give them,
so the longest result fits at 9 px as on Linux."""

import os
import unittest

import wine_harness as wh
from wine_harness import harness

import test_display as linux

BACKUP_ON = "[buckup]\nbool=1\n"


def WholeDisplayReference(session, text, pixels):
    """Ink mask of text drawn whole by the system in the display font at pixels."""
    path = os.path.join(session.dir, "whole.ppm")
    session.RunHelper("display-whole", text, str(pixels), wh.WindowsPath(path), output=path)
    return harness.InkMask(linux.ReadPpm(path))


def GlyphReference(session, family, pixels, text):
    path = os.path.join(session.dir, "glyph.ppm")
    session.RunHelper("glyph", family, str(pixels), text, wh.WindowsPath(path), output=path)
    return harness.InkMask(linux.ReadPpm(path))


class FitsWhole(unittest.TestCase):
    # name, keys clicked (or a display restored from the settings), the text, its size
    CASES = [
        ("nine_digits_full_size", "1 2 3 4 5 6 7 8 9", None, "123456789", 21),
        ("ten_digits", "1 2 3 4 5 6 7 8 9 0", None, "1234567890", 20),
        ("one_third", "1 / 3 =", None, "0.333333333333333", 12),
        ("square", "1 2 3 4 5 6 7 * 1 2 3 4 5 6 7 =", None, "1524155677489", 16),
        # One size larger than on Linux: the system's made-up italic leans a column less.
        ("product_twice", "1 2 3 4 5 6 7 8 9 * 1 2 3 4 5 = =", None, "1.88157289671102E20", 11),
        ("nearly_one", "", "0.999999999999999", "0.999999999999999", 12),
    ]

    def test_results_fit_whole(self):
        self.AssertCasesWhole(self.CASES)

    # The system would round the display font's half-em advance at 9 px (4.5 px) up to 5 px,
    # and the 22 characters of the longest result would take 110 px; placed at their designed
    # starts they take 99.
    def test_the_longest_result_fits_whole(self):
        self.AssertCasesWhole(
            [("longest_result", "", "-1.23456789012345E-300", "-1.23456789012345E-300", 9)]
        )

    def AssertCasesWhole(self, cases):
        with wh.WineSession() as session:
            for name, keys, stored, text, pixels in cases:
                ini = BACKUP_ON + ("ekisyou=%s\n" % stored if stored else "")
                with self.subTest(name):
                    calc = wh.WineCalculator(session, ini, name=name).Start()
                    if keys:
                        calc.Keys(keys)
                    session.ParkPointer()
                    linux.AssertShownWhole(
                        self, calc, text, WholeDisplayReference(session, text, pixels)
                    )
                    calc.Exit()

    def test_past_the_minimum_the_tail_shows_behind_the_mark(self):
        digits = "1234567890" * 3 + "12"
        with wh.Running(BACKUP_ON + "ekisyou=%s\n" % digits) as (session, calc):
            session.ParkPointer()
            # At 9 px the digits are 4.5 px wide: 20 of them beside the mark, as on Linux.
            shown = "…" + digits[-20:]
            linux.AssertShownWhole(self, calc, shown, WholeDisplayReference(session, shown, 9))
            calc.Exit()


class MemoryMark(unittest.TestCase):
    def test_the_lit_mark_shows_its_m_whole(self):
        with wh.Running() as (session, calc):
            session.ParkPointer()
            linux.AssertMarkWhole(self, calc, GlyphReference(session, "ＭＳ Ｐゴシック", 11, "M"))
            calc.Exit()


if __name__ == "__main__":
    unittest.main()
