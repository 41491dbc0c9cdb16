/*
 * Lays out the ticks of a linear axis and words their labels. HAxisScale::Set turns a pixel range
 * and a value scale into a fresh tick list, while FindDemarcation picks a tick spacing for a value
 * span from a table. FormatAxisLabel and IsExcluded work on single values and pixels and keep no
 * state.
 */
#include "zivudid/component/imaging/views/HAxisScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

bool HAxisStyle::IsExcluded(int32_t pixel) const {
  return std::any_of(labelExclusions.begin(), labelExclusions.end(), [pixel](const auto& span) {
    return pixel >= std::min(span.first, span.second) && pixel <= std::max(span.first, span.second);
  });
}

void HAxisScale::Set(int32_t first, int32_t last, float start, float origin, float perUnit, float step,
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
  if (!(step > 0) || perUnit == 0 || !std::isfinite(step) || !std::isfinite(perUnit)) return;
  const double endValue = start + (last - first) / static_cast<double>(perUnit);
  const double low = std::min<double>(start, endValue), high = std::max<double>(start, endValue);
  // Ticks that fall on the ends despite rounding still count.
  constexpr double kSlack = 1e-4;
  // Ticks are whole multiples k of the step counted from the origin. With first 100, last 200,
  // start and origin 0, 50 pixels per unit and step 0.5, the end value is 2, k runs 0 to 4 and the
  // pixels are 100, 125, 150, 175 and 200.
  const double kFirst = std::ceil((low - origin) / step - kSlack), kLast = std::floor((high - origin) / step + kSlack);
  // Too many ticks leave the list empty rather than cut short.
  if (kLast < kFirst || kLast - kFirst >= kMaxTicks) return;
  for (double k = kFirst; k <= kLast; ++k) {
    const double value = origin + k * step;
    const auto index = static_cast<int64_t>(k);
    const bool major = every > 0 && index % every == 0;
    const auto pixel = static_cast<int32_t>(std::lround(first + (value - start) * perUnit));
    ticks.push_back({major, static_cast<float>(value), pixel});
  }
}

HTickSpacing FindDemarcation(float span, const HDemarcationTable& table) {
  if (table.empty()) return {1.0f, span <= 5 ? 1 : 5};
  auto spacing = [](const HDemarcation& row) { return HTickSpacing{row.step, row.count}; };
  if (table.size() == 1) return spacing(table[0]);
  if (table[0].lower < span && span < table[0].upper) return spacing(table[0]);
  if (table[1].lower <= span && span <= table[1].upper) return spacing(table[1]);
  for (size_t i = 2; i < table.size(); ++i)
    if (table[i].lower < span && span <= table[i].upper) return spacing(table[i]);
  return spacing(table.back());
}

// Compares rounded tenths: 2.04 gives 20 and prints "2", while 2.06 gives 21 and goes through the
// format.
std::string FormatAxisLabel(float value, const std::string& format) {
  char text[64];
  if (std::lround(value * 10.0) == 10 * std::lround(value))
    std::snprintf(text, sizeof text, "%ld", std::lround(value));
  else
    std::snprintf(text, sizeof text, format.c_str(), static_cast<double>(value));
  return text;
}
