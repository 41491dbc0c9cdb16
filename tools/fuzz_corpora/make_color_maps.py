#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_color_maps into fuzz/corpus/color_maps/ (or the folder given): parts
(16-bit little-endian length, bytes) cut from the shipped map files."""
import os
import struct
import sys
sys.dont_write_bytecode = True

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tools", "colormaps"))
import make_color_maps as maps  # noqa: E402

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "fuzz", "corpus", "color_maps")
os.makedirs(out, exist_ok=True)


def seed(pick, *parts):
    data = bytes([pick])
    for p in parts:
        data += struct.pack("<H", len(p)) + p
    return data


gray = maps.gray_maps()[:3]
tint = b"".join(maps.tint_maps()[:3])
tint_table = maps.selection_table(10, [[(0, n, 1) for n in (1, 2, 3)]])
vv = maps.velocity_variance_maps()[0]
velocity_table = maps.selection_table(30, [[(4, 1, 1), (3, 1, 1), (9, 2, 1)]])
seeds = {
    # Tint maps with their table and three gray maps of row B.
    "tint_gray": seed(0x00, tint, tint_table, maps.gray_file(gray), maps.group_index(3), maps.xnode_file()),
    # A 16-line spectrum through the velocity table, baseline and inversion.
    "velocity_variance": seed(0x63, vv, velocity_table, maps.gray_file(gray[:1]), maps.group_index(1), b""),
    # A gray-map file whose count claims more maps than it holds.
    "short_gray": seed(0x10, b"", b"", maps.gray_file(gray)[:-5], maps.group_index(3)[:40], maps.xnode_file()[:20]),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
