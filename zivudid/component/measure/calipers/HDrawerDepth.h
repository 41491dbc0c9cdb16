#pragma once
// The depth of one point of the B image: the point follows the trackball
// until [Set]; after every move the view says whether the point lies on the
// scanned image and where, on the skin line, its depth is counted from.
#include "zivudid/component/measure/calipers/HShapeDrawer.h"

class HDrawerDepth : public HShapeDrawer {
 public:
  HDrawerDepth(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks);
  std::unique_ptr<HShapePersistObject> CreatePersistShape() const override;
  void RestoreShape(const HShapePersistObject& shape) override;
  void RedrawMarks(bool inactive) override;
  bool IsInside(const HRect& rect) const override;

  // The measured point is (x, y); its origin comes from the view.
  void UpdateDepthPoint(int32_t x, int32_t y);
  // From the depth origin (start) to the measured point (end).
  const HLine& DepthLine() const { return depthPoint; }
  bool IsPointOnImage() const { return pointOnImage; }

 protected:
  void CreatePatterns() override;
  void CreateStates() override;

 private:
  HLine depthPoint;
  bool pointOnImage = false;
};
