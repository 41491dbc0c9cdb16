#pragma once
// Two-dimensional shapes in 16-bit screen coordinates (x right, y down). A
// shape rasterises itself point by point into a sink, optionally through a
// point filter that dashes it; closed shapes also give their area as spans,
// (x from, x to, y) triples of 16-bit values. Callers count, index and compare
// the points, so the order and the end-point rules are part of the contract.
#include <cstdint>
#include <vector>

#include "zivudid/framework/commontool/HPointExport.h"
#include "zivudid/framework/commontool/HPointFilter.h"

struct HPoint {
  int16_t x = 0;
  int16_t y = 0;
  HPoint() = default;
  HPoint(int32_t px, int32_t py) : x(static_cast<int16_t>(px)), y(static_cast<int16_t>(py)) {}
  friend bool operator==(HPoint a, HPoint b) { return a.x == b.x && a.y == b.y; }
  friend HPoint operator+(HPoint a, HPoint b) { return HPoint(a.x + b.x, a.y + b.y); }
  friend HPoint operator-(HPoint a, HPoint b) { return HPoint(a.x - b.x, a.y - b.y); }
};

class HShape {
 public:
  HShape(HPointExport* sink = nullptr, HPointFilter* filter = nullptr) : m_filter(filter), m_sink(sink) {}
  virtual ~HShape() = default;
  HShape(const HShape&) = default;
  HShape& operator=(const HShape&) = default;

  virtual bool IsEmpty() const { return false; }
  // count is the number of 16-bit values (three per span).
  virtual void GetSpans(const int16_t*& spans, int32_t& count) {}
  virtual void ReleaseSpans() {}
  virtual void GeneratePoints() = 0;
  virtual float GetStepRatio() const { return 1.0f; }

  // Styles 0 solid, 1 dash, 2 dots, 3 sparse dots, 4 dash-dot use a filter
  // made for this call; any other style keeps the installed filter.
  void Export(HPointExport* sink, int32_t style);
  void ExportFiltered(HPointExport* sink, int16_t on, int16_t off, int16_t pen);
  void SetLineStyle(int32_t style);

  void SetFilter(HPointFilter* filter) { m_filter = filter; }
  HPointFilter* GetFilter() const { return m_filter; }
  void SetSink(HPointExport* sink) { m_sink = sink; }
  HPointExport* GetSink() const { return m_sink; }

 protected:
  void Emit(int32_t x, int32_t y) {
    auto sx = static_cast<int16_t>(x), sy = static_cast<int16_t>(y);
    if (m_filter) {
      if (m_sink) m_filter->PutPoint(m_sink, sx, sy, 0);
    } else if (m_sink) {
      m_sink->PutPoint(sx, sy, true);
    }
  }

  HPointFilter* m_filter;
  HPointExport* m_sink;
};

// Store the points into the caller's array; the caller sizes it.
class UIntArrayExport : public HPointExport {
 public:
  explicit UIntArrayExport(HPoint* array) : m_array(array) {}
  void PutPoint(int32_t x, int32_t y, bool) override {
    m_array[static_cast<uint16_t>(m_count++)] = HPoint(static_cast<int16_t>(x), static_cast<int16_t>(y));
  }
  int32_t GetCount() const override { return m_count; }
  int16_t m_count = 0;

 private:
  HPoint* m_array;
};

class UPtArrayExport : public HPointExport {
 public:
  explicit UPtArrayExport(HPoint* array) : m_array(array) {}
  void PutPoint(int32_t x, int32_t y, bool) override {
    m_array[m_count++] = HPoint(static_cast<int16_t>(x), static_cast<int16_t>(y));
  }
  int32_t m_count = 0;

 private:
  HPoint* m_array;
};

// Collects points into a growing vector: for the shapes' own work arrays,
// whose point count a filter with a wide pen can multiply.
class UVectorExport : public HPointExport {
 public:
  void PutPoint(int32_t x, int32_t y, bool) override { points.emplace_back(static_cast<int16_t>(x), static_cast<int16_t>(y)); }
  int32_t GetCount() const override { return static_cast<int32_t>(points.size()); }
  void Clear() override { points.clear(); }
  std::vector<HPoint> points;
};

class HLine : public HShape {
 public:
  HLine() = default;
  HLine(HPoint a, HPoint b) : m_p1(a), m_p2(b) {}
  HLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) : m_p1(x1, y1), m_p2(x2, y2) {}
  // Copies take the end points only; filter and sink stay the copy's own.
  HLine(const HLine& o) : HShape(), m_p1(o.m_p1), m_p2(o.m_p2) {}
  HLine& operator=(const HLine& o) {
    m_p1 = o.m_p1;
    m_p2 = o.m_p2;
    m_points.clear();
    return *this;
  }

  bool IsEmpty() const override { return m_p1 == m_p2; }
  void GeneratePoints() override;
  float GetStepRatio() const override;

  HPoint Start() const { return m_p1; }
  HPoint End() const { return m_p2; }
  void SetStart(HPoint p) { m_p1 = p; }
  void SetEnd(HPoint p) { m_p2 = p; }
  HPoint MidPoint() const { return HPoint((m_p1.x + m_p2.x) / 2, (m_p1.y + m_p2.y) / 2); }
  float Length() const { return PointDistance(m_p1, m_p2); }
  static float PointDistance(HPoint p, HPoint q);

  // The line's own raster points, without filter; the array belongs to the line.
  const HPoint* GetPoints(int32_t& count);
  float DistanceToPoint(HPoint p) const;
  float AngleTo(const HLine& other) const;
  HPoint Intersection(const HLine& other) const;
  static HPoint PointAtX(int32_t x, const HLine& line);
  static HPoint PerpendicularFoot(const HLine& l, const HLine& m);
  static HLine PerpendicularThroughMid(const HLine& segment, float half);

  friend bool operator==(const HLine& a, const HLine& b) { return a.m_p1 == b.m_p1 && a.m_p2 == b.m_p2; }
  HLine operator+(HPoint p) const { return HLine(m_p1 + p, m_p2 + p); }
  HLine operator-(HPoint p) const { return HLine(m_p1 - p, m_p2 - p); }
  HLine operator+(const HLine& o) const { return HLine(m_p1 + o.m_p1, m_p2 + o.m_p2); }
  HLine& operator+=(HPoint p) {
    m_p1 = m_p1 + p;
    m_p2 = m_p2 + p;
    return *this;
  }
  HLine& operator-=(HPoint p) {
    m_p1 = m_p1 - p;
    m_p2 = m_p2 - p;
    return *this;
  }

 private:
  HPoint m_p1, m_p2;
  std::vector<HPoint> m_points;
};

class HRectangle : public HShape {
 public:
  HRectangle() = default;
  HRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { SetFromCoords(x1, y1, x2, y2); }
  HRectangle(HPoint a, HPoint b) { SetFromPoints(a, b); }
  HRectangle(HPoint origin, int32_t width, int32_t height) { SetFromOriginSize(origin, width, height); }
  HRectangle(const HRectangle& o) : HShape(), m_x1(o.m_x1), m_y1(o.m_y1), m_x2(o.m_x2), m_y2(o.m_y2) {}
  HRectangle& operator=(const HRectangle& o) {
    m_x1 = o.m_x1;
    m_y1 = o.m_y1;
    m_x2 = o.m_x2;
    m_y2 = o.m_y2;
    return *this;
  }

  bool IsEmpty() const override;
  void GetSpans(const int16_t*& spans, int32_t& count) override;
  void ReleaseSpans() override { m_spans.clear(); }
  void GeneratePoints() override;
  virtual int32_t Area() const { return static_cast<int16_t>(Width()) * static_cast<int16_t>(Height()); }
  virtual int32_t Perimeter() const { return 2 * (static_cast<int16_t>(Width()) + static_cast<int16_t>(Height())); }

  int16_t X1() const { return m_x1; }
  int16_t Y1() const { return m_y1; }
  int16_t X2() const { return m_x2; }
  int16_t Y2() const { return m_y2; }
  int32_t Width() const { return m_x2 - m_x1 + 1; }
  int32_t Height() const { return m_y2 - m_y1 + 1; }
  HPoint GetTopLeft() const { return HPoint(m_x1, m_y1); }
  HPoint GetBottomRight() const { return HPoint(m_x2, m_y2); }
  void MoveTo(int32_t x, int32_t y);
  bool Contains(int32_t x, int32_t y) const { return m_x1 <= x && x <= m_x2 && m_y1 <= y && y <= m_y2; }
  bool Contains(HPoint p) const { return Contains(p.x, p.y); }
  bool Contains(const HRectangle& r) const { return Contains(r.m_x1, r.m_y1) && Contains(r.m_x2, r.m_y2); }
  bool Intersects(const HRectangle& r) const;
  bool CrossesRow(int32_t xa, int32_t xb, int32_t y) const;
  bool CrossesColumn(int32_t x, int32_t ya, int32_t yb) const;
  void SetFromPoints(HPoint a, HPoint b) { SetFromCoords(a.x, a.y, b.x, b.y); }
  void SetFromCoords(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void SetFromOriginSize(HPoint origin, int32_t width, int32_t height);
  void Normalize();

  HRectangle operator+(HPoint p) const { return HRectangle(m_x1 + p.x, m_y1 + p.y, m_x2 + p.x, m_y2 + p.y); }
  HRectangle operator-(HPoint p) const { return HRectangle(m_x1 - p.x, m_y1 - p.y, m_x2 - p.x, m_y2 - p.y); }
  HRectangle& operator+=(HPoint p) { return *this = *this + p; }
  HRectangle& operator-=(HPoint p) { return *this = *this - p; }
  HRectangle operator&(const HRectangle& r) const;
  HRectangle operator|(const HRectangle& r) const;
  HRectangle& operator&=(const HRectangle& r) { return *this = *this & r; }
  HRectangle& operator|=(const HRectangle& r) { return *this = *this | r; }
  friend bool operator==(const HRectangle& a, const HRectangle& b) {
    return (a.m_x1 == b.m_x1 && a.m_y1 == b.m_y1 && a.m_x2 == b.m_x2 && a.m_y2 == b.m_y2) ||
           (a.IsEmpty() && b.IsEmpty());
  }

 private:
  int16_t m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
  std::vector<int16_t> m_spans;
};
