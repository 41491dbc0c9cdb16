// The dependency graph and its update pass: each dependent recalculates
// once, after what it depends on; changes inside a pass extend it; cycles
// are broken; the work list never overflows.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ParaTestSupport.h"
#include "zivudid/application/UltraSys/Para/HDataParameter.h"

namespace {

// A parameter whose Recalculate is logged and can run an action.
class LoggedParameter : public HDataParameter {
 public:
  LoggedParameter(HObject* parent, int32_t id, std::vector<int32_t>* log) : HDataParameter(parent, id), m_log(log) {
    Configure(20000 + id, 0, 1000, 0, 1, false, 0);
  }
  void Recalculate() override {
    m_log->push_back(GetObjectId());
    if (onRecalculate) onRecalculate();
  }
  std::function<void()> onRecalculate;

 private:
  std::vector<int32_t>* m_log;
};

class DepGraphPass : public ::testing::Test {
 protected:
  LoggedParameter& Make(int32_t id) {
    params.push_back(std::make_unique<LoggedParameter>(&parent, id, &recalculated));
    return *params.back();
  }
  std::vector<int32_t> Dependents(int32_t id) {
    std::vector<int32_t> out(HParaDepGraph::kPassCells);
    HParaDepGraph::Instance().GetDependents(id, out.data(), HParaDepGraph::kPassCells);
    return std::vector<int32_t>(out.begin() + 1, out.begin() + 1 + out[0]);
  }

  ChangeWatch parent;
  std::vector<int32_t> recalculated;
  std::vector<std::unique_ptr<LoggedParameter>> params;
};

TEST_F(DepGraphPass, EachDependentRecalculatesOnceAfterItsPrerequisites) {
  LoggedParameter& a = Make(101);
  LoggedParameter& c = Make(103);
  LoggedParameter& b = Make(102);
  c.AddDependency(101);
  b.AddDependency(101);
  c.AddDependency(102);
  a.StepUp();
  EXPECT_EQ(recalculated, (std::vector<int32_t>{102, 103}));
  EXPECT_TRUE(Dependents(103).empty()) << "nothing depends on c";
  recalculated.clear();
  b.StepUp();
  EXPECT_EQ(recalculated, std::vector<int32_t>{103});
}

TEST_F(DepGraphPass, ACycleIsBrokenAndEveryMemberListedOnce) {
  LoggedParameter& a = Make(111);
  LoggedParameter& b = Make(112);
  LoggedParameter& c = Make(113);
  a.AddDependency(112);
  b.AddDependency(111);
  c.AddDependency(111);
  c.AddDependency(112);
  EXPECT_EQ(Dependents(111), (std::vector<int32_t>{112, 113}));
  EXPECT_EQ(Dependents(112), (std::vector<int32_t>{111, 113}));
}

TEST_F(DepGraphPass, AChangeInsideThePassExtendsItUnlessItIsTheCurrentElement) {
  LoggedParameter& a = Make(121);
  LoggedParameter& b = Make(122);
  LoggedParameter& c = Make(123);
  LoggedParameter& d = Make(124);
  LoggedParameter& e = Make(125);
  b.AddDependency(121);
  c.AddDependency(122);
  e.AddDependency(124);
  // b changes itself: its dependent c is already later in the list.
  b.onRecalculate = [&] { b.StepUp(); };
  a.StepUp();
  EXPECT_EQ(recalculated, (std::vector<int32_t>{122, 123}));
  // b changes an unrelated d instead: d's dependents join the end.
  recalculated.clear();
  b.onRecalculate = [&] { d.StepUp(); };
  a.StepUp();
  EXPECT_EQ(recalculated, (std::vector<int32_t>{122, 123, 125}));
  EXPECT_FALSE(HParaDepGraph::Instance().IsPassRunning());
  (void)c;
}

TEST_F(DepGraphPass, WithPropagationOffAChangeRunsAllButTheDependents) {
  LoggedParameter& a = Make(131);
  LoggedParameter& b = Make(132);
  b.AddDependency(131);
  HParaDepGraph::Instance().SetPropagation(false);
  a.StepUp();
  HParaDepGraph::Instance().SetPropagation(true);
  EXPECT_TRUE(recalculated.empty());
  EXPECT_EQ(parent.Count(kParaChangeEnd), 1);
}

TEST_F(DepGraphPass, ADestroyedParameterLeavesTheCachedLists) {
  Make(141);
  Make(142).AddDependency(141);
  Make(143).AddDependency(141);
  EXPECT_EQ(Dependents(141), (std::vector<int32_t>{143, 142}));
  params.pop_back();
  EXPECT_EQ(Dependents(141), std::vector<int32_t>{142});
  EXPECT_EQ(HParaDepGraph::GetElement(143), nullptr);
  EXPECT_EQ(HParaDepGraph::GetElement(142), params.back().get());
}

TEST_F(DepGraphPass, PlainNodesAreListedButSkippedByThePass) {
  LoggedParameter& a = Make(151);
  Make(152).AddDependency(151);
  HParaDepGraph::Instance().AddEdge(9500, 151);  // no element can hold this id
  EXPECT_EQ(Dependents(151).size(), 2u);
  a.StepUp();
  EXPECT_EQ(recalculated, std::vector<int32_t>{152});
  HParaDepGraph::Instance().RemoveNode(9500);
}

TEST_F(DepGraphPass, TheFirstElementUnderAnIdKeepsTheRegistryEntry) {
  LoggedParameter& first = Make(161);
  HParaDepElem bare;  // no node, no entry
  EXPECT_EQ(HParaDepGraph::GetElement(161), &first);
  EXPECT_FALSE(HParaDepGraph::Register(161, &bare));
  HParaDepGraph::Unregister(161, &bare);
  EXPECT_EQ(HParaDepGraph::GetElement(161), &first) << "only the holder clears its entry";
  EXPECT_FALSE(HParaDepGraph::Register(0, &bare));
  EXPECT_EQ(HParaDepGraph::GetElement(HParaDepGraph::kRegistrySize + 1), nullptr);
}

TEST_F(DepGraphPass, AWorkListThatWouldOverflowDropsWhatDoesNotFit) {
  // d has 300 dependents; b, in the pass, changes d twice: the second
  // batch of 300 finds room for only 98 of them.
  LoggedParameter& a = Make(171);
  LoggedParameter& b = Make(172);
  LoggedParameter& d = Make(173);
  b.AddDependency(171);
  for (int32_t i = 0; i < 300; ++i) Make(2000 + i).AddDependency(173);
  b.onRecalculate = [&] {
    d.StepUp();
    d.StepUp();
  };
  const int64_t droppedBefore = HParaDepGraph::Instance().DroppedIds();
  a.StepUp();
  EXPECT_EQ(recalculated.size(), 399u);
  EXPECT_EQ(HParaDepGraph::Instance().DroppedIds() - droppedBefore, 202);
}

}  // namespace
