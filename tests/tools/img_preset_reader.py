#!/usr/bin/env python3
"""Reads an image preset file ("ImgPreset.PSD") from its bytes alone: the
preset frame and record tree (psd_records), then every image preset record
(tag 0x00803301, 3404 bytes: signed 16-bit little-endian words, word n at
byte 2n; word 0 the exam mode, word 1 the probe) anywhere in the tree.

  img_preset_reader.py FILE WORD...

prints one line per record: "exam=<w0> probe=<w1> <word>=<value> ...".

  img_preset_reader.py --set FILE TAG...

reads the record set instead (group 0x00808007): a line "exam <tag>=<value>
..." for the exam mode's fields (group 0x00808002), then one line per probe
group (0x00808004, in file order) "probe=<id> <tag>=<value> ...", each tag
given and printed as hex digits, each value the field's bytes as a signed
little-endian integer ("-" for a tag the group lacks).
Exit status 1 with a message when the bytes break a rule of the layout.
"""
import struct
import sys

from psd_header import fail, open_block
from psd_records import tree

RECORD_TAG, RECORD_BYTES = "00803301", 3404


def signed(data):
    return int.from_bytes(data, "little", signed=True)


def record_set(path, tags):
    buf, tag = open_block(path)
    leaves = []
    if tree(buf, 68, ["%08X" % tag], tag, leaves) != len(buf):
        fail("bytes after the block")
    exam, probes = {}, []
    for leaf in leaves:
        where, value = leaf.split(" ")
        parts = where.split("/")
        data = bytes.fromhex(value)
        if len(parts) == 4 and parts[1:3] == ["00808007", "00808002"]:
            exam[parts[3]] = signed(data)
        elif len(parts) == 5 and parts[1:4] == ["00808007", "00808003", "00808004"]:
            if parts[4] == "00808005":
                if len(data) != 4:
                    fail("probe id of %d bytes" % len(data))
                probes.append({"id": signed(data)})
            elif not probes:
                fail("a probe field before its probe id")
            else:
                probes[-1][parts[4]] = signed(data)
    want = ["%08X" % int(t, 16) for t in tags]
    show = lambda d: ["%s=%s" % (t[2:], d.get(t, "-")) for t in want]
    print(" ".join(["exam"] + show(exam)))
    for p in probes:
        print(" ".join(["probe=%d" % p["id"]] + show(p)))


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "--set":
        record_set(sys.argv[2], sys.argv[3:])
        return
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
