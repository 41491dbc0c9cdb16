#include "zivudid/application/report/HGrowCurveChoice.h"

#include <optional>

namespace {
// Application thread only, like the reports that read it.
std::optional<HGrowCurveChoice>& Kept() {
  static std::optional<HGrowCurveChoice> kept;
  return kept;
}
}  // namespace

const HGrowCurveChoice* FindGrowthCurveChoice(int32_t patientIndex, int32_t seriesIndex) {
  const std::optional<HGrowCurveChoice>& kept = Kept();
  if (!kept || kept->patientIndex != patientIndex || kept->seriesIndex != seriesIndex) return nullptr;
  return &*kept;
}

void KeepGrowthCurveChoice(const HGrowCurveChoice& choice) { Kept() = choice; }

void ForgetGrowthCurveChoice() { Kept().reset(); }
