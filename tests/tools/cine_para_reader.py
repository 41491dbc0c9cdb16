#!/usr/bin/env python3
"""Reads the B/C acquisition record that a saved frame file carries beside
its B/colour section, from the byte layout alone.

  cine_para_reader.py PATH AREA
      finds the parameter block of section BC<AREA> in PATH (an own cine
      file, whose section table stands at 1024 too, or a folder holding the
      engine's TmpImage.bin) and prints "bytes=<n> version=<v> probe=<id> depth=<d> freq=<i>
      reserved=<zero|nonzero> one=<value at 316>"
Exit status 1 with a message on stderr when the block is missing or does
not fit the file.
"""
import os
import struct
import sys

TABLE_AT, HEADER_BYTES = 1024, 96
# Bytes of the record that no field uses: after each one-byte flag.
RESERVED = [125, 126, 127, 141, 142, 143, 201, 202, 203, 237, 238, 239, 273, 274, 275, 357, 358, 359]


def fail(msg):
    sys.stderr.write("format error: %s\n" % msg)
    sys.exit(1)


def main(argv):
    if len(argv) != 3:
        fail("usage: cine_para_reader.py PATH AREA")
    path = os.path.join(argv[1], "TmpImage.bin") if os.path.isdir(argv[1]) else argv[1]
    with open(path, "rb") as f:
        data = f.read()
    area = int(argv[2])
    h = data[TABLE_AT + area * HEADER_BYTES:TABLE_AT + (area + 1) * HEADER_BYTES]
    if len(h) != HEADER_BYTES:
        fail("no section header")
    frames, _, _, _, _, _, param_at, _, _, param_bytes, _ = struct.unpack_from("<iiqqqqqiiii", h, 0)
    if frames <= 0 or param_bytes <= 0 or param_at < 0 or param_at + param_bytes > len(data):
        fail("no parameter block for BC%d" % area)
    block = data[param_at:param_at + param_bytes]
    if len(block) < 380:
        fail("record of %d bytes" % len(block))
    version, probe, depth = struct.unpack_from("<iii", block, 0)
    freq, = struct.unpack_from("<i", block, 288)
    one, = struct.unpack_from("<i", block, 316)
    reserved = "zero" if all(block[i] == 0 for i in RESERVED) else "nonzero"
    print("bytes=%d version=%d probe=%d depth=%d freq=%d reserved=%s one=%d"
          % (param_bytes, version, probe, depth, freq, reserved, one))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
