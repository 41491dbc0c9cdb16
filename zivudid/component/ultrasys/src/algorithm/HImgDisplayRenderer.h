#pragma once
// Draws the 8-bit B/colour pictures of the 2-D thread into the 32-bit
// display frame: the picture's zoom window, through the area's palette
// (gray levels and colour codes share its 256 entries), scaled onto the
// area's screen rectangle. The frame's owner installs it as the target.
#include <atomic>
#include <cstdint>

#include "pal/HLock.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"

class HImgDisplayRenderer {
 public:
  static HImgDisplayRenderer* GetInstance();

  // The frame drawn into (width x height pixels, rows of width); null draws
  // nothing.
  void SetTarget(uint32_t* pixels, int32_t width, int32_t height);
  void SetEnabled(bool enabled) { m_enabled = enabled; }
  bool IsEnabled() const { return m_enabled; }

  // picture holds 480 rows of pitch bytes. The zoom window is cut to the
  // picture and the screen rectangle to the frame; each screen pixel takes
  // the nearest picture pixel. The flags, factor and mode values are the
  // display's options that this renderer does not use yet.
  void Render(const uint8_t* picture, const HViewRect& zoom, const HViewRect& screen, const uint32_t* palette,
              int32_t pitch, bool flag1, bool flag2, float factor, bool mMode, bool area4);
  // Pictures drawn so far.
  int64_t RenderedCount() const { return m_rendered; }

 private:
  HImgDisplayRenderer() = default;
  HOperationSystem::HLock m_lock;
  uint32_t* m_pixels = nullptr;
  int32_t m_width = 0;
  int32_t m_height = 0;
  std::atomic<bool> m_enabled{true};
  std::atomic<int64_t> m_rendered{0};
};
