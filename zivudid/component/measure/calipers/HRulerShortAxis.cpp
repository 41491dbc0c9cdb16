#include "zivudid/component/measure/calipers/HRulerShortAxis.h"

#include <cmath>
#include <vector>
#include <set>
#include <utility>

#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

constexpr int32_t kAreaMeaning = 10, kCircumferenceMeaning = 9, kSaxDistanceMeaning = 15;
constexpr int32_t kSquareMillimetreUnit = 2003, kSaxMillimetreUnit = 3002;
constexpr double kPi = 3.14159265358979323846;

HShorAxisAutoDetectDrawer& AxisOf(HShapeDrawer& d) { return static_cast<HShorAxisAutoDetectDrawer&>(d); }

class HShorAxisAutoDetectDrawerState0 : public HShapeDrawerState {
 public:
  HShorAxisAutoDetectDrawerState0() { SetHelpText(Translate("[Set] The center of a circle")); }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    const HPoint a(x - 10, y), b(x + 10, y);
    AxisOf(d).ResetEditing();
    AxisOf(d).SetCentre(HPoint(x, y));
    AxisOf(d).SetCircle(a, b);
    d.MoveCursorTo(a.x, a.y);
    d.GoToState(Next());
  }
};

class HShorAxisAutoDetectDrawerState1 : public HShapeDrawerState {
 public:
  HShorAxisAutoDetectDrawerState1() { SetHelpText(Translate("[Set] Circle")); }
  // Back from the outline: the circle again, the cursor on its rim.
  void EnterWithUpdate(HShapeDrawer& d) override {
    HShapeDrawerState::EnterWithUpdate(d);
    HShorAxisAutoDetectDrawer& s = AxisOf(d);
    ClearAll(d);
    s.GetOutline().Clear();
    s.SetCircle(s.AxisStart(), s.AxisEnd());
    d.MoveCursorTo(s.AxisStart().x, s.AxisStart().y);
  }
  // The circle passes through the cursor and keeps its centre.
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    const HPoint c = AxisOf(d).Centre();
    AxisOf(d).SetCircle(HPoint(static_cast<int16_t>(2 * c.x - x), static_cast<int16_t>(2 * c.y - y)), HPoint(x, y));
    d.NotifyShapeChanged();
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    HShorAxisAutoDetectDrawer& s = AxisOf(d);
    const HPoint p = s.AxisStart();
    if (HPoint(x, y) == p || std::hypot(x - p.x, y - p.y) < 3.0) return;
    ClearAll(d);
    if (!s.Detect()) {
      // Nothing to measure: the circle stays to be sized again.
      s.SetCircle(s.AxisStart(), s.AxisEnd());
      d.ShowHelpText(Translate(HShorAxisAutoDetectDrawer::kNoBorder));
      return;
    }
    s.BuildOutline();
    d.NotifyShapeChanged();
    d.GoToState(Next());
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    ClearAll(d);
    d.MoveCursorTo(AxisOf(d).AxisStart().x, AxisOf(d).AxisStart().y);
    d.GoBackToState(Previous());
  }
  static void ClearAll(HShapeDrawer& d) {
    for (int32_t i = 0; i < d.ShapePatternCount(); ++i) d.ClearShapePattern(i);
    d.ClearCursorPattern(-1);
    d.ClearTextPattern(-1);
  }
};

// The outline stands: near it [Set] starts an edit whose moves pull the
// outline and whose second [Set] confirms it; away from it [Set] ends the
// measurement; [Back] sizes the circle again.
class HShorAxisAutoDetectDrawerState2 : public HShapeDrawerState {
 public:
  HShorAxisAutoDetectDrawerState2() { SetHelpText(Translate("[Set] End measurement.")); }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    if (AxisOf(d).IsEditing())
      AxisOf(d).DragOutline(x, y);
    else
      AxisOf(d).Sense(x, y);
  }
  void OnSet(HShapeDrawer& d, int32_t, int32_t) override {
    HShorAxisAutoDetectDrawer& s = AxisOf(d);
    if (s.IsEditing()) {
      s.SetEditing(false);
      s.MoveCursorOffOutline();
      return;
    }
    if (s.SensedType() != 1) {
      d.GoToState(Next());
      return;
    }
    s.SetEditing(true);
    d.ShowHelpText(Translate("[Set] Confirm."));
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    AxisOf(d).ResetEditing();
    d.GoBackToState(Previous());
  }
};

class HShorAxisAutoDetectDrawerState3 : public HShapeDrawerState {
 public:
  void Enter(HShapeDrawer& d) override { d.DrawLabel(0); }
};

}  // namespace

HShortAxisAutoDetectImgInterface::HShortAxisAutoDetectImgInterface(int32_t centre)
    : HEndocardiumImgInterface(centre) {
  InitContour();
}

bool HShortAxisAutoDetectImgInterface::DetectFromCircle(HPoint a, HPoint b) {
  InitContour();
  m_contour.points[0] = {a.x, a.y, 0};
  m_contour.points[1] = {b.x, b.y, 0};
  m_contour.points[2] = {a.x, a.y, 0};
  HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
  return image && image->DetectCardiacBorder(m_contour);
}

HShorAxisAutoDetectDrawer::HShorAxisAutoDetectDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks)
    : HShapeDrawer(handler, marks), m_outline(2000, 500) {
  Build();
}

void HShorAxisAutoDetectDrawer::CreatePatterns() {
  AllocShapePatterns(2);
  AllocCursorPatterns(1);
  AllocTextPatterns(1);
}

void HShorAxisAutoDetectDrawer::CreateStates() {
  AddState(new HShorAxisAutoDetectDrawerState0);
  AddState(new HShorAxisAutoDetectDrawerState1);
  AddState(new HShorAxisAutoDetectDrawerState2);
  AddState(new HShorAxisAutoDetectDrawerState3);
}

void HShorAxisAutoDetectDrawer::DrawLabel(int32_t index) {
  if (Handler().GetLabel() != Translate(""))
    DrawLabelAt(index, m_centre.x, m_centre.y);
  else
    DrawCursorMark(index, m_centre.x, m_centre.y, false);
}

void HShorAxisAutoDetectDrawer::SetCircle(HPoint a, HPoint b) {
  m_a = a;
  m_b = b;
  ClearShapePattern(0);
  UpdateNearIndex(m_centre, b, 0);
  const double cx = (a.x + b.x) / 2.0, cy = (a.y + b.y) / 2.0;
  const double r = std::max(3.0, std::hypot(b.x - a.x, b.y - a.y) / 2.0);
  HErose circle(80, 8);
  for (int32_t k = 0; k <= 72; ++k) {
    const double t = 2.0 * kPi * k / 72;
    circle.AddPoint(nullptr, static_cast<int16_t>(std::lround(cx + r * std::cos(t))),
                    static_cast<int16_t>(std::lround(cy + r * std::sin(t))), false);
  }
  UVectorExport sink;
  circle.ExportFiltered(&sink, 8, 7, 1);
  PutPoints(0, 0, sink.points);
  DrawCursorMark(0, m_centre.x, m_centre.y, true);
}

bool HShorAxisAutoDetectDrawer::Detect() {
  m_detected = m_image.DetectFromCircle(m_a, m_b);
  return m_detected;
}

void HShorAxisAutoDetectDrawer::BuildOutline() {
  m_outline.Clear();
  const HBorderContour& c = m_image.Contour();
  if (!m_detected || c.points.empty()) return;
  std::set<std::pair<int32_t, int32_t>> added;
  for (const HBorderPoint& p : c.points)
    if (added.insert({p.x, p.y}).second)
      m_outline.AddPoint(nullptr, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), false);
  m_outline.AddPoint(nullptr, static_cast<int16_t>(c.points[0].x), static_cast<int16_t>(c.points[0].y), false);
  UVectorExport sink;
  m_outline.Export(&sink, 6);
  PutPoints(0, 0, sink.points);
}

bool HShorAxisAutoDetectDrawer::IsNearOutline(int32_t x, int32_t y) const { return m_image.IsNearContour(x, y); }

HPoint HShorAxisAutoDetectDrawer::FindPointByAngle(HPoint q) const {
  HPoint found(0, 0);
  m_image.FindPointByAngle(q, found);
  return found;
}

HPoint HShorAxisAutoDetectDrawer::ProjectOntoRay(HPoint q, HPoint o) const { return m_image.ProjectOntoRay(q, o); }

void HShorAxisAutoDetectDrawer::ReplaceContourPoint(HPoint from, HPoint to) { m_image.ReplaceContourPoint(from, to); }

void HShorAxisAutoDetectDrawer::RefreshOutline() {
  ClearShapePattern(0);
  BuildOutline();
  NotifyShapeChanged();
}

void HShorAxisAutoDetectDrawer::MoveCursorOffOutline() {
  const HPoint p = GetLastPosition();
  const HBorderContour& c = m_image.Contour();
  MoveCursorTo(p.x + (p.x >= c.centreX ? 10 : -10), p.y + (p.y >= c.centreY ? 10 : -10));
}

void HShorAxisAutoDetectDrawer::DragOutline(int32_t x, int32_t y) {
  DragContourAlong(m_image, HPoint(x, y), m_previous);
  m_previous = HPoint(x, y);
  RefreshOutline();
}

int32_t HShorAxisAutoDetectDrawer::Sense(int32_t x, int32_t y) {
  m_sensed = IsNearOutline(x, y) ? 1 : -1;
  if (m_sensed == 1 && m_highlighted == -1) {
    ShowHelpText(Translate("[Set] Edit boundary"));
    m_highlighted = 1;
  }
  if (m_sensed == -1) {
    m_highlighted = -1;
    ShowHelpText(Translate("[Set] End measurement."));
  }
  return m_sensed;
}

HRulerShortAxisAutoDetection::HRulerShortAxisAutoDetection(HObject* parent, HRulerView* view,
                                                           const HRulerStartInfo& request)
    : HSingleShapeDrawerRuler(parent, view, request) {
  SetNudgeDefault(false);
  Install(new HShorAxisAutoDetectDrawer(this, Marks()));
}

void HRulerShortAxisAutoDetection::FillResults(std::vector<HRulerValue>& set) {
  auto* drawer = static_cast<HShorAxisAutoDetectDrawer*>(GetDrawer());
  if (!drawer || drawer->GetOutline().Count() < 4) return;
  const float s = GetMmPerPixel();
  const auto area = static_cast<float>(static_cast<uint32_t>(drawer->GetOutline().Area()));
  const auto perimeter = static_cast<float>(static_cast<uint16_t>(drawer->GetOutline().Perimeter()));
  if (Asks(kAreaMeaning)) set.push_back({kAreaMeaning, kSquareMillimetreUnit, area * s * s});
  if (Asks(kCircumferenceMeaning)) set.push_back({kCircumferenceMeaning, kSaxMillimetreUnit, perimeter * s});
  if (Asks(kSaxDistanceMeaning)) set.push_back({kSaxDistanceMeaning, kSaxMillimetreUnit, perimeter * s});
}
