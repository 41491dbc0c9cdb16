"""Reference values for the front end's numeric kernels, from numpy and
scipy, one value per line:
  window <type> <n>                         Hann (0), Hamming (1), Blackman (2)
  firwin <n> <cutoff/nyquist> <type>        windowed-sinc low pass, unit DC gain
  delays <elements> <pitch> <c> <focus mm> <ceiling> <first> <count>
                                            per-element time of flight to an on-axis
                                            focus of a linear array, in 160-MHz clocks
  q15 <angle>...                            sine and cosine in Q15
"""
import sys

import numpy as np
from scipy import signal

WINDOWS = {0: "hann", 1: "hamming", 2: "blackman"}


def main(argv):
    case = argv[1]
    if case == "window":
        kind, n = int(argv[2]), int(argv[3])
        values = {0: np.hanning, 1: np.hamming, 2: np.blackman}[kind](n)
    elif case == "firwin":
        n, cutoff, kind = int(argv[2]), float(argv[3]), int(argv[4])
        values = signal.firwin(n, cutoff, window=WINDOWS[kind], scale=True)
    elif case == "delays":
        elements, pitch, c, focus, ceiling = int(argv[2]), float(argv[3]), float(argv[4]), float(argv[5]), float(argv[6])
        first, count = int(argv[7]), int(argv[8])
        clock_mm = c / 1000.0 * 0.00625
        x = (np.arange(elements) - elements // 2 + 0.5) * pitch
        centre = x[first:first + count].mean()
        r = np.hypot(x[first:first + count] - centre, focus)
        values = np.maximum(0.0, ceiling - (r - focus) / clock_mm)
    elif case == "q15":
        angles = np.array([float(a) for a in argv[2:]], dtype=np.float32)
        out = []
        for s in (np.sin(angles.astype(np.float64)).astype(np.float32), np.cos(angles.astype(np.float64)).astype(np.float32)):
            v = np.where(s > 0, s * np.float32(32768) + np.float32(0.5), s * np.float32(32768) - np.float32(0.5))
            out.append(np.minimum(np.trunc(v), 32767))
        values = np.column_stack(out).ravel()
    else:
        raise SystemExit("unknown case " + case)
    for v in values:
        print(repr(float(v)))


if __name__ == "__main__":
    main(sys.argv)
