#pragma once
// The imaging root as far as a test's object asks it whether the imaging
// is frozen.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class FrozenRoot : public HObject {
 public:
  FrozenRoot() : HObject(nullptr, IMAGING_SYSTEM_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == MAIL_IMAGING_STOPPED) r.result = frozen;
  }
  intptr_t frozen = 0;
};
