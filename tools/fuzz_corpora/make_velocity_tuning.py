#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_velocity_tuning into fuzz/corpus/velocity_tuning/ (or the folder
given): two values on two lines, one value, a file without line feeds, letters, CR LF, a value of
more than 19 characters and a third value."""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "fuzz", "corpus", "velocity_tuning")
os.makedirs(out, exist_ok=True)

seeds = {
    "two_lines": b"x=0.45\ny=0.9\n",
    "one_value": b"gain = 0.7",
    "no_line_feed": b"a=  1.25",
    "letters": b"a=abc\nb=2",
    "crlf": b"a=0.5\r\nb=1e1\r\n",
    "long_value": b"a=0.12345678901234567890\nb=4",
    "three_values": b"a=1\nb=2\nc=3\n",
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
