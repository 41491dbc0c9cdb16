#pragma once
// The steering of the scan (object 3856): every steer key, knob and soft key
// reaches the steering parameters through it. Only linear and convex probes
// steer; a phased array's B steer moves its line range instead. The colour
// box's and the spectrum's steering go together unless the system setting
// keeps them apart, and, where the setting asks for it, turning a steer past
// straight inverts the colour maps and the spectrum, so that flow towards
// the probe keeps its colour.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "zivudid/application/UltraSys/Para/HSteerPara.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"
#include "zivudid/component/imaging/marks/HDImgAngleCtrl.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class HImgSteerCtrl : public HObject {
 public:
  static constexpr int32_t kObjectId = IMG_STEER_CTRL_ID;
  static constexpr int32_t kBSteerMail = HBSteer::kMailId, kColourSteerMail = HCSteer::kMailId,
                           kPwSteerMail = HPwSteer::kMailId;
  static constexpr int32_t kBSteer = HBSteer::kObjectId, kBLineRange = FeNotice::kBDispLineRange, kColourSteer = HCSteer::kObjectId,
                           kPwSteer = HPwSteer::kObjectId;
  // The system settings: the two steers independent; invert on a sign change.
  static constexpr int32_t kIndependentSetting = SteerHandOver::kIndependentSetting, kAutoInvertSetting = 23657;
  static constexpr int32_t kSteerChanged = ADJUST_MAIL_FINISHED;
  // The B image's colour-map inversions (velocity, power, TVI, TEI) and the
  // spectrum inversion's controller.
  static constexpr int32_t kColourInvertMails[4] = {24995, 24997, 25135, 25140};
  static constexpr int32_t kSpectrumInvertCtrl = HDImgRevertCtrl::kObjectId, kSpectrumInvertMail = HDImgRevertCtrl::kInvertMail;

  explicit HImgSteerCtrl(HObject* parent, int32_t id = kObjectId) : HObject(parent, id) {}
  const char* GetClassName() const override { return "HImgSteerCtrl"; }
  void OnMail(HMessage& record) override;

  // The value a step operation leads to, wrapping round at both ends.
  static int32_t PredictSteer(uint8_t op, intptr_t data, int32_t current, int32_t minimum, int32_t maximum,
                              int32_t step);

 private:
  void SteerColourOrPw(HMessage& record, bool colour);
  void InvertColourMaps();
  void InvertSpectrum();
  bool Setting(int32_t item);
};
