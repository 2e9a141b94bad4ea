"""The program under a locale whose decimal separator is "," (de_DE.UTF-8): results show a
",", and the point key types "," so that fractions can be entered."""

import subprocess
import unittest

import harness
from harness import APP_TITLE

GERMAN = {"LANG": "de_DE.UTF-8", "LC_ALL": "de_DE.UTF-8"}
BACKUP_ON = "[buckup]\nbool=1\n"


def HasLocale(name):
    listed = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    wanted = name.lower().replace("utf-8", "utf8")
    return any(entry.lower().replace("utf-8", "utf8") == wanted for entry in listed)


class CommaLocale(unittest.TestCase):
    # name, keys clicked, display afterwards, error box text (None: no error), values saved
    CASES = [
        ("result_shows_comma", "1 / 4 =", "0,25", None, {"main": "0,25", "ekisyou": "0,25"}),
        ("comma_display_parses", "1 / 4 = * 2 =", "0,5", None, {"main": "0,5", "ekisyou": "0,5"}),
        ("point_key_types_comma", "1 . 5", "1,5", None, {"ekisyou": "1,5", "ekisyou_buck": "1,"}),
        (
            "typed_fraction_adds",
            "1 . 5 + 1 =",
            "2,5",
            None,
            {"ekisyou": "2,5", "main": "2,5", "plus": "0"},
        ),
    ]

    def test_decimal_comma(self):
        self.assertTrue(
            HasLocale(GERMAN["LC_ALL"]),
            "the locale %s is missing (scripts/setup.sh makes it)" % GERMAN["LC_ALL"],
        )
        for name, keys, display, error, saved in self.CASES:
            with self.subTest(name), harness.Session() as session:
                session.env.update(GERMAN)
                expected = session.ReferenceErrorBox(APP_TITLE, error) if error else None
                calc = harness.Calculator(session, BACKUP_ON).Start()
                calc.Keys(keys)
                if error:
                    box = calc.WaitWindow(APP_TITLE)
                    self.assertEqual(
                        session.StablePicture(box),
                        expected,
                        "the error box does not read %r" % error,
                    )
                    session.Activate(box)
                    session.Key("Return")
                    calc.WaitGone(box)
                session.ParkPointer()
                calc.WaitDisplay(display)
                settings = calc.Exit()
                for key, value in saved.items():
                    section = "display" if key in ("memory", "plus", "minas") else "buckup"
                    self.assertEqual(settings.get((section, key)), value, key)


if __name__ == "__main__":
    unittest.main()
