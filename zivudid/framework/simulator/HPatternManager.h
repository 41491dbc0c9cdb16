#pragma once
// The screen's pattern manager: the layer table the bit patterns are
// composed through, and the background source of anti-aliased drawing.
// Bit patterns are not built yet, so the table holds entry 0 only: no layer
// buffers exist, and the manager keeps each object's pattern region in step
// with its visible region.
#include <cstdint>

#include "zivudid/framework/simulator/HOutputDevice.h"
#include "zivudid/framework/simulator/HRegion.h"

class HGraphObject;

class HPatternManager : public HBackgroundSource {
 public:
  HPatternManager(HOutputDevice* device, int32_t width, int32_t height, HGraphObject* screen)
      : m_device(device), m_width(width), m_height(height), m_screen(screen) {}
  // The first layer pixel that is not transparent; 0 when none.
  uint32_t GetColorAt(int32_t x, int32_t y) override { return 0; }
  void AddDirty(HGraphObject* object);
  void AddDirtyRegion(HGraphObject* object, const HRegion& region);
  void RepaintRange(HGraphObject* first, HGraphObject* last);
  void RepaintAllLayers() {}
  int32_t EntryCount() const { return 1; }
  const HRegion& DirtyRegion() const { return m_dirty; }

 private:
  HOutputDevice* m_device;
  int32_t m_width, m_height;
  HGraphObject* m_screen;
  HRegion m_dirty;
};
