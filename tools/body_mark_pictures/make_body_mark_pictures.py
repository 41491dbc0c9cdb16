#!/usr/bin/env python3
"""Draws the 18 body-mark pictograms and their small copies as 1-bit BMP
files (bottom-up rows, two-colour palette black then white, a set bit is a
drawn pixel): 56 x 70 pixels for the picture, 28 x 35 for the "_Small"
copy the pickers show.

Each animal is drawn from a few filled shapes (ellipses for trunk, head,
neck, thick lines for legs and tail); the pictogram is the outline of their
union, so the marks read as line drawings. The three views are the side
(1), the back seen from above (2) and the belly seen from below (3).
"OTHER" is a neutral round body with four limbs.

Run:  python3 make_body_mark_pictures.py OUTPUT_FOLDER
"""
import math
import os
import struct
import sys

WIDTH, HEIGHT = 56, 70
SMALL_W, SMALL_H = 28, 35

# Proportions per animal: trunk length and depth, head size, neck length,
# leg length, tail length, ear kind, all relative to the picture.
ANIMALS = {
    "DOG": dict(trunk=(0.30, 0.13), head=(0.11, 0.085), neck=0.10, leg=0.20, tail=0.16, ear="drop", snout=0.07),
    "CAT": dict(trunk=(0.27, 0.12), head=(0.095, 0.085), neck=0.05, leg=0.17, tail=0.28, ear="point", snout=0.02),
    "BOVINE": dict(trunk=(0.34, 0.17), head=(0.10, 0.08), neck=0.08, leg=0.19, tail=0.18, ear="horn", snout=0.06),
    "EQUINE": dict(trunk=(0.31, 0.14), head=(0.13, 0.065), neck=0.17, leg=0.26, tail=0.20, ear="point", snout=0.09),
    "OVINE": dict(trunk=(0.30, 0.16), head=(0.09, 0.07), neck=0.07, leg=0.17, tail=0.06, ear="drop", snout=0.05),
    "OTHER": dict(trunk=(0.24, 0.18), head=(0.10, 0.10), neck=0.05, leg=0.15, tail=0.05, ear="none", snout=0.0),
}
ORDER = ["BOVINE", "CAT", "DOG", "EQUINE", "OTHER", "OVINE"]

# Supersampled drawing grid: shapes are tested at cell centres.
SS = 4


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.cells = [[False] * w for _ in range(h)]

    def box(self, x0, y0, x1, y1):
        """The rows and columns a shape inside (x0, y0)-(x1, y1) may touch."""
        return (range(max(0, int(y0) - 1), min(self.h, int(y1) + 2)),
                range(max(0, int(x0) - 1), min(self.w, int(x1) + 2)))

    def ellipse(self, cx, cy, rx, ry, angle=0.0):
        c, s = math.cos(angle), math.sin(angle)
        r = max(rx, ry)
        ys, xs = self.box(cx - r, cy - r, cx + r, cy + r)
        for y in ys:
            for x in xs:
                dx, dy = x + 0.5 - cx, y + 0.5 - cy
                u, v = dx * c + dy * s, -dx * s + dy * c
                if (u / rx) ** 2 + (v / ry) ** 2 <= 1.0:
                    self.cells[y][x] = True

    def bar(self, x0, y0, x1, y1, half):
        """A thick line with round ends."""
        lx, ly = x1 - x0, y1 - y0
        length2 = lx * lx + ly * ly or 1e-9
        ys, xs = self.box(min(x0, x1) - half, min(y0, y1) - half, max(x0, x1) + half, max(y0, y1) + half)
        for y in ys:
            for x in xs:
                px, py = x + 0.5 - x0, y + 0.5 - y0
                t = max(0.0, min(1.0, (px * lx + py * ly) / length2))
                ex, ey = px - t * lx, py - t * ly
                if ex * ex + ey * ey <= half * half:
                    self.cells[y][x] = True

    def triangle(self, a, b, c):
        def side(p, q, r):
            return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])
        ys, xs = self.box(min(a[0], b[0], c[0]), min(a[1], b[1], c[1]), max(a[0], b[0], c[0]), max(a[1], b[1], c[1]))
        for y in ys:
            for x in xs:
                p = (x + 0.5, y + 0.5)
                d1, d2, d3 = side(a, b, p), side(b, c, p), side(c, a, p)
                if not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0)):
                    self.cells[y][x] = True


def side_view(cv, p, w, h):
    """The animal from its left side, head to the left; the picture is tall,
    so the animal stands in the middle band."""
    tl, td = p["trunk"][0] * w * 0.95, p["trunk"][1] * h * 0.8
    cx, cy = w * 0.56, h * 0.46
    cv.ellipse(cx, cy, tl, td)
    hx = cx - tl - p["neck"] * w
    hy = cy - td - p["head"][1] * h * 0.6
    cv.bar(cx - tl * 0.7, cy - td * 0.3, hx + p["head"][0] * w * 0.4, hy, td * 0.45)
    cv.ellipse(hx, hy, p["head"][0] * w, p["head"][1] * h * 0.7, -0.25)
    if p["snout"]:
        cv.ellipse(hx - p["head"][0] * w * 0.8, hy + p["head"][1] * h * 0.25, p["snout"] * w, p["head"][1] * h * 0.4)
    ear(cv, p["ear"], hx + p["head"][0] * w * 0.3, hy - p["head"][1] * h * 0.55, w, h, side=True)
    leg = p["leg"] * h
    for lx in (cx - tl * 0.7, cx - tl * 0.45, cx + tl * 0.5, cx + tl * 0.75):
        cv.bar(lx, cy + td * 0.5, lx, cy + td + leg, w * 0.035)
    tail = p["tail"] * w
    cv.bar(cx + tl * 0.95, cy - td * 0.4, cx + tl + tail * 0.7, cy - td * 0.2 + tail * 0.9, w * 0.025)


def top_view(cv, p, w, h, belly):
    """The animal from above (back) or below (belly), head at the top."""
    tw, tlen = p["trunk"][1] * w * 1.6, p["trunk"][0] * h * 1.0
    cx, cy = w * 0.5, h * 0.55
    cv.ellipse(cx, cy, tw, tlen)
    hy = cy - tlen - p["neck"] * h * 0.8 - p["head"][0] * h * 0.35
    cv.bar(cx, cy - tlen * 0.8, cx, hy, tw * 0.45)
    cv.ellipse(cx, hy, p["head"][1] * w * 1.1, p["head"][0] * h * 0.55)
    if p["snout"]:
        cv.ellipse(cx, hy - p["head"][0] * h * 0.55, p["head"][1] * w * 0.55, p["snout"] * h * 0.9)
    ear(cv, p["ear"], cx, hy, w, h, side=False)
    leg = p["leg"] * w * (1.1 if belly else 0.8)
    for sy in (cy - tlen * 0.55, cy + tlen * 0.6):
        for sx in (-1, 1):
            cv.bar(cx + sx * tw * 0.8, sy, cx + sx * (tw + leg), sy + (leg * 0.4 if belly else leg * 0.2), w * 0.035)
    tail = p["tail"] * h
    cv.bar(cx, cy + tlen * 0.9, cx + (w * 0.04 if belly else 0), cy + tlen + tail, w * 0.025)
    if belly:
        # The navel and the line of the sternum mark the lower side.
        cv.bar(cx, cy - tlen * 0.55, cx, cy - tlen * 0.1, w * 0.012)
        cv.ellipse(cx, cy + tlen * 0.2, w * 0.025, w * 0.025)


def ear(cv, kind, x, y, w, h, side):
    if kind == "none":
        return
    offsets = [0] if side else [-w * 0.08, w * 0.08]
    for dx in offsets:
        ex = x + dx
        if kind == "point":
            cv.triangle((ex - w * 0.035, y + h * 0.01), (ex + w * 0.035, y + h * 0.01), (ex, y - h * 0.05))
        elif kind == "drop":
            cv.ellipse(ex + (w * 0.02 if side else 0), y + h * 0.01, w * 0.03, h * 0.035, 0.4)
        elif kind == "horn":
            cv.bar(ex, y, ex + (w * 0.06 if side else dx * 0.6), y - h * 0.04, w * 0.02)


def draw(animal, view, w, h):
    """The outline of the animal as rows of booleans (h rows of w)."""
    big = Canvas(w * SS, h * SS)
    p = ANIMALS[animal]
    if view == 1:
        side_view(big, p, w * SS, h * SS)
    else:
        top_view(big, p, w * SS, h * SS, belly=(view == 3))
    # Down to the picture grid: a pixel is inside when most of its cells are.
    filled = [[sum(big.cells[y * SS + j][x * SS + i] for j in range(SS) for i in range(SS)) * 2 > SS * SS
               for x in range(w)] for y in range(h)]
    out = [[False] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            if not filled[y][x]:
                continue
            edge = x in (0, w - 1) or y in (0, h - 1)
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx, ny = x + dx, y + dy
                if 0 <= nx < w and 0 <= ny < h and not filled[ny][nx]:
                    edge = True
            out[y][x] = edge
    return out


def bmp1(rows):
    h, w = len(rows), len(rows[0])
    stride = (w + 31) // 32 * 4
    data = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray(stride)
        for x in range(w):
            if rows[y][x]:
                line[x // 8] |= 0x80 >> (x % 8)
        data += line
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 1, 0, len(data), 2835, 2835, 2, 2)
    offset = 14 + len(info) + len(palette)
    head = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    return head + info + palette + bytes(data)


def pictures():
    out = {}
    for animal in ORDER:
        for view in (1, 2, 3):
            name = "%s_%d" % (animal, view)
            out[name + ".bmp"] = bmp1(draw(animal, view, WIDTH, HEIGHT))
            out[name + "_Small.bmp"] = bmp1(draw(animal, view, SMALL_W, SMALL_H))
    return out


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    folder = argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, data in pictures().items():
        # Each picture is whole under its name or not there at all.
        path = os.path.join(folder, name)
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            f.write(data)
        os.replace(tmp, path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
