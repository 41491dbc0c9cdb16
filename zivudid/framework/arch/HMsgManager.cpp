#include "zivudid/framework/arch/HMsgManager.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <shared_mutex>

#include "pal/HLog.h"
#include "src/kernel/HInputQueues.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/KernelGlue.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HFrameDevice.h"

namespace {

std::atomic<HMsgManager*> g_instance{nullptr};
std::atomic<int32_t> g_quit{0};
std::atomic<int32_t> g_modalDepth{0};
std::atomic<KernelMsgQueue*> g_appQueue{nullptr};
int32_t g_longIdle = 0;

constexpr int32_t kChildQueueCapacity = 32;
constexpr double kRepaintMs = 25.0;

}  // namespace

// Senders hold it shared while they put a record into the queue; replacing
// the queue takes it whole, so that once SetAppMsgQueue returns no worker
// is still inside the old queue and its owner may delete it.
std::shared_mutex& AppQueueLock() {
  static std::shared_mutex* lock = new std::shared_mutex;
  return *lock;
}

void SetAppMsgQueue(KernelMsgQueue* queue) {
  std::unique_lock<std::shared_mutex> g(AppQueueLock());
  g_appQueue = queue;
}
KernelMsgQueue* GetAppMsgQueue() { return g_appQueue; }

bool SendToAppThread(const HMessage& record) {
  {
    std::shared_lock<std::shared_mutex> g(AppQueueLock());
    KernelMsgQueue* q = g_appQueue;
    if (!q || KernelSendMsg(q, &record, sizeof record) != 0) return false;
  }
  HMsgManager::WakeLoop();
  return true;
}

bool PostToAppThread(int32_t mailId, uint16_t param, intptr_t data) {
  return SendToAppThread(HMessage(nullptr, MAIL_PUBLISH, mailId, param, data));
}

HMsgManager::HMsgManager(HObject* parent, int32_t id) : HObject(parent, id) {
  m_lastIdleTick = GetTickCount10ms();
  m_repaintStopwatch.Start();
  KernelStartLoopWaiter();
  g_instance = this;
  g_longIdle = 0;
  CreateChildMailQueue(kChildQueueCapacity);
  StartSystemStopwatch();
}

HMsgManager::~HMsgManager() {
  g_instance = nullptr;
  KernelEndLoopWaiter();
  m_screen = nullptr;
  m_uiSource = nullptr;
}

HMsgManager* HMsgManager::Instance() { return g_instance; }
bool HMsgManager::IsQuitting() { return g_quit.load() != 0; }
bool HMsgManager::InModalLoop() { return g_modalDepth.load() > 0; }
void HMsgManager::ResetQuitFlagForTests() { g_quit = 0; }

void HMsgManager::QuitLoop() {
  g_quit = 1;
  WakeLoop();
}

void HMsgManager::WakeLoop() { KernelWakeLoop(); }

void HMsgManager::ReleaseUiSources() {
  delete m_uiSource;
  m_uiSource = nullptr;
  delete m_screen;
  m_screen = nullptr;
}

void HMsgManager::OnMail(HMessage& record) {
  switch (record.mailId) {
    case LOOP_MAIL_MODAL_VALUE:
      if (record.param == 9) record.result = m_modalEnable;
      else if (record.param == 4) m_modalEnable = static_cast<int32_t>(record.data);
      return;
    case LOOP_MAIL_WAKE:
      WakeLoop();
      return;
    case LOOP_MAIL_RUN_MODAL:
      RunModal(reinterpret_cast<HInnerMsgLoopInfo*>(record.data));
      return;
    default:
      HObject::OnMail(record);
  }
}

void HMsgManager::OnBroadcast(HMessage& record) {
  if (record.mailId == LOOP_MAIL_CLOSE_DIALOGS) {
    HMessage b(nullptr, MAIL_BROADCAST, LOOP_MAIL_BROADCAST_5, 0, 0);
    DispatchMessage(b);
    AfterMail5Broadcast();
    return;
  }
  HObject::OnBroadcast(record);
}

bool HMsgManager::ServiceInterruptsAndTimers() {
  ServiceInterrupts();
  return ServiceTimers();
}

void HMsgManager::Run() {
  m_repaintStopwatch.Start();
  while (!IsQuitting()) RunPass();
}

bool HMsgManager::RunPass() {
  HMessage record;
  if (ServiceInterruptsAndTimers()) return false;
  GetMessage(record);
  DispatchMessage(record);
  return true;
}

void HMsgManager::DropRepeatedMails(int32_t mailId) {
  HMessage next;
  while (::PopMail(next)) {
    if (next.mailId != mailId) {
      KernelMailQueue().PushFront(next);
      return;
    }
  }
}

bool HMsgManager::PopMail(HMessage& record) {
  if (!::PopMail(record)) return false;
  // Floods of pointer moves and child-mail drains collapse to their first.
  if (record.mailId == INPUT_MAIL_MOVE || record.mailId == LOOP_MAIL_CHILD_DRAIN) DropRepeatedMails(record.mailId);
  return true;
}

bool HMsgManager::GetMessage(HMessage& record) {
  bool found = PopMail(record);
  // A UI record that translates into nothing is consumed; the search goes on.
  while (!found && m_uiSource && UiInputCount(1) > 0) found = m_uiSource->PopUiInput(record);
  if (!found) {
    KernelMsgQueue* q = g_appQueue;
    uint32_t length = 0;
    if (q && KernelReceiveMsg(q, &record, sizeof record, &length, 0) == 0) {
      record.receiver = MAIL_PUBLISH;
      found = true;
    }
  }
  if (!found && m_screen) {
    uint32_t s = 0, us = 0;
    m_repaintStopwatch.Elapsed(s, us);
    double ms = s * 1000.0 + us / 1000.0;
    if (ms >= kRepaintMs && !m_screen->IsInvalidRegionEmpty()) {
      m_repaintStopwatch.Stop();
      m_repaintStopwatch.Start();
      record = HMessage(nullptr, SCREEN_OBJECT_ID, SCREEN_MAIL_REPAINT_TICK, 0, 0);
      found = true;
    }
  }
  while (!found && m_uiSource && UiInputCount(2) > 0) found = m_uiSource->PopUiInput2(record);
  if (!found) MakeIdleMail(record);
  if (record.mailId != LOOP_MAIL_IDLE && record.mailId != LOOP_MAIL_IDLE_TICKS) m_idleCount = 0;
  return true;
}

void HMsgManager::DeliverQueuedPanelInputs() {
  HMessage record;
  while (m_uiSource && UiInputCount(2) > 0)
    if (m_uiSource->PopUiInput2(record)) DispatchMessage(record);
}

void HMsgManager::MakeIdleMail(HMessage& record) {
  uint32_t now = GetTickCount10ms();
  uint32_t d = now - m_lastIdleTick;
  if (d >= 2) {
    record = HMessage(nullptr, MAIL_PUBLISH, LOOP_MAIL_IDLE_TICKS, 0, static_cast<intptr_t>(d));
    ++m_idleCount;
    m_lastIdleTick = now;
  } else if (m_idleCount >= 15) {
    record = HMessage(nullptr, MAIL_PUBLISH, LOOP_MAIL_LONG_IDLE, 0, 0);
  } else {
    record = HMessage(nullptr, MAIL_PUBLISH, LOOP_MAIL_IDLE, 0, 0);
    ++m_idleCount;
  }
}

void HMsgManager::DispatchMessage(HMessage& record) {
  if (record.receiver == MAIL_BROADCAST) {
    OnBroadcast(record);
  } else if (record.receiver == MAIL_PUBLISH) {
    PublishMail(record.mailId, record.param, record.data);
  } else {
    SendMail(static_cast<int32_t>(record.receiver), record.mailId, record.param, record.data);
  }
  if (HFrameDevice* device = GetFrameDeviceRegistry().Get(0)) device->Flush();

  if (record.mailId == LOOP_MAIL_LONG_IDLE) {
    ++g_longIdle;
  } else if (record.mailId != LOOP_MAIL_IDLE && record.mailId != LOOP_MAIL_IDLE_TICKS) {
    g_longIdle = 0;
    return;
  }
  if (g_longIdle >= 2) {
    KernelWaitLoop(20);
    g_longIdle = 0;
  }
}

void HMsgManager::RunModal(HInnerMsgLoopInfo* info) {
  if (!info || info->IsFinished()) return;
  struct Depth {
    Depth() { ++g_modalDepth; }
    ~Depth() { --g_modalDepth; }
  } depth;
  for (;;) {
    if (IsQuitting()) {
      info->OnQuit();
      return;
    }
    HMessage record;
    ServiceInterrupts();
    if (!ServiceTimers()) {
      GetMessage(record);
      if (!info->PreDispatch(record)) DispatchMessage(record);
    }
    if (info->IsFinished()) return;
  }
}

// ------------------------------------------------------------------ machine

namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void HMachineBase::Init() {
  InitStandardPCSoftware();
  InitUltrasoundSoftware();
}

void HMachineBase::InitStandardPCSoftware() {
  int64_t start = NowMs();
  InitPCStep1();
  InitPCStep2();
  InitPCStep3();
  HLOG_DEBUG("HMachineBase::InitStandardPCSoftware = %d ms\n", static_cast<int>(NowMs() - start));
}

void HMachineBase::InitUltrasoundSoftware() {
  int64_t start = NowMs();
  InitUltrasoundStep1();
  InitUltrasoundStep2();
  InitUltrasoundStep3();
  InitUltrasoundStep4();
  InitUltrasoundStep5();
  HLOG_DEBUG("HMachineBase::InitUltrasoundSoftware = %d ms\n", static_cast<int>(NowMs() - start));
}

void HMachineBase::Reconfigure(int32_t flag) {
  ReconfigureStep1(flag);
  ReconfigureStep2(flag);
  ReconfigureStep3(flag);
  ReconfigureStep4(flag);
  ReconfigureStep5(flag);
}

void HMachineBase::Exit() {
  ExitUltrasoundSoftware();
  ExitStandardPCSoftware();
}

void HMachineBase::ExitUltrasoundSoftware() {
  ExitUltrasoundStep5();
  ExitUltrasoundStep4();
  ExitUltrasoundStep3();
  ExitUltrasoundStep2();
  ExitUltrasoundStep1();
}

void HMachineBase::ExitStandardPCSoftware() {
  ExitPCStep3();
  ExitPCStep2();
  ExitPCStep1();
}
