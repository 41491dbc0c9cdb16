#!/usr/bin/env python3
"""Prints, as hex, the byte record of a biopsy bracket as Python's struct
packs it from the record's layout: probe u16, bracket index i16, selected
channel i32, name count i32 and the name with its NUL, channel count i32,
then per channel three factors of four floats and an adjustable byte; all
little-endian, no padding. The bracket: "BRKT-8CH" on probe 0x1234, index 2,
channel 1 selected, two channels."""
import struct

NAME = b"BRKT-8CH"
CHANNELS = [
    [(0.5, -1.0, 1.0, 0.1, 1), (2.0, 1.0, 3.0, 0.25, 0), (30.0, 10.0, 45.0, 1.0, 1)],
    [(-0.25, -0.5, 0.5, 0.05, 0), (4.5, 4.0, 6.0, 0.5, 1), (12.5, 0.0, 20.0, 0.5, 0)],
]

out = struct.pack("<HhiI", 0x1234, 2, 1, len(NAME) + 1) + NAME + b"\0"
out += struct.pack("<i", len(CHANNELS))
for channel in CHANNELS:
    for value, lower, upper, step, adjustable in channel:
        out += struct.pack("<ffffB", value, lower, upper, step, adjustable)
print(out.hex())
