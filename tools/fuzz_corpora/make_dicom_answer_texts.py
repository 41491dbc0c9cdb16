#!/usr/bin/env python3
"""Seeds of fuzz_dicom_answer_texts: worklist answers' texts in the sets
peers name, as fuzz/dicom_answer_texts.cpp reads them (byte 0: the
program's language, odd for Chinese; then the set and the values, one a
line; '>' lines in a sequence item, '>=' naming its own set).

    make_dicom_answer_texts.py OUT_FOLDER
"""
import os
import sys


def seeds():
    yield "gb18030_in_chinese", bytes([13]) + b"GB18030\n" + "\u738b^\u82b3".encode("gb18030") + b"\nVET-GB"
    yield "utf8_in_chinese", bytes([13]) + b"ISO_IR 192\n" + "\u738b^\u82b3".encode("utf-8") + b"\n>" + \
        "\u9020\u5f71\u5242".encode("utf-8")
    yield "latin1_in_english", bytes([2]) + b"ISO_IR 100\n" + "M\u00fcller^J\u00f6rg".encode("latin-1")
    yield "item_own_set", bytes([2]) + b"ISO_IR 100\nDOE^JANE\n>=ISO_IR 192\n>" + "Jos\u00e9".encode("utf-8")
    yield "unknown_set", bytes([2]) + b"\\ISO 2022 IR 87\n\x1b$B\x3b\x33\x45\x44"


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
