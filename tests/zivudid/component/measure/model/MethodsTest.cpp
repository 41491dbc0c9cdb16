// The method table and its lookups, the ruler request, the tool kinds that
// decide whether a value may stand for an item, the report value kinds, and
// a ruler's result set.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasMethods.h"
#include "zivudid/component/measure/model/HMeasResults.h"

TEST(MeasMethods, TableShapeAndLookups) {
  const MeasMethodRow* t = MeasMethodTable();
  EXPECT_EQ(t[0].code, 0);
  EXPECT_EQ(t[0].modeMask, 0x3Fu);
  EXPECT_EQ(t[kMeasMethodRows - 1].code, 255);
  EXPECT_FALSE(t[kMeasMethodRows - 1].OfferedIn(5));
  std::set<int32_t> codes;
  for (int32_t i = 0; i < kMeasMethodRows; ++i) {
    EXPECT_TRUE(codes.insert(t[i].code).second) << t[i].code;
    // Entries past the filled ones are empty.
    int32_t filled = 0;
    while (filled < kMeasMethodResultSlots && t[i].results[filled].label) ++filled;
    for (int32_t k = filled; k < kMeasMethodResultSlots; ++k) EXPECT_EQ(t[i].results[k].unit, 0);
    EXPECT_LE(t[i].resultCount, filled) << t[i].code;
  }
  ASSERT_NE(FindMeasMethod(90), nullptr);
  EXPECT_STREQ(FindMeasMethod(90)->name, "Dist(B)");
  EXPECT_EQ(FindMeasMethod(78), nullptr);
  EXPECT_STREQ(GetMeasMethodName(78), "");
  EXPECT_STREQ(GetMeasMethodName(5), "Ellipse");
  // Slope(D) offers only its first entry although two are filled.
  EXPECT_EQ(FindMeasMethod(36)->resultCount, 1);
  EXPECT_EQ(FindMeasMethod(36)->results[1].meaning, 40);
  EXPECT_TRUE(FindMeasMethod(18)->OfferedIn(3));
  EXPECT_FALSE(FindMeasMethod(18)->OfferedIn(0));
}

TEST(MeasMethods, ClassificationHelpers) {
  const std::pair<int32_t, bool> plainB[] = {{18, false}, {17, false}, {1, true}, {999, true}, {72, true}, {71, false}};
  for (auto [code, want] : plainB) EXPECT_EQ(IsPlainBMethod(code), want) << code;
  EXPECT_TRUE(IsKeyInMethod(89));
  EXPECT_FALSE(IsKeyInMethod(41));
  EXPECT_TRUE(IsNoMethod(-1));
  EXPECT_FALSE(IsNoMethod(255));
  EXPECT_TRUE(IsCompositeMethod(45));
  EXPECT_FALSE(IsCompositeMethod(58));
  const std::pair<int32_t, int32_t> formulas[] = {{50, 100001}, {51, 100001}, {52, 100002}, {45, 100005},
                                                  {54, 100005}, {56, 100008}, {57, 100007}, {1, 7}};
  for (auto [code, want] : formulas) {
    int32_t id = 7;
    GetCompositeFormulaId(code, id);
    EXPECT_EQ(id, want) << code;
  }
  std::vector<int32_t> m = {99};
  GetMethodExtraMeanings(44, m);
  EXPECT_EQ(m, (std::vector<int32_t>{5, 6}));
  GetMethodExtraMeanings(46, m);
  EXPECT_EQ(m, (std::vector<int32_t>{6}));
  GetMethodExtraMeanings(1, m);
  EXPECT_TRUE(m.empty());
  EXPECT_TRUE(HasMethodExtraMeanings(86));
  EXPECT_FALSE(HasMethodExtraMeanings(1));
}

// The tools each family offers, in the order its menu offers them; a list
// filled before is emptied, also for a method that offers none.
TEST(MeasMethods, EachFamilyOffersItsRulerToolsInOrder) {
  const std::pair<int32_t, std::vector<RULER_TYPE>> cases[] = {
      {44, {5, 6}},      {45, {54, 55}},     {46, {6}},      {47, {59, 58, 61}}, {48, {43, 32, 34}},
      {49, {39}},        {50, {51, 52, 53}}, {63, {64, 6}},  {65, {18, 43, 32, 34}}, {66, {32, 34}},
      {67, {39, 75}},    {68, {39, 76}},     {69, {73}},     {70, {74}},         {80, {5, 6, 77}},
      {84, {25}},        {85, {87, 25}},     {86, {87, 25}}, {43, {}},           {255, {}}};
  for (const auto& [code, want] : cases) {
    std::vector<RULER_TYPE> tools = {99};
    GetRulerTypesOfMethod(code, tools);
    EXPECT_EQ(tools, want) << code;
  }
}

// The family codes are exactly 44 to 50, 63, 65 to 70, 80 and 84 to 86;
// an operation of a family measures with its chosen tool or the first one.
TEST(MeasMethods, FamilyMethodsMeasureWithTheirChosenOrFirstTool) {
  for (int32_t code = -1; code <= 300; ++code) {
    const bool family = (code >= 44 && code <= 50) || code == 63 || (code >= 65 && code <= 70) || code == 80 ||
                        (code >= 84 && code <= 86);
    EXPECT_EQ(IsCompositeMethodCode(code), family) << code;
  }
  struct Case {
    int32_t code, chosen, want;
  };
  const Case cases[] = {{44, -1, 5}, {44, 6, 6}, {44, 30, 30}, {65, -1, 18}, {85, -1, 87},
                        {1, 6, 1},   {5, -1, 5}, {255, -1, 255}, {255, 6, 6}};
  for (const Case& c : cases) EXPECT_EQ(GetEffectiveMethod(c.code, c.chosen), c.want) << c.code << " " << c.chosen;
}

TEST(MeasMethods, IteratorVisitsOnlyMethodsWithResults) {
  MeasMethodIterator it;
  ASSERT_TRUE(it.Next());
  EXPECT_EQ(it.Current()->code, 44);
  int32_t n = 1;
  while (it.Next()) {
    EXPECT_NE(it.Current()->resultCount, 0);
    ++n;
  }
  int32_t want = 0;
  for (int32_t i = 0; i < kMeasMethodRows; ++i) want += MeasMethodTable()[i].resultCount != 0;
  EXPECT_EQ(n, want);
  EXPECT_FALSE(it.Next());
}

TEST(MeasMethods, RulerRequestReportsOnlyCountedMeanings) {
  HRulerRequest r;
  EXPECT_EQ(r.methodCode, 255);
  EXPECT_EQ(r.attribute, 0x00FFFFFF);
  EXPECT_EQ(r.plainBMethod, 1);
  r.meanings = {10, 9, 12};
  EXPECT_FALSE(r.HasMeaning(10));
  r.meaningCount = 2;
  EXPECT_TRUE(r.HasMeaning(9));
  EXPECT_FALSE(r.HasMeaning(12));
  // A count beyond the list reads nothing past it.
  r.meaningCount = 9;
  EXPECT_TRUE(r.HasMeaning(12));
  const HRulerRequest copy = r;
  EXPECT_TRUE(copy.HasMeaning(12));
  r.methodCode = 82;
  EXPECT_TRUE(r.NeedsLayerFlag());
  r.methodCode = 13;
  EXPECT_FALSE(r.NeedsLayerFlag());
}

TEST(MeasToolKinds, JoinedKindsMatchTheirPartsAndOnlyWholeNames) {
  std::string kind = "unchanged";
  GetMeasToolKind(84, kind);
  GetMeasToolKind(255, kind);
  GetMeasToolKind(-1, kind);
  EXPECT_EQ(kind, "unchanged");
  GetMeasToolKind(16, kind);
  EXPECT_EQ(kind, "areacross_a");
  GetMeasToolKind(83, kind);
  EXPECT_EQ(kind, "fold_line");
  struct Case {
    int32_t definition, value;
    bool match;
  };
  const Case cases[] = {
      {5, 16, true},    // area against area+cross_a
      {16, 5, true},
      {16, 15, false},  // cross_a is not cross
      {1, 38, true},    // b_length against b_length+m_length
      {8, 38, true},    // m_length
      {42, 13, true},   // b_parallel+m_parallel against m_parallel
      {5, 45, false},   // area is only part of the text area_ratio
      {45, 5, false},
      {12, 42, true},
      {5, 6, true},
      {1, 84, false},   // no tool kind
      {84, 1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(MeasToolKindsMatch(c.definition, c.value), c.match) << c.definition << " " << c.value;
  EXPECT_STREQ(MeasToolKindNames()[kMeasToolKindCount - 1], "undef");
}

TEST(MeasToolKinds, ReportValueKinds) {
  EXPECT_EQ(ReportValueKindByName("Max"), 25);
  EXPECT_EQ(ReportValueKindStoredCode(25), -7);
  EXPECT_EQ(ReportValueKindByName("Median"), 1);
  EXPECT_EQ(ReportValueKindByName(nullptr), 1);
  EXPECT_EQ(ReportValueKindFromStored(-6), 26);
  EXPECT_EQ(ReportValueKindFromStored(-3), 0);
  EXPECT_EQ(ReportValueKindStoredCode(2), -1);
  EXPECT_STREQ(ReportValueKindName(0), "Last");
  EXPECT_EQ(ReportValueKindName(2), nullptr);
}

// Every measured operation of the built-in catalogue names a method the
// table has.
TEST(MeasMethods, CatalogueOperationsUseKnownMethods) {
  HMeasPoolDefEx::GetInstance()->Clear();
  LoadBuiltinDefinitions();
  size_t known = 0;
  for (const auto& [id, op] : HMeasPoolDefEx::GetInstance()->Ops()) {
    const auto* measured = dynamic_cast<const HMeasOpDef*>(op.get());
    if (!measured || op->GetType() != MEAS_KIND_MEASURE) continue;
    const int32_t m = measured->GetMethod();
    if (FindMeasMethod(m)) ++known;
    else
      ADD_FAILURE() << id << " " << op->GetName() << " method " << m;
  }
  EXPECT_GT(known, 0u);
}

TEST(MeasResults, SetOwnsFindsAndRemoves) {
  HMeasResultSet set(7);
  EXPECT_EQ(set.auxId, -1);
  EXPECT_EQ(set.FindResult(10), nullptr);
  auto* area = new HMeasResultFloat(2.5f, 10, 2003);
  auto* circ = new HMeasResultFloat(6.f, 9, 3002);
  auto* area2 = new HMeasResultInt(4, 10, 2003);
  set.AddResult(nullptr);
  set.AddResult(area);
  set.AddResult(circ);
  set.AddResult(area2);
  EXPECT_EQ(set.FindResult(10), area);
  EXPECT_EQ(set.GetResultAt(-1), nullptr);
  EXPECT_EQ(set.GetResultAt(set.GetResultCount()), nullptr);
  HMeasResultFloat stranger(1, 10, 3002);
  EXPECT_FALSE(set.RemoveResult(&stranger));
  EXPECT_EQ(set.GetResultCount(), 4);
  EXPECT_TRUE(set.RemoveResult(area));
  EXPECT_EQ(set.FindResult(10), area2);
  set.ClearResults();
  EXPECT_EQ(set.GetResultCount(), 0);
  EXPECT_EQ(set.ownerId, 7);
}

TEST(MeasResults, PayloadsAndDefaults) {
  const int32_t src[] = {3, 4, 5};
  HMeasResultIntArray ints(src, 3, 15, 3002);
  const int32_t* p = nullptr;
  int32_t n = 0;
  ints.GetIntArray(p, n);
  ASSERT_EQ(n, 3);
  EXPECT_NE(p, src);
  EXPECT_EQ(p[2], 5);
  HMeasResultFloatArray empty;
  EXPECT_EQ(empty.meaning, 255);
  EXPECT_EQ(empty.unit, 13000);
  const float* fp = reinterpret_cast<const float*>(&n);
  empty.GetFloatArray(fp, n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(fp, nullptr);
  // A getter of another kind leaves its output alone.
  float f = 9;
  ints.GetFloat(f);
  EXPECT_EQ(f, 9);
  int32_t hr[2] = {};
  HMeasResultHR(HMeasResultHR::kNoRate, 3, 21, 11000).GetHR(hr);
  EXPECT_EQ(hr[0], INT32_MIN);
  EXPECT_EQ(hr[1], 3);
  EXPECT_EQ(GetDefaultUnit(21), 11000);
  EXPECT_EQ(GetDefaultUnit(43), 0);
  EXPECT_EQ(GetDefaultUnit(10), 2003);
  EXPECT_EQ(GetDefaultUnit(71), 5000);
  EXPECT_EQ(GetDefaultUnit(255), 0);
}
