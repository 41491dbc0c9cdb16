#pragma once
// The ECG trace's key ("ECG" on the physio menu, object 3824). Frozen, or
// while the display mode scans without an ECG strip, a press only shows or
// hides the trace over the pictures through the ECG image's link; live
// beside an ECG strip it switches ECG scanning itself. Its lamp follows the
// ECG images' display flag, which it publishes again as its own.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/image/HECGImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class HECGDisplayCtrl : public HObject {
 public:
  static constexpr int32_t kObjectId = 3824;
  static constexpr int32_t kToggleMail = HECGImg::kToggleQuery, kDisplayValue = HECGImg::kDisplayValue;
  static constexpr int32_t kEcgTransmitter = HECGImg::kParameterLink;
  explicit HECGDisplayCtrl(HObject* parent, int32_t id = kObjectId);
  ~HECGDisplayCtrl() override;
  const char* GetClassName() const override { return "HECGDisplayCtrl"; }
  void OnMail(HMessage& record) override;

  // The trace of the display mode's ECG image is shown.
  bool IsTraceShown();

 private:
  void Toggle();
};
