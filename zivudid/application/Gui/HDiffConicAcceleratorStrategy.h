#pragma once
// The trackball curve of the main view: a movement of length r is scaled by
// a * r + b + c / r, so the gain grows with the speed while c keeps single
// counts from being lost. Fractions of a step carry over to the next report
// on each axis, shared by every instance, and are dropped when that axis
// turns round.
#include <cstdint>

#include "zivudid/framework/arch/HAcceleratorStrategy.h"

class HDiffConicAcceleratorStrategy : public HMouseAcceleratorStrategy {
 public:
  // An axis without movement is left as the caller set it; level 1 passes
  // the counts through.
  void Accelerate(int16_t dx, int16_t dy, int16_t& outDx, int16_t& outDy) override;
  // 0 slow start, 1 unchanged, 2 fast; clamped to 0..2.
  void SetLevel(int32_t level) override;
  HMouseAcceleratorStrategy* Clone() const override { return new HDiffConicAcceleratorStrategy(*this); }
  // The level stays as it was.
  void SetCoefficients(float a, float b, float c);

  int32_t GetLevel() const { return m_level; }
  float GetA() const { return m_a; }
  float GetB() const { return m_b; }
  float GetC() const { return m_c; }
  // Both carried fractions back to zero (program start and tests).
  static void ResetRemainders();

 private:
  float m_a = 0.0f;
  float m_b = 1.0f;
  float m_c = 0.0f;
  int32_t m_level = 1;
};
