#pragma once
// Threads and events of the DICOM library over the platform layer. Threads
// are never killed: Terminate asks the thread to stop and waits for it.
#include "pal/HEvent.h"
#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"

class MyDcmThread : public IDcmThread {
 public:
  void* Create(StartRoutine routine, void* param, void* reserved, uint32_t stackSize, int32_t suspended) override;
  bool Suspend(void* thread) override;
  bool Resume(void* thread) override;
  bool SetPriority(void* thread, int32_t priority) override;
  bool Terminate(void* thread) override;
  // Waits for the thread to end and releases it.
  bool Close(void* thread) override;
};

class MyEvent : public IDcmEvent {
 public:
  ~MyEvent() override;
  bool Create(bool manualReset, bool initiallySignalled) override;
  bool Set() override;
  bool Reset() override;
  bool Wait(uint32_t milliseconds) override;
  bool Pulse() override;
  bool Close() override;

 private:
  HOperationSystem::HEvent* m_event = nullptr;
};
