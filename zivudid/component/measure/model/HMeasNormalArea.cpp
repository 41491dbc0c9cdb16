#include "zivudid/component/measure/model/HMeasNormalArea.h"

#include <cmath>
#include <cstdint>

const std::array<double, kNormalAreaEntries>& NormalAreaTable() {
  static const std::array<double, kNormalAreaEntries> table = [] {
    std::array<double, kNormalAreaEntries> t{};
    for (size_t i = 0; i < t.size(); ++i) {
      const double area = 0.5 * std::erf(static_cast<double>(i) / 100.0 / std::sqrt(2.0));
      t[i] = std::floor(area * 10000.0 + 0.5) / 10000.0;
    }
    // The published tables give 0.2703 here, where the exact area 0.27035
    // would round up.
    t[74] = 0.2703;
    return t;
  }();
  return table;
}

float NormalArea(float z) {
  if (std::isnan(z)) return z;
  z = std::fabs(z);
  if (z > 3.09f) return 0.499f;
  const auto index = static_cast<size_t>(static_cast<int32_t>(z * 100.0f + 0.5f));
  return static_cast<float>(NormalAreaTable()[index < kNormalAreaEntries ? index : kNormalAreaEntries - 1]);
}
