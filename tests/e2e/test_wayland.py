"""The window system the program picks in a Wayland session that also offers an X display
(XWayland): X11, unless the user chose a platform, so that the saved position, staying on top
and the shapes work as on X11."""

import subprocess
import unittest

import harness

# A Wayland session as a desktop sets it up. No compositor listens on that socket: a program
# that went to Wayland could not start.
WAYLAND_SESSION = {"WAYLAND_DISPLAY": "wayland-mirukaru-e2e", "XDG_SESSION_TYPE": "wayland"}
PLACED = "[pos]\ntop=100\nleft=200\n"


def WaylandSession(session, **chosen):
    session.env.pop("QT_QPA_PLATFORM", None)
    session.env.update(WAYLAND_SESSION, **chosen)


class Wayland(unittest.TestCase):
    def test_no_platform_chosen_runs_on_x11(self):
        with harness.Session() as session:
            WaylandSession(session)
            calc = harness.Calculator(session, PLACED).Start()
            self.assertEqual(session.Geometry(calc.window)[:2], (200, 100))
            self.assertIn("_NET_WM_STATE_ABOVE", session.Property(calc.window, "_NET_WM_STATE"))
            calc.Keys("egg")
            harness.WaitUntil(lambda: not session.ShapeContains(calc.window, 2, 2), "the egg shape")
            self.assertTrue(session.ShapeContains(calc.window, 75, 117))
            settings = calc.Exit()
            self.assertEqual((settings[("pos", "left")], settings[("pos", "top")]), ("200", "100"))

    # name, environment added, arguments
    CHOSEN = [
        ("environment", {"QT_QPA_PLATFORM": "wayland"}, []),
        ("argument", {}, ["-platform", "wayland"]),
    ]

    def test_a_chosen_platform_is_kept(self):
        for name, chosen, arguments in self.CHOSEN:
            with self.subTest(name), harness.Session() as session:
                WaylandSession(session, **chosen)
                calc = harness.Calculator(session)
                with open(calc.log, "wb") as log:
                    process = session._Spawn([calc.exe] + arguments, stderr=log, cwd=calc.folder)
                try:
                    code = process.wait(harness.DEFAULT_TIMEOUT)
                except subprocess.TimeoutExpired:
                    self.fail("the program runs although the chosen platform has no display")
                self.assertNotEqual(code, 0)
                self.assertIn("wayland", calc.Log())
                self.assertEqual(session.VisibleWindows(process.pid), [])


if __name__ == "__main__":
    unittest.main()
