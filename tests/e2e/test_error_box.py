"""A long error message: the error box wraps it, also inside a run without spaces, stays on
the screen and shows the message to its end."""

import unittest

import harness
from harness import APP_TITLE, SCREEN_WIDTH, SCREEN_HEIGHT

BACKUP_ON = "[buckup]\nbool=1\n"


class LongMessage(unittest.TestCase):
    def test_a_long_conversion_error_stays_on_the_screen_whole(self):
        # 1,200 characters without a space: "1." repeated, which no parser takes.
        display = "1." * 600
        message = "'%s' は浮動小数点数ではありません." % display
        with harness.Running(BACKUP_ON + "ekisyou=%s\n" % display) as (session, calc):
            expected = session.ReferenceErrorBox(APP_TITLE, message)
            calc.Keys("+")
            box = calc.WaitWindow(APP_TITLE, exclude=(calc.window,))
            x, y, width, height = session.Geometry(box)
            self.assertLessEqual(width, SCREEN_WIDTH)
            self.assertGreaterEqual(x, 0)
            self.assertGreaterEqual(y, 0)
            self.assertLessEqual(y + height, SCREEN_HEIGHT)
            # The same box as the helper's, whose label is not cut: the message to its end.
            self.assertEqual(session.StablePicture(box), expected)
            session.Activate(box)
            session.Key("Return")
            calc.WaitGone(box)


if __name__ == "__main__":
    unittest.main()
