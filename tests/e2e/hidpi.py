"""What the tests of the program at twice the pixel density share, on both platforms
(tests/e2e/test_hidpi.py under Xvfb, tests/wine/e2e/test_wine_dpi.py under Wine): a state
whose display and marks all draw, the areas that draw texts, the pixels of ink and of a
window's outline."""

import harness

# Backup on, the display 1234.5 and every mark lit, the window at (200, 100).
STATE = (
    "[pos]\ntop=100\nleft=200\n[buckup]\nbool=1\nmain=0\nmemorys=0\nekisyou=1234.5\n"
    "ekisyou_buck=0\n[display]\nmemory=1\nplus=1\nminas=1\n"
)
PLACE = (200, 100)
# The labels that draw (display and marks), with a pixel around them: the text in them is
# drawn anew at 2x, not repeated.
TEXT_AREAS = {
    "display": (17, 42, 107, 20),
    "memory": (15, 37, 11, 14),
    "minus": (124, 37, 12, 14),
    "plus": (124, 50, 12, 14),
}


def Inside(point, area):
    x, y = point
    ax, ay, w, h = area
    return ax <= x < ax + w and ay <= y < ay + h


def InkBox(image, area, scale):
    """(left, top, right, bottom) of the dark pixels of an area (1x units) of the image."""
    x, y, w, h = (v * scale for v in area)
    ink = harness.InkMask(image.Crop(x, y, w, h))
    if not ink:
        return None
    xs, ys = [p[0] for p in ink], [p[1] for p in ink]
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def ShapePoints(session, window):
    """The pixels of the window's outline (its bounding shape)."""
    return {
        (x, y)
        for rx, ry, w, h in session.x.ShapeRectangles(window)
        for y in range(ry, ry + h)
        for x in range(rx, rx + w)
    }


def Repeated(points, scale):
    """Each pixel of a set of points `scale` times each way."""
    return {
        (x * scale + dx, y * scale + dy)
        for x, y in points
        for dx in range(scale)
        for dy in range(scale)
    }


def FacePixelsNotRepeated(picture, face, scale):
    """The pixels of a window drawn at `scale`, outside the areas that draw texts, that are not
    the 1x face's pixel repeated."""
    return [
        (x, y)
        for y in range(235 * scale)
        for x in range(150 * scale)
        if not any(Inside((x // scale, y // scale), a) for a in TEXT_AREAS.values())
        and picture.Pixel(x, y) != face.Pixel(x // scale, y // scale)
    ]


def PressedKeyWrongPixels(session, window, key, scale):
    """Holds the left button down on a face key (its centre in 1x units) of a window drawn at
    `scale`: the window's pixels that are not the picture before with the key's 18 x 16 hot
    area, scaled, in negative. The button stays down."""
    session.ParkPointer()
    before = session.StablePicture(window)
    x0, y0, _, _ = session.Geometry(window)
    kx, ky = key
    centre = (kx * scale, ky * scale)
    session.XdoTool(
        "mousemove", "--sync", str(x0 + centre[0]), str(y0 + centre[1]), "mousedown", "1"
    )
    negative = tuple(255 - c for c in before.Pixel(*centre))
    harness.WaitUntil(
        lambda: session.Screen(x0 + centre[0], y0 + centre[1], 1, 1).Pixel(0, 0) == negative,
        "the press",
    )
    pressed = session.StablePicture(window)
    area = ((kx - 9) * scale, (ky - 8) * scale, 18 * scale, 16 * scale)

    def Expected(x, y):
        shown = before.Pixel(x, y)
        return tuple(255 - c for c in shown) if Inside((x, y), area) else shown

    return [
        (x, y)
        for y in range(pressed.height)
        for x in range(pressed.width)
        if pressed.Pixel(x, y) != Expected(x, y)
    ]
