#pragma once
// The envelope of a spectrum as a spline: [Set] control points from left to
// right; while the trackball moves, the curve runs on to the cursor as a
// provisional last point and the values follow; [Set] twice on the last
// point (or the fiftieth point) ends it; the back action, or a move three or
// more pixels left of the last point, takes the last point back.
#include <cstdint>
#include <vector>

#include "zivudid/component/measure/calipers/HSpline.h"
#include "zivudid/component/measure/calipers/HZivudidDrawers.h"

class HSplinePWDrawer : public HPWCurveDrawer {
 public:
  static constexpr int32_t kMaxControlPoints = 50;
  // The guide patterns the spectrum curve drawers keep before anything else.
  static constexpr int32_t kGuidePatterns = 4;
  HSplinePWDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks, int32_t maximum = kMaxControlPoints);
  void DrawLabel(int32_t index) override;
  // The completing Set of the layer: after a move, the cursor's point ends
  // the trace.
  void OnSet(int32_t x, int32_t y) override;
  // The guides and the drawn curve inside the rectangle.
  bool IsInside(const HRect& rect) const override;
  std::unique_ptr<HShapePersistObject> CreatePersistShape() const override;
  void RestoreShape(const HShapePersistObject& shape) override;
  // The pixels drawn in the segments, segment after segment.
  int32_t GetTracePointCount() const override;
  void GetTracePoints(int16_t* xs, int16_t* ys) const override;

  const HImpSpline& Spline() const { return m_spline; }
  int32_t GetControlCount() const { return m_spline.GetControlCount(); }
  int32_t GetMaximum() const { return m_maximum; }
  bool Moved() const { return m_moved; }
  void SetMoved(bool moved) { m_moved = moved; }

  // The spline as it is edited: each change redraws the segments whose
  // shape depends on the point changed.
  int32_t AddPoint(HPoint p);
  int32_t AddPointAndDraw(HPoint p);
  void RemoveLastControlPoint() { m_spline.RemoveLastControlPoint(); }
  // Takes the last point back with its rubber-band segments; returns the
  // count left minus one.
  int32_t RemoveLastPoint() { return m_spline.RemoveLastPoint(); }
  // The drawer's own steps, shared by its states.
  void AddPointStep(int32_t x, int32_t y);
  void BackStep();
  // The cursor as the last point for a moment: drawn, measured, taken off.
  void Preview(int32_t x, int32_t y);

 protected:
  void CreatePatterns() override;
  void CreateStates() override;

 private:
  int32_t m_maximum;
  HImpSpline m_spline;
  bool m_moved = false;
};
