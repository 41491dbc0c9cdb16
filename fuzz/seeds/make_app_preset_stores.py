#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_app_preset_stores into
seeds/app_preset_stores/: store blocks (little-endian tag and length words)
with the common exam map's key and value group."""
import os
import struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "app_preset_stores")
os.makedirs(here, exist_ok=True)


def rec(tag, data):
    return struct.pack("<II", tag, len(data)) + data


def group(tag, body):
    return struct.pack("<II", tag, 0xFFFFFFFF) + body + struct.pack("<II", tag, 0)


def u16(tag, v):
    return rec(tag, struct.pack("<H", v))


def block(body):
    head = rec(0x4000, b"0N".ljust(20, b"\0")) + rec(0x4001, struct.pack("<I", 1))
    return group(0x450, head + body)


pairs = b"".join(u16(0x00804002, k) + u16(0x00804003, k + 1) for k in range(0, 60, 7))
seeds = {
    "map_group": block(group(0x00804001, pairs)),
    # A value before its key, a key of four bytes and a nested group inside.
    "odd_records": block(group(0x00804001, u16(0x00804003, 9) + rec(0x00804002, b"\1\0\0\0") + u16(0x00804003, 3) +
                               group(0x77, u16(0x00804002, 2)) + u16(0x00804002, 4) + u16(0x00804003, 5))),
    # A group that never ends.
    "cut": block(b"")[:-8] + struct.pack("<II", 0x00804001, 0xFFFFFFFF) + u16(0x00804002, 1),
}
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
