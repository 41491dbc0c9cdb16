#pragma once
// What a ruler tells the controller that asked for it.
#include <vector>

class HMeasRulerListener {
 public:
  virtual ~HMeasRulerListener() = default;
  // The ruler's values, one per result of its method, in the method's order.
  virtual void OnRulerValues(const std::vector<float>& values) = 0;
  // The step is drawn: the values stand.
  virtual void OnRulerComplete() = 0;
};
