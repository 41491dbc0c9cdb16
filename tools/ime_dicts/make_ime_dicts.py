#!/usr/bin/env python3
"""Builds the input methods' dictionary files from Debian packages:

  pinyin dictionary   rime-data-pinyin-simp (words and readings, re-coded to
                      GBK), wrapped in an update-file container
  WuBi dictionary     rime-data-wubi (shape codes of up to four letters,
                      re-coded to GBK), wrapped in an update-file container
  pinyin map          unicode-data's Unihan readings (kMandarin): per
                      syllable a line of the GBK characters read so
  English word list   wamerican, with its two-letter index and a zero use
                      counter per word

Nothing it writes is committed; the build runs it into the drive tree.

    make_ime_dicts.py OUTDIR [--rime FILE] [--wubi FILE] [--unihan FILE] [--words FILE]

OUTDIR receives PinYin.dat, WuBi.dat, PinYinMap.txt, EnIndex.dat, EnDict.dat.
"""
import argparse
import bz2
import os
import re
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SYLLABLE_SOURCE = os.path.join(HERE, "..", "..", "zivudid", "framework", "widgets", "ime", "HPinYinSyllable.cpp")
TONELESS = str.maketrans("āáǎàēéěèīíǐìōóǒòūúǔùǖǘǚǜüńňǹḿ", "aaaaeeeeiiiioooouuuuvvvvvnnnm")


def syllable_table():
    """The syllables as the program knows them (one source of truth)."""
    text = open(SYLLABLE_SOURCE, encoding="ascii").read()
    block = text[text.index("kSyllables[][7] = {"):]
    block = block[:block.index("};")]
    table = re.findall(r'"([a-z]+)"', block)
    if len(table) != 409:
        sys.exit("syllable table not found")
    return set(table)


def split(text, table):
    """Longest match first, as the program splits typed pinyin."""
    out, p = [], 0
    while p < len(text):
        for n in range(min(6, len(text) - p), 0, -1):
            piece = text[p:p + n]
            if n == 1 or piece in ("ch", "sh", "zh") or piece in table:
                out.append(piece)
                p += n
                break
    return out


def gbk(word):
    try:
        data = word.encode("gbk")
    except UnicodeEncodeError:
        return None
    # Only double-byte characters: the engine counts characters as byte pairs.
    return data if len(data) == 2 * len(word) else None


def container(type_code, payload):
    """Tagged elements (tag, length big-endian): type, version, checksum, payload."""
    def element(tag, value):
        return struct.pack(">II", tag, len(value)) + value
    checksum = sum(payload) & 0xFFFFFFFF
    return (element(1, type_code.encode("ascii")) + element(4, b"1.0") +
            element(6, struct.pack(">I", checksum)) + element(7, payload))


def rime_entries(path):
    """(word, code columns) of a rime dictionary's body, comments left out."""
    in_body = False
    for raw in open(path, encoding="utf-8"):
        raw = raw.rstrip("\n")
        if raw == "...":
            in_body = True
            continue
        if not in_body or not raw or raw.startswith("#"):
            continue
        parts = raw.split("\t")
        if len(parts) >= 2:
            weight = int(parts[2]) if len(parts) > 2 and parts[2].isdigit() else 0
            yield parts[0], parts[1], weight


def dict_image(lines, keys):
    """Count, index of keys (each pointing at the first line whose code does
    not sort below it), then the lines "code word word" in code order; within
    a line single characters before longer words, then by weight."""
    body = bytearray()
    starts = []
    for code in sorted(lines):
        words, seen = [], set()
        for _, _, data in sorted(lines[code]):
            if data not in seen:
                seen.add(data)
                words.append(data)
        starts.append((code.encode("ascii"), len(body)))
        body += code.encode("ascii") + b" " + b" ".join(words) + b"\n"
    offsets, i = [], 0
    for key in sorted(k.encode("ascii") for k in keys):
        while i < len(starts) and starts[i][0] < key:
            i += 1
        offsets.append((key, starts[i][1] if i < len(starts) else len(body)))
    image = struct.pack("<H", len(offsets))
    for key, off in offsets:
        image += key.ljust(8, b"\0") + struct.pack("<i", off)
    return image + bytes(body)


def add_word(lines, code, data, weight):
    lines.setdefault(code, []).append((len(data) > 2, -weight, data))


def pinyin_image(rime_path, table):
    lines, keys = {}, set()
    for word, reading, weight in rime_entries(rime_path):
        reading = [s.replace("lve", "lue").replace("nve", "nue") for s in reading.split()]
        if not reading or any(s not in table for s in reading) or len(reading) != len(word):
            continue
        data = gbk(word)
        if data is None or b" " in data or len(data) > 32:
            continue
        joined = "".join(reading)
        code = joined if split(joined, table) == reading else "'".join(reading)
        if len(code) > 49:
            continue
        add_word(lines, code, data, weight)
        keys.add((reading[0] if "'" in code else split(code, table)[0])[:7])
    return dict_image(lines, keys)


def wubi_image(wubi_path):
    """Codes of one to four letters; the index is keyed by their first one
    and two letters, as the engine looks a code up by its first two."""
    lines, keys = {}, set()
    for word, code, weight in rime_entries(wubi_path):
        if not re.fullmatch(r"[a-z]{1,4}", code):
            continue
        data = gbk(word)
        if data is None or len(data) > 32:
            continue
        add_word(lines, code, data, weight)
        keys.update({code[:1], code[:2]})
    return dict_image(lines, keys)


def pinyin_map(unihan_path, table):
    """One line per syllable: "syllable TAB characters" (GBK pairs), CR LF."""
    lines = {}
    opener = bz2.open if unihan_path.endswith(".bz2") else open
    with opener(unihan_path, "rt", encoding="utf-8") as f:
        for raw in f:
            parts = raw.rstrip("\n").split("\t")
            if len(parts) != 3 or parts[1] != "kMandarin":
                continue
            data = gbk(chr(int(parts[0][2:], 16)))
            if data is None:
                continue
            for reading in parts[2].split():
                reading = reading.translate(TONELESS).replace("lve", "lue").replace("nve", "nue")
                if reading in table and data not in lines.setdefault(reading, []):
                    lines[reading].append(data)
    return b"".join(s.encode("ascii") + b"\t" + b"".join(sorted(lines[s])) + b"\r\n" for s in sorted(lines))


def english(words_path):
    words = sorted({w.strip() for w in open(words_path, encoding="latin-1")
                    if re.fullmatch(r"[a-z]+", w.strip())})
    words = sorted(w.encode("ascii") for w in words)
    text, index = bytearray(), []
    for w in words:
        key = w[:2]
        if not index or index[-1][0] != key:
            index.append((key, len(text)))
        text += w + b" " + b"\0\0"
    idx = struct.pack("<i", len(index)) + b"".join(k.ljust(2, b"\0") + struct.pack("<i", p) for k, p in index)
    return idx, struct.pack("<i", len(text)) + bytes(text)


def write(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("outdir")
    ap.add_argument("--rime", default="/usr/share/rime-data/pinyin_simp.dict.yaml")
    ap.add_argument("--wubi", default="/usr/share/rime-data/wubi86.dict.yaml")
    ap.add_argument("--unihan", default="/usr/share/unicode/Unihan_Readings.txt.bz2")
    ap.add_argument("--words", default="/usr/share/dict/american-english")
    a = ap.parse_args()
    os.makedirs(a.outdir, exist_ok=True)
    table = syllable_table()
    write(os.path.join(a.outdir, "PinYin.dat"), container("PYD", pinyin_image(a.rime, table)))
    write(os.path.join(a.outdir, "WuBi.dat"), container("WBD", wubi_image(a.wubi)))
    write(os.path.join(a.outdir, "PinYinMap.txt"), pinyin_map(a.unihan, table))
    idx, data = english(a.words)
    write(os.path.join(a.outdir, "EnIndex.dat"), idx)
    write(os.path.join(a.outdir, "EnDict.dat"), data)


if __name__ == "__main__":
    main()
