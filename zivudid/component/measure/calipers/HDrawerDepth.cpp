/*
 * Measures one point's depth as a line from an origin, supplied by the view, to the point itself.
 * While the first state is current, each move passes through UpdateDepthPoint, which asks the view
 * again and so keeps both ends in step. A set draws the mark and label and goes on to a last state
 * that adds no behaviour of its own.
 */
#include "zivudid/component/measure/calipers/HDrawerDepth.h"

#include "zivudid/component/measure/calipers/HPersistShapes.h"

namespace {

// The unchecked cast holds because these states are added only by HDrawerDepth::CreateStates.
HDrawerDepth& DepthOf(HShapeDrawer& d) { return static_cast<HDrawerDepth&>(d); }

class HDrawerDepthState0 : public HShapeDrawerState {
 public:
  HDrawerDepthState0() { SetHelpText("Move cursor to decide the position to be measured"); }
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override {
    d.MoveCursorTo(x, y);
    DepthOf(d).UpdateDepthPoint(x, y);
    d.NotifyShapeChanged();
  }
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override {
    // The point and its origin are brought to the pressed position first, so that the mark and the
    // stored line agree.
    OnMove(d, x, y);
    d.DrawCursorMark(0, x, y, false);
    d.DrawLabelAt(0, x, y);
    d.NotifyShapeChanged();
    d.GoToState(Next());
  }
  // Nothing to update and nothing to go back to: the point is the measurement.
  void EnterWithUpdate(HShapeDrawer&) override {}
};

class HDrawerDepthLastState : public HShapeDrawerState {};

}  // namespace

HDrawerDepth::HDrawerDepth(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks) : HShapeDrawer(handler, marks) {
  Build();
}

void HDrawerDepth::CreatePatterns() {
  AllocShapePatterns(1);
  AllocCursorPatterns(1);
  AllocTextPatterns(1);
}

void HDrawerDepth::CreateStates() {
  AddState(new HDrawerDepthState0);
  AddState(new HDrawerDepthLastState);
}

void HDrawerDepth::UpdateDepthPoint(int32_t x, int32_t y) {
  depthPoint.SetEnd(HPoint(x, y));
  HPoint origin(x, y);
  if (HShapeDrawerInterface* face = GetShapeDrawerInterfaceHolder().Get()) {
    pointOnImage = face->AskOwnerAboutPoint(origin, Handler());
  } else {
    // A view that cannot tell leaves the last answer standing.
    const int32_t answer = Handler().QueryPointOnImage(&origin);
    // A negative answer changes nothing; 1 means on the image and other values mean off it.
    if (answer >= 0) pointOnImage = answer == 1;
  }
  depthPoint.SetStart(origin);
}

void HDrawerDepth::RedrawMarks(bool inactive) {
  const HPoint end = depthPoint.End();
  DrawCursorMark(0, end.x, end.y, !inactive);
}

bool HDrawerDepth::IsInside(const HRect& rect) const {
  const HPoint p = depthPoint.End();
  // Without a current state nothing counts as inside. The right and bottom edges are exclusive.
  return CurrentState() && p.x >= rect.left && p.x < rect.right && p.y >= rect.top && p.y < rect.bottom;
}

std::unique_ptr<HShapePersistObject> HDrawerDepth::CreatePersistShape() const {
  return std::make_unique<HPersistLine>(depthPoint.Start(), depthPoint.End());
}

void HDrawerDepth::RestoreShape(const HShapePersistObject& shape) {
  // A record of another type is ignored. Point 0 is the origin and point 1 the measured point, the
  // order CreatePersistShape writes.
  const auto* line = dynamic_cast<const HPersistLine*>(&shape);
  if (!line) return;
  depthPoint.SetStart(line->points[0]);
  depthPoint.SetEnd(line->points[1]);
  RedrawMarks(true);
  DrawLabelAt(0, line->points[1].x, line->points[1].y);
}
