/*
 * Owns the five thread objects and steers them by numbered messages sent to their mailboxes.
 * Scanning is switched on from the consumers towards the read thread and off from the read thread
 * onwards. The started flag gates the freeze and unfreeze calls, which do nothing before Start or
 * after Stop.
 */
#include "zivudid/component/ultrasys/src/algorithm/thread/HVirtualMachine.h"

#include <cstdio>

#include "zivudid/component/ultrasys/src/algorithm/HImgFactory.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/ultrasys/src/algorithm/thread/HImgThreads.h"

namespace {
// How long Stop waits for each thread after its quit message before it asks
// the thread to stop (a pass that is busy ends its step first).
constexpr int32_t kEndTicks = 300;

void Send(HImgThreadSlot slot, uint32_t message) { HRealImgTool::SendToThread(GetImgWindow(slot), message, 0, 0); }

template <typename T>
bool EndThread(std::unique_ptr<T>& thread) {
  // A thread that was never made counts as ended, so Stop can run again, as it does from the
  // destructor.
  if (!thread) return true;
  bool ended = thread->End(kEndTicks);
  if (!ended) std::fprintf(stderr, "HVirtualMachine: %s did not end\n", thread->Name());
  thread.reset();
  return ended;
}
}  // namespace

HVirtualMachine& HVirtualMachine::GetInstance() {
  static HVirtualMachine vm;
  return vm;
}

HVirtualMachine::HVirtualMachine() = default;
HVirtualMachine::~HVirtualMachine() { Stop(); }

bool HVirtualMachine::Start() {
  if (m_started) return true;
  HImgFactoryCtrl::GetInstance().Install();
  m_proc = std::make_unique<HSImgApp>();
  m_timeLine = std::make_unique<HTImgApp>();
  m_read = std::make_unique<HImgReadApp>();
  m_save = std::make_unique<HImgSaveApp>();
  m_ecg = std::make_unique<HEcgReadApp>();
  // The chain stops at the first failure: if the read thread does not begin, Begin is not called
  // for save and ECG. Stop then drops all five objects and clears the flag, so Start can be tried
  // again.
  bool ok = m_proc->Begin() && m_timeLine->Begin() && m_read->Begin() && m_save->Begin() && m_ecg->Begin();
  m_started = true;
  if (!ok) {
    std::fprintf(stderr, "HVirtualMachine: an imaging thread did not start\n");
    Stop();
  }
  return ok;
}

bool HVirtualMachine::StartDisplayOnly() {
  HImgFactoryCtrl::GetInstance().Install();
  if (!m_proc) {
    m_proc = std::make_unique<HSImgApp>();
    if (!m_proc->Begin()) return false;
  }
  if (!m_timeLine) {
    m_timeLine = std::make_unique<HTImgApp>();
    if (!m_timeLine->Begin()) return false;
  }
  return true;
}

bool HVirtualMachine::Stop() {
  m_started = false;
  bool ok = EndThread(m_read);
  // EndThread stands left of && so that it runs even when an earlier thread failed to end.
  ok = EndThread(m_proc) && ok;
  ok = EndThread(m_timeLine) && ok;
  ok = EndThread(m_save) && ok;
  ok = EndThread(m_ecg) && ok;
  g_bImagingRunning = false;
  return ok;
}

void HVirtualMachine::Unfreeze() {
  if (!m_started) return;
  Send(IMG_WINDOW_2D, IMG_MSG_UNFREEZE);
  // In live volume mode the time-line thread is frozen while the others are woken.
  Send(IMG_WINDOW_TIMELINE, g_bModeLiveVolume ? IMG_MSG_FREEZE : IMG_MSG_UNFREEZE);
  g_bImagingRunning = true;
  // Woken after the 2-D and time-line threads and after the running flag is set, so both are
  // already told before reading starts.
  Send(IMG_WINDOW_READ, IMG_MSG_UNFREEZE);
  // The save thread ignores it: the send only waits until its queue is empty.
  Send(IMG_WINDOW_SAVE, IMG_MSG_UNFREEZE);
  if (g_bModeEcg) Send(IMG_WINDOW_ECG, IMG_MSG_UNFREEZE);
}

void HVirtualMachine::Freeze() {
  if (!m_started) return;
  Send(IMG_WINDOW_READ, IMG_MSG_FREEZE);
  Send(IMG_WINDOW_2D, IMG_MSG_FREEZE);
  Send(IMG_WINDOW_TIMELINE, IMG_MSG_FREEZE);
  if (g_bModeEcg) Send(IMG_WINDOW_ECG, IMG_MSG_FREEZE);
  g_bImagingRunning = false;
}

// Messages the read thread alone; the display threads and g_bImagingRunning keep their state.
void HVirtualMachine::UnfreezeRead() {
  if (m_started) Send(IMG_WINDOW_READ, IMG_MSG_UNFREEZE);
}

void HVirtualMachine::FreezeRead() {
  if (m_started) Send(IMG_WINDOW_READ, IMG_MSG_FREEZE);
}
