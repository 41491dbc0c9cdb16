#pragma once
// Acceleration and dispatch strategies that resource claims carry. The
// concrete curves live beside the input managers.
#include <cstdint>

struct HMessage;

class HMouseAcceleratorStrategy {
 public:
  virtual ~HMouseAcceleratorStrategy() = default;
  virtual void Accelerate(int16_t dx, int16_t dy, int16_t& outDx, int16_t& outDy) = 0;
  virtual void SetLevel(int32_t level) {}
  virtual HMouseAcceleratorStrategy* Clone() const = 0;
};

class HMultiEncoderAcceleratorstrategy {
 public:
  virtual ~HMultiEncoderAcceleratorstrategy() = default;
  virtual int32_t Accelerate(int32_t steps) { return steps; }
  virtual HMultiEncoderAcceleratorstrategy* Clone() const { return new HMultiEncoderAcceleratorstrategy(*this); }
};

class HMultiEncoderDispatchStrategy {
 public:
  virtual ~HMultiEncoderDispatchStrategy() = default;
  virtual HMultiEncoderDispatchStrategy* Clone() const { return new HMultiEncoderDispatchStrategy(*this); }
  // True when the strategy consumed the mail before the holder sees it.
  virtual bool Dispatch(HMessage& record) { return false; }
};
