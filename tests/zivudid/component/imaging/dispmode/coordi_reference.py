#!/usr/bin/env python3
"""Reference of the scan-geometry conversions, written from their description
only: the fan, parallelogram and trapezium cores and the shared screen side.
Draws seeded geometries and scan points, converts them with numpy and writes
one text file the C++ test reads and compares.

usage: coordi_reference.py SEED GEOMETRIES POINTS OUTFILE

Each geometry is a line "G" followed by the record's fields in their order
(see FIELDS), then POINTS lines "P line sample x y sx sy cline csample":
the scan point, its physical point, its screen point, and the clamped scan
point read back from the physical point.
"""
import sys

import numpy as np

PI = 3.1415926  # the angle constant the conversions use


def turn(degrees):
    """Cosine and sine of the display turn: quarter turns are exact."""
    quarters = {0: (1.0, 0.0), 90: (0.0, 1.0), 180: (-1.0, 0.0), 270: (0.0, -1.0)}
    if degrees % 360 in quarters:
        return quarters[degrees % 360]
    a = degrees * PI / 180
    return np.cos(a), np.sin(a)

FIELDS = [
    "LinearWidth", "SectorAngle", "ProbeType", "RadiusOffset", "ArcHeight",
    "AreaLeft", "AreaTop", "AreaHeight", "AreaWidth", "Zoom", "PanX", "PanY",
    "FlipX", "FlipY", "RotationDeg", "PixelsPerSample", "ImageScale",
    "WidthExpansion", "StartDepth", "TrapeziumAngle", "SampleSpacing",
    "LineCount", "SteerDeg", "LineFirst", "LineLast", "SampleFirst",
    "SampleLast", "Trapezium",
]


def draw_geometry(rng, kind):
    g = dict.fromkeys(FIELDS, 0)
    g["AreaLeft"] = int(rng.integers(0, 400))
    g["AreaTop"] = int(rng.integers(0, 200))
    g["AreaWidth"] = int(rng.integers(200, 700))
    g["AreaHeight"] = int(rng.integers(200, 500))
    g["Zoom"] = float(rng.choice([1.0, 1.0, 1.6, 2.5]))
    g["PanX"] = int(rng.integers(-20, 21))
    g["PanY"] = int(rng.integers(-20, 21))
    g["FlipX"] = int(rng.integers(0, 2))
    g["FlipY"] = int(rng.integers(0, 2))
    g["RotationDeg"] = int(rng.choice([0, 0, 90, 180, 270, 33]))
    g["PixelsPerSample"] = float(rng.uniform(0.6, 2.0))
    g["ImageScale"] = float(rng.choice([1.0, 0.8, 1.25]))
    g["WidthExpansion"] = float(rng.choice([1.0, 1.0, 1.4]))
    g["SampleSpacing"] = float(rng.uniform(0.05, 0.4))
    g["LineCount"] = int(rng.choice([64, 128, 129, 256]))
    g["StartDepth"] = float(rng.uniform(0.0, 6.0))
    g["LineFirst"] = float(rng.integers(0, 5))
    g["LineLast"] = float(g["LineCount"] - 1 - rng.integers(0, 5))
    g["SampleFirst"] = int(rng.integers(0, 10))
    g["SampleLast"] = int(rng.integers(300, 800))
    if kind == "convex":
        g["ProbeType"] = 1
        g["SectorAngle"] = float(rng.uniform(0.6, 1.3))
        radius = float(rng.uniform(20, 70))
        g["RadiusOffset"] = radius - g["StartDepth"]
        g["ArcHeight"] = radius * (1 - np.cos(g["SectorAngle"] / 2))
    elif kind == "phased":
        g["ProbeType"] = 2
        g["SectorAngle"] = float(rng.uniform(1.0, 1.6))
    else:
        g["ProbeType"] = 0
        g["LinearWidth"] = float(rng.uniform(25, 60))
        g["SteerDeg"] = int(rng.choice([0, 0, 10, -15, 20]))
        if kind == "trapezium":
            g["Trapezium"] = 1
            g["SteerDeg"] = 0
            g["TrapeziumAngle"] = float(rng.uniform(0.2, 0.8))
    return g


class Geometry:
    def __init__(self, g):
        self.g = g
        self.s = g["SampleSpacing"] / g["PixelsPerSample"]
        self.half = self.s * g["AreaWidth"] / 2
        self.e = (g["SampleSpacing"] * (g["WidthExpansion"] - 1) * g["AreaWidth"]
                  / g["PixelsPerSample"] / 2)
        self.c = (g["LineCount"] - 1) / 2
        if g["ProbeType"] != 0:
            self.kind = "fan"
            self.top = g["StartDepth"] * np.cos(g["SectorAngle"] / 2)
        else:
            self.kind = "trapezium" if g["Trapezium"] else "parallelogram"
            self.top = g["StartDepth"]

    # ---- screen side ----
    def to_display(self, x, y):
        g = self.g
        cx, cy = (g["AreaWidth"] - 1) / 2, (g["AreaHeight"] - 1) / 2
        x = x - cx + g["PanX"] * g["PixelsPerSample"]
        y = y - cy + g["PanY"] * g["PixelsPerSample"]
        m = g["ImageScale"] * g["Zoom"]
        x, y = x * m, y * m
        if g["FlipX"]:
            x = -x
        if g["FlipY"]:
            y = -y
        c, s = turn(g["RotationDeg"])
        return x * c - y * s + cx, x * s + y * c + cy

    def from_display(self, x, y):
        g = self.g
        cx, cy = (g["AreaWidth"] - 1) / 2, (g["AreaHeight"] - 1) / 2
        x, y = x - cx, y - cy
        c, s = turn(g["RotationDeg"])
        x, y = x * c + y * s, -x * s + y * c
        if g["FlipY"]:
            y = -y
        if g["FlipX"]:
            x = -x
        m = g["ImageScale"] * g["Zoom"]
        return (x / m - g["PanX"] * g["PixelsPerSample"] + cx,
                y / m - g["PanY"] * g["PixelsPerSample"] + cy)

    def physical_to_screen(self, X, Y):
        x, y = self.to_display((X - self.e) / self.s - 0.5, (Y - self.top) / self.s - 0.5)
        return x + self.g["AreaLeft"], y + self.g["AreaTop"]

    def screen_to_physical(self, x, y):
        x, y = self.from_display(x - self.g["AreaLeft"], y - self.g["AreaTop"])
        return (x + 0.5) * self.s + self.e, (y + 0.5) * self.s + self.top

    # ---- cores ----
    def scan_to_physical(self, L, S):
        g = self.g
        if self.kind == "fan":
            theta = g["SectorAngle"] / (g["LineCount"] - 1) * (L - self.c)
            r0 = g["RadiusOffset"] + g["StartDepth"]
            k = r0 - g["ArcHeight"]
            rho = r0 + g["SampleSpacing"] * (S + 0.5)
            return rho * np.sin(theta) + self.half + self.e, rho * np.cos(theta) - k + self.top
        if self.kind == "parallelogram":
            phi = g["SteerDeg"] * PI / 180
            pitch = g["LinearWidth"] / (g["LineCount"] - 1)
            d = g["SampleSpacing"] * (S + 0.5)
            x = pitch * (L - self.c) + self.half + (g["StartDepth"] + d) * np.sin(phi) + self.e
            return x, (g["StartDepth"] + d) * np.cos(phi) + self.top - g["StartDepth"]
        a, p = self.trapezium_apex()
        theta = np.arctan((L - self.c) * p / a)
        rho = a / np.cos(theta) + g["SampleSpacing"] * (S + 0.5)
        return rho * np.sin(theta) + self.half + self.e, rho * np.cos(theta) - a + self.top

    def trapezium_apex(self):
        g = self.g
        t = np.tan(g["TrapeziumAngle"] / 2)
        apex = g["StartDepth"] + g["LinearWidth"] / 2 / t
        spacing = (g["LinearWidth"] + 2 * g["StartDepth"] * t) / (g["LineCount"] - 1)
        return apex, spacing

    def physical_to_scan(self, X, Y):
        g = self.g
        if self.kind == "parallelogram":
            phi = g["SteerDeg"] * PI / 180
            pitch = g["LinearWidth"] / (g["LineCount"] - 1)
            d = (g["StartDepth"] * (1 - np.cos(phi)) + (Y - self.top)) / np.cos(phi)
            across = X - self.e - (g["StartDepth"] + d) * np.sin(phi) - self.half
            return across / pitch + self.c, d / g["SampleSpacing"] - 0.5
        dx = X - self.e - self.half
        if self.kind == "fan":
            r0 = g["RadiusOffset"] + g["StartDepth"]
            dy = Y - self.top + (r0 - g["ArcHeight"])
        else:
            apex, spacing = self.trapezium_apex()
            dy = Y - self.top + apex
        theta = np.where(np.abs(dy) < 1e-4, 0.0, np.arctan(dx / np.where(dy == 0, 1, dy)))
        if self.kind == "fan":
            r = np.hypot(dx, dy) - r0
            line = theta / (g["SectorAngle"] / (g["LineCount"] - 1)) + self.c
        else:
            r = np.hypot(dx, dy) - apex / np.cos(theta)
            line = np.tan(theta) * apex / spacing + self.c
        r = np.where(np.abs(r) < 1e-4, 0.0, r)
        return line, r / g["SampleSpacing"] - 0.5


def clamp(v, first, last):
    out = np.where((first - v >= 0.5) | (v - last >= 0.5), -1.0, v)
    inside = out != -1.0
    out = np.where(inside & (np.abs(out - first) < 0.5), first, out)
    return np.where(inside & (np.abs(out - last) < 0.5), last, out)


def draw_points(rng, g, count):
    lines = rng.uniform(g["LineFirst"], g["LineLast"], count)
    samples = rng.uniform(g["SampleFirst"], g["SampleLast"], count)
    # The snapping cases: just inside half a line or sample of either end,
    # and just outside it.
    edges = [(-0.3, 0.0), (0.3, 0.0), (-0.7, 0.0), (0.7, 0.0), (0.0, -0.4), (0.0, 0.45),
             (0.0, -0.6), (0.0, 0.8)]
    for i, (dl, ds) in enumerate(edges[: max(0, count // 2)]):
        if dl:
            lines[i] = (g["LineFirst"] if dl < 0 else g["LineLast"]) + dl
        if ds:
            samples[i] = (g["SampleFirst"] if ds < 0 else g["SampleLast"]) + ds
    return lines, samples


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__)
    seed, geometries, points, out = int(argv[1]), int(argv[2]), int(argv[3]), argv[4]
    rng = np.random.default_rng(seed)
    kinds = ["convex", "phased", "linear", "trapezium"]
    rows = []
    for i in range(geometries):
        g = draw_geometry(rng, kinds[i % len(kinds)])
        geo = Geometry(g)
        L, S = draw_points(rng, g, points)
        X, Y = geo.scan_to_physical(L, S)
        sx, sy = geo.physical_to_screen(X, Y)
        cl, cs = geo.physical_to_scan(X, Y)
        cl = clamp(cl, g["LineFirst"], g["LineLast"])
        cs = clamp(cs, g["SampleFirst"], g["SampleLast"])
        rows.append("G " + " ".join(repr(int(g[f]) if isinstance(g[f], int) else float(g[f])) for f in FIELDS))
        for row in zip(L, S, X, Y, sx, sy, cl, cs):
            rows.append("P " + " ".join(repr(float(v)) for v in row))
    with open(out, "w", encoding="ascii") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main(sys.argv)
