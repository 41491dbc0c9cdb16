/*
 * Turns a few control points into a chain of whole pixels, measures and fills it, and draws it
 * segment by segment. Cardinal's constructor works out the step weights once; after that, each
 * added point sends the control points through EvaluateCurve, EvaluateSpan and EmitPoint into
 * m_curve, which the length, area and fill read. Drawing takes another path: DrawSegment evaluates
 * its one span afresh through SegmentPoints, thins it and joins it into pixels. A pattern can
 * therefore still show a segment that the control points no longer describe. The fill results are
 * mutable members shared by const methods, so a later GetFillSpans replaces an earlier one's
 * spans.
 */
#include "zivudid/component/measure/calipers/HSpline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "zivudid/component/measure/calipers/HZivudidDrawers.h"
#include "zivudid/framework/commontool/HErose.h"
#include "zivudid/framework/commontool/HPointExport.h"
#include "zivudid/framework/simulator/HBitPattern.h"

MatrixForm::MatrixForm(int32_t steps) { SetSteps(steps); }

// Zeroes the tables as well as sizing them, so ComputeWeights has to run before the next
// evaluation; until then every point comes out as (0, 0).
void MatrixForm::SetSteps(int32_t steps) {
  m_steps = steps > 0 ? steps : 1;
  for (auto& w : m_weights) w.assign(static_cast<size_t>(m_steps) + 1, 0.0f);
}

void MatrixForm::ComputeWeights() {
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

void MatrixForm::EvaluateSpan(const std::array<float, 2>* p, int32_t segment, std::vector<HPoint>& out) {
  // Both ends are included: 20 steps give 21 points, and the last is also the next span's first.
  // Cardinal's EmitPoint drops that repeat.
  for (int32_t j = 0; j <= m_steps; ++j) {
    std::array<float, 2> q = {0.0f, 0.0f};
    for (int k = 0; k < 4; ++k) {
      q[0] += m_weights[k][static_cast<size_t>(j)] * p[k][0];
      q[1] += m_weights[k][static_cast<size_t>(j)] * p[k][1];
    }
    EmitPoint(q, segment, out);
  }
}

// Stands in for a control point past either end. With four points (last = 3), index -1 becomes 3
// on a closed curve and 0 on an open one, where the end point is its own neighbour.
int32_t MatrixForm::Neighbour(int32_t i, int32_t last) const {
  if (i < 0) return m_closed ? last : 0;
  if (i > last) return m_closed ? 0 : last;
  return i;
}

int32_t MatrixForm::EvaluateCurve(int32_t n, std::vector<HPoint>& out, const std::array<float, 2>* points) {
  out.clear();
  m_emitted = 0;
  const int32_t last = n - 1;
  for (int32_t k = 0; k < last; ++k) {
    const std::array<float, 2> p[4] = {points[Neighbour(k - 1, last)], points[k], points[k + 1],
                                       points[Neighbour(k + 2, last)]};
    EvaluateSpan(p, k, out);
  }
  // The closing span needs three points; with two it would only run back over the first span.
  if (m_closed && last > 1) {
    const std::array<float, 2> p[4] = {points[last - 1], points[last], points[0], points[1]};
    EvaluateSpan(p, last, out);
  }
  return m_emitted;
}

int32_t MatrixForm::EvaluateSegment(int32_t index, int32_t n, std::vector<HPoint>& out,
                                    const std::array<float, 2>* points) {
  out.clear();
  m_emitted = 0;
  const int32_t last = n - 1;
  if (last < 1 || index < 0 || index > last) return 0;
  // Has to be caught before the general case below, which would read points[index + 1] past the
  // end of the array.
  if (index == last) {
    if (!m_closed || last < 2) return 0;
    const std::array<float, 2> p[4] = {points[last - 1], points[last], points[0], points[1]};
    EvaluateSpan(p, index, out);
    return m_emitted;
  }
  const std::array<float, 2> p[4] = {points[Neighbour(index - 1, last)], points[index], points[index + 1],
                                     points[Neighbour(index + 2, last)]};
  EvaluateSpan(p, index, out);
  return m_emitted;
}

Cardinal::Cardinal(int32_t steps, float tension, bool closed) : MatrixForm(steps) {
  m_closed = closed;
  SetTension(tension);
}

void Cardinal::SetTension(float t) {
  const float s = (1.0f - t) / 2.0f;
  const float m[4][4] = {{-s, 2 - s, s - 2, s}, {2 * s, s - 3, 3 - 2 * s, -s}, {-s, 0, s, 0}, {0, 1, 0, 0}};
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) m_matrix[r][k] = m[r][k];
  ComputeWeights();
}

// The curve swings past its control points, so points near the edge of the
// coordinates' range (a caliper restored from a file) give values beyond it:
// they are held at the range's ends, as a drawing clips them.
int16_t RoundSplineCoordinate(float v) {
  const float rounded = v > 0 ? v + 0.5f : v - 0.5f;
  // The comparisons are negated so that a NaN, which fails them, returns here and does not reach
  // the cast.
  if (!(rounded > -32768.0f)) return -32768;
  if (!(rounded < 32767.0f)) return 32767;
  return static_cast<int16_t>(rounded);
}

void Cardinal::EmitPoint(const std::array<float, 2>& point, int32_t, std::vector<HPoint>& out) {
  const HPoint q(RoundSplineCoordinate(point[0]), RoundSplineCoordinate(point[1]));
  if (!out.empty() && out.back() == q) return;
  out.push_back(q);
  ++m_emitted;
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
  // Two points left means an empty curve, although adding a second point does work one out.
  // Curve() then stays empty until the next point is added.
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
    // The reference stays put while a point is skipped, so slow progress still counts: from (0,0),
    // the point (1,0) is passed over and (2,0) adds 2.
    if (std::abs(dx) < 2 && std::abs(dy) < 2) continue;
    sum += std::sqrt(static_cast<float>(dx * dx + dy * dy));
    ref = m_curve[i];
  }
  return static_cast<uint16_t>(static_cast<int32_t>(sum));
}

// Evaluates into its own vector, so m_curve is untouched; the basis is mutable because evaluation
// writes its emitted count.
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

bool HSpline::ScanFill(const std::vector<HPoint>& polygon, int32_t mode) const {
  m_area = 0;
  return ScanFillPolygon(polygon.data(), static_cast<int32_t>(polygon.size()), mode == 1, m_area, m_spans);
}

uint32_t HSpline::GetArea() const {
  if (GetControlCount() < 3 || m_curve.size() < 2) return 0;
  // A closed curve ends on the point it began with, so that repeat is left out of the polygon. The
  // loop over horizontal edges takes the full curve and so sees the closing edge too.
  const std::vector<HPoint> polygon(m_curve.begin(), m_curve.end() - 1);
  if (!ScanFill(polygon, 1)) return 0;
  // The fill leaves out the rows' horizontal edges; one of a pixel is the
  // neighbour's own pixel and already counted.
  float total = static_cast<float>(m_area);
  for (size_t i = 1; i < m_curve.size(); ++i) {
    const int32_t dx = std::abs(m_curve[i].x - m_curve[i - 1].x);
    if (m_curve[i].y == m_curve[i - 1].y && dx >= 2) total += static_cast<float>(dx);
  }
  return total > 0 ? static_cast<uint32_t>(total) : 0;
}

// The count is of 16-bit values, three to a span. Clearing comes before the checks, so a call with
// nothing to fill also drops the spans of an earlier one.
void HSpline::GetFillSpans(const int16_t*& values, int32_t& count) const {
  values = nullptr;
  count = 0;
  m_spans.clear();
  if (IsEmpty() || m_curve.size() < 2) return;
  m_spans.reserve(600);
  const std::vector<HPoint> polygon(m_curve.begin(), m_curve.end() - 1);
  if (!ScanFill(polygon, 0) || m_spans.empty()) {
    m_spans.clear();
    return;
  }
  values = m_spans.data();
  count = static_cast<int32_t>(m_spans.size());
}

// Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
void HSpline::ReleaseFillSpans() const { std::vector<int16_t>().swap(m_spans); }

std::vector<HPoint> SegmentPolyline(const HSpline& spline, int32_t i) {
  const std::vector<HPoint> span = spline.SegmentPoints(i);
  std::vector<HPoint> kept;
  auto near = [](HPoint a, HPoint b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; };
  for (size_t k = 0; k < span.size(); ++k) {
    const bool isLast = k + 1 == span.size();
    // Along one row, x = 0, 1, 2, 5, 9, 10 is thinned to 0, 2, 5, 10: 1 is too near 0, and 9 too
    // near the end.
    if (!isLast && near(span[k], span.back())) continue;
    if (!kept.empty() && !isLast && near(span[k], kept.back())) continue;
    kept.push_back(span[k]);
  }
  return kept;
}

// One pattern per possible control point suffices: n points make n segments when closed and n - 1
// when open. Without a group the curve is still worked out and measured.
HImpSpline::HImpSpline(bool closed, HBitPtnGroup* parent, int32_t maximum)
    : HSpline(maximum, closed) {
  if (!parent) return;
  for (int32_t i = 0; i < GetMaximum(); ++i) {
    HInGroupPtn* p = parent->CreateMember(-1, 0, 0);
    if (!p) {
      // The group keeps and deletes what it made; the spline draws nothing.
      m_patterns.clear();
      return;
    }
    p->Show();
    m_patterns.push_back(p);
  }
}

// The patterns are the group's children: the group deletes them.
HImpSpline::~HImpSpline() = default;

int32_t HImpSpline::AddPointAndDraw(const int16_t point[2]) {
  const int32_t index = AddControlPoint(point);
  if (index >= 0) RedrawAround(index);
  return index;
}

// Expects the index of the last point. For index 5 an open curve redraws segments 3 and 4: 3 now
// has a real right neighbour and 4 is new. A closed one redraws 0 and 2 to 5, segment 0 because
// the last point is its left neighbour. Up to index 1 nothing is drawn.
void HImpSpline::RedrawAround(int32_t index) {
  if (index <= 1) return;
  if (IsClosed()) {
    if (index > 3) DrawSegment(0);
    for (int32_t i = index > 3 ? index - 3 : 0; i <= index; ++i) DrawSegment(i);
    return;
  }
  DrawSegment(index - 2);
  DrawSegment(index - 1);
}

void HImpSpline::DrawSegmentInto(HPointExport& exporter, int32_t i) const {
  exporter.Clear();
  const std::vector<HPoint> kept = SegmentPolyline(*this, i);
  for (HPoint q : PolylinePixels(kept.data(), static_cast<int32_t>(kept.size()))) exporter.PutPoint(q.x, q.y, false);
  exporter.End();
}

void HImpSpline::DrawSegment(int32_t i) {
  if (i < 0 || i >= GetPatternCount()) return;
  HBitPatternExport exporter(m_patterns[static_cast<size_t>(i)]);
  DrawSegmentInto(exporter, i);
}

void HImpSpline::ClearSegment(int32_t i) {
  if (i == -1) {
    for (HInGroupPtn* p : m_patterns) p->ClearPoints();
  } else if (i >= 0 && i < GetPatternCount()) {
    m_patterns[static_cast<size_t>(i)]->ClearPoints();
  }
}

int32_t HImpSpline::CountPoints() const {
  int32_t n = 0;
  for (const HInGroupPtn* p : m_patterns) n += p->GetPointCount();
  return n;
}

std::vector<HPoint> HImpSpline::DrawnSegment(int32_t i) const {
  std::vector<HPoint> out;
  if (i < 0 || i >= GetPatternCount()) return out;
  const HInGroupPtn* p = m_patterns[static_cast<size_t>(i)];
  for (int32_t k = 0; k < p->GetPointCount(); ++k) out.emplace_back(p->GetPoint(k).x, p->GetPoint(k).y);
  return out;
}

int32_t HImpSpline::CollectPoints(uint32_t* out, int32_t capacity) const {
  int32_t n = 0;
  for (const HInGroupPtn* p : m_patterns)
    for (int32_t k = 0; k < p->GetPointCount() && n < capacity; ++k) {
      const auto q = p->GetPoint(k);
      // The 16-bit casts keep a negative x from spilling its sign into y's half: (-1, 2) packs to
      // 0x0002FFFF.
      out[n++] = (static_cast<uint32_t>(static_cast<uint16_t>(q.y)) << 16) | static_cast<uint16_t>(q.x);
    }
  return n;
}

int32_t HImpSpline::RemoveLastPoint() {
  const int32_t n = GetControlCount();
  if (n >= 3) {
    // The rubber-band segments drawn to the point going.
    ClearSegment(IsClosed() ? n : n - 1);
    ClearSegment(IsClosed() ? n + 1 : n);
  } else {
    ClearSegment(0);
    ClearSegment(1);
    ClearSegment(2);
  }
  // Runs while the point is still in. With four points on an open curve, patterns 3 and 4 are
  // emptied above, and segments 1 and 2 are redrawn here through the point about to go.
  RedrawAround(n - 1);
  RemoveLastControlPoint();
  return n - 1;
}
