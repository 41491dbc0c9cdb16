#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_app_preset_stores into
fuzz/corpus/app_preset_stores/ (or the folder given): store blocks (little-endian tag and length words)
with the common exam map's key and value group, the touch-panel layout
record (a count, then six 32-bit words per button) and the key presets'
context groups (item sets with their menu, soft-key and touch lists) and
the network storage services (text records, a sealed or plain password, the
big-endian default flag)."""
import os
import sys
import struct

here = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "fuzz", "corpus", "app_preset_stores")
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
def word(tag, v):
    return rec(tag, struct.pack("<i", v))


item_set = group(0x00804003, word(0x00804004, 0x00010001) +
                 group(0x00804006, word(0x00804007, 2) + word(0x0080400A, 94) + word(0x0080400A, 509)) +
                 group(0x00804008, word(0x00804009, 3) + word(0x0080400A, 268) * 3) +
                 group(0x0080400B, word(0x0080400C, 1) + rec(0x0080400D, struct.pack("<5i", 115, 1, 0, 1, 1))))
def text(tag, value):
    return rec(tag, value.encode("latin-1"))


service = group(0x00804038, text(0x00804039, "Ward PC") + text(0x0080403A, "Z:") + text(0x0080403B, "10.0.0.7") +
                text(0x0080403C, "vet") + text(0x0080403D, "plainpw") + text(0x0080403E, "Exams\\ward") +
                rec(0x00804040, b"\0\0\0\1"))
seeds = {
    "storage_services": block(group(0x00804037, service * 2)),
    # A sealed password that opens with no key here, a value longer than any
    # text, a group inside a service and a service cut short.
    "storage_odd": block(group(0x00804037, group(0x00804038, text(0x0080403D, "~P1:00ff") +
                                                 rec(0x0080403A, b"x" * 3000) + group(0x77, text(0x00804039, "in"))) +
                               struct.pack("<II", 0x00804038, 0xFFFFFFFF) + text(0x00804039, "cut"))),
    "map_group": block(group(0x00804001, pairs)),
    # A value before its key, a key of four bytes and a nested group inside.
    "odd_records": block(group(0x00804001, u16(0x00804003, 9) + rec(0x00804002, b"\1\0\0\0") + u16(0x00804003, 3) +
                               group(0x77, u16(0x00804002, 2)) + u16(0x00804002, 4) + u16(0x00804003, 5))),
    # A group that never ends.
    "cut": block(b"")[:-8] + struct.pack("<II", 0x00804001, 0xFFFFFFFF) + u16(0x00804002, 1),
    "touch_layout": block(rec(0x00804001, struct.pack("<I", 3) + struct.pack("<6i", 1, 0, 0, 0, 2, 1) +
                              struct.pack("<6i", 2, 0, 1, 0, 1, 1) + struct.pack("<6i", 3, 1, 4, 4, 2, 2))),
    # A count that claims more buttons than the bytes hold.
    "touch_short": block(rec(0x00804001, struct.pack("<I", 1000) + struct.pack("<6i", 1, 0, 0, 0, 1, 1))),
    "key_contexts": block(group(0x00804001, word(0x00804002, 0) + item_set) +
                          group(0x00804001, word(0x00804002, 20) + item_set)),
    # A negative count, a touch item of the wrong length, a list before its key.
    "key_contexts_odd": block(group(0x00804001, word(0x00804002, 3) + group(0x00804003, group(0x00804006, word(0x0080400A, 94)) +
                              word(0x00804004, 0x00020002) + group(0x00804008, word(0x00804009, -1) + word(0x0080400A, 94)) +
                              group(0x0080400B, rec(0x0080400D, b"\1" * 24))))),
}
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
