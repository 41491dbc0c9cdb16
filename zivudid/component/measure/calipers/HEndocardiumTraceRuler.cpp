/*
 * Measures a ventricle by slicing its traced border into discs along the long axis. When the
 * drawer listed just before the segment drawer finishes, the ruler hands the border over, the
 * segment drawer asks the ruler for the axis, and its one state cuts and draws the discs as soon
 * as it is entered. Diameters stay in pixels until the ruler scales them to millimetres for its
 * values. A restored record brings back lines and axis but no diameters, so it yields no values.
 */
#include "zivudid/component/measure/calipers/HEndocardiumTraceRuler.h"

#include <algorithm>
#include <cmath>

#include "zivudid/component/measure/calipers/HPersistShapes.h"

namespace {

constexpr int32_t kVolumeMeaning = 64, kDiscHeightMeaning = 66, kAxisMeaning = 67, kAreaMeaning = 74;
constexpr int32_t kMillilitreUnit = 18000, kMillimetreUnit = 3002, kSquareMillimetreUnit = 2003;

// No input: the discs are cut on entering, and the drawer has finished.
class HEndocardiumDrawerSegmentState0 : public HShapeDrawerState {
 public:
  void Enter(HShapeDrawer& d) override {
    // The order matters: ComputeDiscs indexes the rotated arrays that RotateToAxis sizes to the
    // border, and DrawDiscs draws the lines ComputeDiscs leaves.
    auto& segment = static_cast<HEndocardiumSegmentDrawer&>(d);
    segment.RotateToAxis();
    segment.ComputeDiscs();
    segment.DrawDiscs();
    d.NotifyShapeChanged();
    HShapeDrawerState::Enter(d);
    d.GoToState(Next());
  }
};

}  // namespace

HEndocardiumSegmentDrawer::HEndocardiumSegmentDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks,
                                                     int32_t discs)
    : HShapeDrawer(handler, marks), m_discs(discs) {
  Build();
  SetLineStep(0);
}

void HEndocardiumSegmentDrawer::CreatePatterns() { AllocShapePatterns(m_discs); }

void HEndocardiumSegmentDrawer::CreateStates() { AddState(new HEndocardiumDrawerSegmentState0); }

void HEndocardiumSegmentDrawer::SetContourPoints(const std::vector<HPoint>& points) {
  // A new border (the trace edited and ended again) lets go of everything
  // the previous one gave: its discs must not be reported for this one.
  ForgetDiscs();
  m_points = points;
  // The axis comes from the owning ruler; with any other handler the axis held so far stays.
  if (const auto* ruler = dynamic_cast<const HEndocardiumTraceRuler*>(&Handler())) ruler->GetLongAxis(m_axis);
}

void HEndocardiumSegmentDrawer::ForgetDiscs() {
  m_rotatedX.clear();
  m_rotatedY.clear();
  m_lines.clear();
  m_diameters.clear();
}

// The angle is chosen so that both axis ends get the same x'. With start (0, 0) and end (30, 40),
// q is -0.75, the cosine 0.8 and the sine -0.6, so the end turns to (0, 50) and the start stays at
// (0, 0).
void HEndocardiumSegmentDrawer::RotateToAxis() {
  const float x1 = m_axis.Start().x, y1 = m_axis.Start().y, x2 = m_axis.End().x, y2 = m_axis.End().y;
  // A horizontal axis would divide by zero below, so it takes a quarter turn, as does an axis
  // without length.
  float theta = 1.5707963f;
  if (y1 != y2) {
    const auto q = static_cast<float>((static_cast<double>(x1 - x2) * -1.0) / static_cast<double>(y1 - y2));
    theta = static_cast<float>(std::atan(static_cast<double>(q)));
  }
  const auto c = static_cast<float>(std::cos(static_cast<double>(theta)));
  const auto s = static_cast<float>(std::sin(static_cast<double>(theta)));
  m_rotatedX.assign(m_points.size(), 0.0f);
  m_rotatedY.assign(m_points.size(), 0.0f);
  for (size_t i = 0; i < m_points.size(); ++i) {
    const float x = m_points[i].x, y = m_points[i].y;
    m_rotatedX[i] = x * c + y * s;
    m_rotatedY[i] = y * c - x * s;
  }
  m_rotatedAxis[0] = x2 * c + y2 * s;
  m_rotatedAxis[1] = y2 * c - x2 * s;
  m_rotatedAxis[2] = x1 * c + y1 * s;
  m_rotatedAxis[3] = y1 * c - x1 * s;
}

void HEndocardiumSegmentDrawer::ComputeDiscs() {
  m_diameters.assign(static_cast<size_t>(std::max(m_discs, 0)), 0.0f);
  m_lines.clear();
  if (m_discs <= 0) return;
  // Levels run from the axis end towards the start, whose own level is not cut: with 20 discs, end
  // y' 50 and start y' 0, the step is -2.5 and the levels are 50, 47.5 and so on to 2.5.
  const float step = (m_rotatedAxis[3] - m_rotatedAxis[1]) / static_cast<float>(m_discs);
  const auto n = static_cast<int32_t>(m_points.size());
  for (int32_t g = 0; g < m_discs; ++g) {
    const float level = static_cast<float>(g) * step + m_rotatedAxis[1];
    int32_t right = -1, left = -1;
    for (int32_t i = 0; i + 1 < n; ++i) {
      const float a = m_rotatedY[static_cast<size_t>(i)] - level, b = m_rotatedY[static_cast<size_t>(i) + 1] - level;
      // An edge that merely touches the level counts too. Its first point stands for the crossing,
      // without interpolation, so a disc line ends on border points.
      if (!((a <= 0 && b >= 0) || (a >= 0 && b <= 0))) continue;
      const float x = m_rotatedX[static_cast<size_t>(i)];
      if (right < 0 || x > m_rotatedX[static_cast<size_t>(right)]) right = i;
      if (left < 0 || x < m_rotatedX[static_cast<size_t>(left)]) left = i;
    }
    if (right < 0) {
      // A level that no edge meets still gets a line, without length at the axis end, and keeps
      // its zero diameter, so line and diameter share the disc's index.
      m_lines.emplace_back(m_axis.End(), m_axis.End());
      continue;
    }
    m_lines.emplace_back(m_points[static_cast<size_t>(right)], m_points[static_cast<size_t>(left)]);
    m_diameters[static_cast<size_t>(g)] = m_rotatedX[static_cast<size_t>(right)] - m_rotatedX[static_cast<size_t>(left)];
  }
}

void HEndocardiumSegmentDrawer::DrawDiscs() {
  for (size_t i = 0; i < m_lines.size(); ++i) {
    HLine line = m_lines[i];
    DrawShape(line, static_cast<int32_t>(i), true);
  }
}

std::unique_ptr<HShapePersistObject> HEndocardiumSegmentDrawer::CreatePersistShape() const {
  auto record = std::make_unique<HPersistSegment>();
  record->axis = HPersistLine(m_axis.Start(), m_axis.End());
  for (const HLine& line : m_lines) record->lines.emplace_back(line.Start(), line.End());
  return record;
}

void HEndocardiumSegmentDrawer::RestoreShape(const HShapePersistObject& shape) {
  const auto* record = dynamic_cast<const HPersistSegment*>(&shape);
  if (!record) return;
  m_axis = HLine(record->axis.points[0], record->axis.points[1]);
  // Restored over a drawer that already cut discs: only the stored lines
  // stand, and nothing is left to report.
  ForgetDiscs();
  m_points.clear();
  for (int32_t i = 0; i < ShapePatternCount(); ++i) ClearShapePattern(i);
  m_discs = static_cast<int32_t>(record->lines.size());
  for (const HPersistLine& line : record->lines) m_lines.emplace_back(line.points[0], line.points[1]);
  DrawDiscs();
  ExitAllStates();
}

HEndocardiumTraceRuler::HEndocardiumTraceRuler(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HMultipleShapeDrawerRuler(parent, view, request), m_segment(new HEndocardiumSegmentDrawer(this, Marks(), kDiscs)) {}

// The drawer list deletes the segment drawer.
HEndocardiumTraceRuler::~HEndocardiumTraceRuler() { m_segment = nullptr; }

// The border is handed over before the base class reacts, because the segment drawer cuts on
// entering. When the segment drawer itself finishes, the check below fails and only the base class
// acts.
void HEndocardiumTraceRuler::OnDrawerFinished() {
  const int32_t at = IndexOf(GetDrawer());
  if (at >= 0 && Drawer(at + 1) == m_segment) {
    const std::vector<HPoint> points = GetContourPoints();
    if (!points.empty()) m_segment->SetContourPoints(points);
  }
  HMultipleShapeDrawerRuler::OnDrawerFinished();
}

// For example, 20 diameters of 100 pixels on a 400 pixel axis at 0.2 millimetres a pixel give
// discs 4 mm high, about 25.13 ml and 1600 square millimetres. The 4000 joins the 4 of the
// circle's area with the 1000 cubic millimetres in a millilitre. The early return also keeps the
// division by n from meeting zero.
void HEndocardiumTraceRuler::EndocardiumDiscValues(const std::vector<float>& diameters, float axisLength, float s,
                                                   bool final, std::vector<HRulerValue>& out) {
  if (diameters.empty()) return;
  const auto n = static_cast<float>(diameters.size());
  const float h = std::fabs(axisLength * s) / n;
  float squares = 0, widths = 0;
  for (float d : diameters) {
    squares += d * d;
    widths += d * s;
  }
  if (final) {
    const float scaled = squares * s * s;
    const auto volume = static_cast<float>(static_cast<double>(scaled) * 3.1415926 * static_cast<double>(h) / 4000.0);
    out.push_back({kVolumeMeaning, kMillilitreUnit, volume});
  }
  out.push_back({kDiscHeightMeaning, kMillimetreUnit, h});
  out.push_back({kAxisMeaning, kMillimetreUnit, n * h});
  if (final) out.push_back({kAreaMeaning, kSquareMillimetreUnit, widths * h});
}

void HEndocardiumTraceRuler::Values(bool final, std::vector<HRulerValue>& set) {
  std::vector<HRulerValue> all;
  EndocardiumDiscValues(m_segment->GetDiscDiameters(), m_segment->GetLongAxis().Length(), GetMmPerPixel(), final, all);
  for (const HRulerValue& v : all)
    if (AsksOrUnlisted(v.meaning)) set.push_back(v);
}

void HEndocardiumTraceRuler::FillResults(std::vector<HRulerValue>& set) { Values(false, set); }

void HEndocardiumTraceRuler::FillFinalResults(std::vector<HRulerValue>& set) { Values(true, set); }
