#!/usr/bin/python3
"""Checks the PW or CW sound kept as a WAVE file against the Doppler shifts
the simulated flow implies.

Arguments: the WAVE file; a text file whose first line is the sample rate of
the sound's I/Q values (Hz) and whose further lines give, for every value of
the run, the largest Doppler shift heard (Hz); optionally "chord",
"cutoff=HZ" (the wall filter's cut-off: next to nothing may be left below
half of it) and "side=C" (the flow towards the probe is heard on channel C,
0 left or 1 right, well above the other and not moving with it). A PW
gate's velocities spread evenly from 0 to that largest one; a CW line
crossing the vessel's axis hears 1 - r^2 of it for every r along its chord
(most of its energy near the largest shift). The expected sound spectrum is
the run's mix of these spreads, each aliased by the rate. The file is read
with Python's own WAVE reader, the spectrum measured with numpy.
"""
import sys
import wave

import numpy as np


def main():
    with wave.open(sys.argv[1], "rb") as w:
        assert w.getnchannels() == 2, w.getnchannels()
        assert w.getsampwidth() == 2, w.getsampwidth()
        rate = w.getframerate()
        frames = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").reshape(-1, 2).astype(float)
    options = dict(a.split("=", 1) if "=" in a else (a, "") for a in sys.argv[3:])
    lines = open(sys.argv[2]).read().split()
    prf = float(lines[0])
    shifts = np.array([float(x) for x in lines[1:]])
    assert rate == 2 * prf, (rate, prf)
    assert len(frames) > rate, "less than a second was played"

    # Measured: the mean power spectrum of both channels in Hann frames.
    n = 512
    hop = n // 2
    window = np.hanning(n)
    channel = np.zeros((2, n // 2 + 1))
    for start in range(0, len(frames) - n, hop):
        for c in range(2):
            channel[c] += np.abs(np.fft.rfft(frames[start:start + n, c] * window)) ** 2
    power = channel.sum(axis=0)
    freqs = np.fft.rfftfreq(n, 1.0 / rate)

    # Expected: every sample's even spread of shifts, aliased into the PRF.
    u = (np.arange(64) + 0.5) / 64
    if "chord" in options:
        u = 1.0 - u * u
    spread = np.outer(shifts, u).ravel()
    aliased = np.abs((spread + prf / 2) % prf - prf / 2)
    edges = np.concatenate([freqs - (freqs[1] / 2), [freqs[-1] + freqs[1] / 2]])
    expected, _ = np.histogram(aliased, bins=edges)
    expected = expected.astype(float)

    # The wall's slow clutter (tens of Hz) is not flow: both start above it.
    keep = freqs >= 100.0
    measured = power[keep] / power[keep].sum()
    wanted = expected[keep] / expected[keep].sum()
    f = freqs[keep]

    def quantile(p, q):
        return f[np.searchsorted(np.cumsum(p), q)]

    report = []
    ok = True
    for q in (0.25, 0.5, 0.75, 0.9):
        got, want = quantile(measured, q), quantile(wanted, q)
        good = abs(got - want) <= 0.15 * want + 40.0
        ok &= good
        report.append("%d%% of the energy below %.0f Hz, the flow implies %.0f Hz%s"
                      % (q * 100, got, want, "" if good else "  <-- off"))
    beyond = measured[f > prf / 2 + 100.0].sum()
    report.append("energy above the Nyquist shift: %.3f" % beyond)
    ok &= beyond < 0.05
    ks = np.max(np.abs(np.cumsum(measured) - np.cumsum(wanted)))
    report.append("largest gap between the two distributions: %.3f" % ks)
    ok &= ks < 0.15
    if "cutoff" in options:
        below = power[freqs < 0.5 * float(options["cutoff"])].sum() / power.sum()
        report.append("share of the sound below half the wall filter's cut-off: %.4f" % below)
        ok &= below < 0.02
    if "side" in options:
        # The expected share of the flow's energy on each side: a shift
        # aliased past the Nyquist frequency is heard as the other direction.
        signed = (spread + prf / 2) % prf - prf / 2
        towards = np.mean(signed > 0)
        side = int(options["side"])
        share = channel[side][keep].sum() / power[keep].sum()
        corr = np.corrcoef(frames[:, 0], frames[:, 1])[0, 1]
        report.append("flow's energy on channel %d: %.3f (the flow implies %.3f); channels correlated %.3f"
                      % (side, share, towards, corr))
        ok &= share >= 0.8 * towards and abs(corr) < 0.5
    print("\n".join(report))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
