/*
 * Mails drive a stopwatch whose elapsed time is worked out from the clock at each tick, not
 * counted, so a late tick loses no time. Switch mails go through SetRunning, which starts or stops
 * the timer, then tells the engine, the view and the change listeners. The start and elapsed
 * fields are shared by the ticks, the read mail and the view.
 */
#include "zivudid/component/imaging/image/HContrastTimerCtrl.h"

#include <atomic>

#include "src/kernel/HInterrupt.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {
constexpr int64_t kMsPerDay = 86400000;
// Widened before multiplying, as 32 bits of milliseconds hold less than 25 days.
int64_t DateTimeMs(int32_t day, int32_t ms) { return static_cast<int64_t>(day) * kMsPerDay + ms; }
}  // namespace

void HContrastTimerAlarmee::OnTimer() { m_owner.OnTick(); }

HContrastTimerCtrl::HContrastTimerCtrl(HObject* parent) : HObject(parent, kObjectId) {}

bool HContrastTimerCtrl::IsFrozen() { return SendMail(IMAGING_SYSTEM_ID, MAIL_IMAGING_STOPPED, 0, 0) != 0; }

void HContrastTimerCtrl::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kSwitchMail:
      OnSwitch(record);
      return;
    case kSlowTickMail:
      // Kept for later starts too, since Start reads the period from here.
      m_periodMs = kSlowPeriodMs;
      // A running stopwatch takes the new period at once.
      if (m_running) m_alarmee.Start(static_cast<uint32_t>(m_periodMs) * 1000, false);
      return;
    case kRestartMail:
      // Unlike the switch, restart and stop mails leave m_running alone and publish nothing.
      Start();
      return;
    case kStopMail:
      Stop();
      return;
    case kReadMail:
      if (record.data == 0) return;
      if ((record.param & 0xFFFF) == 0) {
        auto* out = reinterpret_cast<HContrastTimerStart*>(record.data);
        *out = {m_startDate, m_startTime};
      } else if ((record.param & 0xFFFF) == 2) {
        *reinterpret_cast<int32_t*>(record.data) = m_elapsed;
      }
      return;
    case kLiveMail:
      if (record.data == 0) {
        SendMail(kViewId, kViewResetMail, 1, 0);
        TellEngine(0);
      }
      return;
    default:
      HObject::OnMail(record);
  }
}

void HContrastTimerCtrl::OnSwitch(HMessage& record) {
  const uint8_t op = record.param & 0xFF;
  if (op == ParaOp::kStepDown || op == ParaOp::kStepUpBy) {
    // The key turns it over only over a live picture.
    if (!IsFrozen()) SetRunning(m_running == 0);
  } else if (op == ParaOp::kSet) {
    SetRunning(record.data != 0);
  } else if (op == ParaOp::kQuery) {
    record.result = m_running;
  }
}

void HContrastTimerCtrl::SetRunning(bool on) {
  // Without this, switching on a running stopwatch would take a new start and lose its elapsed
  // time.
  if (on == (m_running != 0)) return;
  m_running = on ? 1 : 0;
  if (on) {
    // Comes before TellEngine because it zeroes m_elapsed, which goes into the engine's word.
    Start();
    if (!IsFrozen()) TellEngine(kEngineRunning | static_cast<uint32_t>(m_elapsed));
  } else {
    Stop();
    TellEngine(0);
  }
  SendMail(kViewId, kViewRunningMail, 0, m_running);
  PublishMail(kChangedMail, kChangeOp, m_running);
  HChangeCollector::Record(HIdentifiableVariant(GetObjectId(), kChangedMail, kChangeOp, m_running));
}

void HContrastTimerCtrl::TellEngine(uint32_t word) {
  // The engine's threads read the pair while frames arrive.
  HBcFePara& bc = HFeImgParam::GetInstance().m_Bc;
  // The time is stored before the flag, so a thread that sees the flag set and then reads the time
  // gets one at least as new.
  std::atomic_ref<int32_t>(bc.BContrastFrameTime).store(static_cast<int32_t>(word & ~kEngineRunning));
  std::atomic_ref<uint8_t>(bc.BContrastTimeOn).store((word & kEngineRunning) != 0 ? 1 : 0);
}

void HContrastTimerCtrl::TakeStart() {
  GetCurrentDateTimeRaw(m_startDate, m_startTime);
  m_elapsed = m_elapsedCopy = 0;
}

void HContrastTimerCtrl::Start() {
  m_alarmee.Start(static_cast<uint32_t>(m_periodMs) * 1000, false);
  TakeStart();
  SendStart();
  SendElapsed();
}

void HContrastTimerCtrl::Stop() {
  m_alarmee.Stop();
  m_startDate = m_startTime = 0;
  m_elapsed = m_elapsedCopy = 0;
}

void HContrastTimerCtrl::SendStart() {
  // A local: its address holds only during the SendMail call.
  HContrastTimerStart start{m_startDate, m_startTime};
  SendMail(kViewId, kViewTimeMail, 0, reinterpret_cast<intptr_t>(&start));
}

void HContrastTimerCtrl::SendElapsed() { SendMail(kViewId, kViewTimeMail, 2, m_elapsed); }

void HContrastTimerCtrl::OnTick() {
  int32_t day = 0, ms = 0;
  GetCurrentDateTimeRaw(day, ms);
  // Counting days keeps midnight harmless: from day 100 at 86399000 ms to day 101 at 500 ms is
  // 1500 ms.
  const int64_t elapsed = DateTimeMs(day, ms) - DateTimeMs(m_startDate, m_startTime);
  // A clock set back before the start shows no time rather than a negative one.
  m_elapsed = m_elapsedCopy = static_cast<int32_t>(elapsed < 0 ? 0 : elapsed > INT32_MAX ? INT32_MAX : elapsed);
  SendElapsed();
}
