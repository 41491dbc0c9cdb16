// Each package's graph of calculated items and what they are computed from.
#include <gtest/gtest.h>

#include <algorithm>

#include "zivudid/component/measure/model/HItemListCache.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"

namespace {

class ItemListCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pool.Clear();
    HMeasDefManagerEx::Instance().Clear();
    GetItemListCache().Clear();
    LoadBuiltinDefinitions();
  }
  void TearDown() override {
    GetItemListCache().Clear();
    pool.Clear();
  }
  void AddCalc(int32_t id, std::vector<int32_t> operands) {
    auto f = std::make_unique<HFormulaDefCustomEx>(13000, "A+B");
    for (int32_t o : operands) {
      HFormulaRef r;
      r.itemId = o;
      f->AddVariable(r);
    }
    auto* calc = new HCalcItemDefCustomEx(id, "Sum");
    calc->SetFormula(std::move(f));
    calc->AddPackageId(9);
    ASSERT_TRUE(pool.AddItemDef(calc));
  }
  HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
};

TEST_F(ItemListCacheTest, GraphsOfPackagesAndTheirRebuild) {
  HItemListCache& cache = GetItemListCache();
  AddCalc(100000041, {100005, 100068});
  cache.Add(9);
  HDepGraph* g = cache.GetGraph(9);
  ASSERT_NE(g, nullptr);
  std::vector<int32_t> pre = g->Prerequisites(100000041);
  std::sort(pre.begin(), pre.end());
  EXPECT_EQ(pre, (std::vector<int32_t>{100005, 100068}));
  EXPECT_EQ(g->Dependents(100005), (std::vector<int32_t>{100000041}));
  // Adding again neither adds an entry nor rebuilds.
  AddCalc(100000042, {100005});
  cache.Add(9);
  EXPECT_EQ(cache.Count(), 1);
  EXPECT_EQ(cache.GetGraph(9), g);
  EXPECT_EQ(g->Dependents(100005).size(), 1u);
  EXPECT_EQ(cache.Find(9), 1);
  EXPECT_EQ(cache.GetGraph(9)->Dependents(100005).size(), 2u);
  EXPECT_EQ(cache.GetGraph(4242), nullptr);
  // A package whose calculations bind nothing (the hip's) gets an empty
  // graph with room.
  cache.Add(4);
  ASSERT_NE(cache.GetGraph(4), nullptr);
  EXPECT_EQ(cache.GetGraph(4)->Used(), 0);
  EXPECT_GE(cache.GetGraph(4)->Capacity(), 10);
  // A package without items has no graph.
  cache.Add(4242);
  EXPECT_EQ(cache.GetGraph(4242), nullptr);
  for (int32_t c = 100; cache.Count() < HItemListCache::kMaxCategories; ++c) cache.Add(c);
  cache.Add(999);
  EXPECT_EQ(cache.Count(), HItemListCache::kMaxCategories);
}

}  // namespace
