#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_power_board_frames into fuzz/corpus/power_board_frames/ (or the
folder given): a chunk-size byte, then the power board's byte stream: answers, reports (level, pack,
supply, transmit voltage), the boot loader's identity text, frames cut short and noise."""
import os
import sys

here = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "fuzz", "corpus", "power_board_frames")
os.makedirs(here, exist_ok=True)


def v16(v):
    return bytes([(v >> 14) & 3, (v >> 7) & 0x7F, v & 0x7F])


def v8(v):
    return bytes([(v >> 7) & 1, v & 0x7F])


status = bytes([128, 3, 80, 75, 0, 4]) + v16(12) + v16(301) + bytes([9])
seeds = {
    "answers": bytes([4]) + bytes([134, 0, 0, 1]) + status + bytes([6, 144, 2, 146, 3]),
    "reports": bytes([7]) + bytes([181]) + v8(15) + bytes([178, 2, 55, 0]) + v16(3) + v16(4)
    + bytes([182]) + v16(10500) + bytes([184]) + v16(200) + v16(65000) + bytes([188, 190, 0, 0, 0]),
    "phv": bytes([13]) + bytes([176, 0x41]) + bytes(range(1, 13)) + bytes([177, 0, 0, 0, 0, 0, 0]),
    "identity": bytes([5]) + b"A" + b"BOOT LOADER V1.2 READY." + bytes([6]),
    "broken": bytes([2]) + bytes([176, 1, 2, 181, 0, 40, 0x55, 0x7F, 128, 3]) + b"A" * 22 + bytes([179]),
}
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
