#pragma once
// Whole numbers from floating values that came from outside (files,
// presets, records): converting a value the integer cannot hold is
// undefined, so one beyond the range takes the nearer end and one that is
// no number at all takes 0. Inside the range it truncates toward zero, as
// a plain conversion does.
#include <cmath>
#include <limits>

template <typename Int>
Int ClampToInt(double v) {
  using Limits = std::numeric_limits<Int>;
  if (std::isnan(v)) return 0;
  if (v <= static_cast<double>(Limits::min())) return Limits::min();
  if (v >= static_cast<double>(Limits::max())) return Limits::max();
  return static_cast<Int>(v);
}
