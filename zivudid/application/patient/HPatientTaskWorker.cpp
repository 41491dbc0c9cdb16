#include "zivudid/application/patient/HPatientTaskWorker.h"

#include <cstdint>

#include "zivudid/framework/commontool/tasks/HTaskMng.h"

namespace {
// How long the exit waits for the worker to end by itself, and after the
// forced stop, in ticks.
constexpr int32_t kStopTicks = 500;
constexpr int32_t kKillTicks = 300;
}  // namespace

void StartPatientTaskWorker(HTaskMngStateNotify* listener) { GetTaskMng()->StartWorker(true, listener); }

void StopPatientTaskWorker() { ShutDownTaskMng(kStopTicks, kKillTicks); }
