#!/usr/bin/python3
"""An independent model of the spatial-compounding tables, with numpy.

Reads the cases the test wrote (one line each: name, the path of the
table the program built, then key=value inputs), builds each table from
the geometry of the steered frames, and compares it with the program's
bytes: three frames of 256 lines x 512 samples, six little-endian int16
per position (line, sample, w00, w01, w10, w11). Prints "ok <cases>" or
the first position that differs.
"""
import math
import sys

import numpy as np

LINES, SAMPLES, FRAMES = 256, 512, 3


def f32(text):
    """The float the program holds, widened as the program widens it."""
    return float(np.float32(float(text)))


def wrap(v, bits):
    return ((v + (1 << (bits - 1))) % (1 << bits)) - (1 << (bits - 1))


def parse(line):
    name, path, *pairs = line.split()
    v = dict(p.split("=", 1) for p in pairs)
    ints = lambda k: [int(x) for x in v[k].split(",")]
    floats = lambda k: [f32(x) for x in v[k].split(",")]
    return name, path, {
        "geometry": int(v["geometry"]), "lines": int(v["lines"]), "samples": int(v["samples"]),
        "radius": f32(v["radius"]), "halfspan": f32(v["halfspan"]), "width": f32(v["width"]),
        "scale": f32(v["scale"]), "comp": int(v["comp"]), "num": int(v["num"]),
        "angles": floats("angles"), "offangles": floats("offangles"), "offdists": floats("offdists"),
        "winl": ints("winl"), "winr": ints("winr"), "weights": floats("weights"),
        "linecount": int(v["linecount"]), "dots": int(v["dots"]),
    }


def build(c):
    n = max(0, min(c["lines"], LINES))
    h = min(c["samples"], SAMPLES)
    normalised = max(0, min(c["num"], FRAMES))
    if c["comp"]:
        frames = normalised
        angles, offangles, offdists = c["angles"], c["offangles"], c["offdists"]
    else:
        frames = 1
        angles = offangles = offdists = [0.0] * FRAMES
    table = np.zeros((FRAMES, LINES, SAMPLES, 6), dtype=np.int64)
    gains = np.zeros((FRAMES, LINES, SAMPLES), dtype=np.int64)
    window = np.zeros((FRAMES, LINES))
    weight = np.zeros((FRAMES, SAMPLES))
    if c["comp"]:
        m = max(0, min(c["linecount"], LINES))
        for s in range(frames):
            lw, rw = c["winl"][s], c["winr"][s]
            for i in range(m):
                if i < lw - 1:
                    window[s, i] = i / (lw - 1)
                elif i > m - rw:
                    window[s, i] = (m - 1 - i) / (rw - 1)
                else:
                    window[s, i] = 1.0
            weight[s, :max(0, min(c["dots"], SAMPLES))] = c["weights"][s]

    i_all = np.arange(LINES, dtype=np.float64)

    def set_column(s, j, line_f, sample_f):
        """Positions (i, j) for every line i of line_f; sample_f one value."""
        if not math.isfinite(sample_f):
            return
        si = np.rint(sample_f - 0.5)
        if not (0 <= si < h - 1):
            return
        li = np.rint(line_f - 0.5)
        ok = np.isfinite(line_f) & (li >= 0) & (li < n - 1)
        fl = line_f - li
        fs = sample_f - si
        rows = np.nonzero(ok)[0]
        fl, li = fl[rows], li[rows]
        table[s, rows, j, 0] = li.astype(np.int64)
        table[s, rows, j, 1] = int(si)
        table[s, rows, j, 2] = np.rint((1 - fs) * (1 - fl) * 4095).astype(np.int64)
        table[s, rows, j, 3] = np.rint((1 - fl) * fs * 4095).astype(np.int64)
        table[s, rows, j, 4] = np.rint((1 - fs) * fl * 4095).astype(np.int64)
        table[s, rows, j, 5] = np.rint(fs * fl * 4095).astype(np.int64)
        g = np.trunc(weight[s, int(si)] * window[s, li.astype(np.int64)] * 8192)
        gains[s, rows, j] = np.where(g > 0, np.minimum(g, 65535.0), 0.0).astype(np.int64)

    if n >= 2 and h >= 2:
        if c["geometry"] == 0:
            r0 = c["radius"] * c["scale"]
            pitch = 2.0 * c["halfspan"] / (n - 1)
            ps = c["scale"] * 479 / (h - 1)
            r1 = offdists[frames // 2] + r0
            for s in range(frames):
                theta = angles[s]
                if theta == 0:
                    for j in range(h):
                        set_column(s, j, i_all[:n].copy(), float(j))
                    continue
                phi = math.asin(math.sin(theta) * r0 / r1)
                turned = theta - phi
                lo = r0 * math.sin(turned) / math.sin(phi)
                psi = offangles[s] + phi
                sin_psi = math.sin(psi)
                for j in range(h):
                    r = j * ps + r1
                    x = sin_psi * r1 / r
                    if not -1 <= x <= 1:
                        continue
                    delta = psi - math.asin(x)
                    across = (delta + turned) / pitch
                    sample_f = (math.sin(delta) * r / sin_psi + lo - offdists[s]) / ps
                    set_column(s, j, i_all[:n] - across, sample_f)
        elif frames > 0:
            lp = c["scale"] * c["width"] / (n - 1)
            ps = c["scale"] * 479 / (h - 1)
            mid = offdists[frames // 2]
            jmax = min(max(math.trunc(math.cos(angles[0]) * h - 2.0), -1), SAMPLES - 1)
            for s in range(frames):
                a1 = angles[s]
                a2 = a1 + offangles[s]
                off = (mid / math.cos(a1) - offdists[s]) / ps
                with np.errstate(all="ignore"):
                    lat = np.float64(math.tan(a1) * mid) / np.float64(lp)
                    t2 = np.float64(math.tan(a2) * ps) / np.float64(lp)
                    cos_a2 = math.cos(a2)
                    for j in range(jmax + 1):
                        set_column(s, j, i_all[:n] - j * t2 - lat, float(j / cos_a2 + off))

    # Every position's frames add up to one: each weight scaled by its
    # frame's gain and the reciprocal of the gains' 16-bit sum, held at
    # 65535 where it does not fit.
    total = gains[:normalised, :n, :h].sum(axis=0) % 65536
    recip = np.where(total > 0, np.minimum(67108864 // np.maximum(total, 1), 65535), 0)
    for s in range(normalised):
        for k in range(2, 6):
            w = table[s, :n, :h, k]
            scaled = wrap(gains[s, :n, :h] * w, 32) >> 13
            table[s, :n, :h, k] = wrap(wrap(recip * scaled, 32) >> 13, 16)
    return table


def main():
    cases = [parse(line) for line in open(sys.argv[1]) if line.strip()]
    for name, path, c in cases:
        with np.errstate(all="ignore"):
            want = build(c)
        got = np.fromfile(path, dtype="<i2").astype(np.int64).reshape(FRAMES, LINES, SAMPLES, 6)
        diff = np.argwhere(got != want)
        if len(diff):
            s, i, j, k = diff[0]
            print(f"{name}: frame {s} line {i} sample {j}: ours {list(got[s, i, j])}, model {list(want[s, i, j])}"
                  f" ({len(diff)} values differ)")
            return 1
    print(f"ok {len(cases)}")
    return 0


sys.exit(main())
