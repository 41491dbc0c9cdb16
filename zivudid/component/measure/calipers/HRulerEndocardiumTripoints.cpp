#include "zivudid/component/measure/calipers/HRulerEndocardiumTripoints.h"

#include <cmath>
#include <cstdlib>

#include "zivudid/component/measure/calipers/HPersistShapes.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

HEndocardiumTraceDrawer& TraceOf(HShapeDrawer& d) { return static_cast<HEndocardiumTraceDrawer&>(d); }

void ClearAll(HShapeDrawer& d) {
  for (int32_t i = 0; i < d.ShapePatternCount(); ++i) d.ClearShapePattern(i);
  d.ClearCursorPattern(-1);
  d.ClearTextPattern(-1);
}

// The annulus as it was set, with both its marks.
void DrawAnnulus(HEndocardiumTraceDrawer& d) {
  d.DrawLineInto(0, d.FirstAnnulusPoint(), d.SecondAnnulusPoint());
  d.DrawCursorMark(0, d.FirstAnnulusPoint().x, d.FirstAnnulusPoint().y, false);
  d.DrawCursorMark(1, d.SecondAnnulusPoint().x, d.SecondAnnulusPoint().y, false);
}

class HEndocardiumTraceState0 : public HShapeDrawerState {
 public:
  HEndocardiumTraceState0() { SetHelpText(Translate("[Set] First point of mitral valve annulus")); }
  void EnterWithUpdate(HShapeDrawer& d) override {
    ClearAll(d);
    d.MoveCursorTo(TraceOf(d).FirstAnnulusPoint().x, TraceOf(d).FirstAnnulusPoint().y);
    HShapeDrawerState::EnterWithUpdate(d);
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    TraceOf(d).SetFirstAnnulusPoint(HPoint(x, y));
    d.DrawCursorMark(0, x, y, false);
    d.NotifyShapeChanged();
    d.GoToState(Next());
  }
};

class HEndocardiumTraceState1 : public HShapeDrawerState {
 public:
  HEndocardiumTraceState1() { SetHelpText(Translate("[Set] Second point of mitral valve annulus")); }
  void EnterWithUpdate(HShapeDrawer& d) override {
    ClearAll(d);
    DrawAnnulus(TraceOf(d));
    d.MoveCursorTo(TraceOf(d).SecondAnnulusPoint().x, TraceOf(d).SecondAnnulusPoint().y);
    HShapeDrawerState::EnterWithUpdate(d);
  }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    TraceOf(d).DrawLineInto(0, TraceOf(d).FirstAnnulusPoint(), HPoint(x, y));
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    HEndocardiumTraceDrawer& t = TraceOf(d);
    // An annulus of no width has no apex side.
    if (HPoint(x, y) == t.FirstAnnulusPoint()) return;
    t.SetSecondAnnulusPoint(HPoint(x, y));
    DrawAnnulus(t);
    d.NotifyShapeChanged();
    d.GoToState(Next());
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    d.ClearShapePattern(0);
    d.GoBackToState(Previous());
  }
};

class HEndocardiumTraceState2 : public HShapeDrawerState {
 public:
  HEndocardiumTraceState2() { SetHelpText(Translate("[Set] The tip of the heart")); }
  void Enter(HShapeDrawer& d) override {
    OfferApex(TraceOf(d));
    HShapeDrawerState::Enter(d);
  }
  // Back from the outline: the annulus and the offered apex again.
  void EnterWithUpdate(HShapeDrawer& d) override {
    ClearAll(d);
    DrawAnnulus(TraceOf(d));
    OfferApex(TraceOf(d));
    HShapeDrawerState::EnterWithUpdate(d);
  }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    TraceOf(d).DrawLineInto(1, TraceOf(d).AnnulusMidpoint(), HPoint(x, y));
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    if (!TraceOf(d).Detect(HPoint(x, y))) {
      d.ShowHelpText(Translate(HEndocardiumTraceDrawer::kNoBorder));
      return;
    }
    d.NotifyShapeChanged();
    d.GoToState(Next());
  }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override {
    d.ClearShapePattern(1);
    d.GoBackToState(Previous());
  }

 private:
  static void OfferApex(HEndocardiumTraceDrawer& t) {
    const HPoint apex = t.SearchApex();
    t.DrawLineInto(1, t.AnnulusMidpoint(), apex);
    t.MoveCursorTo(apex.x, apex.y);
  }
};

class HEndocardiumTraceState3 : public HShapeDrawerState {
 public:
  HEndocardiumTraceState3() { SetHelpText(Translate("[Set] End measurement.")); }
  void OnSet(HShapeDrawer& d, int32_t, int32_t) override { d.GoToState(Next()); }
  void OnBack(HShapeDrawer& d, int32_t, int32_t) override { d.GoBackToState(Previous()); }
};

class HEndocardiumTraceState4 : public HShapeDrawerState {
 public:
  void Enter(HShapeDrawer& d) override { d.DrawLabel(0); }
};

int32_t NearestEntry(const HBorderContour& c, HPoint q) {
  int32_t best = 0;
  double bestDistance = -1;
  for (size_t k = 0; k < c.points.size(); ++k) {
    const double dist = std::hypot(c.points[k].x - q.x, c.points[k].y - q.y);
    if (bestDistance < 0 || dist < bestDistance) bestDistance = dist, best = static_cast<int32_t>(k);
  }
  return best;
}

}  // namespace

bool HEndocardiumTraceImgInterface::DetectBorder(HPoint first, HPoint second, HPoint apex) {
  m_contour.points.assign(kPoints, HBorderPoint{});
  m_contour.centreX = m_contour.centreY = 0;
  const HPoint mid(static_cast<int16_t>((first.x + second.x) / 2), static_cast<int16_t>((first.y + second.y) / 2));
  m_contour.points[0] = {apex.x, apex.y, 0};
  m_contour.points[1] = {mid.x, mid.y, 0};
  m_contour.points[2] = {apex.x, apex.y, 0};
  HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
  return image && image->DetectCardiacBorder(m_contour);
}

std::vector<HPoint> AnnulusToAnnulusOutline(const HBorderContour& c, HPoint first, HPoint second, HPoint apex) {
  std::vector<HPoint> out{first};
  const auto n = static_cast<int32_t>(c.points.size());
  const auto append = [&out](HPoint p) {
    if (!(out.back() == p)) out.push_back(p);
  };
  if (n > 0) {
    const int32_t from = NearestEntry(c, first), to = NearestEntry(c, second), tip = NearestEntry(c, apex);
    // Forward round the contour unless that way misses the apex.
    int32_t step = -1;
    for (int32_t k = from, i = 0; i < n; k = (k + 1) % n, ++i) {
      if (k == tip) step = 1;
      if (k == to) break;
    }
    for (int32_t k = from, i = 0; i < n; k = (k + step + n) % n, ++i) {
      append(HPoint(c.points[static_cast<size_t>(k)].x, c.points[static_cast<size_t>(k)].y));
      if (k == to) break;
    }
  }
  append(second);
  return out;
}

HEndocardiumTraceDrawer::HEndocardiumTraceDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks,
                                                 int32_t phase)
    : HShapeDrawer(handler, marks), m_image(phase), m_outline(1024, 100) {
  Build();
}

void HEndocardiumTraceDrawer::CreatePatterns() {
  AllocShapePatterns(2);
  AllocCursorPatterns(3);
  AllocTextPatterns(1);
}

void HEndocardiumTraceDrawer::CreateStates() {
  AddState(new HEndocardiumTraceState0);
  AddState(new HEndocardiumTraceState1);
  AddState(new HEndocardiumTraceState2);
  AddState(new HEndocardiumTraceState3);
  AddState(new HEndocardiumTraceState4);
}

void HEndocardiumTraceDrawer::DrawLabel(int32_t index) {
  const HPoint base = AnnulusMidpoint();
  if (Handler().GetLabel() != Translate(""))
    DrawLabelAt(index, base.x, base.y);
  else
    DrawCursorMark(index, base.x, base.y, false);
}

std::unique_ptr<HShapePersistObject> HEndocardiumTraceDrawer::CreatePersistShape() const {
  auto record = std::make_unique<HPersistEndocardiumTrace>();
  record->outline.points.assign(m_outline.Points(), m_outline.Points() + m_outline.Count());
  record->axis = HPersistLine(AnnulusMidpoint(), m_apex);
  return record;
}

void HEndocardiumTraceDrawer::RestoreShape(const HShapePersistObject& shape) {
  const auto* record = dynamic_cast<const HPersistEndocardiumTrace*>(&shape);
  if (!record || record->outline.points.empty()) return;
  for (const HPoint& p : record->outline.points) m_outline.AddPoint(nullptr, p.x, p.y, false);
  m_first = record->outline.points.front();
  m_second = record->outline.points.back();
  m_apex = record->axis.points[1];
  UVectorExport sink;
  m_outline.Export(&sink, 0);
  PutPoints(0, 0, sink.points);
  DrawLineInto(1, record->axis.points[0], m_apex);
  DrawLabel(0);
  ExitAllStates();
}

HPoint HEndocardiumTraceDrawer::SearchApex() const {
  const HPoint mid = AnnulusMidpoint();
  const double dx = m_second.x - m_first.x, dy = m_second.y - m_first.y;
  // The annulus's normal, turned to point up the picture.
  double nx = -dy, ny = dx;
  if (ny > 0 || (ny == 0 && nx > 0)) nx = -nx, ny = -ny;
  return HPoint(static_cast<int16_t>(std::lround(mid.x + nx)), static_cast<int16_t>(std::lround(mid.y + ny)));
}

void HEndocardiumTraceDrawer::DrawLineInto(int32_t i, HPoint a, HPoint b) {
  ClearShapePattern(i);
  HLine line(a, b);
  DrawShape(line, i, true);
}

bool HEndocardiumTraceDrawer::Detect(HPoint apex) {
  if (!m_image.DetectBorder(m_first, m_second, apex)) return false;
  ClearAll(*this);
  m_outline.Clear();
  for (HPoint p : AnnulusToAnnulusOutline(m_image.Contour(), m_first, m_second, apex))
    m_outline.AddPoint(nullptr, p.x, p.y, false);
  UVectorExport sink;
  m_outline.Export(&sink, 0);
  PutPoints(0, 0, sink.points);
  // The apex stands on the outline where it comes nearest the one set.
  m_apex = apex;
  double nearest = 1000.0;
  for (HPoint p : sink.points)
    if (const double dist = std::hypot(p.x - apex.x, p.y - apex.y); dist < nearest) nearest = dist, m_apex = p;
  DrawLineInto(1, AnnulusMidpoint(), m_apex);
  DrawCursorMark(0, m_first.x, m_first.y, false);
  DrawCursorMark(1, m_second.x, m_second.y, false);
  return true;
}

HRulerEndocardiumTrace_tripoints::HRulerEndocardiumTrace_tripoints(HObject* parent, HRulerView* view,
                                                                   const HRulerStartInfo& request, int32_t phase)
    : HRulerLV(parent, view, request), m_trace(new HEndocardiumTraceDrawer(this, Marks(), phase)) {
  m_trace->SetDashPattern(8, 7, 1);
  SetNudgeDefault(false);
  SetDrawers(m_trace, m_segment, nullptr, nullptr);
}

std::vector<HPoint> HRulerEndocardiumTrace_tripoints::GetContourPoints() const {
  // Every pixel of the outline as it was found, without the gaps of a dash.
  HErose copy(m_trace->GetOutline());
  UVectorExport sink;
  copy.Export(&sink, 0);
  return sink.points;
}
