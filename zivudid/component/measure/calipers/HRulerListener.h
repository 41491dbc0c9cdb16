#pragma once
// What a ruler tells the controller that asked for it.
#include <cstdint>
#include <vector>

class HMeasRulerListener {
 public:
  virtual ~HMeasRulerListener() = default;
  // The ruler's values, one per result of its method, in the method's order.
  virtual void OnRulerValues(const std::vector<float>& values) = 0;
  // The same with each value's unit (a unit id, 0 when the value has none),
  // for a listener that keeps its values in units of its own.
  virtual void OnRulerValuesInUnits(const std::vector<float>& values, const std::vector<int32_t>& units) {
    (void)units;
    OnRulerValues(values);
  }
  // The step is drawn: the values stand.
  virtual void OnRulerComplete() = 0;
};
