#pragma once
// The proximal isovelocity surface of a regurgitant jet on a colour image:
// the orifice, then a point on the aliasing boundary; the half circle of the
// isovelocity shell faces the second point. The ruler reports the radius and
// the colour scale's limit on the side the half circle opens to.
#include "zivudid/component/measure/calipers/HPersistShapes.h"
#include "zivudid/component/measure/calipers/HRuler.h"
#include "zivudid/component/measure/calipers/HTwoAnchorDrawer.h"

// The half circle as drawn: its centre, radius in pixels and its start and
// end angles in radians, as a saved frame keeps them.
class HPISADrawerArc : public HPersistArc {};

class HPISARulerDrawer : public HTwoAnchorDrawer {
 public:
  // The selection before any half circle: the mean of both limits.
  static constexpr int32_t kNoSide = 2;
  HPISARulerDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks);
  std::unique_ptr<HShapePersistObject> CreatePersistShape() const override;
  void RestoreShape(const HShapePersistObject& shape) override;
  void RedrawMarks(bool inactive) override;
  // The half circle around the line's start, facing its end: 0 when it
  // opens upwards on the screen (or level), 1 downwards.
  void SetArcFromLine(const HLine& line);
  int32_t GetVelocitySelection() const { return m_selection; }
  float ArcStart() const { return m_arc.start; }
  float ArcEnd() const { return m_arc.end; }
  int32_t ArcRadius() const { return m_arc.radius; }
  // The line dashed and the half circle, into the shape pattern.
  void DrawLineAndArc();
  // The aliasing velocity of the colour limits va, vb by the selection.
  static float AliasingVelocity(int32_t selection, float va, float vb);

 protected:
  void CreatePatterns() override;
  void CreateStates() override;

 private:
  int32_t m_selection = kNoSide;
  HPISADrawerArc m_arc;
};

class HPISARuler : public HSingleShapeDrawerRuler {
 public:
  static constexpr const char* kFreezeWarning = "you should freeze the image";
  HPISARuler(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HPISARuler"; }
  bool AcceptsSet() override;
  // The method's row names the radius alone; the velocity goes by meaning.
  bool ReportsByMeaning() const override { return true; }
  void FillResults(std::vector<HRulerValue>& set) override;
};
