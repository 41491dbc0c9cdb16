// The report's data over an exam's measured values: an earlier exam copied
// from its archive's file (made by the sqlite3 shell), the running exam read
// inside the report's own transaction, and the OB provider's tag and
// condition answers over the copied rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "support/SqliteShell.h"
#include "support/TempRoot.h"
#include "support/DogExamInfo.h"
#include "support/UserGaTable.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/application/report/HGrowCurveInfo.h"
#include "zivudid/application/report/HReportDataHandler.h"
#include "zivudid/application/report/HGrowCurveInfo.h"
#include "zivudid/application/report/HReportDataManager.h"
#include "zivudid/application/report/HWorkSheetDataAdapter.h"
#include "zivudid/application/report/HReportGrowthCurve.h"
#include "zivudid/component/measure/results/HReportFindings.h"
#include "zivudid/application/report/HReportDataProvider.h"
#include "zivudid/application/report/HCurExamReport.h"
#include "zivudid/component/report/print/HGlyph.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HMeasPatientValues.h"
#include "zivudid/component/measure/HTrendData.h"
#include "zivudid/component/measure/results/HDBValueFormatter.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/HGrowCurveGeometry.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HGrowthTables.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HObAuthors.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/patient/HDBHostImp.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/report/presets/HReportItems.h"
#include "zivudid/component/report/presets/HReportTemplate.h"
#include "zivudid/component/report/print/HPictureGlyph.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/HUnits.h"

namespace {

constexpr int32_t kSac = 900, kFetus = 901;
constexpr int32_t kGs = 108950, kCrl = 108937, kBd = 108942, kLooseItem = 45001, kSideItem = 45002;
constexpr int32_t kUnit = 3001;
constexpr int32_t kOvaryLength = 101699, kDistance = 100005;

std::string RightSide() {
  HMeasQualifier q;
  q.SetLoc(2);
  return q.GetText();
}

// The archive's history rows of two exams of one patient: series 7 (the
// fixture's) and series 8, whose rows must not come along.
std::string ArchiveScript() {
  std::string sql;
  auto row = [&](int32_t series, int32_t item, int32_t resultNo, const char* value, const std::string& q) {
    sql += "INSERT INTO HistMeasTable (TAG_PatientIndex, TAG_StudyIndex, TAG_SeriesIndex, Category, StudyId, "
           "StudyGUId, MeasId, MeasGUId, Qualifier, DataId, DataGUId, DataItemId, ResultNo, Value, Edit, Unit, "
           "DataType, Valid, ScanMode) VALUES (3, 5, " + std::to_string(series) + ", 18, 0, '', 2001, '', '" + q +
           "', " + std::to_string(item) + ", '', 0, " + std::to_string(resultNo) + ", '" + value + "', 0, " +
           std::to_string(kUnit) + ", 0, 2, -1);\n";
  };
  row(7, kLooseItem, 0, "1.5", "");
  row(7, kCrl, 0, "3.0", "");
  row(7, kCrl, 1, "4.0", "");
  row(7, kCrl, -1, "3.5", "");
  row(7, kGs, 0, "2.25", "");
  row(7, kSideItem, 0, "0.8", RightSide());
  row(8, kGs, 0, "9.75", "");
  row(8, kBd, 0, "6.5", "");
  return sql;
}

// The dog's OB template: the sac study, then the fetus study.
std::unique_ptr<HReportTemplate> ObTemplate() {
  auto t = std::make_unique<HReportTemplate>();
  t->oaFlag = true;  // an obstetric template lists the fetal findings and the score
  HReportItemDataDef* sac = t->AddItem(t->GetReportItemRoot(), CreateReportItem(kSac, "Gestational Sac", "", REPORT_ITEM_GROUP, 0));
  t->AddItem(sac, CreateReportItem(kGs, "GS", "", REPORT_ITEM_MEASURE, kGs));
  HReportItemDataDef* fetus = t->AddItem(t->GetReportItemRoot(), CreateReportItem(kFetus, "Fetal Growth", "", REPORT_ITEM_GROUP, 0));
  t->AddItem(fetus, CreateReportItem(kCrl, "CRL", "", REPORT_ITEM_MEASURE, kCrl));
  t->AddItem(fetus, CreateReportItem(kBd, "BD", "", REPORT_ITEM_MEASURE, kBd));
  return t;
}

class ReportDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The page lists the template's items by their definitions.
    if (!HMeasDefManagerEx::Instance().FindItemDef(kDistance)) LoadBuiltinDefinitions();
    // The database layer maps system paths through the program's host.
    InstallDatabaseHost();
    std::filesystem::create_directories(root.Host(kFolder));
    archives = std::make_unique<HPatientArchives>(kFolder);
    ASSERT_TRUE(archives->Open(nullptr));
    SqliteShell shell(root.Host(kArchive));
    shell.Run(ArchiveScript());
    shell.Quit();
    // The peer reads back what the fixture holds.
    SqliteShell check(root.Host(kArchive));
    ASSERT_NE(check.Run("SELECT 'rows=' || count(*) FROM HistMeasTable WHERE TAG_SeriesIndex = 7;").find("rows=6"),
              std::string::npos);
  }
  std::unique_ptr<HOBReportDataProvider> OpenProvider(HReportDataManager& manager) {
    manager.SetTemplate(ObTemplate());
    if (!manager.OpenHistoryExam(7)) return nullptr;
    return std::make_unique<HOBReportDataProvider>(manager.GetTemplate(),
                                                   BuildReportPageData(manager.GetTemplate(), manager.GetDataSource(),
                                                                       manager.GetDataStore(), 1),
                                                   manager.GetDataSource(), 1, 7);
  }

  // A quote in the folder name: the path is bound, not spliced.
  static constexpr const char* kFolder = "D:\\O'Hara Clinic";
  static constexpr const char* kArchive = "D:\\O'Hara Clinic\\PATIENTINFO.UDB";
  TempRoot root;
  std::unique_ptr<HPatientArchives> archives;
};

TEST_F(ReportDataTest, AHistoryExamCopiesExactlyItsSeriesFromTheArchive) {
  HReportDataManager manager(archives.get(), 3, 5, 7);
  ASSERT_TRUE(manager.OpenHistoryExam(7));
  ASSERT_NE(manager.GetDataSource(), nullptr);
  std::vector<HMeasRowData> rows;
  manager.GetHistoryStore()->ReadAllRows(rows);
  ASSERT_EQ(rows.size(), 6u);
  for (const HMeasRowData& r : rows) {
    EXPECT_EQ(r.seriesIndex, 7);
    EXPECT_NE(r.dataId, kBd) << "series 8's row came along";
  }
  // Reopening replaces the copy rather than adding to it.
  ASSERT_TRUE(manager.OpenHistoryExam(8));
  rows.clear();
  manager.GetHistoryStore()->ReadAllRows(rows);
  EXPECT_EQ(rows.size(), 2u);
  // The archive is not held attached.
  SqliteShell peer(root.Host(kArchive));
  EXPECT_NE(peer.Run("BEGIN EXCLUSIVE; SELECT 'locked-ok'; COMMIT;").find("locked-ok"), std::string::npos);
}

// The worksheet's provider from the manager's factory lays out the same
// item tree as the report's without a picture node; its diagnosis texts
// name their cells, which take edits on the running exam only.
TEST_F(ReportDataTest, TheWorksheetProviderEditsOnlyTheRunningExamsCells) {
  HReportDataManager history(archives.get(), 3, 5, 7);
  std::unique_ptr<HOBReportDataProvider> report = OpenProvider(history);
  ASSERT_NE(report, nullptr);
  std::unique_ptr<HGeneralReportDataProviderV2> sheet = history.CreateGeneralProviderV2(false);
  ASSERT_NE(sheet, nullptr);
  std::vector<ReportItemNode> reportTree, sheetTree;
  report->GetItemTree(reportTree);
  sheet->GetItemTree(sheetTree);
  ASSERT_FALSE(sheetTree.empty());
  ASSERT_EQ(sheetTree.size(), reportTree.size());
  for (size_t i = 0; i < sheetTree.size(); ++i) EXPECT_EQ(sheetTree[i].id, reportTree[i].id);
  std::vector<HReportDataPair> findings(1);
  findings[0].key = "Findings";
  sheet->GetTagData(-1, "", findings);
  EXPECT_EQ(findings[0].dataRow, REPORT_ITEM_FINDINGS);
  EXPECT_EQ(findings[0].dataColumn, REPORT_DATA_COMMENT);
  EXPECT_FALSE(findings[0].editable) << "an earlier exam";
  HPatientRecord record;
  EXPECT_FALSE(history.GetPatientRecord(record)) << "the archive holds the exam's values, not its record";

  HDBMeasManage live(MeasPatientInfo{}, HDBMeasManage::kHistoryTable, nullptr);
  HReportDataManager running(nullptr, 0, 0, 0);
  ASSERT_NE(running.OpenCurrentExam(&live), nullptr);
  std::unique_ptr<HReportTemplate> sections = ObTemplate();
  sections->udFlag = sections->uwFlag = true;
  running.SetTemplate(std::move(sections));
  std::unique_ptr<HGeneralReportDataProviderV2> current = running.CreateGeneralProviderV2(true);
  ASSERT_NE(current, nullptr);
  // From the template alone: a group per fetal findings group (no id without
  // values), its text sections (prompt, findings, comments, as a page
  // without values lists them) and none of its measured items.
  std::vector<ReportItemNode> templateTree;
  current->GetItemTree(templateTree);
  std::string ids;
  for (const ReportItemNode& node : templateTree) ids += std::to_string(node.id) + " ";
  EXPECT_EQ(ids, "0 0 0 0 0 0 0 8053 8055 8054 ");
  findings[0].value.clear();
  current->GetTagData(-1, "", findings);
  EXPECT_TRUE(findings[0].editable);
  EXPECT_EQ(HReportDataManager(nullptr, 0, 0, 0).CreateGeneralProviderV2(false), nullptr) << "no data source";
}

TEST_F(ReportDataTest, WithoutAReadableArchiveThereIsNoDataSource) {
  HReportDataManager none(nullptr, 3, 5, 7);
  EXPECT_FALSE(none.OpenHistoryExam(7));
  EXPECT_EQ(none.GetDataSource(), nullptr);
  // The archive's file replaced by one that is no database.
  HPatientArchives broken("D:\\Broken");
  std::filesystem::create_directories(root.Host("D:\\Broken"));
  ASSERT_TRUE(broken.Open(nullptr));
  root.WriteFile("D:\\Broken\\PATIENTINFO.UDB", std::string(4096, 'x'));
  HReportDataManager manager(&broken, 3, 5, 7);
  EXPECT_FALSE(manager.OpenHistoryExam(7));
  EXPECT_EQ(manager.GetDataSource(), nullptr);
}

TEST_F(ReportDataTest, TheItemTreeFollowsTheTemplatesStudiesThenItemsOfNoStudy) {
  HReportDataManager manager(archives.get(), 3, 5, 7);
  auto provider = OpenProvider(manager);
  ASSERT_NE(provider, nullptr);
  std::vector<ReportItemNode> tree;
  provider->GetItemTree(tree);
  ASSERT_EQ(tree.size(), 5u);
  EXPECT_EQ(tree[0].id, kSac);
  ASSERT_EQ(tree[0].children.size(), 1u);
  EXPECT_EQ(tree[0].children[0].id, kGs);
  EXPECT_EQ(tree[1].id, kFetus);
  ASSERT_EQ(tree[1].children.size(), 1u) << "BD has no value in this exam";
  EXPECT_EQ(tree[1].children[0].id, kCrl);
  EXPECT_EQ(tree[2].id, kLooseItem);
  EXPECT_EQ(tree[3].id, kSideItem);
  EXPECT_EQ(tree[4].id, kReportCommentsId) << "the template's Comments place";
}

// The manager's pages are of its exam: the clinical percentile names the
// age basis of the stored exam of its series (the archive's record), not
// that of the copy the report reads.
TEST_F(ReportDataTest, TheManagersPageNamesThePercentileByItsStoredExamsAgeBasis) {
  constexpr int32_t kEfw = 100034;
  const int32_t clinical = ConvertToNewMeasId(38033);
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  auto* weight = new HMeasItemDefCustomEx(kEfw, "EFW", 8001, -2);
  weight->SetProperty(MEAS_PROP_FETUS, 1);
  ASSERT_TRUE(pool->AddItemDef(weight));
  ASSERT_TRUE(pool->AddItemDef(new HMeasItemDefCustomEx(clinical, "Clinical %ile", 13000, -2)));
  std::vector<int32_t> asked;
  SetMeasPatientRecordBridge({nullptr, nullptr, [&asked](int32_t seriesKey, HMeasPatientData& out) {
                                asked.push_back(seriesKey);
                                out.eddInputType = 1;
                                return seriesKey == 7;
                              }});
  HReportDataManager manager(archives.get(), 3, 5, 7);
  auto t = std::make_unique<HReportTemplate>();
  t->AddItem(t->GetReportItemRoot(), CreateReportItem(kEfw, "EFW", "", REPORT_ITEM_MEASURE, kEfw));
  manager.SetTemplate(std::move(t));
  ASSERT_TRUE(manager.OpenHistoryExam(7));
  HDBInterface& db = *manager.GetDataSource();
  HMeasQualifier a;
  a.SetFetus(1);
  for (const auto& [item, value, unit] : {std::tuple{kEfw, 500.0f, 8001}, std::tuple{clinical, 40.0f, 13000}}) {
    HDBFloatData v;
    v.state = 2;
    v.unit = unit;
    v.value = value;
    ASSERT_TRUE(db.SetFloatData(&v, item, 0, &a));
  }
  MeasPatientInfo copy;
  db.GetPatientData(&copy);
  copy.eddInputType = 5;  // the copy's own basis, which names no basis
  ASSERT_TRUE(db.SetPatientData(&copy));
  std::unique_ptr<HGeneralReportDataProviderV2> provider = manager.CreateGeneralProviderV2(false);
  ASSERT_NE(provider, nullptr);
  std::vector<HReportDataPair> tag(1);
  tag[0].key = "MEAS_ITEM_NAME";
  provider->GetTagData(clinical, "", tag);
  EXPECT_EQ(tag[0].value, std::string(pool->FindItemDef(clinical)->GetName()) + "(IVF) (Fetus=A)");
  EXPECT_EQ(asked, std::vector<int32_t>{7});
  SetMeasPatientRecordBridge({});
  for (int32_t id : {kEfw, clinical}) pool->RemoveItemDef(id);
}

TEST_F(ReportDataTest, TheObProviderAnswersItsTagTable) {
  HReportDataManager manager(archives.get(), 3, 5, 7);
  auto provider = OpenProvider(manager);
  ASSERT_NE(provider, nullptr);
  const std::string unit = GetUnitName(kUnit);
  const struct {
    int32_t item;
    const char* tag;
    std::string value;
  } cases[] = {
      {kSac, "StudyName", "Gestational Sac"},
      {kFetus, "StudyName", "Fetal Growth"},
      {kGs, "MEAS_ITEM_NAME", "GS"},
      {kGs, "MEAS_AVER_VALUE", "2.25"},  // no average: the last value
      {kCrl, "MEAS_AVER_VALUE", "3.50"},
      {kCrl, "MEAS_VALUE_1", "3.00"},
      {kCrl, "MEAS_VALUE_2", "4.00"},
      {kCrl, "MEAS_VALUE_3", ""},
      {kCrl, "MEAS_VALUE_UNIT_TYPE", unit},
      {kLooseItem, "MEAS_ITEM_NAME", std::string(Translate("Item")) + " 45001"},
      {kSideItem, "MEAS_AVER_VALUE", "0.80"},
      {-1, "MEAS_ITEM", Translate("Meas Item")},
      {-1, "VALUE", Translate("Value")},
      {-1, "PatientName", std::string(20, ' ')},
      {-1, "Telephone", std::string(10, ' ')},
      {-1, "PageNum2", "@PageNum2@"},
      {-1, "Value/Unit", Translate("Value/Unit")},
  };
  for (const auto& c : cases) {
    std::vector<HReportDataPair> tags(1);
    tags[0].key = c.tag;
    tags[0].value = "untouched";
    provider->GetTagData(c.item, "", tags);
    EXPECT_EQ(tags[0].value, c.value) << c.tag << " of " << c.item;
  }
  // The row data the worksheet edits through.
  std::vector<HReportDataPair> row(1);
  row[0].key = "MEAS_AVER_VALUE";
  provider->GetTagData(kCrl, "", row);
  EXPECT_EQ(row[0].dataRow, kCrl);
  EXPECT_EQ(row[0].dataColumn, 1);
  // The row's kind of value is picked from the kinds' list.
  std::vector<HReportDataPair> kindCell(1);
  kindCell[0].key = "MEAS_VALUE_SELECT_INDEX";
  provider->GetTagData(kCrl, "", kindCell);
  EXPECT_EQ(kindCell[0].options,
            (std::vector<std::string>{Translate("Last"), Translate("Avg"), Translate("Max"), Translate("Min")}));
  EXPECT_FALSE(kindCell[0].editable) << "a choice, not typing";
  // A tag no rule names is left as it was.
  std::vector<HReportDataPair> other(1);
  other[0].key = "NoSuchTag";
  other[0].value = "kept";
  provider->GetTagData(kGs, "", other);
  EXPECT_EQ(other[0].value, "kept");
  EXPECT_EQ(provider->GetCaption("HospitalAddress"), "error!!!");
  EXPECT_EQ(provider->GetCaption("Aborta"), Translate("Abort"));
}

TEST_F(ReportDataTest, TheObProviderAnswersItsConditionTable) {
  // The shapes of items come from the built-in definitions.
  if (!HMeasDefManagerEx::Instance().FindItemDef(kDistance)) LoadBuiltinDefinitions();
  HReportDataManager manager(archives.get(), 3, 5, 7);
  auto provider = OpenProvider(manager);
  ASSERT_NE(provider, nullptr);
  const struct {
    int32_t item;
    const char* condition;
    bool holds;
  } cases[] = {
      {kSac, "IsStudy()", true},          {kGs, "IsStudy()", false},
      {kGs, "IsMeasItem()", true},        {kSac, "IsMeasItem()", false},
      {kSideItem, "HasRightValue()", true}, {kSideItem, "HasRightItem()", true},
      {kSideItem, "HasLeftValue()", false}, {kGs, "HasRightValue()", false},
      {-1002, "IsUSPicture()", true},     {-1001, "IsGrowthCurve()", true},
      {8074, "IsFetalScoreGroup()", true}, {8054, "IsComments()", true},
      {8053, "IsComments()", false},      {-1, "HasClinicalIndicationsData()", false},
      {-1, "HasNoClinicalIndicationsData()", true}, {kGs, "NoSuchCondition()", false},
      // By the definitions: an ovary's length has a side, a distance neither.
      {kOvaryLength, "IsLeftRightItem()", true}, {kOvaryLength, "IsSimpleItem()", false},
      {kOvaryLength, "IsNearMidFarItem()", false}, {kDistance, "IsSimpleItem()", true},
      {kDistance, "IsLeftRightItem()", false},    {38040, "IsSimpleItem()", true},
      {kSac, "IsSimpleStudy()", true},            {kSac, "IsLeftRightStudy()", false},
      {kGs, "IsSimpleStudy()", false},
  };
  for (const auto& c : cases) EXPECT_EQ(provider->CheckCondition(c.item, c.condition), c.holds) << c.condition;
}

TEST(ReportQualifier, SideAndPositionComeFromTheContextText) {
  HReportTemplate t;
  HOBReportDataProvider provider(&t, std::make_unique<HRptPageData>(), nullptr, 1, 0);
  const struct {
    const char* text;
    int32_t side, position;
    bool prefix;
  } cases[] = {{"RightNearPrefix", 2, 3, true}, {"LeftFar", 1, 1, false}, {"Right and Left", 2, -1, false},
               {"farMiddle", -1, 1, false},     {"", -1, -1, false}};
  for (const auto& c : cases) {
    bool prefix = !c.prefix;
    std::unique_ptr<HMeasQualifier> q = provider.BuildQualifier(1, c.text, &prefix);
    EXPECT_EQ(q->GetLoc(), c.side) << c.text;
    EXPECT_EQ(q->GetDist(), c.position) << c.text;
    EXPECT_EQ(prefix, c.prefix) << c.text;
  }
}

// The running exam's values are read inside the report's transaction:
// closing the report without a Save leaves the stored rows as they were.
TEST(ReportCurrentExam, EndingWithoutSaveLeavesTheRows) {
  HDBMeasManage live(MeasPatientInfo{}, HDBMeasManage::kHistoryTable, nullptr);
  HMeasValueRecord kept;
  kept.dataId = kGs;
  kept.value = "2.5";
  kept.unit = kUnit;
  ASSERT_TRUE(live.StoreRecord(kept));
  std::vector<HMeasRowData> before;
  live.ReadAllRows(before);
  ASSERT_FALSE(before.empty());
  {
    HReportDataManager manager(nullptr, 0, 0, 0);
    HDBInterface* source = manager.OpenCurrentExam(&live);
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(live.IsInTransaction());
    ASSERT_NE(manager.GetBackupStore(), nullptr);
    HMeasValueRecord edit = kept;
    edit.dataId = kCrl;
    ASSERT_TRUE(live.StoreRecord(edit));
    ASSERT_TRUE(live.DeleteRecord(kGs));
  }
  EXPECT_FALSE(live.IsInTransaction());
  std::vector<HMeasRowData> rows;
  live.ReadAllRows(rows);
  ASSERT_EQ(rows.size(), before.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].dataId, before[i].dataId);
    EXPECT_EQ(rows[i].resultNo, before[i].resultNo);
    EXPECT_EQ(rows[i].value, before[i].value);
  }
}

// A report text longer than a text value holds is kept cut at 1024
// characters; the other texts and other data types are not touched.
TEST(ReportCurrentExam, ATypedTextIsKeptCutAt1024Characters) {
  HDBMeasManage live(MeasPatientInfo{}, HDBMeasManage::kHistoryTable, nullptr);
  HReportDataManager manager(nullptr, 0, 0, 0);
  ASSERT_NE(manager.OpenCurrentExam(&live), nullptr);
  manager.SetTemplate(ObTemplate());
  HReportDataHandler handler(&manager);
  const std::string typed = std::string(1000, 'a') + std::string(500, 'b');
  ASSERT_TRUE(handler.SetData(REPORT_ITEM_FINDINGS, REPORT_DATA_COMMENT, 0, typed));
  ASSERT_TRUE(handler.SetData(REPORT_ITEM_PROMPT, REPORT_DATA_COMMENT, 0, "short"));
  EXPECT_FALSE(handler.SetData(REPORT_ITEM_PROMPT, REPORT_DATA_COMMENT + 1, 0, typed));
  std::string findings, prompt;
  ASSERT_TRUE(handler.GetData(REPORT_ITEM_FINDINGS, REPORT_DATA_COMMENT, 0, findings));
  ASSERT_TRUE(handler.GetData(REPORT_ITEM_PROMPT, REPORT_DATA_COMMENT, 0, prompt));
  EXPECT_EQ(findings, typed.substr(0, 1024));
  EXPECT_EQ(prompt, "short");
}

// A single value's cell is backed up before its first edit and put back as
// measured, its edit flag with it; a second backup keeps the first; a cell
// that had no value has none after the restore (the backup's marker never
// shows); a dropped backup is gone; other cells keep no backup.
TEST(ReportCurrentExam, ASingleValueIsBackedUpAndPutBackAsMeasured) {
  if (!HMeasDefManagerEx::Instance().FindItemDef(kGs)) LoadBuiltinDefinitions();
  HDBMeasManage live(MeasPatientInfo{}, HDBMeasManage::kHistoryTable, nullptr);
  HReportDataManager manager(nullptr, 0, 0, 0);
  HDBInterface* db = manager.OpenCurrentExam(&live);
  ASSERT_NE(db, nullptr);
  HMeasQualifier fetus;
  fetus.SetFetus(1);
  const auto set = [&](int32_t item, float number, bool edit) {
    HDBFloatData v;
    v.state = 2;
    v.unit = kUnit;
    v.value = number;
    ASSERT_TRUE(db->SetFloatDataEx(&v, item, 0, &fetus, edit, 1));
    db->ClearRowCache();
  };
  const auto value = [&](int32_t item) {
    HDBFloatData v;
    db->GetFloatData(&v, item, 0, &fetus);
    return v.IsSet() ? v.value : -1.0f;
  };
  set(kGs, 2.5f, false);
  std::unique_ptr<HReportDataHandler> made = manager.CreateGeneralHandler();
  HReportDataHandler& handler = *made;
  EXPECT_TRUE(live.IsInTransaction());
  EXPECT_FALSE(handler.HasBackup(kGs, REPORT_CELL_FIRST_VALUE, &fetus));
  handler.BackupValue(kGs, REPORT_CELL_FIRST_VALUE, &fetus);
  set(kGs, 3.0f, true);
  handler.BackupValue(kGs, REPORT_CELL_FIRST_VALUE, &fetus);
  EXPECT_TRUE(handler.HasBackup(kGs, REPORT_CELL_FIRST_VALUE, &fetus));
  EXPECT_TRUE(handler.IsEdited(kGs, REPORT_CELL_FIRST_VALUE, &fetus));
  handler.RestoreValue(kGs, REPORT_CELL_FIRST_VALUE, &fetus);
  EXPECT_FLOAT_EQ(value(kGs), 2.5f);
  EXPECT_FALSE(handler.IsEdited(kGs, REPORT_CELL_FIRST_VALUE, &fetus));

  handler.BackupValue(kCrl, REPORT_CELL_FIRST_VALUE, &fetus);
  set(kCrl, 4.0f, true);
  handler.RestoreValue(kCrl, REPORT_CELL_FIRST_VALUE, &fetus);
  EXPECT_EQ(value(kCrl), -1.0f);

  handler.DropBackup(kGs, REPORT_CELL_FIRST_VALUE, &fetus);
  EXPECT_FALSE(handler.HasBackup(kGs, REPORT_CELL_FIRST_VALUE, &fetus));
  handler.BackupValue(kGs, 1, &fetus);
  EXPECT_FALSE(handler.HasBackup(kGs, 1, &fetus));
  // The backups live in the backup store, never in the exam's rows.
  std::vector<HMeasRowData> backups;
  manager.GetBackupStore()->ReadAllRows(backups);
  EXPECT_EQ(backups.size(), 1u) << "the empty cell's marker";
  const struct {
    int32_t kind, resultNo;
  } cells[] = {{0, -2}, {1, -1}, {11, 0}, {12, 1}, {13, 2}, {27, 0}};
  for (const auto& c : cells) EXPECT_EQ(HReportDataHandler::ResultNoOfCell(c.kind), c.resultNo) << c.kind;
}

// An obstetric finding of the fetus (cardiac activity "Seen") and one of the
// right side's vessel (the common carotid's plaque "Irregular"), as the
// finding pages keep them.
constexpr int32_t kHeartbeatFinding = 8015, kPlaqueFinding = 8035;
bool WriteTwoFindings(HDBInterface& db, HMeasQualifier& fetus) {
  HDBStrData text;
  text.state = 2;
  text.value = "Seen";
  HMeasQualifier right;
  right.SetLoc(2);
  const bool heartbeat = db.SetStrData(&text, kHeartbeatFinding, MEAS_RESULT_LAST, &fetus);
  text.value = "Irregular";
  return heartbeat && db.SetStrData(&text, kPlaqueFinding, MEAS_RESULT_LAST, &right);
}

// The running exam's store opened by a report's manager, and a writer of
// its float values as a measurement keeps them.
struct RunningExamReport {
  RunningExamReport() {
    if (!HMeasDefManagerEx::Instance().FindItemDef(kGs)) LoadBuiltinDefinitions();
    db = manager.OpenCurrentExam(&live);
  }
  bool Set(int32_t item, HMeasQualifier& q, float number, int32_t scanMode = -1) {
    HDBFloatData v;
    v.state = 2;
    v.unit = kUnit;
    v.value = number;
    const bool written = db->SetFloatDataEx(&v, item, 0, &q, false, scanMode);
    db->ClearRowCache();
    return written;
  }
  HDBMeasManage live{MeasPatientInfo{}, HDBMeasManage::kHistoryTable, nullptr};
  HReportDataManager manager{nullptr, 0, 0, 0};
  HDBInterface* db = nullptr;
};

// What the user types into a value cell becomes the cell's value, marked
// edited and shown as the report formatter writes it ("*" after a value
// outside the item's limits); a text that reads as no number is refused and
// a blank one takes the value away. Each edited cell has one entry in the
// edit log, which its restore takes out again.
TEST(ReportCurrentExam, ATypedValueIsTheCellsValueUntilItIsPutBack) {
  RunningExamReport exam;
  HDBInterface* db = exam.db;
  ASSERT_NE(db, nullptr);
  HMeasQualifier fetus;
  fetus.SetFetus(1);
  ASSERT_TRUE(exam.Set(kGs, fetus, 2.5f, 1));
  HReportDataManager& manager = exam.manager;
  std::unique_ptr<HReportDataHandler> handler = manager.CreateGeneralHandler();
  auto* general = dynamic_cast<HGeneralReportDataHandler*>(handler.get());
  ASSERT_NE(general, nullptr) << "the report's handler is the general one";
  const auto cell = [&] {
    std::string text;
    handler->GetCellText(kGs, REPORT_CELL_FIRST_VALUE, &fetus, text);
    return text;
  };
  EXPECT_EQ(cell(), "2.50");
  // The calculations each write asks the exam to make again.
  struct RecalcAsked : HObject {
    RecalcAsked() { SubscribeMail(MEAS_MAIL_RECALC, ANY_SENDER); }
    ~RecalcAsked() override { UnsubscribeAllMails(); }
    void OnMail(HMessage& mail) override {
      if (mail.mailId == MEAS_MAIL_RECALC && mail.data)
        items.push_back(reinterpret_cast<const HMeasRecalcRequest*>(mail.data)->item);
    }
    std::vector<int32_t> items;
  } asked;
  const struct {
    const char* typed;
    bool accepted;
    const char* shown;
  } cases[] = {{"3.1", true, "3.10"}, {" 2.75* ", true, "2.75"}, {"abc", false, "2.75"},
               {"4.0 cm", false, "2.75"}, {"1.5", true, "1.50"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    asked.items.clear();
    handler->BackupValue(kGs, REPORT_CELL_FIRST_VALUE, &fetus);
    EXPECT_EQ(handler->SetCellText(kGs, REPORT_CELL_FIRST_VALUE, &fetus, c.typed), c.accepted);
    EXPECT_EQ(cell(), c.shown);
  }
  EXPECT_TRUE(handler->IsEdited(kGs, REPORT_CELL_FIRST_VALUE, &fetus));
  EXPECT_FALSE(handler->SetCellText(kGs, 9, &fetus, "Hadlock")) << "an author is no typed value";
  // The report method cell names the method kept: "Min" by its name, any
  // other text "Avg".
  const struct {
    const char* typed;
    const char* shown;
  } methods[] = {{"Min", "Min"}, {"Largest", "Avg"}, {"Last", "Last"}};
  for (const auto& m : methods) {
    ASSERT_TRUE(handler->SetCellText(kGs, REPORT_CELL_METHOD, &fetus, m.typed));
    std::string method;
    handler->GetCellText(kGs, REPORT_CELL_METHOD, &fetus, method);
    EXPECT_EQ(method, Translate(m.shown)) << m.typed;
  }
  // The check mark follows the measurement settings' list.
  HMeasParamMng* params = HMeasParamMng::GetInstance();
  const bool listed = params->IsInIdList(kGs);
  for (const char* mark : {"TRUE", "no", "TRUE"}) {
    ASSERT_TRUE(handler->SetCellText(kGs, REPORT_CELL_CHECK, &fetus, mark));
    std::string shown;
    handler->GetCellText(kGs, REPORT_CELL_CHECK, &fetus, shown);
    EXPECT_EQ(shown, std::string(mark) == "TRUE" ? "TRUE" : "FALSE") << mark;
  }
  params->UndoAll(true);
  EXPECT_EQ(params->IsInIdList(kGs), listed) << "the choices are undone with the settings' others";
  std::vector<HEditMeasDataInfo> log;
  handler->AppendEditLog(log);
  ASSERT_EQ(log.size(), 1u) << "one entry per cell";
  EXPECT_EQ(log[0].item, kGs);
  EXPECT_EQ(log[0].qualifier, fetus.GetText());
  EXPECT_FLOAT_EQ(log[0].value, 1.5f);
  EXPECT_EQ(log[0].scanMode, 1) << "the measured row's scan mode";
  EXPECT_EQ(log[0].state, 2) << "inside the item's limits";
  // The entry names what the last write made stale.
  ASSERT_FALSE(asked.items.empty());
  for (int32_t item : asked.items)
    EXPECT_NE(std::find(log[0].touched.begin(), log[0].touched.end(), item), log[0].touched.end()) << item;
  ASSERT_TRUE(handler->SetCellText(kGs, REPORT_CELL_FIRST_VALUE, &fetus, " "));
  EXPECT_EQ(cell(), "");

  handler->RestoreValue(kGs, REPORT_CELL_FIRST_VALUE, &fetus);
  EXPECT_EQ(cell(), "2.50");
  EXPECT_FALSE(handler->IsEdited(kGs, REPORT_CELL_FIRST_VALUE, &fetus));
  log.clear();
  handler->AppendEditLog(log);
  EXPECT_TRUE(log.empty());
  // A PSA past its item's 100 ng/ml is kept, and marked.
  constexpr int32_t kPsa = 115701;
  HMeasQualifier none;
  ASSERT_TRUE(handler->SetCellText(kPsa, REPORT_CELL_FIRST_VALUE, &none, "150"));
  std::string psa;
  handler->GetCellText(kPsa, REPORT_CELL_FIRST_VALUE, &none, psa);
  EXPECT_EQ(psa, "150.00*");
  // The right-atrial pressure typed is the patient's, no measured value.
  constexpr int32_t kRap = 102514;
  for (const auto& [typed, pressure] : {std::pair<const char*, int32_t>{"12", 12}, {"", -1}}) {
    ASSERT_TRUE(handler->SetCellText(kRap, REPORT_CELL_FIRST_VALUE, &none, typed));
    MeasPatientInfo info;
    db->GetPatientData(&info);
    EXPECT_EQ(info.raPress, pressure) << typed;
    EXPECT_FALSE(db->HasResult(kRap, 0, &none));
  }
  // The base handler keeps no cells.
  HReportDataHandler plain(&manager);
  EXPECT_FALSE(plain.SetCellText(kGs, REPORT_CELL_FIRST_VALUE, &fetus, "9"));
}

// Clearing the page takes away the values of the items its template lists
// (of the current fetus only), the template's comment texts and every
// backup, and resets the patient's right-atrial pressure (the edit log keeps
// what it was); another fetus's values and items of no template row stay.
TEST(ReportCurrentExam, ClearingThePageTakesTheTemplatesValuesTextsAndBackups) {
  RunningExamReport exam;
  HDBInterface* db = exam.db;
  ASSERT_NE(db, nullptr);
  exam.manager.SetTemplate(ObTemplate());
  HMeasQualifier first, second, none;
  first.SetFetus(1);
  second.SetFetus(2);
  ASSERT_TRUE(exam.Set(kGs, first, 2.5f));
  ASSERT_TRUE(exam.Set(kCrl, first, 3.0f));
  ASSERT_TRUE(exam.Set(kCrl, second, 3.2f));
  ASSERT_TRUE(exam.Set(kLooseItem, none, 1.5f));
  // A right-atrial pressure row of the template: the patient's pressure.
  constexpr int32_t kRap = 102514;
  HReportTemplate& page = *exam.manager.GetTemplate();
  page.AddItem(page.GetReportItemRoot(), CreateReportItem(kRap, "RAP", "", REPORT_ITEM_MEASURE, kRap));
  MeasPatientInfo patient;
  db->GetPatientData(&patient);
  patient.raPress = 8;
  ASSERT_TRUE(db->SetPatientData(&patient));
  std::unique_ptr<HReportDataHandler> handler = exam.manager.CreateGeneralHandler();
  ASSERT_TRUE(handler->SetData(REPORT_ITEM_FINDINGS, REPORT_DATA_COMMENT, 0, "Two sacs"));
  handler->BackupValue(kGs, REPORT_CELL_FIRST_VALUE, &first);
  ASSERT_TRUE(handler->HasBackup(kGs, REPORT_CELL_FIRST_VALUE, &first));

  handler->ClearPageData();
  const auto has = [&](int32_t item, HMeasQualifier& q) {
    HDBFloatData v;
    db->GetFloatData(&v, item, 0, &q);
    return v.IsSet();
  };
  EXPECT_FALSE(has(kGs, first));
  EXPECT_FALSE(has(kCrl, first));
  EXPECT_TRUE(has(kCrl, second)) << "another fetus";
  EXPECT_TRUE(has(kLooseItem, none)) << "no template row lists it";
  std::string findings = "?";
  handler->GetData(REPORT_ITEM_FINDINGS, REPORT_DATA_COMMENT, 0, findings);
  EXPECT_EQ(findings, "");
  EXPECT_FALSE(handler->HasBackup(kGs, REPORT_CELL_FIRST_VALUE, &first));
  db->GetPatientData(&patient);
  EXPECT_EQ(patient.raPress, -1);
  std::vector<HEditMeasDataInfo> log;
  handler->AppendEditLog(log);
  ASSERT_EQ(log.size(), 1u) << "the pressure's reset";
  EXPECT_EQ(log[0].item, kRap);
  EXPECT_FLOAT_EQ(log[0].value, 8.0f);

  // The template's mask takes the obstetric findings (not the vessels'), its
  // flag whatever else the current fetus holds.
  ASSERT_TRUE(WriteTwoFindings(*db, first));
  HMeasQualifier right;
  right.SetLoc(2);
  ASSERT_TRUE(exam.Set(kLooseItem, first, 1.7f));
  db->ClearRowCache();
  exam.manager.GetTemplate()->SetFtMask(1);
  exam.manager.GetTemplate()->oaFlag = true;
  handler->ClearPageData();
  const auto hasText = [&](int32_t item, HMeasQualifier& q) {
    HDBStrData v;
    db->GetStrData(item, MEAS_RESULT_LAST, &v, &q);
    return v.IsSet();
  };
  EXPECT_FALSE(hasText(kHeartbeatFinding, first));
  EXPECT_TRUE(hasText(kPlaqueFinding, right));
  EXPECT_FALSE(has(kLooseItem, first)) << "the current fetus's";
  EXPECT_TRUE(has(kLooseItem, none));
  EXPECT_TRUE(has(kCrl, second));
}

// A sided item's row on the page stands for each side its definition lists:
// clearing the page takes the item's right and left values and leaves a
// value under a position the item is not measured by, or under no side,
// which no row of the page shows.
TEST(ReportCurrentExam, ClearingASidedItemTakesTheSidesItsDefinitionLists) {
  RunningExamReport exam;
  ASSERT_NE(exam.db, nullptr);
  auto page = std::make_unique<HReportTemplate>();
  page->AddItem(page->GetReportItemRoot(),
                CreateReportItem(kOvaryLength, "Ovary", "", REPORT_ITEM_MEASURE, kOvaryLength));
  exam.manager.SetTemplate(std::move(page));
  const auto at = [](int32_t side, int32_t position) {
    HMeasQualifier q;
    if (side > 0) q.SetLoc(side);
    if (position > 0) q.SetDist(position);
    return q;
  };
  const struct {
    int32_t side, position;
    bool stays;
  } cases[] = {{2, 0, false}, {1, 0, false}, {2, 1, true}, {0, 0, true}};
  for (const auto& c : cases) {
    HMeasQualifier q = at(c.side, c.position);
    ASSERT_TRUE(exam.Set(kOvaryLength, q, 2.0f)) << q.GetText();
  }
  std::unique_ptr<HReportDataHandler> handler = exam.manager.CreateGeneralHandler();
  handler->ClearPageData();
  for (const auto& c : cases) {
    HMeasQualifier q = at(c.side, c.position);
    HDBFloatData v;
    exam.db->GetFloatData(&v, kOvaryLength, 0, &q);
    EXPECT_EQ(v.IsSet(), c.stays) << q.GetText();
  }
}

// The IMT template's cells: thicknesses typed and shown in millimetres with
// three decimals ("?" beyond what the unit shows, nothing for an emptied
// cell), a backup of any cell, risk factors of which a text other than
// "true" or "false" clears only its own, and comments under the IMT key.
TEST(ReportCurrentExam, TheIMTCellsKeepThicknessesInMillimetresAndTheRiskFactors) {
  RunningExamReport exam;
  HReportDataManager& manager = exam.manager;
  ASSERT_NE(exam.db, nullptr);
  auto imt = std::make_unique<HReportTemplate>();
  imt->id = "IMTReportTemplate";
  manager.SetTemplate(std::move(imt));
  std::unique_ptr<HReportDataHandler> handler = manager.CreateIMTHandler();
  ASSERT_NE(dynamic_cast<HIMTReportDataHandler*>(handler.get()), nullptr);
  HMeasQualifier none;
  const auto cell = [&](int32_t item, int32_t kind) {
    std::string text;
    handler->GetCellText(item, kind, &none, text);
    return text;
  };
  const struct {
    const char* typed;
    const char* shown;
  } thickness[] = {{"0.85", "0.850"}, {"1.2*", "1.200"}, {"99999999", "?"}, {"", ""}};
  for (const auto& t : thickness) {
    SCOPED_TRACE(t.typed);
    ASSERT_TRUE(handler->SetCellText(kDistance, REPORT_CELL_AVERAGE, &none, t.typed));
    EXPECT_EQ(cell(kDistance, REPORT_CELL_AVERAGE), t.shown);
    EXPECT_TRUE(handler->IsEdited(kDistance, REPORT_CELL_AVERAGE, &none));
  }
  EXPECT_FALSE(handler->SetCellText(kDistance, REPORT_CELL_AVERAGE, &none, "thick"));
  handler->BackupValue(kDistance, REPORT_CELL_AVERAGE, &none);
  EXPECT_TRUE(handler->HasBackup(kDistance, REPORT_CELL_AVERAGE, &none)) << "any cell is backed up";
  ASSERT_TRUE(handler->SetCellText(kDistance, REPORT_CELL_AVERAGE, &none, "0.9"));
  handler->RestoreValue(kDistance, REPORT_CELL_AVERAGE, &none);
  EXPECT_EQ(cell(kDistance, REPORT_CELL_AVERAGE), "") << "the emptied value came back";
  std::vector<HEditMeasDataInfo> log;
  handler->AppendEditLog(log);
  EXPECT_TRUE(log.empty()) << "the restore took the edit out";

  const struct {
    int32_t kind;
    const char* typed;
    const char* smoker;
    const char* diabetes;
  } factors[] = {{40, "true", "true", ""}, {41, "false", "true", "false"}, {40, "maybe", "", "false"}};
  for (const auto& f : factors) {
    SCOPED_TRACE(f.typed);
    ASSERT_TRUE(handler->SetCellText(0, f.kind, &none, f.typed));
    EXPECT_EQ(cell(0, 40), f.smoker);
    EXPECT_EQ(cell(0, 41), f.diabetes);
  }
  ASSERT_TRUE(handler->SetCellText(0, 42, &none, "5.7"));
  EXPECT_EQ(cell(0, 42), "5");
  EXPECT_EQ(cell(0, 43), "") << "no HDL cholesterol";
  ASSERT_TRUE(handler->SetCellText(REPORT_ITEM_COMMENTS, REPORT_DATA_COMMENT, &none, "Plaque"));
  EXPECT_EQ(cell(REPORT_ITEM_COMMENTS, REPORT_DATA_COMMENT), "Plaque");
  EXPECT_EQ(handler->ReportName(), "IMTReportTemplate");
}

TEST(ReportCurrentExam, AnOpenTransactionIsNeitherNestedNorBackedUp) {
  HDBMeasManage live(MeasPatientInfo{}, HDBMeasManage::kHistoryTable, nullptr);
  ASSERT_TRUE(live.BeginTransaction());
  HReportDataManager manager(nullptr, 0, 0, 0);
  ASSERT_NE(manager.OpenCurrentExam(&live), nullptr);
  EXPECT_EQ(manager.GetBackupStore(), nullptr);
  // Each preparation leaves an empty backup store.
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_NE(manager.PrepareBackupStore(), nullptr);
    std::vector<HMeasRowData> rows;
    manager.GetBackupStore()->ReadAllRows(rows);
    EXPECT_TRUE(rows.empty());
    HMeasValueRecord v;
    v.dataId = kGs;
    v.value = "1.0";
    ASSERT_TRUE(manager.GetBackupStore()->StoreRecord(v));
  }
}

// An earlier exam's ages count its own species' gestation length while its
// report is open; the length the program had comes back with the manager's
// end.
TEST_F(ReportDataTest, AHistoryExamsGestationLengthIsPutBackWhenTheReportEnds) {
  SetGestationDays(123);
  {
    HReportDataManager manager(archives.get(), 3, 5, 7);
    ASSERT_TRUE(manager.OpenHistoryExam(7));
    EXPECT_EQ(GetGestationDays(), GestationDaysForSpecies(0)) << "the fixture's exam names no species: a dog's";
    ASSERT_TRUE(manager.OpenHistoryExam(8));
  }
  EXPECT_EQ(GetGestationDays(), 123);
  SetGestationDays(0);
}

// The OB format type of an item, from the fixed ids and the definitions,
// and the conditions that ask for it.
TEST(ReportFormatType, ItemsTakeTheirFormatTypeFromTheirDefinitions) {
  if (!HMeasDefManagerEx::Instance().FindItemDef(kDistance)) LoadBuiltinDefinitions();
  HReportTemplate t;
  HOBReportDataProvider provider(&t, std::make_unique<HRptPageData>(), nullptr, 1, 0);
  constexpr int32_t kDogHdBd = 108953;
  const struct {
    int32_t item;
    int32_t type;
  } cases[] = {{ConvertToNewMeasId(38033), 8}, {ConvertToNewMeasId(38036), 8}, {38040, 5}, {38041, 5},
               {100034, 5},  // a switchable formula item
               {100036, 7},  {100212, 7},       {113310, 7},       {kCrl, 1},  {kGs, 1}, {kBd, 1},
               {kDogHdBd, 3},  // a calculation of the dog's package
               {kDistance, 2}, {kOvaryLength, 2}, {kLooseItem, 2}};
  static const char* const kNames[] = {"IsFormatTypeOne()", "IsFormatTypeTwo()", "IsFormatTypeThree()",
                                       "IsFormatTypeFour()", "IsFormatTypeFive()", "IsFormatTypeSix()",
                                       "IsFormatTypeSeven()", "IsFormatTypeEight()"};
  for (const auto& c : cases) {
    EXPECT_EQ(provider.GetItemFormatType(c.item), c.type) << c.item;
    for (int32_t type = 1; type <= 8; ++type)
      EXPECT_EQ(provider.CheckCondition(c.item, kNames[type - 1]), type == c.type) << c.item << " " << type;
    EXPECT_EQ(provider.CheckCondition(c.item, "IsObWithFormularItem()"), c.type == 1 || c.type == 5 || c.type == 6)
        << c.item;
  }
}

// A finding kept per side gives the page a row for each side stored, each
// under its own side; a side not stored gives none.
TEST(ReportCurrentExam, EachSideOfASidedFindingIsARowOfItsOwn) {
  if (!HMeasDefManagerEx::Instance().FindItemDef(kDistance)) LoadBuiltinDefinitions();
  HDBMeasManage live(MeasPatientInfo{}, HDBMeasManage::kHistoryTable, nullptr);
  HReportDataManager manager(nullptr, 0, 0, 0);
  manager.SetTemplate(ObTemplate());
  manager.GetTemplate()->ftFlag = true;
  manager.GetTemplate()->ftMask = 1;  // every vessel's findings
  HDBInterface* db = manager.OpenCurrentExam(&live);
  ASSERT_NE(db, nullptr);
  HDBStrData text;
  text.state = 2;
  for (int32_t side : {1, 2}) {
    HMeasQualifier q;
    q.SetLoc(side);
    text.value = side == 1 ? "Smooth#1" : "Irregular";
    ASSERT_TRUE(db->SetStrData(&text, kPlaqueFinding, MEAS_RESULT_LAST, &q));
  }
  const std::unique_ptr<HRptPageData> page = BuildReportPageData(manager.GetTemplate(), db, &live, 1);
  const HRptGroupData* cca = nullptr;
  for (int32_t i = 0; i < page->GetGroupCount(); ++i)
    if (page->GetGroup(i)->id == 8067) cca = page->GetGroup(i);
  ASSERT_NE(cca, nullptr);
  ASSERT_EQ(cca->GetItemCount(), 2) << "the right side's row, then the left's; no plaque area";
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(cca->GetRptGroupItem(i)->GetId(), kPlaqueFinding);
    EXPECT_EQ(cca->GetRptGroupItem(i)->GetQualifier(RPT_QUALIFIER_SIDE), 2 - i);
  }
  // A cell naming no side reads the first row's, the right side's own value
  // though the left side's was stored first.
  HOBReportDataProvider provider(manager.GetTemplate(), BuildReportPageData(manager.GetTemplate(), db, &live, 1), db, 1,
                                 0, {});
  std::vector<HReportDataPair> tag(1);
  tag[0].key = "FindVasDataValue";
  provider.GetTagData(kPlaqueFinding, "", tag);
  EXPECT_EQ(tag[0].value, "Irregular");
}

// The running exam with findings, the fetal score and the report's texts
// stored as the measurements and the report keep them: the provider's item
// tree, tags and conditions over them, and its pictures handed out once.
TEST(ReportCurrentExam, FindingsTheFetalScoreTextsAndPicturesComeFromTheProvider) {
  constexpr int32_t kHeartbeat = kHeartbeatFinding, kPlaque = kPlaqueFinding, kFetalFindings = 8062,
                    kVesselFindings = 8067;
  if (!HMeasDefManagerEx::Instance().FindItemDef(kDistance)) LoadBuiltinDefinitions();
  HDBMeasManage live(MeasPatientInfo{}, HDBMeasManage::kHistoryTable, nullptr);
  HMeasValueRecord value;
  value.dataId = kGs;
  value.value = "2.5";
  value.unit = kUnit;
  ASSERT_TRUE(live.StoreRecord(value));
  HReportDataManager manager(nullptr, 0, 0, 0);
  manager.SetTemplate(ObTemplate());
  manager.GetTemplate()->id = "OB_DOG";
  manager.GetTemplate()->imagesPerRow = 2;
  manager.GetTemplate()->ftFlag = true;
  manager.GetTemplate()->ftMask = 1;  // the vessels' findings too
  HDBInterface* db = manager.OpenCurrentExam(&live);
  ASSERT_NE(db, nullptr);
  HMeasQualifier fetus;
  fetus.SetFetus(1);
  ASSERT_TRUE(WriteTwoFindings(*db, fetus));
  for (int32_t item = 8046; item <= 8050; ++item) {
    HDBIntData score;
    score.state = 2;
    score.value = item == 8047 ? 0 : 2;
    ASSERT_TRUE(db->SetIntSlotData(&score, item, MEAS_RESULT_LAST, 0, &fetus));
  }
  HReportDataHandler handler(&manager);
  ASSERT_TRUE(handler.SetData(REPORT_ITEM_PROMPT, REPORT_DATA_COMMENT, 0, "Two sacs"));
  const std::vector<std::string> pictures = {"D:\\a.SFR", "D:\\b.SFR", "D:\\c.SFR"};
  HOBReportDataProvider provider(manager.GetTemplate(), BuildReportPageData(manager.GetTemplate(), db, &live, 1), db, 1, 0,
                                 pictures);
  provider.SetDataManager(&manager);

  std::vector<ReportItemNode> tree;
  provider.GetItemTree(tree);
  std::vector<int32_t> top;
  for (const ReportItemNode& n : tree) top.push_back(n.id);
  // The values' study, the obstetric findings, the score, the vessels', the
  // pictures, the Comments place.
  EXPECT_EQ(top, (std::vector<int32_t>{kSac, kFetalFindings, 8074, kVesselFindings, -1002, kReportCommentsId}));
  ASSERT_EQ(tree.size(), 6u);
  EXPECT_EQ(tree[1].children.size(), 1u);
  EXPECT_EQ(tree[2].children.size(), 6u) << "five scores and their total";

  const struct {
    int32_t item;
    const char* qualifier;
    const char* tag;
    std::string value;
  } cases[] = {
      {kFetalFindings, "", "FindObGroup", Translate("Fetal Heart")},
      {kHeartbeat, "", "FindObDataName", Translate("Cardiac Activity")},
      {kHeartbeat, "", "FindObDataValue", "Seen"},
      {kVesselFindings, "", "FindVasGroup", Translate("CCA")},
      {kPlaque, "RightPrefix", "FindVasDataName",
       std::string(Translate("Plaque Description")) + "(" + Translate("Right") + ")"},
      {kPlaque, "Right", "FindVasDataName", Translate("Plaque Description")},
      {kPlaque, "Right", "FindVasDataValue", "Irregular"},
      {kPlaque, "Left", "FindVasDataValue", ""},
      {8074, "", "FetalScoreGroup", Translate("Fetus Score")},
      {-1, "", "Prompts", "\r\nTwo sacs\r\n\r\n"},
      {-1, "", "Findings", "\r\n\n\n\r\n\r\n"},
      {-1, "", "Comments", "\n\n"},
  };
  for (const auto& c : cases) {
    std::vector<HReportDataPair> tags(1);
    tags[0].key = c.tag;
    provider.GetTagData(c.item, c.qualifier, tags);
    EXPECT_EQ(tags[0].value, c.value) << c.tag << " " << c.qualifier;
  }
  std::vector<HReportDataPair> finding(1);
  finding[0].key = "FindObDataValue";
  provider.GetTagData(kHeartbeat, "", finding);
  EXPECT_EQ(finding[0].dataColumn, 28);
  EXPECT_EQ(finding[0].options, (std::vector<std::string>{Translate("Seen"), Translate("Not Seen")}));

  // Each score row: the item's name, then its score and what it says.
  const struct {
    int32_t item;
    std::string name, score, description;
  } scores[] = {{8046, Translate("Amniotic Fluid Volume"), "2", Translate("One or more AF volume >2x2cm")},
                {8047, Translate("Non-Stress Test"), "0", Translate("\a2 times,or Reactive FHR \a15bpm")},
                {8052, Translate("Total Score"), "8", Translate("Normal,chronic asphyxia risk low")}};
  for (const auto& s : scores) {
    std::vector<HReportDataPair> row(3);
    row[0].key = "FetalScoreItem";
    row[1].key = "FetalScoreData";
    row[2].key = "FetalScoreDescription";
    for (HReportDataPair& tag : row) {
      std::vector<HReportDataPair> one(1, tag);
      provider.GetTagData(s.item, "", one);
      tag = one[0];
    }
    EXPECT_EQ(row[0].value, s.name) << s.item;
    EXPECT_EQ(row[1].value, s.score) << s.item;
    EXPECT_EQ(row[1].options, (std::vector<std::string>{"", "0", "2"}));
    EXPECT_EQ(row[2].value, s.description) << s.item;
  }

  const struct {
    int32_t item;
    const char* condition;
    bool holds;
  } conditions[] = {
      {kFetalFindings, "IsFindObGroup()", true},   {kFetalFindings, "IsFindVasGroup()", false},
      {kVesselFindings, "IsFindVasGroup()", true}, {kFetalFindings, "IsFindItem()", true},
      {8074, "IsFindItem()", true},                {kHeartbeat, "IsFindItem()", false},
      {kPlaque, "IsLeftRightFindItem()", true},    {kHeartbeat, "IsLeftRightFindItem()", false},
      {kPlaque, "HasRightFindItem()", true},       {kPlaque, "HasLeftFindItem()", false},
      {-1, "HasDiagnoseItems()", true},            {-1, "USPicture_OneColPerRow()", false},
      {-1, "USPicture_TwoColsPerRow()", true},
  };
  for (const auto& c : conditions)
    EXPECT_EQ(provider.CheckCondition(c.item, c.condition), c.holds) << c.item << " " << c.condition;
  // The pictures in order, each once; then the picture rows end.
  for (const std::string& expected : {pictures[0], pictures[1], pictures[2], std::string()}) {
    std::vector<HReportDataPair> tag(1);
    tag[0].key = "USPicture";
    tag[0].value = "untouched";
    provider.GetTagData(-1002, "", tag);
    EXPECT_EQ(tag[0].value, expected);
  }
  EXPECT_FALSE(provider.CheckCondition(-1, "USPicture_TwoColsPerRow()"));
  EXPECT_EQ(provider.PicturesGivenOut(), 3u);

  // The sac's value has an age table: one growth-curve chart, at a node
  // after the others, handed out once.
  provider.LoadGrowthCurves();
  provider.LoadGrowthCurves();
  ASSERT_EQ(provider.GrowthCurveCount(), 1u);
  provider.AddGrowthCurveNode();
  provider.GetItemTree(tree);
  EXPECT_EQ(tree.back().id, -1001);
  EXPECT_TRUE(provider.CheckCondition(-1001, "IsGrowthCurve()"));
  EXPECT_TRUE(provider.CheckCondition(-1, "FetalGrowth_TwoColsPerRow()"));
  EXPECT_FALSE(provider.CheckCondition(-1, "FetalGrowth_OneColPerRow()"));
  std::vector<HReportDataPair> curve(1);
  curve[0].key = "FetalGrowth";
  provider.GetTagData(-1001, "", curve);
  ASSERT_NE(curve[0].picture, nullptr);
  std::unique_ptr<HPictureGlyph> taken(curve[0].picture);
  EXPECT_TRUE(taken->IsUsable());
  provider.GetTagData(-1001, "", curve);
  EXPECT_EQ(curve[0].picture, nullptr) << "every chart is handed out once";
  EXPECT_FALSE(provider.CheckCondition(-1, "FetalGrowth_TwoColsPerRow()"));

  // A page without values has no groups and no charts; the exam's page
  // again gives its chart anew.
  provider.SetPageData(std::make_unique<HRptPageData>(), 1);
  EXPECT_EQ(provider.GrowthCurveCount(), 0u);
  provider.GetItemTree(tree);
  ASSERT_EQ(tree.size(), 1u);
  EXPECT_EQ(tree[0].id, -1002) << "the pictures are the report's, not the page's";
  provider.SetPageData(BuildReportPageData(manager.GetTemplate(), db, &live, 1), 1);
  EXPECT_EQ(provider.GrowthCurveCount(), 1u);
  EXPECT_TRUE(provider.CheckCondition(-1, "FetalGrowth_TwoColsPerRow()"));
}

constexpr int32_t kDogGsTable = 10074;
// The dog's sac at 2.5 cm and 35 days.
HGrowCurveChartRequest DogSacRequest() {
  HGrowCurveChartRequest request;
  request.itemId = 108942;
  request.tableId = kDogGsTable;
  request.value = 2.5f;
  request.unit = kUnit;
  request.gaDays = 35;
  request.gestationDays = 64;
  return request;
}
// Where a chart of the table puts its points.
HGrowCurveLayout ChartLayout(const HGrowthTable& table) {
  float maximum = 0;
  for (const HGrowthRow& r : table.rows) maximum = std::max(maximum, r.upper);
  return HGrowCurveLayout(669, 324, maximum);
}
int32_t ChartPixel(const HPictureGlyph& chart, int32_t x, int32_t y) {
  const uint8_t* bits = chart.dib.GetBits() + (static_cast<size_t>(y) * 669 + x) * 3;
  return (bits[2] << 16) | (bits[1] << 8) | bits[0];
}

// A chart of the dog's sac: the growth table's three curves and the value's
// plus where the layout puts the value's age, an earlier exam's smaller plus
// at its own age; a table without growth data makes none.
TEST(ReportGrowthCurve, AChartHoldsTheTablesCurvesAndTheValuesMarks) {
  const HGrowthTable* table = FindGrowthTable(kDogGsTable);
  ASSERT_NE(table, nullptr);
  HGrowCurveChartRequest request = DogSacRequest();
  request.earlier = {{1.0f, kUnit, 27}};
  std::unique_ptr<HPictureGlyph> chart = MakeGrowthCurvePicture(request, 50);
  ASSERT_NE(chart, nullptr);
  ASSERT_TRUE(chart->IsUsable());
  ASSERT_EQ(chart->dib.GetWidth(), 669);
  ASSERT_EQ(chart->dib.GetHeight(), 324);
  ASSERT_EQ(chart->dib.GetBitCount(), 24);
  const HGrowCurveLayout layout = ChartLayout(*table);
  auto pixel = [&](int32_t x, int32_t y) { return ChartPixel(*chart, x, y); };
  const HGrowCurvePoint mark = layout.MarkPoint(35, 2.5f, 64), earlier = layout.MarkPoint(27, 1.0f, 64);
  ASSERT_GT(mark.x, 0);
  EXPECT_EQ(pixel(mark.x - 7, mark.y), 0) << "the value's plus";
  EXPECT_EQ(pixel(mark.x, mark.y + 7), 0);
  EXPECT_EQ(pixel(earlier.x + 4, earlier.y), 0) << "the earlier value's plus";
  EXPECT_EQ(pixel(earlier.x - 4, earlier.y), 0);
  for (const HGrowthRow& r : {table->rows.front(), table->rows.back()})
    for (float v : {r.lower, r.mean, r.upper}) {
      const HGrowCurvePoint p = layout.StandardPoint(static_cast<float>(r.day), v);
      EXPECT_EQ(pixel(p.x, p.y), 0) << "the curves through day " << r.day << ", " << v;
    }
  EXPECT_EQ(pixel(669 - 5, 5), 0xFFFFFF);
  request.tableId = 12345;
  EXPECT_EQ(MakeGrowthCurvePicture(request, 50), nullptr);
}

// Twins on one chart: fetus A's plus and fetus B's cross, each at its own
// value's age, and B's earlier value as a smaller cross.
TEST(ReportGrowthCurve, EveryFetusOfTheExamHasItsOwnMarkOnTheChart) {
  const HGrowthTable* table = FindGrowthTable(kDogGsTable);
  ASSERT_NE(table, nullptr);
  HGrowCurveChartRequest request = DogSacRequest();
  request.otherFetuses.resize(1);
  request.otherFetuses[0].value = 1.5f;
  request.otherFetuses[0].unit = kUnit;
  request.otherFetuses[0].gaDays = 30;
  request.otherFetuses[0].earlier = {{1.0f, kUnit, 25}};
  std::unique_ptr<HPictureGlyph> chart = MakeGrowthCurvePicture(request, 50);
  ASSERT_NE(chart, nullptr);
  const HGrowCurveLayout layout = ChartLayout(*table);
  auto pixel = [&](int32_t x, int32_t y) { return ChartPixel(*chart, x, y); };
  const HGrowCurvePoint a = layout.MarkPoint(35, 2.5f, 64), b = layout.MarkPoint(30, 1.5f, 64),
                        earlier = layout.MarkPoint(25, 1.0f, 64);
  ASSERT_GT(b.x, 0);
  EXPECT_EQ(pixel(a.x - 7, a.y), 0) << "A's plus";
  EXPECT_EQ(pixel(b.x - 6, b.y - 6), 0) << "B's cross";
  EXPECT_EQ(pixel(b.x + 6, b.y + 6), 0);
  EXPECT_NE(pixel(b.x - 7, b.y), 0) << "no plus of B's";
  EXPECT_EQ(pixel(earlier.x - 3, earlier.y - 3), 0) << "B's earlier value";
}

}  // namespace

namespace {

// A measured sac size of one fetus, stored as the exam stores a value.
bool StoreSacSize(HDBInterface* db, int32_t fetus, float value) {
  HMeasQualifier q;
  q.SetFetus(fetus);
  HDBFloatData d;
  d.state = 2;
  d.unit = kUnit;
  d.value = value;
  return db->SetFloatData(&d, kGs, MEAS_RESULT_NEXT, &q);
}

// The report's first growth chart, as its page asks for it.
std::unique_ptr<HPictureGlyph> FirstGrowthChart(HOBReportDataProvider& provider) {
  provider.AddGrowthCurveNode();
  std::vector<HReportDataPair> curve(1);
  curve[0].key = "FetalGrowth";
  provider.GetTagData(-1001, "", curve);
  return std::unique_ptr<HPictureGlyph>(curve[0].picture);
}

// A twin exam's report: the item's one chart carries fetus B's cross at
// B's own value and age beside A's plus.
TEST(ReportCurrentExam, TheSecondFetussValueIsMarkedOnTheItemsGrowthChart) {
  if (!HMeasDefManagerEx::Instance().FindItemDef(kDistance)) LoadBuiltinDefinitions();
  MeasPatientInfo info = DogExam();
  info.gestation = 2;
  HDBMeasManage live(info, HDBMeasManage::kHistoryTable, nullptr);
  const int32_t table = HObMeasStudyDef().GetDefaultFormula(kGs);
  ASSERT_TRUE(ChooseGaAuthor(live, kGs, 1, table));
  ASSERT_TRUE(ChooseGaAuthor(live, kGs, 2, table));
  HReportDataManager manager(nullptr, 0, 0, 0);
  manager.SetTemplate(ObTemplate());
  HDBInterface* db = manager.OpenCurrentExam(&live);
  ASSERT_NE(db, nullptr);
  ASSERT_TRUE(StoreSacSize(db, 1, 2.5f));
  ASSERT_TRUE(StoreSacSize(db, 2, 1.5f));
  HMeasQualifier b;
  b.SetFetus(2);
  HDBIntData ga;
  db->GetGAData(&ga, kGs, db->GetSelectMode(kGs, &b), &b);
  ASSERT_EQ(ga.state, 2) << "fetus B's age";
  HOBReportDataProvider provider(manager.GetTemplate(), BuildReportPageData(manager.GetTemplate(), db, &live, 1), db, 1,
                                 0);
  provider.LoadGrowthCurves();
  ASSERT_EQ(provider.GrowthCurveCount(), 1u) << "one chart for both fetuses";
  std::unique_ptr<HPictureGlyph> chart = FirstGrowthChart(provider);
  ASSERT_NE(chart, nullptr);
  const HGrowthTable* rows = FindGrowthTable(table);
  ASSERT_NE(rows, nullptr);
  const HGrowCurvePoint mark = ChartLayout(*rows).MarkPoint(static_cast<float>(ga.value), 1.5f, 64);
  ASSERT_GT(mark.x, 0);
  EXPECT_EQ(ChartPixel(*chart, mark.x - 6, mark.y - 6), 0) << "B's cross";
}

}  // namespace

namespace {

// The OB formula presets' fetal-growth flag of one item.
class GrowthFlag : public HMeasPresetInfoAccessor {
 public:
  GrowthFlag(int32_t item, bool on, int32_t layout = 1) : m_item(item), m_on(on), m_layout(layout) {}
  int32_t GetMeasOption(int32_t code) override { return code == 9 ? m_layout : 0; }
  void GetExamReportTemplateId(int32_t, std::string&) override {}
  HReportTemplate* GetReportTemplate(const std::string&) override { return nullptr; }
  void GetReportTemplates(HReportTemplateList&) override {}
  bool SaveReportTemplates(const HReportTemplateList&) override { return false; }
  bool IsObFGItemEnabled(int32_t old) override { return old != m_item || m_on; }

 private:
  int32_t m_item;
  bool m_on;
  int32_t m_layout;
};

// The printed report draws an item's growth chart only while the presets'
// fetal-growth flag of the item is on, as wide as the measurement options'
// charts a page leave it; the growth-curve dialog opens on the same
// selection: its row prints exactly then, laid out alike.
TEST(ReportCurrentExam, AGrowthChartPrintsOnlyWhileThePresetsDrawTheItem) {
  if (!HMeasDefManagerEx::Instance().FindItemDef(kDistance)) LoadBuiltinDefinitions();
  const struct {
    bool on;
    int32_t layout;
    double width;  // percent of the page
  } cases[] = {{true, 1, 50}, {false, 1, 0}, {true, 0, 100}, {true, 2, 50}, {true, 3, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    const bool on = c.on;
    HDBMeasManage live(DogExam(), HDBMeasManage::kHistoryTable, nullptr);
    ASSERT_TRUE(ChooseGaAuthor(live, kGs, 1, HObMeasStudyDef().GetDefaultFormula(kGs)));
    HReportDataManager manager(nullptr, 0, 0, 0);
    manager.SetTemplate(ObTemplate());
    HDBInterface* db = manager.OpenCurrentExam(&live);
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(StoreSacSize(db, 1, 2.5f));
    GetMeasPresetInfoAccessorHolder().Set(new GrowthFlag(kGs, on, c.layout));
    HOBReportDataProvider provider(manager.GetTemplate(), BuildReportPageData(manager.GetTemplate(), db, &live, 1), db,
                                   1, 0);
    provider.LoadGrowthCurves();
    std::unique_ptr<HGrowCurveReportDataHandler> dialog = manager.CreateGrowCurveHandler();
    std::string prints;
    if (dialog) dialog->GetCellText(0, GROWTH_CELL_PRINT, nullptr, prints);
    const int32_t dialogLayout = dialog ? dialog->GetGraphLayout() : -1;
    dialog.reset();
    GetMeasPresetInfoAccessorHolder().DeleteHeld();
    EXPECT_EQ(prints, on ? "TRUE" : "FALSE");
    EXPECT_EQ(dialogLayout, c.layout == 1 || c.layout == 2 ? c.layout : 0);
    ASSERT_EQ(provider.GrowthCurveCount(), on ? 1u : 0u);
    if (!on) continue;
    std::unique_ptr<HPictureGlyph> chart = FirstGrowthChart(provider);
    ASSERT_NE(chart, nullptr);
    EXPECT_DOUBLE_EQ(chart->widthPercent, c.width);
  }
}

}  // namespace

// The worksheet writes through the report's handler: its Cancel puts back
// every cell it wrote (a measured value as measured, a text as it was), its
// OK leaves them with the report; names are not the handler's to give.
TEST(ReportCurrentExam, TheWorksheetsCancelPutsBackEveryCellItWroteAndItsOkKeepsThem) {
  RunningExamReport exam;
  ASSERT_NE(exam.db, nullptr);
  HMeasQualifier fetus;
  fetus.SetFetus(1);
  ASSERT_TRUE(exam.Set(kGs, fetus, 2.5f, 1));
  std::unique_ptr<HReportDataHandler> handler = exam.manager.CreateGeneralHandler();
  HWorkSheetDataAdapter sheet(handler.get());
  const std::string q = fetus.GetText();
  const auto cell = [&](int32_t item, int32_t kind, const std::string& qualifier) {
    std::string text = "untouched";
    const bool kept = sheet.GetCellText(item, kind, qualifier, text);
    return (kept ? "" : "not kept: ") + text;
  };
  EXPECT_EQ(cell(kGs, REPORT_CELL_FIRST_VALUE, q), "2.50");
  EXPECT_EQ(cell(kGs, 24, q), "not kept: untouched") << "the item's name is the walk's";
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "OK" : "Cancel");
    ASSERT_TRUE(sheet.SetCellText(kGs, REPORT_CELL_FIRST_VALUE, q, "3.1"));
    ASSERT_TRUE(sheet.SetCellText(kGs, REPORT_CELL_FIRST_VALUE, q, "3.2"));
    ASSERT_TRUE(sheet.SetCellText(REPORT_ITEM_PROMPT, REPORT_DATA_COMMENT, "", "Two sacs"));
    EXPECT_EQ(sheet.ChangedCells(), 2u);
    EXPECT_EQ(cell(kGs, REPORT_CELL_FIRST_VALUE, q), "3.20");
    if (keep) {
      EXPECT_TRUE(sheet.Save());
      sheet.Discard();
      EXPECT_EQ(cell(kGs, REPORT_CELL_FIRST_VALUE, q), "3.20") << "kept for the report";
      EXPECT_EQ(cell(REPORT_ITEM_PROMPT, REPORT_DATA_COMMENT, ""), "Two sacs");
    } else {
      sheet.Discard();
      EXPECT_EQ(cell(kGs, REPORT_CELL_FIRST_VALUE, q), "2.50") << "as measured";
      EXPECT_FALSE(sheet.IsEdited(kGs, REPORT_CELL_FIRST_VALUE, q));
      EXPECT_FALSE(sheet.HasBackup(kGs, REPORT_CELL_FIRST_VALUE, q));
      EXPECT_EQ(cell(REPORT_ITEM_PROMPT, REPORT_DATA_COMMENT, ""), "");
    }
  }
}

// The report fetus's obstetric cells of the general handler: a dated item's
// age and due date (the ultrasound age and its due date agree with them when
// the item is the only one dated), the age method's texts, the names that
// say how a value was reached, the text, integer and choice values, the due
// date's label and the fetus's name. An author typed into the formula cell
// dates the item on every fetus; one the item does not offer is refused.
// A dog examined on 20 March 2026.
MeasPatientInfo DogExamOf20March2026() {
  MeasPatientInfo exam;
  exam.species = 0;
  exam.studyDateTime = DateTimeToMs(HDateTime(HDate::HDateYMD(2026, 3, 20), HTime(10 * 3600 * 1000)));
  return exam;
}

// A dog's exam as the measurement layer leaves it: a head diameter of
// fetus A (stored as the next repetition under the fetus) that the
// template lists in none of its studies, and a caliper distance of no study.
// Both are rows of the report's page; the head diameter's age (its table's
// 50 days) and due date (the rest of the dog's 64 days after the exam day)
// follow it as the obstetric layout's age rows, the distance has none. The
// general layouts' tags name the same cells as the obstetric ones.
TEST(ReportCurrentExam, AFetalValueTheTemplateDoesNotListPrintsItsAgeAndDueDate) {
  constexpr int32_t kDogHd = 108947;
  HDBMeasManage live(DogExamOf20March2026(), HDBMeasManage::kHistoryTable, nullptr);
  if (!HMeasDefManagerEx::Instance().FindItemDef(kDistance)) LoadBuiltinDefinitions();
  HReportDataManager manager(nullptr, 0, 0, 0);
  manager.SetTemplate(ObTemplate());
  HDBInterface* db = manager.OpenCurrentExam(&live);
  ASSERT_NE(db, nullptr);
  const int32_t length = GetGestationDays();
  SetGestationDays(GestationDaysForSpecies(0));
  HMeasQualifier fetus, none;
  fetus.SetFetus(1);
  const auto store = [&](int32_t item, float value, HMeasQualifier& q) {
    HDBFloatData data;
    data.state = 2;
    data.unit = kUnit;
    data.value = value;
    return db->SetFloatData(&data, item, MEAS_RESULT_NEXT, &q);
  };
  ASSERT_TRUE(store(kDogHd, 2.0f, fetus));
  // The table the value is dated by, kept beside it as the measurement's
  // setting.
  HDBIntData author;
  author.state = 2;
  author.value = HObMeasStudyDef().GetDefaultFormula(kDogHd);
  ASSERT_TRUE(db->SetIntSlotData(&author, kDogHd, MEAS_RESULT_SETTING, MEAS_SLOT_GA_AUTHOR, &fetus));
  ASSERT_TRUE(store(kDistance, 1.5f, none));
  db->ClearRowCache();
  HOBReportDataProvider provider(manager.GetTemplate(), BuildReportPageData(manager.GetTemplate(), db, &live, 1), db,
                                 1, 0);
  std::vector<ReportItemNode> tree;
  provider.GetItemTree(tree);
  for (int32_t item : {kDogHd, kDistance})
    EXPECT_TRUE(std::any_of(tree.begin(), tree.end(), [&](const ReportItemNode& n) { return n.id == item; }))
        << item << " is no row of the page";
  EXPECT_TRUE(provider.CheckCondition(kDogHd, "IsMeasItem()"));
  EXPECT_TRUE(provider.CheckCondition(kDogHd, "IsGARow()")) << "a dated fetal value prints its age rows";
  EXPECT_TRUE(provider.CheckCondition(kDistance, "IsMeasItem()"));
  EXPECT_FALSE(provider.CheckCondition(kDistance, "IsGARow()"));
  const auto tag = [&](int32_t item, const char* key) {
    std::vector<HReportDataPair> tags(1);
    tags[0].key = key;
    provider.GetTagData(item, "", tags);
    return tags[0].value;
  };
  EXPECT_NE(tag(kDogHd, "MEAS_ITEM_NAME").find("HD"), std::string::npos) << tag(kDogHd, "MEAS_ITEM_NAME");
  EXPECT_EQ(tag(kDogHd, "MEAS_AVER_VALUE"), "2.00");
  EXPECT_EQ(tag(kDogHd, "MEAS_VALUE_UNIT_TYPE"), GetUnitName(kUnit));
  EXPECT_EQ(tag(kDogHd, "GA_VALUE"), "7w1d");
  EXPECT_EQ(tag(kDogHd, "EDD_VALUE"), FormatDateString(HDate::HDateYMD(2026, 4, 3), 4, 0));
  EXPECT_EQ(tag(kDistance, "MEAS_AVER_VALUE"), "1.50");
  EXPECT_EQ(tag(kDistance, "GA_VALUE"), "");
  for (int32_t item : {kDogHd, kDistance}) {
    EXPECT_EQ(tag(item, "ItemName"), tag(item, "MEAS_ITEM_NAME")) << item;
    EXPECT_EQ(tag(item, "Value"), tag(item, "MEAS_AVER_VALUE")) << item;
    EXPECT_EQ(tag(item, "Unit"), tag(item, "MEAS_VALUE_UNIT_TYPE")) << item;
  }
  EXPECT_EQ(tag(-1, "ValueCaption"), Translate("Value"));
  EXPECT_EQ(tag(-1, "UnitCaption"), Translate("Unit"));
  SetGestationDays(length);
}

// Every text of a document, each followed by a bar.
void AppendTexts(const HGlyph* g, std::string& out) {
  if (const auto* text = dynamic_cast<const HTextGlyph*>(g)) out += text->text + "|";
  if (const auto* table = dynamic_cast<const HTableGlyph*>(g))
    for (const HTableGlyph::Row& row : table->rows)
      for (const HCellGlyph* cell : row) AppendTexts(cell, out);
  if (const auto* container = dynamic_cast<const HGlyphContainer*>(g))
    for (const HGlyph* child : *container) AppendTexts(child, out);
}

// The report of an exam whose type is not the obstetric one (the animal
// registered on another page) under an obstetric template (the obstetric
// exam mode's) is the obstetric report: the fetal findings print under their
// group, and a value under the layout's measurement-table tags.
TEST(ReportCurrentExam, AnObstetricTemplatesReportOfAnExamOfAnotherTypeIsTheObstetricOne) {
  TempRoot root;
  root.WriteFile("D:\\T\\ob.xml",
                 "<?xml version=\"1.0\"?><html><head><style type=\"text/css\"><!--\n"
                 "#s {font-family: \"Arial\", Times, serif; font-size: 10pt; font-weight: normal; }\n"
                 "--></style></head><body><table rules=\"groups\" type=\"normal_group\">\n"
                 "<!-- begin_while #NextReportItem()# --><!-- begin_if #IsFindObGroup()# -->\n"
                 "<tr width=\"100\" type=\"group_row\"><td type=\"TITLE\" id=\"s\" width=\"100\">@FindObGroup@</td></tr>\n"
                 "<!-- begin_while #NextSubItem()# --><tr width=\"100\" type=\"data_row\"><td type=\"LABEL\" id=\"s\" "
                 "width=\"50\">@FindObDataName@</td><td type=\"TEXT\" id=\"s\" width=\"50\">@FindObDataValue@</td></tr>"
                 "<!-- end_while -->\n"
                 "<!-- else --><!-- begin_if #IsMeasItem()# --><tr width=\"100\" type=\"data_row\"><td type=\"LABEL\" "
                 "id=\"s\" width=\"50\">@MEAS_ITEM_NAME@</td><td type=\"TEXT\" id=\"s\" width=\"50\">@MEAS_AVER_VALUE@"
                 "</td></tr><!-- end_if --><!-- end_if --><!-- end_while -->\n"
                 "</table></body></html>");
  if (!HMeasDefManagerEx::Instance().FindItemDef(kDistance)) LoadBuiltinDefinitions();
  HDBMeasManage live(DogExamOf20March2026(), HDBMeasManage::kHistoryTable, nullptr);
  HCurExamReportData data;
  data.examTypeCode = 4;
  data.templatePath = "D:\\T\\ob.xml";
  data.reportData = std::make_shared<HReportDataManager>(nullptr, 0, 0, 0);
  data.reportData->SetTemplate(ObTemplate());
  HDBInterface* db = data.reportData->OpenCurrentExam(&live);
  ASSERT_NE(db, nullptr);
  HMeasQualifier fetus;
  fetus.SetFetus(1);
  ASSERT_TRUE(WriteTwoFindings(*db, fetus));
  HDBFloatData distance;
  distance.state = 2;
  distance.unit = kUnit;
  distance.value = 1.5f;
  HMeasQualifier none;
  ASSERT_TRUE(db->SetFloatData(&distance, kDistance, MEAS_RESULT_NEXT, &none));
  db->ClearRowCache();
  const std::unique_ptr<HGlyphDocument> document = BuildExamReportDocument(data);
  ASSERT_NE(document, nullptr);
  std::string texts;
  AppendTexts(document.get(), texts);
  EXPECT_NE(texts.find(std::string(Translate("Fetal Heart")) + "|"), std::string::npos) << texts;
  EXPECT_NE(texts.find(std::string(Translate("Cardiac Activity")) + "|Seen|"), std::string::npos) << texts;
  EXPECT_NE(texts.find("|1.50|"), std::string::npos) << texts;
}

TEST(ReportCurrentExam, TheObstetricCellsReadTheReportFetussValuesAndSettings) {
  HDBMeasManage live(DogExamOf20March2026(), HDBMeasManage::kHistoryTable, nullptr);
  if (!HMeasDefManagerEx::Instance().FindItemDef(kGs)) LoadBuiltinDefinitions();
  HReportDataManager manager(nullptr, 0, 0, 0);
  HDBInterface* db = manager.OpenCurrentExam(&live);
  ASSERT_NE(db, nullptr);
  HMeasQualifier first, second, third;
  first.SetFetus(1);
  second.SetFetus(2);
  third.SetFetus(3);
  ASSERT_TRUE(StoreSacSize(db, 1, 2.25f));
  constexpr int32_t kNote = 8015, kCount = 45001;
  HDBStrData note;
  note.state = 2;
  note.value = "Seen";
  ASSERT_TRUE(db->SetStrData(&note, kNote, MEAS_RESULT_LAST, &first));
  HDBIntData count;
  count.state = 2;
  count.value = 1;
  ASSERT_TRUE(db->SetIntSlotData(&count, kCount, MEAS_RESULT_LAST, MEAS_SLOT_MAIN, &first));
  ASSERT_TRUE(db->SetIntSlotData(&count, kNote, MEAS_RESULT_LAST, MEAS_SLOT_MAIN, &second));
  db->ClearRowCache();
  // The report's template lists the sac: the ultrasound age is averaged
  // over its items.
  auto listing = std::make_unique<HReportTemplate>();
  listing->AddItem(listing->GetReportItemRoot(), CreateReportItem(kGs, "GS", "", REPORT_ITEM_MEASURE, kGs));
  manager.SetTemplate(std::move(listing));
  std::unique_ptr<HReportDataHandler> handler = manager.CreateGeneralHandler();
  const auto cell = [&](int32_t item, int32_t kind, HMeasQualifier& q) {
    std::string text = "stale";
    handler->GetCellText(item, kind, &q, text);
    return text;
  };
  HMeasParamMng* params = HMeasParamMng::GetInstance();
  const int32_t method = params->GetAgeMethod(), length = GetGestationDays();
  // The dog's exam is open: its gestation dates the averaged age.
  SetGestationDays(GestationDaysForSpecies(0));
  // A cell that names no fetus still reads the report's. The sac is dated
  // once the author cell names its table, on every fetus; an author the
  // item does not offer is refused.
  HMeasQualifier none;
  const int32_t table = HObMeasStudyDef().GetDefaultFormula(kGs);
  const std::string author = GrowthTableName(table);
  ASSERT_FALSE(author.empty());
  EXPECT_EQ(cell(kGs, REPORT_CELL_GA, none), "");
  EXPECT_FALSE(handler->SetCellText(kGs, REPORT_CELL_GA_FORMULA, &none, "No Such Author"));
  EXPECT_EQ(cell(kGs, REPORT_CELL_GA_FORMULA, none), "");
  ASSERT_TRUE(handler->SetCellText(kGs, REPORT_CELL_GA_FORMULA, &none, author));
  EXPECT_EQ(cell(kGs, REPORT_CELL_GA_FORMULA, none), author);
  HMeasQualifier last;
  last.SetFetus(15);
  HDBIntData kept;
  db->GetGAAuthorData(&kept, kGs, &last);
  EXPECT_EQ(kept.state, 2);
  EXPECT_EQ(kept.value, table);
  const std::string ga = cell(kGs, REPORT_CELL_GA, none), edd = cell(kGs, REPORT_CELL_EDD, none);
  ASSERT_FALSE(ga.empty()) << "the sac is dated by its table";
  ASSERT_FALSE(edd.empty());
  HDBIntData days;
  db->GetGAData(&days, kGs, HDBValueFormatter(db, &first).DefaultMode(kGs), &first);
  ASSERT_EQ(days.state, 2);
  // The due date lies the rest of the dog's gestation after the exam day.
  const HDate due = HDate::HDateYMD(2026, 3, 20).AddDays(GestationDaysForSpecies(0) - days.value);
  EXPECT_EQ(edd, FormatDateString(due, 4, 0));

  // A formula-table item's spread is its fetal-weight author's, as a share.
  constexpr int32_t kWeight = 100034;
  EXPECT_EQ(cell(kWeight, REPORT_CELL_GA_SD, none), "") << "no author chosen";
  HDBIntData weightAuthor;
  weightAuthor.state = 2;
  weightAuthor.value = 61;
  ASSERT_TRUE(db->SetIntSlotData(&weightAuthor, kWeight, MEAS_RESULT_SETTING, MEAS_SLOT_FW_AUTHOR, &first));
  db->ClearRowCache();
  EXPECT_EQ(cell(kWeight, REPORT_CELL_GA_SD, none), "15%") << "a spread of 0.154";
  const HFindItem* finding = FindFindingItem(ObFindingTable(), kNote);
  ASSERT_NE(finding, nullptr);
  ASSERT_GT(finding->choices.size(), 1u);
  const int32_t usAge = ConvertToNewMeasId(38034), dueDate = ConvertToNewMeasId(38035);
  const auto nameOf = [](int32_t id) {
    const HBaseMeasItemDefEx* def = HMeasDefManagerEx::Instance().FindItemDef(id);
    return std::string(def && def->GetName() ? def->GetName() : "");
  };
  const struct {
    int32_t ageMethod, eddInput, item, kind;
    HMeasQualifier* q;
    std::string text;
  } cases[] = {
      {HMeasParamMng::kAgeMethodAua, 0, kGs, REPORT_CELL_US_AGE, &none, ga},
      {HMeasParamMng::kAgeMethodAua, 0, kGs, REPORT_CELL_US_EDD, &none, edd},
      {HMeasParamMng::kAgeMethodAua, 0, kGs, REPORT_CELL_AGE_METHOD, &none, Translate("AUA")},
      {HMeasParamMng::kAgeMethodCua, 0, kGs, REPORT_CELL_AGE_METHOD, &none, Translate("CUA")},
      {HMeasParamMng::kAgeMethodCua, 0, kGs, REPORT_CELL_US_AGE, &none, ""},  // no composite key measured
      {HMeasParamMng::kAgeMethodAua, 0, usAge, REPORT_CELL_ITEM_NAME, &none, nameOf(usAge) + "(" + Translate("AUA") + ")"},
      {HMeasParamMng::kAgeMethodCua, 0, usAge, REPORT_CELL_ITEM_NAME, &none, nameOf(usAge) + "(" + Translate("CUA") + ")"},
      {HMeasParamMng::kAgeMethodAua, 1, dueDate, REPORT_CELL_ITEM_NAME, &none, nameOf(dueDate) + "(IVF)"},
      {HMeasParamMng::kAgeMethodAua, 5, dueDate, REPORT_CELL_ITEM_NAME, &none, nameOf(dueDate)},
      {HMeasParamMng::kAgeMethodAua, 6, dueDate, REPORT_CELL_ITEM_NAME, &none, nameOf(dueDate) + "(UNDEFINED TYPE)"},
      {HMeasParamMng::kAgeMethodAua, 0, kGs, REPORT_CELL_ITEM_NAME, &none, ""},
      {HMeasParamMng::kAgeMethodAua, 0, kNote, REPORT_CELL_TEXT, &first, "Seen"},
      {HMeasParamMng::kAgeMethodAua, 0, kNote, REPORT_CELL_TEXT, &third, ""},
      {HMeasParamMng::kAgeMethodAua, 0, kCount, REPORT_CELL_INTEGER, &first, "1"},
      {HMeasParamMng::kAgeMethodAua, 0, kCount, REPORT_CELL_INTEGER, &third, ""},
      {HMeasParamMng::kAgeMethodAua, 0, kNote, REPORT_CELL_OPTION, &second, Translate(finding->choices[1])},
      {HMeasParamMng::kAgeMethodAua, 0, kGs, REPORT_CELL_EDD_LABEL, &none, std::string(Translate("EDD#02")) + ":"},
      {HMeasParamMng::kAgeMethodAua, 0, kGs, REPORT_CELL_FETUS, &none, std::string(Translate("Fetus")) + " A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " of " + std::to_string(c.item));
    params->SetAgeMethod(c.ageMethod);
    MeasPatientInfo info;
    db->GetPatientData(&info);
    info.eddInputType = c.eddInput;
    ASSERT_TRUE(db->SetPatientData(&info));
    EXPECT_EQ(cell(c.item, c.kind, *c.q), c.text);
  }
  // The method cell sets what the age cells follow; it and the check cell
  // have the measurement manager date every fetus of the report's exam
  // again.
  struct Manager : HObject {
    Manager() : HObject(nullptr, MEAS_MANAGER_OBJECT_ID) {}
    void OnMail(HMessage& m) override {
      if (m.mailId == MEAS_MAIL_DB_FETUSES) asked.push_back(reinterpret_cast<HDataBase*>(m.data));
    }
    std::vector<HDataBase*> asked;
  } measurement;
  for (const auto& [typed, shown] : {std::pair<const char*, const char*>{"CUA", "CUA"}, {"AUA", "AUA"}, {"", "AUA"}}) {
    ASSERT_TRUE(handler->SetCellText(kGs, REPORT_CELL_AGE_METHOD, &none, Translate(typed)));
    EXPECT_EQ(cell(kGs, REPORT_CELL_AGE_METHOD, none), Translate(shown)) << typed;
  }
  ASSERT_TRUE(handler->SetCellText(kGs, REPORT_CELL_CHECK, &first, "TRUE"));
  EXPECT_EQ(measurement.asked, std::vector<HDataBase*>(4, &live));
  // A template that does not list the sac averages no age from it.
  params->SetAgeMethod(HMeasParamMng::kAgeMethodAua);
  auto other = std::make_unique<HReportTemplate>();
  other->AddItem(other->GetReportItemRoot(), CreateReportItem(kCrl, "CRL", "", REPORT_ITEM_MEASURE, kCrl));
  manager.SetTemplate(std::move(other));
  EXPECT_EQ(cell(kGs, REPORT_CELL_US_AGE, none), "");
  EXPECT_EQ(cell(kGs, REPORT_CELL_US_EDD, none), "");
  params->SetAgeMethod(method);
  SetGestationDays(length);
  // Another fetus is named by its letter.
  manager.SetCurrentFetus(2);
  EXPECT_EQ(cell(kGs, REPORT_CELL_FETUS, none), std::string(Translate("Fetus")) + " B");
  EXPECT_EQ(cell(kGs, REPORT_CELL_GA, none), "") << "the second fetus has no sac measured";
}

// The provider's naming routines: an item's printed name with its side and
// position words when the context asks for them, the GA items' own names,
// the ultrasound-age and due-date items with how their value was reached; a
// finding's side in brackets; the fetus's name on an OB template of twins
// alone; what counts as a study; the GA tables' names once each; the exam's
// comment.
TEST(ReportProviderRoutines, NamesAndTestsFollowTheContextAndTheExam) {
  if (!HMeasDefManagerEx::Instance().FindItemDef(kGs)) LoadBuiltinDefinitions();
  MeasPatientInfo info;
  info.gestation = 2;
  info.comment = "Calm";
  HDBMeasManage live(info, HDBMeasManage::kHistoryTable, nullptr);
  HReportDataManager manager(nullptr, 0, 0, 0);
  manager.SetTemplate(ObTemplate());
  HDBInterface* db = manager.OpenCurrentExam(&live);
  ASSERT_NE(db, nullptr);
  // The sac's study is on the page once it holds a value.
  ASSERT_TRUE(StoreSacSize(db, 2, 2.5f));
  HReportTemplate* page = manager.GetTemplate();
  page->application = 7;
  HOBReportDataProvider provider(page, BuildReportPageData(page, db, &live, 2), db, 2, 0);
  const auto name = [&](int32_t id, const char* context) {
    std::string out = "stale";
    provider.FormatItemName(id, context, out);
    return out;
  };
  const auto poolName = [](int32_t id) {
    const HBaseMeasItemDefEx* def = HMeasPoolDefEx::GetInstance()->FindItemDef(id);
    return std::string(def && def->GetName() ? def->GetName() : "");
  };
  const int32_t usAge = ConvertToNewMeasId(38036), dueDate = ConvertToNewMeasId(38033);
  const std::string gs = poolName(kGs), usAgeName = poolName(usAge), dueName = poolName(dueDate);
  ASSERT_FALSE(gs.empty());
  HMeasParamMng* params = HMeasParamMng::GetInstance();
  const int32_t method = params->GetAgeMethod();
  params->SetAgeMethod(HMeasParamMng::kAgeMethodCua);
  const struct {
    int32_t id;
    const char* context;
    std::string text;
  } cases[] = {
      {kGs, "", gs},
      {kGs, "Right Far", gs},
      {kGs, "Right Far Prefix", std::string(Translate("Right")) + " " + Translate("Far") + " " + gs},
      {kGs, "Left Near Prefix", std::string(Translate("Left")) + " " + Translate("Prox") + " " + gs},
      {100216, "", Translate("GA")},
      {38041, "", Translate("EFW2-GA")},
      {usAge, "", usAgeName + "(" + Translate("CUA") + ")"},
      {dueDate, "", dueName + "(LMP)"},
  };
  for (const auto& c : cases) EXPECT_EQ(name(c.id, c.context), c.text) << c.id << " " << c.context;
  params->SetAgeMethod(method);

  const HFindItem* finding = FindFindingItem(ObFindingTable(), kHeartbeatFinding);
  ASSERT_NE(finding, nullptr);
  std::string out;
  provider.AppendSideSuffix(*finding, "Right Prefix", out);
  EXPECT_EQ(out, std::string(Translate(finding->name)) + "(" + Translate("Right") + ")");
  provider.AppendSideSuffix(*finding, "Right", out);
  EXPECT_EQ(out, Translate(finding->name));

  std::vector<HReportDataPair> tag(1);
  tag[0].key = "FetusInfo";
  provider.GetTagData(-1, "", tag);
  EXPECT_EQ(tag[0].value, ReportFetusName(2));
  page->application = 5;
  tag[0].value.clear();
  provider.GetTagData(-1, "", tag);
  EXPECT_EQ(tag[0].value, "") << "not an OB template";
  // The fetus chooser offers every fetus of the exam and shows the chosen.
  HMeasParamMng::GetInstance()->SelectReportFetus(2);
  tag[0] = HReportDataPair();
  tag[0].key = "Fetus";
  provider.GetTagData(-1, "", tag);
  HMeasParamMng::GetInstance()->CancelReportFetus();
  EXPECT_EQ(tag[0].value, ReportFetusName(2));
  EXPECT_EQ(tag[0].options, (std::vector<std::string>{ReportFetusName(1), ReportFetusName(2)}));

  EXPECT_TRUE(provider.IsStudyItem(kSac)) << "a group of the page";
  EXPECT_FALSE(provider.IsStudyItem(kGs));
  EXPECT_FALSE(provider.IsStudyItem(kLooseItem));

  std::vector<std::string> authors;
  HReportDataProvider::ListGAAuthorNames(authors);
  const std::string gsTable = GrowthTableName(HObMeasStudyDef().GetDefaultFormula(kGs));
  EXPECT_NE(std::find(authors.begin(), authors.end(), gsTable), authors.end()) << gsTable;
  std::vector<std::string> sorted = authors;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "each name once";

  // The tables an item is dated by: the sac's own among them; none for an
  // item without a definition.
  std::vector<std::string> formulas = {"stale"};
  HReportDataProvider::ListGAFormulas(kGs, formulas);
  EXPECT_NE(std::find(formulas.begin(), formulas.end(), gsTable), formulas.end()) << gsTable;
  for (const std::string& f : formulas)
    EXPECT_NE(std::find(authors.begin(), authors.end(), f), authors.end()) << f << " is a GA table's name";
  HReportDataProvider::ListGAFormulas(kLooseItem, formulas);
  EXPECT_TRUE(formulas.empty());
  HReportDataProvider::ListGAFormulas(kDistance, formulas);
  EXPECT_TRUE(formulas.empty()) << "a distance has no GA table";

  std::string comment = "kept";
  GetExamComment(nullptr, comment);
  EXPECT_EQ(comment, "kept");
  GetExamComment(db, comment);
  EXPECT_EQ(comment, "Calm");
}

// One call fills every column of a measurement row and leaves the elements
// that name no column alone; a formula-table item's single values are none
// of its own.
TEST_F(ReportDataTest, AMeasurementRowFillsEachColumnOfItsElements) {
  HReportDataManager manager(archives.get(), 3, 5, 7);
  auto provider = OpenProvider(manager);
  ASSERT_NE(provider, nullptr);
  const std::string unit = GetUnitName(kUnit);
  const struct {
    const char* tag;
    std::string value;
    int32_t column;
  } cells[] = {
      {"MEAS_ITEM_NAME", "CRL", 24},        {"MEAS_VALUE_1", "3.00", 11},
      {"MEAS_VALUE_2", "4.00", 12},         {"MEAS_VALUE_3", "", 13},
      {"MEAS_AVER_VALUE", "3.50", 1},       {"MEAS_VALUE_UNIT_TYPE", unit, 16},
      {"MEAS_VALUE_FREE_INDEX", "3.50 " + unit, 17}, {"Avg_GA_Item", "FALSE", 5},
      {"NoSuchColumn", "kept", -1},
  };
  std::vector<HReportDataPair> row;
  for (const auto& c : cells) {
    row.emplace_back();
    row.back().key = c.tag;
    row.back().value = "kept";
  }
  provider->FillMeasurementRow(kCrl, "", row);
  for (size_t i = 0; i < row.size(); ++i) {
    EXPECT_EQ(row[i].value, cells[i].value) << cells[i].tag;
    EXPECT_EQ(row[i].dataColumn, cells[i].column) << cells[i].tag;
    EXPECT_EQ(row[i].dataRow, cells[i].column < 0 ? -1 : kCrl) << cells[i].tag;
  }
  EXPECT_FALSE(row[0].marked) << "a value, not a study";

  const int32_t tableItem = 100034;
  ASSERT_TRUE(IsObTableItemId(tableItem));
  for (const char* tag : {"MEAS_VALUE_1", "MEAS_VALUE_3", "GA_VALUE", "MEAS_VALUE_SELECT_INDEX"}) {
    std::vector<HReportDataPair> cell(1);
    cell[0].key = tag;
    cell[0].value = "kept";
    provider->FillMeasurementRow(tableItem, "", cell);
    EXPECT_EQ(cell[0].value, "kept") << tag;
    EXPECT_EQ(cell[0].dataRow, tableItem) << tag;
  }
}

// A Doppler study counts as holding a side's value where one of its result
// kinds does: its results, one per kind, come in the kinds' order; a study
// whose results name no kind holds none.
TEST(ReportProviderRoutines, AStudysSideTestsLookAtItsResultKinds) {
  constexpr int32_t kDoppler = 112278, kTwoD = 112276;
  if (!HMeasDefManagerEx::Instance().FindStudyDef(kDoppler)) BuildStandardMeasDefinitions({});
  static const char* const kOrder[] = {".PV",  ".PS",  ".ED", ".MD", ".TAMAX", ".PPG",    ".MPG",   ".VTI",   ".PI",
                                       ".RI",  ".S.D", ".D.S", ".AT", ".DT",    ".TAMEAN", ".MMPG", ".Theta", ".HR"};
  std::vector<int32_t> items = {-7};
  HReportDataProvider::CollectStudyItems(kDoppler, items);
  ASSERT_FALSE(items.empty());
  size_t last = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const HBaseMeasItemDefEx* def = HMeasPoolDefEx::GetInstance()->FindItemDef(items[i]);
    ASSERT_NE(def, nullptr);
    const std::string key = def->GetIdText();
    size_t kind = std::size(kOrder);
    for (size_t k = 0; k < std::size(kOrder); ++k) {
      const std::string suffix = kOrder[k];
      if (key.size() >= suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0) {
        kind = k;
        break;
      }
    }
    ASSERT_LT(kind, std::size(kOrder)) << key;
    if (i > 0) {
      EXPECT_GT(kind, last) << key << ": one item per kind, in the kinds' order";
    }
    last = kind;
  }
  HReportDataProvider::CollectStudyItems(kTwoD, items);
  EXPECT_TRUE(items.empty());
  HReportDataProvider::CollectStudyItems(kGs, items);
  EXPECT_TRUE(items.empty()) << "not a study";

  HDBMeasManage live(MeasPatientInfo{}, HDBMeasManage::kHistoryTable, nullptr);
  HDBInterface db(&live, -1);
  std::vector<int32_t> doppler;
  HReportDataProvider::CollectStudyItems(kDoppler, doppler);
  HMeasQualifier right;
  right.SetLoc(2);
  HDBFloatData v;
  v.state = 2;
  v.unit = HMeasPoolDefEx::GetInstance()->FindItemDef(doppler.back())->GetUnit();
  v.value = 0.5f;
  ASSERT_TRUE(db.SetFloatData(&v, doppler.back(), MEAS_RESULT_NEXT, &right));
  HReportTemplate t;
  HOBReportDataProvider provider(&t, std::make_unique<HRptPageData>(), &db, 1, 0);
  const struct {
    int32_t id;
    const char* condition;
    bool holds;
  } cases[] = {{kDoppler, "HasRightValue()", true}, {kDoppler, "HasRightStudy()", true},
               {kDoppler, "HasLeftValue()", false}, {kDoppler, "HasRightFarValue()", false},
               {kTwoD, "HasRightValue()", false},   {doppler.back(), "HasRightItem()", true}};
  for (const auto& c : cases) EXPECT_EQ(provider.CheckCondition(c.id, c.condition), c.holds) << c.id << c.condition;
}

// The trend fields read the growth-curve information's exam, the other
// obstetric fields the report's; a diagnosis text is read under the key
// its writer kept it by: the report's handler's, or the template's own.
TEST(ReportProviderRoutines, TrendFieldsAndDiagnosisTextsReadWhereTheyAreKept) {
  if (!HMeasDefManagerEx::Instance().FindItemDef(kGs)) LoadBuiltinDefinitions();
  MeasPatientInfo info;
  info.eddInputType = 1;  // dated by IVF
  HDBMeasManage live(info, HDBMeasManage::kHistoryTable, nullptr);
  HReportDataManager manager(nullptr, 0, 0, 0);
  manager.SetTemplate(ObTemplate());
  manager.GetTemplate()->id = "OB_KEY";
  HDBInterface* db = manager.OpenCurrentExam(&live);
  ASSERT_NE(db, nullptr);
  MeasPatientInfo earlier;
  earlier.eddInputType = 3;  // dated by BBT
  HDBMeasManage other(earlier, HDBMeasManage::kHistoryTable, nullptr);
  HDBInterface otherDb(&other, -1);
  HReportTemplate otherTemplate;
  HGrowCurveInfo growth(std::make_unique<HOBReportDataProvider>(&otherTemplate, std::make_unique<HRptPageData>(),
                                                                &otherDb, 1, 0),
                        1, true);
  ASSERT_EQ(growth.GetDatabase(), &otherDb);
  HReportTemplate sheet;
  sheet.id = "EM_FAST";
  HGeneralReportDataProviderV2 provider(&sheet, std::make_unique<HRptPageData>(), db, 1, 0, &manager, true, &growth);
  const auto tag = [&](const char* key) {
    std::vector<HReportDataPair> t(1);
    t[0].key = key;
    provider.GetTagData(-1, "", t);
    return t[0];
  };
  const struct {
    const char* key;
    std::string caption;
  } cases[] = {
      {"ClinicalGAMethod", "IVF"},
      {"ClinicalGAMethodTrend", "BBT"},
      {"ClinicalEDD", std::string(Translate("EDD#01")) + "(IVF)"},
      {"ClinicalEDDTrend", std::string(Translate("EDD#01")) + "(BBT)"},
      {"ClinicalGaTrend", provider.GetCaption("ClinicalGaTrend")},
  };
  for (const auto& c : cases) EXPECT_EQ(tag(c.key).caption, c.caption) << c.key;

  HReportDataHandler handler(&manager);
  ASSERT_TRUE(handler.SetData(REPORT_ITEM_PROMPT, REPORT_DATA_COMMENT, 0, "Seen twice"));
  HReportDataPair text;
  provider.FillDiagnosisText(3, text);
  EXPECT_EQ(text.value, "Seen twice") << "under the report's own key";
  provider.FillTemplateDiagnosisText(3, text);
  EXPECT_EQ(text.value, "\n\n") << "nothing under the worksheet's key";
  provider.FillDiagnosisText(5, text);
  EXPECT_EQ(text.value, "\n\n") << "no findings";
  sheet.id = "OB_KEY";
  provider.FillTemplateDiagnosisText(3, text);
  EXPECT_EQ(text.value, "Seen twice");

  std::string comment = "stale";
  EXPECT_TRUE(HReportDataHandler::GetCommentText(3, manager.GetDataStore(), comment, "OB_KEY"));
  EXPECT_EQ(comment, "Seen twice");
  EXPECT_TRUE(HReportDataHandler::GetCommentText(3, manager.GetDataStore(), comment, "OB"));
  EXPECT_EQ(comment, "") << "another key's";
  comment = "stale";
  EXPECT_FALSE(HReportDataHandler::GetCommentText(6, manager.GetDataStore(), comment, "OB_KEY"));
  EXPECT_EQ(comment, "");
  EXPECT_FALSE(HReportDataHandler::GetCommentText(3, nullptr, comment, "OB_KEY"));
}

// A growth table's curve: the GA calculator's user table of that id when it
// holds one (its band only where it keeps one), else the built-in table;
// nothing for an id neither knows.
TEST(ReportProviderRoutines, AnAuthorsCurveComesFromTheCalculatorElseTheBuiltInTables) {
  const HGrowthTable& builtin = BuiltinGrowthTables().front();
  HTrendData record;
  ASSERT_TRUE(HReportDataProvider::GetAuthorCurvePoints(record, builtin.tableId));
  ASSERT_EQ(record.RowCount(), static_cast<int32_t>(builtin.rows.size()));
  EXPECT_EQ(record.Rows().front(), (HTrendData::Row{static_cast<float>(builtin.rows.front().day),
                                                    builtin.rows.front().lower, builtin.rows.front().mean,
                                                    builtin.rows.front().upper}));
  EXPECT_TRUE(record.hasRange);

  HGACalculator calculator(nullptr, kGACalculatorId);
  HObject sender;
  HCustomObTable site;
  site.itemId = 110513;
  site.tableId = 80;
  site.fgHeader.valueUnit = 3002;
  site.fgHeader.rowCount = 2;
  site.fgHeader.tableId = 80;
  site.fgRows = {{30, 8, 10, 12}, {40, 13, 15, 17}};
  sender.SendMail(kGACalculatorId, GA_MAIL_REGISTER_TABLE, 0, reinterpret_cast<intptr_t>(&site));
  const struct {
    int32_t sdType;
    HTrendData::Row first;
    bool band;
  } cases[] = {{1, {30, 8, 10, 12}, true}, {0, {30, 0, 10, 0}, false}};
  for (const auto& c : cases) {
    site.fgHeader.sdType = c.sdType;
    ASSERT_EQ(sender.SendMail(kGACalculatorId, GA_MAIL_CHANGE_TABLE, 0, reinterpret_cast<intptr_t>(&site)), 1);
    HTrendData user;
    ASSERT_TRUE(HReportDataProvider::GetAuthorCurvePoints(user, 80));
    ASSERT_EQ(user.RowCount(), 2);
    EXPECT_EQ(user.Rows().front(), c.first);
    EXPECT_EQ(user.hasRange, c.band);
    EXPECT_EQ(user.unit, 3002);
  }
  HTrendData none;
  EXPECT_FALSE(HReportDataProvider::GetAuthorCurvePoints(none, 9999));
  EXPECT_EQ(none.RowCount(), -1);
}

// A report named as one of the ten report kinds is titled by its diagnosis
// text, which a template without one takes from the kind's name; another
// name leaves the title as it was. A score's data before any score item
// reads the empty cache.
TEST(ReportProviderRoutines, TheTitleAndTheScoreCacheFollowTheirRules) {
  const struct {
    const char* name;
    const char* diagnosis;
    std::string title, kept;
  } cases[] = {{"OB Report", "", Translate("OB Report"), Translate("OB Report")},
               {"VAS Report", "Both legs", "Both legs", "Both legs"},
               {"My Report", "", "untouched", ""}};
  for (const auto& c : cases) {
    HReportTemplate t;
    t.name = c.name;
    t.SetDiagnosis(c.diagnosis);
    HOBReportDataProvider provider(&t, std::make_unique<HRptPageData>(), nullptr, 1, 0);
    std::vector<HReportDataPair> tag(1);
    tag[0].key = "ReportTitle";
    tag[0].value = "untouched";
    provider.GetTagData(-1, "", tag);
    EXPECT_EQ(tag[0].value, c.title) << c.name;
    EXPECT_EQ(t.GetDiagnosis(), c.kept) << c.name;
  }
  HReportTemplate t;
  HOBReportDataProvider provider(&t, std::make_unique<HRptPageData>(), nullptr, 1, 0);
  std::vector<HReportDataPair> score(1);
  score[0].key = "FetalScoreData";
  score[0].value = "untouched";
  provider.GetTagData(8047, "", score);
  EXPECT_EQ(score[0].value, "");
  EXPECT_EQ(score[0].dataColumn, 29);
  EXPECT_EQ(score[0].options, (std::vector<std::string>{"", "0", "2"}));
}
