#pragma once
// Where the rendered volume shows: the main image layer of display device
// 0, the same layer the live pictures are drawn into, beneath the
// colour-keyed user interface. The active volume writes from its own
// thread; the layer's lock keeps that apart from the composition.
#include "zivudid/component/VolumeImaging/HImageDraw.h"

class HScreenVolumeSurface : public IVolumeSurface {
 public:
  void Write(const HVolumeRect& rect, const uint32_t* pixels) override;
  void Clear(const HVolumeRect& rect) override;
};
