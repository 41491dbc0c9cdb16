#!/usr/bin/python3
"""Reads the board-image stream the scanner hands a service PC.

Usage: board_image_stream.py <stream file> [<block id>:<byte offset> ...]

Checks the frame ("2222", the length of what follows it, the count, the
items {id, offset, size} and the blocks back to back, nothing after them)
and prints one line per block, "<id> <size>", then for each asked place
the little-endian word there, "<id>:<offset> = 0x<word>", and the first
line of the parameter text (block 16).
"""
import struct
import sys


def main():
    data = open(sys.argv[1], "rb").read()
    magic, length, count = struct.unpack_from("<4sII", data, 0)
    if magic != b"2222":
        sys.exit(f"magic {magic!r}")
    if length + 8 != len(data):
        sys.exit(f"length {length}, {len(data)} bytes")
    head = 12 + 12 * count
    blocks, expected = {}, 0
    for k in range(count):
        block_id, offset, size = struct.unpack_from("<III", data, 12 + 12 * k)
        if offset != expected or size == 0:
            sys.exit(f"block {block_id} at {offset} of {size} bytes")
        blocks[block_id] = data[head + offset:head + offset + size]
        expected += size
        print(block_id, size)
    if head + expected != len(data):
        sys.exit("bytes after the last block")
    for place in sys.argv[2:]:
        block_id, offset = (int(x, 0) for x in place.split(":"))
        (word,) = struct.unpack_from("<I", blocks[block_id], offset)
        print(f"{block_id}:{offset} = 0x{word:08x}")
    if 16 in blocks:
        print(blocks[16].split(b"\n")[0].decode("latin-1").rstrip("\r"))


main()
