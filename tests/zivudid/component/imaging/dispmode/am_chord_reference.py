#!/usr/bin/env python3
"""The chords of AM lines checked with shapely, from the scan regions' own
definition: a fan is the ring sector between the circles about its apex
through its near and far corners and its two side lines; a parallelogram is
its four corners; a trapezium's far side is the polyline through its lines'
ends. For each case (a point inside at an angle, y down) the piece of the
long line through the point that the region cuts and that holds the point
must have the ends the program found.

  am_chord_reference.py CASES   exit 1 with a line per mismatch
"""
import math
import sys

from shapely.geometry import LineString, Point, Polygon


def apex(a, b, c, d):
    (x1, y1), (x2, y2), (x3, y3), (x4, y4) = a, b, c, d
    den = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4)
    px = ((x1 * y2 - y1 * x2) * (x3 - x4) - (x1 - x2) * (x3 * y4 - y3 * x4)) / den
    py = ((x1 * y2 - y1 * x2) * (y3 - y4) - (y1 - y2) * (x3 * y4 - y3 * x4)) / den
    return px, py


def arc(o, p, q, n=4000):
    r = math.hypot(p[0] - o[0], p[1] - o[1])
    t0 = math.atan2(p[1] - o[1], p[0] - o[0])
    t1 = math.atan2(q[1] - o[1], q[0] - o[0])
    return [(o[0] + r * math.cos(t0 + (t1 - t0) * i / n), o[1] + r * math.sin(t0 + (t1 - t0) * i / n))
            for i in range(n + 1)]


def region(kind, a, b, c, d, far):
    if kind == "fan":
        o = apex(a, b, c, d)
        return Polygon(arc(o, a, c) + arc(o, d, b))
    if kind == "parallelogram":
        return Polygon([a, c, d, b])
    return Polygon([a, c] + list(reversed(far)))


def main(path):
    bad = checked = 0
    shape = None
    for line in open(path):
        f = line.split()
        if f[0] == "region":
            pts = [(float(f[i]), float(f[i + 1])) for i in range(2, len(f), 2)]
            shape = region(f[1], pts[0], pts[1], pts[2], pts[3], pts[4:])
            continue
        x, y, angle, count = float(f[1]), float(f[2]), float(f[3]), int(f[4])
        ends = [(float(f[5]), float(f[6])), (float(f[7]), float(f[8]))]
        if abs(angle - 90) < 1e-3:
            dx, dy = 0.0, 1.0
        else:
            dx, dy = 1.0, math.tan(math.radians(angle))
            n = math.hypot(dx, dy)
            dx, dy = dx / n, dy / n
        far = 1e4
        cut = shape.intersection(LineString([(x - far * dx, y - far * dy), (x + far * dx, y + far * dy)]))
        pieces = list(cut.geoms) if hasattr(cut, "geoms") else [cut]
        held = [p for p in pieces if p.length > 0 and p.distance(Point(x, y)) < 1e-7]
        checked += 1
        if not held:
            if count != 0:
                print("case %s: no chord holds the point, the program found %d" % (f[0], count))
                bad += 1
            continue
        want = list(held[0].coords)
        want = [want[0], want[-1]]
        ok = count == 2 and (
            all(math.dist(e, w) < 1e-4 for e, w in zip(ends, want)) or
            all(math.dist(e, w) < 1e-4 for e, w in zip(ends, reversed(want))))
        if not ok:
            print("case %s: want %s, the program %d %s" % (f[0], want, count, ends))
            bad += 1
    print("%d checked" % checked)
    return 1 if bad or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
