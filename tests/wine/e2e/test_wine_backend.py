"""The Win32 backend's own tests (tests/wine/backend_test.cpp, a GoogleTest program) under Wine
on a private X server: what the forms' windows do inside the process (no input context, the
scale of a DPI, WM_DPICHANGED)."""

import os
import unittest

import wine_harness as wh


class Backend(unittest.TestCase):
    def test_backend_tests_pass(self):
        program = os.environ.get("MIRUKARU_WINE_BACKEND_TESTS")
        if not program or not os.path.isfile(program):
            raise RuntimeError("MIRUKARU_WINE_BACKEND_TESTS must name backend_tests.exe")
        with wh.WineSession() as session:
            log = os.path.join(session.dir, "backend-tests.log")
            with open(log, "wb") as out:
                process = session.Wine([program], stdout=out, stderr=out)
                code = process.wait(wh.START_TIMEOUT)
            with open(log, encoding="utf-8", errors="replace") as f:
                output = f.read()
            self.assertEqual(code, 0, output)
            self.assertIn("[  PASSED  ]", output)


if __name__ == "__main__":
    unittest.main()
