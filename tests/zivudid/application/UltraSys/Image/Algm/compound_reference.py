#!/usr/bin/env python3
"""Reference of the spatial compounding of steered B frames, written from
its description only: the byte-wise running sum over the newest frame of
each angle, each resampled through its angle's table, which replaces a
frame once every angle came. The tables it runs through are steered ones
of a linear or a convex geometry with overlap profiles and their
normalisation; it writes them for the program to be given the same.

usage: compound_reference.py IN OUT TABLES PROBE L ROWS COLS N A0 A1 A2 B0 B1 B2 C0 C1 C2 S0 S1 S2 E0 E1 E2 W0 W1 W2
IN holds frames of ROWS*COLS bytes, each preceded by its angle index byte;
they are run with counters 0, 1, 2, ...; OUT receives the last frame as it
leaves the compounding; TABLES the N tables, 256 x 512 positions each of
six little-endian int16 (source line, source sample, w00, w01, w10, w11).
"""
import sys

import numpy as np

KR, KC = 256, 512


def f32(v):
    return float(np.float32(v))


def build(probe, L, rows, cols, N, A, B, C, S, E, W):
    ys = np.zeros((N, KR, KC), dtype=np.int64)
    xs = np.zeros((N, KR, KC), dtype=np.int64)
    ws = np.zeros((N, 4, KR, KC), dtype=np.int64)
    ov = np.zeros((N, KR, KC), dtype=np.int64)
    if probe not in (0, 1):
        return ys, xs, ws
    mid = N // 2
    Zs = 479.0 / (cols - 1)
    for k in range(N):
        a, b, c, cm = A[k], B[k], C[k], C[mid]
        if probe == 0:
            Ls = 395.91415 / (L - 1)
            t = a + b
            v = (cm / np.cos(a) - c) / Zs
            h = np.tan(a) * cm / Ls
            o = np.tan(t) * Zs / Ls
            last = int(np.cos(A[0]) * cols - 2)
            i, j = np.meshgrid(np.arange(L), np.arange(last + 1), indexing="ij")
            py = i - j * o - h
            px = j / np.cos(t) + v
        elif a == 0:
            i, j = np.meshgrid(np.arange(L), np.arange(cols), indexing="ij")
            py, px = i.astype(np.float64), j.astype(np.float64)
        else:
            Da = 2 * 0.632 / (L - 1)
            R0 = 137.16017
            Rm = cm + R0
            a1 = np.arcsin(np.sin(a) * R0 / Rm)
            b1 = a - a1
            p1 = np.sin(b1) * R0 / np.sin(a1)
            g1 = b + a1
            s1 = np.sin(g1)
            i, j = np.meshgrid(np.arange(L), np.arange(cols), indexing="ij")
            r = j * Zs + Rm
            q1 = g1 - np.arcsin(s1 * Rm / r)
            py = i - (q1 + b1) / Da
            px = (np.sin(q1) * r / s1 + p1 - c) / Zs
        y = np.rint(py - 0.5).astype(np.int64)
        x = np.rint(px - 0.5).astype(np.int64)
        ok = (y >= 0) & (y < L - 1) & (x >= 0) & (x < cols - 1)
        ok &= (i < KR) & (j < KC)
        fy, fx = py - y, px - x
        wts = [np.rint((1 - fx) * (1 - fy) * 4095), np.rint((1 - fy) * fx * 4095),
               np.rint((1 - fx) * fy * 4095), np.rint(fx * fy * 4095)]
        s, e = S[k], E[k]
        yf = y.astype(np.float64)
        row = np.where(y < s - 1, yf / max(s - 1, 1e-300),
                       np.where(y > rows - e, (rows - 1 - yf) / (e - 1 if e != 1 else 1e-300), 1.0))
        overlap = np.clip(row * W[k] * 8192, 0, 65535).astype(np.int64)
        ii, jj = i[ok], j[ok]
        ys[k, ii, jj] = y[ok]
        xs[k, ii, jj] = x[ok]
        for n in range(4):
            ws[k, n, ii, jj] = wts[n][ok].astype(np.int64)
        ov[k, ii, jj] = overlap[ok]
    total = ov[:, :L, :cols].sum(axis=0)
    inv = np.where(total == 0, 0, np.minimum((1 << 26) // np.maximum(total, 1), 65535))
    for k in range(N):
        for n in range(4):
            w = ws[k, n, :L, :cols]
            ws[k, n, :L, :cols] = (((ov[k, :L, :cols] * w) >> 13) * inv) >> 13
    return ys, xs, ws


def resample(frame, k, ys, xs, ws, rows, cols):
    y, x = ys[k, :rows, :cols], xs[k, :rows, :cols]
    F = frame.astype(np.int64)
    v = (ws[k, 0, :rows, :cols] * F[y, x] + ws[k, 1, :rows, :cols] * F[y, x + 1] +
         ws[k, 2, :rows, :cols] * F[y + 1, x] + ws[k, 3, :rows, :cols] * F[y + 1, x + 1]) >> 12
    return (v & 0xFF).astype(np.int64)


def main(argv):
    in_path, out_path, tables_path = argv[1:4]
    v = argv[4:]
    probe, L, rows, cols, N = (int(x) for x in v[0:5])
    A = [f32(x) for x in v[5:8]]
    B = [f32(x) for x in v[8:11]]
    C = [f32(x) for x in v[11:14]]
    S = [int(x) for x in v[14:17]]
    E = [int(x) for x in v[17:20]]
    W = [f32(x) for x in v[20:23]]
    ys, xs, ws = build(probe, L, rows, cols, N, A, B, C, S, E, W)
    tables = np.stack([ys, xs, ws[:, 0], ws[:, 1], ws[:, 2], ws[:, 3]], axis=-1)
    tables.astype("<i2").tofile(tables_path)
    data = np.fromfile(in_path, dtype=np.uint8)
    size = rows * cols + 1
    resampled = np.zeros((N, rows, cols), dtype=np.int64)
    total = np.zeros((rows, cols), dtype=np.int64)
    out = None
    for counter in range(len(data) // size):
        chunk = data[counter * size:(counter + 1) * size]
        k = int(chunk[0])
        frame = chunk[1:].reshape(rows, cols).copy()
        if counter == 0:
            resampled[:] = 0
            total[:] = 0
            held = set()
        if k in held:
            total = (total - resampled[k]) & 0xFF
        resampled[k] = resample(frame, k, ys, xs, ws, rows, cols)
        total = (total + resampled[k]) & 0xFF
        held.add(k)
        full = counter >= N and len(held) == N
        out = total.astype(np.uint8) if full else frame
    out.tofile(out_path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
