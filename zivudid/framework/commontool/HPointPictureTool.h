#pragma once
// Transforms of point pictures (the set pixels of a small monochrome
// pictogram and the size of its box): mirror, move, scale and rotate, in
// 16-bit coordinates, with nearest-pixel resampling for enlarging and
// rotating. A point picture is a block of 16-bit values: [0] the number of
// points n, [1..5] other header values, [6] box width, [7] box height, then
// n (x, y) pairs.
#include <cstdint>
#include <vector>

namespace PointPicture {
constexpr int kHeaderValues = 8;
// A new picture block with the given box and points.
std::vector<int16_t> Make(int16_t width, int16_t height, const std::vector<std::pair<int16_t, int16_t>>& points);
inline int16_t Count(const int16_t* p) { return p[0]; }
inline int16_t Width(const int16_t* p) { return p[6]; }
inline int16_t Height(const int16_t* p) { return p[7]; }
}  // namespace PointPicture

class HPointPictureTool {
 public:
  HPointPictureTool() = default;
  ~HPointPictureTool() { Detach(); }
  HPointPictureTool(const HPointPictureTool&) = delete;
  HPointPictureTool& operator=(const HPointPictureTool&) = delete;

  // Works on the picture itself, which has room for capacity points (by
  // default its own count): resampling keeps within that room.
  void Attach(int16_t* picture, int32_t capacity = -1);
  // Works on a copy with room for every point of the box.
  void AttachCopy(const int16_t* picture);
  void Detach();

  static std::vector<uint8_t> ToMask(const int16_t* picture);
  int16_t* Clip();
  void MirrorX();
  void MirrorY();
  void Offset(int16_t dx, int16_t dy);
  void ScaleToSize(int16_t size, float cx, float cy, bool recentre);
  void Scale(float f, float cx, float cy, bool recentre);
  void Rotate(float angle, float cx, float cy);
  void RotateResampled(float angle, float cx, float cy);

  int16_t* Working() const { return m_working; }

 private:
  void Shrink(float f, float cx, float cy, bool recentre);
  void Enlarge(float f, float cx, float cy, bool recentre);
  void Recentre(float f);
  bool Append(int16_t x, int16_t y);

  bool m_ownsCopy = false;
  int16_t* m_working = nullptr;
  const int16_t* m_source = nullptr;
  int32_t m_capacity = 0;
};
