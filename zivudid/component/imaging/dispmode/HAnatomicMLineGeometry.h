#pragma once
// The chord of a B image's scan region along a line: what a straight AM
// line runs along, from boundary to boundary, through its centre. Fans are
// cut by their two arcs and side lines, parallelograms by four edges, the
// trapezium's far boundary is the polyline through the ends of its lines.
// Points are the converter's physical coordinates (millimetres, y down).
#include <cstdint>

#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"
#include "zivudid/component/imaging/image/HAMImg.h"

namespace AMLineGeometry {
constexpr double kTolerance = 0.0001;
constexpr float kAngleTolerance = 0.001f;
// 0 none, 1 one point, 3 the lines coincide.
int32_t IntersectLines(MarkPoint p1, MarkPoint p2, MarkPoint q1, MarkPoint q2, MarkPoint* at);
// Points of the line p1 p2 on the circle: 0, 1 (tangent; both the same)
// or 2, the first from the root with the positive square root.
int32_t IntersectCircle(MarkPoint p1, MarkPoint p2, MarkPoint centre, double radius, MarkPoint at[2]);
bool IsWithinBox(MarkPoint p, MarkPoint corner1, MarkPoint corner2);
// The direction of p1 to p2 in degrees, 0 to 180 (y down), taking p1 as
// the upper end; 0 for two equal points.
double LineAngle(MarkPoint p1, MarkPoint p2);
double PointDistance(MarkPoint a, MarkPoint b);
// A second point on the line through p at the angle.
MarkPoint PointAtAngle(MarkPoint p, double angleDeg);
}  // namespace AMLineGeometry

class HAnatomicMLineGeometry {
 public:
  // The converter and the geometry it was built on, both kept by the
  // caller for the object's life.
  HAnatomicMLineGeometry(HCoordiConvert& convert, const HScanGeometry& geometry);
  // The chord along p1 p2 (reference r on the line picks the piece of a
  // fan the line crosses twice): 0 none, 1 the line only touches, 2 a chord.
  int32_t ClipLine(MarkPoint r, MarkPoint p1, MarkPoint p2, MarkPoint ends[2]) const;
  // The chord through p at the angle; 0 unless p lies on it.
  int32_t ChordAtAngle(MarkPoint p, double angleDeg, MarkPoint ends[2]) const;

 private:
  int32_t ClipFan(MarkPoint r, MarkPoint p1, MarkPoint p2, MarkPoint ends[2]) const;
  int32_t ClipParallelogram(MarkPoint p1, MarkPoint p2, MarkPoint ends[2]) const;
  int32_t ClipTrapezium(MarkPoint p1, MarkPoint p2, MarkPoint ends[2]) const;
  MarkPoint Corner(double line, double sample) const;

  HCoordiConvert& m_convert;
  const HScanGeometry& m_geometry;
  // Corners: (first line, first sample), (first, last), (last, first),
  // (last, last).
  MarkPoint m_a, m_b, m_c, m_d;
};
