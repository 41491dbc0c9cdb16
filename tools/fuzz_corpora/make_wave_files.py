#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_wave_files into fuzz/corpus/wave_files/ (or the folder given): the
sound dump's own layout ("fmt ", "fact", "data"), a plain PCM file from Python's WAVE writer, a
format with extra bytes and an odd-sized chunk, and a file whose data chunk claims more than it holds."""
import io
import math
import os
import struct
import sys
import wave

here = os.path.dirname(os.path.abspath(__file__))
out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "fuzz", "corpus", "wave_files")
os.makedirs(out, exist_ok=True)


def frames(count):
    return b"".join(struct.pack("<hh", int(8000 * math.sin(n / 5.0)), -int(8000 * math.sin(n / 5.0)))
                    for n in range(count))


def chunk(tag, body):
    return tag + struct.pack("<I", len(body)) + body + (b"\0" if len(body) & 1 else b"")


def riff(*chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


pcm = struct.pack("<HHIIHH", 1, 2, 8000, 32000, 4, 16)
python_wave = io.BytesIO()
with wave.open(python_wave, "wb") as w:
    w.setnchannels(2)
    w.setsampwidth(2)
    w.setframerate(11025)
    w.writeframes(frames(64))

seeds = {
    "dump_layout": riff(chunk(b"fmt ", pcm), chunk(b"fact", struct.pack("<I", 0)), chunk(b"data", frames(100))),
    "python_writer": python_wave.getvalue(),
    "extra_format": riff(chunk(b"fmt ", struct.pack("<HHIIHHH", 2, 1, 8000, 4096, 256, 4, 3) + b"\1\2\3"),
                         chunk(b"LIST", b"odd"), chunk(b"data", frames(10))),
    "data_claims_more": riff(chunk(b"fmt ", pcm), b"data" + struct.pack("<I", 1 << 30) + frames(8)),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
