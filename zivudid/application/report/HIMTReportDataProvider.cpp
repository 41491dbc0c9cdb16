/*
 * Answers the IMT report's tags and conditions from a row list built once, in the constructor,
 * which sorts the rows into table rows, the average label and the finding row. The table is read
 * through a shared cursor: the HasIMT() condition tells whether a row is left, the row tags read
 * the row at the cursor, and the standard deviation tag moves it on. That tag must therefore come
 * last in each row. The cursor and the first-report flag only go forward, so a provider serves one
 * pass over the table.
 */
#include "zivudid/application/report/HIMTReportDataProvider.h"

#include <algorithm>
#include <iterator>

#include "zivudid/application/report/HIMTItemDefs.h"
#include "zivudid/component/measure/results/HRptPageData.h"
#include "zivudid/component/report/presets/HReportTemplate.h"

namespace {
// The row tags, with the value position each reads (-1: a name).
const struct {
  const char* tag;
  int32_t position;
} kRowTags[] = {{"VESSEL", -1},  {"VIEW", -1},     {"WALL", -1},       {"MAX_IMT", 0},
                {"MIN_IMT", -1}, {"MEAN_IMT", 1}, {"ROI_LENGTH", -1}, {"STD_DEV_MEAN_IMT", 2}};

bool IsRowTag(const std::string& key) {
  return std::any_of(std::begin(kRowTags), std::end(kRowTags), [&](const auto& t) { return key == t.tag; });
}
}  // namespace

HIMTReportDataProvider::HIMTReportDataProvider(HReportTemplate* reportTemplate, HDBInterface* database,
                                               std::vector<std::string> pictures, const HPatientRecord& record)
    : HOBReportDataProvider(reportTemplate, std::make_unique<HRptPageData>(), database, -1,
                            record.series->TAG_SeriesIndex, std::move(pictures)),
      m_record(record),
      m_rows(database, *reportTemplate) {
  // The pointers gathered here lead into rows that m_rows owns, so they stay valid as long as the
  // provider does.
  for (const auto& row : m_rows.Rows()) {
    // The title row also calls itself a table row. It must be kept out, as the cast below is right
    // only for site rows.
    if (row->IsTableRow() && !row->IsPageTitleRow()) {
      // The table's node is added once, with the first site; without sites the tree has no IMT
      // table.
      if (m_dataRows.empty()) m_imtTree.push_back({kIMTTableNodeId, {}});
      m_dataRows.push_back(static_cast<const HIMTCommonReportRow*>(row.get()));
    } else if (row->IsTableLabel()) {
      // The first label wins: the row list puts the average before the empty label.
      if (!m_tableLabel) m_tableLabel = static_cast<const HIMTReportTableLabel*>(row.get());
    } else if (row->IsFindingRow()) {
      // A later one replaces an earlier one.
      m_findingRow = static_cast<const HIMTFindingReportRow*>(row.get());
    }
  }
}

void HIMTReportDataProvider::GetItemTree(std::vector<ReportItemNode>& tree) {
  tree = m_imtTree;
  // The general nodes are fetched into a vector of their own, so the IMT table stays in front
  // whatever that call does to its argument. The finding row's node goes last.
  std::vector<ReportItemNode> base;
  HOBReportDataProvider::GetItemTree(base);
  tree.insert(tree.end(), base.begin(), base.end());
  if (m_findingRow) tree.push_back({m_findingRow->GetDataId(), {}});
}

void HIMTReportDataProvider::FillRowTag(HReportDataPair& tag) const {
  // Past the last site the tag keeps what it held.
  if (m_rowCursor >= m_dataRows.size()) return;
  const auto* item = dynamic_cast<const HIMTWorkSheetItemDef*>(m_dataRows[m_rowCursor]->item);
  if (!item) return;
  const std::string& key = tag.key;
  if (key == "VESSEL") {
    tag.value = item->GetName();
  } else if (key == "VIEW") {
    HIMTReportUtility::GetInstance().GetAngleName(*item, tag.value);
  } else if (key == "WALL") {
    HIMTReportUtility::GetInstance().GetWallName(*item, tag.value);
  } else {
    // Only positions from 0 up read a value, so MIN_IMT and ROI_LENGTH match their entry but leave
    // the tag unchanged.
    for (const auto& t : kRowTags)
      if (key == t.tag && t.position >= 0) {
        std::string text;
        item->GetValueText(t.position, text);
        // A value of 0.75 prints as "0.750mm"; a missing one empties the cell and gets no unit.
        tag.value = text.empty() ? text : text + "mm";
        tag.marked = item->GetValueKey(t.position) != 0;
      }
  }
}

void HIMTReportDataProvider::GetTagData(int32_t itemId, const std::string& qualifier,
                                        std::vector<HReportDataPair>& tags) {
  if (tags.empty()) return;
  // The first tag's key chooses the branch for the whole batch. The row branch fills every tag,
  // while the other branches handled here fill only the first.
  const std::string key = tags[0].key;
  if (HIMTPatientInfoQueryProxy::IsRiskKey(key)) {
    HIMTReportPatientInfoQueryProxy(m_record).Query(key, tags[0].value);
    tags[0].caption = GetCaption(key);
  } else if (IsRowTag(key)) {
    // All tags of the batch read the same site, as the cursor moves only after this loop.
    for (HReportDataPair& tag : tags) FillRowTag(tag);
    // A row ends with its standard deviation: the next row's tags read the
    // next site.
    if (key == "STD_DEV_MEAN_IMT") ++m_rowCursor;
  } else if (key == "Composite Mean IMT") {
    if (m_tableLabel) tags[0].value = m_tableLabel->text;
    tags[0].caption = GetCaption(key);
  } else if (key == "Comments") {
    // If the template keeps several texts, this is the last one the row list added: comments
    // before prompt, prompt before findings.
    if (m_findingRow) {
      std::string text;
      m_findingRow->GetText(text);
      // An empty or never stored text still gives two line breaks.
      tags[0].value = text.empty() ? std::string("\n\n") : text;
    }
    tags[0].caption = GetCaption(key);
  } else if (key == "ReportTitle") {
    tags[0].value = GetReportTemplateDisplayName(*m_template);
  } else if (key == "Average IMT Measurements" || key == "Vessel" || key == "View" || key == "Wall" ||
             key == "Max IMT" || key == "Min IMT" || key == "Mean IMT" || key == "ROI length" ||
             key == "Std Dev Mean IMT" || key == "IMT SD") {
    tags[0].value = GetCaption(key);
  } else if (key == "CUA/AUA" || key == "EDD_CUA/AUA") {
    // The IMT report dates no pregnancy.
  } else {
    HOBReportDataProvider::GetTagData(itemId, qualifier, tags);
  }
}

bool HIMTReportDataProvider::CheckCondition(int32_t itemId, const std::string& condition) {
  static const std::vector<const char*> kRiskTags = {"Smoker", "Diabetes", "Total Cholesterol", "HDL Cholesterol"};
  if (condition == "IsIMTReport()") return itemId == kIMTTableNodeId;
  if (condition == "HasIMTReport()") {
    // True only once: the first question with sites present uses up the flag, and later ones get
    // false. A question without sites leaves the flag set.
    const bool first = !m_dataRows.empty() && m_firstReport;
    if (first) m_firstReport = false;
    return first;
  }
  // With three sites this holds for cursor 0 to 2 and fails at 3, which ends the table. It relies
  // on each pass having read the standard deviation tag.
  if (condition == "HasIMT()") return m_rowCursor < m_dataRows.size();
  if (condition == "HasClinicalIndicationsData()" || condition == "HasNoClinicalIndicationsData()") {
    std::vector<const char*> tags = {"Description", "Primary Indications", "Secondary Indications", "CPT4Code",
                                     "CPT4Description", "Height", "Weight", "BSA", "HR", "BP", "RAP", "BPR", "BPL",
                                     "PSA", "PPSA", "LMP", "Clinical GA", "EDD_LMP", "Age by Last Ultz",
                                     "Gestations", "Gravida", "Para", "Ectopic", "Aborta"};
    tags.insert(tags.end(), kRiskTags.begin(), kRiskTags.end());
    // One comparison serves both conditions: if no tag has a value, the "HasNo" form compares
    // false with false and answers true.
    return AnyTagHasValue(tags) == (condition == "HasClinicalIndicationsData()");
  }
  if (condition == "HasIMTInformation()") return AnyTagHasValue(kRiskTags);
  if (condition == "HasIMTLabelOne()" || condition == "HasIMTLabelTwo()") return !m_dataRows.empty();
  return HOBReportDataProvider::CheckCondition(itemId, condition);
}
