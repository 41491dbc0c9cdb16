#pragma once
// What a ruler tells the controller that asked for it.
#include <cstdint>
#include <vector>

struct HRulerValue;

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
  // The values of a ruler whose method lists no results of its own (a
  // value typed in), each with its meaning and unit.
  virtual void OnRulerValuesByMeaning(const std::vector<HRulerValue>& set) { (void)set; }
  // A curve the finished ruler read from the image (a grey-level histogram
  // under meaning 12, a profile under 16), before the step completes.
  virtual void OnRulerCurve(int32_t meaning, const std::vector<int32_t>& samples) {
    (void)meaning;
    (void)samples;
  }
  // The step is drawn: the values stand.
  virtual void OnRulerComplete() = 0;
};
