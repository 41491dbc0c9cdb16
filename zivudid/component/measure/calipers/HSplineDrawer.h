#pragma once
// A spline traced on the image: [Set] control points one after the other;
// while the trackball moves, the curve runs through the cursor as a
// provisional last point and the values follow; [Set] twice on the last
// point (or the twelfth point) ends it, the back action takes the last
// point away. Closed for an area, open for a length.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/measure/calipers/HRuler.h"
#include "zivudid/component/measure/calipers/HSpline.h"

class HSplineDrawer : public HShapeDrawer {
 public:
  static constexpr int32_t kMaxControlPoints = 12;
  HSplineDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks, bool closed,
                int32_t maximum = kMaxControlPoints);
  void DrawLabel(int32_t index) override;
  void ShowFinished(bool active) override;
  // The completing Set of the layer: after a move the cursor's point is the
  // last and ends the trace.
  void OnSet(int32_t x, int32_t y) override;
  bool IsInside(const HRect& rect) const override;
  std::unique_ptr<HShapePersistObject> CreatePersistShape() const override;
  void RestoreShape(const HShapePersistObject& shape) override;

  const HImpSpline& Spline() const { return m_spline; }
  int32_t GetControlCount() const { return m_spline.GetControlCount(); }
  int32_t GetMaximum() const { return m_maximum; }
  bool Moved() const { return m_moved; }
  void SetMoved(bool moved) { m_moved = moved; }
  // The pixels the curve is drawn with, segment after segment.
  std::vector<HPoint> CurvePixels() const;

  // The states' steps.
  void AddPointStep(int32_t x, int32_t y);
  void BackStep();
  void Preview(int32_t x, int32_t y);
  void AppendAndDraw(HPoint p);
  void RemoveLast();

 protected:
  void CreatePatterns() override;
  void CreateStates() override;

 private:
  int32_t m_maximum;
  HImpSpline m_spline;
  bool m_moved = false;
};

// The spline's fill spans as a shape, for the grey-level count.
class HSplineFill : public HShape {
 public:
  explicit HSplineFill(const HSpline& spline) : m_spline(spline) {}
  bool IsEmpty() const override { return m_spline.IsEmpty(); }
  void GetSpans(const int16_t*& spans, int32_t& count) override;
  void ReleaseSpans() override { m_spline.ReleaseFillSpans(); }
  void GeneratePoints() override;

 private:
  const HSpline& m_spline;
};

// The closed spline: the area it encloses and its length, by the image's
// scale; the histogram of the grey levels inside when it is asked for.
class HRulerSpline : public HSingleShapeDrawerRuler {
 public:
  HRulerSpline(HObject* parent, HRulerView* view, const HRulerStartInfo& request, bool closed = true);
  const char* GetClassName() const override { return "HRulerSpline"; }
  bool AcceptsSet() override;
  void FillResults(std::vector<HRulerValue>& set) override;
  void FillFinalResults(std::vector<HRulerValue>& set) override;
  bool IsInProgress() const;
  HSplineDrawer* SplineDrawer() const { return static_cast<HSplineDrawer*>(GetDrawer()); }

 protected:
  void SendHistogram();
};

// The open spline: its length.
class HRulerSplineL : public HRulerSpline {
 public:
  HRulerSplineL(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerSplineL"; }
  void FillResults(std::vector<HRulerValue>& set) override;
  void FillFinalResults(std::vector<HRulerValue>& set) override { FillResults(set); }
};

// The closed spline whose inside is counted by grey level (a frozen image
// only); its histogram alone is the final result.
class HRulerHistSpline : public HRulerSpline {
 public:
  using HRulerSpline::HRulerSpline;
  const char* GetClassName() const override { return "HRulerHistSpline"; }
  bool AcceptsSet() override { return !View() || View()->IsImageFrozen(); }
  void FillFinalResults(std::vector<HRulerValue>& set) override;
};
