#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_ecg_module_frames into fuzz/corpus/ecg_module_frames/ (or the
folder given): a byte choosing the chunk size and the awaited reply, then what the ECG module sends:
replies (version, status, loader bytes), channel-value packets, noise between frames, frames cut
short, bad checksums and lengths beyond the five payload bytes."""
import os
import sys

here = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "fuzz", "corpus", "ecg_module_frames")
os.makedirs(here, exist_ok=True)


def frame(flags, command, payload=b""):
    body = [flags, command, len(payload), 0] + list(payload)
    return bytes([0xCC] + body + [~sum(body) & 0x7F])


def reply(command, payload):
    return frame(1, command, payload)


def value(channel, v):
    return frame(0, 1, bytes([channel, v & 0x7F, (v >> 7) & 0x7F]))


seeds = {
    # Version awaited (0 << 6), chunks of 4.
    "version": bytes([3]) + reply(65, bytes([0, 0x12, 0x35, 0x21])) + value(1, 72),
    # Source mode awaited, its status after a reply of another command.
    "status": bytes([0x40 | 10]) + reply(65, bytes([0, 1, 2, 3])) + reply(6, bytes([2])),
    # Loader replies awaited, one byte at a time.
    "loader": bytes([0x80]) + reply(66, bytes([0, 1])) + reply(66, bytes([0, 3])) + reply(66, bytes([0, 6])),
    "values": bytes([0xC0 | 63]) + b"".join(value(c, v) for c, v in ((0, 0), (1, 1023), (2, 0x3FFF), (3, 512))),
    "broken": bytes([5]) + b"\x00\xcc\x55" + reply(65, bytes([0, 1, 2, 3]))[:-1] + b"\x01"
    + bytes([0xCC, 0x01, 65, 9, 0]) + bytes([0xCC, 0x01, 65, 0xFF, 0xFF]) + value(1, 60)[:6],
}
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
