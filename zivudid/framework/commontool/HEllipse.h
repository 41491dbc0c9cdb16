#pragma once
// Curved shapes of the measurement and annotation tools. Angles are radians
// counted counter-clockwise as seen on screen: a point at angle a and radius r
// lies at (cx + r cos a, cy - r sin a).
#include <cstdint>
#include <vector>

#include "zivudid/framework/commontool/HShape.h"

// First-quadrant points of an ellipse with integer semi-axes by the midpoint
// rule, from x = 1 on; quadrant 1 negates x, 2 both, 3 y. At most capacity
// points are stored; returns their number.
int32_t MidpointQuadrant(int32_t rx, int32_t ry, int32_t quadrant, HPoint* output, int32_t capacity);

class HBaseEllipse : public HShape {
 public:
  HBaseEllipse() = default;
  HBaseEllipse(const HLine& axis1, const HLine& axis2) { SetAxes(axis1.Start(), axis1.End(), axis2.Start(), axis2.End()); }
  HBaseEllipse(HPoint p1, HPoint p2, HPoint q1, HPoint q2) { SetAxes(p1, p2, q1, q2); }
  HBaseEllipse(const HBaseEllipse& o) : HShape(), m_axis1(o.m_axis1), m_axis2(o.m_axis2), m_sin(o.m_sin), m_cos(o.m_cos) {}
  HBaseEllipse& operator=(const HBaseEllipse& o) {
    m_axis1 = o.m_axis1;
    m_axis2 = o.m_axis2;
    m_sin = o.m_sin;
    m_cos = o.m_cos;
    return *this;
  }

  bool IsEmpty() const override { return m_axis1.IsEmpty() || m_axis2.IsEmpty(); }
  void GetSpans(const int16_t*& spans, int32_t& count) override;
  void ReleaseSpans() override { m_spans.clear(); }
  virtual int32_t Perimeter() const = 0;

  void SetAxes(HPoint p1, HPoint p2, HPoint q1, HPoint q2);
  void SetAxis1(const HLine& line) { m_axis1 = line; }
  void SetAxis2(const HLine& line) { m_axis2 = line; }
  void SetFixedAxis(const HLine& line, float halfWidth);
  void ChangeSemiAxis(float delta);
  uint32_t Area() const;
  const HLine& Axis1() const { return m_axis1; }
  const HLine& Axis2() const { return m_axis2; }
  float Sin() const { return m_sin; }
  float Cos() const { return m_cos; }
  HBaseEllipse& operator+=(HPoint p) {
    m_axis1 += p;
    m_axis2 += p;
    return *this;
  }

 protected:
  // Rotates the local points by the orientation, moves them to the centre
  // and emits them.
  void EmitRotated(const std::vector<HPoint>& points, int32_t cx, int32_t cy);

  HLine m_axis1, m_axis2;
  float m_sin = 1.0f;
  float m_cos = 0.0f;
  std::vector<int16_t> m_spans;
};

class HEllipse : public HBaseEllipse {
 public:
  using HBaseEllipse::HBaseEllipse;
  void GeneratePoints() override;
  int32_t Perimeter() const override;
};

// An ellipse given by two crossing diameters that need not meet at their
// midpoints.
class HCrossEllipse : public HBaseEllipse {
 public:
  HCrossEllipse() = default;
  HCrossEllipse(const HLine& axis1, const HLine& axis2) : HBaseEllipse(axis1, axis2) { UpdateCross(); }
  HCrossEllipse(HPoint p1, HPoint p2, HPoint q1, HPoint q2) : HBaseEllipse(p1, p2, q1, q2) { UpdateCross(); }
  void GeneratePoints() override;
  int32_t Perimeter() const override;
  HPoint Cross() const { return m_cross; }
  static bool AxesNeedReversal(const HLine& axis1, const HLine& axis2);

 private:
  void UpdateCross() { m_cross = HLine::PerpendicularFoot(m_axis1, m_axis2); }
  HPoint m_cross;
};

class HArc : public HShape {
 public:
  HArc() = default;
  HArc(HPoint centre, int16_t radius, float start, float end);
  void GeneratePoints() override;
  float StartAngle() const { return m_start; }
  float EndAngle() const { return m_end; }

 private:
  void DrawPiece(float b, float c, const std::vector<int32_t>& table);

  HPoint m_centre;
  int16_t m_radius = 0;
  float m_start = 0.0f;
  float m_end = 0.0f;
};

class HAnnulusSector : public HShape {
 public:
  HAnnulusSector() = default;
  HAnnulusSector(HPoint centre, int16_t inner, int16_t outer, float start, float end)
      : m_centre(centre), m_inner(inner), m_outer(outer), m_start(start), m_end(end) {}
  void GeneratePoints() override;

 private:
  HPoint m_centre;
  int16_t m_inner = 0;
  int16_t m_outer = 0;
  float m_start = 0.0f;
  float m_end = 0.0f;
};
