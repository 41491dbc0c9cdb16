#!/usr/bin/env python3
"""Runs meas_catalogue over every key of the shipped catalogue table and checks
what it loaded against the table as read here: the record counts, each key's
definition (id, kind, name; an operation's method; an item's unit), the pool's
counts, and that the only keys the pool lacks are calculation rows that enter
it as an obstetric author's choice.

    meas_catalogue_check.py <meas_catalogue> <catalogue.tsv>
"""
import re
import subprocess
import sys
from collections import defaultdict

KIND_BITS = {"item": 2, "op": 2, "calcitem": 4, "calcop": 4, "study": 8}


def read_table(path):
    rows = defaultdict(list)
    with open(path, encoding="latin-1") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            rows[fields[0]].append((number, fields))
    return rows


def main(tool, table_path):
    rows = read_table(table_path)
    by_key = defaultdict(list)
    for kind in ("item", "op", "calcitem", "calcop", "study", "rptstudy"):
        for number, f in rows[kind]:
            by_key[f[3]].append((kind, number, f))
    keys = sorted(by_key)
    run = subprocess.run([tool] + keys, capture_output=True, text=True, encoding="latin-1")
    lines = run.stdout.split("\n")
    faults = []

    def fault(text):
        faults.append(text)

    counts = {}
    for line in lines:
        m = re.fullmatch(r"([a-z ]+) (\d+)", line)
        if m:
            counts[m.group(1)] = int(m.group(2))
    expected = {
        "items": len(rows["item"]),
        "operations": len(rows["op"]),
        "calculated items": len(rows["calcitem"]),
        "calculations": len(rows["calcop"]),
        "packages": len(rows["package"]),
        "studies": len(rows["study"]),
        "report studies": len(rows["rptstudy"]),
        "operations with an unknown method": 0,
    }
    for name, want in expected.items():
        if counts.get(name) != want:
            fault(f"{name}: the tool says {counts.get(name)}, the table holds {want}")

    shown = {}
    for line in lines:
        m = re.fullmatch(r"(\S+) (op|item|report|none)(?: (.*))?", line)
        if m and m.group(1) in by_key:
            shown[m.group(1)] = (m.group(2), m.group(3) or "")
    missing_items, missing_ops = set(), set()
    for key in keys:
        if key not in shown:
            fault(f"{key}: no line")
            continue
        kind, rest = shown[key]
        candidates = by_key[key]
        if kind == "none":
            # Only an author's formula row stays out of the pool until chosen.
            if any(k not in ("calcitem", "calcop") for k, _, _ in candidates):
                fault(f"{key}: not loaded, though the table has it at line {candidates[0][1]}")
            for k, _, f in candidates:
                (missing_items if k == "calcitem" else missing_ops).add(f[2])
            continue
        if any(matches(kind, rest, k, f) for k, _, f in candidates):
            continue
        fault(f"{key}: the tool shows '{kind} {rest}', the table line {candidates[0][1]} says {candidates[0][2][:8]}")

    # The pool holds one definition per id; what it lacks is what was not loaded.
    item_ids = {f[2] for _, f in rows["item"]} | {f[2] for _, f in rows["calcitem"]}
    op_ids = {f[2] for _, f in rows["op"]} | {f[2] for _, f in rows["calcop"]}
    if counts.get("pool items") != len(item_ids - missing_items):
        fault(f"pool items {counts.get('pool items')}, the table gives {len(item_ids - missing_items)}")
    if counts.get("pool operations") != len(op_ids - missing_ops):
        fault(f"pool operations {counts.get('pool operations')}, the table gives {len(op_ids - missing_ops)}")
    if (run.returncode != 0) != bool(missing_items or missing_ops):
        fault(f"exit status {run.returncode}")
    for f in faults[:40]:
        print(f)
    print(f"{len(keys)} keys, {len(faults)} faults, "
          f"{len(missing_items)} formula items and {len(missing_ops)} formula calculations left to the authors")
    return 1 if faults or len(keys) < 1000 else 0


def matches(kind, rest, table_kind, f):
    if kind == "report":
        return table_kind == "rptstudy" and rest == f"{f[2]} {f[4]}"
    if kind == "item":
        m = re.fullmatch(r"(\d+) (\d+) (.*) (-?\d+)", rest)
        if not m or table_kind not in ("item", "calcitem"):
            return False
        unit = f[7] if table_kind == "item" else f[5]
        # A measured item of a group is named after its group.
        name = f"{f[6]} {f[4]}" if table_kind == "item" and f[6] != "-" else f[4]
        return (m.group(1) == f[2] and int(m.group(2)) & KIND_BITS[table_kind]
                and m.group(3) == name and m.group(4) == unit)
    m = re.fullmatch(r'(\d+) (\d+) (.*?)(?: method (-?\d+) "(.*)" tool "(.*)")?', rest)
    if not m or table_kind not in ("op", "calcop", "study"):
        return False
    if m.group(1) != f[2] or not int(m.group(2)) & KIND_BITS[table_kind] or m.group(3) != f[4]:
        return False
    # Methods past the tool-kind registry show an empty tool kind.
    return table_kind != "op" or m.group(4) == f[5]


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
