#!/usr/bin/env python3
"""Walks the store blocks of a preset file from its bytes alone, for the tests
of stores made of other stores: after the frame of psd_header.py, a block is
a group (little-endian tag, length 0xFFFFFFFF) whose first two records are
the key (tag 0x4000, 20 bytes, NUL-padded text) and the version (tag 0x4001,
a little-endian word); it closes with a record of its own tag and length 0.
Groups without a key, and the description and data groups of a
table-shaped store (tags from 0x01000000 on, which carry keys of their own),
are the block's own records and are walked only to find their end. Keys are
printed as stored (the framework stores the known ones as short codes).

  psd_blocks.py FILE

prints one line per block, in file order, indented two spaces per level:
"<block id> <key> <version>". Exit status 1 with a message when the bytes
break a rule of the layout or anything follows the outer block.
"""
import struct
import sys

from psd_header import GROUP, fail, open_block

KEY, VERSION = 0x4000, 0x4001
TABLE_GROUPS = 0x01000000


def record(buf, pos):
    if pos + 8 > len(buf):
        fail("record header at %d cut short" % pos)
    tag, length = struct.unpack_from("<II", buf, pos)
    return tag, length, pos + 8


def group(buf, pos, tag, depth, out):
    """The records of the group `tag` opened before `pos`, up to its end
    record; returns the position after that."""
    while True:
        child, length, pos = record(buf, pos)
        if length == 0:
            if child != tag:
                fail("group %08X closed by %08X" % (tag, child))
            return pos
        if length == GROUP:
            # A block starts with its key; anything else is a group of records.
            ktag, klen, kpos = record(buf, pos)
            if ktag == KEY and klen != GROUP and child < TABLE_GROUPS:
                pos = block(buf, pos, child, depth + 1, out)
            else:
                pos = group(buf, pos, child, depth, out)
        else:
            if pos + length > len(buf):
                fail("record %08X runs past the end" % child)
            pos += length


def block(buf, pos, tag, depth, out):
    ktag, klen, pos = record(buf, pos)
    if ktag != KEY or klen != 20 or pos + klen > len(buf):
        fail("block %d: key record" % tag)
    key = buf[pos:pos + klen]
    if b"\0" not in key:
        fail("block %d: key not terminated" % tag)
    pos += klen
    vtag, vlen, pos = record(buf, pos)
    if vtag != VERSION or vlen != 4 or pos + 4 > len(buf):
        fail("block %d: version record" % tag)
    version = struct.unpack_from("<i", buf, pos)[0]
    out.append("%s%d %s %d" % ("  " * depth, tag, key.split(b"\0", 1)[0].decode("latin-1"), version))
    return group(buf, pos + 4, tag, depth, out)


def main():
    if len(sys.argv) != 2:
        fail("usage: psd_blocks.py FILE")
    buf, tag = open_block(sys.argv[1])
    out = []
    end = block(buf, 68, tag, 0, out)
    if end != len(buf):
        fail("%d bytes after the block" % (len(buf) - end))
    print("\n".join(out))


if __name__ == "__main__":
    main()
