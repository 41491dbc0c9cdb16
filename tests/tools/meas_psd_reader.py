#!/usr/bin/env python3
"""Reads the measurement preset files ("MeasCustomPreset.PSD",
"MeasPreset.PSD") from their bytes alone, for the tests of the stores that
write them: the 48-byte header (absent from a file written without the
framework's header hook), the checksum record, the tree of blocks
(little-endian tag and length words; a length of 0xFFFFFFFF opens a group
that a record of length 0 closes), and in every table-shaped block its
table descriptions and rows. Entry blocks are unpacked with struct by their
stored layouts.

  meas_psd_reader.py FILE

prints one line per row: "<block id> <table> <column id>=<value> ...",
ints in decimal, floats as %g, texts in double quotes, entry blocks as
[entry;entry...] with the fields of an entry joined by ":". Exit status 1
with a message when the bytes break a rule of the layout.
"""
import struct
import sys

from psd_header import GROUP, check_sum, fail, open_block

DESC, TABLE_DESC, TABLE_TYPE, TABLE_NAME = 0x0100C000, 0x0100C001, 0x0100C002, 0x0100C003
COLUMN_DESC, COLUMN_ID, COLUMN_NAME, COLUMN_TYPE = 0x0100C004, 0x0100C005, 0x0100C006, 0x0100C007
DATA, TABLE_DATA, DATA_TYPE, DATA_NAME = 0x0100C009, 0x0100C00A, 0x0100C00B, 0x0100C00C
ROW_DATA, ROW_START, CELL_COLUMN, CELL_VALUE, ROW_END = 0x0100C00D, 0x0100C00E, 0x0100C00F, 0x0100C010, 0x0100C011

# (block id, table, column id) -> (struct format, count column id)
ENTRY_LAYOUTS = {
    (2133, "measop", 10): ("<iBBB65s", 11),
    (2133, "calcop", 4): ("<i65s3x", 5),
    (2133, "calcop", 9): ("<iB65s2x", 10),
    (2054, "measop", 10): ("<iiBB2x", 11),
    (2054, "measop", 19): ("<iBBB65s", 11),
    (2054, "calcop", 4): ("<i", 5),
    (2054, "calcop", 9): ("<iB3x", 10),
    (2054, "Study", 4): ("<i", 5),
    (2054, "Study", 14): ("<i65s3x", 5),
}


def tree(buf, pos, end_tag):
    """The records up to the end of the group: (tag, bytes or list)."""
    out = []
    while True:
        if pos + 8 > len(buf):
            fail("group %08X cut short" % end_tag)
        tag, length = struct.unpack_from("<II", buf, pos)
        pos += 8
        if length == 0:
            return out, pos
        if length == GROUP:
            children, pos = tree(buf, pos, tag)
            out.append((tag, children))
        else:
            if pos + length > len(buf):
                fail("record %08X runs past the end" % tag)
            out.append((tag, buf[pos:pos + length]))
            pos += length


def word(value):
    if len(value) != 4:
        fail("word of %d bytes" % len(value))
    return struct.unpack("<I", value)[0]


def text(value):
    return value.split(b"\0", 1)[0].decode("latin-1")


def descriptions(group):
    # The tables follow one another in one group, each opened by its type.
    tables = {}
    for tag, t in group:
        if tag != TABLE_DESC:
            continue
        ttype, name, columns = None, None, None
        for ctag, c in t:
            if ctag == TABLE_TYPE:
                if columns is not None:
                    tables[(ttype, name)] = columns
                ttype, name, columns = word(c), None, []
            elif ctag == TABLE_NAME:
                name = text(c)
            elif ctag == COLUMN_DESC and columns is not None:
                # So do the columns, each opened by its id.
                for f, v in c:
                    if f == COLUMN_ID:
                        columns.append({"id": struct.unpack("<i", v)[0]})
                    elif f == COLUMN_TYPE and columns:
                        columns[-1]["type"] = word(v)
                    elif f == COLUMN_NAME and columns:
                        columns[-1]["name"] = text(v)
        if columns is not None:
            tables[(ttype, name)] = columns
    return tables


def entries(block, table, column, raw, row):
    layout = ENTRY_LAYOUTS.get((block, table, column))
    if not layout:
        return raw.hex()
    fmt, count_column = layout
    size = struct.calcsize(fmt)
    if len(raw) % size:
        fail("%s column %d: %d bytes is no whole number of %d-byte entries" % (table, column, len(raw), size))
    if count_column in row and row[count_column] != len(raw) // size:
        fail("%s column %d: count %d, block of %d entries" % (table, column, row[count_column], len(raw) // size))
    parts = []
    for fields in struct.iter_unpack(fmt, raw):
        parts.append(":".join(text(f) if isinstance(f, bytes) else str(f) for f in fields))
    return "[" + ";".join(parts) + "]"


def rows(block, desc, group, out):
    ttype, name = None, None
    for tag, v in group:
        if tag == DATA_TYPE:
            ttype = word(v)
        elif tag == DATA_NAME:
            name = text(v)
        elif tag == ROW_DATA:
            columns = desc.get((ttype, name))
            if columns is None:
                fail("rows of table %s without a description" % name)
            row, cells, position = {}, [], None
            for rtag, r in v:
                if rtag == ROW_START:
                    row, cells = {}, []
                elif rtag == CELL_COLUMN:
                    position = word(r)
                    if position >= len(columns):
                        fail("%s: cell of column %d of %d" % (name, position, len(columns)))
                elif rtag == CELL_VALUE:
                    col = columns[position]
                    if col["type"] == 0:
                        row[col["id"]] = struct.unpack("<i", r)[0]
                    elif col["type"] == 1:
                        row[col["id"]] = struct.unpack("<f", r)[0]
                    elif col["type"] == 3:
                        if not r.endswith(b"\0"):
                            fail("%s: text without its NUL" % name)
                        row[col["id"]] = '"%s"' % text(r)
                    else:
                        cells.append((col["id"], r))
                elif rtag == ROW_END:
                    for cid, raw in cells:
                        row[cid] = entries(block, name, cid, raw, row)
                    values = " ".join("%d=%s" % (k, ("%g" % x) if isinstance(x, float) else x)
                                      for k, x in sorted(row.items()))
                    out.append("%d %s %s" % (block, name, values))


def walk(records, block, out):
    desc = {}
    for tag, v in records:
        if not isinstance(v, list):
            continue
        if tag == DESC:
            desc = descriptions(v)
        elif tag == DATA:
            for ttag, t in v:
                if ttag == TABLE_DATA:
                    rows(block, desc, t, out)
        else:
            walk(v, tag, out)


def main(path):
    # A file written without the framework's header hook starts with its
    # checksum record.
    raw = open(path, "rb").read()
    if raw[0:4] == b"\xfe\xff\xff\x8f":
        check_sum(raw, 0)
        if len(raw) < 20 or struct.unpack_from("<I", raw, 16)[0] != GROUP:
            fail("no block after the checksum")
        buf, tag, start = raw, struct.unpack_from("<I", raw, 12)[0], 20
    else:
        buf, tag = open_block(path)
        start = 68
    records, end = tree(buf, start, tag)
    if end != len(buf):
        fail("%d bytes after the block" % (len(buf) - end))
    out = []
    walk(records, tag, out)
    print("\n".join(out))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        fail(__doc__)
    main(sys.argv[1])
