#pragma once
// Turns a solid point sequence into a dash pattern of segments, each with its
// own pen: 0 or less draws nothing, 1 the point, k > 1 a k x k square.
#include <cstdint>

#include "zivudid/framework/commontool/HPointExport.h"

class HPointFilter {
 public:
  // scale: raster points per unit of Euclidean length of the shape.
  HPointFilter(int16_t n, const int16_t* lengths, const int16_t* pens, float scale);
  virtual void PutPoint(HPointExport* sink, int16_t x, int16_t y, int32_t flag);
  virtual ~HPointFilter();
  HPointFilter(const HPointFilter&) = delete;
  HPointFilter& operator=(const HPointFilter&) = delete;

  void NextSegment();
  void NextPeriod();

  int16_t SegmentCount() const { return m_n; }
  int16_t Length(int i) const { return m_lengths[i]; }
  int16_t Pen(int i) const { return m_pens[i]; }
  int16_t CurrentSegment() const { return m_segment; }
  float Period() const { return m_period; }

 private:
  int16_t m_n;
  int16_t* m_lengths;
  int16_t* m_pens;
  int16_t m_segment = 0;
  int16_t m_run = 1;
  float m_wrapTotal;
  float m_period;
  int16_t m_counter = 1;
};
