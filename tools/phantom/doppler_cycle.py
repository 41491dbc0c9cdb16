#!/usr/bin/env python3
"""The Doppler cycle values the simulated probe's phantom really has.

Worked out from the phantom's own definition, not from anything the program
computes: the vessel (a straight tube, 25 mm below the face's middle, falling
30 degrees towards +x, 3 mm in radius, blood flowing up the slope with a
parabolic profile), the heart's centre-velocity waveform (800 ms a beat) and
one beam (its start, direction and gate).  FLOOR (m/s, 0 unless given) is the
centre velocity the diastolic run-off settles towards.  The fastest blood inside the gate,
seen along the beam, is what a spectrum's upper envelope follows; from one
beat of it come the peak systolic and end-diastolic velocities, the mean, the
pulsatility and resistance indexes and the heart rate.

    doppler_cycle.py X0 Z0 ANGLE GATE_MM GATE_LENGTH_MM [FLOOR]

prints "PS ED MEAN PI RI HR" (velocities in cm/s, along the beam).
"""
import math
import sys

VESSEL_DEPTH_MM = 25.0
TILT = math.tan(math.radians(30.0))
RADIUS_MM = 3.0
PERIOD_MS = 800.0
AXIS_COS = 1.0 / math.sqrt(1.0 + TILT * TILT)
AXIS_SIN = TILT * AXIS_COS


def centre_velocity(t_ms, floor):
    """m/s on the vessel's axis: a systolic peak, then a diastolic run-off
    from 0.25 m/s towards the floor, which the R wave starts from."""
    phi = (t_ms % PERIOD_MS) / PERIOD_MS
    systole = 0.9 * math.exp(-((phi - 0.15) / 0.06) ** 2)
    rise = phi / 0.15 if phi < 0.15 else 1.0
    run_off = floor + (0.25 - floor) * rise * math.exp(-max(0.0, phi - 0.3) / 0.35)
    return max(systole, run_off)


def fastest_share(x0, z0, angle, gate, length):
    """The largest share of the axis's velocity seen along the beam inside the
    gate: (1 - (d/R)^2) times the cosine of the beam's true angle to the flow."""
    flow = (-AXIS_COS, -AXIS_SIN)
    beam = (math.sin(angle), math.cos(angle))
    towards = -(flow[0] * beam[0] + flow[1] * beam[1])
    best = 0.0
    steps = 2000
    for k in range(steps + 1):
        s = gate - length / 2.0 + length * k / steps
        x, z = x0 + s * beam[0], z0 + s * beam[1]
        d = abs((z - VESSEL_DEPTH_MM) * AXIS_COS - x * AXIS_SIN)
        if d < RADIUS_MM:
            best = max(best, 1.0 - (d / RADIUS_MM) ** 2)
    return best * towards


def main(argv):
    if len(argv) not in (6, 7):
        sys.stderr.write(__doc__)
        return 2
    x0, z0, angle, gate, length = (float(a) for a in argv[1:6])
    floor = float(argv[6]) if len(argv) == 7 else 0.0
    share = fastest_share(x0, z0, angle, gate, length)
    samples = [100.0 * share * centre_velocity(i * 0.1, floor) for i in range(int(PERIOD_MS * 10))]
    ps, ed = max(samples), min(samples)
    mean = sum(samples) / len(samples)
    pi = (ps - ed) / mean if mean > 0 else 0.0
    ri = (ps - ed) / ps if ps > 0 else 0.0
    print("%.4f %.4f %.4f %.4f %.4f %.4f" % (ps, ed, mean, pi, ri, 60000.0 / PERIOD_MS))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
