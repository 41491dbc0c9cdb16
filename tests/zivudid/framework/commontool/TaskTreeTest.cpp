// Task trees on one thread: states and progress travelling up the tree, and
// the cancel, pause and retry requests of the task-management screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "zivudid/framework/commontool/tasks/HTaskMng.h"
#include "zivudid/framework/commontool/tasks/HTaskObject.h"

namespace {

// A node whose work runs in Execute, after the base has made it Active.
class WorkTask : public HTaskObject {
 public:
  // Without work, Execute reports no final state, so the test has to set one itself. A given
  // deleted counter must outlive the task, because the destructor writes to it.
  explicit WorkTask(HTaskObject* parent, std::function<void(WorkTask&)> work = {}, int* deleted = nullptr)
      : HTaskObject(parent, nullptr), m_work(std::move(work)), m_deleted(deleted) {}
  ~WorkTask() override {
    if (m_deleted) ++*m_deleted;
  }
  bool Execute() override {
    HTaskObject::Execute();
    ++starts;
    if (m_work) m_work(*this);
    return true;
  }
  // Counts the calls so that tests can tell a task that was told of its cancel from one that
  // merely ended in that state.
  bool OnCancelled() override {
    ++cancelled;
    return true;
  }
  int starts = 0;
  int cancelled = 0;

 private:
  std::function<void(WorkTask&)> m_work;
  int* m_deleted;
};

// The parent is needed twice: the constructor links the child upwards, and AddChild enters it in
// the parent's table. count is the number of siblings planned, from which an equal share is worked
// out when weight is not positive.
WorkTask* Child(HTaskObject& parent, int count, double weight = 0.0, std::function<void(WorkTask&)> work = {},
                int* deleted = nullptr) {
  auto* c = new WorkTask(&parent, std::move(work), deleted);
  parent.AddChild(c, count, weight);
  return c;
}

// A progress of -1.0 stands for none reported. The signature also lets the function serve directly
// as the work of a child.
void Succeed(WorkTask& t) { t.SetState(TASK_SUCCESS, nullptr, -1.0, nullptr, false); }

// The task manager and the abort request are shared by the whole process, so both are reset before
// a test. An abort request left set would make the next test's runs end as cancel.
class TaskTreeTest : public ::testing::Test {
 protected:
  TaskTreeTest() {
    DestroyTaskMng();
    SetTaskAbortAll(false);
  }
  ~TaskTreeTest() override { SetTaskAbortAll(false); }
};

TEST_F(TaskTreeTest, ChildrenTakeTheirWeightTypeAndLevelFromTheParent) {
  WorkTask root(nullptr);
  EXPECT_EQ(root.GetType(), TASK_TYPE_PLAIN);
  EXPECT_EQ(root.GetLevelBit(), 1);
  root.SetType(5);
  struct Case {
    double weight;
    int count;
    double expected;
  };
  // A weight of zero or less becomes 1 / count, so 4 gives 0.25 and 2 gives 0.5, while a positive
  // weight is kept as given. The weights are not scaled to add up to 1; here they make 1.35.
  const Case cases[] = {{0.0, 4, 0.25}, {0.6, 4, 0.6}, {-1.0, 2, 0.5}};
  for (const Case& c : cases) Child(root, c.count, c.weight);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(root.GetChildEntry(i).weight, cases[i].expected) << i;
  auto* child = static_cast<WorkTask*>(root.GetChild(0));
  WorkTask* grandchild = Child(*child, 1);
  EXPECT_EQ(child->GetType(), 5);
  EXPECT_EQ(grandchild->GetType(), 5);
  // Each level doubles the bit, 1, 2, 4 from the root down, so that levels can be combined into
  // the mask CollectTaskInfos takes.
  EXPECT_EQ(child->GetLevelBit(), 2);
  EXPECT_EQ(grandchild->GetLevelBit(), 4);
  EXPECT_EQ(GetRootTask(grandchild), &root);
  EXPECT_EQ(root.GetChild(3), nullptr);
}

TEST_F(TaskTreeTest, ParentProgressIsTheWeightedSumOfItsChildren) {
  WorkTask root(nullptr);
  WorkTask* done = Child(root, 2);
  WorkTask* half = Child(root, 2);
  Succeed(*done);
  half->SetState(TASK_ACTIVE, nullptr, 0.5, "copying", false);
  // Each child weighs 0.5: 0.5 * 1.0 + 0.5 * 0.5 = 0.75. The state and the status text come up
  // from the child that reported last.
  EXPECT_DOUBLE_EQ(root.GetProgress(), 0.75);
  EXPECT_EQ(root.GetState(), TASK_ACTIVE);
  EXPECT_EQ(root.GetStatusText(), "copying");
}

TEST_F(TaskTreeTest, StepsGiveTheProgressWhenNoneIsReported) {
  WorkTask t(nullptr);
  t.SetStepsTotal(4);
  // Every active report without a progress counts as one step of four. Success then gives 1.0
  // without a fourth such report.
  for (double expected : {0.25, 0.5, 0.75}) {
    t.SetState(TASK_ACTIVE, nullptr, -1.0, nullptr, false);
    EXPECT_DOUBLE_EQ(t.GetProgress(), expected);
  }
  t.SetState(TASK_SUCCESS, nullptr, -1.0, nullptr, false);
  EXPECT_DOUBLE_EQ(t.GetProgress(), 1.0);
  // Final: later reports change nothing but answer the state asked for.
  EXPECT_EQ(t.SetState(TASK_FAILED, "late", -1.0, nullptr, false), TASK_FAILED);
  EXPECT_EQ(t.GetState(), TASK_SUCCESS);
  EXPECT_EQ(t.GetMessageText(), "");
}

// Unfinished children win over finished ones: active, paused or pending beside a failed or
// successful child decides the parent. Among finished children a failure outranks success, and the
// parent is cancelled only when both children are.
TEST_F(TaskTreeTest, ParentStateFollowsItsChildren) {
  struct Case {
    int32_t first, second, parent;
  };
  const Case cases[] = {
      {TASK_CANCEL, TASK_CANCEL, TASK_CANCEL}, {TASK_SUCCESS, TASK_CANCEL, TASK_SUCCESS},
      {TASK_FAILED, TASK_SUCCESS, TASK_FAILED}, {TASK_ACTIVE, TASK_FAILED, TASK_ACTIVE},
      {TASK_PAUSED, TASK_SUCCESS, TASK_PAUSED}, {TASK_PENDING, TASK_FAILED, TASK_PENDING},
      {TASK_SUCCESS, TASK_SUCCESS, TASK_SUCCESS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + "," + std::to_string(c.second));
    WorkTask root(nullptr);
    WorkTask* kids[] = {Child(root, 2), Child(root, 2)};
    int32_t states[] = {c.first, c.second};
    for (int i = 0; i < 2; ++i) {
      // The cancel goes in as a request, which takes effect at once on a child that is not
      // running. A pending child needs no call, as that is its starting state.
      if (states[i] == TASK_CANCEL)
        EXPECT_TRUE(kids[i]->RequestCancel());
      else if (states[i] != TASK_PENDING)
        kids[i]->SetState(states[i], nullptr, -1.0, nullptr, false);
    }
    EXPECT_EQ(root.GetState(), c.parent);
  }
}

TEST_F(TaskTreeTest, AFailureInAChainFailsTheLaterChildrenOnly) {
  WorkTask root(nullptr);
  // This turns the children into a chain, where each depends on the ones before it. First has
  // already succeeded and keeps its state; third takes over the failure and its message without
  // being started.
  root.SetIndependentChildren(false);
  WorkTask* first = Child(root, 3, 0.0, Succeed);
  WorkTask* second = Child(root, 3, 0.0, [](WorkTask& t) { t.SetState(TASK_FAILED, "disk full", -1.0, "copy", false); });
  WorkTask* third = Child(root, 3, 0.0, Succeed);
  root.Run();
  EXPECT_EQ(first->GetState(), TASK_SUCCESS);
  EXPECT_EQ(second->GetState(), TASK_FAILED);
  EXPECT_EQ(third->GetState(), TASK_FAILED);
  EXPECT_EQ(third->GetMessageText(), "disk full");
  EXPECT_EQ(third->starts, 0);
  EXPECT_EQ(root.GetState(), TASK_FAILED);
  EXPECT_EQ(root.GetMessageText(), "disk full");
}

TEST_F(TaskTreeTest, AFailingNodeFailsItsUnfinishedChildren) {
  WorkTask root(nullptr);
  WorkTask* finished = Child(root, 2);
  WorkTask* waiting = Child(root, 2);
  Succeed(*finished);
  // Here the failure travels down instead of up. The finished child keeps its success because a
  // final state does not change, and the parent's own entry for the waiting child has to follow
  // the child's new state.
  root.SetState(TASK_FAILED, "no medium", -1.0, nullptr, false);
  EXPECT_EQ(finished->GetState(), TASK_SUCCESS);
  EXPECT_EQ(waiting->GetState(), TASK_FAILED);
  EXPECT_EQ(waiting->GetMessageText(), "no medium");
  EXPECT_EQ(root.GetChildEntry(1).state, TASK_FAILED);
}

TEST_F(TaskTreeTest, CancelOfARunningTaskIsSeenInItsNextReport) {
  WorkTask root(nullptr);
  int32_t answer = 0;
  // Run works through the children on this thread, so the request is made from inside the running
  // task. It only marks the tree as canceling; the task learns of it from the answer to its next
  // report and must then report the cancel itself.
  WorkTask* running = Child(root, 2, 0.0, [&](WorkTask& t) {
    EXPECT_TRUE(root.RequestCancel());  // the screen asks while the task runs
    EXPECT_EQ(root.GetState(), TASK_CANCELING);
    answer = t.SetState(TASK_ACTIVE, nullptr, -1.0, "copying", true);
    if (answer == TASK_CANCELING) t.SetState(TASK_CANCEL, nullptr, -1.0, nullptr, false);
  });
  WorkTask* next = Child(root, 2, 0.0, Succeed);
  root.Run();
  EXPECT_EQ(answer, TASK_CANCELING);
  EXPECT_EQ(running->GetState(), TASK_CANCEL);
  EXPECT_EQ(next->GetState(), TASK_CANCEL);
  EXPECT_EQ(next->starts, 0);
  // A child that never started is still told of the cancel, exactly once.
  EXPECT_EQ(next->cancelled, 1);
  EXPECT_EQ(root.GetState(), TASK_CANCEL);
  EXPECT_FALSE(root.RequestCancel());
}

TEST_F(TaskTreeTest, CancelOfAPendingRootIsImmediateAndItNeverRuns) {
  WorkTask root(nullptr);
  WorkTask* child = Child(root, 1, 0.0, Succeed);
  // No task is running that would have to answer first, so the root goes straight to cancel, not
  // to canceling.
  EXPECT_TRUE(root.RequestCancel());
  EXPECT_EQ(root.GetState(), TASK_CANCEL);
  EXPECT_EQ(root.cancelled, 1);
  root.Run();
  EXPECT_EQ(root.starts, 0);
  EXPECT_EQ(child->starts, 0);
}

TEST_F(TaskTreeTest, WithTheAbortRequestEveryRunEndsAsCancel) {
  WorkTask root(nullptr);
  Child(root, 1, 0.0, Succeed);
  // The child's work would report success, so a cancelled root can only come from this request.
  SetTaskAbortAll(true);
  EXPECT_TRUE(IsTaskAbortAll());
  root.Run();
  EXPECT_EQ(root.starts, 0);
  EXPECT_EQ(root.GetState(), TASK_CANCEL);
}

TEST_F(TaskTreeTest, PauseStopsTheTreeAtTheRunningTask) {
  WorkTask root(nullptr);
  // Pausing has to be allowed explicitly; a new task refuses it.
  root.SetPermissions(true, true, false);
  int32_t answer = 0;
  WorkTask* running = Child(root, 2, 0.0, [&](WorkTask& t) {
    EXPECT_TRUE(root.RequestPause());
    answer = t.SetState(TASK_ACTIVE, nullptr, 0.3, nullptr, true);
    // As with a cancel, the task stops by itself after seeing the answer. It repeats its progress
    // of 0.3 with the paused state.
    if (answer == TASK_PAUSING) t.SetState(TASK_PAUSED, nullptr, 0.3, "paused", false);
  });
  WorkTask* next = Child(root, 2, 0.0, Succeed);
  root.Run();
  EXPECT_EQ(answer, TASK_PAUSING);
  EXPECT_EQ(running->GetState(), TASK_PAUSED);
  EXPECT_EQ(next->starts, 0);
  EXPECT_EQ(root.GetState(), TASK_PAUSED);
  // A paused job can still be cancelled as a whole.
  EXPECT_TRUE(root.RequestCancel());
  EXPECT_EQ(root.GetState(), TASK_CANCEL);
  EXPECT_EQ(next->GetState(), TASK_CANCEL);
}

TEST_F(TaskTreeTest, PauseNeedsPermissionAndARunningTask) {
  WorkTask root(nullptr);
  EXPECT_FALSE(root.RequestPause());  // not allowed
  root.SetPermissions(true, true, false);
  EXPECT_FALSE(root.RequestPause());  // pending
  EXPECT_EQ(root.GetState(), TASK_PENDING);
}

TEST_F(TaskTreeTest, RetryWithParentResetsTheParentsWholeSubtreeExceptCancelledChildren) {
  WorkTask root(nullptr);
  WorkTask* group = Child(root, 1);
  // The lambda holds this by reference, so it carries over between runs: the first run sees 1 and
  // fails, the second sees 0 and succeeds.
  int failures = 1;
  WorkTask* flaky = Child(*group, 3, 0.0, [&](WorkTask& t) {
    if (failures-- > 0)
      t.SetState(TASK_FAILED, "busy", -1.0, nullptr, false);
    else
      Succeed(t);
  });
  WorkTask* steady = Child(*group, 3, 0.0, Succeed);
  WorkTask* dropped = Child(*group, 3, 0.0, Succeed);
  // A retry asked of any child of the group now resets the group as a whole, not just the child
  // that failed.
  group->SetRetryWithParent(true);
  root.SetPermissions(true, false, true);
  // Cancelled before the first run, so it is not started there, and the retry must not bring it
  // back.
  EXPECT_TRUE(dropped->RequestCancel());
  root.Run();
  ASSERT_EQ(group->GetState(), TASK_FAILED);
  ASSERT_EQ(root.GetState(), TASK_FAILED);

  EXPECT_TRUE(flaky->RequestRetry());
  EXPECT_EQ(flaky->GetState(), TASK_PENDING);
  // It had succeeded, yet is reset with its group, which is why its starts reach 2 after the
  // second run.
  EXPECT_EQ(steady->GetState(), TASK_PENDING);
  EXPECT_EQ(dropped->GetState(), TASK_CANCEL);
  EXPECT_EQ(group->GetState(), TASK_PENDING);
  // The reset has to reach the root as well, since the second Run starts from there.
  EXPECT_EQ(root.GetState(), TASK_PENDING);

  root.Run();
  EXPECT_EQ(steady->starts, 2);
  EXPECT_EQ(dropped->starts, 0);
  EXPECT_EQ(root.GetState(), TASK_SUCCESS);
  EXPECT_FALSE(flaky->RequestRetry());  // not failed any more
}

TEST_F(TaskTreeTest, CancelledChildrenLeaveTheProgressWithinZeroToOne) {
  WorkTask root(nullptr);
  WorkTask* a = Child(root, 3);
  WorkTask* b = Child(root, 3);
  WorkTask* c = Child(root, 3);
  a->SetState(TASK_ACTIVE, nullptr, 1.0, nullptr, false);
  b->SetState(TASK_ACTIVE, nullptr, 0.5, nullptr, false);
  EXPECT_TRUE(c->RequestCancel());
  // The cancelled child's weight is taken out of the sum: (1/3 * 1.0 + 1/3 * 0.5) / (2/3) = 0.75.
  // Counted in, it would hold the root below 1.0 even after the other two had finished.
  EXPECT_DOUBLE_EQ(root.GetProgress(), 0.75);
  Succeed(*b);
  EXPECT_DOUBLE_EQ(root.GetProgress(), 1.0);
}

TEST_F(TaskTreeTest, ResyncRebuildsTheParentsFromStatesSetQuietly) {
  WorkTask root(nullptr);
  WorkTask* a = Child(root, 3);
  WorkTask* b = Child(root, 3);
  WorkTask* c = Child(root, 3);
  // A quiet change stays in the child and tells no parent, so the root knows nothing until the
  // resync.
  a->SetStateQuiet(TASK_SUCCESS, nullptr, -1.0, "done", false);
  b->SetStateQuiet(TASK_CANCEL, nullptr, -1.0, nullptr, false);
  c->SetStateQuiet(TASK_ACTIVE, nullptr, 0.5, "sending", false);
  EXPECT_EQ(root.GetState(), TASK_PENDING);  // nothing reported yet
  // Any node of the tree will do as the argument: the resync goes up to the root and rebuilds from
  // there. The cancelled child is again left out, giving (1.0 + 0.5) / 2 = 0.75.
  HTaskObject::ResyncFromRoot(c);
  EXPECT_EQ(root.GetState(), TASK_ACTIVE);
  EXPECT_EQ(root.GetChildEntry(1).state, TASK_CANCEL);
  EXPECT_DOUBLE_EQ(root.GetProgress(), 0.75);
  EXPECT_EQ(root.GetStatusText(), "sending");
}

TEST_F(TaskTreeTest, PermissionsPropagateAsTheAndOverTheChildren) {
  WorkTask root(nullptr);
  WorkTask* a = Child(root, 2);
  WorkTask* b = Child(root, 2);
  a->SetPermissionsAndPropagate(true, true, true);
  EXPECT_TRUE(root.GetChildEntry(0).mayPause);
  EXPECT_FALSE(root.CanRetry(true) || root.GetChildEntry(1).mayRetry);
  // Put into the failed state so that the next refusal comes from the permission b lacks, not from
  // there being nothing to retry.
  root.SetState(TASK_FAILED, nullptr, -1.0, nullptr, false);
  EXPECT_FALSE(root.CanRetry(true));  // b may not be retried
  b->SetPermissionsAndPropagate(true, true, true);
  EXPECT_TRUE(root.CanRetry(true));
}

TEST_F(TaskTreeTest, TaskInfosAreCollectedByLevelWithoutCancelledNodes) {
  WorkTask root(nullptr);
  root.SetTaskInfo(new HTaskInfo(&root));
  WorkTask* first = Child(root, 3);
  WorkTask* second = Child(root, 3);
  WorkTask* gone = Child(root, 3);
  for (WorkTask* t : {first, second, gone}) t->SetTaskInfo(new HTaskInfo(t));
  EXPECT_TRUE(gone->RequestCancel());
  // The infos were attached while the tasks were pending, so the values checked below must have
  // been brought up to date since.
  second->SetState(TASK_ACTIVE, nullptr, 0.5, "half", false);

  std::vector<HTaskInfo*> infos;
  root.CollectTaskInfos(infos, 1);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0]->task, &root);
  infos.clear();
  // The mask 3 is 1 | 2, the bits of the root and its children. Of these four nodes the cancelled
  // one is left out.
  root.CollectTaskInfos(infos, 3);
  ASSERT_EQ(infos.size(), 3u);
  EXPECT_EQ(infos[1]->task, second);  // children from the last to the first
  EXPECT_EQ(infos[2]->task, first);
  EXPECT_EQ(infos[1]->state, TASK_ACTIVE);
  EXPECT_DOUBLE_EQ(infos[1]->progress, 0.5);
  EXPECT_EQ(infos[1]->statusText, "half");
}

TEST_F(TaskTreeTest, PruningDeletesCancelledNodesAndTheirEntries) {
  int deleted = 0;
  // The root has to be on the heap, because the last prune deletes it too.
  auto* root = new WorkTask(nullptr, {}, &deleted);
  WorkTask* cancelled = Child(*root, 2, 0.0, {}, &deleted);
  WorkTask* kept = Child(*root, 2, 0.0, {}, &deleted);
  WorkTask* grandchild = Child(*kept, 2, 0.0, {}, &deleted);
  WorkTask* waiting = Child(*kept, 2, 0.0, {}, &deleted);
  EXPECT_TRUE(cancelled->RequestCancel());
  EXPECT_TRUE(grandchild->RequestCancel());
  // False means the root itself is still there. Two nodes go, one at each level below it, and
  // their entries leave the parents' tables so that the remaining children move up to index 0.
  EXPECT_FALSE(HTaskObject::PruneCancelled(root));
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(root->GetChildCount(), 1);
  EXPECT_EQ(root->GetChild(0), kept);
  EXPECT_EQ(kept->GetChildCount(), 1);
  EXPECT_EQ(kept->GetChild(0), waiting);
  EXPECT_TRUE(root->RequestCancel());
  // True means the root is gone and the pointer must not be used again. It takes kept and waiting
  // along: 2 + 3 = 5.
  EXPECT_TRUE(HTaskObject::PruneCancelled(root));
  EXPECT_EQ(deleted, 5);
}

}  // namespace
