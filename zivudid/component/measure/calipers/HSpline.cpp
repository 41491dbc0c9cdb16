#include "zivudid/component/measure/calipers/HSpline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

Cardinal::Cardinal(int32_t steps, float tension, bool closed) : m_steps(steps > 0 ? steps : 1), m_closed(closed) {
  for (auto& w : m_weights) w.assign(static_cast<size_t>(m_steps) + 1, 0.0f);
  SetTension(tension);
}

void Cardinal::SetTension(float t) {
  const float s = (1.0f - t) / 2.0f;
  const float m[4][4] = {{-s, 2 - s, s - 2, s}, {2 * s, s - 3, 3 - 2 * s, -s}, {-s, 0, s, 0}, {0, 1, 0, 0}};
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) m_matrix[r][k] = m[r][k];
  // The accumulated step, not i / steps: the weights as they always were.
  const float step = 1.0f / static_cast<float>(m_steps);
  float u = 0.0f;
  for (int32_t i = 0; i <= m_steps; ++i) {
    for (int k = 0; k < 4; ++k)
      m_weights[k][static_cast<size_t>(i)] =
          u * u * u * m_matrix[0][k] + u * u * m_matrix[1][k] + u * m_matrix[2][k] + m_matrix[3][k];
    u += step;
  }
}

int16_t RoundSplineCoordinate(float v) { return static_cast<int16_t>(v > 0 ? v + 0.5f : v - 0.5f); }

int32_t Cardinal::EvaluateSpan(const std::array<float, 2>* p, std::vector<HPoint>& out) const {
  int32_t added = 0;
  for (int32_t j = 0; j <= m_steps; ++j) {
    float x = 0, y = 0;
    for (int k = 0; k < 4; ++k) {
      x += m_weights[k][static_cast<size_t>(j)] * p[k][0];
      y += m_weights[k][static_cast<size_t>(j)] * p[k][1];
    }
    const HPoint q(RoundSplineCoordinate(x), RoundSplineCoordinate(y));
    if (!out.empty() && out.back() == q) continue;
    out.push_back(q);
    ++added;
  }
  return added;
}

int32_t Cardinal::Neighbour(int32_t i, int32_t last) const {
  if (i < 0) return m_closed ? last : 0;
  if (i > last) return m_closed ? 0 : last;
  return i;
}

int32_t Cardinal::EvaluateCurve(int32_t n, std::vector<HPoint>& out, const std::array<float, 2>* points) const {
  out.clear();
  const int32_t last = n - 1;
  for (int32_t k = 0; k < last; ++k) {
    const std::array<float, 2> p[4] = {points[Neighbour(k - 1, last)], points[k], points[k + 1],
                                       points[Neighbour(k + 2, last)]};
    EvaluateSpan(p, out);
  }
  if (m_closed && last > 1) {
    const std::array<float, 2> p[4] = {points[last - 1], points[last], points[0], points[1]};
    EvaluateSpan(p, out);
  }
  return static_cast<int32_t>(out.size());
}

int32_t Cardinal::EvaluateSegment(int32_t index, int32_t n, std::vector<HPoint>& out,
                                  const std::array<float, 2>* points) const {
  out.clear();
  const int32_t last = n - 1;
  if (last < 1 || index < 0 || index > last) return 0;
  if (index == last) {
    if (!m_closed || last < 2) return 0;
    const std::array<float, 2> p[4] = {points[last - 1], points[last], points[0], points[1]};
    return EvaluateSpan(p, out);
  }
  const std::array<float, 2> p[4] = {points[Neighbour(index - 1, last)], points[index], points[index + 1],
                                     points[Neighbour(index + 2, last)]};
  return EvaluateSpan(p, out);
}

HSpline::HSpline(int32_t maximum, bool closed)
    : m_maximum(maximum > 0 ? maximum : 1), m_basis(Cardinal::kSteps, 0.0f, closed) {
  m_control.reserve(static_cast<size_t>(m_maximum));
  m_curve.reserve(static_cast<size_t>(m_maximum) * (Cardinal::kSteps + 1));
}

void HSpline::Recompute() {
  if (m_control.empty()) {
    m_curve.clear();
    return;
  }
  m_basis.EvaluateCurve(GetControlCount(), m_curve, m_control.data());
}

int32_t HSpline::AddControlPoint(const int16_t point[2]) {
  if (GetControlCount() >= m_maximum) return -1;
  m_control.push_back({static_cast<float>(point[0]), static_cast<float>(point[1])});
  Recompute();
  return GetControlCount() - 1;
}

int32_t HSpline::RemoveLastControlPoint() {
  if (!m_control.empty()) m_control.pop_back();
  if (GetControlCount() < 3)
    m_curve.clear();
  else
    Recompute();
  return GetControlCount() - 1;
}

HPoint HSpline::GetControlPoint(int32_t index) const {
  if (m_control.empty()) return HPoint();
  if (index < 0) index = 0;
  if (index >= GetControlCount()) index = GetControlCount() - 1;
  const auto& p = m_control[static_cast<size_t>(index)];
  return HPoint(RoundSplineCoordinate(p[0]), RoundSplineCoordinate(p[1]));
}

uint16_t HSpline::GetLength() const {
  if (m_curve.size() < 2) return 0;
  float sum = 0;
  HPoint ref = m_curve.front();
  for (size_t i = 1; i < m_curve.size(); ++i) {
    const int32_t dx = m_curve[i].x - ref.x, dy = m_curve[i].y - ref.y;
    if (std::abs(dx) < 2 && std::abs(dy) < 2) continue;
    sum += std::sqrt(static_cast<float>(dx * dx + dy * dy));
    ref = m_curve[i];
  }
  return static_cast<uint16_t>(static_cast<int32_t>(sum));
}

std::vector<HPoint> HSpline::SegmentPoints(int32_t index) const {
  std::vector<HPoint> out;
  if (!m_control.empty()) m_basis.EvaluateSegment(index, GetControlCount(), out, m_control.data());
  return out;
}

void HSpline::ReplaceControlPoints(std::vector<std::array<float, 2>> points) {
  if (static_cast<int32_t>(points.size()) > m_maximum) points.resize(static_cast<size_t>(m_maximum));
  m_control = std::move(points);
  m_curve.clear();
}

namespace {

struct FillEdge {
  int32_t x, top, dir, dy, rows, whole, increment, error;
};

}  // namespace

bool ScanFillPolygon(const std::vector<HPoint>& v, float* area, std::vector<int16_t>* spans) {
  const size_t n = v.size();
  if (n < 3) return true;
  std::vector<FillEdge> pending;
  for (size_t i = 0; i < n; ++i) {
    HPoint a = v[i == 0 ? n - 1 : i - 1], b = v[i];
    if (a.y == b.y) continue;
    if (a.y > b.y) std::swap(a, b);
    FillEdge e{};
    e.x = a.x;
    e.top = a.y;
    e.dir = b.x > a.x ? 1 : -1;
    e.dy = b.y - a.y;
    e.rows = e.dy;
    const int32_t run = std::abs(b.x - a.x);
    if (e.dy < run) {
      e.whole = e.dir * (run / e.dy);
      e.increment = run % e.dy;
    } else {
      e.whole = 0;
      e.increment = run;
    }
    e.error = e.dir < 0 ? 1 - e.dy : 0;
    pending.push_back(e);
  }
  if (pending.empty()) return false;
  std::stable_sort(pending.begin(), pending.end(),
                   [](const FillEdge& l, const FillEdge& r) { return l.top != r.top ? l.top < r.top : l.x < r.x; });
  std::vector<FillEdge> active;
  size_t next = 0;
  for (int32_t y = pending.front().top; next < pending.size() || !active.empty(); ++y) {
    for (; next < pending.size() && pending[next].top == y; ++next) {
      auto at = std::find_if(active.begin(), active.end(), [&](const FillEdge& e) { return e.x > pending[next].x; });
      active.insert(at, pending[next]);
    }
    for (size_t k = 0; k + 1 < active.size(); k += 2) {
      const int32_t x1 = active[k].x, x2 = active[k + 1].x;
      if (area) *area += static_cast<float>(std::abs(x2 - x1) + 1);
      if (spans) spans->insert(spans->end(), {static_cast<int16_t>(x1), static_cast<int16_t>(x2), static_cast<int16_t>(y)});
    }
    for (size_t k = 0; k < active.size();) {
      FillEdge& e = active[k];
      if (--e.rows == 0) {
        active.erase(active.begin() + static_cast<std::ptrdiff_t>(k));
        continue;
      }
      e.x += e.whole;
      e.error += e.increment;
      if (e.error > 0) {
        e.x += e.dir;
        e.error -= e.dy;
      }
      ++k;
    }
    // A bubble sort: the list is nearly in order from one row to the next.
    for (size_t pass = 0; pass < active.size(); ++pass)
      for (size_t k = 0; k + 1 < active.size(); ++k)
        if (active[k].x > active[k + 1].x) std::swap(active[k], active[k + 1]);
  }
  return true;
}

uint32_t HSpline::GetArea() const {
  if (GetControlCount() < 3 || m_curve.size() < 2) return 0;
  const std::vector<HPoint> polygon(m_curve.begin(), m_curve.end() - 1);
  float area = 0;
  if (!ScanFillPolygon(polygon, &area, nullptr)) return 0;
  // The scan skips horizontal edges; their runs count once.
  for (size_t i = 1; i < m_curve.size(); ++i)
    if (m_curve[i].y == m_curve[i - 1].y && std::abs(m_curve[i].x - m_curve[i - 1].x) >= 2)
      area += static_cast<float>(std::abs(m_curve[i].x - m_curve[i - 1].x));
  return static_cast<uint32_t>(area);
}

bool HSpline::GetFillSpans(std::vector<int16_t>& spans) const {
  spans.clear();
  if (IsEmpty() || m_curve.size() < 2) return false;
  const std::vector<HPoint> polygon(m_curve.begin(), m_curve.end() - 1);
  return ScanFillPolygon(polygon, nullptr, &spans) && !spans.empty();
}

std::vector<HPoint> SegmentPolyline(const HSpline& spline, int32_t i) {
  const std::vector<HPoint> span = spline.SegmentPoints(i);
  std::vector<HPoint> kept;
  auto near = [](HPoint a, HPoint b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; };
  for (size_t k = 0; k < span.size(); ++k) {
    const bool isLast = k + 1 == span.size();
    if (!isLast && near(span[k], span.back())) continue;
    if (!kept.empty() && !isLast && near(span[k], kept.back())) continue;
    kept.push_back(span[k]);
  }
  return kept;
}
