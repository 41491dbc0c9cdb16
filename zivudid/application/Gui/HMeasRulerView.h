#pragma once
// The rulers' view of the B image on screen: the image area's rectangle and
// the millimetres one screen pixel spans on it.
#include "zivudid/component/measure/calipers/HRuler.h"

class HBImageRulerView : public HRulerView {
 public:
  HRect GetImageRegion() override;
  float GetMmPerPixel() override;
};
