// The order rules of the deferred update list, shown with computations that
// log their own runs: the latest request wins, nested batches run once at
// the outermost end, a computation called directly defers to its own later
// entry, and the 1000th request compacts the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zivudid/application/UltraSys/FeCalc/HFeUpdateList.h"

namespace {

// Each computation first offers itself to the list through Compute and logs its name in ran only
// when it really runs, so ran is the exact order of execution. Batch drives the whole cycle: open,
// request, close, then run, with the list calling the computations back on this object.
class Chain {
 public:
  using Fn = void (Chain::*)();
  HFeUpdateList<Chain> list;
  std::vector<std::string> ran;

  void NullUpdate() {}
  void A() { Compute(&Chain::A, "A"); }
  void B() { Compute(&Chain::B, "B"); }
  void C() { Compute(&Chain::C, "C"); }
  // Y is called directly from X.
  void X() {
    // Y is called only when X really runs; while X is merely being recorded, Compute returns false
    // and no request for Y is made. For Y, X the log is therefore Y, X, Y: no later entry is left
    // to take over the direct call.
    if (Compute(&Chain::X, "X")) Y();
  }
  void Y() { Compute(&Chain::Y, "Y"); }
  // Opens and closes a batch of its own while the list runs.
  void Z() {
    if (!Compute(&Chain::Z, "Z")) return;
    Batch({&Chain::A});
  }

  void Batch(const std::vector<Fn>& requests) {
    list.Open();
    for (Fn fn : requests) (this->*fn)();
    // Close must come before RunIfIdle, since an open batch holds the run back. Inside an outer
    // batch the list is still open here, so the requests stay queued.
    list.Close();
    list.RunIfIdle(*this);
  }

 private:
  bool Compute(Fn fn, const char* name) {
    // True means that the list has taken over the call, so the body must not run now.
    if (list.Intercept(fn, name)) return false;
    ran.emplace_back(name);
    return true;
  }
};

struct BatchCase {
  const char* what;
  std::vector<Chain::Fn> requests;
  std::vector<std::string> runs;
};

TEST(FeUpdateList, EachRequestedComputationRunsOnceAtItsLastRequest) {
  const std::vector<BatchCase> cases = {
      {"nothing requested", {}, {}},
      {"A, B, A", {&Chain::A, &Chain::B, &Chain::A}, {"B", "A"}},
      {"A thrice", {&Chain::A, &Chain::A, &Chain::A}, {"A"}},
      {"X calls Y, which comes later", {&Chain::X, &Chain::Y}, {"X", "Y"}},
      {"X calls Y, which came before", {&Chain::Y, &Chain::X}, {"Y", "X", "Y"}},
      {"a batch inside the run appends to it", {&Chain::Z}, {"Z", "A"}},
      {"an appended request overtakes a pending one", {&Chain::Z, &Chain::A}, {"Z", "A"}},
  };
  for (const BatchCase& c : cases) {
    Chain chain;
    chain.Batch(c.requests);
    EXPECT_EQ(chain.ran, c.runs) << c.what;
    EXPECT_EQ(chain.list.Count(), 0) << c.what;
    EXPECT_FALSE(chain.list.Running()) << c.what;
  }
}

TEST(FeUpdateList, OnlyTheOutermostBatchRunsAndNoBatchComputesAtOnce) {
  Chain chain;
  chain.A();
  EXPECT_EQ(chain.ran, std::vector<std::string>{"A"});
  chain.list.Open();
  chain.B();
  chain.Batch({&Chain::C, &Chain::B});
  EXPECT_EQ(chain.ran, std::vector<std::string>{"A"}) << "the inner end runs nothing";
  // The entries are B, C, B: a repeat is stored as its own entry, and A ran directly before the
  // list was opened.
  EXPECT_EQ(chain.list.Count(), 3);
  chain.list.Close();
  chain.list.RunIfIdle(chain);
  EXPECT_EQ(chain.ran, (std::vector<std::string>{"A", "C", "B"}));
}

TEST(FeUpdateList, TheThousandthRequestKeepsTheLatestOfEachInOrder) {
  Chain chain;
  const Chain::Fn abc[] = {&Chain::A, &Chain::B, &Chain::C};
  chain.list.Open();
  // The cycle starts at C and the 999th request is B, so the 1000th is C. The latest requests then
  // stand in the order A, B, C, unlike the first ones, which came as C, A, B.
  for (int32_t i = 0; i < 999; ++i) (chain.*abc[(i + 2) % 3])();
  EXPECT_EQ(chain.list.Count(), 999);
  (chain.*abc[(999 + 2) % 3])();
  ASSERT_EQ(chain.list.Count(), 3);
  EXPECT_STREQ(chain.list.At(0).name, "A");
  EXPECT_STREQ(chain.list.At(1).name, "B");
  EXPECT_STREQ(chain.list.At(2).name, "C");
  for (int32_t i = 3; i < HFeUpdateList<Chain>::kCapacity; ++i) {
    ASSERT_EQ(chain.list.At(i).fn, nullptr) << i;
    ASSERT_EQ(chain.list.At(i).name[0], '\0') << i;
  }
  chain.list.Close();
  chain.list.RunIfIdle(chain);
  EXPECT_EQ(chain.ran, (std::vector<std::string>{"A", "B", "C"}));
}

TEST(FeUpdateList, NamesAreCutToTheirFieldAndTerminated) {
  Chain chain;
  const std::string longName(150, 'n');
  chain.list.Open();
  chain.list.Intercept(&Chain::A, longName.c_str());
  // The batch stays open, so the entry is still there to read.
  EXPECT_EQ(std::string(chain.list.At(0).name), longName.substr(0, 99));
}

}  // namespace
