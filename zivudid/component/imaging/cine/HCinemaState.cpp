/*
 * Turns mails into movement through a frozen cine. The current state's OnMail takes what is
 * special to it and hands the rest to OnPlayMail or OnCommonMail. A change of mode builds a new
 * state object through m_ctrl.ChangeState, so anything that must outlive it sits in the player, in
 * m_ctrl or in the resume number given to Off and Suspend. The play states take trackball and knob
 * on entry and give way to Suspend when PlayEnterCheck refuses; their Exit undoes the entry only
 * if m_entered was set. Manual gathers trackball counts for a timer tick, while Auto turns elapsed
 * time into frames on idle ticks.
 */
#include "zivudid/component/imaging/cine/HReviewFileState.h"
#include "zivudid/component/imaging/cine/HCinemaState.h"

#include <algorithm>
#include <cstdlib>

#include "src/kernel/HProjectOption.h"
#include "src/kernel/HResManager.h"
#include "zivudid/application/UltraSys/Para/HDispFormatPara.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/UltraSys/Para/HSysCtrlFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/imaging/cine/HCinePartition.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/cine/HCinePlayerCtrl.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"


namespace {
// Operations of the speed mail (the parameter operations' numbers).
constexpr int32_t kOpUp = 2, kOpDown = 3, kOpSet = 4, kOpQuery = 9, kOpMax = 76, kOpMin = 77, kOpStep = 78;
constexpr int32_t kSpeedParam = 65;
// Top of the speed scale used in mails: 0 means not playing and a value v from 1 up stands for the
// player's speed index v - 1, so 5 is index 4.
constexpr int32_t kMaxSpeedValue = 5;
constexpr uint16_t kLampOff = 1, kLampOn = 257;

// The two halves of a move mail's data are signed 16-bit counts, so the cast must keep the sign:
// 0x0003FFFE gives -2 in the low half and 3 in the high half.
int16_t LowHalf(intptr_t data) { return static_cast<int16_t>(static_cast<uint32_t>(data) & 0xFFFF); }
int16_t HighHalf(intptr_t data) { return static_cast<int16_t>((static_cast<uint32_t>(data) >> 16) & 0xFFFF); }
bool TouchScreen() { return HProjectOption::GetInstance().GetValue(PROJECT_OPTION_TOUCH_SCREEN) != 0; }
// Does nothing while there is no chief control. Calls come in pairs, on in a state's Enter and off
// in its Exit, so a mail does not stay registered after the state is left.
void Listen(int32_t listener, int32_t mail, bool on) {
  UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance();
  if (!chief) return;
  if (on)
    chief->AddListener(listener, mail);
  else
    chief->RemoveListener(listener, mail);
}
}  // namespace

// The sum wraps at 32 bits, after about 71 minutes. Only differences of two readings mean
// anything, and unsigned subtraction keeps those right across one wrap.
uint32_t CineClockUs() {
  uint32_t s = 0, us = 0;
  GetCommonTimer().GetElapsed(s, us);
  return s * 1000000u + us;
}

// Microseconds are cut to whole milliseconds, so 2 s and 1999 us give 2001. This clock wraps after
// about 49 days.
uint32_t CineClockMs() {
  uint32_t s = 0, us = 0;
  GetCommonTimer().GetElapsed(s, us);
  return s * 1000u + us / 1000u;
}

// ------------------------------------------------------------ shared steps

HCinePlayer* HCinemaState::Player() const { return m_ctrl.GetPlayer(); }

// One frame is enough here, for jumps and marks; PlayEnterCheck asks for more than one before a
// cine can be stepped or played.
bool HCinemaState::PlayerHasFrames() const {
  const HCinePlayer* p = Player();
  return p && p->HasCine() && p->GetFrameCount() >= 1;
}

// Any number other than kAuto leads to Manual. The knob's answer is not looked at here because
// PlayEnterCheck asks again on entry and a refusal there ends in a new Suspend.
void HCinemaState::Resume(int32_t resumeNumber) {
  if (resumeNumber == kAuto) {
    m_ctrl.ChangeState(std::make_unique<HCinemaStateAuto>(m_ctrl));
    return;
  }
  m_ctrl.AcquireKnob();
  m_ctrl.ChangeState(std::make_unique<HCinemaStateManual>(m_ctrl));
}

// Bit 1 of the mask asks for the trackball, bit 2 for the knob. The order matters: a refused
// trackball leaves the knob unasked, and a control already held counts as a success without a new
// request.
bool HCinemaState::AcquireResources(int32_t mask) {
  bool ok = true;
  if ((mask & 1) && !m_ctrl.TrackballHeld()) ok = m_ctrl.AcquireTrackball() == 1;
  if ((mask & 2) && ok && !m_ctrl.KnobHeld()) ok = m_ctrl.AcquireKnob() == 1;
  return ok;
}

// Sends the value out twice, as a mail and as an entry of the change collector; both carry the
// same id, parameter and value and must stay alike.
void HCinemaState::PublishSpeed(int32_t value) {
  m_ctrl.PublishMail(HCineMail::kSpeedShown, kSpeedParam, value);
  HChangeCollector::Record(HIdentifiableVariant(m_ctrl.GetObjectId(), HCineMail::kSpeedShown, kSpeedParam, value));
}

// The mail carries the address of a local variable, which is valid only until SendMail returns.
void HCinemaState::SetCineLamp(bool on) {
  int32_t item = HCineMail::kCineItem;
  m_ctrl.SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, on ? kLampOn : kLampOff, reinterpret_cast<intptr_t>(&item));
}

// Returns true for a mail it knows even when there is no player and nothing was done; the result
// then holds a default or is left as it came. kFirst and kLast may replace the state, so a caller
// must not use its members after passing those on.
bool HCinemaState::OnCommonMail(HMessage& record) {
  HCinePlayer* p = Player();
  const auto data = static_cast<int32_t>(record.data);
  switch (record.mailId) {
    case HCineMail::kFrameCount:
      record.result = p ? std::max(p->GetDisplayFrameCount(), 0) : 1;
      return true;
    case HCineMail::kGoToFrame: {
      record.result = 0;
      if (!p) return true;
      const int32_t n = p->GetDisplayFrameCount();
      // A frame outside the display range moves nothing and answers 0. Inside it the answer is the
      // count less the frame: with 100 frames, frame 40 gives 60 and frame 100 gives 0 as well.
      if (n != 0 && data >= p->GetDisplayFirst() && data <= p->GetDisplayLast()) {
        p->GoTo(data);
        record.result = n - data;
      }
      return true;
    }
    case HCineMail::kTotalTime:
      record.result = p ? static_cast<int32_t>(p->GetTotalTime()) : 1000;
      return true;
    case HCineMail::kFirst:
    case HCineMail::kLast:
      if (!PlayerHasFrames()) return true;
      record.mailId == HCineMail::kFirst ? p->GoToFirst() : p->GoToLast();
      // The jump comes first, so the new Manual state starts on the frame reached. In Manual
      // already, the state and its pending trackball counts stay.
      if (GetNumber() != kManual) m_ctrl.ChangeState(std::make_unique<HCinemaStateManual>(m_ctrl));
      return true;
    case HCineMail::kStep:
      if (!p) return true;
      if (record.param == 1 || record.param == 3)
        p->StepBack(data);
      else if (record.param == 0 || record.param == 2)
        p->Step(data);
      return true;
    case HCineMail::kHasFrames:
      record.result = p && p->GetDisplayFrameCount() > 1 ? 1 : 0;
      return true;
    case HCineMail::kCurrent:
      record.result = p ? p->GetDisplayCurrent() : 0;
      return true;
    case HCineMail::kMarkStart:
    case HCineMail::kMarkEnd:
      if (PlayerHasFrames()) {
        record.mailId == HCineMail::kMarkStart ? p->SetStartMarkAtCurrent() : p->SetEndMarkAtCurrent();
        // The range is stored after the mark has been set on the player, so that the stored range
        // includes it.
        m_ctrl.StoreRange();
        record.result = 0;
      }
      return true;
    default:
      return false;
  }
}

// Needs a player; OnSpeedMail checks for one before calling.
void HCinemaState::SpeedUp() {
  // Playback starts from the slowest speed.
  Player()->ResetSpeed();
  m_ctrl.ChangeState(std::make_unique<HCinemaStateAuto>(m_ctrl));
}

// The operation is the low byte of param; higher bits are ignored. SetSpeed and QuerySpeed are
// called without a player check, so each version of them must cope with a null player itself.
void HCinemaState::OnSpeedMail(HMessage& record) {
  switch (record.param & 0xFF) {
    case kOpUp:
      if (Player()) SpeedUp();
      return;
    case kOpDown:
      if (Player()) SpeedDown();
      return;
    case kOpSet:
      SetSpeed(static_cast<int32_t>(record.data));
      return;
    case kOpQuery:
      record.result = QuerySpeed();
      return;
    case kOpMax:
      record.result = kMaxSpeedValue;
      return;
    case kOpMin:
      record.result = 0;
      return;
    case kOpStep:
      record.result = 1;
      return;
    default:
      return;
  }
}

// --------------------------------------------------------------------- Off

void HCinemaStateOff::Enter() {
  m_ctrl.SetStateNumber(kOff);
  if (m_ctrl.TrackballState() != 0) m_ctrl.ReleaseTrackball();
  if (m_ctrl.KnobState() != 0) m_ctrl.ReleaseKnob();
  PublishSpeed(0);
}

void HCinemaStateOff::OnMail(HMessage& record) {
  switch (record.mailId) {
    case HCineMail::kFreeze:
      // Review needs something to review.
      // Only a freeze takes the controls: live imaging keeps its cursor.
      if (!Player() || record.data == 0) return;
      // The answer is not used: the state entered next asks for the knob again and suspends itself
      // if it cannot have it.
      AcquireResources(3);
      m_ctrl.SendMail(DISP_MODE_CONTEXT_ID, HParaMDBDispFormat::kRebindMail, 0, 0);
      // The resume number is kAuto only if playback was running when review was left; the default
      // of -1 leads to Manual.
      m_resume == kAuto ? m_ctrl.ChangeState(std::make_unique<HCinemaStateAuto>(m_ctrl))
                        : m_ctrl.ChangeState(std::make_unique<HCinemaStateManual>(m_ctrl));
      return;
    case HCineMail::kPlay:
      // A loaded single frame has nothing to play.
      if (!Player() || GetReviewFileState().IsKind1()) return;
      record.data != 0 ? m_ctrl.ChangeState(std::make_unique<HCinemaStateAuto>(m_ctrl))
                       : m_ctrl.ChangeState(std::make_unique<HCinemaStateManual>(m_ctrl));
      return;
    case HCineMail::kSpeed:
      OnSpeedMail(record);
      return;
    default:
      OnCommonMail(record);
  }
}

void HCinemaStateOff::SetSpeed(int32_t value) {
  if (value == 0) {
    m_ctrl.ChangeState(std::make_unique<HCinemaStateManual>(m_ctrl));
    return;
  }
  if (!Player()) return;
  // The knob is asked for only once the trackball is held. Playback is entered even without the
  // trackball, since PlayEnterCheck insists on the knob alone.
  if ((m_ctrl.TrackballHeld() || m_ctrl.AcquireTrackball() == 1) && !m_ctrl.KnobHeld()) m_ctrl.AcquireKnob();
  Player()->SetSpeedIndex(value - 1);
  m_ctrl.ChangeState(std::make_unique<HCinemaStateAuto>(m_ctrl));
}

// -------------------------------------------------------------- play base

bool HCinemaStatePlay::PlayEnterCheck() {
  // Two ways to fail differ in what is kept. Without the knob the trackball stays held, which lets
  // Suspend go on when the menu closes; when not frozen or with fewer than two frames, both
  // controls are given back.
  const HCinePlayer* p = Player();
  if (m_ctrl.IsFrozen() && p && p->HasCine() && p->GetFrameCount() > 1) {
    if (!m_ctrl.KnobHeld() && m_ctrl.AcquireKnob() != 1) return false;
    SetCineLamp(false);
    // Tells Exit that there is something to undo. A state refused on entry keeps 0, so its Exit
    // leaves listeners and lamp alone.
    m_entered = 1;
    return true;
  }
  if (m_ctrl.TrackballState() != 0) m_ctrl.ReleaseTrackball();
  if (m_ctrl.KnobState() != 0) m_ctrl.ReleaseKnob();
  return false;
}

void HCinemaStatePlay::OnPlayMail(HMessage& record) {
  switch (record.mailId) {
    case INPUT_MAIL_CLOSE:
      // Delivered to every listener: only the first one takes it.
      if (record.result != 0) return;
      // The mail must be marked as taken before the change, because the record is what later
      // listeners look at.
      record.result = 1;
      m_ctrl.ChangeState(std::make_unique<HCinemaStateOff>(m_ctrl, GetNumber()));
      return;
    case RES_MAIL_LOST:
      // Losing the knob waits like losing the trackball.
      if (record.data == HCineMail::kKnobResource) OnTrackballLost();
      return;
    case HCineMail::kFreeze:
      if (record.data == 0) m_ctrl.ChangeState(std::make_unique<HCinemaStateOff>(m_ctrl, GetNumber()));
      return;
    case HCineMail::kSpeed:
      OnSpeedMail(record);
      return;
    default:
      OnCommonMail(record);
  }
}

// GetNumber gives the state being left, so Suspend later returns to stepping or to playback as it
// was.
void HCinemaStatePlay::OnTrackballLost() {
  m_ctrl.ChangeState(std::make_unique<HCinemaStateSuspend>(m_ctrl, GetNumber()));
}

// ------------------------------------------------------------------ Manual

void HCineTimeAlarmee::OnTimer() { m_state.OnTick(); }

// The alarm holds a reference to this state, so it must be stopped before the state goes, even if
// Exit did not run.
HCinemaStateManual::~HCinemaStateManual() { StopAlarm(); }

void HCinemaStateManual::StopAlarm() {
  if (m_alarm) m_alarm->Stop();
  m_alarm.reset();
}

void HCinemaStateManual::Enter() {
  m_ctrl.SetStateNumber(kManual);
  if ((m_ctrl.TrackballHeld() || m_ctrl.AcquireTrackball() == 1) && !m_ctrl.KnobHeld()) m_ctrl.AcquireKnob();
  if (!PlayEnterCheck()) {
    m_ctrl.ChangeState(std::make_unique<HCinemaStateSuspend>(m_ctrl, kManual));
    return;
  }
  Listen(m_ctrl.GetObjectId(), INPUT_MAIL_CLOSE, true);
  // The parent may tune the trackball's acceleration.
  float coefficients[2] = {kDefaultA, kDefaultB};
  const bool volume = Player()->HasKind(HCineKind::kVolume);
  // The array goes by address and is read back right after the call, so the parent has to write
  // its values before returning; untouched entries keep the defaults.
  m_ctrl.NotifyParentData(volume ? HCineMail::kVolumeCoefficients : HCineMail::kCoefficients, reinterpret_cast<intptr_t>(coefficients));
  m_a = coefficients[0];
  m_b = coefficients[1];
  m_sum = 0;
  m_fraction = 0.0f;
  m_timerRunning = 0;
  m_alarm = std::make_unique<HCineTimeAlarmee>(*this);
  PublishSpeed(0);
}

void HCinemaStateManual::Exit() {
  if (!m_entered) return;
  Listen(m_ctrl.GetObjectId(), INPUT_MAIL_CLOSE, false);
  m_timerRunning = 0;
  StopAlarm();
  SetCineLamp(true);
}

// Only gathers counts; the stepping is left to OnTick, so all moves within one 20 ms period become
// a single step whose size follows the curve. The first move starts the timer, and the first tick
// without counts stops it.
void HCinemaStateManual::OnTrackball(int16_t dx) {
  if (dx == 0) return;
  if ((m_sum > 0 && dx < 0) || (m_sum < 0 && dx > 0)) {
    // A reversal starts afresh: what was left over belongs to the other way.
    m_fraction = 0.0f;
    m_sum = dx;
  } else {
    m_sum += dx;
  }
  if (!m_timerRunning && m_alarm) {
    m_alarm->Start(HCineTimeAlarmee::kPeriodUs, false);
    m_timerRunning = 1;
  }
}

void HCinemaStateManual::OnTick() {
  const int32_t s = m_sum;
  if (s == 0) {
    if (m_alarm) m_alarm->Stop();
    m_timerRunning = 0;
    return;
  }
  const auto d = static_cast<float>(std::abs(s));
  // The square term makes fast turns count for more. With the default coefficients 10 counts give
  // 1.2 + 0.1 = 1.3, so one step is taken and 0.3 carried over; the same again gives 1.6, two
  // steps and -0.4 carried.
  const float x = m_a * d * d + m_fraction + m_b * d;
  m_fraction = x;
  m_previousSteps = m_lastSteps;
  const auto n = static_cast<int32_t>(x + 0.5f);
  m_lastSteps = n;
  // Both conditions must hold: more than 64 steps and more than in the tick counted before, so a
  // spin that is slowing down goes on stepping. With the defaults and nothing carried over, 72
  // counts give 63 steps and 73 give 65, which plays.
  if (m_previousSteps < n && n > kPlaySteps) {
    // A fling of the trackball plays the cine.
    m_ctrl.ChangeState(std::make_unique<HCinemaStateAuto>(m_ctrl));
    return;
  }
  // Below half a frame nothing moves and the fraction is kept, so slow turning adds up: at one
  // count a tick, worth 0.022, the first step comes on the 23rd tick.
  if (n > 0) {
    if (HCinePlayer* p = Player()) s > 0 ? p->Step(n) : p->StepBack(n);
    m_fraction -= static_cast<float>(n);
  }
  m_sum = 0;
}

void HCinemaStateManual::OnMail(HMessage& record) {
  switch (record.mailId) {
    case INPUT_MAIL_MOVE:
      OnTrackball(LowHalf(record.data));
      return;
    // Knob steps go straight to the player, past the trackball's curve and timer.
    case INPUT_MAIL_KNOB_STEP:
      if (HCinePlayer* p = Player()) {
        if (record.param == 2) p->Step(static_cast<int32_t>(record.data));
        if (record.param == 3) p->StepBack(static_cast<int32_t>(record.data));
      }
      return;
    case HCineMail::kPlay:
      if (record.data != 0) m_ctrl.ChangeState(std::make_unique<HCinemaStateAuto>(m_ctrl));
      return;
    default:
      OnPlayMail(record);
  }
}

// Without a touch screen the value is ignored and any setting starts playback from the reset
// speed. With one, 0 enters a fresh Manual state, which drops counts still waiting.
void HCinemaStateManual::SetSpeed(int32_t value) {
  HCinePlayer* p = Player();
  if (!p) return;
  if (!TouchScreen()) {
    p->ResetSpeed();
    m_ctrl.ChangeState(std::make_unique<HCinemaStateAuto>(m_ctrl));
  } else if (value == 0) {
    m_ctrl.ChangeState(std::make_unique<HCinemaStateManual>(m_ctrl));
  } else {
    p->SetSpeedIndex(value - 1);
    m_ctrl.ChangeState(std::make_unique<HCinemaStateAuto>(m_ctrl));
  }
}

// -------------------------------------------------------------------- Auto

uint32_t HCinemaStateAuto::s_gateUs = 0;

// The grace period for the trackball runs from construction, not from the end of Enter.
HCinemaStateAuto::HCinemaStateAuto(HCinePlayerCtrl& ctrl) : HCinemaStatePlay(ctrl), m_entryMs(CineClockMs()) {}

uint32_t HCinemaStateAuto::NowUs() const {
  uint32_t s = 0, us = 0;
  m_stopwatch.Elapsed(s, us);
  return s * 1000000u + us;
}

void HCinemaStateAuto::Enter() {
  m_ctrl.SetStateNumber(kAuto);
  if (!PlayEnterCheck()) {
    m_ctrl.ChangeState(std::make_unique<HCinemaStateSuspend>(m_ctrl, kAuto));
    return;
  }
  Listen(m_ctrl.GetObjectId(), LOOP_MAIL_IDLE_TICKS, true);
  Listen(m_ctrl.GetObjectId(), INPUT_MAIL_CLOSE, true);
  // A played volume goes to the renderer without waiting for its picture
  // (the next one follows on the clock); a step waits for its own.
  HSysCtrlFacade::GetInstance().SetCinePlayMode(true);
  // Playback runs inside the play range.
  Player()->Advance(0);
  m_stopwatch.Start();
  // Taken after Advance(0), so time spent on that first picture does not count as playing time.
  m_startUs = NowUs();
  PublishSpeed(Player()->GetSpeedIndex() + 1);
  // A spectrum played back sounds as it did live; stopping silences it.
  HBeImgParam::SetPwIsPlayBackSound(0, true);
  HBeImgParam::SetCwIsPlayBackSound(0, true);
}

// Mirrors Enter, including the renderer's play mode and the sound of both spectrum kinds; whatever
// is switched on there must be switched off here.
void HCinemaStateAuto::Exit() {
  if (!m_entered) return;
  Listen(m_ctrl.GetObjectId(), LOOP_MAIL_IDLE_TICKS, false);
  Listen(m_ctrl.GetObjectId(), INPUT_MAIL_CLOSE, false);
  m_stopwatch.Stop();
  HSysCtrlFacade::GetInstance().SetCinePlayMode(false);
  PublishSpeed(0);
  SetCineLamp(true);
  HBeImgParam::SetPwIsPlayBackSound(0, false);
  HBeImgParam::SetCwIsPlayBackSound(0, false);
}

void HCinemaStateAuto::OnIdle() {
  HCinePlayer* p = Player();
  if (!p) return;
  const uint32_t now = NowUs();
  // The gate is shared by all playbacks but each stopwatch is new. When a fresh reading is smaller
  // than the old gate, the unsigned difference wraps to a large number and normally lets the tick
  // through.
  if (now - s_gateUs < kGateUs) return;
  s_gateUs = now;
  const auto period = static_cast<uint32_t>(p->GetPlayPeriod() * 1000.0f);
  // Guards the division below against a period of less than one microsecond.
  if (period == 0) return;
  // Whole frames since the start; the rest waits for the next tick.
  const uint32_t k = (now - m_startUs) / period;
  // The start moves on by whole periods, not to now, so the playback rate does not drift. With a
  // period of 30000 us and 100000 us elapsed, 3 frames are shown and 10000 us stay for the next
  // tick.
  m_startUs += k * period;
  p->Advance(static_cast<int32_t>(k));
}

void HCinemaStateAuto::OnMail(HMessage& record) {
  switch (record.mailId) {
    case LOOP_MAIL_IDLE_TICKS:
      OnIdle();
      return;
    case INPUT_MAIL_MOVE:
      // Movement on either axis stops playback, though Manual steps by the low half alone. A move
      // within the first 1000 ms is dropped, not saved up.
      if (LowHalf(record.data) == 0 && HighHalf(record.data) == 0) return;
      if (CineClockMs() - m_entryMs < kTrackballGraceMs) return;
      m_ctrl.ChangeState(std::make_unique<HCinemaStateManual>(m_ctrl));
      return;
    // The knob has no grace period. Its first step only stops playback; the frame moves from the
    // next one on.
    case INPUT_MAIL_KNOB_STEP:
      m_ctrl.ChangeState(std::make_unique<HCinemaStateManual>(m_ctrl));
      return;
    case HCineMail::kPlay:
      if (record.data == 0) m_ctrl.ChangeState(std::make_unique<HCinemaStateManual>(m_ctrl));
      return;
    default:
      OnPlayMail(record);
  }
}

void HCinemaStateAuto::SpeedUp() {
  Player()->SpeedUp();
  PublishSpeed(Player()->GetSpeedIndex() + 1);
}

void HCinemaStateAuto::SpeedDown() {
  HCinePlayer* p = Player();
  // Below the slowest speed playback ends. The control may replace this state in the call, hence
  // the immediate return.
  if (p->GetSpeedIndex() <= 0) {
    m_ctrl.EnterManualOrOff(false);
    return;
  }
  p->SpeedDown();
  PublishSpeed(p->GetSpeedIndex() + 1);
}

void HCinemaStateAuto::SetSpeed(int32_t value) {
  HCinePlayer* p = Player();
  if (!p) return;
  if (value == 0) {
    m_ctrl.ChangeState(std::make_unique<HCinemaStateManual>(m_ctrl));
    return;
  }
  p->SetSpeedIndex(value - 1);
  PublishSpeed(p->GetSpeedIndex() + 1);
}

// Same scale as the published speed; 0 without a player matches the answer of the states that do
// not play.
int32_t HCinemaStateAuto::QuerySpeed() const { return Player() ? Player()->GetSpeedIndex() + 1 : 0; }

// ----------------------------------------------------------------- Suspend

void HCinemaStateSuspend::Enter() {
  m_ctrl.SetStateNumber(kSuspend);
  Listen(m_ctrl.GetObjectId(), HCineMail::kMenu, true);
  // Only the knob is given back. A trackball still held is kept, and the menu branch of OnMail
  // depends on it.
  if (m_ctrl.KnobState() != 0) m_ctrl.ReleaseKnob();
}

void HCinemaStateSuspend::Exit() { Listen(m_ctrl.GetObjectId(), HCineMail::kMenu, false); }

void HCinemaStateSuspend::OnMail(HMessage& record) {
  switch (record.mailId) {
    case HCineMail::kMenu:
      // The menu closed: review goes on where the knob can be had.
      if (record.data == 0 && m_ctrl.TrackballHeld() && (m_ctrl.KnobHeld() || m_ctrl.AcquireKnob() == 1))
        Resume(m_resume);
      return;
    // Covers the knob alone; the trackball's return arrives through OnTrackballRegained.
    case RES_MAIL_GAINED:
      if (record.data == HCineMail::kKnobResource) Resume(m_resume);
      return;
    case HCineMail::kFreeze:
      if (record.data == 0) return;
      m_ctrl.SendMail(DISP_MODE_CONTEXT_ID, HParaMDBDispFormat::kRebindMail, 0, 0);
      Resume(m_resume);
      return;
    case HCineMail::kPlay:
      if (!PlayerHasFrames()) return;
      m_resume = record.data != 0 ? kAuto : kManual;
      Resume(m_resume);
      return;
    case HCineMail::kMarkStart:
    case HCineMail::kMarkEnd:
      if (!PlayerHasFrames()) return;
      // Marking a frame means working by hand, so review goes on in Manual even if playback was
      // suspended. The mark is set first because Resume replaces this state.
      m_resume = kManual;
      OnCommonMail(record);
      Resume(m_resume);
      return;
    case HCineMail::kSpeed:
      OnSpeedMail(record);
      return;
    default:
      OnCommonMail(record);
  }
}

// Zero and negative values are ignored, so a request to stop leaves the state suspended with its
// resume number unchanged.
void HCinemaStateSuspend::SetSpeed(int32_t value) {
  HCinePlayer* p = Player();
  if (!p || value <= 0) return;
  // The value counts speeds from 1, as in every other state.
  p->SetSpeedIndex(value - 1);
  m_resume = kAuto;
  Resume(m_resume);
}
