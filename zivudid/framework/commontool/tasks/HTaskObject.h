#pragma once
// A background job is a tree of task objects. Each node keeps its state, its
// progress as a fraction, two texts, three permissions and its children with
// their weights; a concrete task does its work in the run hooks and reports
// through SetState, and every report travels up the tree, where each parent
// recomputes its own state and progress, and on to the task manager.
//
// Locks: every node has a children lock and a state lock, taken children lock
// before state lock and parent before child. A node releases its own locks
// before it reports to its parent or to the task manager, except in the
// requests from the screens (cancel, pause, retry), which report to the
// manager while the tree is locked; the manager therefore never takes a task
// lock while it holds its table lock.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "src/kernel/KernelGlue.h"
#include "zivudid/framework/commontool/HDateTime.h"

class HInfoHandlerStrategy;
class HTaskObject;

enum HTaskState : int32_t {
  TASK_PENDING = 1,
  TASK_ACTIVE = 2,
  TASK_SUCCESS = 4,
  TASK_FAILED = 8,
  TASK_PAUSED = 16,
  TASK_PAUSING = 32,
  TASK_CANCELING = 64,
  TASK_CANCEL = 128,
};

enum HTaskType : int32_t {
  TASK_TYPE_STOP = 11,
  TASK_TYPE_PLAIN = 13,
};

// The parent's record of one child.
struct HChildTaskObject {
  HTaskObject* child = nullptr;
  int32_t state = TASK_PENDING;
  double weight = 0.0;
  double progress = 0.0;
  bool mayCancel = true;
  bool mayPause = false;
  bool mayRetry = false;
};

// The snapshot of one node that the task-management screen shows; screens
// derive their own with more columns.
class HTaskInfo {
 public:
  explicit HTaskInfo(HTaskObject* task);
  HTaskInfo(HTaskObject* task, const HDateTime& creationTime);
  virtual ~HTaskInfo() = default;

  HTaskObject* task;
  int32_t type;
  HDateTime creationTime;
  int32_t levelBit;
  int32_t state = TASK_PENDING;
  double progress = 0.0;
  std::string statusText;
  std::string messageText;
  int32_t value = 0;
};

class HTaskObject {
 public:
  HTaskObject(HTaskObject* parent, HInfoHandlerStrategy* handler);
  virtual ~HTaskObject();
  HTaskObject(const HTaskObject&) = delete;
  HTaskObject& operator=(const HTaskObject&) = delete;

  // --- hooks ---
  // Before the children run; they run only when it answers true.
  virtual bool Execute();
  // After the children ran (also when Execute answered false).
  virtual void OnChildrenDone() {}
  // Just before the node becomes Cancel through a cancel request.
  virtual bool OnCancelled() { return true; }

  // --- tree ---
  // weight > 0 is taken as given, else 1 / count.
  void AddChild(HTaskObject* child, int32_t count, double weight);
  HTaskObject* GetChild(int32_t index);
  int32_t GetChildCount();
  // The parent's record of the child at the index ({} when out of range).
  HChildTaskObject GetChildEntry(int32_t index);
  HTaskObject* GetParent() const { return m_parent; }
  void ShiftCreationTime(int32_t seconds);
  HDateTime GetCreationTime() const { return m_creationTime; }

  // --- queries ---
  int32_t GetState();
  // The last state stored, read without the state lock (for scans that must
  // not take task locks).
  int32_t PeekState() const { return m_state.load(std::memory_order_acquire); }
  double GetProgress();
  std::string GetStatusText();
  std::string GetMessageText();
  bool CanCancel(bool lock);
  bool CanPause(bool lock);
  bool CanRetry(bool lock);
  HTaskInfo* RefreshInfo();
  void CollectTaskInfos(std::vector<HTaskInfo*>& list, int32_t levelMask);

  // --- reports of a running task ---
  // Answers the state the task should go on with.
  int32_t SetState(int32_t state, const char* message, double progress, const char* status, bool respectRequests);
  int32_t SetStateQuiet(int32_t state, const char* message, double progress, const char* status,
                        bool respectRequests);
  void OnChildStateChanged(HTaskObject* child, int32_t state, double progress, const char* message,
                           const char* status);

  // --- requests from the screens (application thread) ---
  bool RequestCancel();
  bool RequestPause();
  bool RequestRetry();

  // --- tree maintenance ---
  void SetPermissions(bool mayCancel, bool mayPause, bool mayRetry);
  void SetPermissionsAndPropagate(bool mayCancel, bool mayPause, bool mayRetry);
  static bool PruneCancelled(HTaskObject* task);
  // The same for the children only; the node itself stays.
  void PruneCancelledChildren();
  static void ResyncFromRoot(HTaskObject* task);

  // The worker's entry into a tree.
  void Run();

  // --- set-up by concrete tasks ---
  void SetStepsTotal(int32_t steps);
  int32_t GetStepsDone();
  void SetIndependentChildren(bool independent) { m_independentChildren = independent; }
  bool HasIndependentChildren() const { return m_independentChildren; }
  void SetRetryWithParent(bool retry) { m_retryWithParent = retry; }
  void SetTaskInfo(HTaskInfo* info);
  HTaskInfo* GetTaskInfo() const { return m_info; }
  void SetType(int32_t type) { m_type = type; }
  int32_t GetType() const { return m_type; }
  int32_t GetLevelBit() const { return m_levelBit; }
  HInfoHandlerStrategy* GetInfoHandler() const { return m_handler; }

 protected:
  // The requests' steps, with the tree locked by the caller.
  int32_t Cancel(bool final);
  int32_t Pause();
  int32_t Reset();
  void ForceState(int32_t state, const char* message, const char* status);
  void Resync();
  void LockTree();
  void UnlockTree();

 private:
  struct PendingReport {
    HTaskObject* task;
    int32_t state;
  };
  int32_t StoreState(int32_t state, const char* message, double progress, const char* status,
                     bool respectRequests, bool toParent);
  void ResyncCollect(std::vector<PendingReport>& reports);
  // With both locks held.
  int32_t FindEntryLocked(const HTaskObject* child) const;
  void RecomputeStateLocked();
  double WeightedProgressLocked() const;
  void ForceChildLocked(size_t index, int32_t state, const char* message, const char* status);

  HInfoHandlerStrategy* m_handler;
  HTaskObject* m_parent;
  std::vector<HChildTaskObject> m_children;
  KernelLock m_childrenLock;
  HDateTime m_creationTime;
  std::atomic<int32_t> m_state{TASK_PENDING};  // written under the state lock
  double m_progress = 0.0;
  std::string m_statusText;
  std::string m_messageText;
  bool m_mayCancel = true;
  bool m_mayPause = false;
  bool m_mayRetry = false;
  KernelLock m_stateLock;
  int32_t m_type = TASK_TYPE_PLAIN;
  int32_t m_levelBit = 1;
  int32_t m_stepsDone = 0;
  int32_t m_stepsTotal = 1;
  HTaskInfo* m_info = nullptr;
  bool m_independentChildren = true;
  bool m_retryWithParent = false;
};

// The topmost ancestor (the task itself for a root).
HTaskObject* GetRootTask(HTaskObject* task);

// The process-wide abort request: set when the worker is stopped without
// finishing its queue; every task that starts or checks it ends as Cancel.
bool IsTaskAbortAll();
void SetTaskAbortAll(bool requested);
