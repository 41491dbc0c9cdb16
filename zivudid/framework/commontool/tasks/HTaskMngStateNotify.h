#pragma once
// The state of a background worker, handed to the application thread as a
// task message whenever it changes.
#include <atomic>
#include <cstdint>

#include "zivudid/framework/arch/HTaskMsgManager.h"

// The worker's activity, shown on the application thread.
class HTaskMngStateNotify : public HTaskMessage {
 public:
  enum WorkerState : int32_t { WORKER_IDLE = 0, WORKER_WORKING = 1, WORKER_IDLE_WITH_FAILURES = 2 };
  // The show operation; the application's subclass displays the state.
  void Execute() override {}
  int32_t GetWorkerState() const { return m_workerState.load(std::memory_order_acquire); }
  void SetWorkerState(int32_t state) { m_workerState.store(state, std::memory_order_release); }

 private:
  std::atomic<int32_t> m_workerState{WORKER_IDLE};
};
