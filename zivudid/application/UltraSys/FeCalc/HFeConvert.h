#pragma once
// Numeric services of the front-end computation shared by the setters and
// the table updates: the front-end timestamp and the timestamped packing of
// raw data, receive-line windows, gain lists, velocity-scale levels, PRF
// level tests and the colour-M update period. None divides by a zero probe
// value: such inputs give the neutral result named at each function.
#include <cstdint>

#include "zivudid/component/ultrasys/src/algorithm/HFeRecordPacker.h"

// The receive-line window of a line range for an aperture and a line step
// (both 0..255). A step of 0 leaves the end of the window unaligned.
void CalcLineWindow(int32_t start, int32_t end, int32_t aperture, int32_t step, int32_t& first, int32_t& last);

// Gain lists: k x 100 / 53. GainList fills 54 values and answers 100.
int32_t GainList(float* out);
void GainListN(float* out, int32_t n);

// The velocity of scale level i (0..29) between the limits lo and hi.
double ScaleVelocity(int32_t level, double lo = 5.0, double hi = 100.0);
// Mode 10 (mode 7 for the second form) only: 1 when (1/a - 1/b) x c is
// above 1, 2 below, else 0; 0 in other modes and for a or b of 0.
int32_t CalcPrfLevel2(int32_t mode, double a, double b, double c, bool secondForm = false);
double CalcVelocityLevel(int32_t level);
// The colour-M update period for x ms, in seconds: the table 2, 4, 6, 8,
// 12, 16 ms, whole ms above it, at least the user's period in ms.
double CalcCmPrt(double xMs, int32_t userPrtMs);
