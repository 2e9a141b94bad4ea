"""Copy and paste: Ctrl+C puts the whole display text on the clipboard; Ctrl+V and
Shift+Insert put a number in the display as if typed (full-width digits and the locale's group
separators as people write them), do nothing for an empty or blank clipboard, and refuse
anything else with the whole text in the box."""

import unittest

import harness
from harness import APP_TITLE, MAIN_TITLE

BACKUP_ON = "[buckup]\nbool=1\n"


class Copy(unittest.TestCase):
    def test_copy_gives_the_display_text(self):
        long = "9" * 40
        for name, typed, key, text in [
            ("result", "12+3=", "ctrl+c", "15"),
            ("insert", "12+3=", "ctrl+Insert", "15"),
            ("long_display_whole", long, "ctrl+c", long),
        ]:
            with self.subTest(name), harness.Running() as (session, calc):
                session.SetClipboard("before")
                session.ParkPointer()
                session.Type(typed)
                session.Key(key)
                harness.WaitUntil(
                    lambda: session.ClipboardText() == text, "the clipboard to hold %r" % text
                )


class Paste(unittest.TestCase):
    def test_paste_a_number(self):
        for key in ("ctrl+v", "shift+Insert"):
            with self.subTest(key), harness.Running(BACKUP_ON) as (session, calc):
                session.ParkPointer()
                session.Type("7")
                session.SetClipboard(" 42.5\n")
                session.Key(key)
                calc.WaitDisplay("42.5")
                session.Type("*2=")
                calc.WaitDisplay("85")
                settings = calc.Exit()
                self.assertEqual(settings[("buckup", "ekisyou")], "85")

    def test_paste_saves_the_back_text(self):
        with harness.Running(BACKUP_ON) as (session, calc):
            session.ParkPointer()
            session.Type("7")
            session.SetClipboard("42.5")
            session.Key("ctrl+v")
            calc.WaitDisplay("42.5")
            session.Key("BackSpace")
            calc.WaitDisplay("7")

    def test_paste_of_no_number_shows_the_error_and_keeps_the_display(self):
        # A NUL byte in the text is shown as a mark, and the text after it is shown too.
        for name, clipboard, text in [
            ("letters", "abc", "'abc' は浮動小数点数ではありません."),
            ("nul_inside", "12\0 34", "'12<NUL> 34' は浮動小数点数ではありません."),
        ]:
            with self.subTest(name), harness.Session() as session:
                # The reference box first: the calculator would stand in front of it.
                expected = session.ReferenceErrorBox(APP_TITLE, text)
                calc = harness.Calculator(session, BACKUP_ON).Start()
                session.ParkPointer()
                session.Type("12")
                session.SetClipboard(clipboard)
                session.Key("ctrl+v")
                box = calc.WaitWindow(APP_TITLE, exclude=(calc.window,))
                self.assertEqual(session.StablePicture(box), expected)
                session.Key("Return")
                calc.WaitGone(box)
                calc.WaitDisplay("12")
                settings = calc.Exit()
                self.assertEqual(settings[("buckup", "ekisyou")], "12")
                self.assertEqual(settings[("buckup", "ekisyou_buck")], "1")

    def test_paste_of_a_number_as_people_write_it(self):
        # Full-width digits read as ASCII ones; under a "." locale (C) the group separator ","
        # between groups of three digits is dropped, and a group of two is refused.
        c_locale = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        for name, locale, clipboard, display, error in [
            ("full_width", {}, "１２３", "123", None),
            ("grouped", c_locale, "1,234.5", "1234.5", None),
            ("group_of_two", c_locale, "1,23", "7", "'1,23' は浮動小数点数ではありません."),
        ]:
            with self.subTest(name), harness.Session() as session:
                session.env.update(locale)
                expected = session.ReferenceErrorBox(APP_TITLE, error) if error else None
                calc = harness.Calculator(session, BACKUP_ON).Start()
                session.ParkPointer()
                session.Type("7")
                session.SetClipboard(clipboard)
                session.Key("ctrl+v")
                if error:
                    box = calc.WaitWindow(APP_TITLE, exclude=(calc.window,))
                    self.assertEqual(session.StablePicture(box), expected)
                    session.Key("Return")
                    calc.WaitGone(box)
                calc.WaitDisplay(display)
                # The display holds the number in ASCII, as if it had been typed.
                settings = calc.Exit()
                self.assertEqual(settings[("buckup", "ekisyou")], display)

    def test_paste_of_an_empty_or_blank_clipboard_does_nothing(self):
        # Nobody owns the clipboard in a fresh session.
        for name, clipboard in [("no_owner", None), ("blanks", " \t\u3000\r\n")]:
            with self.subTest(name), harness.Running(BACKUP_ON) as (session, calc):
                session.ParkPointer()
                session.Type("12")
                if clipboard is not None:
                    session.SetClipboard(clipboard)
                session.Key("ctrl+v")
                # An error box would take the next key: the display shows it went to the
                # calculator.
                session.Type("3")
                calc.WaitDisplay("123")
                self.assertEqual([session.Name(w) for w in calc.Windows()], [MAIN_TITLE])
                settings = calc.Exit()
                self.assertEqual(
                    (settings[("buckup", "ekisyou")], settings[("buckup", "ekisyou_buck")]),
                    ("123", "12"),
                )


if __name__ == "__main__":
    unittest.main()
