#include "zivudid/application/HPowerSwitch.h"

#include <atomic>
#include <cstdio>

#include "src/kernel/HMail.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/commontool/HStopwatch.h"

namespace {
std::atomic<bool> g_shuttingDown{false};
}  // namespace

bool IsShuttingDown() { return g_shuttingDown.load(); }
void ResetShuttingDownForTests() { g_shuttingDown = false; }

void CloseMainWindowOrExit() {
  HMsgManager::QuitLoop();
  HMsgManager::WakeLoop();
}

HPowerSwitch::HPowerSwitch(HObject* parent) : HObject(parent, POWER_SWITCH_ID) {
  InstallInterrupt(POWER_INTERRUPT_LINE, 0, POWER_SWITCH_ID, POWER_MAIL_OFF, 0, 0);
  SubscribeMail(POWER_MAIL_SAVE_STATE, ANY_SENDER);
}

HPowerSwitch::~HPowerSwitch() {
  RemoveInterrupt(POWER_INTERRUPT_LINE);
  if (m_poll) m_poll->Stop();
  UnsubscribeMail(POWER_MAIL_SAVE_STATE, ANY_SENDER);
}

void HPowerSwitch::OnMail(HMessage& record) {
  switch (record.mailId) {
    case POWER_MAIL_OFF:
      Request();
      return;
    case POWER_MAIL_SAVE_STATE:
      // Power-save changes go to a supervisor program where there is one;
      // this host has none.
      return;
    default:
      HObject::OnMail(record);
  }
}

bool HPowerSwitch::AllReady() { return PublishMail(POWER_MAIL_OFF, m_kind, 0) == 0; }

void HPowerSwitch::Request() {
  // A second press, or one after the exit began, starts nothing new.
  if (IsShuttingDown() || m_pending) return;
  m_pending = true;
  if (!m_stopwatch) m_stopwatch = std::make_unique<HStopwatch>();
  m_stopwatch->Start();
  if (!m_poll) m_poll = std::make_unique<PollTimer>(this);
  if (AllReady())
    ShutDown();
  else
    m_poll->Start(POWER_POLL_US, false);
}

void HPowerSwitch::PollTimer::OnInterrupt() {
  if (!m_owner->AllReady()) return;
  Stop();
  m_owner->ShutDown();
}

void HPowerSwitch::ShutDown() {
  if (IsShuttingDown()) return;
  std::fflush(stdout);
  uint32_t seconds = 0, micro = 0;
  if (m_stopwatch) m_stopwatch->Elapsed(seconds, micro);
  if (m_stopwatch && seconds == 0 && micro < POWER_MIN_DELAY_US) {
    // The rest of the least delay passes on the timer list, not asleep.
    m_poll->Start(POWER_MIN_DELAY_US - micro, true);
    return;
  }
  g_shuttingDown = true;
  CloseMainWindowOrExit();
}
