#pragma once
// A float parameter. Two values closer than the tolerance count as equal,
// so a change smaller than that runs no change sequence. Its mails carry
// pointers: the argument of ops 2 to 4 points to a float, and the answers
// point to the parameter's own fields (valid while the parameter lives).
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HRangedParameter.h"

class HFloatParameter : public HRangedParameter<float> {
 public:
  HFloatParameter(HObject* parent, int32_t id) : HRangedParameter(parent, id) {}

  void StepUp() override { StepUpBy(m_step); }
  void StepDown() override { StepDownBy(m_step); }
  // By the amount itself, not by a multiple of the step.
  void StepUpBy(float amount) override;
  void StepDownBy(float amount) override;
  void AddAmount(float& v, float amount) override { v += amount; }
  void SubtractAmount(float& v, float amount) override { v -= amount; }
  // The second test runs also after the first moved the value.
  void Clamp(float& v) override;
  virtual bool ValuesEqual(float a, float b) const;
  // The preset's value, else the middle of the range.
  float GetDefaultValue() override;
  // Op 82: the values in the record's own float list, their indices in the
  // entry list.
  void BuildValueList(HMessage& record) override;

  void SetTolerance(float tolerance) { m_tolerance = tolerance; }

 protected:
  bool Equal(float a, float b) const override { return ValuesEqual(a, b); }
  intptr_t Answer(const float& field) const override { return reinterpret_cast<intptr_t>(&field); }
  bool Argument(const HMessage& record, float& argument) const override;

  float m_tolerance = 0.000001f;
};
