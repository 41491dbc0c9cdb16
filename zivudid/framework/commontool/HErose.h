#pragma once
// The hand-drawn outline of the tracing tools: points are added one by one
// (each drawn at once as a segment into a feedback sink); the whole outline
// rasterises as a polyline, measures its length and enclosed area, and fills
// as spans by a scan-line polygon fill.
#include <cstdint>
#include <vector>

#include "zivudid/framework/commontool/HShape.h"

// The scan-line fill of a closed polygon of n vertices (the last joined to
// the first): with countOnly each row's runs add their pixels to area, else
// they are appended to spans as (x from, x to, y). Fewer than three vertices
// fill nothing and succeed; a polygon without a slanted or upright edge
// fails.
bool ScanFillPolygon(const HPoint* vertices, int32_t n, bool countOnly, int32_t& area, std::vector<int16_t>& spans);

class HErose : public HShape {
 public:
  HErose(int32_t capacity, int16_t growStep);
  HErose(const HErose& other) : HShape() { *this = other; }
  HErose& operator=(const HErose& other);

  bool IsEmpty() const override { return m_count < 3; }
  void GetSpans(const int16_t*& spans, int32_t& count) override;
  void ReleaseSpans() override;
  void GeneratePoints() override;
  virtual int32_t Area();
  virtual int32_t Perimeter() const;

  // 1 when the point was stored (or skipped as adjacent), 0 otherwise.
  int32_t AddPoint(HPointExport* feedback, int16_t x, int16_t y, bool skipAdjacent);
  void Reset(HPointExport* sink);
  void Clear();
  int16_t RemoveLast(int32_t n);
  HPoint GetLastPoint() const;
  HPoint GetPreviousPoint() const;
  HErose& operator+=(HPoint p);

  int32_t Count() const { return m_count; }
  int32_t Capacity() const { return m_capacity; }
  int32_t HorizontalRun() const { return m_horizontalRun; }
  const HPoint* Points() const { return m_points.data(); }

  // Emits (x0, y0) and the points towards (x1, y1), the end point excluded.
  static void DrawSegment(HPointExport* sink, HPoint from, HPoint to);

 private:
  bool FillPolygon(bool countOnly);

  int32_t m_areaTotal = 0;
  int32_t m_horizontalRun = 0;
  int32_t m_count = 0;
  int32_t m_capacity = 0;
  int16_t m_growStep = 0;
  std::vector<HPoint> m_points;
  std::vector<int16_t> m_spans;
};
