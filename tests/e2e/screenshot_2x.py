"""Takes the README's picture of the calculator at twice the pixel density (QT_SCALE_FACTOR=2)
on a private Xvfb screen with openbox (scripts/screenshot.sh runs this after screenshots.py).

    screenshot_2x.py OUTPUT_FOLDER    (MIRUKARU_EXE and MIRUKARU_E2E_HELPER name the programs)
"""

import os
import sys

import harness
import screenshots

SCALE = 2


def main(folder):
    os.makedirs(folder, exist_ok=True)
    with harness.Session() as session:
        screenshots.Desk(session, screenshots.DESK)
        session.env["QT_SCALE_FACTOR"] = str(SCALE)
        calc = harness.Calculator(session, "[buckup]\nbool=1\n").Start()
        x, y = calc.Origin()
        for key in "1 2 + 3 = MS".split():
            kx, ky = harness.KEYS[key]
            session.Click(x + kx * SCALE, y + ky * SCALE)
        session.ParkPointer()
        # The memory mark, lit by the last key, shows that every key has been taken.
        mx, my, mw, mh = (v * SCALE for v in harness.MARK_AREAS["memory"])
        harness.WaitUntil(
            lambda: harness.InkMask(session.Screen(x + mx, y + my, mw, mh), 60), "the memory mark"
        )
        session.StablePicture(calc.window)
        margin = screenshots.MARGIN * SCALE
        path = os.path.join(folder, "calculator-2x.png")
        session.Screen(
            x - margin, y - margin, 150 * SCALE + 2 * margin, 235 * SCALE + 2 * margin
        ).SavePng(path)
        print(path)
        ex, ey = harness.KEYS["exit"]
        session.Click(x + ex * SCALE, y + ey * SCALE)
        calc.WaitExit()


if __name__ == "__main__":
    main(sys.argv[1])
