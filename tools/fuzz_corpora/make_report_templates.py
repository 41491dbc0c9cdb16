#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_report_templates into fuzz/corpus/report_templates/
(or the folder given): the test corpus of templates, and templates that reach
outside themselves, each after one byte of condition answers."""
import os
import sys

top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(top, "fuzz", "corpus", "report_templates")
os.makedirs(out, exist_ok=True)
corpus = os.path.join(top, "tests", "data", "report_templates")

seeds = {}
for name in sorted(os.listdir(corpus)):
    if name.endswith(".xml"):
        with open(os.path.join(corpus, name), "rb") as f:
            seeds[name[:-4]] = f.read()
levels = [b'<!ENTITY e0 "lol lol lol">']
for i in range(1, 5):
    levels.append(b'<!ENTITY e%d "%s">' % (i, (b"&e%d;" % (i - 1)) * 10))
seeds["entity_bomb"] = b"<!DOCTYPE r [" + b"".join(levels) + b"]><r><body><tr><td>@x@&e4;</td></tr></body></r>"
seeds["outside_entity"] = (b'<!DOCTYPE r [<!ENTITY x SYSTEM "file:///etc/hostname">]>'
                           b"<r><body><tr><td>@x@&x;</td></tr></body></r>")
seeds["style_cut"] = (b'<r><head><style type="text/css"><!-- #a {font-size: 12pt; line-height: normal; } '
                      b"#b{font-size: } #c {--></style></head><body><tr><td id='a' type='SPACE'> </td>"
                      b"<td id='b'>@v@<div id='c'>x</div></td></tr></body></r>")
for i, (name, data) in enumerate(sorted(seeds.items())):
    with open(os.path.join(out, name), "wb") as f:
        f.write(bytes([(i * 37 + 0x5b) & 0xFF]) + data)
