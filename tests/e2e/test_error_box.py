"""The error box: a long message wraps, also inside a run without spaces, stays on the screen
and shows the message to its end; the box shown at start takes the keyboard."""

import unittest

import harness
from harness import APP_TITLE, MAIN_TITLE, SCREEN_WIDTH, SCREEN_HEIGHT


def TextLines(image, left, right):
    """The count of bands of rows with ink between columns left and right."""
    inked = [
        any(sum(image.Pixel(x, y)) < 3 * 100 for x in range(left, right))
        for y in range(image.height)
    ]
    return sum(1 for y, ink in enumerate(inked) if ink and (y == 0 or not inked[y - 1]))


class LongMessage(unittest.TestCase):
    def test_a_long_conversion_error_stays_on_the_screen_whole(self):
        # 1,200 digits pasted and two points typed: no parser takes it.
        display = "1" * 1200 + ".."
        message = "'%s' は浮動小数点数ではありません." % display
        with harness.Running() as (session, calc):
            session.SetClipboard("1" * 1200)
            session.Key("ctrl+v")
            session.Type("..+")
            box = calc.WaitWindow(APP_TITLE, exclude=(calc.window,))

            # The text wraps into as many lines as it needs in the box, right of the icon and
            # above the button: no user-interface font draws "1" and "." narrower than 3 px on
            # average, so the message needs at least this many lines of the text column (a
            # box that cuts the run shows 2). Under load the box maps before it has its size
            # and text: what it shows is read until it has them, for a bounded time.
            def Laid():
                x, y, width, height = session.Geometry(box)
                picture = session.StablePicture(box)
                lines = TextLines(picture.Crop(0, 0, width, height - 45), 60, width - 10)
                needed = -(-len(message) * 3 // (width - 70))
                return (x, y, width, height, lines, needed) if lines >= needed else None

            try:
                x, y, width, height, lines, needed = harness.WaitUntil(Laid, "the wrapped text")
            except harness.Timeout:
                x, y, width, height = session.Geometry(box)
                self.fail("the box %dx%d shows its message in too few lines" % (width, height))
            self.assertGreaterEqual(x, 0)
            self.assertGreaterEqual(y, 0)
            self.assertLessEqual(x + width, SCREEN_WIDTH)
            self.assertLessEqual(y + height, SCREEN_HEIGHT)
            self.assertGreaterEqual(lines, needed)
            # Ctrl+C in the box copies the message whole.
            session.Activate(box)
            session.Key("ctrl+c")
            harness.WaitUntil(lambda: session.ClipboardText() == message, "the copied message")
            session.Key("Return")
            calc.WaitGone(box)


class AtStart(unittest.TestCase):
    def test_the_box_for_a_bad_stored_number_takes_the_keyboard(self):
        ini = "[buckup]\nbool=1\nmain=abc\n"
        with harness.Session() as session:
            calc = harness.Calculator(session, ini).Start(waitForMain=False)
            box = calc.WaitWindow(APP_TITLE)
            # No activation by the test: Return goes where the keyboard is.
            harness.WaitUntil(
                lambda: session.Tool("xdotool", "getwindowfocus").strip() == str(box),
                "the keyboard in the box",
            )
            session.Key("Return")
            calc.WaitGone(box)
            calc.window = calc.WaitWindow(MAIN_TITLE)
            calc.Exit()


if __name__ == "__main__":
    unittest.main()
