"""An independent model of the wide view in numpy: the capture's converter,
the stitching at a known step, the extent after rotation and trimming, the
pan limits and the renderer's zoom, rotation, placement and cut. The checks
compare the program's bytes with what this model makes from the same input.
"""
import math

import numpy as np

TRIM_PI = 3.1415927
RENDER_PI = 3.1415


def convert(lines, samples, width, height):
    """lines: (n, dots) uint8 -> (height, width) 7-bit picture, nearest."""
    n = lines.shape[0]
    cols = (np.arange(width, dtype=np.int64) * n) // width
    rows = (np.arange(height, dtype=np.int64) * samples) // height
    return (lines[cols][:, rows].T >> 1).astype(np.uint8)


def stitch(blocks, places):
    """Each region at its place, later ones over earlier ones; of each row
    only its first echo to its last: black beside a fan's scan is no tissue
    and leaves what earlier frames put there."""
    h, w = blocks[0].shape
    pano = np.zeros((h, w + max(places)), np.uint8)
    for b, at in zip(blocks, places):
        for r in range(h):
            lit = np.flatnonzero(b[r])
            if lit.size:
                pano[r, at + lit[0]:at + lit[-1] + 1] = b[r, lit[0]:lit[-1] + 1]
    return pano


def sample_bilinear(src, px, py):
    """src rows from the top; px, py float64 with rows counted from the bottom."""
    h, w = src.shape
    inside = (px >= 0) & (px <= w - 1) & (py >= 0) & (py <= h - 1)
    px = np.where(inside, px, 0.0)
    py = np.where(inside, py, 0.0)
    tpy = np.trunc(py)
    r0 = (h - 1 - tpy).astype(np.int64)
    r1 = r0 - 1
    c0 = np.trunc(px).astype(np.int64)
    fx = px - c0
    fy = py - tpy
    s = src.astype(np.float64)

    def at(r, c):
        return s[np.clip(r, 0, h - 1), np.clip(c, 0, w - 1)]

    a00, a01, a10, a11 = at(r0, c0), at(r0, c0 + 1), at(r1, c0), at(r1, c0 + 1)
    last = np.abs(px - (w - 1)) <= 0.0001
    top = np.abs(py - (h - 1)) <= 0.0001
    v = (1 - fx) * (1 - fy) * a00 + fx * (1 - fy) * a01 + (1 - fx) * fy * a10 + fx * fy * a11
    v = np.where(top & ~last, (1 - fx) * a00 + fx * a01, v)
    v = np.where(last & ~top, (1 - fy) * a00 + fy * a10, v)
    v = np.where(last & top, a00, v)
    return np.where(inside, np.trunc(v), 0).astype(np.uint8)


def zoom_bilinear(src, zoom):
    h, w = src.shape
    z = float(np.float32(zoom))
    zw, zh = math.trunc(w * z + 0.5), math.trunc(h * z + 0.5)
    j = np.broadcast_to(np.arange(zw, dtype=np.float64)[None, :], (zh, zw))
    i = np.broadcast_to(np.arange(zh, dtype=np.float64)[:, None], (zh, zw))
    return sample_bilinear(src, j / z, (zh - 1 - i) / z)


def rotated_size(w, h, angle):
    a = angle * TRIM_PI / 180.0
    c, s = abs(math.cos(a)), abs(math.sin(a))
    return math.trunc((w - 1) * c + (h - 1) * s), math.trunc((h - 1) * c + (w - 1) * s)


def rotate_sample(src, rw, rh, a):
    h, w = src.shape
    c, s = math.cos(a), math.sin(a)
    mx = ((1 - rw) * c - (rh - 1) * s + (w - 1)) * 0.5
    my = ((rw - 1) * s - (rh - 1) * c + (h - 1)) * 0.5
    j = np.broadcast_to(np.arange(rw, dtype=np.float64)[None, :], (rh, rw))
    i = np.broadcast_to(np.arange(rh, dtype=np.float64)[:, None], (rh, rw))
    bottom_up = sample_bilinear(src, j * c + i * s + mx, i * c - j * s + my)
    return bottom_up[::-1]


def trimmed_extent(pano, angle):
    h, w = pano.shape
    W, H = rotated_size(w, h, angle)
    a = angle * TRIM_PI / 180.0
    s, c = math.sin(a), math.cos(a)
    cx = ((1 - W) * c + (H - 1) * s + (w - 1)) * 0.5
    cy = (-(W - 1) * s - (H - 1) * c + (h - 1)) * 0.5
    j = np.arange(W, dtype=np.float64)[None, :]
    i = np.arange(H, dtype=np.float64)[:, None]
    col = np.trunc(j * c - i * s + cx).astype(np.int64)
    row = np.trunc(i * c + j * s + cy).astype(np.int64)
    inside = (col >= 0) & (col < w) & (row >= 0) & (row < h)
    filled = inside & (pano[np.clip(row, 0, h - 1), np.clip(col, 0, w - 1)] != 0)
    rows, cols = np.nonzero(filled.any(axis=1))[0], np.nonzero(filled.any(axis=0))[0]
    top = int(rows[0]) if rows.size else 0
    bottom = int(rows[rows >= 1][-1]) if (rows >= 1).any() else H
    left = int(cols[0]) if cols.size else 0
    right = int(cols[cols >= 1][-1]) if (cols >= 1).any() else W
    return W - 2 * min(left, W - right), H - 2 * min(top, H - bottom)


def clamp_pan(ox, oy, extent, zoom, view):
    z = float(np.float32(zoom))
    mx = max(0, math.trunc((extent[0] * z - view[0]) * 0.5))
    my = max(0, math.trunc((extent[1] * z - view[1]) * 0.5))
    return min(max(ox, -mx), mx), min(max(oy, -my), my)


def place_axis(size, view, pan):
    f = int((view - size) / 2)
    p = f + pan
    if f > 0:
        p = max(p, 0)
        if p + size > view:
            p = view - size
    elif f < 0:
        p = min(p, 0)
        if p + size < view:
            p = view - size
    else:
        p = 0
    return p


def render_view(pano, zoom, angle, pan, view):
    """The 8-bit view and where the picture was placed."""
    pic = pano
    if abs(float(np.float32(zoom)) - 1.0) > 0.0001:
        pic = zoom_bilinear(pano, zoom)
    if angle != 0:
        rw, rh = rotated_size(pic.shape[1], pic.shape[0], angle)
        pic = rotate_sample(pic, rw, rh, angle * RENDER_PI / 180.0)
    rh, rw = pic.shape
    x, y = place_axis(rw, view[0], pan[0]), place_axis(rh, view[1], pan[1])
    out = np.zeros((view[1], view[0]), np.uint8)
    l, r = max(x, 0), min(x + rw, view[0])
    t, b = max(y, 0), min(y + rh, view[1])
    if l < r and t < b:
        out[t:b, l:r] = pic[t - y:b - y, l - x:r - x]
    return out, (x, y)


def read_pairs(path):
    values = {}
    with open(path) as f:
        for line in f:
            key, *rest = line.split()
            values[key] = rest
    return values
