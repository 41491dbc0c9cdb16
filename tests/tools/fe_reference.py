"""Reference values for the front end's numeric kernels, from numpy and
scipy, one value per line:
  window <type> <n> [<type> <n>...]         Hann (0), Hamming (1), Blackman (2),
                                            each window's values after the last's
  firwin <n> <cutoff/nyquist> <type> [...]  windowed-sinc low passes, unit DC gain
  delays <elements> <pitch> <c> <focus mm> <ceiling> <first> <count>
                                            per-element time of flight to an on-axis
                                            focus of a linear array, in 160-MHz clocks
  q15 <angle>...                            sine and cosine in Q15
  groupgains <reference> <signal>           the 32 channel-group gains of two raw
                                            captures (files of 240 lines of 512 bytes)
"""
import sys

import numpy as np

WINDOWS = {0: "hann", 1: "hamming", 2: "blackman"}


def group_gains(reference, signal_):
    raw = np.ones(32)
    for c in range(32):
        ref = reference[:, 16 * c:16 * c + 16].astype(np.float64).ravel()
        sig = signal_[:, 16 * c:16 * c + 16].astype(np.float64).ravel()
        m_r = max(ref.mean(), 1.0)
        m_s = float(np.floor(sig.mean()))
        s = max(np.sqrt(np.mean((sig - m_s) ** 2)), 1.0)
        if m_s / m_r < 1.7 or m_r > m_s:
            g = 1.0
        elif m_s / s < 1:
            g = 255.0 / sig.max()
        else:
            g = 100.0 / m_s
        raw[c] = min(max(g, 0.5), 1.5)
    out = raw.copy()
    out[1:31] = 0.25 * raw[0:30] + 0.5 * raw[1:31] + 0.25 * raw[2:32]
    return out


def main(argv):
    case = argv[1]
    if case == "window":
        # Several windows in one run: each run of the tests pays for the
        # interpreter and numpy's import, which cost more than the windows.
        pairs = [(int(argv[i]), int(argv[i + 1])) for i in range(2, len(argv) - 1, 2)]
        values = np.concatenate([{0: np.hanning, 1: np.hamming, 2: np.blackman}[kind](n) for kind, n in pairs])
    elif case == "firwin":
        # scipy only where it is used: its import is most of a run's time.
        from scipy import signal

        triples = [(int(argv[i]), float(argv[i + 1]), int(argv[i + 2])) for i in range(2, len(argv) - 2, 3)]
        values = np.concatenate(
            [signal.firwin(n, cutoff, window=WINDOWS[kind], scale=True) for n, cutoff, kind in triples])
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
    elif case == "groupgains":
        values = group_gains(*(np.fromfile(f, dtype=np.uint8).reshape(240, 512) for f in argv[2:4]))
    else:
        raise SystemExit("unknown case " + case)
    for v in values:
        print(repr(float(v)))


if __name__ == "__main__":
    main(sys.argv)
