#!/usr/bin/env python3
"""An independent reader of the OB table and formula export files: CR LF
lines, one value a line, "TABLE" or "FORMULA" first. Checks the layout
strictly (every line ends in CR LF, integers are plain decimals, reals have
six decimals, the line count follows from the counts) and prints one summary
line per value group, so that a test can compare it with what it wrote.

  ob_export_reader.py FILE   prints the summary; exit 1 on a layout fault
"""
import re
import sys

INT = re.compile(r'-?\d+\Z')
REAL = re.compile(r'-?\d+\.\d{6}\Z')


class Layout(Exception):
    pass


def split_lines(data):
    if not data.endswith(b'\r\n'):
        raise Layout('the last line does not end in CR LF')
    lines = data[:-2].split(b'\r\n')
    for n, line in enumerate(lines, 1):
        if b'\r' in line or b'\n' in line:
            raise Layout('line %d holds a stray line break' % n)
    return [line.decode('latin-1') for line in lines]


class Reader:
    def __init__(self, lines):
        self.lines = lines
        self.at = 0

    def take(self, pattern=None, what='value'):
        if self.at >= len(self.lines):
            raise Layout('file ends before the %s' % what)
        line = self.lines[self.at]
        self.at += 1
        if pattern is not None and not pattern.match(line):
            raise Layout('line %d (%s) is not a %s: %r' % (self.at, what, pattern.pattern, line))
        return line

    def int(self, what):
        return int(self.take(INT, what))

    def real(self, what):
        return float(self.take(REAL, what))

    def done(self):
        if self.at != len(self.lines):
            raise Layout('%d lines follow the last value' % (len(self.lines) - self.at))


def read_table(r, out):
    kind = r.int('table type')
    if kind not in (0, 1):
        raise Layout('table type %d' % kind)
    lo, hi = r.real('minimum'), r.real('maximum')
    unit, sd, rows = r.int('value unit'), r.int('SD type'), r.int('row count')
    name = r.take(what='name')
    item, age, second = r.int('item'), r.int('age unit'), r.int('second unit')
    if rows < 0:
        raise Layout('negative row count')
    out.append('table %s min %g max %g unit %d sd %d rows %d name %s item %d age %d second %d' %
               ('GA' if kind == 1 else 'FG', lo, hi, unit, sd, rows, name, item, age, second))
    for i in range(rows):
        if kind == 1:
            v, low, ga, high = r.real('value'), r.int('low'), r.int('GA'), r.int('high')
            out.append('row %d value %g low %d ga %d high %d' % (i, v, low, ga, high))
        else:
            ga, low, mean, high = r.int('GA'), r.real('low'), r.real('mean'), r.real('high')
            out.append('row %d ga %d low %g mean %g high %g' % (i, ga, low, mean, high))


def read_formula(r, out):
    kind = r.int('kind')
    item = r.int('item')
    name = r.take(what='name')
    params = [r.int('parameter') for _ in range(3)]
    out.append('formula kind %d item %d name %s params %s' % (kind, item, name, ' '.join(map(str, params))))
    for b in range(3):
        n = r.int('variable count')
        if not 0 <= n <= 2:
            raise Layout('block %d has %d variables' % (b, n))
        ids = [r.int('variable item') for _ in range(n)]
        units = [r.int('variable unit') for _ in range(n)]
        text = r.take(what='formula text')
        out.append('block %d ids %s units %s text %s' % (b, ids, units, text))


def main(path):
    with open(path, 'rb') as f:
        data = f.read()
    try:
        r = Reader(split_lines(data))
        head = r.take(what='head')
        out = ['lines %d' % len(r.lines)]
        if head == 'TABLE':
            read_table(r, out)
        elif head == 'FORMULA':
            read_formula(r, out)
        else:
            raise Layout('unknown head %r' % head)
        r.done()
    except Layout as e:
        print('layout: %s' % e)
        return 1
    print('\n'.join(out))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
