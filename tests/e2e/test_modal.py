"""The message window and the error box are modal for the window system too: a click on the
calculator neither takes the focus from them nor covers them, and the keys reach them. A close
request from the task bar while one is open closes it first, then ends the program, which
saves. On the task bar the program is listed once, by the application's title."""

import time
import unittest

import harness
from harness import APP_TITLE, MAIN_TITLE

PLACE = "[pos]\ntop=100\nleft=200\n"


def OpenMessage(calc):
    calc.Keys("help")
    return calc.WaitMessage()


def OpenErrorBox(calc):
    calc.Keys("5 / 0 =")
    return calc.WaitWindow(APP_TITLE, exclude=(calc.window,))


def HoldsFor(predicate, what, seconds=0.5):
    """Fails unless predicate holds at every look during the next `seconds`: the window
    manager answers a click a moment after it."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not predicate():
            raise AssertionError(what)
        time.sleep(0.02)


def StaysAboveAfterAClick(test, session, calc, opened):
    """The modal window `opened` is above the calculator after a click on its face, whatever
    the window manager does with the click, and Return closes it."""

    def Above():
        stacking = session.Stacking()
        return opened in stacking and stacking.index(opened) > stacking.index(calc.window)

    harness.WaitUntil(Above, "the modal window above the calculator")
    calc.Click(harness.BARE_FACE_POINT)
    HoldsFor(Above, "the calculator came above the modal window after the click")
    session.ParkPointer()
    session.Key("Return")
    calc.WaitGone(opened)
    calc._CheckRunning()


class Modal(unittest.TestCase):
    def test_click_on_the_face_then_return_closes_the_message(self):
        with harness.Running() as (session, calc):
            calc.Keys("help")
            message = calc.WaitMessage()
            # The message lies over the middle of the calculator; the display is above it.
            calc.Click(harness.DISPLAY_POINT)
            session.ParkPointer()
            session.Key("Return")
            calc.WaitGone(message)
            calc._CheckRunning()
            # The click on the display opened nothing while the message was open.
            self.assertEqual(calc.Windows(), [calc.window])
            session.Type("5")
            calc.WaitDisplay("5")

    def test_alt_f4_after_a_click_on_the_face_closes_only_the_message(self):
        with harness.Running() as (session, calc):
            calc.Keys("help")
            message = calc.WaitMessage()
            calc.Click(harness.BARE_FACE_POINT)
            session.Key("alt+F4")
            calc.WaitGone(message)
            calc._CheckRunning()
            self.assertIn(calc.window, calc.Windows())


class Above(unittest.TestCase):
    def test_the_message_stays_above_the_calculator(self):
        with harness.Running() as (session, calc):
            StaysAboveAfterAClick(self, session, calc, OpenMessage(calc))

    def test_the_error_box_stays_above_the_calculator(self):
        with harness.Running() as (session, calc):
            StaysAboveAfterAClick(self, session, calc, OpenErrorBox(calc))


class CloseRequest(unittest.TestCase):
    """The task bar's Close on the calculator while a modal window is open."""

    def EndsAndSaves(self, open_):
        with harness.Running(PLACE) as (session, calc):
            opened = open_(calc)
            session.CloseWindow(calc.window)
            self.assertEqual(calc.WaitExit(), 0)
            settings = calc.Settings()
        self.assertEqual((settings[("pos", "left")], settings[("pos", "top")]), ("200", "100"))

    def test_with_the_message_open_it_closes_first_then_the_program_ends_and_saves(self):
        self.EndsAndSaves(OpenMessage)

    def test_with_an_error_box_open_it_closes_first_then_the_program_ends_and_saves(self):
        self.EndsAndSaves(OpenErrorBox)

    def test_on_the_message_itself_only_the_message_closes(self):
        with harness.Running() as (session, calc):
            message = OpenMessage(calc)
            session.CloseWindow(message)
            calc.WaitGone(message)
            calc._CheckRunning()
            session.ParkPointer()
            session.Type("5")
            calc.WaitDisplay("5")


class TaskBar(unittest.TestCase):
    def test_listed_by_the_application_title_and_the_message_has_no_entry(self):
        with harness.Running() as (session, calc):
            self.assertEqual(session.TaskBarName(calc.window), APP_TITLE)
            self.assertEqual(session.Name(calc.window), MAIN_TITLE)
            # Its class names the desktop entry (mirukaru.desktop, "ミルカル改") that docks
            # and task bars match windows with.
            self.assertIn('"mirukaru"', session.Property(calc.window, "WM_CLASS"))
            self.assertNotIn(
                "_NET_WM_STATE_SKIP_TASKBAR", session.Property(calc.window, "_NET_WM_STATE")
            )
            for _ in range(2):  # each showing
                calc.Keys("help")
                message = calc.WaitMessage()
                self.assertIn(
                    "_NET_WM_STATE_SKIP_TASKBAR", session.Property(message, "_NET_WM_STATE")
                )
                session.Key("Return")
                calc.WaitGone(message)
                # xdotool's synchronous move waits long for a pointer already in place.
                session.ParkPointer()


class Marks(unittest.TestCase):
    def test_the_memory_mark_takes_only_its_design_rectangle(self):
        # The mark at (16, 38) is sized to its "M" (10 x 12 here): with it lit, a click at
        # (26, 50), just outside it, reaches the display and shows its text.
        with harness.Running("[buckup]\nbool=1\n[display]\nmemory=1\n") as (session, calc):
            session.ParkPointer()
            harness.WaitUntil(lambda: "memory" in calc.Marks(), "the memory mark")
            calc.Click((26, 50))
            message = calc.WaitMessage()
            session.Key("Return")
            calc.WaitGone(message)


if __name__ == "__main__":
    unittest.main()
