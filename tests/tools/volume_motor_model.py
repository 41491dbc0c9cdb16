#!/usr/bin/env python3
"""An independent model of the volume probe's motor plan.

Reads a file of cases written by the motor plan's test: for each case the
kind of computation (preview, sweep, static, beta), the input block the
computation started from (53 words, floats as their bits), the probe
data's linear answers, and what the program computed: the output block,
the 1023 step intervals and the 128-entry sine table. Works the plan out
again in single precision where the program uses floats (numpy float32)
and double precision where it uses doubles, and compares every word.

  volume_motor_model.py CASES     prints "ok N" or the first differences
"""
import math
import struct
import sys

import numpy as np

F = np.float32
FIELDS = [
    'variant', 'swing', 'WobbleAngle', 'ScanPeriod', 'FrameRate', 'spare5', 'syncValue1', 'syncValue2',
    'r4dsyncMode', 'startDelayOption', 'bSupperSpeed', 'Rate_acc', 'sys_clk', 'vel_upper', 'angle_step',
    'Pos_backlash_val', 'Neg_backlash_val', 'angle_frame', 'angle_mov', 'stepmodespeed', 'stepmodewaittime',
    'sweepDirection', 'scan_angle', 'BetaViewSpeed', 'spare24', 'runMode', 'constantClocks', 'int_step_stable',
    'steps_stable', 'steps_acc', 'accelerationClocks', 'count_frame_pulse', 'int_effective', 'frameRemainder',
    'effective_frame_count_pervolume', 'int_neg_backlash', 'int_pos_backlash', 'vel_init', 'Angle_center_bias',
    'vel_start', 'amp_driver_cur', 'amp_driver_power', 'int_start_delay', 'res_angle_pulse', 'probe_side_steps',
    'frame_effective_delay', 'static_3d_frame_angle', 'static_3d_frame_num', 'static_3d_update_period',
    'static_3d_start_delay', 'betaview_int_step', 'betaview_steps', 'dir_change_interval'
]
FLOATS = {'WobbleAngle', 'ScanPeriod', 'FrameRate', 'Rate_acc', 'angle_step', 'Pos_backlash_val', 'Neg_backlash_val',
          'angle_frame', 'angle_mov', 'scan_angle', 'Angle_center_bias'}
assert len(FIELDS) == 53


def from_bits(w):
    return F(struct.unpack('<f', struct.pack('<I', w))[0])


def to_bits(f):
    return struct.unpack('<I', struct.pack('<f', float(f)))[0]


def word32(x):
    x = int(x) & 0xFFFFFFFF
    return x - (1 << 32) if x >= 1 << 31 else x


def trunc(x):
    x = float(x)
    if math.isnan(x):
        return 0
    return int(max(-9.0e18, min(9.0e18, x)))


def round_half_away(x):
    x = float(x)
    if math.isnan(x) or math.isinf(x):
        return x
    return math.copysign(math.floor(abs(x) + 0.5), x)


def roundf(x):
    return word32(trunc(round_half_away(x)))


def tdiv(a, b):
    if b == 0:
        return 0
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def fdiv(a, b):
    return 0 if b == 0 else a // b


class Data:
    """The probe data's answers: a + b × speed, each query able to fail."""

    def __init__(self, words):
        v = [from_bits(w) for w in words[:10]]
        self.backlash_pos, self.backlash_neg = (v[0], v[1]), (v[2], v[3])
        self.current, self.power = (v[4], v[5]), (v[6], v[7])
        self.map_on, self.map_scale = words[10] != 0, v[9]
        self.backlash_ok, self.driver_ok = words[11] != 0, words[12] != 0

    def mapped(self, angle):
        return F(angle * self.map_scale) if self.map_on else angle


def build_steps(o):
    steps = [0] * 1023
    step = float(o['angle_step'])
    acc = float(o['Rate_acc']) / step if step != 0 else float('nan')
    if not step > 0 or not acc > 0:
        return steps, 0
    vmax = float(o['vel_upper']) / step
    k = 2.0 / acc
    t = float(o['vel_init']) / step / acc
    for i in range(1023):
        nxt = math.sqrt(t * t + k)
        if nxt * acc > vmax:
            return steps, i
        steps[i] = word32(trunc((nxt - t) * float(o['sys_clk'])))
        t = nxt
    return steps, 1023


def split_sweep(o, steps, n):
    ra, period, wobble = o['Rate_acc'], o['ScanPeriod'], o['WobbleAngle']
    clk = F(o['sys_clk'])
    with np.errstate(all='ignore'):
        d = F(F(ra * ra) * F(period * period)) - F(F(F(8.0) * ra) * wobble)
        stable = max(1, roundf(F(wobble / o['angle_step'])))
    total = sum(steps[:n])
    split = False
    if d >= 0 and ra > 0:
        with np.errstate(all='ignore'):
            h = trunc(F(F(F(period * ra) - F(np.sqrt(d))) / F(F(4.0) * ra)) * clk)
        if h <= total:
            run, k = 0, 0
            while k < n and run + steps[k] <= h:
                run += steps[k]
                k += 1
            o['steps_acc'] = k
            o['accelerationClocks'] = word32(run)
            o['constantClocks'] = word32(trunc(F(clk * period)) - 2 * run)
            o['steps_stable'] = stable
            o['int_step_stable'] = roundf(F(F(o['constantClocks']) / F(stable)))
            split = True
    if not split:
        o['steps_acc'] = n
        o['accelerationClocks'] = word32(total)
        o['steps_stable'] = stable
        o['int_step_stable'] = steps[n - 1] if n > 0 else 0
        o['constantClocks'] = word32(o['int_step_stable'] * stable)
    with np.errstate(all='ignore'):
        o['ScanPeriod'] = F(F(o['constantClocks'] + 2 * o['accelerationClocks']) / clk)


def sync_frames(o, steps, n):
    with np.errstate(all='ignore'):
        b = min(max(trunc(F(F(o['sys_clk']) / o['FrameRate'])), 1), 2**31 - 1)
        o['count_frame_pulse'] = b
        c = trunc(F(F(round_half_away(F(F(o['constantClocks']) / F(b)))) * F(b)))
    o['int_effective'] = word32(c)
    o['effective_frame_count_pervolume'] = word32(tdiv(o['int_effective'], b))
    stable = max(1, o['steps_stable'])
    x = fdiv(o['int_effective'], stable) + 1
    o['int_step_stable'] = word32(x)
    run, k = 0, 0
    while k < n and steps[k] >= x:
        run += steps[k]
        k += 1
    o['steps_acc'] = k
    o['accelerationClocks'] = word32(run)
    o['frameRemainder'] = word32(x * o['steps_stable'] - o['int_effective'])


def apply_backlash(o):
    with np.errstate(all='ignore'):
        p = trunc(F(o['Pos_backlash_val'] / o['angle_step']))
        n = trunc(F(o['Neg_backlash_val'] / o['angle_step']))
        bias = trunc(F(o['Angle_center_bias'] / o['angle_step']))
    half = tdiv(o['frameRemainder'], 2)
    o['int_pos_backlash'] = word32(p * o['int_step_stable'] + half)
    o['int_neg_backlash'] = word32(n * o['int_step_stable'] + half)
    delay = o['accelerationClocks'] + o['int_pos_backlash']
    if o['startDelayOption'] == 0:
        pulse = max(1, o['count_frame_pulse'])
        o['int_start_delay'] = word32((fdiv(delay, pulse) + 1) * pulse - delay)
    o['res_angle_pulse'] = word32(tdiv(o['int_effective'], o['steps_stable']))
    o['steps_stable'] = word32(o['steps_stable'] + p + n)
    o['frame_effective_delay'] = word32(delay)
    o['probe_side_steps'] = word32(tdiv(o['steps_stable'], 2) + bias + o['steps_acc'])
    clocks = o['int_pos_backlash'] + 2 * o['accelerationClocks'] + o['int_neg_backlash'] + o['int_effective']
    with np.errstate(all='ignore'):
        o['ScanPeriod'] = F(F(clocks) / F(o['sys_clk']))


def sine_table(a):
    pi = float(F(3.1415))
    out = []
    for i in range(128):
        s = math.sin(pi * 2.0 * i * 0.0078125)
        out.append(word32(a + roundf(F(float(a) * s))))
    return out


def driver_at(o, data, speed):
    if data.driver_ok:
        o['amp_driver_power'] = word32(trunc(F(data.power[0] + F(data.power[1] * F(speed)))))
        o['amp_driver_cur'] = word32(trunc(F(data.current[0] + F(data.current[1] * F(speed)))))
    return sine_table(o['amp_driver_cur'])


def vel_start_clocks(o):
    with np.errstate(all='ignore'):
        o['vel_start'] = roundf(F(F(o['sys_clk']) / F(F(o['vel_start']) / o['angle_step'])))


def continuous(o, data):
    o['WobbleAngle'] = data.mapped(o['WobbleAngle'])
    steps, n = build_steps(o)
    split_sweep(o, steps, n)
    sync_frames(o, steps, n)
    with np.errstate(all='ignore'):
        ramp = F(F(F(o['accelerationClocks']) * o['Rate_acc']) / F(o['sys_clk']))
    if data.backlash_ok:
        o['Pos_backlash_val'] = F(data.backlash_pos[0] + F(data.backlash_pos[1] * ramp))
        o['Neg_backlash_val'] = F(data.backlash_neg[0] + F(data.backlash_neg[1] * ramp))
    apply_backlash(o)
    return steps, ramp


def compute(kind, o, data):
    """The output block, the step table and the sine table (None: untouched)."""
    sine = None
    steps = [0] * 1023
    if kind in ('preview', 'sweep'):
        steps, ramp = continuous(o, data)
        if kind == 'sweep':
            if o['bSupperSpeed'] != 0:
                o['amp_driver_power'], o['amp_driver_cur'] = 4000, 2030
                sine = sine_table(2030)
            else:
                sine = driver_at(o, data, ramp)
            o['dir_change_interval'] = word32(tdiv(o['sys_clk'], 1000000) * o['stepmodewaittime'])
            vel_start_clocks(o)
    elif kind == 'static':
        o['angle_mov'] = data.mapped(o['angle_mov'])
        frame = data.mapped(o['angle_frame'])
        clk = F(o['sys_clk'])
        with np.errstate(all='ignore'):
            o['static_3d_frame_angle'] = roundf(F(frame / o['angle_step']))
            o['static_3d_frame_num'] = roundf(F(o['angle_mov'] / frame))
            o['static_3d_update_period'] = roundf(F(clk / F(F(o['stepmodespeed']) / o['angle_step'])))
        o['static_3d_start_delay'] = word32(
            trunc(round_half_away(float(o['sys_clk']) / 1000000.0 * float(o['stepmodewaittime']))))
        sine = driver_at(o, data, F(o['stepmodespeed']))
        vel_start_clocks(o)
    elif kind == 'beta':
        o['scan_angle'] = data.mapped(o['scan_angle'])
        with np.errstate(all='ignore'):
            o['betaview_int_step'] = roundf(F(F(o['sys_clk']) / F(F(o['BetaViewSpeed']) / o['angle_step'])))
            o['betaview_steps'] = roundf(F(o['scan_angle'] / o['angle_step']))
        sine = driver_at(o, data, F(o['BetaViewSpeed']))
    return o, steps, sine


def block_of(words):
    return {name: (from_bits(w) if name in FLOATS else word32(w)) for name, w in zip(FIELDS, words)}


def words_of(block):
    return [to_bits(block[n]) if n in FLOATS else block[n] & 0xFFFFFFFF for n in FIELDS]


def main():
    cases = []
    with open(sys.argv[1], encoding='ascii') as f:
        current = None
        for line in f:
            parts = line.split()
            if not parts:
                continue
            if parts[0] == 'case':
                current = {'name': parts[1], 'kind': parts[2]}
                cases.append(current)
            else:
                current[parts[0]] = [int(p, 16) for p in parts[1:]]
    failures = []
    for c in cases:
        out, steps, sine = compute(c['kind'], block_of(c['in']), Data(c['data']))
        got = words_of(out)
        for i, (mine, theirs) in enumerate(zip(got, c['out'])):
            if mine != theirs:
                failures.append(f"{c['name']}: {FIELDS[i]} model {mine:#x} program {theirs:#x}")
        if [s & 0xFFFFFFFF for s in steps] != c['steps']:
            failures.append(f"{c['name']}: step table differs")
        if sine is not None and [s & 0xFFFFFFFF for s in sine] != c['sine']:
            failures.append(f"{c['name']}: sine table differs")
    if failures:
        print('\n'.join(failures[:40]))
        return 1
    print(f'ok {len(cases)}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
