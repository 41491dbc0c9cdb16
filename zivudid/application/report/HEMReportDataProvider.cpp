/*
 * Serves an emergency worksheet's questions and answers to the report layout. The constructor
 * turns the template's key into a list of studies and builds a tree once, with studies on top and
 * their findings as children; GetItemTree hands out a copy with the general report's other items
 * behind it. For each item the layout then asks CheckCondition which row form fits and GetTagData
 * what to print. Whatever these two do not recognise goes on to HOBReportDataProvider.
 */
#include "zivudid/application/report/HEMReportDataProvider.h"

#include <map>

#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/presets/HEMDefinitions.h"
#include "zivudid/component/measure/results/HRptPageData.h"
#include "zivudid/component/report/presets/HReportTemplate.h"

namespace {
// An id without a definition counts 0 answers, so none of the column conditions holds for it.
size_t AnswerCount(int32_t itemId) {
  const HEMDefineData* item = GetEMDefineData(itemId);
  return item ? item->answers.size() : 0;
}

}  // namespace

// The returned references point to function statics and stay valid after the call. The order
// within a list becomes the order of the studies in the tree.
const std::vector<int32_t>& HEMReportDataProvider::WorksheetStudies(const std::string& kindKey) {
  static const std::map<std::string, std::vector<int32_t>> kStudies = {
      {"EM_FAST", {2424, 2007}},
      {"EM_OB", {2109, 2101, 2102, 2103, 2104, 2105, 2106, 2107, 2108}},
      {"EM_ABD", {2425, 2426, 2427, 2205}},
      {"EM_SF", {2301, 2300, 2302}},
      {"EM_VAS", {2428, 2429}}};
  static const std::vector<int32_t> kNone;
  const auto found = kStudies.find(kindKey);
  return found == kStudies.end() ? kNone : found->second;
}

HEMReportDataProvider::HEMReportDataProvider(HReportTemplate* reportTemplate, std::unique_ptr<HRptPageData> page,
                                             HDBInterface* database, int32_t fetus, std::vector<std::string> pictures,
                                             int32_t examKey)
    : HOBReportDataProvider(reportTemplate, std::move(page), database, fetus, examKey, std::move(pictures)) {
  for (int32_t id : WorksheetStudies(reportTemplate ? reportTemplate->id : std::string())) {
    ReportItemNode node{id, {}};
    // A study without a definition still gets its node, just without children.
    if (const HEMStudyDefineData* study = GetEMStudyDefineData(id))
      for (int finding : study->findings) node.children.push_back({finding, {}});
    m_emTree.push_back(std::move(node));
  }
}

// Replaces whatever the caller's tree held. The filter looks at the top-level ids of the base
// tree, not at their children.
void HEMReportDataProvider::GetItemTree(std::vector<ReportItemNode>& tree) {
  tree = m_emTree;
  std::vector<ReportItemNode> base;
  HOBReportDataProvider::GetItemTree(base);
  // The answered findings stand in the exam's page too: they print once,
  // in their worksheet's place.
  for (ReportItemNode& node : base)
    if (!IsEMDefineId(node.id)) tree.push_back(std::move(node));
}

void HEMReportDataProvider::GetTagData(int32_t itemId, const std::string& qualifier,
                                       std::vector<HReportDataPair>& tags) {
  if (tags.empty()) return;
  HReportDataPair& tag = tags[0];
  // A copy, so the comparisons do not depend on what the helpers write into the tag.
  const std::string key = tag.key;
  if (key == "MEAS_EM_ITEM_NAME" || key == "EMStudyName") {
    FillEMItemName(itemId, tag);
  } else if (key.rfind("MEAS_EM_ITEM_OPTION", 0) == 0) {
    FillEMOptionText(itemId, tag);
    FillEMOptionChecked(itemId, tag);
  } else if (key == "MEAS_EM_ITEM_ANSWER") {
    // The worksheet's list of a finding's answers, showing the one held.
    if (const HEMDefineData* item = GetEMDefineData(itemId)) {
      tag.options = item->answers;
      const int32_t stored = StoredEMAnswer(itemId);
      // Answers are stored counting from 1: a stored 2 shows answers[1]. With three answers, 0 or
      // 4 leaves the value untouched. The lower bound is tested first because a negative number
      // would turn huge in the cast.
      if (stored >= 1 && static_cast<size_t>(stored) <= item->answers.size())
        tag.value = item->answers[static_cast<size_t>(stored - 1)];
      // The row, the cell kind and this qualifier together address the stored answer; fetus 0 adds
      // no fetus to the qualifier.
      HMeasQualifier q;
      if (m_fetus != 0) q.SetFetus(m_fetus);
      tag.dataRow = itemId;
      tag.dataColumn = kEMAnswerCell;
      tag.qualifier = q.GetText();
      tag.editable = false;
    }
  } else if (key == "Prompts" || key == "Findings" || key == "Comments") {
    // Kept under the worksheet's key, as written, without the framing
    // line breaks of the general report.
    FillTemplateDiagnosisText(key == "Prompts" ? 3 : key == "Findings" ? 5 : 4, tag);
    tag.caption = GetCaption(key);
  } else {
    HOBReportDataProvider::GetTagData(itemId, qualifier, tags);
  }
}

// Conditions are compared as whole strings, brackets included. A row has one column more than the
// item has answers, so 2 answers give three columns and 5 give six; an item with 3 answers meets
// none of the three column conditions.
bool HEMReportDataProvider::CheckCondition(int32_t itemId, const std::string& condition) {
  if (condition == "IsEMReportItem()") return IsEMDefineId(itemId);
  if (condition == "IsEMMeasurement()") return GetEMDefineData(itemId) != nullptr;
  if (condition == "IsEMStudy()") return IsEMStudyItem(itemId);
  if (condition == "EMItem_ThreeColPerRow()") return AnswerCount(itemId) == 2;
  if (condition == "EMItem_FiveColPerRow()") return AnswerCount(itemId) == 4;
  if (condition == "EMItem_SixColPerRow()") return AnswerCount(itemId) == 5;
  return HOBReportDataProvider::CheckCondition(itemId, condition);
}
