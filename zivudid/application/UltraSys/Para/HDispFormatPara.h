#pragma once
// The split-screen formats of the screens that show a time-line image beside
// a B image (PW, CW, M and anatomical M beside B), made by the display-mode
// context; and the velocity scale of the spectral images.
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HDataParameter.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class HParaMDBDispFormat : public HDataParameter {
 public:
  static constexpr int32_t kDispModeContext = DISP_MODE_CONTEXT_ID;
  static constexpr int32_t kRebindMail = 16450;
  // Op 37: how many formats, then each.
  struct HFormatList {
    int32_t count;
    int32_t values[4];
  };
  static constexpr HFormatList kFormats = {4, {0, 1, 2, 3}};

  HParaMDBDispFormat(HObject* parent, int32_t id, int32_t mailId, int32_t targetMailId);
  void OnMail(HMessage& record) override;
  // The preset is not asked.
  int32_t GetDefaultValue() override { return 0; }
  // The list offers the first three formats only.
  void BuildValueList(HMessage& record) override;
  // Published, and recorded as a change of the batch.
  void SendValue() override;
};

class HParaPwBDispFormat : public HParaMDBDispFormat {
 public:
  explicit HParaPwBDispFormat(HObject* parent) : HParaMDBDispFormat(parent, 3834, 25057, 2324) {}
};
class HParaCwBDispFormat : public HParaMDBDispFormat {
 public:
  explicit HParaCwBDispFormat(HObject* parent) : HParaMDBDispFormat(parent, 3835, 25058, 2325) {}
};
class HParaMBDispFormat : public HParaMDBDispFormat {
 public:
  explicit HParaMBDispFormat(HObject* parent) : HParaMDBDispFormat(parent, 3836, 25059, 2326) {}
};
class HParaAMBDispFormat : public HParaMDBDispFormat {
 public:
  explicit HParaAMBDispFormat(HObject* parent) : HParaMDBDispFormat(parent, 3899, 25145, 2384) {}
};

// The velocity span (cm/s) of a spectral image: prf × k / (cos(angle) × 2 ×
// f0), k the speed of sound.
float CalcZivudidVelocitySpan(float k, float prf, float f0, float angleDegrees);
// The top and bottom velocities of a span with the base line at one of
// levels - lowest steps from the top.
void SplitVelocitySpan(float span, int32_t baseLine, int32_t levels, int32_t lowest, float* top, float* bottom);
