#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_panel_frames into fuzz/corpus/panel_frames/ (or the folder given):
byte streams of the control panel: key, encoder and slider frames, answers, and broken frames."""
import os
import sys

here = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "fuzz", "corpus", "panel_frames")
os.makedirs(here, exist_ok=True)


def frame(command, sub, payload=b""):
    n = len(payload)
    return bytes([0xAA, command, sub, n & 0x7F, n >> 7]) + payload


seeds = {
    "keys": frame(1, 1, bytes([5, 0, 7])) + frame(1, 1, bytes([0xD6])),
    "encoders": b"".join(frame(3, 1, bytes([3, 1])) for _ in range(4)) + frame(3, 1, bytes([0, 0xFF])),
    "sliders": frame(4, 4, bytes(range(10, 90, 10))) + frame(4, 1, bytes([2, 99])) + frame(4, 1, bytes([9, 50])),
    "answers": frame(9, 7) + frame(9, 4, bytes([0x12])) + frame(7, 4, bytes([1, 2, 3, 4, 5])) + frame(0x22, 1, b"B"),
    "broken": b"\x00\xaa\x81\xaa\x01\x81\xaa\x01\x01\x80\x00\xaa\x01\x01\x20\x00" + frame(1, 1, bytes([3]))[:4],
}
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
