#pragma once
// The depth parameter's table of depths (cm) per level, as images ask it.
#include "src/kernel/HObject.h"

class DepthTable : public HObject {
 public:
  DepthTable() : HObject(nullptr, 3565) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == 24354 && (r.param & 0xFF) == 9) r.result = reinterpret_cast<intptr_t>(depths);
  }
  float depths[30] = {2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
};
