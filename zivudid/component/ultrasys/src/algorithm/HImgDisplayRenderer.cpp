#include "zivudid/component/ultrasys/src/algorithm/HImgDisplayRenderer.h"

#include <algorithm>
#include <cstring>

#include "zivudid/component/ultrasys/src/algorithm/HMappingImage.h"

namespace {
// The part of rect that lies on the target's frame.
HViewRect OnFrame(const HViewRect& rect, const HImgDisplayTarget& target) {
  return HViewRect{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, target.Width()),
                   std::min(rect.bottom, target.Height())};
}
}  // namespace

HImgDisplayRenderer* HImgDisplayRenderer::GetInstance() {
  static HImgDisplayRenderer instance;
  return &instance;
}

void HImgDisplayRenderer::SetTarget(uint32_t* pixels, int32_t width, int32_t height) {
  HOperationSystem::HLockGuard guard(m_lock);
  const bool usable = pixels && width > 0 && height > 0;
  m_memory.pixels = usable ? pixels : nullptr;
  m_memory.width = usable ? width : 0;
  m_memory.height = usable ? height : 0;
  m_target = usable ? &m_memory : nullptr;
}

bool HImgDisplayRenderer::HasTarget() {
  HOperationSystem::HLockGuard hold(m_lock);
  return m_target != nullptr;
}

void HImgDisplayRenderer::SetTarget(HImgDisplayTarget* target) {
  HOperationSystem::HLockGuard guard(m_lock);
  m_target = target;
}

template <class Fill>
bool HImgDisplayRenderer::Lend(const HViewRect& rect, Fill fill) {
  HOperationSystem::HLockGuard guard(m_lock);
  if (!m_target) return false;
  const HViewRect cut = OnFrame(rect, *m_target);
  if (cut.Width() <= 0 || cut.Height() <= 0) return false;
  int32_t pitch = 0;
  uint32_t* pixels = m_target->Lock(cut, &pitch);
  if (!pixels) return false;
  fill(pixels, pitch, cut);
  m_target->Unlock(cut);
  return true;
}

void HImgDisplayRenderer::Clear(const HViewRect& rect, const HViewRect& keep) {
  Lend(rect, [&](uint32_t* pixels, int32_t pitch, const HViewRect& cut) {
    for (int32_t y = cut.top; y < cut.bottom; ++y) {
      const bool rowKept = y >= keep.top && y < keep.bottom;
      uint32_t* out = pixels + static_cast<size_t>(y - cut.top) * pitch;
      for (int32_t x = cut.left; x < cut.right; ++x)
        if (!rowKept || x < keep.left || x >= keep.right) out[x - cut.left] = 0;
    }
  });
}

void HImgDisplayRenderer::Blit(const uint32_t* pixels, const HViewRect& screen, int32_t rowLength) {
  if (!m_enabled || !pixels || rowLength < screen.Width()) return;
  const bool drawn = Lend(screen, [&](uint32_t* out, int32_t pitch, const HViewRect& cut) {
    for (int32_t y = cut.top; y < cut.bottom; ++y)
      std::memcpy(out + static_cast<size_t>(y - cut.top) * pitch,
                  pixels + static_cast<size_t>(y - screen.top) * rowLength + (cut.left - screen.left),
                  static_cast<size_t>(cut.Width()) * sizeof(uint32_t));
  });
  if (drawn) ++m_rendered;
}

void HImgDisplayRenderer::Render(const uint8_t* picture, const HViewRect& zoom, const HViewRect& screen,
                                 const uint32_t* palette, int32_t pitch, bool flipH, bool flipV, float, bool,
                                 bool) {
  if (!m_enabled || !picture || !palette || pitch < DSC_WIDTH) return;
  HOperationSystem::HLockGuard guard(m_lock);
  if (!m_target) return;
  const int32_t zl = std::clamp(zoom.left, 0, DSC_WIDTH);
  const int32_t zt = std::clamp(zoom.top, 0, DSC_HEIGHT);
  const int32_t zw = std::clamp(zoom.right, zl, DSC_WIDTH) - zl;
  const int32_t zh = std::clamp(zoom.bottom, zt, DSC_HEIGHT) - zt;
  const int32_t sw = screen.Width();
  const int32_t sh = screen.Height();
  if (zw <= 0 || zh <= 0 || sw <= 0 || sh <= 0) return;
  const HViewRect drawn = OnFrame(screen, *m_target);
  if (drawn.Width() <= 0 || drawn.Height() <= 0) return;
  int32_t framePitch = 0;
  uint32_t* pixels = m_target->Lock(drawn, &framePitch);
  if (!pixels) return;
  // Every row takes the same picture columns: worked out once, not with a
  // division per pixel.
  const int32_t width = drawn.Width();
  m_columns.resize(static_cast<size_t>(width));
  // A flipped picture reads its window from the other edge: the screen's
  // first column (row) shows the window's last one.
  for (int32_t x = drawn.left; x < drawn.right; ++x) {
    const auto at = static_cast<int32_t>(static_cast<int64_t>(x - screen.left) * zw / sw);
    m_columns[static_cast<size_t>(x - drawn.left)] = zl + (flipH ? zw - 1 - at : at);
  }
  const int32_t* columns = m_columns.data();
  // Unscaled and unmirrored across, the columns follow one another: each
  // row is one run of the picture through the palette (the common live
  // view, and the cheaper loop).
  const bool run = !flipH && zw == sw;
  for (int32_t y = drawn.top; y < drawn.bottom; ++y) {
    const auto at = static_cast<int32_t>(static_cast<int64_t>(y - screen.top) * zh / sh);
    const uint8_t* row = picture + static_cast<size_t>(zt + (flipV ? zh - 1 - at : at)) * pitch;
    uint32_t* out = pixels + static_cast<size_t>(y - drawn.top) * framePitch;
    if (run) {
      const uint8_t* from = row + columns[0];
      for (int32_t i = 0; i < width; ++i) out[i] = palette[from[i]];
    } else {
      for (int32_t i = 0; i < width; ++i) out[i] = palette[row[columns[i]]];
    }
  }
  m_target->Unlock(drawn);
  ++m_rendered;
  // The whole picture also goes to the shared block, when one is set up
  // and its reader took the last picture.
  HMappingImage& shared = HMappingImage::GetInstance();
  if (pitch == DSC_WIDTH && shared.View()) {
    shared.KeepPictureSize(DSC_WIDTH, DSC_HEIGHT);
    shared.WritePicture(picture, palette, DSC_PIXELS);
  }
}
