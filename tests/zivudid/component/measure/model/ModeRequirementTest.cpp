// The mode code a list of items needs together, and the Zivudid trace test.
#include <gtest/gtest.h>

#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasModeRequirement.h"

namespace {

int32_t ModeOf(const std::vector<int32_t>& ids, const HMeasItemCodeMap& codes) {
  int32_t result = -5;
  GetItemsModeCode(ids, codes, result);
  return result;
}

HFormulaRef Ref(int32_t itemId) {
  HFormulaRef r;
  r.itemId = itemId;
  return r;
}

class ModeRequirementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pool.Clear();
    HMeasDefManagerEx::Instance().Clear();
    LoadBuiltinDefinitions();
    for (int32_t id : {100000011, 100000012, 100000013})
      ASSERT_TRUE(pool.AddItemDef(new HMeasItemDefCustomEx(id, "Part", 3001, -2)));
    // A calculated item over two measured ones and over a second calculated one.
    auto inner = std::make_unique<HFormulaDefCustomEx>(13000, "A+B");
    inner->AddVariable(Ref(100000012));
    inner->AddVariable(Ref(100000013));
    auto* innerCalc = new HCalcItemDefCustomEx(100000021, "Inner");
    innerCalc->SetFormula(std::move(inner));
    ASSERT_TRUE(pool.AddItemDef(innerCalc));
    auto outer = std::make_unique<HFormulaDefCustomEx>(13000, "A*C");
    outer->AddVariable(Ref(100000011));
    outer->AddVariable(Ref(100000021));
    outer->AddVariable(Ref(100000099));  // an item the pool lacks
    auto* outerCalc = new HCalcItemDefCustomEx(100000022, "Outer");
    outerCalc->SetFormula(std::move(outer));
    ASSERT_TRUE(pool.AddItemDef(outerCalc));
  }
  void TearDown() override { pool.Clear(); }
  HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
};

TEST_F(ModeRequirementTest, ListsGiveTheirModeCodes) {
  EXPECT_EQ(ModeOf({}, {}), 18);
  EXPECT_EQ(ModeOf({1}, {{1, 44}}), 66);
  EXPECT_EQ(ModeOf({1, 2}, {{1, 70}, {2, 41}}), 43);
  EXPECT_EQ(ModeOf({1, 2}, {{1, 70}, {2, 43}}), 66);
  // Counted once however often it stands in the list.
  EXPECT_EQ(ModeOf({1, 1}, {{1, 70}}), 18);
  EXPECT_EQ(ModeOf({1, 9}, {{1, 50}}), 43);
}

TEST_F(ModeRequirementTest, CalculatedItemsCountTheItemsTheirFormulasRead) {
  const HMeasItemCodeMap codes = {{100000022, 50}, {100000011, 70}, {100000012, 41}, {100000013, 44}};
  // The outer item is not counted itself; its parts are, the inner item's too.
  EXPECT_EQ(ModeOf({100000022}, codes), 66);
  const HMeasItemCodeMap noWide = {{100000022, 50}, {100000011, 70}, {100000012, 41}};
  EXPECT_EQ(ModeOf({100000022}, noWide), 43);
  // Mapped to 255: walked as a composite although it is a measured item.
  EXPECT_EQ(ModeOf({100000011}, {{100000011, 255}}), 18);
  int32_t untouched = -5;
  MaskToModeCode(5, untouched);
  EXPECT_EQ(untouched, -5);
  EXPECT_TRUE(IsModeTableCode(54));
  EXPECT_FALSE(IsModeTableCode(255));
}

TEST_F(ModeRequirementTest, ZivudidTraceOperations) {
  const auto* trace = dynamic_cast<const HMeasOpDef*>(pool.FindOpDef(100418));
  const auto* distance = dynamic_cast<const HMeasOpDef*>(pool.FindOpDef(100010));
  ASSERT_TRUE(trace && distance);
  ASSERT_EQ(trace->GetMethod(), 65);
  EXPECT_TRUE(IsZivudidTraceOp(trace));
  EXPECT_FALSE(IsZivudidTraceOp(distance));
  EXPECT_FALSE(IsZivudidTraceOp(nullptr));
  auto* pseudoTrace = new HMeasPseudoOpDefCustom(100000031, trace);
  auto* pseudoDistance = new HMeasPseudoOpDefCustom(100000032, distance);
  ASSERT_TRUE(pool.AddOpDef(pseudoTrace));
  ASSERT_TRUE(pool.AddOpDef(pseudoDistance));
  EXPECT_TRUE(IsZivudidTraceOp(pseudoTrace));
  EXPECT_FALSE(IsZivudidTraceOp(pseudoDistance));
  EXPECT_TRUE(IsZivudidTraceMethod(48));
  EXPECT_FALSE(IsZivudidTraceMethod(18));
}

}  // namespace
