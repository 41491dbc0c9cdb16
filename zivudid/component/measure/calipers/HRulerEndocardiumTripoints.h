#pragma once
// The left ventricle's cavity found from three points: [Set] the two ends
// of the mitral valve annulus and [Set] the tip of the heart; the imaging
// side searches the cavity's border from them, the outline it finds runs
// from one annulus end round the apex to the other, and a last [Set] hands
// it to the discs of the method of discs.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/measure/calipers/HRulerLV.h"
#include "zivudid/component/measure/presets/HBorderContour.h"
#include "zivudid/framework/commontool/HErose.h"

// The contour the detection fills, seeded by the apex and the annulus
// midpoint (the circle across the cavity's long axis). Phase 0 systole, 1
// diastole.
class HEndocardiumTraceImgInterface {
 public:
  static constexpr int32_t kPoints = 180;
  explicit HEndocardiumTraceImgInterface(int32_t phase) : m_phase(phase) {}
  // False when the imaging side found no border.
  bool DetectBorder(HPoint first, HPoint second, HPoint apex);
  const HBorderContour& Contour() const { return m_contour; }
  int32_t Phase() const { return m_phase; }

 private:
  HBorderContour m_contour;
  int32_t m_phase;
};

// The border as an open outline: the first annulus point, the contour
// entries from the one nearest it round the side of the apex to the one
// nearest the second annulus point, each point once, then that point.
std::vector<HPoint> AnnulusToAnnulusOutline(const HBorderContour& contour, HPoint first, HPoint second,
                                            HPoint apex);

class HEndocardiumTraceDrawer : public HShapeDrawer {
 public:
  static constexpr const char* kNoBorder = "No border found;[Set] The tip of the heart";
  HEndocardiumTraceDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks, int32_t phase);
  void DrawLabel(int32_t index) override;
  // The outline and the long axis from the annulus's middle to the apex.
  std::unique_ptr<HShapePersistObject> CreatePersistShape() const override;
  void RestoreShape(const HShapePersistObject& shape) override;
  void SetFirstAnnulusPoint(HPoint p) { m_first = p; }
  void SetSecondAnnulusPoint(HPoint p) { m_second = p; }
  HPoint FirstAnnulusPoint() const { return m_first; }
  HPoint SecondAnnulusPoint() const { return m_second; }
  HPoint AnnulusMidpoint() const {
    return HPoint(static_cast<int16_t>((m_first.x + m_second.x) / 2), static_cast<int16_t>((m_first.y + m_second.y) / 2));
  }
  // Where the apex is offered: as far from the annulus as it is wide, on
  // the side of the picture's top (the scan's apex).
  HPoint SearchApex() const;
  HPoint Apex() const { return m_apex; }
  // The border from the three points, drawn with the long axis from the
  // annulus midpoint to the apex; false (nothing drawn) without a border.
  bool Detect(HPoint apex);
  const HErose& GetOutline() const { return m_outline; }
  // Line a-b, dashed, into shape pattern i (cleared first).
  void DrawLineInto(int32_t i, HPoint a, HPoint b);

 protected:
  void CreatePatterns() override;
  void CreateStates() override;

 private:
  HEndocardiumTraceImgInterface m_image;
  HErose m_outline;
  HPoint m_first, m_second, m_apex;
};

// Phase 0 systole, 1 diastole.
class HRulerEndocardiumTrace_tripoints : public HRulerLV {
 public:
  HRulerEndocardiumTrace_tripoints(HObject* parent, HRulerView* view, const HRulerStartInfo& request, int32_t phase);
  const char* GetClassName() const override { return "HRulerEndocardiumTrace_tripoints"; }
  // The drawn pixels of the found outline, in drawing order.
  std::vector<HPoint> GetContourPoints() const override;
  HEndocardiumTraceDrawer* Trace() const { return m_trace; }

 private:
  HEndocardiumTraceDrawer* m_trace;
};

class HRulerSyEndocardiumTrace_tripoints : public HRulerEndocardiumTrace_tripoints {
 public:
  HRulerSyEndocardiumTrace_tripoints(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
      : HRulerEndocardiumTrace_tripoints(parent, view, request, 0) {}
  const char* GetClassName() const override { return "HRulerSyEndocardiumTrace_tripoints"; }
};

class HRulerDiaEndocardiumTrace_tripoints : public HRulerEndocardiumTrace_tripoints {
 public:
  HRulerDiaEndocardiumTrace_tripoints(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
      : HRulerEndocardiumTrace_tripoints(parent, view, request, 1) {}
  const char* GetClassName() const override { return "HRulerDiaEndocardiumTrace_tripoints"; }
};
