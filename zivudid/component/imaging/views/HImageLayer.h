#pragma once
// The layer of the exam texts over the image (object 3760). The imaging
// views fill it; until they do it only holds its place among the layers of
// the main view.
#include <cstdint>

#include "zivudid/framework/simulator/HLayer.h"

constexpr int32_t IMAGE_LAYER_ID = 3760;

class HImageLayer : public HLayer {
 public:
  HImageLayer(HObject* parent, int32_t id) : HLayer(parent, id) {}
  const char* GetClassName() const override { return "HImageLayer"; }
};
