#pragma once
// The left ventricle's volume by the method of discs: the cavity's outline
// first, then its long axis, whose discs give the volume, the disc height,
// the axis length and the area of the discs' longitudinal section.
#include <vector>

#include "zivudid/component/measure/calipers/HDrawerSegment.h"
#include "zivudid/component/measure/calipers/HRuler.h"

class HDrawerTrace;
class HSplineDrawer;

class HRulerLV : public HMultipleShapeDrawerRuler {
 public:
  static constexpr int32_t kDiscs = 20;
  HRulerLV(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerLV"; }
  void FillResults(std::vector<HRulerValue>& set) override;
  void FillFinalResults(std::vector<HRulerValue>& set) override;
  void OnDrawerFinished() override;
  // The method of discs shares the hand trace's method code, whose own row
  // lists only a length.
  bool ReportsByMeaning() const override { return true; }
  // The outline the discs cut, in drawing order.
  virtual std::vector<HPoint> GetContourPoints() const = 0;
  HDrawerSegment* Segment() const { return m_segment; }
  // The values of discs of these diameters (pixels) on an axis axisLength
  // pixels long at s millimetres a pixel; final adds the volume and area.
  static void DiscValues(const std::vector<float>& diameters, float axisLength, float s, bool final,
                         std::vector<HRulerValue>& out);

 protected:
  // A hand trace drawn solid, the cursor staying where each point is set,
  // installed before the discs: the outline they cut.
  HDrawerTrace* InstallHandTrace();
  // Every pixel of a traced outline, in drawing order.
  static std::vector<HPoint> TracedOutline(const HDrawerTrace& trace);
  // Made by the constructor; the subclass installs it after its outline's drawer.
  HDrawerSegment* m_segment;

 private:
  void Values(bool final, std::vector<HRulerValue>& set);
};

// The automatic trace's cavity ruler of one heart phase (0 systole, 1
// diastole): the cavity's outline is traced by hand, as the hand trace's,
// and cut into discs; the phase is kept with the request, not used.
class HRulerEndocardiumTrace : public HRulerLV {
 public:
  HRulerEndocardiumTrace(HObject* parent, HRulerView* view, const HRulerStartInfo& request, int32_t phase);
  const char* GetClassName() const override { return "HRulerEndocardiumTrace"; }
  // Every pixel of the traced outline.
  std::vector<HPoint> GetContourPoints() const override;

 private:
  HDrawerTrace* m_trace;
};

class HRulerSyEndocardiumTrace : public HRulerEndocardiumTrace {
 public:
  HRulerSyEndocardiumTrace(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
      : HRulerEndocardiumTrace(parent, view, request, 0) {}
  const char* GetClassName() const override { return "HRulerSyEndocardiumTrace"; }
};

class HRulerDiaEndocardiumTrace : public HRulerEndocardiumTrace {
 public:
  HRulerDiaEndocardiumTrace(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
      : HRulerEndocardiumTrace(parent, view, request, 1) {}
  const char* GetClassName() const override { return "HRulerDiaEndocardiumTrace"; }
};

// The outline traced by hand.
class HRulerLVSimpsonTrace : public HRulerLV {
 public:
  HRulerLVSimpsonTrace(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerLVSimpsonTrace"; }
  std::vector<HPoint> GetContourPoints() const override;

 private:
  HDrawerTrace* m_trace;
};

// The outline as an open spline of at most twelve points.
class HRulerLVSimpsonSpline : public HRulerLV {
 public:
  HRulerLVSimpsonSpline(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerLVSimpsonSpline"; }
  std::vector<HPoint> GetContourPoints() const override;

 private:
  HSplineDrawer* m_spline;
};
