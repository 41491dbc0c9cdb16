#!/usr/bin/env python3
"""An independent reader of the program's file formats, written from their
byte layouts alone, used by the tests to check what the program wrote.

  formats_reader.py respack KEYFILE DATAFILE OUTDIR KEYBYTE
      checks a resource pack, prints one line per used entry in index order
      ("F key size" or "D key") and writes every packed file below OUTDIR
      (the key with its drive colon dropped and backslashes as folders)
  formats_reader.py dataset FILE KIND
      prints the element tree of a tagged data set (KIND 1, 2 or 3)
  formats_reader.py psd FILE [--header] [--empty-values]
  formats_reader.py psd-each [--header] [--empty-values] FILE...
      the same check of every FILE in one run (their block trees are not
      printed); each file that breaks the format is named after its message
  formats_reader.py package FILE VERSION
      checks the checksum record (and the 48-byte header) of a preset file
      and prints its block tree
  formats_reader.py resultclient PORT
      asks the measurement result server on 127.0.0.1:PORT for its results
      and its image block, prints what came back, and says goodbye
  formats_reader.py spectra FILE LINES
      prints one line per colour spectrum record of LINES lines: its name and
      the 0xRRGGBB values of its first and its last line
  formats_reader.py graymap FILE
      prints the map count and one line per map of a gray-map file: the
      curve, the nine node values, the remap index and the rejection
  formats_reader.py xnode FILE
      prints the nine x positions of each of the 30 records of an x-node file
Exit status 1 with a message on stderr when the bytes break the format.
"""
import os
import hashlib
import struct
import sys

ENTRIES, BUCKETS, ENTRY = 20480, 12288, 200


def fail(msg):
    sys.stderr.write("format error: %s\n" % msg)
    sys.exit(1)


def elf_hash(key):
    h = 0
    for b in key:
        c = b - 256 if b >= 128 else b
        h = (h << 4) + c
        h &= 0xFFFFFFFF
        g = h & 0xF0000000
        if g:
            h ^= g >> 24
        h &= ~g & 0xFFFFFFFF
    return h


def cstr(field):
    end = field.find(b"\0")
    if end < 0:
        fail("name field without NUL")
    return field[:end]


def respack(keyfile, datafile, outdir, keybyte):
    keys = open(keyfile, "rb").read()
    data = open(datafile, "rb").read()
    if len(keys) != ENTRIES * ENTRY:
        fail("key file is %d bytes" % len(keys))
    entries = []
    for i in range(ENTRIES):
        raw = keys[i * ENTRY:(i + 1) * ENTRY]
        names = bytes(b ^ keybyte for b in raw[:180])
        hsh, off, size, nxt, attr = struct.unpack("<iiiii", raw[180:200])
        entries.append((cstr(names[0:128]), cstr(names[128:176]), cstr(names[176:180]), hsh, off, size, nxt, attr))
    used = 0
    for i, (d, n, e, hsh, off, size, nxt, attr) in enumerate(entries):
        if hsh == -1:
            if d or n:
                fail("unused entry %d carries a name" % i)
            continue
        used += 1
        key = d + b"\\" + n
        if elf_hash(key) != (hsh & 0xFFFFFFFF):
            fail("hash of entry %d" % i)
        dot = n.rfind(b".")
        if e != (n[dot + 1:] if dot >= 0 else b""):
            fail("extension of entry %d" % i)
        if i < BUCKETS and elf_hash(key) % BUCKETS != i:
            fail("entry %d is not in its bucket" % i)
        if nxt != -1 and not (BUCKETS <= nxt < ENTRIES - 1):
            fail("chain link of entry %d" % i)
    # Every overflow entry hangs on the chain of its bucket.
    for b in range(BUCKETS):
        j, seen = entries[b][6], 0
        while j != -1:
            if elf_hash(entries[j][0] + b"\\" + entries[j][1]) % BUCKETS != b:
                fail("entry %d chained to the wrong bucket" % j)
            j = entries[j][6]
            seen += 1
            if seen > ENTRIES:
                fail("chain loop")
    files = sorted((en[4], en[5], i) for i, en in enumerate(entries) if en[3] != -1 and en[7] == 32)
    pos = 0
    for off, _, i in files:
        size = entries[i][5]
        if off != pos:
            fail("gap or overlap before entry %d" % i)
        pos += size
    if pos != len(data):
        fail("pack holds %d bytes, entries %d" % (len(data), pos))
    for i, (d, n, e, hsh, off, size, nxt, attr) in enumerate(entries):
        if hsh == -1:
            continue
        key = (d + b"\\" + n).decode("latin-1")
        if attr == 32:
            print("F %s %d" % (key, size))
            rel = key.replace(":", "").replace("\\", "/")
            path = os.path.join(outdir, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data[off:off + size])
        elif attr == 16:
            print("D %s" % key)
        else:
            fail("attribute %d of entry %d" % (attr, i))


def read_tag(buf, pos, kind):
    if kind == 1:
        if pos + 4 > len(buf):
            return None, pos
        return str(struct.unpack(">i", buf[pos:pos + 4])[0]), pos + 4
    if kind == 3:
        if pos + 4 > len(buf):
            return None, pos
        g, e = struct.unpack(">HH", buf[pos:pos + 4])
        return "(%04X,%04X)" % (g, e), pos + 4
    end = buf.find(b"\0", pos)
    if end < 0 or end - pos >= 256:
        return None, pos
    return '"%s"' % buf[pos:end].decode("latin-1"), end + 1


def dataset_group(buf, pos, kind, depth, out):
    while True:
        tag, p = read_tag(buf, pos, kind)
        if tag is None or p + 4 > len(buf):
            fail("group cut short at %d" % pos)
        length = struct.unpack(">I", buf[p:p + 4])[0]
        p += 4
        if length == 0:
            return p
        if length == 0xFFFFFFFF:
            out.append("  " * depth + "%s {" % tag)
            pos = dataset_group(buf, p, kind, depth + 1, out)
            out.append("  " * depth + "}")
        else:
            if p + length > len(buf):
                fail("value of %s runs past the end" % tag)
            out.append("  " * depth + "%s = %s" % (tag, buf[p:p + length].hex()))
            pos = p + length


def dataset(path, kind):
    buf = open(path, "rb").read()
    out, pos = [], 0
    while pos < len(buf):
        tag, p = read_tag(buf, pos, kind)
        if tag is None or p + 4 > len(buf):
            fail("element cut short at %d" % pos)
        length = struct.unpack(">I", buf[p:p + 4])[0]
        p += 4
        if length == 0:
            fail("top-level element of length 0")
        if length == 0xFFFFFFFF:
            out.append("%s {" % tag)
            pos = dataset_group(buf, p, kind, 1, out)
            out.append("}")
        else:
            if p + length > len(buf):
                fail("value of %s runs past the end" % tag)
            out.append("%s = %s" % (tag, buf[p:p + length].hex()))
            pos = p + length
    print("\n".join(out))


def psd_block(buf, pos, depth, out, group=None, empty_values=False):
    # With empty_values, a record of length 0 ends only its own group (stores
    # that write empty texts that way); else any length 0 ends the group.
    while True:
        if pos + 8 > len(buf):
            fail("block cut short at %d" % pos)
        tag, length = struct.unpack("<II", buf[pos:pos + 8])
        pos += 8
        if length == 0 and (not empty_values or tag == group):
            out.append("  " * (depth - 1) + "end %08X" % tag)
            return pos
        if length == 0xFFFFFFFF:
            out.append("  " * depth + "block %08X" % tag)
            pos = psd_block(buf, pos, depth + 1, out, tag, empty_values)
        else:
            if pos + length > len(buf):
                fail("record %08X runs past the end" % tag)
            out.append("  " * depth + "%08X = %s" % (tag, buf[pos:pos + length].hex()))
            pos += length


def psd(path, header, empty_values=False):
    buf = open(path, "rb").read()
    pos = 0
    if header:
        if len(buf) < 48:
            fail("short header")
        if struct.unpack(">I", buf[0:4])[0] != 48 or buf[4:8] != b"PSD\0":
            fail("header start")
        if buf[8:28].rstrip(b"\0") != b"T7" or buf[28:48].rstrip(b"\0") != b"1L":
            fail("header words")
        pos = 48
    tag, length, stored = struct.unpack("<III", buf[pos:pos + 12])
    if tag != 0x8FFFFFFE or length != 4:
        fail("checksum record")
    covered = buf[pos + 12:]
    total = 0
    for i, b in enumerate(covered):
        total += b << (8 * (i % 4))
    if total & 0xFFFFFFFF != stored:
        fail("checksum %08X, stored %08X" % (total & 0xFFFFFFFF, stored))
    out = []
    p = pos + 12
    tag, length = struct.unpack("<II", buf[p:p + 8])
    if length != 0xFFFFFFFF:
        fail("file does not start with a block")
    out.append("block %08X" % tag)
    p = psd_block(buf, p + 8, 1, out, tag, empty_values)
    if p != len(buf):
        fail("%d bytes after the block" % (len(buf) - p))
    print("\n".join(out))


def preset_package(path, version):
    # A preset data file: the 48-byte header with the version text, the kind
    # element (tag 513), then the package: a byte-sum checksum and a group of
    # entries, each with its relative path and contents (big-endian words).
    buf = open(path, "rb").read()
    if len(buf) < 56 or struct.unpack(">I", buf[0:4])[0] != 48 or buf[4:8] != b"PSD\0":
        fail("header start")
    if buf[8:28].rstrip(b"\0") != b"T7" or buf[28:48].rstrip(b"\0") != version.encode():
        fail("header words")
    tag, n = struct.unpack(">II", buf[48:56])
    if tag != 513 or n == 0 or buf[56 + n - 1] != 0:
        fail("kind element")
    out = ["kind " + buf[56:56 + n - 1].decode("latin-1")]
    pos = 56 + n
    stored = struct.unpack("<I", buf[pos:pos + 4])[0]
    if sum(buf[pos + 4:]) & 0xFFFFFFFF != stored:
        fail("package checksum")
    pos += 4
    tag, length = struct.unpack(">II", buf[pos:pos + 8])
    if tag != 0 or length != 0xFFFFFFFF:
        fail("package group")
    pos += 8
    index = 0
    while True:
        tag, length = struct.unpack(">II", buf[pos:pos + 8])
        pos += 8
        if length == 0:
            if tag != 0 or pos != len(buf):
                fail("package end")
            break
        if tag != 4096 + index or length != 0xFFFFFFFF:
            fail("entry %d" % index)
        name = None
        data = None
        while True:
            t, l = struct.unpack(">II", buf[pos:pos + 8])
            pos += 8
            if l == 0:
                break
            if t == 1:
                name = buf[pos:pos + l - 1].decode("latin-1")
            elif t == 2:
                data = buf[pos:pos + l]
            pos += l
        out.append("%s %d %s" % (name, len(data), hashlib.md5(data).hexdigest()))
        index += 1
    print("\n".join(out))


def recv_exact(sock, n):
    data = b""
    while len(data) < n:
        part = sock.recv(n - len(data))
        if not part:
            fail("connection closed after %d of %d bytes" % (len(data), n))
        data += part
    return data


def field(raw):
    return repr(raw.rstrip(b"\0"))


def resultclient(port):
    import socket
    sock = socket.create_connection(("127.0.0.1", port), timeout=30)
    sock.sendall(struct.pack("<I", 0xFAFAFAFA))
    buf = recv_exact(sock, 932)
    one, size, minus, zero, count = struct.unpack("<IIIII", buf[:20])
    if (one, size, minus, zero) != (1, 916, 0xFFFFFFFF, 0) or count > 6:
        fail("reply head %r" % (buf[:20],))
    out = ["groups %d" % count]
    for k in range(6):
        slot = buf[20 + 152 * k:20 + 152 * (k + 1)]
        n = struct.unpack("<I", slot[:4])[0]
        if n > 4:
            fail("slot %d claims %d values" % (k, n))
        if any(slot[4 + 37 * n:]):
            fail("bytes after the values of slot %d" % k)
        if k >= count:
            if any(slot):
                fail("unused slot %d is not empty" % k)
            continue
        out.append("slot %d values %d" % (k, n))
        for i in range(n):
            v = slot[4 + 37 * i:4 + 37 * (i + 1)]
            value = struct.unpack("<f", v[17:21])[0]
            out.append("  %r %s %g %s" % (chr(v[0]) if v[0] else "", field(v[1:17]), value, field(v[21:37])))
    sock.sendall(struct.pack("<I", 0xFBFBFAFA))
    parts, blank = [], True
    for i in range(150):
        packet = recv_exact(sock, 8212)
        cmd, size, minus, zero, part = struct.unpack("<IIIII", packet[:20])
        if (cmd, size, minus, zero) != (0xFBFBFAFA, 8212, 0xFFFFFFFF, 0):
            fail("image packet %d head" % i)
        parts.append(part)
        blank = blank and not any(packet[20:])
    out.append("image packets %d first %d middle %s last %d %s" % (
        len(parts), parts[0], ",".join(sorted(set(str(p) for p in parts[1:-1]))), parts[-1],
        "zeros" if blank else "data"))
    sock.sendall(struct.pack("<I", 0xFDFAFAFA))
    if sock.recv(1) != b"":
        fail("server did not close after the close command")
    print("\n".join(out))


def spectra(path, lines):
    data = open(path, "rb").read()
    size = 10 + lines * 1024
    out = []
    for at in range(0, len(data) - size + 1, size):
        name = data[at:at + 10].split(b"\0")[0].decode("latin-1")
        values = struct.unpack(">%dI" % (lines * 256), data[at + 10:at + size])
        rgb = [v & 0xFFFFFF for v in values]  # byte 0 of each entry is unused
        first, last = rgb[:256], rgb[-256:]
        out.append("%s %s %s" % (name, ",".join("%06x" % v for v in first), ",".join("%06x" % v for v in last)))
    print("\n".join(out))


def graymap(path):
    data = open(path, "rb").read()
    if len(data) < 9:
        fail("gray-map file of %d bytes" % len(data))
    c = data[8]
    if len(data) < 9 + 278 * c:
        fail("gray-map file of %d bytes for %d maps" % (len(data), c))
    out = ["count %d" % c]
    for n in range(c):
        curve = data[9 + 256 * n:9 + 256 * (n + 1)]
        nodes = data[9 + 256 * c + 20 * n:9 + 256 * c + 20 * n + 9]
        remap = data[9 + 276 * c + n]
        rejection = data[9 + 277 * c + n]
        out.append("map %d %s %s %d %d" % (n + 1, curve.hex(), nodes.hex(), remap, rejection))
    print("\n".join(out))


def xnode(path):
    data = open(path, "rb").read()
    if len(data) < 8 + 270:
        fail("x-node file of %d bytes" % len(data))
    print("\n".join(" ".join(str(b) for b in data[8 + 9 * n:17 + 9 * n]) for n in range(30)))


def psd_each(args):
    import contextlib
    import io
    flags = [a for a in args if a.startswith("--")]
    broken = 0
    for path in (a for a in args if not a.startswith("--")):
        try:
            with contextlib.redirect_stdout(io.StringIO()):
                psd(path, "--header" in flags, "--empty-values" in flags)
        except SystemExit:
            sys.stderr.write("  in %s\n" % path)
            broken += 1
    if broken:
        fail("%d files broken" % broken)


def main(argv):
    if len(argv) >= 6 and argv[1] == "respack":
        respack(argv[2], argv[3], argv[4], int(argv[5], 0))
    elif len(argv) == 4 and argv[1] == "dataset":
        dataset(argv[2], int(argv[3]))
    elif len(argv) == 4 and argv[1] == "package":
        preset_package(argv[2], argv[3])
    elif len(argv) in (3, 4, 5) and argv[1] == "psd":
        psd(argv[2], "--header" in argv[3:], "--empty-values" in argv[3:])
    elif len(argv) >= 3 and argv[1] == "psd-each":
        psd_each(argv[2:])
    elif len(argv) == 3 and argv[1] == "resultclient":
        resultclient(int(argv[2]))
    elif len(argv) == 4 and argv[1] == "spectra":
        spectra(argv[2], int(argv[3]))
    elif len(argv) == 3 and argv[1] == "graymap":
        graymap(argv[2])
    elif len(argv) == 3 and argv[1] == "xnode":
        xnode(argv[2])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
