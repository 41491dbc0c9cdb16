#pragma once
// The status of the background DICOM tasks, kept for the whole process under
// their task numbers: the sending threads report progress, completion,
// failure and cancellation here; a poller takes what was added, changed and
// removed since it last asked; and one overall state of all tasks (nothing
// pending, something pending, nothing pending but a failure) is handed to a
// callback whenever it changes.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pal/HLock.h"
#include "zivudid/component/patient/HExamListSource.h"
#include "zivudid/framework/commontool/HDateTime.h"

// One task's status record.
struct HPAT_TASK_INFO {
  // Status values.
  enum Status : int32_t {
    kPending = 0,
    kRunning = 1,
    kDone = 2,
    kFailed = 3,
    kState6 = 6,
    kStopped = 7,
    kNotReported = 10,
  };
  int32_t taskNumber = 0;
  int32_t code = 10;
  std::string text;
  int32_t values[3] = {0, 0, 0};
  // When the task was registered.
  HDate date;
  HTime time;
  int32_t status = kNotReported;
  int32_t progress = 0, progressTotal = 0;
  int64_t progressBytes = 0;
  // Set by a failure report (empty when it gave no text); none otherwise.
  std::unique_ptr<std::string> failure;
  int32_t afterFailure = 1;
  std::vector<HExamData> exams;
  std::string text2;
  std::vector<std::string> files;

  HPAT_TASK_INFO() = default;
  HPAT_TASK_INFO(const HPAT_TASK_INFO& other) { *this = other; }
  HPAT_TASK_INFO& operator=(const HPAT_TASK_INFO& other);
  bool IsPending() const { return status == kPending || status == kRunning; }
};

class HPatTaskInfoRegistry {
 public:
  enum Overall : int32_t { kIdle = 0, kBusy = 1, kFailures = 2 };
  using StateCallback = std::function<void(int32_t)>;

  // Created on first use, by whichever thread asks first.
  static HPatTaskInfoRegistry& Instance();
  // Deletes the registry with every record; the next Instance makes a new one.
  static void Destroy();
  // The next task number of the process (the first is 1).
  static int32_t NewTaskNumber();

  // Takes the record under its task number, stamped with the current date
  // and time.
  void AddTask(std::unique_ptr<HPAT_TASK_INFO> record);
  // Copies a report's status, progress and failure into the record of its
  // number and recomputes the overall state; an unknown number changes
  // nothing.
  void UpdateTask(const HPAT_TASK_INFO& report);
  // out's code is 10 for an unknown number; known, the record without its
  // failure text, exams and files.
  void GetTask(int32_t number, HPAT_TASK_INFO& out);
  // Everything of a known task; false (out untouched) for an unknown one.
  bool GetTaskDetails(int32_t number, HPAT_TASK_INFO& out);
  bool IsTaskInState6(int32_t number);
  bool IsTaskPending(int32_t number);
  // Drops the tasks; with notify the poller hears of them and a state of
  // failures follows what failures remain.
  void RemoveTasks(const std::vector<int32_t>& numbers, bool notify);
  // Every task in number order; the change sets are emptied.
  void TakeAll(std::vector<HPAT_TASK_INFO>& out);
  void TakeAdded(std::vector<HPAT_TASK_INFO>& out);
  void TakeChanged(std::vector<HPAT_TASK_INFO>& out);
  void TakeRemoved(std::vector<int32_t>& out);
  void SetOverallState(int32_t state);
  int32_t GetOverallState();
  // Called with each new overall state, outside the registry's lock, so
  // that the callback may ask the registry again.
  void SetStateCallback(StateCallback callback);

 private:
  HPatTaskInfoRegistry() = default;
  // Under the lock: stores a new state and answers whether it changed.
  bool StoreStateLocked(int32_t state);
  // Hands the state as it is now to the callback when it differs from the
  // one handed last.
  void Announce();
  static HPAT_TASK_INFO Summary(const HPAT_TASK_INFO& record);

  HOperationSystem::HLock m_lock;
  std::map<int32_t, std::unique_ptr<HPAT_TASK_INFO>> m_tasks;
  std::set<int32_t> m_changed, m_removed, m_added;
  // Callers are serialised here so that the callback hears the states in
  // the order they were reached.
  HOperationSystem::HLock m_announceLock;
  StateCallback m_callback;
  int32_t m_state = kIdle;
  int32_t m_announced = kIdle;
};
