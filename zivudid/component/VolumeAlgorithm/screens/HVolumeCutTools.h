#pragma once
// The drawing side of the cut function: the tracing pad covers the 3D view
// while cutting, shows the idle cursor of the chosen tool and starts the
// tool on a click. A tool (a traced contour, a rectangle, a polygon or a
// round eraser) holds the trackball while it runs, draws its outline or
// what it rubbed, and once finished gives a region of row runs in the 3D
// view's pixels, which the pad hands to the cut history (a preview, or a
// cut at once with full depth). A right click or a change of the tool ends
// a tool without a cut. Application thread only.
#include <array>
#include <cstdint>
#include <memory>

#include "zivudid/component/VolumeAlgorithm/screens/HVolumeCutModel.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeCutRows.h"
#include "zivudid/component/VolumeImaging/HMemberEvent.h"
#include "zivudid/framework/commontool/HShape.h"
#include "zivudid/framework/simulator/HCursor.h"
#include "zivudid/framework/simulator/HGraphObject.h"

class HMouseResApplicant;
class HSinglePtn;

namespace VolumeCutDraw {
constexpr uint32_t kLineColour = 0x05B33F, kErasedColour = 0x101010;
// A tool closes by itself back within this distance of its start, once it
// went further than kMinExtent away.
constexpr float kCloseDistance = 5.0F, kMinExtent = 15.0F;
constexpr int32_t kSmallShape = 10, kBigShape = 24;
// The tool select's values.
enum Tool : int32_t {
  kInsideContour = 0, kOutsideContour = 1, kInsideRect = 2, kOutsideRect = 3, kBigRubber = 4, kSmallRubber = 5,
  kInsidePolygon = 6, kOutsidePolygon = 7
};
// Published with parameter 22 and the pad (none as it goes), and with
// parameter 7 and the current tool.
constexpr int32_t kPadMail = 2229;
constexpr int32_t kToolChangedMail = 2210, kPadQueryMail = 2232;
}  // namespace VolumeCutDraw

// A cursor shape drawn as one pattern in the line colour, placed at the
// pointer by the screen's cursor.
class HVolumeCutCursor : public HCursorStrategy {
 public:
  explicit HVolumeCutCursor(HSinglePtn* pattern) : m_pattern(pattern) {}
  // Places the pattern and draws the shape for the pointer at (x, y).
  virtual void DrawAt(int32_t x, int32_t y) = 0;
  void Draw(int16_t x, int16_t y) override { DrawAt(x, y); }
  void Erase() override;
  void Offset(int32_t, int32_t) override {}
  void OnDeactivate() override;
  void OnActivate() override;
  int32_t GetShape() const override { return 22; }
  HSinglePtn* Pattern() const { return m_pattern; }

 protected:
  // The pattern's top-left corner to (x, y), its points cleared.
  void PlaceAt(int32_t x, int32_t y);
  void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  HSinglePtn* m_pattern;
};

class HVolumeCutCrossCursor : public HVolumeCutCursor {
 public:
  using HVolumeCutCursor::HVolumeCutCursor;
  void DrawAt(int32_t x, int32_t y) override;
};
class HVolumeCutPenCursor : public HVolumeCutCursor {
 public:
  using HVolumeCutCursor::HVolumeCutCursor;
  void DrawAt(int32_t x, int32_t y) override;
};
class HVolumeCutRectCursor : public HVolumeCutCursor {
 public:
  using HVolumeCutCursor::HVolumeCutCursor;
  void DrawAt(int32_t x, int32_t y) override;
};
class HVolumeCutRoundCursor : public HVolumeCutCursor {
 public:
  using HVolumeCutCursor::HVolumeCutCursor;
  void DrawAt(int32_t x, int32_t y) override;
};

// The outline of a circle of radius r about (cx, cy) into the pattern.
void DrawCircleOutline(HSinglePtn& pattern, int32_t cx, int32_t cy, int32_t r);

// The base of the tools: a group the pad's size over the 3D view, with its
// drawing pattern and its row table (origin: the tool's top-left corner).
class HVolumeCutContour : public HGraphGroup {
 public:
  HVolumeCutContour(HObject* parent, int32_t width, int32_t height, uint32_t colour);
  ~HVolumeCutContour() override;
  const char* GetClassName() const override { return "HVolumeCutContour"; }

  HEvent<void>& Finished() { return m_finished; }
  HEvent<void>& Closed() { return m_closed; }

  // The pointer mails of the trackball this tool holds come here.
  intptr_t RouteMailA(HMessage& mail) override;
  intptr_t HandleMailA(HMessage& mail, uint8_t phase) override;
  void OnMouseMove(HMessage& mail) override;
  void OnLButtonDown(HMessage& mail) override {}
  virtual void OnLButtonDblClk(HMessage& mail) { OnLButtonDown(mail); }
  void OnRButtonDown(HMessage& mail) override { m_closed.Raise(); }
  // Takes the trackball with the running cursor and starts the shape.
  virtual void Activate();
  virtual void Clear();
  // False, the region empty, when the shape holds nothing.
  virtual bool GetCutRegion(HVolumeCutRegion& region) = 0;
  virtual void Start() = 0;
  // The pointer at (x, y), screen coordinates.
  virtual void Track(int32_t x, int32_t y) = 0;

  void SetRunningCursor(HCursorStrategy* cursor) { m_cursor = cursor; }
  void ReleaseTrackball();
  bool HoldsTrackball() const;
  const HVolumeCutRowTable& Rows() const { return m_rows; }
  HSinglePtn* Pattern() const { return m_pattern; }
  // The pointer as the trackball last gave it; where the pad saw it last
  // before the tool starts.
  HPoint Pointer() const { return m_pointer; }
  void SetPointer(HPoint p) { m_pointer = p; }

 protected:
  bool Inside(int32_t x, int32_t y) const;
  // The pointer into the tool (its middle when outside) and its place.
  HPoint PointerInside();
  // The points from a to b, b left out, clamped to the tool's top-left
  // edges, into the row table's outline and the pattern.
  void AddEdge(HPoint a, HPoint b);
  void OnClosedSelf() { ReleaseTrackball(); }

  HEvent<void> m_finished;
  HEvent<void> m_closed;
  std::unique_ptr<HMouseResApplicant> m_trackball;
  HCursorStrategy* m_cursor = nullptr;
  HSinglePtn* m_pattern;
  HVolumeCutRowTable m_rows;
  HPoint m_pointer;
};

// The tools that outline: a start, the last and the current point, and the
// greatest distance from the start so far.
class HVolumeCutOutliner : public HVolumeCutContour {
 public:
  using HVolumeCutContour::HVolumeCutContour;
  void Clear() override;
  void Start() override;
  bool GetCutRegion(HVolumeCutRegion& region) override;

 protected:
  float DistanceFromStart(HPoint p) const;
  HPoint m_start, m_last, m_current;
  float m_extent = 0.0F;
};

class HVolumeCutTracingMark : public HVolumeCutOutliner {
 public:
  using HVolumeCutOutliner::HVolumeCutOutliner;
  const char* GetClassName() const override { return "HVolumeCutTracingMark"; }
  void Track(int32_t x, int32_t y) override;
  void OnLButtonDown(HMessage& mail) override;
};

class HVolumeCutRect : public HVolumeCutOutliner {
 public:
  using HVolumeCutOutliner::HVolumeCutOutliner;
  const char* GetClassName() const override { return "HVolumeCutRect"; }
  void Start() override;
  void Track(int32_t x, int32_t y) override;
  void OnLButtonDown(HMessage& mail) override { m_finished.Raise(); }
  bool GetCutRegion(HVolumeCutRegion& region) override;
  HRect Normalised() const;

 private:
  HPoint m_anchor, m_corner;
};

class HVolumeCutPolygon : public HVolumeCutOutliner {
 public:
  HVolumeCutPolygon(HObject* parent, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HVolumeCutPolygon"; }
  void Clear() override;
  void Start() override;
  void Track(int32_t x, int32_t y) override;
  void OnLButtonDown(HMessage& mail) override;
  void OnLButtonDblClk(HMessage& mail) override;
  int32_t Vertices() const { return m_vertices; }
  HSinglePtn* Rubber() const { return m_rubber; }

 private:
  void PlaceVertex();
  int32_t m_vertices = 0;
  HSinglePtn* m_rubber;
};

class HVolumeCutRoundRubber : public HVolumeCutContour {
 public:
  HVolumeCutRoundRubber(HObject* parent, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HVolumeCutRoundRubber"; }
  void SetDiameter(int32_t diameter);
  int32_t Diameter() const { return m_diameter; }
  void Clear() override;
  void Start() override;
  void Track(int32_t x, int32_t y) override;
  void OnLButtonDown(HMessage& mail) override { m_finished.Raise(); }
  bool GetCutRegion(HVolumeCutRegion& region) override;
  const HBitRect& Mask() const { return m_mask; }

 private:
  // A pixel (screen) inside the tool, drawn and marked once.
  void CoverPixel(int32_t x, int32_t y);
  void CoverRow(int32_t y, int32_t x0, int32_t x1);
  void Stamp(int32_t cx, int32_t cy);
  void Sweep(HPoint from, HPoint to);
  HBitRect m_mask;
  HSinglePtn* m_outline = nullptr;
  int32_t m_diameter = VolumeCutDraw::kBigShape;
  bool m_hasPrevious = false;
  HPoint m_previous;
};

// What mail 2232 asks of the pad: the pad and its current tool.
struct HVolumeCutPadRecord {
  class HVolumeCutTracingPad* pad = nullptr;
  HVolumeCutContour* tool = nullptr;
};

class HVolumeCutTracingPad : public HGraphGroup {
 public:
  // sender: in whose name the cut goes to the history.
  HVolumeCutTracingPad(HObject* parent, int32_t id, HObject* sender, int32_t x, int32_t y, int32_t width,
                       int32_t height);
  ~HVolumeCutTracingPad() override;
  const char* GetClassName() const override { return "HVolumeCutTracingPad"; }
  void OnMail(HMessage& record) override;
  intptr_t RouteMailA(HMessage& mail) override;
  intptr_t HandleMailA(HMessage& mail, uint8_t phase) override;
  void OnMouseMove(HMessage& mail) override;
  void OnLButtonDown(HMessage& mail) override;

  void UpdateCursor();
  void StartTool();
  void SetCurrentTool(HVolumeCutContour* tool);
  void OnToolFinished();
  void OnToolClosed();

  HVolumeCutContour* CurrentTool() const { return m_current; }
  HVolumeCutContour* Tool(int32_t value) const;
  // Cleared when the pad goes, whoever deletes it (its view may go first).
  void SetOwnerSlot(HVolumeCutTracingPad** slot) { m_slot = slot; }
  HVolumeCutCursor* IdleCursor() const { return m_idle; }
  int32_t ToolValue();
  // Where the pointer stands over the pad (screen coordinates), as the
  // running tool or the idle pad last saw it.
  HPoint Pointer() const { return m_current ? m_current->Pointer() : m_pointer; }

 private:
  HVolumeCutCursor* RunningCursor(int32_t value) const;
  HVolumeCutCursor* IdleCursorOf(int32_t value) const;
  void ApplyTrackball();
  bool Inside(int32_t x, int32_t y) const;

  HObject* m_sender;
  HSinglePtn* m_small;
  HSinglePtn* m_big;
  std::unique_ptr<HVolumeCutCursor> m_cross, m_pen, m_roundSmall, m_roundBig;
  HVolumeCutTracingMark* m_contour;
  HVolumeCutRect* m_rect;
  HVolumeCutPolygon* m_polygon;
  HVolumeCutRoundRubber* m_rubber;
  HVolumeCutContour* m_current = nullptr;
  HVolumeCutCursor* m_idle = nullptr;
  HPoint m_pointer;
  std::unique_ptr<HMouseResApplicant> m_trackball;
  HVolumeCutTracingPad** m_slot = nullptr;
};

// The pad over the 3D view of the render view on the screen, shown; none
// without a render view or a rendered image.
HVolumeCutTracingPad* CreateCutPadOverRender(HObject* sender);
