"""The frame every preset file shares, for the tests' readers: the 48-byte
header (big-endian length, "PSD"), the checksum record (a little-endian sum of
32-bit words over everything after it) and the one block that follows it."""
import struct
import sys

GROUP = 0xFFFFFFFF


def fail(text):
    print(text, file=sys.stderr)
    sys.exit(1)


def check_sum(buf, at):
    """The checksum record at `at` holds the sum of everything after it;
    ends the reader with a message when it does not."""
    if len(buf) < at + 12:
        fail("no checksum record")
    tag, length, stored = struct.unpack_from("<III", buf, at)
    if tag != 0x8FFFFFFE or length != 4:
        fail("checksum record")
    total = sum(b << (8 * (i % 4)) for i, b in enumerate(buf[at + 12:])) & 0xFFFFFFFF
    if total != stored:
        fail("checksum %08X, stored %08X" % (total, stored))


def open_block(path):
    """The file's bytes and the tag of its block, which starts at offset 68;
    ends the reader with a message when the frame does not hold."""
    buf = open(path, "rb").read()
    if len(buf) < 68 or struct.unpack(">I", buf[0:4])[0] != 48 or buf[4:8] != b"PSD\0":
        fail("header")
    check_sum(buf, 48)
    tag, length = struct.unpack_from("<II", buf, 60)
    if length != GROUP:
        fail("no block after the checksum")
    return buf, tag
