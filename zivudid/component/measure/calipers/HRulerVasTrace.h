#pragma once
// The distance between a vessel's two walls: a band of two parallel point
// rows follows the trackball over the vessel, [Set] puts it down, [Set] on
// a band point drags that point onto the wall (the trackball carries it),
// and [Set] away from the band ends. The smallest, largest and mean
// distance from the first wall's points to the second wall.
#include <cstdint>
#include <vector>

#include "zivudid/component/measure/calipers/HRuler.h"
#include "zivudid/component/measure/presets/HBorderContour.h"

// The band: the upper row left to right, then the lower row right to left.
class HVasBandContour {
 public:
  static constexpr int32_t kPoints = 280;
  // The rows' distance, pixels.
  static constexpr int32_t kBandHeight = 40;
  explicit HVasBandContour(int32_t phase) : m_phase(phase) { Reset(); }
  void Reset();
  // Every point moves with the centre.
  void MoveTo(int32_t x, int32_t y);
  // Called after each edit; the band keeps what the user did.
  void OnContourEdited() {}
  HBorderContour& Contour() { return m_contour; }
  const HBorderContour& Contour() const { return m_contour; }
  int32_t Phase() const { return m_phase; }

 private:
  HBorderContour m_contour;
  int32_t m_phase;
};

class HVasTraceDrawer : public HShapeDrawer {
 public:
  HVasTraceDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks, int32_t phase);
  HVasBandContour& Band() { return m_band; }
  const HVasBandContour& Band() const { return m_band; }
  // Each distinct point once, closed by the first.
  void DrawContour();
  // The valid point nearest in x (then in y) to the cursor, when it lies
  // less than 10 pixels across and 45 along.
  bool FindNearContourPoint(HPoint cursor, HPoint& out) const;
  void ReplaceContourPoint(HPoint from, HPoint to);
  // Pixels from the point to the nearest point of the second wall; 10000
  // without one.
  float NearestWallDistance(HPoint p) const;
  bool IsDragging() const { return m_dragging; }
  void SetDragging(bool dragging) { m_dragging = dragging; }

 protected:
  void CreatePatterns() override;
  void CreateStates() override;

 private:
  HVasBandContour m_band;
  bool m_dragging = false;
};

class HRulerVasTrace : public HSingleShapeDrawerRuler {
 public:
  HRulerVasTrace(HObject* parent, HRulerView* view, const HRulerStartInfo& request, int32_t phase);
  const char* GetClassName() const override { return "HRulerVasTrace"; }
  void FillResults(std::vector<HRulerValue>& set) override;
};

class HRulerSyVasTrace : public HRulerVasTrace {
 public:
  HRulerSyVasTrace(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
      : HRulerVasTrace(parent, view, request, 0) {}
  const char* GetClassName() const override { return "HRulerSyVasTrace"; }
};

class HRulerDiaVasTrace : public HRulerVasTrace {
 public:
  HRulerDiaVasTrace(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
      : HRulerVasTrace(parent, view, request, 1) {}
  const char* GetClassName() const override { return "HRulerDiaVasTrace"; }
};
