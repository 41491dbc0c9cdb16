#pragma once
// The contrast display's dual live switch (object 3860), a child of the
// display-mode context: on while the tissue and the contrast pictures are
// both shown live. Its value is the context's own setting; a change is
// published (2347), which the context takes as the dual live event.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class HDispModeContext;

class HContrastDualLive : public HObject {
 public:
  static constexpr int32_t kObjectId = CONTRAST_DUAL_LIVE_ID;
  explicit HContrastDualLive(HDispModeContext* context);
  const char* GetClassName() const override { return "HContrastDualLive"; }
  // Mail 25097: operation 9 answers the value (0 or 1), 4 sets it from the
  // data, the toggle turns it over; anything else is the base's.
  void OnMail(HMessage& record) override;

 private:
  HDispModeContext* m_context;  // the parent
};
