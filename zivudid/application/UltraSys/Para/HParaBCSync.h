#pragma once
// The B/colour synchronisation switch (object 3798), a child of the
// display-mode context: on while a B image is shown beside its B/colour
// twin. A change is published (2298, which the context takes as the
// display modes' B/colour sync event) and recorded as a change of the
// batch.
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HBoolParameter.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class HParaBCSync : public HBoolParameter {
 public:
  static constexpr int32_t kObjectId = BC_SYNC_PARA_ID;
  static constexpr int32_t kMail = 25025;
  static constexpr int32_t kChange = 2298;
  explicit HParaBCSync(HObject* parent);
  void SendValue() override;
  // Off until a synchronised display switches it on.
  bool GetDefaultValue() override { return false; }
};
