#include "zivudid/peripheral/OpticalDiscFunc/HDiscPresencePoller.h"

#include "pal/HPALFactory.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/peripheral/OpticalDiscFunc/HDiscStatusMng.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

namespace {

// The control records of the poller's queue.
struct PollerRecord {
  int32_t code;
  int32_t unused[5];
};
static_assert(sizeof(PollerRecord) == 24, "the queue holds 16 records of 24 bytes");

constexpr int32_t kStop = 1, kPause = 2, kResume = 3;
constexpr int32_t kSecondTicks = 100;
constexpr uint32_t kStackSize = 64 * 1024;
constexpr int32_t kBurning = 61;

char FirstOpticalLetter() {
  for (char c = 'A'; c <= 'Z'; ++c)
    if (HDrvSymbol::Instance().GetDriveKind(c) == DRIVE_RECORDER) return c;
  return 0;
}

}  // namespace

DiscPresencePoller& DiscPresencePoller::Instance() {
  static DiscPresencePoller* poller = new DiscPresencePoller();
  return *poller;
}

void DiscPresencePoller::SetPostHook(PostHook hook) { m_post = hook; }

void DiscPresencePoller::Init() {
  {
    std::lock_guard<std::mutex> g(m_controlLock);
    m_state = m_thread ? m_state : STOPPED;
  }
  std::lock_guard<std::mutex> g(m_checkLock);
  const char letter = FirstOpticalLetter();
  m_lastSeen = letter && HDiscStatusMng::GetInstance().IsMediumReady(letter);
}

bool DiscPresencePoller::Start() {
  std::lock_guard<std::mutex> g(m_controlLock);
  if (m_state != STOPPED) return false;
  if (!m_queue) m_queue = KernelCreateMsgQueue(m_queueBuffer, sizeof m_queueBuffer, sizeof(PollerRecord));
  if (!m_queue) return false;
  m_thread = KernelCreateThreadWithPriority(&DiscPresencePoller::Run, this, kStackSize, 0);
  if (!m_thread) return false;
  m_state = POLLING;
  if (!FirstOpticalLetter()) {
    Send(kPause);
    m_state = PAUSED;
  }
  return true;
}

void DiscPresencePoller::Stop() {
  KernelObject* thread = nullptr;
  {
    std::lock_guard<std::mutex> g(m_controlLock);
    if (m_state == STOPPED) return;
    Send(kStop);
    thread = m_thread;
    m_thread = nullptr;
    m_state = STOPPED;
  }
  // Outside the lock: a check in progress may still take it.
  if (thread) {
    KernelWaitForever(thread);
    KernelCloseHandle(thread);
  }
  std::lock_guard<std::mutex> g(m_controlLock);
  if (m_queue && m_state == STOPPED) {
    KernelDeleteMsgQueue(m_queue);
    m_queue = nullptr;
  }
}

void DiscPresencePoller::Pause() {
  std::lock_guard<std::mutex> g(m_controlLock);
  if (m_busy || m_state != POLLING) return;
  Send(kPause);
  m_state = PAUSED;
}

void DiscPresencePoller::Resume() {
  std::lock_guard<std::mutex> g(m_controlLock);
  if (m_busy || m_state != PAUSED) return;
  Send(kResume);
  m_state = POLLING;
}

void DiscPresencePoller::SetBusy(bool busy) {
  std::lock_guard<std::mutex> g(m_controlLock);
  m_busy = busy;
}

DiscPresencePoller::State DiscPresencePoller::GetState() {
  std::lock_guard<std::mutex> g(m_controlLock);
  return m_state;
}

void DiscPresencePoller::Send(int32_t code) {
  // A full queue loses the record; the state changes all the same.
  PollerRecord r{code, {}};
  if (m_queue) KernelSendMsg(m_queue, &r, sizeof r);
}

void DiscPresencePoller::Check() {
  std::lock_guard<std::mutex> g(m_checkLock);
  const char letter = FirstOpticalLetter();
  if (!letter) {
    m_lastSeen = false;
    return;
  }
  HDiscStatusMng& status = HDiscStatusMng::GetInstance();
  bool present = status.IsMediumReady(letter);
  // A drive the burn job holds answers "busy": its disc is there.
  if (!present && status.GetError() == kBurning) present = true;
  status.StoreDiscPresent(present);
  if (present != m_lastSeen) {
    if (PostHook post = m_post) post(present ? 1 : 0, static_cast<intptr_t>(1) << (letter - 'A'));
  }
  m_lastSeen = present;
}

void DiscPresencePoller::Run(void* self) {
  HOperationSystem::NameCurrentThread("DiscPresence");
  auto* poller = static_cast<DiscPresencePoller*>(self);
  int32_t timeout = kSecondTicks;
  for (;;) {
    PollerRecord r{};
    uint32_t length = 0;
    if (KernelReceiveMsg(poller->m_queue, &r, sizeof r, &length, timeout) == 0) {
      if (r.code == kStop) return;
      if (r.code == kPause) timeout = -1;
      if (r.code == kResume) timeout = kSecondTicks;
      continue;
    }
    if (KernelThreadStopRequested()) return;
    poller->Check();
  }
}
