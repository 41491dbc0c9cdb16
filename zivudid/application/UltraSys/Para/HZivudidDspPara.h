#pragma once
// The PW Zivudid and M processing parameters and their two groups: the PW
// wall filter, TEQ, high-resolution switch and resolution (with the tissue
// switch) under the Zivudid group, the M gain, dynamic range and line
// correlation under the M group.
#include <cstdint>
#include <optional>

#include "zivudid/application/UltraSys/FeCalc/HAutoZivudidScale.h"
#include "zivudid/application/UltraSys/Para/HBoolParameter.h"
#include "zivudid/application/UltraSys/Para/HDataParameter.h"
#include "zivudid/application/UltraSys/Para/HParaCtrl.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HSpecOptimise.h"
#include "zivudid/framework/widgets/HWidget.h"

class HPwFilter : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3678, kMailId = 24447, kTargetMailId = 1985;
  explicit HPwFilter(HObject* parent, int32_t id = kObjectId);
  void Apply() override;
};

// Always off after a reset, whatever the preset holds; every change starts
// the PW TEQ computation: the time-line thread measures the live spectrum,
// and the proposal it reports is applied here through the PW image's
// values (base line and gain, so the display, its axis and the engine
// follow) and the front end's scale. A gate without flow changes nothing;
// a spectrum without a quiet region keeps its scale and base line.
class HPwTeq : public HBoolParameter {
 public:
  static constexpr int32_t kObjectId = PW_OPTIMISE_PARAMETER_ID, kMailId = PW_OPTIMISE_MAIL, kTargetMailId = 2005;
  // The PW image's transmitter and its base-line and gain mails, ordinary
  // and tissue set; the gain index runs 0..30, the base line 0..8.
  static constexpr int32_t kPwTransmitter = PW_TRANSMITTER_ID;
  static constexpr int32_t kBaseLineMail[2] = {25193, 25210}, kGainMail[2] = {25206, 25207};
  static constexpr int32_t kGainIndexMax = 30, kBaseLineLevelMax = 8;
  explicit HPwTeq(HObject* parent, int32_t id = kObjectId);
  bool GetDefaultValue() override { return false; }
  void Apply() override;
  void OnMail(HMessage& record) override;
  // The base-line level nearest a spectrum bin (bin 32 per level, 255 the
  // top).
  static int32_t BaseLineLevelOf(int32_t bin);
  // A proposal as the scale optimisation measures: the peak in the scale
  // velocities' unit, whether it lay inside the scale, the base line's bin
  // and the proposed gain as the shift.
  static HAutoZivudidMeasurement MeasurementOf(const std::optional<HSpecOptimiseProposal>& proposal);

 private:
  static std::optional<HSpecOptimiseProposal> TakeProposal();
  void ApplyProposal();
};

// No front-end effect: only announced.
class HPwHRS : public HBoolParameter {
 public:
  static constexpr int32_t kObjectId = 3719, kMailId = 24505, kTargetMailId = 2021;
  explicit HPwHRS(HObject* parent, int32_t id = kObjectId);
};

class HPwResolution : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3717, kMailId = 24503, kTargetMailId = 2019;
  explicit HPwResolution(HObject* parent, int32_t id = kObjectId);
  void Apply() override;
};

// A gain whose value is an index 0..53 into a gain table; what is
// published, and what op 79 with data 0 answers, is the table's entry. The
// touch panel shows the gain and is told after a step by n.
class HGainTableParameter : public HDataParameter {
 public:
  static constexpr int32_t kEntries = 54;
  static constexpr int32_t kTouchManager = TOUCH_KEYBOARD_MANAGER_ID, kTouchMail = 23889;
  HGainTableParameter(HObject* parent, int32_t id, int32_t mailId, int32_t targetMailId);
  void OnMail(HMessage& record) override;
  void ResetToDefault() override;
  void SendValue() override;
  int32_t Entry(int32_t index) const { return index >= 0 && index < kEntries ? m_table[index] : 0; }

 private:
  int32_t m_table[kEntries] = {};
};

class HMGain : public HGainTableParameter {
 public:
  static constexpr int32_t kObjectId = 3570, kMailId = M_GAIN_MAIL, kTargetMailId = 1893;
  explicit HMGain(HObject* parent, int32_t id = kObjectId);
  void Apply() override;
};

class HMDynamic : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3574, kMailId = 24359, kTargetMailId = 1904;
  explicit HMDynamic(HObject* parent, int32_t id = kObjectId);
  void Apply() override;
};

class HMLineCorr : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3601, kMailId = 24386, kTargetMailId = 1932;
  static constexpr int32_t kThiSwitch = 3634;
  explicit HMLineCorr(HObject* parent, int32_t id = kObjectId);
  void Apply() override;
};

// Object 3624: HPwFilter, HPwTeq, HPwHRS, HPwResolution, then the tissue
// switch.
class HDDspPara : public HObject {
 public:
  static constexpr int32_t kObjectId = HParaCtrl::kZivudidDisplayGroupId;
  explicit HDDspPara(HObject* parent, int32_t id = kObjectId);
};

// Object 3621: HMGain, HMDynamic, HMLineCorr.
class HMDspPara : public HObject {
 public:
  static constexpr int32_t kObjectId = 3621;
  explicit HMDspPara(HObject* parent, int32_t id = kObjectId);
};
