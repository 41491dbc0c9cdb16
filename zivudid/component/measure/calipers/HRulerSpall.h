#pragma once
// A line whose horizontal and vertical parts go to an external device over
// the serial line as a short text. Its first point is always the B view's
// reference point, wherever the cursor stands; the second is set with the
// trackball as for any line. It measures only in single-B display.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/measure/calipers/HRuler.h"

class HRulerSpall : public HRulerLine {
 public:
  static constexpr uint32_t kBaud = 1200;
  HRulerSpall(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerSpall"; }
  intptr_t HandleMailA(HMessage& record, uint8_t phase) override;
  void OnMail(HMessage& record) override;
  bool ReportsByMeaning() const override { return true; }
  void FillResults(std::vector<HRulerValue>& set) override;

  // The [Set] key: the first at the reference point, the second ends the
  // line and sends the text.
  void Press();
  bool IsEnabled() const { return m_enabled; }
  // The device's text for a line of these parts (millimetres); rightwards:
  // the line's end lies right of its start or above it.
  static std::string DeviceText(float horizontal, float vertical, bool rightwards);

 private:
  bool TakeSet(HMessage& record);

  bool m_enabled;
  bool m_firstPoint = true;
  bool m_rightwards = false;
  float m_horizontal = 0.0f;
  float m_vertical = 0.0f;
};
