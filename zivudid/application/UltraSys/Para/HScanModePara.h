#pragma once
// The scan-mode code of the front end, and the switch that keeps a second
// set of PW settings for tissue Zivudid. Both follow the front-end colour
// mode: colour flow on or off moves the scan mode to its colour partner,
// and the tissue state swaps the PW settings.
#include <array>
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HBoolParameter.h"
#include "zivudid/application/UltraSys/Para/HDataParameter.h"
#include "zivudid/application/UltraSys/Para/HParaCtrl.h"
#include "zivudid/application/UltraSys/Para/HTimeLineScanPara.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

// What the front-end colour mode (object 3668) answers to mail 24440, op 9:
// four words, the second set while colour flow is on, the fourth while the
// tissue mode is on.
struct HFeColorModeBlock {
  std::array<int32_t, 4> words{};
  bool ColourOn() const { return words[1] != 0; }
  bool TissueOn() const { return words[3] != 0; }
};
namespace ColorModeMail {
constexpr int32_t kObject = COLOUR_MODE_PARAMETER_ID;
constexpr int32_t kBlock = 24440;
constexpr int32_t kTvdState = 24501;
}  // namespace ColorModeMail

class HScanModePara : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = SCAN_MODE_PARAMETER_ID;
  static constexpr int32_t kMailId = HParaCtrl::kScanModeMail;
  static constexpr int32_t kTargetMailId = 1949;

  explicit HScanModePara(HObject* parent, int32_t id = kObjectId);

  // Op 4 takes the code through SetScanMode, so that a plain mode asked for
  // while colour is on becomes its colour partner.
  void OnMail(HMessage& record) override;
  virtual void SetScanMode(int32_t code);
  void Recalculate() override;
  // The scan mode is never taken from the presets.
  int32_t GetDefaultValue() override { return 0; }
  void Apply() override;

 private:
  HFeColorModeBlock ReadColorMode();
};

class HPwTVDSwitch : public HBoolParameter {
 public:
  static constexpr int32_t kObjectId = 3720;
  static constexpr int32_t kMailId = 24506;
  static constexpr int32_t kTargetMailId = 2022;

  // One kept PW setting: the parameter that holds it, its mail, the
  // preset mail of its value while the switch is off (0: none, the on
  // value is kept), and its value when the preset names none (the scale
  // would otherwise start at its lowest level, a few cm/s).
  struct PwSetting {
    int32_t object;
    int32_t mail;
    int32_t offPresetMail;
    int32_t fallback;
  };
  static constexpr std::array<PwSetting, 4> kSettings = {{{3587, 24369, 24507, HPwScale::kFactoryLevel},
                                                          {3678, 24447, 24508, 0},
                                                          {3717, 24503, 24519, 0},
                                                          {3649, 24420, 0, 0}}};
  static constexpr size_t kHprf = 3;

  explicit HPwTVDSwitch(HObject* parent, int32_t id = kObjectId);

  // Other mails keep the PW values first; the preset mails of the two sets
  // are answered from them.
  void OnMail(HMessage& record) override;
  bool GetDefaultValue() override;
  void Recalculate() override;
  void Apply() override;
  void KeepPwValues();

  // Set 0 is used while the switch is on, set 1 while it is off.
  int32_t Kept(int32_t set, size_t setting) const { return m_sets[static_cast<size_t>(set)][setting]; }

 private:
  size_t CurrentSet() const { return m_value ? 0 : 1; }
  std::array<std::array<int32_t, 4>, 2> m_sets{};
};
