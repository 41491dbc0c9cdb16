#!/usr/bin/env python3
"""Prints, as hex, a tagged data set holding an M strip's back-end record
(group 7), a spectrum's (group 8) and a colour M strip's (group 9), packed
with Python's struct from the stored layout: elements are tag u32, length
u32 (big-endian) and value; a group has length 0xFFFFFFFF and ends with its
tag and length 0. Numbers are little-endian, flags one byte."""
import struct


def element(tag, value):
    return struct.pack(">II", tag, len(value)) + value


def group(tag, values):
    children = b"".join(element(i + 1, v) for i, v in enumerate(values))
    return struct.pack(">II", tag, 0xFFFFFFFF) + children + struct.pack(">II", tag, 0)


m = [
    struct.pack("<256I", *[i * 0x010101 for i in range(256)]),
    struct.pack("<4i", 10, 20, 790, 460),
    struct.pack("<B", 1),
    struct.pack("<i", 480), struct.pack("<i", 0), struct.pack("<i", 479),
    struct.pack("<B", 0),
    struct.pack("<768H", *[i * 3 for i in range(768)]),
    struct.pack("<f", 1.5), struct.pack("<f", 60.0),
    struct.pack("<256H", *[1000 + i for i in range(256)]),
]

d = [
    struct.pack("<256I", *[0xFF000000 | i for i in range(256)]),
    struct.pack("<B", 1), struct.pack("<B", 0),
    struct.pack("<i", 3),
    struct.pack("<B", 1),
    struct.pack("<i", -2),
    struct.pack("<B", 0), struct.pack("<B", 1),
    struct.pack("<i", 4),
    struct.pack("<f", 5.5),
] + [struct.pack("<d", x) for x in (1.25, 2.5, 0.125, -3.0, 8.0, 0.5)] + [
    struct.pack("<6f", 0.5, 1.5, 2.5, 3.5, 4.5, 5.5),
    struct.pack("<B", 1), struct.pack("<B", 0),
    struct.pack("<3f", 0.25, 0.5, 0.25),
    struct.pack("<f", 7.0), struct.pack("<f", 9.0), struct.pack("<f", 0.75),
    struct.pack("<3f", 1.0, 2.0, 3.0),
    struct.pack("<3f", 0.5, 0.25, 0.125),
    struct.pack("<f", 64.0), struct.pack("<f", 7100.0),
]

cm = [struct.pack("<i", x) for x in (2, 480, 10, 400, 1)] + [
    bytes(i % 251 for i in range(16384)),
    bytes((16384 + i) % 251 for i in range(65536)),
    struct.pack("<i", 200),
    bytes(i % 2 for i in range(16)),
    struct.pack("<B", 1), struct.pack("<B", 0),
    struct.pack("<i", 5),
] + [struct.pack("<i", x) for x in (3, 40, 90, 243)]

assert (len(m), len(d), len(cm)) == (11, 27, 16)
print((group(7, m) + group(8, d) + group(9, cm)).hex())
