// The IMT report's rows and provider over a template of measured sites: the
// average of the sites' means, the table rows a template steps through by
// their last column, the comment rows the switches keep and the four risk
// factors of the exam's study.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zivudid/application/report/HCurExamReport.h"
#include "zivudid/application/report/HIMTItemDefs.h"
#include "zivudid/application/report/HIMTReportDataProvider.h"
#include "zivudid/application/report/HIMTReportRows.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/report/presets/HReportTemplate.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

// A site with its Max, Mean and SD (-1: not measured); a key marks a value
// edited in the results.
HIMTWorkSheetTemplateItemDef* Site(int32_t id, const char* name, float max, float mean, float sd, int32_t angle,
                                   int32_t editedKey = 0) {
  auto* item = new HIMTWorkSheetTemplateItemDef(id, name, name, REPORT_ITEM_MEASURE, id,
                                                {{editedKey, max}, {0, mean}, {0, sd}});
  item->AddProperty(IMT_PROP_SIDE, 2);
  item->AddProperty(IMT_PROP_ANGLE, angle);
  return item;
}

struct ImtExam {
  ImtExam() {
    t.id = "IMTReportTemplate";
    t.name = "IMT Report";
  }
  void Add(HIMTWorkSheetTemplateItemDef* item) { t.AddItem(t.GetReportItemRoot(), item); }
  HImpReportTemplate t;
  HDBMeasManage exam{MeasPatientInfo{}, "MeasTable", nullptr};
  HDBInterface db{&exam, -1};
};

std::string Tag(HIMTReportDataProvider& provider, const char* key, std::string start = {}, bool* marked = nullptr) {
  std::vector<HReportDataPair> tags(1);
  tags[0].key = key;
  tags[0].value = std::move(start);
  provider.GetTagData(-1, "", tags);
  if (marked) *marked = tags[0].marked;
  return tags[0].value;
}

// A text the report keeps for an item under a template's key.
void StoreText(HDBMeasManage& exam, int32_t item, const char* key, const std::string& text) {
  HMeasResultRecord record;
  record.dataId = item;
  record.qualifier = key;
  record.resultNo = MEAS_RESULT_SETTING;
  record.store = true;
  HResultDataItem value;
  value.dataItemId = kMeasStoredTextSlot;
  value.dataType = MEAS_TYPE_TEXT;
  value.valid = 1;
  value.text = text;
  record.items.push_back(value);
  ASSERT_TRUE(exam.WriteRow(record, false));
}

}  // namespace

// A text row reads what the IMT report keeps for its item: an empty stored
// text empties the cell; a text kept for another report, or none, leaves
// the cell's text.
TEST(IMTReportRows, ATextRowReadsTheIMTReportsStoredTextOfItsItem) {
  ImtExam e;
  StoreText(e.exam, 8055, "IMTReportTemplate", "Plaque at the bulb");
  StoreText(e.exam, 8054, "IMTReportTemplate", "");
  StoreText(e.exam, 8053, "General", "Not the IMT report's");
  const struct {
    int32_t item;
    const char* shown;
  } cases[] = {{8055, "Plaque at the bulb"}, {8054, ""}, {8053, "kept"}};
  for (const auto& c : cases) {
    std::string text = "kept";
    HIMTFindingReportRow(&e.db, c.item, "").GetText(text);
    EXPECT_EQ(text, c.shown) << c.item;
  }
  std::string text = "kept";
  HIMTFindingReportRow(nullptr, 8055, "").GetText(text);
  EXPECT_EQ(text, "kept") << "without a database";
}

// An exam has an IMT report to give with comments kept for the IMT report,
// even empty ones, and not with another report's comments.
TEST(IMTReportRows, CommentsKeptForTheIMTReportAreIMTReportData) {
  EXPECT_FALSE(HasImtReportData(nullptr));
  ImtExam other;
  StoreText(other.exam, 8054, "General", "Not the IMT report's");
  EXPECT_FALSE(HasImtReportData(&other.db));
  ImtExam e;
  StoreText(e.exam, 8054, "IMTReportTemplate", "");
  EXPECT_TRUE(HasImtReportData(&e.db));
}

// Means 0.6, 0.8 and none: three rows, an average of the two measured; a
// template of no sites has an empty average; the comment rows follow the
// switches in the order findings, prompt, comments.
TEST(IMTReportRows, TheAverageTakesTheMeasuredMeansAndTheSwitchesChooseTheTextRows) {
  ImtExam e;
  e.Add(Site(1, "Right CCA", 0.7f, 0.6f, 0.05f, 1));
  e.Add(Site(2, "Right ICA", 0.9f, 0.8f, 0.02f, 2));
  e.Add(Site(3, "Right ECA", 1.0f, -1.0f, -1.0f, 3));
  e.t.uwFlag = true;   // findings
  e.t.udFlag = false;  // prompt
  e.t.ntFlag = true;   // comments
  HIMTReportRowList list(&e.db, e.t);
  EXPECT_EQ(list.AverageText(), "0.700mm");
  const auto& rows = list.Rows();
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_TRUE(rows[0]->IsPageTitleRow());
  for (int32_t i = 1; i <= 3; ++i) {
    ASSERT_TRUE(rows[static_cast<size_t>(i)]->IsTableRow());
    EXPECT_EQ(static_cast<const HIMTCommonReportRow&>(*rows[static_cast<size_t>(i)]).index, i);
  }
  ASSERT_TRUE(rows[4]->IsTableLabel());
  EXPECT_EQ(static_cast<const HIMTReportTableLabel&>(*rows[4]).text, "0.700mm");
  EXPECT_EQ(static_cast<const HIMTReportTableLabel&>(*rows[5]).text, "");
  ASSERT_TRUE(rows[6]->IsFindingRow());
  EXPECT_EQ(static_cast<const HIMTFindingReportRow&>(*rows[6]).GetDataId(), 8055);
  EXPECT_EQ(static_cast<const HIMTFindingReportRow&>(*rows[7]).GetDataId(), 8054);

  ImtExam none;
  none.t.ntFlag = false;
  HIMTReportRowList empty(&none.db, none.t);
  EXPECT_EQ(empty.AverageText(), "");
  EXPECT_EQ(empty.Rows().size(), 3u) << "title and the two labels";
}

// A template prints a row per site by ending each row with the SD: the
// cells read one site until then, values with "mm" directly after them,
// none without; an edited value is marked. The table's conditions hold
// while sites are left, "HasIMTReport()" once.
TEST(IMTReportProvider, RowTagsStepThroughTheSitesAndTheConditionsFollowThem) {
  ImtExam e;
  e.Add(Site(1, "Right CCA", 0.7f, 0.62f, 0.05f, 2, 7));
  e.Add(Site(2, "Right ICA", 0.9f, -1.0f, -1.0f, 10));
  HPatientRecord record;
  HIMTReportDataProvider provider(&e.t, &e.db, {}, record);
  std::vector<ReportItemNode> tree;
  provider.GetItemTree(tree);
  ASSERT_FALSE(tree.empty());
  EXPECT_EQ(tree.front().id, kIMTTableNodeId);
  EXPECT_TRUE(provider.CheckCondition(kIMTTableNodeId, "IsIMTReport()"));
  EXPECT_TRUE(provider.CheckCondition(-1, "HasIMTReport()"));
  EXPECT_FALSE(provider.CheckCondition(-1, "HasIMTReport()")) << "once per report";
  EXPECT_TRUE(provider.CheckCondition(-1, "HasIMTLabelOne()"));

  const struct {
    const char* vessel;
    const char* view;
    const char* max;
    bool maxMarked;
    const char* mean;
    const char* sd;
  } want[] = {{"Right CCA", "90\x0C", "0.700mm", true, "0.620mm", "0.050mm"},
              {"Right ICA", "ANTE", "0.900mm", false, "", ""}};
  for (const auto& w : want) {
    SCOPED_TRACE(w.vessel);
    ASSERT_TRUE(provider.CheckCondition(-1, "HasIMT()"));
    EXPECT_EQ(Tag(provider, "VESSEL"), w.vessel);
    EXPECT_EQ(Tag(provider, "VIEW"), Translate(w.view));
    EXPECT_EQ(Tag(provider, "WALL", "kept"), "kept") << "the report's sites are averaged over walls";
    bool marked = false;
    EXPECT_EQ(Tag(provider, "MAX_IMT", "", &marked), w.max);
    EXPECT_EQ(marked, w.maxMarked);
    EXPECT_EQ(Tag(provider, "MIN_IMT", "kept"), "kept");
    EXPECT_EQ(Tag(provider, "MEAN_IMT"), w.mean);
    EXPECT_EQ(Tag(provider, "STD_DEV_MEAN_IMT"), w.sd);
  }
  EXPECT_FALSE(provider.CheckCondition(-1, "HasIMT()"));
  EXPECT_EQ(Tag(provider, "VESSEL", "kept"), "kept") << "past the last site";
  EXPECT_EQ(Tag(provider, "Composite Mean IMT"), "0.620mm");
  EXPECT_EQ(Tag(provider, "ReportTitle"), "IMT Report");
  EXPECT_EQ(Tag(provider, "Max IMT"), Translate("Max IMT"));

  ImtExam none;
  HIMTReportDataProvider emptyProvider(&none.t, &none.db, {}, record);
  EXPECT_FALSE(emptyProvider.CheckCondition(-1, "HasIMTReport()"));
  EXPECT_FALSE(emptyProvider.CheckCondition(-1, "HasIMT()"));
  EXPECT_FALSE(emptyProvider.CheckCondition(-1, "HasIMTLabelOne()"));
  EXPECT_EQ(Tag(emptyProvider, "Composite Mean IMT"), "");
}

// The study's risk factors by their keys in any letter case: yes and no
// as "true" and "false", cholesterol as a whole number; a factor not given,
// or another key, keeps the template's text.
TEST(IMTReportProvider, TheRiskFactorsComeFromTheExamsStudy) {
  HPatientRecord record;
  record.study->TAG_IsSmoker = 1;
  record.study->TAG_IsDiabetes = 0;
  record.study->TAG_TotalCholesterol = 201.9f;
  record.study->TAG_HDLcholesterol = 0.5f;
  ImtExam e;
  HIMTReportDataProvider provider(&e.t, &e.db, {}, record);
  const struct {
    const char* key;
    std::string want;
  } cases[] = {{"smoker", Translate("true")},
               {"Diabetes", "kept"},
               {"Total Cholesterol", "201"},
               {"HDL Cholesterol", "kept"},
               {"Smoker Status", "kept"}};
  for (const auto& c : cases) EXPECT_EQ(Tag(provider, c.key, "kept"), c.want) << c.key;
  EXPECT_TRUE(provider.CheckCondition(-1, "HasIMTInformation()"));
  record.study->TAG_IsSmoker = 2;
  HIMTReportDataProvider second(&e.t, &e.db, {}, record);
  EXPECT_EQ(Tag(second, "Smoker"), Translate("false"));
}
