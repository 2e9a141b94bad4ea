"""mirukaru.exe under Wine: the keyboard and the clipboard, as key events and CF_UNICODETEXT
reach the calculator through the Win32 backend, and quick clicks that each count."""

import os
import unittest

import wine_harness as wh
from wine_harness import harness, APP_TITLE

BACKUP_ON = "[buckup]\nbool=1\n"


class Keyboard(unittest.TestCase):
    def test_typed_sum_and_copy(self):
        with wh.Running(BACKUP_ON) as (session, calc):
            session.Activate(calc.window)
            session.ParkPointer()
            calc.FirstKey("1", "1")
            session.XdoTool("type", "--delay", "60", "2+3=")
            calc.WaitDisplay("15")
            session.Key("ctrl+c")
            harness.WaitUntil(lambda: session.x.ClipboardText() == "15", "15 on the clipboard")
            calc.Exit()

    def test_paste_a_number_and_refuse_a_word(self):
        with wh.Running(BACKUP_ON) as (session, calc):

            def Offer(text):
                """Another program (xclip) offers the text on the clipboard."""
                path = os.path.join(session.dir, "clip.txt")
                with open(path, "w") as f:
                    f.write(text)
                session._Spawn(["xclip", "-selection", "clipboard", "-i", path])
                harness.WaitUntil(
                    lambda: session.x.ClipboardText() == text, "%r on the clipboard" % text
                )

            session.Activate(calc.window)
            session.ParkPointer()
            Offer("42.5")
            calc.FirstKey("ctrl+v", "42.5")
            Offer("abc")
            session.Key("ctrl+v")
            box = calc.WaitErrorBox()
            session.SendKeyTo(box, "Return")
            calc.WaitGone(box)
            session.ParkPointer()
            calc.WaitDisplay("42.5")
            self.assertEqual(calc.Exit()[("buckup", "ekisyou")], "42.5")


class QuickClicks(unittest.TestCase):
    def test_double_click_enters_the_key_twice(self):
        with wh.Running(BACKUP_ON) as (session, calc):
            calc.Keys("1")
            session.Click(*calc.At(harness.KEYS["0"]), count=2)
            session.ParkPointer()
            calc.WaitDisplay("100")
            calc.Exit()


if __name__ == "__main__":
    unittest.main()
