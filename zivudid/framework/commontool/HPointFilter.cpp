/*
 * Chooses a pen for each incoming point by counting points through the segments of a dash pattern,
 * then sends the sink the point, a square around it or nothing. Counts carry over between calls.
 */
#include "zivudid/framework/commontool/HPointFilter.h"

HPointFilter::HPointFilter(int16_t n, const int16_t* lengths, const int16_t* pens, float scale)
    : m_n(n > 0 ? n : 0),
      m_lengths(new int16_t[m_n > 0 ? m_n : 1]()),
      m_pens(new int16_t[m_n > 0 ? m_n : 1]()) {
  int32_t sum = 0;
  for (int i = 0; i < m_n; ++i) {
    m_lengths[i] = lengths[i];
    m_pens[i] = pens[i];
    sum += lengths[i];
  }
  m_period = static_cast<float>(sum) * scale;
  m_wrapTotal = m_period;
}

HPointFilter::~HPointFilter() {
  delete[] m_lengths;
  delete[] m_pens;
}

void HPointFilter::NextSegment() {
  ++m_segment;
  m_run = 1;
}

void HPointFilter::NextPeriod() {
  m_segment = 0;
  m_wrapTotal += m_period;
}

void HPointFilter::PutPoint(HPointExport* sink, int16_t x, int16_t y, int32_t) {
  if (m_n == 0) return;
  m_run = static_cast<int16_t>(m_run + 1);
  m_counter = static_cast<int16_t>(m_counter + 1);
  int p = m_pens[m_segment];
  if (p == 1) {
    sink->PutPoint(x, y, true);
  } else if (p > 1) {
    // Pen 3 gives -1..1 and pen 4 gives -2..1.
    int lo = -(p / 2);
    int hi = p / 2 + p % 2 - 1;
    for (int i = lo; i <= hi; ++i)
      for (int j = lo; j <= hi; ++j)
        sink->PutPoint(static_cast<int16_t>(x + i), static_cast<int16_t>(y + j), true);
  }
  // Cuts the last segment short on slanted lines: lengths 8 and 7 at scale 0.8 first wrap when the
  // counter reaches 12, not 15.
  if (m_segment == m_n - 1 && static_cast<float>(m_counter) >= m_wrapTotal) {
    m_wrapTotal += m_period;
    m_segment = 0;
    m_run = 1;
    return;
  }
  if (m_run > m_lengths[m_segment]) NextSegment();
  if (m_segment >= m_n) NextPeriod();
}
