#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_image_presets into fuzz/corpus/image_presets/
(or the folder given): probe id map texts ("from,to" lines, a comment, CRLF,
an empty line that ends the map, numbers beyond 32 bits) and image preset
store blocks (little-endian tag and length words) holding 3404-byte records
(tag 0x00803301, word n at byte 2n), one of another size and one cut short,
and record sets whose fields stand under their tags (an array element by
its index, a probe group by its id)."""
import os
import struct
import sys

here = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "fuzz", "corpus", "image_presets")
os.makedirs(here, exist_ok=True)

RECORD_TAG, RECORD_BYTES = 0x00803301, 3404


def rec(tag, data):
    return struct.pack("<II", tag, len(data)) + data


def group(tag, body):
    return struct.pack("<II", tag, 0xFFFFFFFF) + body + struct.pack("<II", tag, 0)


def block(body):
    head = rec(0x4000, b"0N".ljust(20, b"\0")) + rec(0x4001, struct.pack("<I", 1))
    return group(0x450, head + body)


def record(exam, probe, words):
    data = bytearray(RECORD_BYTES)
    struct.pack_into("<hh", data, 0, exam, probe)
    for n, v in words.items():
        struct.pack_into("<h", data, 2 * n, v)
    return rec(RECORD_TAG, bytes(data))


def tagged(tag, width, value):
    return rec(tag, value.to_bytes(width, "little", signed=True))


def record_set(exam_fields, probes):
    body = group(0x808002, b"".join(exam_fields))
    body += group(0x808003, b"".join(group(0x808004, rec(0x808005, struct.pack("<i", p)) + b"".join(f))
                                     for p, f in probes))
    return rec(0x808000, struct.pack("<I", 0x8FFFFFFF)) + group(0x808007, body)


seeds = {
    "map_pairs": b"; probe ids\n37,12\n40,12\n",
    "map_crlf_and_end": b"3,4\r\n\r\n5,6\r\n",
    "map_huge_numbers": b"99999999999,1\n-5,2147483648\n7,\n,8\n",
    # Depth, gain and the colour flow-state table of two probes.
    "records": block(record(2, 37, {446: 9, 453: 44, 520: 3, 522: 5, 524: 7}) +
                     record(2, 12, {446: 4, 500: 2})),
    # A record of another size between two of ours.
    "odd_size": block(record(2, 37, {}) + rec(RECORD_TAG, b"\1" * 100) + record(2, 40, {})),
    # A record whose bytes stop early.
    "cut": block(record(2, 37, {446: 5}))[:-1200],
    # Acoustic power, a probe's depth and gain, colour processing element 2
    # and a volume preset's inverted property set 3 (arrays inside an array).
    "record_set": block(record_set(
        [tagged(0x808021, 2, 9)],
        [(37, [tagged(0x80802C, 2, 7), tagged(0x808033, 2, 44),
               group(0x808069, rec(0x808006, struct.pack("<I", 2)) + tagged(0x808068, 2, 5)),
               group(0x8080D4, rec(0x808006, struct.pack("<I", 1)) +
                     group(0x80813F, rec(0x808006, struct.pack("<I", 3)) + tagged(0x8080CD, 1, 1)))]),
         (12, [tagged(0x80802C, 2, 4)])])),
    # An over-long value, a tag no map has, a field before its probe's id
    # and an element index past the count.
    "record_set_odd": block(record_set(
        [tagged(0x808022, 4, 5), tagged(0x808999, 2, 1)],
        [(40, []), (41, [group(0x808069, rec(0x808006, struct.pack("<I", 9)) + tagged(0x808068, 2, 5))])]) +
        group(0x808007, group(0x808003, group(0x808004, tagged(0x80802C, 2, 3))))),
}
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
