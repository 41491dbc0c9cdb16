#!/usr/bin/env python3
"""Writes the seed corpus of fuzz/ime_dictionaries.cpp: a first byte that
chooses the reader (0 pinyin image, 1 shape-code image, 2 update container),
then a small valid input or a near miss."""
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "ime_dictionaries")
os.makedirs(out, exist_ok=True)


def image(lines, key_of):
    body, index = b"", []
    for code, words in lines:
        key = key_of(code)
        if not index or index[-1][0] < key:
            index.append((key, len(body)))
        body += code + b" " + b" ".join(words) + b"\n"
    head = struct.pack("<H", len(index)) + b"".join(k.ljust(8, b"\0") + struct.pack("<i", o) for k, o in index)
    return head + body


def element(tag, value):
    return struct.pack(">II", tag, len(value)) + value


NI, HAO, NIHAO = b"\xc4\xe3", b"\xba\xc3", b"\xc4\xe3\xba\xc3"
pinyin = image([(b"a", [b"\xb0\xa1"]), (b"hao", [HAO]), (b"ni", [NI]), (b"nihao", [NIHAO]), (b"zhong", [b"\xd6\xd0"])],
               lambda c: c.split(b"'")[0][:7])
shape = image([(b"gg", [b"A"]), (b"ggll", [b"B"]), (b"gh", [b"C"])], lambda c: c[:2])
payload = pinyin
container = element(1, b"PYD") + element(4, b"1.0") + element(6, struct.pack(">I", sum(payload) & 0xFFFFFFFF)) + \
    element(7, payload)
seeds = {
    "pinyin": b"\0" + pinyin,
    "pinyin_count_too_big": b"\0" + b"\xff\x7f" + pinyin[2:],
    "pinyin_no_final_lf": b"\0" + pinyin[:-1],
    "pinyin_offset_outside": b"\0" + pinyin[:10] + struct.pack("<i", 1 << 20) + pinyin[14:],
    "shape": b"\x01" + shape,
    "container": b"\x02" + container,
    "container_cut": b"\x02" + container[:-5],
    "container_group": b"\x02" + struct.pack(">II", 9, 0xFFFFFFFF) + element(7, payload) + struct.pack(">II", 9, 0),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
