/*
 * Fills a pixel buffer and hands it to the installed surface, which is held as a bare atomic
 * pointer and never deleted here. The buffer is allocated by the first fill, so a Present before
 * that does nothing.
 */
#include "zivudid/component/VolumeImaging/HImageDraw.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {
std::atomic<IVolumeSurface*> g_surface{nullptr};
}

IVolumeSurface* InstallVolumeSurface(IVolumeSurface* surface) { return g_surface.exchange(surface); }
IVolumeSurface* VolumeSurface() { return g_surface.load(); }

void HImageDraw::SizeIfEmpty() {
  // An empty or inverted rectangle leaves the buffer empty, and the fills then write nothing.
  if (m_pixels.empty() && Width() > 0 && Height() > 0)
    m_pixels.resize(static_cast<size_t>(Width()) * static_cast<size_t>(Height()));
}

void HImageDraw::Clear() {
  SizeIfEmpty();
  std::fill(m_pixels.begin(), m_pixels.end(), 0U);
}

void HImageDraw::SetColorImage(const uint32_t* pixels) {
  SizeIfEmpty();
  if (pixels && !m_pixels.empty()) std::memcpy(m_pixels.data(), pixels, m_pixels.size() * sizeof(uint32_t));
}

void HImageDraw::SetGrayImage(const uint8_t* indices, const std::vector<int32_t>& table) {
  SizeIfEmpty();
  if (!indices) return;
  // The mask clears the top byte: entry 0xFF102030 is stored as 0x00102030.
  for (size_t i = 0; i < m_pixels.size(); ++i)
    m_pixels[i] = indices[i] < table.size() ? static_cast<uint32_t>(table[indices[i]]) & 0xFFFFFFU : 0U;
}

void HImageDraw::Present() {
  if (m_pixels.empty()) return;
  if (IVolumeSurface* s = VolumeSurface()) s->Write(m_rect, m_pixels.data());
}

void HImageDraw::ClearScreenArea(const HVolumeRect& rect) {
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  if (IVolumeSurface* s = VolumeSurface()) s->Clear(rect);
}
