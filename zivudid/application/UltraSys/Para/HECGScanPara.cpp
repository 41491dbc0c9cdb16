/*
 * Controls ECG-triggered acquisition through three cooperating objects. The switch weighs the
 * user's request against the state of the module, sets the front end's channel and tells the block
 * of each change. The settings object keeps all trigger fields in one array, fits them to the
 * frame interval, sends them to the front end and the cine, and publishes the fields that changed.
 * The mode control sits in front of the trigger mode and routes a change through the display-mode
 * context when the dual display has to come or go.
 */
#include "zivudid/application/UltraSys/Para/HECGScanPara.h"

#include <algorithm>
#include <cstring>

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {

constexpr int32_t kFrameRateId = FeNotice::kFrameRate, kFrameRateMail = FeNotice::kFrameRateMail;

// The scan modes in which a trigger can run.
bool TriggerScanMode(int32_t code) {
  constexpr int32_t kModes[] = {0, 7, 8, 9, 10, 12, 16, 17, 18, 20};
  return std::find(std::begin(kModes), std::end(kModes), code) != std::end(kModes);
}

// The range and step of each integer field; the on/off fields have none.
struct Range {
  int32_t minimum, maximum, step;
  bool wrap;
};
// Rows are indexed by Field, so their order must follow that of the fields. The interval's row
// counts positions in kIntervals, 0 to 14, not milliseconds.
constexpr Range kRanges[] = {{0, 4, 1, true},    {0, 1, 1, false},  {0, 1990, 10, false}, {0, 1990, 10, false},
                             {25, 100, 25, false}, {0, 14, 1, false}, {0, 30, 1, false},   {0, 1, 1, false}};

bool IsSwitch(HEcgFeParamSet::Field f) { return f == HEcgFeParamSet::kTriggerOn || f == HEcgFeParamSet::kMarkerOn; }

// Every ECG function item: the gain, the trigger and each mode's settings.
constexpr int32_t kEcgItems[] = {53315, 53311, 53312, 53320, 53321, 53699, 53313, 53454, 53735};

// An interval missing from the table answers 0, just like the first entry. A caller that has to
// tell the two apart must compare the value itself with the entry.
int32_t IntervalIndex(int32_t interval) {
  const auto& t = HEcgFeParamSet::kIntervals;
  const auto it = std::find(t.begin(), t.end(), interval);
  return it == t.end() ? 0 : static_cast<int32_t>(it - t.begin());
}

}  // namespace

// ------------------------------------------------------------------ switch

HECGScanSwitch::HECGScanSwitch(HObject* parent) : HBoolParameter(parent, kObjectId) {
  Configure(kMailId, kTargetMailId, false);
  // The module's monitor publishes its plug-in and its removal.
  SubscribeMail(kReadyMail, kModuleId);
  SubscribeMail(kLostMail, kModuleId);
}

HECGScanSwitch::~HECGScanSwitch() {
  UnsubscribeMail(kReadyMail, kModuleId);
  UnsubscribeMail(kLostMail, kModuleId);
}

bool HECGScanSwitch::IsOwnMail(int32_t mailId) const {
  return mailId == kMailId || mailId == kPresentMail || mailId == kReadyMail || mailId == kLostMail ||
         mailId == kRequestedMail;
}

void HECGScanSwitch::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kMailId:
      if (ParaOpOf(record) == ParaOp::kSet) {
        // The request is stored apart from the value. The result is the value the switch really
        // took, which can differ from what was asked.
        m_requested = record.data != 0;
        SetValue(Wanted());
        record.result = m_value;
        return;
      }
      break;
    case kPresentMail:
      m_present = record.data != 0;
      SetValue(Wanted());
      return;
    case kReadyMail:
      // A ready module switches the value on only if it is present and the request stands. The
      // begin and end notices enclose the change, and the ready mail is published afterwards, when
      // the value is already set.
      m_ready = true;
      if (m_present && m_requested) {
        NotifyParent(kParaChangeBegin, 0, 0);
        SetValue(1);
        NotifyParent(kParaChangeEnd, 0, 0);
        PublishMail(kReadyMail, 0, 1);
      }
      return;
    case kLostMail:
      // The request is left as it is: when the module reports ready again, the switch comes back
      // on without being asked anew.
      m_ready = false;
      SetValue(0);
      return;
    case kRequestedMail:
      record.result = m_requested ? 1 : 0;
      return;
    default:
      break;
  }
  HBoolParameter::OnMail(record);
}

void HECGScanSwitch::Toggle() {
  m_requested = !m_requested;
  SetValue(Wanted());
}

bool HECGScanSwitch::GetDefaultValue() {
  // Asking for the default also marks the module present and replaces the request, so this is not
  // a plain read.
  m_present = true;
  bool found = false;
  // The call stands on the left because it fills found, which is read after it. With no preset the
  // request is off.
  m_requested = QueryPresetDefault(found) != 0 && found;
  return Wanted() != 0;
}

// The front end's ECG channel follows the switch; the trigger settings hear
// of it through the block.
void HECGScanSwitch::Apply() {
  HFeParamFacade::SetECGScan(m_value != 0);
  if (auto* block = dynamic_cast<HECGScanPara*>(GetParent())) block->SwitchChanged(m_value != 0);
}

// ---------------------------------------------------------------- settings

HEcgFeParamSet::HEcgFeParamSet(HObject* parent) : HParameter(parent, kObjectId) {
  AddDependency(HScanModePara::kObjectId);
  AddDependency(kFrameRateId);
  // In field order: mode 0, trigger off, delays 100 and 180, mode-3 value 25, interval 300, level
  // 0, marker off. The published copy starts equal, so nothing counts as changed yet.
  m_values = {0, 0, 100, 180, 25, 300, 0, 0};
  m_published = m_values;
}

bool HEcgFeParamSet::IsOwnMail(int32_t mailId) const {
  return std::find(kMails.begin(), kMails.end(), mailId) != kMails.end();
}

// Returns the timing with room made for a frame of x ms; modes other than 2 and 4 pass through
// unchanged. In mode 2 with x = 33, delays 100 and 130 are too close (30 < 43): d = 53 / 10 * 5 =
// 25, so B becomes 150.
HEcgFeParamSet::Timing HEcgFeParamSet::Fit(Timing t, int32_t x) {
  if (t.mode == 2 && t.delayB - t.delayA < x + 10) {
    const int32_t d = ((x + 20) / 10) * 5;
    t.delayB = t.delayA + 2 * d;
    if (t.delayB > kMaxDelay) {
      // Both delays move down by the overshoot, which keeps the gap just worked out.
      t.delayA -= t.delayB - kMaxDelay;
      t.delayB = kMaxDelay;
    }
  } else if (t.mode == 4 && t.interval < x + 110) {
    // Takes the first table entry that is long enough, at least 143 for x = 33. If there is none,
    // the interval stays.
    const auto it = std::find_if(kIntervals.begin(), kIntervals.end(), [&](int32_t v) { return v >= x + 110; });
    if (it != kIntervals.end()) t.interval = *it;
  }
  return t;
}

int32_t HEcgFeParamSet::ReadFrameInterval() {
  const auto* fps = reinterpret_cast<const float*>(SendMail(kFrameRateId, kFrameRateMail, ParaOp::kQuery, 0));
  // Without a frame rate there is no frame to keep the trigger apart from.
  if (!fps || !(*fps > 0.0f)) return 0;
  // Rounded to the nearest millisecond: 30 frames per second give 33, 60 give 17.
  return static_cast<int32_t>(1000.0f / *fps + 0.5f);
}

void HEcgFeParamSet::ApplyBracketed() {
  NotifyParent(kParaChangeBegin, 0, 0);
  Apply();
  SendValue();
  NotifyParent(kParaChangeEnd, 0, 0);
}

// With apply false just the fields are fitted; ModeRule uses this so that its own ApplyBracketed
// sends the fitted values in one go.
void HEcgFeParamSet::FitAndApply(bool apply) {
  const Timing t = Fit({Get(kMode), Get(kDelayA), Get(kDelayB), Get(kInterval)}, m_frameInterval);
  m_values[kDelayA] = t.delayA;
  m_values[kDelayB] = t.delayB;
  m_values[kInterval] = t.interval;
  if (apply) ApplyBracketed();
}

void HEcgFeParamSet::MaskItem(HObject& sender, int32_t item, bool masked) {
  sender.SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, masked ? 1 : 0, item);
}

void HEcgFeParamSet::ModeRule() {
  const int32_t mode = Get(kMode);
  // Modes 0 and 2 cannot carry the trigger switch over, so it is cleared before anything goes out.
  if (mode == 0 || mode == 2) m_values[kTriggerOn] = 0;
  if (mode == 2 || mode == 4) FitAndApply(false);
  ApplyBracketed();
  // Which settings each mode puts away (the others it uses): 53312 the
  // trigger switch of the one-trigger modes, 53320 and 53321 the delays,
  // 53699 the mode-3 value, 53313 the interval.
  static constexpr bool kItems[5][5] = {{true, true, true, true, true},
                                        {false, false, true, true, true},
                                        {true, false, false, true, true},
                                        {false, true, true, false, true},
                                        {false, true, true, true, false}};
  // True masks an item. Mode 2, for example, masks the trigger switch, the mode-3 value and the
  // interval, and leaves the two delays on offer.
  const bool* on = kItems[std::clamp(mode, 0, 4)];
  MaskItem(*this, 53312, on[0]);
  if (mode == 3) {
    MaskItem(*this, 53699, on[3]);
    MaskItem(*this, 53320, on[1]);
    MaskItem(*this, 53321, on[2]);
  } else {
    MaskItem(*this, 53320, on[1]);
    MaskItem(*this, 53321, on[2]);
    MaskItem(*this, 53699, on[3]);
  }
  MaskItem(*this, 53313, on[4]);
}

void HEcgFeParamSet::TriggerAvailability() {
  const bool scanning = SendMail(HECGScanSwitch::kObjectId, HECGScanSwitch::kMailId, ParaOp::kQuery, 0) == 1;
  if (scanning && TriggerScanMode(m_scanMode)) {
    MaskItem(*this, 53311, false);
    // Runs even when the mode has not changed, since the masks of the single settings are set
    // there.
    ModeRule();
    return;
  }
  MaskItem(*this, 53311, true);
  // Where no trigger can run the mode falls back to 0, and ModeRule carries that to the front end
  // and the menus. In mode 0 already, nothing is sent.
  if (Get(kMode) != 0) {
    m_values[kMode] = 0;
    ModeRule();
  }
}

void HEcgFeParamSet::OnScanSwitch(bool on) {
  if (on) {
    // While imaging is stopped, switching on leaves the items as they are.
    if (SendMail(IMAGING_SYSTEM_ID, MAIL_IMAGING_STOPPED, 0, 0) != 0) return;
    for (int32_t item : {53315, 53290, 53454, 53735}) MaskItem(*this, item, false);
    TriggerAvailability();
    return;
  }
  // The mode is ended before the items are masked, so that the front end does not keep a trigger
  // after the switch is off.
  if (Get(kMode) != 0) {
    m_values[kMode] = 0;
    ModeRule();
  }
  for (int32_t item : kEcgItems) MaskItem(*this, item, true);
}

// Works out the candidate value in v without storing it; false means that the op or the data gives
// none. The caller passes v through Allowed before Change.
bool HEcgFeParamSet::Step(Field f, uint8_t op, int32_t data, int32_t& v) const {
  const Range& r = kRanges[f];
  // The interval is stepped by table position and turned back into milliseconds at the end.
  const int32_t now = f == kInterval ? IntervalIndex(Get(kInterval)) : Get(f);
  int32_t step = r.step;
  // By n: the delays move n steps; the others one step whatever n is.
  if ((op == ParaOp::kStepUpBy || op == ParaOp::kStepDownBy) && (f == kDelayA || f == kDelayB)) step *= data;
  switch (op) {
    case ParaOp::kStepUp:
    case ParaOp::kStepUpBy:
      v = now + step;
      break;
    case ParaOp::kStepDown:
    case ParaOp::kStepDownBy:
      v = now - step;
      break;
    case ParaOp::kSet:
      v = f == kInterval ? IntervalIndex(data) : data;
      // Catches data that is not in the table, which IntervalIndex has turned into position 0.
      if (f == kInterval && data != kIntervals[static_cast<size_t>(v)]) return false;
      break;
    default:
      return false;
  }
  // A delay stepped by n is taken or refused whole.
  if ((f == kDelayA || f == kDelayB) && step != r.step) return true;
  // The mode is the one field that wraps: up from 4 gives 0, down from 0 gives 4.
  if (v > r.maximum) v = r.wrap ? r.minimum : r.maximum;
  if (v < r.minimum) v = r.wrap ? r.maximum : r.minimum;
  if (f == kInterval) v = kIntervals[static_cast<size_t>(v)];
  return true;
}

bool HEcgFeParamSet::Allowed(Field f, uint8_t op, int32_t v) const {
  const int32_t x = m_frameInterval;
  const bool byN = op == ParaOp::kStepUpBy || op == ParaOp::kStepDownBy;
  // A step by n keeps the delays apart by more than a frame in mode 2.
  if (f == kDelayA && byN) return v >= 0 && v <= kMaxDelay && (Get(kMode) != 2 || Get(kDelayB) >= v + x + 10);
  if (f == kDelayB && byN) return v >= 0 && v <= kMaxDelay && v - x - 10 >= Get(kDelayA);
  // The interval leaves room for a frame.
  if (f == kInterval) return v >= x + 100;
  return true;
}

void HEcgFeParamSet::Change(Field f, int32_t v) {
  // An unchanged value sends nothing, so setting the same value twice costs no second trip to the
  // front end.
  if (v == Get(f)) return;
  // Stored before the switch below, because ModeRule, Apply and SendValue all read the array.
  m_values[f] = v;
  switch (f) {
    case kMode:
      ModeRule();
      break;
    case kLevel:
      // The level and the marker have front-end calls of their own, so a change of either does not
      // send the trigger settings again.
      HFeParamFacade::SetECGLevel(v);
      SendValue();
      break;
    case kMarkerOn:
      NotifyParent(kParaChangeBegin, 0, 0);
      HFeParamFacade::SetECGTrigMarker(v != 0);
      SendValue();
      NotifyParent(kParaChangeEnd, 0, 0);
      break;
    default:
      ApplyBracketed();
      break;
  }
}

void HEcgFeParamSet::OnMail(HMessage& record) {
  // The panel's refresh: a frozen picture takes no ECG setting; a live one
  // offers what the switch and the trigger mode allow.
  if (record.mailId == HolderMail::kFreeze) {
    if (record.data != 0) {
      for (int32_t item : kEcgItems) MaskItem(*this, item, true);
    } else {
      OnScanSwitch(SendMail(HECGScanSwitch::kObjectId, HECGScanSwitch::kMailId, ParaOp::kQuery, 0) == 1);
    }
    return;
  }
  const auto it = std::find(kMails.begin(), kMails.end(), record.mailId);
  if (it == kMails.end()) return;
  // The position of a mail in kMails is its field, so both must keep the same order.
  const auto f = static_cast<Field>(it - kMails.begin());
  const uint8_t op = ParaOpOf(record);
  // These ops concern the whole set, not the field whose mail brought them, and go to the base
  // class.
  if (op == ParaOp::kReset || op == ParaOp::kApply || op == ParaOp::kRecalculate) {
    HParameter::OnMail(record);
    return;
  }
  const auto data = static_cast<int32_t>(record.data);
  const Range& r = kRanges[f];
  if (IsSwitch(f)) {
    switch (op) {
      // A switch has two states, so a step in either direction, by whatever count, flips it.
      case ParaOp::kStepUp:
      case ParaOp::kStepDown:
      case ParaOp::kStepUpBy:
      case ParaOp::kStepDownBy:
      case ParaOp::kToggle:
        Change(f, Get(f) ? 0 : 1);
        break;
      case ParaOp::kSet:
        Change(f, data != 0 ? 1 : 0);
        break;
      case ParaOp::kOff:
        Change(f, 0);
        break;
      case ParaOp::kOn:
        Change(f, 1);
        break;
      case ParaOp::kValueList:
        AnswerSwitchValueList(record);
        return;
      default:
        break;
    }
    record.result = Get(f);
    return;
  }
  int32_t v = 0;
  switch (op) {
    case ParaOp::kMaximum:
      // The interval answers its limits in milliseconds, from the ends of the table, and not as
      // positions.
      record.result = f == kInterval ? kIntervals.back() : r.maximum;
      return;
    case ParaOp::kMinimum:
      record.result = f == kInterval ? kIntervals.front() : r.minimum;
      return;
    case ParaOp::kStep:
      record.result = r.step;
      return;
    case 80:
      record.result = 0;
      return;
    case ParaOp::kValueList:
      AnswerIntValueList(record, r.maximum, r.minimum, r.step);
      return;
    case ParaOp::kNext:
    case ParaOp::kPrevious: {
      // The neighbour of the data's value, nothing changed.
      int32_t n = f == kInterval ? IntervalIndex(data) : data;
      n += op == ParaOp::kNext ? r.step : -r.step;
      n = std::clamp(n, r.minimum, r.maximum);
      record.result = f == kInterval ? kIntervals[static_cast<size_t>(n)] : n;
      return;
    }
    default:
      break;
  }
  // A refused step changes nothing; the result then still tells the value in force.
  if (Step(f, op, data, v) && Allowed(f, op, v)) Change(f, v);
  record.result = Get(f);
}

// Loads the preset, replacing values outside their range. Mode, trigger and marker start off
// whatever the preset says.
void HEcgFeParamSet::ResetToDefault() {
  auto preset = [&](int32_t mail, int32_t fallback) {
    bool found = false;
    const intptr_t v = QueryPresetValue(mail, found);
    return found ? static_cast<int32_t>(v) : fallback;
  };
  m_values[kMode] = 0;
  m_values[kTriggerOn] = 0;
  int32_t a = preset(kMails[kDelayA], 0), b = preset(kMails[kDelayB], 0);
  // The delays are judged as a pair: if either is out of range, both are replaced.
  if (a < 0 || a > kMaxDelay || b < 0 || b > kMaxDelay) {
    a = 100;
    b = 180;
  }
  m_values[kDelayA] = a;
  m_values[kDelayB] = b;
  const int32_t m3 = preset(kMails[kMode3], 25);
  m_values[kMode3] = m3 < 25 || m3 > 100 ? 25 : m3;
  const int32_t interval = preset(kMails[kInterval], 100);
  // Position 0 alone does not prove a match, so the value is compared as well; an interval outside
  // the table becomes 300.
  m_values[kInterval] = IntervalIndex(interval) == 0 && interval != kIntervals[0] ? 300 : interval;
  const int32_t level = preset(kMails[kLevel], 0);
  m_values[kLevel] = level < 0 || level > 30 ? 0 : level;
  m_values[kMarkerOn] = 0;
  // Scan mode and frame interval are read before TriggerAvailability, which decides by the first
  // and may fit the timing to the second.
  m_scanMode = static_cast<int32_t>(SendMail(HScanModePara::kObjectId, HScanModePara::kMailId, ParaOp::kQuery, 0));
  m_frameInterval = ReadFrameInterval();
  TriggerAvailability();
  // Everything goes out with the next publication.
  for (int32_t i = 0; i < kFields; ++i) m_published[i] = IsSwitch(static_cast<Field>(i)) ? !m_values[i] : m_values[i] + 1;
  Update();
}

// Acts just on real changes of its two sources. A new frame interval refits the timing if a
// trigger mode is on; in mode 0 it is merely remembered.
void HEcgFeParamSet::Recalculate() {
  const auto code = static_cast<int32_t>(SendMail(HScanModePara::kObjectId, HScanModePara::kMailId, ParaOp::kQuery, 0));
  if (code != m_scanMode) {
    m_scanMode = code;
    TriggerAvailability();
  }
  const int32_t x = ReadFrameInterval();
  if (x != m_frameInterval) {
    m_frameInterval = x;
    if (Get(kMode) != 0) FitAndApply(true);
  }
}

// The probe acquires by the trigger and marks its points as the marker
// says, and the module draws its trace at the ECG level.
void HEcgFeParamSet::Apply() {
  HFeParamFacade::SetECGTrigMarker(Get(kMarkerOn) != 0);
  HFeParamFacade::SetECGLevel(Get(kLevel));
  HFeParamFacade::SetECGTrigConstant(kConstant);
  HFeParamFacade::SetECGTrigMode(Get(kMode), Get(kTriggerOn) != 0, Get(kDelayA), Get(kDelayB));
  // The cine keeps the trigger its frames come under, with the values of
  // the mode in force alone.
  const int32_t mode = Get(kMode);
  // Mode 2 passes both delays in its own two places and zeros for modes 1, 3 and 4.
  const auto of = [mode](int32_t wanted, int32_t value) { return mode == wanted ? value : 0; };
  HDscParamFacade::GetInstance()->SetCineEcgTrigger(mode, Get(kTriggerOn) != 0, of(1, Get(kDelayA)), of(2, Get(kDelayA)),
                                                    of(2, Get(kDelayB)), of(3, Get(kMode3)), of(4, Get(kInterval)));
}

void HEcgFeParamSet::SendValue() {
  for (int32_t i = 0; i < kFields; ++i) {
    // The copy follows each publication, so a second call without a change sends nothing.
    if (m_values[i] == m_published[i]) continue;
    PublishMail(kTargets[static_cast<size_t>(i)], ParaOp::kPublish, m_values[i]);
    m_published[i] = m_values[i];
  }
}

// ------------------------------------------------------------ trigger mode

namespace {
constexpr int32_t kModeChangeWithHint = 25091;
constexpr uint16_t kModeListOp = 37;
// The start of the display-mode description: the mode and its frozen flag.
struct ModeHead {
  int32_t modeId;
  int32_t frozen;
};
}  // namespace

// Asks the settings each time instead of keeping a copy, so it cannot go stale.
int32_t HECGTrigModeCtrl::Mode() {
  return static_cast<int32_t>(SendMail(ECG_PARAMS_ID, ECG_MAIL_TRIGGER, ParaOp::kQuery, 0));
}

// Entering or leaving the dual trigger goes through the display mode, with the wanted trigger mode
// sent along as the hint. Between the other modes the display stays and the settings are set
// directly.
void HECGTrigModeCtrl::ChangeTo(int32_t mode) {
  const auto* head = reinterpret_cast<const ModeHead*>(SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_RECORD, 0, 0));
  // A frozen loop keeps the trigger it was acquired with.
  if (head && head->frozen != 0) return;
  const bool dual = SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_CODE, 0, 0) == kDualTriggerDisplay;
  const auto hint = static_cast<uint16_t>(static_cast<int16_t>(mode));
  if (mode == kDualTrigger && !dual)
    SendMail(DISP_MODE_CONTEXT_ID, kModeChangeWithHint, hint, kDualTriggerDisplay);
  else if (mode != kDualTrigger && dual)
    SendMail(DISP_MODE_CONTEXT_ID, kModeChangeWithHint, hint, kSingleB);
  else
    SendMail(ECG_PARAMS_ID, ECG_MAIL_TRIGGER, ParaOp::kSet, mode);
}

void HECGTrigModeCtrl::OnMail(HMessage& record) {
  if (record.mailId != ECG_MAIL_TRIGGER) {
    HObject::OnMail(record);
    return;
  }
  const int32_t now = Mode();
  switch (record.param & 0xFF) {
    case ParaOp::kQuery:
      record.result = now;
      return;
    case kModeListOp:
    case ParaOp::kValueList:
      AnswerIntValueList(record, kModes - 1, 0, 1);
      return;
    case 80:
      record.result = 0;
      return;
    case ParaOp::kSet: {
      const auto wanted = static_cast<int32_t>(record.data);
      // A mode out of range or already in force is ignored, and the result below reports the
      // current one.
      if (wanted >= 0 && wanted < kModes && wanted != now) ChangeTo(wanted);
      break;
    }
    case ParaOp::kStepUp:
    case ParaOp::kStepUpBy:
    case ParaOp::kToggle:
      ChangeTo((now + 1) % kModes);
      break;
    case ParaOp::kStepDown:
    case ParaOp::kStepDownBy:
      // Adding kModes - 1 steps back without a negative remainder: from 0 it gives the last mode.
      ChangeTo((now + kModes - 1) % kModes);
      break;
    default:
      HObject::OnMail(record);
      return;
  }
  // Read again rather than assumed, because ChangeTo does nothing on a frozen loop.
  record.result = Mode();
}

// ------------------------------------------------------------------- block

HECGScanPara::HECGScanPara(HObject* parent) : HObject(parent, kObjectId) {
  // No pointer is kept here; the settings reach the switch by mail through its object id.
  new HECGScanSwitch(this);
  m_settings = new HEcgFeParamSet(this);
}
