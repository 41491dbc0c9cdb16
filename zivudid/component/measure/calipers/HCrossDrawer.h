#pragma once
// Two line segments at right angles: the first line with two [Set] presses,
// then the second line, always perpendicular to the first: [Set] where it
// starts (it runs through the first line to the far side), then the
// trackball lengthens or shortens it and [Set] ends it. Short solid ticks
// mark the four ends; the lines themselves are dotted.
#include "zivudid/component/measure/calipers/HPersistShapes.h"
#include "zivudid/component/measure/calipers/HShapeDrawer.h"
#include "zivudid/framework/commontool/HEllipse.h"

// The geometry of the cross in screen coordinates (y downwards); results
// are truncated towards zero as the marks are drawn.
namespace CrossGeometry {
// A segment of length l across the reference line, centred on p; with keep
// the segment's current start stays and only its end is worked out.
void BuildPerpendicularSegment(HLine& out, const HLine& reference, HPoint p, float l, bool keep);
// The same along the reference line.
void BuildParallelSegment(HLine& out, const HLine& reference, HPoint p, float l, bool keep);
// The foot of the perpendicular from p on the infinite line.
HPoint ProjectOntoLine(const HLine& line, HPoint p);
HPoint ClampInsideRect(HPoint p, const HRect& r);
// The end of the second line pulled back onto the image, along the line.
void ClampSecondLineEnd(HLine& second, const HLine& first, const HRect& r);
// The point d + h from p along the perpendicular towards its foot f, d being
// p's distance from the first line.
HPoint PointBeyondFoot(const HLine& first, HPoint p, HPoint f, float h);
// Twice the room from p along the perpendicular to the line a-b as far as
// the image's border.
float MaxPerpendicularLength(const HRect& r, HPoint a, HPoint b, HPoint p);
// The end moved by a along the second line, the way its x goes down.
void SlideSecondLineEnd(HLine& second, const HLine& first, float a);
// The largest second semi-axis for which the ellipse on the first line a-b,
// centred on its midpoint, stays inside the image towards its nearer edges.
int32_t MaxEllipseSemiAxis(const HRect& r, HPoint a, HPoint b);
// The cursor's motion since `last` along the line: across for a line more
// horizontal than vertical, down otherwise, signed the way the line runs.
int32_t MotionAlongLine(const HLine& line, HPoint last, HPoint cursor);
// The second line's end moved by a the way the line runs, so that its
// length changes by a.
void ExtendSecondLine(HLine& second, const HLine& first, float a);
// Whether the second line still reaches across the first; f is the foot of
// the second line's start on the first.
bool CrossesFirstLine(const HLine& second, const HLine& first, HPoint f);
}  // namespace CrossGeometry

// The two lines as an image file keeps them: first start, first end, second
// start, second end.
class HPersistDistCross : public HPersistPoints<4> {
 public:
  HPersistDistCross() = default;
  HPersistDistCross(const HLine& first, const HLine& second) {
    points = {first.Start(), first.End(), second.Start(), second.End()};
  }
};

class HCrossDrawer : public HShapeDrawer {
 public:
  // Ticks are this long, drawn solid; the lines are dotted.
  static constexpr float kTickLength = 16.0f;
  static constexpr int32_t kDottedStep = 2;

  using HShapeDrawer::HShapeDrawer;
  void DrawLabel(int32_t index) override;
  void RedrawMarks(bool inactive) override;
  std::unique_ptr<HShapePersistObject> CreatePersistShape() const override;
  void RestoreShape(const HShapePersistObject& shape) override;
  void SetAnchor(int32_t index, HPoint p) override;
  const HPoint* GetAnchor(int32_t index) const override;

  // 0 the first line, 1 the second; null otherwise.
  const HLine* GetLine(int32_t i) const;
  HLine& FirstLine() { return firstLine; }
  HLine& SecondLine() { return secondLine; }
  // The first line is complete: the second is being placed or is done.
  bool IsSecondLineStarted() const;
  bool KeepsSecondStart() const { return keepSecondStart; }
  void SetKeepSecondStart(bool keep) { keepSecondStart = keep; }

  void DrawLine(const HLine& line, int32_t pattern);
  // A solid tick across the first line at p, or along it; clamp keeps the
  // tick's centre inside the image.
  void DrawPerpendicularTick(int32_t pattern, HPoint p, bool clamp = false);
  void DrawParallelTick(int32_t pattern, HPoint p, bool clamp = false);
  void DrawFirstTicks(bool clampEnd);
  void DrawSecondTicks(bool clampStart, bool clampEnd);

 private:
  void DrawTick(int32_t pattern, HPoint p, bool parallel, bool clamp);

  HLine firstLine, secondLine;
  HPoint m_anchors[4];
  bool keepSecondStart = false;
};

// The cross of the area ruler: the second line starts anywhere along the
// first and the ellipse whose axes are the two lines is drawn with them.
class HAreaCrossDrawer : public HCrossDrawer {
 public:
  HAreaCrossDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks);
  void RestoreShape(const HShapePersistObject& shape) override;

  // The ellipse as last built while placing; a restore leaves it.
  const HCrossEllipse& GetAreaEllipse() const { return areaEllipse; }
  // Builds the ellipse of the two lines, draws the second line and it, and
  // keeps a copy.
  void DrawLinesEllipse();
  // The second line shrunk onto the middle of the ellipse's first axis.
  void CollapseSecondLine();

 protected:
  void CreatePatterns() override;
  void CreateStates() override;

 private:
  HCrossEllipse areaEllipse;
};

// The cross of the two-distance ruler.
class HDistCrossDrawer : public HCrossDrawer {
 public:
  HDistCrossDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks);

 protected:
  void CreatePatterns() override;
  void CreateStates() override;
};
