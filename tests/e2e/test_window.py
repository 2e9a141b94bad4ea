"""The calculator window, its keys, the message window, the error box and the program's end,
on a real X server with a real window manager."""

import signal
import struct
import unittest

import harness
from harness import KEYS, APP_TITLE, MAIN_TITLE, SCREEN_WIDTH, SCREEN_HEIGHT

CENTRED = ((SCREEN_WIDTH - 150) // 2, (SCREEN_HEIGHT - 235) // 2)
BACKUP_ON = "[buckup]\nbool=1\n"


def IconSizes(session, window):
    """The sizes of the pictures in a window's _NET_WM_ICON, those with a visible pixel."""
    raw = session.x.GetProperty(window, "_NET_WM_ICON") or b""
    values = struct.unpack("<%dI" % (len(raw) // 4), raw)
    sizes, at = [], 0
    while at + 2 <= len(values):
        width, height = values[at], values[at + 1]
        pixels = values[at + 2 : at + 2 + width * height]
        if any(pixel >> 24 for pixel in pixels):
            sizes.append((width, height))
        at += 2 + width * height
    return sizes


class Start(unittest.TestCase):
    def test_first_start_centred_with_zero(self):
        with harness.Running() as (session, calc):
            self.assertEqual(session.Geometry(calc.window), CENTRED + (150, 235))
            self.assertIn("_NET_WM_STATE_ABOVE", session.Property(calc.window, "_NET_WM_STATE"))
            # The program's icon comes once the first frame is on the screen.
            icons = harness.WaitUntil(lambda: IconSizes(session, calc.window), "the icon")
            self.assertIn((32, 32), icons)
            session.ParkPointer()
            calc.WaitDisplay("0")
            self.assertEqual(calc.Marks(), set())
            settings = calc.Exit()
        self.assertEqual(
            settings,
            {
                ("pos", "top"): str(CENTRED[1]),
                ("pos", "left"): str(CENTRED[0]),
                ("buckup", "bool"): "0",
            },
        )


class Keys(unittest.TestCase):
    # name, keys clicked, display and marks afterwards, values saved with backup on
    CASES = [
        (
            "add",
            "1 2 + 3 =",
            "15",
            set(),
            {"main": "15", "memorys": "0", "ekisyou": "15", "ekisyou_buck": "3", "plus": "0"},
        ),
        (
            "plus_mark",
            "1 2 +",
            "0",
            {"plus"},
            {"main": "0", "ekisyou": "0", "ekisyou_buck": "1", "plus": "1", "minas": "0"},
        ),
        (
            "memory_subtract",
            "4 MS - 5 =",
            "-1",
            {"memory"},
            {
                "main": "-1",
                "memorys": "4",
                "ekisyou": "-1",
                "ekisyou_buck": "5",
                "memory": "1",
                "minas": "0",
            },
        ),
        (
            "minus_mark",
            "9 - 2",
            "2",
            {"minus"},
            {"main": "0", "ekisyou": "2", "ekisyou_buck": "0", "minas": "1", "plus": "0"},
        ),
        ("point_and_back", "7 . 5 BACK", "7.", set(), {"ekisyou": "7.", "ekisyou_buck": "7."}),
    ]

    def test_key_sequences(self):
        for name, keys, display, marks, saved in self.CASES:
            with self.subTest(name), harness.Running(BACKUP_ON) as (session, calc):
                calc.Keys(keys)
                session.ParkPointer()
                calc.WaitDisplay(display)
                self.assertEqual(calc.Marks(), marks)
                settings = calc.Exit()
                for key, value in saved.items():
                    section = "display" if key in ("memory", "plus", "minas") else "buckup"
                    self.assertEqual(settings.get((section, key)), value, key)


class DoubleClick(unittest.TestCase):
    # presses in quick succession on 1, then the display after a click on 2: each press enters
    # its digit
    CASES = [("double", 2, "112"), ("triple", 3, "1112")]

    def test_every_quick_press_enters_its_digit(self):
        for name, presses, display in self.CASES:
            with self.subTest(name), harness.Running(BACKUP_ON) as (session, calc):
                session.ParkPointer()
                x, y, w, h = 43, 120, 18, 16
                before = session.StablePicture(calc.window).Crop(x, y, w, h)
                session.Click(*calc.At(KEYS["1"]), count=presses)
                calc.Keys("2")
                session.ParkPointer()
                calc.WaitDisplay(display)
                harness.WaitUntil(
                    lambda: calc.Face().Crop(x, y, w, h) == before, "the key 1 to look as before"
                )
                self.assertEqual(calc.Exit()[("buckup", "ekisyou")], display)


class Drag(unittest.TestCase):
    # name, face point pressed, whether the window follows the pointer
    CASES = [
        ("bare_face", harness.BARE_FACE_POINT, True),
        ("key", KEYS["5"], False),
        ("display", harness.DISPLAY_POINT, False),
    ]

    def test_drag_between_keys_moves_and_saves(self):
        for name, point, moves in self.CASES:
            with self.subTest(name), harness.Running(BACKUP_ON) as (session, calc):
                origin = calc.Origin()
                x, y = calc.At(point)
                if moves:
                    harness.Drag(session, calc, (x, y), (100, 60))
                else:
                    session.XdoTool("mousemove", "--sync", str(x), str(y), "mousedown", "1")
                    for step in range(1, 6):
                        session.MoveTo(x + 100 * step // 5, y + 60 * step // 5)
                    session.XdoTool("mouseup", "1")
                # A key entered after the release shows that the press entered nothing.
                calc.Keys("7")
                session.ParkPointer()
                calc.WaitDisplay("7")
                final = calc.Origin()
                if moves:
                    self.assertTrue(
                        final[0] > origin[0] and final[1] > origin[1],
                        "moved from %s to %s" % (origin, final),
                    )
                else:
                    self.assertEqual(final, origin)
                settings = calc.Exit()
                self.assertEqual(
                    (settings[("pos", "left")], settings[("pos", "top")]), tuple(map(str, final))
                )


class DragOnlyWhileHeld(harness.DragOnlyWhileHeldChecks, unittest.TestCase):
    Running = staticmethod(harness.Running)


class Errors(unittest.TestCase):
    def test_bad_main_value_shows_error_box(self):
        ini = "[pos]\ntop=100\nleft=200\n[buckup]\nbool=1\nmain=abc\nmemorys=5\nekisyou=7\n"
        with harness.Session() as session:
            expected = session.ReferenceErrorBox(APP_TITLE, "'abc' は浮動小数点数ではありません.")
            calc = harness.Calculator(session, ini).Start(waitForMain=False)
            box = calc.WaitWindow(APP_TITLE)
            picture = session.StablePicture(box)
            if picture != expected:
                harness.SaveArtifact(picture, "error-box-actual.png")
                harness.SaveArtifact(expected, "error-box-expected.png")
            self.assertEqual(
                picture,
                expected,
                "the error box differs from a critical box "
                "with that text and an OK button (pictures in the artifacts)",
            )
            session.Activate(box)
            session.Key("Return")
            calc.window = calc.WaitWindow(MAIN_TITLE)
            calc.WaitGone(box)
            self.assertEqual(calc.Origin(), (200, 100))
            session.ParkPointer()
            calc.WaitDisplay("7")
            settings = calc.Exit()
        # The bad value is reported, its register keeps its reset value, and the rest of the
        # file is still read, so the values after it survive the next save.
        self.assertEqual(
            (
                settings[("buckup", "main")],
                settings[("buckup", "memorys")],
                settings[("buckup", "ekisyou")],
            ),
            ("0", "5", "7"),
        )


class Message(unittest.TestCase):
    def test_help_key_opens_message_closed_by_enter(self):
        text = "制 作 ： 柏 木  遥 人"
        with harness.Running(BACKUP_ON) as (session, calc):
            calc.Keys("help")
            message = calc.WaitMessage()
            self.assertEqual(IconSizes(session, message), IconSizes(session, calc.window))
            width = session.TextWidth("IPAPMincho", 15, text) + 100
            x, y, w, h = session.Geometry(message)
            self.assertLessEqual(abs(w - width), 2, "window width %d for a text of %d" % (w, width))
            self.assertEqual((x, y, h), ((SCREEN_WIDTH - w) // 2, (SCREEN_HEIGHT - 112) // 2, 112))
            self.assertFalse(session.ShapeContains(message, 3, 3))
            self.assertTrue(session.ShapeContains(message, w // 2, 56))
            harness.SaveArtifact(session.StablePicture(message), "message-help.png")
            # The calculator takes no input while the message is open: a key it shows
            # below the message window does nothing.
            calc.Keys(".")
            session.Activate(message)
            session.Key("Return")
            calc.WaitGone(message)
            calc.Keys("8")
            session.ParkPointer()
            calc.WaitDisplay("8")
            self.assertEqual(calc.Exit()[("buckup", "ekisyou")], "8")


class Shutdown(unittest.TestCase):
    CASES = [
        ("SIGTERM", lambda session, calc: calc.Signal(signal.SIGTERM)),
        ("SIGINT", lambda session, calc: calc.Signal(signal.SIGINT)),
        ("SIGHUP", lambda session, calc: calc.Signal(signal.SIGHUP)),
        ("display_lost", lambda session, calc: session.xvfb_.kill()),
    ]

    def test_signals_and_lost_display_write_settings(self):
        for name, end in self.CASES:
            with self.subTest(name), harness.Running(BACKUP_ON) as (session, calc):
                calc.Keys("4 2")
                session.ParkPointer()
                calc.WaitDisplay("42")
                end(session, calc)
                calc.WaitExit()
                settings = calc.Settings()
                self.assertEqual(settings.get(("buckup", "ekisyou")), "42")
                self.assertEqual(settings.get(("pos", "top")), str(CENTRED[1]))


if __name__ == "__main__":
    unittest.main()
