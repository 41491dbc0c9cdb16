#pragma once
// The outline drawn by hand: [Set] fixes its start, the trackball draws it
// point by point, the knob takes it back or draws again what it took, and
// [Set] finishes it. A closed outline is joined back to its start; an
// outline that comes back near its start closes and finishes by itself.
#include <vector>

#include "zivudid/component/measure/calipers/HShapeDrawer.h"
#include "zivudid/framework/commontool/HErose.h"

class HDrawerTrace;

// A state of the hand-drawn outline: its shape is the drawer's outline.
class HTraceDrawerState : public HShapeDrawerState {
 public:
  virtual const HErose* GetShape(const HDrawerTrace& drawer) const;
};

class HDrawerTrace : public HShapeDrawer {
 public:
  // Room for this many points at first, and how the outline grows.
  static constexpr int32_t kTraceRoom = 2000;
  static constexpr int16_t kTraceGrowth = 500;
  // An outline this long (pixels) finishes at the next move.
  static constexpr int32_t kLongestTrace = 2000;
  // An outline at least this long closes within kCloseDistance of its start.
  static constexpr int32_t kShortestClosing = 16;
  static constexpr float kCloseDistance = 6.0f;

  HDrawerTrace(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks);
  void DrawLabel(int32_t index) override;
  void RedrawMarks(bool inactive) override;
  bool IsInside(const HRect& rect) const override;
  std::unique_ptr<HShapePersistObject> CreatePersistShape() const override;
  void RestoreShape(const HShapePersistObject& shape) override;

  HErose& Trace() { return m_trace; }
  const HErose& Trace() const { return m_trace; }
  // None in the first state.
  const HErose* GetCurrentShape() const;
  bool IsClosed() const { return m_closed; }
  void SetClosed(bool closed) { m_closed = closed; }
  HPoint StartPoint() const { return startPoint; }
  void SetStartPoint(HPoint p) { startPoint = p; }
  std::vector<HPoint>& RedoStack() { return redoStack; }
  // Adds the point to the outline. Drawn solid, only the segment it adds is
  // drawn: a hand trace of thousands of points is not drawn whole again at
  // each one. A styled line (its dashes run along the whole outline) is.
  void AddTracePoint(HPoint p);
  // Takes the outline's last point back; drawn solid, only its segment is
  // erased.
  void RemoveLastTracePoint();
  // The whole outline; drawn solid, segment by segment as AddTracePoint
  // draws it and then its last point, so that a restored outline shows the
  // pixels it was drawn with.
  void DrawTrace(bool dashed);

 protected:
  void CreatePatterns() override;
  void CreateStates() override;

 private:
  HErose m_trace;
  bool m_closed = false;
  HPoint startPoint;
  std::vector<HPoint> redoStack;
};
