// The built-in catalogue loaded into the pool and the manager: counts equal
// the table's records, the keys resolve, and reloading gives the same state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasMethods.h"
#include "zivudid/component/measure/model/HObAuthors.h"

namespace {

struct Counts {
  size_t items = 0, ops = 0, calcItems = 0, calcOps = 0, studies = 0, rptStudies = 0, packages = 0;
};
// The table's own record counts, read the plain way.
Counts CountRecords() {
  std::ifstream in(HALCYRA_SOURCE_DIR "/data/measure/catalogue.tsv");
  Counts c;
  std::string line;
  while (std::getline(in, line)) {
    const std::string kind = line.substr(0, line.find('\t'));
    if (kind == "item") ++c.items;
    if (kind == "op") ++c.ops;
    if (kind == "calcitem") ++c.calcItems;
    if (kind == "calcop") ++c.calcOps;
    if (kind == "study") ++c.studies;
    if (kind == "rptstudy") ++c.rptStudies;
    if (kind == "package") ++c.packages;
  }
  return c;
}

class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HMeasPoolDefEx::GetInstance()->Clear();
    LoadBuiltinDefinitions();
    BuildStandardMeasDefinitions({1, 2, 3});
  }
  HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
  HMeasDefManagerEx& manager = HMeasDefManagerEx::Instance();
};

TEST_F(CatalogueTest, CountsEqualTheAuthoredRecords) {
  const Counts c = CountRecords();
  ASSERT_GT(c.items, 0u);
  const HMeasCatalogue& cat = GetMeasCatalogue();
  EXPECT_EQ(cat.items.size(), c.items);
  EXPECT_EQ(cat.calcOps.size(), c.calcOps);
  // Studies add built-in pseudo operations of their own only for entries
  // with result lists; the authored table has none. The fetal-weight
  // formula rows stay with their table until an author is chosen.
  size_t formulaItems = 0, formulaOps = 0;
  for (const HMeasCatalogueCalcItem& r : cat.calcItems) formulaItems += IsObTableItemId(r.id) ? 1 : 0;
  for (const HMeasCatalogueCalcOp& r : cat.calcOps) formulaOps += IsObTableOpId(r.id) ? 1 : 0;
  EXPECT_EQ(formulaItems, 13u) << "the two switchable items and the eleven authors'";
  EXPECT_EQ(formulaOps, 13u);
  EXPECT_EQ(pool.Items().size(), c.items + c.calcItems - formulaItems);
  EXPECT_EQ(pool.Ops().size(), c.ops + c.calcOps - formulaOps);
  EXPECT_EQ(manager.Packages().size(), c.packages);
  EXPECT_EQ(manager.Studies().size(), c.studies);
  EXPECT_EQ(manager.RptStudies().size(), c.rptStudies);
  EXPECT_EQ(c.packages, 16u);
  EXPECT_EQ(c.studies, 129u);
  EXPECT_EQ(c.rptStudies, 83u);  // with the dog and cat OB report studies
}

// The calc flag marks the left ventricle's function items of the chamber
// methods, and nothing else; a user item keeps only 0 or 1.
TEST_F(CatalogueTest, TheCalcFlagMarksTheLeftVentriclesFunctionItems) {
  size_t flagged = 0;
  for (const auto& [id, def] : pool.Items()) {
    const auto* calc = dynamic_cast<const HCalcItemDefEx*>(def.get());
    if (!calc || calc->GetCalcFlag() == 0) continue;
    ++flagged;
    EXPECT_EQ(calc->GetCalcFlag(), 1) << calc->GetIdText();
    EXPECT_EQ(calc->GetProperty(MEAS_PROP_PACKAGE), 2) << calc->GetIdText();
    EXPECT_EQ(std::strncmp(calc->GetIdText(), "CAR.", 4), 0) << calc->GetIdText();
  }
  EXPECT_EQ(flagged, 113u);
  const struct {
    const char* key;
    int32_t flag;
  } keys[] = {{"CAR.Teichholz.EF", 1}, {"CAR.Simpson.EDV", 1}, {"CAR.Cube2D.MVCF", 1},
              {"CAR.MV.SV", 0},        {"CAR.LVOT.CO", 0},     {"CAR.AV.CI", 0}};
  for (const auto& k : keys) {
    const auto* calc = dynamic_cast<const HCalcItemDefEx*>(pool.FindItemDefByName(k.key));
    ASSERT_NE(calc, nullptr) << k.key;
    EXPECT_EQ(calc->GetCalcFlag(), k.flag) << k.key;
  }
  HCalcItemDefCustomEx user(100000050, "Mine");
  EXPECT_EQ(user.GetCalcFlag(), 0);
  for (const auto& [given, kept] : {std::pair{1, 1}, {0, 0}, {1, 1}, {2, 0}, {1, 1}, {-1, 0}}) {
    user.SetCalcFlag(given);
    EXPECT_EQ(user.GetCalcFlag(), kept) << given;
  }
}

TEST_F(CatalogueTest, MainRoadKeysResolve) {
  const HBaseMeasOpDef* dist = pool.FindOpDefByName("B.MOPID.GEN.Distance");
  ASSERT_NE(dist, nullptr);
  EXPECT_EQ(dist->GetId(), 100010);
  EXPECT_EQ(static_cast<const HMeasOpDef*>(dist)->GetMethod(), 1);
  const auto* area = static_cast<const HMeasOpDef*>(pool.FindOpDefByName("B.MOPID.GEN.Area"));
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->GetMethod(), 44);
  EXPECT_EQ(area->GetProperty(MEAS_PROP_SECOND_METHOD), 5);
  EXPECT_NE(pool.FindOpDefByName("B.MOPID.GEN.Trace.Len"), nullptr);
  EXPECT_EQ(pool.FindOpDefByName("B.COPID.GEN.Vol3Dist")->GetId(), 100001);
  EXPECT_EQ(pool.FindItemDefByName("B.GEN.Distance.Depth")->GetId(), 100068);
  for (const char* key : {"DOG.OB.Dog.CRL", "DOG.OB.Dog.GS", "DOG.OB.Dog.HD", "DOG.OB.Dog.BD", "CAT.OB.Cat.BD", "CAT.OB.Cat.HD"}) {
    SCOPED_TRACE(key);
    const HBaseMeasItemDefEx* item = pool.FindItemDefByName(key);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetUnit(), 3001);
  }
  const auto* hdbd = dynamic_cast<const HCalcItemDefEx*>(pool.FindItemDefByName("DOG.OB.Dog.HD.BD"));
  ASSERT_NE(hdbd, nullptr);
  EXPECT_STREQ(hdbd->GetFormulaText(), "6*HD+3*BD");
  EXPECT_EQ(SpeciesObTableOfItem(hdbd->GetIdText()), 10077);
  for (const char* key : {"B.SOPID.GEN.2D", "SOPID.DOG.OB.2D", "SOPID.CAT.OB.2D"}) {
    SCOPED_TRACE(key);
    EXPECT_NE(manager.FindDefByName(key), nullptr);
  }
  // The six species roots share one text: the lowest id answers it.
  EXPECT_EQ(manager.FindStudyDefByName("SOPID.OB")->GetId(), 112443);
}

// The right atrial pressure is told by its name: its own item, and no other
// item of its package or none.
TEST_F(CatalogueTest, OnlyTheRightAtrialPressureIsTheRapItem) {
  const struct {
    const char* key;
    bool rap;
  } kCases[] = {{"CAR.RAP", true}, {"B.GEN.Distance.Depth", false}, {"DOG.OB.Dog.HD", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.key);
    const HBaseMeasItemDefEx* item = pool.FindItemDefByName(c.key);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(IsRapItem(item), c.rap);
  }
  EXPECT_FALSE(IsRapItem(nullptr));
}

// The heart's pressures: the right atrial one is keyed in by its own ruler
// as mmHg, and the systolic right ventricular one adds it to the pressure
// gradient of the regurgitant jet's peak velocity.
TEST_F(CatalogueTest, TheRightHeartsPressuresAreInMmHgAndTheSystolicAddsTheAtrial) {
  const HBaseMeasItemDefEx* rap = pool.FindItemDefByName("CAR.RAP");
  ASSERT_NE(rap, nullptr);
  EXPECT_EQ(rap->GetUnit(), 4002);
  const auto* op = dynamic_cast<const HMeasOpDef*>(manager.FindDefByName("MOPID.CAR.RAP"));
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->GetMethod(), 28) << "the right atrial pressure's own dialog ruler";
  ASSERT_EQ(op->GetEntryCount(), 1);
  EXPECT_EQ(op->GetEntry(0)->code, 61) << "what that ruler yields";
  const struct {
    const char* key;
    const char* formula;
    std::vector<std::string> vars;
    bool typedIn;  // reads a value typed in
  } kCases[] = {{"CAR.RVSP", "4*V*V/10000+RAP", {"CAR.TR.VmaxRVSP", "CAR.RAP"}, true},
                {"CAR.TR.PGmaxRVSP", "4*V*V/10000", {"CAR.TR.VmaxRVSP"}, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.key);
    const auto* calc = dynamic_cast<const HCalcItemDefEx*>(pool.FindItemDefByName(c.key));
    ASSERT_NE(calc, nullptr);
    EXPECT_EQ(calc->GetUnit(), 4002);
    EXPECT_STREQ(calc->GetFormulaText(), c.formula);
    const auto row = std::find_if(GetMeasCatalogue().calcItems.begin(), GetMeasCatalogue().calcItems.end(),
                                  [&](const HMeasCatalogueCalcItem& r) { return r.key == c.key; });
    ASSERT_NE(row, GetMeasCatalogue().calcItems.end());
    std::vector<std::string> vars;
    for (const HMeasCatalogueFormulaVar& v : row->vars)
      if (const HBaseMeasItemDefEx* item = pool.FindItemDef(v.itemId)) vars.push_back(item->GetIdText());
    EXPECT_EQ(vars, c.vars);
    EXPECT_EQ(UsesInputValues(calc), c.typedIn);
  }
  EXPECT_FALSE(UsesInputValues(rap)) << "a measured item has no formula";
  EXPECT_FALSE(UsesInputValues(nullptr));
}

TEST_F(CatalogueTest, EveryExamModeGetsEveryPackageWithGeneralAsDefault) {
  for (int32_t mode : {1, 2, 3}) {
    int32_t rows = 0, defaults = 0;
    for (const auto& r : manager.Rows())
      if (r.key == mode) {
        ++rows;
        if (r.isDefault) {
          ++defaults;
          EXPECT_EQ(r.packageId, 1);
        }
      }
    EXPECT_EQ(rows, 16);
    EXPECT_EQ(defaults, 1);
  }
  // The package order and the mode studies.
  PackageOrderIterator others(1);
  std::vector<int32_t> ids;
  while (others.Next()) ids.push_back(others.GetPackageId());
  EXPECT_EQ(ids, (std::vector<int32_t>{9, 5, 2, 8, 6, 3, 4, 16, 17, 10, 11, 12, 13, 14, 15}));
  const HMeasPackDefEx* dog = manager.FindPackDef(10);
  ASSERT_NE(dog, nullptr);
  ASSERT_NE(FindStudyDefInMap(*dog, MEAS_MODE_B), nullptr);
  EXPECT_STREQ(FindStudyDefInMap(*dog, MEAS_MODE_B)->GetIdText(), "SOPID.DOG.OB.2D");
  EXPECT_EQ(FindStudyDefInMap(*dog, MEAS_MODE_COLOR), nullptr);
  EXPECT_TRUE(pool.AllPackagesPresent());
  EXPECT_TRUE(pool.AnyPackageBeyondGeneral());
}

TEST_F(CatalogueTest, RebuildingGivesTheSameState) {
  const size_t studies = manager.Studies().size(), rows = manager.Rows().size();
  BuildStandardMeasDefinitions({1, 2, 3});
  EXPECT_EQ(manager.Studies().size(), studies);
  EXPECT_EQ(manager.Rows().size(), rows);
}

// The cursors over one package's studies and report studies, and the
// removal of an exam mode's rows of user packages by kind.
TEST_F(CatalogueTest, CursorsWalkOnePackagesStudiesAndUserRowsGoByKind) {
  // The Cardiac package's report studies as the table lists them, by id.
  std::ifstream in(HALCYRA_SOURCE_DIR "/data/measure/catalogue.tsv");
  std::set<int32_t> authored;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string kind, package, id;
    std::getline(fields, kind, '\t');
    std::getline(fields, package, '\t');
    std::getline(fields, id, '\t');
    if (kind == "rptstudy" && package == "2") authored.insert(std::stoi(id));
  }
  ASSERT_FALSE(authored.empty());
  std::vector<int32_t> walked;
  HMeasRptStudyIterator reports(2);
  while (reports.Next()) walked.push_back(reports.GetRptStudyDef()->GetId());
  EXPECT_EQ(walked, std::vector<int32_t>(authored.begin(), authored.end()));
  EXPECT_FALSE(HMeasRptStudyIterator(999).Next());

  // A user study of the dog's OB package beside its built-in ones.
  auto* mine = new HMeasStudyDefExCustom(pool.Generator()->NextId(4), 10, "Mine", -1);
  mine->AddPackageId(10);
  ASSERT_TRUE(manager.AddStudyDef(mine));
  auto walk = [](int32_t filter) {
    std::vector<int32_t> ids;
    HMeasStudyIterator it(10, filter);
    while (it.Next()) ids.push_back(it.GetStudyDef()->GetId());
    return ids;
  };
  const std::vector<int32_t> all = walk(0), builtIn = walk(4), user = walk(8);
  EXPECT_EQ(user, std::vector<int32_t>{mine->GetId()});
  EXPECT_EQ(builtIn.size() + 1, all.size());
  EXPECT_NE(std::find(builtIn.begin(), builtIn.end(), FindStudyDefInMap(*manager.FindPackDef(10), MEAS_MODE_B)->GetId()),
            builtIn.end());
  EXPECT_EQ(walk(12), all) << "both kinds asked: all";
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));

  // Exam mode 2 offers a user application package and a user general one.
  auto* app = new HMeasPackDefExCustom(pool.Generator()->NextId(5), "App*");
  auto* general = new HMeasPackDefExCustom(pool.Generator()->NextId(5), "Gen*");
  // A package is general when its first mode study is General's.
  HMeasStudyDefEx* general2D = manager.FindStudyDefByName("B.SOPID.GEN.2D");
  ASSERT_NE(general2D, nullptr);
  general->SetModeStudy(MEAS_MODE_B, general2D);
  ASSERT_TRUE(manager.AddPackDef(app));
  ASSERT_TRUE(manager.AddPackDef(general));
  ASSERT_FALSE(IsApplicationPackage(*general));
  for (int32_t mode : {2, 3}) {
    manager.AddRow(mode, app, false);
    manager.AddRow(mode, general, false);
  }
  auto rowsOf = [&](int32_t mode) {
    std::vector<int32_t> ids;
    for (const auto& r : manager.Rows())
      if (r.key == mode && (r.packageId == app->GetId() || r.packageId == general->GetId())) ids.push_back(r.packageId);
    return ids;
  };
  const size_t before = manager.Rows().size();
  manager.RemoveUserApplicationRows(2);
  EXPECT_EQ(rowsOf(2), std::vector<int32_t>{general->GetId()});
  manager.RemoveUserGeneralRows(2);
  EXPECT_TRUE(rowsOf(2).empty());
  EXPECT_EQ(rowsOf(3), (std::vector<int32_t>{app->GetId(), general->GetId()})) << "another exam mode keeps its rows";
  EXPECT_EQ(manager.Rows().size(), before - 2) << "built-in packages' rows stay";
}

TEST_F(CatalogueTest, RemovedStudyLeavesNoModeStudyPointer) {
  HMeasPackDefEx* dog = manager.FindPackDef(10);
  const int32_t id = FindStudyDefInMap(*dog, MEAS_MODE_B)->GetId();
  manager.RemoveStudyDef(id);
  EXPECT_EQ(FindStudyDefInMap(*dog, MEAS_MODE_B), nullptr);
  EXPECT_EQ(manager.FindDef(id), nullptr);
}

// A value reaches an operation's item only under a code its method (or, for
// a method that lets the user choose, one of its tools) gives: an operation
// none of whose items takes such a code measures and keeps nothing.
TEST_F(CatalogueTest, EveryOperationKeepsWhatItsMethodMeasures) {
  auto meanings = [](int32_t method) {
    std::vector<int32_t> tools;
    GetMethodExtraMeanings(method, tools);
    // The method's own row too: a family's names what its tools yield for
    // its items beyond their own rows (the ventricle's discs give volumes
    // on the trace's).
    tools.push_back(method);
    std::set<int32_t> out;
    for (int32_t tool : tools)
      if (const MeasMethodRow* row = FindMeasMethod(tool))
        for (int32_t k = 0; k < row->resultCount; ++k) out.insert(row->results[k].meaning);
    return out;
  };
  const std::set<std::string> notMeasuredYet;
  std::vector<std::string> keepNothing;
  size_t checked = 0;
  for (const auto& [id, def] : pool.Ops()) {
    const auto* op = dynamic_cast<const HMeasOpDef*>(def.get());
    if (!op || op->GetEntryCount() == 0) continue;
    const std::set<int32_t> given = meanings(op->GetMethod());
    if (given.empty()) continue;  // typed in, not measured
    ++checked;
    bool keeps = false;
    for (int32_t e = 0; e < op->GetEntryCount(); ++e)
      if (const HMeasResultEntry* entry = op->GetEntry(e); entry && entry->enabled && given.count(entry->code)) keeps = true;
    const std::string key = op->GetIdText() ? op->GetIdText() : std::to_string(id);
    if (!keeps && !notMeasuredYet.count(key)) keepNothing.push_back(key);
  }
  EXPECT_GT(checked, 500u);
  EXPECT_TRUE(keepNothing.empty()) << keepNothing.size() << ": " << ::testing::PrintToString(keepNothing);
}

TEST(CatalogueParse, BrokenTablesAreRefusedWithTheirLine) {
  struct Case {
    const char* text;
    const char* where;
  };
  const Case cases[] = {
      {"item\t1\t5\tA\tA\t-\t-\t3001\t0\t1\t-1\t-\n", "line 1"},  // before any package
      {"package\t1\tGeneral\nitem\t1\t5\tA\tA\t-\t-\tx\t0\t1\t-1\t-\n", "line 2"},
      {"package\t1\tGeneral\nitem\t1\t5\tA\tA\t-\t-\t3001\t0\t1\t-1\t-\nitem\t1\t5\tB\tB\t-\t-\t3001\t0\t1\t-1\t-\n",
       "line 3"},  // id twice
      {"package\t1\tGeneral\nop\t1\t6\tO\tO\t1\t-1\t1\tNOPE:1:1:1\t-\n", "line 2"},
      {"package\t1\tGeneral\nstudy\t1\t7\tS\tS\t-1\t6\t0\t0\t0\t1\tMISSING\n", "line 2"},
      {"bogus\n", "line 1"},
      // Formula variables: an item that is none, a name that is none, a name
      // bound twice, and formulas that read their own values, directly or
      // through another.
      {"package\t1\tGeneral\ncalcitem\t1\t7\tC\tC\t13000\t0\t1\tX\t-\tX=NOPE\n", "line 2"},
      {"package\t1\tGeneral\ncalcitem\t1\t7\tC\tC\t13000\t0\t1\t-\t-\t-\t2\n", "line 2"},  // calc flag 2
      {"package\t1\tGeneral\nitem\t1\t5\tA\tA\t-\t-\t3001\t0\t1\t-1\t-\n"
       "calcitem\t1\t7\tC\tC\t13000\t0\t1\t2*A\t-\t2A=A\n",
       "line 3"},
      {"package\t1\tGeneral\nitem\t1\t5\tA\tA\t-\t-\t3001\t0\t1\t-1\t-\n"
       "calcitem\t1\t7\tC\tC\t13000\t0\t1\tA*A\t-\tA=A,A=A\n",
       "line 3"},
      {"package\t1\tGeneral\ncalcitem\t1\t7\tC\tC\t13000\t0\t1\t2*C\t-\tC=C\n", "line 2"},
      {"package\t1\tGeneral\nitem\t1\t5\tA\tA\t-\t-\t3001\t0\t1\t-1\t-\n"
       "calcitem\t1\t7\tC\tC\t13000\t0\t1\tA+D\t-\tA=A,D=D\n"
       "calcitem\t1\t8\tD\tD\t13000\t0\t1\tC/2\t-\tC=C\n",
       "line 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HMeasCatalogue cat;
    std::string error;
    EXPECT_FALSE(ParseMeasCatalogue(c.text, std::strlen(c.text), cat, error));
    EXPECT_NE(error.find(c.where), std::string::npos) << error;
    EXPECT_TRUE(cat.items.empty());
  }
}

}  // namespace
