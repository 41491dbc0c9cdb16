#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_packed_update_files into fuzz/corpus/packed_update_files/ (or the
folder given): the checker cases of tests/tools/update_files.py (plain and packed update files, with
compatibility lists, names leaving the folder, sums that fail, files cut short) but the one of many
megabytes, and a driver package."""
import os
import shutil
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "tools"))
import update_files  # noqa: E402

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "fuzz", "corpus", "packed_update_files")
os.makedirs(out, exist_ok=True)
with tempfile.TemporaryDirectory() as tmp:
    update_files.cases(tmp)
    for name in sorted(os.listdir(tmp)):
        path = os.path.join(tmp, name)
        if name != "cases.tsv" and os.path.getsize(path) < 65536:
            shutil.copy(path, os.path.join(out, name.replace(".", "_")))
inf = b"[Manufacturer]\r\n%M%=Models\r\n[Models]\r\n%D%=I, USB\\VID_1A2B&PID_3C4D\r\n"
with open(os.path.join(out, "driver_DRD"), "wb") as f:
    f.write(update_files.driver([(b"cam\\usb-cam 1.inf", inf), (b"cam.sys", b"x" * 40)]))
