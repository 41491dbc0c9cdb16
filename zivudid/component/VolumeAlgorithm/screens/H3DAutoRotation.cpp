/*
 * Drives the auto-rotation function of the 3D view, from choosing a start and an end angle to
 * recording the turned volume frame by frame and playing the frames back. Mails and input reach
 * the controller, which turns them into events for its current state object. The state answers by
 * calling back into the controller to turn the volume, move the range or swap itself for another
 * state. Axis, range, step, frame index and running flag live in the controller, so they outlast
 * the states. Enter and Exit must pair up, because they take and give back ticks, help text, scene
 * mode and trackball.
 */
#include "zivudid/component/VolumeAlgorithm/screens/H3DAutoRotation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HInputQueues.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HMail.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeGeometry.h"
#include "zivudid/component/VolumeImaging/HVolumeParameter.h"
#include "zivudid/component/VolumeImaging/IVolumeRenderInterface.h"
#include "zivudid/component/imaging/views/HMarkActivation.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HToolBar.h"

namespace {
using Ctrl = H3DAutoRotationCtrl;
constexpr uint16_t kRotationSetOp = 4;
constexpr int32_t kRotationTrackballPriority = 2;
constexpr int32_t kProgressWidget = 22;

// What stays open through the whole function (the imaging keys that do not
// move the volume), and the same without the first three while frames are
// recorded or played.
constexpr int32_t kCommon[] = {UI_ITEM_POINTER_MOVE, UI_ITEM_LEFT_BUTTON, UI_ITEM_RIGHT_BUTTON, UI_ITEM_TOUCH_MOVE,
                               UI_ITEM_TOUCH_BUTTON, 0xC079, 0xC07B, 0xC07D, 0xC081, 0xC083, 0xC085, 0xC07A, 0xC07C,
                               0xC07E, 0xC082, 0xC084, 0xC086, 0xC07F, 0xC080, 0xC097, 0xC098, 0xC099, 0xC09A, 0xC09B,
                               0x9031, 0x8009, 0xB010, 0xB040, 0xB025, 0xC074};
constexpr int32_t kCommonRunning = 3;
// The menu's own items: direction, set as start, set as end, repeat mode,
// the two ranges, step, speed, running, pass to cine and exit.
constexpr int32_t kDirection = 0xD1E9, kSetStart = 0xD1EA, kSetEnd = 0xD1EB, kRepeat = 0xD1EC, kLRRange = 0xD1ED,
                  kUDRange = 0xD1EE, kStepItem = 0xD1EF, kSpeedItem = 0xD1F0, kRunItem = 0xD1F1, kCineItem = 0xD1F2,
                  kExitItem = 0xD1F3;

// A fixed array lets the lists be built at compile time. The longest ones fill all 36 places, so
// one more common item needs a larger array.
struct HRotationList {
  std::array<int32_t, 36> items{};
  int32_t count = 0;
};
// Puts the state's own items first, then kCommon from commonFrom on, leaving out the one equal to
// skip. For kLRStartList that is 5 own items plus 30 common ones less 0xB010, which gives 34.
constexpr HRotationList MakeList(std::initializer_list<int32_t> own, size_t commonFrom, int32_t skip = 0) {
  HRotationList l;
  for (int32_t id : own) l.items[static_cast<size_t>(l.count++)] = id;
  for (size_t i = commonFrom; i < std::size(kCommon); ++i)
    if (kCommon[i] != skip) l.items[static_cast<size_t>(l.count++)] = kCommon[i];
  return l;
}
constexpr HRotationList kLRStartList = MakeList({kDirection, kSetStart, kLRRange, kExitItem, kStepItem}, 0, 0xB010);
constexpr HRotationList kLREndShort = MakeList({kDirection, kSetStart, kLRRange, kExitItem, kStepItem}, 0);
constexpr HRotationList kLREndLong = MakeList({kDirection, kSetStart, kSetEnd, kLRRange, kExitItem, kStepItem}, 0);
constexpr HRotationList kUDStartList = MakeList({kDirection, kSetStart, kUDRange, kExitItem, kStepItem}, 0);
constexpr HRotationList kUDEndShort = kUDStartList;
constexpr HRotationList kUDEndLong = MakeList({kDirection, kSetStart, kSetEnd, kUDRange, kExitItem, kStepItem}, 0);
constexpr HRotationList kReadyList = MakeList({kDirection, kRunItem, kExitItem, kStepItem}, 0);
constexpr HRotationList kCapturingList = MakeList({kExitItem}, kCommonRunning);
constexpr HRotationList kRotatingList =
    MakeList({kRepeat, kSpeedItem, kRunItem, kCineItem, kExitItem}, kCommonRunning);
// Catches a change to kCommon or to an own list that alters a length unnoticed. The capturing
// list, for example, is 1 own item plus the 27 common ones left after the first three.
static_assert(kLRStartList.count == 34 && kLREndShort.count == 35 && kLREndLong.count == 36 &&
              kUDStartList.count == 35 && kUDEndLong.count == 36 && kReadyList.count == 34 &&
              kCapturingList.count == 28 && kRotatingList.count == 32);

// The controller keeps the bare pointer to the items, so a list passed here must have static
// storage, as the constants above do.
void Install(Ctrl& c, const HRotationList& list) { c.InstallMask(list.items.data(), list.count); }

// Turns trackball counts into degrees; the sign is kept and gives the direction.
float Counts(int32_t n) { return static_cast<float>(n) / Ctrl::kCountsPerDegree; }

// --- the seven states ---

template <int32_t kNumber>
class HNumbered : public H3DRotationState {
 public:
  using H3DRotationState::H3DRotationState;
  int32_t Number() const override { return kNumber; }
};

// Destroys the state that calls it. After Go a handler may use only locals such as a Ctrl
// reference taken beforehand, not m_ctrl or other members. The next state is constructed while the
// old one is still entered, so set-up belongs in Enter and not in a constructor.
template <class Next>
void Go(Ctrl& c) {
  c.ChangeState(std::make_unique<Next>(c));
}

// The start positions: the volume turns freely, and the axis' keys turn it
// about the axis; neither moves the range.
class H3DRotationState_SettingLRStartPosition : public HNumbered<Ctrl::kLRStart> {
 public:
  using HNumbered::HNumbered;
  void Enter() override;
  void Exit() override { m_ctrl.ClearHelp(); }
  void HandleEvent(int32_t kind, int32_t a, int32_t b) override;
};
class H3DRotationState_SettingUDStartPosition : public HNumbered<Ctrl::kUDStart> {
 public:
  using HNumbered::HNumbered;
  void Enter() override;
  void Exit() override { m_ctrl.ClearHelp(); }
  void HandleEvent(int32_t kind, int32_t a, int32_t b) override;
};

// The end positions: turning about the axis alone moves the range with it;
// the end is offered once the range is 4 degrees or more.
template <int32_t kNumber, int32_t kAxis>
class HSettingEnd : public HNumbered<kNumber> {
 public:
  using HNumbered<kNumber>::HNumbered;
  void Enter() override;
  void Exit() override { this->m_ctrl.ClearHelp(); }
  void HandleEvent(int32_t kind, int32_t a, int32_t b) override;

 private:
  // A range of exactly kLongRange counts as long in either direction, since the absolute value is
  // compared. The short list differs only in lacking kSetEnd.
  void InstallFor(float range) {
    Install(this->m_ctrl, std::fabs(range) < Ctrl::kLongRange ? Short() : Long());
  }
  static const HRotationList& Short() { return kAxis == 0 ? kLREndShort : kUDEndShort; }
  static const HRotationList& Long() { return kAxis == 0 ? kLREndLong : kUDEndLong; }
  // Turns by delta degrees and swaps the item list if that carries the range across the limit.
  void TurnAndRelist(float delta);
};
using H3DRotationState_SettingLREndPosition = HSettingEnd<Ctrl::kLREnd, 0>;
using H3DRotationState_SettingUDEndPosition = HSettingEnd<Ctrl::kUDEnd, 1>;

class H3DRotationState_ReadyForRotating : public HNumbered<Ctrl::kReady> {
 public:
  using HNumbered::HNumbered;
  void Enter() override;
  void Exit() override { m_ctrl.ClearHelp(); }
  void HandleEvent(int32_t kind, int32_t a, int32_t b) override;
};

class H3DRotationState_CapturingForRotating : public HNumbered<Ctrl::kCapturing> {
 public:
  using HNumbered::HNumbered;
  void Enter() override;
  void Exit() override;
  void HandleEvent(int32_t kind, int32_t a, int32_t b) override;
};

class H3DRotationState_Rotating : public HNumbered<Ctrl::kRotating> {
 public:
  using HNumbered::HNumbered;
  void Enter() override;
  void Exit() override;
  void HandleEvent(int32_t kind, int32_t a, int32_t b) override;

 private:
  void Tick();
  void PassToCine();
  // Stopwatch reading at the last frame change; Tick measures the elapsed time from here.
  uint32_t m_lastUs = 0;
  float m_entryRange = 0.0F;
  // Direction of travel between the two ends; read only while back-and-forth is on.
  bool m_reverse = false;
};

void H3DRotationState_SettingLRStartPosition::Enter() {
  Install(m_ctrl, kLRStartList);
  // The range is set on the 3D view alone.
  m_ctrl.SendMail(VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kLayoutSelectMail, kRotationSetOp, 0);
  m_ctrl.ShowHelp("Setting Start Position of Left-Right Auto Rotating");
}

void H3DRotationState_SettingLRStartPosition::HandleEvent(int32_t kind, int32_t a, int32_t b) {
  switch (kind) {
    case Ctrl::kTrackball:
      // Here a is the sideways count and b the vertical one, while Turn takes the up-down angle
      // first, hence the swap.
      if (a != 0 || b != 0) m_ctrl.Turn(Counts(b), Counts(a));
      return;
    case Ctrl::kLeftRight: m_ctrl.Turn(0.0F, static_cast<float>(a)); return;
    // The controller has already stored the new axis when this event arrives, so ReportRange
    // reports for the new axis and the next state is the other axis' start.
    case Ctrl::kAxisChanged:
      m_ctrl.SetRange(0.0F);
      m_ctrl.ReportRange();
      Go<H3DRotationState_SettingUDStartPosition>(m_ctrl);
      return;
    case Ctrl::kSet:
      // The end is measured from where the volume stands now, so the range must be 0 before the
      // end state reads it in Enter.
      m_ctrl.SetRange(0.0F);
      m_ctrl.ReportRange();
      Go<H3DRotationState_SettingLREndPosition>(m_ctrl);
      return;
    default: return;
  }
}

void H3DRotationState_SettingUDStartPosition::Enter() {
  Install(m_ctrl, kUDStartList);
  m_ctrl.ShowHelp("Setting Start Position for Up-Down Auto Rotating");
}

void H3DRotationState_SettingUDStartPosition::HandleEvent(int32_t kind, int32_t a, int32_t b) {
  switch (kind) {
    case Ctrl::kTrackball:
      if (a != 0 || b != 0) m_ctrl.Turn(Counts(b), Counts(a));
      return;
    case Ctrl::kUpDown: m_ctrl.Turn(static_cast<float>(a), 0.0F); return;
    case Ctrl::kAxisChanged:
      m_ctrl.SetRange(0.0F);
      m_ctrl.ReportRange();
      Go<H3DRotationState_SettingLRStartPosition>(m_ctrl);
      return;
    case Ctrl::kSet:
      m_ctrl.SetRange(0.0F);
      m_ctrl.ReportRange();
      Go<H3DRotationState_SettingUDEndPosition>(m_ctrl);
      return;
    default: return;
  }
}

template <int32_t kNumber, int32_t kAxis>
void HSettingEnd<kNumber, kAxis>::Enter() {
  // The range need not be 0 here: coming back from the ready state it holds the earlier end plus
  // the latest turn, so the list is chosen from its present value.
  InstallFor(this->m_ctrl.RangeAngle());
  this->m_ctrl.ShowHelp(kAxis == 0 ? "Setting End Position of Left-Right Auto Rotating"
                                   : "Setting End Position for Up-Down Auto Rotating");
}

template <int32_t kNumber, int32_t kAxis>
void HSettingEnd<kNumber, kAxis>::TurnAndRelist(float delta) {
  const bool wasLong = std::fabs(this->m_ctrl.RangeAngle()) >= Ctrl::kLongRange;
  this->m_ctrl.TurnWithRange(delta);
  const bool isLong = std::fabs(this->m_ctrl.RangeAngle()) >= Ctrl::kLongRange;
  // The mask is rebuilt only on a crossing, not on each trackball move. Crossings go both ways:
  // turning back shortens the range, and so does a wrap, as when 359 plus 2 becomes 1.
  if (wasLong != isLong) InstallFor(this->m_ctrl.RangeAngle());
}

template <int32_t kNumber, int32_t kAxis>
void HSettingEnd<kNumber, kAxis>::HandleEvent(int32_t kind, int32_t a, int32_t b) {
  Ctrl& c = this->m_ctrl;
  // Only the keys of this state's own axis match the case below; those of the other axis fall
  // through to default.
  constexpr int32_t kStepEvent = kAxis == 0 ? Ctrl::kLeftRight : Ctrl::kUpDown;
  switch (kind) {
    case Ctrl::kTrackball: {
      // Movement across the axis is dropped, so the volume cannot leave the plane in which the
      // range is measured.
      const int32_t along = kAxis == 0 ? a : b;
      if (along != 0) TurnAndRelist(Counts(along));
      return;
    }
    case kStepEvent: TurnAndRelist(static_cast<float>(a)); return;
    case Ctrl::kAxisChanged:
      c.SetRange(0.0F);
      c.ReportRange();
      if (kAxis == 0)
        Go<H3DRotationState_SettingUDStartPosition>(c);
      else
        Go<H3DRotationState_SettingLRStartPosition>(c);
      return;
    case Ctrl::kSet:
      // Where the volume stands becomes the new start.
      if (std::fabs(c.RangeAngle()) >= Ctrl::kLongRange) Install(c, Short());
      c.SetRange(0.0F);
      c.ReportRange();
      return;
    case Ctrl::kFinish: Go<H3DRotationState_ReadyForRotating>(c); return;
    default: return;
  }
}

void H3DRotationState_ReadyForRotating::Enter() {
  Install(m_ctrl, kReadyList);
  m_ctrl.ShowHelp("Ready for Auto Rotating");
  // The trackball was given up if a recording was cancelled, but is still held when coming from an
  // end state.
  if (!m_ctrl.HoldsTrackball()) m_ctrl.ApplyTrackball();
  m_ctrl.ShowRotationMenu();
}

void H3DRotationState_ReadyForRotating::HandleEvent(int32_t kind, int32_t a, int32_t b) {
  Ctrl& c = m_ctrl;
  const bool upDown = c.Axis() == 1;
  switch (kind) {
    case Ctrl::kTrackball: {
      // The first turn after the range was finished: a new end, not wrapped.
      const int32_t along = upDown ? b : a;
      if (along == 0) return;
      // The range has to be updated before the state change, because the end state's Enter picks
      // its item list from it.
      c.TurnWithRange(Counts(along), false);
      if (upDown)
        Go<H3DRotationState_SettingUDEndPosition>(c);
      else
        Go<H3DRotationState_SettingLREndPosition>(c);
      return;
    }
    case Ctrl::kAxisChanged:
      c.SetRange(0.0F);
      c.ReportRange();
      // Axis() already gives the newly chosen axis here, so the branch leads to that axis' start
      // state.
      if (upDown) {
        Go<H3DRotationState_SettingUDStartPosition>(c);
      } else {
        c.ReportRange();
        Go<H3DRotationState_SettingLRStartPosition>(c);
      }
      return;
    case Ctrl::kLeftRight:
      if (upDown) return;
      c.TurnWithRange(static_cast<float>(a));
      Go<H3DRotationState_SettingLREndPosition>(c);
      return;
    case Ctrl::kUpDown:
      if (!upDown) return;
      c.TurnWithRange(static_cast<float>(a));
      Go<H3DRotationState_SettingUDEndPosition>(c);
      return;
    case Ctrl::kRunOn: Go<H3DRotationState_CapturingForRotating>(c); return;
    default: return;
  }
}

void H3DRotationState_CapturingForRotating::Enter() {
  Ctrl& c = m_ctrl;
  c.ListenTicks(true);
  Install(c, kCapturingList);
  c.SetExternalScene(true);
  // One frame a step from the start to the end: an exact multiple of the
  // step ends on the end, any other range takes one frame past it.
  const float range = std::fabs(c.RangeAngle());
  // With range 9 and step 3 this gives 5, and the next line takes one off: frames at 0, 3, 6 and
  // 9. With range 10 and step 3 it stays 5: frames at 0, 3, 6, 9 and 12. The 0.001 absorbs float
  // rounding.
  int32_t frames = static_cast<int32_t>(range / c.Step()) + 2;
  if (range - static_cast<float>(frames - 2) * c.Step() < 0.001F) --frames;
  // Count and index must be set before the progress bar is created, which reads both.
  c.SetFrameCount(frames);
  c.SetFrameIndex(0);
  c.CreateProgressBar();
  c.ShowHelp("Auto Rotating...");
  bool ok = false;
  c.Facade().BeginRotationRecording(&ok);
  // The trackball stays free during recording and playback; the ready state's Enter or the
  // playback's Exit takes it again.
  if (c.HoldsTrackball()) c.ReleaseTrackball();
}

void H3DRotationState_CapturingForRotating::HandleEvent(int32_t kind, int32_t, int32_t) {
  Ctrl& c = m_ctrl;
  if (kind == Ctrl::kExit) {
    // No running mail cleared the flag in this case. Left set, the next running mail would toggle
    // it to off and send kRunOff, which the ready state ignores.
    c.SetRunning(false);
    Go<H3DRotationState_ReadyForRotating>(c);
    // A result other than 0 tells OnExitMail that the key was used up, so the function stays open.
    // The call goes through c because this state is already gone.
    c.SetMailResult(1);
    return;
  }
  if (kind != Ctrl::kTick) return;
  // Checked before turning, so 4 frames take 4 turning ticks and the fifth tick moves on to
  // playback.
  if (c.FrameIndex() == c.FrameCount()) {
    Go<H3DRotationState_Rotating>(c);
    return;
  }
  // The first frame turns back from the end to the start.
  float delta = c.FrameIndex() == 0 ? -c.RangeAngle() : (c.RangeAngle() < 0.0F ? -c.Step() : c.Step());
  // The steps follow the sign of the range. For range -9 and step 3 the first tick turns by +9,
  // back to the start, and the next three by -3 each, up to the end again.
  if (c.Axis() == 0)
    c.Turn(0.0F, delta);
  else
    c.Turn(delta, 0.0F);
  c.SetFrameIndex(c.FrameIndex() + 1);
  if (HAutoRatotaionCapuringProgressBar* bar = c.ProgressBar()) bar->Step(1);
  // The next tick turns only once this frame is rendered and recorded.
  c.Facade().FlushVolume();
}

void H3DRotationState_CapturingForRotating::Exit() {
  Ctrl& c = m_ctrl;
  // Runs both after a full recording and after a cancelled one, so everything Enter switched on is
  // undone here and not in the event handler.
  c.DeleteProgressBar();
  int32_t recorded = 0;
  c.Facade().EndRotationRecording(&recorded);
  c.SetExternalScene(false);
  c.ClearHelp();
  c.ListenTicks(false);
}

void H3DRotationState_Rotating::Enter() {
  Ctrl& c = m_ctrl;
  c.ListenTicks(true);
  Install(c, kRotatingList);
  c.SetExternalScene(true);
  c.Facade().OpenRotationPlayback();
  m_entryRange = c.RangeAngle();
  m_reverse = c.BackAndForth() != 0;
  c.Stopwatch().Start();
  // Recording left the frame index at the frame count, so playback starts from the last frame and
  // its first change leaves from there.
  m_lastUs = c.StopwatchUs();
  c.ShowHelp("Auto Rotating...");
  if (c.HoldsTrackball()) c.ReleaseTrackball();
  c.ShowRotationMenu();
}

void H3DRotationState_Rotating::Tick() {
  Ctrl& c = m_ctrl;
  const uint32_t now = c.StopwatchUs();
  // Whole frames since the last change; the rest waits for a later tick.
  auto k = static_cast<int32_t>(c.FrameRate() / 1000000.0F * static_cast<float>(now - m_lastUs));
  // Caps the jump after a long stall; back and on then clamp it to the first or last frame as
  // well.
  if (k >= 360) k = 359;
  // m_lastUs is left alone here, so short ticks add up. At 25 frames a second, 30000 microseconds
  // give 0.75 and nothing happens; at 50000 the sum is 1.25 and one frame is due.
  if (k <= 0) return;
  const int32_t last = c.FrameCount();
  int32_t f = c.FrameIndex();
  // Frames are numbered from 1 to last. Clamping means that a large k still lands on an end frame,
  // where the direction turns: with last 10, frame 9 and k 3 playback shows 10, then 7 if k is
  // again 3.
  const auto back = [&] { return std::max(f - k, 1); };
  const auto on = [&] { return std::min(f + k, last); };
  if (c.BackAndForth() != 0) {
    if (f == last) {
      m_reverse = true;
      f = back();
    } else if (f == 1) {
      m_reverse = false;
      f = on();
    } else {
      f = m_reverse ? back() : on();
    }
  } else {
    // The restart goes to frame 1 whatever k is, so the first frame is not skipped.
    f = f == last ? 1 : on();
  }
  c.SetFrameIndex(f);
  m_lastUs = c.StopwatchUs();
  c.Facade().ShowRotationFrame(f);
}

void H3DRotationState_Rotating::PassToCine() {
  Ctrl& c = m_ctrl;
  // Ticks are off while the parent handles the query, so the shown frame does not move meanwhile.
  c.ListenTicks(false);
  c.Stopwatch().Stop();
  AutoRotationMail::HFakeCineRecord record{c.FrameCount(), c.FrameRate()};
  // The record is a local passed by address. The second mail, with data 0, withdraws it before
  // this function returns and the address goes stale.
  c.SendMail(AutoRotationMail::kRenderModeId, AutoRotationMail::kFakeCineMail, 1, reinterpret_cast<intptr_t>(&record));
  c.NotifyParentData(AutoRotationMail::kSaveCineQuery, 0);
  c.SendMail(AutoRotationMail::kRenderModeId, AutoRotationMail::kFakeCineMail, 0, 0);
  c.ListenTicks(true);
  c.Stopwatch().Start();
  // Read again so that the time spent in the query is not taken for playback time, which would
  // make the next tick leap ahead.
  m_lastUs = c.StopwatchUs();
}

void H3DRotationState_Rotating::HandleEvent(int32_t kind, int32_t, int32_t) {
  Ctrl& c = m_ctrl;
  switch (kind) {
    case Ctrl::kTick: Tick(); return;
    case Ctrl::kRunOff: Go<H3DRotationState_ReadyForRotating>(c); return;
    case Ctrl::kExit:
      c.SetRunning(!c.Running());
      c.SetMailResult(c.Running() ? 1 : 0);
      Go<H3DRotationState_ReadyForRotating>(c);
      // Overrides the result set above: the exit key ends only the playback, and OnExitMail must
      // not close the whole function.
      c.SetMailResult(1);
      return;
    case Ctrl::kPassToCine: PassToCine(); return;
    default: return;
  }
}

void H3DRotationState_Rotating::Exit() {
  Ctrl& c = m_ctrl;
  c.Facade().CloseRotationPlayback();
  c.SetExternalScene(false);
  c.Stopwatch().Stop();
  c.ListenTicks(false);
  const float d = c.RangeAngle() - m_entryRange;
  if (c.Axis() == 0)
    c.Turn(0.0F, d);
  else
    c.Turn(d, 0.0F);
  c.ClearHelp();
  c.ApplyTrackball();
}

// Jumps to the given end value however far v overshoots, without carrying the excess: in a range
// of 0 to 6, 5 plus 4 gives 0, not 2.
int32_t Wrapped(int32_t v, int32_t lo, int32_t hi, int32_t below, int32_t above) {
  if (v > hi) return above;
  if (v < lo) return below;
  return v;
}
}  // namespace

// --------------------------------------------------------- progress bar

HAutoRatotaionCapuringProgressBar::HAutoRatotaionCapuringProgressBar(HObject* parent)
    : HObject(parent, HObject::AutoId{}) {
  HGraphObject* screen = GetTopmostGraphObject();
  // Without a screen neither control is created, which is why the other methods test both
  // pointers.
  if (!screen) return;
  const int32_t x = Layout("SYSTEM_PROGRESS_POSI_X"), y = Layout("SYSTEM_PROGRESS_POSI_Y");
  const int32_t w = Layout("SYSTEM_PROGRESS_WIDTH"), h = Layout("SYSTEM_PROGRESS_HEIGHT");
  m_progress = HUltraCtrlFactory4Dlg::Instance()->CreateProgressCtrl(screen, kProgressWidget, x, y, w, h);
  m_label = HUltraCtrlFactory4Dlg::Instance()->CreateLabel(screen, -1, x + w + 10, y, 63, h);
  if (m_progress) {
    m_progress->Hide();
    m_progress->Reset(m_maximum);
  }
  if (m_label) m_label->Hide();
}

HAutoRatotaionCapuringProgressBar::~HAutoRatotaionCapuringProgressBar() {
  delete m_label;
  delete m_progress;
}

void HAutoRatotaionCapuringProgressBar::SetMaximum(int32_t maximum) {
  m_maximum = maximum;
  if (m_progress) m_progress->SetRange(maximum);
  // A step of 0 leaves the bar alone but clamps the value to the new maximum and rewrites the
  // label; a value of 8 under a new maximum of 5 reads 5/5.
  Step(0);
}

void HAutoRatotaionCapuringProgressBar::Step(int32_t by) {
  // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined when
  // its bounds are reversed.
  m_value = std::clamp(m_value + by, 0, std::max(m_maximum, 0));
  if (m_progress && by != 0) m_progress->StepBy(by);
  WriteLabel();
}

void HAutoRatotaionCapuringProgressBar::Show() {
  if (m_progress) m_progress->Show();
  if (m_label) m_label->Show();
}

void HAutoRatotaionCapuringProgressBar::WriteLabel() {
  std::snprintf(m_text, sizeof m_text, "%d/%d", static_cast<int>(m_value), static_cast<int>(m_maximum));
  if (m_label) m_label->SetText(m_text);
}

// ----------------------------------------------------------- controller

H3DAutoRotationCtrl::H3DAutoRotationCtrl(HObject* parent, IVolumeRenderInterface* facade)
    : HObject(parent, kObjectId), m_facade(facade ? *facade : IVolumeRenderInterface::GetInstance()) {
  // Set directly and not through ChangeState, which needs an old state to leave.
  m_state = std::make_unique<H3DRotationState_SettingLRStartPosition>(*this);
  m_state->Enter();
  SendMail(AutoRotationMail::kSwitchId, AutoRotationMail::kSwitchMail, kRotationSetOp, 1);
  m_trackball = std::make_unique<HMouseResApplicant>(this, MOUSE_MANAGER_ID);
  ApplyTrackball();
  NotifyParentData(4042, 1);
  NotifyParentData(4041, 1);
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance()) chief->AddListener(kObjectId, INPUT_MAIL_CLOSE);
}

H3DAutoRotationCtrl::~H3DAutoRotationCtrl() {
  m_facade.FlushVolume();
  ReleaseTrackball();
  // Must be gone before the state's Exit: leaving playback calls ApplyTrackball, which does
  // nothing without the applicant and would otherwise take the trackball again.
  m_trackball.reset();
  m_mask.reset();
  m_state->Exit();
  m_state.reset();
  DeleteProgressBar();
  SendMail(AutoRotationMail::kSwitchId, AutoRotationMail::kSwitchMail, kRotationSetOp, 0);
  NotifyParentData(4042, 0);
  NotifyParentData(4041, 0);
  ListenTicks(false);
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance())
    chief->RemoveListener(kObjectId, INPUT_MAIL_CLOSE);
}

// The old state is left and destroyed before the new one enters, so resources both use, such as
// ticks and the external scene, are released and then taken anew. m_state is empty while Exit
// runs, so Exit must not cause an event to be dispatched.
void H3DAutoRotationCtrl::ChangeState(std::unique_ptr<H3DRotationState> next) {
  if (!next) return;
  std::unique_ptr<H3DRotationState> old = std::move(m_state);
  old->Exit();
  old.reset();
  m_state = std::move(next);
  m_state->Enter();
}

void H3DAutoRotationCtrl::InstallMask(const int32_t* items, int32_t count) {
  // Dropped first so that two guards never exist at once; plain assignment would build the new one
  // before destroying the old.
  m_mask.reset();
  m_maskItems = items;
  m_maskCount = count;
  m_mask = std::make_unique<HFuncMaskGuard>(this, items, count, true);
}

void H3DAutoRotationCtrl::Turn(float upDown, float leftRight) {
  // The array lives only for this call, so the receiver has to read it while the mail is being
  // delivered.
  float turn[3] = {upDown, leftRight, 0.0F};
  SendMail(VolumeRenderMail::kRenderTransmitterId, VolumeGeometryMail::kRotate, 0, reinterpret_cast<intptr_t>(turn));
}

void H3DAutoRotationCtrl::TurnWithRange(float delta, bool wrap) {
  if (m_axis == 0)
    Turn(0.0F, delta);
  else
    Turn(delta, 0.0F);
  // The volume turns by the full delta, and only the stored range is wrapped: 350 plus 20 becomes
  // 10, and exactly 360 or -360 becomes 0. One turn at most is taken off, so delta should stay
  // below 360.
  m_rangeAngle += delta;
  if (wrap && m_rangeAngle >= 360.0F) m_rangeAngle -= 360.0F;
  if (wrap && m_rangeAngle <= -360.0F) m_rangeAngle += 360.0F;
  ReportRange();
}

void H3DAutoRotationCtrl::Report(int32_t change, int32_t value) {
  HChangeCollector::Record(HIdentifiableVariant(kObjectId, change, VolumeParaOp::kChanged, value));
}

void H3DAutoRotationCtrl::ReportRange() {
  // Reported in thousandths of a degree, cut toward zero: 4.5 degrees goes out as 4500. The axis
  // not in use is reported as 0, so an old value does not linger after an axis change.
  const auto range = static_cast<int32_t>(m_rangeAngle * 1000.0F);
  if (m_axis == 0) {
    Report(AutoRotationMail::kLeftRightChanged, range);
    Report(AutoRotationMail::kUpDownChanged, 0);
  } else {
    Report(AutoRotationMail::kUpDownChanged, range);
    Report(AutoRotationMail::kLeftRightChanged, 0);
  }
}

void H3DAutoRotationCtrl::SetRunning(bool on) {
  m_running = on;
  Report(AutoRotationMail::kRunningChanged, on ? 1 : 0);
}

bool H3DAutoRotationCtrl::HoldsTrackball() { return m_trackball && m_trackball->Query(0xFFFF) == 2; }

void H3DAutoRotationCtrl::ApplyTrackball() {
  if (!m_trackball) return;
  const HCursorToolButtonSpec spec(IMAGE_BAR_ID, "3drotate", nullptr, nullptr, -1);
  m_trackball->Apply(false, false, 0, kRotationTrackballPriority, false, &spec, true, nullptr, 0);
}

void H3DAutoRotationCtrl::ReleaseTrackball() {
  if (m_trackball) m_trackball->Release(RES_TAG_ANY);
}

void H3DAutoRotationCtrl::ListenTicks(bool on) {
  // Repeated calls with the same value do nothing, so Enter, Exit and the destructor can call this
  // without tracking who switched ticks on, and no second listener is added.
  if (on == m_listening) return;
  m_listening = on;
  UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance();
  if (!chief) return;
  if (on)
    chief->AddListener(kObjectId, LOOP_MAIL_IDLE_TICKS);
  else
    chief->RemoveListener(kObjectId, LOOP_MAIL_IDLE_TICKS);
}

void H3DAutoRotationCtrl::SetExternalScene(bool on) {
  SendMail(VolumeRenderMail::kRenderImageId, VolumeRenderMail::kExternalScene, 0, on ? 1 : 0);
}

void H3DAutoRotationCtrl::ShowRotationMenu() {
  if (FindObjectById(IMG_MENU_CTRL_ID)) SendMail(IMG_MENU_CTRL_ID, MAIL_IMG_MENU_KIND, 0, AutoRotationMail::kRotationMenu);
}

void H3DAutoRotationCtrl::ShowHelp(const char* text) { ShowHelpBarPrompt(this, Translate(text)); }

void H3DAutoRotationCtrl::ClearHelp() { ClearHelpBarText(this); }

void H3DAutoRotationCtrl::CreateProgressBar() {
  // Makes a second call replace the bar instead of leaking the first.
  DeleteProgressBar();
  m_progress = new HAutoRatotaionCapuringProgressBar(this);
  m_progress->SetMaximum(m_frameCount);
  m_progress->Step(m_frameIndex);
  m_progress->Show();
}

void H3DAutoRotationCtrl::DeleteProgressBar() {
  delete m_progress;
  m_progress = nullptr;
}

void H3DAutoRotationCtrl::SetMailResult(intptr_t v) {
  // m_mail is set only while OnExitMail dispatches its event; at other times the result is
  // dropped.
  if (m_mail) m_mail->result = v;
}

uint32_t H3DAutoRotationCtrl::StopwatchUs() const {
  uint32_t seconds = 0, microseconds = 0;
  m_stopwatch.Elapsed(seconds, microseconds);
  // Wraps after about 4295 seconds. Differences of two readings stay right across the wrap because
  // they are unsigned, as long as the interval itself is shorter than that.
  return seconds * 1000000U + microseconds;
}

void H3DAutoRotationCtrl::Dispatch(int32_t kind, int32_t a, int32_t b) { m_state->HandleEvent(kind, a, b); }

intptr_t H3DAutoRotationCtrl::HandleMailA(HMessage& record, uint8_t phase) {
  if (record.mailId != INPUT_MAIL_MOVE) return HObject::HandleMailA(record, phase);
  if (record.data != 0) {
    const auto packed = static_cast<uint32_t>(record.data);
    // The low half is the sideways count and the high half the vertical one, both signed 16-bit:
    // 0xFFFE0003 gives 3 and -2.
    Dispatch(kTrackball, static_cast<int16_t>(packed & 0xFFFF), static_cast<int16_t>(packed >> 16));
  }
  return 2;
}

void H3DAutoRotationCtrl::OnValueMail(HMessage& record) {
  const auto op = static_cast<uint8_t>(record.param & 0xFF);
  const auto n = static_cast<int32_t>(record.data);
  // Describes one adjustable value, so that the four mails share the code below: where it is
  // stored, which change to report, its limits, and what it becomes when stepped past them.
  struct Value {
    int32_t* value;
    int32_t change, lo, hi, below, above;
    bool toggles;
  };
  Value v{};
  switch (record.mailId) {
    case AutoRotationMail::kAxisMail: v = {&m_axis, AutoRotationMail::kAxisChanged, 0, 1, 0, 1, true}; break;
    case AutoRotationMail::kBackAndForthMail: v = {&m_backAndForth, AutoRotationMail::kBackAndForthChanged, 0, 1, 0, 1, true}; break;
    case AutoRotationMail::kStepMail: v = {&m_stepIndex, AutoRotationMail::kStepChanged, 0, 6, 6, 0, false}; break;
    case AutoRotationMail::kSpeedMail: v = {&m_speedIndex, AutoRotationMail::kSpeedChanged, 1, 6, 6, 1, false}; break;
    default: return;
  }
  switch (op) {
    case VolumeParaOp::kQuery: record.result = *v.value; return;
    case VolumeParaOp::kMaximum: record.result = v.hi; return;
    case VolumeParaOp::kMinimum: record.result = v.lo; return;
    case VolumeParaOp::kStep: record.result = 1; return;
    case VolumeParaOp::kStepUpBy:
    case VolumeParaOp::kStepDownBy: break;
    default: return;
  }
  const int32_t before = *v.value;
  // A two-way value flips on either step operation; the amount and direction in the mail do not
  // count.
  if (v.toggles)
    *v.value = before ? 0 : 1;
  else
    *v.value = Wrapped(before + (op == VolumeParaOp::kStepUpBy ? n : -n), v.lo, v.hi, v.below, v.above);
  record.result = *v.value;
  Report(v.change, *v.value);
  // Sent last, because the states rely on m_axis being the new axis when they reset and report the
  // range.
  if (record.mailId == AutoRotationMail::kAxisMail && *v.value != before) Dispatch(kAxisChanged, *v.value);
}

void H3DAutoRotationCtrl::OnExitMail(HMessage& record) {
  if (IsHandled(record)) return;
  record.result = 0;
  // Lets the state answer through SetMailResult. States that have no case for kExit leave the
  // result at 0, which ends the function below.
  m_mail = &record;
  Dispatch(kExit);
  m_mail = nullptr;
  // Not taken by a recording or a playback: the function ends, which
  // deletes this controller; nothing of it is touched after.
  if (record.result == 0)
    SendMail(VolumeRenderMail::kFunctionSelectionId, VolumeRenderMail::kFunctionSelectMail, kRotationSetOp, 1);
  MarkHandled(record);
}

// Deletes the controller, but not beneath a mail it is still handling: then it only sets a flag,
// and OnMail deletes once the outermost call is done. The object must come from new.
void H3DAutoRotationCtrl::Retire() {
  if (m_handling > 0) {
    m_retired = true;
    return;
  }
  delete this;
}

void H3DAutoRotationCtrl::OnMail(HMessage& record) {
  ++m_handling;
  HandleMail(record);
  // The counter covers nested mails, so only the outermost call can delete. Nothing may follow
  // this line, as the members may be gone.
  if (--m_handling == 0 && m_retired) delete this;
}

void H3DAutoRotationCtrl::HandleMail(HMessage& record) {
  const auto op = static_cast<uint8_t>(record.param & 0xFF);
  const auto n = static_cast<int32_t>(record.data);
  switch (record.mailId) {
    case LOOP_MAIL_IDLE_TICKS: Dispatch(kTick); return;
    case INPUT_MAIL_CLOSE: OnExitMail(record); return;
    case AutoRotationMail::kSetMail: Dispatch(kSet); return;
    case AutoRotationMail::kFinishMail: Dispatch(kFinish); return;
    case AutoRotationMail::kPassToCineMail: Dispatch(kPassToCine); return;
    case AutoRotationMail::kLeftRightMail:
    case AutoRotationMail::kUpDownMail: {
      // True when the mail is for the axis in use; a query about the other axis is answered with
      // 0.
      const bool own = (record.mailId == AutoRotationMail::kLeftRightMail) == (m_axis == 0);
      if (op == VolumeParaOp::kQuery) {
        record.result = own ? static_cast<int32_t>(m_rangeAngle * 1000.0F) : 0;
        return;
      }
      if (op != VolumeParaOp::kStepUpBy && op != VolumeParaOp::kStepDownBy) return;
      // The state receives one signed step in whole degrees, so stepping down by 5 arrives as -5.
      Dispatch(record.mailId == AutoRotationMail::kLeftRightMail ? kLeftRight : kUpDown, op == VolumeParaOp::kStepUpBy ? n : -n);
      ReportRange();
      return;
    }
    case AutoRotationMail::kRunningMail:
      if (op == VolumeParaOp::kQuery) {
        record.result = m_running ? 1 : 0;
        return;
      }
      if (op != VolumeParaOp::kStepUpBy && op != VolumeParaOp::kStepDownBy) return;
      // Either step operation toggles the flag. It is set before the event goes out, so the state
      // entered by it already sees the new value.
      SetRunning(!m_running);
      record.result = m_running ? 1 : 0;
      Dispatch(m_running ? kRunOn : kRunOff);
      return;
    case AutoRotationMail::kAxisMail:
    case AutoRotationMail::kBackAndForthMail:
    case AutoRotationMail::kStepMail:
    case AutoRotationMail::kSpeedMail: OnValueMail(record); return;
    default: HObject::OnMail(record);
  }
}
