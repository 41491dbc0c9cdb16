#pragma once
// How a DICOM send tells the task screens about its task: a notifier made
// by the installed factory writes the states into the process's task
// status registry, and a handle pairs one with the task's number so that
// a send only says what happened.
#include <cstdint>
#include <memory>

class HDicomTaskNotifyerInterface {
 public:
  virtual ~HDicomTaskNotifyerInterface() = default;
  virtual void SetProgressValue(int32_t taskId, double value) = 0;
  virtual void SetProgress(int32_t taskId, int32_t done, int32_t total) = 0;
  virtual void SetCancelled(int32_t taskId) = 0;
  virtual bool RemoveTask(int32_t taskId) = 0;
  // False once the task was cancelled or is not reported.
  virtual bool IsActive(int32_t taskId) = 0;
  virtual void SetFlag(int32_t taskId, uint8_t flag) = 0;
  virtual void SetFinished(int32_t taskId) = 0;
  // text may be null: the failure then has an empty text.
  virtual void SetFailed(int32_t taskId, const char* text) = 0;
  virtual bool IsFailed(int32_t taskId) = 0;
};

// The background tasks' notifier: each call updates the registry's record
// of the task (a number the registry does not hold changes nothing).
class HDicomTaskBKNotifyer : public HDicomTaskNotifyerInterface {
 public:
  void SetProgressValue(int32_t taskId, double value) override;
  void SetProgress(int32_t taskId, int32_t done, int32_t total) override;
  void SetCancelled(int32_t taskId) override;
  bool RemoveTask(int32_t taskId) override;
  bool IsActive(int32_t taskId) override;
  void SetFlag(int32_t taskId, uint8_t flag) override;
  void SetFinished(int32_t taskId) override;
  void SetFailed(int32_t taskId, const char* text) override;
  bool IsFailed(int32_t taskId) override;
  uint8_t GetFlag() const { return m_flag; }

 private:
  void Update(int32_t taskId, int32_t state, int32_t done, int32_t total, const char* failure);
  uint8_t m_flag = 0;
};

// One task's notifier, made by the installed factory (the background one
// when none is installed, so that a send's end is never lost).
class HDicomTaskNotifyHandle {
 public:
  explicit HDicomTaskNotifyHandle(int32_t taskId);
  void SetProgressValue(double value) { m_notifyer->SetProgressValue(m_taskId, value); }
  void SetProgress(int32_t done, int32_t total) { m_notifyer->SetProgress(m_taskId, done, total); }
  void SetCancelled() { m_notifyer->SetCancelled(m_taskId); }
  bool IsActive() { return m_notifyer->IsActive(m_taskId); }
  void SetFlag(uint8_t flag) { m_notifyer->SetFlag(m_taskId, flag); }
  void SetFinished() { m_notifyer->SetFinished(m_taskId); }
  void SetFailed(const char* text) { m_notifyer->SetFailed(m_taskId, text); }
  bool IsFailed() { return m_notifyer->IsFailed(m_taskId); }
  int32_t GetTaskId() const { return m_taskId; }

 private:
  std::unique_ptr<HDicomTaskNotifyerInterface> m_notifyer;
  int32_t m_taskId;
};
