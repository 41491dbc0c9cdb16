#pragma once
// What a ruler tells the controller that asked for it: its values, and the
// moments of its life a controller may want to follow (input taken, the
// first point set, stepped back before its start, finished).
#include <cstdint>
#include <memory>
#include <vector>

struct HRulerValue;
struct HRulerRequest;
class HMeasResultSet;

class HBasicControllerInterface {
 public:
  HBasicControllerInterface() = default;
  // A copy is a controller of its own, which its rulers' link does not reach.
  HBasicControllerInterface(const HBasicControllerInterface&) : HBasicControllerInterface() {}
  HBasicControllerInterface& operator=(const HBasicControllerInterface&) { return *this; }
  virtual ~HBasicControllerInterface() = default;
  // A ruler is kept on the image after the controller that asked for it has
  // gone; it holds the controller only through this, and calls nothing once
  // it has expired.
  std::weak_ptr<const void> RulerLink() const { return m_rulerLink; }
  // Every [Set] the ruler takes, before its drawer sees it.
  virtual void OnRulerInput() {}
  // The first [Set]: the ruler now holds the trackball and measures.
  virtual void OnRulerStarted() {}
  // The ruler stepped back out of its first point and waits for a new one.
  virtual void OnRulerBackAtStart() {}
  // A ruler not started yet measures this controller's item next: the
  // start record is filled again as the controller would ask for a ruler.
  virtual void RefillStartRecord(HRulerRequest& record) { (void)record; }
  // The ruler's whole result set as it reports it, with each value's
  // meaning and unit; an empty set (the values go blank) when the first
  // [Set] starts the measurement.
  virtual void OnResults(const HMeasResultSet& set) { (void)set; }
  // Before the first [Set] the values the cursor stands for, each with its
  // meaning and unit ("no value" for what the next [Set] starts to
  // measure): shown while the cursor moves, never kept.
  virtual void OnRulerPreview(const std::vector<HRulerValue>& set) { (void)set; }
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
  virtual void OnRulerFinished() = 0;
  // The ruler is gone: once finished its values stay; before, what it
  // showed has no measurement behind it.
  virtual void OnRulerDeletedFinished() {}
  virtual void OnRulerDeletedUnfinished() {}
  // What a saved still keeps of the measurement beside its rulers: its
  // number (the one its chart results name) and its operation; false for a
  // listener that is no measurement, or one not finished.
  virtual bool GetSavedIdentity(int32_t& number, int32_t& operation) const {
    (void)number;
    (void)operation;
    return false;
  }

 protected:
  // A controller going away cuts the link before it ends its ruler, so the
  // ruler's last calls never reach a controller half torn down.
  void EndRulerLink() { m_rulerLink.reset(); }

 private:
  std::shared_ptr<const int> m_rulerLink = std::make_shared<const int>(0);
};
