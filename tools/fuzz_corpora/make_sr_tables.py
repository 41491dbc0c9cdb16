#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_sr_tables into fuzz/corpus/sr_tables/ (or the folder given): the
shipped structured-report tables (identifiers, context groups, OB templates, measurement map) joined
by 0xFF bytes, and variants with a self-including template, a context-group cycle and LF line ends."""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
tables = os.path.join(here, "..", "..", "data", "root", "C", "Corbanite", "app", "DCM")
out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "fuzz", "corpus", "sr_tables")
os.makedirs(out, exist_ok=True)


def read(name):
    with open(os.path.join(tables, name), "rb") as f:
        return f.read()


parts = [read(n) for n in ("SRPropertyTable.txt", "CIDs.txt", "OB_TIDs.txt", "MeasIDMap.txt")]
seeds = {
    "shipped": parts,
    "lf_only": [p.replace(b"\r\n", b"\n") for p in parts],
    "self_include": [parts[0], parts[1], parts[2] + b"//5001\r\n9\t>\tCONTAINS\tINCLUDE\t5001\r\n", parts[3]],
    "group_cycle": [parts[0], b"//1\r\n2\r\nS\tc\tm\r\n//2\r\n1\r\n", parts[2].replace(b"125005,DCM,Biometry Group", b"1"),
                    parts[3]],
}
for name, p in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(b"\xff".join(p))
