#!/usr/bin/env python3
"""Draws modscan.ico: a module chip under a magnifying glass, at 16, 32 and 48 pixels.

Run it after changing the drawing and commit the result; the build only compiles the .ico.
"""
import math
import struct
import sys

SUPERSAMPLE = 4
CHIP = (0x3b, 0x5b, 0x8c, 255)
PIN = (0x9a, 0xa4, 0xb0, 255)
GLASS = (0xd8, 0xee, 0xff, 150)
RIM = (0xe0, 0x7b, 0x12, 255)
HANDLE = (0x5a, 0x3a, 0x1a, 255)


def shape_colour(x, y):
    """Colour at a point of the unit square (0..1, y down), or None where the icon is clear."""
    cx, cy, radius, rim = 0.56, 0.56, 0.21, 0.07
    d = math.hypot(x - cx, y - cy)
    # The handle runs from the rim towards the lower right corner.
    t = ((x - cx) + (y - cy)) / math.sqrt(2)
    off = abs((x - cx) - (y - cy)) / math.sqrt(2)
    if radius + rim * 0.5 <= t <= 0.53 and off <= 0.07:
        return HANDLE
    if radius - rim * 0.5 <= d <= radius + rim * 0.5:
        return RIM
    lens = d < radius - rim * 0.5
    colour = None
    if 0.14 <= x <= 0.62 and 0.10 <= y <= 0.58:
        colour = CHIP
    elif (0.05 <= x < 0.14 or 0.62 < x <= 0.71) and any(abs(y - p) <= 0.035 for p in (0.20, 0.34, 0.48)):
        colour = PIN
    if lens:
        if colour is None:
            return GLASS
        # The chip seen through the glass is lightened.
        return tuple((c + g) // 2 for c, g in zip(colour[:3], GLASS[:3])) + (255,)
    return colour


def render(size):
    """Rows of (b, g, r, a) from top to bottom, anti-aliased by supersampling."""
    rows = []
    n = SUPERSAMPLE
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(n):
                for sx in range(n):
                    c = shape_colour((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size)
                    if c is not None:
                        a = c[3]
                        acc[0] += c[0] * a
                        acc[1] += c[1] * a
                        acc[2] += c[2] * a
                        acc[3] += a
            alpha = acc[3] // (n * n)
            if acc[3]:
                r, g, b = (acc[i] // acc[3] for i in range(3))
            else:
                r = g = b = 0
            row.append((b, g, r, alpha))
        rows.append(row)
    return rows


def dib(size):
    """A 32-bit icon image: header, colour rows bottom-up, then the AND mask."""
    rows = render(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes(v for px in row for v in px) for row in reversed(rows))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, px in enumerate(row):
            if px[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + pixels + bytes(mask)


def main(path):
    sizes = (16, 32, 48)
    images = [dib(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, img in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "modscan.ico")
