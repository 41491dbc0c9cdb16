#!/usr/bin/env python3
"""Checks a flash dump against an FPGA image as the flasher must leave it:
each byte's bits reversed (bit 0 to bit 7) unless --plain, the image cut to
--limit bytes, and every byte after it in the dump erased (0xFF).

  fpga_flash_reference.py IMAGE DUMP [--plain] [--limit N]
Exit 0 when the dump matches, 1 with the first differing offset otherwise.
"""
import argparse
import sys


def reverse(b):
    return int("{:08b}".format(b)[::-1], 2)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("image")
    p.add_argument("dump")
    p.add_argument("--plain", action="store_true")
    p.add_argument("--limit", type=lambda s: int(s, 0), default=None)
    a = p.parse_args()
    image = open(a.image, "rb").read()
    if a.limit is not None:
        image = image[:a.limit]
    if not a.plain:
        table = bytes(reverse(b) for b in range(256))
        image = image.translate(table)
    dump = open(a.dump, "rb").read()
    expected = image + b"\xff" * (len(dump) - len(image))
    if dump == expected:
        return 0
    at = next(i for i in range(min(len(dump), len(expected))) if dump[i] != expected[i]) if len(dump) == len(expected) else -1
    print("differs at %d" % at)
    return 1


if __name__ == "__main__":
    sys.exit(main())
