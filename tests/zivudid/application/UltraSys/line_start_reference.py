#!/usr/bin/env python3
"""Where the scan line under a screen point starts, from the scan-geometry
model of the converter's own reference (coordi_reference.py).

usage: line_start_reference.py "FIELD VALUES..." X1 Y1 X2 Y2 ...

The first argument holds the geometry's fields in coordi_reference.FIELDS
order. For each point one line "x y inside" is printed: the screen point of
sample 0 of the point's line, rounded as the screen rounds, and 1 when the
point lay inside the scan; a point off every line prints itself and 0.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "component", "imaging", "dispmode"))
import coordi_reference as ref  # noqa: E402


def rounded(v):
    # Half up with the screen's small bias (the float 0.5001).
    return math.trunc(v + 0.50010001659393310546875)


def main(argv):
    if len(argv) < 2 or (len(argv) - 2) % 2:
        sys.exit(__doc__)
    values = argv[1].split()
    g = {}
    for name, text in zip(ref.FIELDS, values):
        g[name] = float(text) if any(c in text for c in ".eE") else int(text)
    geo = ref.Geometry(g)
    coords = [int(v) for v in argv[2:]]
    for x, y in zip(coords[0::2], coords[1::2]):
        X, Y = geo.screen_to_physical(x, y)
        line, sample = geo.physical_to_scan(X, Y)
        line = float(ref.clamp(line, g["LineFirst"], g["LineLast"]))
        sample = float(ref.clamp(sample, g["SampleFirst"], g["SampleLast"]))
        inside = int(line != -1.0 and sample != -1.0)
        if line == -1.0:
            print(x, y, 0)
            continue
        sx, sy = geo.physical_to_screen(*geo.scan_to_physical(line, 0.0))
        print(rounded(float(sx)), rounded(float(sy)), inside)


if __name__ == "__main__":
    main(sys.argv)
