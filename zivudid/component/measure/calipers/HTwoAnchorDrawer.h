#pragma once
// Drawers of a caliper given by two points, start and end: the straight line
// of the B image and the bases of the drawers made of two anchors.
#include "zivudid/component/measure/calipers/HShapeDrawer.h"

class HTwoAnchorDrawer : public HShapeDrawer {
 public:
  using HShapeDrawer::HShapeDrawer;
  void DrawLabel(int32_t index) override;
  bool IsInside(const HRect& rect) const override;
  void SetAnchor(int32_t index, HPoint p) override;
  const HPoint* GetAnchor(int32_t index) const override;
  void RedrawMarks(bool inactive) override;
  std::unique_ptr<HShapePersistObject> CreatePersistShape() const override;
  void RestoreShape(const HShapePersistObject& shape) override;
  // Takes a stored line over and draws it with its marks and label.
  void RestoreLine(HPoint start, HPoint end);
  HLine& Line() { return m_line; }
  const HLine& Line() const { return m_line; }
  bool KeepsLine() const { return m_keepLine; }
  void SetKeepLine(bool keep) { m_keepLine = keep; }

 private:
  HLine m_line;
  HPoint m_anchors[2];
  bool m_keepLine = true;
};

// A state of a two-anchor drawer: its shape is the drawer's line.
class HTwoAnchorDrawerState : public HShapeDrawerState {
 public:
  virtual const HLine* GetLine(const HShapeDrawer& drawer) const;
};

class HTwoAnchorDrawerState0 : public HTwoAnchorDrawerState {
 public:
  HTwoAnchorDrawerState0() { SetHelpText("[Set] Start point"); }
  void OnBack(HShapeDrawer& drawer, int32_t x, int32_t y) override;
};

class HTwoAnchorDrawerState1 : public HTwoAnchorDrawerState {
 public:
  HTwoAnchorDrawerState1() { SetHelpTextKey("HTwoAnchorDrawerState1 Switch", "[Set] End point;[Change] Switch"); }
};

// The finished state.
class HTwoAnchorDrawerState2 : public HTwoAnchorDrawerState {
 public:
  void Enter(HShapeDrawer& drawer) override;
  // Stepping back into a finished drawer continues at its end point.
  void EnterWithUpdate(HShapeDrawer& drawer) override;
};

// The guide over the region's height at column x, dashed into shape
// pattern i.
void DrawRegionGuide(HShapeDrawer& d, int32_t x, int32_t i);

// The two-anchor drawers of the time-line images: the trackball cursor is a
// crosshair over the image, and a kept pair of points comes back as the
// guides at their columns.
class HCrossCursorDrawer : public HTwoAnchorDrawer {
 public:
  using HTwoAnchorDrawer::HTwoAnchorDrawer;
  HCursorStrategy* CreateCursorStrategy(int32_t kind) override;
  // Both guides, the labels at the region's top of both columns, the marks.
  void RestoreShape(const HShapePersistObject& shape) override;
  void DrawGuide(int32_t x, int32_t i) { DrawRegionGuide(*this, x, i); }
};

// The other drawers of the time-line images: the same crosshair cursor.
class HPwCursorDrawer : public HShapeDrawer {
 public:
  using HShapeDrawer::HShapeDrawer;
  HCursorStrategy* CreateCursorStrategy(int32_t kind) override;
};

// The line of the line rulers: start, end, [Change] swaps the moving end.
class HBLineDrawer : public HTwoAnchorDrawer {
 public:
  HBLineDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks);

 protected:
  void CreatePatterns() override;
  void CreateStates() override;
};

// The vertical caliper of an M strip: both points share the first one's
// column, so it measures depth alone.
class HDistanceDrawer : public HCrossCursorDrawer {
 public:
  HDistanceDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks);
  int32_t GetCursorKind() const override { return 13; }
  // A kept caliper is its line with both marks, not the column guides.
  void RestoreShape(const HShapePersistObject& shape) override { HTwoAnchorDrawer::RestoreShape(shape); }
  int32_t FixedColumn() const { return m_column; }
  void SetFixedColumn(int32_t x) { m_column = x; }

 protected:
  void CreatePatterns() override;
  void CreateStates() override;

 private:
  int32_t m_column = 0;
};

// A rectangle between two opposite corners: the start corner, then the
// trackball drags the other; [Change] swaps the corner that moves.
class HRectangleDrawer : public HTwoAnchorDrawer {
 public:
  HRectangleDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks);
  // At the top left corner, whichever way the rectangle was drawn.
  void DrawLabel(int32_t index) override;
  void RestoreShape(const HShapePersistObject& shape) override;
  // The rectangle the two corners span (both included).
  HRectangle Rectangle() const { return HRectangle(Line().Start(), Line().End()); }
  void DrawRectangle();

 protected:
  void CreatePatterns() override;
  void CreateStates() override;
};
