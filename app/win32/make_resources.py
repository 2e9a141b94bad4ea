#!/usr/bin/env python3
"""make_resources.py FACE.png ICON.png OUTPUT_FOLDER

The Windows build's pictures, from the PNG files the assets' draw_assets paints: face.bmp (the
face, 24 bits per pixel) and mirukaru.ico (the icon at 32 x 32 and, each pixel repeated, at
64 x 64 for screens at 200 %). app.rc compiles both into the program. Run by the build.
"""

import struct
import sys
import zlib


def read_png(path):
    """The picture as (width, height, rows of (r, g, b, a) tuples, top row first)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    at, idat, palette, alpha = 8, b"", [], []
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at : at + 8])
        body = data[at + 8 : at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i : i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"tRNS":
            alpha = list(body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if interlace:
        raise ValueError(f"{path}: interlaced PNG")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    bits = depth * channels
    stride = (width * bits + 7) // 8
    step = max(1, bits // 8)
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                predictor = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + predictor) & 0xFF
        previous = line
        pixels = []
        for x in range(width):
            if depth < 8:
                byte = line[x * depth // 8]
                shift = 8 - depth - (x * depth) % 8
                sample = (byte >> shift) & ((1 << depth) - 1)
                samples = [sample]
            elif depth == 8:
                samples = list(line[x * channels : (x + 1) * channels])
            else:  # 16 bits: the high byte
                samples = list(line[x * channels * 2 : (x + 1) * channels * 2 : 2])
            if colour == 3:
                r, g, b = palette[samples[0]]
                pixels.append((r, g, b, alpha[samples[0]] if samples[0] < len(alpha) else 255))
            elif colour == 0:
                scale = 255 // ((1 << depth) - 1) if depth < 8 else 1
                v = samples[0] * scale
                pixels.append((v, v, v, 255))
            elif colour == 4:
                pixels.append((samples[0], samples[0], samples[0], samples[1]))
            elif colour == 2:
                pixels.append((samples[0], samples[1], samples[2], 255))
            else:
                pixels.append(tuple(samples))
        rows.append(pixels)
    return width, height, rows


def bmp_24(width, height, rows):
    """A BMP file: bottom row first, blue green red, rows padded to four bytes."""
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b, _ in row:
            line += bytes((b, g, r))
        pixels += line + bytes(stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return header + info + pixels


def icon_image(width, height, rows):
    """One image of an icon file: 32-bit colour with alpha, then the AND mask."""
    pixels = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    mask_stride = ((width + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    info = struct.pack(
        "<IiiHHIIiiII", 40, width, 2 * height, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0
    )
    return info + pixels + mask


def repeated(rows, factor):
    return [[p for p in row for _ in range(factor)] for row in rows for _ in range(factor)]


def ico(images):
    """An icon file of (width, height, image bytes)."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for width, height, image in images:
        out += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
        body += image
    return out + body


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: make_resources.py FACE.png ICON.png OUTPUT_FOLDER")
    face, icon, folder = sys.argv[1:]
    width, height, rows = read_png(face)
    with open(f"{folder}/face.bmp", "wb") as f:
        f.write(bmp_24(width, height, rows))
    width, height, rows = read_png(icon)
    images = [
        (width * k, height * k, icon_image(width * k, height * k, repeated(rows, k)))
        for k in (1, 2)
    ]
    with open(f"{folder}/mirukaru.ico", "wb") as f:
        f.write(ico(images))


if __name__ == "__main__":
    main()
