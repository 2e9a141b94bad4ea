"""mirukaru.exe under Wine through MSAA, read from another process as a screen reader does
(mirukaru-wine-accessibility.exe, AccessibleObjectFromWindow on the client area): every face
key a push button named by its hint, the display a text whose name and value are the whole
display text, the marks named and invisible until lit; a key's default action acts as a
click."""

import os
import unittest

import wine_harness as wh
from wine_harness import harness, APP_TITLE, MAIN_TITLE

import test_accessibility as linux

ROLE_ALERT = 8
ROLE_STATICTEXT = 41
ROLE_PUSHBUTTON = 43
STATE_INVISIBLE = 0x8000

# The same names the Linux build tells the accessibility bus.
HINTS = linux.HINTS
MARKS = {"memory": "メモリー", "plus": "プラス", "minus": "マイナス"}
# Face keys by the harness's key names, for where they are on the face.
KEY_HINTS = {"1": "１", "2": "２", "3": "３", "+": "＋", "=": "＝", "9": "９", "-": "－"}


def _Client():
    path = os.environ.get("MIRUKARU_WINE_ACCESSIBILITY")
    if not path or not os.path.isfile(path):
        raise RuntimeError("MIRUKARU_WINE_ACCESSIBILITY must name a built program")
    return path


def _RunClient(session, *args, title=MAIN_TITLE):
    """Runs the client on the form titled `title` to its end; returns its output's lines.
    Under heavy load Wine now and then starts a process that does nothing: that is tried
    again."""
    out = os.path.join(session.dir, "accessible.txt")
    for _ in range(3):
        if os.path.exists(out):
            os.remove(out)
        code = session.Wine([_Client(), args[0], title, wh.WindowsPath(out)] + list(args[1:])).wait(
            wh.START_TIMEOUT
        )
        if os.path.exists(out):
            with open(out, encoding="utf-8") as f:
                lines = f.read().splitlines()
            if code == 0:
                return lines
            raise AssertionError("the client failed (%s): %s" % (code, lines))
    raise RuntimeError("the client did not run for %s" % (args,))


def Tree(session, title=MAIN_TITLE):
    """The client area itself (id 0) and its children: dicts of id, role, state, name, value,
    rect (screen)."""
    elements = []
    for line in _RunClient(session, "tree", title=title):
        id_, role, state, name, value, *rect = line.split("\t")
        elements.append(
            {
                "id": int(id_),
                "role": int(role),
                "state": int(state, 16),
                "name": name,
                "value": value,
                "rect": tuple(map(int, rect)),
            }
        )
    return elements


def Children(tree):
    return [e for e in tree if e["id"] != 0]


def Named(tree, name):
    return [e for e in Children(tree) if e["name"] == name]


def Displays(tree):
    return [
        e
        for e in Children(tree)
        if e["role"] == ROLE_STATICTEXT and e["name"] not in MARKS.values()
    ]


def Press(session, *names):
    """The default action of each named key, in order; each must succeed (S_OK)."""
    results = _RunClient(session, "press", *names)
    if results != ["00000000"] * len(names):
        raise AssertionError("the presses answered %s" % results)


def Contains(rect, point):
    x, y, w, h = rect
    return x <= point[0] < x + w and y <= point[1] < y + h


class Reading(unittest.TestCase):
    def test_keys_are_push_buttons_named_by_their_hints(self):
        with wh.Running() as (session, calc):
            tree = Tree(session)
            for hint in HINTS:
                with self.subTest(hint):
                    found = Named(tree, hint)
                    self.assertEqual(len(found), 1, "one element named %r" % hint)
                    self.assertEqual(found[0]["role"], ROLE_PUSHBUTTON)
                    self.assertFalse(found[0]["state"] & STATE_INVISIBLE)
            self.assertEqual(
                len([e for e in Children(tree) if e["role"] == ROLE_PUSHBUTTON]), len(HINTS)
            )
            # Where a client is told a key is (screen pixels) is where it is on the face.
            for key, hint in KEY_HINTS.items():
                with self.subTest(key):
                    self.assertTrue(
                        Contains(Named(tree, hint)[0]["rect"], calc.At(harness.KEYS[key]))
                    )

    def test_display_tells_the_whole_display_text(self):
        with wh.Running() as (session, calc):
            displays = Displays(Tree(session))
            self.assertEqual([(d["name"], d["value"]) for d in displays], [("0", "0")])
            self.assertTrue(Contains(displays[0]["rect"], calc.At(harness.DISPLAY_POINT)))
            calc.Keys("1 2")
            session.ParkPointer()
            calc.WaitDisplay("12")
            harness.WaitUntil(
                lambda: [(d["name"], d["value"]) for d in Displays(Tree(session))]
                == [("12", "12")],
                "the display named 12",
            )

    def test_marks_are_named_and_invisible_until_lit(self):
        with wh.Running() as (session, calc):
            tree = Tree(session)
            for mark in MARKS.values():
                with self.subTest(mark):
                    found = Named(tree, mark)
                    self.assertEqual([e["role"] for e in found], [ROLE_STATICTEXT])
                    self.assertTrue(found[0]["state"] & STATE_INVISIBLE)
            calc.Keys("9 -")
            session.ParkPointer()
            harness.WaitUntil(lambda: calc.Marks() == {"minus"}, "the minus mark")
            tree = Tree(session)
            for key, mark in MARKS.items():
                with self.subTest(mark):
                    lit = not Named(tree, mark)[0]["state"] & STATE_INVISIBLE
                    self.assertEqual(lit, key == "minus")

    def test_a_listening_client_is_told_of_each_new_display_text(self):
        with wh.Running() as (session, calc):
            out = os.path.join(session.dir, "names.txt")
            ready = os.path.join(session.dir, "listening.txt")
            watcher = session.Wine(
                [_Client(), "watch", MAIN_TITLE, wh.WindowsPath(out), "2", wh.WindowsPath(ready)]
            )
            harness.WaitUntil(
                lambda: os.path.exists(ready), "the client to listen", wh.START_TIMEOUT
            )
            display = Displays(Tree(session))[0]["id"]

            def Told():
                try:
                    with open(out, encoding="utf-8") as f:
                        return f.read().splitlines()
                except OSError:
                    return []

            # One key at a time: each change is heard before the next one is made.
            calc.Keys("4")
            harness.WaitUntil(lambda: Told() == ["%d\t4" % display], "the change to 4 told")
            calc.Keys("2")
            session.ParkPointer()
            self.assertEqual(watcher.wait(wh.START_TIMEOUT), 0)
            self.assertEqual(Told(), ["%d\t4" % display, "%d\t42" % display])


class DefaultAction(unittest.TestCase):
    def test_pressed_keys_act_as_clicks(self):
        with wh.Running() as (session, calc):
            session.ParkPointer()
            Press(session, "１", "２", "＋", "３", "＝")
            calc.WaitDisplay("15")
            harness.WaitUntil(
                lambda: [d["name"] for d in Displays(Tree(session))] == ["15"],
                "the display named 15",
            )
            Press(session, "９", "－")
            harness.WaitUntil(lambda: calc.Marks() == {"minus"}, "the minus mark")
            self.assertFalse(Named(Tree(session), "マイナス")[0]["state"] & STATE_INVISIBLE)

    def test_a_key_pressed_while_a_modal_window_is_open_does_nothing(self):
        with wh.Running() as (session, calc):
            calc.Keys("7")
            session.ParkPointer()
            calc.WaitDisplay("7")
            Press(session, "ヘルプ")
            message = calc.WaitMessage()
            # The calculator is disabled while the message window is open: no click reaches it.
            Press(session, "８")
            session.SendKeyTo(message, "Return")
            calc.WaitGone(message)
            harness.WaitUntil(
                lambda: [d["name"] for d in Displays(Tree(session))] == ["7"], "the display named 7"
            )
            calc.WaitDisplay("7")


class MessageWindow(unittest.TestCase):
    HELP_TEXT = "制 作 ： 柏 木  遥 人"

    def test_the_open_message_is_an_alert_holding_its_text(self):
        with wh.Running() as (session, calc):
            calc.Keys("help")
            message = calc.WaitMessage()
            # Named by the application's title, and still no program button of its own.
            self.assertEqual(session.Name(message), APP_TITLE)
            harness.WaitUntil(
                lambda: "SKIP_TASKBAR" in session.Property(message, "_NET_WM_STATE"),
                "the message window out of the task bar",
            )
            tree = Tree(session, APP_TITLE)
            self.assertEqual(
                [(e["role"], e["name"]) for e in tree if e["id"] == 0], [(ROLE_ALERT, APP_TITLE)]
            )
            texts = Named(tree, self.HELP_TEXT)
            self.assertEqual([e["role"] for e in texts], [ROLE_STATICTEXT], tree)
            self.assertFalse(texts[0]["state"] & STATE_INVISIBLE)


if __name__ == "__main__":
    unittest.main()
