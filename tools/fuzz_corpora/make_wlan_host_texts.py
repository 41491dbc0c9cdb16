#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_wlan_host_texts into fuzz/corpus/wlan_host_texts/ (or the folder
given): a selector byte (4: a route socket datagram, 2: the network manager's terse network list,
else odd: a driver module's
version line, even: a supplicant message) and the text: versions of one to five parts, parts past
16 bits, empty parts and letters; the supplicant's link messages and one that is none; network lists
with escaped separators, one network on two access points, a hidden one, an SSID past 32 bytes,
signals and rates past their ranges; route datagrams of an address added, a link then an address
removed, a length past the bytes and one below its header."""
import os
import struct
import sys


def route(kind, length=None, body=8):
    """One route message: length, type, flags, sequence, sender; then its body."""
    return struct.pack("<IHHII", 16 + body if length is None else length, kind, 0, 0, 0) + b"\0" * body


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
    "networks": b"\x02" + b"*:Clinic\\:5G:Infra:78:WPA2:270 Mbit/s\n :Clinic\\:5G:Infra:81:WPA2:130 Mbit/s\n"
                b" :VETP02-0042:Infra:65::54 Mbit/s\n ::Infra:20:WPA2:54 Mbit/s\n :Field:Ad-Hoc:15:--:11 Mbit/s\n",
    "networks_security": b"\x02" + b" :a:Infra:1:WEP:1 Mbit/s\n :b:Infra:2:WPA1:2 Mbit/s\n"
                         b" :c:Infra:3:WPA1 WPA2 802.1X:3 Mbit/s\n :d:Infra:4:WPA3:4 Mbit/s\n",
    "route_added": b"\x04" + route(20),
    "route_link_then_removed": b"\x04" + route(16) + route(21),
    "route_too_long": b"\x04" + route(20, 4096),
    "route_too_short": b"\x04" + route(16, 4) + route(20),
    "networks_long": b"\x02" + b"*:" + b"S" * 40 + b":Infra:99999:WPA2:99999999999 Mbit/s\nback\\\\:x\\",
}
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
