#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_ob_tables into fuzz/corpus/ob_tables/ (or
the folder given): blocks of the OB table store (little-endian tag and length
words) with custom GA and FG tables, their check values and OB formulas, and
damaged ones the reader must survive: a wrong check value, too many rows, a
row record shorter than its header claims, a name without its terminator, a
table count that claims fewer tables than the list holds, a cut file and a
record longer than the file."""
import math
import os
import struct
import sys

here = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "fuzz", "corpus", "ob_tables")
os.makedirs(here, exist_ok=True)

GROUP = 0xFFFFFFFF


def rec(tag, data):
    return struct.pack("<II", tag, len(data)) + data


def group(tag, body):
    return struct.pack("<II", tag, GROUP) + body + struct.pack("<II", tag, 0)


def word(tag, v):
    return rec(tag, struct.pack("<i", v))


def block(body):
    # "1H" is the stored key name of "OB_GA_FG_TABLE_SVR".
    head = rec(0x4000, b"1H".ljust(20, b"\0")) + rec(0x4001, struct.pack("<I", 1))
    return struct.pack("<II", 2051, GROUP) + head + body + struct.pack("<II", 2051, 0)


def wrap(v):
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v >= 1 << 31 else v


def header(lo, hi, unit, sd, rows, table, item, age=21000, second=21000):
    return struct.pack("<ffiiiiiii", lo, hi, unit, sd, rows, table, item, age, second)


def trunc(v):
    """Truncation toward zero; a value no 32-bit integer holds counts as 0."""
    v = struct.unpack("<f", struct.pack("<f", v))[0]
    return int(v) if math.isfinite(v) and -2147483648.0 <= v < 2147483648.0 else 0


def part_sum(lo, hi, unit, sd, rows, table, item):
    return trunc(lo) + trunc(hi) + unit + sd + rows + table + item


def table(item, table_id, name, ga=None, fg=None, check=None, name_bytes=None, extra=b""):
    """ga: list of (value, low, days, high); fg: list of (days, low, mean, high)."""
    body = b""
    total = item + table_id + len(name)
    parts = b""
    if ga:
        parts += rec(0x01012008, header(0.5, 9.5, 3001, 1, len(ga), table_id, item))
        parts += rec(0x0101200A, b"".join(struct.pack("<fhhhxx", *r) for r in ga))
        total += part_sum(0.5, 9.5, 3001, 1, len(ga), table_id, item) + sum(trunc(r[0]) + r[2] for r in ga)
    if fg:
        parts += rec(0x01012009, header(10, 60, 3001, 1, len(fg), table_id, item, 21000, 3001))
        parts += rec(0x0101200B, b"".join(struct.pack("<hxxfff", *r) for r in fg))
        total += part_sum(10, 60, 3001, 1, len(fg), table_id, item) + sum(trunc(r[2]) + r[0] for r in fg)
    c = wrap(total) if check is None else check
    raw = name_bytes if name_bytes is not None else name.encode("ascii").ljust(20, b"\0")
    body = word(0x0101200F, c) + word(0x01012006, item) + word(0x0101200F, c) + word(0x01012007, table_id)
    body += rec(0x01012004, raw) + parts + extra
    return group(0x0101200E, body)


def formula(kind, item, fid, name, text):
    b = struct.pack("<iii", kind, item, fid) + name.encode("ascii").ljust(24, b"\0") + struct.pack("<iii", 0, 0, 0)
    expr = struct.pack("<iiiii", 1, item, 0, 3001, 0) + text.encode("ascii").ljust(200, b"\0")
    b += expr + bytes(220) + bytes(220) + bytes([1, 1, 0, 0])
    assert len(b) == 712
    return rec(0x01012013, b)


def tables(count, *groups):
    return group(0x01012001, word(0x01012003, count)) + (group(0x01012002, b"".join(groups)) if groups else b"")


def formulas(*records):
    return group(0x01012010, word(0x01012011, len(records))) + (group(0x01012012, b"".join(records)) if records else b"")


hd = table(108947, 20001, "HD Site", ga=[(1.0, 2, 35, 3), (2.0, 2, 50, 3), (3.0, 3, 65, 4)])
both = table(108937, 20002, "CRL Both", ga=[(1.5, 1, 30, 1)], fg=[(30, 1.2, 1.5, 1.8), (40, 2.0, 2.4, 2.8)])
seeds = {
    "two_tables": block(tables(2, hd, both) + formulas(formula(1, 108947, 10374, "HD Site", "15*M+20"))),
    "empty": block(tables(0) + formulas()),
    "wrong_check": block(tables(1, table(108947, 20003, "Bad", ga=[(1.0, 0, 30, 0)], check=12345))),
    "too_many_rows": block(tables(1, group(0x0101200E, word(0x0101200F, 0) + word(0x01012007, 20004) +
                                            rec(0x01012008, header(0, 1, 3001, 0, 500, 20004, 1)) +
                                            rec(0x0101200A, bytes(12 * 500))))),
    "short_rows": block(tables(1, group(0x0101200E, word(0x0101200F, 0) + word(0x01012007, 20005) +
                                         rec(0x01012008, header(0, 1, 3001, 0, 3, 20005, 1)) +
                                         rec(0x0101200A, bytes(12 * 2))))),
    "unterminated_name": block(tables(1, table(108947, 20006, "A" * 19, ga=[(1.0, 0, 30, 0)],
                                               name_bytes=b"A" * 20))),
    "count_too_low": block(tables(1, hd, both)),
    "odd_lengths": block(tables(1, table(108947, 20007, "Odd", ga=[(2.0, 0, 50, 0)],
                                         extra=rec(0x01012006, b"\1\2") + rec(0x77, b"xyz"))) +
                         group(0x01012012, rec(0x01012013, bytes(100)))),
    "cut": block(tables(2, hd, both))[:150],
    "overlong": block(tables(1, hd))[:60] + struct.pack("<II", 0x0101200A, 0x7FFFFFF0),
    "nan_values": block(tables(1, table(108947, 20008, "NaN", ga=[(float("nan"), 0, 30, 0), (1e30, 0, 31, 0)]))),
}
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
