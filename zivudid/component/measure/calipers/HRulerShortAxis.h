#pragma once
// The short-axis cavity without tracing it by hand: [Set] the centre of a
// circle, [Set] its size; the imaging side searches the cavity's border
// from that circle and the closed outline it finds is measured (area and
// circumference) once a last [Set] ends it.
#include <cstdint>
#include <vector>

#include "zivudid/component/measure/calipers/HRuler.h"
#include "zivudid/framework/commontool/HErose.h"
#include "zivudid/component/measure/calipers/HEndocardiumImgInterface.h"

// The contour the detection fills: 180 points round the circle's centre.
class HShortAxisAutoDetectImgInterface : public HEndocardiumImgInterface {
 public:
  explicit HShortAxisAutoDetectImgInterface(int32_t centre = 0);
  ~HShortAxisAutoDetectImgInterface() override;
  HShortAxisAutoDetectImgInterface(const HShortAxisAutoDetectImgInterface&) = delete;
  HShortAxisAutoDetectImgInterface& operator=(const HShortAxisAutoDetectImgInterface&) = delete;
  void InitContour() override { AllocContour(kPoints); }
  // Seeds the contour with the circle's diameter a-b and asks the imaging
  // side for the border; false when it found none. The imaging side holds
  // its redrawn images from the first search until the tool goes.
  bool DetectFromCircle(HPoint a, HPoint b);

 private:
  bool m_holding = false;
};

class HShorAxisAutoDetectDrawer : public HShapeDrawer {
 public:
  static constexpr const char* kNoBorder = "No border found;[Set] Circle";
  HShorAxisAutoDetectDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks);
  void DrawLabel(int32_t index) override;
  // The circle with diameter a-b, dashed, its centre marked.
  void SetCircle(HPoint a, HPoint b);
  // The detected contour as a closed outline, each point once.
  void BuildOutline();
  bool Detect();
  HErose& GetOutline() { return m_outline; }
  const HErose& GetOutline() const { return m_outline; }
  HPoint Centre() const { return m_centre; }
  void SetCentre(HPoint c) { m_centre = c; }
  HPoint AxisStart() const { return m_a; }
  HPoint AxisEnd() const { return m_b; }
  bool Detected() const { return m_detected; }

  // Editing the outline: a valid contour point closer than 5 pixels.
  bool IsNearOutline(int32_t x, int32_t y) const;
  // The valid contour point whose ray from the centre turns least from
  // q's, within 0.1047 radians (6 degrees); (0, 0) when there is none.
  HPoint FindPointByAngle(HPoint q) const;
  // On the ray from the centre through o, at q's distance from the centre.
  HPoint ProjectOntoRay(HPoint q, HPoint o) const;
  void ReplaceContourPoint(HPoint from, HPoint to);
  HShortAxisAutoDetectImgInterface& Image() { return m_image; }
  // The outline drawn again from the contour; the ruler measures anew.
  void RefreshOutline();
  // The outline in the colour given, and back in its own.
  void HighlightOutline(uint32_t colour);
  void RestoreOutline();
  // The cursor 10 pixels further from the centre in x and y.
  void MoveCursorOffOutline();

 protected:
  void CreatePatterns() override;
  void CreateStates() override;

 private:
  HShortAxisAutoDetectImgInterface m_image;
  HErose m_outline;
  HPoint m_centre, m_a, m_b;
  bool m_detected = false;
  uint32_t m_ownColour = 0;
  bool m_highlighted = false;
};

// Near the outline the cursor lights it and [Set] starts a drag.
class HShortAxisContourSensor {
 public:
  int32_t Type() const { return 1; }
  int32_t Activate(HShorAxisAutoDetectDrawer& drawer);
};

class HShortAxisAutoDetectStrategy;

// One for the program.
class HShortAxisSensorRegistry {
 public:
  static HShortAxisSensorRegistry& Instance();
  int32_t Sense(HShorAxisAutoDetectDrawer& drawer, int32_t x, int32_t y);
  // A drag when the outline was sensed last, else the end.
  HShortAxisAutoDetectStrategy* CreateStrategy(HShapeDrawerState& owner, HShorAxisAutoDetectDrawer& drawer);
  // Nothing sensed or lit: as a drawer starts.
  void Reset() { m_sensed = m_highlight = -1; }
  int32_t SensedType() const { return m_sensed; }

 private:
  HShortAxisSensorRegistry() = default;
  int32_t m_sensed = -1, m_highlight = -1;
  HShortAxisContourSensor m_sensor;
};

class HRulerShortAxisAutoDetection : public HSingleShapeDrawerRuler {
 public:
  HRulerShortAxisAutoDetection(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerShortAxisAutoDetection"; }
  void FillResults(std::vector<HRulerValue>& set) override;
};
