// The items a growth chart can be drawn for and each chart's curve as the
// OB formula presets keep it.
#include <gtest/gtest.h>

#include <map>

#include "zivudid/component/measure/HGrowCurveSelection.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HGrowthTables.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"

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

}  // namespace
