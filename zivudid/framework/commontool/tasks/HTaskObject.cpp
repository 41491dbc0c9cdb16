#include "zivudid/framework/commontool/tasks/HTaskObject.h"

#include "src/kernel/HInterrupt.h"
#include "zivudid/framework/commontool/tasks/HTaskMng.h"

namespace {

using Hold = KernelLockGuard;

struct AbortRequest {
  KernelLock lock;
  bool requested = false;
  AbortRequest() { lock.Create(); }
};

AbortRequest& Abort() {
  static AbortRequest abort;
  return abort;
}

constexpr int32_t kFinalStates = TASK_SUCCESS | TASK_FAILED | TASK_CANCEL;

bool IsFinal(int32_t state) { return (state & kFinalStates) != 0; }
const char* OrEmpty(const char* s) { return s ? s : ""; }

void ReportToManager(HTaskObject* task, int32_t state) { ReportTaskStateChanged(task, state); }

}  // namespace

// ---------------------------------------------------------------- HTaskInfo

HTaskInfo::HTaskInfo(HTaskObject* t)
    : task(t), type(t ? t->GetType() : TASK_TYPE_PLAIN), levelBit(t ? t->GetLevelBit() : 1) {}

HTaskInfo::HTaskInfo(HTaskObject* t, const HDateTime& created)
    : task(t), type(t ? t->GetType() : TASK_TYPE_PLAIN), creationTime(created),
      levelBit(t ? t->GetLevelBit() : 1) {}

// --------------------------------------------------------------- life cycle

HTaskObject::HTaskObject(HTaskObject* parent, HInfoHandlerStrategy* handler) : m_handler(handler), m_parent(parent) {
  m_childrenLock.Create();
  m_stateLock.Create();
  int32_t day = 0;
  int32_t ms = 0;
  GetCurrentDateTimeRaw(day, ms);
  m_creationTime = HDateTime{HDate(day), HTime(ms)};
  if (parent) {
    m_type = parent->m_type;
    m_levelBit = parent->m_levelBit * 2;
  }
}

HTaskObject::~HTaskObject() {
  {
    Hold c(m_childrenLock);
    for (HChildTaskObject& e : m_children) delete e.child;
    m_children.clear();
  }
  delete m_info;
  m_info = nullptr;
  m_handler = nullptr;
}

// --------------------------------------------------------------------- tree

void HTaskObject::AddChild(HTaskObject* child, int32_t count, double weight) {
  if (!child) return;
  HChildTaskObject e;
  e.child = child;
  e.weight = weight > 0.0 ? weight : (count > 0 ? 1.0 / count : 1.0);
  Hold c(m_childrenLock);
  {
    Hold s(child->m_stateLock);
    e.mayCancel = child->m_mayCancel;
    e.mayPause = child->m_mayPause;
    e.mayRetry = child->m_mayRetry;
  }
  m_children.push_back(e);
}

HTaskObject* HTaskObject::GetChild(int32_t index) {
  Hold c(m_childrenLock);
  if (index < 0 || static_cast<size_t>(index) >= m_children.size()) return nullptr;
  return m_children[static_cast<size_t>(index)].child;
}

int32_t HTaskObject::GetChildCount() {
  Hold c(m_childrenLock);
  return static_cast<int32_t>(m_children.size());
}

HChildTaskObject HTaskObject::GetChildEntry(int32_t index) {
  Hold c(m_childrenLock);
  if (index < 0 || static_cast<size_t>(index) >= m_children.size()) return {};
  return m_children[static_cast<size_t>(index)];
}

void HTaskObject::ShiftCreationTime(int32_t seconds) { m_creationTime = m_creationTime.AddSeconds(seconds); }

HTaskObject* GetRootTask(HTaskObject* task) {
  while (task && task->GetParent()) task = task->GetParent();
  return task;
}

// ------------------------------------------------------------------ queries

int32_t HTaskObject::GetState() {
  Hold s(m_stateLock);
  return m_state.load(std::memory_order_relaxed);
}

double HTaskObject::GetProgress() {
  Hold s(m_stateLock);
  return m_progress;
}

std::string HTaskObject::GetStatusText() {
  Hold s(m_stateLock);
  return m_statusText;
}

std::string HTaskObject::GetMessageText() {
  Hold s(m_stateLock);
  return m_messageText;
}

bool HTaskObject::CanCancel(bool lock) {
  if (lock) m_stateLock.Lock();
  bool ok = m_mayCancel && (m_state & (TASK_PAUSING | TASK_CANCELING | TASK_CANCEL)) == 0;
  if (lock) m_stateLock.Unlock();
  return ok;
}

bool HTaskObject::CanPause(bool lock) {
  if (lock) m_stateLock.Lock();
  bool ok = m_mayPause && m_state == TASK_ACTIVE;
  if (lock) m_stateLock.Unlock();
  return ok;
}

bool HTaskObject::CanRetry(bool lock) {
  if (lock) m_stateLock.Lock();
  bool ok = m_mayRetry && m_state == TASK_FAILED;
  if (lock) m_stateLock.Unlock();
  return ok;
}

HTaskInfo* HTaskObject::RefreshInfo() {
  Hold s(m_stateLock);
  if (!m_info) return nullptr;
  m_info->state = m_state;
  m_info->progress = m_progress;
  m_info->statusText = m_statusText;
  m_info->messageText = m_messageText;
  return m_info;
}

void HTaskObject::CollectTaskInfos(std::vector<HTaskInfo*>& list, int32_t levelMask) {
  if (m_levelBit & levelMask) {
    HTaskInfo* info = RefreshInfo();
    if (info && info->state != TASK_CANCEL) list.push_back(info);
  }
  Hold c(m_childrenLock);
  for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) it->child->CollectTaskInfos(list, levelMask);
}

void HTaskObject::SetStepsTotal(int32_t steps) {
  Hold s(m_stateLock);
  m_stepsTotal = steps;
}

int32_t HTaskObject::GetStepsDone() {
  Hold s(m_stateLock);
  return m_stepsDone;
}

void HTaskObject::SetTaskInfo(HTaskInfo* info) {
  Hold s(m_stateLock);
  if (info != m_info) delete m_info;
  m_info = info;
}

// ----------------------------------------------------------------- reports

int32_t HTaskObject::SetState(int32_t state, const char* message, double progress, const char* status,
                              bool respectRequests) {
  return StoreState(state, message, progress, status, respectRequests, true);
}

int32_t HTaskObject::SetStateQuiet(int32_t state, const char* message, double progress, const char* status,
                                   bool respectRequests) {
  return StoreState(state, message, progress, status, respectRequests, false);
}

int32_t HTaskObject::StoreState(int32_t state, const char* message, double progress, const char* status,
                                bool respectRequests, bool toParent) {
  double stored = 0.0;
  {
    Hold s(m_stateLock);
    const int32_t current = m_state.load(std::memory_order_relaxed);
    if (current == TASK_CANCEL) return state;
    // A pending pause or cancel is the answer the running task acts on.
    if (respectRequests && (current == TASK_PAUSING || current == TASK_CANCELING) && state != current)
      return current;
    if (current == TASK_FAILED || current == TASK_SUCCESS) return state;
    if (state == TASK_ACTIVE && progress < 0.0)
      ++m_stepsDone;
    else if (state == TASK_SUCCESS)
      m_stepsDone = m_stepsTotal;
    if (!(progress >= 0.0))
      progress = m_stepsTotal > 0 ? static_cast<double>(m_stepsDone) / m_stepsTotal : 0.0;
    m_state.store(state, std::memory_order_release);
    m_progress = progress;
    m_messageText = OrEmpty(message);
    m_statusText = OrEmpty(status);
    stored = progress;
  }
  ReportToManager(this, state);
  if (state == TASK_FAILED) {
    // Unfinished children fail with their parent.
    std::vector<HTaskObject*> failed;
    {
      Hold c(m_childrenLock);
      Hold s(m_stateLock);
      for (size_t i = 0; i < m_children.size(); ++i) {
        ForceChildLocked(i, TASK_FAILED, message, status);
        failed.push_back(m_children[i].child);
      }
    }
    for (HTaskObject* child : failed) ReportToManager(child, TASK_FAILED);
  }
  if (toParent && m_parent) m_parent->OnChildStateChanged(this, state, stored, message, status);
  return state;
}

void HTaskObject::OnChildStateChanged(HTaskObject* child, int32_t state, double progress, const char* message,
                                      const char* status) {
  std::vector<HTaskObject*> forced;
  int32_t newState = 0;
  double newProgress = 0.0;
  {
    Hold c(m_childrenLock);
    Hold s(m_stateLock);
    const int32_t index = FindEntryLocked(child);
    if (index < 0) return;
    const size_t i = static_cast<size_t>(index);
    HChildTaskObject& e = m_children[i];
    switch (state) {
      case TASK_PENDING:
        e.state = TASK_PENDING;
        e.progress = 0.0;
        m_progress = WeightedProgressLocked();
        m_state.store(TASK_PENDING, std::memory_order_release);
        m_statusText = OrEmpty(status);
        m_messageText.clear();
        break;
      case TASK_ACTIVE:
      case TASK_SUCCESS:
        e.state = state;
        if (progress > 0.0) e.progress = progress;
        m_progress = WeightedProgressLocked();
        m_statusText = OrEmpty(status);
        break;
      case TASK_FAILED:
      case TASK_PAUSED:
        ForceChildLocked(i, state, message, status);
        forced.push_back(child);
        if (!m_independentChildren) {
          for (size_t j = i + 1; j < m_children.size(); ++j) {
            ForceChildLocked(j, state, message, status);
            forced.push_back(m_children[j].child);
          }
        }
        m_messageText = OrEmpty(message);
        m_statusText = OrEmpty(status);
        break;
      case TASK_CANCEL:
        e.state = TASK_CANCEL;
        if (!m_independentChildren)
          for (size_t j = 0; j < m_children.size(); ++j) ForceChildLocked(j, TASK_CANCEL, nullptr, status);
        m_progress = WeightedProgressLocked();
        m_statusText = OrEmpty(status);
        break;
      default:
        break;
    }
    RecomputeStateLocked();
    newState = m_state.load(std::memory_order_relaxed);
    newProgress = m_progress;
  }
  if (m_parent) m_parent->OnChildStateChanged(this, newState, newProgress, message, status);
  for (HTaskObject* f : forced) ReportToManager(f, state);
  ReportToManager(this, state);
}

int32_t HTaskObject::FindEntryLocked(const HTaskObject* child) const {
  for (size_t i = 0; i < m_children.size(); ++i)
    if (m_children[i].child == child) return static_cast<int32_t>(i);
  return -1;
}

void HTaskObject::ForceChildLocked(size_t index, int32_t state, const char* message, const char* status) {
  HChildTaskObject& e = m_children[index];
  e.child->ForceState(state, message, status);
  e.state = e.child->PeekState();
}

// Cancelled children leave the sum; their weight is shared among the others
// in proportion, so that the progress stays within 0..1 of the work left.
double HTaskObject::WeightedProgressLocked() const {
  double sum = 0.0;
  double liveWeight = 0.0;
  bool anyCancelled = false;
  bool anyLive = false;
  for (const HChildTaskObject& e : m_children) {
    if (e.state == TASK_CANCEL) {
      anyCancelled = true;
      continue;
    }
    anyLive = true;
    sum += e.weight * e.progress;
    liveWeight += e.weight;
  }
  if (!anyCancelled) return sum;
  if (!anyLive || liveWeight <= 0.0) return m_progress;
  double p = sum / liveWeight;
  return p < 0.0 ? 0.0 : (p > 1.0 ? 1.0 : p);
}

void HTaskObject::RecomputeStateLocked() {
  if (m_children.empty()) return;
  int32_t all = 0;
  for (const HChildTaskObject& e : m_children) all |= e.state;
  int32_t next = m_state.load(std::memory_order_relaxed);
  if (all == TASK_CANCEL) {
    next = TASK_CANCEL;
  } else {
    all &= ~TASK_CANCEL;
    if (all & TASK_ACTIVE)
      next = TASK_ACTIVE;
    else if (all & TASK_PENDING)
      next = TASK_PENDING;
    else if (all & TASK_FAILED)
      next = TASK_FAILED;
    else if (all == TASK_SUCCESS)
      next = TASK_SUCCESS;
    else if (all & TASK_PAUSED)
      next = TASK_PAUSED;
  }
  m_state.store(next, std::memory_order_release);
}

void HTaskObject::ForceState(int32_t state, const char* message, const char* status) {
  Hold c(m_childrenLock);
  Hold s(m_stateLock);
  if (state != TASK_CANCEL && IsFinal(m_state.load(std::memory_order_relaxed))) return;
  m_state.store(state, std::memory_order_release);
  m_messageText = OrEmpty(message);
  m_statusText = OrEmpty(status);
  for (size_t i = 0; i < m_children.size(); ++i) ForceChildLocked(i, state, message, status);
}

// --------------------------------------------------------------------- run

void HTaskObject::Run() {
  if (IsTaskAbortAll()) {
    SetState(TASK_CANCEL, nullptr, -1.0, nullptr, false);
    return;
  }
  const int32_t state = GetState();
  if (state != TASK_PENDING && state != TASK_ACTIVE) return;
  if (Execute()) {
    // By index, so that children added while the tree runs run too.
    for (int32_t i = 0;; ++i) {
      HTaskObject* child = GetChild(i);
      if (!child) break;
      child->Run();
    }
  }
  OnChildrenDone();
}

bool HTaskObject::Execute() {
  bool changed = false;
  {
    Hold s(m_stateLock);
    const int32_t current = m_state.load(std::memory_order_relaxed);
    if (!IsFinal(current)) {
      changed = current != TASK_ACTIVE;
      m_state.store(TASK_ACTIVE, std::memory_order_release);
      m_progress = 0.0;
      m_messageText.clear();
      m_statusText.clear();
    }
  }
  if (!changed) return true;
  ReportToManager(this, TASK_ACTIVE);
  if (HTaskObject* parent = m_parent) {
    int32_t parentState = 0;
    double parentProgress = 0.0;
    {
      Hold c(parent->m_childrenLock);
      Hold s(parent->m_stateLock);
      int32_t index = parent->FindEntryLocked(this);
      if (index >= 0) parent->m_children[static_cast<size_t>(index)].state = TASK_ACTIVE;
      parent->m_progress = parent->WeightedProgressLocked();
      parent->RecomputeStateLocked();
      parentState = parent->m_state.load(std::memory_order_relaxed);
      parentProgress = parent->m_progress;
    }
    if (parent->m_parent) parent->m_parent->OnChildStateChanged(parent, parentState, parentProgress, nullptr, nullptr);
    ReportToManager(parent, TASK_ACTIVE);
  }
  return true;
}

// ---------------------------------------------------------------- requests

void HTaskObject::LockTree() {
  m_childrenLock.Lock();
  m_stateLock.Lock();
  for (HChildTaskObject& e : m_children) e.child->LockTree();
}

void HTaskObject::UnlockTree() {
  for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) it->child->UnlockTree();
  m_stateLock.Unlock();
  m_childrenLock.Unlock();
}

bool HTaskObject::RequestCancel() {
  if (!CanCancel(true)) return false;
  LockTree();
  bool applied = false;
  int32_t result = TASK_CANCELING;
  if (CanCancel(false)) {
    result = Cancel(true);
    applied = true;
  }
  UnlockTree();
  if (m_parent && result == TASK_CANCEL) m_parent->OnChildStateChanged(this, TASK_CANCEL, -1.0, nullptr, nullptr);
  return applied;
}

int32_t HTaskObject::Cancel(bool final) {
  if (m_independentChildren) {
    for (HChildTaskObject& e : m_children) e.state = e.child->Cancel(final);
  } else {
    // In a chain with work in progress only the running children stop; the
    // others are left for the running one's cancel to end.
    bool running = false;
    for (HChildTaskObject& e : m_children)
      if (e.child->m_state.load(std::memory_order_relaxed) & (TASK_ACTIVE | TASK_PAUSING | TASK_CANCELING))
        running = true;
    for (HChildTaskObject& e : m_children) e.state = e.child->Cancel(final && !running);
  }
  const int32_t current = m_state.load(std::memory_order_relaxed);
  int32_t next = current;
  if (current & (TASK_ACTIVE | TASK_PAUSING | TASK_CANCELING)) {
    next = TASK_CANCELING;
  } else if (final) {
    if (current != TASK_CANCEL) OnCancelled();
    next = TASK_CANCEL;
  }
  m_state.store(next, std::memory_order_release);
  ReportToManager(this, next);
  return next;
}

bool HTaskObject::RequestPause() {
  if (!CanPause(true)) return false;
  LockTree();
  bool applied = false;
  if (CanPause(false)) {
    Pause();
    applied = true;
  }
  UnlockTree();
  return applied;
}

int32_t HTaskObject::Pause() {
  for (HChildTaskObject& e : m_children) e.state = e.child->Pause();
  const int32_t current = m_state.load(std::memory_order_relaxed);
  // A running node stops at its next report; one that has not started is
  // paused at once, so that nothing of the job starts any more. Finished,
  // paused and stopping nodes keep their state.
  int32_t next = current;
  if (current == TASK_ACTIVE)
    next = TASK_PAUSING;
  else if (current == TASK_PENDING)
    next = TASK_PAUSED;
  if (next == current) return current;
  m_state.store(next, std::memory_order_release);
  ReportToManager(this, next);
  return next;
}

bool HTaskObject::RequestRetry() {
  if (!CanRetry(true)) return false;
  LockTree();
  bool applied = false;
  if (CanRetry(false)) {
    Reset();
    applied = true;
  }
  UnlockTree();
  if (applied && m_parent) {
    if (m_parent->m_retryWithParent)
      m_parent->RequestRetry();
    else
      m_parent->OnChildStateChanged(this, TASK_PENDING, -1.0, nullptr, nullptr);
  }
  return applied;
}

int32_t HTaskObject::Reset() {
  for (HChildTaskObject& e : m_children) {
    if (e.state == TASK_CANCEL) continue;
    e.state = e.child->Reset();
    e.progress = 0.0;
  }
  m_state.store(TASK_PENDING, std::memory_order_release);
  m_progress = 0.0;
  m_messageText.clear();
  m_statusText.clear();
  m_stepsDone = 0;
  ReportToManager(this, TASK_PENDING);
  return TASK_PENDING;
}

// -------------------------------------------------------- tree maintenance

void HTaskObject::SetPermissions(bool mayCancel, bool mayPause, bool mayRetry) {
  {
    Hold s(m_stateLock);
    m_mayCancel = mayCancel;
    m_mayPause = mayPause;
    m_mayRetry = mayRetry;
  }
  Hold c(m_childrenLock);
  for (HChildTaskObject& e : m_children) {
    e.mayCancel = mayCancel;
    e.mayPause = mayPause;
    e.mayRetry = mayRetry;
    e.child->SetPermissions(mayCancel, mayPause, mayRetry);
  }
}

void HTaskObject::SetPermissionsAndPropagate(bool mayCancel, bool mayPause, bool mayRetry) {
  SetPermissions(mayCancel, mayPause, mayRetry);
  HTaskObject* below = this;
  for (HTaskObject* ancestor = m_parent; ancestor; below = ancestor, ancestor = ancestor->m_parent) {
    Hold c(ancestor->m_childrenLock);
    Hold s(ancestor->m_stateLock);
    const int32_t index = ancestor->FindEntryLocked(below);
    if (index >= 0) {
      HChildTaskObject& e = ancestor->m_children[static_cast<size_t>(index)];
      Hold b(below->m_stateLock);
      e.mayCancel = below->m_mayCancel;
      e.mayPause = below->m_mayPause;
      e.mayRetry = below->m_mayRetry;
    }
    bool c1 = true, p1 = true, r1 = true;
    for (const HChildTaskObject& e : ancestor->m_children) {
      c1 = c1 && e.mayCancel;
      p1 = p1 && e.mayPause;
      r1 = r1 && e.mayRetry;
    }
    ancestor->m_mayCancel = c1;
    ancestor->m_mayPause = p1;
    ancestor->m_mayRetry = r1;
  }
}

bool HTaskObject::PruneCancelled(HTaskObject* task) {
  if (!task) return false;
  if (task->GetState() == TASK_CANCEL) {
    delete task;
    return true;
  }
  task->PruneCancelledChildren();
  return false;
}

void HTaskObject::PruneCancelledChildren() {
  Hold c(m_childrenLock);
  for (size_t i = 0; i < m_children.size();) {
    if (PruneCancelled(m_children[i].child))
      m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
}

void HTaskObject::ResyncFromRoot(HTaskObject* task) {
  if (HTaskObject* root = GetRootTask(task)) root->Resync();
}

void HTaskObject::Resync() {
  std::vector<PendingReport> reports;
  ResyncCollect(reports);
  // Reported once every lock is released.
  for (const PendingReport& r : reports) ReportToManager(r.task, r.state);
}

void HTaskObject::ResyncCollect(std::vector<PendingReport>& reports) {
  Hold c(m_childrenLock);
  Hold s(m_stateLock);
  // A leaf's own state and progress are what its parent takes over.
  if (m_children.empty()) return;
  for (HChildTaskObject& e : m_children) e.child->ResyncCollect(reports);
  double cancelledWeight = 0.0;
  size_t cancelledCount = 0;
  for (size_t i = 0; i < m_children.size(); ++i) {
    HChildTaskObject& e = m_children[i];
    HTaskObject* child = e.child;
    std::string childStatus, childMessage;
    {
      Hold cs(child->m_stateLock);
      e.state = child->m_state.load(std::memory_order_relaxed);
      e.progress = child->m_progress;
      childStatus = child->m_statusText;
      childMessage = child->m_messageText;
    }
    bool endWalk = false;
    switch (e.state) {
      case TASK_ACTIVE:
      case TASK_SUCCESS:
        m_statusText = childStatus;
        break;
      case TASK_FAILED:
      case TASK_PAUSED:
        m_statusText = childStatus;
        m_messageText = childMessage;
        if (!m_independentChildren) {
          for (size_t j = i + 1; j < m_children.size(); ++j)
            ForceChildLocked(j, e.state, childMessage.c_str(), childStatus.c_str());
          endWalk = true;
        }
        break;
      case TASK_CANCEL:
        m_statusText = childStatus;
        if (!m_independentChildren) {
          for (size_t j = 0; j < m_children.size(); ++j) ForceChildLocked(j, TASK_CANCEL, nullptr, childStatus.c_str());
          endWalk = true;
        } else {
          cancelledWeight += e.weight;
          ++cancelledCount;
        }
        break;
      default:
        break;
    }
    if (endWalk) break;
  }
  if (cancelledWeight > 0.0 && cancelledCount < m_children.size()) {
    const double share = cancelledWeight / static_cast<double>(m_children.size() - cancelledCount);
    for (HChildTaskObject& e : m_children)
      if (e.state != TASK_CANCEL) e.weight += share;
  }
  m_progress = WeightedProgressLocked();
  RecomputeStateLocked();
  reports.push_back({this, m_state.load(std::memory_order_relaxed)});
}

// ------------------------------------------------------------ abort request

bool IsTaskAbortAll() {
  AbortRequest& a = Abort();
  Hold h(a.lock);
  return a.requested;
}

void SetTaskAbortAll(bool requested) {
  AbortRequest& a = Abort();
  Hold h(a.lock);
  a.requested = requested;
}
