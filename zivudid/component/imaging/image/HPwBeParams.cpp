#include "zivudid/component/imaging/image/HPwBeParams.h"

#include <algorithm>

#include "zivudid/application/UltraSys/Para/HParaField.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/component/imaging/image/HImg.h"

namespace {

constexpr int32_t kPwImageKind = 2;
constexpr int32_t kPwGainIndexMax = 30;
constexpr int32_t kWrappedQueryMail = 25018;

using Setter = void (HDscParamFacade::*)(int32_t);
using SwitchSetter = void (HDscParamFacade::*)(bool);

// One value pair: an on/off or an integer value, its limits, the mail and
// announcement ids of the ordinary and the tissue set, the value it takes
// when the preset names none, and the engine setter of the current set.
struct PairRow {
  bool onOff;
  int32_t maximum, minimum, step;
  bool wrap;
  int32_t mail[2];
  int32_t target[2];
  int32_t fallback;
  Setter setter;
  SwitchSetter switchSetter;
};

// The preset store holds no PW display values yet; until it does, the
// values it does not name start where the spectrum shows its flow plainly
// (the minimum would start at the darkest gain with the base line at the
// bottom).
constexpr PairRow kPairs[HBePwTDIMode::PAIRS] = {
    {true, 1, 0, 1, false, {24999, 25180}, {2274, 2410}, 0, nullptr, &HDscParamFacade::SetPwTraceMax},
    {true, 1, 0, 1, false, {25000, 25182}, {2275, 2412}, 0, nullptr, &HDscParamFacade::SetPwTraceAvg},
    {true, 1, 0, 1, false, {25021, 25179}, {2294, 2409}, 0, nullptr, &HDscParamFacade::SetPwReverse},
    {false, 3, 1, 1, true, {25002, 25181}, {2277, 2411}, 3, &HDscParamFacade::SetPwTraceRange, nullptr},
    {false, 5, 0, 1, true, {25189, 25217}, {2427, 2425}, 2, &HDscParamFacade::SetPwTraceThreshold, nullptr},
    {false, 4, 0, 1, true, {25190, 25211}, {2428, 2426}, 2, &HDscParamFacade::SetPwTraceSmooth, nullptr},
    {true, 1, 0, 1, false, {25092, 25191}, {2342, 2429}, 0, nullptr, &HDscParamFacade::SetPwSpecAutoCalc},
    {false, 8, 0, 1, true, {25193, 25210}, {2430, 2431}, 4, &HDscParamFacade::SetPwBaseline, nullptr},
    {false, kPwGainIndexMax, 0, 1, false, {25206, 25207}, {2438, 2439}, 15, &HDscParamFacade::SetPwGain, nullptr},
    {false, 72, 24, 2, true, {25208, 25209}, {2440, 2441}, 48, &HDscParamFacade::SetPwCompress, nullptr},
    {false, 100, 0, 2, false, {24322, 25212}, {1933, 2442}, 50, &HDscParamFacade::SetPwAudioVolume, nullptr},
    {true, 1, 0, 1, false, {25236, 25237}, {2452, 2453}, 1, nullptr, &HDscParamFacade::SetPwAudioSwitch},
};

// The pair and set a mail id names; false for another mail.
bool FindPair(int32_t mailId, int32_t& pair, int32_t& set) {
  for (int32_t p = 0; p < HBePwTDIMode::PAIRS; ++p)
    for (int32_t s = 0; s < 2; ++s)
      if (kPairs[p].mail[s] == mailId) {
        pair = p;
        set = s;
        return true;
      }
  return false;
}

// Applies the mail's op to v through the pair's field; answers the result.
intptr_t HandleField(const PairRow& row, int32_t set, HMessage& record, int32_t& v) {
  if (row.onOff) {
    auto b = static_cast<uint8_t>(v != 0);
    const intptr_t r = HParaSwitchField(row.mail[set], row.target[set]).Handle(record, b);
    v = b;
    return r;
  }
  HParaIntField field;
  field.Init(row.maximum, row.minimum, row.step, row.wrap, row.mail[set], row.target[set]);
  return field.Handle(record, v);
}

// The preset's value of a mail id for the PW image; fallback when the
// preset does not name one. Integers are held in their range, switches are
// on only when named and non-zero.
int32_t PresetValue(HObject& owner, const PairRow& row, int32_t set) {
  int32_t found = 0;
  const intptr_t v = owner.SendMailPackParam(kImgPresetProxyId, row.mail[set], kPwImageKind, ParaOp::kDefaultQuery,
                                             reinterpret_cast<intptr_t>(&found));
  if (!found) return row.fallback;
  if (row.onOff) return v != 0 ? 1 : 0;
  int32_t value = static_cast<int32_t>(v);
  ClampParaValue(value, row.maximum, row.minimum, false);
  return value;
}

void ReportTo(HObject& child, int32_t note, int32_t target, intptr_t value) {
  HImgParaValue v{target, 0, value};
  child.NotifyParent(note, 0, reinterpret_cast<intptr_t>(&v));
}

}  // namespace

// ---------------------------------------------------------------- TDI mode

HBePwTDIMode::HBePwTDIMode(HObject* image) : HObject(image, kLocalId) {
  for (int32_t p = 0; p < PAIRS; ++p) m_values[p][kOrdinary] = m_values[p][kTissue] = kPairs[p].fallback;
}

bool HBePwTDIMode::IsOwnMail(int32_t mailId) {
  int32_t pair = 0, set = 0;
  return mailId == kModeMail || mailId == kInvertBaseLineMail || FindPair(mailId, pair, set);
}

int32_t HBePwTDIMode::GainPercent(int32_t index) {
  return std::clamp(index, 0, kPwGainIndexMax) * 100 / kPwGainIndexMax;
}

int32_t HBePwTDIMode::GainIndexOf(int32_t percent) {
  for (int32_t i = 0; i <= kPwGainIndexMax; ++i)
    if (GainPercent(i) == percent) return i;
  return 0;
}

int32_t HBePwTDIMode::Announced(int32_t pair, int32_t set) const {
  const int32_t v = m_values[pair][set];
  return pair == GAIN ? GainPercent(v) : v;
}

void HBePwTDIMode::SetAllFlags(bool on) {
  m_modeChanged = on;
  for (bool& f : m_changed) f = on;
}

void HBePwTDIMode::OnMail(HMessage& record) {
  const uint8_t op = ParaOpOf(record);
  if (record.mailId == kModeMail) {
    if (op == ParaOp::kQuery || op == ParaOp::kQueryAlt) record.result = m_mode;
    return;
  }
  if (record.mailId == kInvertBaseLineMail) {
    // The spectrum was turned over: the base line follows, so that zero
    // stays where it was on the screen.
    int32_t& b = m_values[BASE_LINE][m_mode];
    b = kPairs[BASE_LINE].maximum - b;
    Report(HImgIds::kNoteDispValue, kPairs[BASE_LINE].target[m_mode], b);
    return;
  }
  int32_t pair = 0, set = 0;
  if (!FindPair(record.mailId, pair, set)) {
    HObject::OnMail(record);
    return;
  }
  const PairRow& row = kPairs[pair];
  int32_t& v = m_values[pair][set];
  const int32_t before = v;
  if (pair == GAIN && op == ParaOp::kQueryAlt) {
    // The ordinary gain answers its percentage when asked with data 0.
    record.result = set == kOrdinary && record.data == 0 ? GainPercent(v) : v;
    return;
  }
  if (pair == BASE_LINE && set == kOrdinary && op == ParaOp::kReset) {
    v = PresetValue(*this, row, set);
  } else {
    HandleField(row, set, record, v);
  }
  bool changed = v != before;
  m_changed[pair] = changed;
  // Any volume mail also switches the ordinary sound on.
  if (pair == AUDIO_VOLUME && set == kOrdinary && !m_values[AUDIO_SWITCH][kOrdinary]) {
    m_values[AUDIO_SWITCH][kOrdinary] = 1;
    m_changed[AUDIO_SWITCH] = changed = true;
  }
  if (changed) Update();
}

void HBePwTDIMode::SetTdiMode(int32_t mode, bool available) {
  const int32_t wanted = available ? std::clamp(mode, kOrdinary, kTissue) : kOrdinary;
  if (wanted == m_mode) return;
  m_mode = wanted;
  SetAllFlags(true);
  Update();
}

void HBePwTDIMode::Apply() {
  if (m_modeChanged)
    for (bool& f : m_changed) f = true;
  HDscParamFacade& facade = *HDscParamFacade::GetInstance();
  bool any = m_modeChanged;
  // A new gain passes the volume too while the sound is on; the volume
  // then goes once.
  bool volumeSent = false;
  for (int32_t p = 0; p < PAIRS; ++p) {
    if (!m_changed[p] || (p == AUDIO_VOLUME && volumeSent)) continue;
    any = true;
    const PairRow& row = kPairs[p];
    const int32_t v = Current(p);
    if (row.setter) (facade.*row.setter)(v);
    if (row.switchSetter) (facade.*row.switchSetter)(v != 0);
    if (p == GAIN && Current(AUDIO_SWITCH) != 0) {
      facade.SetPwAudioVolume(Current(AUDIO_VOLUME));
      volumeSent = true;
    }
  }
  if (any) facade.RefreshPwImage();
}

void HBePwTDIMode::Report(int32_t note, int32_t target, int32_t value) { ReportTo(*this, note, target, value); }

void HBePwTDIMode::SendValue() {
  if (m_modeChanged) Report(HImgIds::kNoteDispValue, kModeTarget, m_mode);
  for (int32_t p = 0; p < PAIRS; ++p)
    if (m_changed[p]) Report(HImgIds::kNoteDispValue, kPairs[p].target[m_mode], Announced(p, m_mode));
}

void HBePwTDIMode::Update() {
  Apply();
  SendValue();
  SetAllFlags(false);
}

void HBePwTDIMode::StoreValueSilently() {
  Report(HImgIds::kNoteStoreDispValue, kModeTarget, m_mode);
  for (int32_t p = 0; p < PAIRS; ++p)
    for (int32_t s = 0; s < 2; ++s) Report(HImgIds::kNoteStoreDispValue, kPairs[p].target[s], Announced(p, s));
}

void HBePwTDIMode::ResetToDefault() {
  m_mode = kOrdinary;
  for (int32_t p = 0; p < PAIRS; ++p)
    for (int32_t s = 0; s < 2; ++s) m_values[p][s] = PresetValue(*this, kPairs[p], s);
  m_values[AUDIO_SWITCH][kOrdinary] = m_values[AUDIO_SWITCH][kTissue] = 1;
  RestoreSilently();
}

void HBePwTDIMode::LoadFromRecord(const RecordQuery& query) {
  SetAllFlags(false);
  intptr_t mode = m_mode;
  if (query(kModeMail, mode) && static_cast<int32_t>(mode) != m_mode) {
    m_mode = std::clamp(static_cast<int32_t>(mode), kOrdinary, kTissue);
    m_modeChanged = true;
  }
  for (int32_t p = 0; p < PAIRS; ++p) {
    int32_t stored[2] = {m_values[p][kOrdinary], m_values[p][kTissue]};
    for (int32_t set = 0; set < 2; ++set) {
      intptr_t v = 0;
      if (!query(kPairs[p].mail[set], v)) continue;
      stored[set] = p == GAIN ? GainIndexOf(static_cast<int32_t>(v)) : static_cast<int32_t>(v);
      if (!kPairs[p].onOff) ClampParaValue(stored[set], kPairs[p].maximum, kPairs[p].minimum, false);
      if (kPairs[p].onOff) stored[set] = stored[set] != 0 ? 1 : 0;
    }
    if (stored[kOrdinary] == m_values[p][kOrdinary] && stored[kTissue] == m_values[p][kTissue]) continue;
    m_values[p][kOrdinary] = stored[kOrdinary];
    m_values[p][kTissue] = stored[kTissue];
    m_changed[p] = true;
  }
  // The engine takes every value of the set; only what changed is told.
  bool changed[PAIRS];
  std::copy_n(m_changed, PAIRS, changed);
  const bool modeChanged = m_modeChanged;
  SetAllFlags(true);
  m_modeChanged = false;
  Apply();
  std::copy_n(changed, PAIRS, m_changed);
  m_modeChanged = modeChanged;
  SendValue();
  SetAllFlags(false);
}

void HBePwTDIMode::RestoreSilently() {
  SetAllFlags(true);
  StoreValueSilently();
  Apply();
  SetAllFlags(false);
}

// ---------------------------------------------------------------- angle

HDAngle::HDAngle(HObject* image, int32_t otherImage) : HObject(image, kLocalId), m_otherImage(otherImage) {}

int32_t HDAngle::QuickUp(int32_t a) {
  if (a < -60 || a >= 60) return -60;
  return a < 0 ? 0 : 60;
}

int32_t HDAngle::QuickDown(int32_t a) {
  if (a < -59 || a > 60) return 60;
  return a <= 0 ? -60 : 0;
}

void HDAngle::OnMail(HMessage& record) {
  if (record.mailId == kQuickMail) {
    const uint8_t op = ParaOpOf(record);
    if (op == ParaOp::kStepUpBy) SetValue(QuickUp(m_value));
    if (op == ParaOp::kStepDownBy) SetValue(QuickDown(m_value));
    record.result = 0;
    return;
  }
  if (record.mailId != kMailId) {
    HObject::OnMail(record);
    return;
  }
  HParaIntField field;
  field.Init(kMaximum, kMinimum, 1, true, kMailId, kTargetMailId);
  int32_t v = m_value;
  field.Handle(record, v);
  SetValue(v);
}

void HDAngle::SetValue(int32_t angle) {
  const int32_t v = std::clamp(angle, kMinimum, kMaximum);
  if (v == m_value) return;
  m_value = v;
  SendValue();
}

void HDAngle::SendValue() {
  ReportTo(*this, HImgIds::kNoteDispValue, kTargetMailId, m_value);
  // The other spectral image sets the same angle; it finds it unchanged
  // and does not send it back.
  HImgParaQuery set{ParaOp::kSet, kMailId, m_value, 0};
  SendMail(m_otherImage, kWrappedQueryMail, 0, reinterpret_cast<intptr_t>(&set));
}

void HDAngle::ResetToDefault() {
  int32_t found = 0;
  const intptr_t v =
      SendMailPackParam(kImgPresetProxyId, kMailId, kPwImageKind, ParaOp::kDefaultQuery, reinterpret_cast<intptr_t>(&found));
  m_value = found ? std::clamp(static_cast<int32_t>(v), kMinimum, kMaximum) : 0;
  ReportTo(*this, HImgIds::kNoteStoreDispValue, kTargetMailId, m_value);
}

// ---------------------------------------------------------------- time mark

void HDTimeMark::OnMail(HMessage& record) {
  if (record.mailId != kMailId) {
    HObject::OnMail(record);
    return;
  }
  uint8_t on = m_on;
  HParaSwitchField(kMailId, kTargetMailId).Handle(record, on);
  SetOn(on != 0);
}

void HDTimeMark::SetOn(bool on) {
  if (on == (m_on != 0)) return;
  m_on = on ? 1 : 0;
  ReportTo(*this, HImgIds::kNoteDispValue, kTargetMailId, m_on);
}

void HDTimeMark::ResetToDefault() {
  int32_t found = 0;
  const intptr_t v =
      SendMailPackParam(kImgPresetProxyId, kMailId, kPwImageKind, ParaOp::kDefaultQuery, reinterpret_cast<intptr_t>(&found));
  m_on = found && v != 0 ? 1 : 0;
  ReportTo(*this, HImgIds::kNoteStoreDispValue, kTargetMailId, m_on);
}
