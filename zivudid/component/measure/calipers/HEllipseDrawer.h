#pragma once
// The ellipse from three inputs: both ends of a fixed axis, then the width
// across it, widened or narrowed with the trackball and confirmed.
#include "zivudid/component/measure/calipers/HShapeDrawer.h"
#include "zivudid/framework/commontool/HEllipse.h"

class HEllipseDrawer;

// A state of the ellipse drawer: its shape is the drawer's ellipse.
class HEllipseDrawerState : public HShapeDrawerState {
 public:
  virtual const HEllipse* GetShape(const HEllipseDrawer& drawer) const;
};

class HEllipseDrawer : public HShapeDrawer {
 public:
  HEllipseDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks);
  void DrawLabel(int32_t index) override;
  void RedrawMarks(bool inactive) override;
  std::unique_ptr<HShapePersistObject> CreatePersistShape() const override;
  void RestoreShape(const HShapePersistObject& shape) override;
  // Takes stored axes over and draws the ellipse as finished.
  void RestoreAxes(HPoint p1, HPoint p2, HPoint q1, HPoint q2);

  HEllipse& Ellipse() { return m_ellipse; }
  const HEllipse& Ellipse() const { return m_ellipse; }
  // None before the first point.
  const HEllipse* GetCurrentShape() const;
  bool ShowsAxes() const { return showAxes; }
  void SetShowAxes(bool show) { showAxes = show; }
  // The outline solid into pattern 0, the axes dotted when they are shown.
  void DrawOutline();
  void DrawAxis(const HLine& axis, int32_t pattern);

 protected:
  void CreatePatterns() override;
  void CreateStates() override;

 private:
  HEllipse m_ellipse;
  bool showAxes = true;
};
