// The items a growth chart can be drawn for and each chart's curve as the
// OB formula presets keep it.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "src/kernel/HMail.h"
#include "support/BareMeasPresets.h"
#include "support/TempRoot.h"
#include "zivudid/component/measure/HGrowCurveSelection.h"
#include "zivudid/component/measure/model/HObFormulaMails.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HGrowthTables.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/presets/HObFormulaPreSvr.h"
#include "zivudid/component/presetframework/HPlainDataServer.h"
#include "zivudid/component/report/presets/HReportItems.h"
#include "zivudid/component/report/presets/HReportTemplate.h"

namespace {

// The presets' fetal-growth authors and flags by the ids they keep.
class FgPresets : public HMeasPresetInfoAccessor {
 public:
  FgPresets(std::map<int32_t, int16_t> authors, std::map<int32_t, bool> flags)
      : m_authors(std::move(authors)), m_flags(std::move(flags)) {}
  void GetExamReportTemplateId(int32_t, std::string&) override {}
  HReportTemplate* GetReportTemplate(const std::string&) override { return nullptr; }
  void GetReportTemplates(HReportTemplateList&) override {}
  bool SaveReportTemplates(const HReportTemplateList&) override { return false; }
  int16_t GetObFGAuthor(int32_t old) override { return m_authors.count(old) ? m_authors[old] : -1; }
  bool IsObFGItemEnabled(int32_t old) override { return m_flags.count(old) ? m_flags[old] : true; }

 private:
  std::map<int32_t, int16_t> m_authors;
  std::map<int32_t, bool> m_flags;
};

// The human items keep the presets' older ids and their own new ones; the
// species' items are the catalogue's dating items with a shipped growth
// table; nothing else is chartable.
TEST(GrowCurveSelection, TheHumanListThenTheSpeciesItemsWithGrowthTables) {
  if (!HMeasPoolDefEx::GetInstance()->FindItemDef(108947)) LoadBuiltinDefinitions();
  const auto& list = GrowthCurveItemList();
  ASSERT_EQ(list.size(), 39u);
  for (size_t i = 0; i < 32; ++i) {
    SCOPED_TRACE(list[i].oldId);
    EXPECT_EQ(ConvertToNewMeasId(list[i].oldId), list[i].newId);
    EXPECT_EQ(ConvertToOldMeasId(list[i].newId), list[i].oldId);
  }
  std::vector<int32_t> species;
  for (size_t i = 32; i < list.size(); ++i) {
    const HBaseMeasItemDefEx* def = HMeasPoolDefEx::GetInstance()->FindItemDef(list[i].newId);
    ASSERT_NE(def, nullptr) << list[i].newId;
    SCOPED_TRACE(def->GetIdText());
    EXPECT_EQ(list[i].oldId, list[i].newId);
    EXPECT_NE(FindGrowthTable(SpeciesObTableOfItem(def->GetIdText())), nullptr);
    species.push_back(list[i].newId);
  }
  // Every species item with a shipped growth table is on the list.
  for (const auto& [key, table] : GetObSpeciesTableMap()) {
    const HBaseMeasItemDefEx* def = HMeasPoolDefEx::GetInstance()->FindItemDefByName(key.c_str());
    if (!def || !FindGrowthTable(table)) continue;
    EXPECT_TRUE(IsGrowthCurveItem(def->GetId())) << key;
  }
  for (int32_t item : {110514, 100034, 110372, 108947, 108974})
    EXPECT_TRUE(IsGrowthCurveItem(item)) << item;
  for (int32_t item : {100005, 109000, 30002, 112435, 0}) EXPECT_FALSE(IsGrowthCurveItem(item)) << item;
}

// Each curve takes the table and the flag the presets keep under the
// item's older id; without the presets a curve has no table and draws.
TEST(GrowCurveSelection, CurvesTakeTheirTableAndFlagFromThePresetsByTheOlderId) {
  GetMeasPresetInfoAccessorHolder().Set(new FgPresets({{30002, 16}, {108947, 10075}}, {{30002, false}}));
  EXPECT_EQ(GrowthCurveIdsOf({110514, 108947, 110517}),
            (std::vector<HGrowCurveId>{{110514, 16, false}, {108947, 10075, true}, {110517, -1, true}}));
  GetMeasPresetInfoAccessorHolder().DeleteHeld();
  EXPECT_EQ(GrowthCurveIdsOf({108947}), (std::vector<HGrowCurveId>{{108947, -1, true}}));
  EXPECT_TRUE(GrowthCurveIdsOf({}).empty());
}

TEST(GrowCurveSelection, TheLayoutCodeGivesTheChartsAPage) {
  for (auto [code, charts] : {std::pair{1, 2}, {2, 4}, {0, 1}, {3, 1}, {-1, 1}})
    EXPECT_EQ(ChartsPerPageOfLayout(code), charts) << code;
}

// The dog's dating items, a cat's item, a fetal-weight item of the OB
// formula tables and an item on no growth list.
constexpr int32_t kCrl = 108937, kGs = 108942, kHd = 108947, kBd = 108950, kCatHd = 108974, kEfw = 100034,
                  kNotOnList = 100005;
// The operation that measures the dog's head diameter.
constexpr int32_t kHdOperation = 108966;

using Items = std::vector<int32_t>;

// An exam's values per fetus, now and in earlier exams.
class ExamValues : public HGrowCurveExamReader {
 public:
  int32_t FetusCount() override { return static_cast<int32_t>(now.size()); }
  Items CurrentItems(int32_t fetus) override { return now.at(static_cast<size_t>(fetus - 1)); }
  Items EarlierItems(int32_t fetus) override { return earlier.at(static_cast<size_t>(fetus - 1)); }
  std::vector<Items> now, earlier;
};

// The OB report: the head diameter as its operation, then a group of the
// body diameter and the crown-rump length, the sac, the fetal weight.
class DogObTemplate {
 public:
  DogObTemplate() {
    if (!HMeasPoolDefEx::GetInstance()->FindItemDef(kHd)) LoadBuiltinDefinitions();
    HReportItemDataDef* root = tmpl.GetReportItemRoot();
    tmpl.AddItem(root, CreateReportItem(kHdOperation, "HD", "HD", REPORT_ITEM_MEASURE, kHdOperation));
    HReportItemDataDef* group = tmpl.AddItem(root, CreateReportItem(9001, "Sizes", "Sizes", REPORT_ITEM_GROUP, 0));
    for (int32_t id : {kBd, kCrl}) tmpl.AddItem(group, CreateReportItem(id, "", "", REPORT_ITEM_MEASURE, id));
    for (int32_t id : {kGs, kEfw}) tmpl.AddItem(root, CreateReportItem(id, "", "", REPORT_ITEM_MEASURE, id));
  }
  HReportTemplate tmpl;
};

std::vector<int32_t> ItemsOfCurves(const HGrowCurveSelection& s) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < s.GetItemCount(); ++i) out.push_back(s.GetCurveId(i).itemId);
  return out;
}

// Items come as the template lists them, an operation as its result item,
// each once, the fetal weight first; an item outside the template is
// left out, and without a template the items keep their order.
TEST(GrowCurveSelection, ItemsTakeTheTemplatesOrderWithTheFormulaItemsFirst) {
  DogObTemplate dog;
  const Items given{kGs, kEfw, kCatHd, kHd, kHd, kBd};
  const Items order = GrowthReportOrderOf(&dog.tmpl);
  EXPECT_EQ(order, (Items{kHd, kBd, kCrl, kGs, kEfw}));
  EXPECT_EQ(InGrowthReportOrder(given, order), (Items{kEfw, kHd, kBd, kGs}));
  EXPECT_EQ(InGrowthReportOrder(given, GrowthReportOrderOf(nullptr)), (Items{kEfw, kGs, kCatHd, kHd, kBd}));
  EXPECT_TRUE(InGrowthReportOrder({}, order).empty());
}

// Each fetus has its own chartable items: measured now or only earlier,
// on the growth list, in the template, with a growth table. The fetuses
// picked give their items combined, each once, in the template's order,
// with a curve for each.
TEST(GrowCurveSelection, EachFetusHasItsItemsAndAPickCombinesThem) {
  DogObTemplate dog;
  ExamValues exam;
  // Fetus A: the two diameters now and an item on no growth list; fetus
  // B: the crown-rump length now, the sac only in an earlier exam and a
  // cat's item the template does not list.
  exam.now = {{kBd, kHd, kNotOnList}, {kCrl}};
  exam.earlier = {{}, {kGs, kCatHd}};
  HGrowCurveSelection s;
  s.SetExam(3, 2, 7, 1, exam, &dog.tmpl);
  ASSERT_EQ(s.GetFetusCount(), 2);
  EXPECT_EQ(s.GetFetusItems(1), (Items{kHd, kBd}));
  EXPECT_EQ(s.GetFetusItems(2), (Items{kCrl, kGs}));
  EXPECT_TRUE(s.GetFetusItems(3).empty());
  EXPECT_EQ(s.GetFetusCurves(2).size(), 2u);
  EXPECT_TRUE(s.HasCurveItems());
  struct Pick {
    std::vector<int32_t> fetuses;
    std::vector<int32_t> picked;
    Items items;
  };
  const Pick picks[] = {
      {{1}, {1}, {kHd, kBd}},
      {{2}, {2}, {kCrl, kGs}},
      {{2, 1}, {2, 1}, {kHd, kBd, kCrl, kGs}},
      {{1, 5, 2}, {1, 2}, {kHd, kBd, kCrl, kGs}},
      {{}, {}, {}},
  };
  for (const Pick& pick : picks) {
    FetusNumberSet set;
    for (int32_t f : pick.fetuses) set.Add(f);
    s.SelectFetuses(set);
    const FetusNumberSet got = s.GetSelectedFetuses();
    std::vector<int32_t> picked;
    for (int32_t i = 0; i < got.Count(); ++i) picked.push_back(got.At(i));
    EXPECT_EQ(picked, pick.picked) << pick.fetuses.size();
    EXPECT_EQ(s.GetItems(), pick.items) << pick.fetuses.size();
    EXPECT_EQ(ItemsOfCurves(s), pick.items) << "curves parallel to the items";
  }
  // An exam without a chartable value has nothing to chart.
  ExamValues none;
  none.now = {{kNotOnList}};
  none.earlier = {{kCatHd}};
  HGrowCurveSelection empty;
  empty.SetExam(4, 1, 1, 1, none, &dog.tmpl);
  EXPECT_FALSE(empty.HasCurveItems());
}

// The same exam again keeps the pick; new values, another fetus count or
// another patient rebuild the lists and forget it. A copy picks on its own.
TEST(GrowCurveSelection, OnlyAChangedExamRebuildsAndACopyPicksOnItsOwn) {
  DogObTemplate dog;
  ExamValues exam;
  exam.now = {{kHd}, {kBd}};
  exam.earlier = {{}, {}};
  HGrowCurveSelection& shared = HGrowCurveSelection::GetInstance();
  EXPECT_EQ(&shared, &HGrowCurveSelection::GetInstance());
  shared.SetExam(3, 2, 7, 1, exam, &dog.tmpl);
  FetusNumberSet first;
  first.Add(1);
  shared.SelectFetuses(first);
  HGrowCurveSelection copy = shared;
  FetusNumberSet both;
  both.Add(1);
  both.Add(2);
  copy.SelectFetuses(both);
  EXPECT_EQ(copy.GetItems(), (Items{kHd, kBd}));
  EXPECT_EQ(shared.GetItems(), (Items{kHd}));
  shared.SetExam(3, 2, 7, 1, exam, &dog.tmpl);
  EXPECT_EQ(shared.GetItems(), (Items{kHd})) << "the same exam keeps the pick";
  exam.now[1].push_back(kCrl);
  shared.SetExam(3, 2, 7, 1, exam, &dog.tmpl);
  EXPECT_TRUE(shared.GetItems().empty());
  EXPECT_EQ(shared.GetFetusItems(2), (Items{kBd, kCrl}));
  // A refresh while picking takes up new values without a rebuild.
  exam.now[0].push_back(kGs);
  copy.SelectFetuses(both, &exam);
  EXPECT_EQ(copy.GetItems(), (Items{kHd, kBd, kCrl, kGs}));
  shared.SelectFetuses(first);
  exam.now.push_back({kGs});
  exam.earlier.push_back({});
  shared.SetExam(3, 2, 7, 1, exam, &dog.tmpl);
  EXPECT_EQ(shared.GetFetusCount(), 3);
  EXPECT_TRUE(shared.GetItems().empty());
  shared.SelectFetuses(first);
  shared.SetExam(8, 1, 1, 1, exam, &dog.tmpl);
  EXPECT_TRUE(shared.GetItems().empty()) << "another patient";
}

// The flags a page set are kept while its items stay, and stored into the
// OB formula presets (an item on when any of its curves is), which keep
// them on file.
TEST(GrowCurveSelection, APagesFlagsStayWithItsItemsAndReachThePresetsFile) {
  DogObTemplate dog;
  TempRoot temp;
  GetPresetFramworkInterfaceHolder().Set(new HPsdHeader);
  auto root = std::make_unique<HPresetRootServer>(0x100, "D:\\T7\\Preset\\");
  new HObFormulaPreSvr(root.get(), OB_FORMULA_STORE_ID, 2193);
  GetMeasPresetInfoAccessorHolder().Set(new BareMeasPresets);
  ExamValues exam;
  exam.now = {{kHd, kBd}};
  exam.earlier = {{}};
  HGrowCurveSelection s;
  s.SetExam(3, 2, 7, 1, exam, &dog.tmpl);
  FetusNumberSet one;
  one.Add(1);
  s.SelectFetuses(one);
  ASSERT_EQ(s.GetItems(), (Items{kHd, kBd}));
  EXPECT_TRUE(s.GetCurveId(0).enabled) << "the presets draw every item at first";
  s.SetCurves({{kHd, -1, false}, {kBd, -1, true}});
  s.SelectFetuses(one);
  EXPECT_FALSE(s.GetCurveId(0).enabled) << "the same items keep the page's flags";
  s.SetCurves({{kHd, -1, false}, {kBd, -1, false}, {kBd, -1, true}});
  s.StoreEnabledFlags();
  auto* again = new HObFormulaPreSvr(root.get(), 0, 2193);
  const auto enabled = [&](int32_t item) {
    HMessage m{};
    m.mailId = OB_FORMULA_MAIL_FG_ENABLED;
    m.data = item;
    again->OnMail(m);
    return m.result;
  };
  EXPECT_EQ(enabled(kHd), 0);
  EXPECT_EQ(enabled(kBd), 1) << "one enabled curve of the item turns it on";
  EXPECT_EQ(enabled(kCrl), 1);
  GetMeasPresetInfoAccessorHolder().DeleteHeld();
  root.reset();
  GetPresetFramworkInterfaceHolder().Destroy();
}

}  // namespace

