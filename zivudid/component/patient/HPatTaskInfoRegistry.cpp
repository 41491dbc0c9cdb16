#include "zivudid/component/patient/HPatTaskInfoRegistry.h"

#include <atomic>
#include <mutex>

#include "src/kernel/HInterrupt.h"

namespace {
HPatTaskInfoRegistry* g_registry = nullptr;
// Senders on several threads may be the first to ask.
std::mutex g_instanceLock;
std::atomic<int32_t> g_lastNumber{0};

using Hold = HOperationSystem::HLockGuard;
}  // namespace

HPAT_TASK_INFO& HPAT_TASK_INFO::operator=(const HPAT_TASK_INFO& other) {
  if (this == &other) return *this;
  taskNumber = other.taskNumber;
  code = other.code;
  text = other.text;
  for (int i = 0; i < 3; ++i) values[i] = other.values[i];
  date = other.date;
  time = other.time;
  status = other.status;
  progress = other.progress;
  progressTotal = other.progressTotal;
  progressBytes = other.progressBytes;
  failure = other.failure ? std::make_unique<std::string>(*other.failure) : nullptr;
  afterFailure = other.afterFailure;
  exams = other.exams;
  text2 = other.text2;
  files = other.files;
  return *this;
}

HPatTaskInfoRegistry& HPatTaskInfoRegistry::Instance() {
  std::lock_guard<std::mutex> hold(g_instanceLock);
  if (!g_registry) g_registry = new HPatTaskInfoRegistry;
  return *g_registry;
}

void HPatTaskInfoRegistry::Destroy() {
  std::lock_guard<std::mutex> hold(g_instanceLock);
  delete g_registry;
  g_registry = nullptr;
}

int32_t HPatTaskInfoRegistry::NewTaskNumber() { return ++g_lastNumber; }

HPAT_TASK_INFO HPatTaskInfoRegistry::Summary(const HPAT_TASK_INFO& record) {
  HPAT_TASK_INFO copy;
  copy.taskNumber = record.taskNumber;
  copy.code = record.code;
  copy.text = record.text;
  for (int i = 0; i < 3; ++i) copy.values[i] = record.values[i];
  copy.date = record.date;
  copy.time = record.time;
  copy.status = record.status;
  copy.progress = record.progress;
  copy.progressTotal = record.progressTotal;
  copy.progressBytes = record.progressBytes;
  copy.afterFailure = record.afterFailure;
  return copy;
}

void HPatTaskInfoRegistry::AddTask(std::unique_ptr<HPAT_TASK_INFO> record) {
  if (!record) return;
  const HDateTime now = CurrentDateTime();
  record->date = now.date;
  record->time = now.time;
  Hold hold(m_lock);
  const int32_t number = record->taskNumber;
  m_changed.erase(number);
  m_tasks[number] = std::move(record);
  m_added.insert(number);
}

bool HPatTaskInfoRegistry::StoreStateLocked(int32_t state) {
  if (state == m_state) return false;
  m_state = state;
  return true;
}

void HPatTaskInfoRegistry::UpdateTask(const HPAT_TASK_INFO& report) {
  bool changed = false;
  {
    Hold hold(m_lock);
    auto it = m_tasks.find(report.taskNumber);
    if (it == m_tasks.end()) return;
    HPAT_TASK_INFO& record = *it->second;
    record.status = report.status;
    record.progress = report.progress;
    record.progressTotal = report.progressTotal;
    record.progressBytes = report.progressBytes;
    record.failure = report.failure ? std::make_unique<std::string>(*report.failure) : nullptr;
    record.afterFailure = report.afterFailure;
    m_changed.insert(report.taskNumber);
    int32_t state = kBusy;
    if (report.status == HPAT_TASK_INFO::kDone || report.status == HPAT_TASK_INFO::kStopped ||
        report.status == HPAT_TASK_INFO::kFailed) {
      // A failure is one whatever else ended; a task still pending makes
      // the whole busy.
      state = report.status == HPAT_TASK_INFO::kFailed ? kFailures : kIdle;
      for (const auto& [number, task] : m_tasks) {
        if (task->IsPending()) {
          state = kBusy;
          break;
        }
        if (task->status == HPAT_TASK_INFO::kFailed) state = kFailures;
      }
    }
    changed = StoreStateLocked(state);
  }
  if (changed) Announce();
}

void HPatTaskInfoRegistry::GetTask(int32_t number, HPAT_TASK_INFO& out) {
  out.code = 10;
  Hold hold(m_lock);
  auto it = m_tasks.find(number);
  if (it == m_tasks.end()) return;
  const HPAT_TASK_INFO summary = Summary(*it->second);
  out.taskNumber = summary.taskNumber;
  out.code = summary.code;
  out.text = summary.text;
  for (int i = 0; i < 3; ++i) out.values[i] = summary.values[i];
  out.date = summary.date;
  out.time = summary.time;
  out.status = summary.status;
  out.progress = summary.progress;
  out.progressTotal = summary.progressTotal;
  out.progressBytes = summary.progressBytes;
  out.afterFailure = summary.afterFailure;
}

bool HPatTaskInfoRegistry::GetTaskDetails(int32_t number, HPAT_TASK_INFO& out) {
  Hold hold(m_lock);
  auto it = m_tasks.find(number);
  if (it == m_tasks.end()) return false;
  out = *it->second;
  return true;
}

bool HPatTaskInfoRegistry::IsTaskInState6(int32_t number) {
  Hold hold(m_lock);
  auto it = m_tasks.find(number);
  return it != m_tasks.end() && it->second->status == HPAT_TASK_INFO::kState6;
}

bool HPatTaskInfoRegistry::IsTaskPending(int32_t number) {
  Hold hold(m_lock);
  auto it = m_tasks.find(number);
  return it != m_tasks.end() && it->second->status == HPAT_TASK_INFO::kPending;
}

void HPatTaskInfoRegistry::RemoveTasks(const std::vector<int32_t>& numbers, bool notify) {
  bool changed = false;
  std::vector<std::unique_ptr<HPAT_TASK_INFO>> gone;
  {
    Hold hold(m_lock);
    for (int32_t number : numbers) {
      auto it = m_tasks.find(number);
      if (it == m_tasks.end()) continue;
      gone.push_back(std::move(it->second));
      m_changed.erase(number);
      m_added.erase(number);
      m_tasks.erase(it);
      if (!notify) continue;
      m_removed.insert(number);
      if (m_state != kFailures) continue;
      int32_t state = kIdle;
      for (const auto& [n, task] : m_tasks)
        if (task->status == HPAT_TASK_INFO::kFailed) state = kFailures;
      changed = StoreStateLocked(state) || changed;
    }
  }
  if (changed) Announce();
}

void HPatTaskInfoRegistry::TakeAll(std::vector<HPAT_TASK_INFO>& out) {
  out.clear();
  Hold hold(m_lock);
  for (const auto& [number, task] : m_tasks) out.push_back(Summary(*task));
  m_changed.clear();
  m_removed.clear();
  m_added.clear();
}

void HPatTaskInfoRegistry::TakeAdded(std::vector<HPAT_TASK_INFO>& out) {
  out.clear();
  Hold hold(m_lock);
  for (int32_t number : m_added) out.push_back(Summary(*m_tasks.at(number)));
  m_added.clear();
}

void HPatTaskInfoRegistry::TakeChanged(std::vector<HPAT_TASK_INFO>& out) {
  out.clear();
  Hold hold(m_lock);
  for (int32_t number : m_changed) {
    const HPAT_TASK_INFO& task = *m_tasks.at(number);
    HPAT_TASK_INFO copy;
    copy.taskNumber = number;
    copy.status = task.status;
    copy.progress = task.progress;
    copy.progressTotal = task.progressTotal;
    copy.progressBytes = task.progressBytes;
    if (task.failure) copy.failure = std::make_unique<std::string>(*task.failure);
    copy.afterFailure = task.afterFailure;
    out.push_back(std::move(copy));
  }
  m_changed.clear();
}

void HPatTaskInfoRegistry::TakeRemoved(std::vector<int32_t>& out) {
  Hold hold(m_lock);
  out.assign(m_removed.begin(), m_removed.end());
  m_removed.clear();
}

void HPatTaskInfoRegistry::SetOverallState(int32_t state) {
  bool changed = false;
  {
    Hold hold(m_lock);
    changed = StoreStateLocked(state);
  }
  if (changed) Announce();
}

int32_t HPatTaskInfoRegistry::GetOverallState() {
  Hold hold(m_lock);
  return m_state;
}

void HPatTaskInfoRegistry::SetStateCallback(StateCallback callback) {
  Hold order(m_announceLock);
  m_callback = std::move(callback);
  Hold hold(m_lock);
  m_announced = m_state;
}

void HPatTaskInfoRegistry::Announce() {
  // The state is read again here: two threads that changed it one after the
  // other leave the callback with the last one, whichever comes first.
  Hold order(m_announceLock);
  int32_t state;
  {
    Hold hold(m_lock);
    state = m_state;
  }
  if (state == m_announced) return;
  m_announced = state;
  if (m_callback) m_callback(state);
}
