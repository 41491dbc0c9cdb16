#pragma once
// One intima-media thickness measured by hand: a graduated gauge follows the
// trackball (the knob turns it) until [Set] fixes the first wall point; the
// second point then slides along the gauge's cross line until [Set]. The
// thickness is the line between the two points.
#include "zivudid/component/measure/calipers/HCrossCursor.h"
#include "zivudid/component/measure/calipers/HTwoAnchorDrawer.h"

// The gauge: a long line along the angle with centimetre ticks and a
// longer cross line; ends beyond the region stop at its border.
class HIMTCursor : public HJointCursor {
 public:
  HIMTCursor(const HRect& region, float mmPerPixel) : HJointCursor(region, 180, 750), m_scale(mmPerPixel) {}
  // From the border point at angle + 90 to the one at angle + 270.
  HLine GetPerpendicularLine() const;
  // The gauge's pixels: both lines dashed and the ticks solid.
  std::vector<HPoint> Points() const;

 private:
  float m_scale;
};

class HDrawerIMT : public HTwoAnchorDrawer {
 public:
  // Shape patterns 0 to 3 the ticks and side lines, 4 the gauge.
  static constexpr int32_t kGaugePattern = 4;
  HDrawerIMT(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks, int32_t kind, float mmPerPixel);
  void RedrawMarks(bool inactive) override;
  bool IsCursorPlaced() const { return cursorPlaced; }
  void SetCursorPlaced(bool placed) { cursorPlaced = placed; }
  HPoint FirstPoint() const { return m_firstPoint; }
  HPoint SecondPoint() const { return m_secondPoint; }
  int32_t GetCursorAngle() const { return imtCursor.GetAngle(); }
  HIMTCursor& Cursor() { return imtCursor; }
  // The gauge at the point, turned to the angle.
  void PlaceCursor(int32_t angle, HPoint p);
  void ShowCursor(bool shown);
  // The gauge ends on the image's border, known once the ruler has
  // installed the drawer.
  void FitCursorToImage();

  // The state steps.
  HPoint PointAlongAxis(float d) const;
  HLine MakeTick(HPoint p, int32_t b) const;
  static HLine MoveLineTo(const HLine& line, HPoint p);
  void BuildSideLines();
  void SlideSecondPoint(int32_t x, int32_t y);
  // The first [Set]: the first point, the second next to it on the cross line.
  void FixFirstPoint(int32_t x, int32_t y);
  void DrawShapes();

 protected:
  void CreatePatterns() override;
  void CreateStates() override;

 private:
  int32_t m_kind;
  float m_scale;
  HIMTCursor imtCursor;
  HRect m_cursorRegion;
  bool cursorPlaced = false;
  bool m_shown = false;
  HPoint m_firstPoint, m_secondPoint;
  HLine axisLine;
  HLine m_firstTick, m_secondTick, m_firstSide, m_secondSide;
};
