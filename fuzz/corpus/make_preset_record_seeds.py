#!/usr/bin/env python3
"""Writes the seed corpus of fuzz/preset_records.cpp: preset packages (first
byte 0) and biopsy guide records (first byte 1), valid ones and near misses."""
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "preset_records")
os.makedirs(out, exist_ok=True)


def element(tag, value):
    return struct.pack(">II", tag, len(value)) + value


def group(tag, inner):
    return struct.pack(">II", tag, 0xFFFFFFFF) + inner + struct.pack(">II", tag, 0)


def package(files):
    entries = b"".join(group(4096 + i, element(1, name + b"\0") + element(2, data)) for i, (name, data) in enumerate(files))
    return group(0, entries)


def puncture(probes):
    rec = struct.pack("<H", 1) + b"PUNCTURE_PRESET".ljust(20, b"\0") + bytes([1, 2]) + struct.pack("<H", len(probes))
    if probes:
        for slot in range(32):
            if slot < len(probes):
                pid, brackets = probes[slot]
                rec += struct.pack("<HHh", pid, len(brackets), 0)
                for b in range(3):
                    if b < len(brackets):
                        rec += brackets[b].ljust(32, b"\0")[:32] + struct.pack("<H", 2)
                        rec += struct.pack("<27f", *([1.5] * 6 + [0.0] * 21))
                    else:
                        rec += bytes(140)
            else:
                rec += struct.pack("<HHh", 0, 0, -1) + bytes(420)
    return rec


seeds = {
    "package_two": b"\0" + package([(b"\\a.PSD", b"12345"), (b"\\sub\\b.PSD", b"x" * 300)]),
    "package_dotdot": b"\0" + package([(b"\\..\\evil.PSD", b"1")]),
    "package_empty": b"\0" + package([]),
    "package_cut": b"\0" + package([(b"\\a.PSD", b"12345")])[:-5],
    "puncture_none": b"\1" + puncture([]),
    "puncture_one": b"\1" + puncture([(7, [b"Bracket A", b"B" * 40])]),
    "puncture_short": b"\1" + puncture([(7, [b"A"])])[:300],
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
