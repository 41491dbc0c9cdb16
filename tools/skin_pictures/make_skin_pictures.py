#!/usr/bin/env python3
"""Draws the pictures the program loads from its resource folder and writes
them as 24-bit BMP files (bottom-up rows, no compression).

The pictures are our own simple drawings. Black (0, 0, 0) is the transparent
colour of skin pictures: the corner analysis treats a black top-left pixel as
the see-through key, so rounded ends are drawn by leaving corner pixels black.

Run from the repository root:
    python3 tools/skin_pictures/make_skin_pictures.py [--check]
With --check nothing is written; the exit status says whether the committed
files match what the script draws.
"""
import os
import struct
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "data", "resources", "res", "startup")


def bmp24(width, height, pixel):
    """pixel(x, y) -> (r, g, b), y = 0 at the top."""
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        rows.append(bytes(row))
    data = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    return head + info + data


def progress_back(x, y):
    # A dark groove with a lighter line along its top edge.
    if y == 0:
        return (0x5A, 0x64, 0x6E)
    return (0x1E, 0x23, 0x28)


# Transparent pixels per row, counted from each end, for the rounded ends of
# the progress bar (rows 0-2 and their mirror images at the bottom).
ROUND = [3, 1, 1]


def progress_front(width, height):
    def pixel(x, y):
        row = min(y, height - 1 - y)
        if row < len(ROUND) and (x < ROUND[row] or x >= width - ROUND[row]):
            return (0, 0, 0)
        shade = 0xDC - 6 * y
        return (0x28, shade, 0x50)
    return pixel


PICTURES = {
    "StartupProgress_BackGround.bmp": bmp24(64, 18, progress_back),
    "StartupProgress_FrontGround.bmp": bmp24(64, 18, progress_front(64, 18)),
}


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for name, data in PICTURES.items():
        path = os.path.join(OUT, name)
        if check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append(name)
            except OSError:
                stale.append(name)
        else:
            os.makedirs(OUT, exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    if stale:
        print("out of date: " + ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
