"""The display shows a long text whole, drawn smaller down to 9 px; past that it shows the
tail behind a mark "…" that says the text goes on. A click on it still shows the whole text.
The lit memory mark shows its "M" whole.

Each display case is read from the screen and compared with the same text drawn whole by the
helper (nothing clipped) in the display font at the size the display should use: the largest
whole pixel size from 21 down to 9 at which the text's ink, the slant of its last glyph
included, and a clear column fit into the display's 105 pixels. The two must agree pixel for
pixel, and the ink must end at least one column before the display's right edge (x 122): a
glyph shaved by the display's edge fails, however few its cut pixels."""

import os
import unittest

import harness
import xproto

BACKUP_ON = "[buckup]\nbool=1\n"
# The display's last column; a text's ink ends before it.
DISPLAY_RIGHT_EDGE = harness.DISPLAY_LABEL[0] + harness.DISPLAY_LABEL[2] - 1


def ReadPpm(path):
    with open(path, "rb") as f:
        magic, width, height, _, pixels = f.read().split(maxsplit=4)
    assert magic == b"P6", "the helper wrote no PPM"
    return xproto.Image(int(width), int(height), pixels)


def WholeDisplayReference(session, text, pixels):
    """Ink mask of text drawn whole in the display font at pixels, in the label's rows."""
    path = os.path.join(session.dir, "whole.ppm")
    session._Helper("display-whole", text, str(pixels), path)
    return harness.InkMask(ReadPpm(path))


def GlyphReference(session, family, pixels, text):
    path = os.path.join(session.dir, "glyph.ppm")
    session._Helper("glyph", family, str(pixels), text, path)
    return harness.InkMask(ReadPpm(path))


def DisplayInkAll(calc):
    """The dark pixels of the whole display label, (x, y) in the label."""
    return harness.InkMask(calc.Face().Crop(*harness.DISPLAY_LABEL))


def MovedTo(reference, ink):
    """The reference's pixels moved left or right so that its first column is the ink's."""
    if not reference or not ink:
        return set(reference)
    dx = min(x for x, _ in ink) - min(x for x, _ in reference)
    return {(x + dx, y) for x, y in reference}


def AssertShownWhole(test, calc, text, reference):
    """Waits until the display's ink is the reference's, pixel for pixel, then checks that it
    lies inside the display with a clear column at its right."""

    def Whole():
        ink = DisplayInkAll(calc)
        return ink if ink and ink == MovedTo(reference, ink) else None

    try:
        ink = harness.WaitUntil(Whole, "the display to show %r whole" % text[-24:])
    except harness.Timeout:
        ink = DisplayInkAll(calc)
        expected = MovedTo(reference, ink)
        harness.SaveArtifact(
            calc.Face(),
            "display-not-whole-%s.png" % "".join(c if c.isalnum() else "_" for c in text[-20:]),
        )
        test.fail(
            "%r: %d pixels of the whole text are not shown, %d shown are not in it; "
            "columns %s of it are missing"
            % (
                text,
                len(expected - ink),
                len(ink - expected),
                sorted({x for x, _ in expected} - {x for x, _ in ink}),
            )
        )
    left = harness.DISPLAY_LABEL[0]
    test.assertGreaterEqual(left + min(x for x, _ in ink), left, text)
    test.assertLess(left + max(x for x, _ in ink), DISPLAY_RIGHT_EDGE, text)


class FitsWhole(unittest.TestCase):
    # name, keys clicked (or a display restored from the settings), the text, its size
    CASES = [
        ("nine_digits_full_size", "1 2 3 4 5 6 7 8 9", None, "123456789", 21),
        ("ten_digits", "1 2 3 4 5 6 7 8 9 0", None, "1234567890", 20),
        ("one_third", "1 / 3 =", None, "0.333333333333333", 12),
        ("square", "1 2 3 4 5 6 7 * 1 2 3 4 5 6 7 =", None, "1524155677489", 16),
        ("product_twice", "1 2 3 4 5 6 7 8 9 * 1 2 3 4 5 = =", None, "1.88157289671102E20", 10),
        ("nearly_one", "", "0.999999999999999", "0.999999999999999", 12),
        ("longest_result", "", "-1.23456789012345E-300", "-1.23456789012345E-300", 9),
        ("largest", "", "1.79769313486232E308", "1.79769313486232E308", 10),
    ]

    def test_results_fit_whole(self):
        with harness.Session() as session:
            for name, keys, stored, text, pixels in self.CASES:
                ini = BACKUP_ON + ("ekisyou=%s\n" % stored if stored else "")
                with self.subTest(name):
                    calc = harness.Calculator(session, ini, name=name).Start()
                    calc.Keys(keys)
                    session.ParkPointer()
                    AssertShownWhole(self, calc, text, WholeDisplayReference(session, text, pixels))
                    calc.Exit()


class Continues(unittest.TestCase):
    def test_past_the_minimum_the_tail_shows_behind_the_mark(self):
        digits = "1234567890" * 3 + "12"
        with harness.Running() as (session, calc):
            session.ParkPointer()
            session.Type(digits)
            # At 9 px the mark takes 12 px: 20 digits of 4.5 px, the slant and a clear column.
            shown = "…" + digits[-20:]
            AssertShownWhole(self, calc, shown, WholeDisplayReference(session, shown, 9))
            # A click on the display shows the whole text.
            calc.Click(harness.DISPLAY_POINT)
            message = calc.WaitMessage()
            width = session.TextWidth("IPAPMincho", 15, digits)
            self.assertEqual(session.Geometry(message)[2], width + 100)
            session.Key("Return")
            calc.WaitGone(message)


# Around the memory mark's place (16, 38), away from the display's text and the keys.
MARK_SURROUNDINGS = (8, 30, 32, 26)


def LitMemoryMark(calc, unlit):
    """The pixels the lit memory mark darkens, in face coordinates."""
    left, top, width, height = MARK_SURROUNDINGS
    lit = calc.Face().Crop(*MARK_SURROUNDINGS)
    return {
        (left + x, top + y) for x, y in harness.InkMask(lit) if lit.Pixel(x, y) != unlit.Pixel(x, y)
    }


def AssertMarkWhole(test, calc, reference):
    """The lit "M" shows as many columns and rows as the glyph drawn whole: both its stems."""
    columns = len({x for x, _ in reference})
    rows = len({y for _, y in reference})
    unlit = calc.Face().Crop(*MARK_SURROUNDINGS)
    calc.Keys("1 MS")
    calc.session.ParkPointer()
    try:
        mark = harness.WaitUntil(
            lambda: (lambda ink: ink if len({x for x, _ in ink}) >= columns else None)(
                LitMemoryMark(calc, unlit)
            ),
            "the memory mark to show %d columns" % columns,
        )
    except harness.Timeout:
        harness.SaveArtifact(calc.Face(), "memory-mark-cut.png")
        raise
    test.assertEqual(len({x for x, _ in mark}), columns)
    test.assertEqual(len({y for _, y in mark}), rows)
    # It starts at its place, x 16, and its glyph leans on nothing left of it.
    test.assertGreaterEqual(min(x for x, _ in mark), 16)


# A fontconfig file with the system's configuration but without the IPA fonts, as on a system
# where they are not installed.
NO_IPA_FONTS = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <selectfont><rejectfont>%s</rejectfont></selectfont>
</fontconfig>
""" % "".join(
    '<pattern><patelt name="family"><string>%s</string></patelt></pattern>' % family
    for family in ("IPAMincho", "IPAPMincho", "IPAGothic", "IPAPGothic")
)
# The display's glass, its shaded inner edge included: inside its dark frame.
GLASS = (15, 39, 121, 27)


def InGlass(ink):
    left, top, width, height = GLASS
    return all(left <= x < left + width and top <= y < top + height for x, y in ink)


class OtherFonts(unittest.TestCase):
    """Where the IPA fonts are missing, fontconfig's stand-ins draw the display and the marks
    whole, inside the glass: the display's ink takes as many rows as its text drawn whole, and
    the plus mark's arms are as long as each other."""

    CASES = [("zero", None, "0", 21), ("longest_result", "-1.23456789012345E-300", None, 9)]

    def test_the_display_and_the_marks_lie_inside_the_glass(self):
        with harness.Session() as session:
            conf = os.path.join(session.dir, "fonts.conf")
            with open(conf, "w") as f:
                f.write(NO_IPA_FONTS)
            session.env["FONTCONFIG_FILE"] = conf
            for name, stored, text, pixels in self.CASES:
                ini = BACKUP_ON + ("ekisyou=%s\n" % stored if stored else "")
                with self.subTest(name):
                    calc = harness.Calculator(session, ini, name=name).Start()
                    session.ParkPointer()
                    rows = int(session._Helper("ink-rows", str(pixels), text or stored))
                    left, top, _, _ = harness.DISPLAY_LABEL

                    def Whole():
                        ink = DisplayInkAll(calc)
                        return ink if len({y for _, y in ink}) == rows else None

                    try:
                        ink = harness.WaitUntil(Whole, "the display's ink to take %d rows" % rows)
                    except harness.Timeout:
                        harness.SaveArtifact(calc.Face(), "other-fonts-%s.png" % name)
                        raise
                    self.assertTrue(InGlass({(left + x, top + y) for x, y in ink}), name)
                    calc.Exit()
            # The lit "+" whole: its stem in the middle of its bar and its bar in the middle of
            # its stem (a "+" cut at an edge of its label has one arm short).
            calc = harness.Calculator(session, BACKUP_ON, name="marks").Start()
            session.ParkPointer()
            area = harness.MARK_AREAS["plus"]
            unlit = calc.Face().Crop(*area)
            calc.Keys("1 +")

            def Plus():
                lit = calc.Face().Crop(*area)
                ink = {p for p in harness.InkMask(lit) if lit.Pixel(*p) != unlit.Pixel(*p)}
                return ink if len(ink) >= 5 else None

            ink = harness.WaitUntil(Plus, "the plus mark")
            columns = [x for x, _ in ink]
            rows = [y for _, y in ink]
            stem = max(set(columns), key=columns.count)
            bar = max(set(rows), key=rows.count)
            self.assertLessEqual(abs(2 * stem - (min(columns) + max(columns))), 2, sorted(ink))
            self.assertLessEqual(abs(2 * bar - (min(rows) + max(rows))), 2, sorted(ink))
            self.assertTrue(InGlass({(area[0] + x, area[1] + y) for x, y in ink}))
            calc.Exit()


class MemoryMark(unittest.TestCase):
    def test_the_lit_mark_shows_its_m_whole(self):
        with harness.Running() as (session, calc):
            session.ParkPointer()
            AssertMarkWhole(self, calc, GlyphReference(session, "IPAPGothic", 11, "M"))


if __name__ == "__main__":
    unittest.main()
