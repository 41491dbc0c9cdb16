#pragma once
// A drawing layer of the main view: a group over the whole screen whose
// children draw one kind of content above the image. It has no area of its
// own; taking it away erases what its children showed before they go.
#include <cstdint>

#include "zivudid/framework/simulator/HGraphObject.h"

class HLayer : public HGraphGroup {
 public:
  HLayer(HObject* parent, int32_t id) : HGraphGroup(parent, id, 0, 0) {}
  ~HLayer() override;
  const char* GetClassName() const override { return "HLayer"; }
};
