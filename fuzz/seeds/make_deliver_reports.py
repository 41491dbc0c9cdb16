#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_deliver_reports into seeds/deliver_reports/:
report frames of the deliver device as its line delivers them."""
import os
import struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "deliver_reports")
os.makedirs(here, exist_ok=True)


def frame(command, sub, value, length=7):
    body = bytes([command, sub]) + struct.pack("<i", value)
    return bytes([0xFE, 0xFA, 0xAA, length]) + body + bytes([sum(body) & 0xFF])


seeds = {
    "temperature": frame(5, 0, 0x015E0174),
    "three": frame(6, 0, 1) + frame(7, 0, 2) + frame(1, 0, 700),
    "lengths": frame(2, 0, 3, length=200) + b"\x55" * 5 + frame(3, 0, 50, length=3) + frame(3, 0, 10),
}
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
