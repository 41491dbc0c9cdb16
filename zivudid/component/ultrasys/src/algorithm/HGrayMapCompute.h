#pragma once
// How a grey map turns echo levels into display levels: the curve is read
// through one of four input remap curves, and a reject level cuts the weak
// echoes away. The B image, the grey-map store and the curve dialog all show
// the same map, so they compute it here.
#include <array>
#include <cstdint>

namespace HGrayMapCompute {

constexpr int32_t kEntries = 256;
constexpr int32_t kRemapCurves = 4;
constexpr int32_t kRejectLevels = 6;

// Remap curve r (held in 0..3): i -> 255 * (i / 255) ^ (1 + r / 10).
const std::array<uint8_t, kEntries>& RemapCurve(int32_t r);

// Level 0 stays black; level i shows curve[remap(i)], and with a reject
// level k above 0 at most (i - 7k - 7) * 1.5 (never below 0). A remap
// selector outside the four curves reads the curve as it is.
void EffectiveMap(const uint8_t* curve, int32_t remap, int32_t reject, uint8_t* out256);

}  // namespace HGrayMapCompute
