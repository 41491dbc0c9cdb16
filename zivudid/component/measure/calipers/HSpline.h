#pragma once
// A smooth curve through a handful of control points: a Cardinal spline of
// twenty steps a span (tension 0, the Catmull-Rom curve), open or closed.
// Points are appended and taken back only at the end; the curve is worked
// out again each time.
#include <array>
#include <cstdint>
#include <vector>

#include "zivudid/framework/commontool/HShape.h"

class HBitPtnGroup;
class HInGroupPtn;
class HPointExport;

// The matrix form of a four-point span: a basis matrix (rows for t cubed,
// t squared, t and 1; a column per control point) and, per step, the
// weights of the four points worked out from it once. What becomes of each
// evaluated point is the concrete form's business.
class MatrixForm {
 public:
  explicit MatrixForm(int32_t steps);
  virtual ~MatrixForm() = default;
  void SetSteps(int32_t steps);
  // The weight tables from the matrix, u accumulated by 1 / steps.
  void ComputeWeights();
  // The whole curve through n control points; the points emitted.
  int32_t EvaluateCurve(int32_t n, std::vector<HPoint>& out, const std::array<float, 2>* points);
  // Span index alone: from point index to index + 1 (of a closed curve, the
  // last index is the closing span).
  int32_t EvaluateSegment(int32_t index, int32_t n, std::vector<HPoint>& out, const std::array<float, 2>* points);
  // The steps + 1 points of the span P0..P3, each handed to EmitPoint.
  void EvaluateSpan(const std::array<float, 2>* p, int32_t segment, std::vector<HPoint>& out);
  virtual void EmitPoint(const std::array<float, 2>& point, int32_t segment, std::vector<HPoint>& out) {
    (void)point;
    (void)segment;
    (void)out;
  }
  bool IsClosed() const { return m_closed; }
  int32_t GetEmittedCount() const { return m_emitted; }

 protected:
  int32_t Neighbour(int32_t i, int32_t last) const;
  int32_t m_steps;
  int32_t m_emitted = 0;
  bool m_closed = false;
  float m_matrix[4][4] = {};
  std::vector<float> m_weights[4];
};

// The Cardinal form (tension 0: the Catmull-Rom curve) whose points are
// whole pixels, a point equal to the one before it dropped.
class Cardinal : public MatrixForm {
 public:
  static constexpr int32_t kSteps = 20;
  Cardinal(int32_t steps, float tension, bool closed);
  void SetTension(float t);
  void EmitPoint(const std::array<float, 2>& point, int32_t segment, std::vector<HPoint>& out) override;
};

// Rounds half away from zero.
int16_t RoundSplineCoordinate(float v);

class HSpline;
// The points of span i a drawer joins into its polyline: those within a
// pixel of the point kept before, or of the span's end, are passed over,
// so the polyline ends exactly on the span's last point.
std::vector<HPoint> SegmentPolyline(const HSpline& spline, int32_t i);

class HSpline {
 public:
  HSpline(int32_t maximum, bool closed);
  virtual ~HSpline() = default;
  // The index of the new point; -1 (nothing added) beyond the maximum.
  int32_t AddControlPoint(const int16_t point[2]);
  // The new control count minus one.
  int32_t RemoveLastControlPoint();
  // A negative index gives point 0.
  HPoint GetControlPoint(int32_t index) const;
  int32_t GetControlCount() const { return static_cast<int32_t>(m_control.size()); }
  int32_t GetMaximum() const { return m_maximum; }
  bool IsClosed() const { return m_basis.IsClosed(); }
  // Fewer than three control points make no outline.
  bool IsEmpty() const { return GetControlCount() < 3; }
  // The curve's length in pixels: steps of one pixel either way count
  // nothing, so a one-pixel zigzag adds no length.
  uint16_t GetLength() const;
  // The pixels the closed curve encloses, its horizontal runs counted once;
  // 0 with fewer than three control points.
  uint32_t GetArea() const;
  // The fill spans of the closed curve, (x from, x to, y) triples in the
  // spline's own buffer, valid until the next call or ReleaseFillSpans;
  // null and 0 when there is nothing to fill.
  void GetFillSpans(const int16_t*& values, int32_t& count) const;
  void ReleaseFillSpans() const;
  const std::vector<HPoint>& Curve() const { return m_curve; }
  // The points of one span, as a drawer draws its segment.
  std::vector<HPoint> SegmentPoints(int32_t index) const;
  // Replaces the control points by these (a kept spline read back); the
  // curve is not worked out, as the drawers add the points again.
  void ReplaceControlPoints(std::vector<std::array<float, 2>> points);
  const std::vector<std::array<float, 2>>& ControlPoints() const { return m_control; }

 private:
  void Recompute();
  // Fills the curve's polygon (its points but the last, which closes it):
  // mode 1 counts the pixels into the area, mode 0 collects the spans.
  bool ScanFill(const std::vector<HPoint>& polygon, int32_t mode) const;
  int32_t m_maximum;
  mutable Cardinal m_basis;
  std::vector<std::array<float, 2>> m_control;
  std::vector<HPoint> m_curve;
  // The scan fill's results: what a shape export reads, not the spline.
  mutable std::vector<int16_t> m_spans;
  mutable int32_t m_area = 0;
};

// A spline a drawer edits: segment i of its curve is drawn in pattern i of
// the group given, and a point appended or taken away redraws only the
// segments whose shape depends on it.
class HImpSpline : public HSpline {
 public:
  // Makes `maximum` segment patterns in the group; none when one fails.
  HImpSpline(bool closed, HBitPtnGroup* parent, int32_t maximum);
  ~HImpSpline() override;
  HImpSpline(const HImpSpline&) = delete;
  HImpSpline& operator=(const HImpSpline&) = delete;

  // AddControlPoint, then the segments around the new point drawn again.
  int32_t AddPointAndDraw(const int16_t point[2]);
  void RedrawAround(int32_t index);
  void DrawSegment(int32_t i);
  // The pixels of segment i, a connected polyline ending on its last point.
  void DrawSegmentInto(HPointExport& exporter, int32_t i) const;
  // -1 erases every segment; other indices outside the patterns are ignored.
  void ClearSegment(int32_t i);
  // The pixels drawn in all segments.
  int32_t CountPoints() const;
  // The pixels drawn in segment i (none outside the patterns).
  std::vector<HPoint> DrawnSegment(int32_t i) const;
  // Those pixels in segment order, x in the low and y in the high 16 bits;
  // at most capacity of them; the number written.
  int32_t CollectPoints(uint32_t* out, int32_t capacity) const;
  // Takes the last control point away with the segments drawn to it; the
  // new control count minus one.
  int32_t RemoveLastPoint();
  int32_t GetPatternCount() const { return static_cast<int32_t>(m_patterns.size()); }

 private:
  std::vector<HInGroupPtn*> m_patterns;  // children of the group
};
