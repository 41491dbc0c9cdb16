#pragma once
// The B processing parameters the B values show: the B gain and the B
// dynamic range, under their group object 3620.
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HDataParameter.h"
#include "zivudid/application/UltraSys/Para/HZivudidDspPara.h"

// The gain the front end applies, by table index. Without a preset it stays
// where the front end set it up.
class HBGain : public HGainTableParameter {
 public:
  static constexpr int32_t kObjectId = 3569, kMailId = 24348, kTargetMailId = 1892;
  // The preset's saved gain of the first frequency band.
  static constexpr int32_t kBandGainMail = 24511;
  explicit HBGain(HObject* parent, int32_t id = kObjectId);
  int32_t GetDefaultValue() override;
  void Apply() override;
};

// The dynamic range in dB, 30..120 in steps of 5; the post-processing takes
// it, the front end has no use for it.
class HBDynamic : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3566, kMailId = 24344, kTargetMailId = 1888;
  // Without a preset.
  static constexpr int32_t kUnsetDefault = 60;
  explicit HBDynamic(HObject* parent, int32_t id = kObjectId);
  int32_t GetDefaultValue() override;
};

class HBDspPara : public HObject {
 public:
  static constexpr int32_t kObjectId = 3620;
  explicit HBDspPara(HObject* parent, int32_t id = kObjectId);
};
