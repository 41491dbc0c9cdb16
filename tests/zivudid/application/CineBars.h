#pragma once
// The cine bars a whole-program test finds on the screen: one under each
// reviewed image.
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/views/HCineProgressGraph.h"
#include "zivudid/component/imaging/views/HImageLayer.h"
#include "zivudid/framework/simulator/HGraphObject.h"

inline void CollectCineBars(HObject* o, std::vector<HCineProgressGraph*>& out) {
  if (auto* bar = dynamic_cast<HCineProgressGraph*>(o); bar && bar->IsShown() && bar->GetPlayer()) out.push_back(bar);
  HObject* first = o->GetFirstChild();
  for (HObject* c = first; c; c = c->NextSibling()) {
    CollectCineBars(c, out);
    if (c->NextSibling() == first) break;
  }
}

inline std::vector<HCineProgressGraph*> ShownCineBars() {
  std::vector<HCineProgressGraph*> bars;
  if (HObject* layer = FindObjectById(IMAGE_LAYER_ID)) CollectCineBars(layer, bars);
  return bars;
}
