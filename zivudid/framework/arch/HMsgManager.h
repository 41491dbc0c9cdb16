#pragma once
// The application thread's loop. Each pass services the interrupt lines and
// the timer list, then takes exactly one record from the first source that
// has one and delivers it; the same loop runs nested for modal dialogs.
#include <atomic>
#include <cstdint>

#include "src/kernel/HLoopMails.h"
#include "src/kernel/HObject.h"
#include "zivudid/framework/commontool/HStopwatch.h"

class HAbstractScreen;
class HUiCenterBase;
struct KernelMsgQueue;
struct LoopWaiter;


// One nested modal loop.
class HInnerMsgLoopInfo {
 public:
  virtual ~HInnerMsgLoopInfo() = default;
  virtual bool IsFinished() = 0;
  virtual void OnQuit() = 0;
  // True when it consumed the record, which is then not delivered.
  virtual bool PreDispatch(HMessage& record) = 0;
};

class HMsgManager : public HObject {
 public:
  HMsgManager(HObject* parent, int32_t id);
  ~HMsgManager() override;

  void OnBroadcast(HMessage& record) override;
  void OnMail(HMessage& record) override;

  virtual void Init() = 0;
  virtual void AfterMail5Broadcast() = 0;
  virtual void CreateScreen() = 0;
  virtual void ReleaseUiSources();

  void Run();
  // One pass of Run; false when a due timer took the pass.
  bool RunPass();
  bool GetMessage(HMessage& record);
  void DispatchMessage(HMessage& record);
  // Delivers now the keys and characters the panel has queued so far: a
  // pointer button, which acts at once, must not overtake them.
  void DeliverQueuedPanelInputs();
  bool ServiceInterruptsAndTimers();
  bool PopMail(HMessage& record);
  void MakeIdleMail(HMessage& record);
  void RunModal(HInnerMsgLoopInfo* info);

  void SetScreen(HAbstractScreen* screen) { m_screen = screen; }
  HAbstractScreen* GetScreen() const { return m_screen; }
  void SetUiInputSource(HUiCenterBase* source) { m_uiSource = source; }
  HUiCenterBase* GetUiInputSource() const { return m_uiSource; }
  int32_t GetModalEnable() const { return m_modalEnable; }
  void SetModalEnable(int32_t value) { m_modalEnable = value; }

  // Any thread.
  static void QuitLoop();
  static void WakeLoop();
  static bool IsQuitting();
  // Whether the application thread waits in a modal loop (a box).
  static bool InModalLoop();
  static HMsgManager* Instance();
  // Back to a running program (tests only: the flag is set once per run).
  static void ResetQuitFlagForTests();

 protected:
  HAbstractScreen* m_screen = nullptr;
  HUiCenterBase* m_uiSource = nullptr;

 private:
  void DropRepeatedMails(int32_t mailId);

  int32_t m_modalEnable = 0;
  uint32_t m_lastIdleTick = 0;
  int32_t m_idleCount = 0;
  HStopwatch m_repaintStopwatch;
};

// The application thread's queue for records from worker threads; each such
// record is published by its mail id. Setting it (to none at exit) waits
// for the senders inside the old one, which may then be deleted.
void SetAppMsgQueue(KernelMsgQueue* queue);
// For the application thread's own reads only: a worker sends with the two
// below, never through this pointer.
KernelMsgQueue* GetAppMsgQueue();
// From a worker thread: false when the queue is missing or full.
bool SendToAppThread(const HMessage& record);
bool PostToAppThread(int32_t mailId, uint16_t param, intptr_t data);

// The abstract machine whose phases the application's Init and
// ReleaseUiSources run.
class HMachineBase : public HObject {
 public:
  HMachineBase(HObject* parent, int32_t id) : HObject(parent, id) {}

  virtual void InitPCStep1() = 0;
  virtual void InitPCStep2() = 0;
  virtual void InitPCStep3() = 0;
  virtual void InitUltrasoundStep1() = 0;
  virtual void InitUltrasoundStep2() = 0;
  virtual void InitUltrasoundStep3() = 0;
  virtual void InitUltrasoundStep4() = 0;
  virtual void InitUltrasoundStep5() = 0;
  virtual void ReconfigureStep1(int32_t flag) = 0;
  virtual void ReconfigureStep2(int32_t flag) = 0;
  virtual void ReconfigureStep3(int32_t flag) = 0;
  virtual void ReconfigureStep4(int32_t flag) = 0;
  virtual void ReconfigureStep5(int32_t flag) = 0;
  virtual void ExitPCStep1() = 0;
  virtual void ExitPCStep2() = 0;
  virtual void ExitPCStep3() = 0;
  virtual void ExitUltrasoundStep1() = 0;
  virtual void ExitUltrasoundStep2() = 0;
  virtual void ExitUltrasoundStep3() = 0;
  virtual void ExitUltrasoundStep4() = 0;
  virtual void ExitUltrasoundStep5() = 0;

  void Init();
  void InitStandardPCSoftware();
  void InitUltrasoundSoftware();
  void Reconfigure(int32_t flag);
  void Exit();
  void ExitUltrasoundSoftware();
  void ExitStandardPCSoftware();
};
