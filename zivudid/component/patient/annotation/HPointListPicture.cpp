#include "zivudid/component/patient/annotation/HPointListPicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "zivudid/framework/commontool/tasks/HFileTool.h"

namespace {

uint32_t LE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t LE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

int32_t Brightness(const uint8_t* bgra) { return bgra[0] + bgra[1] + bgra[2]; }

// The canvas as one byte a pixel, for the transforms.
std::vector<uint8_t> Grid(const HPointList& p) {
  const int32_t w = HPointListPicture::Width(p), h = HPointListPicture::Height(p);
  std::vector<uint8_t> g(static_cast<size_t>(w > 0 && h > 0 ? w * h : 0), 0);
  for (int32_t i = 0; i < HPointListPicture::Count(p); ++i) {
    const int32_t x = HPointListPicture::X(p, i), y = HPointListPicture::Y(p, i);
    if (x >= 0 && y >= 0 && x < w && y < h) g[static_cast<size_t>(y * w + x)] = 1;
  }
  return g;
}

}  // namespace

namespace HPointListPicture {

HPointList Make(int32_t width, int32_t height, int16_t f1, int16_t f2, int16_t f3) {
  return HPointList{0, f1, f2, f3, 0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
}

void AddPoint(HPointList& p, int32_t x, int32_t y) {
  p.push_back(static_cast<int16_t>(x));
  p.push_back(static_cast<int16_t>(y));
  p[0] = static_cast<int16_t>(p[0] + 1);
}

bool IsValid(const HPointList& p) {
  if (p.size() < static_cast<size_t>(kHeaderWords)) return false;
  const int32_t n = p[0], w = p[6], h = p[7];
  if (n < 0 || n > kMaxPoints || w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return false;
  if (p.size() != static_cast<size_t>(2 * n + kHeaderWords)) return false;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t x = X(p, i), y = Y(p, i);
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
  }
  return true;
}

HPointList FromBitmap(const uint8_t* bytes, size_t size) {
  constexpr size_t kFileHeader = 14;
  if (!bytes || size < kFileHeader + 40 || bytes[0] != 'B' || bytes[1] != 'M') return {};
  const uint32_t dataAt = LE32(bytes + 10), infoSize = LE32(bytes + 14);
  if (infoSize < 40 || infoSize > size - kFileHeader) return {};
  const uint8_t* info = bytes + kFileHeader;
  const auto width = static_cast<int32_t>(LE32(info + 4));
  const auto rawHeight = static_cast<int32_t>(LE32(info + 8));
  if (LE16(info + 12) != 1 || LE16(info + 14) != 1 || LE32(info + 16) != 0) return {};
  if (rawHeight == INT32_MIN) return {};
  const bool topDown = rawHeight < 0;
  const int32_t height = topDown ? -rawHeight : rawHeight;
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return {};
  // Two palette entries follow the info header.
  const size_t paletteAt = kFileHeader + infoSize;
  if (size - paletteAt < 8) return {};
  const bool inverted = Brightness(bytes + paletteAt + 4) < Brightness(bytes + paletteAt);
  const size_t stride = (static_cast<size_t>(width) + 31) / 32 * 4;
  if (dataAt < paletteAt + 8 || dataAt > size || (size - dataAt) / stride < static_cast<size_t>(height)) return {};
  HPointList out = Make(width, height, 1, 255, -1);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = bytes + dataAt + stride * static_cast<size_t>(topDown ? y : height - 1 - y);
    for (int32_t x = 0; x < width; ++x) {
      const bool set = (row[x / 8] & (0x80 >> (x % 8))) != 0;
      if (set == inverted) continue;
      if (Count(out) >= kMaxPoints) return {};
      AddPoint(out, x, y);
    }
  }
  return out;
}

}  // namespace HPointListPicture

HPointList LoadBitmapAsPointList(const char* path) {
  char* bytes = nullptr;
  const int64_t n = path ? ReadWholeFile(path, bytes) : -1;
  HPointList out;
  if (n > 0 && bytes) out = HPointListPicture::FromBitmap(reinterpret_cast<const uint8_t*>(bytes), static_cast<size_t>(n));
  delete[] bytes;
  return out;
}

HPointList HPointListTransform::Rotate(double degrees, int32_t cx, int32_t cy) const {
  using namespace HPointListPicture;
  const int32_t w = Width(m_source), h = Height(m_source);
  HPointList out = m_source;
  out.resize(static_cast<size_t>(kHeaderWords));
  out[0] = 0;
  const std::vector<uint8_t> grid = Grid(m_source);
  if (grid.empty()) return out;
  // Quarter turns use exact sines, so that four of them give the source back.
  const double r = degrees * std::numbers::pi / 180.0;
  double c = std::cos(r), s = std::sin(r);
  const double quarters = degrees / 90.0;
  if (quarters == std::floor(quarters)) {
    const int32_t q = ((static_cast<int32_t>(quarters) % 4) + 4) % 4;
    c = q == 0 ? 1 : q == 2 ? -1 : 0;
    s = q == 1 ? 1 : q == 3 ? -1 : 0;
  }
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // The source pixel that turns onto (x, y).
      const double dx = x - cx, dy = y - cy;
      const auto sx = static_cast<int32_t>(std::lround(cx + dx * c + dy * s));
      const auto sy = static_cast<int32_t>(std::lround(cy - dx * s + dy * c));
      if (sx < 0 || sy < 0 || sx >= w || sy >= h || !grid[static_cast<size_t>(sy * w + sx)]) continue;
      if (Count(out) >= kMaxPoints) return out;
      AddPoint(out, x, y);
    }
  return out;
}

HPointList HPointListTransform::MirrorX() const {
  using namespace HPointListPicture;
  HPointList out = m_source;
  const int32_t w = Width(m_source);
  for (int32_t i = 0; i < Count(out) && out.size() >= static_cast<size_t>(kHeaderWords + 2 * i + 2); ++i)
    out[static_cast<size_t>(kHeaderWords + 2 * i)] = static_cast<int16_t>(w - 1 - X(m_source, i));
  return out;
}

HPointList HPointListTransform::Enlarge(int32_t factor) const {
  using namespace HPointListPicture;
  if (factor < 1) factor = 1;
  HPointList out = m_source;
  out.resize(static_cast<size_t>(kHeaderWords));
  out[0] = 0;
  out[6] = static_cast<int16_t>(Width(m_source) * factor);
  out[7] = static_cast<int16_t>(Height(m_source) * factor);
  for (int32_t i = 0; i < Count(m_source); ++i)
    for (int32_t dy = 0; dy < factor; ++dy)
      for (int32_t dx = 0; dx < factor; ++dx) {
        if (Count(out) >= kMaxPoints) return out;
        AddPoint(out, X(m_source, i) * factor + dx, Y(m_source, i) * factor + dy);
      }
  return out;
}

HPointList HPointSetTool::MirrorUpDown(const HPointList& picture) {
  using namespace HPointListPicture;
  HPointList out = picture;
  const int32_t h = Height(picture);
  for (int32_t i = 0; i < Count(out) && out.size() >= static_cast<size_t>(kHeaderWords + 2 * i + 2); ++i)
    out[static_cast<size_t>(kHeaderWords + 2 * i + 1)] = static_cast<int16_t>(h - 1 - Y(picture, i));
  return out;
}

HPointList HPointSetTool::Shift(const HPointList& picture, int32_t dx, int32_t dy) {
  using namespace HPointListPicture;
  HPointList out = picture;
  out.resize(std::min(out.size(), static_cast<size_t>(kHeaderWords)));
  if (out.size() < static_cast<size_t>(kHeaderWords)) return out;
  out[0] = 0;
  const int32_t w = Width(picture), h = Height(picture);
  for (int32_t i = 0; i < Count(picture) && picture.size() >= static_cast<size_t>(kHeaderWords + 2 * i + 2); ++i) {
    const int32_t x = X(picture, i) + dx, y = Y(picture, i) + dy;
    if (x >= 0 && y >= 0 && x < w && y < h) AddPoint(out, x, y);
  }
  return out;
}

HPointList HPointSetTool::Rotate(const HPointList& picture, double degrees, int32_t cx, int32_t cy) {
  using namespace HPointListPicture;
  const double quarters = degrees / 90.0;
  if (quarters != std::floor(quarters) || std::abs(quarters) > 1e6) return HPointListTransform(picture).Rotate(degrees, cx, cy);
  const int32_t q = ((static_cast<int32_t>(quarters) % 4) + 4) % 4;
  const int32_t c = q == 0 ? 1 : q == 2 ? -1 : 0, s = q == 1 ? 1 : q == 3 ? -1 : 0;
  HPointList out = picture;
  for (int32_t i = 0; i < Count(out) && out.size() >= static_cast<size_t>(kHeaderWords + 2 * i + 2); ++i) {
    const int32_t dx = X(picture, i) - cx, dy = Y(picture, i) - cy;
    out[static_cast<size_t>(kHeaderWords + 2 * i)] = static_cast<int16_t>(cx + dx * c - dy * s);
    out[static_cast<size_t>(kHeaderWords + 2 * i + 1)] = static_cast<int16_t>(cy + dx * s + dy * c);
  }
  return out;
}
