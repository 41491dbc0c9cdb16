#pragma once
// The cine bars a whole-program test finds on the screen: one under each
// reviewed image.
#include <cstdint>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/views/HCineProgressGraph.h"
#include "zivudid/component/imaging/views/HImageLayer.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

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

// The column the frame on show is drawn at, read from the screen: the
// marker stands above the line it moves along, alone in the row just over
// the line. -1 when no pixel of its colour is there.
inline int32_t PaintedMarkerColumn(HCineProgressGraph* bar) {
  HFrameDevice* device = GetFrameDeviceRegistry().Get(0);
  if (!device) return -1;
  const HRect line = bar->GetLine()->GetWidget()->GetRect();
  const uint32_t colour = bar->GetBar()->GetWidget()->GetOwnBackColor();
  const int32_t width = line.Width() + 8;
  std::vector<uint32_t> row(static_cast<size_t>(width));
  device->ReadBlockEx(line.left - 4, line.top - 3, width, 1, row.data(), width);
  int32_t first = -1, last = -1;
  for (int32_t i = 0; i < width; ++i) {
    if ((row[static_cast<size_t>(i)] & 0xFFFFFF) != (colour & 0xFFFFFF)) continue;
    if (first < 0) first = i;
    last = i;
  }
  return first < 0 ? -1 : line.left - 4 + (first + last) / 2;
}
