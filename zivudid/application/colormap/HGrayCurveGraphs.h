#pragma once
// The gray curve editor's pieces: the natural spline its nine points span,
// the handles the trackball grabs, the curve graph that turns the points into
// a 256-entry map, and the histogram of the frozen picture under that map.
// Application thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HRectView.h"

class HMouseResApplicant;

// The natural cubic spline through (x[j], y[j]), j < n, x strictly
// ascending, sampled at 0, 1, ..., samples - 1 in single precision; each
// value truncated toward zero and kept within 0..maxY. False (out
// untouched) for fewer than two points or x that do not ascend.
bool SampleNaturalSpline(const float* x, const float* y, int32_t n, int32_t samples, int32_t maxY, int16_t* out);

// The handles' notices to their graph.
enum HGraspNotice : int32_t {
  GRASP_GRABBED = 4096,
  GRASP_RELEASED = 4097,
  GRASP_CANCELLED = 4098,
  GRASP_MOVED = 4099,  // data: dy << 16 | dx (16 bits each)
};

// A handle the trackball moves: a left click grabs it (the trackball's
// movements then come to it alone), a second one lets it go, the right
// button gives up the move. Its notices go to its graph.
class HGrasp : public HSinglePtn {
 public:
  HGrasp(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HGrasp() override;
  bool IsGrabbed() const { return m_grabbed; }
  void OnLButtonDown(HMessage& mail) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnRButtonUp(HMessage& mail) override;
  void OnMouseMove(HMessage& mail) override;

 protected:
  void ShowRecord(const std::vector<uint8_t>& record, uint32_t colour);

 private:
  void Let(bool grabbed);
  std::unique_ptr<HMouseResApplicant> m_mouse;
  bool m_armed = false;
  bool m_grabbed = false;
};

// A control point: a 5 x 5 disc, gray, green while selected.
class HPointGrasp : public HGrasp {
 public:
  static constexpr uint32_t kNormalColour = 0xB4B4B4;
  static constexpr uint32_t kSelectedColour = 0xAA00AA00;  // green, the top byte 170 as well
  HPointGrasp(HObject* parent, int32_t id, int32_t x, int32_t y);
  const char* GetClassName() const override { return "HPointGrasp"; }
  void SetSelected(bool selected);
  static std::vector<uint8_t> DiscRecord(uint32_t colour);
};

// A level line: one column of 200 points, green, 1 pixel wide.
class HVLineGrasp : public HGrasp {
 public:
  static constexpr int32_t kPoints = 200;
  HVLineGrasp(HObject* parent, int32_t id, int32_t x, int32_t top, int32_t bottom);
  const char* GetClassName() const override { return "HVLineGrasp"; }
};

// The gray curve: nine points over a grid, the spline through them drawn as
// a curve and sampled into the map. Posts 4045 (data: the map) when the map
// changed and 4098 (param: point, data: level << 16 | output) when a point
// was selected or moved; a trackball drag reports its map at the next idle
// mail, a release or cancel at once.
class HGrayTransGraph : public HRectView {
 public:
  static constexpr int32_t kCurveChanged = 4045;
  static constexpr int32_t kPointChanged = 4098;
  static constexpr int32_t kFirstHandleId = 16451;
  static constexpr int32_t kMargin = 4;
  static constexpr uint32_t kCurveColour = 0xC8C8C8;
  static constexpr uint32_t kGridColour = 0x000046;

  HGrayTransGraph(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, int32_t levels,
                  int32_t points);
  ~HGrayTransGraph() override;
  const char* GetClassName() const override { return "HGrayTransGraph"; }

  // A map of `levels` entries and the control levels (0..255, ascending).
  void SetMap(const uint8_t* map, const int32_t* controlLevels);
  void SetSelectedX(int32_t level);
  void SetSelectedY(int32_t output);
  // Where the selected point may go: -1, -1 with none selected.
  void GetSelectedRange(int32_t& lo, int32_t& hi) const;
  void GetLevels(int32_t* levels) const;
  // A handle's notice, as its mouse handling sends it.
  void OnGraspNotice(int32_t index, int32_t notice, intptr_t data);

  const std::vector<uint8_t>& GetMap() const { return m_map; }
  const std::vector<int16_t>& GetPixelCurve() const { return m_pixelCurve; }
  float GetPointX(int32_t i) const { return m_x[static_cast<size_t>(i)]; }
  float GetPointY(int32_t i) const { return m_y[static_cast<size_t>(i)]; }
  int32_t GetSelected() const { return m_selected; }
  bool IsDragging() const { return m_dragging; }
  bool IsCommitted() const { return m_committed; }
  int32_t GetUsableWidth() const { return m_w; }
  int32_t GetMaxHeight() const { return m_h; }
  HPointGrasp* GetHandle(int32_t i) const { return m_handles[static_cast<size_t>(i)]; }
  HSinglePtn* GetCurve() const { return m_curve; }

  void Paint(HPainter& painter) override;
  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;

 private:
  void UpdateMap();
  void UpdatePixelCurve();
  void RedrawCurve();
  void PostPoint(int32_t i);
  void PostMap();
  void MoveHandle(int32_t i);
  int32_t LevelOf(int32_t i) const;

  int32_t m_levels;
  int32_t m_points;
  int32_t m_w, m_h;
  std::vector<uint8_t> m_map;
  std::vector<int16_t> m_pixelCurve;
  std::vector<float> m_x, m_y;
  std::vector<HPointGrasp*> m_handles;
  HSinglePtn* m_curve = nullptr;
  int32_t m_selected = -1;
  float m_savedX = 0, m_savedY = 0;
  bool m_dragging = false;
  bool m_committed = true;
};

// The gray histogram under the curve: one bar per column (its level the
// column over the pixels per level), scaled to the largest count, and two
// level lines, start and end, the trackball moves (start never past end).
// A line's level is reported to the parent synchronously as 4099
// (param: 0 start, 1 end; data: the level).
class HHistGraphForCurve : public HRectView {
 public:
  static constexpr int32_t kLevelNotice = 4099;
  static constexpr int32_t kFirstLineId = 16498;
  static constexpr int32_t kAxisGap = 18;
  static constexpr uint32_t kAxisColour = 0xC8C8C8;
  HHistGraphForCurve(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HHistGraphForCurve"; }
  void SetHistogram(const std::array<int32_t, 256>& counts);
  void SetLevels(int32_t start, int32_t end);
  int32_t GetStart() const { return m_start; }
  int32_t GetEnd() const { return m_end; }
  float GetBar(int32_t level) const { return m_bars[static_cast<size_t>(level)]; }
  // The counts last given.
  const std::array<int32_t, 256>& GetCounts() const { return m_counts; }
  // The level a column's bar shows: never beyond the table.
  int32_t ColumnLevel(int32_t column) const;
  HVLineGrasp* GetLine(int32_t i) const { return m_lines[static_cast<size_t>(i)]; }
  void OnGraspNotice(int32_t index, int32_t notice, intptr_t data);

  void Paint(HPainter& painter) override;
  void OnChildNotify(HChildMessage& record) override;

 private:
  int32_t& Level(int32_t i) { return i == 0 ? m_start : m_end; }
  void PlaceLine(int32_t i);

  int32_t m_start = 0, m_end = 255;
  int32_t m_saved = 0;
  float m_sx, m_sy;
  std::array<float, 256> m_bars{};
  std::array<int32_t, 256> m_counts{};
  int32_t m_largest = 0;
  std::array<HVLineGrasp*, 2> m_lines{};
  bool m_dragging = false;
};

// A triangle, apex up (11 x 7), that a threshold is dragged by.
class HTriangleGrasp : public HGrasp {
 public:
  static constexpr int32_t kWidth = 11, kHeight = 7;
  HTriangleGrasp(HObject* parent, int32_t id, int32_t x, int32_t y);
  const char* GetClassName() const override { return "HTriangleGrasp"; }
};

// The base of the gray graphs that plot a table or a transfer curve over a
// grid: the curve they draw, the width the curve spans inside the margins,
// and whether what the screen shows has been reported yet.
class HAdjustableGraph : public HRectView {
 public:
  static constexpr uint32_t kCurveColour = 0xC8C8C8;
  static constexpr uint32_t kGridColour = 0x000046;
  static constexpr int32_t kGridLines = 5;
  HAdjustableGraph(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, int32_t xMargin);
  virtual void SetData(const uint8_t* table) { (void)table; }
  virtual void SetValue(int32_t value) { (void)value; }
  int32_t GetUsableWidth() const { return m_usableWidth; }
  HSinglePtn* GetCurve() const { return m_curve; }
  const std::vector<HPatternPoint>& GetCurvePoints() const { return m_points; }
  // The ground and a 5 x 5 grid inside the margins.
  void Paint(HPainter& painter) override;

 protected:
  // Points relative to the graph's corner.
  void Plot(std::vector<HPatternPoint> points);
  const int32_t m_xMargin;
  const int32_t m_usableWidth;
  bool m_committed = true;

 private:
  HSinglePtn* m_curve = nullptr;
  std::vector<HPatternPoint> m_points;
};

// A gray rejection curve: output 0 below the threshold, the input above it.
// The triangle on the bottom edge drags the threshold; its value (0..255)
// is reported as child mail 4046 on release, and for trackball moves at
// the next idle mail.
class HGrayRestrainGraph : public HAdjustableGraph {
 public:
  static constexpr int32_t kValueNotice = 4046;
  static constexpr int32_t kHandleId = 16464;
  HGrayRestrainGraph(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HGrayRestrainGraph() override;
  const char* GetClassName() const override { return "HGrayRestrainGraph"; }
  void SetValue(int32_t value) override;
  int32_t GetThreshold() const { return m_threshold; }
  int32_t GetValue() const;
  HTriangleGrasp* GetHandle() const { return m_handle; }
  void OnGraspNotice(int32_t notice, intptr_t data);
  void OnChildNotify(HChildMessage& record) override;
  void OnMail(HMessage& record) override;

 private:
  void Replot();
  void Report();
  int32_t m_threshold = 0;
  int32_t m_saved = 0;
  bool m_dragging = false;
  HTriangleGrasp* m_handle = nullptr;
};

// A 256-entry table drawn across the graph: each column the mean of the
// entries that fall on it.
class HGrayTable : public HAdjustableGraph {
 public:
  HGrayTable(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HGrayTable"; }
  void SetData(const uint8_t* table) override;
  const std::vector<int32_t>& GetColumns() const { return m_columns; }

 private:
  std::vector<int32_t> m_columns;
};

// The histogram of the picture's gray levels under a level table: the image
// rectangle's pixels of the off-screen copy (rows of `copyStride` pixels; a
// pixel's low byte is its level) are counted as levels[pixel]; pixels
// outside the 1368 x 768 screen count as level 0, those inside it with no
// copy are not counted. Each count c becomes round(40 log10 c / log10 1.1),
// an empty bin 0.
void ComputeGrayHistogram(int32_t x, int32_t y, int32_t width, int32_t height, const uint32_t* copy,
                          int32_t copyStride, int32_t copyRows, const uint8_t* levels, std::array<int32_t, 256>& counts);
