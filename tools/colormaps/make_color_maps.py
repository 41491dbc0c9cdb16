#!/usr/bin/env python3
"""Writes the colour spectra and gray maps the program ships, from the
authored descriptions below, in the byte layouts the program reads.

  make_color_maps.py COLOR_FOLDER GRAY_FOLDER

COLOR_FOLDER gets Tintmap.bin, Dmap.bin, Pmap.bin, dPmap.bin, Vmap.bin, VVmap.bin, the
three selection tables and Colormapindex.bin; GRAY_FOLDER gets the gray maps,
their group index and x-node files for rows B and D.
"""
import math
import os
import struct
import sys

HEADER = b"HALCYRA\0"  # 8 bytes the program does not interpret


def clamp(v):
    return max(0, min(255, int(v)))


def ramp(c0, c1, i, n):
    f = i / float(n - 1) if n > 1 else 0.0
    return tuple(clamp(a + (b - a) * f) for a, b in zip(c0, c1))


def gradient(stops, i):
    """Colour of entry i (0..255) along a list of (position, (r, g, b))."""
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if p0 <= i <= p1:
            return ramp(c0, c1, i - p0, p1 - p0 + 1)
    return stops[-1][1]


def record(name, lines):
    """A spectrum record: 10-byte name, then lines * 256 entries of 4 bytes
    (an unused byte, red, green, blue)."""
    out = name.encode("ascii").ljust(10, b"\0")[:10]
    for line in lines:
        assert len(line) == 256
        for r, g, b in line:
            out += bytes([0, r, g, b])
    return out


def tint_maps():
    tints = [(255, 200, 140), (150, 190, 255), (170, 255, 170), (255, 255, 190), (255, 170, 220),
             (200, 255, 255), (235, 235, 235), (255, 215, 120)]
    return [record("Tint Map%d" % (k + 1), [[ramp((0, 0, 0), t, i, 256) for i in range(256)]])
            for k, t in enumerate(tints)]


# The program's built-in colour palettes (the codes of a picture with colour
# on, 0x80 to 0xFF), stop by stop as the program ramps them: the first
# velocity and power maps of the store show exactly these, so a picture
# drawn with map 1 looks as it did before any map was chosen.
BUILT_IN_VELOCITY = [(0x80, (0, 0, 96)), (0x98, (0, 40, 200)), (0xA8, (0, 120, 255)), (0xBF, (0, 255, 255)),
                     (0xC0, (96, 0, 0)), (0xD8, (200, 0, 0)), (0xE8, (255, 110, 0)), (0xFF, (255, 255, 0))]
BUILT_IN_POWER = [(0x80, (64, 0, 0)), (0xA0, (150, 24, 0)), (0xC0, (220, 90, 0)), (0xE0, (255, 170, 30)),
                  (0xFF, (255, 240, 140))]


def built_in_codes(stops):
    codes = {}
    for (a, ca), (b, cb) in zip(stops, stops[1:]):
        if b == a + 1:
            continue
        for c in range(a, b + 1):
            t = (c - a) / (b - a)
            codes[c] = tuple(int(math.floor(x + (y - x) * t + 0.5)) for x, y in zip(ca, cb))
    return codes


def built_in_velocity_line():
    """Code 0xC0 + k (towards, speed k) at entries 2k and 2k + 1, code
    0x80 + k (away) at entries 255 - 2k and 254 - 2k."""
    codes = built_in_codes(BUILT_IN_VELOCITY)
    line = [None] * 256
    for k in range(64):
        line[2 * k] = line[2 * k + 1] = codes[0xC0 + k]
        line[255 - 2 * k] = line[254 - 2 * k] = codes[0x80 + k]
    return line


def built_in_power_line():
    codes = built_in_codes(BUILT_IN_POWER)
    return [codes[0x80 + i // 2] for i in range(256)]


def power_maps():
    shapes = [
        [(0, (0, 0, 0)), (96, (128, 0, 0)), (192, (255, 128, 0)), (255, (255, 255, 128))],
        [(0, (0, 0, 0)), (128, (160, 32, 96)), (255, (255, 200, 255))],
        [(0, (0, 0, 0)), (128, (200, 80, 0)), (255, (255, 255, 0))],
        [(0, (0, 0, 0)), (255, (255, 255, 255))],
        [(0, (0, 0, 64)), (128, (0, 128, 255)), (255, (200, 255, 255))],
        [(0, (0, 0, 0)), (64, (96, 0, 0)), (160, (255, 64, 0)), (255, (255, 230, 200))],
    ]
    lines = [built_in_power_line()] + [[gradient(s, i) for i in range(256)] for s in shapes[1:]]
    return [record("P%d" % (k + 1), [line]) for k, line in enumerate(lines)]


def signed_line(pos_stops, neg_stops):
    """Entries 0..127 are flow towards the probe, 128..255 away from it."""
    line = [gradient(pos_stops, i * 2) for i in range(128)]
    line += [gradient(neg_stops, 255 - (i - 128) * 2) for i in range(128, 256)]
    return line


def directional_power_maps():
    pairs = [
        ([(0, (0, 0, 0)), (255, (255, 160, 0))], [(0, (0, 0, 0)), (255, (0, 160, 255))]),
        ([(0, (0, 0, 0)), (255, (255, 64, 64))], [(0, (0, 0, 0)), (255, (64, 64, 255))]),
        ([(0, (0, 0, 0)), (255, (255, 255, 0))], [(0, (0, 0, 0)), (255, (0, 255, 255))]),
        ([(0, (32, 0, 0)), (255, (255, 200, 160))], [(0, (0, 0, 32)), (255, (160, 200, 255))]),
    ]
    return [record("dP%d" % (k + 1), [signed_line(p, n)]) for k, (p, n) in enumerate(pairs)]


VELOCITY = [
    ([(0, (0, 0, 0)), (128, (160, 0, 0)), (255, (255, 255, 0))], [(0, (0, 0, 0)), (128, (0, 0, 160)), (255, (0, 255, 255))]),
    ([(0, (0, 0, 0)), (255, (255, 0, 0))], [(0, (0, 0, 0)), (255, (0, 0, 255))]),
    ([(0, (0, 0, 0)), (160, (255, 96, 0)), (255, (255, 255, 200))], [(0, (0, 0, 0)), (160, (0, 96, 255)), (255, (200, 255, 255))]),
    ([(0, (0, 0, 0)), (255, (255, 128, 128))], [(0, (0, 0, 0)), (255, (128, 128, 255))]),
    ([(0, (0, 32, 0)), (255, (255, 255, 0))], [(0, (0, 32, 0)), (255, (0, 255, 160))]),
    ([(0, (0, 0, 0)), (96, (128, 0, 64)), (255, (255, 160, 160))], [(0, (0, 0, 0)), (96, (64, 0, 128)), (255, (160, 160, 255))]),
]


def section_maps():
    """The volume's section colours: names starting with D, one line each,
    dark to light so that the echoes keep their order of brightness."""
    shapes = [
        [(0, (0, 0, 0)), (128, (150, 110, 70)), (255, (255, 240, 210))],
        [(0, (0, 0, 0)), (128, (90, 120, 150)), (255, (220, 240, 255))],
        [(0, (0, 0, 0)), (128, (150, 90, 60)), (255, (255, 220, 160))],
        [(0, (0, 0, 0)), (128, (110, 140, 100)), (255, (230, 255, 220))],
    ]
    return [record("DSect%d" % (k + 1), [[gradient(s, i) for i in range(256)]]) for k, s in enumerate(shapes)]


def velocity_maps():
    lines = [built_in_velocity_line()] + [signed_line(p, n) for p, n in VELOCITY[1:]]
    return [record("V%d" % (k + 1), [line]) for k, line in enumerate(lines)]


def velocity_variance_maps():
    maps = []
    for k in range(4):
        p, n = VELOCITY[k]
        base = signed_line(p, n)
        lines = []
        for v in range(16):
            add = v * 16
            lines.append([(r, clamp(g + add), b) for r, g, b in base])
        maps.append(record("VV%d" % (k + 1), lines))
    return maps


def selection_table(per_key, keys):
    """8-byte header, then 4 keys of per_key entries: prefix index (16 bits,
    high byte first), map number, enabled."""
    out = HEADER
    for key in range(4):
        entries = keys[key] if key < len(keys) else keys[0]
        for i in range(per_key):
            if i < len(entries):
                prefix, number, enabled = entries[i]
            else:
                prefix, number, enabled = 0, 0, 0
            out += struct.pack(">HBb", prefix, number, enabled)
    return out


def probe_table(probes):
    out = HEADER
    for p in range(probes):
        # Linear probes (every fourth number) use the second key of the
        # velocity and tint tables.
        k = 1 if p % 4 == 1 else 0
        out += bytes([k, k, 0, k, k, 0, k, k])
    return out


X_DEFAULT = [0, 32, 64, 96, 128, 160, 192, 224, 255]


GRAY_COLUMNS = 18
GRAY_STRAIGHT = 6


def gamma_curve(n):
    """The program's own curve of map n (1 to 18), which images show where the
    store keeps no map: 255 (i / 255) ^ g, g rising by a tenth a map from 0.5,
    straight at map 6, rounded half away from zero."""
    g = 1.0 + 0.1 * (n - GRAY_STRAIGHT)
    curve = []
    for i in range(256):
        v = 255.0 * math.pow(i / 255.0, g)
        curve.append(int(v) + (1 if v - int(v) >= 0.5 else 0))
    return curve


def gray_maps():
    """The eighteen maps every exam mode starts with: the program's own
    curves, neither remapped nor rejected, their nodes on the curve at the
    default x positions, so that the shipped store shows what a machine
    without one shows."""
    maps = []
    for n in range(1, GRAY_COLUMNS + 1):
        curve = gamma_curve(n)
        maps.append(([curve[x] for x in X_DEFAULT], curve, 0, 0))
    return maps


def gray_file(maps):
    c = len(maps)
    out = HEADER + bytes([c])
    for ys, curve, _, _ in maps:
        out += bytes(curve)
    for ys, _, _, _ in maps:
        out += bytes(ys) + bytes(11)
    out += bytes(m[2] for m in maps)
    out += bytes(m[3] for m in maps)
    assert len(out) == 9 + 278 * c
    return out


def group_index(count):
    """Keys spread over the six groups; in every group column n names map n."""
    groups = bytes((key % 6) + 1 for key in range(30))
    table = bytes(n if n <= count else 0 for _ in range(6) for n in range(1, GRAY_COLUMNS + 1))
    return HEADER + groups + table


def xnode_file():
    return HEADER + bytes(X_DEFAULT) * 30


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    color, gray = argv[1], argv[2]
    write(color, "Tintmap.bin", b"".join(tint_maps()))
    write(color, "Dmap.bin", b"".join(section_maps()))
    write(color, "Pmap.bin", b"".join(power_maps()))
    write(color, "dPmap.bin", b"".join(directional_power_maps()))
    write(color, "Vmap.bin", b"".join(velocity_maps()))
    write(color, "VVmap.bin", b"".join(velocity_variance_maps()))
    tint = [(0, n, 1) for n in range(1, 9)]
    write(color, "Tintmapgroup.bin", selection_table(10, [tint, [(0, n, 1) for n in (2, 4, 6, 8, 1)]]))
    # The program's short velocity list takes positions 1, 3, 4, 5, 6 and 9
    # of key 0: V1 second, so that both lists start at the built-in map.
    velocity = [(3, n, 1) for n in (2, 1, 3, 4, 5, 6)] + [(4, n, 1) for n in range(1, 5)]
    write(color, "VMapgroup.bin", selection_table(30, [velocity, [(3, n, 1) for n in (2, 1, 3)] + [(4, 1, 1)]]))
    power = [(1, n, 1) for n in range(1, 7)] + [(2, n, 1) for n in range(1, 5)]
    write(color, "Pmapgroup.bin", selection_table(20, [power, [(1, n, 1) for n in (1, 3)] + [(2, 1, 1), (2, 2, 1)]]))
    write(color, "Colormapindex.bin", probe_table(64))
    for letter in ("B", "D"):
        maps = gray_maps()
        write(gray, letter + "GrayMap.bin", gray_file(maps))
        write(gray, letter + "GrayMapGroupIndex.bin", group_index(len(maps)))
        write(gray, letter + "XNode.bin", xnode_file())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
