"""mirukaru.exe under Wine with a settings file saved as "Unicode" by a Windows editor (UTF-16LE
with its byte order mark): the window opens at the stored place with the stored display, and
the file is written back in UTF-16LE with the mark, its other lines as they were, status 0."""

import unittest

import wine_harness as wh

MARK = b"\xff\xfe"


class Utf16File(unittest.TestCase):
    def test_opens_at_the_stored_place_and_is_written_back_in_utf16(self):
        note = "; 設定 é 😀\r\n"
        with wh.WineSession() as session:
            calc = wh.WineCalculator(session)
            with open(calc.iniPath, "wb") as f:
                f.write(
                    MARK
                    + (
                        note + "[pos]\r\ntop=100\r\nleft=200\r\n[buckup]\r\nbool=1\r\n"
                        "ekisyou=12\r\n"
                    ).encode("utf-16-le")
                )
            calc.Start()
            try:
                self.assertEqual(calc.Origin(), (200, 100))
                session.ParkPointer()
                calc.WaitDisplay("12")
                calc.Keys("exit")
                self.assertEqual(calc.WaitExit(), 0)
            finally:
                if calc.process.poll() is None:
                    calc.process.kill()
                    calc.process.wait()
            with open(calc.iniPath, "rb") as f:
                after = f.read()
        self.assertEqual(after[:2], MARK)
        self.assertEqual(
            after[2:].decode("utf-16-le"),
            note + "[pos]\r\ntop=100\r\nleft=200\r\n[buckup]\r\nbool=1\r\n"
            "ekisyou=12\r\nmain=0\r\nmemorys=0\r\nekisyou_buck=0\r\n\r\n"
            "[display]\r\nmemory=0\r\nplus=0\r\nminas=0\r\n",
        )


if __name__ == "__main__":
    unittest.main()
