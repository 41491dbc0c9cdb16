#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_database_rows into seeds/database_rows/."""
import os
import struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "database_rows")
os.makedirs(here, exist_ok=True)


def rows(items, values, pattern, text):
    out = bytes([len(items)])
    for uid, parent, tag, length in items:
        out += struct.pack("BBBB", uid, parent, tag, length)
    return out + values + pattern + b"\0" + text


seeds = {
    # A top node with a child that has a child of its own.
    "tree": rows([(1, 0, 10, 3), (2, 1, 11, 2), (0, 2, 12, 0)], b"abcde", b"%ab!_c%", b"xxab_cyy"),
    # Parent links that loop, and a row whose parent is missing.
    "loop": rows([(5, 0, 1, 1), (6, 5, 2, 1), (5, 6, 3, 1), (9, 9, 4, 1), (3, 7, 5, 0)], b"wxyz", b"a_c", b"abc"),
    # Siblings with the same tag.
    "twins": rows([(0, 0, 7, 1), (0, 0, 7, 1)], b"pq", b"\xc3\xa9%", b"\xc3\xa9t\xc3\xa9"),
}
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
