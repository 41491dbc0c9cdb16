#pragma once
// The five imaging threads. Each is a platform task with a mailbox in place
// of a hidden window: imaging requests arrive as numbered messages and are
// handled on the thread between its steps, and a quit message ends its loop.
// Besides its mailbox each thread waits on its own wake-up objects.
#include <atomic>
#include <cstdint>
#include <memory>

#include "pal/HEvent.h"
#include "pal/HPALBase.h"
#include "pal/HSemaphore.h"
#include "pal/HTask.h"
#include "zivudid/component/ultrasys/src/algorithm/thread/HImgWindow.h"

class HImgPreProc;
class HImgPostProcS;
class HImgPostProcBc;
class HImgPostProcWv;
class HRealTImg;
class HImgFileSaver;

// --- the threads' wake-up objects (process-wide, made on first use) ---

// "SImgThreadSem": one count per frame put into cine memory (maximum 1).
HOperationSystem::HSemaphore& SImgThreadSem();
// Releases "SImgThreadSem" and counts the release.
void ReleaseSImgThreadSem();
int64_t SImgThreadSemReleases();
// The save thread's semaphore (maximum 1).
HOperationSystem::HSemaphore& ImgSaveSem();
void ReleaseImgSaveSem();
// The read thread's four manual-reset data events.
HOperationSystem::HEvent& ImgReadDataEvent(int32_t index);
// The time-line tick semaphore the image tool handed out (null without one).
HOperationSystem::HSemaphore* ImgTickSem();

// Carries out one save request on the save thread: of several requests
// queued before the thread got to them only the last acts, with the
// arguments written last (the counter of the shared record tells).
intptr_t HandleSaveRequest(HImgFileSaver& saver, uint32_t message, uintptr_t wparam, intptr_t lparam);

// --- the thread base ---

class HImgThreadApp : public HOperationSystem::HTask, public HOperationSystem::HMailboxHandler {
 public:
  HImgThreadApp(HImgThreadSlot slot, const char* name, uint32_t stackSize, int32_t priority);
  ~HImgThreadApp() override;
  // Starts the thread and returns once its mailbox and objects exist.
  bool Begin();
  // Posts the quit message and waits up to waitTicks for the thread to end;
  // then asks it to stop and waits again. False when it did not end.
  bool End(int32_t waitTicks);
  const char* Name() const { return m_name; }

  int32_t Run() override;
  intptr_t OnMailboxMessage(uint32_t id, uintptr_t wparam, intptr_t lparam) override;

 protected:
  virtual void InitInstance() = 0;
  virtual void Loop() = 0;
  virtual void ExitInstance() = 0;
  virtual intptr_t OnRequest(uint32_t message, uintptr_t wparam, intptr_t lparam) = 0;
  // Hands every waiting message to the thread; false once the quit message
  // (or a stop request) came.
  bool Pump();
  bool Quitting();
  // Waits for one of the objects or a message; the index of the object,
  // count for a message, -1 on time-out, -2 when the thread must end.
  int32_t WaitFor(HOperationSystem::HWaitable* const* objects, int32_t count, int32_t ticks);
  HImgWindow m_window = nullptr;

 private:
  HImgThreadSlot m_slot;
  const char* m_name;
  int32_t m_priority;
  HOperationSystem::HEvent m_ready;
  std::atomic<bool> m_quit{false};
};

// A thread whose work lives in one object made on the thread itself, which
// takes every request.
template <typename T>
class HImgThreadHolder : public HImgThreadApp {
 public:
  using HImgThreadApp::HImgThreadApp;

 protected:
  void InitInstance() override { m_thread = std::make_unique<T>(); }
  void ExitInstance() override { m_thread.reset(); }
  intptr_t OnRequest(uint32_t message, uintptr_t wparam, intptr_t lparam) override {
    return m_thread->OnRequest(message, wparam, lparam);
  }
  std::unique_ptr<T> m_thread;
};

// --- read thread ---

class HImgRawWorker;

class HImgReadThread {
 public:
  HImgReadThread();
  ~HImgReadThread();
  HImgPreProc* PreProc() const { return m_preProc; }
  intptr_t OnRequest(uint32_t message, uintptr_t wparam, intptr_t lparam);

 private:
  HImgPreProc* m_preProc = nullptr;
  std::unique_ptr<HImgRawWorker> m_raw;
};

class HImgReadApp : public HImgThreadHolder<HImgReadThread> {
 public:
  HImgReadApp();
  ~HImgReadApp() override;

 protected:
  void Loop() override;
};

// --- 2-D thread ---

class HSImgThread {
 public:
  // The wide-view stage's request to start a live sweep over.
  static constexpr uint32_t kRenewWideView = 1072;
  HSImgThread();
  ~HSImgThread();
  void DisplayStep();
  intptr_t OnRequest(uint32_t message, uintptr_t wparam, intptr_t lparam);
  void SelectPostProc(int32_t kind);
  // A live wide view starts a sweep: the B stage keeps its frames.
  void StartSweep();
  int32_t Kind() const { return m_kind; }
  bool DisplayOn() const { return m_displayOn; }
  int64_t Displayed() const { return m_displayed; }
  HImgPostProcWv* WideView() const { return m_wv.get(); }

 private:
  intptr_t OnCommand(uint32_t message);
  HImgPostProcS* m_current = nullptr;
  std::unique_ptr<HImgPostProcBc> m_bc;
  std::unique_ptr<HImgPostProcWv> m_wv;
  bool m_displayOn = false;
  int32_t m_kind = 13;
  int64_t m_displayed = 0;
};

class HSImgApp : public HImgThreadHolder<HSImgThread> {
 public:
  HSImgApp();
  ~HSImgApp() override;
  // Frames shown so far (any thread).
  int64_t Displayed() const { return m_displayed.load(); }
  // The thread's own part, to be looked at only while it stands (frozen).
  HSImgThread* Thread() const { return m_thread.get(); }

 protected:
  void InitInstance() override;
  void Loop() override;

 private:
  std::atomic<int64_t> m_displayed{0};
};

// --- time-line thread ---

class HTImgThread {
 public:
  HTImgThread();
  ~HTImgThread();
  void TickStep();
  bool AllReady();
  void Drain();
  bool StepOnce();
  intptr_t OnRequest(uint32_t message, uintptr_t wparam, intptr_t lparam);
  // Step passes for one tick at the divisor and the link type.
  static int32_t PassesPerTick(int32_t speedDiv, int32_t linkType);
  bool Live() const { return m_live; }

 private:
  intptr_t OnCommand(uint32_t message, intptr_t lparam);
  void StepPass();
  void RestartTimer();
  template <typename F>
  bool ForActive(F f);

  bool m_live = false;
  std::unique_ptr<HRealTImg> m_pw;
  std::unique_ptr<HRealTImg> m_cw;
  std::unique_ptr<HRealTImg> m_ecg;
  std::unique_ptr<HRealTImg> m_m;
  std::unique_ptr<HRealTImg> m_am;
};

class HTImgApp : public HImgThreadHolder<HTImgThread> {
 public:
  HTImgApp();
  ~HTImgApp() override;

 protected:
  void Loop() override;
};

// --- save thread ---

class HImgSaveApp : public HImgThreadApp {
 public:
  HImgSaveApp();
  ~HImgSaveApp() override;
  HImgFileSaver* Saver() const { return m_saver.get(); }

 protected:
  void InitInstance() override;
  void Loop() override;
  void ExitInstance() override;
  intptr_t OnRequest(uint32_t message, uintptr_t wparam, intptr_t lparam) override;

 private:
  std::unique_ptr<HImgFileSaver> m_saver;
};

// --- ECG thread ---

class HEcgReadApp : public HImgThreadApp {
 public:
  HEcgReadApp();
  ~HEcgReadApp() override;

 protected:
  void InitInstance() override {}
  void Loop() override;
  void ExitInstance() override {}
  intptr_t OnRequest(uint32_t message, uintptr_t wparam, intptr_t lparam) override;

 private:
  void PollStep();
  bool m_running = false;
  void* m_buffer = nullptr;
};
