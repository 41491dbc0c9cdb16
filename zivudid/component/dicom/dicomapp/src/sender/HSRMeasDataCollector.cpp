/*
 * Turns one exam's stored measurements into a flat list of report records, appended to the
 * caller's vector. The exam is opened first: its patient data is copied, its history rows are
 * loaded and an interface is set over them. Collecting then adds measured values, each fetus's
 * findings and scores, the findings kept without a fetus, and last the report's own texts taken
 * from the raw rows. The finding list and score wording come from one process-wide vocabulary, so
 * what is gathered depends on what was installed before.
 */
#include "zivudid/component/dicom/dicomapp/src/sender/HSRMeasDataCollector.h"

#include <algorithm>

#include "zivudid/component/dicom/dicomapp/src/sender/HDicomStructuredReport.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/patient/HExamState.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/framework/commontool/HTranslate.h"

using HDicomStructuredReport::IsReportTextId;
using HDicomStructuredReport::MeasuredValues;

namespace {
constexpr int32_t kReportItemKind = 1;
constexpr int32_t kTextValue = 3;
// The fetuses an exam can hold.
constexpr int32_t kMaxFetuses = 15;

// The single vocabulary shared by all collectors, created on first use. It is replaced without a
// lock, so install it before any collecting starts.
HSRReportVocabulary& Vocabulary() {
  static HSRReportVocabulary vocabulary;
  return vocabulary;
}

// The fetal scores in the order the report lists them, the total last.
struct ScoreItem {
  int32_t id;
  const char* name;
};
constexpr ScoreItem kScoreItems[] = {{8047, "FHR"}, {8048, "FM"}, {8049, "FBM"},
                                     {8050, "FT"},  {8046, "AF"}, {8052, "Total Score"}};

// Fills only value slot 0. Scores pass through here as text too, so a score of 8 is stored as the
// string "8".
HDcmSRMeasInfo ReportRecord(int32_t item, const std::string& text) {
  HDcmSRMeasInfo r;
  r.m_nItemId = item;
  r.m_nItemKind = kReportItemKind;
  r.m_nValueKinds[0] = kTextValue;
  r.m_strValues[0] = text;
  r.m_bValueValid[0] = 2;
  return r;
}
}  // namespace

void SetSRReportVocabulary(HSRReportVocabulary vocabulary) { Vocabulary() = std::move(vocabulary); }

// Constructor and destructor are defined here because the header only forward-declares
// HDBInterface, and unique_ptr needs the complete type to delete it.
HSRMeasDataCollector::HSRMeasDataCollector() = default;
HSRMeasDataCollector::~HSRMeasDataCollector() = default;

bool HSRMeasDataCollector::Open(HPatientArchives& archives, const HPatientRecord& record) {
  HExamDataBase* exams = archives.GetExamTable();
  if (!exams) return false;
  CopyFromPatientRecord(m_patient, record);
  // The patient data must be filled before this, as the manager is built from it. When loading
  // fails, no rows are read but Open still succeeds, so the collecting steps run against the empty
  // manager.
  m_manager = std::make_unique<HDBMeasManage>(m_patient, HDBMeasManage::kHistoryTable, nullptr);
  if (exams->LoadSeriesMeasurements(record, m_manager->GetEngine(), HDBMeasManage::kHistoryTable, false))
    m_manager->ReadAllRows(m_rows);
  m_interface = std::make_unique<HDBInterface>(m_manager.get(), -1);
  return true;
}

void HSRMeasDataCollector::Collect(HPatientArchives& archives, int32_t patientKey, int32_t studyKey,
                                   int32_t seriesKey, std::vector<HDcmSRMeasInfo>& out) {
  HPatientRecord record;
  if (!archives.LoadRecord(patientKey, studyKey, seriesKey, record)) return;
  Collect(archives, record, out);
}

void HSRMeasDataCollector::Collect(HPatientArchives& archives, const HPatientRecord& record,
                                   std::vector<HDcmSRMeasInfo>& out) {
  if (!Open(archives, record)) return;
  // A gestation of 0 gives no per-fetus pass, yet values are still asked for one fetus; 2 gives
  // two passes; 20 is cut to 15.
  const int32_t fetuses = std::clamp(m_patient.gestation, 0, kMaxFetuses);
  // The measured values (of one fetus at least: values kept without a fetus
  // are the first fetus's); the report's texts as the exam keeps them.
  m_interface->GetSRMeasInfo(std::max(fetuses, 1), out);
  // Report texts are removed here because the last loop adds them from the rows; otherwise they
  // could appear twice.
  out.erase(std::remove_if(out.begin(), out.end(), [](const HDcmSRMeasInfo& v) { return IsReportTextId(v.m_nItemId); }),
            out.end());
  const std::vector<std::pair<int32_t, int32_t>> findings =
      Vocabulary().findingItems ? Vocabulary().findingItems() : std::vector<std::pair<int32_t, int32_t>>();
  for (int32_t fetus = 1; fetus <= fetuses; ++fetus) {
    for (const auto& [item, loc] : findings) {
      HMeasQualifier q;
      q.SetFetus(fetus);
      if (loc >= 0) q.SetLoc(loc);
      AddTextItem(item, q, out);
    }
    AddScoreItems(fetus, out);
  }
  // Second pass without a fetus: a finding stored for the exam as a whole is not matched to a
  // fetus number.
  for (const auto& [item, loc] : findings) {
    HMeasQualifier q;
    if (loc >= 0) q.SetLoc(loc);
    AddTextItem(item, q, out);
  }
  for (HDcmSRMeasInfo& v : MeasuredValues(m_rows, nullptr))
    if (IsReportTextId(v.m_nItemId)) {
      v.m_nItemKind = kReportItemKind;
      v.m_nValueKinds[0] = kTextValue;
      out.push_back(std::move(v));
    }
}

void HSRMeasDataCollector::AddTextItem(int32_t item, HMeasQualifier& q, std::vector<HDcmSRMeasInfo>& out) {
  // An item without a result, or with an unset text, adds no record.
  if (!m_interface->HasResult(item, MEAS_RESULT_LAST, &q)) return;
  HDBStrData text;
  m_interface->GetStrData(item, MEAS_RESULT_LAST, &text, &q);
  if (!text.IsSet()) return;
  HDcmSRMeasInfo r = ReportRecord(item, text.value);
  if (q.HasFetus()) r.m_nFetus = q.GetFetus();
  if (q.HasLoc()) r.m_nLoc = q.GetLoc();
  if (q.HasDist()) r.m_nDist = q.GetDist();
  if (q.HasAngle()) r.m_nAngle = q.GetAngle();
  if (q.HasWall()) r.m_nWall = q.GetWall();
  out.push_back(std::move(r));
}

void HSRMeasDataCollector::AddScoreItems(int32_t fetus, std::vector<HDcmSRMeasInfo>& out) {
  HMeasQualifier q;
  q.SetFetus(fetus);
  for (const ScoreItem& score : kScoreItems) {
    HDBIntData value;
    m_interface->GetIntData(score.id, MEAS_RESULT_LAST, &value, &q);
    // An unset score is skipped rather than reported as 0, so a fetus may have fewer than six
    // records.
    if (!value.IsSet()) continue;
    HDcmSRMeasInfo r = ReportRecord(score.id, std::to_string(value.value));
    r.m_nFetus = fetus;
    r.m_strName = Translate(score.name);
    if (Vocabulary().scoreText) r.m_strSecondTexts[0] = Vocabulary().scoreText(score.id, value.value);
    out.push_back(std::move(r));
  }
}
