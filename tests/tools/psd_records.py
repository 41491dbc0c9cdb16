#!/usr/bin/env python3
"""Reads any preset file (".PSD") from its bytes alone: the 48-byte header
(big-endian header size, "PSD\\0"), the checksum record (tag 0x8FFFFFFE, the
little-endian 32-bit word sum of the bytes after it) and the tree of
records (little-endian tag and length words; a length of 0xFFFFFFFF opens a
group that a record of the same tag and length 0 closes).

  psd_records.py FILE

prints one line per leaf record: "<enclosing group tags>/<tag> <value hex>",
tags as 8 hex digits. Exit status 1 with a message when the bytes break a
rule of the layout.
"""
import struct
import sys

from psd_header import GROUP, fail, open_block


def tree(buf, pos, path, end_tag, out):
    while True:
        if pos + 8 > len(buf):
            fail("group %08X cut short" % end_tag)
        tag, length = struct.unpack_from("<II", buf, pos)
        pos += 8
        if length == 0:
            if tag != end_tag:
                fail("group %08X closed by %08X" % (end_tag, tag))
            return pos
        if length == GROUP:
            pos = tree(buf, pos, path + ["%08X" % tag], tag, out)
        else:
            if pos + length > len(buf):
                fail("record %08X runs past the end" % tag)
            out.append("%s %s" % ("/".join(path + ["%08X" % tag]), buf[pos:pos + length].hex()))
            pos += length


def main(path):
    buf, tag = open_block(path)
    out = []
    end = tree(buf, 68, ["%08X" % tag], tag, out)
    if end != len(buf):
        fail("%d bytes after the block" % (len(buf) - end))
    print("\n".join(out))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        fail(__doc__)
    main(sys.argv[1])
