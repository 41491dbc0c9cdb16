#!/usr/bin/env python3
"""Writes the program's language files from their tables.

A language file is the language table as the program loads it: for each
pair the key, a zero byte, the text and a zero byte, in the code page of the
language (English: ASCII). The tables live beside this script, one
"key<TAB>text" pair a line ("#" at the start of a line and empty lines are
comments).

    python3 tools/language_files/make_language_files.py OUTPUT-FOLDER
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TABLES = {"english.txt": "ustrlib_english.nls"}


def read_table(path):
    pairs = []
    seen = set()
    with open(path, encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("# ") or line == "#":
                continue
            key, tab, text = line.partition("\t")
            if not tab or not key or "\t" in text or key in seen:
                raise SystemExit("%s:%d: not a \"key<TAB>text\" pair of a new key" % (path, number))
            seen.add(key)
            pairs.append((key, text))
    return pairs


def encode(pairs):
    return b"".join(k.encode("ascii") + b"\0" + t.encode("ascii") + b"\0" for k, t in pairs)


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for table, name in TABLES.items():
        data = encode(read_table(os.path.join(HERE, table)))
        path = os.path.join(out, name)
        # Beside the target first, so that a reader never sees half a file.
        with open(path + ".tmp", "wb") as f:
            f.write(data)
        os.replace(path + ".tmp", path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
