#!/usr/bin/env python3
"""Fails when an option that `halcyra --help` lists is missing from a page.

  check_options.py HALCYRA PAGE.md

Each option (a word starting with "--" in the help text) must stand in the
page in backticks, as `--name` or `--name VALUE`.
"""
import re
import subprocess
import sys


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    program, page = sys.argv[1:]
    run = subprocess.run([program, "--help"], capture_output=True, text=True, timeout=60)
    if run.returncode != 0:
        print("check_options: %s --help ended with %d" % (program, run.returncode), file=sys.stderr)
        return 1
    options = sorted(set(re.findall(r"(?<![\w-])--[a-z][a-z0-9-]*", run.stdout + run.stderr)))
    if not options:
        print("check_options: %s --help lists no option" % program, file=sys.stderr)
        return 1
    with open(page, encoding="utf-8") as f:
        text = f.read()
    missing = [o for o in options if not re.search(r"`" + re.escape(o) + r"[ `]", text)]
    for o in missing:
        print("check_options: %s lists %s, which %s does not describe" % (program, o, page), file=sys.stderr)
    print("check_options: %d options, %d missing" % (len(options), len(missing)))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
