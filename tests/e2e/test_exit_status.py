"""The program's exit status: 0 after a normal end, 1 when the settings file could not be
written at the end (after the error box that says so)."""

import unittest

import harness
from harness import APP_TITLE


class ExitStatus(unittest.TestCase):
    def test_normal_end_is_success(self):
        with harness.Running() as (session, calc):
            calc.Keys("7")
            self.assertIn(("pos", "top"), calc.Exit())
            self.assertEqual(calc.process.returncode, 0)

    def test_unwritable_settings_file_reports_and_fails(self):
        # A UTF-16 file is never appended to in another encoding: its save is refused, for
        # root as for anyone.
        original = b"\xff\xfe" + "[pos]\r\ntop=10\r\nleft=10\r\n".encode("utf-16-le")
        with harness.Session() as session:
            calc = harness.Calculator(session)
            with open(calc.iniPath, "wb") as f:
                f.write(original)
            calc.Start()
            try:
                calc.Keys("exit")
                box = calc.WaitWindow(APP_TITLE, exclude=(calc.window,))
                session.Activate(box)
                session.Key("Return")
                self.assertEqual(calc.WaitExit(), 1)
            finally:
                if calc.process.poll() is None:
                    calc.process.kill()
                    calc.process.wait()
            with open(calc.iniPath, "rb") as f:
                self.assertEqual(f.read(), original)


if __name__ == "__main__":
    unittest.main()
