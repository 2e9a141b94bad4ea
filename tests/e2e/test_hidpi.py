"""The program at twice the pixel density: under QT_SCALE_FACTOR=2, on a screen of 192 dpi, and
on one of 144 dpi (1.5, rounded to a whole 2). The face, the marks, the display text and the
message window are twice the size and crisp (the picture repeated pixel by pixel, the texts
drawn at the full resolution), the hot areas and the outlines scale with them, and the
settings file keeps the position in the units of 1x."""

import unittest

import harness
from harness import KEYS, SCREEN_HEIGHT, SCREEN_WIDTH
from hidpi import (
    FacePixelsNotRepeated,
    PLACE,
    STATE,
    TEXT_AREAS,
    InkBox,
    PressedKeyWrongPixels,
    Repeated,
    ShapePoints,
)

SCALE = 2
# name, environment added for the program, the screen's Xft.dpi (None: not set)
SCALED = [
    ("scale_factor_2", {"QT_SCALE_FACTOR": "2"}, None),
    ("screen_192_dpi", {}, 192),
    ("screen_144_dpi_rounds_to_2", {}, 144),
]
HELP_TEXT = "制 作 ： 柏 木  遥 人"


def Scaled(point):
    return point[0] * SCALE, point[1] * SCALE


def HiDpiSession(env, dpi):
    session = harness.Session()
    session.env.update(env)
    if dpi is not None:
        session.Tool(
            "xprop",
            "-root",
            "-f",
            "RESOURCE_MANAGER",
            "8s",
            "-set",
            "RESOURCE_MANAGER",
            "Xft.dpi:\t%d\n" % dpi,
            check=True,
        )
    return session


class HiDpi(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        """The same state at 1x: the picture, the ellipse, the message window's width."""
        with harness.Session() as session:
            calc = harness.Calculator(session, STATE).Start()
            session.ParkPointer()
            cls.face = session.StablePicture(calc.window)
            calc.Keys("egg")
            harness.WaitUntil(lambda: not session.ShapeContains(calc.window, 2, 2), "the egg")
            cls.egg = ShapePoints(session, calc.window)
            cls.helpWidth = session.TextWidth("IPAPMincho", 15, HELP_TEXT) + 100
            calc.Exit()

    def test_face_marks_and_display_are_twice_the_size_and_crisp(self):
        for name, env, dpi in SCALED:
            with self.subTest(name), HiDpiSession(env, dpi) as session:
                calc = harness.Calculator(session, STATE).Start()
                self.assertEqual(
                    session.Geometry(calc.window),
                    (PLACE[0] * SCALE, PLACE[1] * SCALE, 150 * SCALE, 235 * SCALE),
                )
                session.ParkPointer()
                picture = session.StablePicture(calc.window)
                harness.SaveArtifact(picture, "hidpi-%s.png" % name)
                wrong = FacePixelsNotRepeated(picture, self.face, SCALE)
                self.assertEqual(wrong[:5], [], "face pixels that are not the 1x pixel repeated")
                for area, rect in TEXT_AREAS.items():
                    small, large = InkBox(self.face, rect, 1), InkBox(picture, rect, SCALE)
                    self.assertIsNotNone(large, area)
                    for one, two in zip(small, large):
                        self.assertLessEqual(
                            abs(two - SCALE * one),
                            3,
                            "%s: ink %s at 1x, %s at 2x" % (area, small, large),
                        )
                # Drawn at the full resolution, not the 1x text blown up.
                x, y, w, h = TEXT_AREAS["display"]
                small = harness.InkMask(self.face.Crop(x, y, w, h))
                large = harness.InkMask(picture.Crop(x * SCALE, y * SCALE, w * SCALE, h * SCALE))
                blownUp = Repeated(small, SCALE)
                self.assertGreater(len(large ^ blownUp), len(large) // 20)
                x, y = calc.Origin()
                session.Click(x + KEYS["exit"][0] * SCALE, y + KEYS["exit"][1] * SCALE)
                calc.WaitExit()

    def test_keys_outlines_message_and_saved_place_scale(self):
        for name, env, dpi in SCALED:
            with self.subTest(name), HiDpiSession(env, dpi) as session:
                calc = harness.Calculator(session, STATE).Start()
                origin = calc.Origin()

                def Click(point, button=1):
                    session.Click(
                        origin[0] + point[0] * SCALE, origin[1] + point[1] * SCALE, button
                    )

                # A key held down shows its 18 x 16 hot area, now 36 x 32, in negative.
                wrong = PressedKeyWrongPixels(session, calc.window, KEYS["5"], SCALE)
                self.assertEqual(wrong[:5], [], "pixels that are not the pressed key's negative")
                session.XdoTool("mouseup", "1")

                for key in "AC 1 2 + 3 =".split():
                    Click(KEYS[key])

                Click(KEYS["egg"])
                harness.WaitUntil(lambda: not session.ShapeContains(calc.window, 4, 4), "the egg")
                self.assertEqual(ShapePoints(session, calc.window), Repeated(self.egg, SCALE))

                Click(KEYS["help"])
                message = calc.WaitMessage()
                x, y, w, h = session.Geometry(message)
                self.assertLessEqual(abs(w - self.helpWidth * SCALE), 2 * SCALE)
                self.assertEqual(h, 112 * SCALE)
                self.assertLessEqual(abs(x - (SCREEN_WIDTH - w) // 2), 1)
                self.assertLessEqual(abs(y - (SCREEN_HEIGHT - h) // 2), 1)
                self.assertFalse(session.ShapeContains(message, 3 * SCALE, 3 * SCALE))
                self.assertTrue(session.ShapeContains(message, w // 2, h // 2))
                harness.SaveArtifact(session.StablePicture(message), "hidpi-message-%s.png" % name)
                session.Click(x + w // 2, y + 92 * SCALE)  # the OK button
                calc.WaitGone(message)

                # A drag of (100, 60) screen pixels is one of (50, 30) in the settings file.
                px, py = (
                    origin[0] + harness.BARE_FACE_POINT[0] * SCALE,
                    origin[1] + harness.BARE_FACE_POINT[1] * SCALE,
                )
                self.assertEqual(origin, (PLACE[0] * SCALE, PLACE[1] * SCALE))
                final = harness.Drag(session, calc, (px, py), (100, 60))
                self.assertTrue(
                    final[0] > origin[0] and final[1] > origin[1],
                    "moved from %s to %s" % (origin, final),
                )
                origin = final
                Click(KEYS["exit"])
                calc.WaitExit()
                settings = calc.Settings()
                self.assertEqual(settings[("buckup", "ekisyou")], "15")
                # Saved in the units of 1x: half the screen pixels.
                saved = (int(settings[("pos", "left")]), int(settings[("pos", "top")]))
                for got, pixels in zip(saved, final):
                    self.assertIn(got, (pixels // SCALE, (pixels + 1) // SCALE))


if __name__ == "__main__":
    unittest.main()
