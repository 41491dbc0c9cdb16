#include "zivudid/application/UltraSys/Para/HFloatParameter.h"

#include <cmath>

bool HFloatParameter::ValuesEqual(float a, float b) const { return std::fabs(a - b) < m_tolerance; }

void HFloatParameter::Clamp(float& v) { ClampParaFloat(v, m_maximum, m_minimum, m_wrap != 0); }

bool HFloatParameter::Argument(const HMessage& record, float& argument) const {
  const auto* p = reinterpret_cast<const float*>(record.data);
  if (!p) return false;
  argument = *p;
  return true;
}

void HFloatParameter::StepUpBy(float amount) {
  float v = m_value;
  AddAmount(v, amount);
  ClampAndChange(v);
}

void HFloatParameter::StepDownBy(float amount) {
  float v = m_value;
  SubtractAmount(v, amount);
  ClampAndChange(v);
}

float HFloatParameter::GetDefaultValue() {
  bool found = false;
  const intptr_t answer = QueryPresetDefault(found);
  if (found && answer != 0) return *reinterpret_cast<const float*>(answer);
  return (m_minimum + m_maximum) * 0.5f;
}

void HFloatParameter::BuildValueList(HMessage& record) { AnswerFloatValueList(record, m_maximum, m_minimum, m_step); }
