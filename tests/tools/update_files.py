#!/usr/bin/env python3
"""Update files made with struct, field by field, as an independent writer of
the format: tagged elements (tag and length as big-endian 32-bit words, then
the value; length 0xFFFFFFFF opens a group that the same tag with length 0
closes). Tag 1 type code, 4 version, 5 destination, 6 payload byte sum,
7 payload; a packed update file's tag 7 is a group of name (0xE0000000),
byte sum (0xE0000001) and content (0xE0000002) elements.

  update_files.py cases OUTDIR      writes the checker cases and OUTDIR/cases.tsv
                                    (file name, checker, expected result)
  update_files.py pack SRC CODE OUT packs the folder SRC (files and empty
                                    folders, '\\' between levels) as CODE
"""
import os
import struct
import sys

NAME, SUM, CONTENT = 0xE0000000, 0xE0000001, 0xE0000002


def element(tag, value):
    return struct.pack(">II", tag, len(value)) + value


def group(tag, body):
    return struct.pack(">II", tag, 0xFFFFFFFF) + body + struct.pack(">II", tag, 0)


def byte_sum(data):
    return sum(data) & 0xFFFFFFFF


def update_file(code=b"KUG", version=b"1.0", payload=b"P" * 32, checksum=None, extra=b""):
    out = b""
    if code is not None:
        out += element(1, code)
    out += element(4, version)
    if checksum is None:
        checksum = byte_sum(payload)
    out += element(6, struct.pack(">I", checksum)) + extra
    return out + element(7, payload)


def packed(code, files, version=b"2.0", extra=b""):
    body = b""
    for name, content in files:
        body += element(NAME, name) + element(SUM, struct.pack(">I", byte_sum(content))) + element(CONTENT, content)
    return element(1, code) + element(4, version) + extra + group(7, body)


def driver(files, version=b"1.0"):
    """A driver package: one group per packed file, 0xF0000000 upward."""
    body = b"".join(group(0xF0000000 + i, element(NAME, name) + element(CONTENT, content))
                    for i, (name, content) in enumerate(files))
    return element(1, b"DRD") + element(4, version) + group(7, body)


def lists(*pairs):
    return b"".join(element(cid, b"".join(t + b"\0" for t in texts)) for cid, texts in pairs)


def cases(out):
    os.makedirs(out, exist_ok=True)
    rows = []

    def write(name, data, *expect):
        if data is not None:
            with open(os.path.join(out, name), "wb") as f:
                f.write(data)
        for checker, code in expect:
            rows.append((name, checker, code))

    good = update_file()
    write("ok.KUG", good, ("buffer", 0), ("compat", 0), ("ecg", 56), ("ecg-on", 0))
    write("missing.KUG", None, ("buffer", 7), ("compat", 7), ("packed", 7), ("ecg", 56), ("ecg-on", 7))
    write("notype.KUG", update_file(code=None), ("buffer", 8), ("compat", 8))
    write("longtype.KUG", update_file(code=b"KUGKUGKUGK"), ("buffer", 8), ("compat", 8))
    write("nine.KUG", update_file(code=b"KUGKUGKUG"), ("buffer", 8), ("compat", 9))
    write("other.KUG", update_file(code=b"F4D"), ("buffer", 8), ("compat", 9), ("packed", 9))
    write("nodot", update_file(code=b"XYZ"), ("buffer", 0))
    write("badsum.KUG", update_file(checksum=byte_sum(b"P" * 32) + 1), ("buffer", 11), ("compat", 0), ("ecg-on", 11))
    write("nosum.KUG", update_file(checksum=0, payload=b"damaged payload!"), ("buffer", 0))
    write("shortpayload.KUG", update_file(payload=b"tiny"), ("buffer", 11))
    # 0xFF bytes past 2**32: the sum wraps.
    big = b"\xff" * (2**32 // 255 + 100)
    write("wraps.KUG", update_file(payload=big), ("buffer", 0))
    # Installed: 0xF022 "1.2", 0xF054 "4D-7", 0xF01F "" (the test sets them).
    write("bothfail.KUG", update_file(extra=lists((0xF054, [b"4D-6"]), (0xF022, [b"1.2.0"]))),
          ("buffer", 0xF022), ("compat", 0xF022))
    write("onefails.KUG", update_file(extra=lists((0xF022, [b"1.1", b"1.2"]), (0xF054, [b"4D-6"]))), ("buffer", 0xF054))
    write("emptytext.KUG", update_file(extra=lists((0xF01F, [b"1.0", b"", b"2.0"]), (0xF022, [b"1.2"]))), ("buffer", 0))
    write("ignored.KUG", update_file(extra=element(0xF054, b"") + element(0xF999, b"nothing\0")), ("buffer", 0))
    write("cut.KUG", good[:-3], ("buffer", 12), ("compat", 12))
    write("partialhead.KUG", good + b"\xff\xff\xff\xff", ("buffer", 12))

    files = [(b"a.txt", b"alpha"), (b"sub\\deep\\b.bin", bytes(range(256)) * 20), (b"empty.bin", b"")]
    write("ok.IMD", packed(b"IMD", files), ("packed", 0))
    write("other.IMD", packed(b"GPD", files), ("packed", 9))
    write("climb.IMD", packed(b"IMD", files + [(b"..\\x.txt", b"x")]), ("packed", 41))
    write("absolute.IMD", packed(b"IMD", [(b"\\x.txt", b"x")] + files), ("packed", 41))
    write("drive.IMD", packed(b"IMD", [(b"C:x.txt", b"x")] + files), ("packed", 41))
    write("incompatible.IMD", packed(b"IMD", files, extra=lists((0xF022, [b"9.9"]))), ("packed", 0xF022))
    bad = packed(b"IMD", files).replace(struct.pack(">I", byte_sum(b"alpha")), struct.pack(">I", 7), 1)
    write("badsum.IMD", bad, ("packed", 11))
    # A folder where the next entry wants a file: it cannot be opened.
    write("dirclash.IMD", packed(b"IMD", [(b"a\\", b""), (b"a", b"x")]), ("packed", 4))
    write("cut.IMD", packed(b"IMD", files)[:-20], ("packed", 12))
    with open(os.path.join(out, "cases.tsv"), "w") as f:
        for name, checker, code in rows:
            f.write("%s\t%s\t%d\n" % (name, checker, code))


def pack(src, code, out):
    files = []
    for folder, dirs, names in os.walk(src):
        dirs.sort()
        rel = os.path.relpath(folder, src)
        prefix = "" if rel == "." else rel.replace(os.sep, "\\") + "\\"
        if prefix and not names and not dirs:
            files.append((prefix.encode(), b""))
        for n in sorted(names):
            with open(os.path.join(folder, n), "rb") as f:
                files.append(((prefix + n).encode(), f.read()))
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "wb") as f:
        f.write(packed(code.encode(), files))


if __name__ == "__main__":
    if sys.argv[1] == "cases":
        cases(sys.argv[2])
    else:
        pack(sys.argv[2], sys.argv[3], sys.argv[4])
