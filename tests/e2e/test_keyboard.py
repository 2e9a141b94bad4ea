"""The calculator from the keyboard: every key typed acts as a click on its face key, which
shows pressed while the keyboard key is down; the message window's dismissal keys."""

import unittest

import harness
from harness import APP_TITLE, KEYS

BACKUP_ON = "[buckup]\nbool=1\n"
KEY_SIZE = (18, 16)


def KeyArea(name):
    x, y = KEYS[name]
    return (x - 9, y - 8) + KEY_SIZE


def Negative(image):
    return harness.xproto.Image(image.width, image.height, bytes(255 - b for b in image.rgb))


class Typing(unittest.TestCase):
    # name, what is typed (text for xdotool type, or [key names] for xdotool key), display and
    # marks afterwards
    CASES = [
        ("add", "12+3=", "15", set()),
        ("multiply_with_return", ["7", "asterisk", "2", "Return"], "14", set()),
        ("divide_point", "1/4=", "0.25", set()),
        ("keypad", ["KP_1", "KP_Decimal", "KP_5", "KP_Add", "KP_2", "KP_Enter"], "3.5", set()),
        (
            "keypad_operators",
            ["KP_9", "KP_Subtract", "KP_3", "KP_Multiply", "KP_2", "KP_Divide", "KP_4", "KP_Enter"],
            "0.5",
            set(),
        ),
        ("back", ["1", "2", "BackSpace"], "1", set()),
        ("clear_keeps_memory", ["4", "ctrl+m", "5", "plus", "Escape"], "0", {"memory"}),
        ("memory_read", ["4", "ctrl+m", "Escape", "ctrl+r"], "4", {"memory"}),
        ("memory_plus", ["4", "ctrl+p", "ctrl+p", "Escape", "ctrl+r"], "8", set()),
        ("all_clear_clears_memory", ["4", "ctrl+m", "Delete", "ctrl+r"], "0", set()),
        ("memory_clear", ["4", "ctrl+m", "ctrl+l"], "4", set()),
        ("all_clear", ["4", "ctrl+m", "5", "plus", "Delete"], "0", set()),
        ("minus_mark", "9-2", "2", {"minus"}),
    ]

    def test_typed_keys(self):
        for name, typed, display, marks in self.CASES:
            with self.subTest(name), harness.Running() as (session, calc):
                session.ParkPointer()
                if isinstance(typed, str):
                    session.Type(typed)
                else:
                    session.Key(*typed)
                calc.WaitDisplay(display)
                self.assertEqual(calc.Marks(), marks)

    def test_a_failing_key_shows_the_error_box(self):
        with harness.Session() as session:
            # The reference box first: the calculator would stand in front of it.
            expected = session.ReferenceErrorBox(APP_TITLE, "'-' は浮動小数点数ではありません.")
            calc = harness.Calculator(session).Start()
            session.ParkPointer()
            session.Type("-/")
            box = calc.WaitWindow(APP_TITLE, exclude=(calc.window,))
            self.assertEqual(session.StablePicture(box), expected)
            session.Key("Return")
            calc.WaitGone(box)
            calc.WaitDisplay("-")


class CommaLocale(unittest.TestCase):
    def test_point_and_comma_keys_type_the_separator(self):
        for typed in ("1,5+1=", "1.5+1="):
            with self.subTest(typed), harness.Session() as session:
                session.env.update(LANG="de_DE.UTF-8", LC_ALL="de_DE.UTF-8")
                calc = harness.Calculator(session).Start()
                session.ParkPointer()
                session.Type(typed)
                calc.WaitDisplay("2,5")


class QuickClicks(unittest.TestCase):
    def test_one_then_zero_double_clicked_gives_one_hundred(self):
        with harness.Running() as (session, calc):
            calc.Keys("1")
            session.Click(*calc.At(KEYS["0"]), count=2)
            session.ParkPointer()
            calc.WaitDisplay("100")


class Pressed(unittest.TestCase):
    def test_face_key_inverted_while_down_and_repeat_repeats_the_action(self):
        with harness.Running() as (session, calc):
            session.ParkPointer()
            calc.WaitDisplay("0")
            area = KeyArea("7")
            before = session.StablePicture(calc.window).Crop(*area)
            session.KeyDown("7")
            try:
                harness.WaitUntil(
                    lambda: calc.Face().Crop(*area) == Negative(before), "the key 7 to show pressed"
                )
                # The server repeats the held key: the digit again and again, the key still
                # pressed (a repeat does not invert it back).
                calc.WaitDisplay("777")
                self.assertEqual(calc.Face().Crop(*area), Negative(before))
            finally:
                session.KeyUp("7")
            harness.WaitUntil(
                lambda: calc.Face().Crop(*area) == before, "the key 7 to look as before"
            )


class MessageKeys(unittest.TestCase):
    def test_enter_space_and_escape_close_the_message(self):
        for key in ("Return", "KP_Enter", "space", "Escape"):
            with self.subTest(key), harness.Running() as (session, calc):
                calc.Keys("help")
                message = calc.WaitMessage()
                session.ParkPointer()
                session.Key(key)
                calc.WaitGone(message)
                # The calculator takes keys again.
                session.Type("8")
                calc.WaitDisplay("8")


if __name__ == "__main__":
    unittest.main()
