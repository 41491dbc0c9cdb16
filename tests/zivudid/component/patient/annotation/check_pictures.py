#!/usr/bin/env python3
"""The body-mark pictograms as another reader sees them: every one of the 18
names and its small copy opens in PIL as a 1-bit picture of the right size
with something drawn on it, and the dog and cat side views differ."""
import os
import sys

from PIL import Image

NAMES = ["%s_%d" % (a, v) for a in ("BOVINE", "CAT", "DOG", "EQUINE", "OTHER", "OVINE") for v in (1, 2, 3)]


def main(folder):
    bits = {}
    for name in NAMES:
        for suffix, size in (("", (56, 70)), ("_Small", (28, 35))):
            path = os.path.join(folder, name + suffix + ".bmp")
            im = Image.open(path)
            if im.mode != "1" or im.size != size:
                print("%s: mode %s size %s" % (path, im.mode, im.size))
                return 1
            on = sum(1 for p in im.getdata() if p)
            if not 50 <= on <= im.size[0] * im.size[1] // 2:
                print("%s: %d pixels set" % (path, on))
                return 1
            bits[name + suffix] = bytes(im.tobytes())
    if bits["DOG_1"] == bits["CAT_1"] or len(set(bits.values())) != len(bits):
        print("two pictograms are the same")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
