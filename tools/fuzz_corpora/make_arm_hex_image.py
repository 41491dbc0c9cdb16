#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_arm_hex_image into fuzz/corpus/arm_hex_image/ (or the folder
given): power-board firmware files in Intel HEX (the flash's base as the first line, data and
verify records, the end record), in upper and lower case, and files broken in count, checksum,
kind, address and ending."""
import os
import sys

here = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "fuzz", "corpus", "arm_hex_image")
os.makedirs(here, exist_ok=True)


def record(kind, address, data, lower=False):
    raw = bytes([len(data), address >> 8 & 0xFF, address & 0xFF, kind]) + bytes(data)
    raw += bytes([-sum(raw) & 0xFF])
    text = raw.hex() if lower else raw.hex().upper()
    return ":" + text + "\r\n"


def image(firmware, lower=False, verify=False):
    text = record(4, 0, [0x00, 0x08])
    for at in range(0, len(firmware), 16):
        text += record(0, at, firmware[at:at + 16], lower)
        if verify:
            text += record(3, at, firmware[at:at + 16], lower)
    return text + ":00000001FF\r\n"


firmware = bytes((i * 131 + 7 ^ i >> 5) & 0xFF for i in range(200))
good = image(firmware)
seeds = {
    "plain": good,
    "lower": image(firmware, lower=True),
    "verified": image(firmware[:64], verify=True),
    "checksum": good.replace(good.splitlines()[1], good.splitlines()[1][:-2] + "00", 1),
    "no_end": good[:good.rfind(":00000001FF")],
    "type_four": good.replace(":00000001FF", record(4, 0, [0, 9]) + ":00000001FF"),
    "past_flash": record(4, 0, [0, 8]) + record(0, 0xF7F8, [1] * 16) + ":00000001FF\r\n",
    "one_line": ":020000040008F2",
}
for name, text in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(text.encode("ascii"))
