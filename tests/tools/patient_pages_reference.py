#!/usr/bin/env python3
"""Reference table for the registration dialog's exam pages.

Prints one case per line, worked out with Python's datetime and float32
arithmetic (numpy), for the tests to compare with what the pages show:

  ob KIND REF INPUT_GA EXAM GESTATION GA_TEXT SECOND
     dates as YYYY-MM-DD, GA_TEXT like 8w3d, "-" when nothing is valid
  bsa HEIGHT_CM WEIGHT WEIGHT_UNIT FORMULA AREA
     AREA with two decimals, "-" for none
"""
import datetime
import numpy as np

# Species gestation lengths in days: dog, cat, equine, bovine, ovine.
GESTATION = [64, 58, 330, 285, 145]
KINDS = ["LMP", "IVF", "PRV", "BBT", "EDD"]


def ob(kind, ref, input_ga, exam, g):
    if kind == 0:
        edd = ref + datetime.timedelta(days=g)
    elif kind in (1, 3):
        edd = ref + datetime.timedelta(days=g - 14)
    elif kind == 2:
        if input_ga < 0:
            return None
        edd = ref + datetime.timedelta(days=g - input_ga)
    else:
        edd = ref
    if kind == 4:
        if exam > edd + datetime.timedelta(days=35):
            return None
    elif ref > exam:
        return None
    ga = (exam - (edd - datetime.timedelta(days=g))).days
    if ga <= 0 or ga > g:
        return None
    second = edd - datetime.timedelta(days=g) if kind == 4 else edd
    return "%dw%dd" % (ga // 7, ga % 7), second


def bsa(height_cm, weight, unit, formula):
    if height_cm < 0 or weight < 0 or formula not in (0, 1):
        return None
    kg = np.float32(weight) * np.float32(453.5924 / 1000.0) if unit == 8003 else np.float32(weight)
    k = np.float32(71.84 if formula == 1 else 73.58)
    area = (np.float32(kg) ** np.float32(0.425)) * (np.float32(height_cm) ** np.float32(0.725)) / np.float32(10000) * k
    return float(area)


def main():
    exam = datetime.date(2012, 6, 2)
    for species, g in enumerate(GESTATION):
        offsets = [1, g // 3, g - 1, g, g + 1, -1] if g < 100 else [7, g // 2, g]
        for kind in range(5):
            for off in offsets:
                if kind == 4:
                    ref = exam + datetime.timedelta(days=g - off)
                else:
                    ref = exam - datetime.timedelta(days=off)
                for input_ga in ([0, 21, g - 1] if kind == 2 else [0]):
                    r = ob(kind, ref, input_ga, exam, g)
                    text, second = r if r else ("-", None)
                    print("ob %d %s %d %s %d %s %s" % (kind, ref.isoformat(), input_ga, exam.isoformat(), g, text,
                                                        second.isoformat() if second else "-"))
        # An EDD long past: more than 35 days ago dates nothing.
        for days in (35, 36):
            ref = exam - datetime.timedelta(days=days)
            r = ob(4, ref, 0, exam, g)
            text, second = r if r else ("-", None)
            print("ob 4 %s 0 %s %d %s %s" % (ref.isoformat(), exam.isoformat(), g, text,
                                              second.isoformat() if second else "-"))
    for height, weight, unit, formula in [(170, 70, 8000, 0), (170, 70, 8000, 1), (60, 25.5, 8000, 0),
                                          (45.5, 12.25, 8003, 1), (120, 0, 8000, 0), (0, 30, 8000, 1),
                                          (999.9, 999.9, 8000, 0), (35, 4.2, 8003, 0)]:
        a = bsa(height, weight, unit, formula)
        print("bsa %s %s %d %d %s" % (height, weight, unit, formula, "-" if a is None else "%.2f" % a))


if __name__ == "__main__":
    main()
