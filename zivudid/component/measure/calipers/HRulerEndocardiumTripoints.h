#pragma once
// The left ventricle's cavity found from three points: [Set] the two ends
// of the mitral valve annulus and [Set] the tip of the heart; the imaging
// side searches the cavity's border from them, the outline it finds runs
// from one annulus end round the apex to the other; it can be dragged and
// the apex slid along it, and a last [Set] cuts it into the discs of the
// method of discs.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/measure/calipers/HEndocardiumTraceRuler.h"
#include "zivudid/component/measure/calipers/HEndocardiumImgInterface.h"
#include "zivudid/framework/commontool/HErose.h"

// The border as an open outline: the first annulus point, the contour
// entries from the one nearest it round the side of the apex to the one
// nearest the second annulus point, each point once, then that point.
std::vector<HPoint> AnnulusToAnnulusOutline(const HBorderContour& contour, HPoint first, HPoint second,
                                            HPoint apex);

class HEndocardiumTraceDrawer : public HShapeDrawer {
 public:
  static constexpr const char* kNoBorder = "No border found;[Set] The tip of the heart";
  static constexpr uint32_t kHighlight = 0xFFFF00;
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
  // The apex the imaging side offers for the annulus set.
  HPoint SearchApex();
  HPoint Apex() const { return m_apex; }
  int32_t ApexPixelIndex() const { return m_apexPixel; }
  // The border from the three points, drawn with the long axis from the
  // annulus midpoint to the apex; false (nothing drawn) without a border.
  bool Detect(HPoint apex);
  const HErose& GetOutline() const { return m_outline; }
  // Line a-b, dashed, into shape pattern i (cleared first).
  void DrawLineInto(int32_t i, HPoint a, HPoint b);

  // The long axis, from the annulus's middle to the apex.
  void GetLongAxisLine(HLine& line) const;
  int32_t GetContourPointCount() const { return m_image->PointCount(); }
  const HBorderContour& GetContourPoints() const { return m_image->Contour(); }
  HEndocardiumTraceImgInterface& Image() { return *m_image; }

  // Editing the found border.
  HPoint GetCentre() const { return m_image->GetCentre(); }
  bool IsNearContour(int32_t x, int32_t y) const { return m_image->IsNearContour(x, y); }
  // The border from the contour: the outline in shape pattern 0.
  void DrawBoundary();
  void DrawLongAxis() { DrawLineInto(1, AnnulusMidpoint(), m_apex); }
  // The apex onto the outline pixel nearest its contour entry.
  void SnapApexToBoundary();
  void ShowDetectedLongAxis();
  // After an edit: smoothed, drawn again, the apex re-snapped, measured anew.
  void RefreshAfterEdit();
  // The apex slides along the outline towards (x, y).
  void MoveApex(int32_t x, int32_t y);
  void SlideApex(int32_t x, int32_t y);
  void ReportApex() { MoveCursorTo(m_apex.x, m_apex.y); }
  // The cursor 10 pixels further from the centre, as if moved there.
  void NudgeCursor();
  void HighlightBoundary(uint32_t colour);
  void UnhighlightBoundary();
  void HighlightLongAxis(uint32_t colour);
  void UnhighlightLongAxis();
  void GetLongAxisPixels(std::vector<HPoint>& out) const;

 protected:
  void CreatePatterns() override;
  void CreateStates() override;

 private:
  void Recolour(int32_t pattern, uint32_t colour);
  std::unique_ptr<HEndocardiumTraceImgInterface> m_image;
  HPoint m_first, m_second, m_apex;
  int32_t m_apexPixel = 0;
  uint8_t m_slideForward = 1;
  int32_t m_apexIndex = 0;
  HErose m_outline;
};

// Near the border or on the long axis, the cursor's zone lights its figure
// and names the edit a [Set] starts.
class HEndocardiumSensor {
 public:
  explicit HEndocardiumSensor(int32_t type) : m_type(type) {}
  virtual ~HEndocardiumSensor() = default;
  virtual int32_t ActivateSensor(HEndocardiumTraceDrawer& drawer) = 0;
  virtual void DeactivateSensor(HEndocardiumTraceDrawer& drawer) = 0;
  virtual bool HitTest(HEndocardiumTraceDrawer& drawer, int32_t x, int32_t y) = 0;
  int32_t Type() const { return m_type; }

 private:
  int32_t m_type;
};

class HEndocardiumTraceSensor : public HEndocardiumSensor {
 public:
  HEndocardiumTraceSensor() : HEndocardiumSensor(1) {}
  int32_t ActivateSensor(HEndocardiumTraceDrawer& drawer) override;
  void DeactivateSensor(HEndocardiumTraceDrawer& drawer) override;
  bool HitTest(HEndocardiumTraceDrawer& drawer, int32_t x, int32_t y) override { return drawer.IsNearContour(x, y); }
};

class HEndocardiumLongAxisSensor : public HEndocardiumSensor {
 public:
  HEndocardiumLongAxisSensor() : HEndocardiumSensor(2) {}
  int32_t ActivateSensor(HEndocardiumTraceDrawer& drawer) override;
  void DeactivateSensor(HEndocardiumTraceDrawer& drawer) override;
  // A pixel of the long axis on the cursor's row, less than 5 pixels off.
  bool HitTest(HEndocardiumTraceDrawer& drawer, int32_t x, int32_t y) override;
};

class HEndocardiumAdjustStrategy;

// One for the program; the trace sensor before the long-axis one.
class HEndocardiumSensorRegistry {
 public:
  static HEndocardiumSensorRegistry& GetInstance();
  void Sense(HEndocardiumTraceDrawer& drawer, int32_t x, int32_t y);
  HEndocardiumSensor* FindSensor(int32_t type) const;
  // By the type sensed last: an edit of the border, of the apex, or the end.
  HEndocardiumAdjustStrategy* CreateAdjustStrategy(HShapeDrawerState& owner, HEndocardiumTraceDrawer& drawer);
  // Nothing sensed: as a drawer starts or finds a new border.
  void Reset() { m_current = m_previous = -1; }
  int32_t CurrentType() const { return m_current; }

 private:
  HEndocardiumSensorRegistry();
  int32_t m_current = -1, m_previous = -1;
  std::vector<std::unique_ptr<HEndocardiumSensor>> m_sensors;
};

// Phase 0 systole, 1 diastole.
class HRulerEndocardiumTrace_tripoints : public HEndocardiumTraceRuler {
 public:
  HRulerEndocardiumTrace_tripoints(HObject* parent, HRulerView* view, const HRulerStartInfo& request, int32_t phase);
  const char* GetClassName() const override { return "HRulerEndocardiumTrace_tripoints"; }
  // The drawn pixels of the found outline, in drawing order.
  std::vector<HPoint> GetContourPoints() const override;
  void GetLongAxis(HLine& line) const override { m_trace->GetLongAxisLine(line); }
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
