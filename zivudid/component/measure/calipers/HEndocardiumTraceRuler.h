#pragma once
// The left ventricle by the method of discs from an automatic trace: once
// the trace's drawer has its border and long axis, the discs are cut at
// once, without input, and the measurement ends.
#include <cstdint>
#include <vector>

#include "zivudid/component/measure/calipers/HRuler.h"

// Cuts a closed border into discs across its long axis: the frame turned
// so that the axis stands upright, then at each level the border points
// farthest left and right whose edges span it.
class HEndocardiumSegmentDrawer : public HShapeDrawer {
 public:
  HEndocardiumSegmentDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks, int32_t discs);
  std::unique_ptr<HShapePersistObject> CreatePersistShape() const override;
  void RestoreShape(const HShapePersistObject& shape) override;
  // The border (a previous one is let go) and the owning ruler's long axis.
  void SetContourPoints(const std::vector<HPoint>& points);
  void RotateToAxis();
  void ComputeDiscs();
  void DrawDiscs();
  // Empty until the discs are computed (and after a restore).
  const std::vector<float>& GetDiscDiameters() const { return m_diameters; }
  const std::vector<HLine>& GetDiscLines() const { return m_lines; }
  int32_t GetDiscCount() const { return m_discs; }
  const HLine& GetLongAxis() const { return m_axis; }

 protected:
  void CreatePatterns() override;
  void CreateStates() override;

 private:
  void ForgetDiscs();
  int32_t m_discs;
  std::vector<HPoint> m_points;
  HLine m_axis;
  float m_rotatedAxis[4] = {};  // end x', y', start x', y'
  std::vector<float> m_rotatedX, m_rotatedY;
  std::vector<HLine> m_lines;
  std::vector<float> m_diameters;
};

class HEndocardiumTraceRuler : public HMultipleShapeDrawerRuler {
 public:
  static constexpr int32_t kDiscs = 20;
  HEndocardiumTraceRuler(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  ~HEndocardiumTraceRuler() override;
  const char* GetClassName() const override { return "HEndocardiumTraceRuler"; }
  void FillResults(std::vector<HRulerValue>& set) override;
  void FillFinalResults(std::vector<HRulerValue>& set) override;
  bool ShouldNudgeCursor() override { return false; }
  bool ReportsByMeaning() const override { return true; }
  void OnDrawerFinished() override;
  // From the start point to the end point, where the first disc lies.
  virtual void GetLongAxis(HLine& line) const = 0;
  // The border's pixels in drawing order.
  virtual std::vector<HPoint> GetContourPoints() const = 0;
  HEndocardiumSegmentDrawer* Segment() const { return m_segment; }
  // The values of these disc diameters (pixels) on an axis axisLength
  // pixels long at s millimetres a pixel; final adds volume and area.
  static void EndocardiumDiscValues(const std::vector<float>& diameters, float axisLength, float s, bool final,
                                    std::vector<HRulerValue>& out);

 protected:
  // Entered in the drawer list by the concrete ruler, which deletes it.
  HEndocardiumSegmentDrawer* m_segment;

 private:
  void Values(bool final, std::vector<HRulerValue>& set);
};
