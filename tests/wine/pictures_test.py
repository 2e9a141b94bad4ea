#!/usr/bin/env python3
"""pictures_test.py PICTURES-COMMAND FACE.png ICON.png

The pictures the Windows program reads from its own resources are the build machine's
pictures pixel for pixel: the face 150 x 235 and the icon 32 x 32, both opaque.
PICTURES-COMMAND runs pictures_test.exe (under Wine)."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "app", "win32"))
from make_resources import read_png  # noqa: E402


def main():
    command, face, icon = sys.argv[1:]
    lines = subprocess.run([command], check=True, capture_output=True, text=True).stdout.split("\n")
    failures = 0
    at = 0
    for name, path in (("face", face), ("icon", icon)):
        width, height, rows = read_png(path)
        got = lines[at].split()
        at += 1
        if got != [str(width), str(height), "1"]:
            print(f"FAIL: {name}: {got}, expected {width} {height} opaque")
            failures += 1
            continue
        expected = ["".join(f"{a:02X}{r:02X}{g:02X}{b:02X}" for r, g, b, a in row) for row in rows]
        differing = [y for y in range(height) if lines[at + y] != expected[y]]
        at += height
        if differing:
            print(f"FAIL: {name}: rows {differing[:10]} differ")
            failures += 1
        else:
            print(f"ok: {name} {width} x {height}, every pixel")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
