#pragma once
// The wide view's progress, handed on to the real-time device, which tells
// the application thread (a device that is not installed hears nothing).
#include <cstdint>

#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepPara.h"

class HWidesweepProgPc : public AuxImaging::HWidesweepProgress {
 public:
  void SetProgress(int32_t kind, float value) override;
  void NotifyProgress(int32_t value, int32_t kind) override;
  // done of total capture frames: the value is the frames done, the kind
  // the frames the capture can hold.
  void Report(int32_t total, int32_t done) { NotifyProgress(done, total); }
};
