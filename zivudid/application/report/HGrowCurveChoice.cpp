#include "zivudid/application/report/HGrowCurveChoice.h"

#include <algorithm>
#include <optional>

#include "src/kernel/HObject.h"
#include "zivudid/component/measure/model/HObFormulaMails.h"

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

void KeepGrowthCurveChoice(const HGrowCurveChoice& choice) {
  Kept() = choice;
  ObGrowthCurveChoice kept;
  kept.layout = choice.layout;
  kept.count = static_cast<int32_t>(std::min<size_t>(choice.rows.size(), kObFormulaSlots));
  for (int32_t i = 0; i < kept.count; ++i) {
    const HGrowCurveRow& row = choice.rows[static_cast<size_t>(i)];
    kept.rows[i] = {row.item, row.author, static_cast<uint8_t>(row.shown ? 1 : 0)};
  }
  // Kept on disk at once, as the formula choices are.
  HObject sender;
  sender.SendMail(OB_FORMULA_STORE_ID, OB_FORMULA_MAIL_SET_GROWTH_CHOICE, 0, reinterpret_cast<intptr_t>(&kept));
  sender.SendMail(OB_FORMULA_STORE_ID, OB_FORMULA_MAIL_SAVE, 0, 0);
}

std::vector<HGrowCurveRow> KeptGrowthCurveRows(const std::vector<HGrowCurveRow>& exams, int32_t& layout) {
  ObGrowthCurveChoice kept;
  HObject sender;
  sender.SendMail(OB_FORMULA_STORE_ID, OB_FORMULA_MAIL_GET_GROWTH_CHOICE, 0, reinterpret_cast<intptr_t>(&kept));
  kept.count = std::clamp(kept.count, 0, kObFormulaSlots);
  if (kept.count == 0) return exams;
  const auto examHas = [&](int32_t item) {
    return std::any_of(exams.begin(), exams.end(), [&](const HGrowCurveRow& r) { return r.item == item; });
  };
  std::vector<HGrowCurveRow> rows;
  for (int32_t i = 0; i < kept.count; ++i) {
    const ObGrowthCurveRow& k = kept.rows[i];
    if (k.item == kNoGrowthCurveItem || examHas(k.item)) rows.push_back({k.item, k.author, k.shown != 0});
  }
  for (const HGrowCurveRow& row : exams)
    if (std::none_of(rows.begin(), rows.end(), [&](const HGrowCurveRow& r) { return r.item == row.item; }))
      rows.push_back(row);
  layout = kept.layout >= 0 && kept.layout <= 2 ? kept.layout : layout;
  return rows;
}

void ForgetGrowthCurveChoice() { Kept().reset(); }
