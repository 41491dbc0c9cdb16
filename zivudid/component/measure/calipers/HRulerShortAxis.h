#pragma once
// The short-axis cavity without tracing it by hand: [Set] the centre of a
// circle, [Set] its size; the imaging side searches the cavity's border
// from that circle and the closed outline it finds is measured (area and
// circumference) once a last [Set] ends it.
#include <cstdint>
#include <vector>

#include "zivudid/component/measure/calipers/HRuler.h"
#include "zivudid/framework/commontool/HErose.h"
#include "zivudid/component/measure/presets/HBorderContour.h"

// The contour the detection fills: 180 points round the circle's centre.
class HShortAxisAutoDetectImgInterface {
 public:
  static constexpr int32_t kPoints = 180;
  explicit HShortAxisAutoDetectImgInterface(int32_t centre = 0);
  // Seeds the contour with the circle's diameter a-b and asks the imaging
  // side for the border; false when it found none.
  bool DetectFromCircle(HPoint a, HPoint b);
  const HBorderContour& Contour() const { return m_contour; }

 private:
  void InitContour(int32_t centre);
  HBorderContour m_contour;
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

 protected:
  void CreatePatterns() override;
  void CreateStates() override;

 private:
  HShortAxisAutoDetectImgInterface m_image;
  HErose m_outline;
  HPoint m_centre, m_a, m_b;
  bool m_detected = false;
};

class HRulerShortAxisAutoDetection : public HSingleShapeDrawerRuler {
 public:
  HRulerShortAxisAutoDetection(HObject* parent, HRulerView* view, const HRulerRequest& request);
  const char* GetClassName() const override { return "HRulerShortAxisAutoDetection"; }
  void FillResults(std::vector<HRulerValue>& set) override;
};
