#pragma once
// What the integer and the float parameter share: a value in inclusive
// limits with a step and a wrap flag, its setting, reset and range change,
// and the mails that read or move it. The two differ in how a value is
// compared, clamped, stepped and carried in a mail word.
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HParamValueList.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"

template <class T>
class HRangedParameter : public HParameter {
 public:
  HRangedParameter(HObject* parent, int32_t id) : HParameter(parent, id) {}

  // What a concrete constructor sets up; no change sequence runs.
  void Configure(int32_t mailId, int32_t targetMailId, T maximum, T minimum, T step, bool wrap, T value) {
    SetMailIds(mailId, targetMailId);
    m_maximum = maximum;
    m_minimum = minimum;
    m_step = step;
    m_wrap = wrap ? 1 : 0;
    m_value = value;
  }

  void OnMail(HMessage& record) override;
  // The preset's value limited (never wrapped) into the range; the change
  // sequence runs even when the value stays.
  void ResetToDefault() override {
    T v = GetDefaultValue();
    const uint8_t wrap = m_wrap;
    m_wrap = 0;
    Clamp(v);
    m_wrap = wrap;
    m_value = v;
    Update();
  }
  void SendValue() override { PublishValue(Answer(m_value)); }

  virtual void SetValue(T v) { ClampAndChange(v); }
  virtual void StepUp() = 0;
  virtual void StepDown() = 0;
  virtual void StepUpBy(T n) = 0;
  virtual void StepDownBy(T n) = 0;
  virtual void AddAmount(T& v, T amount) = 0;
  virtual void SubtractAmount(T& v, T amount) = 0;
  virtual void Clamp(T& v) = 0;
  virtual T GetDefaultValue() = 0;
  virtual void BuildValueList(HMessage& record) = 0;

  T GetValue() const { return m_value; }
  void GetRange(T& maximum, T& minimum) const {
    maximum = m_maximum;
    minimum = m_minimum;
  }
  // Crossed limits change nothing; otherwise the value is clamped at once.
  void SetRange(T maximum, T minimum) {
    if (minimum > maximum) return;
    m_maximum = maximum;
    m_minimum = minimum;
    ClampAndChange(m_value);
  }
  T GetStep() const { return m_step; }
  void SetStep(T step) { m_step = step; }
  bool GetWrap() const { return m_wrap != 0; }

 protected:
  // Stores v and runs the change sequence unless it equals the value.
  void ChangeTo(T v) {
    if (Equal(v, m_value)) return;
    m_value = v;
    Update();
  }
  void ClampAndChange(T v) {
    Clamp(v);
    ChangeTo(v);
  }
  virtual bool Equal(T a, T b) const = 0;
  // How a value or limit travels in a mail's result word.
  virtual intptr_t Answer(const T& field) const = 0;
  // The argument of ops 2 to 4; false when the mail carries none.
  virtual bool Argument(const HMessage& record, T& argument) const = 0;

  T m_value{};
  T m_maximum{};
  T m_minimum{};
  T m_step{1};
  uint8_t m_wrap = 0;
};

template <class T>
void HRangedParameter<T>::OnMail(HMessage& record) {
  if (!IsOwnMail(record.mailId)) return;
  const uint8_t op = ParaOpOf(record);
  T argument{};
  switch (op) {
    case ParaOp::kStepUp:
      StepUp();
      break;
    case ParaOp::kStepDown:
      StepDown();
      break;
    case ParaOp::kStepUpBy:
    case ParaOp::kStepDownBy:
    case ParaOp::kSet:
      if (!Argument(record, argument)) return;  // nothing to take: no change, no answer
      if (op == ParaOp::kSet)
        SetValue(argument);
      else if (op == ParaOp::kStepUpBy)
        StepUpBy(argument);
      else
        StepDownBy(argument);
      break;
    case ParaOp::kQuery:
    case ParaOp::kQueryAlt:
      break;
    case ParaOp::kMaximum:
      record.result = Answer(m_maximum);
      return;
    case ParaOp::kMinimum:
      record.result = Answer(m_minimum);
      return;
    case ParaOp::kStep:
      record.result = Answer(m_step);
      return;
    case ParaOp::kValueList:
      BuildValueList(record);
      return;
    default:
      HParameter::OnMail(record);
      return;
  }
  record.result = Answer(m_value);
}
