#include "zivudid/application/UltraSys/Para/HFloatParameter.h"

#include <cmath>

bool HFloatParameter::ValuesEqual(float a, float b) const { return std::fabs(a - b) < m_tolerance; }

void HFloatParameter::Clamp(float& v) {
  if (v > m_maximum) v = m_wrap ? m_minimum : m_maximum;
  if (v < m_minimum) v = m_wrap ? m_maximum : m_minimum;
}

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

void HFloatParameter::BuildValueList(HMessage& record) {
  auto* list = reinterpret_cast<HParamValueList*>(record.data);
  if (!list) return;
  list->Release();
  const float step = m_step > 0.0f ? m_step : 1.0f;
  if ((m_maximum - m_minimum) / step + 1.0f <= 0.0f) {
    record.result = 0;
    return;
  }
  list->apart = 1;
  list->entries = std::make_unique<std::vector<int32_t>>();
  list->values = std::make_unique<std::vector<float>>();
  int32_t index = 0;
  for (float a = m_minimum; a <= m_maximum; a += step) {
    float v = a;
    Clamp(v);
    list->values->push_back(v);
    list->entries->push_back(index++);
    // Where the step no longer moves the sum the list would never end.
    if (a + step == a) break;
  }
}
