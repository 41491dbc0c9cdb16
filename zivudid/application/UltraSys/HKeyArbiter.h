#pragma once
// The key arbiter (object 3672): panel controls whose target depends on what
// is on screen reach it through the chief controller, and it passes each on,
// synchronously, to the parameter that is responsible now. So far it routes
// the scale knob and the two spectral scales; the one-key optimisation key
// lives below it.
#include <cstdint>

#include "src/kernel/HObject.h"

class HKeyArbiter : public HObject {
 public:
  static constexpr int32_t kObjectId = 3672;
  // The scale knob, and the PW and CW scales as their own controls send them.
  static constexpr int32_t kScaleKnobMail = 2268;
  static constexpr int32_t kPwScaleMail = 24369, kCwScaleMail = 24444;
  // The scale parameters by kind: colour, CW, PW, colour M.
  static constexpr int32_t kColourScale = 3625, kColourScaleMail = 24400;
  static constexpr int32_t kCwScale = 3674, kPwScale = 3587;
  static constexpr int32_t kColourMScale = 3712, kColourMScaleMail = 24489;

  explicit HKeyArbiter(HObject* parent);
  const char* GetClassName() const override { return "HKeyArbiter"; }
  void OnMail(HMessage& record) override;

  // The opposite direction of a step operation (0/1, 2/3), high byte kept;
  // any other operation stays.
  static uint16_t ReverseDirection(uint16_t param);

 private:
  void RouteScaleKnob(const HMessage& record);
};
