/*
 * Checks a hierarchical state machine by recording, in one shared log, what its states are told to
 * do. The fixture builds a small tree of states under a root, and a context holds the current
 * state and a queue of messages. Tests place the context in a state, ask for a switch or send a
 * message, and compare the log with the exact order of exits, entries and deliveries. Hooks inside
 * the states start further switches or messages, which shows what happens while the context is
 * busy. Later tests cover deletion and lookup by id, where parents own their children.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "zivudid/framework/arch/HNestedState.h"

namespace {

using Log = std::vector<std::string>;

// A state that records its entries, exits and messages; hooks let a test
// switch or dispatch from inside them.
class State : public HNestedState {
 public:
  State(HNestedState* parent, int32_t id, std::string name, Log* log)
      : HNestedState(parent, id), m_name(std::move(name)), m_log(log) {}
  // The derived destructor body runs before the base destructor reaches the children, so a
  // parent's "~" line comes before those of its children.
  ~State() override { m_log->push_back("~" + m_name); }
  bool OnMessage(HNestedStateContext& c, HMessage& m) override {
    m_log->push_back(m_name + ":msg " + std::to_string(m.mailId));
    if (onMessage) onMessage(c, m);
    // Returning false passes the message on to the parent. With the default of -1 a state turns
    // down the message ids used here, so a test sets handles on the state that should stop the
    // bubbling.
    return m.mailId == handles;
  }
  bool OnDeferredMessage(HNestedStateContext& c, HMessage& m) override {
    m_log->push_back(m_name + ":deferred " + std::to_string(m.mailId));
    if (onDeferred) onDeferred(c, m);
    return true;
  }
  void OnEnter(HNestedStateContext& c) override {
    // The line is written before the hook runs, so whatever the hook triggers shows up after this
    // state's own entry.
    m_log->push_back("+" + m_name);
    if (onEnter) onEnter(c);
  }
  void OnExit(HNestedStateContext& c) override { m_log->push_back("-" + m_name); }

  int32_t handles = -1;
  std::function<void(HNestedStateContext&, HMessage&)> onMessage, onDeferred;
  std::function<void(HNestedStateContext&)> onEnter;

 private:
  std::string m_name;
  Log* m_log;
};

// A state that keeps the framework's own deferred handling.
class PlainState : public HNestedState {
 public:
  using HNestedState::HNestedState;
  bool OnMessage(HNestedStateContext&, HMessage& m) override {
    ++seen;
    return true;
  }
  // Counts direct deliveries only; a message that arrives through the deferred path leaves it at
  // 0.
  int seen = 0;
};

// Logs entry and exit but neither messages nor its own destruction, so expected logs show no root
// line for a bubbling message or for a deleted tree.
class Root : public HNestedRootState {
 public:
  Root(int32_t id, Log* log) : HNestedRootState(id), m_log(log) {}
  void OnEnter(HNestedStateContext&) override { m_log->push_back("+root"); }
  void OnExit(HNestedStateContext&) override { m_log->push_back("-root"); }

 private:
  Log* m_log;
};

// root(0) -- A(1) -- A1(11), A2(12)
//         \- B(2) -- B1(21)
class NestedStateTest : public ::testing::Test {
 protected:
  // States attach themselves to the parent given to them, and that parent deletes them. The raw
  // pointers kept here are therefore plain references and must not be deleted again after their
  // parent is gone.
  NestedStateTest() {
    root = new Root(0, &log);
    a = new State(root, 1, "A", &log);
    a1 = new State(a, 11, "A1", &log);
    a2 = new State(a, 12, "A2", &log);
    b = new State(root, 2, "B", &log);
    b1 = new State(b, 21, "B1", &log);
  }
  // Deleting the root takes the whole tree with it. The destructors still write to the log, which
  // works because members are destroyed only after this body has finished.
  ~NestedStateTest() override { delete root; }
  // Empties the log as it returns it, so the next expectation sees only what happened since this
  // call.
  Log Take() {
    Log out = log;
    log.clear();
    return out;
  }

  Log log;
  HNestedStateContext context;
  Root* root;
  State *a, *a1, *a2, *b, *b1;
};

TEST_F(NestedStateTest, InitialStateEntersItsPathFromTheRoot) {
  // SetInitialState calls OnEnter from the root down to the target. SetCurrentState, used by the
  // other tests, places the context without entering anything and so leaves the log empty.
  context.SetInitialState(a1);
  EXPECT_EQ(Take(), (Log{"+root", "+A", "+A1"}));
  EXPECT_EQ(context.GetCurrentState(), a1);
  EXPECT_TRUE(a1->IsInState(1));
  EXPECT_TRUE(a1->IsInState(0));
  EXPECT_FALSE(a1->IsInState(2));
}

TEST_F(NestedStateTest, SwitchLeavesAndEntersOnlyTheStatesBetween) {
  struct Case {
    State* from;
    int32_t to;
    // -1 means no initial child. The fourth case moves from A1 up to A, which is not entered
    // again, and then follows A's initial child 12, giving -A1, +A2.
    int32_t initialChildOfTarget;
    Log steps;
    int32_t current;
  } cases[] = {
      {nullptr, 21, -1, {"-A1", "-A", "+B", "+B1"}, 21},  // across the root, which stays
      {nullptr, 12, -1, {"-A1", "+A2"}, 12},               // the shared parent stays
      {nullptr, 1, -1, {"-A1"}, 1},                        // up to an ancestor: not re-entered
      {nullptr, 1, 12, {"-A1", "+A2"}, 12},                // ... then its initial child
      {nullptr, 0, 2, {"-A1", "-A", "+B"}, 2},             // the root's initial child, one level only
  };
  for (const Case& c : cases) {
    context.SetCurrentState(a1);
    // Both settings are rewritten on every turn, because the states live through the whole loop
    // and an initial child from an earlier case would change the next path.
    a->SetInitialChild(c.to == 1 ? c.initialChildOfTarget : -1);
    root->SetInitialChild(c.to == 0 ? c.initialChildOfTarget : -1);
    b->SetInitialChild(21);  // never followed when B is only an initial child
    log.clear();
    a1->ChangeTo(context, c.to);
    EXPECT_EQ(Take(), c.steps) << "to " << c.to;
    EXPECT_EQ(context.GetCurrentState()->GetId(), c.current);
    EXPECT_FALSE(context.IsBusy());
  }
}

TEST_F(NestedStateTest, SwitchDownLeavesNothing) {
  // B is both the current state and the target's parent, so it is the common ancestor and stays
  // entered; just B1 is added.
  context.SetCurrentState(b);
  b->ChangeTo(context, 21);
  EXPECT_EQ(Take(), (Log{"+B1"}));
  EXPECT_EQ(context.GetCurrentState(), b1);
}

TEST_F(NestedStateTest, SwitchToTheCurrentStateReentersTheCaller) {
  // The initial child is set to show that it is not followed here: a switch to the current state
  // stays on A and no +A1 appears.
  a->SetInitialChild(11);
  context.SetCurrentState(a);
  a->ChangeTo(context, 1);
  EXPECT_EQ(Take(), (Log{"-A", "+A"}));
  EXPECT_EQ(context.GetCurrentState(), a);
  // Another state asking leaves and enters itself, not the current one.
  b->ChangeTo(context, 1);
  EXPECT_EQ(Take(), (Log{"-B", "+B"}));
  EXPECT_EQ(context.GetCurrentState(), a);
}

TEST_F(NestedStateTest, ReenteringLeavesAndEntersTheWholePathBelowTheRoot) {
  a->SetInitialChild(12);
  context.SetCurrentState(a1);
  // Unlike a switch to the current state, which touches just the caller, Reenter walks the full
  // path: up to but not including the root, then down again to A1.
  a1->Reenter(context);
  EXPECT_EQ(Take(), (Log{"-A1", "-A", "+A", "+A1"})) << "no initial child is followed";
  EXPECT_EQ(context.GetCurrentState(), a1);
  EXPECT_FALSE(context.IsBusy());
}

TEST_F(NestedStateTest, SwitchToNowhereOrFromNoStateChangesNothing) {
  a1->ChangeTo(context, 21);  // no current state yet
  EXPECT_EQ(context.GetCurrentState(), nullptr);
  context.SetCurrentState(a1);
  a1->ChangeTo(context, 99);
  a->SetInitialChild(99);
  a1->ChangeTo(context, 1);  // an initial child nobody registered is skipped
  // One line covers both calls since the state was set: the switch to the unknown id 99 wrote
  // nothing, and the switch to A left A1 and stopped there.
  EXPECT_EQ(Take(), (Log{"-A1"}));
  EXPECT_EQ(context.GetCurrentState(), a);
}

TEST_F(NestedStateTest, MessagesBubbleUpUntilAStateHandlesThem) {
  EXPECT_FALSE(context.DispatchEvent(5, 0, 0));  // no current state: dropped, not queued
  EXPECT_EQ(context.PendingCount(), 0u);
  context.SetCurrentState(a1);
  a->handles = 5;
  // The hook changes the record it is given by reference, and A1 still returns false, so the
  // result survives the bubbling to A and reaches the caller.
  a1->onMessage = [](HNestedStateContext&, HMessage& m) { m.result = 42; };
  HMessage m;
  m.mailId = 5;
  EXPECT_TRUE(context.Dispatch(m));
  EXPECT_EQ(m.result, 42);  // the caller's record
  EXPECT_EQ(Take(), (Log{"A1:msg 5", "A:msg 5"}));
  EXPECT_TRUE(context.DispatchEvent(6, 0, 0));  // nobody handles it: still offered
  EXPECT_EQ(Take(), (Log{"A1:msg 6", "A:msg 6"}));
}

TEST_F(NestedStateTest, MessagesWhileBusyWaitForTheOutermostOperation) {
  context.SetCurrentState(a1);
  // DispatchEvent returns false when the message is queued rather than offered. Entering B happens
  // in the middle of a switch, so message 7 has to wait.
  b->onEnter = [](HNestedStateContext& c) { EXPECT_FALSE(c.DispatchEvent(7, 0, 0)); };
  // A1 accepts message 8, which stops it there; otherwise the log would also show A being offered
  // it.
  a1->handles = 8;
  a1->onMessage = [](HNestedStateContext& c, HMessage& m) {
    if (m.mailId == 8) { EXPECT_FALSE(c.DispatchEvent(9, 0, 0)); }
  };
  a1->ChangeTo(context, 21);
  // Queued during the switch, offered after it to the state current then.
  EXPECT_EQ(Take(), (Log{"-A1", "-A", "+B", "+B1", "B1:deferred 7"}));
  context.SetCurrentState(a1);
  context.DispatchEvent(8, 0, 0);
  // Message 9 was sent from inside the handling of 8, so it comes afterwards and through the
  // deferred handler, not through OnMessage.
  EXPECT_EQ(Take(), (Log{"A1:msg 8", "A1:deferred 9"}));
  EXPECT_EQ(context.PendingCount(), 0u);
}

TEST_F(NestedStateTest, FrameworkDeferredHandlingAcceptsAndIgnores) {
  PlainState* plain = new PlainState(root, 3);
  context.SetCurrentState(plain);
  // An explicit transition keeps the context busy without switching, so the message is queued; the
  // matching EndTransition drains the queue.
  context.BeginTransition();
  EXPECT_FALSE(context.DispatchEvent(1, 0, 0));
  EXPECT_EQ(context.PendingCount(), 1u);
  context.EndTransition();
  EXPECT_EQ(context.PendingCount(), 0u);
  EXPECT_EQ(plain->seen, 0);
}

TEST_F(NestedStateTest, MessageQueuedWhileTheLastIsHandledWaitsForTheNextDrain) {
  context.SetCurrentState(a1);
  int requeues = 0;
  a1->onDeferred = [&](HNestedStateContext& c, HMessage& m) {
    // Message 3 is queued while 2, the last one waiting, is being handled. The drain ends after 2
    // and leaves 3 pending until the next Begin and End pair.
    if (m.mailId == 2 && requeues++ == 0) c.DispatchEvent(3, 0, 0);
  };
  context.BeginTransition();
  context.DispatchEvent(1, 0, 0);
  context.DispatchEvent(2, 0, 0);
  context.EndTransition();
  EXPECT_EQ(Take(), (Log{"A1:deferred 1", "A1:deferred 2"}));
  EXPECT_EQ(context.PendingCount(), 1u);
  context.BeginTransition();
  context.EndTransition();
  EXPECT_EQ(Take(), (Log{"A1:deferred 3"}));
}

TEST_F(NestedStateTest, OneDrainAtATimeAcrossContexts) {
  HNestedStateContext other;
  Root otherRoot(100, &log);
  // Declared after its parent so that it is destroyed first and leaves the parent's child list. In
  // the other order the parent would delete an object that lives on the stack.
  State s(&otherRoot, 101, "S", &log);
  other.SetCurrentState(&s);
  context.SetCurrentState(a1);
  // While this context drains, the other one becomes ready: its messages stay.
  a1->onDeferred = [&](HNestedStateContext&, HMessage&) {
    other.BeginTransition();
    other.DispatchEvent(50, 0, 0);
    other.EndTransition();
  };
  context.BeginTransition();
  context.DispatchEvent(1, 0, 0);
  context.EndTransition();
  EXPECT_EQ(Take(), (Log{"A1:deferred 1"}));
  EXPECT_EQ(other.PendingCount(), 1u);
  // With the first context's drain finished, an empty transition is enough to deliver the message
  // left behind.
  other.BeginTransition();
  other.EndTransition();
  EXPECT_EQ(Take(), (Log{"S:deferred 50"}));
}

TEST_F(NestedStateTest, SwitchInsideASwitchRunsAtOnceAndTheOuterDecides) {
  context.SetCurrentState(a1);
  // Entering B switches to A2 at once, starting from the state still current
  // (A1); the outer switch then goes on with its own path to B1.
  b->onEnter = [this](HNestedStateContext& c) { b->ChangeTo(c, 12); };
  a1->ChangeTo(context, 21);
  // The current state changes late in a switch, so the inner one leaves A1 a second time. A2 is
  // entered but not left, because the outer switch continues from B to B1. Exits and entries need
  // not pair up when switches nest.
  EXPECT_EQ(Take(), (Log{"-A1", "-A", "+B", "-A1", "+A2", "+B1"}));
  EXPECT_EQ(context.GetCurrentState(), b1);
}

TEST_F(NestedStateTest, DeletedStatesLeaveTheMapAndTheirParentsInitialChild) {
  a->SetInitialChild(12);
  // A state may be deleted on its own: it takes itself out of the lookup, the child list and the
  // parent's initial child, so the root will not delete it again at teardown.
  delete a2;
  EXPECT_EQ(Take(), (Log{"~A2"}));
  EXPECT_EQ(root->FindState(12), nullptr);
  EXPECT_EQ(a->GetInitialChild(), -1);
  EXPECT_EQ(a->GetChildren().size(), 1u);

  a->SetInitialChild(11);
  delete b;  // with its child, which goes first
  EXPECT_EQ(Take(), (Log{"~B", "~B1"}));
  EXPECT_EQ(root->FindState(21), nullptr);
  EXPECT_EQ(root->FindState(2), nullptr);
  // Deleting B's branch touches only what referred to it; A keeps its initial child 11.
  EXPECT_EQ(a->GetInitialChild(), 11);
  EXPECT_EQ(root->GetChildren().size(), 1u);
}

TEST_F(NestedStateTest, LaterRegistrationWinsEvenOverTheRoot) {
  State* twin = new State(b, 0, "twin", &log);  // the root's own id
  EXPECT_EQ(root->FindState(0), twin);
  State* second = new State(a, 21, "second", &log);
  // Lookup gives the same answer from any state in the tree, here from A1 for an id under A that
  // B1 registered earlier.
  EXPECT_EQ(a1->FindState(21), second);
  std::list<HNestedState*> path;
  // The path follows parent links, not ids, so B1 still finds its way although both its id and the
  // root's now lead to other states.
  b1->GetPath(path);
  EXPECT_EQ(path, (std::list<HNestedState*>{root, b, b1}));
}

// Uses no fixture because the fixture's destructor would delete the root as well. One branch is
// finished before the next sibling starts, in the order of creation.
TEST(NestedStateDestruction, DeletingTheRootDeletesTheTreeInOrder) {
  Log log;
  auto* root = new Root(0, &log);
  auto* a = new State(root, 1, "A", &log);
  new State(a, 11, "A1", &log);
  new State(root, 2, "B", &log);
  delete root;
  EXPECT_EQ(log, (Log{"~A", "~A1", "~B"}));
}

}  // namespace
