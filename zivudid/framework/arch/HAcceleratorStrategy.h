#pragma once
// The acceleration and dispatch strategies the UI architecture gives resource
// claims (their bases are the kernel's). Application thread only.
#include <cstdint>

#include "src/kernel/HResourceSpecs.h"

struct HMessage;

// Passes the counts through.
class HUnchangeMouseAcceleratorStrategy : public HMouseAcceleratorStrategy {
 public:
  void Accelerate(int16_t dx, int16_t dy, int16_t& outDx, int16_t& outDy) override {
    outDx = dx;
    outDy = dy;
  }
  HMouseAcceleratorStrategy* Clone() const override { return new HUnchangeMouseAcceleratorStrategy(*this); }
};

// speed = quadratic * v^2 + linear * v. The fractional remainders are shared
// by every conic strategy of the process, so a claim change keeps the fraction.
class HConicAcceleratorStrategy : public HMouseAcceleratorStrategy {
 public:
  void Accelerate(int16_t dx, int16_t dy, int16_t& outDx, int16_t& outDy) override;
  // 0: (0.2, 0.8), 1: (0.5, 0.5), 2: (0.7, 0.3); clamped to 0..2.
  void SetLevel(int32_t level) override;
  HMouseAcceleratorStrategy* Clone() const override;
  void SetParameters(double quadratic, double linear);

  double GetQuadratic() const { return m_quadratic; }
  double GetLinear() const { return m_linear; }
  // The process-wide remainders back to zero (program start and tests).
  static void ResetRemainders();

 private:
  double m_quadratic = 0.5;
  double m_linear = 0.5;
};

// Quadratic below the lower bound, linear between the bounds, quadratic with
// the gain above the upper bound; the pieces meet at both bounds.
class HThreeAreaMouseAcceleratorStrategy : public HMouseAcceleratorStrategy {
 public:
  void Accelerate(int16_t dx, int16_t dy, int16_t& outDx, int16_t& outDy) override;
  // Gain 0: 1.0, 1: 2.0, 2: 4.0; clamped to 0..2.
  void SetLevel(int32_t level) override;
  HMouseAcceleratorStrategy* Clone() const override;
  // An argument of -1 keeps that parameter.
  void SetParameters(double lower, double upper, double gain);
  // Tunes from the layout values MA_<context>_Param1..3 (lower, upper, gain),
  // e.g. context "Normal" or "MeasRuler"; a missing value (0) keeps the current one.
  void SetParametersFromLayout(const char* context);

  double GetLower() const { return m_lower; }
  double GetUpper() const { return m_upper; }
  double GetGain() const { return m_gain; }

 private:
  double m_lower = 1.0;
  double m_upper = 15.0;
  double m_gain = 2.0;
  double m_remainderX = 0.0;
  double m_remainderY = 0.0;
};

// The three-area curve in integer arithmetic: with (1, 3, 2) the steps
// 1, 2, 3, 4, 5 become 1, 3, 6, 10, 16.
class H3AreaMultiEncoderAcceleratorStrategy : public HMultiEncoderAcceleratorstrategy {
 public:
  int32_t Accelerate(int32_t steps) override;
  HMultiEncoderAcceleratorstrategy* Clone() const override { return new H3AreaMultiEncoderAcceleratorStrategy(*this); }
  // An argument of -1 keeps that parameter.
  void SetParameters(int32_t lower, int32_t upper, int32_t gain);

  int32_t GetLower() const { return m_lower; }
  int32_t GetUpper() const { return m_upper; }
  int32_t GetGain() const { return m_gain; }

 private:
  int32_t m_lower = 1;
  int32_t m_upper = 3;
  int32_t m_gain = 2;
};

