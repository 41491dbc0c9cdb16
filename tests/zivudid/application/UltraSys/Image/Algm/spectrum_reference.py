#!/usr/bin/python3
"""Checks a spectral line against numpy: the folder holds iq.txt (256 I Q
pairs) and spectrum.txt (the 256 values the line record carries, in display
order). Exit status 0 when they agree within float tolerance."""
import sys

import numpy as np

folder = sys.argv[1]
iq = np.loadtxt(folder + "/iq.txt")
got = np.loadtxt(folder + "/spectrum.txt")
n = np.arange(256)
window = (1 - np.cos(2 * np.pi * n / 255)) / 2 * np.where(n % 2, -1.0, 1.0)
x = (iq[:, 0] + 1j * iq[:, 1]) * window
want = np.abs(np.fft.fft(x))[::-1]
err = np.max(np.abs(got - want))
print("largest difference %.6g of a peak of %.6g" % (err, want.max()))
sys.exit(0 if err <= 2e-6 * want.max() else 1)
