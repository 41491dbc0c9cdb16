#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_iso_volume into fuzz/corpus/iso_volume/ (or the folder given):
small ISO 9660 images made by genisoimage (plain names, Joliet, nested folders), and one cut
short. Needs genisoimage (scripts/packages.txt)."""
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "fuzz", "corpus", "iso_volume")
os.makedirs(out, exist_ok=True)

with tempfile.TemporaryDirectory() as tmp:
    tree = os.path.join(tmp, "tree")
    os.makedirs(os.path.join(tree, "A", "B"))
    with open(os.path.join(tree, "A", "B.TXT"), "w") as f:
        f.write("seed")
    with open(os.path.join(tree, "A", "B", "deep file.txt"), "w") as f:
        f.write("x" * 3000)
    for name, flags in (("plain.iso", []), ("joliet.iso", ["-J"])):
        target = os.path.join(out, name)
        subprocess.run(["genisoimage", "-quiet", "-V", "SEED"] + flags + ["-o", target, tree], check=True)
        # The writer's trailing padding holds nothing the reader looks at.
        with open(target, "rb") as f:
            data = f.read()
        with open(target, "wb") as f:
            f.write(data[: 40 * 2048])
    with open(os.path.join(out, "joliet.iso"), "rb") as f:
        data = f.read()
    with open(os.path.join(out, "cut.iso"), "wb") as f:
        f.write(data[: 18 * 2048])
