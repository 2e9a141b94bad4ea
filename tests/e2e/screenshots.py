"""Takes the README's pictures of the running program on a private Xvfb screen with openbox
(scripts/screenshot.sh runs this): the calculator, its three outlines, the rounded outline
chosen after the ellipse, and the message window.

    screenshots.py OUTPUT_FOLDER    (MIRUKARU_EXE and MIRUKARU_E2E_HELPER name the programs)
"""

import os
import sys

import harness

DESK = "#3a6ea5"
OTHER_DESK = "#d8c8a0"
MARGIN = 16


def Desk(session, color):
    """A large plain window behind the calculator. It leaves the screen's edges free: openbox
    would raise a borderless window that covers the whole screen above everything."""
    session.StartBackdrop(100, 100, harness.SCREEN_WIDTH - 200, harness.SCREEN_HEIGHT - 200, color)


def Shot(session, calc, folder, name):
    session.ParkPointer()
    session.StablePicture(calc.window)
    x, y = calc.Origin()
    path = os.path.join(folder, name)
    session.Screen(x - MARGIN, y - MARGIN, 150 + 2 * MARGIN, 235 + 2 * MARGIN).SavePng(path)
    print(path)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    with harness.Session() as session:
        Desk(session, DESK)
        calc = harness.Calculator(session, "[buckup]\nbool=1\n").Start()
        calc.Keys("1 2 + 3 =")
        calc.WaitDisplay("15")
        Shot(session, calc, folder, "calculator.png")
        for item, name in [
            ("はめ込み電卓", "shape-rounded.png"),
            ("ノーマル電卓", "shape-normal.png"),
            ("たまごっち電卓", "shape-ellipse.png"),
        ]:
            calc.Choose(item)
            Shot(session, calc, folder, name)
        # The rounded outline chosen after the ellipse keeps, in its corners, what the screen
        # showed there; a new desk colour behind makes that visible.
        calc.Choose("はめ込み電卓")
        Desk(session, OTHER_DESK)
        Shot(session, calc, folder, "shape-rounded-after-ellipse.png")
        calc.Keys("help")
        message = calc.WaitMessage()
        session.ParkPointer()
        x, y, w, h = session.Geometry(message)
        path = os.path.join(folder, "message.png")
        session.StablePicture(message)
        session.Screen(x - MARGIN, y - MARGIN, w + 2 * MARGIN, h + 2 * MARGIN).SavePng(path)
        print(path)
        session.Activate(message)
        session.Key("Return")
        calc.WaitGone(message)
        calc.Exit()


if __name__ == "__main__":
    main(sys.argv[1])
