// The OB formula dialogs' helpers: variables tied to the offered parameters,
// one- and two-variable evaluation with unit conversion, user table ids.
#include <gtest/gtest.h>

#include <cstring>

#include "zivudid/component/measure/presets/HObFormulaHelpers.h"

namespace {

ParamListItem Param(const char* name, int32_t unit, int32_t item) {
  ParamListItem p;
  std::strncpy(p.name, name, sizeof p.name - 1);
  p.unit = unit;
  p.itemId = item;
  return p;
}

HObFormulaExpression Formula(const char* text, int32_t count, int32_t item0, int32_t unit0, int32_t item1 = 0,
                             int32_t unit1 = 0) {
  HObFormulaExpression f;
  f.variableCount = count;
  f.itemIds[0] = item0;
  f.units[0] = unit0;
  f.itemIds[1] = item1;
  f.units[1] = unit1;
  std::strncpy(f.text, text, sizeof f.text - 1);
  return f;
}

TEST(ObFormulaRefs, VariablesBindToParameters) {
  const std::vector<ParamListItem> params = {Param("BPD", 3002, 30001), Param("GA", 21001, kObGaItemId)};
  HFormulaRefs refs;
  ASSERT_TRUE(BuildFormulaRefsGaDays(params, "2*BPD+GA/7", refs));
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[0]->itemId, 30001);
  EXPECT_EQ(refs[0]->unit, 3002);
  EXPECT_EQ(refs[1]->unit, 21000);
  EXPECT_FALSE(AllRefsAre(refs, kObGaItemId));
  ASSERT_TRUE(BuildFormulaRefsPlain(params, "GA*2", refs));
  EXPECT_EQ(refs[0]->unit, 21001);
  EXPECT_TRUE(AllRefsAre(refs, kObGaItemId));
  EXPECT_FALSE(BuildFormulaRefsPlain(params, "HC*2", refs));
  EXPECT_TRUE(refs.empty());
  EXPECT_FALSE(BuildFormulaRefsPlain(params, "", refs));
  EXPECT_FALSE(BuildFormulaRefsPlain(params, "2*(BPD", refs));
  EXPECT_TRUE(BuildFormulaRefsPlain(params, "2+3", refs));
  const std::string name31(31, 'a'), name32(32, 'b');
  const std::vector<ParamListItem> longNames = {Param(name31.c_str(), 3002, 1), Param(name32.c_str(), 3002, 2)};
  EXPECT_TRUE(BuildFormulaRefsPlain(longNames, (name31 + "*2").c_str(), refs));
  EXPECT_FALSE(BuildFormulaRefsPlain(longNames, (name32 + "*2").c_str(), refs));
  EXPECT_TRUE(refs.empty());
}

TEST(ObFormulaEvaluation, UnitsGoToTheirVariables) {
  // cm formula given mm.
  EXPECT_FLOAT_EQ(EvaluateFormula1(Formula("3*M+27", 1, 30001, 3001), 20, 3002), 33.0f);
  EXPECT_FLOAT_EQ(EvaluateFormula1(Formula("", 1, 30001, 3001), 20, 3002), 0.0f);
  // The second variable is GA in weeks; 140 days go in as 20.
  const HObFormulaExpression two = Formula("X*100+W", 2, 30001, 3001, kObGaItemId, 21001);
  EXPECT_FLOAT_EQ(EvaluateFormula2(two, 140, 21000, 30, 3002), 320.0f);
  // GA first this time, the size in mm.
  const HObFormulaExpression gaFirst = Formula("W*100+X", 2, kObGaItemId, 21001, 30001, 3002);
  EXPECT_FLOAT_EQ(EvaluateFormula2(gaFirst, 140, 21000, 3, 3001), 2030.0f);
  // One variable that is the GA takes the GA, else the size.
  EXPECT_FLOAT_EQ(EvaluateFormula2(Formula("W+1", 1, kObGaItemId, 21001), 14, 21000, 99, 3001), 3.0f);
  EXPECT_FLOAT_EQ(EvaluateFormula2(Formula("X+1", 1, 30001, 3001), 14, 21000, 5, 3001), 6.0f);
}

TEST(ObFormulaEvaluation, UserTableIds) {
  const std::pair<int32_t, bool> ids[] = {{71, false}, {72, true}, {10072, true}, {10073, false}, {10374, true}};
  for (auto [id, user] : ids) EXPECT_EQ(IsCustomObTableId(id), user) << id;
}

}  // namespace
