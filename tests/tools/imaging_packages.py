#!/usr/bin/env python3
"""Reads the raw package dumps of the imaging engine.

A dump file holds the packages of one imaging mode back to back, each as the
probe link built it: a 32-byte header, little-endian --

    offset 0   u32  package number (B packages: the frame type)
    offset 4   u8   mode: 1 B, 2 colour, 4 M, 8 colour M, 16 PW, 32 CW,
                    64 ECG, 128 and 129 volume
    offset 8   u32  payload length in 32-bit words
    offset 12  u24  block length in words
    offset 15  u8   frames in the package (0 counts as 1)
    offset 16  u16  volume word
    offset 20  u32  frame counter, its 16-bit halves exchanged
                    (the frame number is its low 25 bits once put right)

-- then the payload. PW payloads are 16-byte records (the stamp, halves
exchanged, at byte 2; I and Q as 32-bit words at 8 and 12); M payloads are
520-byte lines (the stamp at byte 2, samples from byte 8); ECG payloads are
16-byte records (stamp at 2, marker at 8, sample at 12).

The reader checks that every package is whole and of a known mode, that
time-line stamps never go back, and prints what each file holds.
"""
import argparse
import json
import os
import struct
import sys

HEADER = 32
MODES = {1: "B", 2: "C", 4: "M", 8: "CM", 16: "PW", 32: "CW", 64: "ECG", 128: "4D", 129: "STATIC3D"}


def frame_number(raw):
    """The 25-bit frame number of a counter whose halves are exchanged."""
    return ((raw << 16) & 0x1FFFFFF) | (raw >> 16)


def stamps(payload, record, count):
    return [frame_number(struct.unpack_from("<I", payload, i * record + 2)[0]) for i in range(count)]


def read_file(path):
    data = open(path, "rb").read()
    summary = {"file": os.path.basename(path), "packages": 0, "modes": {}, "problems": []}
    offset = 0
    last_stamp = None
    last_frame = None
    wraps = 0
    numbers = []
    while offset < len(data):
        if len(data) - offset < HEADER:
            summary["problems"].append("a header cut short at byte %d" % offset)
            break
        number, mode, words, block_frames, volume, counter = struct.unpack_from("<IB3xIIH2xI", data, offset)
        block = block_frames & 0xFFFFFF
        frames = (block_frames >> 24) or 1
        payload_len = words * 4
        if mode not in MODES:
            summary["problems"].append("unknown mode %d at byte %d" % (mode, offset))
            break
        if len(data) - offset - HEADER < payload_len:
            summary["problems"].append("a payload cut short at byte %d" % offset)
            break
        payload = data[offset + HEADER: offset + HEADER + payload_len]
        name = MODES[mode]
        summary["modes"][name] = summary["modes"].get(name, 0) + 1
        summary["packages"] += 1
        numbers.append(number)
        series = []
        if mode in (1, 2):
            if block * 4 * frames > payload_len:
                summary["problems"].append("frames beyond the payload at byte %d" % offset)
            frame = frame_number(counter)
            if last_frame is not None and frame < last_frame:
                wraps += 1
            last_frame = frame
        elif mode == 16:
            series = stamps(payload, 16, payload_len // 16)
        elif mode == 4:
            series = stamps(payload, 520, payload_len // 520)
        elif mode == 64:
            series = stamps(payload, 16, min(frames, payload_len // 16))
        for s in series:
            if last_stamp is not None and s < last_stamp and last_stamp - s < 0x1000000:
                summary["problems"].append("a stamp went back at byte %d" % offset)
                break
            last_stamp = s
        offset += HEADER + payload_len
    if numbers and summary["modes"].keys() & {"PW", "CW", "M", "ECG"}:
        gaps = sum(((b - a) & 0xFF) - 1 for a, b in zip(numbers, numbers[1:]) if ((b - a) & 0xFF) > 1)
        summary["missing_packages"] = gaps
    summary["counter_wraps"] = wraps
    return summary


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", help="the dump folder (the setting PresetTempDir)")
    parser.add_argument("--require", action="append", default=[], help="a mode that must be in the dump")
    args = parser.parse_args()
    files = sorted(f for f in os.listdir(args.folder) if f.endswith(".bin"))
    results = [read_file(os.path.join(args.folder, f)) for f in files]
    print(json.dumps(results, indent=1))
    seen = set()
    for r in results:
        seen |= set(r["modes"])
    failed = any(r["problems"] for r in results)
    for mode in args.require:
        if mode not in seen:
            print("no %s packages in the dump" % mode, file=sys.stderr)
            failed = True
    if not results:
        print("no dump files", file=sys.stderr)
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
