#include "zivudid/framework/commontool/HErose.h"

#include <cmath>
#include <cstdlib>
#include <list>

HErose::HErose(int32_t capacity, int16_t growStep)
    : m_capacity(capacity > 0 ? capacity : 0),
      m_growStep(growStep),
      m_points(static_cast<size_t>(m_capacity)) {}

HErose& HErose::operator=(const HErose& o) {
  if (this == &o) return *this;
  m_horizontalRun = o.m_horizontalRun;
  m_count = o.m_count;
  m_capacity = o.m_capacity;
  m_growStep = o.m_growStep;
  m_points = o.m_points;
  m_spans = o.m_spans;
  Area();
  return *this;
}

int32_t HErose::AddPoint(HPointExport* feedback, int16_t x, int16_t y, bool skipAdjacent) {
  HPoint p(x, y);
  if (m_count == 0) {
    if (m_capacity < 1) {
      if (m_growStep <= 0) return 0;
      m_capacity = m_growStep;
      m_points.assign(static_cast<size_t>(m_capacity), HPoint());
    }
    m_points[0] = p;
    m_count = 1;
    return 0;
  }
  HPoint last = m_points[static_cast<size_t>(m_count - 1)];
  if (p == last) return 0;
  if (skipAdjacent && std::abs(x - last.x) < 2 && std::abs(y - last.y) < 2) return 1;
  if (m_count >= m_capacity - 1) {
    // The outline keeps what it has when it cannot take more points.
    if (m_growStep <= 0 && m_count >= m_capacity) return 0;
    if (m_growStep > 0) {
      m_capacity += m_growStep;
      m_points.resize(static_cast<size_t>(m_capacity));
    }
  }
  if (y == last.y) m_horizontalRun += std::abs(x - last.x);
  m_points[static_cast<size_t>(m_count++)] = p;
  if (feedback && m_count >= 2) {
    feedback->Begin();
    DrawSegment(feedback, last, p);
    feedback->End();
  }
  return 1;
}

void HErose::DrawSegment(HPointExport* sink, HPoint from, HPoint to) {
  const int32_t x0 = from.x, y0 = from.y, x1 = to.x, y1 = to.y;
  auto put = [&](int32_t x, int32_t y) { sink->PutPoint(static_cast<int16_t>(x), static_cast<int16_t>(y), true); };
  put(x0, y0);
  // A segment of one point: the steps below would walk away from the end
  // point and never reach it.
  if (x0 == x1 && y0 == y1) return;
  if (x0 == x1) {
    int32_t s = y1 > y0 ? 1 : -1;
    for (int32_t y = y0 + s; y != y1; y += s) put(x0, y);
    return;
  }
  if (y0 == y1) {
    int32_t s = x1 > x0 ? 1 : -1;
    for (int32_t x = x0 + s; x != x1; x += s) put(x, y0);
    return;
  }
  double u = static_cast<double>(y1 - y0) / (x1 - x0);
  double v = y0 - x0 * u;
  if (std::abs(x1 - x0) < std::abs(y1 - y0)) {
    int32_t s = y1 > y0 ? 1 : -1;
    for (int32_t y = y0 + s; y != y1; y += s) put(static_cast<int32_t>(std::trunc((y - v) / u)), y);
  } else {
    int32_t s = x1 > x0 ? 1 : -1;
    for (int32_t x = x0 + s; x != x1; x += s) put(x, static_cast<int32_t>(std::trunc(x * u + v)));
  }
}

void HErose::Reset(HPointExport* sink) {
  m_sink = sink;
  if (sink) sink->Clear();
  m_areaTotal = m_horizontalRun = m_count = 0;
}

void HErose::Clear() { m_count = m_areaTotal = 0; }

int16_t HErose::RemoveLast(int32_t n) {
  int32_t sum = 0;
  while (n-- > 0 && m_count > 1) {
    HPoint last = m_points[static_cast<size_t>(m_count - 1)];
    HPoint prev = m_points[static_cast<size_t>(m_count - 2)];
    int32_t dx = std::abs(last.x - prev.x), dy = std::abs(last.y - prev.y);
    if (last.y == prev.y) m_horizontalRun -= dx;
    sum += dx > dy ? dx : dy;
    --m_count;
  }
  return static_cast<int16_t>(sum);
}

HPoint HErose::GetLastPoint() const { return m_count > 0 ? m_points[static_cast<size_t>(m_count - 1)] : HPoint(); }

HPoint HErose::GetPreviousPoint() const {
  if (m_count >= 2) return m_points[static_cast<size_t>(m_count - 2)];
  return GetLastPoint();
}

HErose& HErose::operator+=(HPoint p) {
  for (int32_t i = 0; i < m_count; ++i) m_points[static_cast<size_t>(i)] = m_points[static_cast<size_t>(i)] + p;
  return *this;
}

void HErose::GeneratePoints() {
  for (int32_t i = 1; i < m_count; ++i) {
    HLine line(m_points[static_cast<size_t>(i - 1)], m_points[static_cast<size_t>(i)]);
    line.SetSink(m_sink);
    if (m_sink) m_sink->Begin();
    line.GeneratePoints();
    if (m_sink) m_sink->End();
  }
}

int32_t HErose::Perimeter() const {
  if (m_count < 2) return 0;
  HPoint anchor = m_points[0];
  float sum = 0.0f;
  for (int32_t i = 1; i < m_count; ++i) {
    HPoint p = m_points[static_cast<size_t>(i)];
    if (std::abs(p.x - anchor.x) >= 2 || std::abs(p.y - anchor.y) >= 2) {
      sum += HLine::PointDistance(anchor, p);
      anchor = p;
    }
  }
  return static_cast<int32_t>(std::trunc(sum));
}

namespace {

struct Edge {
  int32_t x;
  int32_t top;
  int32_t whole;
  int32_t dir;
  int32_t error;
  int32_t remainder;
  int32_t dy;
  int32_t rowsLeft;
};

}  // namespace

bool ScanFillPolygon(const HPoint* vertices, int32_t n, bool countOnly, int32_t& area, std::vector<int16_t>& spans) {
  if (n < 3 || !vertices) return true;
  std::list<Edge> table;
  for (int32_t i = 0; i < n; ++i) {
    HPoint a = vertices[i == 0 ? n - 1 : i - 1];
    HPoint b = vertices[i];
    if (a.y == b.y) continue;
    HPoint up = a.y < b.y ? a : b, low = a.y < b.y ? b : a;
    Edge e{};
    e.x = up.x;
    e.top = up.y;
    int32_t dx = low.x - up.x;
    e.dir = dx > 0 ? 1 : -1;
    e.dy = e.rowsLeft = low.y - up.y;
    e.error = dx >= 0 ? 0 : 1 - e.dy;
    int32_t adx = std::abs(dx);
    if (e.dy < adx) {
      e.whole = e.dir * (adx / e.dy);
      e.remainder = adx % e.dy;
    } else {
      e.whole = 0;
      e.remainder = adx;
    }
    auto it = table.begin();
    while (it != table.end() && !(it->top > e.top || (it->top == e.top && it->x >= e.x))) ++it;
    table.insert(it, e);
  }
  if (table.empty()) return false;
  std::list<Edge> active;
  int32_t y = table.front().top;
  while (!table.empty() || !active.empty()) {
    auto pos = active.begin();
    while (!table.empty() && table.front().top == y) {
      Edge e = table.front();
      table.pop_front();
      while (pos != active.end() && pos->x < e.x) ++pos;
      pos = active.insert(pos, e);
    }
    for (auto it = active.begin(); it != active.end();) {
      auto first = it++;
      if (it == active.end()) break;
      auto second = it++;
      if (countOnly) {
        area += std::abs(second->x - first->x) + 1;
      } else {
        spans.push_back(static_cast<int16_t>(first->x));
        spans.push_back(static_cast<int16_t>(second->x));
        spans.push_back(static_cast<int16_t>(y));
      }
    }
    for (auto it = active.begin(); it != active.end();) {
      if (--it->rowsLeft == 0) {
        it = active.erase(it);
        continue;
      }
      it->x += it->whole;
      it->error += it->remainder;
      if (it->error > 0) {
        it->x += it->dir;
        it->error -= it->dy;
      }
      ++it;
    }
    for (bool swapped = true; swapped;) {
      swapped = false;
      for (auto it = active.begin(); it != active.end();) {
        auto next = std::next(it);
        if (next == active.end()) break;
        if (next->x < it->x) {
          std::swap(*it, *next);
          swapped = true;
        }
        it = next;
      }
    }
    ++y;
  }
  return true;
}

bool HErose::FillPolygon(bool countOnly) {
  return ScanFillPolygon(m_points.data(), m_count - 1, countOnly, m_areaTotal, m_spans);
}

void HErose::GetSpans(const int16_t*& spans, int32_t& count) {
  m_spans.clear();
  m_spans.reserve(600);
  if (FillPolygon(false)) {
    spans = m_spans.data();
    count = static_cast<int32_t>(m_spans.size());
  } else {
    m_spans.clear();
    spans = m_spans.data();
    count = 0;
  }
}

void HErose::ReleaseSpans() { m_spans.clear(); }

int32_t HErose::Area() {
  m_areaTotal = 0;
  if (!FillPolygon(true)) return 0;
  return m_horizontalRun + m_areaTotal;
}
