#pragma once
// The intima-media thickness measured by hand three times: each gauge
// starts next to the first one's point and direction; the three thicknesses
// and their mean.
#include <vector>

#include "zivudid/component/measure/calipers/HDrawerIMT.h"
#include "zivudid/component/measure/calipers/HRuler.h"

class HRulerIMT : public HMultipleShapeDrawerRuler {
 public:
  HRulerIMT(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerIMT"; }
  void FillResults(std::vector<HRulerValue>& set) override;
  void OnDrawerFinished() override;
  HDrawerIMT* Gauge(int32_t i) const { return static_cast<HDrawerIMT*>(Drawer(i)); }
  // Where a later gauge starts: five pixels below and right of p, or the
  // first of the other diagonal places that lies on the region.
  static HPoint NextGaugePoint(HPoint p, const HRect& region);
};
