// The program's end sequence: long-lived objects released newest first by
// one call, whatever order the linker gives static destructors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/kernel/HProgramEnd.h"

namespace {

std::vector<std::string> g_released;

struct Cache {
  std::vector<int> entries{1, 2, 3};
  ~Cache() { g_released.push_back("cache"); }
};

HProgramSlot<Cache>& CacheSlot() {
  static HProgramSlot<Cache> slot;
  return slot;
}

// Like a store whose destructor drops a cache it filled when it was built.
struct Store {
  Store() { CacheSlot().reset(new Cache); }
  ~Store() {
    g_released.push_back(CacheSlot() ? "store, its cache still there" : "store, its cache gone");
    CacheSlot().reset();
  }
};

HProgramSlot<Store>& StoreSlot() {
  static HProgramSlot<Store> slot;
  return slot;
}

class ProgramEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EndProgramObjects();
    g_released.clear();
  }
  void TearDown() override { EndProgramObjects(); }
};

TEST_F(ProgramEndTest, ReleasesNewestFirstSoADestructorStillFindsWhatItWasBuiltOn) {
  StoreSlot().reset(new Store);
  EndProgramObjects();
  EXPECT_EQ(g_released, (std::vector<std::string>{"store, its cache still there", "cache"}));
  EXPECT_FALSE(StoreSlot());
  EXPECT_FALSE(CacheSlot());
  EXPECT_EQ(PendingProgramEndSteps(), 0u);
}

TEST_F(ProgramEndTest, ASlotFilledAgainIsReleasedInItsNewPlace) {
  // The cache is filled first, emptied, then filled again by the store:
  // it now depends on nothing and must outlive the store.
  CacheSlot().reset(new Cache);
  CacheSlot().reset();
  EXPECT_EQ(g_released, std::vector<std::string>{"cache"});
  g_released.clear();
  StoreSlot().reset(new Store);
  EXPECT_EQ(PendingProgramEndSteps(), 2u);
  EndProgramObjects();
  EXPECT_EQ(g_released, (std::vector<std::string>{"store, its cache still there", "cache"}));
}

TEST_F(ProgramEndTest, ReplacingAnObjectDeletesTheOldOneAndKeepsOneStep) {
  CacheSlot().reset(new Cache);
  CacheSlot().reset(new Cache);
  EXPECT_EQ(g_released, std::vector<std::string>{"cache"});
  EXPECT_EQ(PendingProgramEndSteps(), 1u);
  EndProgramObjects();
  EXPECT_EQ(g_released, (std::vector<std::string>{"cache", "cache"}));
}

TEST_F(ProgramEndTest, AStepRegisteredWhileTheSequenceRunsAlsoRuns) {
  static bool ranLate = false;
  ranLate = false;
  AtProgramEnd([](void*) { AtProgramEnd([](void*) { ranLate = true; }, nullptr); }, nullptr);
  EndProgramObjects();
  EXPECT_TRUE(ranLate);
  EXPECT_EQ(PendingProgramEndSteps(), 0u);
}

}  // namespace
