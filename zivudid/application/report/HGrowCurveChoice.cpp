#include "zivudid/application/report/HGrowCurveChoice.h"

#include <algorithm>
#include <map>
#include <optional>

#include "src/kernel/HObject.h"
#include "zivudid/application/report/HReportDataManager.h"
#include "zivudid/application/report/HReportDataProvider.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HGrowCurveSelection.h"
#include "zivudid/component/measure/model/HObFormulaMails.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/component/patient/HPatientRecord.h"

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

void StoreGrowthCurveFlags(const std::vector<HGrowCurveRow>& rows) {
  // An item prints when any of its rows does.
  std::map<int32_t, bool> flags;
  for (const HGrowCurveRow& row : rows) {
    if (row.item == kNoGrowthCurveItem) continue;
    const auto [at, added] = flags.emplace(row.item, row.shown);
    if (!added && row.shown) at->second = true;
  }
  HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get();
  if (!presets) return;
  for (const auto& [item, on] : flags) presets->SetObFGItemEnabled(ConvertToOldMeasId(item), on);
}

void KeepGrowthCurveChoice(const HGrowCurveChoice& choice) {
  Kept() = choice;
  Kept()->chosen = true;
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
  StoreGrowthCurveFlags(choice.rows);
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

HGrowCurveChoice GrowthCurveSelectionOf(HOBReportDataProvider& provider) {
  MeasPatientInfo exam;
  if (HDBInterface* db = provider.GetDatabase()) db->GetPatientData(&exam);
  if (const HGrowCurveChoice* earlier = FindGrowthCurveChoice(exam.patientIndex, exam.seriesIndex)) return *earlier;
  HGrowCurveChoice choice;
  choice.patientIndex = exam.patientIndex;
  choice.seriesIndex = exam.seriesIndex;
  const HObMeasStudyDef study;
  std::vector<HGrowCurveRow> measured;
  for (const HGrowCurveId& curve : GrowthCurveIdsOf(provider.GrowthCurveItems()))
    measured.push_back({curve.itemId, study.GetSelectedFormula(curve.itemId), curve.enabled});
  choice.layout = GrowthChartLayoutCode();
  choice.rows = KeptGrowthCurveRows(measured, choice.layout);
  return choice;
}

bool GrowthCurvesUsable(const HReportDataManager* manager) {
  if (!manager) return true;
  HPatientRecord record;
  const bool read = manager->GetPatientRecord(record);
  // The running exam's record is the patient manager's, stored yet or not.
  const HDBMeasManage* store = manager->GetDataStore();
  const bool running =
      store && store != manager->GetHistoryStore() && store == HPatientManager::Instance()->GetMeasDatabase();
  if (!read && !running) return true;
  return !IsAnonymousPatientId(record.basic->TAG_PatientID.c_str());
}
