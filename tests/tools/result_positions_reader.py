#!/usr/bin/env python3
"""Reads the result-window placements ("ResultWndPos.PSD") from the file's
bytes alone: the checksum record (tag 0x8FFFFFFE, a little-endian sum of
32-bit words over everything after it; this store's file has no header in
front of it), then the block and its records
(little-endian tag and length words; a length of 0xFFFFFFFF opens a group
that a record of length 0 closes). Each placement record (tag 0x805001)
holds five little-endian signed words: layout key, x, y, width, height.

  result_positions_reader.py FILE

prints one line per placement, "key x y width height", in file order.
Exit status 1 with a message when the bytes break a rule of the layout.
"""
import struct
import sys

from psd_header import GROUP, check_sum, fail

PLACEMENT = 0x805001


def main():
    buf = open(sys.argv[1], "rb").read()
    check_sum(buf, 0)
    if len(buf) < 20 or struct.unpack_from("<I", buf, 16)[0] != GROUP:
        fail("no block after the checksum")
    at, depth = 20, 1
    while depth > 0:
        if at + 8 > len(buf):
            fail("records run past the end at %d" % at)
        tag, length = struct.unpack_from("<II", buf, at)
        at += 8
        if length == GROUP:
            depth += 1
        elif length == 0:
            depth -= 1
        else:
            if at + length > len(buf):
                fail("record %08X runs past the end" % tag)
            if tag == PLACEMENT:
                if length != 20:
                    fail("placement of %d bytes" % length)
                print("%d %d %d %d %d" % struct.unpack_from("<5i", buf, at))
            at += length


main()
