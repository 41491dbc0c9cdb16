#pragma once
// The drawers of the spectral (PW/CW) display: one measure position, the
// envelope traced by hand from a start to an end position, and two measure
// positions each marked by a guide over the spectrum's full height.
#include <cstdint>
#include <vector>

#include "zivudid/component/measure/calipers/HCrossCursor.h"
#include "zivudid/component/measure/calipers/HTwoAnchorDrawer.h"
#include "zivudid/framework/commontool/HErose.h"

// One measure position: it follows the trackball and one [Set] fixes it.
class HDrawerVelo : public HPwCursorDrawer {
 public:
  HDrawerVelo(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks);
  int32_t GetCursorKind() const override { return 13; }
  void DrawLabel(int32_t index) override;
  void RedrawMarks(bool inactive) override;
  bool IsInside(const HRect& rect) const override;
  std::unique_ptr<HShapePersistObject> CreatePersistShape() const override;
  void RestoreShape(const HShapePersistObject& shape) override;
  HPoint MeasurePoint() const { return measurePoint; }
  void SetMeasurePoint(HPoint p) { measurePoint = p; }
  // The measure point when it lies on the image region, else false.
  bool GetPointInRegion(HPoint& out) const;

 protected:
  void CreatePatterns() override;
  void CreateStates() override;

 private:
  HPoint measurePoint{-1, -1};
};

// Keeps a line's points off a rectangle (left <= x < right, top <= y <
// bottom): the direction line shows outside the measure box only.
class UDrawerDirectLineFilter {
 public:
  explicit UDrawerDirectLineFilter(const HRect& box) : m_box(box) {}
  std::vector<HPoint> Filter(const std::vector<HPoint>& points) const;

 private:
  HRect m_box;
};

// The colour velocity's angles, in whole degrees. The signed deviation of
// a line from the vertical (-90 to 90; 90 for a horizontal line).
int32_t AngleOfLine(const HLine& line);
// The acute angle between two directions (0 to 90).
int32_t FoldAngleTo90(int32_t angle);
// The acute angle between a direction and a line.
int32_t AngleToLine(int32_t angle, const HLine& line);

// One point on a colour image, marked by a 7 by 7 box; then the knob turns a
// direction line through it, which the ruler's angle correction measures
// against the beam.
class HDrawerVeloC : public HShapeDrawer {
 public:
  static constexpr int32_t kBoxHalf = 3;
  static constexpr int32_t kDirectionLength = 40;
  HDrawerVeloC(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks);
  int32_t GetCursorKind() const override { return 13; }
  HCursorStrategy* CreateCursorStrategy(int32_t) override;
  void DrawLabel(int32_t index) override;
  std::unique_ptr<HShapePersistObject> CreatePersistShape() const override;
  void RestoreShape(const HShapePersistObject& shape) override;

  HPoint GetMeasurePoint() const { return directionCursor.GetCentre(); }
  int32_t GetCursorAngle() const { return directionCursor.GetAngle(); }
  void SetReferenceLine(const HLine& line) { referenceLine = line; }
  const HLine& GetReferenceLine() const { return referenceLine; }
  HJointCursor& Cursor() { return directionCursor; }
  const HRect& MeasureBox() const { return measureBox; }
  // A knob step of s degrees, made 19 degrees longer when it would leave
  // the direction line within 10 degrees of perpendicular to the reference.
  int32_t StepAvoidingPerpendicular(int32_t step) const;
  void DrawMeasureBox(HPoint p);
  void DrawDirectionLine();

 protected:
  void CreatePatterns() override;
  void CreateStates() override;

 private:
  HJointCursor directionCursor;
  HRect measureBox;
  HLine referenceLine;
};

// The pixels of the polyline through n points in the order drawn: each line
// from its start to its end, a pixel where two lines meet once.
std::vector<HPoint> PolylinePixels(const HPoint* points, int32_t n);

// The base of the drawers whose shape is a spectral curve.
class HPWCurveDrawer : public HPwCursorDrawer {
 public:
  using HPwCursorDrawer::HPwCursorDrawer;
  int32_t GetCursorKind() const override { return 13; }
  virtual int32_t GetTracePointCount() const = 0;
  // Fills GetTracePointCount() entries of each.
  virtual void GetTracePoints(int16_t* xs, int16_t* ys) const = 0;
};

// The envelope by hand: [Set] its start, the trackball draws it column by
// column to the right (left takes it back), [Set] its end.
class HDrawerPWTrace : public HPWCurveDrawer {
 public:
  static constexpr int32_t kTraceRoom = 1000;
  static constexpr int16_t kTraceGrowth = 100;
  HDrawerPWTrace(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks);
  void DrawLabel(int32_t index) override;
  void RedrawMarks(bool inactive) override;
  bool IsInside(const HRect& rect) const override;
  std::unique_ptr<HShapePersistObject> CreatePersistShape() const override;
  void RestoreShape(const HShapePersistObject& shape) override;
  // The rasterised pixels of the trace as drawn.
  int32_t GetTracePointCount() const override;
  void GetTracePoints(int16_t* xs, int16_t* ys) const override;

  HErose& Trace() { return m_trace; }
  const HErose& Trace() const { return m_trace; }
  // The first point of the trace in column x; (0, 0) when there is none.
  HPoint FirstPointInColumn(int32_t x) const;
  void AddTracePoint(HPoint p);
  // Takes the last point back, never the first.
  void RemoveLastPoint();
  void DrawTrace();

 protected:
  void CreatePatterns() override;
  void CreateStates() override;

 private:
  HErose m_trace;
};

// Two measure positions with a guide each and the line between them:
// [Change] swaps which position the trackball moves.
class HDrawerAcceleration : public HCrossCursorDrawer {
 public:
  HDrawerAcceleration(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks);
  int32_t GetCursorKind() const override { return 13; }
  void DrawLabel(int32_t index) override;
  void RestoreShape(const HShapePersistObject& shape) override;
  void DrawJoin();

 protected:
  void CreatePatterns() override;
  void CreateStates() override;
};

// The mitral regurgitation time: the instants the jet passes the -1 m/s and
// the -3 m/s levels. Both levels are drawn across the spectrum and the
// points stay on them, so only the time is chosen.
class HMRIntegralDrawer : public HPwCursorDrawer {
 public:
  HMRIntegralDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks);
  // The crosshair alone: the two level lines mark the rows.
  HCursorStrategy* CreateCursorStrategy(int32_t kind) override { (void)kind; return CreateCrosshairStrategy(true); }
  int32_t GetCursorKind() const override { return 13; }
  std::unique_ptr<HShapePersistObject> CreatePersistShape() const override;
  void RestoreShape(const HShapePersistObject& shape) override;
  void SetScales(float velocityPerPixel, float msPerPixel, int32_t baseline, bool inverted);
  // The row of a velocity of v cm/s away from the probe.
  int32_t LevelRow(float v) const;
  void DrawLevel1Line();
  void ClearLevel1Line() { ClearShapePattern(4); }
  void DrawLevelLine(float v, int32_t i);
  void DrawVertical(int32_t x, int32_t i);
  HPoint& Point1() { return m_p1; }
  HPoint& Point2() { return m_p2; }
  HPoint Point1() const { return m_p1; }
  HPoint Point2() const { return m_p2; }

 protected:
  void CreatePatterns() override;
  void CreateStates() override;

 private:
  HPoint m_p1{0, 0}, m_p2{0, 0};
  float m_velocityPerPixel = 0, m_msPerPixel = 0;
  int32_t m_baseline = 0;
  bool m_inverted = false;
};

// The mitral deceleration: a line from the E peak down its slope; its end
// may not cross the zero line.
class HMVDctDrawer : public HPwCursorDrawer {
 public:
  HMVDctDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks);
  int32_t GetCursorKind() const override { return 13; }
  void DrawLabel(int32_t index) override;
  std::unique_ptr<HShapePersistObject> CreatePersistShape() const override;
  void RestoreShape(const HShapePersistObject& shape) override;
  HLine& GetMeasureLine() { return m_line; }
  const HLine& GetMeasureLine() const { return m_line; }
  void SetBaseline(int32_t row) { m_baseline = row; }
  int32_t GetBaseline() const { return m_baseline; }

 protected:
  void CreatePatterns() override;
  void CreateStates() override;

 private:
  HLine m_line;
  int32_t m_baseline = 0;
};

// The mitral pressure half-time: after the peak the cursor stays on the row
// of peak / sqrt(2), half the pressure; the deceleration line shows extended
// to the zero line.
class HMVPhtDrawer : public HPwCursorDrawer {
 public:
  // From the peak through the half-pressure row to the zero line: 2 + sqrt(2).
  static constexpr double kExtension = 3.414214;
  HMVPhtDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks);
  int32_t GetCursorKind() const override { return 13; }
  std::unique_ptr<HShapePersistObject> CreatePersistShape() const override;
  void RestoreShape(const HShapePersistObject& shape) override;
  HLine& GetMeasureLine() { return m_line; }
  const HLine& GetMeasureLine() const { return m_line; }
  HLine& ExtendedLine() { return m_extended; }
  void SetBaseline(int32_t row) { m_baseline = row; }
  int32_t GetBaseline() const { return m_baseline; }
  int32_t HalfRow() const { return m_halfRow; }
  void SetHalfRow(int32_t row) { m_halfRow = row; }
  // Where the deceleration through column x of the half row meets the zero
  // line.
  HPoint ExtendedEnd(int32_t x) const;
  // The last column of the mark pattern group's area.
  int32_t LastColumn() const;

 protected:
  void CreatePatterns() override;
  void CreateStates() override;

 private:
  HLine m_line, m_extended;
  int32_t m_baseline = 0;
  int32_t m_halfRow = 0;
};

// Rounding of the half-time drawer: half up, in double precision.
int32_t RoundHalfUp(double v);

// Two instants of a time-line image: full-height guides at both, the
// second point held on the first one's row.
class HTimeDrawer : public HCrossCursorDrawer {
 public:
  HTimeDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks);
  int32_t GetCursorKind() const override { return 13; }
  // The states draw the labels themselves.
  void DrawLabel(int32_t) override {}

 protected:
  void CreatePatterns() override;
  void CreateStates() override;
};

// The systolic peak and the end-diastolic point, each with its guide; the
// ruler reads both points live, the first before its [Set] too.
class HRIDrawer : public HCrossCursorDrawer {
 public:
  HRIDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks);
  int32_t GetCursorKind() const override { return 13; }
  void RestoreShape(const HShapePersistObject& shape) override;
  HPoint& RiPoint(int32_t i) { return m_ri[i & 1]; }
  HPoint RiPoint(int32_t i) const { return m_ri[i & 1]; }

 protected:
  void CreatePatterns() override;
  void CreateStates() override;

 private:
  HPoint m_ri[2] = {HPoint(0, 0), HPoint(0, 0)};
};
