#pragma once
// The automatic intima-media thickness: a region carried over the frozen
// image by the trackball; [Set] has the wall's two borders searched in it.
// Afterwards whatever lies under the cursor says what [Set] does: the
// region's interior moves it, an edge or a corner sizes it (each searched
// again once confirmed), a border's point is dragged up or down; the right
// button redraws one border, or both, by hand; [Set] on empty ground ends.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/measure/calipers/HPersistShapes.h"
#include "zivudid/component/measure/calipers/HRuler.h"
#include "zivudid/component/measure/presets/HIMTBorders.h"
#include "zivudid/framework/commontool/HErose.h"

class HROIRulerDrawer;
class HROIRulerDrawerState1;
class HSinglePtn;

// The region's two corners and the wall marker's (tag 0), then the two
// traces as drawn (tags 1 and 2).
class HPersistIMT : public HShapePersistObject {
 public:
  bool WriteTo(HElement* parent, int32_t tag) const override;
  bool ReadFrom(HElement* parent, int32_t tag) override;
  HPersistPoints<4> corners;
  HPersistErose outline1, outline2;
};

// The region's inclusive corners.
struct HIMTRoi {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int32_t Width() const { return x2 - x1 + 1; }
  int32_t Height() const { return y2 - y1 + 1; }
  bool Contains(int32_t x, int32_t y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// The border record and the two traces' points it points at; the results
// in pixels. Deleting it ends the measurement's searches.
class HIMTTraceData {
 public:
  explicit HIMTTraceData(int32_t wallFlag) : m_wall(wallFlag) {}
  ~HIMTTraceData();
  HIMTTraceData(const HIMTTraceData&) = delete;
  HIMTTraceData& operator=(const HIMTTraceData&) = delete;

  // A new record with both traces seeded: one point a column of the
  // region, on its top row (trace 1) and its bottom row (trace 2).
  void Allocate(const HIMTRoi& roi);
  // full: a search of the region (seeding it first when there is no
  // record); then, either way, the results from the traces.
  void Detect(const HIMTRoi& roi, float pixelSize, bool full);
  void Interpolate();
  void ResetResults();
  bool HasRecord() const { return m_record != nullptr; }
  const HIMTBorderRecord* Record() const { return m_record.get(); }

  // In pixels; 0 without a record, kIMTNoValue without a value.
  float GetMax() const { return Result(IMT_MAX); }
  float GetMin() const { return Result(IMT_MIN); }
  float GetMean() const { return Result(IMT_MEAN); }
  float GetMeasureLength() const { return Result(IMT_LENGTH); }
  float GetStd() const { return Result(IMT_STD); }
  float GetQualityIndex() const { return Result(IMT_QUALITY); }

  // Trace 1 or 2; 0 and null for any other index.
  int32_t GetPointCount(int32_t index) const;
  const HIMTTracePoint* GetPoints(int32_t index) const;
  void AllocPoints(int32_t index, int32_t n);
  void SetPointCount(int32_t index, int32_t n);
  // The valid point nearest in x (strictly nearer wins, from 2000 pixels);
  // nearest stays as given when there is none.
  void FindNearestByX(int32_t index, HPoint p, HPoint& nearest) const;
  // The valid point nearest in x, the nearer in y on a tie: a hit when it
  // lies less than 5 pixels away in x and less than 3 in y.
  bool HitTest(int32_t index, HPoint p, HPoint& nearest) const;
  // The first valid point at oldPoint moves to newPoint and the results
  // follow; false, nothing changed, when there is none.
  bool ReplacePoint(int32_t index, HPoint oldPoint, HPoint newPoint);
  // A hand-drawn outline becomes one point a column from its left end to
  // its right end, straight between its points.
  void SetFromOutline(const HErose& outline, int32_t index);

 private:
  float Result(int32_t slot) const { return m_record ? m_record->results[slot] : 0.0f; }
  std::vector<HIMTTracePoint>* Trace(int32_t index);
  const std::vector<HIMTTracePoint>* Trace(int32_t index) const;
  void Attach();
  std::unique_ptr<HIMTBorderRecord> m_record;
  std::vector<HIMTTracePoint> m_points[2];
  int32_t m_wall;
  bool m_searching = false;
};

// One step of an adjustment; a strategy owns its states.
class HAdjustIMTStrategy;
class HIMTMouseEventState {
 public:
  explicit HIMTMouseEventState(HAdjustIMTStrategy& strategy) : m_strategy(strategy) {}
  virtual ~HIMTMouseEventState() = default;
  virtual void OnMove(int32_t, int32_t) {}
  // To the next state (both traces off the screen meanwhile).
  virtual void OnSet();
  virtual int32_t OnBack() { return 0; }
  virtual void OnKnob(int32_t) {}
  virtual void Activate() {}
  virtual void Reactivate() {}
  HIMTMouseEventState* next = nullptr;
  HIMTMouseEventState* alternative = nullptr;

 protected:
  HAdjustIMTStrategy& Strategy() const { return m_strategy; }
  HROIRulerDrawer& Drawer() const;
  HROIRulerDrawerState1& Owner() const;
  void GoTo(HIMTMouseEventState* state, bool forward);

 private:
  HAdjustIMTStrategy& m_strategy;
};

// What a [Set] on one target starts: its states in order, the first one
// current.
class HAdjustIMTStrategy {
 public:
  HAdjustIMTStrategy(HROIRulerDrawerState1& owner, HROIRulerDrawer& drawer) : m_owner(owner), m_drawer(drawer) {}
  virtual ~HAdjustIMTStrategy() = default;
  HAdjustIMTStrategy(const HAdjustIMTStrategy&) = delete;
  HAdjustIMTStrategy& operator=(const HAdjustIMTStrategy&) = delete;
  // Every result shows no value while the region changes.
  virtual void Begin();
  virtual void OnMove(int32_t x, int32_t y);
  void OnSet(bool set) {
    if (set && m_current) m_current->OnSet();
  }
  int32_t OnBack() { return m_current ? m_current->OnBack() : 0; }
  void OnKnob(int32_t delta) {
    if (m_current) m_current->OnKnob(delta);
  }
  virtual bool IsTraceAdjust() const { return false; }

  // The states, linked in the order added; the first becomes current.
  template <class S, class... A>
  S* Add(A... args) {
    auto state = std::make_unique<S>(*this, args...);
    S* raw = state.get();
    if (!m_states.empty()) m_states.back()->next = raw;
    m_states.push_back(std::move(state));
    if (!m_current) m_current = raw;
    return raw;
  }
  void SetCurrent(HIMTMouseEventState* state) { m_current = state; }
  HIMTMouseEventState* Current() const { return m_current; }
  HROIRulerDrawerState1& Owner() const { return m_owner; }
  HROIRulerDrawer& Drawer() const { return m_drawer; }

 private:
  HROIRulerDrawerState1& m_owner;
  HROIRulerDrawer& m_drawer;
  HIMTMouseEventState* m_current = nullptr;
  std::vector<std::unique_ptr<HIMTMouseEventState>> m_states;
};

// The strategy for a target kind (1, 2 a trace; 3 the interior; 4, 5 the
// right and left edges; 6, 7 the top and bottom; 8 to 11 the top-left,
// top-right, bottom-left and bottom-right corners; any other, nothing).
std::unique_ptr<HAdjustIMTStrategy> CreateIMTStrategy(int32_t kind, HROIRulerDrawerState1& owner,
                                                      HROIRulerDrawer& drawer);
// Redrawing both traces by hand (trace 1 first), or only trace t.
std::unique_ptr<HAdjustIMTStrategy> CreateFullManualDrawTrace(HROIRulerDrawerState1& owner, HROIRulerDrawer& drawer);
std::unique_ptr<HAdjustIMTStrategy> CreateSemiManualDrawTrace(HROIRulerDrawerState1& owner, HROIRulerDrawer& drawer,
                                                              int32_t trace);

// The cursor a target shows: 3 and 4 the table's shapes, 122 a horizontal
// and 123 a vertical double arrow, 124 and 125 the two diagonal ones; null
// for any other kind.
HCursorStrategy* CreateIMTCursorStrategy(int32_t cursorKind);
// The arrows' shapes themselves (null for a kind without one).
const HCursorShapeRecord* IMTArrowCursorShape(int32_t cursorKind);

// One target under the cursor: its hit test, and the cursor and prompt it
// shows while the cursor stays on it.
class HIMTSensor {
 public:
  HIMTSensor(int32_t kind, int32_t cursorKind) : m_kind(kind), m_cursorKind(cursorKind) {}
  virtual ~HIMTSensor() = default;
  // The cursor left the target: the drawer's own cursor again.
  virtual void Deactivate(HROIRulerDrawer& drawer);
  // The cursor came onto it: its cursor; answers its kind.
  virtual int32_t Activate(HROIRulerDrawer& drawer);
  virtual bool HitTest(const HROIRulerDrawer& drawer, int32_t x, int32_t y) const = 0;
  int32_t Kind() const { return m_kind; }
  int32_t CursorKind() const { return m_cursorKind; }
  bool IsActive() const { return m_active; }

 protected:
  // Inside the rectangle of the two corners, edges included.
  static bool InArea(int32_t x, int32_t y, int32_t ax, int32_t ay, int32_t bx, int32_t by);

 private:
  int32_t m_kind, m_cursorKind;
  bool m_active = false;
};

// A target of the region's edges and corners, or a trace: index 1 top, 2
// right, 3 bottom, 4 left; or the trace 1 or 2.
class HAdjustSensor : public HIMTSensor {
 public:
  HAdjustSensor(int32_t kind, int32_t cursorKind, int32_t index) : HIMTSensor(kind, cursorKind), m_index(index) {}
  int32_t Index() const { return m_index; }

 private:
  int32_t m_index;
};

class HAdjustROISizeSensor : public HAdjustSensor {
 public:
  using HAdjustSensor::HAdjustSensor;
  int32_t Activate(HROIRulerDrawer& drawer) override;
};

// The right (2) or left (4) edge, 3 pixels either side, 5 short of the corners.
class HWidthSensor : public HAdjustROISizeSensor {
 public:
  using HAdjustROISizeSensor::HAdjustROISizeSensor;
  bool HitTest(const HROIRulerDrawer& drawer, int32_t x, int32_t y) const override;
};

// The top (1) or bottom (3) edge.
class HHeightSensor : public HAdjustROISizeSensor {
 public:
  using HAdjustROISizeSensor::HAdjustROISizeSensor;
  bool HitTest(const HROIRulerDrawer& drawer, int32_t x, int32_t y) const override;
};

// The corners: 4 pixels round the start or the end of the top (1) or the
// bottom (3) edge.
class HCornerSensor : public HAdjustROISizeSensor {
 public:
  HCornerSensor(int32_t kind, int32_t cursorKind, int32_t edge, bool end)
      : HAdjustROISizeSensor(kind, cursorKind, edge), m_end(end) {}
  bool HitTest(const HROIRulerDrawer& drawer, int32_t x, int32_t y) const override;

 private:
  bool m_end;
};
class HLeftTopSensor : public HCornerSensor {
 public:
  HLeftTopSensor() : HCornerSensor(8, 124, 1, false) {}
};
class HRightTopSensor : public HCornerSensor {
 public:
  HRightTopSensor() : HCornerSensor(9, 125, 1, true) {}
};
class HLeftBottomSensor : public HCornerSensor {
 public:
  HLeftBottomSensor() : HCornerSensor(10, 125, 3, false) {}
};
class HRightBottomSensor : public HCornerSensor {
 public:
  HRightBottomSensor() : HCornerSensor(11, 124, 3, true) {}
};

// A valid point of trace 1 or 2 near the cursor; shown highlighted.
class HTraceSensor : public HAdjustSensor {
 public:
  explicit HTraceSensor(int32_t trace) : HAdjustSensor(trace, 4, trace) {}
  int32_t Activate(HROIRulerDrawer& drawer) override;
  void Deactivate(HROIRulerDrawer& drawer) override;
  bool HitTest(const HROIRulerDrawer& drawer, int32_t x, int32_t y) const override;
};

// The middle half of the region.
class HMoveROIPosSensor : public HIMTSensor {
 public:
  HMoveROIPosSensor() : HIMTSensor(3, 3) {}
  int32_t Activate(HROIRulerDrawer& drawer) override;
  bool HitTest(const HROIRulerDrawer& drawer, int32_t x, int32_t y) const override;
};

// The targets under the cursor, tested in a fixed order (the traces first,
// then the edges, the corners, the interior); the first hit wins. One
// registry for the process; a drawer's end clears it.
class HIMTSensorRegistry {
 public:
  // The registry, its sensors made afresh when they do not exist.
  static HIMTSensorRegistry& GetInstance();
  // The kind under (x, y), 0 for none; a change of kind takes the old
  // target's cursor and prompt away and shows the new one's.
  int32_t Sense(HROIRulerDrawer& drawer, int32_t x, int32_t y);
  // The kind a hit test finds there, without showing anything.
  static int32_t KindAt(const HROIRulerDrawer& drawer, int32_t x, int32_t y);
  // 1 or 2 for the trace under (x, y), 0 for neither.
  static int32_t HitTraceAt(const HROIRulerDrawer& drawer, int32_t x, int32_t y);
  HIMTSensor* FindSensor(int32_t kind) const;
  std::unique_ptr<HAdjustIMTStrategy> CreateStrategy(HROIRulerDrawerState1& owner, HROIRulerDrawer& drawer) const {
    return CreateIMTStrategy(m_current, owner, drawer);
  }
  // The sensors go; the next measurement starts with new ones and nothing
  // reported.
  void Clear();
  int32_t LastKind() const { return m_last; }
  const std::vector<std::unique_ptr<HIMTSensor>>& Sensors() const { return m_sensors; }

 private:
  void CreateSensors();
  std::vector<std::unique_ptr<HIMTSensor>> m_sensors;
  bool m_created = false;
  int32_t m_current = 0;
  int32_t m_last = -1;
};

// The drawer's editing state: it hands the input to the adjustment that
// its [Set] started.
class HROIRulerDrawerState : public HShapeDrawerState {
 public:
  virtual void OnDrawerSet(HROIRulerDrawer&, int32_t, int32_t) {}
};

class HROIRulerDrawerState1 : public HROIRulerDrawerState {
 public:
  HROIRulerDrawerState1();
  void Enter(HShapeDrawer& d) override;
  void EnterWithUpdate(HShapeDrawer& d) override;
  void OnSet(HShapeDrawer& d, int32_t x, int32_t y) override;
  void OnMove(HShapeDrawer& d, int32_t x, int32_t y) override;
  void OnBack(HShapeDrawer& d, int32_t x, int32_t y) override;
  void OnKnob(HShapeDrawer& d, int32_t delta) override;
  void OnDrawerSet(HROIRulerDrawer& d, int32_t x, int32_t y) override;
  // The strategy goes; it is freed once the input that ended it is done.
  void EndStrategy();
  void StartFullManualDraw(HROIRulerDrawer& d, int32_t index);
  void StartSemiManualDraw(HROIRulerDrawer& d, int32_t trace);
  // Back to placing the region, the cursor at its centre.
  void EndManualDraw(HROIRulerDrawer& d);
  HAdjustIMTStrategy* Strategy() const { return m_strategy.get(); }

 private:
  void Replace(std::unique_ptr<HAdjustIMTStrategy> strategy);
  std::unique_ptr<HAdjustIMTStrategy> m_strategy;
  std::vector<std::unique_ptr<HAdjustIMTStrategy>> m_ended;
};

class HROIRulerDrawer : public HShapeDrawer {
 public:
  static constexpr int32_t kRoiPattern = 0, kMarkerPattern = 1;
  static constexpr int32_t kDefaultCursor = 1;
  // A roiWidth x roiHeight region centred on the cursor; wall 1 near, 0 far.
  HROIRulerDrawer(HRuler* ruler, HBitPtnGroup* marks, int32_t roiWidth, int32_t roiHeight, float pixelSize,
                  const HRect& imageRegion, int32_t wall, HPoint cursor);
  ~HROIRulerDrawer() override;
  void DrawLabel(int32_t index) override;
  // Leaving measurement mode ends the measurement, unless the region or a
  // hand-drawn trace is being changed.
  void OnSet(int32_t x, int32_t y) override;
  bool TakesKnob() const override { return true; }
  std::unique_ptr<HShapePersistObject> CreatePersistShape() const override;
  void RestoreShape(const HShapePersistObject& shape) override;

  const HIMTRoi& Roi() const { return m_roi; }
  int32_t Wall() const { return m_wall; }
  float PixelSize() const { return m_pixelSize; }
  const HRect& MoveRegion() const { return m_moveRegion; }
  HIMTTraceData& TraceData() { return m_data; }
  const HIMTTraceData& TraceData() const { return m_data; }
  // 1 top, 2 right, 3 bottom, 4 left (any other: the top).
  HLine GetEdge(int32_t index) const;
  // The wall's marker square's top-left corner: inside the region's
  // top-left corner for the far wall, its bottom-left for the near one.
  HPoint GetMarkerPoint() const;
  // Sizes within 1 to 10 mm high and 2 to 20 mm wide (whole millimetres);
  // false, undone, beyond them.
  bool ResizeROIHeight(int32_t edge, int32_t delta);
  bool ResizeROIWidth(int32_t edge, int32_t delta);
  void CentreROIAt(int32_t x, int32_t y);
  // A move that keeps the region on the image; otherwise the cursor goes
  // back to the region's centre (false).
  bool MoveROITo(int32_t x, int32_t y);
  void RedrawROI();
  // The cursor 8 pixels right of the region, beside its middle on the
  // lumen's side.
  void ParkCursor();
  void CentreCursor();
  void RunDetection(bool full);
  void ResetResults();
  void ApplyDrawnTrace(int32_t index);
  void ApplyDrawnTraces();
  void RebuildTraceShapes();
  void RebuildTraceShape(int32_t index);
  void RedrawTrace(int32_t index);
  void ClearTracePattern(int32_t index);
  void ClearTrace(int32_t index);
  HErose* GetTraceShape(int32_t index);
  // The pixels a trace shows (a hand-drawn one grows and shrinks at its end).
  std::vector<HPoint>& TracePixels(int32_t index) { return m_pixels[index == 2 ? 1 : 0]; }
  void ShowTracePixels(int32_t index);
  void FindNearestTracePoint(int32_t index, HPoint p, HPoint& nearest) const {
    m_data.FindNearestByX(index, p, nearest);
  }
  bool HitTrace(int32_t index, HPoint p, HPoint& nearest) const { return m_data.HitTest(index, p, nearest); }
  void ReplaceTracePoint(int32_t index, HPoint from, HPoint to);
  // The cursor the target under the cursor shows (3, 4, 122 to 125; 1 the
  // drawer's own), its strategy made with it.
  void UseCursor(int32_t kind);
  int32_t GetCursorKind() const override { return m_cursorKind; }
  // The arrows are drawn as the ruler's cursor; other kinds as ever.
  const HCursorShapeRecord* GetCursorMarkShape() const override;
  // Trace 1 or 2 in the colour given, or again in the region's.
  void HighlightTrace(int32_t index, uint32_t colour);
  void RestoreTraceColor(int32_t index);
  // Both traces in the colour.
  void SetTraceColor(uint32_t colour);
  int32_t HighlightedTrace() const { return m_highlighted; }
  // Trace 1 or 2's pattern (the ruler's own, so that it takes a colour of
  // its own); null for any other index.
  HSinglePtn* GetTracePattern(int32_t index) const;
  // The pixels trace 1 or 2's pattern shows.
  std::vector<HPoint> TracePatternPoints(int32_t index) const;
  // Whether the region may be measured: on a display of two views it must
  // lie inside one of them.
  bool IsROIAllowed(const HIMTRoi& roi) const;
  HRuler& Ruler() const { return *m_ruler; }

 protected:
  void CreatePatterns() override;
  void CreateStates() override;
  // The wall's marker square at its corner.
  void CreateMarker();

 private:
  // One side moved by delta; undone when the size leaves [minMm, maxMm].
  bool ResizeROI(int32_t& side, int32_t delta, bool height, int32_t minMm, int32_t maxMm);
  HRuler* m_ruler;
  HIMTRoi m_roi;
  HIMTTraceData m_data;
  HErose m_outline[2];
  std::vector<HPoint> m_pixels[2];
  HSinglePtn* m_tracePatterns[2] = {nullptr, nullptr};  // the ruler's
  float m_pixelSize;
  HRect m_moveRegion;
  int32_t m_wall;
  int32_t m_cursorKind = kDefaultCursor;
  int32_t m_highlighted = 0;
};

// The ruler: seven results from the borders found, the thicknesses in
// millimetres.
class HIMTRuler : public HSingleShapeDrawerRuler {
 public:
  static constexpr const char* kFreezeWarning = "you should freeze the image";
  static constexpr const char* kFlipWarning = "Can not measure on filp image";
  static constexpr const char* kRotationWarning = "Can not measure on rotation image";
  static constexpr const char* kProbeWarning = "Only linear array supports IMT";
  static constexpr float kDefaultRoiWidthMm = 10.0f;
  static constexpr float kRoiHeightMm = 4.0f;
  HIMTRuler(HObject* parent, HRulerView* view, const HRulerStartInfo& request, float roiWidthMm = 0.0f);
  const char* GetClassName() const override { return "HIMTRuler"; }
  bool AcceptsSet() override;
  bool ReportsByMeaning() const override { return true; }
  void FillResults(std::vector<HRulerValue>& set) override;
  // The finished colour for the region and both traces.
  void ShowInactive() override;
  HROIRulerDrawer* Drawer() const { return m_drawer; }
  // The region's width in mm the measurement item asked for (10 when it
  // asked for none).
  float GetROIWidth() const { return m_roiWidthMm; }
  // The region lies on the image's scanned part.
  bool IsROIOnImage(const HIMTRoi& roi);
  float WidthRemainder() const { return m_widthRemainder; }

 private:
  HROIRulerDrawer* m_drawer = nullptr;
  float m_roiWidthMm = kDefaultRoiWidthMm;
  float m_widthRemainder = 0.0f;
};
