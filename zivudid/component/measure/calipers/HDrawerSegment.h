#pragma once
// The discs of a traced cavity: the outline is closed with a base line, a
// long axis runs from the base line's middle to the outline point farthest
// from it, the trackball slides the axis end along the outline and [Set]
// cuts the outline into discs perpendicular to the axis, each a chord with
// its diameter (the method of discs).
#include <vector>

#include "zivudid/component/measure/calipers/HShapeDrawer.h"

class HDrawerSegment : public HShapeDrawer {
 public:
  // More discs than a stored record may hold: the record is damaged.
  static constexpr int32_t kMaxDiscs = 64;

  HDrawerSegment(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks, int32_t discCount);
  void DrawLabel(int32_t index) override;
  void RedrawMarks(bool inactive) override;
  std::unique_ptr<HShapePersistObject> CreatePersistShape() const override;
  void RestoreShape(const HShapePersistObject& shape) override;

  // The outline before the drawer starts; the base line's pixels join it.
  void SetContour(const std::vector<HPoint>& points);
  HLine GetAxis() const { return m_axis; }
  const HLine& GetBaseLine() const { return m_baseLine; }
  // Empty until the discs are computed (and after a restore).
  const std::vector<float>& GetDiscDiameters() const { return discDiameters; }
  const std::vector<HLine>& GetChords() const { return m_chords; }
  int32_t GetDiscCount() const { return m_discCount; }
  const std::vector<HPoint>& GetContour() const { return m_contour; }
  int32_t GetApexIndex() const { return apexIndex; }

  // The state steps.
  void SlideApexAlongContour(HPoint c);
  void RotateToAxis();
  void ComputeDiscs();
  void DrawDiscs();
  void DrawAxis();

 protected:
  void CreatePatterns() override;
  void CreateStates() override;

 private:
  int32_t m_discCount;
  std::vector<HPoint> m_contour;
  std::vector<float> rotatedContour;  // x', y' per contour point
  HLine m_baseLine;
  HLine m_axis;
  int32_t apexIndex = 0;
  int32_t lastDirection = 1;
  float m_endX = 0, m_endY = 0, m_startX = 0, m_startY = 0;
  std::vector<float> discDiameters;
  std::vector<HLine> m_chords;
};
