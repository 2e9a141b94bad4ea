"""Without a display the program says so in one line and ends with status 1, never with the
toolkit's abort: also in a Wayland session without X, which it says too."""

import os
import socket
import subprocess
import tempfile
import unittest

import harness


class NoDisplay(unittest.TestCase):
    def test_one_line_and_status_one(self):
        exe = os.environ["MIRUKARU_EXE"]
        base = {
            k: v for k, v in os.environ.items() if not k.startswith(("QT_", "WAYLAND_", "DISPLAY"))
        }
        base.update(LC_ALL="C.UTF-8")
        wayland = {"WAYLAND_DISPLAY": "wayland-mirukaru-e2e", "XDG_SESSION_TYPE": "wayland"}
        # A socket that nobody answers, as a compositor that died leaves it.
        runtime = tempfile.TemporaryDirectory()
        self.addCleanup(runtime.cleanup)
        stale = socket.socket(socket.AF_UNIX)
        self.addCleanup(stale.close)
        stale.bind(os.path.join(runtime.name, "wayland-stale"))
        unanswered = {"XDG_RUNTIME_DIR": runtime.name, "WAYLAND_DISPLAY": "wayland-stale"}
        # name, environment added, a word the line must hold
        for name, extra, word in [
            ("unset", {}, "DISPLAY"),
            ("dead", {"DISPLAY": ":9999"}, ":9999"),
            ("xcb_chosen", {"DISPLAY": ":9999", "QT_QPA_PLATFORM": "xcb"}, ":9999"),
            ("wayland_without_x", wayland, "wayland"),
            ("wayland_socket_missing", {"WAYLAND_DISPLAY": "nowhere"}, "nowhere"),
            ("wayland_socket_unanswered", unanswered, "wayland"),
        ]:
            with self.subTest(name):
                result = subprocess.run(
                    [exe],
                    env=dict(base, **extra),
                    capture_output=True,
                    timeout=30,
                    preexec_fn=harness.DieWithParent,
                )
                lines = result.stderr.decode(errors="replace").splitlines()
                self.assertEqual(result.returncode, 1, lines)
                self.assertEqual(len(lines), 1, lines)
                self.assertIn("cannot open display", lines[0])
                self.assertIn(word, lines[0])


if __name__ == "__main__":
    unittest.main()
