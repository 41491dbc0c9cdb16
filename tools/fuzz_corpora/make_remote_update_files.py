#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_remote_update_files into fuzz/corpus/remote_update_files/ (or the
folder given). The first byte chooses the reader: 0 an update packet (name length, name, data
length, data, little-endian, a zero name length or the end of the file ending it), 1 a tag file
(group 1 of condition groups 0xF0000000 up, each component id with NUL-ended accepted texts, as a
big-endian tagged data set). Sound seeds and spoiled ones: names leaving the folder, lengths past
the end, a cut group."""
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "fuzz", "corpus", "remote_update_files")
os.makedirs(out, exist_ok=True)
GROUP = 0xFFFFFFFF


def entry(name, data):
    return struct.pack("<I", len(name)) + name + struct.pack("<I", len(data)) + data


def item(tag, value):
    return struct.pack(">II", tag, len(value)) + value


def group(tag, *children):
    return struct.pack(">II", tag, GROUP) + b"".join(children) + struct.pack(">II", tag, 0)


packet = entry(b"update.txt", b"MON,monitor.MON\r\n") + entry(b"monitor.MON", bytes(range(256)) * 3)
seeds = {
    "packet": b"\0" + packet + struct.pack("<I", 0),
    "packet_open_end": b"\0" + packet,
    "packet_sub_folder": b"\0" + entry(b"sub\\a.bin", b"abc"),
    "packet_escapes": b"\0" + entry(b"..\\up", b"x") + entry(b"C:\\abs", b"y") + entry(b"\\root", b"z"),
    "packet_long_data": b"\0" + struct.pack("<I", 1) + b"a" + struct.pack("<I", 0x7FFFFFFF) + b"short",
    "packet_long_name": b"\0" + struct.pack("<I", 0xFFFFFFF0) + b"name",
    "tag_pass": b"\1" + group(1, group(0xF0000000, item(100, b"B\0A\0"), item(0xF020, b"V2\0"))),
    "tag_refused": b"\1" + group(1, group(0xF0000000, item(100, b"C\0")), group(0xF0000001, item(0xF020, b"V3"))),
    "tag_optional": b"\1" + group(1, group(0xF0000000, item(0xF01E, b"9.9\0"))),
    "tag_no_top": b"\1" + group(2, group(0xF0000000, item(100, b"A\0"))),
    "tag_cut": b"\1" + group(1, group(0xF0000000, item(100, b"A\0")))[:-12],
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
