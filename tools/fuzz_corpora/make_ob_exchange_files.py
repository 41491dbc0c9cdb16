#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_ob_exchange_files into
fuzz/corpus/ob_exchange_files/ (or the folder given): the CR LF text files a
user OB table or formula is carried in, whole ones of each kind and damaged
ones the reader must refuse: a lower-case keyword, a cut header, more rows
claimed than present, a huge row count, three variables, an overlong name and
text, bare LF line ends and no closing line end."""
import os
import sys

here = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "fuzz", "corpus", "ob_exchange_files")
os.makedirs(here, exist_ok=True)


def text(lines, end="\r\n"):
    return (end.join(lines) + end).encode("latin-1")


def table(kind, rows, name="Mine GA", item=38000, count=None):
    head = ["TABLE", str(kind), "%f" % 10.0, "%f" % 60.5, "3002", "1",
            str(len(rows) if count is None else count), name, str(item), "21000", "21000"]
    body = []
    for r in rows:
        if kind == 1:
            body += ["%f" % r[0], str(r[1]), str(r[2]), str(r[3])]
        else:
            body += [str(r[0]), "%f" % r[1], "%f" % r[2], "%f" % r[3]]
    return head + body


def formula(kind=1, item=38032, name="Own", blocks=None):
    blocks = blocks or [([100034], [3001], "10.5+M0*M0"), ([100034, 38038], [3002, 21000], "M0/M1"), ([], [], "7")]
    lines = ["FORMULA", str(kind), str(item), name, "21000", "4", "21000"]
    for ids, units, t in blocks:
        lines += [str(len(ids))] + [str(i) for i in ids] + [str(u) for u in units] + [t]
    return lines


ga = table(1, [(12.25, 3, 70, 4), (20.5, 5, 98, 6)])
fg = table(0, [(98, 20.5, 24.25, 28.0), (112, -1.5, 30.0, 35.125)], name="Mine FG")
f = formula()
seeds = {
    "ga_table": text(ga),
    "fg_table": text(fg),
    "formula": text(f),
    "formula_fg": text(formula(kind=0, blocks=[([38038], [21000], "GA*0.5"), ([], [], ""), ([], [], "")])),
    "lower_case": text(["table"] + ga[1:]),
    "cut_header": text(ga[:8]),
    "rows_missing": text(table(1, [(1.0, 0, 30, 0)], count=3)),
    "huge_rows": text(table(0, [], count=2000000000)),
    "kind_two": text(["TABLE", "2"] + ga[2:]),
    "three_variables": text(f[:7] + ["3", "1", "2", "3", "1", "1", "1", "M0+M1+M2"]),
    "long_name": text(formula(name="n" * 40)),
    "long_text": text(formula(blocks=[([], [], "1" * 300), ([], [], ""), ([], [], "")])),
    "lf_only": text(f, end="\n"),
    "no_closing_end": text(f)[:-2],
    "placeholder_names": text(formula(blocks=[([3, 2], [3001, 3001], "M1*M0+M10"), ([], [], "M0"), ([], [], "")])),
}
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as fh:
        fh.write(data)
