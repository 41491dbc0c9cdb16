#pragma once
// The layer of the exam texts over the image (object 3760). The imaging
// views fill it; until they do it holds its place among the layers of the
// main view. Every imaging change set reaches it first and goes on to the
// views below it; an empty one stops here.
#include <cstdint>

#include "zivudid/application/UltraSys/SysCtrl/HChangeInterested.h"
#include "zivudid/framework/simulator/HLayer.h"

constexpr int32_t IMAGE_LAYER_ID = CHANGE_IMAGE_LAYER_ID;

class HImageLayer : public HChangeInterested<HLayer> {
 public:
  HImageLayer(HObject* parent, int32_t id) : HChangeInterested<HLayer>(parent, id) {}
  const char* GetClassName() const override { return "HImageLayer"; }
  void OnMail(HMessage& record) override {
    if (record.mailId == CHANGE_SET_MAIL) {
      const auto* changes = reinterpret_cast<const HChangeSet*>(record.data);
      if (!changes || changes->empty()) return;
    }
    HChangeInterested<HLayer>::OnMail(record);
  }
};
