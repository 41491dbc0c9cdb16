#!/usr/bin/env python3
"""Draws the LCD colour test's pictures: the title picture and one folder per
group of test pictures (plain colours, bars, grey steps, grids, single
pixels), as 24-bit BMP files of the screen's size.

usage: make_colour_test_pictures.py OUTDIR [--broken]
--broken adds an unreadable picture between two good ones in "Contrast"."""
import os
import sys

from PIL import Image, ImageDraw

W, H = 1368, 768


def plain(rgb):
    return Image.new("RGB", (W, H), rgb)


def bars(colours):
    im = plain((0, 0, 0))
    d = ImageDraw.Draw(im)
    step = W // len(colours)
    for i, c in enumerate(colours):
        d.rectangle([i * step, 0, (i + 1) * step - 1 if i + 1 < len(colours) else W - 1, H - 1], fill=c)
    return im


def grey_steps(count, vertical=False):
    im = plain((0, 0, 0))
    d = ImageDraw.Draw(im)
    length = H if vertical else W
    for i in range(count):
        v = round(255 * i / (count - 1))
        a, b = i * length // count, (i + 1) * length // count - 1
        d.rectangle([0, a, W - 1, b] if vertical else [a, 0, b, H - 1], fill=(v, v, v))
    return im


def grid(spacing, line, back):
    im = plain(back)
    d = ImageDraw.Draw(im)
    for x in range(0, W, spacing):
        d.line([x, 0, x, H - 1], fill=line)
    for y in range(0, H, spacing):
        d.line([0, y, W - 1, y], fill=line)
    return im


def checker(size):
    im = plain((0, 0, 0))
    d = ImageDraw.Draw(im)
    for y in range(0, H, size):
        for x in range(0, W, size):
            if (x // size + y // size) % 2 == 0:
                d.rectangle([x, y, x + size - 1, y + size - 1], fill=(255, 255, 255))
    return im


def title():
    # A frame, the primaries in the corners, a grey ramp along the bottom.
    im = plain((24, 24, 48))
    d = ImageDraw.Draw(im)
    d.rectangle([0, 0, W - 1, H - 1], outline=(255, 255, 255))
    for (x, y), c in zip([(8, 8), (W - 72, 8), (8, H - 72), (W - 72, H - 72)],
                         [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)]):
        d.rectangle([x, y, x + 63, y + 63], fill=c)
    for x in range(100, W - 100):
        v = (x - 100) * 255 // (W - 201)
        d.line([x, H - 120, x, H - 90], fill=(v, v, v))
    return im


GROUPS = {
    "Adjust": [grid(64, (255, 255, 255), (0, 0, 0))],
    "Balance": [grey_steps(16), grey_steps(8, vertical=True)],
    "Contrast": [checker(8), checker(32)],
    "Resolution": [grid(2, (255, 255, 255), (0, 0, 0)), grid(4, (0, 0, 0), (255, 255, 255))],
    "AshRank": [grey_steps(64)],
    "ColorRank": [bars([(255, 0, 0), (0, 255, 0), (0, 0, 255), (0, 255, 255), (255, 0, 255), (255, 255, 0)])],
    "Colorful": [bars([(255, 255, 255), (255, 255, 0), (0, 255, 255), (0, 255, 0), (255, 0, 255),
                       (255, 0, 0), (0, 0, 255), (0, 0, 0)])],
    "Focus": [grid(16, (0, 255, 0), (0, 0, 0))],
    "BadPoint": [plain((0, 0, 0)), plain((255, 255, 255)), plain((255, 0, 0))],
}


def main():
    out = sys.argv[1]
    broken = "--broken" in sys.argv[2:]
    os.makedirs(out, exist_ok=True)
    title().save(os.path.join(out, "ColorTest.bmp"))
    for name, pictures in GROUPS.items():
        folder = os.path.join(out, name)
        os.makedirs(folder, exist_ok=True)
        for i, im in enumerate(pictures):
            # Names sort as the pictures are listed; a broken one sits between.
            im.save(os.path.join(folder, "%s%d.bmp" % (name, i * 2 + 1)))
        if broken and name == "Contrast":
            with open(os.path.join(folder, "%s2.bmp" % name), "wb") as f:
                f.write(b"BM" + b"\0" * 40)


if __name__ == "__main__":
    main()
