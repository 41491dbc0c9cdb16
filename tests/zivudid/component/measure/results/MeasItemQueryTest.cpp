// What report code asks about an item before it formats a value: its GA
// formulas as the calculator lists them, its normal range, the qualifier
// combinations it takes; over the built-in definitions and items of the
// test's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/measure/results/HMeasItemQuery.h"
#include "zivudid/component/measure/results/HRptPageData.h"

namespace item_query {

constexpr int32_t kHd = 108947;        // DOG.OB.Dog.HD, dated by the dog's own formula
constexpr int32_t kDistance = 100005;  // B.GEN.Distance, dated by none
constexpr int32_t kOwnItem = 990001;
constexpr int32_t kMm = 3002, kCm = 3001;

// An item of the test's own: a name, limits in centimetres, a kind and
// qualifier slot properties.
class OwnItem final : public HBaseMeasItemDefEx {
 public:
  OwnItem(const char* name, int32_t type, float low, float high) : m_name(name), m_type(type), m_low(low), m_high(high) {}
  int32_t GetType() const override { return m_type; }
  int32_t GetId() const override { return kOwnItem; }
  const char* GetName() const override { return m_name.c_str(); }
  const char* GetLabel() const override { return m_name.c_str(); }
  int32_t GetUnit() const override { return kCm; }
  HMeasLimit GetMaxValue() const override { return {m_high, kCm}; }
  HMeasLimit GetMinValue() const override { return {m_low, kCm}; }
  bool HasAngleQualifier() const override { return false; }

 private:
  std::string m_name;
  int32_t m_type;
  float m_low, m_high;
};

HCustomObTable UserGaTable(int32_t tableId, int32_t itemId) {
  HCustomObTable t;
  t.tableId = tableId;
  // The calculator files user tables under the old numbering.
  t.itemId = ConvertToOldMeasId(itemId);
  std::snprintf(t.name, sizeof t.name, "Site %d", tableId);
  t.gaHeader.minValue = 10;
  t.gaHeader.maxValue = 20;
  t.gaHeader.valueUnit = 3002;
  t.gaHeader.sdType = 1;
  t.gaHeader.rowCount = 2;
  t.gaRows = {{10, 0, 30, 2}, {20, 0, 40, 3}};
  return t;
}

class MeasItemQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HMeasPoolDefEx::GetInstance()->FindItemDef(kHd)) LoadBuiltinDefinitions();
  }
  void TearDown() override { HMeasPoolDefEx::GetInstance()->RemoveItemDef(kOwnItem); }
  OwnItem* AddOwn(const char* name, int32_t type, float low = 1.0f, float high = 10.0f) {
    auto* def = new OwnItem(name, type, low, high);
    EXPECT_TRUE(HMeasPoolDefEx::GetInstance()->AddItemDef(def));
    return def;
  }
};

// The calculator's list of an item, the built-in author first: the names of
// the formulas, the count, and whether a report row of it shows an age.
TEST_F(MeasItemQuery, AnItemsFormulasAreTheCalculatorsListWithoutItsNoneEntry) {
  HGACalculator calculator(nullptr, 0);
  ASSERT_EQ(GetGACalculator(), &calculator);
  calculator.Store().Register(UserGaTable(72, kHd));
  calculator.Store().Register(UserGaTable(73, kHd));
  HMeasItemQuery query;

  std::vector<std::string> names{"kept"};
  EXPECT_EQ(query.GetFormulaNamesIfAny(kHd, names), 3);
  EXPECT_EQ(names, (std::vector<std::string>{"kept", "Built-in", "Site 72", "Site 73"}));
  std::vector<int32_t> ids{99};
  GetFormulaIds(kHd, ids);
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids[1], 72);
  EXPECT_EQ(ids[2], 73);
  EXPECT_TRUE(HasGaFormulas(kHd));

  // A measured item no formula dates, and an id no definition has.
  for (int32_t item : {kDistance, 4242}) {
    SCOPED_TRACE(item);
    names = {"kept"};
    EXPECT_EQ(query.GetFormulaNamesIfAny(item, names), 0);
    EXPECT_EQ(names, std::vector<std::string>{"kept"});
    EXPECT_FALSE(HasGaFormulas(item));
  }
  // A user's table alone dates an item the species has no formula for.
  calculator.Store().Register(UserGaTable(74, kDistance));
  EXPECT_EQ(query.GetFormulaNamesIfAny(kDistance, names), 1);
  EXPECT_EQ(names.back(), "Site 74");
}

TEST_F(MeasItemQuery, MeasuredItemsAndTheAspAndBspNames) {
  HMeasItemQuery query;
  EXPECT_TRUE(query.IsMeasuredItem(kDistance));
  EXPECT_FALSE(query.IsMeasuredItem(4242));
  EXPECT_EQ(query.FindItemDef(4242), nullptr);
  const OwnItem* calc = AddOwn("ASP", MEAS_KIND_CALC);
  EXPECT_FALSE(query.IsMeasuredItem(kOwnItem)) << "a calculated item is no measured one";
  EXPECT_TRUE(IsAspBspItem(*calc));
  EXPECT_TRUE(IsAspBspItem(OwnItem("BSP", MEAS_KIND_MEASURE, 0, 1)));
  EXPECT_FALSE(IsAspBspItem(OwnItem("asp", MEAS_KIND_MEASURE, 0, 1))) << "bytes compared exactly";
}

// Limits of 1 to 10 cm, asked in millimetres: the limits themselves are
// inside, a hair beyond is outside; an unknown item leaves the state alone.
TEST_F(MeasItemQuery, AValueIsInsideItsItemsLimitsInItsOwnUnit) {
  AddOwn("Own", MEAS_KIND_MEASURE);
  HMeasItemQuery query;
  const struct {
    float value;
    int32_t unit, state;
  } cases[] = {{100.0f, kMm, 2}, {10.0f, kCm, 2}, {10.00002f, kCm, 1}, {10.0f, kMm, 2},
               {9.9f, kMm, 1},   {1.0f, kCm, 2},  {0.5f, kCm, 1},      {150.0f, kMm, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " in " << c.unit);
    int32_t state = -5;
    EXPECT_TRUE(query.GetNormalRangeState(kOwnItem, c.value, c.unit, state));
    EXPECT_EQ(state, c.state);
  }
  int32_t state = -5;
  EXPECT_FALSE(query.GetNormalRangeState(4242, 5.0f, kCm, state));
  EXPECT_EQ(state, -5);
}

TEST_F(MeasItemQuery, ACombinationAppliesWhenTheItemTakesEverySlotItNames) {
  OwnItem def("Own", MEAS_KIND_MEASURE, 0, 1);
  def.SetProperty(2, 1);
  def.SetProperty(3, 1);
  def.SetProperty(4, 0);
  const struct {
    const char* name;
    const HBaseMeasItemDefEx* def;
    std::map<int32_t, int32_t> slots;
    bool applies;
  } cases[] = {
      {"both slots taken, the map's values ignored", &def, {{2, 2}, {3, 3}}, true},
      {"a slot the item turns off", &def, {{2, 2}, {4, 4}}, false},
      {"a slot the item does not name", &def, {{14, 1}}, false},
      {"no slots, any item", &def, {}, true},
      {"no slots, no item", nullptr, {}, true},
      {"slots, no item", nullptr, {{2, 1}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AppliesToCombination(c.def, c.slots), c.applies);
  }
}

}  // namespace item_query
