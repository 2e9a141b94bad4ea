"""mirukaru.exe under Wine with the font replacements the ZIP ships: the texts the system draws
(the menu, a hint, the error box) are the glyphs of their Japanese texts, not empty boxes.

Each text on the screen is compared with the same text drawn by the system in the font it
draws that kind of text with (the helper refuses a font without the text's glyphs), found at
its best place in the window's picture. The cases run twice: on this machine's own font
configuration, and with fontconfig told to prefer a Latin face (FC_LANG=en), as on a machine
whose fall-back for a missing font has no Japanese glyphs: there only the replacement of MS UI
Gothic, the face Wine draws menus, hints and boxes with, keeps them legible."""

import collections
import unittest

import wine_harness as wh
from wine_harness import harness

# The form's own hint, shown over the bare face.
FACE_HINT = "右クリックでメニューが出ます"
FIRST_ITEM = "たまごっち電卓"
DIVISION_ERROR = "0 による浮動小数点数除算."

FONT_CONFIGURATIONS = [("this_machine", {}), ("latin_fallback", {"FC_LANG": "en"})]


def Trimmed(mask):
    """The mask moved to its own bounding box's corner."""
    left = min(x for x, _ in mask)
    top = min(y for _, y in mask)
    return {(x - left, y - top) for x, y in mask}


def TextDistance(picture, reference):
    """The fewest pixels by which the reference's ink differs from the picture's ink inside the
    reference's box, over every place of that box where a corner stroke of the reference
    meets ink of the picture."""
    want = Trimmed(harness.InkMask(reference))
    width = max(x for x, _ in want) + 1
    height = max(y for _, y in want) + 1
    ink = harness.InkMask(picture)
    anchors = sorted(want, key=lambda p: (p[1], p[0]))[:3]
    offsets = {(x - ax, y - ay) for x, y in ink for ax, ay in anchors}
    best = len(want)
    for dx, dy in offsets:
        if sum((x + dx, y + dy) in ink for x, y in want) <= len(want) - best:
            continue
        got = {(x - dx, y - dy) for x, y in ink if dx <= x < dx + width and dy <= y < dy + height}
        best = min(best, len(got ^ want))
    return best, len(want)


def HollowBoxes(picture):
    """The sizes of the picture's ink shapes that are the outline of a rectangle and nothing
    else, but for its corners: what a font without a character's glyph draws in its place.
    Light pixels count too: a box's upright strokes may be drawn grey."""
    ink = harness.InkMask(picture, 220)
    sizes = []
    seen = set()
    for start in ink:
        if start in seen:
            continue
        shape, todo = set(), [start]
        while todo:
            p = todo.pop()
            if p in shape or p not in ink:
                continue
            shape.add(p)
            todo += [(p[0] + dx, p[1] + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)]
        seen |= shape
        xs = [x for x, _ in shape]
        ys = [y for _, y in shape]
        left, right, top, bottom = min(xs), max(xs), min(ys), max(ys)
        outline = {
            (x, y)
            for x in range(left, right + 1)
            for y in range(top, bottom + 1)
            if x in (left, right) or y in (top, bottom)
        }
        # Its corners may be drawn lighter (smoothed).
        if (
            right - left >= 3
            and bottom - top >= 5
            and shape <= outline
            and len(shape) >= len(outline) - 4
        ):
            sizes.append((right - left + 1, bottom - top + 1))
    return sizes


class Legible(unittest.TestCase):
    def assertLegible(self, session, font, text, picture, name):
        """The text lies in the picture as the system's font draws it, and no row of equal
        hollow boxes stands in for its characters."""
        boxes = collections.Counter(HollowBoxes(picture))
        characters = len(text.replace(" ", ""))
        if boxes and max(boxes.values()) >= characters // 2:
            harness.SaveArtifact(picture, "wine-boxes-%s.png" % name)
            self.fail("%r is drawn as %d empty boxes" % (text, max(boxes.values())))
        reference = session.ReferenceSystemText(font, text)
        distance, size = TextDistance(picture, reference)
        if distance > 3 + size // 20:
            harness.SaveArtifact(picture, "wine-text-%s.png" % name)
            harness.SaveArtifact(reference, "wine-text-%s-expected.png" % name)
            self.fail(
                "%r differs from the %s font's drawing by %d of %d pixels"
                % (text, font, distance, size)
            )

    def test_menu_hint_and_error_box_show_their_japanese_texts(self):
        for configuration, environment in FONT_CONFIGURATIONS:
            with self.subTest(configuration), wh.WineSession() as session:
                session.env.update(environment)
                calc = wh.WineCalculator(session, "[buckup]\nbool=1\n").Start()

                session.Activate(calc.window)
                before = set(calc.Windows())
                session.MoveTo(*calc.At(harness.BARE_FACE_POINT))
                tip = harness.WaitUntil(
                    lambda: next(
                        (
                            w
                            for w in calc.Windows()
                            if w not in before and session.OverrideRedirect(w)
                        ),
                        None,
                    ),
                    "the face's hint",
                )
                self.assertLegible(
                    session,
                    "status",
                    FACE_HINT,
                    session.StablePicture(tip),
                    "hint-" + configuration,
                )
                session.ParkPointer()
                calc.WaitGone(tip)

                menu = calc.OpenMenu(harness.MENU_POINT)
                self.assertLegible(
                    session,
                    "menu",
                    FIRST_ITEM,
                    session.StablePicture(menu),
                    "menu-" + configuration,
                )
                session.Key("Escape")
                calc.WaitGone(menu)

                calc.Keys("5 / 0 =")
                box = calc.WaitErrorBox()
                self.assertLegible(
                    session,
                    "message",
                    DIVISION_ERROR,
                    session.StablePicture(box),
                    "error-" + configuration,
                )
                session.SendKeyTo(box, "Return")
                calc.WaitGone(box)
                calc.Exit()


if __name__ == "__main__":
    unittest.main()
