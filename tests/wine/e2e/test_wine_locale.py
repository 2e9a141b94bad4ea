"""mirukaru.exe under Wine: the user's decimal separator (GetLocaleInfoEx), read at start and
again when the system announces a change of the regional settings (WM_SETTINGCHANGE "intl")."""

import unittest

import wine_harness as wh

BACKUP_ON = "[buckup]\nbool=1\n"


class Separator(unittest.TestCase):
    def test_separator_changed_and_announced(self):
        """The running program is told of the change and takes the new separator at once;
        a program started later reads it at its start."""
        with wh.Running(BACKUP_ON) as (session, calc):
            calc.Keys("1 / 4 =")
            session.ParkPointer()
            calc.WaitDisplay("0.25")
            session.SetDecimalSeparator(",")
            calc.Keys("AC 1 / 8 =")
            session.ParkPointer()
            calc.WaitDisplay("0,125")
            running = calc.Exit()
            later = wh.WineCalculator(session, BACKUP_ON, name="later").Start()
            later.Keys("1 / 8 =")
            session.ParkPointer()
            later.WaitDisplay("0,125")
            started = later.Exit()
        self.assertEqual(running[("buckup", "ekisyou")], "0,125")
        self.assertEqual(started[("buckup", "ekisyou")], "0,125")


if __name__ == "__main__":
    unittest.main()
