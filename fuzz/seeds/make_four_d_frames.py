#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_four_d_frames into seeds/four_d_frames/:
a chunk size byte, then bytes as the 4D board's port receives them."""
import os

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "four_d_frames")
os.makedirs(here, exist_ok=True)


def crc8(data):
    crc = 0
    for b in data:
        for _ in range(8):
            mix = (crc ^ b) & 1
            crc >>= 1
            if mix:
                crc ^= 0x8C
            b >>= 1
    return crc


def frame(t, s, data):
    return bytes([0xAA, t, s, len(data)]) + bytes(data) + bytes([crc8(data) & 0x7F])


seeds = {
    "frames": bytes([63]) + frame(7, 2, [2]) + frame(7, 1, [1, 2, 3]) + frame(9, 0, []),
    "split": bytes([2]) + b"\x55" + frame(7, 1, [6]) + frame(3, 3, list(range(31))),
    "bad": bytes([5]) + bytes([0xAA, 0x90, 0xAA, 7, 0x85, 0xAA, 7, 2, 0x81, 0xAA, 7, 1, 0x20, 1, 2]) + frame(8, 0, []),
}
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
