#!/usr/bin/env python3
"""Draws the two diagonal resize cursors into data/cursors (17 x 17 RGBA PNG).

Each is a white double-headed arrow with a black outline on a transparent
background: diag1.png runs from the lower-left corner to the upper-right,
diag2.png from the upper-left to the lower-right. The centre pixel (8, 8),
the window's hot spot, lies on the shaft. The images are committed; run this
only to change them:  python3 engine/gui/assets/draw_cursors.py
"""

import os
import struct
import zlib

SIZE = 17
LAST = SIZE - 1
HEAD = 5      # leg length of each arrowhead, in pixels along the edges
SHAFT = 1     # half width of the shaft, across the diagonal

WHITE = (255, 255, 255, 255)
BLACK = (0, 0, 0, 255)
CLEAR = (0, 0, 0, 0)


def white(x, y):
    """The arrow's fill, running from (1, 1) to (15, 15)."""
    if not (1 <= x <= LAST - 1 and 1 <= y <= LAST - 1):
        return False
    head_near = (x - 1) + (y - 1) <= HEAD
    head_far = (LAST - 1 - x) + (LAST - 1 - y) <= HEAD
    return head_near or head_far or abs(x - y) <= SHAFT


def pixel(x, y):
    if white(x, y):
        return WHITE
    touches = any(white(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1))
    return BLACK if touches else CLEAR


def png(rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA, not interlaced
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    down = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]  # upper-left to lower-right
    up = [row[::-1] for row in down]                                   # mirrored: lower-left to upper-right
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "cursors")
    os.makedirs(out, exist_ok=True)
    for name, rows in (("diag1.png", up), ("diag2.png", down)):
        with open(os.path.join(out, name), "wb") as f:
            f.write(png(rows))


if __name__ == "__main__":
    main()
