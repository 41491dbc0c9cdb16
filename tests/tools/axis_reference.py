#!/usr/bin/env python3
"""An independent model of the image axes' tick lists and labels.

Each argument (or, without arguments, each line of standard input) is one
scale:
    first last start origin per_unit step period
Each scale answers with a line "scale N", a line "walk COUNT PIXEL" (the
ticks the walk made and the pixel of its last one), then one line per tick
the axis keeps: "value pixel major label". The walk goes from the origin
back to the start, then from the origin to one pixel past the end, a tick
every step counted from the origin, the value after the last one added
when it lies within a pixel of where the walk ends and inside the run. The
axis keeps the ticks on the run's pixels, by value, each value once.
"""
import sys

import numpy as np

f32 = np.float32


def nearest(x):
    x = float(x)
    return int(x + 0.5) if x > 0 else int(x - 0.5)


def append(out, first, last, per_unit, step, period, frm, to, include):
    mid = (first + last) / 2.0
    half = (abs(last - first) + 1) / 2.0
    step = step if to > frm else -step
    ascending = step > 0
    counter = 0
    major = period != 0
    k = 0
    if not include:
        k = 1
        counter = 1
        if period != 0:
            major = period == 1
            if period == 1:
                counter = 0

    def at(n):
        return frm + n * step

    def position(u):
        return per_unit * u + first

    while (at(k) < to) if ascending else (at(k) > to):
        out.append((major, at(k), position(at(k))))
        k += 1
        counter += 1
        if period != 0:
            major = counter == period
            if major:
                counter = 0
    if abs(at(k) - to) * abs(per_unit) < 1 and abs(position(at(k)) - mid) <= half + 1:
        out.append((major, at(k), position(at(k))))


def label(value):
    r = nearest(abs(float(value)))
    if r * 10 == nearest(abs(float(value)) * 10):
        return "%d" % (-r if value < 0 else r)
    return "%0.1f" % float(value)


def scale(first, last, start, origin, per_unit, step, period):
    sign = 1 if last > first else -1
    u0 = float(origin) - float(start)
    u1 = (last - first + sign) / float(per_unit)
    raw = []
    append(raw, first, last, float(per_unit), float(step), period, u0, 0.0, True)
    append(raw, first, last, float(per_unit), float(step), period, u0, u1, False)
    low, high = min(first, last), max(first, last)
    kept = []
    for major, u, pos in raw:
        pixel = nearest(pos)
        if low <= pixel <= high:
            kept.append((major, f32(u + float(start)), pixel))
    kept.sort(key=lambda t: float(t[1]))
    ticks = []
    for t in kept:
        if ticks and abs(float(ticks[-1][1]) - float(t[1])) < float(step) / 2:
            continue
        ticks.append(t)
    return raw, ticks


def main():
    for n, line in enumerate(sys.argv[1:] or sys.stdin):
        fields = line.split()
        if len(fields) != 7:
            continue
        first, last = int(fields[0]), int(fields[1])
        start, origin, per_unit, step = (f32(float(x)) for x in fields[2:6])
        period = int(fields[6])
        raw, ticks = scale(first, last, start, origin, per_unit, step, period)
        print("scale %d" % n)
        print("walk %d %d" % (len(raw), nearest(raw[-1][2]) if raw else 0))
        for major, value, pixel in ticks:
            print("%.6f %d %d %s" % (float(value), pixel, 1 if major else 0, label(value)))


if __name__ == "__main__":
    main()
