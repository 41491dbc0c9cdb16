#pragma once
// The back-end controllers of the spectral images: the correction angle's
// (object 3940), whose steps from the knobs and keys go to the spectral
// image of the display mode, turned round where the B image beside it is
// shown mirrored, so that the angle mark turns the way the knob does on the
// screen; and the spectrum inversion's (object 3895), which turns the base
// line over with the spectrum; and simultaneous PW and B's (object 3854),
// which switches it and tells the display modes what the PW image now says.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/component/imaging/marks/HMarkControls.h"

class HDImgAngleCtrl : public HObject {
 public:
  static constexpr int32_t kObjectId = SPECTRAL_ANGLE_CTRL_ID;
  static constexpr int32_t kAngleMail = SPECTRAL_ANGLE_MAIL;
  static constexpr int32_t kPwTransmitter = PW_TRANSMITTER_ID, kCwTransmitter = 3812;
  // The CW display modes' codes.
  static constexpr int32_t kFirstCwMode = 20480, kLastCwMode = 20492;
  explicit HDImgAngleCtrl(HObject* parent, int32_t id = kObjectId) : HObject(parent, id) {}
  const char* GetClassName() const override { return "HDImgAngleCtrl"; }
  void OnMail(HMessage& record) override;
};

// The transmitter of the display mode's spectral image: CW in the CW modes,
// PW otherwise.
int32_t SpectralTransmitter();

class HDImgRevertCtrl : public HObject {
 public:
  static constexpr int32_t kObjectId = 3895;
  static constexpr int32_t kInvertMail = 25021, kTissueInvertMail = 25179, kBaseLineInvertMail = HBePwTDIMode::kInvertBaseLineMail;
  explicit HDImgRevertCtrl(HObject* parent, int32_t id = kObjectId) : HObject(parent, id) {}
  const char* GetClassName() const override { return "HDImgRevertCtrl"; }
  void OnMail(HMessage& record) override;
};

class HPwBCSyncCtrl : public HObject {
 public:
  static constexpr int32_t kObjectId = 3854;
  static constexpr int32_t kSyncMail = PW_B_SYNC_MAIL, kSyncChanged = PW_B_SYNC_CHANGED;
  explicit HPwBCSyncCtrl(HObject* parent, int32_t id = kObjectId) : HObject(parent, id) {}
  const char* GetClassName() const override { return "HPwBCSyncCtrl"; }
  void OnMail(HMessage& record) override;
};
