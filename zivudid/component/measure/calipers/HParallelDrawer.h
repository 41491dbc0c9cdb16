#pragma once
// Parallel lines across a wall's layers: a full-screen cross cursor whose
// direction the knob turns; the first [Set] fixes the first point and the
// direction, every later point lies on the measuring axis (the cross line
// from the first point towards the image's edge) at the pointer's distance
// from the first point, marked by a short tick along the chosen direction.
// The ruler reports the gaps between neighbouring points along the axis.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "zivudid/component/measure/calipers/HCrossCursor.h"
#include "zivudid/component/measure/calipers/HRuler.h"

// The lines as an image file keeps them: tag 0 the first point, tag 1 where
// the cursor stood when the drawing finished, tag 2 the point count (a
// signed 32-bit little-endian number), tags 3 on one point each.
class HPersistParallel : public HShapePersistObject {
 public:
  // More points than a parallel ruler sets: the record is damaged.
  static constexpr int32_t kMaxPoints = 5;
  bool WriteTo(HElement* parent, int32_t tag) const override;
  // A count out of range or a point of another length refuses the record
  // and leaves it as it was.
  bool ReadFrom(HElement* parent, int32_t tag) override;
  HPoint first;
  HPoint finish;
  std::vector<HPoint> points;
};

// The points of a ruler of lines: the highest of meanings 3, 2, 1, 0 asked
// plus 2, else 2.
int32_t PointCountAsked(const std::function<bool(int32_t)>& asks);

namespace ParallelGeometry {
// A segment of length l centred on p across the reference line; each end
// rounded half away from zero, the end worked out from the rounded start.
HLine PerpendicularTick(const HLine& reference, HPoint p, int32_t l);
// The point d from `from` along the line, towards the line's start.
HPoint PointAlongAxis(const HLine& line, HPoint from, float d);
// Whether p lies on the start's side of the line's end along its longer
// axis.
bool IsOnAxisSide(const HLine& line, HPoint p);
// Stable, by the distance from the first point in x when the first two
// points differ more in x than in y, else in y.
void SortAlongAxis(std::vector<HPoint>& points);
}  // namespace ParallelGeometry

class HParallelDrawer : public HShapeDrawer {
 public:
  static constexpr int32_t kTickLength = 16;
  // Shape pattern 0 the axis, 1 the cursor's line, 2 on the points' ticks.
  static constexpr int32_t kAxisPattern = 0, kLinePattern = 1, kFirstTickPattern = 2;

  // maximum: how many points the drawing takes, 2 to 5.
  HParallelDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks, int32_t maximum);
  int32_t GetCursorKind() const override { return 13; }
  bool TakesKnob() const override { return m_knobEnabled; }
  void DrawLabel(int32_t index) override;
  void RedrawMarks(bool inactive) override;
  bool IsInside(const HRect& rect) const override;
  std::unique_ptr<HShapePersistObject> CreatePersistShape() const override;
  void RestoreShape(const HShapePersistObject& shape) override;

  void SetKnobEnabled(bool enabled) { m_knobEnabled = enabled; }
  // The direction 0 again, as a drawer without the knob keeps it.
  void ResetDirection();
  // The direction the next parallel drawing starts with, shared by all.
  static int16_t LastDirection();
  static void SetLastDirection(int16_t degrees);

  int32_t GetMaximum() const { return m_max; }
  // The points set, with the point under the cursor while it moves.
  const std::vector<HPoint>& GetPoints() const { return m_points; }
  int32_t GetPointCount() const { return static_cast<int32_t>(m_points.size()); }
  const HLine& GetAxis() const { return m_axis; }
  int16_t GetDirection() const { return m_cross.GetAngle(); }
  HPoint GetFinish() const { return m_finish; }

  // The steps of the states (they hold no geometry of their own).
  void MoveCross(int32_t x, int32_t y);
  void Turn(int32_t delta);
  void SetFirstPoint(int32_t x, int32_t y);
  void MoveOnAxis(int32_t x, int32_t y);
  // False when the point is the last one again without a move between.
  bool AddPoint(int32_t x, int32_t y, bool checkRepeat);
  // Takes the last point away; false when none was there.
  bool TakeBackPoint();
  void SwitchPoint();
  void Finish();
  void ShowCross(bool shown);
  void ClearAll();

 protected:
  void CreatePatterns() override;
  void CreateStates() override;

 private:
  void FitCrossToRegion();
  void DrawCrossLine();
  void DrawTick(int32_t index);
  void DrawAxis();

  HCrossCursor m_cross;
  HRect m_crossRegion;
  HLine m_axis;
  std::vector<HPoint> m_points;
  int32_t m_max;
  HPoint m_first;
  HPoint m_finish;
  int32_t m_switch = 0;
  bool m_knobEnabled = true;
  // A move since the last point was set or taken back.
  bool m_moved = false;
};

// The distances between up to five parallel lines, in millimetres, under
// meanings 0 to 3; code 12 turns the lines by the knob, code 13 (M mode)
// keeps them across the strip.
class HRulerParallel : public HSingleShapeDrawerRuler {
 public:
  HRulerParallel(HObject* parent, HRulerView* view, const HRulerStartInfo& request, bool knob);
  const char* GetClassName() const override { return "HRulerParallel"; }
  void FillResults(std::vector<HRulerValue>& set) override;
  HParallelDrawer* Parallel() const { return static_cast<HParallelDrawer*>(GetDrawer()); }
};
