#!/usr/bin/env python3
"""Reads an image preset file ("ImgPreset.PSD") from its bytes alone: the
preset frame and record tree (psd_records), then every image preset record
(tag 0x00803301, 3404 bytes: signed 16-bit little-endian words, word n at
byte 2n; word 0 the exam mode, word 1 the probe) anywhere in the tree.

  img_preset_reader.py FILE WORD...

prints one line per record: "exam=<w0> probe=<w1> <word>=<value> ...".
Exit status 1 with a message when the bytes break a rule of the layout.
"""
import struct
import sys

from psd_header import fail, open_block
from psd_records import tree

RECORD_TAG, RECORD_BYTES = "00803301", 3404


def main():
    if len(sys.argv) < 2:
        fail("usage: img_preset_reader.py FILE WORD...")
    words = [int(w) for w in sys.argv[2:]]
    buf, tag = open_block(sys.argv[1])
    leaves = []
    if tree(buf, 68, ["%08X" % tag], tag, leaves) != len(buf):
        fail("bytes after the block")
    for leaf in leaves:
        path, value = leaf.split(" ")
        if path.rsplit("/", 1)[-1] != RECORD_TAG:
            continue
        data = bytes.fromhex(value)
        if len(data) != RECORD_BYTES:
            fail("image preset record of %d bytes" % len(data))
        r = struct.unpack("<%dh" % (RECORD_BYTES // 2), data)
        print(" ".join(["exam=%d probe=%d" % (r[0], r[1])] + ["%d=%d" % (w, r[w]) for w in words]))


if __name__ == "__main__":
    main()
