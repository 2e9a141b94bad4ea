"""mirukaru.exe under Wine on screens of 96, 144 and 192 DPI (a prefix each, its user's
LogPixels set): at 144 and 192 the window is drawn at twice the size (the DPI over 96 rounded
to a whole factor, as the Linux build rounds it), the face repeated pixel by pixel and the
display, the marks and the message text drawn in fonts of twice the size, not stretched; the
hot areas, the key feedback, the egg outline and the message window scale with it; the
settings file keeps places in 96-DPI units, as programs that know nothing of the DPI write
them."""

import unittest

import wine_harness as wh
from wine_harness import harness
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

KEYS = harness.KEYS
# dpi, the whole factor it is drawn at
SCREENS = [(96, 1), (144, 2), (192, 2)]
MESSAGE_HEIGHT = 112


def ScreenPixels(units, dpi, scale):
    """Where a place of the file (96-DPI units) lies on the screen: the nearest screen pixel,
    on the grid of the window layer's units (whole multiples of the scale)."""
    pixels = (2 * units * dpi + 96) // (2 * 96)
    return pixels - pixels % scale


class Screen:
    """One calculator started in a prefix of `dpi`, clicked at its scaled places."""

    def __init__(self, session, dpi, scale, ini):
        self.session, self.dpi, self.scale = session, dpi, scale
        self.calc = wh.WineCalculator(session, ini).Start()

    def At(self, point):
        x, y = self.calc.Origin()
        return x + point[0] * self.scale, y + point[1] * self.scale

    def Keys(self, sequence):
        for key in sequence.split():
            self.session.Click(*self.At(KEYS[key]))

    def Picture(self):
        self.session.ParkPointer()
        return self.session.StablePicture(self.calc.window)

    def WaitMessage(self):
        def Find():
            for w in self.calc.Windows():
                if (
                    w != self.calc.window
                    and not self.session.OverrideRedirect(w)
                    and self.session.Geometry(w)[3] == MESSAGE_HEIGHT * self.scale
                ):
                    return w
            return None

        return harness.WaitUntil(Find, "the message window")

    def WaitDisplayInk(self, changed_from):
        """The display's ink once it differs from `changed_from` and has settled."""
        area = TEXT_AREAS["display"]

        def Ink():
            x, y = self.calc.Origin()
            picture = self.session.Screen(x, y, 150 * self.scale, 235 * self.scale)
            ink = InkBox(picture, area, self.scale)
            return picture if ink != changed_from else None

        harness.WaitUntil(Ink, "the display to change")
        picture = self.Picture()
        return picture, InkBox(picture, area, self.scale)


class Dpi(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        """At 96 DPI: the face with the state, the egg's outline, the display's "3"."""
        with wh.WineSession(96) as session:
            screen = Screen(session, 96, 1, STATE)
            cls.face = screen.Picture()
            screen.Keys("AC 1 + 2 =")
            cls.three, cls.threeBox = screen.WaitDisplayInk(
                InkBox(cls.face, TEXT_AREAS["display"], 1)
            )
            cls.threeInk = harness.InkMask(cls.three.Crop(*TEXT_AREAS["display"]))
            screen.Keys("egg")
            harness.WaitUntil(
                lambda: not session.ShapeContains(screen.calc.window, 2, 2), "the egg"
            )
            cls.egg = ShapePoints(session, screen.calc.window)
            screen.Keys("help")
            message = screen.WaitMessage()
            cls.messageSize = session.Geometry(message)[2:]
            session.SendKeyTo(message, "Return")
            screen.calc.WaitGone(message)
            screen.Keys("exit")
            screen.calc.WaitExit(wh.START_TIMEOUT)

    def test_the_face_is_repeated_and_the_texts_drawn_at_the_scaled_size(self):
        for dpi, scale in SCREENS:
            with self.subTest(dpi=dpi), wh.WineSession(dpi) as session:
                screen = Screen(session, dpi, scale, STATE)
                calc = screen.calc
                self.assertEqual(
                    session.Geometry(calc.window),
                    tuple(ScreenPixels(v, dpi, scale) for v in PLACE) + (150 * scale, 235 * scale),
                )
                picture = screen.Picture()
                harness.SaveArtifact(picture, "wine-dpi-%d.png" % dpi)
                wrong = FacePixelsNotRepeated(picture, self.face, scale)
                self.assertEqual(
                    wrong[:5], [], "face pixels that are not the 96-DPI pixel repeated"
                )
                for area, rect in TEXT_AREAS.items():
                    small, large = InkBox(self.face, rect, 1), InkBox(picture, rect, scale)
                    self.assertIsNotNone(large, area)
                    for one, two in zip(small, large):
                        self.assertLessEqual(
                            abs(two - scale * one), 3, "%s: ink %s, %s" % (area, small, large)
                        )

                # 1 + 2 = clicked at the scaled places shows 3, twice the size (each edge of
                # its ink within 2 pixels of twice its place at 96 DPI) and drawn anew.
                before = InkBox(picture, TEXT_AREAS["display"], scale)
                screen.Keys("AC 1 + 2 =")
                three, box = screen.WaitDisplayInk(before)
                harness.SaveArtifact(three, "wine-dpi-%d-three.png" % dpi)
                for edge, edge96 in zip(box, self.threeBox):
                    self.assertLessEqual(abs(edge - scale * edge96), 2, (box, self.threeBox))
                if scale > 1:
                    x, y, w, h = TEXT_AREAS["display"]
                    ink = harness.InkMask(three.Crop(x * scale, y * scale, w * scale, h * scale))
                    blownUp = Repeated(self.threeInk, scale)
                    self.assertGreater(len(ink ^ blownUp), len(ink) // 20, "the 96-DPI 3 stretched")
                screen.Keys("exit")
                calc.WaitExit(wh.START_TIMEOUT)

    def test_keys_outline_message_and_saved_place_scale(self):
        for dpi, scale in SCREENS:
            with self.subTest(dpi=dpi), wh.WineSession(dpi) as session:
                screen = Screen(session, dpi, scale, STATE)
                calc = screen.calc
                origin = calc.Origin()

                # A key held down shows its 18 x 16 hot area, scaled, in negative.
                wrong = PressedKeyWrongPixels(session, calc.window, KEYS["5"], scale)
                self.assertEqual(wrong[:5], [], "pixels that are not the pressed key's negative")
                session.XdoTool("mouseup", "1")

                screen.Keys("egg")
                harness.WaitUntil(lambda: not session.ShapeContains(calc.window, 4, 4), "the egg")
                self.assertEqual(ShapePoints(session, calc.window), Repeated(self.egg, scale))

                screen.Keys("help")
                message = screen.WaitMessage()
                x, y, w, h = session.Geometry(message)
                self.assertLessEqual(abs(w - self.messageSize[0] * scale), 2 * scale)
                self.assertEqual(h, MESSAGE_HEIGHT * scale)
                self.assertLessEqual(abs(x - (harness.SCREEN_WIDTH - w) // 2), scale)
                self.assertLessEqual(abs(y - (harness.SCREEN_HEIGHT - h) // 2), scale)
                self.assertFalse(session.ShapeContains(message, 3 * scale, 3 * scale))
                self.assertTrue(session.ShapeContains(message, w // 2, h // 2))
                harness.SaveArtifact(
                    session.StablePicture(message), "wine-dpi-%d-message.png" % dpi
                )
                session.Click(x + w // 2, y + 92 * scale)  # the OK button
                calc.WaitGone(message)
                screen.Keys("AC 1")

                # A drag; the settings file keeps the new place in 96-DPI units.
                final = harness.Drag(session, calc, screen.At(harness.BARE_FACE_POINT), (100, 60))
                self.assertTrue(final[0] > origin[0] and final[1] > origin[1], (origin, final))
                screen.Keys("exit")
                calc.WaitExit(wh.START_TIMEOUT)
                settings = calc.Settings()
                self.assertEqual(settings[("buckup", "ekisyou")], "1")
                saved = (int(settings[("pos", "left")]), int(settings[("pos", "top")]))
                for got, pixels in zip(saved, final):
                    self.assertLessEqual(abs(got - pixels * 96 / dpi), 1, (saved, final))


if __name__ == "__main__":
    unittest.main()
