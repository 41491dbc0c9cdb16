#!/usr/bin/python3
"""Reads an engine pod configuration with Python's struct module.

Prints the total size, the count, one line a directory entry ("item ID at
OFFSET size SIZE records N" with N the size over the item's record size)
and, for an imaging-quality item 0, the float at offset 8 of its first
record. Exit 1 when the directory or an item runs past the end.
"""
import struct
import sys

RECORD = {0: 120, 1: 120, 2: 120, 3: 32, 4: 120, 5: 468, 6: 468, 7: 468, 8: 248, 9: 248, 10: 248}


def main(path):
    data = open(path, "rb").read()
    print(f"bytes {len(data)}")
    (count,) = struct.unpack_from("<i", data, 0)
    print(f"count {count}")
    if 4 + 12 * count > len(data):
        print("directory runs past the end")
        return 1
    for e in range(count):
        item, offset, size = struct.unpack_from("<iii", data, 4 + 12 * e)
        if offset < 0 or offset + size > len(data):
            print(f"item {item} runs past the end")
            return 1
        print(f"item {item} at {offset} size {size} records {size // RECORD.get(item, size)}")
        if item == 0:
            (q,) = struct.unpack_from("<f", data, offset + 8)
            print(f"item 0 quality {q:.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
