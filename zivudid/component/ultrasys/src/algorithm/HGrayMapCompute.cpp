/*
 * Builds the power curves once on first use, then passes each level through one of them and the
 * caller's curve, capped by the reject level.
 */
#include "zivudid/component/ultrasys/src/algorithm/HGrayMapCompute.h"

#include <algorithm>
#include <cmath>

namespace HGrayMapCompute {

const std::array<uint8_t, kEntries>& RemapCurve(int32_t r) {
  static const auto curves = [] {
    std::array<std::array<uint8_t, kEntries>, kRemapCurves> c{};
    for (int32_t k = 0; k < kRemapCurves; ++k) {
      const double gamma = 1.0 + 0.1 * k;
      for (int32_t i = 0; i < kEntries; ++i)
        c[static_cast<size_t>(k)][static_cast<size_t>(i)] =
            static_cast<uint8_t>(std::lround(255.0 * std::pow(i / 255.0, gamma)));
    }
    return c;
  }();
  return curves[static_cast<size_t>(std::clamp(r, 0, kRemapCurves - 1))];
}

void EffectiveMap(const uint8_t* curve, int32_t remap, int32_t reject, uint8_t* out256) {
  if (!curve || !out256) return;
  // An outside selector takes curve 0, whose gamma of 1.0 maps each level to itself; RemapCurve
  // alone would clamp 9 to curve 3.
  const auto& t = RemapCurve(remap >= 0 && remap < kRemapCurves ? remap : 0);
  out256[0] = 0;
  for (int32_t i = 1; i < kEntries; ++i) {
    int32_t v = curve[t[static_cast<size_t>(i)]];
    // With reject 2 the cap is (i - 21) * 1.5: level 21 gives 0, level 101 at most 120.
    if (reject > 0) v = std::min(v, std::max(0, static_cast<int32_t>(static_cast<float>(i - 7 * reject - 7) * 1.5f)));
    out256[i] = static_cast<uint8_t>(v);
  }
}

}  // namespace HGrayMapCompute
