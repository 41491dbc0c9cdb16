#!/usr/bin/env python3
"""Reference of the colour frame steps, written from their description only:
flash suppression and colour persistence. Draws seeded input, applies the
steps and writes input and expected output for the C++ test to compare.

usage: colour_reference.py flash SEED LINES SAMPLES POWER T N K Q OUTDIR
       colour_reference.py persist SEED LINES SAMPLES POWER WEIGHT FRAMES OUTDIR
"""
import sys

import numpy as np


def flash(colour, lines, samples, power, t, n, k, q):
    stride = 2 if samples <= 256 else 1
    count = lines * samples
    vel = colour[0:count * stride:stride].astype(np.int64)
    hist = np.bincount(vel, minlength=256)
    hist[0:4] = 0
    hist[252:256] = 0
    padded = np.concatenate([np.zeros(9, np.int64), hist, np.zeros(11, np.int64)])
    smooth = [int(padded[j:j + 20].sum()) // 20 for j in range(247)]
    n = min(max(n, 10), 235)

    def peak(start, first, last):
        pos, val = start, smooth[start]
        for j in range(first, last + 1):
            if smooth[j] > val:
                pos, val = j, smooth[j]
        return pos, val

    low_pos, low_val = peak(n - 10, 10, n + 10)
    if low_pos in (10, n + 10):
        low_val = 0
    else:
        low_pos += k
    high_pos, high_val = peak(246 - n, 246 - n, 246)
    if high_pos in (246 - n, 246):
        high_val = 0
    else:
        high_pos -= k
    mask = np.zeros(count, np.int64)
    if t < low_val:
        mask[(vel != 0) & (vel < low_pos)] = 1
    if t < high_val:
        mask[vel > high_pos] = 1
    m = mask.reshape(lines, samples)
    for r in range(1, lines - 1):
        for c in range(1, samples - 1):
            if m[r - 1:r + 2, c - 1:c + 2].sum() > q:
                m[r, c] = 1
    target = 1 if (power and stride == 2) else 0
    out = colour.copy()
    idx = np.nonzero(m.reshape(-1))[0] * stride + target
    out[idx] = 0
    return out


def s8(v):
    return v - 256 if v >= 128 else v


def persist(current, stored, sign, weight, table, power, lines, samples):
    stride = 2 if samples <= 256 else 1
    count = lines * samples
    if power:
        at = 1 if stride == 2 else 0
        for i in range(count):
            p = i * stride + at
            cur, prev = int(current[p]), int(stored[p])
            if cur < prev:
                v = (prev * weight + cur * (256 - weight)) >> 8
                v = 0 if v < 10 else v
                current[p] = stored[p] = v
            else:
                stored[p] = cur
        return
    for i in range(count):
        p = i * stride
        cur, prev, s = s8(int(current[p])), s8(int(stored[p])), s8(int(sign[i]))
        w = int(table[int(current[p])])
        hi, lo = cur, prev
        if abs(cur) < 10:
            hi = -1 if prev < 0 else 0
            blend = abs(hi) < abs(lo)
        elif prev == 0 or (prev > 0) == (cur > 0):
            blend = abs(hi) < abs(lo)
        elif (cur > 0 and s >= 1) or (cur < 0 and s < 0):
            lo = -prev
            blend = True
        else:
            blend = False
        if blend:
            out = (w * (lo & 0xFF) + ((256 - w) % 256) * (hi & 0xFF)) >> 8
        else:
            out = hi & 0xFF
        sign[i] = lo & 0xFF
        current[p] = stored[p] = out & 0xFF


def main(argv):
    kind, seed = argv[1], int(argv[2])
    lines, samples, power = int(argv[3]), int(argv[4]), int(argv[5]) != 0
    rng = np.random.default_rng(seed)
    stride = 2 if samples <= 256 else 1
    size = lines * samples * stride
    if kind == "flash":
        t, n, k, q, outdir = int(argv[6]), int(argv[7]), int(argv[8]), int(argv[9]), argv[10]
        # Two crowds of velocities inside the search ranges, noise and zeros.
        colour = rng.integers(0, 256, size, dtype=np.int64)
        pick = rng.random(size)
        colour[pick < 0.35] = rng.normal(24, 3, size)[pick < 0.35].clip(4, 60).astype(np.int64)
        colour[(pick >= 0.35) & (pick < 0.6)] = rng.normal(225, 3, size)[(pick >= 0.35) & (pick < 0.6)].clip(190, 251).astype(np.int64)
        colour[pick > 0.9] = 0
        colour = colour.astype(np.uint8)
        out = flash(colour, lines, samples, power, t, n, k, q)
        colour.tofile(outdir + "/in.bin")
        out.astype(np.uint8).tofile(outdir + "/out.bin")
        return 0
    weight, frames, outdir = int(argv[6]), int(argv[7]), argv[8]
    table = rng.integers(0, 256, 256, dtype=np.int64).astype(np.uint8)
    stored = rng.integers(0, 256, size, dtype=np.int64).astype(np.uint8)
    sign = rng.integers(0, 256, lines * samples, dtype=np.int64).astype(np.uint8)
    currents = [rng.integers(0, 256, size, dtype=np.int64).astype(np.uint8) for _ in range(frames)]
    inputs = np.concatenate([table, stored, sign] + currents)
    for cur in currents:
        persist(cur, stored, sign, weight, table, power, lines, samples)
    inputs.tofile(outdir + "/in.bin")
    np.concatenate(currents + [stored, sign]).tofile(outdir + "/out.bin")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
