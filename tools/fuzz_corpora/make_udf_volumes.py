#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_udf_volume into fuzz/corpus/udf_volume/ (or the folder given):
UDF volumes laid by mkudffs (plain, sparable, DVD-RAM and write-once layouts, revisions 1.50 and 2.01, 2048-byte blocks), each
stored as its non-zero 2048-byte blocks, a record of a little-endian 32-bit block number followed by
the block, the form the fuzz target lays back onto an empty disc. One seed is cut short.
Needs mkudffs (udftools, scripts/packages.txt)."""
import os
import struct
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "fuzz", "corpus", "udf_volume")
os.makedirs(out, exist_ok=True)
BLOCK = 2048


def records(image):
    data = open(image, "rb").read()
    parts = []
    for n in range(len(data) // BLOCK):
        block = data[n * BLOCK:(n + 1) * BLOCK]
        if any(block):
            parts.append(struct.pack("<I", n) + block)
    return b"".join(parts)


with tempfile.TemporaryDirectory() as tmp:
    for media in ("hd", "dvdrw", "dvdram", "cdr"):
        for rev in ("0x0150", "0x0201"):
            image = os.path.join(tmp, "disc.img")
            with open(image, "wb") as f:
                f.truncate(8 << 20)
            subprocess.run(["mkudffs", "--media-type=" + media, "--blocksize=2048", "--udfrev=" + rev,
                            "--label=SEED", image], check=True, stdout=subprocess.DEVNULL)
            seed = records(image)
            with open(os.path.join(out, "%s-%s.udf" % (media, rev[2:])), "wb") as f:
                f.write(seed)
            if media == "hd" and rev == "0x0150":
                with open(os.path.join(out, "cut.udf"), "wb") as f:
                    f.write(seed[: 6 * (BLOCK + 4)])
