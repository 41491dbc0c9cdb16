#!/usr/bin/env python3
"""Reads the acquisition records that a saved frame file carries beside its
sections, from the byte layout alone.

  cine_para_reader.py PATH AREA
      finds the parameter block of section BC<AREA> in PATH (an own cine
      file, whose section table stands at 1024 too, or a folder holding the
      engine's TmpImage.bin) and prints "bytes=<n> version=<v> probe=<id> depth=<d> freq=<i>
      reserved=<zero|nonzero> one=<value at 316>"
  cine_para_reader.py PATH AREA M|PW|CW
      the record of that time-line section instead, printed as
      "bytes=<n> probe=<name>/<id> <field>=<value> ... unused=<zero|nonzero>"
      with the fields of its kind below (reals with four decimals).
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


# The time-line records: section group, length, the fields printed (name,
# offset, struct format) and where the fields end (all bytes after are 0).
TIME_LINE = {
    "M": (2, 308, [("depth", 32, "i"), ("depthcm", 36, "f"), ("freqhz", 44, "f"), ("freq", 48, "8s"),
                   ("gain", 56, "i"), ("dynamic", 60, "i"), ("sweep", 68, "i"), ("gray", 160, "i")], 176),
    "PW": (3, 196, [("prf", 36, "i"), ("freqhz", 44, "f"), ("freq", 48, "8s"), ("sweep", 56, "i"), ("wf", 60, "i"),
                    ("gatepos", 72, "f"), ("gatesize", 76, "f"), ("scale", 116, "i"), ("baseline", 132, "i"),
                    ("angle", 136, "i"), ("vlow", 140, "f"), ("vhigh", 144, "f"), ("gain", 148, "i")], 168),
    "CW": (4, 144, [("prf", 32, "i"), ("freqhz", 40, "f"), ("freq", 44, "8s"), ("sweep", 52, "i"), ("gatepos", 68, "f"),
                    ("scale", 72, "i"), ("baseline", 80, "i"), ("angle", 84, "i"), ("vlow", 88, "f"),
                    ("vhigh", 92, "f"), ("gain", 96, "i")], 112),
}


def section_block(data, index, name):
    h = data[TABLE_AT + index * HEADER_BYTES:TABLE_AT + (index + 1) * HEADER_BYTES]
    if len(h) != HEADER_BYTES:
        fail("no section header")
    frames, _, _, _, _, _, param_at, _, _, param_bytes, _ = struct.unpack_from("<iiqqqqqiiii", h, 0)
    if frames <= 0 or param_bytes <= 0 or param_at < 0 or param_at + param_bytes > len(data):
        fail("no parameter block for %s" % name)
    return data[param_at:param_at + param_bytes]


def time_line(data, area, kind):
    group, length, fields, end = TIME_LINE[kind]
    block = section_block(data, group * 4 + area, "%s%d" % (kind, area))
    if len(block) != length:
        fail("record of %d bytes" % len(block))
    name = block[0:17].split(b"\0", 1)[0].decode("latin-1")
    probe, = struct.unpack_from("<i", block, 20)
    out = ["bytes=%d" % len(block), "probe=%s/%d" % (name, probe)]
    for field, at, fmt in fields:
        value, = struct.unpack_from("<" + fmt, block, at)
        if fmt == "f":
            value = "%.4f" % value
        elif fmt.endswith("s"):
            # A text ends at its first 0; its spaces are kept as '_'.
            value = value.split(b"\0", 1)[0].decode("latin-1").replace(" ", "_")
        out.append("%s=%s" % (field, value))
    out.append("unused=%s" % ("zero" if not any(block[end:]) and block[17:20] == b"\0\0\0" else "nonzero"))
    print(" ".join(out))
    return 0


def main(argv):
    if len(argv) not in (3, 4) or (len(argv) == 4 and argv[3] not in TIME_LINE):
        fail("usage: cine_para_reader.py PATH AREA [M|PW|CW]")
    path = os.path.join(argv[1], "TmpImage.bin") if os.path.isdir(argv[1]) else argv[1]
    with open(path, "rb") as f:
        data = f.read()
    area = int(argv[2])
    if not 0 <= area < 4:
        fail("area %d" % area)
    if len(argv) == 4:
        return time_line(data, area, argv[3])
    block = section_block(data, area, "BC%d" % area)
    if len(block) < 380:
        fail("record of %d bytes" % len(block))
    version, probe, depth = struct.unpack_from("<iii", block, 0)
    freq, = struct.unpack_from("<i", block, 288)
    one, = struct.unpack_from("<i", block, 316)
    reserved = "zero" if all(block[i] == 0 for i in RESERVED) else "nonzero"
    print("bytes=%d version=%d probe=%d depth=%d freq=%d reserved=%s one=%d"
          % (len(block), version, probe, depth, freq, reserved, one))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
