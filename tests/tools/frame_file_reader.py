#!/usr/bin/env python3
"""An independent reader of the engine's merged frame file, written from its
byte layout alone, used by the tests to check what the saver wrote.

  frame_file_reader.py FOLDER
      reads FOLDER/TmpImage.bin and FOLDER/PageNum.txt (lines ending in LF
      or CRLF) and prints one line per section:
        "<key><area> frames=<n> volumes=<v> params=<bytes>"
      then one line per frame: "  <index> <size> <sum of its bytes>"
      and per volume: "  volume <frame count> <first frame>"
Exit status 1 with a message on stderr when the bytes break the format or
the two files disagree.
"""
import os
import struct
import sys

TABLE_AT, TABLE_BYTES, HEADER_BYTES, RESERVE = 1024, 3464, 96, 8192
# Sections in file order: (group, key).
ORDER = [(0, "BC"), (1, "ECG"), (2, "BMCM"), (5, "AM"), (3, "PW"), (4, "CW"), (6, "4D")]


def fail(msg):
    sys.stderr.write("format error: %s\n" % msg)
    sys.exit(1)


def inside(offset, length, size):
    return 0 <= offset and 0 <= length and offset + length <= size


def read_pagenum(path):
    counts = {}
    with open(path, "rb") as f:
        text = f.read()
    for raw in text.split(b"\n"):
        if raw.endswith(b"\r"):
            raw = raw[:-1]
        if not raw:
            continue
        key, sep, value = raw.decode("ascii").partition("=")
        if not sep or not value.isdigit():
            fail("bad PageNum line %r" % raw)
        counts[key] = int(value)
    return counts


def main(argv):
    if len(argv) != 2:
        fail("usage: frame_file_reader.py FOLDER")
    folder = argv[1]
    with open(os.path.join(folder, "TmpImage.bin"), "rb") as f:
        data = f.read()
    size = len(data)
    if size < RESERVE:
        fail("shorter than its reserve")
    if any(data[:TABLE_AT]) or any(data[TABLE_AT + TABLE_BYTES:RESERVE]):
        fail("reserved bytes not zero")
    table = data[TABLE_AT:TABLE_AT + TABLE_BYTES]
    pages = read_pagenum(os.path.join(folder, "PageNum.txt"))
    seen = {}
    out = []
    for group, key in ORDER:
        for area in range(4):
            h = table[(group * 4 + area) * HEADER_BYTES:(group * 4 + area + 1) * HEADER_BYTES]
            (frames, volumes, data_bytes, data_at, page_at, volume_at, param_at, page_bytes, volume_bytes,
             param_bytes, frame_size) = struct.unpack_from("<iiqqqqqiiii", h, 0)
            if frames == 0 and volumes == 0:
                continue
            if frames < 0 or volumes < 0 or data_at < RESERVE or not inside(data_at, data_bytes, size):
                fail("%s%d: frame data outside the file" % (key, area))
            if page_bytes != frames * 32 or not inside(page_at, page_bytes, size):
                fail("%s%d: page table outside the file" % (key, area))
            if volumes and (volume_bytes != volumes * 32 or not inside(volume_at, volume_bytes, size)):
                fail("%s%d: volume table outside the file" % (key, area))
            if not inside(param_at, param_bytes, size):
                fail("%s%d: parameter block outside the file" % (key, area))
            out.append("%s%d frames=%d volumes=%d params=%d" % (key, area, frames, volumes, param_bytes))
            for i in range(frames):
                number, fsize, offset = struct.unpack_from("<iiq", data, page_at + 32 * i)
                if number != i or fsize != frame_size or not inside(offset, fsize, data_bytes):
                    fail("%s%d: page %d does not fit its section" % (key, area, i))
                frame = data[data_at + offset:data_at + offset + fsize]
                out.append("  %d %d %d" % (i, fsize, sum(frame)))
            for j in range(volumes):
                count, first = struct.unpack_from("<ii", data, volume_at + 32 * j)
                out.append("  volume %d %d" % (count, first))
            if group != 6:
                seen["%s%d" % (key, area)] = frames
            elif frames and volumes:
                seen["%s%d" % (key, area)] = volumes
    if seen != pages:
        fail("PageNum.txt %r does not match the sections %r" % (pages, seen))
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
