#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_fe_console_messages into fuzz/corpus/fe_console_messages/ (or
the folder given): framed messages of the front-end command link, an 8-byte header (identifier,
length, little-endian) and the payload. A connection probe, options that keep the connection, a
script with comments, CR LF and hardware and tuning commands, one line for the script reader and
one for the shell, file packets into the service folder (one good, one whose name climbs out, one
whose offsets run past the end), an oversize header and an identifier nobody claims."""
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "fuzz", "corpus", "fe_console_messages")
os.makedirs(out, exist_ok=True)


def message(ident, payload, length=None):
    return struct.pack("<II", ident, len(payload) if length is None else length) + payload


def packet(first, second, data, name_at=None, data_at=None):
    name_at = len(first) + 1 if name_at is None else name_at
    data_at = len(first) + len(second) + 2 if data_at is None else data_at
    return struct.pack("<III", 0, name_at, data_at) + first + b"\0" + second + b"\0" + data


script = (b"#StopScan (stop first)\r\n\r\n#CMDWriteReg 0x8000 0x12\r\n#ReadFPGAToFile r.bin 0x8000 4\r\n"
          b"#ReadFileToFPGA r.bin 0x8000 4 0xFF\r\n#HBDispLineRange SET 10 100\r\n#HDepth add 2\r\n"
          b"#SleepMs (wait) 100 (ms)\r\n#GetCurSysStatus\r\n#UpLoadNetFile r.bin back\r\nnot a command\r\n#StartScan")
seeds = {
    "connect": message(0xF3F3F3F3, b""),
    "options_keep": message(0xF4F4F4F4, b"\0\0\0\1"),
    "options_short": message(0xF4F4F4F4, b"\1"),
    "script": message(0xF7F7F7F7, script),
    "line_script": message(0xF1F1F1F1, b"#SetNetRunMode 1 1 0\0"),
    "line_shell": message(0xF1F1F1F1, b"version\0"),
    "file_good": message(0xD0000001, packet(b"a", b"D:\\SERVICE\\x\\y.txt", b"xyz")),
    "file_climbs": message(0xD0000001, packet(b"a", b"D:\\SERVICE\\..\\y.txt", b"xyz")),
    "file_offsets": message(0xD0000001, packet(b"a", b"z.txt", b"", name_at=900, data_at=4)),
    "oversize": message(0xF1F1F1F1, b"", length=10485761),
    "unclaimed": message(0x12345678, b"abcd"),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
