#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_zivudid_lines into fuzz/corpus/zivudid_lines/ (or the folder given):
I/Q sample records of a tone with a disturbed record, a segment with its gap for the gap filler, and
spectral line records of a tone for areas of several heights."""
import math
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "fuzz", "corpus", "zivudid_lines")
os.makedirs(out, exist_ok=True)


def records(count, bins, flag_at=-1):
    data = b""
    for n in range(count):
        phase = 2 * math.pi * bins * n / 256
        flags = 4 if n == flag_at else 0
        data += struct.pack("<HIHii", flags, n, 0, int(3000 * math.cos(phase)), int(3000 * math.sin(phase)))
    return data


def line(bins, window):
    spectrum = [50.0 + 4e5 * math.exp(-((k - (127 - bins)) ** 2) / 4.0) for k in range(256)]
    audio = [1000.0 * math.sin(k / 7.0) for k in range(512)]
    return (struct.pack("<I", 7) + bytes(28) + struct.pack("<256f", *spectrum) + struct.pack("<I", 256)
            + struct.pack("<512f", *audio) + struct.pack("<512f", *audio) + struct.pack("<fI", 0.75, window))


seeds = {
    "samples_tone": bytes([0]) + records(200, 10),
    "samples_disturbed": bytes([0]) + records(140, -20, flag_at=130),
    "gap_segment": bytes([1]) + struct.pack("<HH", 100, 30) + records(130, 12),
    "gap_short": bytes([1]) + struct.pack("<HH", 24, 60) + records(84, 5),
    "column_tall": bytes([2]) + struct.pack("<H", 481) + line(10, 256),
    "column_middle": bytes([2]) + struct.pack("<H", 257) + line(-30, 160),
    "column_short": bytes([2]) + struct.pack("<H", 150) + line(40, 64),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
