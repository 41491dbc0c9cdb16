#pragma once
// The calipers' shapes as an image file stores them: one group under the
// tag its ruler gives, its values under integer tags 0, 1, ...; a point is
// four bytes, x then y, each a signed 16-bit little-endian number.
#include <array>
#include <cstdint>

#include "zivudid/framework/commontool/HShape.h"

class HElement;

class HShapePersistObject {
 public:
  virtual ~HShapePersistObject() = default;
  virtual bool WriteTo(HElement* parent, int32_t tag) const = 0;
  // No group under the tag: true, the shape unchanged. A value missing or
  // of another length fails the read and leaves the whole shape as it was.
  virtual bool ReadFrom(HElement* parent, int32_t tag) = 0;
};

// The bytes of a stored point.
std::array<uint8_t, 4> EncodePersistPoint(HPoint p);
HPoint DecodePersistPoint(const uint8_t* bytes);

// A fixed number of points, tags 0 to N-1.
template <int N>
class HPersistPoints : public HShapePersistObject {
 public:
  bool WriteTo(HElement* parent, int32_t tag) const override;
  bool ReadFrom(HElement* parent, int32_t tag) override;
  std::array<HPoint, N> points{};
};

// The two ends of a line.
class HPersistLine : public HPersistPoints<2> {
 public:
  HPersistLine() = default;
  HPersistLine(HPoint start, HPoint end) { points = {start, end}; }
};

// The first axis's ends, then the second axis's.
class HPersistEllipse : public HPersistPoints<4> {
 public:
  HPersistEllipse() = default;
  HPersistEllipse(HPoint p1, HPoint p2, HPoint q1, HPoint q2) { points = {p1, p2, q1, q2}; }
};

extern template class HPersistPoints<2>;
extern template class HPersistPoints<4>;
