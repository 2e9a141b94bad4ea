"""mirukaru.exe under Wine: a paste of full-width digits shows them as ASCII digits; a paste of
an empty or blank clipboard does nothing (no error box, the display as it was)."""

import unittest

import wine_harness as wh
from wine_harness import APP_TITLE

BACKUP_ON = "[buckup]\nbool=1\n"


class Paste(unittest.TestCase):
    def test_paste_of_full_width_digits_shows_them_in_ascii(self):
        with wh.Running(BACKUP_ON) as (session, calc):
            session.Activate(calc.window)
            session.ParkPointer()
            session.SetClipboard("１２３")
            # Pasting again replaces the display with the same number.
            calc.FirstKey("ctrl+v", "123")
            self.assertEqual(calc.Exit()[("buckup", "ekisyou")], "123")

    def test_paste_of_an_empty_or_blank_clipboard_does_nothing(self):
        # Nobody owns the clipboard in a fresh session.
        for name, clipboard in [("no_owner", None), ("blanks", " \t\u3000\r\n")]:
            with self.subTest(name), wh.Running(BACKUP_ON) as (session, calc):
                session.Activate(calc.window)
                session.ParkPointer()
                calc.FirstKey("1", "1")
                session.XdoTool("type", "--delay", "60", "2")
                calc.WaitDisplay("12")
                if clipboard is not None:
                    session.SetClipboard(clipboard)
                session.Key("ctrl+v")
                # The next key reaches the calculator: no error box took it.
                session.XdoTool("type", "3")
                calc.WaitDisplay("123")
                self.assertEqual(
                    [
                        w
                        for w in calc.Windows()
                        if w != calc.window
                        and session.Name(w) == APP_TITLE
                        and session.Geometry(w)[2] > 1
                    ],
                    [],
                )
                settings = calc.Exit()
                self.assertEqual(
                    (settings[("buckup", "ekisyou")], settings[("buckup", "ekisyou_buck")]),
                    ("123", "12"),
                )


if __name__ == "__main__":
    unittest.main()
