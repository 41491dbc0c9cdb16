#pragma once
// The owner of the back-end image controllers (object 3848), a child of the
// imaging root. So far it makes the front-end holder manager (with the
// post-processing change transmitter below it) and the exam mode the
// images are shown under, and counts its re-initialisations; the image
// controllers come with the image model. It
// also makes the first B image, the M and PW images, an anatomical M image
// per B area and the bracket parameter, and the second B and M images of
// the dual M/B display, the third and fourth B images of the quad display,
// and the display zoom's navigation picture.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "src/kernel/HObject.h"

class H2PQuickSwitchCtrl;
class HAMImg;
class HBCImg;
class HBImgMergeCtrl;
class HCineCompareOnOff;
class HSystemBodyMarkParaKeeper;
class HContrastBImgOnLeft;
class HContrastDualLive;
class HMImg;
class HPwImg;
class HCwImg;
class HECGImg;

class HBackendControllers : public HObject {
 public:
  static constexpr int32_t kObjectId = 3848;
  static constexpr int32_t kFirstBImageId = 3737, kSecondBImageId = 3738;
  static constexpr int32_t kBImageCount = 4;
  static constexpr int32_t kEcgImageCount = 4;
  static constexpr int32_t kAMImageCount = 4;
  explicit HBackendControllers(HObject* parent);
  const char* GetClassName() const override { return "HBackendControllers"; }

  // full: a probe or exam start (1) rather than a return to live (0); only
  // a start forgets the state the "Dual Probe" key keeps.
  void Reinitialise(int32_t full);
  // A controller made beside these (the scan-line marks', the zoom's) that
  // starts over with them: its reset runs at each re-initialisation, after
  // the colour mode's and the body marks' and before the contrast
  // switches', in the order given.
  void AddReset(std::function<void()> reset) { m_resets.push_back(std::move(reset)); }
  int32_t Reinits() const { return m_reinits; }
  int32_t LastFull() const { return m_lastFull; }
  HBCImg* GetBImage() const { return m_bImage; }
  // The B picture of the second pair of the dual displays (object 3738).
  HBCImg* GetSecondBImage() const { return m_secondBImage; }
  // B image i (0..3: objects 3737..3740); null out of range.
  HBCImg* GetBImageAt(int32_t i) const {
    return i >= 0 && i < kBImageCount ? m_bImages[static_cast<size_t>(i)] : nullptr;
  }
  // The dual-B pictures' merge switch.
  HBImgMergeCtrl* GetMergeCtrl() const { return m_merge; }
  // The "Dual Probe" key's controller.
  H2PQuickSwitchCtrl* GetQuickSwitch() const { return m_quickSwitch; }
  HMImg* GetMImage() const { return m_mImage; }
  // The trace of the second M/B pair (object 3742).
  HMImg* GetSecondMImage() const { return m_secondMImage; }
  HPwImg* GetPwImage() const { return m_pwImage; }
  HCwImg* GetCwImage() const { return m_cwImage; }
  // The anatomical M image of area i (0..3: objects 3867..3870); null out
  // of range.
  HAMImg* GetAMImage(int32_t i = 0) const {
    return i >= 0 && i < kAMImageCount ? m_amImages[static_cast<size_t>(i)] : nullptr;
  }
  // The ECG trace of area i (0..3: objects 3756..3759); null out of range.
  HECGImg* GetEcgImage(int32_t i) const {
    return i >= 0 && i < kEcgImageCount ? m_ecgImages[static_cast<size_t>(i)] : nullptr;
  }

 private:
  int32_t m_reinits = 0;
  int32_t m_lastFull = 0;
  HBImgMergeCtrl* m_merge = nullptr;
  HSystemBodyMarkParaKeeper* m_bodyMarks = nullptr;
  std::vector<std::function<void()>> m_resets;
  HCineCompareOnOff* m_cineCompare = nullptr;
  HContrastDualLive* m_contrastDualLive = nullptr;
  HContrastBImgOnLeft* m_contrastTissueLeft = nullptr;
  H2PQuickSwitchCtrl* m_quickSwitch = nullptr;
  HBCImg* m_bImage = nullptr;
  HBCImg* m_secondBImage = nullptr;
  std::array<HBCImg*, kBImageCount> m_bImages{};
  HMImg* m_mImage = nullptr;
  HMImg* m_secondMImage = nullptr;
  HPwImg* m_pwImage = nullptr;
  HCwImg* m_cwImage = nullptr;
  std::array<HAMImg*, kAMImageCount> m_amImages{};
  std::array<HECGImg*, kEcgImageCount> m_ecgImages{};
};
