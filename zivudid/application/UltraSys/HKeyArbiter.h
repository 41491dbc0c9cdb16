#pragma once
// The key arbiter (object 3672): panel controls whose target depends on what
// is on screen reach it through the chief controller, and it passes each on,
// synchronously, to the parameter that is responsible now: the scale knob
// and the scales, the steer controls (one level a turn, the way the picture
// shows on the screen), the gains, filters, frequencies, focus positions and
// base lines by scan and display mode, the spectra's volume, audio switch
// and automatic calculation to the spectrum that is shown. The gain knob's,
// the base-line key's and the one-key optimisation's arbiters live below it.
#include <cstddef>
#include <cstdint>
#include <map>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HCDspPara.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/component/imaging/marks/HDImgAngleCtrl.h"
#include "zivudid/component/imaging/marks/HImgSteerCtrl.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

struct HScanGeometry;

class HKeyArbiter : public HObject {
 public:
  static constexpr int32_t kObjectId = IMAGING_KEY_ARBITER_ID;
  // The scale knob, and the PW and CW scales as their own controls send them.
  static constexpr int32_t kScaleKnobMail = 2268;
  static constexpr int32_t kPwScaleMail = PW_SCALE_MAIL, kCwScaleMail = CW_SCALE_MAIL;
  // The scale parameters by kind: colour, CW, PW, colour M.
  static constexpr int32_t kColourScale = COLOUR_SCALE_ID, kColourScaleMail = HCScale::kMailId;
  static constexpr int32_t kCwScale = CW_SCALE_ID, kPwScale = PW_SCALE_ID;
  static constexpr int32_t kColourMScale = COLOUR_M_SCALE_ID, kColourMScaleMail = COLOUR_M_SCALE_MAIL;

  // The colour, PW and B steer controls, passed on to the steering.
  static constexpr int32_t kColourSteerMail = HImgSteerCtrl::kColourSteerMail,
                           kPwSteerMail = HImgSteerCtrl::kPwSteerMail, kBSteerMail = HImgSteerCtrl::kBSteerMail;
  static constexpr int32_t kSteerCtrl = HImgSteerCtrl::kObjectId;

  // A redirection another component registers and removes by the record's
  // address.
  using UReuseSpec = HKeyReuseSpec;
  static constexpr int32_t kRegisterReuseMail = KEY_ARBITER_MAIL_REUSE, kRemoveReuseMail = KEY_ARBITER_MAIL_UNREUSE;

  // The spectra's controls, passed to the spectrum the display mode shows.
  static constexpr int32_t kAudioVolumeMail = SPECTRUM_MAIL_AUDIO_VOLUME, kTdiAudioVolumeMail = 25212,
                           kVolumeKnobMail = 25243;
  static constexpr int32_t kAudioSwitchMail = 25236, kTdiAudioSwitchMail = 25237, kAudioSwitchKnobMail = 25244;
  static constexpr int32_t kBaseLineMail = 25193, kTdiBaseLineMail = 25210;
  static constexpr int32_t kAutoCalcMail = 25092, kTdiAutoCalcMail = 25191;
  // The spectrum's traces (maximum, mean, area, sensitivity, smoothing) and
  // time marks: the PW and CW pages share these keys, which go to the
  // spectrum shown.
  static constexpr int32_t kTraceMails[] = {24999, 25000, 25002, 25189, 25190, 25003};
  // The parameter layer's volume and sound displays.
  static constexpr int32_t kVolumeShownMail = SPECTRUM_SHOWN_VOLUME, kTdiVolumeShownMail = SPECTRUM_SHOWN_TDI_VOLUME;
  static constexpr int32_t kSoundShownMail = SPECTRUM_SHOWN_SOUND, kTdiSoundShownMail = SPECTRUM_SHOWN_TDI_SOUND;
  // The keys and knobs whose parameter follows the scan mode.
  static constexpr int32_t kFilterKeyMail = 24380, kFrequencyKeyMail = 24394;
  static constexpr int32_t kCwFrequencyId = 3664, kCwFrequencyMail = 24437, kPwFrequencyMail = 24403;
  static constexpr int32_t kFilterChangedMail = 1926;
  static constexpr int32_t kZivudidGainMail = ZIVUDID_GAIN_MAIL, kTdiGainMail = 25207;
  static constexpr int32_t kHemoGainId = HContrastHemoGain::kObjectId, kHemoGainMail = HContrastHemoGain::kMailId;
  static constexpr int32_t kColourBaseLineMail = 24996, kColourMBaseLineMail = 25134;
  static constexpr int32_t kColourInvertedMail = 24995, kColourMInvertedMail = 25135;
  static constexpr int32_t kSpectrumInvertedMail = HDImgRevertCtrl::kInvertMail,
                           kTdiSpectrumInvertedMail = HDImgRevertCtrl::kTissueInvertMail;
  static constexpr int32_t kTdiModeMail = HBePwTDIMode::kModeMail;

  explicit HKeyArbiter(HObject* parent);
  ~HKeyArbiter() override;
  const char* GetClassName() const override { return "HKeyArbiter"; }
  void OnMail(HMessage& record) override;

  // The opposite direction of a step operation (0/1, 2/3), high byte kept;
  // any other operation stays.
  static uint16_t ReverseDirection(uint16_t param);
  // A steer control's operation: several steps become one; a step follows
  // the screen over the B picture's scan as the screen shows it (none: as
  // it came).
  static uint16_t SteerParam(uint16_t param, const HScanGeometry* bScan);

  // A focus-position step, turned where the B picture's flip and turn make
  // the depth run up or left on the screen.
  static uint16_t FocusParam(uint16_t param, bool hasBImage, bool upDownFlipped, int32_t rotationDeg);

  size_t RedirectionCount() const { return m_reuse.size(); }

 private:
  void RouteScaleKnob(const HMessage& record);
  // The rows whose receiver follows the display mode or the scan mode;
  // false when the mail is none of theirs.
  bool RouteSpectrum(HMessage& record);
  bool RouteByMode(HMessage& record);
  // One spectrum's volume set on the other too, and shown.
  void ZivudidPair(HMessage& record, int32_t start, int32_t other);
  void TdiVolume(HMessage& record);
  void AudioSwitch(HMessage& record);
  void BaseLine(HMessage& record);
  void RouteGain(HMessage& record, int32_t mail);
  // True when a redirection took the mail.
  bool Redirect(HMessage& record);
  void Register(HMessage& record);
  void Remove(const HMessage& record);

  // The receiver is kept with the id it answered to when registered: one
  // that has gone no longer answers to it, and its redirections go.
  struct Held {
    UReuseSpec spec;
    int32_t receiverId = 0;
  };
  std::map<int32_t, Held> m_reuse;
};
