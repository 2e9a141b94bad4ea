"""Takes the README's pictures of the Windows build, mirukaru.exe under Wine on a private Xvfb
screen with openbox (scripts/screenshot_wine.sh runs this), in a prefix set up as the Wine
tests' (the ZIP's font replacements): the calculator, its context menu, the ellipse, the
rounded outline after it, the message window and the error box; and the calculator on a screen
of 192 DPI, drawn at twice the size.

    screenshots.py OUTPUT_FOLDER    (MIRUKARU_WIN_EXE and MIRUKARU_WINE_HELPER name the programs)
"""

import os
import sys

import wine_harness as wh
from wine_harness import harness

DESK = (0x3A, 0x6E, 0xA5)
MARGIN = 16


def Save(session, folder, name, x, y, width, height):
    path = os.path.join(folder, name)
    session.Screen(x - MARGIN, y - MARGIN, width + 2 * MARGIN, height + 2 * MARGIN).SavePng(path)
    print(path)


def Shot(session, folder, name, window):
    session.ParkPointer()
    session.StablePicture(window)
    Save(session, folder, name, *session.Geometry(window))


def main(folder):
    os.makedirs(folder, exist_ok=True)
    with wh.WineSession() as session:
        session.SetRootColor(DESK)
        calc = wh.WineCalculator(session, "[buckup]\nbool=1\n").Start()
        calc.Keys("1 2 + 3 =")
        session.ParkPointer()
        calc.WaitDisplay("15")
        Shot(session, folder, "windows-calculator.png", calc.window)

        # The menu opened over the face: the calculator and the menu in one picture.
        menu = calc.OpenMenu(harness.MENU_POINT)
        session.StablePicture(menu)
        x, y = calc.Origin()
        mx, my, mw, mh = session.Geometry(menu)
        Save(
            session,
            folder,
            "windows-menu.png",
            x,
            y,
            max(x + 150, mx + mw) - x,
            max(y + 235, my + mh) - y,
        )
        session.Key("Escape")
        calc.WaitGone(menu)

        calc.Choose("たまごっち電卓")
        Shot(session, folder, "windows-shape-ellipse.png", calc.window)
        # Wine repaints the strips the rounded outline brings back: they show the face.
        calc.Choose("はめ込み電卓")
        Shot(session, folder, "windows-shape-rounded-after-ellipse.png", calc.window)
        calc.Choose("ノーマル電卓")

        calc.Keys("help")
        message = calc.WaitMessage()
        Shot(session, folder, "windows-message.png", message)
        session.SendKeyTo(message, "Return")
        calc.WaitGone(message)

        calc.Keys("5 / 0 =")
        box = calc.WaitErrorBox()
        # The box over the calculator, with the title bar the window manager gives it.
        session.ParkPointer()
        session.StablePicture(box)
        bx, by, bw, bh = session.Geometry(box)
        cx, cy = calc.Origin()
        left, top = min(bx, cx), min(by - 24, cy)
        Save(
            session,
            folder,
            "windows-error.png",
            left,
            top,
            max(bx + bw, cx + 150) - left,
            max(by + bh, cy + 235) - top,
        )
        session.SendKeyTo(box, "Return")
        calc.WaitGone(box)
        calc.Exit()

    # At 192 DPI: twice the size, showing the same sum (kept in the settings file).
    with wh.WineSession(192) as session:
        session.SetRootColor(DESK)
        ini = "[buckup]\nbool=1\nmain=0\nmemorys=0\nekisyou=15\nekisyou_buck=3\n"
        calc = wh.WineCalculator(session, ini).Start()
        Shot(session, folder, "windows-calculator-2x.png", calc.window)
        x, y = calc.Origin()
        session.Click(x + 2 * harness.KEYS["exit"][0], y + 2 * harness.KEYS["exit"][1])
        calc.WaitExit(wh.START_TIMEOUT)


if __name__ == "__main__":
    main(sys.argv[1])
