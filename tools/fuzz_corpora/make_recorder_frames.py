#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_recorder_frames into fuzz/corpus/recorder_frames/ (or the folder
given): a chunk-size byte, then the DVD/HDD recorder's byte stream: replies (set, get with items,
ready), reports (status, disc mode, errors, titles, playback), frames cut short, bad check bytes and
frames that claim more than the records hold."""
import os
import sys

here = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "fuzz", "corpus", "recorder_frames")
os.makedirs(here, exist_ok=True)


def checked(frame):
    return bytes(frame) + bytes([sum(frame) & 0x7F])


def reply(command, status, payload=b""):
    return checked([0xFD, 2, command, status, len(payload) & 0xFF, len(payload) >> 8] + list(payload))


def report(code, payload, extra=0):
    return checked([0xFD, 3, code, len(payload) & 0xFF, len(payload) >> 8] + list(payload) + [extra])


title = bytes([1, 0, 0, 4]) + b"Scan" + bytes([0, 0, 46, 12, 21, 9, 30, 5])
seeds = {
    "replies": bytes([7]) + reply(11, 1) + reply(17, 0, bytes([27, 8, 0]) + bytes(range(8)))
    + reply(17, 0, bytes([19, 3, 0]) + b"DVD") + reply(25, 0) + reply(16, 1) + reply(3, 0),
    "reports": bytes([11]) + report(2, bytes([0x35, 0x40, 0x3B])) + report(7, bytes([11]))
    + report(8, bytes([21])) + report(15, bytes([6])) + report(14, bytes([1, 2]))
    + report(16, bytes(range(6))) + report(17, bytes([3])),
    "titles": bytes([5]) + report(9, title) + report(9, bytes([2, 0, 0, 0]) + bytes(8)) + report(10, b"")
    + report(11, b""),
    "broken": bytes([2]) + bytes([0, 0xFD, 9]) + reply(11, 1)[:-1] + bytes([0x55])
    + bytes([0xFD, 2, 17, 0, 0x2C, 0x01]) + bytes([0xFD, 3, 9, 200, 0]) + report(9, bytes([1, 0, 0, 64]) + b"a" * 76),
}
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
