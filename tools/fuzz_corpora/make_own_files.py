#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_own_files into fuzz/corpus/own_files/ (or the folder given): small
single- and multi-frame files of the system's own layout (header, offsets, frame region, container
group 1, patient, date and result-window groups), one whose map count claims more than it holds, and
ones whose data set starts near the front and claims the rest."""
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "fuzz", "corpus", "own_files")
os.makedirs(out, exist_ok=True)
GROUP = 0xFFFFFFFF


def item(tag, value):
    return struct.pack(">II", tag, len(value)) + value


def group(tag, *children):
    return struct.pack(">II", tag, GROUP) + b"".join(children) + struct.pack(">II", tag, 0)


def num(v):
    return struct.pack("<i", v)


def header(kind, word):
    return group(0, item(0, kind.ljust(32, b"\0")), item(1, word.ljust(32, b"\0")), item(2, b"T7".ljust(32, b"\0")))


def own_file(kind, word, frames, pw_map_count=None):
    region = bytes(1024 - 152) + frames
    container = group(1, group(6, item(1, bytes(184)), item(2, num(0))))
    patient = group(2, item(6, num(1)), item(7, num(3)), item(8, num(0)), item(10, num(5)), item(0, b"P-1"),
                    item(3, b"Brown"))
    date = group(6, *[item(k, num(v)) for k, v in enumerate((2026, 12, 17, 8, 30, 1))])
    app = patient + date
    if pw_map_count is not None:
        entry = num(101) + num(7) + b"PS".ljust(256, b"\0")
        app += group(0x56012D, item(0x560064, num(1)), item(0x560193, num(0) * 5), item(0x560194, num(2)),
                     item(0x560194, num(1)), item(0x560196, num(0) * 6), item(0x560197, num(pw_map_count)),
                     item(0x560198, entry))
    start = 152 + len(region)
    return header(kind, word) + struct.pack("<QQ", start, start + len(container)) + region + container + app


def data_start_near_front(body, size, app_start=None):
    """A file whose data set starts right behind the offsets and claims the rest (up to the end
    unless app_start says otherwise): body there, then zeros."""
    front = header(b"MFR", b"MFrame")
    rest = body + bytes(size - len(front) - 16 - len(body))
    return front + struct.pack("<QQ", 152, size if app_start is None else app_start) + rest


seeds = {
    "single_frame": own_file(b"SFR", b"SFrame", bytes(range(64))),
    # The data set starts near the front: zeros, one-byte items in a group
    # never closed, and zeros behind an empty container.
    "data_start_zeros": data_start_near_front(b"", 4096),
    "data_start_tiny_items": data_start_near_front(struct.pack(">II", 1, GROUP) + item(2, b"\xaa") * 400, 4096),
    "data_start_zeros_after_container": data_start_near_front(group(1), 4096, 152 + 16),
    "frozen_cine": own_file(b"MFR", b"MFrame", bytes(128), pw_map_count=1),
    "map_count_too_large": own_file(b"MFR", b"Live Cine File", b"", pw_map_count=3),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
