#!/usr/bin/env python3
"""Writes the fetal growth tables of the dog's and the cat's OB items.

No growth tables ship with the program. The species' items date a
pregnancy by their gestational-age formulas (GA in days from the measured
value M, in the program's built-in formula rows); a growth table is the
inverse: for each day of gestation the value an average fetus measures, with
a band around it. The band is a stated spread of SPREAD (10 per cent) below
and above the mean.

For every dog and cat item the formula rows are read from the program's own
source (HGestation.cpp: the formula rows and the item-to-table map), each
day from the first the formula reaches with a positive value to the
species' gestation gets the mean by bisection, and the table is written as
tab-separated rows: table id, item key, day, lower, mean, upper (centimetres,
four decimals).

  tools/growth_tables/make_growth_tables.py            rewrites data/measure/growth_tables.tsv
  tools/growth_tables/make_growth_tables.py --check    exit 1 when the file differs
"""
import argparse
import math
import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
SOURCE = os.path.join(ROOT, 'zivudid', 'component', 'measure', 'model', 'HGestation.cpp')
OUTPUT = os.path.join(ROOT, 'data', 'measure', 'growth_tables.tsv')
SPREAD = 0.10
SPECIES = ('DOG.OB.', 'CAT.OB.')
LARGEST = 100.0  # centimetres: far above any fetus of these species


def formula_rows(text):
    rows = {}
    for table, days, unit, formula in re.findall(r'Row\((\d+), (\d+), (\d+), "([^"]+)"\)', text):
        rows[int(table)] = (int(days), int(unit), formula)
    return rows


def item_tables(text):
    return [(key, int(table)) for key, table in re.findall(r'\{"([A-Z]+\.OB\.[A-Za-z.]+)", (\d+)\}', text)]


def ga_of(formula):
    expression = formula.replace('LN(', 'math.log(')
    return lambda m: eval(expression, {'math': math}, {'M': m})


def mean_for_day(ga, day):
    low, high = 1e-4, LARGEST
    if ga(low) > day or ga(high) < day:
        return None
    for _ in range(100):
        mid = (low + high) / 2
        if ga(mid) < day:
            low = mid
        else:
            high = mid
    return (low + high) / 2


def table_lines():
    text = open(SOURCE, encoding='utf-8').read()
    rows = formula_rows(text)
    lines = ['# Fetal growth tables of the dog\'s and cat\'s OB items, made by tools/growth_tables/make_growth_tables.py',
             '# from the items\' GA formulas: day of gestation -> mean value, and the mean -/+ %d per cent.' % round(SPREAD * 100),
             '# table\titem\tday\tlower\tmean\tupper (cm)']
    for key, table in item_tables(text):
        if not key.startswith(SPECIES) or table not in rows:
            continue
        days, unit, formula = rows[table]
        if unit != 3001:
            continue
        ga = ga_of(formula)
        for day in range(1, days + 1):
            mean = mean_for_day(ga, day)
            if mean is None:
                continue
            lines.append('%d\t%s\t%d\t%.4f\t%.4f\t%.4f' % (table, key, day, mean * (1 - SPREAD), mean, mean * (1 + SPREAD)))
    return '\n'.join(lines) + '\n'


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--check', action='store_true')
    args = parser.parse_args()
    wanted = table_lines()
    if args.check:
        current = open(OUTPUT, encoding='utf-8').read() if os.path.exists(OUTPUT) else ''
        return 0 if current == wanted else 1
    with open(OUTPUT + '.tmp', 'w', encoding='utf-8') as f:
        f.write(wanted)
    os.replace(OUTPUT + '.tmp', OUTPUT)
    return 0


if __name__ == '__main__':
    sys.exit(main())
