#include "zivudid/component/imaging/views/HEquidistanceScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

bool HAxisSpec::IsExcluded(int32_t pixel) const {
  return std::any_of(labelExclusions.begin(), labelExclusions.end(), [pixel](const auto& span) {
    return pixel >= std::min(span.first, span.second) && pixel <= std::max(span.first, span.second);
  });
}

namespace {

struct RawTick {
  bool major;
  double value;     // relative to the start value
  double position;  // pixel, not yet rounded
};

// Ticks from one value towards another, one step apart, counted from the
// origin for their major flag. The value just past the end still counts
// when it lies within a pixel of it and inside the run. Each tick's value
// is its count of steps times the step, not a running sum, so that no tick
// drifts off its pixel.
void AppendTicks(std::vector<RawTick>& out, const HEquidistanceScale& s, double from, double to, bool includeFrom) {
  const double mid = (s.firstPixel + s.lastPixel) / 2.0;
  const double half = (std::abs(s.lastPixel - s.firstPixel) + 1) / 2.0;
  const double step = to > from ? s.interval : -static_cast<double>(s.interval);
  const bool ascending = step > 0;
  int32_t counter = 0;
  bool major = s.period != 0;
  int32_t k = 0;
  if (!includeFrom) {
    k = 1;
    counter = 1;
    if (s.period != 0) {
      major = s.period == 1;
      if (s.period == 1) counter = 0;
    }
  }
  auto at = [&](int32_t n) { return from + n * step; };
  auto add = [&] { out.push_back({major, at(k), s.pixelsPerUnit * at(k) + s.firstPixel}); };
  // The count was bounded before: at most kMaxTicks steps lie in the walk.
  for (; ascending ? at(k) < to : at(k) > to; ++k) {
    add();
    ++counter;
    if (s.period != 0) {
      major = counter == s.period;
      if (major) counter = 0;
    }
  }
  const double position = s.pixelsPerUnit * at(k) + s.firstPixel;
  if (std::fabs(at(k) - to) * std::fabs(s.pixelsPerUnit) < 1 && std::fabs(position - mid) <= half + 1) add();
}

}  // namespace

int32_t NearestPixel(double v) { return static_cast<int32_t>(v > 0 ? v + 0.5 : v - 0.5); }

void HEquidistanceScale::Set(int32_t first, int32_t last, float start, float origin, float perUnit, float step,
                     int32_t every) {
  firstPixel = first;
  lastPixel = last;
  startValue = start;
  originValue = origin;
  pixelsPerUnit = perUnit;
  interval = step;
  period = every;
  ticks.clear();
  // A scale without extent or spacing has no ticks (and must not loop).
  if (!(step > 0) || perUnit == 0 || !std::isfinite(step) || !std::isfinite(perUnit) || !std::isfinite(start) ||
      !std::isfinite(origin))
    return;
  // From the origin back to the start, then from the origin to one pixel
  // past the end.
  const int32_t sign = last > first ? 1 : -1;
  const double fromOrigin = static_cast<double>(origin) - start;
  const double toEnd = static_cast<double>(last - first + sign) / perUnit;
  const double walked = (std::fabs(fromOrigin) + std::fabs(toEnd - fromOrigin)) / step;
  if (!(walked < kMaxTicks)) return;
  std::vector<RawTick> raw;
  AppendTicks(raw, *this, fromOrigin, 0, true);
  AppendTicks(raw, *this, fromOrigin, toEnd, false);
  // The list keeps the ticks on the run's pixels, by value; a tick both
  // passes reach is kept once.
  const int32_t low = std::min(first, last), high = std::max(first, last);
  for (const RawTick& t : raw) {
    const int32_t pixel = NearestPixel(t.position);
    if (pixel >= low && pixel <= high) ticks.push_back({t.major, static_cast<float>(t.value + start), pixel});
  }
  std::stable_sort(ticks.begin(), ticks.end(), [](const HEquidistanceScale::HScale& a, const HEquidistanceScale::HScale& b) { return a.value < b.value; });
  ticks.erase(std::unique(ticks.begin(), ticks.end(),
                          [step](const HEquidistanceScale::HScale& a, const HEquidistanceScale::HScale& b) { return std::fabs(a.value - b.value) < step / 2; }),
              ticks.end());
}

HTickSpacing SelectScaleStep(float span, const HImageAxisScaleDemarcation& table) {
  if (table.empty()) return {1.0f, span <= 5 ? 1 : 5};
  auto spacing = [](const HDemarcation& row) { return HTickSpacing{row.step, row.count}; };
  if (table.size() == 1) return spacing(table[0]);
  if (table[0].lower < span && span < table[0].upper) return spacing(table[0]);
  if (table[1].lower <= span && span <= table[1].upper) return spacing(table[1]);
  for (size_t i = 2; i < table.size(); ++i)
    if (table[i].lower < span && span <= table[i].upper) return spacing(table[i]);
  return spacing(table.back());
}

std::string FormatAxisLabel(float value, const std::string& format) {
  char text[64];
  if (std::lround(value * 10.0) == 10 * std::lround(value))
    std::snprintf(text, sizeof text, "%ld", std::lround(value));
  else
    std::snprintf(text, sizeof text, format.c_str(), static_cast<double>(value));
  return text;
}
