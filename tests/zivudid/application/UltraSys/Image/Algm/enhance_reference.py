#!/usr/bin/env python3
"""Reference of the B-frame enhancement, written from its description only:
the 3x3 dark-point replacement, the half-size structure detector, the grey
remapping against the mean, mask cleaning, direction vote, erosion, zoom,
composition and the smoothing along the structure.

usage: enhance_reference.py IN OUT H W FACTOR GRAYGAIN GRADGAIN EROSION
IN holds H*W bytes; OUT receives the H*W enhanced bytes.
"""
import sys

import numpy as np


def gray_map(g):
    i = np.arange(256, dtype=np.float64)[:, None]
    k = np.arange(256, dtype=np.float64)[None, :]
    with np.errstate(divide="ignore", invalid="ignore"):
        upper = ((255 - (g + 1) * k) * i + (g - 1) * 255 * k) / (255 - 2 * k)
    v = np.where(i < 2 * k, (1 - g) * k + g * i, upper)
    return np.trunc(np.clip(v, 0, 255)).astype(np.uint8)


def add_grad_map(a):
    i = np.arange(256, dtype=np.float64)[:, None]
    s = np.arange(-128, 128, dtype=np.float64)[None, :]
    v = np.where(s < 0, a * 0.3 * s + i, a * s + i)
    return np.trunc(np.clip(v, 0, 255)).astype(np.uint8)


def smooth_min_points(x):
    h, w = x.shape
    out = x.copy()
    win = np.stack([x[1 + dr:h - 1 + dr, 1 + dc:w - 1 + dc] for dr in (-1, 0, 1) for dc in (-1, 0, 1)])
    srt = np.sort(win, axis=0)
    centre = x[1:-1, 1:-1]
    out[1:-1, 1:-1] = np.where(centre == srt[0], srt[5], centre)
    return out


def pad2(x):
    return np.pad(x, 2, mode="edge")


def structure_recognition(half, factor):
    h2, w2 = half.shape
    p = pad2(half).astype(np.int64)

    def at(dr, dc):
        return p[2 + dr:2 + dr + h2, 2 + dc:2 + dc + w2]

    c2 = 2 * at(0, 0)
    l1 = at(-1, -1) + at(1, 1) + c2
    l2 = at(-1, 0) + at(1, 0) + c2
    l3 = at(-1, 1) + at(1, -1) + c2
    r = np.stack([
        l1 - 2 * (at(-2, 1) + at(-1, 2)),
        l2 - 2 * at(0, 2) - at(-1, 2) - at(1, 2),
        l3 - 2 * (at(2, 1) + at(1, 2)),
        l1 - 2 * (at(2, -1) + at(1, -2)),
        l2 - 2 * at(0, -2) - at(-1, -2) - at(1, -2),
        l3 - 2 * (at(-2, -1) + at(-1, -2)),
    ])
    # argmin / argmax give the first label of a tie, as the scan does.
    lo_label = np.argmin(r, axis=0) + 1
    hi_label = np.argmax(r, axis=0) + 1
    mn = np.min(r, axis=0) >> 3
    mx = np.max(r, axis=0) >> 3
    max_wins = np.abs(mx) >= np.abs(mn)
    v = np.where(max_wins, mx, mn)
    label = np.where(max_wins, hi_label, lo_label)
    strength = (v >> 1).astype(np.int8)
    magnitude = np.abs(v)
    direction = np.where(label <= 3, label, label - 3).astype(np.uint8)
    t = float(magnitude.sum()) / (h2 * w2) * factor
    mask = np.where(magnitude.astype(np.float64) >= t, 255, 0).astype(np.uint8)
    return mask, direction, strength


def erode(x, kind):
    h2, w2 = x.shape
    p = pad2(x)
    cells = []
    for dr in range(-2, 3):
        for dc in range(-2, 3):
            ar, ac = abs(dr), abs(dc)
            inside = {1: ar + ac <= 1, 2: ar <= 1 and ac <= 1, 3: ar + ac <= 2, 4: True}[kind]
            if inside:
                cells.append(p[2 + dr:2 + dr + h2, 2 + dc:2 + dc + w2])
    return np.min(np.stack(cells), axis=0)


def zoom_in_mode1(x, h, w):
    h2, w2 = x.shape
    v = x.astype(np.int64)
    out = np.zeros((h, w), dtype=np.int64)
    a, b, c, d = v[:-1, :-1], v[:-1, 1:], v[1:, :-1], v[1:, 1:]
    out[0:2 * (h2 - 1):2, 0:2 * (w2 - 1):2] = a
    out[0:2 * (h2 - 1):2, 1:2 * (w2 - 1):2] = (a + b) >> 1
    out[1:2 * (h2 - 1):2, 0:2 * (w2 - 1):2] = (a + c) >> 1
    out[1:2 * (h2 - 1):2, 1:2 * (w2 - 1):2] = (a + b + c + d) >> 2
    return out


def enhance(x, factor, gray_gain, grad_gain, erosion):
    h, w = x.shape
    G = gray_map(gray_gain)
    A = add_grad_map(grad_gain)
    sm = smooth_min_points(x)
    half = sm[1::2, 1::2][: h // 2, : w // 2]
    mask, direction, strength = structure_recognition(half, factor)
    mean = int(float(sm.astype(np.int64).sum()) / (h * w) + 0.5)
    tissue = G[sm, mean]
    h2, w2 = half.shape
    if h2 >= 5 and w2 >= 5:
        m = mask.astype(np.int64)
        for r in range(2, h2 - 2):
            for c in range(2, w2 - 2):
                win = m[r - 2:r + 3, c - 2:c + 3]
                inner = m[r - 1:r + 2, c - 1:c + 2].sum()
                ring = win.sum() - inner
                if ring == 0:
                    m[r - 1:r + 2, c - 1:c + 2] = 0
                elif inner >= 1275:
                    m[r, c] = 255
        mask = m.astype(np.uint8)
        d = direction.copy()
        for r in range(2, h2 - 2):
            for c in range(2, w2 - 2):
                win = d[r - 2:r + 3, c - 2:c + 3] & mask[r - 2:r + 3, c - 2:c + 3]
                c1, c2, c3 = (int((win == k).sum()) for k in (1, 2, 3))
                win_code, count = 1, c1
                if c1 < c2:
                    win_code, count = 2, c2
                if count < c3:
                    win_code = 3
                d[r, c] = win_code
        direction = d
    if 1 <= erosion <= 4:
        emask = erode(mask, erosion)
        estrength = erode(strength, erosion)
    else:
        emask, estrength = mask, strength
    full_mask = np.kron(emask, np.ones((2, 2), dtype=np.uint8))
    full_dir = np.kron(direction, np.ones((2, 2), dtype=np.uint8))
    full_strength = zoom_in_mode1(estrength, h, w)
    s = np.where(full_mask == 255, full_strength, 0)
    out = A[tissue, s + 128].astype(np.int64)
    code = full_mask & full_dir
    along = {1: ((-1, -1), (1, 1)), 2: ((-1, 0), (1, 0)), 3: ((-1, 1), (1, -1))}
    for r in range(1, h - 1):
        for c in range(1, w - 1):
            k = int(code[r, c])
            if k == 0:
                continue
            (ar, ac), (br, bc) = along[k]
            out[r, c] = min(255, (out[r + ar, c + ac] + out[r + br, c + bc] + 2 * out[r, c]) >> 2)
    return out.astype(np.uint8)


def main(argv):
    h, w = int(argv[3]), int(argv[4])
    x = np.fromfile(argv[1], dtype=np.uint8).reshape(h, w)
    out = enhance(x, float(argv[5]), float(argv[6]), float(argv[7]), int(argv[8]))
    out.tofile(argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
