#pragma once
// The B processing parameters the B values show: the B gain and the B
// dynamic range, under their group object 3620.
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HBoolParameter.h"
#include "zivudid/application/UltraSys/Para/HDataParameter.h"
#include "zivudid/application/UltraSys/Para/HZivudidDspPara.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

// The gain the front end applies, by table index. Without a preset it stays
// where the front end set it up.
class HBGain : public HGainTableParameter {
 public:
  static constexpr int32_t kObjectId = 3569, kMailId = GAIN_MAIL_LEVEL, kTargetMailId = 1892;
  // The preset's saved gain of the first frequency band.
  static constexpr int32_t kBandGainMail = 24511;
  explicit HBGain(HObject* parent, int32_t id = kObjectId);
  int32_t GetDefaultValue() override;
  void Apply() override;
};

// The dynamic range in dB, 30..120 in steps of 5 (to 150 where the unit
// has the wider range); the post-processing and the front end's gray map
// take it.
class HBDynamic : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3566, kMailId = 24344, kTargetMailId = 1888;
  // Without a preset.
  static constexpr int32_t kUnsetDefault = 60;
  // The unit's option that widens the range.
  static constexpr int32_t kDynamicMoreOption = 8;
  explicit HBDynamic(HObject* parent, int32_t id = kObjectId);
  int32_t GetDefaultValue() override;
  void Apply() override;
};

// B frame compounding on or off.
class HBFrameComp : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3691, kMailId = 24473, kTargetMailId = 2000;
  explicit HBFrameComp(HObject* parent, int32_t id = kObjectId);
  void Apply() override;
};

// B tissue equalisation on or off (the one-key optimisation toggles it).
class HBTeq : public HBoolParameter {
 public:
  static constexpr int32_t kObjectId = FREEZE_DISPLAY_ID, kMailId = 24476, kTargetMailId = 2004;
  explicit HBTeq(HObject* parent, int32_t id = kObjectId);
  void Apply() override;
};

class HBDspPara : public HObject {
 public:
  static constexpr int32_t kObjectId = 3620;
  explicit HBDspPara(HObject* parent, int32_t id = kObjectId);
};
