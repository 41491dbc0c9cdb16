#!/usr/bin/env python3
"""Reference of the colour phase smoothing, written from its description
only: margins, packing, the dense-neighbour marks, the iterated vertical
circular mean and the 5x5 kernel mean, all through the byte cosine, sine
and angle tables.

usage: phase_smooth_reference.py IN OUT L N X0 X1 Y0 Y1 RELATIVE K LEVEL
IN holds N*L bytes; OUT receives them smoothed.
"""
import math
import sys

import numpy as np

KERNELS = [
    "0 0 0 0 0 0 0 0 0 0 0 0 255 0 0 0 0 0 0 0 0 0 0 0 0",
    "0 0 0 0 0 0 0 40 0 0 0 40 96 40 0 0 0 40 0 0 0 0 0 0 0",
    "0 0 0 0 0 0 0 45 0 0 0 45 76 45 0 0 0 45 0 0 0 0 0 0 0",
    "0 0 0 0 0 0 26 28 26 0 0 28 40 28 0 0 26 28 26 0 0 0 0 0 0",
    "0 0 0 0 0 0 26 26 26 0 0 26 48 26 0 0 26 26 26 0 0 0 0 0 0",
    "0 0 16 0 0 0 20 20 20 0 16 20 32 20 16 0 20 20 20 0 0 0 16 0 0",
    "0 0 18 0 0 0 20 20 20 0 18 20 24 20 18 0 20 20 20 0 0 0 18 0 0",
    "0 10 10 10 0 0 20 20 20 0 8 20 20 20 8 0 20 20 20 0 0 10 10 10 0",
    "0 12 12 12 0 6 16 16 16 6 8 16 16 16 8 6 16 16 16 6 0 12 12 12 0",
    "10 10 10 10 10 10 10 10 10 10 10 10 16 10 10 10 10 10 10 10 10 10 10 10 10",
]


def tables():
    i = np.arange(256, dtype=np.float64)
    cos = np.floor(127 * np.cos(i * 0.0245436921875) + 128 + 0.5).astype(np.int64)
    sin = np.floor(127 * np.sin(i * 0.0245436921875) + 128 + 0.5).astype(np.int64)
    angle = np.zeros((256, 256), dtype=np.int64)
    for c in range(256):
        for s in range(256):
            a, b = float(c - 128), float(s - 128)
            if a == 0 and b == 0:
                t = 0.0
            elif a == 0:
                t = 1.5707963 if b > 0 else 4.7123889
            elif a < 0:
                t = math.atan(b / a) + 3.1415926
            elif b >= 0:
                t = math.atan(b / a)
            else:
                t = math.atan(b / a) + 6.2831852
            angle[c, s] = math.floor(t * 0.5 / 3.1415926 * 255 + 0.5)
    return cos, sin, angle


COS, SIN, ANGLE = tables()


def eligible(x):
    h, w = x.shape
    m = (x != 0).astype(np.int64)
    e = np.zeros((h, w), dtype=bool)
    for r in range(2, h - 2):
        for c in range(1, w - 1):
            e[r, c] = m[r - 2:r + 3, c - 1:c + 2].sum() + m[r, c] >= 8
    return e


def phase_mean5(x, k):
    h, w = x.shape
    res = x.astype(np.int64).copy()
    e = eligible(x)
    for _ in range(k):
        cl, sl = COS[res], SIN[res]
        nxt = res.copy()
        for r in range(2, h - 2):
            for c in range(w):
                if e[r, c]:
                    nxt[r, c] = ANGLE[cl[r - 2:r + 3, c].sum() // 5, sl[r - 2:r + 3, c].sum() // 5]
        res = nxt
    return res


def kernel_smooth(x, level):
    if level == 0:
        return x.copy()
    h, w = x.shape
    weights = np.array([int(v) for v in KERNELS[level].split()], dtype=np.int64).reshape(5, 5)
    cl, sl = COS[x], SIN[x]
    out = x.copy()
    for r in range(2, h - 2):
        for c in range(2, w - 2):
            sc = int((cl[r - 2:r + 3, c - 2:c + 3] * weights).sum()) >> 8
            ss = int((sl[r - 2:r + 3, c - 2:c + 3] * weights).sum()) >> 8
            out[r, c] = ANGLE[sc, ss]
    return out


def smooth_region(frame, L, n, x0, x1, y0, y1, relative, k, level):
    f = frame.reshape(n, L).astype(np.int64).copy()
    if relative:
        x1 -= x0
        x0 = 0
    X0 = max(x0 - 2, 0)
    Y0 = max(int(y0 - 2), 0)
    Y1 = min(int(y1 + 2), n - 1)
    top = [i for i in range(Y0, n) if i < y0 + 1]
    bottom = list(range(int(y1), Y1))
    for i in top:
        f[i] = f[int(y0 + 1)]
    for i in bottom:
        f[i] = f[int(y1 - 1)]
    w = min(L - 1, x1 + 2) - X0 + 1
    h = Y1 - Y0 + 1
    region = f[Y0:Y0 + h, X0:X0 + w]
    region = kernel_smooth(phase_mean5(region, k), level)
    out = np.zeros_like(f)
    out[Y0:Y0 + h, X0:X0 + w] = region
    for i in top + bottom:
        out[i] = 0
    return out.astype(np.uint8)


def main(argv):
    L, n = int(argv[3]), int(argv[4])
    frame = np.fromfile(argv[1], dtype=np.uint8)
    out = smooth_region(frame, L, n, int(argv[5]), int(argv[6]), float(argv[7]), float(argv[8]), argv[9] == "1",
                        int(argv[10]), int(argv[11]))
    out.tofile(argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
