#pragma once
// Point-list pictures: the body marks' and probe markers' pictograms held
// as 16-bit words — n, five format words, width, height, then n (x, y)
// pairs of the picture's set pixels — and the few operations on them that
// the body marks need: reading one from a 1-bit BMP file, checking one that
// came from outside, and turning, mirroring and enlarging one.
#include <cstddef>
#include <cstdint>
#include <vector>

using HPointList = std::vector<int16_t>;

namespace HPointListPicture {
constexpr int32_t kHeaderWords = 8;
// Largest picture a file may give: 16-bit coordinates, and the most points
// a 16-bit count and an image file's pictogram record hold.
constexpr int32_t kMaxSide = 1024;
constexpr int32_t kMaxPoints = 5116;

inline int32_t Count(const HPointList& p) { return p.empty() ? 0 : p[0]; }
inline int32_t Width(const HPointList& p) { return p.size() > 6 ? p[6] : 0; }
inline int32_t Height(const HPointList& p) { return p.size() > 7 ? p[7] : 0; }
inline int32_t X(const HPointList& p, int32_t i) { return p[static_cast<size_t>(kHeaderWords + 2 * i)]; }
inline int32_t Y(const HPointList& p, int32_t i) { return p[static_cast<size_t>(kHeaderWords + 2 * i + 1)]; }

// A picture of that size with the given format words and no points yet.
HPointList Make(int32_t width, int32_t height, int16_t f1, int16_t f2, int16_t f3);
void AddPoint(HPointList& p, int32_t x, int32_t y);
// Exactly 2n + 8 words, 0 <= n <= kMaxPoints, a size of 1..kMaxSide each
// way and every point inside it.
bool IsValid(const HPointList& p);

// A 1-bit BMP (bottom-up or top-down rows, no compression, two palette
// entries) as a point list of its foreground pixels: set bits, or clear
// bits when the palette's second colour is the darker one. Empty for
// anything else, and for a picture beyond the limits above.
HPointList FromBitmap(const uint8_t* bytes, size_t size);
}  // namespace HPointListPicture

// Reads the file (a system path) and makes its point list; empty when the
// file cannot be read or is not such a picture.
HPointList LoadBitmapAsPointList(const char* path);

// Turns, mirrors and enlarges a point-list picture on its own canvas.
class HPointListTransform {
 public:
  explicit HPointListTransform(const HPointList& source) : m_source(source) {}
  // The picture turned clockwise (on the screen, y down) by `degrees` about
  // (cx, cy): every canvas pixel whose turned-back position lands on a
  // point of the source. Quarter turns are exact.
  HPointList Rotate(double degrees, int32_t cx, int32_t cy) const;
  // Left-right mirror image (x -> width - 1 - x).
  HPointList MirrorX() const;
  // Each point becomes a factor x factor block on a canvas that many times
  // larger.
  HPointList Enlarge(int32_t factor) const;

 private:
  HPointList m_source;
};

// What the mark drawing offers over a picture: each operation gives the
// changed picture, on the same canvas.
namespace HPointSetTool {
// Every point moved by (dx, dy); those that leave the canvas are dropped.
HPointList Shift(const HPointList& picture, int32_t dx, int32_t dy);
inline HPointList MirrorLeftRight(const HPointList& picture) { return HPointListTransform(picture).MirrorX(); }
// y -> height - 1 - y.
HPointList MirrorUpDown(const HPointList& picture);
// Turned clockwise (y down) about (cx, cy). A quarter turn moves every
// point exactly, also one it takes off the canvas, so that turns that come
// full circle give the points back; other angles turn the canvas (what falls
// off it is gone).
HPointList Rotate(const HPointList& picture, double degrees, int32_t cx, int32_t cy);
}  // namespace HPointSetTool
