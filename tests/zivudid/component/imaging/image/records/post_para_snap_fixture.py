#!/usr/bin/env python3
"""Prints, as hex, a tagged data set holding a B/colour post-processing
snapshot (group 5) and an M one (group 6), packed with Python's struct from
the stored layout: elements are tag u32, length u32 (big-endian) and value; a
group has length 0xFFFFFFFF and ends with its tag and length 0. Values are
little-endian as the blocks hold them."""
import struct


def element(tag, value):
    return struct.pack(">II", tag, len(value)) + value


def group(tag, children):
    return struct.pack(">II", tag, 0xFFFFFFFF) + b"".join(children) + struct.pack(">II", tag, 0)


enhance = [struct.pack("<i", 1000 + i) for i in range(1, 28)]
enhance[3] = struct.pack("<f", 0.75)  # SegmtStrucRatio
enhance[22] = struct.pack("<f", 1.5)  # GammaBias
enhance[23] = struct.pack("<f", 2.25)  # GammaPos
enhance += [struct.pack("<B", 1), struct.pack("<B", 0)]

compound = [
    struct.pack("<B", 1),
    struct.pack("<i", 3),
    struct.pack("<i", 4),
    struct.pack("<3f", -0.25, 0.0, 0.25),
    struct.pack("<3f", 0.125, 0.5, 0.75),
    struct.pack("<3f", 1.0, 2.0, 3.0),
    struct.pack("<3B", 5, 6, 7),
    struct.pack("<3B", 8, 9, 10),
    struct.pack("<3f", 0.25, 0.5, 0.25),
    struct.pack("<i", 11),
    struct.pack("<i", 12),
    struct.pack("<f", 0.3),
    struct.pack("<i", 13),
    struct.pack("<H", 256),
    struct.pack("<H", 200),
    struct.pack("<H", 512),
    struct.pack("<d", 2.5),
    struct.pack("<i", -16),
]

colour = [struct.pack("<B", b) for b in (1, 0, 1)] + [struct.pack("<i", 21 + i) for i in range(7)]

b_snap = group(5, [
    element(1, struct.pack("<H", 0x1234)),
    group(2, [element(i + 1, v) for i, v in enumerate(enhance)]),
    group(3, [element(i + 1, v) for i, v in enumerate(compound)]),
    group(4, [element(i + 1, v) for i, v in enumerate(colour)]),
    element(9, struct.pack("<H", 0xBEEF)),
])
m_snap = group(6, [element(1, struct.pack("<i", -300))])
print((b_snap + m_snap).hex())
