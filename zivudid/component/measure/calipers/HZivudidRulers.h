#pragma once
// The rulers of the spectral display: a velocity and its gradient, two
// velocities with the time and acceleration between them, and the envelope
// of one cycle traced by hand with its standard set of values.
#include <string>
#include <vector>

#include "zivudid/component/measure/calipers/HPWAutoTrace.h"
#include "zivudid/component/measure/calipers/HRuler.h"
#include "zivudid/component/measure/calipers/HSplinePWDrawer.h"
#include "zivudid/component/measure/calipers/HZivudidDrawers.h"
#include "zivudid/component/measure/calipers/HZivudidTrace.h"

// What the spectral rulers share: the view's scales, read once when the
// ruler is made, and the prompt that asks for the spectrum while the cursor
// stands beside it.
class HZivudidRuler : public HSingleShapeDrawerRuler {
 public:
  HZivudidRuler(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HZivudidRuler"; }
  const HZivudidScales& Scales() const { return m_scales; }
  // The velocity of a screen point, cm/s; no value beside the spectrum.
  float VelocityAt(HPoint p) const;
  // The peak pressure gradient of a velocity, mmHg.
  static float Gradient(float v);
  // Beside the spectrum the cursor stands for no value at all; the view
  // hears on which side of the region's edge it stands.
  void UpdateResultsAt(HPoint p) override;
  // Beside the spectrum the ruler starts without a cursor of its own.
  HCursorStrategy* CreateCursorStrategy() override { return CreateCursorStrategyInRegion(); }

 protected:
  void OnCursorMoved() override { UpdateSpectralRegionFlag(); }
  // The view shows a spectrum (a time ruler also measures an M strip).
  bool OnSpectrum() const { return View() && View()->GetViewKind() == 3; }

 private:
  HZivudidScales m_scales;
};

class HRulerVelo : public HZivudidRuler {
 public:
  HRulerVelo(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerVelo"; }
  bool IsReadyAtStart() const override;
  void FillResults(std::vector<HRulerValue>& set) override;
};

class HRulerAcceleration : public HZivudidRuler {
 public:
  HRulerAcceleration(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerAcceleration"; }
  void FillResults(std::vector<HRulerValue>& set) override;
};

// The base of the trace rulers: the envelope of its curve drawer turns into
// the standard values.
class HRulerPWMark : public HZivudidRuler {
 public:
  // The trace runs on from each point set: the cursor stays where it is.
  HRulerPWMark(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
      : HZivudidRuler(parent, view, request) {
    SetNudgeDefault(false);
  }
  const char* GetClassName() const override { return "HRulerPWMark"; }
  void FillResults(std::vector<HRulerValue>& set) override;
  // By meaning: the angle (69) reaches items whose method row lists it not.
  bool ReportsByMeaning() const override { return true; }
  static constexpr int32_t kAngleMeaning = 69;

 protected:
  bool AsksTraceValue(int32_t meaning) const;
  virtual void PrepareTraceValues(int16_t* ys, int32_t count) {
    (void)ys;
    (void)count;
  }
  virtual void FillSinglePointResults(std::vector<HRulerValue>& set) { (void)set; }
  // The points are the spectrum strip's envelope, not a hand's trace.
  virtual bool TracesTheStripsEnvelope() const { return false; }
};

class HRulerPWTrace : public HRulerPWMark {
 public:
  HRulerPWTrace(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerPWTrace"; }
  void AdjustCursorResults(std::vector<HRulerValue>& set) override { BlankZivudidPeakResults(set); }

 protected:
  void FillSinglePointResults(std::vector<HRulerValue>& set) override;
};

// The envelope as a spline through points the user sets.
class HRulerSplinePW : public HRulerPWMark {
 public:
  HRulerSplinePW(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerSplinePW"; }
  void AdjustCursorResults(std::vector<HRulerValue>& set) override { BlankZivudidPeakResults(set); }
  // More than one control point set.
  bool IsInProgress() const;
};

// The envelope the imaging side found between two columns the user sets on
// the frozen spectrum.
class HRulerAutoPWMark : public HRulerPWMark {
 public:
  static constexpr const char* kFreezeWarning = "you should freeze the image";
  HRulerAutoPWMark(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerAutoPWMark"; }
  void AdjustCursorResults(std::vector<HRulerValue>& set) override { BlankZivudidPeakResults(set); }
  bool AcceptsSet() override;

 protected:
  void PrepareTraceValues(int16_t* ys, int32_t count) override;
  bool TracesTheStripsEnvelope() const override { return true; }

 private:
  HRect m_region;
};

// The colour velocity at a point, corrected by the angle between the
// direction line the knob turns and the beam through the point.
class HRulerVeloC : public HSingleShapeDrawerRuler {
 public:
  static constexpr const char* kFreezeWarning = "you should freeze the image";
  HRulerVeloC(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerVeloC"; }
  // Refused on a live image; else the beam through the point is taken.
  bool AcceptsSet() override;
  void FillResults(std::vector<HRulerValue>& set) override;
  const HLine& BeamLine() const { return m_beam; }

 private:
  HLine m_beam;
};

// The time between the instants the regurgitant jet passes -1 m/s and
// -3 m/s, from which its dP/dt follows.
class HRulerMRIntegral : public HZivudidRuler {
 public:
  HRulerMRIntegral(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerMRIntegral"; }
  void FillResults(std::vector<HRulerValue>& set) override;
};

// Whether the view's scale shows both levels the regurgitation time needs.
bool CanMeasureMRIntegral(HRulerView* view);

// The mitral deceleration: the time of the slope and the velocity it loses
// each millisecond.
class HRulerMVDct : public HZivudidRuler {
 public:
  HRulerMVDct(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerMVDct"; }
  void FillResults(std::vector<HRulerValue>& set) override;
  // The slope is drawn from either side of the spectrum's edge.
  HCursorStrategy* CreateCursorStrategy() override { return HRuler::CreateCursorStrategy(); }
};

// The mitral pressure half-time: from the peak to half its pressure.
class HRulerMVPht : public HZivudidRuler {
 public:
  HRulerMVPht(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerMVPht"; }
  void FillResults(std::vector<HRulerValue>& set) override;
};

// The slope of an M trace between two points: the depth it moves over the
// time between them.
class HRulerSlope : public HSingleShapeDrawerRuler {
 public:
  HRulerSlope(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerSlope"; }
  void FillResults(std::vector<HRulerValue>& set) override;

 private:
  float m_msPerPixel;
};

// The heart rate the ECG trace gives: the measurement takes its value from
// the ECG, so the ruler places nothing and measures nothing itself.
class HECGHRRuler : public HRuler {
 public:
  HECGHRRuler(HObject* parent, HRulerView* view, const HRulerStartInfo& request) : HRuler(parent, view, request) {}
  const char* GetClassName() const override { return "HECGHRRuler"; }
};

// The time between two instants and the heart rate of the cycles in it.
class HRulerTime : public HZivudidRuler {
 public:
  HRulerTime(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerTime"; }
  void FillResults(std::vector<HRulerValue>& set) override;
  // Before the first [Set] a heart rate asked for stands as no rate yet.
  void AddStandardResults(std::vector<HRulerValue>& set) override;
  // The spectral region counts only on a spectrum; on an M strip the
  // ruler is an ordinary one.
  void UpdateResultsAt(HPoint p) override;
  HCursorStrategy* CreateCursorStrategy() override {
    return OnSpectrum() ? CreateCursorStrategyInRegion() : HRuler::CreateCursorStrategy();
  }
  bool IsInProgress() const;
  // The heart cycles the time spans, as the measurement options set it
  // (one without them).
  static int32_t HeartCycles();
  // A heart rate without a rate: no value, never a number to show or keep
  // (the smallest 32-bit integer would pass for a rate).
  static constexpr float kNoRate = HRuler::kNoValue;
  // The rate of cycles in t ms, truncated; no rate for no time.
  static float HeartRate(int32_t cycles, float t);

 protected:
  void OnCursorMoved() override {
    if (OnSpectrum()) UpdateSpectralRegionFlag();
  }
};

// The systolic peak and the end-diastolic velocity: resistance index and
// the systolic/diastolic ratios.
class HRulerRI : public HZivudidRuler {
 public:
  HRulerRI(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerRI"; }
  // The cursor's velocity is no end-diastolic one yet.
  void AdjustCursorResults(std::vector<HRulerValue>& set) override;
  void FillResults(std::vector<HRulerValue>& set) override;
};
