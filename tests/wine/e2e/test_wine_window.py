"""mirukaru.exe under Wine: the first start, a sum and its settings file, the press feedback,
the drag, the error box, the modal windows kept above the calculator, and every way the
program ends (the exit key, the window manager's close, Close on the program button, also with
a modal window open, the end of the session), on a real X server with a real window manager."""

import time
import unittest

import wine_harness as wh
from wine_harness import harness, APP_TITLE, MAIN_TITLE

KEYS = harness.KEYS
CENTRED = ((harness.SCREEN_WIDTH - 150) // 2, (harness.SCREEN_HEIGHT - 235) // 2)
BACKUP_ON = "[buckup]\nbool=1\n"


class Start(unittest.TestCase):
    def test_first_start_centred_on_top_with_zero(self):
        with wh.Running() as (session, calc):
            self.assertEqual(session.Geometry(calc.window), CENTRED + (150, 235))
            self.assertIn("_NET_WM_STATE_ABOVE", session.Property(calc.window, "_NET_WM_STATE"))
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

    def test_only_the_application_window_has_a_program_button(self):
        """The task list holds one entry of the program, the application window titled with
        the application title and showing the program's icon; the forms, the message window
        among them, have none."""
        with wh.Running() as (session, calc):

            def Buttons():
                return [
                    w
                    for w in session.ClientList()
                    if w in calc.Windows()
                    and "SKIP_TASKBAR" not in session.Property(w, "_NET_WM_STATE")
                ]

            # The window manager learns of each window's state a moment after it appears.
            def OnlyTheApplication():
                return [session.Name(w) for w in Buttons()] == [APP_TITLE]

            harness.WaitUntil(OnlyTheApplication, "one program button, the application's")
            # The program's icon, in both its sizes, on the program button and on the
            # calculator (given once the first frame is painted); Wine's own has one size.
            for window in (calc.ApplicationWindow(), calc.window):
                harness.WaitUntil(
                    lambda: "Icon (16 x 16)" in session.Property(window, "_NET_WM_ICON"),
                    "the program's icon on %s" % session.Name(window),
                )
                self.assertIn("Icon (32 x 32)", session.Property(window, "_NET_WM_ICON"))
            calc.Keys("help")
            message = calc.WaitMessage()
            harness.WaitUntil(
                lambda: "SKIP_TASKBAR" in session.Property(message, "_NET_WM_STATE"),
                "the message window without a program button",
            )
            self.assertTrue(OnlyTheApplication())
            session.SendKeyTo(message, "Return")
            calc.WaitGone(message)
            calc.Exit()


class ProgramButton(unittest.TestCase):
    def test_minimize_hides_the_calculator_and_restore_brings_it_back_on_top(self):
        with wh.Running(BACKUP_ON) as (session, calc):
            calc.Keys("6")
            application = calc.ApplicationWindow()
            session.XdoTool("windowminimize", str(application))
            calc.WaitGone(calc.window)
            session.XdoTool("windowactivate", str(application))
            calc.window = calc.WaitWindow(MAIN_TITLE)
            self.assertEqual(calc.Origin(), CENTRED)
            self.assertIn("_NET_WM_STATE_ABOVE", session.Property(calc.window, "_NET_WM_STATE"))
            session.ParkPointer()
            calc.WaitDisplay("6")
            self.assertEqual(calc.Exit()[("buckup", "ekisyou")], "6")


class Hints(unittest.TestCase):
    def test_hint_shows_below_the_resting_pointer_and_goes_by_itself(self):
        with wh.Running() as (session, calc):
            session.Activate(calc.window)
            before = set(calc.Windows())
            x, y = calc.At(KEYS["5"])
            session.MoveTo(x, y)
            tip = harness.WaitUntil(
                lambda: next(
                    (w for w in calc.Windows() if w not in before and session.OverrideRedirect(w)),
                    None,
                ),
                "the hint",
            )
            tx, ty, tw, th = session.Geometry(tip)
            self.assertTrue(
                ty > y and tx <= x + 2 and tw > 8 and th > 8,
                "the hint at %s for the pointer at %s" % ((tx, ty, tw, th), (x, y)),
            )
            calc.WaitGone(tip)
            calc.Exit()


class Keys(unittest.TestCase):
    def test_sum_shows_and_is_saved_beside_the_exe(self):
        with wh.Running(BACKUP_ON) as (session, calc):
            calc.Keys("1 2 + 3 =")
            session.ParkPointer()
            calc.WaitDisplay("15")
            settings = calc.Exit()
        self.assertEqual(
            (
                settings[("buckup", "main")],
                settings[("buckup", "ekisyou")],
                settings[("buckup", "ekisyou_buck")],
            ),
            ("15", "15", "3"),
        )


class Inversion(unittest.TestCase):
    def test_press_inverts_the_key_and_release_restores_it(self):
        with wh.Running(BACKUP_ON) as (session, calc):
            session.ParkPointer()
            before = session.StablePicture(calc.window)
            key = (66, 140, 18, 16)  # the hot area of 5
            x, y = calc.At(KEYS["5"])
            session.XdoTool("mousemove", "--sync", str(x), str(y), "mousedown", "1")

            def Inverted():
                face = calc.Face()
                for py in range(235):
                    for px in range(150):
                        inside = key[0] <= px < key[0] + key[2] and key[1] <= py < key[1] + key[3]
                        c = before.Pixel(px, py)
                        want = tuple(255 - v for v in c) if inside else c
                        if face.Pixel(px, py) != want:
                            return False
                return True

            try:
                harness.WaitUntil(Inverted, "the key of 5 to be inverted, the rest unchanged")
            except harness.Timeout:
                harness.SaveArtifact(calc.Face(), "wine-inversion-actual.png")
                raise
            # Sliding off before the release enters nothing and restores the key.
            session.MoveTo(x + 300, y)
            session.XdoTool("mouseup", "1")
            session.ParkPointer()
            harness.WaitUntil(lambda: calc.Face() == before, "the face as before")
            self.assertEqual(calc.Exit()[("buckup", "ekisyou")], "0")


class Drag(unittest.TestCase):
    def test_drag_on_the_bare_face_moves_and_saves(self):
        with wh.Running() as (session, calc):
            origin = calc.Origin()
            harness.Drag(session, calc, calc.At(harness.BARE_FACE_POINT), (100, 60))
            # A key entered after the release shows that the program takes clicks again.
            calc.Keys("7")
            session.ParkPointer()
            calc.WaitDisplay("7")
            final = calc.Origin()
            self.assertTrue(
                final[0] > origin[0] and final[1] > origin[1],
                "moved from %s to %s" % (origin, final),
            )
            settings = calc.Exit()
        self.assertEqual(
            (settings[("pos", "left")], settings[("pos", "top")]), tuple(map(str, final))
        )


class DragOnlyWhileHeld(harness.DragOnlyWhileHeldChecks, unittest.TestCase):
    Running = staticmethod(wh.Running)


def OpenMessage(session, calc):
    calc.Keys("help")
    return calc.WaitMessage()


def OpenErrorBox(session, calc):
    calc.Keys("5 / 0 =")
    return calc.WaitErrorBox(wh.START_TIMEOUT)


class Above(unittest.TestCase):
    """A modal window stays above the calculator whatever is clicked, and takes the keys."""

    def StaysAboveAfterAClick(self, open_):
        with wh.Running() as (session, calc):
            opened = open_(session, calc)

            def Above():
                stacking = session.Stacking()
                return opened in stacking and stacking.index(opened) > stacking.index(calc.window)

            harness.WaitUntil(Above, "the modal window above the calculator")
            calc.Click(harness.BARE_FACE_POINT)
            # The window manager answers the click a moment after it.
            end = time.monotonic() + 1.0
            while time.monotonic() < end:
                self.assertTrue(Above(), "the calculator came above the modal window")
                time.sleep(0.05)
            session.ParkPointer()
            session.Key("Return")
            calc.WaitGone(opened)
            calc._CheckRunning()
            calc.Exit()

    def test_the_message_stays_above_the_calculator(self):
        self.StaysAboveAfterAClick(OpenMessage)

    def test_the_error_box_stays_above_the_calculator(self):
        self.StaysAboveAfterAClick(OpenErrorBox)


class Errors(unittest.TestCase):
    def test_bad_stored_number_shows_the_error_box(self):
        ini = "[pos]\ntop=100\nleft=200\n[buckup]\nbool=1\nmain=abc\nmemorys=5\nekisyou=7\n"
        with wh.WineSession() as session:
            expected = session.ReferenceErrorBox(APP_TITLE, "'abc' は浮動小数点数ではありません.")
            calc = wh.WineCalculator(session, ini).Start(waitForMain=False)
            box = calc.WaitErrorBox(wh.START_TIMEOUT)
            picture = session.StablePicture(box)
            if picture != expected:
                harness.SaveArtifact(picture, "wine-error-box-actual.png")
                harness.SaveArtifact(expected, "wine-error-box-expected.png")
            self.assertEqual(
                picture,
                expected,
                "the error box differs from the system's error "
                "box with that text and title (pictures in the artifacts)",
            )
            # The box has the keyboard as it opens: no activation by the test.
            harness.WaitUntil(
                lambda: session.Tool("xdotool", "getwindowfocus").strip() == str(box),
                "the keyboard in the box",
            )
            session.Key("Return")
            calc.window = calc.WaitWindow(MAIN_TITLE)
            calc.WaitGone(box)
            self.assertEqual(calc.Origin(), (200, 100))
            session.ParkPointer()
            calc.WaitDisplay("7")
            settings = calc.Exit()
        self.assertEqual(
            (
                settings[("buckup", "main")],
                settings[("buckup", "memorys")],
                settings[("buckup", "ekisyou")],
            ),
            ("0", "5", "7"),
        )

    def test_division_by_zero_is_reported_above_the_calculator(self):
        with wh.WineSession() as session:
            expected = session.ReferenceErrorBox(APP_TITLE, "0 による浮動小数点数除算.")
            calc = wh.WineCalculator(session, BACKUP_ON).Start()
            calc.Keys("5 / 0 =")
            box = calc.WaitErrorBox()
            # The box shows whole: the calculator, topmost until then, lies below it.
            picture = session.StablePicture(box)
            if picture != expected:
                harness.SaveArtifact(picture, "wine-zero-box-actual.png")
                harness.SaveArtifact(expected, "wine-zero-box-expected.png")
            self.assertEqual(picture, expected)
            session.SendKeyTo(box, "Return")
            calc.WaitGone(box)
            calc.Keys("AC 4")
            session.ParkPointer()
            calc.WaitDisplay("4")
            calc.Exit()


class Ending(unittest.TestCase):
    """Each way of ending closes the calculator the orderly way, which writes the settings."""

    def EndsAndSaves(self, end, open_=None):
        with wh.Running(BACKUP_ON) as (session, calc):
            calc.Keys("4 2")
            session.ParkPointer()
            calc.WaitDisplay("42")
            application = calc.ApplicationWindow()
            if open_ is not None:
                opened = open_(session, calc)
            end(session, calc, application)
            self.assertEqual(calc.WaitExit(wh.START_TIMEOUT), 0)
            if open_ is not None:
                self.assertNotIn(opened, calc.Windows())
            settings = calc.Settings()
        self.assertEqual(settings.get(("buckup", "ekisyou")), "42")
        self.assertEqual(settings.get(("pos", "top")), str(CENTRED[1]))

    def test_exit_key(self):
        self.EndsAndSaves(lambda session, calc, application: calc.Keys("exit"))

    def test_window_manager_close(self):
        self.EndsAndSaves(lambda session, calc, application: session.CloseWindow(calc.window))

    def test_close_on_the_program_button(self):
        self.EndsAndSaves(lambda session, calc, application: session.CloseWindow(application))

    def test_close_on_the_program_button_with_the_message_open(self):
        self.EndsAndSaves(
            lambda session, calc, application: session.CloseWindow(application), OpenMessage
        )

    def test_close_on_the_program_button_with_an_error_box_open(self):
        with wh.Running() as (session, calc):
            application = calc.ApplicationWindow()  # before the box, which bears its title
            box = OpenErrorBox(session, calc)
            session.CloseWindow(application)
            self.assertEqual(calc.WaitExit(wh.START_TIMEOUT), 0)
            self.assertNotIn(box, calc.Windows())
            settings = calc.Settings()
        self.assertEqual(settings.get(("pos", "top")), str(CENTRED[1]))

    def test_end_of_the_session(self):
        self.EndsAndSaves(lambda session, calc, application: session.EndSession())


if __name__ == "__main__":
    unittest.main()
