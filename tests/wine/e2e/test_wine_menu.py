"""mirukaru.exe under Wine: the context menu, the three outlines, the hidden ellipse key and
the message window. An outline is judged by the screen's pixels over a root window painted
red: where the calculator's region does not reach, the root shows."""

import unittest

import wine_harness as wh
from wine_harness import harness

KEYS = harness.KEYS
RED = (255, 0, 0)
BACKUP_ON = "[buckup]\nbool=1\n"

# Face points by where they lie in the three outlines.
OUTSIDE_ALL = [(1, 1), (148, 1), (1, 233), (148, 233)]
ONLY_IN_ROUNDED = [(3, 60), (3, 175), (146, 60), (40, 4)]  # outside the ellipse
INSIDE_ALL = [(75, 117), (75, 1), (1, 117), (148, 117), (75, 233)]
EVERYWHERE = OUTSIDE_ALL + ONLY_IN_ROUNDED + INSIDE_ALL


def RedAt(calc, points):
    face = calc.Face()
    return {p for p in points if face.Pixel(*p) == RED}


class Outlines(unittest.TestCase):
    # the item chosen (None: the hidden key), the face points where the root shows through
    STEPS = [
        ("はめ込み電卓", set(OUTSIDE_ALL)),
        ("たまごっち電卓", set(OUTSIDE_ALL + ONLY_IN_ROUNDED)),
        ("ノーマル電卓", set()),
        (None, set(OUTSIDE_ALL + ONLY_IN_ROUNDED)),
        ("ノーマル電卓", set()),
    ]

    def test_menu_items_and_the_hidden_key_give_the_outlines(self):
        with wh.WineSession() as session:
            session.SetRootColor(RED)
            calc = wh.WineCalculator(session).Start()
            for item, red in self.STEPS:
                with self.subTest(item or "hidden key"):
                    if item is None:
                        calc.Keys("egg")
                    else:
                        calc.Choose(item)
                    session.ParkPointer()
                    try:
                        harness.WaitUntil(
                            lambda: RedAt(calc, EVERYWHERE) == red,
                            "the outline after %s" % (item or "the hidden key"),
                        )
                    except harness.Timeout:
                        harness.SaveArtifact(calc.Face(), "wine-outline-%s.png" % len(red))
                        raise
            # The keys still work in the last outline.
            calc.Keys("8")
            session.ParkPointer()
            calc.WaitDisplay("8")
            calc.Exit()

    def test_rounded_after_ellipse_wine_repaints_the_corners(self):
        """Choosing the rounded outline repaints nothing; on Windows the strips it brings back
        inside keep whatever the screen showed there (here the red root) until the next
        repaint. Wine repaints them from the window's own contents at once: they show the
        face. This test holds Wine's behaviour, the one difference of the outlines."""
        with wh.WineSession() as session:
            session.SetRootColor(RED)
            calc = wh.WineCalculator(session).Start()
            calc.Choose("たまごっち電卓")
            session.ParkPointer()
            harness.WaitUntil(
                lambda: RedAt(calc, ONLY_IN_ROUNDED) == set(ONLY_IN_ROUNDED), "the ellipse"
            )
            calc.Choose("はめ込み電卓")
            session.ParkPointer()
            harness.WaitUntil(
                lambda: RedAt(calc, EVERYWHERE) == set(OUTSIDE_ALL),
                "the rounded outline with the face in its strips",
            )
            calc.Exit()


class Message(unittest.TestCase):
    def test_help_key_shows_the_japanese_text_and_enter_closes_it(self):
        text = "制 作 ： 柏 木  遥 人"
        with wh.Running(BACKUP_ON) as (session, calc):
            calc.Keys("help")
            message = calc.WaitMessage()
            session.ParkPointer()
            # Drawn with glyphs of a Japanese font (the helper fails on a missing one).
            expected = session.ReferenceLabel("ＭＳ Ｐ明朝", 15, text)
            x, y, w, h = session.Geometry(message)
            self.assertLessEqual(
                abs(w - (expected.width + 100)),
                2,
                "window %d for a text of %d" % (w, expected.width),
            )
            self.assertEqual(
                (x, y, h),
                ((harness.SCREEN_WIDTH - w) // 2, (harness.SCREEN_HEIGHT - 112) // 2, 112),
            )
            # The label: 50 px from the left, centred in the height.
            picture = session.StablePicture(message)
            label = picture.Crop(50, (112 - expected.height) // 2, expected.width, expected.height)
            want = wh.BrightMask(expected)
            distance = harness.MaskDistance(wh.BrightMask(label), want)
            if distance > 3 + len(want) // 20:
                harness.SaveArtifact(picture, "wine-message-help.png")
                self.fail(
                    "the message's text differs from the font's drawing by %d pixels" % distance
                )
            # The calculator takes no input while the message is open.
            calc.Keys(".")
            session.SendKeyTo(message, "Return")
            calc.WaitGone(message)
            calc.Keys("8")
            session.ParkPointer()
            calc.WaitDisplay("8")
            self.assertEqual(calc.Exit()[("buckup", "ekisyou")], "8")

    def test_a_japanese_font_stands_in_for_missing_system_fonts(self):
        """Without the system fonts (no replacements for their names), the message is drawn in
        a Japanese font the system has: here the IPA Mincho of the fonts installed."""
        text = "制 作 ： 柏 木  遥 人"
        with wh.WineSession() as session:
            session.RemoveFontReplacements()
            expected = session.ReferenceLabel("IPAPMincho", 15, text)
            calc = wh.WineCalculator(session, BACKUP_ON).Start()
            calc.Keys("help")
            message = calc.WaitMessage()
            session.ParkPointer()
            picture = session.StablePicture(message)
            label = picture.Crop(50, (112 - expected.height) // 2, expected.width, expected.height)
            want = wh.BrightMask(expected)
            distance = harness.MaskDistance(wh.BrightMask(label), want)
            if distance > 3 + len(want) // 20:
                harness.SaveArtifact(picture, "wine-message-stand-in.png")
                self.fail("the message's text differs from IPA Mincho's by %d pixels" % distance)
            session.SendKeyTo(message, "Return")
            calc.WaitGone(message)
            calc.Exit()

    def test_click_on_the_calculator_leaves_the_keys_to_the_message(self):
        """The calculator is disabled while the message is open: a click on it activates
        nothing, so Return still reaches the message and Alt+F4 would close only it."""
        with wh.Running(BACKUP_ON) as (session, calc):
            calc.Keys("help")
            message = calc.WaitMessage()
            harness.WaitUntil(
                lambda: session.Tool("xdotool", "getactivewindow").strip() == str(message),
                "the message window to be active",
            )
            calc.Click(harness.BARE_FACE_POINT)
            session.Key("Return")
            calc.WaitGone(message)
            calc.Keys("3")
            session.ParkPointer()
            calc.WaitDisplay("3")
            self.assertEqual(calc.Exit()[("buckup", "ekisyou")], "3")

    def test_backup_item_toggles_and_confirms(self):
        with wh.WineSession() as session:
            calc = wh.WineCalculator(session)
            for switchTo, text in [("1", "バックアップ を ＯＮ にしました"), ("0", "バックアップ を ＯＦＦ にしました")]:
                with self.subTest(switchTo=switchTo):
                    calc.Start()
                    calc.Choose("バックアップ")
                    message = calc.WaitMessage()
                    width = session.TextWidth("ＭＳ Ｐ明朝", 15, text) + 100
                    self.assertLessEqual(abs(session.Geometry(message)[2] - width), 3)
                    session.SendKeyTo(message, "space")
                    calc.WaitGone(message)
                    self.assertEqual(calc.Exit()[("buckup", "bool")], switchTo)


if __name__ == "__main__":
    unittest.main()
