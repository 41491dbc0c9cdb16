#pragma once
// A 32-bit picture for one screen rectangle that the active volume fills
// and presents on the volume surface. The surface is whatever the program
// installed: the imaging display, or a tool's own picture store.
#include <cstdint>
#include <vector>

struct HVolumeRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
};

class IVolumeSurface {
 public:
  virtual ~IVolumeSurface() = default;
  // pixels: rect's width x height, 0x00RRGGBB, row after row.
  virtual void Write(const HVolumeRect& rect, const uint32_t* pixels) = 0;
  virtual void Clear(const HVolumeRect& rect) = 0;
};
// The installed surface (none at first: presents go nowhere); answers the
// previous one.
IVolumeSurface* InstallVolumeSurface(IVolumeSurface* surface);
IVolumeSurface* VolumeSurface();

class HImageDraw {
 public:
  explicit HImageDraw(const HVolumeRect& rect) : m_rect(rect) {}
  virtual ~HImageDraw() = default;
  int32_t Width() const { return m_rect.Width(); }
  int32_t Height() const { return m_rect.Height(); }
  const HVolumeRect& Rect() const { return m_rect; }
  void Clear();
  void SetColorImage(const uint32_t* pixels);
  // Each index through the table; an index past the table shows black.
  void SetGrayImage(const uint8_t* indices, const std::vector<int32_t>& table);
  void Present();
  static void ClearScreenArea(const HVolumeRect& rect);
  const std::vector<uint32_t>& Pixels() const { return m_pixels; }

 private:
  void SizeIfEmpty();
  HVolumeRect m_rect;
  std::vector<uint32_t> m_pixels;
};
