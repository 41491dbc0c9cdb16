#pragma once
// The scripted ruler that stands in for the on-image calipers: its values come from a
// script of lengths, one per step, taken when the user confirms the step.
#include <cstdint>
#include <deque>
#include <vector>

#include "zivudid/component/measure/calipers/HBasicControllerInterface.h"
#include "zivudid/component/measure/model/HMeasMethods.h"

class HScriptedRuler {
 public:
  explicit HScriptedRuler(const HRulerRequest& request) : m_request(request) {}
  int32_t GetKey() const { return m_request.reference; }
  int32_t GetMethod() const { return m_request.methodCode; }
  bool IsComplete() const { return m_complete; }
  // Takes the script's next length (none left: the last one again, else 0)
  // for every result of the method, tells the listener and completes.
  void Confirm(std::deque<float>& script);

 private:
  HRulerRequest m_request;
  float m_last = 0;
  bool m_complete = false;
};
