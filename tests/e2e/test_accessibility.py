"""The calculator through the accessibility bus (AT-SPI): every face key a push button named
by its hint, the display a label with the whole display text, the marks named; a key pressed
through the bus acts as a click. And the buses themselves: the program uses the session's
private bus, starts none of its own, and nothing of them outlives the session."""

import unittest

import harness

HINTS = [
    "終了",
    "ヘルプ",
    "バック",
    "クリヤー",
    "オール クリヤー",
    "メモリー  クリヤー",
    "１",
    "２",
    "３",
    "÷",
    "メモリー  リード",
    "４",
    "５",
    "６",
    "×",
    "メモリー  セット",
    "７",
    "８",
    "９",
    "－",
    "メモリー  プラス",
    "０",
    "小数点",
    "＝",
    "＋",
    "データ表示",
    "たまごっち モード",
]
MARKS = ["メモリー", "プラス", "マイナス"]


def Named(tree, name):
    return [e for e in tree if e["name"] == name]


class Tree(unittest.TestCase):
    def test_keys_display_and_marks_are_found_by_name(self):
        with harness.Running(accessible=True) as (session, calc):
            digits = "1234567890" * 3
            session.Type(digits)
            calc.WaitDisplay("…" + digits[-20:], pixels=9)
            tree = session.AccessibleTree(calc.pid)
            for hint in HINTS:
                with self.subTest(hint):
                    found = Named(tree, hint)
                    self.assertEqual(len(found), 1, "one element named %r" % hint)
                    self.assertEqual(found[0]["role"], "push button")
                    self.assertIn("Press", found[0]["actions"])
            displays = [e for e in tree if e["role"] == "label" and e["name"] not in MARKS]
            self.assertEqual(len(displays), 1, displays)
            self.assertEqual(displays[0]["name"], digits)
            for mark in MARKS:
                with self.subTest(mark):
                    self.assertEqual([e["role"] for e in Named(tree, mark)], ["label"])
                    # All three marks are off: their labels are not showing.
                    self.assertNotIn("showing", Named(tree, mark)[0]["states"])

    def test_a_client_is_told_of_the_new_display_text(self):
        with harness.Running(accessible=True) as (session, calc):
            session.AccessibleTree(calc.pid)
            names = session.WatchAccessibleNames(calc.pid)
            session.ParkPointer()
            # The program learns of the new listener a moment later: 7s until one is told.
            for _ in range(30):
                session.Type("7")
                if names.Next(0.5) is not None:
                    break
            else:
                self.fail("no name change announced")
            session.Key("Escape")
            harness.WaitUntil(lambda: names.Next(harness.DEFAULT_TIMEOUT) == "0", "the name 0")
            # Each new display text is announced as the display's new name.
            session.Type("42")
            self.assertEqual([names.Next(harness.DEFAULT_TIMEOUT) for _ in range(2)], ["4", "42"])

    def test_press_through_the_bus_acts_as_a_click(self):
        with harness.Running(accessible=True) as (session, calc):
            session.AccessibleTree(calc.pid)
            session.ParkPointer()
            for hint in ["１", "２", "＋", "３", "＝"]:
                self.assertTrue(session.AccessibleAction(calc.pid, hint, "Press"), hint)
            calc.WaitDisplay("15")


def CommandLine(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return ""


class Buses(unittest.TestCase):
    def test_an_accessible_session_leaves_nothing_running(self):
        with harness.Running(accessible=True) as (session, calc):
            session.AccessibleTree(calc.pid)
            calc.Keys("exit")
            self.assertEqual(calc.WaitExit(), 0, calc.Log())
            running = [CommandLine(pid) for pid in session.LeftRunning()]
            # The accessibility bus the launcher started, at an address in the session's
            # folder: it would outlive the launcher if the session did not end it.
            self.assertTrue(
                [c for c in running if "at-spi2/accessibility.conf" in c and session.dir in c],
                running,
            )
            self.assertFalse([c for c in running if "dbus-launch" in c], running)
        self.assertEqual([CommandLine(pid) for pid in session.LeftRunning()], [])

    def test_a_plain_session_starts_no_bus_of_its_own(self):
        with harness.Running() as (session, calc):
            bus = session.env["DBUS_SESSION_BUS_ADDRESS"]
            with open("/proc/%d/environ" % calc.pid, "rb") as f:
                environment = f.read().split(b"\0")
            self.assertIn(("DBUS_SESSION_BUS_ADDRESS=" + bus).encode(), environment)
            calc.Keys("exit")
            self.assertEqual(calc.WaitExit(), 0, calc.Log())
            running = [CommandLine(pid) for pid in session.LeftRunning()]
            self.assertFalse([c for c in running if "dbus-launch" in c or "at-spi" in c], running)
        self.assertEqual(session.LeftRunning(), [])


class MessageWindow(unittest.TestCase):
    HELP_TEXT = "制 作 ： 柏 木  遥 人"

    def test_the_open_message_is_an_alert_holding_its_text(self):
        with harness.Running(accessible=True) as (session, calc):
            session.AccessibleTree(calc.pid)
            calc.Keys("help")
            message = calc.WaitMessage()
            # Named by the application's title, in window lists too, and still no task-bar entry.
            self.assertEqual(session.Name(message), harness.APP_TITLE)
            self.assertEqual(session.TaskBarName(message), harness.APP_TITLE)
            self.assertIn("SKIP_TASKBAR", session.Property(message, "_NET_WM_STATE"))

            def Alert():
                tree = session.AccessibleTree(calc.pid)
                at = [i for i, e in enumerate(tree) if e["role"] == "alert"]
                return tree[at[0] :] if at else None

            alert = harness.WaitUntil(Alert, "the message window's alert")
            self.assertEqual(alert[0]["name"], harness.APP_TITLE)
            inside = [e for e in alert[1:] if e["depth"] > alert[0]["depth"]]
            texts = [e for e in inside if e["role"] == "label" and e["name"] == self.HELP_TEXT]
            self.assertEqual(len(texts), 1, inside)
            self.assertIn("showing", texts[0]["states"])


if __name__ == "__main__":
    unittest.main()
