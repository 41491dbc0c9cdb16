// Walks over the pool by package and kind, and the quick classifications.
#include <gtest/gtest.h>

#include "zivudid/component/measure/model/HMeasDefCursors.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"

namespace {

class CursorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pool.Clear();
    HMeasDefManagerEx::Instance().Clear();
    LoadBuiltinDefinitions();
    auto* user = new HMeasItemDefCustomEx(100000005, "Diam", 3001, -2);
    user->AddPackageId(9);
    ASSERT_TRUE(pool.AddItemDef(user));
  }
  void TearDown() override { pool.Clear(); }
  // The ids a cursor yields, checking that they ascend.
  template <typename Cursor>
  std::vector<int32_t> Walk(Cursor c) {
    std::vector<int32_t> ids;
    while (c.Next()) {
      if (!ids.empty()) { EXPECT_LT(ids.back(), c.Current()->GetId()); }
      ids.push_back(c.Current()->GetId());
    }
    return ids;
  }
  HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
};

TEST_F(CursorsTest, ItemCursorsByPackageAndKind) {
  const std::vector<int32_t> pkg9 = Walk(HMeasItemDefIterator(&pool, 9, 0, 0));
  ASSERT_FALSE(pkg9.empty());
  for (int32_t id : pkg9) EXPECT_TRUE(pool.FindItemDef(id)->IsInPackage(9)) << id;
  size_t inPackage = 0;
  for (const auto& [id, d] : pool.Items()) inPackage += d->IsInPackage(9);
  EXPECT_EQ(pkg9.size(), inPackage);
  struct Case {
    int32_t filter;
    int32_t mustHave, mustLack;
  };
  const Case cases[] = {{2, MEAS_KIND_MEASURE, MEAS_KIND_CALC}, {6, MEAS_KIND_MEASURE, MEAS_KIND_CALC},
                        {4, MEAS_KIND_CALC, MEAS_KIND_MEASURE}};
  for (const Case& c : cases) {
    const std::vector<int32_t> ids = Walk(HMeasItemDefIterator(&pool, c.filter, 0));
    EXPECT_FALSE(ids.empty()) << c.filter;
    for (int32_t id : ids) {
      const int32_t type = pool.FindItemDef(id)->GetType();
      EXPECT_TRUE((type & c.mustHave) && !(type & c.mustLack)) << c.filter << " " << id;
    }
  }
  EXPECT_EQ(Walk(HMeasItemDefIterator(&pool, 3, 0)), (std::vector<int32_t>{100000005}));
  EXPECT_EQ(Walk(HMeasItemDefIterator(&pool, 1, 0)), (std::vector<int32_t>{100000005}));
  EXPECT_TRUE(Walk(HMeasItemDefIterator(&pool, 5, 0)).empty());
  EXPECT_TRUE(Walk(HMeasItemDefIterator(&pool, 4242, 0, 0)).empty());
}

TEST_F(CursorsTest, OperationCursorYieldsCalculationsButNoStudies) {
  const std::vector<int32_t> calcs = Walk(HMeasOpDefIterator(&pool, 4));
  ASSERT_FALSE(calcs.empty());
  for (int32_t id : calcs) {
    const int32_t type = pool.FindOpDef(id)->GetType();
    EXPECT_TRUE(type & MEAS_KIND_CALC) << id;
    EXPECT_FALSE(type & MEAS_KIND_STUDY) << id;
  }
  pool.Clear();
  EXPECT_TRUE(Walk(HMeasOpDefIterator(&pool, 0)).empty());
}

TEST(MeasClassification, PackagesAndSuffixes) {
  const std::pair<int32_t, int32_t> classes[] = {{1, 0}, {7, 1}, {10, 1}, {15, 1}, {2, 2}, {9, 2}, {16, 2}, {-1, 2}};
  for (auto [pkg, cls] : classes) EXPECT_EQ(GetPackageClass(pkg), cls) << pkg;
  // An operation the pool does not have counts as the general package.
  EXPECT_EQ(GetOpPackageClass(-77), 0);
  // Only the id text counts.
  struct Named final : HBaseMeasItemDefEx {
    explicit Named(const char* text) : text(text) {}
    const char* GetIdText() const override { return text; }
    int32_t GetType() const override { return MEAS_KIND_MEASURE; }
    int32_t GetId() const override { return 0; }
    const char* GetName() const override { return "x"; }
    const char* GetLabel() const override { return "x"; }
    int32_t GetUnit() const override { return 13000; }
    HMeasLimit GetMaxValue() const override { return {}; }
    HMeasLimit GetMinValue() const override { return {}; }
    bool HasAngleQualifier() const override { return false; }
    const char* text;
  };
  const std::pair<const char*, int32_t> suffixes[] = {{"VAS.CCA.HR", 10},
                                                      {"CAR.Simpson.BP.rs4i", 9},
                                                      {"B.GEN.Distance.Dist", 0},
                                                      {"X.HR.rd2i", 10},
                                                      {"OB.FHR", 10},
                                                      {nullptr, 0}};
  for (auto [text, kind] : suffixes) EXPECT_EQ(GetOpResultKindBySuffix(Named(text)), kind) << (text ? text : "null");
}

}  // namespace
