#include "zivudid/application/patient/HPatientTaskWorker.h"

#include <cstdint>

#include "src/kernel/KernelGlue.h"
#include "zivudid/framework/commontool/tasks/HTaskMng.h"

namespace {
// How long the exit waits for the worker to end, in ticks.
constexpr int32_t kStopTicks = 500;
}  // namespace

void StartPatientTaskWorker(HTaskMngStateNotify* listener) { GetTaskMng()->StartWorker(true, listener); }

void StopPatientTaskWorker() {
  HTaskMng* tasks = GetTaskMng();
  for (int32_t tick = 0; !tasks->StopWorker(false) && tick < kStopTicks; ++tick) KernelSleepTicks(1);
  // Asked to stop; the manager's end still waits for a worker that stays.
  if (!tasks->IsWorkerEnded()) tasks->KillWorker();
  DestroyTaskMng();
  // The stop asked the running job to abort; the next manager starts clean.
  SetTaskAbortAll(false);
}
