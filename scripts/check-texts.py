#!/usr/bin/env python3
"""Checks that every screen text with a second-meaning mark has its English text.

A text such as "Cancel#01" is the same word as "Cancel" used with another
meaning elsewhere; the language table gives it the plain word. Without a row
in tools/language_files/english.txt the screen shows the mark itself
("Cancel#01"), which no compiler and few tests notice.

  scripts/check-texts.py           the check (exit 1, a line per missing text)
  scripts/check-texts.py --root R  the same over another tree (its tests)
"""
import argparse
import os
import re
import sys

# A string literal that ends in "#" and one or two digits.
MARKED = re.compile(r'"((?:[^"\\\n]|\\.){1,80}#[0-9]{1,2})"')
SOURCES = ('.cpp', '.h')


def table_keys(path):
    keys = set()
    with open(path, encoding='utf-8', errors='replace') as f:
        for line in f:
            if line.startswith('#') or '\t' not in line:
                continue
            keys.add(line.split('\t', 1)[0])
    return keys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--root', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    args = parser.parse_args()
    keys = table_keys(os.path.join(args.root, 'tools', 'language_files', 'english.txt'))
    findings = []
    for top in ('zivudid', 'src'):
        for folder, _, files in os.walk(os.path.join(args.root, top)):
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding='utf-8', errors='replace') as f:
                    for number, line in enumerate(f, 1):
                        for text in MARKED.findall(line):
                            if text not in keys:
                                findings.append(f'{os.path.relpath(path, args.root)}:{number}: "{text}" has no English text')
    for finding in sorted(set(findings)):
        print(finding)
    if findings:
        return 1
    print('texts: every marked screen text has its English text')
    return 0


if __name__ == '__main__':
    sys.exit(main())
