#pragma once
// The contrast display's two switches, children of the back-end
// controllers: "DualLive" (object 3860), both contrast pictures side by
// side rather than the contrast picture alone, and "HImgPos" (object
// 3908), the tissue picture on the left. Each publishes its change, which
// the display-mode context takes as its dual live or side event; the
// contrast display sets both to what it shows as it starts.
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HAMOnOff.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class HContrastDualLive : public HDisplayFamilySwitch {
 public:
  static constexpr int32_t kObjectId = CONTRAST_DUAL_LIVE_ID;
  static constexpr int32_t kMail = CONTRAST_DUAL_LIVE_MAIL, kChange = CONTRAST_DUAL_LIVE_CHANGED;
  explicit HContrastDualLive(HObject* parent) : HDisplayFamilySwitch(parent, kObjectId, kMail, kChange) {
    Configure(kMail, kChange, true);
  }
};

class HContrastBImgOnLeft : public HDisplayFamilySwitch {
 public:
  static constexpr int32_t kObjectId = 3908;
  static constexpr int32_t kMail = 25150, kChange = CONTRAST_SIDE_CHANGED;
  // The menu item that turns it over.
  static constexpr int32_t kItem = 53577;
  explicit HContrastBImgOnLeft(HObject* parent) : HDisplayFamilySwitch(parent, kObjectId, kMail, kChange) {}
};
