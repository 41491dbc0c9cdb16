#!/usr/bin/env python3
"""Reference of the velocity interpolation tables, written from their
description only: cosine and sine of 256 phases scaled to bytes, and the
phase of every (cos, sin) byte pair. Writes C[256], S[256], P[256][256].

usage: colour_tables.py OUTFILE
"""
import sys

import numpy as np


def main(argv):
    step = 0.0245436921875
    i = np.arange(256, dtype=np.float64)
    cos = np.floor(np.cos(i * step) * 127 + 128 + 0.5).astype(np.uint8)
    sin = np.floor(np.sin(i * step) * 127 + 128 + 0.5).astype(np.uint8)
    x = (np.arange(256, dtype=np.float64) - 128)[:, None] * np.ones((1, 256))
    y = (np.arange(256, dtype=np.float64) - 128)[None, :] * np.ones((256, 1))
    with np.errstate(divide="ignore", invalid="ignore"):
        a = np.arctan(y / x)
    a = np.where(x < 0, a + 3.1415926, a)
    a = np.where((x > 0) & (y < 0), a + 6.2831852, a)
    a = np.where(x == 0, np.where(y > 0, 1.5707963, np.where(y < 0, 4.7123889, 0.0)), a)
    phase = np.floor(a * 0.5 / 3.1415926 * 255 + 0.5).astype(np.int64).astype(np.uint8)
    np.concatenate([cos, sin, phase.reshape(-1)]).tofile(argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
