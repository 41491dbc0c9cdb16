#!/usr/bin/python3
"""Independent reference for the smoothing of the volume's 3D view.

Reads a folder written by the ray-caster test: cases.txt, one line a case
"name width height sigma", and for each case name_plain.raw (the 3D port
cast without smoothing) and name_smooth.raw (the same port cast with it),
raw bytes, rows of width. The smoothed picture must be the plain one under a
normalised Gaussian of sigma pixels (taps out to ceil(3 sigma), at least
one), rows first, then columns, the edge pixels standing in beyond the
picture, rounded half up once at the end. Prints "ok" when every case agrees
within one grey level, else each case that does not. Exit 0 when all agree.
"""
import math
import sys

import numpy as np


def gaussian(picture, sigma):
    radius = min(max(int(math.ceil(3.0 * sigma)), 1), 64)
    taps = np.arange(-radius, radius + 1, dtype=np.float64)
    kernel = np.exp(-0.5 * taps * taps / (sigma * sigma))
    kernel /= kernel.sum()
    h, w = picture.shape
    src = picture.astype(np.float64)
    padded = np.pad(src, ((0, 0), (radius, radius)), mode="edge")
    across = sum(kernel[j] * padded[:, j:j + w] for j in range(2 * radius + 1))
    padded = np.pad(across, ((radius, radius), (0, 0)), mode="edge")
    down = sum(kernel[j] * padded[j:j + h, :] for j in range(2 * radius + 1))
    return np.clip(np.floor(down + 0.5), 0, 255).astype(np.int64)


def main(folder):
    bad = []
    with open(f"{folder}/cases.txt") as f:
        cases = [line.split() for line in f if line.strip()]
    for name, w, h, sigma in cases:
        w, h, sigma = int(w), int(h), float(sigma)
        plain = np.fromfile(f"{folder}/{name}_plain.raw", dtype=np.uint8).reshape(h, w)
        smooth = np.fromfile(f"{folder}/{name}_smooth.raw", dtype=np.uint8).reshape(h, w).astype(np.int64)
        want = gaussian(plain, sigma)
        diff = np.abs(want - smooth)
        if diff.max() > 1:
            y, x = np.unravel_index(int(diff.argmax()), diff.shape)
            bad.append(f"{name}: {int(diff.max())} off at ({x}, {y}): {smooth[y, x]} for {want[y, x]}")
    print("\n".join(bad) if bad else "ok")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
