#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_diagnosis_templates into fuzz/corpus/diagnosis_templates/ (or the
folder given): the diagnosis type files the store's tests compare against, and variants with LF line
ends, a record cut before its prompt, texts past the reader's limits and a tag inside a text."""
import os
import sys

top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(top, "fuzz", "corpus", "diagnosis_templates")
os.makedirs(out, exist_ok=True)
golden = os.path.join(top, "tests", "zivudid", "application", "report", "diagnosis", "golden")


def record(name, find, prom):
    return b"<name>" + name + b"</name>\r\n<find>" + find + b"</find>\r\n<prom>" + prom + b"</prom>\r\n"


seeds = {}
for name in sorted(os.listdir(golden)):
    with open(os.path.join(golden, name), "rb") as f:
        seeds[name[:-4].lower()] = f.read()
liver = seeds["liver"]
seeds["lf_only"] = liver.replace(b"\r\n", b"\n")
seeds["cut_record"] = liver + b"<name>Cut</name>\r\n<find>No prompt follows"
seeds["over_limits"] = record(b"N" * 80, b"F" * 2100, b"P" * 600)
seeds["tag_in_text"] = record(b"Tag", b"before <prom>inside</prom> after", b"x")
seeds["two_records"] = record(b"A", b"one", b"two") + record(b"\xe9", b"\r\n", b"")
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
