#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_cine_saves into fuzz/corpus/cine_saves/ (or the folder given). The
first byte of each chooses the reader: 0 a page file (lines "<key><area>=<count>", LF or CRLF), 1 a
screen description (group 1 with file info 2, display state 3, cine parts 4, image records 5, marks 7
and item 1, the byte sum of every value of at most four bytes before it), 2 a whole own file around
such a description. Written from the layout alone; a sound seed and a spoiled one of each."""
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "fuzz", "corpus", "cine_saves")
os.makedirs(out, exist_ok=True)
GROUP = 0xFFFFFFFF


def item(tag, value):
    return (struct.pack(">II", tag, len(value)) + value, sum(value) if 1 <= len(value) <= 4 else 0)


def group(tag, *children):
    body = b"".join(c[0] for c in children)
    return (struct.pack(">II", tag, GROUP) + body + struct.pack(">II", tag, 0), sum(c[1] for c in children))


def num(v):
    return struct.pack("<i", v)


def description(kind=2, break_sum=False):
    """A description of a layout without cine parts: every count 0."""
    children = [
        group(2, item(0, num(400)), item(1, num(0)), item(2, num(kind)), item(3, num(11)), item(6, num(0)),
              item(4, b"1.0".ljust(256, b"\0")), item(5, b"\0"), item(7, b"Abdomen".ljust(32, b"\0"))),
        group(3, *[item(k, num(0x1101 if k == 1 else 0)) for k in range(1, 13)]),
        group(4, group(1, *[item(k, num(0)) for k in (1, 2, 4, 5, 6, 7, 8)])),
        group(5, group(1, *[item(k, num(0)) for k in (1, 2, 4, 5, 6, 7, 8, 9)])),
        group(7, item(1, b"\1"), item(2, num(72)), item(3, b"\0")),
    ]
    total = sum(c[1] for c in children) + (1 if break_sum else 0)
    children.append(item(1, struct.pack("<I", total & 0xFFFFFFFF)))
    return group(1, *children)[0]


def header(kind, word):
    return group(0, item(0, kind.ljust(32, b"\0")), item(1, word.ljust(32, b"\0")),
                 item(2, b"T7".ljust(32, b"\0")))[0]


def own_file(container, frames=b""):
    region = bytes(1024 - 152) + frames
    start = 152 + len(region)
    return header(b"MFR", b"MFrame") + struct.pack("<QQ", start, start + len(container)) + region + container


seeds = {
    "pages_lf": b"\0BC0=5\nBMCM1=7\nPW0=120\n",
    "pages_crlf": b"\0BC0=5\r\nECG2=3\r\n4D0=9\r\n",
    "pages_bad_key": b"\0BC0=5\nXY1=2\n",
    "description": b"\1" + description(),
    "description_bad_sum": b"\1" + description(break_sum=True),
    "own_file": b"\2" + own_file(description(), bytes(range(64)) * 2),
    "own_file_cover": b"\3" + own_file(description(), bytes(range(64)) * 2),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
