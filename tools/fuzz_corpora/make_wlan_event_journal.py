#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_wlan_event_journal into fuzz/corpus/wlan_event_journal/ (or the
folder given): system journals of "<number> <seconds> <identifier> [text]" lines with decimal and
hexadecimal identifiers, a record longer than the read buffer, numbers out of order, lines that are
not records, values past 32 bits and an empty journal."""
import os
import sys

here = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "fuzz", "corpus", "wlan_event_journal")
os.makedirs(here, exist_ok=True)

now = 1767096000
seeds = {
    "plain": "".join(f"{n} {now - n} 1007\n" for n in range(1, 12)),
    "hex_ids": f"5 {now} 0xC0001066 refused\n6 {now} 0xC0001067\n7 {now} 1005 join failed\n",
    "long_record": f"1 {now} 1005\n2 {now} 1007 " + "x" * 3000 + f"\n3 {now} 1005\n",
    "out_of_order": f"9 {now} 1007\n3 {now} 1007\n10 {now} 1005\n",
    "not_records": "hello\n\n1 2\n-1 5 1007\n1 5 x\n\t2  7  1007  tab\n",
    "past_32_bits": f"4294967295 {now} 1007\n4294967296 {now} 1007\n1 99999999999 1007\n",
    "crlf": f"1 {now} 1007\r\n2 {now} 1005\r\n",
    "empty": "",
}
for name, text in seeds.items():
    with open(os.path.join(here, name), "w", encoding="ascii", newline="") as f:
        f.write(text)
