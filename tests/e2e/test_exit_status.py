"""The program's exit status: 0 after a normal end, 1 when the settings file could not be
written at the end (after the error box that says so), also when another process holds the
settings file's save lock for longer than the save waits."""

import fcntl
import os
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
        # A folder where the file would be: its save is refused, for root as for anyone.
        with harness.Session() as session:
            calc = harness.Calculator(session)
            os.mkdir(calc.iniPath)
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
            self.assertEqual(os.listdir(calc.iniPath), [])

    def test_a_lock_held_by_another_process_ends_the_exit_within_the_bound(self):
        original = "[pos]\ntop=100\nleft=200\n"
        with harness.Session() as session:
            calc = harness.Calculator(session, original)
            lockPath = os.path.join(calc.folder, ".mirukaru.ini.lock")
            with open(lockPath, "w") as lock:
                fcntl.flock(lock, fcntl.LOCK_EX)
                calc.Start()
                try:
                    # The save waits a few seconds, well within the time allowed here.
                    message, status = calc.ExitWithError(timeout=3 * harness.DEFAULT_TIMEOUT)
                finally:
                    if calc.process.poll() is None:
                        calc.process.kill()
                        calc.process.wait()
            self.assertEqual(message, calc.iniPath + " は別のミルカル改が使用中です.")
            self.assertEqual(status, 1)
            with open(calc.iniPath) as f:
                self.assertEqual(f.read(), original)


if __name__ == "__main__":
    unittest.main()
