"""The context menu and the three window shapes, on a real X server with a real window
manager. A window of a known colour stands behind the calculator where a test looks at what
shows through."""

import unittest

import harness
from harness import KEYS, SCREEN_WIDTH, SCREEN_HEIGHT

RED = (255, 0, 0)
BACKUP_ON = "[buckup]\nbool=1\n"

# Face points by where they lie in the three outlines.
OUTSIDE_ALL = [(1, 1), (148, 1), (1, 233), (148, 233)]
ONLY_IN_ROUNDED = [(3, 60), (3, 175), (146, 60), (40, 4)]  # outside the ellipse
INSIDE_ALL = [(75, 117), (75, 1), (1, 117), (148, 117), (75, 233)]
EGG_CORNERS = [(2, 2), (147, 2), (2, 232), (147, 232)]


def BackdropBehind(session):
    """A red window somewhat larger than the centred calculator."""
    x, y = (SCREEN_WIDTH - 150) // 2 - 100, (SCREEN_HEIGHT - 235) // 2 - 100
    return session.StartBackdrop(x, y, 350, 435, "#ff0000")


class Menu(unittest.TestCase):
    def test_right_click_opens_menu_at_pointer(self):
        with harness.Running() as (session, calc):
            session.ParkPointer()
            before = session.StablePicture(calc.window)
            for name, point in [
                ("key", KEYS["5"]),
                ("display", harness.DISPLAY_POINT),
                ("bare_face", harness.BARE_FACE_POINT),
            ]:
                with self.subTest(name):
                    menu = calc.OpenMenu(point)
                    self.assertEqual(session.Geometry(menu)[:2], calc.At(point))
                    session.Key("Escape")
                    calc.WaitGone(menu)
                    # The key flashed: inverted on the press, restored on the release.
                    session.ParkPointer()
                    harness.WaitUntil(lambda: calc.Face() == before, "the face as before")
            with self.subTest("menu_key"):
                session.Activate(calc.window)
                before = set(calc.Windows())
                session.Key("Menu")
                menu = harness.WaitUntil(lambda: calc.NewMenu(before), "the context menu")
                self.assertEqual(session.Geometry(menu)[:2], calc.Origin())
                session.Key("Escape")
                calc.WaitGone(menu)

    def test_backup_item_toggles_and_confirms(self):
        with harness.Session() as session:
            calc = harness.Calculator(session)
            for run, (switchTo, text) in enumerate(
                [("1", "バックアップ を ＯＮ にしました"), ("0", "バックアップ を ＯＦＦ にしました")]
            ):
                with self.subTest(switchTo=switchTo):
                    calc.Start()
                    calc.Choose("バックアップ")
                    message = calc.WaitMessage()
                    width = session.TextWidth("IPAPMincho", 15, text) + 100
                    actual = session.Geometry(message)[2]
                    self.assertLessEqual(
                        abs(actual - width),
                        2,
                        "message %d wide, %r needs %d" % (actual, text, width),
                    )
                    harness.SaveArtifact(session.StablePicture(message), "backup-%d.png" % run)
                    session.Activate(message)
                    session.Key("Return")
                    calc.WaitGone(message)
                    settings = calc.Exit()
                    self.assertEqual(settings[("buckup", "bool")], switchTo)
                    self.assertEqual(settings.get(("buckup", "ekisyou")), "0")

    def test_exit_item_ends_and_saves(self):
        with harness.Running("[pos]\ntop=100\nleft=200\n" + BACKUP_ON) as (session, calc):
            calc.Keys("5")
            menu = calc.OpenMenu(harness.MENU_POINT)
            x, y, w, h = session.Geometry(menu)
            # "終了" is the last item; the right button chooses as well as the left.
            session.Click(x + w // 2, y + h - 8, button=3)
            calc.WaitExit()
            settings = calc.Settings()
        self.assertEqual(
            (settings[("pos", "top")], settings[("pos", "left")], settings[("buckup", "ekisyou")]),
            ("100", "200", "5"),
        )


class Shapes(unittest.TestCase):
    # how the shape is chosen, face points inside it, face points outside it
    CASES = [
        ("たまごっち電卓", INSIDE_ALL, OUTSIDE_ALL + ONLY_IN_ROUNDED + EGG_CORNERS),
        ("はめ込み電卓", INSIDE_ALL + ONLY_IN_ROUNDED, OUTSIDE_ALL),
        ("ノーマル電卓", INSIDE_ALL + ONLY_IN_ROUNDED + OUTSIDE_ALL, []),
        ("egg key", INSIDE_ALL, OUTSIDE_ALL + ONLY_IN_ROUNDED),
    ]

    def test_shape_regions(self):
        with harness.Running() as (session, calc):
            for how, inside, outside in self.CASES:
                with self.subTest(how):
                    if how == "egg key":
                        calc.Keys("egg")
                    else:
                        calc.Choose(how)

                    def Applied():
                        return all(
                            session.ShapeContains(calc.window, *p) for p in inside
                        ) and not any(session.ShapeContains(calc.window, *p) for p in outside)

                    harness.WaitUntil(Applied, "the shape of %s" % how)
                    # The keys still work in every shape.
                    calc.Keys("AC 3")
                    session.ParkPointer()
                    calc.WaitDisplay("3")

    def test_ellipse_passes_corner_clicks_behind(self):
        with harness.Session() as session:
            backdrop = BackdropBehind(session)
            calc = harness.Calculator(session).Start()
            session.ParkPointer()
            before = session.StablePicture(calc.window)
            calc.Choose("たまごっち電卓")
            session.ParkPointer()
            harness.WaitUntil(
                lambda: all(calc.Face().Pixel(*p) == RED for p in EGG_CORNERS),
                "the corners to show the window behind",
            )
            face = calc.Face()
            for point in INSIDE_ALL:
                self.assertEqual(face.Pixel(*point), before.Pixel(*point), point)
            x, y = calc.Origin()
            harness.SaveArtifact(session.Screen(x - 20, y - 20, 190, 275), "shape-ellipse.png")
            calc.Click((2, 2))
            self.assertEqual(backdrop.NextPress(), calc.At((2, 2)) + (1,))
            self.assertEqual(calc.Origin(), (x, y))

    def test_rounded_after_ellipse_keeps_screen_then_normal_repaints(self):
        with harness.Session() as session:
            BackdropBehind(session)
            calc = harness.Calculator(session).Start()
            session.ParkPointer()
            before = session.StablePicture(calc.window)
            calc.Choose("たまごっち電卓")
            session.ParkPointer()
            harness.WaitUntil(
                lambda: all(calc.Face().Pixel(*p) == RED for p in ONLY_IN_ROUNDED), "the ellipse"
            )
            calc.Choose("はめ込み電卓")
            session.ParkPointer()
            harness.WaitUntil(
                lambda: all(session.ShapeContains(calc.window, *p) for p in ONLY_IN_ROUNDED),
                "the rounded shape",
            )
            face = session.StablePicture(calc.window)
            x, y = calc.Origin()
            harness.SaveArtifact(
                session.Screen(x - 20, y - 20, 190, 275), "shape-rounded-after-ellipse.png"
            )
            # Inside the new outline, what the screen showed there stays until a repaint.
            for point in ONLY_IN_ROUNDED:
                self.assertEqual(face.Pixel(*point), RED, point)
            for point in INSIDE_ALL:
                self.assertEqual(face.Pixel(*point), before.Pixel(*point), point)
            calc.Choose("ノーマル電卓")
            session.ParkPointer()
            harness.WaitUntil(lambda: calc.Face() == before, "the whole face to be repainted")


if __name__ == "__main__":
    unittest.main()
