/*
 * Measures the distance between two border traces inside a rectangular region that the user places
 * on the image. HIMTRuler builds a HROIRulerDrawer, whose states first let the region follow the
 * cursor, then run the border search and let the result be edited. In the editing state a sensor
 * registry tells what lies under the cursor, and the matching strategy runs a short chain of mouse
 * states over the following [Set] presses. The points, counts and results live in HIMTTraceData,
 * while the drawer keeps outlines and pixels rebuilt from them, so data has to be updated before
 * shapes. FillResults finally turns the pixel results into millimetres.
 */
#include "zivudid/component/measure/calipers/HIMTROIRuler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <utility>

#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HCursor.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace {

constexpr int32_t kImtMaxMeaning = 0, kImtMinMeaning = 1, kImtMeanMeaning = 2, kImtLengthMeaning = 3, kImtStdMeaning = 75,
                  kImtRoiLengthMeaning = 15, kImtQualityMeaning = 76;
constexpr int32_t kImtMillimetreUnit = 3002, kImtNoUnit = 13000;
// Side of the marker square in pixels with both borders counted, so the far corner lies at plus 9.
constexpr int32_t kImtMarkerSize = 10;
constexpr const char* kImtEndPrompt = "[Set] End measurement.";
constexpr const char* kImtConfirmPrompt = "[Set] Confirm.";
constexpr const char* kImtStartTracePrompt = "[Set] Start trace.";
constexpr const char* kImtManualColourKey = "IMT_RULER_MANUAL_ACTIVE_COLOR";
constexpr const char* kImtFinishedColourKey = "IMT_RULER_FINISHED_COLOR";
constexpr uint32_t kImtManualColour = 0xffff00, kImtFinishedColour = 0x00ff00, kImtCursorColour = 0xffffff;

uint32_t ImtColour(const char* key, uint32_t fallback) { return HRuler::LayoutColour(key, fallback); }

// Whole millimetres of a pixel count, as the limits count them.
int32_t ImtWholeMm(int32_t pixels, float pixelSize) {
  // The count is narrowed to 16 bits first and the product is cut, not rounded: 35 pixels of 0.06
  // mm are 2.1 mm and count as 2. A limit of 20 therefore still accepts 20.9 mm.
  return static_cast<int32_t>(static_cast<float>(static_cast<int16_t>(pixels)) * pixelSize);
}

// Unchecked cast. It rests on these states being added by HROIRulerDrawer::CreateStates, so that
// the drawer handed to them is of this class.
HROIRulerDrawer& ImtRoiOf(HShapeDrawer& d) { return static_cast<HROIRulerDrawer&>(d); }

}  // namespace

// ----- the record's owner

HIMTTraceData::~HIMTTraceData() {
  // The record holds raw pointers into m_points, so it goes first. After that the search is
  // closed, but just when Detect really opened one.
  m_record.reset();
  if (m_searching)
    if (HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get()) image->EndBorderDetection();
}

// Traces are numbered 1 and 2 by the callers but stored at 0 and 1. Any other number gives null,
// which the methods below take as a request to do nothing.
std::vector<HIMTTracePoint>* HIMTTraceData::Trace(int32_t index) {
  return index == 1 ? &m_points[0] : index == 2 ? &m_points[1] : nullptr;
}
const std::vector<HIMTTracePoint>* HIMTTraceData::Trace(int32_t index) const {
  return index == 1 ? &m_points[0] : index == 2 ? &m_points[1] : nullptr;
}

// Points the record at the present vector buffers. It has to run after whatever may reallocate
// them, or the image code would read freed memory. The counts are cut to the buffer sizes but not
// raised, because SetPointCount may have shortened a trace on purpose.
void HIMTTraceData::Attach() {
  if (!m_record) return;
  m_record->trace1 = m_points[0].empty() ? nullptr : m_points[0].data();
  m_record->trace2 = m_points[1].empty() ? nullptr : m_points[1].data();
  m_record->count1 = std::min<int32_t>(m_record->count1, static_cast<int32_t>(m_points[0].size()));
  m_record->count2 = std::min<int32_t>(m_record->count2, static_cast<int32_t>(m_points[1].size()));
}

// Starts a new record with one point per column: trace 1 along the top edge, trace 2 along the
// bottom edge. A region from x1 = 100 with a width of 50 gets points at x 100 to 149 in both.
// Earlier points and results are gone afterwards.
void HIMTTraceData::Allocate(const HIMTRoi& roi) {
  m_record = std::make_unique<HIMTBorderRecord>();
  m_record->width = roi.Width();
  m_record->height = roi.Height();
  m_record->wall = m_wall;
  // A negative width would turn into a huge size once unsigned, so it becomes an empty trace
  // instead.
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

// A full run searches the borders in the image and then computes the results; otherwise just the
// results are computed from the points at hand. Without an image interface the points stay where
// Allocate or an edit put them.
void HIMTTraceData::Detect(const HIMTRoi& roi, float pixelSize, bool full) {
  HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
  if (full) {
    // The search is opened once and stays open over later runs; the destructor closes it.
    if (image && !m_searching) {
      image->BeginBorderDetection();
      m_searching = true;
    }
    if (!m_record) Allocate(roi);
    // The pixel size travels into the search through the slot of the mean, so it must be written
    // before the call and does not count as a result yet.
    m_record->results[IMT_MEAN] = pixelSize;
    if (image) image->DetectIMTBorders(*m_record);
  }
  Interpolate();
}

// Recomputes the results from the current points, through the image interface if there is one and
// by ComputeIMTResults if not. Attach comes first because an edit may have moved the buffers.
void HIMTTraceData::Interpolate() {
  if (!m_record) return;
  Attach();
  if (HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get())
    image->InterpolateIMTBorders(*m_record);
  else
    ComputeIMTResults(*m_record);
}

// Wipes the figures and leaves points and counts alone. FillResults recognises values of this kind
// by their size and passes them on unscaled.
void HIMTTraceData::ResetResults() {
  if (m_record) std::fill(std::begin(m_record->results), std::end(m_record->results), kIMTNoValue);
}

// This count, not the size of the vector, says how many points are valid. A cleared trace keeps
// its buffer but counts 0.
int32_t HIMTTraceData::GetPointCount(int32_t index) const {
  if (!m_record || !Trace(index)) return 0;
  return index == 1 ? m_record->count1 : m_record->count2;
}

// Null for an unknown trace or an empty buffer. The pointer alone says nothing about the length,
// so loops must be bounded by GetPointCount.
const HIMTTracePoint* HIMTTraceData::GetPoints(int32_t index) const {
  const std::vector<HIMTTracePoint>* t = Trace(index);
  return t && !t->empty() ? t->data() : nullptr;
}

// Gives the trace n fresh points and drops the old ones. The assignment may move the buffer, hence
// the Attach at the end.
void HIMTTraceData::AllocPoints(int32_t index, int32_t n) {
  std::vector<HIMTTracePoint>* t = Trace(index);
  if (!t || !m_record || n < 0) return;
  t->assign(static_cast<size_t>(n), HIMTTracePoint{});
  (index == 1 ? m_record->count1 : m_record->count2) = n;
  Attach();
}

// Changes how many points count without touching the buffer. The number is held between 0 and the
// buffer size, so 0 empties a trace and a large number cannot reach past its end.
void HIMTTraceData::SetPointCount(int32_t index, int32_t n) {
  const std::vector<HIMTTracePoint>* t = Trace(index);
  if (!t || !m_record) return;
  (index == 1 ? m_record->count1 : m_record->count2) = std::clamp<int32_t>(n, 0, static_cast<int32_t>(t->size()));
}

// Compares columns and ignores the height, which suits a drag that moves a point up or down.
// Points with flag 0 are skipped, the first of two equally near points wins, and nearest keeps its
// old value when nothing lies within 2000 columns.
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

// Takes the point nearest in x, and among equals the one nearest in y, then demands less than 5
// columns and less than 3 rows. The column decides first: at (100, 50) a point (100, 54) beats
// (102, 51), and being 4 rows off it makes the test fail. nearest may be written on a miss too.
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

// Moves the first counted point that matches oldPoint in both coordinates and recomputes the
// results. When no point matches, or the match has flag 0, nothing changes and the answer is
// false.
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
    // Set after the flag of the trace's first point, so when the moved point is that first one it
    // ends with 3 and not 1.
    q.flag = 3;
    Interpolate();
    return true;
  }
  return false;
}

// Turns a drawn outline into one point per column, by straight lines between its points. From (10,
// 20) to (14, 28) it makes (10, 20), (11, 22), (12, 24), (13, 26) and (14, 28). With fewer than
// two outline points the trace stays as it was.
void HIMTTraceData::SetFromOutline(const HErose& outline, int32_t index) {
  if (outline.Count() < 2 || !Trace(index) || !m_record) return;
  const HPoint* pts = outline.Points();
  const HPoint first = pts[0], last = pts[outline.Count() - 1];
  const int32_t n = std::abs(last.x - first.x) + 1;
  AllocPoints(index, n);
  std::vector<HIMTTracePoint>& t = *Trace(index);
  // An outline drawn from right to left is read backwards, so the stored columns rise whichever
  // way the hand went.
  const bool forward = first.x <= last.x;
  auto at = [&](int32_t k) { return forward ? pts[k] : pts[outline.Count() - 1 - k]; };
  int32_t written = 0;
  auto put = [&](int32_t x, int32_t y) {
    // The buffer has room for the columns between both ends. An outline that doubles back would
    // give more: x 10, 14, 12, 16 yields 9 points for 7 places, and the last two are dropped.
    if (written >= n) return;
    t[static_cast<size_t>(written++)] = HIMTTracePoint{static_cast<int16_t>(x), static_cast<int16_t>(y), 2, 0};
  };
  put(at(0).x, at(0).y);
  for (int32_t k = 0; k + 1 < outline.Count(); ++k) {
    const HPoint p = at(k), q = at(k + 1);
    const int32_t dx = q.x - p.x;
    // A vertical or backward piece has dx of 0 or less and adds nothing, which also keeps the
    // divisions below away from zero.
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

// The new state becomes current before it is told so, because its Activate may already end the
// strategy. Going forward calls Activate and going back calls Reactivate, which lets a state react
// differently to the way it was reached.
void HIMTMouseEventState::GoTo(HIMTMouseEventState* state, bool forward) {
  m_strategy.SetCurrent(state);
  if (!state) return;
  if (forward)
    state->Activate();
  else
    state->Reactivate();
}

// Leaves for the next state and takes both traces off the screen. The points in HIMTTraceData
// stay, so this affects the drawing alone. The last state of a chain has no next and ignores the
// press.
void HIMTMouseEventState::OnSet() {
  if (!next) return;
  Drawer().ClearTracePattern(1);
  Drawer().ClearTracePattern(2);
  GoTo(next, true);
}

// The old figures no longer fit once the region or a trace is being changed, so they are wiped at
// the start. HAdjustTrace overrides this.
void HAdjustIMTStrategy::Begin() { m_drawer.ResetResults(); }

// The region is drawn again after the state has moved it. Strategies that leave the region alone
// override this and pass the move on without a redraw.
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
  // The point nearest in x takes the cursor's row and keeps its own column: with the cursor at
  // (120, 64) and a point at (121, 60), the point goes to (121, 64). The shape is rebuilt after
  // the data has changed, since RedrawTrace reads the points back from there.
  void OnMove(int32_t x, int32_t y) override {
    HROIRulerDrawer& d = Drawer();
    if (!d.Roi().Contains(x, y)) return;
    HPoint n(0, 0);
    d.FindNearestTracePoint(m_trace, HPoint(x, y), n);
    d.ReplaceTracePoint(m_trace, n, HPoint(n.x, y));
    d.RedrawTrace(m_trace);
    d.NotifyShapeChanged();
  }
  // Gives up the drag and erases the trace. The number returned is above zero, which
  // HROIRulerDrawerState1::OnBack takes as the order to have this trace drawn by hand.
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
  // No search is needed here: each step of the drag has already recomputed the results through
  // ReplacePoint.
  void Activate() override {
    HROIRulerDrawer& d = Drawer();
    // The strategy that owns this state is moved aside, not deleted, so the call can return here.
    // The drawer was fetched beforehand, so parking the cursor needs nothing more from the
    // strategy.
    Owner().EndStrategy();
    d.ParkCursor();
  }
};

// A full search at the region as it now stands.
class HRefreshROIState : public HIMTMouseEventState {
 public:
  using HIMTMouseEventState::HIMTMouseEventState;
  // The order matters: the search fills new points for the changed region, the shapes are then
  // rebuilt from them, and the strategy ends last.
  void Activate() override {
    HROIRulerDrawer& d = Drawer();
    d.RunDetection(true);
    d.RebuildTraceShapes();
    Owner().EndStrategy();
    d.ParkCursor();
  }
};

class HAdjustROIPosRefreshState : public HRefreshROIState {
 public:
  using HRefreshROIState::HRefreshROIState;
  void Activate() override {
    Drawer().ShowHelpText(Translate("[Set] Move ROI."));
    HRefreshROIState::Activate();
  }
};

class HAdjustROISizeRefreshState : public HRefreshROIState {
 public:
  using HRefreshROIState::HRefreshROIState;
  void Activate() override {
    Drawer().ShowHelpText(Translate("[Set] Edit ROI size."));
    HRefreshROIState::Activate();
  }
};

class HAdjustROIPosState : public HIMTMouseEventState {
 public:
  using HIMTMouseEventState::HIMTMouseEventState;
  void Activate() override { Drawer().ShowHelpText(Translate(kImtConfirmPrompt)); }
  // Keeps the region centred on the cursor by working out its top-left corner: a width of 51 at x
  // = 200 starts at 175. MoveROITo refuses places outside the image region.
  void OnMove(int32_t x, int32_t y) override {
    HROIRulerDrawer& d = Drawer();
    d.MoveROITo(x - d.Roi().Width() / 2, y - d.Roi().Height() / 2);
  }
};

class HAdjustROISizeState : public HIMTMouseEventState {
 public:
  using HIMTMouseEventState::HIMTMouseEventState;
  void Activate() override { Drawer().ShowHelpText(Translate(kImtConfirmPrompt)); }
};

class HAdjustROIHeightState : public HAdjustROISizeState {
 public:
  HAdjustROIHeightState(HAdjustIMTStrategy& s, int32_t edge) : HAdjustROISizeState(s), m_edge(edge) {}
  // The delta is measured from where the edge stands now, so the edge lands under the cursor. With
  // the bottom edge at 180 and the cursor at 186 it is 6. After a refused step the edge has not
  // moved, and the next delta again covers the whole distance.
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

 protected:
  // The corner follows (x, y) from p, the horizontal edge's end it stands on.
  void MoveCorner(HPoint p, int32_t x, int32_t y) {
    // Both deltas come from p, which was read before the first resize and is a copy. Width and
    // height are accepted or refused on their own, so a corner at its width limit can still move
    // up and down.
    Drawer().ResizeROIWidth(m_vertical, x - p.x);
    Drawer().ResizeROIHeight(m_horizontal, y - p.y);
  }
  HLine Edge() const { return Drawer().GetEdge(m_horizontal); }

 private:
  int32_t m_vertical, m_horizontal;
};

// Left corners: the column is edge 4, and the corner is the start of the top or bottom edge,
// because those edges run from left to right.
class HAdjustROILeftSizeState : public HAdjustROICornerState {
 public:
  HAdjustROILeftSizeState(HAdjustIMTStrategy& s, int32_t horizontal) : HAdjustROICornerState(s, 4, horizontal) {}
  void OnMove(int32_t x, int32_t y) override { MoveCorner(Edge().Start(), x, y); }
};

// Right corners: the column is edge 2 and the corner is the end of the horizontal edge.
class HAdjustROIRightSizeState : public HAdjustROICornerState {
 public:
  HAdjustROIRightSizeState(HAdjustIMTStrategy& s, int32_t horizontal) : HAdjustROICornerState(s, 2, horizontal) {}
  void OnMove(int32_t x, int32_t y) override { MoveCorner(Edge().End(), x, y); }
};

class HAdjustNull : public HAdjustIMTStrategy {
 public:
  HAdjustNull(HROIRulerDrawerState1& owner, HROIRulerDrawer& drawer) : HAdjustIMTStrategy(owner, drawer) {
    Add<HNullState>();
  }
};

// A trace drag keeps the results as they follow the drag.
class HAdjustTrace : public HAdjustIMTStrategy {
 public:
  // The [Set] that creates this strategy is also passed on to it, so the first state is left at
  // once and the drag begins. The next [Set] leads to the closing state.
  HAdjustTrace(HROIRulerDrawerState1& owner, HROIRulerDrawer& drawer, int32_t trace)
      : HAdjustIMTStrategy(owner, drawer) {
    Add<HTraceState>();
    Add<HAdjustTraceState>(trace);
    Add<HRefreshTraceState>(trace);
  }
  void Begin() override {}
  void OnMove(int32_t x, int32_t y) override {
    if (Current()) Current()->OnMove(x, y);
  }
  // Lets OnDrawerSet end the whole measurement in the middle of a trace drag, since the results
  // are up to date at that point.
  bool IsTraceAdjust() const override { return true; }
};

class HAdjustTopTrace : public HAdjustTrace {
 public:
  HAdjustTopTrace(HROIRulerDrawerState1& owner, HROIRulerDrawer& drawer) : HAdjustTrace(owner, drawer, 1) {}
};

class HAdjustBottomTrace : public HAdjustTrace {
 public:
  HAdjustBottomTrace(HROIRulerDrawerState1& owner, HROIRulerDrawer& drawer) : HAdjustTrace(owner, drawer, 2) {}
};

// A region change: a first state that takes the traces off the screen, the
// change itself, then the search again.
template <class Change, class Refresh, int32_t... kArgs>
class HAdjustRegion : public HAdjustIMTStrategy {
 public:
  // The [Set] that picks the target also runs through the first state, which hides the traces.
  // Moves then go to the change state, and the second [Set] reaches the refresh state and its new
  // search.
  HAdjustRegion(HROIRulerDrawerState1& owner, HROIRulerDrawer& drawer) : HAdjustIMTStrategy(owner, drawer) {
    Add<HIMTMouseEventState>();
    Add<Change>(kArgs...);
    Add<Refresh>();
  }
};

class HAdjustROIPos : public HAdjustRegion<HAdjustROIPosState, HAdjustROIPosRefreshState> {
 public:
  using HAdjustRegion::HAdjustRegion;
};
// The number is the edge the change state moves, counted as in GetEdge: 2 is the right edge here,
// and the classes below use 4 for the left, 1 for the top and 3 for the bottom.
class HAdjustROIWidthRP : public HAdjustRegion<HAdjustROIWidthState, HAdjustROISizeRefreshState, 2> {
 public:
  using HAdjustRegion::HAdjustRegion;
};
class HAdjustROIWidthLP : public HAdjustRegion<HAdjustROIWidthState, HAdjustROISizeRefreshState, 4> {
 public:
  using HAdjustRegion::HAdjustRegion;
};
class HAdjustROIHeightTP : public HAdjustRegion<HAdjustROIHeightState, HAdjustROISizeRefreshState, 1> {
 public:
  using HAdjustRegion::HAdjustRegion;
};
class HAdjustROIHeightBP : public HAdjustRegion<HAdjustROIHeightState, HAdjustROISizeRefreshState, 3> {
 public:
  using HAdjustRegion::HAdjustRegion;
};
// For a corner the number names just the horizontal edge, 1 or 3. The left or right column comes
// from the change state class.
class HAdjustROITopLeft : public HAdjustRegion<HAdjustROILeftSizeState, HAdjustROISizeRefreshState, 1> {
 public:
  using HAdjustRegion::HAdjustRegion;
};
class HAdjustROITopRight : public HAdjustRegion<HAdjustROIRightSizeState, HAdjustROISizeRefreshState, 1> {
 public:
  using HAdjustRegion::HAdjustRegion;
};
class HAdjustROIBottomLeft : public HAdjustRegion<HAdjustROILeftSizeState, HAdjustROISizeRefreshState, 3> {
 public:
  using HAdjustRegion::HAdjustRegion;
};
class HAdjustROIBottomRight : public HAdjustRegion<HAdjustROIRightSizeState, HAdjustROISizeRefreshState, 3> {
 public:
  using HAdjustRegion::HAdjustRegion;
};

// ----- drawing a trace by hand

// The outline of one trace as the trackball draws it, always in one
// direction along x.
class HTracePen {
 public:
  // Starting a pen empties the trace everywhere: outline, pixels, screen and point count.
  HTracePen(HROIRulerDrawer& drawer, int32_t trace) : m_drawer(drawer), m_trace(trace) {
    m_drawer.ClearTrace(trace);
  }
  HErose& Outline() const { return *m_drawer.GetTraceShape(m_trace); }
  // True when the outline was taken back to nothing.
  bool Extend(int32_t x, int32_t y) {
    // Positions outside the region are ignored and the line simply waits for the cursor to return.
    if (!m_drawer.Roi().Contains(x, y)) return false;
    // Moving back against the drawing direction works as an eraser and takes one outline point
    // off. The callback is empty because the cursor already is where the user moved it.
    if (IsReversal(x)) return Undo(-1, [](int32_t, int32_t) {});
    HErose& o = Outline();
    std::vector<HPoint>& pixels = m_drawer.TracePixels(m_trace);
    if (o.Count() == 0) {
      pixels.emplace_back(x, y);
    } else {
      const HPoint from = o.GetLastPoint();
      UVectorExport sink;
      HErose::DrawSegment(&sink, from, HPoint(x, y));
      // Starts at 1 because the first point of the segment is the trace's present end, which is in
      // the pixel list already. The new end is added after the loop.
      for (size_t k = 1; k < sink.points.size(); ++k) pixels.push_back(sink.points[k]);
      pixels.emplace_back(x, y);
    }
    o.AddPoint(nullptr, static_cast<int16_t>(x), static_cast<int16_t>(y), false);
    m_drawer.ShowTracePixels(m_trace);
    return false;
  }
  // Not a plain test, as it also records the direction. The first x fixes the start and the next
  // different x the direction; after that x must go strictly onward. From 100 to 110, an x of 115
  // gives 10 * 5 and passes, while 108 gives 10 * -2 and 110 gives 0, both reversals. Zero in
  // m_first or m_last means not set yet.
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
  // One point off the end for a backward step, the callback told where the
  // trace's end now stands: true once nothing is left.
  bool Undo(int32_t delta, const std::function<void(int32_t, int32_t)>& callback) {
    // Positive steps and zero do nothing, so a trace can be shortened this way but not restored.
    if (static_cast<int16_t>(delta) >= 0) return false;
    HErose& o = Outline();
    std::vector<HPoint>& pixels = m_drawer.TracePixels(m_trace);
    // With two points or fewer, the whole trace is dropped. Start and direction are reset as well,
    // so the next line may run the other way.
    if (o.Count() <= 2) {
      o.Clear();
      pixels.clear();
      m_drawer.ClearTracePattern(m_trace);
      m_first = m_last = 0;
      return true;
    }
    const HPoint a = o.GetLastPoint(), b = o.GetPreviousPoint();
    o.RemoveLast(1);
    // One outline step added as many pixels as its longer side. The step from (10, 20) to (14, 22)
    // added 4, so 4 are taken off and the list ends on the previous point again.
    const auto n = static_cast<size_t>(std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)));
    pixels.resize(pixels.size() > n ? pixels.size() - n : 0);
    m_drawer.ShowTracePixels(m_trace);
    const HPoint p = pixels.empty() ? b : pixels.back();
    callback(p.x, p.y);
    // Without this the next move would be compared with the point just removed and be taken for
    // another reversal.
    m_last = static_cast<int16_t>(p.x);
    return false;
  }
  // The knob's way back: the cursor follows the trace's end.
  bool UndoWithCursor(int32_t delta) {
    return Undo(delta, [this](int32_t x, int32_t y) { MoveCursor(x, y); });
  }
  void MoveCursor(int32_t x, int32_t y) { m_drawer.MoveCursorTo(x, y); }

 private:
  HROIRulerDrawer& m_drawer;
  int32_t m_trace;
  int16_t m_first = 0, m_last = 0;
};

class HManualDrawTrace : public HAdjustIMTStrategy {
 public:
  // Both kinds of hand drawing share this cursor. The closing states switch back to the default
  // one.
  HManualDrawTrace(HROIRulerDrawerState1& owner, HROIRulerDrawer& drawer) : HAdjustIMTStrategy(owner, drawer) {
    drawer.UseCursor(4);
  }
  void OnMove(int32_t x, int32_t y) override {
    if (Current()) Current()->OnMove(x, y);
  }
};

class HManualDrawTraceState0 : public HTraceState {
 public:
  using HTraceState::HTraceState;
  void Activate() override { Drawer().ShowHelpText(Translate(kImtStartTracePrompt)); }
  // Coming back from the drawing shows the start prompt again, just as the first entry does.
  void Reactivate() override { Activate(); }
};

class HManualDrawTraceState1 : public HTraceState {
 public:
  HManualDrawTraceState1(HAdjustIMTStrategy& s, int32_t trace) : HTraceState(s), m_trace(trace) {}
  void Activate() override {
    // A new pen for each entry, so start and direction of an earlier attempt are forgotten. It
    // also sets the point count to 0, and the rebuild inside HighlightTrace then finds nothing to
    // draw.
    m_pen = std::make_unique<HTracePen>(Drawer(), m_trace);
    Drawer().HighlightTrace(m_trace, ImtColour(kImtManualColourKey, kImtManualColour));
    Drawer().ShowHelpText(Translate("[Set] Confirm boundary."));
  }
  void OnMove(int32_t x, int32_t y) override {
    // Extend answers true when the user has gone back over the whole line. The drawing then
    // returns to its start state, which waits for a new [Set].
    if (m_pen && m_pen->Extend(x, y) && alternative) GoTo(alternative, true);
  }
  void OnSet() override {
    // A line of fewer than three outline points is not accepted as a border, and the press is
    // ignored.
    if (m_pen && m_pen->Outline().Count() >= 3) HTraceState::OnSet();
  }
  // Erases the line and steps back to its start state. The 0 tells the drawer's state that there
  // is nothing further to start.
  int32_t OnBack() override {
    Drawer().ClearTrace(m_trace);
    if (alternative) GoTo(alternative, false);
    return 0;
  }
  void OnKnob(int32_t delta) override {
    if (m_pen && m_pen->UndoWithCursor(delta) && alternative) GoTo(alternative, true);
  }

 protected:
  int32_t m_trace;
  std::unique_ptr<HTracePen> m_pen;
};

class HFullManualDrawTraceState0 : public HManualDrawTraceState0 {
 public:
  using HManualDrawTraceState0::HManualDrawTraceState0;
  // Both traces take the active colour, since both are about to be replaced.
  void Activate() override {
    Drawer().SetTraceColor(HRuler::ActiveColour());
    HManualDrawTraceState0::Activate();
  }
  // The start state of trace 2 goes back to the drawing of trace 1. The very first one has no
  // alternative, so hand drawing ends and the region can be placed again.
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

// The drawing's end: the drawer's own cursor, the strategy over.
class HExitManualDrawTraceState : public HTraceState {
 public:
  using HTraceState::HTraceState;
  void Activate() override {
    HROIRulerDrawer& d = Drawer();
    d.UseCursor(HROIRulerDrawer::kDefaultCursor);
    Owner().EndStrategy();
  }

 protected:
  // The drawn traces handed over: the strategy ends, the cursor parks and
  // both traces take the region's colour again.
  void Finish(HROIRulerDrawer& d) {
    Owner().EndStrategy();
    d.ParkCursor();
    d.RestoreTraceColor(1);
    d.RestoreTraceColor(2);
  }
};

class HFullManualDrawTraceState3 : public HExitManualDrawTraceState {
 public:
  using HExitManualDrawTraceState::HExitManualDrawTraceState;
  void Activate() override {
    HROIRulerDrawer& d = Drawer();
    // Must come before Finish, because restoring the colour rebuilds each outline from the stored
    // points. In the other order the drawn lines would be replaced by the emptied traces.
    d.ApplyDrawnTraces();
    Finish(d);
  }
};

class HSemiManualDrawTraceState0 : public HManualDrawTraceState0 {
 public:
  HSemiManualDrawTraceState0(HAdjustIMTStrategy& s, int32_t trace) : HManualDrawTraceState0(s), m_trace(trace) {}
  int32_t OnBack() override {
    // Going back beyond a single trace gives up the other one too: it is erased, and both are then
    // drawn from the beginning.
    Owner().StartFullManualDraw(Drawer(), m_trace == 1 ? 2 : 1);
    return 0;
  }

 private:
  int32_t m_trace;
};

class HSemiManualDrawTraceState3 : public HExitManualDrawTraceState {
 public:
  HSemiManualDrawTraceState3(HAdjustIMTStrategy& s, int32_t trace) : HExitManualDrawTraceState(s), m_trace(trace) {}
  void Activate() override {
    HROIRulerDrawer& d = Drawer();
    d.ShowHelpText(Translate("[Set] Edit boundary"));
    // Replaces the points of this trace alone and computes the results with the untouched other
    // one. As with both traces, it has to precede Finish.
    d.ApplyDrawnTrace(m_trace);
    Finish(d);
  }

 private:
  int32_t m_trace;
};

// Both traces again, trace 1 first; each start state the way back from
// its drawing.
class HFullManualDrawTrace : public HManualDrawTrace {
 public:
  // The chain is start, draw trace 1, start, draw trace 2, apply. The alternatives are the ways
  // back, from each drawing to its start and from the second start to the first drawing.
  HFullManualDrawTrace(HROIRulerDrawerState1& owner, HROIRulerDrawer& drawer) : HManualDrawTrace(owner, drawer) {
    auto* a = Add<HFullManualDrawTraceState0>();
    auto* b = Add<HFullManualDrawTraceState1>(1);
    auto* c = Add<HFullManualDrawTraceState0>();
    auto* d = Add<HManualDrawTraceState1>(2);
    Add<HFullManualDrawTraceState3>();
    b->alternative = a;
    c->alternative = b;
    d->alternative = c;
    // Runs while the strategy is still being constructed and the owner does not hold it yet, so
    // this Activate must not end or replace the strategy. Setting the colour and the help text is
    // all it does.
    a->Activate();
  }
};

// One trace again.
class HSemiManualDrawTrace : public HManualDrawTrace {
 public:
  HSemiManualDrawTrace(HROIRulerDrawerState1& owner, HROIRulerDrawer& drawer, int32_t trace)
      : HManualDrawTrace(owner, drawer) {
    auto* f = Add<HSemiManualDrawTraceState0>(trace);
    auto* g = Add<HManualDrawTraceState1>(trace);
    Add<HSemiManualDrawTraceState3>(trace);
    g->alternative = f;
    f->Activate();
  }
};

}  // namespace

// The numbers have to agree with the kinds given in CreateSensors: there kind 4 watches edge 2,
// and case 4 here moves edge 2. An unknown kind yields a strategy that ends on its first [Set], so
// the result is not null.
std::unique_ptr<HAdjustIMTStrategy> CreateIMTStrategy(int32_t kind, HROIRulerDrawerState1& owner,
                                                      HROIRulerDrawer& drawer) {
  switch (kind) {
    case 1: return std::make_unique<HAdjustTopTrace>(owner, drawer);
    case 2: return std::make_unique<HAdjustBottomTrace>(owner, drawer);
    case 3: return std::make_unique<HAdjustROIPos>(owner, drawer);
    case 4: return std::make_unique<HAdjustROIWidthRP>(owner, drawer);
    case 5: return std::make_unique<HAdjustROIWidthLP>(owner, drawer);
    case 6: return std::make_unique<HAdjustROIHeightTP>(owner, drawer);
    case 7: return std::make_unique<HAdjustROIHeightBP>(owner, drawer);
    case 8: return std::make_unique<HAdjustROITopLeft>(owner, drawer);
    case 9: return std::make_unique<HAdjustROITopRight>(owner, drawer);
    case 10: return std::make_unique<HAdjustROIBottomLeft>(owner, drawer);
    case 11: return std::make_unique<HAdjustROIBottomRight>(owner, drawer);
    default: return std::make_unique<HAdjustNull>(owner, drawer);
  }
}

std::unique_ptr<HAdjustIMTStrategy> CreateFullManualDrawTrace(HROIRulerDrawerState1& owner, HROIRulerDrawer& drawer) {
  return std::make_unique<HFullManualDrawTrace>(owner, drawer);
}

std::unique_ptr<HAdjustIMTStrategy> CreateSemiManualDrawTrace(HROIRulerDrawerState1& owner, HROIRulerDrawer& drawer,
                                                              int32_t trace) {
  return std::make_unique<HSemiManualDrawTrace>(owner, drawer, trace);
}

// ----- the cursors of the targets

namespace {

// A double arrow: a shaft of n points from (0, 0) along (sx, sy), a head at
// each end of two strokes of k points each, back along the shaft and out
// to either side.
HCursorShapeRecord ImtArrow(int16_t width, int16_t height, int16_t xOffset, int16_t yOffset,
                            const std::vector<HPoint>& points) {
  HCursorShapeRecord r;
  // The colour is stored in two 16-bit halves: 0xffffff becomes 0x00ff and 0xffff.
  r.colourHigh = static_cast<uint16_t>(kImtCursorColour >> 16);
  r.colourLow = static_cast<uint16_t>(kImtCursorColour & 0xFFFF);
  r.xOffset = xOffset;
  r.yOffset = yOffset;
  r.boxWidth = width;
  r.boxHeight = height;
  for (HPoint p : points) r.points.push_back(HCursorPoint{static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)});
  return r;
}

// The horizontal arrow's points (16 x 4): the shaft on row 2, a head of
// six points at each end.
std::vector<HPoint> HorizontalArrowPoints() {
  std::vector<HPoint> pts;
  for (int32_t x = 0; x < 16; ++x) pts.emplace_back(x, 2);
  const HPoint head[6] = {{1, 1}, {2, 1}, {2, 0}, {3, 0}, {1, 3}, {2, 3}};
  for (HPoint p : head) {
    pts.push_back(p);
    // The second head is the first one mirrored over the 16 columns: (1, 1) goes with (14, 1), and
    // (3, 0) with (12, 0).
    pts.emplace_back(15 - p.x, p.y);
  }
  return pts;
}

// The diagonal arrow from the top-left to the bottom-right (14 x 14): the
// diagonal and four points along each edge of both corners.
std::vector<HPoint> DiagonalArrowPoints(bool mirrored) {
  std::vector<HPoint> pts;
  for (int32_t i = 0; i < 14; ++i) pts.emplace_back(i, i);
  for (int32_t k = 1; k <= 4; ++k) {
    pts.emplace_back(k, 0);
    pts.emplace_back(0, k);
    // The lower corner is the upper one turned by half a circle: (k, 0) becomes (13 - k, 13), and
    // (0, k) becomes (13, 13 - k).
    pts.emplace_back(13 - k, 13);
    pts.emplace_back(13, 13 - k);
  }
  if (mirrored)
    for (HPoint& p : pts) p.x = 13 - p.x;
  return pts;
}

}  // namespace

const HCursorShapeRecord* IMTArrowCursorShape(int32_t cursorKind) {
  // Built on the first call and kept until the program ends, so the pointers handed out stay
  // valid. Kinds 122 to 125 are, in order, the horizontal arrow, the vertical one and the two
  // diagonals.
  static const HCursorShapeRecord shapes[4] = {
      ImtArrow(16, 4, -7, -2, HorizontalArrowPoints()),
      ImtArrow(4, 16, -2, -7,
               [] {
                 std::vector<HPoint> pts = HorizontalArrowPoints();
                 // Swapping the coordinates turns the 16 x 4 arrow into the 4 x 16 one.
                 for (HPoint& p : pts) std::swap(p.x, p.y);
                 return pts;
               }()),
      ImtArrow(14, 14, -7, -7, DiagonalArrowPoints(false)),
      ImtArrow(14, 14, -7, -7, DiagonalArrowPoints(true)),
  };
  return cursorKind >= 122 && cursorKind <= 125 ? &shapes[cursorKind - 122] : nullptr;
}

// Makes a new object for each known kind and answers null for the rest, which UseCursor replaces
// with the default cursor.
HCursorStrategy* CreateIMTCursorStrategy(int32_t cursorKind) {
  if (cursorKind == 3 || cursorKind == 4) return new HCursorInternalStrategy(cursorKind);
  if (const HCursorShapeRecord* arrow = IMTArrowCursorShape(cursorKind)) {
    auto* strategy = new HCursorInternalStrategy(nullptr);
    strategy->SelectRecord(arrow, kImtCursorColour);
    return strategy;
  }
  return nullptr;
}

// ----- what lies under the cursor

bool HIMTSensor::InArea(int32_t x, int32_t y, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  // Borders count as inside and the corners may come in either order. An area whose margins cross
  // is thus turned round, not empty: rows 105 to 101 are tested as 101 to 105.
  return x >= std::min(ax, bx) && x <= std::max(ax, bx) && y >= std::min(ay, by) && y <= std::max(ay, by);
}

void HIMTSensor::Deactivate(HROIRulerDrawer& drawer) {
  drawer.UseCursor(HROIRulerDrawer::kDefaultCursor);
  m_active = false;
}

int32_t HIMTSensor::Activate(HROIRulerDrawer& drawer) {
  drawer.UseCursor(m_cursorKind);
  m_active = true;
  return m_kind;
}

int32_t HAdjustROISizeSensor::Activate(HROIRulerDrawer& drawer) {
  drawer.ShowHelpText(Translate("[Set] Edit ROI size."));
  return HAdjustSensor::Activate(drawer);
}

bool HWidthSensor::HitTest(const HROIRulerDrawer& drawer, int32_t x, int32_t y) const {
  const HIMTRoi& r = drawer.Roi();
  const int32_t column = drawer.GetEdge(Index()).Start().x;
  // A strip of 3 columns to either side of the edge, kept 5 rows short of its ends. The corner
  // boxes reach 4 pixels, so on a region of ordinary height the two do not overlap.
  return InArea(x, y, column - 3, r.y1 + 5, column + 3, r.y2 - 5);
}

bool HHeightSensor::HitTest(const HROIRulerDrawer& drawer, int32_t x, int32_t y) const {
  const HIMTRoi& r = drawer.Roi();
  const int32_t row = drawer.GetEdge(Index()).Start().y;
  return InArea(x, y, r.x1 + 5, row - 3, r.x2 - 5, row + 3);
}

bool HCornerSensor::HitTest(const HROIRulerDrawer& drawer, int32_t x, int32_t y) const {
  const HLine e = drawer.GetEdge(Index());
  const HPoint c = m_end ? e.End() : e.Start();
  return InArea(x, y, c.x - 4, c.y - 4, c.x + 4, c.y + 4);
}

int32_t HTraceSensor::Activate(HROIRulerDrawer& drawer) {
  drawer.ShowHelpText(Translate("[Set] Edit boundary"));
  // The highlight rebuilds the trace from the stored points, so the sensor changes its colour and
  // not its shape.
  drawer.HighlightTrace(Index(), ImtColour(kImtManualColourKey, kImtManualColour));
  return HAdjustSensor::Activate(drawer);
}

void HTraceSensor::Deactivate(HROIRulerDrawer& drawer) {
  drawer.RestoreTraceColor(Index());
  HAdjustSensor::Deactivate(drawer);
}

bool HTraceSensor::HitTest(const HROIRulerDrawer& drawer, int32_t x, int32_t y) const {
  HPoint nearest(0, 0);
  return drawer.HitTrace(Index(), HPoint(x, y), nearest);
}

int32_t HMoveROIPosSensor::Activate(HROIRulerDrawer& drawer) {
  drawer.ShowHelpText(Translate("[Set] Move ROI."));
  return HIMTSensor::Activate(drawer);
}

bool HMoveROIPosSensor::HitTest(const HROIRulerDrawer& drawer, int32_t x, int32_t y) const {
  const HIMTRoi& r = drawer.Roi();
  // A quarter is left out on each side, so the move target is the middle half: with a width of 80
  // it begins 20 columns inside the region.
  const int32_t w = r.Width() / 4, h = r.Height() / 4;
  return InArea(x, y, r.x1 + w, r.y1 + h, r.x2 - w, r.y2 - h);
}

// One registry for the whole program. A drawer clears it when it is made and when it goes, and the
// sensors are then created again on the next use.
HIMTSensorRegistry& HIMTSensorRegistry::GetInstance() {
  static HIMTSensorRegistry registry;
  if (!registry.m_created) registry.CreateSensors();
  return registry;
}

// The order is the priority, as the searches stop at the first hit. The traces come first and win
// over an edge or the middle of the region they run through; moving the region comes last.
void HIMTSensorRegistry::CreateSensors() {
  m_sensors.clear();
  m_sensors.push_back(std::make_unique<HTraceSensor>(1));
  m_sensors.push_back(std::make_unique<HTraceSensor>(2));
  m_sensors.push_back(std::make_unique<HWidthSensor>(4, 122, 2));
  m_sensors.push_back(std::make_unique<HWidthSensor>(5, 122, 4));
  m_sensors.push_back(std::make_unique<HHeightSensor>(6, 123, 1));
  m_sensors.push_back(std::make_unique<HHeightSensor>(7, 123, 3));
  m_sensors.push_back(std::make_unique<HLeftTopSensor>());
  m_sensors.push_back(std::make_unique<HRightTopSensor>());
  m_sensors.push_back(std::make_unique<HLeftBottomSensor>());
  m_sensors.push_back(std::make_unique<HRightBottomSensor>());
  m_sensors.push_back(std::make_unique<HMoveROIPosSensor>());
  m_created = true;
  m_current = 0;
  // No sensor has this kind, so the first Sense counts as a change even when it finds nothing, and
  // sets the cursor and the prompt.
  m_last = -1;
}

void HIMTSensorRegistry::Clear() {
  m_sensors.clear();
  m_created = false;
  m_current = 0;
  m_last = -1;
}

HIMTSensor* HIMTSensorRegistry::FindSensor(int32_t kind) const {
  for (const auto& s : m_sensors)
    if (s->Kind() == kind) return s.get();
  return nullptr;
}

// Tests the two traces with temporary sensors and leaves the registry's memory of the last target
// alone. Trace 1 wins where both are near.
int32_t HIMTSensorRegistry::HitTraceAt(const HROIRulerDrawer& drawer, int32_t x, int32_t y) {
  for (int32_t trace : {1, 2})
    if (HTraceSensor(trace).HitTest(drawer, x, y)) return trace;
  return 0;
}

int32_t HIMTSensorRegistry::KindAt(const HROIRulerDrawer& drawer, int32_t x, int32_t y) {
  for (const auto& s : GetInstance().m_sensors)
    if (s->HitTest(drawer, x, y)) return s->Kind();
  return 0;
}

// Finds the first sensor under the cursor and reports its kind, 0 for none. Cursor, colour and
// help text are changed just when the kind differs from that of the last call, so moving about
// within one target does not set them again.
int32_t HIMTSensorRegistry::Sense(HROIRulerDrawer& drawer, int32_t x, int32_t y) {
  m_current = 0;
  HIMTSensor* hit = nullptr;
  for (const auto& s : m_sensors)
    if (s->HitTest(drawer, x, y)) {
      hit = s.get();
      m_current = s->Kind();
      break;
    }
  if (m_current != m_last) {
    // The old sensor has to let go before the new one takes over: Deactivate sets the default
    // cursor and would otherwise overwrite the new one.
    if (HIMTSensor* old = FindSensor(m_last)) old->Deactivate(drawer);
    if (hit) {
      hit->Activate(drawer);
    } else {
      drawer.UseCursor(HROIRulerDrawer::kDefaultCursor);
      drawer.ShowHelpText(Translate(kImtEndPrompt));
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
  // The region follows the cursor without any limit here; whether it may stay there is decided on
  // [Set].
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override { ImtRoiOf(d).CentreROIAt(x, y); }
  void OnSet(HShapeDrawer& d, int32_t, int32_t) override {
    HROIRulerDrawer& r = ImtRoiOf(d);
    // A region in a forbidden place keeps the drawer in this state, and the user can move on and
    // try again.
    if (!r.IsROIAllowed(r.Roi())) {
      r.SetNudgeCursor(false);
      return;
    }
    // The search first, then the shapes made from its points, and the next state last, which parks
    // the cursor beside the region.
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

// The call can come from a state of the strategy being replaced, so the old one is put into
// m_ended. Deleting it here would destroy the code that is still running. The event handlers empty
// the list once the strategy has returned.
void HROIRulerDrawerState1::Replace(std::unique_ptr<HAdjustIMTStrategy> strategy) {
  if (m_strategy) m_ended.push_back(std::move(m_strategy));
  m_strategy = std::move(strategy);
}

// Leaves m_strategy null, so that the next move goes to the sensors again. The object itself lives
// on in m_ended for the same reason as in Replace.
void HROIRulerDrawerState1::EndStrategy() {
  if (m_strategy) m_ended.push_back(std::move(m_strategy));
}

void HROIRulerDrawerState1::OnSet(HShapeDrawer& d, int32_t x, int32_t y) {
  HROIRulerDrawer& r = ImtRoiOf(d);
  r.SetNudgeCursor(false);
  if (!r.IsROIAllowed(r.Roi())) return;
  if (!m_strategy) {
    // The target is looked up at the position of the press, not taken from the last move. Nothing
    // under the cursor means that the user is done, and the measurement ends with its label.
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
  // A strategy created just above gets the same press, which takes it out of its first state.
  // Picking a target and starting the change is therefore one [Set].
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
  // The ruler's cursor is used because a trace, if hit, is to be found where the cursor stands
  // now.
  const HPoint at = r.Ruler().GetCursor();
  if (m_strategy) {
    // Above zero when a trace drag was given up: that trace is then drawn by hand. The strategy
    // may have ended itself during the call.
    const int32_t c = m_strategy->OnBack();
    if (c > 0) StartSemiManualDraw(r, c);
  } else {
    // Without a running strategy, going back on a trace redraws that one, and anywhere else it
    // erases both and redraws them.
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
  // Erased here already, so that the old line is gone while the start state still waits for [Set].
  // Begin then wipes the results, which return once the drawn line is applied.
  d.ClearTrace(trace);
  Replace(CreateSemiManualDrawTrace(*this, d, trace));
  m_strategy->Begin();
}

void HROIRulerDrawerState1::OnKnob(HShapeDrawer&, int32_t delta) {
  if (m_strategy) m_strategy->OnKnob(delta);
  m_ended.clear();
}

void HROIRulerDrawerState1::OnDrawerSet(HROIRulerDrawer& d, int32_t, int32_t) {
  // A region change or a drawing by hand has to be finished first, as the traces do not match the
  // region or are incomplete until then. A trace drag may be cut short.
  if (m_strategy && !m_strategy->IsTraceAdjust()) return;
  EndStrategy();
  d.DrawLabel(0);
  d.GoToState(Next());
}

// May be called from within the strategy it replaces, which Replace allows for. Just the given
// trace is erased here; the other was emptied when its own drawing began.
void HROIRulerDrawerState1::StartFullManualDraw(HROIRulerDrawer& d, int32_t index) {
  d.ClearTrace(index);
  Replace(CreateFullManualDrawTrace(*this, d));
  m_strategy->Begin();
}

void HROIRulerDrawerState1::EndManualDraw(HROIRulerDrawer& d) {
  EndStrategy();
  d.UseCursor(3);
  d.GoBackToState(Previous());
  // In the earlier state the region follows the cursor. Putting the cursor on the middle keeps it
  // from jumping, since CentreROIAt subtracts the same halves that CentreCursor adds.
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
  // The region is centred on the cursor and includes its last column and row: a width of 50 at x =
  // 200 runs from 175 to 224.
  m_roi.x1 = cursor.x - roiWidth / 2;
  m_roi.y1 = cursor.y - roiHeight / 2;
  m_roi.x2 = m_roi.x1 + roiWidth - 1;
  m_roi.y2 = m_roi.y1 + roiHeight - 1;
  CreateMarker();
  // Each measurement starts with nothing under the cursor reported yet.
  HIMTSensorRegistry::GetInstance().Clear();
}

// The marker takes the region's colour; it needs the patterns, so it is called after Build.
void HROIRulerDrawer::CreateMarker() {
  if (HInGroupPtn* marker = ShapePattern(kMarkerPattern))
    if (HInGroupPtn* roi = ShapePattern(kRoiPattern)) marker->SetColor(roi->GetColor());
}

HROIRulerDrawer::~HROIRulerDrawer() { HIMTSensorRegistry::GetInstance().Clear(); }

void HROIRulerDrawer::CreatePatterns() {
  AllocShapePatterns(4);
  AllocCursorPatterns(1);
  AllocTextPatterns(1);
  // The traces get patterns outside the shape group, which is why they can be highlighted and
  // coloured one by one.
  for (HSinglePtn*& p : m_tracePatterns) p = m_ruler->CreateOwnPattern();
}

// The order is the course of a measurement: placing the region, editing, finished. Next and
// Previous in the states lead along it.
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

// Edges are counted clockwise: 1 top, 2 right, 3 bottom, 4 left, and any other number is taken as
// the top. Horizontal edges run from left to right and vertical ones downwards; the corner sensors
// and corner states depend on these ends.
HLine HROIRulerDrawer::GetEdge(int32_t index) const {
  switch (index) {
    case 2: return HLine(m_roi.x2, m_roi.y1, m_roi.x2, m_roi.y2);
    case 3: return HLine(m_roi.x1, m_roi.y2, m_roi.x2, m_roi.y2);
    case 4: return HLine(m_roi.x1, m_roi.y1, m_roi.x1, m_roi.y2);
    default: return HLine(m_roi.x1, m_roi.y1, m_roi.x2, m_roi.y1);
  }
}

// The marker sits inside the region at its left side. For wall 1 it stands on the bottom edge, 9
// rows up from y2 so that its last row is y2; otherwise it hangs from the top edge.
HPoint HROIRulerDrawer::GetMarkerPoint() const {
  return m_wall == 1 ? HPoint(m_roi.x1, m_roi.y2 - (kImtMarkerSize - 1)) : HPoint(m_roi.x1, m_roi.y1);
}

// Edge 3 moves the bottom and any other number the top. The height must be from 1 to 10 whole
// millimetres.
bool HROIRulerDrawer::ResizeROIHeight(int32_t edge, int32_t delta) {
  return ResizeROI(edge == 3 ? m_roi.y2 : m_roi.y1, delta, true, 1, 10);
}

// Edge 4 moves the left side and any other number the right. The width must be from 2 to 20 whole
// millimetres.
bool HROIRulerDrawer::ResizeROIWidth(int32_t edge, int32_t delta) {
  return ResizeROI(edge == 4 ? m_roi.x1 : m_roi.x2, delta, false, 2, 20);
}

// side has to be a coordinate of m_roi itself, since the change is made in place and measured
// through m_roi. On refusal the whole region is put back from the copy. At 0.1 mm per pixel a
// width of 205 counts as 20 mm and passes, 215 counts as 21 and is refused.
bool HROIRulerDrawer::ResizeROI(int32_t& side, int32_t delta, bool height, int32_t minMm, int32_t maxMm) {
  const HIMTRoi kept = m_roi;
  side += delta;
  const int32_t pixels = height ? m_roi.Height() : m_roi.Width();
  const int32_t mm = ImtWholeMm(pixels, m_pixelSize);
  // A pixel count below 1 means that the edge was dragged past the opposite one.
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
  // The right and bottom of the rectangle lie just outside it: a region whose x + w equals r.right
  // still fits, its last column being r.right - 1.
  if (x < r.left || y < r.top || x + w > r.right || y + h > r.bottom) {
    // Sends the cursor back to the middle of the unmoved region, so the two do not drift apart
    // when the user pushes against the border.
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

// Eight columns beyond the right edge is out of reach of the edge strips (3), the corner boxes (4)
// and the trace test (under 5). The sensors find nothing there, so a [Set] right afterwards ends
// the measurement, as the prompt says.
void HROIRulerDrawer::ParkCursor() {
  const int32_t mid = m_roi.y1 + (m_roi.y2 - m_roi.y1) / 2;
  m_ruler->MoveTo(m_roi.x2 + 8, m_wall == 1 ? mid + 8 : mid - 8);
  UseCursor(kDefaultCursor);
  ShowHelpText(Translate(kImtEndPrompt));
}

void HROIRulerDrawer::UseCursor(int32_t kind) {
  // Remembered for GetCursorMarkShape, which has to show the same arrow as the live cursor.
  m_cursorKind = kind;
  HCursorStrategy* strategy = kind == kDefaultCursor ? nullptr : CreateIMTCursorStrategy(kind);
  SetCursorStrategy(strategy ? strategy : CreateCursorStrategy(kDefaultCursor));
}

const HCursorShapeRecord* HROIRulerDrawer::GetCursorMarkShape() const {
  if (const HCursorShapeRecord* arrow = IMTArrowCursorShape(m_cursorKind)) return arrow;
  return HShapeDrawer::GetCursorMarkShape();
}

HSinglePtn* HROIRulerDrawer::GetTracePattern(int32_t index) const {
  return index == 1 || index == 2 ? m_tracePatterns[index - 1] : nullptr;
}

std::vector<HPoint> HROIRulerDrawer::TracePatternPoints(int32_t index) const {
  std::vector<HPoint> out;
  if (const HSinglePtn* p = GetTracePattern(index))
    for (int32_t i = 0; i < p->GetPointCount(); ++i) out.emplace_back(p->GetPoint(i).x, p->GetPoint(i).y);
  return out;
}

void HROIRulerDrawer::SetTraceColor(uint32_t colour) {
  for (HSinglePtn* p : m_tracePatterns)
    if (p) p->SetColor(colour);
}

// The trace is refilled from the stored points, so a drawn outline that has not been applied yet
// would be lost here.
void HROIRulerDrawer::HighlightTrace(int32_t index, uint32_t colour) {
  HSinglePtn* pattern = GetTracePattern(index);
  if (!pattern) return;
  ClearTracePattern(index);
  pattern->SetColor(colour);
  m_highlighted = index;
  RebuildTraceShape(index);
}

// Gives the trace the region's colour and, like the highlight, rebuilds it from the stored points.
void HROIRulerDrawer::RestoreTraceColor(int32_t index) {
  HSinglePtn* pattern = GetTracePattern(index);
  const HInGroupPtn* roi = ShapePattern(kRoiPattern);
  if (!pattern || !roi) return;
  ClearTracePattern(index);
  pattern->SetColor(roi->GetColor());
  if (m_highlighted == index) m_highlighted = 0;
  RebuildTraceShape(index);
}

bool HROIRulerDrawer::IsROIAllowed(const HIMTRoi& roi) const {
  HRect halves[2];
  // The receiver writes two rectangles into halves through the pointer. An answer of 0 means there
  // are none to respect, and the region may lie anywhere.
  if (m_ruler->SendMail(MEAS_LAYER_ID, MEAS_LAYER_MAIL_HALF_RECTS, 0, reinterpret_cast<intptr_t>(halves)) == 0)
    return true;
  auto inside = [&](const HRect& r) {
    // The region includes its last column and row while the rectangles do not, hence the plus one:
    // with a right border of 320, an x2 of 319 fits and 320 does not. The region must fit whole
    // into one half, so one that straddles both is refused.
    return roi.x1 >= r.left && roi.y1 >= r.top && roi.x2 + 1 <= r.right && roi.y2 + 1 <= r.bottom;
  };
  return inside(halves[0]) || inside(halves[1]);
}

void HROIRulerDrawer::CentreCursor() { m_ruler->MoveTo(m_roi.x1 + m_roi.Width() / 2, m_roi.y1 + m_roi.Height() / 2); }

void HROIRulerDrawer::RunDetection(bool full) {
  // A new record for each run: its width must match the region as it is now, and points edited
  // earlier must not mix with the new ones.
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

// Both outlines are stored before the results are computed, so that no figure mixes a new trace
// with an emptied one.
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
    // Just the drawn copy is held inside the region; the stored point keeps its row. Two points
    // may then coincide: with the top at 100, (50, 97) and (50, 99) both become (50, 100), and the
    // second is dropped.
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
  HSinglePtn* p = GetTracePattern(index);
  if (!p) return;
  p->ClearPoints();
  for (HPoint q : TracePixels(index)) p->AppendPoint(q.x, q.y);
}

// Numbers other than 1 and 2 are taken as shape patterns of the group.
void HROIRulerDrawer::ClearTracePattern(int32_t index) {
  if (HSinglePtn* p = GetTracePattern(index))
    p->ClearPoints();
  else if (index != 1 && index != 2)
    ClearShapePattern(index);
}

// Empties the outline, its pixels, the screen and the point count together. Left alone, the count
// would bring the old trace back at the next rebuild.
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
  // The order is fixed, because RestoreShape reads by position: two corners of the region, then
  // two of the marker.
  record->corners.points = {HPoint(m_roi.x1, m_roi.y1), HPoint(m_roi.x2, m_roi.y2), m,
                            HPoint(m.x + kImtMarkerSize - 1, m.y + kImtMarkerSize - 1)};
  record->outline1.points.assign(m_outline[0].Points(), m_outline[0].Points() + m_outline[0].Count());
  record->outline2.points.assign(m_outline[1].Points(), m_outline[1].Points() + m_outline[1].Count());
  return record;
}

// Brings back the drawing and leaves the points in m_data as they are. A record of another type is
// ignored; one of the right type must hold four corner points.
void HROIRulerDrawer::RestoreShape(const HShapePersistObject& shape) {
  const auto* record = dynamic_cast<const HPersistIMT*>(&shape);
  if (!record) return;
  const HPoint a = record->corners.points[0], b = record->corners.points[1];
  // Sorted, so that x1 and y1 are the smaller ones whichever corners were stored.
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
  // A restored shape is finished: no state stays active that would move or edit it.
  ExitAllStates();
  DrawLabel(0);
}

bool HPersistIMT::WriteTo(HElement* parent, int32_t tag) const {
  HGroupElement* group = AddPersistGroup(parent, tag);
  if (!group) return false;
  bool ok = corners.WriteTo(group, 0);
  // The write stands before ok, so the remaining parts are still written after a failure while the
  // answer stays false.
  ok = outline1.WriteTo(group, 1) && ok;
  return outline2.WriteTo(group, 2) && ok;
}

bool HPersistIMT::ReadFrom(HElement* parent, int32_t tag) {
  HGroupElement* group = FindIntTagGroup(parent, tag);
  // A missing record is no error and leaves this object unchanged; an incomplete one is refused
  // below.
  if (!group) return true;
  // Into a copy: the shape is restored whole or not at all.
  HPersistIMT read;
  // The corners' group is looked for on its own, so that its absence refuses the record whatever
  // the corners' ReadFrom would answer.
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
  m_roiWidthMm = roiWidthMm > 0 ? roiWidthMm : kDefaultRoiWidthMm;
  const float w = m_roiWidthMm;
  // Whole pixels, cut off: 10 mm at 0.3 mm per pixel are 33. Without a usable pixel size, the
  // millimetres themselves serve as the pixel count.
  const auto widthPx = static_cast<uint16_t>(p > 0 ? static_cast<int32_t>(w / p) : static_cast<int32_t>(w));
  const auto heightPx = static_cast<uint16_t>(p > 0 ? static_cast<int32_t>(kRoiHeightMm / p) : 4);
  m_drawer = new HROIRulerDrawer(this, Marks(), widthPx, heightPx, p, GetRegion(), wall, GetCursor());
  // What the cut lost: 10 - 33 * 0.3 leaves 0.1 mm. FillResults adds it again, so that the width
  // asked for is also the one reported.
  m_widthRemainder = w - static_cast<float>(static_cast<int16_t>(widthPx)) * p;
  SetNudgeDefault(false);
  Install(m_drawer);
}

// The image must be frozen, neither flipped nor rotated, and come from a suitable probe; the first
// condition that fails is shown in a warning. A region not wholly on the image refuses the press
// without a message.
bool HIMTRuler::AcceptsSet() {
  // Only the first reason is told.
  const char* refusal = nullptr;
  if (HRulerView* view = View()) {
    HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
    if (!view->IsImageFrozen())
      refusal = kFreezeWarning;
    else if (view->IsImageFlipped())
      refusal = kFlipWarning;
    else if (view->IsImageRotated())
      refusal = kRotationWarning;
    else if (image && !image->IsIMTProbeType(view->GetScanShape()))
      refusal = kProbeWarning;
  }
  if (refusal) {
    ShowWarningBox(Translate(refusal));
    return false;
  }
  return !m_drawer || IsROIOnImage(m_drawer->Roi());
}

void HIMTRuler::ShowInactive() {
  HRuler::ShowInactive();
  const uint32_t colour = ImtColour(kImtFinishedColourKey, kImtFinishedColour);
  SetMarkColor(colour);
  // The traces have patterns of their own and are coloured separately from the marks.
  if (m_drawer) m_drawer->SetTraceColor(colour);
}

bool HIMTRuler::IsROIOnImage(const HIMTRoi& roi) {
  // Two opposite corners give a quick first answer before the image is asked about all four.
  if (!IsInsideImage(roi.x1, roi.y1) || !IsInsideImage(roi.x2, roi.y2)) return false;
  const HPoint corners[4] = {HPoint(roi.x1, roi.y1), HPoint(roi.x2, roi.y1), HPoint(roi.x1, roi.y2),
                             HPoint(roi.x2, roi.y2)};
  for (HPoint c : corners) {
    // The query takes a pointer, so it gets a copy and the corner itself stays as it is.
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
  // The maximum decides for all the values: if it is out of range there is no result, and a factor
  // of 1 passes the figures on untouched.
  const float s = max > -1e15f && max < 1e15f ? p : 1.0f;
  float length = data.GetMeasureLength() * s;
  // A length of 0 stays 0; adding the remainder would report a small length where nothing was
  // measured. Otherwise 33 pixels of 0.3 mm plus 0.1 give the full 10 mm.
  if (length != 0) length += m_widthRemainder;
  set.push_back({kImtMaxMeaning, kImtMillimetreUnit, data.GetMax() * s});
  set.push_back({kImtMinMeaning, kImtMillimetreUnit, data.GetMin() * s});
  set.push_back({kImtMeanMeaning, kImtMillimetreUnit, data.GetMean() * s});
  set.push_back({kImtLengthMeaning, kImtMillimetreUnit, length});
  set.push_back({kImtStdMeaning, kImtMillimetreUnit, data.GetStd() * s});
  set.push_back(
      {kImtRoiLengthMeaning, kImtMillimetreUnit, static_cast<float>(m_drawer->Roi().Width()) * p + m_widthRemainder});
  // Not a length, so it is neither scaled nor given millimetres.
  set.push_back({kImtQualityMeaning, kImtNoUnit, data.GetQualityIndex()});
}
