#!/usr/bin/env python3
"""Reads the volume records of a tagged data set from the byte layout alone.

  volume_records.py FILE render|image|texture TAG
      finds the top-level group TAG (integer tags) in FILE and prints each
      of its values in file order as "tag=value": integers in decimal,
      floats with %g, flags 0/1, lists comma-separated; a texture block as
      "T.1=mode", "T.7=set" and "T.G=w1,...,w9" for each setting group G;
      a signed array as "T=[signature] payload-hex"; a group of signed
      arrays as "T.N=[signature] payload-hex"; the image record's B record
      (tag 17) as "17.N=hex" for each of its values, "17.N.M=hex" inside
      its groups.
Exit status 1 with a message on stderr when an element is missing, cut
short, of another size than its layout gives, or a tag is not the
record's.
"""
import struct
import sys


def fail(msg):
    sys.stderr.write("format error: %s\n" % msg)
    sys.exit(1)


def elements(buf, pos, end_at_zero):
    """(tag, value-or-children, next) of a run of elements; groups end with
    a zero-length element."""
    out = []
    while pos < len(buf):
        if pos + 8 > len(buf):
            fail("element cut short at %d" % pos)
        tag, length = struct.unpack(">iI", buf[pos:pos + 8])
        pos += 8
        if length == 0:
            if end_at_zero:
                return out, pos
            fail("empty element at top level")
        if length == 0xFFFFFFFF:
            children, pos = elements(buf, pos, True)
            out.append((tag, children))
        else:
            if pos + length > len(buf):
                fail("value of %d runs past the end" % tag)
            out.append((tag, buf[pos:pos + length]))
            pos += length
    if end_at_zero:
        fail("group without its end")
    return out, pos


def scalar(tag, raw, fmt):
    n = struct.calcsize("<" + fmt)
    if not isinstance(raw, bytes) or len(raw) != n:
        fail("tag %d holds %s bytes, not %d" % (tag, "a group" if not isinstance(raw, bytes) else len(raw), n))
    vals = struct.unpack("<" + fmt, raw)
    return ",".join(("%g" % v) if isinstance(v, float) else str(v) for v in vals)


def child(group, tag):
    for t, v in group:
        if t == tag:
            return v
    fail("no tag %d" % tag)


def signed(tag, value, size):
    if isinstance(value, bytes):
        fail("tag %d is no group" % tag)
    words = child(value, 1)
    sig = [scalar(1, w, "i") for _, w in words]
    payload = child(value, 2)
    if not isinstance(payload, bytes) or len(payload) != size:
        fail("payload of %d is not %d bytes" % (tag, size))
    return "[%s] %s" % (",".join(sig), payload.hex())


def texture(prefix, value, lines):
    if isinstance(value, bytes):
        fail("texture %s is no group" % prefix)
    for t, v in value:
        if t in (1, 7):
            lines.append("%s.%d=%s" % (prefix, t, scalar(t, v, "i")))
        elif t in (2, 3, 4, 5, 8, 9, 10, 11):
            if isinstance(v, bytes):
                fail("setting group %d is no group" % t)
            words = []
            for wt, wv in v:
                words.append(scalar(wt, wv, "B" if wt == 4 else "i"))
            if len(words) != 9:
                fail("setting group %d holds %d words" % (t, len(words)))
            lines.append("%s.%d=%s" % (prefix, t, ",".join(words)))
        else:
            fail("texture tag %d" % t)


RENDER = {1: "i", 2: "i", 3: "i", 4: "i", 5: "8f", 6: "i", 7: "6f", 8: "4B", 9: "16i", 11: "i", 13: "6f",
          14: "6f", 15: "6f", 16: "B", 17: "i", 18: "i", 20: "i", 21: "i", 22: "B", 23: "i", 24: "i",
          25: "i", 26: "B", 27: "i", 28: "i", 29: "i", 30: "3f", 31: "3f"}
IMAGE = {1: "f", 2: "i", 3: "i", 7: "i", 8: "i", 9: "i", 10: "f", 11: "f", 12: "f", 15: "2i", 18: "2i", 19: "6i"}


def render(group, lines):
    for t, v in group:
        if t == 10:
            texture("10", v, lines)
        elif t == 12:
            if isinstance(v, bytes):
                fail("scene size is no group")
            lines.append("12=%s" % ",".join(scalar(i, child(v, i), "i") for i in (1, 2, 3)))
        elif t == 19:
            # The shown grey map's curve, 256 bytes in hex.
            if not isinstance(v, bytes) or len(v) != 256:
                fail("grey curve")
            lines.append("19=%s" % v.hex())
        elif t in RENDER:
            lines.append("%d=%s" % (t, scalar(t, v, RENDER[t])))
        else:
            fail("render tag %d" % t)


def image(group, lines):
    for t, v in group:
        if t in (4, 6):
            lines.append("%d=%s" % (t, signed(t, v, 120)))
        elif t == 16:
            lines.append("16=%s" % signed(t, v, 32))
        elif t == 5:
            if isinstance(v, bytes):
                fail("tag 5 is no group")
            for n, a in v:
                lines.append("5.%d=%s" % (n, signed(n, a, 120)))
        elif t == 17:
            # The B record in its own form: each value's bytes in hex.
            if isinstance(v, bytes):
                fail("tag 17 is no group")
            raw("17", v, lines)
        elif t in IMAGE:
            lines.append("%d=%s" % (t, scalar(t, v, IMAGE[t])))
        else:
            fail("image tag %d" % t)


def raw(prefix, group, lines):
    for t, v in group:
        name = "%s.%d" % (prefix, t)
        if isinstance(v, bytes):
            lines.append("%s=%s" % (name, v.hex()))
        else:
            raw(name, v, lines)


def main(argv):
    if len(argv) != 4 or argv[2] not in ("render", "image", "texture"):
        fail("usage: volume_records.py FILE render|image|texture TAG")
    buf = open(argv[1], "rb").read()
    top, _ = elements(buf, 0, False)
    tag = int(argv[3])
    group = [v for t, v in top if t == tag]
    if not group or isinstance(group[0], bytes):
        fail("no group %d" % tag)
    lines = []
    if argv[2] == "render":
        render(group[0], lines)
    elif argv[2] == "image":
        image(group[0], lines)
    else:
        texture(str(tag), group[0], lines)
    print("\n".join(lines))


if __name__ == "__main__":
    main(sys.argv)
