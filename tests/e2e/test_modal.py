"""The message window is modal for the window system too: a click on the calculator does
not take the focus from it, and the keys reach it. On the task bar the program is listed
once, by the application's title."""

import unittest

import harness
from harness import APP_TITLE, MAIN_TITLE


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


class TaskBar(unittest.TestCase):
    def test_listed_by_the_application_title_and_the_message_has_no_entry(self):
        with harness.Running() as (session, calc):
            self.assertEqual(session.TaskBarName(calc.window), APP_TITLE)
            self.assertEqual(session.Name(calc.window), MAIN_TITLE)
            # Its class names the desktop entry (mirukaru.desktop, "ミルカル改") that docks
            # and task bars match windows with.
            self.assertIn('"mirukaru"', session.Property(calc.window, "WM_CLASS"))
            self.assertNotIn("_NET_WM_STATE_SKIP_TASKBAR",
                             session.Property(calc.window, "_NET_WM_STATE"))
            for _ in range(2):  # each showing
                calc.Keys("help")
                message = calc.WaitMessage()
                self.assertIn("_NET_WM_STATE_SKIP_TASKBAR",
                              session.Property(message, "_NET_WM_STATE"))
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
