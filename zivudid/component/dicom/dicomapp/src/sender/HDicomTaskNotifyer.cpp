#include "zivudid/component/dicom/dicomapp/src/sender/HDicomTaskNotifyer.h"

#include <string>

#include "zivudid/component/dicom/dicomapp/src/sender/HDcmAppFactory.h"
#include "zivudid/component/patient/HPatTaskInfoRegistry.h"

void HDicomTaskBKNotifyer::Update(int32_t taskId, int32_t state, int32_t done, int32_t total, const char* failure) {
  HPAT_TASK_INFO report;
  report.taskNumber = taskId;
  report.status = state;
  report.progress = done;
  report.progressTotal = total;
  if (state == HPAT_TASK_INFO::kFailed) report.failure = std::make_unique<std::string>(failure ? failure : "");
  HPatTaskInfoRegistry::Instance().UpdateTask(report);
}

void HDicomTaskBKNotifyer::SetProgressValue(int32_t taskId, double value) {
  // The registry counts progress in hundredths.
  const double clamped = value < 0 ? 0 : value > 1 ? 1 : value;
  Update(taskId, HPAT_TASK_INFO::kRunning, static_cast<int32_t>(clamped * 100), 100, nullptr);
}

void HDicomTaskBKNotifyer::SetProgress(int32_t taskId, int32_t done, int32_t total) {
  Update(taskId, HPAT_TASK_INFO::kRunning, done, total, nullptr);
}

void HDicomTaskBKNotifyer::SetCancelled(int32_t taskId) { Update(taskId, HPAT_TASK_INFO::kStopped, 0, 100, nullptr); }

bool HDicomTaskBKNotifyer::RemoveTask(int32_t taskId) {
  HPAT_TASK_INFO known;
  if (!HPatTaskInfoRegistry::Instance().GetTaskDetails(taskId, known)) return false;
  HPatTaskInfoRegistry::Instance().RemoveTasks({taskId}, true);
  return true;
}

bool HDicomTaskBKNotifyer::IsActive(int32_t taskId) {
  HPAT_TASK_INFO task;
  HPatTaskInfoRegistry::Instance().GetTask(taskId, task);
  return task.status != HPAT_TASK_INFO::kNotReported && task.status != HPAT_TASK_INFO::kStopped;
}

// The registry keeps no flag of its own: the notifier holds it.
void HDicomTaskBKNotifyer::SetFlag(int32_t, uint8_t flag) { m_flag = flag; }

void HDicomTaskBKNotifyer::SetFinished(int32_t taskId) { Update(taskId, HPAT_TASK_INFO::kDone, 100, 100, nullptr); }

void HDicomTaskBKNotifyer::SetFailed(int32_t taskId, const char* text) {
  Update(taskId, HPAT_TASK_INFO::kFailed, 0, 100, text);
}

bool HDicomTaskBKNotifyer::IsFailed(int32_t taskId) {
  HPAT_TASK_INFO task;
  HPatTaskInfoRegistry::Instance().GetTask(taskId, task);
  return task.status == HPAT_TASK_INFO::kFailed;
}

HDicomTaskNotifyHandle::HDicomTaskNotifyHandle(int32_t taskId) : m_taskId(taskId) {
  const std::shared_ptr<const HDcmAppFactoryInterface> factory = GetDicomAppFactory();
  if (factory) m_notifyer.reset(factory->CreateTaskNotifyer());
  if (!m_notifyer) m_notifyer = std::make_unique<HDicomTaskBKNotifyer>();
}
