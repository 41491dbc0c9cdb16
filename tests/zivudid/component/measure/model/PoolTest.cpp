// The pool, its links and the id generator, and the id/UID map.
#include <gtest/gtest.h>

#include "zivudid/component/measure/model/HMeasDefManagerEx.h"

namespace {

class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pool.Clear();
    HMeasDefManagerEx::Instance().Clear();
    GetMeasIdNameMap().Clear();
  }
  HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
};

TEST_F(PoolTest, FreshGeneratorRangesAndClassification) {
  HMeasGlobalIdGenerator& g = *HMeasGlobalIdGenerator::GetInstance();
  EXPECT_EQ(g.NextId(6), 1010001);
  EXPECT_EQ(g.NextId(5), 1100001);
  EXPECT_EQ(g.NextId(8), 10000001);
  EXPECT_EQ(g.NextId(9), 100000001);
  EXPECT_EQ(g.NextId(10), 100000002);
  g.NoteUsedId(5, 1200000);
  EXPECT_EQ(g.NextId(4), 1200001);
  g.NoteUsedId(5, 10000000);
  g.NoteUsedId(5, 1100000);
  EXPECT_EQ(g.NextId(4), 1200002);
  const std::pair<int32_t, int32_t> kinds[] = {{1010000, 13}, {1010001, 6}, {1100000, 6},
                                               {1100001, 7},  {100000000, 7}, {100000001, 11}};
  for (auto [id, kind] : kinds) EXPECT_EQ(g.ClassifyId(id), kind) << id;
}

TEST_F(PoolTest, UidDateValuesAndShapes) {
  EXPECT_EQ(MeasUidDateTimeValue({2026, 12, 15, 18, 56, 25}), 1569691417);
  char uid[kMeasUidChars + 1];
  MakeMeasUidAt(uid, "1.2.3.", {2050, 1, 1, 0, 0, 0});
  const std::string text = uid;
  EXPECT_EQ(text.rfind("1.2.3.1943994368.", 0), 0u) << text;
  const std::string longRoot(80, '7');
  MakeMeasUidAt(uid, longRoot.c_str(), {2026, 12, 15, 18, 56, 25});
  EXPECT_EQ(std::string(uid), longRoot.substr(0, 64));
  char a[kMeasUidChars + 1], b[kMeasUidChars + 1];
  MakeMeasUidAt(a, "9", {2026, 1, 1, 0, 0, 0});
  MakeMeasUidAt(b, "9", {2026, 1, 1, 0, 0, 0});
  EXPECT_STRNE(a, b);
}

TEST_F(PoolTest, UserDefinitionsTakeUniqueUidsAndGiveThemBack) {
  HMeasIdGuidMap& map = GetMeasIdNameMap();
  auto* item = new HMeasItemDefCustomEx(100000005, "Diam", 3001, -2);
  ASSERT_TRUE(pool.AddItemDef(item));
  const char* uid = map.FindUid(100000005);
  ASSERT_NE(uid, nullptr);
  EXPECT_STREQ(item->GetName(), "Diam*");
  EXPECT_STREQ(item->GetIdText(), "100000005");
  // A stored UID that equals the next one made is never handed out twice.
  auto* op = new HMeasOpDefCustom(100000006, "Liver L", 9, -1);
  EXPECT_STRNE(map.FindUid(100000006), map.FindUid(100000005));
  EXPECT_STREQ(op->GetIdText(), map.FindUid(100000006));
  delete op;
  EXPECT_EQ(map.FindUid(100000006), nullptr);
  pool.RemoveItemDef(100000005);
  EXPECT_EQ(map.Count(), 0u);
  // Locked, the map refuses changes; a second cursor sees nothing.
  map.Add(1, "a");
  {
    HMeasIdGuidMap::Cursor c1(map);
    HMeasIdGuidMap::Cursor c2(map);
    EXPECT_FALSE(map.Add(2, "b"));
    EXPECT_FALSE(c2.Next());
    ASSERT_TRUE(c1.Next());
    EXPECT_EQ(c1.GetId(), 1);
    EXPECT_FALSE(c1.Next());
  }
  EXPECT_TRUE(map.Add(2, "b"));
  EXPECT_EQ(map.FindId("b"), 2);
  EXPECT_EQ(map.FindId(nullptr), -1);
}

TEST_F(PoolTest, DuplicateIdsAndNullTextsAreRefused) {
  auto* first = new HMeasItemDefCustomEx(100000010, "A", 3001, -2);
  auto* second = new HMeasItemDefCustomEx(100000010, "B", 3001, -2);
  EXPECT_TRUE(pool.AddItemDef(first));
  EXPECT_FALSE(pool.AddItemDef(second));
  delete second;
  EXPECT_EQ(pool.FindItemDef(100000010), first);
  EXPECT_EQ(pool.FindItemDefByName(nullptr), nullptr);
  EXPECT_EQ(pool.FindOpDefByName(nullptr), nullptr);
  EXPECT_EQ(HMeasDefManagerEx::Instance().FindDefByName(nullptr), nullptr);
  // An empty user name keeps the old one.
  EXPECT_FALSE(first->SetName(nullptr));
  EXPECT_FALSE(first->SetName(""));
  EXPECT_STREQ(first->GetName(), "A*");
}

TEST_F(PoolTest, AutocalcSurvivesClear) {
  ASSERT_NE(pool.FindOpDef(kMeasAutocalcId), nullptr);
  pool.Clear();
  const auto* autocalc = static_cast<const HMeasOpDef*>(pool.FindOpDef(kMeasAutocalcId));
  ASSERT_NE(autocalc, nullptr);
  EXPECT_EQ(autocalc->GetEntryCount(), 16);
  EXPECT_EQ(autocalc->GetEntry(14)->itemId, 112508);
  EXPECT_EQ(autocalc->GetEntry(15)->second, 1);
  EXPECT_EQ(autocalc->GetEntry(15)->enabled, 0);
}

TEST_F(PoolTest, RemovingLinksDeletesOnlyUserOperationsAndSurvivesCycles) {
  LoadBuiltinDefinitions();
  const int32_t builtin = 100010;
  auto* a = new HMeasOpDefCustom(100000020, "A", 1, -1);
  auto* b = new HMeasOpDefCustom(100000021, "B", 1, -1);
  pool.AddOpDef(a);
  pool.AddOpDef(b);
  pool.AddLink(500, builtin);
  pool.AddLink(500, a->GetId());
  // b links back to the key's own operation: the walk must not loop.
  pool.AddLink(a->GetId(), b->GetId());
  pool.AddLink(b->GetId(), a->GetId());
  pool.RemoveLinks(500);
  EXPECT_NE(pool.FindOpDef(builtin), nullptr);
  EXPECT_EQ(pool.FindOpDef(100000020), nullptr);
  EXPECT_EQ(pool.FindOpDef(100000021), nullptr);
  EXPECT_TRUE(pool.GetLinkMap().empty());
}

TEST_F(PoolTest, CloneKeepsFormulaItemAndAllSixteenKeys) {
  auto* calc = new HCalcOpDefCustom(100000030, 100000031, "Ratio", 5, -1);
  calc->SetProperty(2, 1);
  pool.AddOpDef(calc);
  auto* copy = dynamic_cast<HCalcOpDefCustom*>(calc->Clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetItemId(), 100000031);
  EXPECT_GT(copy->GetId(), 100000030);
  for (int32_t key = 1; key <= 16; ++key) EXPECT_TRUE(copy->Properties().count(key)) << key;
  EXPECT_EQ(copy->GetProperty(3), -1);
  EXPECT_STREQ(copy->GetName(), "Ratio*");
}

TEST_F(PoolTest, SourcelessPseudoStudyClonesAsCustom) {
  auto* pseudo = new HMeasStudyDefExPseudo(1100050, 9, nullptr);
  ASSERT_TRUE(HMeasDefManagerEx::Instance().AddStudyDef(pseudo));
  auto* copy = pseudo->Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetType(), MEAS_KIND_STUDY | MEAS_KIND_USER);
}

}  // namespace
