#!/usr/bin/env python3
"""An independent model of the biopsy guide's walk along a needle path.

Each argument is one channel:
    lateral depth angle width_cm height_cm depth_shown probe_code
(lateral offset from the image's middle, depth and widths in cm, the angle
in degrees from the depth axis). Each answers one line:
    start_lateral start_depth count lateral_step depth_step
The step is 0.5 cm under 8 cm shown, else 0.4 cm. The path goes through
(width / 2 + lateral, depth) and the walk runs down from the top of the
picture; a flat path starts where it first lies over the picture. Brackets
of probe codes 153 and 143 enter from the right-hand side at the depth the
angle gives. Single precision throughout, as the scanner computes it.
"""
import math
import sys

import numpy as np

f32 = np.float32


def rad(deg):
    return f32(float(deg) * 3.1415926 / 180.0)


def walk(lateral, depth, angle, width, height, shown, probe):
    lateral, depth, angle = f32(lateral), f32(depth), f32(angle)
    width, height, shown = f32(width), f32(height), f32(shown)
    s = f32(0.5) if shown < f32(8) else f32(0.4)
    sin = lambda a: f32(math.sin(float(rad(a))))
    cos = lambda a: f32(math.cos(float(rad(a))))
    tan = lambda a: f32(math.tan(float(rad(a))))
    reverse = False
    if probe in (153, 143):
        start_x = width - f32(0.1)
        start_y = depth - (width * f32(0.5)) / tan(angle)
        folded = angle
        if angle > 90:
            folded, reverse = f32(180) - angle, True
        elif angle < -90:
            folded = angle + f32(180)
    else:
        if abs(cos(angle)) < f32(0.01):
            return f32(0), depth, int(abs(width / s) + f32(1)), s, f32(0)
        start_x = tan(angle) * depth + (width * f32(0.5) + lateral)
        start_y = f32(0)
        folded = angle - f32(180) if angle > 90 else angle + f32(180) if angle < -90 else angle
    dx = -(s * sin(folded))
    dy = s * cos(folded)
    if reverse:
        dy = -dy
    if abs(f32(math.fmod(float(folded), 180.0))) < 45:
        count = int(abs(height / dy) + f32(1))
    else:
        count = int(abs(width / dx) + f32(1))
        moved = 0
        while (start_x < 0 or start_x > width) and moved < count:
            start_x, start_y, moved = start_x + dx, start_y + dy, moved + 1
    return start_x, start_y, count, dx, dy


for arg in sys.argv[1:]:
    v = arg.split()
    x, y, n, dx, dy = walk(*[float(t) for t in v[:6]], int(v[6]))
    print(f"{float(x):.6f} {float(y):.6f} {n} {float(dx):.6f} {float(dy):.6f}")
