// The report's data over an exam's measured values: an earlier exam copied
// from its archive's file (made by the sqlite3 shell), the running exam read
// inside the report's own transaction, and the OB provider's tag and
// condition answers over the copied rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/SqliteShell.h"
#include "support/TempRoot.h"
#include "zivudid/application/report/HReportDataManager.h"
#include "zivudid/application/report/HReportDataProvider.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/patient/HDBHostImp.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/report/presets/HReportItems.h"
#include "zivudid/component/report/presets/HReportTemplate.h"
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
  ASSERT_EQ(tree.size(), 4u);
  EXPECT_EQ(tree[0].id, kSac);
  ASSERT_EQ(tree[0].children.size(), 1u);
  EXPECT_EQ(tree[0].children[0].id, kGs);
  EXPECT_EQ(tree[1].id, kFetus);
  ASSERT_EQ(tree[1].children.size(), 1u) << "BD has no value in this exam";
  EXPECT_EQ(tree[1].children[0].id, kCrl);
  EXPECT_EQ(tree[2].id, kLooseItem);
  EXPECT_EQ(tree[3].id, kSideItem);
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

}  // namespace
