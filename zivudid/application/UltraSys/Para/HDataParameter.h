#pragma once
// An integer parameter. Steps are not snapped to a grid: 9 stepped by 3 with
// maximum 10 becomes 10. Values and limits travel in the mail words.
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HRangedParameter.h"

class HDataParameter : public HRangedParameter<int32_t> {
 public:
  HDataParameter(HObject* parent, int32_t id) : HRangedParameter(parent, id) {}

  // Ops 16 and 17 answer the neighbouring value of the data word (written
  // back into it too); the parameter stays as it is.
  void OnMail(HMessage& record) override;

  void StepUp() override;
  void StepDown() override;
  // n steps: value ± n × step.
  void StepUpBy(int32_t n) override;
  void StepDownBy(int32_t n) override;
  virtual void AddStep(int32_t& v) { v = ParaAdd(v, m_step); }
  virtual void SubtractStep(int32_t& v) { v = ParaSub(v, m_step); }
  void AddAmount(int32_t& v, int32_t amount) override { v = ParaAdd(v, amount); }
  void SubtractAmount(int32_t& v, int32_t amount) override { v = ParaSub(v, amount); }
  void Clamp(int32_t& v) override { ClampParaValue(v, m_maximum, m_minimum, m_wrap != 0); }
  // The preset's value, else the minimum.
  int32_t GetDefaultValue() override { return PresetDefaultOr(m_minimum); }
  // Op 82: the list into the record that the mail's data points to; the
  // result points to the record, or is null for an empty range.
  void BuildValueList(HMessage& record) override { AnswerIntValueList(record, m_maximum, m_minimum, m_step); }

 protected:
  // The current preset's value of this parameter, fallback when the preset
  // names none.
  int32_t PresetDefaultOr(int32_t fallback) {
    bool found = false;
    const intptr_t preset = QueryPresetDefault(found);
    return found ? static_cast<int32_t>(preset) : fallback;
  }
  bool Equal(int32_t a, int32_t b) const override { return a == b; }
  intptr_t Answer(const int32_t& field) const override { return field; }
  bool Argument(const HMessage& record, int32_t& argument) const override {
    argument = static_cast<int32_t>(record.data);
    return true;
  }
};
