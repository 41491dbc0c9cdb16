#!/usr/bin/python3
"""Independent reference for the volume ray-caster's pictures.

Reads a folder written by the ray-caster test: grid.txt ("nx ny nz" and the
VOI "x0 x1 y0 y1 z0 z1" and the section origin "ox oy oz"), grid.raw (the
voxels, x fastest), and the rendered ports as raw bytes; computes with numpy
what an axis-aligned, nearest-sample cast must give and prints every
difference. Exit 0 when all match.

  way1.raw way2.raw way3.raw  port 0, minimum / maximum / mean along z over
                              the VOI (nx x ny; 0 outside the VOI)
  a.raw b.raw c.raw           the sections through the origin
  cutmax.raw, cut.txt         port 0 maximum after a rectangle cut
                              "l t r b": inside it every column is removed
"""
import sys
import numpy as np


def load(folder, name, shape):
    return np.fromfile(f"{folder}/{name}", dtype=np.uint8).reshape(shape)


def main(folder):
    with open(f"{folder}/grid.txt") as f:
        nx, ny, nz = map(int, f.readline().split())
        x0, x1, y0, y1, z0, z1 = map(int, f.readline().split())
        ox, oy, oz = map(int, f.readline().split())
    g = np.fromfile(f"{folder}/grid.raw", dtype=np.uint8).reshape(nz, ny, nx)
    sub = g[z0:z1 + 1, y0:y1 + 1, x0:x1 + 1].astype(np.int64)
    n = sub.shape[0]
    expect = {
        "way1.raw": sub.min(axis=0),
        "way2.raw": sub.max(axis=0),
        "way3.raw": (sub.sum(axis=0) + n // 2) // n,
    }
    bad = 0
    for name, inner in expect.items():
        want = np.zeros((ny, nx), dtype=np.int64)
        want[y0:y1 + 1, x0:x1 + 1] = inner
        got = load(folder, name, (ny, nx)).astype(np.int64)
        diff = np.argwhere(got != want)
        if len(diff):
            y, x = diff[0]
            print(f"{name}: {len(diff)} pixels differ, first at ({x},{y}): {got[y, x]} for {want[y, x]}")
            bad += 1
    sections = {"a.raw": g[oz, :, :], "b.raw": g[:, :, ox].T, "c.raw": g[:, oy, :]}
    for name, want in sections.items():
        got = load(folder, name, want.shape)
        if not np.array_equal(got, want):
            print(f"{name}: {(got != want).sum()} pixels differ from the grid's slice")
            bad += 1
    with open(f"{folder}/cut.txt") as f:
        l, t, r, b = map(int, f.read().split())
    cut = load(folder, "cutmax.raw", (ny, nx)).astype(np.int64)
    want = np.zeros((ny, nx), dtype=np.int64)
    want[y0:y1 + 1, x0:x1 + 1] = sub.max(axis=0)
    want[t:b, l:r] = 0
    if not np.array_equal(cut, want):
        print(f"cutmax.raw: {(cut != want).sum()} pixels differ")
        bad += 1
    if bad == 0:
        print("ok")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
