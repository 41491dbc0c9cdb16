/*
 * Turns two chosen columns of a spectrum into a drawn envelope curve. The drawer's states collect
 * the columns, GetTracePoints reads one level per column through the reader, and DrawTrace has the
 * levels rasterised into shape pattern 0. Values stay levels until they are drawn or passed to
 * ConvertTraceValues, and the reader's inversion, zero line level and zero line row govern both
 * the filling of gaps and the conversion. A saved shape holds just the two points, so restoring it
 * reads the envelope afresh. A separate marker drawer at the end takes no input and draws X marks.
 */
#include "zivudid/component/measure/calipers/HPWAutoTrace.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "zivudid/component/measure/calipers/HPersistShapes.h"
#include "zivudid/component/measure/calipers/HRulerGreyLevels.h"
#include "zivudid/component/measure/calipers/HRuler.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/framework/commontool/HTranslate.h"

HPWAutoDataReader::HPWAutoDataReader(HRulerView* view, bool inverted, int32_t baselineLevel, int32_t baselineRow)
    : HPWAutoDataInterface(inverted, baselineLevel, baselineRow), m_view(view) {}

bool HPWAutoDataReader::IsDefaultTraceMode() const { return !m_view || m_view->GetTraceSetting() == 0; }

void HPWAutoDataReader::ReadTrace(int32_t x, int16_t* levels, int32_t count, int32_t extra) {
  if (!levels || count <= 0) return;
  // Filled first, so that without a view every column reads as having no envelope.
  std::fill_n(levels, count, static_cast<int16_t>(-1));
  if (!m_view) return;
  // The imaging side counts the spectrum's columns from its strip's left.
  RequestAutoTrace(x - m_view->GetImageRegion().left, levels, count, extra, IsInverted(), m_view->GetTraceSetting());
}

// Converts in place, so a second call on the same array would take rows for levels.
void HPWAutoDataReader::LevelsToRows(int16_t* values, int32_t count, const HRect& region) const {
  if (!values) return;
  for (int32_t i = 0; i < count; ++i)
    values[i] = static_cast<int16_t>(
        LevelToRow(values[i], IsInverted(), region.left, region.top, region.right, region.bottom));
}

int32_t HPWAutoDataReader::LevelToRow(int32_t level, bool inverted, int32_t, int32_t top, int32_t, int32_t bottom) const {
  // The factor is 1/256. With top 100, bottom 357 and upright display, level 0 gives row 356 and
  // level 255 gives row 101 before the shift below.
  const auto k = static_cast<int32_t>(level * (bottom - top - 1) * 0.00390625);
  if (inverted) {
    const int32_t r = top + k;
    return r > GetBaseline() ? r + 1 : r;
  }
  const int32_t r = bottom - k - 1;
  // A row equal to the zero line stays, and those above it move up by one. With the zero line at
  // 300, a computed row 299 becomes 298, so 299 itself is never returned.
  return r < GetBaseline() ? r - 1 : r;
}

// Counts the rows from the edge where level 0 lies and scales them to 256 steps, rounded. With top
// 100, bottom 356 and the zero line at 300, the level is 55 upright and 200 inverted. Rounding can
// reach 256 in a tall region, as with 999 of 1000 rows, hence the cap at 255.
int32_t HPWAutoDataReader::ComputeBaselineLevel(bool inverted, int32_t top, int32_t bottom, int32_t baseline) {
  if (bottom <= top) return 0;
  const int32_t rows = inverted ? baseline - top : bottom - baseline - 1;
  const auto level = static_cast<int32_t>(rows * (256.0 / (bottom - top)) + 0.5);
  return level >= 256 ? 255 : level;
}

namespace {

// Unchecked like any static_cast: the states using it may be added only to an HPWAutoTraceDrawer.
HPWAutoTraceDrawer& AutoOf(HShapeDrawer& d) { return static_cast<HPWAutoTraceDrawer&>(d); }

class HPWTraceState0 : public HShapeDrawerState {
 public:
  HPWTraceState0() { SetHelpText(Translate("[TB] First control point")); }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    AutoOf(d).SetPoint1(HPoint(x, y));
    AutoOf(d).DrawColumnLine(x, 1);
    d.DrawLabel(0);
    d.GoToState(Next());
  }
};

class HPWTraceState1 : public HShapeDrawerState {
 public:
  HPWTraceState1() { SetHelpText(Translate("[TB] Second control point")); }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    HPWAutoTraceDrawer& a = AutoOf(d);
    // Too close to the first column for a cycle.
    if (std::abs(x - a.Point1().x) < HPWAutoTraceDrawer::kMinSpan) return;
    a.SetPoint2(HPoint(x, y));
    // Needs both points in place, as the count and the columns read come from them.
    a.TraceAndDraw();
    // Drawn at x, not at Point2: if the second Set fell left of the first, SetPoint2 has swapped
    // them and Point2 is the earlier column.
    a.DrawColumnLine(x, 3);
    d.DrawLabel(1);
    d.NotifyShapeChanged();
    d.GoToState(Next());
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    d.ClearTextPattern(0);
    d.ClearTextPattern(1);
    for (int32_t i = 0; i < d.ShapePatternCount(); ++i) d.ClearShapePattern(i);
    d.ClearCursorPattern(-1);
    const HPoint p1 = AutoOf(d).Point1();
    d.MoveCursorTo(p1.x, p1.y);
    d.GoBackToState(Previous());
  }
};

class HPWTraceEndState : public HShapeDrawerState {};

}  // namespace

HPWAutoTraceDrawer::HPWAutoTraceDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks, const HRect& region,
                                       std::unique_ptr<HPWAutoDataReader> reader)
    : HPWCurveDrawer(handler, marks), m_region(region), m_reader(std::move(reader)) {
  if (!m_reader) m_reader = std::make_unique<HPWAutoDataReader>(nullptr, false, 0, 0);
  Build();
}

void HPWAutoTraceDrawer::CreatePatterns() {
  // Pattern 0 holds the curve and the next ones the column guides; the two cursor patterns mark
  // the curve's ends.
  AllocShapePatterns(20);
  AllocTextPatterns(5);
  AllocCursorPatterns(2);
}

void HPWAutoTraceDrawer::CreateStates() {
  AddState(new HPWTraceState0);
  AddState(new HPWTraceState1);
  AddState(new HPWTraceEndState);
}

// Takes the column from the last position, so it suits a point just set; RestoreShape passes its
// columns to DrawLabelAt instead.
void HPWAutoTraceDrawer::DrawLabel(int32_t index) {
  DrawLabelAt(index, GetLastPosition().x, GetImageRegion().top);
}

void HPWAutoTraceDrawer::SetPoint2(HPoint p) {
  m_p2 = p;
  if (m_p2.x < m_p1.x) std::swap(m_p1, m_p2);
}

// Columns 100 and 104 give 5 points, both ends included; 100 and 103 are too close and give 1.
// Callers size their arrays for GetTracePoints by this count.
int32_t HPWAutoTraceDrawer::GetTracePointCount() const {
  if (m_p1.x < 0 || m_p2.x < 0) return 1;
  const int32_t span = std::abs(m_p2.x - m_p1.x);
  return span < kMinSpan ? 1 : span + 1;
}

void HPWAutoTraceDrawer::GetTracePoints(int16_t* xs, int16_t* ys) const {
  const int32_t n = GetTracePointCount();
  // The arrays are left untouched when there is no valid span.
  if (n <= 3 || !xs || !ys) return;
  const int32_t x1 = std::min(m_p1.x, m_p2.x);
  for (int32_t i = 0; i < n; ++i) xs[i] = static_cast<int16_t>(x1 + i);
  m_reader->ReadTrace(x1, ys, n);
  // Gaps take the zero line's level, so a span with no envelope at all comes out flat on the zero
  // line.
  for (int32_t i = 0; i < n; ++i)
    if (ys[i] < 0) ys[i] = static_cast<int16_t>(m_reader->GetLevel());
}

void HPWAutoTraceDrawer::ConvertTraceValues(int16_t* values, int32_t count, const HRect& region) const {
  m_reader->LevelsToRows(values, count, region);
}

void HPWAutoTraceDrawer::TraceAndDraw() {
  const int32_t n = GetTracePointCount();
  if (n < kMinSpan) return;
  std::vector<int16_t> xs(static_cast<size_t>(n)), levels(static_cast<size_t>(n));
  GetTracePoints(xs.data(), levels.data());
  DrawTrace(xs.data(), levels.data(), n, false);
}

void HPWAutoTraceDrawer::DrawTrace(const int16_t* xs, int16_t* levels, int32_t n, bool hideEndMarks) {
  HShapeDrawerInterface* face = GetShapeDrawerInterfaceHolder().Get();
  const int32_t height = m_region.bottom - m_region.top;
  if (!face || n <= 0 || height <= 1) return;
  // Without a single envelope level there is no curve, and no marks either.
  if (std::none_of(levels, levels + n, [](int16_t v) { return v >= 0; })) return;
  // Room for every row of every column: 101 columns by 200 rows make 20,200 points.
  std::vector<HPoint> points(static_cast<size_t>(n) * static_cast<size_t>(height));
  HEnvelopeCurveArgs args;
  args.xs = xs;
  args.codes = levels;
  args.count = n;
  args.points = points.data();
  args.capacity = static_cast<int32_t>(points.size());
  args.baselineCode = m_reader->GetLevel();
  args.areaTop = m_region.top;
  args.areaBottom = m_region.bottom;
  args.inverted = m_reader->IsInverted();
  face->RasteriseTrace(args);
  // The count goes in as the number of columns and is read back as the number of points written,
  // to which the buffer is then cut.
  if (args.count <= 0) return;
  points.resize(static_cast<size_t>(args.count));
  PutPoints(0, 0, points);
  if (hideEndMarks) return;
  // The levels array was handed over writable, and its first entry is read here, after the call,
  // as the mark's y.
  DrawCursorMark(0, xs[0], levels[0], true);
  DrawCursorMark(1, points.back().x, points.back().y, true);
}

void HPWAutoTraceDrawer::DrawColumnLine(int32_t x, int32_t i) {
  const HRect& r = GetImageRegion();
  HLine guide(HPoint(x, r.top), HPoint(x, r.bottom));
  // Cleared first so that a guide drawn earlier into this pattern does not remain.
  ClearShapePattern(i);
  DrawShapeDashed(guide, i);
}

std::unique_ptr<HShapePersistObject> HPWAutoTraceDrawer::CreatePersistShape() const {
  return std::make_unique<HPersistLine>(m_p1, m_p2);
}

void HPWAutoTraceDrawer::RestoreShape(const HShapePersistObject& shape) {
  const auto* line = dynamic_cast<const HPersistLine*>(&shape);
  if (!line) return;
  m_p1 = line->points[0];
  // Puts the points in left to right order, so the guides and labels below must follow it.
  SetPoint2(line->points[1]);
  TraceAndDraw();
  DrawColumnLine(m_p1.x, 1);
  DrawColumnLine(m_p2.x, 2);
  DrawLabelAt(0, m_p1.x, GetImageRegion().top);
  DrawLabelAt(1, m_p2.x, GetImageRegion().top);
  ExitAllStates();
}

namespace {
class HMarkerState : public HShapeDrawerState {};
}  // namespace

HAutoPWLabelMarker::HAutoPWLabelMarker(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks, const HRect& region)
    : HShapeDrawer(handler, marks), m_region(region) {
  Build();
}

void HAutoPWLabelMarker::CreatePatterns() {
  AllocShapePatterns(20);
  AllocTextPatterns(5);
  AllocCursorPatterns(2);
}

void HAutoPWLabelMarker::CreateStates() { AddState(new HMarkerState); }

// Uses two patterns per mark, so neighbouring marks need indices two apart; with 20 patterns, i
// may be at most 18. For p = (50,80) the falling stroke runs from (47,77) to (53,83).
void HAutoPWLabelMarker::DrawXMark(HPoint p, int32_t i) {
  HLine falling(HPoint(p.x - 3, p.y - 3), HPoint(p.x + 3, p.y + 3));
  HLine rising(HPoint(p.x + 3, p.y - 3), HPoint(p.x - 3, p.y + 3));
  DrawShapeDashed(falling, i);
  DrawShapeDashed(rising, i + 1);
}
