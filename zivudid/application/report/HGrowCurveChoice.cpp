/*
 * Holds one growth-curve choice for the process and derives one for an exam that has none. A
 * choice being kept goes to the static slot, then by mail to the OB formula store, then into the
 * shared curve selection, whose flags are stored last. Looking one up runs the other way: a slot
 * that matches the exam wins outright, otherwise the selection's items are merged with the rows
 * the store returns. The provider reader supplies the exam's items while the shared selection is
 * pointed at that exam.
 */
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

// The pointer leads into the slot itself: the next KeepGrowthCurveChoice overwrites what it shows
// and ForgetGrowthCurveChoice ends its life, so the callers below copy the choice at once.
const HGrowCurveChoice* FindGrowthCurveChoice(int32_t patientIndex, int32_t seriesIndex) {
  const std::optional<HGrowCurveChoice>& kept = Kept();
  if (!kept || kept->patientIndex != patientIndex || kept->seriesIndex != seriesIndex) return nullptr;
  return &*kept;
}

void StoreGrowthCurveFlags(const std::vector<HGrowCurveRow>& rows) {
  std::vector<HGrowCurveId> curves;
  for (const HGrowCurveRow& row : rows)
    if (row.item != kNoGrowthCurveItem) curves.push_back({row.item, row.author, row.shown});
  HGrowCurveSelection& shared = HGrowCurveSelection::GetInstance();
  // The curves go in before the flags are stored, because the flags are taken from the selection's
  // own curves.
  shared.SetCurves(curves);
  shared.StoreEnabledFlags();
}

void KeepGrowthCurveChoice(const HGrowCurveChoice& choice) {
  Kept() = choice;
  Kept()->chosen = true;
  ObGrowthCurveChoice kept;
  kept.layout = choice.layout;
  // Rows beyond kObFormulaSlots are left out of the record; the slot above still has them, along
  // with the fetuses, which the record does not carry.
  kept.count = static_cast<int32_t>(std::min<size_t>(choice.rows.size(), kObFormulaSlots));
  for (int32_t i = 0; i < kept.count; ++i) {
    const HGrowCurveRow& row = choice.rows[static_cast<size_t>(i)];
    kept.rows[i] = {row.item, row.author, static_cast<uint8_t>(row.shown ? 1 : 0)};
  }
  // Kept on disk at once, as the formula choices are.
  HObject sender;
  // The mail carries the address of a local, so the store has to be done with it when SendMail
  // returns.
  sender.SendMail(OB_FORMULA_STORE_ID, OB_FORMULA_MAIL_SET_GROWTH_CHOICE, 0, reinterpret_cast<intptr_t>(&kept));
  StoreGrowthCurveFlags(choice.rows);
}

std::vector<HGrowCurveRow> KeptGrowthCurveRows(const std::vector<HGrowCurveRow>& exams, int32_t& layout) {
  ObGrowthCurveChoice kept;
  HObject sender;
  sender.SendMail(OB_FORMULA_STORE_ID, OB_FORMULA_MAIL_GET_GROWTH_CHOICE, 0, reinterpret_cast<intptr_t>(&kept));
  // The count bounds the index into kept.rows below; a negative one becomes 0 and takes the early
  // return.
  kept.count = std::clamp(kept.count, 0, kObFormulaSlots);
  if (kept.count == 0) return exams;
  const auto examHas = [&](int32_t item) {
    return std::any_of(exams.begin(), exams.end(), [&](const HGrowCurveRow& r) { return r.item == item; });
  };
  std::vector<HGrowCurveRow> rows;
  for (int32_t i = 0; i < kept.count; ++i) {
    const ObGrowthCurveRow& k = kept.rows[i];
    // A kept row brings its own table and print flag, not the exam's. With kept items 5, None, 7
    // and exam items 7, 9 the result is None, 7, 9: 5 is dropped here and 9 is appended below.
    if (k.item == kNoGrowthCurveItem || examHas(k.item)) rows.push_back({k.item, k.author, k.shown != 0});
  }
  // The test runs against the rows as they grow, so an item the exam lists twice is appended once.
  for (const HGrowCurveRow& row : exams)
    if (std::none_of(rows.begin(), rows.end(), [&](const HGrowCurveRow& r) { return r.item == row.item; }))
      rows.push_back(row);
  layout = kept.layout >= 0 && kept.layout <= 2 ? kept.layout : layout;
  return rows;
}

void ForgetGrowthCurveChoice() {
  Kept().reset();
  // The instance is overwritten, not replaced, so references to it stay valid.
  HGrowCurveSelection::GetInstance() = HGrowCurveSelection();
}

// One fetus is cached, so asking for its current and then its earlier items queries the provider
// once. The lists are not refreshed while the same number is asked for.
void HGrowCurveProviderReader::Read(int32_t fetus) {
  if (fetus == m_fetus) return;
  m_provider.GrowthValuesOfFetus(fetus, m_now, m_earlier);
  m_fetus = fetus;
}

int32_t HGrowCurveProviderReader::FetusCount() { return m_provider.GrowthCurveFetusCount(); }

std::vector<int32_t> HGrowCurveProviderReader::CurrentItems(int32_t fetus) {
  Read(fetus);
  return m_now;
}

std::vector<int32_t> HGrowCurveProviderReader::EarlierItems(int32_t fetus) {
  Read(fetus);
  return m_earlier;
}

std::vector<int32_t> HGrowCurveProviderReader::ReportItems() { return m_provider.ShownItemIds(); }

HGrowCurveSelection SharedGrowthCurveSelection(HOBReportDataProvider& provider, HGrowCurveProviderReader& reader) {
  MeasPatientInfo exam;
  // Without a database the exam keeps its default indexes, and the selection is set to those.
  if (HDBInterface* db = provider.GetDatabase()) db->GetPatientData(&exam);
  HGrowCurveSelection& shared = HGrowCurveSelection::GetInstance();
  shared.SetExam(exam.patientIndex, exam.studyIndex, exam.seriesIndex, provider.GetFetus(), reader,
                 provider.GetTemplate());
  return shared;
}

std::vector<HGrowCurveRow> GrowthCurveRowsOf(const HGrowCurveSelection& selection) {
  const HObMeasStudyDef study;
  std::vector<HGrowCurveRow> rows;
  for (int32_t i = 0; i < selection.GetItemCount(); ++i) {
    const HGrowCurveId& curve = selection.GetCurveId(i);
    rows.push_back({curve.itemId, study.GetDefaultFormula(curve.itemId), curve.enabled});
  }
  return rows;
}

HGrowCurveChoice GrowthCurveChoiceOf(const MeasPatientInfo& exam, const HGrowCurveSelection& selection) {
  if (const HGrowCurveChoice* earlier = FindGrowthCurveChoice(exam.patientIndex, exam.seriesIndex)) return *earlier;
  HGrowCurveChoice choice;
  choice.patientIndex = exam.patientIndex;
  choice.seriesIndex = exam.seriesIndex;
  choice.fetuses = selection.GetSelectedFetuses();
  choice.layout = selection.GetPageLayout();
  // The layout goes in by reference: the value set above is the fallback, and the call may
  // overwrite it.
  choice.rows = KeptGrowthCurveRows(GrowthCurveRowsOf(selection), choice.layout);
  return choice;
}

HGrowCurveChoice GrowthCurveSelectionOf(HOBReportDataProvider& provider) {
  MeasPatientInfo exam;
  if (HDBInterface* db = provider.GetDatabase()) db->GetPatientData(&exam);
  // Returning here leaves the shared selection untouched; past this point it is pointed at the
  // provider's exam.
  if (const HGrowCurveChoice* earlier = FindGrowthCurveChoice(exam.patientIndex, exam.seriesIndex)) return *earlier;
  HGrowCurveProviderReader reader(provider);
  HGrowCurveSelection selection = SharedGrowthCurveSelection(provider, reader);
  // The printed report charts every fetus of the exam.
  FetusNumberSet all;
  for (int32_t n = 1; n <= selection.GetFetusCount(); ++n) all.Add(n);
  // This changes the local copy, so the shared selection keeps its own fetuses.
  selection.SelectFetuses(all);
  return GrowthCurveChoiceOf(exam, selection);
}

bool GrowthCurvesUsable(const HReportDataManager* manager) {
  if (!manager) return true;
  HPatientRecord record;
  const bool read = manager->GetPatientRecord(record);
  // The running exam's record is the patient manager's, stored yet or not.
  const HDBMeasManage* store = manager->GetDataStore();
  const bool running =
      store && store != manager->GetHistoryStore() && store == HPatientManager::Instance()->GetMeasDatabase();
  // A running exam goes on to the ID test even when its record could not be read.
  if (!read && !running) return true;
  return !IsAnonymousPatientId(record.basic->TAG_PatientID.c_str());
}
