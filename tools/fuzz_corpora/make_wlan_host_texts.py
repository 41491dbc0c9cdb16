#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_wlan_host_texts into fuzz/corpus/wlan_host_texts/ (or the folder
given): a selector byte (odd: a driver module's version line, even: a supplicant message) and the
text: versions of one to five parts, parts past 16 bits, empty parts and letters; the supplicant's
link messages and one that is none."""
import os
import sys

here = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "fuzz", "corpus", "wlan_host_texts")
os.makedirs(here, exist_ok=True)

seeds = {
    "version_four": b"\x01" + b"10.0.19041.1",
    "version_one": b"\x01" + b"7",
    "version_five": b"\x01" + b"1.2.3.4.5",
    "version_wide": b"\x01" + b"65536.0",
    "version_empty_part": b"\x01" + b"1..2",
    "version_letters": b"\x01" + b"v1.2-rc",
    "lost": b"\x00" + b"wlan0: CTRL-EVENT-DISCONNECTED bssid=00:16:3e:00:00:01 reason=4",
    "refused": b"\x00" + b"wlan0: CTRL-EVENT-ASSOC-REJECT status_code=17",
    "given_up": b"\x00" + b"wlan0: CTRL-EVENT-SSID-TEMP-DISABLED id=0 ssid=\"Probe\"",
    "other": b"\x00" + b"wlan0: CTRL-EVENT-CONNECTED - Connection completed",
}
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
