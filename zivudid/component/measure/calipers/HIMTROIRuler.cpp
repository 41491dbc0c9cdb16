#include "zivudid/component/measure/calipers/HIMTROIRuler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>

#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace {

constexpr int32_t kImtMaxMeaning = 0, kImtMinMeaning = 1, kImtMeanMeaning = 2, kImtLengthMeaning = 3, kImtStdMeaning = 75,
                  kImtRoiLengthMeaning = 15, kImtQualityMeaning = 76;
constexpr int32_t kImtMillimetreUnit = 3002, kImtNoUnit = 13000;
constexpr int32_t kImtMarkerSize = 10;
constexpr const char* kImtEndPrompt = "[Set] End measurement.";
constexpr const char* kImtConfirmPrompt = "[Set] Confirm.";
constexpr const char* kImtStartTracePrompt = "[Set] Start trace.";

// Whole millimetres of a pixel count, as the limits count them.
int32_t ImtWholeMm(int32_t pixels, float pixelSize) {
  return static_cast<int32_t>(static_cast<float>(static_cast<int16_t>(pixels)) * pixelSize);
}

HROIRulerDrawer& ImtRoiOf(HShapeDrawer& d) { return static_cast<HROIRulerDrawer&>(d); }

}  // namespace

// ----- the record's owner

HIMTTraceData::~HIMTTraceData() {
  m_record.reset();
  if (m_searching)
    if (HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get()) image->EndBorderDetection();
}

std::vector<HIMTTracePoint>* HIMTTraceData::Trace(int32_t index) {
  return index == 1 ? &m_points[0] : index == 2 ? &m_points[1] : nullptr;
}
const std::vector<HIMTTracePoint>* HIMTTraceData::Trace(int32_t index) const {
  return index == 1 ? &m_points[0] : index == 2 ? &m_points[1] : nullptr;
}

void HIMTTraceData::Attach() {
  if (!m_record) return;
  m_record->trace1 = m_points[0].empty() ? nullptr : m_points[0].data();
  m_record->trace2 = m_points[1].empty() ? nullptr : m_points[1].data();
  m_record->count1 = std::min<int32_t>(m_record->count1, static_cast<int32_t>(m_points[0].size()));
  m_record->count2 = std::min<int32_t>(m_record->count2, static_cast<int32_t>(m_points[1].size()));
}

void HIMTTraceData::Allocate(const HIMTRoi& roi) {
  m_record = std::make_unique<HIMTBorderRecord>();
  m_record->width = roi.Width();
  m_record->height = roi.Height();
  m_record->wall = m_wall;
  const auto n = static_cast<size_t>(std::max(roi.Width(), 0));
  for (int32_t t = 0; t < 2; ++t) {
    m_points[t].assign(n, HIMTTracePoint{});
    for (size_t i = 0; i < n; ++i) {
      m_points[t][i].x = static_cast<int16_t>(roi.x1 + static_cast<int32_t>(i));
      m_points[t][i].y = static_cast<int16_t>(t == 0 ? roi.y1 : roi.y2);
    }
  }
  m_record->count1 = m_record->count2 = static_cast<int32_t>(n);
  Attach();
}

void HIMTTraceData::Detect(const HIMTRoi& roi, float pixelSize, bool full) {
  HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
  if (full) {
    if (image && !m_searching) {
      image->BeginBorderDetection();
      m_searching = true;
    }
    if (!m_record) Allocate(roi);
    m_record->results[IMT_MEAN] = pixelSize;
    if (image) image->DetectIMTBorders(*m_record);
  }
  Interpolate();
}

void HIMTTraceData::Interpolate() {
  if (!m_record) return;
  Attach();
  if (HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get())
    image->InterpolateIMTBorders(*m_record);
  else
    ComputeIMTResults(*m_record);
}

void HIMTTraceData::ResetResults() {
  if (m_record) std::fill(std::begin(m_record->results), std::end(m_record->results), kIMTNoValue);
}

int32_t HIMTTraceData::GetPointCount(int32_t index) const {
  if (!m_record || !Trace(index)) return 0;
  return index == 1 ? m_record->count1 : m_record->count2;
}

const HIMTTracePoint* HIMTTraceData::GetPoints(int32_t index) const {
  const std::vector<HIMTTracePoint>* t = Trace(index);
  return t && !t->empty() ? t->data() : nullptr;
}

void HIMTTraceData::AllocPoints(int32_t index, int32_t n) {
  std::vector<HIMTTracePoint>* t = Trace(index);
  if (!t || !m_record || n < 0) return;
  t->assign(static_cast<size_t>(n), HIMTTracePoint{});
  (index == 1 ? m_record->count1 : m_record->count2) = n;
  Attach();
}

void HIMTTraceData::SetPointCount(int32_t index, int32_t n) {
  const std::vector<HIMTTracePoint>* t = Trace(index);
  if (!t || !m_record) return;
  (index == 1 ? m_record->count1 : m_record->count2) = std::clamp<int32_t>(n, 0, static_cast<int32_t>(t->size()));
}

void HIMTTraceData::FindNearestByX(int32_t index, HPoint p, HPoint& nearest) const {
  const HIMTTracePoint* points = GetPoints(index);
  int32_t best = 2000;
  for (int32_t i = 0; points && i < GetPointCount(index); ++i) {
    if (points[i].flag == 0) continue;
    const int32_t dx = std::abs(p.x - points[i].x);
    if (dx < best) {
      best = dx;
      nearest = HPoint(points[i].x, points[i].y);
    }
  }
}

bool HIMTTraceData::HitTest(int32_t index, HPoint p, HPoint& nearest) const {
  const HIMTTracePoint* points = GetPoints(index);
  int32_t bestX = 1000, bestY = 5000;
  bool any = false;
  for (int32_t i = 0; points && i < GetPointCount(index); ++i) {
    if (points[i].flag == 0) continue;
    const int32_t dx = std::abs(p.x - points[i].x), dy = std::abs(p.y - points[i].y);
    if (dx < bestX || (dx == bestX && dy < bestY)) {
      bestX = dx;
      bestY = dy;
      nearest = HPoint(points[i].x, points[i].y);
      any = true;
    }
  }
  return any && bestX < 5 && bestY < 3;
}

bool HIMTTraceData::ReplacePoint(int32_t index, HPoint oldPoint, HPoint newPoint) {
  std::vector<HIMTTracePoint>* t = Trace(index);
  if (!t || !m_record) return false;
  const int32_t n = GetPointCount(index);
  for (int32_t i = 0; i < n; ++i) {
    HIMTTracePoint& q = (*t)[static_cast<size_t>(i)];
    if (q.flag == 0 || q.x != oldPoint.x || q.y != oldPoint.y) continue;
    q.x = newPoint.x;
    q.y = newPoint.y;
    (*t)[0].flag = 1;
    q.flag = 3;
    Interpolate();
    return true;
  }
  return false;
}

void HIMTTraceData::SetFromOutline(const HErose& outline, int32_t index) {
  if (outline.Count() < 2 || !Trace(index) || !m_record) return;
  const HPoint* pts = outline.Points();
  const HPoint first = pts[0], last = pts[outline.Count() - 1];
  const int32_t n = std::abs(last.x - first.x) + 1;
  AllocPoints(index, n);
  std::vector<HIMTTracePoint>& t = *Trace(index);
  const bool forward = first.x <= last.x;
  auto at = [&](int32_t k) { return forward ? pts[k] : pts[outline.Count() - 1 - k]; };
  int32_t written = 0;
  auto put = [&](int32_t x, int32_t y) {
    if (written >= n) return;
    t[static_cast<size_t>(written++)] = HIMTTracePoint{static_cast<int16_t>(x), static_cast<int16_t>(y), 2, 0};
  };
  put(at(0).x, at(0).y);
  for (int32_t k = 0; k + 1 < outline.Count(); ++k) {
    const HPoint p = at(k), q = at(k + 1);
    const int32_t dx = q.x - p.x;
    for (int32_t j = 1; j <= dx; ++j) {
      const float fx = (static_cast<float>(p.x) * static_cast<float>(dx - j) + static_cast<float>(q.x) * static_cast<float>(j)) /
                       static_cast<float>(dx);
      const float fy = (static_cast<float>(p.y) * static_cast<float>(dx - j) + static_cast<float>(q.y) * static_cast<float>(j)) /
                       static_cast<float>(dx);
      put(static_cast<int32_t>(fx), static_cast<int32_t>(fy));
    }
  }
  SetPointCount(index, written);
}

// ----- adjustment states

HROIRulerDrawer& HIMTMouseEventState::Drawer() const { return m_strategy.Drawer(); }
HROIRulerDrawerState1& HIMTMouseEventState::Owner() const { return m_strategy.Owner(); }

void HIMTMouseEventState::GoTo(HIMTMouseEventState* state, bool forward) {
  m_strategy.SetCurrent(state);
  if (!state) return;
  if (forward)
    state->Activate();
  else
    state->Reactivate();
}

void HIMTMouseEventState::OnSet() {
  if (!next) return;
  Drawer().ClearTracePattern(1);
  Drawer().ClearTracePattern(2);
  GoTo(next, true);
}

void HAdjustIMTStrategy::Begin() { m_drawer.ResetResults(); }

void HAdjustIMTStrategy::OnMove(int32_t x, int32_t y) {
  if (m_current) m_current->OnMove(x, y);
  m_drawer.RedrawROI();
}

namespace {

class HNullState : public HIMTMouseEventState {
 public:
  using HIMTMouseEventState::HIMTMouseEventState;
  void OnSet() override { Owner().EndStrategy(); }
};

class HTraceState : public HIMTMouseEventState {
 public:
  using HIMTMouseEventState::HIMTMouseEventState;
  // The traces stay drawn.
  void OnSet() override {
    if (next) GoTo(next, true);
  }
};

// Dragging the nearest point of a trace up or down.
class HAdjustTraceState : public HTraceState {
 public:
  HAdjustTraceState(HAdjustIMTStrategy& s, int32_t trace) : HTraceState(s), m_trace(trace) {}
  void Activate() override { Drawer().ShowHelpText(Translate(kImtConfirmPrompt)); }
  void OnMove(int32_t x, int32_t y) override {
    HROIRulerDrawer& d = Drawer();
    if (!d.Roi().Contains(x, y)) return;
    HPoint n(0, 0);
    d.FindNearestTracePoint(m_trace, HPoint(x, y), n);
    d.ReplaceTracePoint(m_trace, n, HPoint(n.x, y));
    d.RedrawTrace(m_trace);
    d.NotifyShapeChanged();
  }
  int32_t OnBack() override {
    const int32_t trace = m_trace;
    Drawer().ClearTrace(trace);
    if (alternative)
      GoTo(alternative, false);
    else
      Owner().EndStrategy();
    return trace;
  }

 private:
  int32_t m_trace;
};

class HRefreshTraceState : public HIMTMouseEventState {
 public:
  HRefreshTraceState(HAdjustIMTStrategy& s, int32_t) : HIMTMouseEventState(s) {}
  void Activate() override {
    HROIRulerDrawer& d = Drawer();
    Owner().EndStrategy();
    d.ParkCursor();
  }
};

// A full search at the region as it now stands.
class HRefreshROIState : public HIMTMouseEventState {
 public:
  HRefreshROIState(HAdjustIMTStrategy& s, const char* prompt) : HIMTMouseEventState(s), m_prompt(prompt) {}
  void Activate() override {
    HROIRulerDrawer& d = Drawer();
    d.ShowHelpText(Translate(m_prompt));
    d.RunDetection(true);
    d.RebuildTraceShapes();
    Owner().EndStrategy();
    d.ParkCursor();
  }

 private:
  const char* m_prompt;
};

class HAdjustROISizeState : public HIMTMouseEventState {
 public:
  using HIMTMouseEventState::HIMTMouseEventState;
  void Activate() override { Drawer().ShowHelpText(Translate(kImtConfirmPrompt)); }
};

class HAdjustROIPosState : public HAdjustROISizeState {
 public:
  using HAdjustROISizeState::HAdjustROISizeState;
  void OnMove(int32_t x, int32_t y) override {
    HROIRulerDrawer& d = Drawer();
    d.MoveROITo(x - d.Roi().Width() / 2, y - d.Roi().Height() / 2);
  }
};

class HAdjustROIHeightState : public HAdjustROISizeState {
 public:
  HAdjustROIHeightState(HAdjustIMTStrategy& s, int32_t edge) : HAdjustROISizeState(s), m_edge(edge) {}
  void OnMove(int32_t, int32_t y) override {
    Drawer().ResizeROIHeight(m_edge, y - Drawer().GetEdge(m_edge).Start().y);
  }

 private:
  int32_t m_edge;
};

class HAdjustROIWidthState : public HAdjustROISizeState {
 public:
  HAdjustROIWidthState(HAdjustIMTStrategy& s, int32_t edge) : HAdjustROISizeState(s), m_edge(edge) {}
  void OnMove(int32_t x, int32_t) override {
    Drawer().ResizeROIWidth(m_edge, x - Drawer().GetEdge(m_edge).Start().x);
  }

 private:
  int32_t m_edge;
};

// A corner: its column (the left or right edge) and its row (the top or
// bottom edge), each within its limits.
class HAdjustROICornerState : public HAdjustROISizeState {
 public:
  HAdjustROICornerState(HAdjustIMTStrategy& s, int32_t vertical, int32_t horizontal)
      : HAdjustROISizeState(s), m_vertical(vertical), m_horizontal(horizontal) {}
  void OnMove(int32_t x, int32_t y) override {
    HROIRulerDrawer& d = Drawer();
    const HLine e = d.GetEdge(m_horizontal);
    const HPoint p = m_vertical == 4 ? e.Start() : e.End();
    d.ResizeROIWidth(m_vertical, x - p.x);
    d.ResizeROIHeight(m_horizontal, y - p.y);
  }

 private:
  int32_t m_vertical, m_horizontal;
};

// A trace drag keeps the results as they follow the drag.
class HAdjustTrace : public HAdjustIMTStrategy {
 public:
  using HAdjustIMTStrategy::HAdjustIMTStrategy;
  void Begin() override {}
  void OnMove(int32_t x, int32_t y) override {
    if (Current()) Current()->OnMove(x, y);
  }
  bool IsTraceAdjust() const override { return true; }
};

std::unique_ptr<HAdjustIMTStrategy> RegionStrategy(HROIRulerDrawerState1& owner, HROIRulerDrawer& drawer) {
  auto s = std::make_unique<HAdjustIMTStrategy>(owner, drawer);
  s->Add<HIMTMouseEventState>();
  return s;
}

// ----- drawing a trace by hand

// The outline of one trace as the trackball draws it, always in one
// direction along x.
class HTracePen {
 public:
  HTracePen(HROIRulerDrawer& drawer, int32_t trace) : m_drawer(drawer), m_trace(trace) {
    m_drawer.ClearTrace(trace);
  }
  HErose& Outline() const { return *m_drawer.GetTraceShape(m_trace); }
  // True when the outline was taken back to nothing.
  bool Extend(int32_t x, int32_t y) {
    if (!m_drawer.Roi().Contains(x, y)) return false;
    if (IsReversal(x)) return Undo(-1, false);
    HErose& o = Outline();
    std::vector<HPoint>& pixels = m_drawer.TracePixels(m_trace);
    if (o.Count() == 0) {
      pixels.emplace_back(x, y);
    } else {
      const HPoint from = o.GetLastPoint();
      UVectorExport sink;
      HErose::DrawSegment(&sink, from, HPoint(x, y));
      for (size_t k = 1; k < sink.points.size(); ++k) pixels.push_back(sink.points[k]);
      pixels.emplace_back(x, y);
    }
    o.AddPoint(nullptr, static_cast<int16_t>(x), static_cast<int16_t>(y), false);
    m_drawer.ShowTracePixels(m_trace);
    return false;
  }
  bool IsReversal(int32_t x) {
    if (m_first == 0) {
      m_first = static_cast<int16_t>(x);
      return false;
    }
    if (x == m_first) return true;
    if (m_last != 0 && (m_last - m_first) * (x - m_last) <= 0) return true;
    m_last = static_cast<int16_t>(x);
    return false;
  }
  // One point off the end for a backward step: true once nothing is left.
  bool Undo(int32_t delta, bool moveCursor) {
    if (static_cast<int16_t>(delta) >= 0) return false;
    HErose& o = Outline();
    std::vector<HPoint>& pixels = m_drawer.TracePixels(m_trace);
    if (o.Count() <= 2) {
      o.Clear();
      pixels.clear();
      m_drawer.ClearTracePattern(m_trace);
      m_first = m_last = 0;
      return true;
    }
    const HPoint a = o.GetLastPoint(), b = o.GetPreviousPoint();
    o.RemoveLast(1);
    const auto n = static_cast<size_t>(std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)));
    pixels.resize(pixels.size() > n ? pixels.size() - n : 0);
    m_drawer.ShowTracePixels(m_trace);
    const HPoint p = pixels.empty() ? b : pixels.back();
    if (moveCursor) m_drawer.MoveCursorTo(p.x, p.y);
    m_last = p.x;
    return false;
  }

 private:
  HROIRulerDrawer& m_drawer;
  int32_t m_trace;
  int16_t m_first = 0, m_last = 0;
};

class HManualDrawTrace : public HAdjustIMTStrategy {
 public:
  HManualDrawTrace(HROIRulerDrawerState1& owner, HROIRulerDrawer& drawer) : HAdjustIMTStrategy(owner, drawer) {
    drawer.SetCursorKind(4);
  }
  void OnMove(int32_t x, int32_t y) override {
    if (Current()) Current()->OnMove(x, y);
  }
};

class HManualDrawTraceState0 : public HTraceState {
 public:
  using HTraceState::HTraceState;
  void Activate() override { Drawer().ShowHelpText(Translate(kImtStartTracePrompt)); }
  void Reactivate() override { Activate(); }
};

class HManualDrawTraceState1 : public HTraceState {
 public:
  HManualDrawTraceState1(HAdjustIMTStrategy& s, int32_t trace) : HTraceState(s), m_trace(trace) {}
  void Activate() override {
    m_pen = std::make_unique<HTracePen>(Drawer(), m_trace);
    Drawer().HighlightTrace(m_trace);
    Drawer().ShowHelpText(Translate("[Set] Confirm boundary."));
  }
  void OnMove(int32_t x, int32_t y) override {
    if (m_pen && m_pen->Extend(x, y) && alternative) GoTo(alternative, true);
  }
  void OnSet() override {
    if (m_pen && m_pen->Outline().Count() >= 3) HTraceState::OnSet();
  }
  int32_t OnBack() override {
    Drawer().ClearTrace(m_trace);
    if (alternative) GoTo(alternative, false);
    return 0;
  }
  void OnKnob(int32_t delta) override {
    if (m_pen && m_pen->Undo(delta, true) && alternative) GoTo(alternative, true);
  }

 protected:
  int32_t m_trace;
  std::unique_ptr<HTracePen> m_pen;
};

class HFullManualDrawTraceState0 : public HManualDrawTraceState0 {
 public:
  using HManualDrawTraceState0::HManualDrawTraceState0;
  int32_t OnBack() override {
    if (alternative)
      GoTo(alternative, false);
    else
      Owner().EndManualDraw(Drawer());
    return 0;
  }
};

// Coming back into the first trace empties it and goes back further.
class HFullManualDrawTraceState1 : public HManualDrawTraceState1 {
 public:
  using HManualDrawTraceState1::HManualDrawTraceState1;
  void Reactivate() override { OnBack(); }
};

class HFullManualDrawTraceState3 : public HIMTMouseEventState {
 public:
  using HIMTMouseEventState::HIMTMouseEventState;
  void Activate() override {
    HROIRulerDrawer& d = Drawer();
    d.ApplyDrawnTraces();
    Owner().EndStrategy();
    d.SetCursorKind(HROIRulerDrawer::kDefaultCursor);
    d.ParkCursor();
    d.RestoreTraceColor(1);
    d.RestoreTraceColor(2);
  }
};

class HSemiManualDrawTraceState0 : public HManualDrawTraceState0 {
 public:
  HSemiManualDrawTraceState0(HAdjustIMTStrategy& s, int32_t trace) : HManualDrawTraceState0(s), m_trace(trace) {}
  int32_t OnBack() override {
    Owner().StartFullManualDraw(Drawer(), m_trace == 1 ? 2 : 1);
    return 0;
  }

 private:
  int32_t m_trace;
};

class HSemiManualDrawTraceState3 : public HIMTMouseEventState {
 public:
  HSemiManualDrawTraceState3(HAdjustIMTStrategy& s, int32_t trace) : HIMTMouseEventState(s), m_trace(trace) {}
  void Activate() override {
    HROIRulerDrawer& d = Drawer();
    const int32_t trace = m_trace;
    d.ShowHelpText(Translate("[Set] Edit boundary"));
    d.ApplyDrawnTrace(trace);
    Owner().EndStrategy();
    d.SetCursorKind(HROIRulerDrawer::kDefaultCursor);
    d.ParkCursor();
    d.RestoreTraceColor(1);
    d.RestoreTraceColor(2);
  }

 private:
  int32_t m_trace;
};

}  // namespace

std::unique_ptr<HAdjustIMTStrategy> CreateIMTStrategy(int32_t kind, HROIRulerDrawerState1& owner,
                                                      HROIRulerDrawer& drawer) {
  if (kind == 1 || kind == 2) {
    auto s = std::make_unique<HAdjustTrace>(owner, drawer);
    s->Add<HTraceState>();
    s->Add<HAdjustTraceState>(kind);
    s->Add<HRefreshTraceState>(kind);
    return s;
  }
  if (kind < 3 || kind > 11) {
    auto s = std::make_unique<HAdjustIMTStrategy>(owner, drawer);
    s->Add<HNullState>();
    return s;
  }
  auto s = RegionStrategy(owner, drawer);
  switch (kind) {
    case 3: s->Add<HAdjustROIPosState>(); break;
    case 4: s->Add<HAdjustROIWidthState>(2); break;
    case 5: s->Add<HAdjustROIWidthState>(4); break;
    case 6: s->Add<HAdjustROIHeightState>(1); break;
    case 7: s->Add<HAdjustROIHeightState>(3); break;
    case 8: s->Add<HAdjustROICornerState>(4, 1); break;
    case 9: s->Add<HAdjustROICornerState>(2, 1); break;
    case 10: s->Add<HAdjustROICornerState>(4, 3); break;
    default: s->Add<HAdjustROICornerState>(2, 3); break;
  }
  s->Add<HRefreshROIState>(kind == 3 ? "[Set] Move ROI." : "[Set] Edit ROI size.");
  return s;
}

std::unique_ptr<HAdjustIMTStrategy> CreateFullManualDrawTrace(HROIRulerDrawerState1& owner, HROIRulerDrawer& drawer) {
  auto s = std::make_unique<HManualDrawTrace>(owner, drawer);
  auto* a = s->Add<HFullManualDrawTraceState0>();
  auto* b = s->Add<HFullManualDrawTraceState1>(1);
  auto* c = s->Add<HFullManualDrawTraceState0>();
  auto* d = s->Add<HManualDrawTraceState1>(2);
  s->Add<HFullManualDrawTraceState3>();
  b->alternative = a;
  c->alternative = b;
  d->alternative = c;
  a->Activate();
  return s;
}

std::unique_ptr<HAdjustIMTStrategy> CreateSemiManualDrawTrace(HROIRulerDrawerState1& owner, HROIRulerDrawer& drawer,
                                                              int32_t trace) {
  auto s = std::make_unique<HManualDrawTrace>(owner, drawer);
  auto* f = s->Add<HSemiManualDrawTraceState0>(trace);
  auto* g = s->Add<HManualDrawTraceState1>(trace);
  s->Add<HSemiManualDrawTraceState3>(trace);
  g->alternative = f;
  f->Activate();
  return s;
}

// ----- what lies under the cursor

HIMTSensorRegistry& HIMTSensorRegistry::GetInstance() {
  static HIMTSensorRegistry registry;
  return registry;
}

int32_t HIMTSensorRegistry::HitTraceAt(const HROIRulerDrawer& drawer, int32_t x, int32_t y) {
  HPoint nearest(0, 0);
  if (drawer.HitTrace(1, HPoint(x, y), nearest)) return 1;
  if (drawer.HitTrace(2, HPoint(x, y), nearest)) return 2;
  return 0;
}

int32_t HIMTSensorRegistry::KindAt(const HROIRulerDrawer& drawer, int32_t x, int32_t y) {
  const int32_t trace = HitTraceAt(drawer, x, y);
  if (trace != 0) return trace;
  const HIMTRoi& r = drawer.Roi();
  auto in = [&](int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    return x >= std::min(ax, bx) && x <= std::max(ax, bx) && y >= std::min(ay, by) && y <= std::max(ay, by);
  };
  const int32_t w = r.Width(), h = r.Height();
  struct Area {
    int32_t kind, ax, ay, bx, by;
  };
  const Area areas[] = {
      {4, r.x2 - 3, r.y1 + 5, r.x2 + 3, r.y2 - 5},           {5, r.x1 - 3, r.y1 + 5, r.x1 + 3, r.y2 - 5},
      {6, r.x1 + 5, r.y1 - 3, r.x2 - 5, r.y1 + 3},           {7, r.x1 + 5, r.y2 - 3, r.x2 - 5, r.y2 + 3},
      {8, r.x1 - 4, r.y1 - 4, r.x1 + 4, r.y1 + 4},           {9, r.x2 - 4, r.y1 - 4, r.x2 + 4, r.y1 + 4},
      {10, r.x1 - 4, r.y2 - 4, r.x1 + 4, r.y2 + 4},          {11, r.x2 - 4, r.y2 - 4, r.x2 + 4, r.y2 + 4},
      {3, r.x1 + w / 4, r.y1 + h / 4, r.x2 - w / 4, r.y2 - h / 4},
  };
  for (const Area& a : areas)
    if (in(a.ax, a.ay, a.bx, a.by)) return a.kind;
  return 0;
}

int32_t HIMTSensorRegistry::Sense(HROIRulerDrawer& drawer, int32_t x, int32_t y) {
  m_current = KindAt(drawer, x, y);
  if (m_current != m_last) {
    if (m_last == 1 || m_last == 2) drawer.RestoreTraceColor(m_last);
    static constexpr int32_t kCursors[12] = {HROIRulerDrawer::kDefaultCursor, 4, 4, 3, 122, 122, 123, 123, 124, 125, 125, 124};
    drawer.SetCursorKind(kCursors[m_current]);
    if (m_current == 0) {
      drawer.ShowHelpText(Translate(kImtEndPrompt));
    } else if (m_current <= 2) {
      drawer.ShowHelpText(Translate("[Set] Edit boundary"));
      drawer.HighlightTrace(m_current);
    } else {
      drawer.ShowHelpText(Translate(m_current == 3 ? "[Set] Move ROI." : "[Set] Edit ROI size."));
    }
  }
  m_last = m_current;
  return m_current;
}

// ----- the drawer's states

namespace {

class HROIRulerDrawerState0 : public HROIRulerDrawerState {
 public:
  HROIRulerDrawerState0() { SetHelpText(Translate("[TrackBall] Move ROI; [Set] Start measurement.")); }
  void Enter(HShapeDrawer& d) override {
    HROIRulerDrawerState::Enter(d);
    ImtRoiOf(d).RedrawROI();
  }
  void EnterWithUpdate(HShapeDrawer& d) override {
    HROIRulerDrawerState::EnterWithUpdate(d);
    ImtRoiOf(d).RedrawROI();
  }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override { ImtRoiOf(d).CentreROIAt(x, y); }
  void OnSet(HShapeDrawer& d, int32_t, int32_t) override {
    HROIRulerDrawer& r = ImtRoiOf(d);
    r.RunDetection(true);
    r.RebuildTraceShapes();
    r.NotifyShapeChanged();
    r.GoToState(Next());
  }
};

}  // namespace

HROIRulerDrawerState1::HROIRulerDrawerState1() { SetHelpText(Translate("[Set] Move ROI.")); }

void HROIRulerDrawerState1::Enter(HShapeDrawer& d) {
  HROIRulerDrawerState::Enter(d);
  // Off the region, where [Set] ends the measurement.
  ImtRoiOf(d).ParkCursor();
}

void HROIRulerDrawerState1::EnterWithUpdate(HShapeDrawer& d) {
  d.ClearTextPattern(-1);
  HROIRulerDrawerState::EnterWithUpdate(d);
}

void HROIRulerDrawerState1::Replace(std::unique_ptr<HAdjustIMTStrategy> strategy) {
  if (m_strategy) m_ended.push_back(std::move(m_strategy));
  m_strategy = std::move(strategy);
}

void HROIRulerDrawerState1::EndStrategy() {
  if (m_strategy) m_ended.push_back(std::move(m_strategy));
}

void HROIRulerDrawerState1::OnSet(HShapeDrawer& d, int32_t x, int32_t y) {
  HROIRulerDrawer& r = ImtRoiOf(d);
  r.SetNudgeCursor(false);
  if (!m_strategy) {
    const int32_t kind = HIMTSensorRegistry::GetInstance().Sense(r, x, y);
    if (kind == 0) {
      m_ended.clear();
      r.DrawLabel(0);
      r.GoToState(Next());
      return;
    }
    m_strategy = HIMTSensorRegistry::GetInstance().CreateStrategy(*this, r);
    m_strategy->Begin();
  }
  m_strategy->OnSet(true);
  m_ended.clear();
}

void HROIRulerDrawerState1::OnMove(HShapeDrawer& d, int32_t x, int32_t y) {
  if (m_strategy)
    m_strategy->OnMove(x, y);
  else
    HIMTSensorRegistry::GetInstance().Sense(ImtRoiOf(d), x, y);
  m_ended.clear();
}

void HROIRulerDrawerState1::OnBack(HShapeDrawer& d, int32_t, int32_t) {
  HROIRulerDrawer& r = ImtRoiOf(d);
  const HPoint at = r.Ruler().GetCursor();
  if (m_strategy) {
    const int32_t c = m_strategy->OnBack();
    if (c > 0) StartSemiManualDraw(r, c);
  } else {
    const int32_t c = HIMTSensorRegistry::HitTraceAt(r, at.x, at.y);
    if (c <= 0) {
      r.ClearTrace(1);
      r.ClearTrace(2);
      Replace(CreateFullManualDrawTrace(*this, r));
      m_strategy->Begin();
    } else {
      StartSemiManualDraw(r, c);
    }
  }
  m_ended.clear();
}

void HROIRulerDrawerState1::StartSemiManualDraw(HROIRulerDrawer& d, int32_t trace) {
  d.ClearTrace(trace);
  Replace(CreateSemiManualDrawTrace(*this, d, trace));
  m_strategy->Begin();
}

void HROIRulerDrawerState1::OnKnob(HShapeDrawer&, int32_t delta) {
  if (m_strategy) m_strategy->OnKnob(delta);
  m_ended.clear();
}

void HROIRulerDrawerState1::OnDrawerSet(HROIRulerDrawer& d, int32_t, int32_t) {
  if (m_strategy && !m_strategy->IsTraceAdjust()) return;
  EndStrategy();
  d.DrawLabel(0);
  d.GoToState(Next());
}

void HROIRulerDrawerState1::StartFullManualDraw(HROIRulerDrawer& d, int32_t index) {
  d.ClearTrace(index);
  Replace(CreateFullManualDrawTrace(*this, d));
  m_strategy->Begin();
}

void HROIRulerDrawerState1::EndManualDraw(HROIRulerDrawer& d) {
  EndStrategy();
  d.SetCursorKind(3);
  d.GoBackToState(Previous());
  d.CentreCursor();
}

// ----- the drawer

HROIRulerDrawer::HROIRulerDrawer(HRuler* ruler, HBitPtnGroup* marks, int32_t roiWidth, int32_t roiHeight,
                                 float pixelSize, const HRect& imageRegion, int32_t wall, HPoint cursor)
    : HShapeDrawer(ruler, marks),
      m_ruler(ruler),
      m_data(wall),
      m_outline{HErose(1024, 100), HErose(1024, 100)},
      m_pixelSize(pixelSize),
      m_moveRegion(imageRegion),
      m_wall(wall) {
  Build();
  m_roi.x1 = cursor.x - roiWidth / 2;
  m_roi.y1 = cursor.y - roiHeight / 2;
  m_roi.x2 = m_roi.x1 + roiWidth - 1;
  m_roi.y2 = m_roi.y1 + roiHeight - 1;
  // Each measurement starts with nothing under the cursor reported yet.
  HIMTSensorRegistry::GetInstance().Clear();
}

HROIRulerDrawer::~HROIRulerDrawer() { HIMTSensorRegistry::GetInstance().Clear(); }

void HROIRulerDrawer::CreatePatterns() {
  AllocShapePatterns(4);
  AllocCursorPatterns(1);
  AllocTextPatterns(1);
}

void HROIRulerDrawer::CreateStates() {
  AddState(new HROIRulerDrawerState0);
  AddState(new HROIRulerDrawerState1);
  AddState(new HROIRulerDrawerState);
}

void HROIRulerDrawer::DrawLabel(int32_t index) {
  if (!Handler().GetLabel().empty())
    DrawLabelAt(index, m_roi.x1, m_roi.y1);
  else
    DrawCursorMark(index, m_roi.x1 - 10, m_roi.y1, false);
}

void HROIRulerDrawer::OnSet(int32_t x, int32_t y) {
  if (auto* state = dynamic_cast<HROIRulerDrawerState*>(CurrentState())) state->OnDrawerSet(*this, x, y);
}

HLine HROIRulerDrawer::GetEdge(int32_t index) const {
  switch (index) {
    case 2: return HLine(m_roi.x2, m_roi.y1, m_roi.x2, m_roi.y2);
    case 3: return HLine(m_roi.x1, m_roi.y2, m_roi.x2, m_roi.y2);
    case 4: return HLine(m_roi.x1, m_roi.y1, m_roi.x1, m_roi.y2);
    default: return HLine(m_roi.x1, m_roi.y1, m_roi.x2, m_roi.y1);
  }
}

HPoint HROIRulerDrawer::GetMarkerPoint() const {
  return m_wall == 1 ? HPoint(m_roi.x1, m_roi.y2 - (kImtMarkerSize - 1)) : HPoint(m_roi.x1, m_roi.y1);
}

bool HROIRulerDrawer::ResizeROIHeight(int32_t edge, int32_t delta) {
  return ResizeROI(edge == 3 ? m_roi.y2 : m_roi.y1, delta, true, 1, 10);
}

bool HROIRulerDrawer::ResizeROIWidth(int32_t edge, int32_t delta) {
  return ResizeROI(edge == 4 ? m_roi.x1 : m_roi.x2, delta, false, 2, 20);
}

bool HROIRulerDrawer::ResizeROI(int32_t& side, int32_t delta, bool height, int32_t minMm, int32_t maxMm) {
  const HIMTRoi kept = m_roi;
  side += delta;
  const int32_t pixels = height ? m_roi.Height() : m_roi.Width();
  const int32_t mm = ImtWholeMm(pixels, m_pixelSize);
  if (static_cast<int16_t>(pixels) < 1 || mm < minMm || mm > maxMm) {
    m_roi = kept;
    return false;
  }
  return true;
}

void HROIRulerDrawer::CentreROIAt(int32_t x, int32_t y) {
  const int32_t w = m_roi.Width(), h = m_roi.Height();
  m_roi.x1 = x - w / 2;
  m_roi.y1 = y - h / 2;
  m_roi.x2 = m_roi.x1 + w - 1;
  m_roi.y2 = m_roi.y1 + h - 1;
  RedrawROI();
}

bool HROIRulerDrawer::MoveROITo(int32_t x, int32_t y) {
  const int32_t w = m_roi.Width(), h = m_roi.Height();
  const HRect& r = m_moveRegion;
  if (x < r.left || y < r.top || x + w > r.right || y + h > r.bottom) {
    MoveCursorTo(m_roi.x1 + w / 2, m_roi.y1 + h / 2);
    return false;
  }
  m_roi = HIMTRoi{x, y, x + w - 1, y + h - 1};
  return true;
}

void HROIRulerDrawer::RedrawROI() {
  ClearShapePattern(kRoiPattern);
  ClearShapePattern(kMarkerPattern);
  HRectangle box(m_roi.x1, m_roi.y1, m_roi.x2, m_roi.y2);
  DrawShape(box, kRoiPattern, false);
  const HPoint m = GetMarkerPoint();
  HRectangle marker(m.x, m.y, m.x + kImtMarkerSize - 1, m.y + kImtMarkerSize - 1);
  DrawShape(marker, kMarkerPattern, false);
  NotifyShapeChanged();
}

void HROIRulerDrawer::ParkCursor() {
  const int32_t mid = m_roi.y1 + (m_roi.y2 - m_roi.y1) / 2;
  m_ruler->MoveTo(m_roi.x2 + 8, m_wall == 1 ? mid + 8 : mid - 8);
  m_cursorKind = kDefaultCursor;
  ShowHelpText(Translate(kImtEndPrompt));
}

void HROIRulerDrawer::CentreCursor() { m_ruler->MoveTo(m_roi.x1 + m_roi.Width() / 2, m_roi.y1 + m_roi.Height() / 2); }

void HROIRulerDrawer::RunDetection(bool full) {
  m_data.Allocate(m_roi);
  m_data.Detect(m_roi, m_pixelSize, full);
  NotifyShapeChanged();
}

void HROIRulerDrawer::ResetResults() {
  m_data.ResetResults();
  NotifyShapeChanged();
}

void HROIRulerDrawer::ApplyDrawnTrace(int32_t index) {
  if (!GetTraceShape(index)) return;
  m_data.SetFromOutline(*GetTraceShape(index), index);
  m_data.Interpolate();
  NotifyShapeChanged();
}

void HROIRulerDrawer::ApplyDrawnTraces() {
  m_data.SetFromOutline(m_outline[0], 1);
  m_data.SetFromOutline(m_outline[1], 2);
  m_data.Interpolate();
  NotifyShapeChanged();
}

void HROIRulerDrawer::RebuildTraceShapes() {
  RebuildTraceShape(1);
  RebuildTraceShape(2);
}

void HROIRulerDrawer::RebuildTraceShape(int32_t index) {
  HErose* outline = GetTraceShape(index);
  if (!outline) return;
  outline->Clear();
  std::vector<HPoint>& pixels = TracePixels(index);
  pixels.clear();
  std::set<std::pair<int32_t, int32_t>> seen;
  const HIMTTracePoint* points = m_data.GetPoints(index);
  for (int32_t i = 0; points && i < m_data.GetPointCount(index); ++i) {
    const int32_t y = std::clamp<int32_t>(points[i].y, m_roi.y1, m_roi.y2);
    if (!seen.insert({points[i].x, y}).second) continue;
    outline->AddPoint(nullptr, points[i].x, static_cast<int16_t>(y), false);
    pixels.emplace_back(points[i].x, y);
  }
  ShowTracePixels(index);
}

void HROIRulerDrawer::RedrawTrace(int32_t index) {
  ClearTracePattern(index);
  RebuildTraceShape(index);
}

void HROIRulerDrawer::ShowTracePixels(int32_t index) {
  PutPoints(0, index == 2 ? kTracePattern2 : kTracePattern1, TracePixels(index));
}

void HROIRulerDrawer::ClearTracePattern(int32_t index) {
  if (index == 1 || index == 2)
    ClearShapePattern(index == 1 ? kTracePattern1 : kTracePattern2);
  else
    ClearShapePattern(index);
}

void HROIRulerDrawer::ClearTrace(int32_t index) {
  if (HErose* outline = GetTraceShape(index)) outline->Clear();
  if (index == 1 || index == 2) TracePixels(index).clear();
  ClearTracePattern(index);
  m_data.SetPointCount(index, 0);
}

HErose* HROIRulerDrawer::GetTraceShape(int32_t index) {
  return index == 1 ? &m_outline[0] : index == 2 ? &m_outline[1] : nullptr;
}

void HROIRulerDrawer::ReplaceTracePoint(int32_t index, HPoint from, HPoint to) { m_data.ReplacePoint(index, from, to); }

std::unique_ptr<HShapePersistObject> HROIRulerDrawer::CreatePersistShape() const {
  auto record = std::make_unique<HPersistIMT>();
  const HPoint m = GetMarkerPoint();
  record->corners.points = {HPoint(m_roi.x1, m_roi.y1), HPoint(m_roi.x2, m_roi.y2), m,
                            HPoint(m.x + kImtMarkerSize - 1, m.y + kImtMarkerSize - 1)};
  record->outline1.points.assign(m_outline[0].Points(), m_outline[0].Points() + m_outline[0].Count());
  record->outline2.points.assign(m_outline[1].Points(), m_outline[1].Points() + m_outline[1].Count());
  return record;
}

void HROIRulerDrawer::RestoreShape(const HShapePersistObject& shape) {
  const auto* record = dynamic_cast<const HPersistIMT*>(&shape);
  if (!record) return;
  const HPoint a = record->corners.points[0], b = record->corners.points[1];
  m_roi = HIMTRoi{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  HRectangle box(m_roi.x1, m_roi.y1, m_roi.x2, m_roi.y2);
  DrawShape(box, kRoiPattern, false);
  const HPoint m = record->corners.points[2], n = record->corners.points[3];
  HRectangle marker(m.x, m.y, n.x, n.y);
  DrawShape(marker, kMarkerPattern, false);
  const HPersistErose* outlines[2] = {&record->outline1, &record->outline2};
  for (int32_t t = 0; t < 2; ++t) {
    m_outline[t].Clear();
    for (HPoint p : outlines[t]->points) m_outline[t].AddPoint(nullptr, p.x, p.y, false);
    m_pixels[t] = outlines[t]->points;
    ShowTracePixels(t + 1);
  }
  ExitAllStates();
  DrawLabel(0);
}

bool HPersistIMT::WriteTo(HElement* parent, int32_t tag) const {
  HGroupElement* group = AddPersistGroup(parent, tag);
  if (!group) return false;
  bool ok = corners.WriteTo(group, 0);
  ok = outline1.WriteTo(group, 1) && ok;
  return outline2.WriteTo(group, 2) && ok;
}

bool HPersistIMT::ReadFrom(HElement* parent, int32_t tag) {
  HGroupElement* group = FindIntTagGroup(parent, tag);
  if (!group) return true;
  // Into a copy: the shape is restored whole or not at all.
  HPersistIMT read;
  if (!FindIntTagGroup(group, 0) || !read.corners.ReadFrom(group, 0) || !read.outline1.ReadFrom(group, 1) ||
      !read.outline2.ReadFrom(group, 2))
    return false;
  *this = std::move(read);
  return true;
}

// ----- the ruler

HIMTRuler::HIMTRuler(HObject* parent, HRulerView* view, const HRulerStartInfo& request, float roiWidthMm)
    : HSingleShapeDrawerRuler(parent, view, request) {
  const int32_t wall = request.wall == 1 ? 1 : 0;
  const float p = GetMmPerPixel();
  const float w = roiWidthMm > 0 ? roiWidthMm : kDefaultRoiWidthMm;
  const auto widthPx = static_cast<uint16_t>(p > 0 ? static_cast<int32_t>(w / p) : static_cast<int32_t>(w));
  const auto heightPx = static_cast<uint16_t>(p > 0 ? static_cast<int32_t>(kRoiHeightMm / p) : 4);
  m_drawer = new HROIRulerDrawer(this, Marks(), widthPx, heightPx, p, GetRegion(), wall, GetCursor());
  m_widthRemainder = w - static_cast<float>(static_cast<int16_t>(widthPx)) * p;
  SetNudgeDefault(false);
  Install(m_drawer);
}

bool HIMTRuler::AcceptsSet() {
  if (View() && !View()->IsImageFrozen()) {
    ShowWarningBox(Translate(kFreezeWarning));
    return false;
  }
  return !m_drawer || IsROIOnImage(m_drawer->Roi());
}

bool HIMTRuler::IsROIOnImage(const HIMTRoi& roi) {
  if (!IsInsideImage(roi.x1, roi.y1) || !IsInsideImage(roi.x2, roi.y2)) return false;
  const HPoint corners[4] = {HPoint(roi.x1, roi.y1), HPoint(roi.x2, roi.y1), HPoint(roi.x1, roi.y2),
                             HPoint(roi.x2, roi.y2)};
  for (HPoint c : corners) {
    HPoint p = c;
    if (QueryPointOnImage(&p) == 0) return false;
  }
  return true;
}

void HIMTRuler::FillResults(std::vector<HRulerValue>& set) {
  if (!m_drawer) return;
  const HIMTTraceData& data = m_drawer->TraceData();
  const float p = GetMmPerPixel();
  // No value stays no value, never scaled.
  const float max = data.GetMax();
  const float s = max > -1e15f && max < 1e15f ? p : 1.0f;
  float length = data.GetMeasureLength() * s;
  if (length != 0) length += m_widthRemainder;
  set.push_back({kImtMaxMeaning, kImtMillimetreUnit, data.GetMax() * s});
  set.push_back({kImtMinMeaning, kImtMillimetreUnit, data.GetMin() * s});
  set.push_back({kImtMeanMeaning, kImtMillimetreUnit, data.GetMean() * s});
  set.push_back({kImtLengthMeaning, kImtMillimetreUnit, length});
  set.push_back({kImtStdMeaning, kImtMillimetreUnit, data.GetStd() * s});
  set.push_back(
      {kImtRoiLengthMeaning, kImtMillimetreUnit, static_cast<float>(m_drawer->Roi().Width()) * p + m_widthRemainder});
  set.push_back({kImtQualityMeaning, kImtNoUnit, data.GetQualityIndex()});
}
