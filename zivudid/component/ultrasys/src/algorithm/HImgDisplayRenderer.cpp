#include "zivudid/component/ultrasys/src/algorithm/HImgDisplayRenderer.h"

#include <algorithm>

HImgDisplayRenderer* HImgDisplayRenderer::GetInstance() {
  static HImgDisplayRenderer instance;
  return &instance;
}

void HImgDisplayRenderer::SetTarget(uint32_t* pixels, int32_t width, int32_t height) {
  HOperationSystem::HLockGuard guard(m_lock);
  m_pixels = width > 0 && height > 0 ? pixels : nullptr;
  m_width = std::max(width, 0);
  m_height = std::max(height, 0);
}

void HImgDisplayRenderer::Render(const uint8_t* picture, const HViewRect& zoom, const HViewRect& screen,
                                 const uint32_t* palette, int32_t pitch, bool, bool, float, bool, bool) {
  if (!m_enabled || !picture || !palette || pitch < DSC_WIDTH) return;
  HOperationSystem::HLockGuard guard(m_lock);
  if (!m_pixels) return;
  const int32_t zl = std::clamp(zoom.left, 0, DSC_WIDTH);
  const int32_t zt = std::clamp(zoom.top, 0, DSC_HEIGHT);
  const int32_t zw = std::clamp(zoom.right, zl, DSC_WIDTH) - zl;
  const int32_t zh = std::clamp(zoom.bottom, zt, DSC_HEIGHT) - zt;
  const int32_t sw = screen.Width();
  const int32_t sh = screen.Height();
  if (zw <= 0 || zh <= 0 || sw <= 0 || sh <= 0) return;
  const int32_t x0 = std::max(screen.left, 0);
  const int32_t x1 = std::min(screen.right, m_width);
  const int32_t y0 = std::max(screen.top, 0);
  const int32_t y1 = std::min(screen.bottom, m_height);
  for (int32_t y = y0; y < y1; ++y) {
    const uint8_t* row = picture + static_cast<size_t>(zt + static_cast<int64_t>(y - screen.top) * zh / sh) * pitch;
    uint32_t* out = m_pixels + static_cast<size_t>(y) * m_width;
    for (int32_t x = x0; x < x1; ++x) out[x] = palette[row[zl + static_cast<int64_t>(x - screen.left) * zw / sw]];
  }
  ++m_rendered;
}
