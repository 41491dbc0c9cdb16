#pragma once
// The envelope of one cycle as the imaging side found it: the user sets the
// cycle's first and last columns, the reader fetches the envelope level the
// spectrum kept in each column between them, and the drawer draws it as one
// continuous curve. Levels run 0 to 255 over the spectrum's height from its
// bottom (from its top when the display is turned over).
#include <cstdint>
#include <memory>

#include "zivudid/component/measure/calipers/HZivudidDrawers.h"

class HRulerView;

// Where a trace drawer gets the envelope of a spectrum: its levels by
// column, and how a level becomes a screen row (the zero line's own row is
// kept clear). The runtime updates the three values when the view changes.
class HPWAutoDataInterface {
 public:
  HPWAutoDataInterface(bool inverted, int32_t baselineLevel, int32_t baselineRow)
      : m_inverted(inverted), m_level(baselineLevel), m_baseline(baselineRow) {}
  virtual ~HPWAutoDataInterface() = default;
  // count levels from screen column x; -1 where no envelope was found.
  virtual void ReadTrace(int32_t x, int16_t* levels, int32_t count, int32_t extra = 0) = 0;
  // The envelope followed is the one shown above the zero line.
  virtual bool IsDefaultTraceMode() const = 0;
  virtual void LevelsToRows(int16_t* values, int32_t count, const HRect& region) const = 0;
  virtual int32_t LevelToRow(int32_t level, bool inverted, int32_t left, int32_t top, int32_t right,
                             int32_t bottom) const = 0;

  int32_t GetLevel() const { return m_level; }
  int32_t GetBaseline() const { return m_baseline; }
  bool IsInverted() const { return m_inverted; }
  void SetLevel(int32_t v) { m_level = v; }
  void SetBaseline(int32_t v) { m_baseline = v; }
  void SetInverted(bool v) { m_inverted = v; }

 private:
  bool m_inverted;
  int32_t m_level;
  int32_t m_baseline;
};

// Reads the found envelope through the view that shows the spectrum and
// turns levels into screen rows.
class HPWAutoDataReader : public HPWAutoDataInterface {
 public:
  // The view is borrowed for the reader's life; it may be null (then no
  // column has an envelope and the trace setting is the default).
  HPWAutoDataReader(HRulerView* view, bool inverted, int32_t baselineLevel, int32_t baselineRow);
  void ReadTrace(int32_t x, int16_t* levels, int32_t count, int32_t extra = 0) override;
  bool IsDefaultTraceMode() const override;
  void LevelsToRows(int16_t* values, int32_t count, const HRect& region) const override;
  // The row of a level in the region; rows beside the zero line's own row
  // move one further out, clear of it.
  int32_t LevelToRow(int32_t level, bool inverted, int32_t left, int32_t top, int32_t right,
                     int32_t bottom) const override;
  // The level of the zero line's row.
  static int32_t ComputeBaselineLevel(bool inverted, int32_t top, int32_t bottom, int32_t baseline);

 private:
  HRulerView* m_view;
};

// [Set] the cycle's first column, [Set] its last; the envelope between is
// read once, when the second column is set (or a kept shape drawn again).
class HPWAutoTraceDrawer : public HPWCurveDrawer {
 public:
  // Columns closer than this are no cycle.
  static constexpr int32_t kMinSpan = 4;
  HPWAutoTraceDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks, const HRect& region,
                     std::unique_ptr<HPWAutoDataReader> reader);
  void DrawLabel(int32_t index) override;
  std::unique_ptr<HShapePersistObject> CreatePersistShape() const override;
  void RestoreShape(const HShapePersistObject& shape) override;
  // 1 until both columns stand at least kMinSpan apart, else one point a
  // column from the first to the last.
  int32_t GetTracePointCount() const override;
  // The columns and their envelope levels (a column without envelope takes
  // the zero line's level); levels, not rows: see ConvertTraceValues.
  void GetTracePoints(int16_t* xs, int16_t* ys) const override;
  void ConvertTraceValues(int16_t* values, int32_t count, const HRect& region) const;

  void SetPoint1(HPoint p) { m_p1 = p; }
  // Point 1 stays the left one.
  void SetPoint2(HPoint p);
  HPoint Point1() const { return m_p1; }
  HPoint Point2() const { return m_p2; }
  const HRect& SpectralRegion() const { return m_region; }
  HPWAutoDataReader& Reader() const { return *m_reader; }
  void TraceAndDraw();
  void DrawTrace(const int16_t* xs, int16_t* levels, int32_t n, bool hideEndMarks);
  // The full-height guide at column x into pattern i.
  void DrawColumnLine(int32_t x, int32_t i);

 protected:
  void CreatePatterns() override;
  void CreateStates() override;

 private:
  HPoint m_p1{-1, -1}, m_p2{-1, -1};
  HRect m_region;
  std::unique_ptr<HPWAutoDataReader> m_reader;
};

// The automatic calculation's own trace drawer: the same drawer, which the
// runtime places and draws itself (SetPoint1, SetPoint2, DrawTrace).
class HAutoCalcDrawer : public HPWAutoTraceDrawer {
 public:
  using HPWAutoTraceDrawer::HPWAutoTraceDrawer;
};

// A drawer without input that lends the runtime its patterns to mark the
// points it found on an automatic trace.
class HAutoPWLabelMarker : public HShapeDrawer {
 public:
  HAutoPWLabelMarker(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks, const HRect& region);
  // An X through the point, 3 pixels each way: the falling stroke dashed
  // into shape pattern i, the rising one into pattern i + 1.
  void DrawXMark(HPoint p, int32_t i);
  const HRect& SpectralRegion() const { return m_region; }

 protected:
  void CreatePatterns() override;
  void CreateStates() override;

 private:
  HRect m_region;
};
