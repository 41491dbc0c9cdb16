#pragma once
// The calipers' records: the values under integer tags 0, 1, ...; a point is
// four bytes, x then y, each a signed 16-bit little-endian number.
#include <array>
#include <cstdint>
#include <vector>

#include "zivudid/component/measure/calipers/HShapePersistObject.h"
#include "zivudid/framework/commontool/HShape.h"

class HGroupElement;

// A new group under the tag, or null when it cannot be added.
HGroupElement* AddPersistGroup(HElement* parent, int32_t tag);
// A value of exactly length bytes under the tag, or false.
bool ReadPersistValue(HElement* group, int32_t tag, uint8_t* bytes, uint32_t length);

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

// The colour velocity: the measure point, the beam line it was corrected
// against (start, end) and the direction line's angle (signed 32-bit).
class HPersistVeloC : public HShapePersistObject {
 public:
  HPersistVeloC() = default;
  HPersistVeloC(HPoint p, HLine beam, int32_t a) : point(p), line(beam), angle(a) {}
  bool WriteTo(HElement* parent, int32_t tag) const override;
  bool ReadFrom(HElement* parent, int32_t tag) override;
  HPoint point;
  HLine line;
  int32_t angle = 0;
};

// The first axis's ends, then the second axis's.
class HPersistEllipse : public HPersistPoints<4> {
 public:
  HPersistEllipse() = default;
  HPersistEllipse(HPoint p1, HPoint p2, HPoint q1, HPoint q2) { points = {p1, p2, q1, q2}; }
};

// The two points of the regurgitation time, the fixed one first.
class HPersistMRIntegral : public HPersistPoints<2> {
 public:
  HPersistMRIntegral() = default;
  HPersistMRIntegral(HPoint first, HPoint second) { points = {first, second}; }
};

// The pressure half-time: the peak, the half-pressure point, then the line
// extended from the peak to the zero line.
class HPersistMVPHT : public HPersistPoints<4> {
 public:
  HPersistMVPHT() = default;
  HPersistMVPHT(HPoint peak, HPoint half, HPoint start, HPoint end) { points = {peak, half, start, end}; }
};

// A hand-drawn outline: tag 0 its point count (a signed 32-bit
// little-endian number), tag 1 the points one after the other.
class HPersistErose : public HShapePersistObject {
 public:
  // More points than an outline can hold: the record is damaged.
  static constexpr int32_t kMaxPoints = 8000;
  bool WriteTo(HElement* parent, int32_t tag) const override;
  // A count of 0 keeps the outline; a count out of range or points of
  // another length refuse the record.
  bool ReadFrom(HElement* parent, int32_t tag) override;
  std::vector<HPoint> points;
};

// A cavity's border as the automatic trace found it: tag 0 the outline,
// tag 1 its long axis; read whole or not at all.
class HPersistEndocardiumTrace : public HShapePersistObject {
 public:
  bool WriteTo(HElement* parent, int32_t tag) const override;
  bool ReadFrom(HElement* parent, int32_t tag) override;
  HPersistErose outline;
  HPersistLine axis;
};

// The discs of a cavity: tag 0 a line the segment drawer leaves at (0, 0),
// tag 1 the long axis, tag 2 the chord count (a signed 32-bit little-endian
// number), tags 3 on one line each, the chords in level order.
class HPersistSegment : public HShapePersistObject {
 public:
  // More chords than a drawer cuts: the record is damaged.
  static constexpr int32_t kMaxLines = 64;
  bool WriteTo(HElement* parent, int32_t tag) const override;
  // A chord group that is missing reads as (0, 0)-(0, 0); a count out of
  // range or a line of the wrong length refuses the record.
  bool ReadFrom(HElement* parent, int32_t tag) override;
  HPersistLine base;
  HPersistLine axis;
  std::vector<HPersistLine> lines;
};

// An arc: its centre, radius (signed 16-bit), start and end angle (float32
// radians), tags 0 to 3, little-endian.
class HPersistArc : public HShapePersistObject {
 public:
  bool WriteTo(HElement* parent, int32_t tag) const override;
  bool ReadFrom(HElement* parent, int32_t tag) override;
  HPoint centre;
  int16_t radius = 0;
  float start = 0.0f;
  float end = 0.0f;
};

// The proximal isovelocity surface: the line from the orifice to the
// aliasing boundary (tag 0) and its half circle (tag 1).
class HPersistPISA : public HShapePersistObject {
 public:
  bool WriteTo(HElement* parent, int32_t tag) const override;
  bool ReadFrom(HElement* parent, int32_t tag) override;
  HPersistLine line;
  HPersistArc arc;
};

// A spline's control points: tag 0 their count (a signed 32-bit
// little-endian number), tags 1 to count one point each, x then y as
// little-endian 32-bit floats.
class HPersistSpline : public HShapePersistObject {
 public:
  // More points than a spline takes: the record is damaged.
  static constexpr int32_t kMaxPoints = 50;
  bool WriteTo(HElement* parent, int32_t tag) const override;
  // A count below 1 or above the most a spline takes, or a point of another
  // length, refuses the record.
  bool ReadFrom(HElement* parent, int32_t tag) override;
  std::vector<std::array<float, 2>> points;
};

extern template class HPersistPoints<2>;
extern template class HPersistPoints<4>;
