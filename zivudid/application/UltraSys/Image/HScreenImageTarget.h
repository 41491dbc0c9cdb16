#pragma once
// The live pictures' place on the screen: the main image layer of display
// device 0, beneath the colour-keyed overlay and user-interface layers, so
// that the picture shows wherever the screen above it leaves the key colour.
// The layer's own lock keeps the 2-D thread's drawing and the composition of
// the frame apart.
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HImgDisplayRenderer.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"

class HScreenImageTarget : public HImgDisplayTarget {
 public:
  int32_t Width() const override;
  int32_t Height() const override;
  uint32_t* Lock(const HViewRect& rect, int32_t* pitch) override;
  void Unlock(const HViewRect& rect) override;
  uint64_t WritesSoFar() const override;
  uint64_t UnlockRows(const HViewRect& rect, const int32_t* left, const int32_t* right) override;

 private:
  std::vector<HDirtyRow> m_rows;
};
