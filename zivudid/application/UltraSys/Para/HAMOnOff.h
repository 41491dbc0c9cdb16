#pragma once
// The anatomical M switch (object 3898): on exactly while an anatomical M
// display mode is shown. The modes set it; a key or menu that toggles it
// only asks the display-mode context to enter or leave anatomical M, which
// it refuses in the volume displays and, with ECG triggering, while live.
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HBoolParameter.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class HAMOnOff : public HBoolParameter {
 public:
  static constexpr int32_t kObjectId = AM_ON_OFF_ID;
  static constexpr int32_t kMail = 25132;
  static constexpr int32_t kChange = 2372;
  explicit HAMOnOff(HObject* parent);
  // Steps and toggles (operations 0 to 3 and 8) become the request to the
  // display-mode context; the value stays.
  void Toggle() override;
  // Published with the value, and recorded as a change of the batch.
  void SendValue() override;
};
