#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_report_layout into fuzz/corpus/report_layout/ (or the folder given)."""
import os
import sys

here = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "fuzz", "corpus", "report_layout")
os.makedirs(here, exist_ok=True)


def report(language, width, lines, table_every, texts):
    return bytes([language, width, lines, table_every]) + b"\0".join(texts)


seeds = {
    # Words that wrap, a tab, a line feed and symbols.
    "words": report(0, 40, 3, 3, [b"Patient name: Rex\tSpecies: canine", b"Weight 31.5 kg\x0c\nHeight",
                                  b"a{b}c\\d", b"@PageNum1@", b"footer"]),
    # Chinese word breaks with two-byte runs beside Latin ones.
    "chinese": report(1, 10, 2, 2, [b"AB\xd6\xd0\xce\xc4\xd6\xd0\xce\xc4CD", b"\xd6\xd0" * 20, b"x y z"]),
    # Stray high bytes that no trail byte follows, beside a pair whose trail
    # is below 0x80.
    "stray": report(1, 2, 2, 2, [b"\xd0\xce\xc4\xd6\xd0\xff\xff\xfc|\xce\xc4CD", b"ABC\xd6\xd0DEF" * 3]),
    # A two-byte character whose trail byte is a word delimiter, in an English
    # word (the fuzzer found it split there).
    "trail_delimiter": report(0, 40, 3, 3, [b"A\xd6_"]),
    # A word wider than any line, cut at a one-line limit.
    "long": report(0, 1, 1, 4, [b"A" * 300, b"B" * 40 + b" " + b"C" * 40, b"\t\t\t"]),
}
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
