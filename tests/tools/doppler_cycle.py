#!/usr/bin/env python3
"""The Doppler cycle values the simulated probe's phantom really has.

Worked out from the phantom's own definition, not from anything the program
measures.  The numbers (the vessel's depth, slope and radius, the heart's
period and the shape of its centre-velocity waveform) are read from the
phantom's header, HSimPhantom.h, so that this follows the phantom as it is
defined; what they mean is written out here: a straight tube, blood flowing
up its slope with a parabolic profile, and a beat of a systolic bell over a
diastolic run-off.  For one beam (its start, direction and gate) the fastest
blood inside the gate, seen along the beam, is what a spectrum's upper
envelope follows; from one beat of it come the peak systolic and end-diastolic
velocities, the mean, the pulsatility and resistance indexes and the heart
rate.  FLOOR (m/s, 0 unless given) is the centre velocity the
diastolic run-off settles towards.

    doppler_cycle.py X0 Z0 ANGLE GATE_MM GATE_LENGTH_MM [FLOOR]

prints "PS ED MEAN PI RI HR" (velocities in cm/s, along the beam).
"""
import math
import os
import re
import sys

HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "zivudid", "peripheral", "usb",
                      "simprobe", "HSimPhantom.h")
NAMES = ("kVesselDepthMm", "kVesselTilt", "kVesselRadiusMm", "kPeriodMs", "kSystolicPeakMps", "kSystolicPhase",
         "kSystolicWidth", "kRunOffStartMps", "kRunOffPhase", "kRunOffDecay")


def read_constants(path=HEADER):
    """The phantom's named constants: `static constexpr double NAME = VALUE;`."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    found = {}
    for name, value in re.findall(r"static\s+constexpr\s+double\s+(\w+)\s*=\s*([-+0-9.eE]+)\s*;", text):
        found[name] = float(value)
    missing = [n for n in NAMES if n not in found]
    if missing:
        raise SystemExit("HSimPhantom.h lacks " + ", ".join(missing))
    return found


C = read_constants()
AXIS_COS = 1.0 / math.sqrt(1.0 + C["kVesselTilt"] ** 2)
AXIS_SIN = C["kVesselTilt"] * AXIS_COS


def centre_velocity(t_ms, floor):
    """m/s on the vessel's axis at t_ms after an R wave."""
    phi = (t_ms % C["kPeriodMs"]) / C["kPeriodMs"]
    systole = C["kSystolicPeakMps"] * math.exp(-((phi - C["kSystolicPhase"]) / C["kSystolicWidth"]) ** 2)
    rise = min(phi / C["kSystolicPhase"], 1.0)
    decay = math.exp(-max(0.0, phi - C["kRunOffPhase"]) / C["kRunOffDecay"])
    run_off = floor + (C["kRunOffStartMps"] - floor) * rise * decay
    return max(systole, run_off)


def fastest_share(x0, z0, angle, gate, length):
    """The largest share of the axis's velocity seen along the beam inside the
    gate: (1 - (d/R)^2) times the cosine of the beam's true angle to the flow."""
    flow = (-AXIS_COS, -AXIS_SIN)
    beam = (math.sin(angle), math.cos(angle))
    towards = -(flow[0] * beam[0] + flow[1] * beam[1])
    radius = C["kVesselRadiusMm"]
    best = 0.0
    steps = 2000
    for k in range(steps + 1):
        s = gate - length / 2.0 + length * k / steps
        x, z = x0 + s * beam[0], z0 + s * beam[1]
        d = abs((z - C["kVesselDepthMm"]) * AXIS_COS - x * AXIS_SIN)
        if d < radius:
            best = max(best, 1.0 - (d / radius) ** 2)
    return best * towards


def cycle(share, floor):
    """PS, ED, mean, PI, RI and HR of one beat, sampled every 0.1 ms."""
    period = C["kPeriodMs"]
    n = int(period * 10)
    samples = [100.0 * share * centre_velocity(i * 0.1, floor) for i in range(n)]
    ps = max(samples)
    ed = min(samples)
    mean = sum(samples) / len(samples)
    pi = (ps - ed) / mean if mean > 0 else 0.0
    ri = (ps - ed) / ps if ps > 0 else 0.0
    return ps, ed, mean, pi, ri, 60000.0 / period


def main(argv):
    if len(argv) not in (6, 7):
        sys.stderr.write(__doc__)
        return 2
    x0, z0, angle, gate, length = (float(a) for a in argv[1:6])
    floor = float(argv[6]) if len(argv) == 7 else 0.0
    print("%.4f %.4f %.4f %.4f %.4f %.4f" % cycle(fastest_share(x0, z0, angle, gate, length), floor))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
