"""Started without a session bus, the program leaves no process behind: the bus library would
otherwise launch a bus of its own for the accessibility bridge (dbus-launch and a dbus-daemon
that outlive the program)."""

import os
import signal
import unittest

import harness


def Command(pid):
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:  # gone meanwhile
        return ""


class NoSessionBus(unittest.TestCase):
    def test_leaves_no_bus_behind(self):
        with harness.Session() as session:
            ours = {p.pid for p in session.processes_}
            # A user's environment without a bus: nothing names one, none at the usual place,
            # accessibility left on as it is by default.
            for name in ("DBUS_SESSION_BUS_ADDRESS", "QT_ACCESSIBILITY", "NO_AT_BRIDGE"):
                session.env.pop(name, None)
            self.assertFalse(os.path.exists(os.path.join(session.env["XDG_RUNTIME_DIR"], "bus")))
            calc = harness.Calculator(session).Start()
            calc.Signal(signal.SIGTERM)
            self.assertEqual(calc.WaitExit(), 0, calc.Log())
            left = {
                pid: Command(pid)
                for pid in session.LeftRunning()
                if pid not in ours and Command(pid).startswith("dbus-")
            }
            self.assertEqual(left, {})


if __name__ == "__main__":
    unittest.main()
