/*
 * Builds the report's rows in print order and averages the sites' means in the same pass over the
 * template's items. The rows hold little data themselves: a site row points to its template item,
 * and a finding row reads its stored text from the database only when asked. The risk factor query
 * stands apart from the rows and maps a key to a field of the exam's study. Throughout, a value
 * that is not there leaves the caller's text as it was.
 */
#include "zivudid/application/report/HIMTReportRows.h"

#include "zivudid/application/report/HIMTItemDefs.h"
#include "zivudid/application/report/HReportDataHandler.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/model/HMeasUnitDisplay.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/report/presets/HReportTemplate.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {
constexpr int32_t kMillimetre = 3002;
}  // namespace

void HIMTFindingReportRow::GetText(std::string& out) const {
  if (!m_database) return;
  HDBStrData stored;
  m_database->GetStoredText(m_dataId, &stored, kImtTemplateName);
  // Validity, not length, decides here, so a text stored as empty still clears what the caller
  // held.
  if (stored.IsValid()) out = stored.value;
}

HIMTReportRowList::HIMTReportRowList(HDBInterface* database, const HReportTemplate& reportTemplate) {
  m_rows.push_back(std::make_unique<HIMTPageTitleRow>());
  float sum = 0.0f;
  int32_t count = 0, index = 1;
  if (const HReportItemDataDef* root = reportTemplate.GetReportItemRoot())
    for (int32_t i = 0; i < root->GetChildCount(); ++i) {
      const HReportItemDataDef* item = root->GetChild(i);
      if (!item) continue;
      if (const auto* imt = dynamic_cast<const HIMTWorkSheetItemDef*>(item)) {
        const float mean = imt->GetMeanValue();
        // Only a mean that is present and within the unit's range counts. Means of 0.6, 0.8 and a
        // missing -1 give 1.4 over 2, so "0.700mm".
        if (IsValueInUnitRange(mean, kMillimetre) && HIMTWorkSheetItemDef::HasValue(mean)) {
          sum += mean;
          ++count;
        }
      }
      // Every item gets a row, also one without a usable mean. Null children are skipped before
      // this and use up no number, so the numbering has no gaps.
      m_rows.push_back(std::make_unique<HIMTCommonReportRow>(item, index++));
    }
  if (count > 0) m_average = FormatFloatString(sum / static_cast<float>(count), 3) + "mm";
  // The average must come before the empty label, because the report's data provider shows the
  // first label it meets. Without any mean this text is empty too.
  m_rows.push_back(std::make_unique<HIMTReportTableLabel>(m_average));
  m_rows.push_back(std::make_unique<HIMTReportTableLabel>(std::string()));
  MeasPatientInfo patient;
  if (database) database->GetPatientData(&patient);
  if (!patient.comment.empty())
    m_rows.push_back(std::make_unique<HIMTClinicCommentReportRow>(Translate("Clinic Comments")));
  // The order of these three matters beyond printing: the data provider keeps only the last
  // finding row for its comments tag.
  if (reportTemplate.uwFlag) m_rows.push_back(std::make_unique<HIMTFindingReportRow>(database, REPORT_ITEM_FINDINGS, Translate("Findings")));
  if (reportTemplate.udFlag) m_rows.push_back(std::make_unique<HIMTFindingReportRow>(database, REPORT_ITEM_PROMPT, Translate("Prompt")));
  if (reportTemplate.ntFlag) m_rows.push_back(std::make_unique<HIMTFindingReportRow>(database, REPORT_ITEM_COMMENTS, Translate("Comments")));
}

namespace {
// Query goes by position in this array, so the order is fixed: moving a key would answer one
// factor with another's value.
const char* const kRiskKeys[] = {"Smoker", "Diabetes", "Total Cholesterol", "HDL Cholesterol"};

void YesNoText(int32_t value, std::string& out) {
  // Any value other than 1 or 2, such as 0, counts as not given.
  if (value == 1) out = Translate("true");
  else if (value == 2) out = Translate("false");
}

void WholeText(float value, std::string& out) {
  // The fraction is cut off, not rounded: 5.9 gives "5", and 0.8 becomes 0 and so writes nothing.
  const auto whole = static_cast<int32_t>(value);
  char digits[16];
  if (whole > 0) out = IntToDecimal(whole, digits);
}
}  // namespace

bool HIMTPatientInfoQueryProxy::IsRiskKey(const std::string& key) {
  for (const char* k : kRiskKeys)
    if (CompareNoCase(key.c_str(), k) == 0) return true;
  return false;
}

void HIMTPatientInfoQueryProxy::Query(const std::string& key, std::string& out) const {
  if (CompareNoCase(key.c_str(), kRiskKeys[0]) == 0) QuerySmoker(out);
  else if (CompareNoCase(key.c_str(), kRiskKeys[1]) == 0) QueryDiabetes(out);
  else if (CompareNoCase(key.c_str(), kRiskKeys[2]) == 0) QueryTotalCholesterol(out);
  else if (CompareNoCase(key.c_str(), kRiskKeys[3]) == 0) QueryHdlCholesterol(out);
}

// The record is held by reference and must outlive the proxy. The report's data provider makes a
// proxy for a single query over its own copy.
void HIMTReportPatientInfoQueryProxy::QuerySmoker(std::string& out) const { YesNoText(m_record.study->TAG_IsSmoker, out); }
void HIMTReportPatientInfoQueryProxy::QueryDiabetes(std::string& out) const {
  YesNoText(m_record.study->TAG_IsDiabetes, out);
}
void HIMTReportPatientInfoQueryProxy::QueryTotalCholesterol(std::string& out) const {
  WholeText(m_record.study->TAG_TotalCholesterol, out);
}
void HIMTReportPatientInfoQueryProxy::QueryHdlCholesterol(std::string& out) const {
  WholeText(m_record.study->TAG_HDLcholesterol, out);
}
