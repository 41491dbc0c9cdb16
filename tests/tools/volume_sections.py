#!/usr/bin/python3
"""Measures the anechoic sphere in the sections volume_sim wrote.

Reads volumes.txt (the grid's size, voxel spacing and origin in mm, the zoom,
the section origin voxel, and the phantom sphere's centre and radius in mm)
and the three section PNGs of volume 0. From the geometry alone it works out
where each section must show the sphere's dark disc and how big; it then
finds the dark region there in the picture and checks that it is round, in
its place and of its size. Prints one line a section; exit 0 when all hold.
"""
import math
import sys
from collections import deque

import numpy as np
from PIL import Image

DARK = 12


def largest_dark_region(img, cx, cy, reach):
    h, w = img.shape
    dark = img < DARK
    seen = np.zeros_like(dark)
    best = []
    y0, y1 = max(0, int(cy - reach)), min(h, int(cy + reach) + 1)
    x0, x1 = max(0, int(cx - reach)), min(w, int(cx + reach) + 1)
    for sy in range(y0, y1):
        for sx in range(x0, x1):
            if not dark[sy, sx] or seen[sy, sx]:
                continue
            region, queue = [], deque([(sy, sx)])
            seen[sy, sx] = True
            while queue:
                y, x = queue.popleft()
                region.append((y, x))
                for ny, nx in ((y + 1, x), (y - 1, x), (y, x + 1), (y, x - 1)):
                    if 0 <= ny < h and 0 <= nx < w and dark[ny, nx] and not seen[ny, nx]:
                        seen[ny, nx] = True
                        queue.append((ny, nx))
            if len(region) > len(best):
                best = region
    return np.array(best, dtype=float)


def main(folder):
    info = {}
    with open(f"{folder}/volumes.txt") as f:
        for line in f:
            words = line.split()
            if words and words[0] == "volume" and words[1] == "0":
                v = dict(zip(words[::2], words[1::2]))
                i = words.index("grid")
                info["n"] = [int(x) for x in words[i + 1:i + 4]]
                info["sp"] = float(v["spacing"])
                i = words.index("origin")
                info["origin"] = [float(x) for x in words[i + 1:i + 4]]
                info["zoom"] = float(v["zoom"])
                i = words.index("sections")
                info["sections"] = [int(x) for x in words[i + 1:i + 4]]
            if words and words[0] == "sphere":
                info["centre"] = [float(x) for x in words[1:4]]
                info["radius"] = float(words[5])
    n, sp, org, zoom = info["n"], info["sp"], info["origin"], info["zoom"]
    c, r = info["centre"], info["radius"]
    # Voxel coordinates (continuous) of the sphere's centre.
    cv = [(c[k] - org[k]) / sp for k in range(3)]
    # Port: (file, across axis, down axis, fixed axis).
    ports = [("a", 0, 1, 2), ("b", 2, 1, 0), ("c", 0, 2, 1)]
    bad = 0
    for name, across, down, fixed in ports:
        img = np.asarray(Image.open(f"{folder}/vol000_{name}.png").convert("L"), dtype=np.int32)
        h, w = img.shape
        plane = info["sections"][fixed] + 0.5
        off = (plane - cv[fixed]) * sp
        rr = math.sqrt(max(r * r - off * off, 0.0)) / sp * zoom
        ex = (cv[across] - n[across] / 2) * zoom + w / 2
        ey = (cv[down] - n[down] / 2) * zoom + h / 2
        region = largest_dark_region(img, ex, ey, rr * 0.6)
        if len(region) == 0:
            print(f"{name}: no dark disc near ({ex:.1f},{ey:.1f})")
            bad += 1
            continue
        my, mx = region[:, 0].mean() + 0.5, region[:, 1].mean() + 0.5
        radius = math.sqrt(len(region) / math.pi)
        cov = np.cov(region.T)
        ev = np.linalg.eigvalsh(cov)
        roundness = ev[0] / ev[1]
        ok = abs(mx - ex) <= 2.5 and abs(my - ey) <= 2.5 and abs(radius - rr) <= 0.15 * rr and roundness >= 0.8
        print(f"{name}: centre ({mx:.1f},{my:.1f}) for ({ex:.1f},{ey:.1f}), radius {radius:.1f} for {rr:.1f}, "
              f"roundness {roundness:.2f} {'ok' if ok else 'BAD'}")
        bad += 0 if ok else 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
