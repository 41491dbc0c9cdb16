#pragma once
// The key arbiter (object 3672): panel controls whose target depends on what
// is on screen reach it through the chief controller, and it passes each on,
// synchronously, to the parameter that is responsible now. So far it routes
// the scale knob and the two spectral scales; the one-key optimisation key
// lives below it.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/Para/HCDspPara.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class HKeyArbiter : public HObject {
 public:
  static constexpr int32_t kObjectId = IMAGING_KEY_ARBITER_ID;
  // The scale knob, and the PW and CW scales as their own controls send them.
  static constexpr int32_t kScaleKnobMail = 2268;
  static constexpr int32_t kPwScaleMail = 24369, kCwScaleMail = CW_SCALE_MAIL;
  // The scale parameters by kind: colour, CW, PW, colour M.
  static constexpr int32_t kColourScale = COLOUR_SCALE_ID, kColourScaleMail = HCScale::kMailId;
  static constexpr int32_t kCwScale = CW_SCALE_ID, kPwScale = PW_SCALE_ID;
  static constexpr int32_t kColourMScale = COLOUR_M_SCALE_ID, kColourMScaleMail = COLOUR_M_SCALE_MAIL;

  explicit HKeyArbiter(HObject* parent);
  const char* GetClassName() const override { return "HKeyArbiter"; }
  void OnMail(HMessage& record) override;

  // The opposite direction of a step operation (0/1, 2/3), high byte kept;
  // any other operation stays.
  static uint16_t ReverseDirection(uint16_t param);

 private:
  void RouteScaleKnob(const HMessage& record);
};
