#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_live_stream_datagrams into fuzz/corpus/live_stream_datagrams/ (or
the folder given): a choice byte (receiver and buffer size), then datagrams, each a 2-byte
little-endian length and its bytes: RTP single units, FU-A fragments, aggregates, block pieces and
the wireless probe's pieces, whole and broken, and USB bitstream frames."""
import os
import struct
import sys

here = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "fuzz", "corpus", "live_stream_datagrams")
os.makedirs(here, exist_ok=True)


def rtp(seq, body, marker=False, pt=96):
    return bytes([0x80, (0x80 if marker else 0) | pt]) + struct.pack(">HII", seq, 3600 * seq, 1) + body


def framed(choice, datagrams):
    return bytes([choice]) + b"".join(struct.pack("<H", len(d)) + d for d in datagrams)


def piece(marker, payload):
    return struct.pack("<IH", marker, len(payload)) + payload


def unet(position, kind, flag, payload, claim=None):
    length = len(payload) if claim is None else claim
    return struct.pack("<I", length << 16 | position << 8 | flag << 3 | kind) + payload


slice_bytes = bytes((i * 7 + 3) & 0xFF for i in range(3000))
fu = [rtp(1, bytes([0x7C, 0x85]) + slice_bytes[:1400]),
      rtp(2, bytes([0x7C, 0x05]) + slice_bytes[1400:2800]),
      rtp(3, bytes([0x7C, 0x45]) + slice_bytes[2800:], marker=True)]
sps, pps = bytes([0x67, 0x42, 0xC0, 0x1E, 0x95, 0xA0]), bytes([0x68, 0xCE, 0x3C, 0x80])
stap = rtp(4, bytes([0x78]) + struct.pack(">H", len(sps)) + sps + struct.pack(">H", len(pps)) + pps)
block = bytes(range(256)) * 12
seeds = {
    "single": framed(0x00 | 4 << 2, [rtp(1, bytes([0x65]) + slice_bytes[:200], True)]),
    "fragments": framed(0x00 | 8 << 2, fu),
    "fragments_small_buffer": framed(0x00 | 2 << 2, fu),
    "aggregate_then_unit": framed(0x00 | 8 << 2, [stap, rtp(5, bytes([0x65]) + slice_bytes[:50], True)]),
    "broken_units": framed(0x00 | 8 << 2, [fu[1], fu[0], fu[0], rtp(9, bytes([0x7F])), rtp(9, b"\x65", pt=97),
                                           bytes(14)]),
    "block": framed(0x01 | 8 << 2, [piece(0x01234567, block[:1400]), piece(0x456789AB, block[1400:2800]),
                                    piece(0xFEDCBA98, block[2800:])]),
    "block_liar": framed(0x01 | 8 << 2, [struct.pack("<IH", 0xFEDCBA98, 1400) + block[:10]]),
    "unet_frame": framed(0x02 | 8 << 2, [unet(1, 1, 2, block[:1400]), unet(2, 1, 2, block[1400:2800]),
                                         unet(3, 1, 2, block[2800:])]),
    "unet_broken": framed(0x02 | 3 << 2, [unet(2, 0, 0, block[:10]), unet(1, 0, 0, block[:5], 1401),
                                          unet(3, 0, 0, block[:20], 30), unet(3, 0, 0, block[:500])]),
    "usb_frames": framed(0x03 | 8 << 2, [struct.pack("<I", 2 << 3) + slice_bytes[:300],
                                         struct.pack("<I", 1) + block[:2048] * 4, struct.pack("<I", 3) + block[:2048],
                                         struct.pack("<I", 1) + block[:100], b"\x05\x00", struct.pack("<I", 6)]),
}
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
