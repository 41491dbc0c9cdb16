/*
 * Turns mails into changes of an integer, float or on/off value and reports them to the parent.
 * Each OnMail first passes foreign mail ids to HObject, then lets HandleCommonOp take the reset,
 * apply and recalculate ops, and only then works on a local copy of the value. A changed copy goes
 * into m_value before Update runs, because SendValue reads the field. The resets bypass Update:
 * they bring a default into range, store it silently and apply it.
 */
#include "zivudid/component/imaging/image/HBeParameter.h"

#include <cmath>

#include "zivudid/application/UltraSys/Para/HParaField.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"

namespace {
constexpr int32_t kAskImageIndex = 4004, kAskImageKind = 4010;
}  // namespace

int32_t HBeParameter::GetImageIndex() { return static_cast<int32_t>(NotifyParent(kAskImageIndex, 0, 0)); }

bool HBeParameter::HandleCommonOp(HMessage& record) {
  switch (ParaOpOf(record)) {
    case ParaOp::kReset: ResetToDefault(); return true;
    case ParaOp::kApply: Apply(); return true;
    case ParaOp::kRecalculate: Recalculate(); return true;
    default: return false;
  }
}

void HBeParameter::SendToImage(int32_t id, int32_t sub, intptr_t value) {
  if (id <= 0) return;
  // v lives in this stack frame, so the address is good only until NotifyParent returns; a
  // receiver that keeps the data has to copy it.
  HImgParaValue v{id, sub, value};
  NotifyParent(HImgIds::kNoteDispValue, 0, reinterpret_cast<intptr_t>(&v));
}

void HBeParameter::StoreInImage(intptr_t value) {
  if (m_targetMailId <= 0) return;
  ReportToImage(*this, HImgIds::kNoteStoreDispValue, m_targetMailId, value);
}

// The answer counts only when found is set; callers start found at 0 and choose their own
// fallback.
intptr_t HBeParameter::PresetValue(int32_t& found) {
  const auto kind = static_cast<int32_t>(NotifyParent(kAskImageKind, 0, 0));
  return QueryImagePreset(*this, m_mailId, kind, found);
}

// ---------------------------------------------------------------- integer

void HBeIntParameter::Clamp(int32_t& v) const { ClampParaValue(v, m_maximum, m_minimum, m_wrap != 0); }

void HBeIntParameter::SetValue(int32_t v) {
  Clamp(v);
  if (v == m_value) return;
  m_value = v;
  Update();
}

void HBeIntParameter::OnMail(HMessage& record) {
  if (!IsOwnMail(record.mailId)) {
    HObject::OnMail(record);
    return;
  }
  const uint8_t op = ParaOpOf(record);
  // The three ops named here end with record.result untouched and never reach the field below.
  if (HandleCommonOp(record) || op == ParaOp::kNext || op == ParaOp::kPrevious || op == ParaOp::kQueryAlt) return;
  HParaIntField field;
  field.Init(m_maximum, m_minimum, m_step, m_wrap != 0, GetMailId(), GetTargetMailId());
  // IsOwnMail is virtual and may accept further ids, while the field is built for GetMailId()
  // alone. The copy carries that id, so record keeps its own and receives only the result.
  HMessage own = record;
  own.mailId = GetMailId();
  int32_t v = m_value;
  record.result = field.Handle(own, v);
  if (v == m_value) return;
  m_value = v;
  Update();
}

int32_t HBeIntParameter::GetDefaultValue() {
  int32_t found = 0;
  const intptr_t v = PresetValue(found);
  return found ? static_cast<int32_t>(v) : m_minimum;
}

void HBeIntParameter::ResetToDefault() {
  int32_t v = GetDefaultValue();
  Clamp(v);
  // Assigned directly, since SetValue would run Update on a change and so publish it.
  m_value = v;
  StoreValueSilently();
  Apply();
}

// ---------------------------------------------------------------- float

bool HBeFloatParameter::ValuesEqual(float a, float b, float tolerance) { return std::fabs(a - b) < tolerance; }

void HBeFloatParameter::Clamp(float& v) const { ClampParaFloat(v, m_maximum, m_minimum, m_wrap != 0); }

void HBeFloatParameter::ChangeTo(float v) {
  // The comparison is with the stored value, so steps below the tolerance do not add up: at 1e-6,
  // repeated steps of 1e-7 from 0 leave it at 0.
  if (ValuesEqual(v, m_value, m_tolerance)) return;
  m_value = v;
  Update();
}

void HBeFloatParameter::SetValue(float v) {
  Clamp(v);
  ChangeTo(v);
}

void HBeFloatParameter::SetRange(float maximum, float minimum) {
  m_maximum = maximum;
  m_minimum = minimum;
  // The new limits must be in place first, because SetValue clamps against them: without wrap, a
  // value of 8 under limits 0 to 5 becomes 5 and runs Update.
  SetValue(m_value);
}

void HBeFloatParameter::OnMail(HMessage& record) {
  if (!IsOwnMail(record.mailId)) {
    HObject::OnMail(record);
    return;
  }
  if (HandleCommonOp(record)) return;
  const auto* argument = reinterpret_cast<const float*>(record.data);
  float v = m_value;
  switch (ParaOpOf(record)) {
    case ParaOp::kStepUp: v += m_step; break;
    case ParaOp::kStepDown: v -= m_step; break;
    case ParaOp::kStepUpBy:
    case ParaOp::kStepDownBy:
    case ParaOp::kSet:
      // Without an argument the value and record.result both stay as they were.
      if (!argument) return;
      v = ParaOpOf(record) == ParaOp::kSet ? *argument
          : ParaOpOf(record) == ParaOp::kStepUpBy ? v + *argument
                                                   : v - *argument;
      break;
    case ParaOp::kQuery: record.result = reinterpret_cast<intptr_t>(&m_value); return;
    case ParaOp::kMaximum: record.result = reinterpret_cast<intptr_t>(&m_maximum); return;
    case ParaOp::kMinimum: record.result = reinterpret_cast<intptr_t>(&m_minimum); return;
    case ParaOp::kStep: record.result = reinterpret_cast<intptr_t>(&m_step); return;
    case ParaOp::kValueList: AnswerFloatValueList(record, m_maximum, m_minimum, m_step); return;
    default: return;
  }
  SetValue(v);
  // Points to the field rather than to v, so the sender reads the clamped value, or the old one
  // when the change was below the tolerance.
  record.result = reinterpret_cast<intptr_t>(&m_value);
}

float HBeFloatParameter::GetDefaultValue() {
  int32_t found = 0;
  const auto answer = reinterpret_cast<const float*>(QueryImagePreset(*this, GetMailId(), 0, found));
  // A found preset with a null pointer also falls back to the middle: limits 0 and 10 give 5.
  return found && answer ? *answer : (m_minimum + m_maximum) * 0.5f;
}

void HBeFloatParameter::ResetToDefault() {
  float v = GetDefaultValue();
  Clamp(v);
  m_value = v;
  StoreValueSilently();
  Apply();
}

// ---------------------------------------------------------------- on/off

void HBeBoolParameter::SetOn(bool on) {
  if (on == IsOn()) return;
  m_value = on ? 1 : 0;
  Update();
}

void HBeBoolParameter::OnMail(HMessage& record) {
  if (!IsOwnMail(record.mailId)) {
    HObject::OnMail(record);
    return;
  }
  if (HandleCommonOp(record)) return;
  const uint8_t op = ParaOpOf(record);
  HMessage own = record;
  own.mailId = GetMailId();
  uint8_t v = m_value;
  // The field works on v, so m_value still holds the old state in the switch below; SetOn needs
  // that to tell whether anything changed. Queries end with just the result.
  record.result = HParaSwitchField(GetMailId(), GetTargetMailId()).Handle(own, v);
  switch (op) {
    case ParaOp::kStepUp:
    case ParaOp::kStepDown:
    case ParaOp::kStepUpBy:
    case ParaOp::kStepDownBy:
    case ParaOp::kSet:
    case ParaOp::kToggle:
      m_value = v;
      Update();
      return;
    case ParaOp::kOff:
    case ParaOp::kOn: SetOn(v != 0); return;
    default: return;
  }
}

bool HBeBoolParameter::GetDefaultValue() {
  int32_t found = 0;
  const intptr_t v = PresetValue(found);
  return found && v != 0;
}

void HBeBoolParameter::ResetToDefault() {
  // A nonzero preset such as 5 is stored as 1.
  m_value = GetDefaultValue() ? 1 : 0;
  StoreValueSilently();
  Apply();
}
