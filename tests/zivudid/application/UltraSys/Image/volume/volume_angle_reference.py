#!/usr/bin/env python3
"""Reference of the volume probe's non-linear angle correction, written from
its description: the splay looked up in the splay table (entries 5 degrees
apart), half of it taken off the angle, the result looked up in the
position table and half the splay added back. A position outside a table
takes the table's end entries.

usage: volume_angle_reference.py INPUT
INPUT, numbers apart by white space: the flag and the splay; 21 pairs (x, y) of the splay table; 101
pairs of the position table; then the angles. Prints one corrected angle a
line, with 9 digits.
"""
import sys


def interpolate(table, at):
    at = min(max(at, 0.0), len(table) - 1.0)
    i = min(int(at), len(table) - 2)
    r = at - i
    return (1 - r) * table[i][1] + r * table[i + 1][1]


def calibrate(flag, centre, splay_table, position_table, x):
    if not flag:
        return x
    splay = interpolate(splay_table, (centre - splay_table[0][0]) * 0.2)
    return interpolate(position_table, x - splay * 0.5 - position_table[0][0]) + centre * 0.5


def main():
    with open(sys.argv[1]) as f:
        v = f.read().split()
    flag, centre = int(v[0]), int(v[1])
    pos = 2
    tables = []
    for n in (21, 101):
        tables.append([(int(v[pos + 2 * k]), float(v[pos + 2 * k + 1])) for k in range(n)])
        pos += 2 * n
    for x in v[pos:]:
        print("%.9f" % calibrate(flag, centre, tables[0], tables[1], float(x)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
