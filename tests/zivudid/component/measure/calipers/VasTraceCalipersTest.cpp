// The vessel's two walls on the small headless screen: the band follows the
// trackball and is put down, a point dragged onto its wall, and the
// smallest, largest and mean distance between the walls.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "support/CaliperScreen.h"
#include "zivudid/component/measure/calipers/HRulerVasTrace.h"

namespace vas_trace_calipers {

float Value(const std::vector<HRulerValue>& set, int32_t meaning) {
  for (const HRulerValue& v : set)
    if (v.meaning == meaning) return v.value;
  return NAN;
}

class VasTraceCalipers : public CaliperScreen {
 protected:
  std::unique_ptr<HRuler> Ruler(int32_t method = 73) {
    HRulerRequest r;
    r.methodCode = method;
    r.meanings = {0, 1, 15};
    return std::unique_ptr<HRuler>(CreateCaliperRuler(screen, &view, r));
  }
  static std::vector<HRulerValue> Results(HRuler& ruler) {
    std::vector<HRulerValue> set;
    ruler.FillResults(set);
    return set;
  }
};

// Walls 50 pixels apart at 0.1 mm a pixel: 5 mm smallest, largest and mean;
// a single entry measures nothing.
TEST_F(VasTraceCalipers, StraightWallsGiveTheirDistance) {
  std::unique_ptr<HRuler> ruler = Ruler(74);
  ASSERT_STREQ(ruler->GetClassName(), "HRulerSyVasTrace");
  auto* drawer = static_cast<HVasTraceDrawer*>(ruler->GetDrawer());
  std::vector<HBorderPoint>& points = drawer->Band().Contour().points;
  ASSERT_EQ(points.size(), 280u);
  for (size_t i = 0; i < points.size(); ++i)
    points[i] = i < 140 ? HBorderPoint{30 + static_cast<int32_t>(i), 50, 1}
                        : HBorderPoint{169 - static_cast<int32_t>(i - 140), 100, 1};
  const std::vector<HRulerValue> set = Results(*ruler);
  EXPECT_FLOAT_EQ(Value(set, 0), 5.0f);
  EXPECT_FLOAT_EQ(Value(set, 1), 5.0f);
  EXPECT_FLOAT_EQ(Value(set, 15), 5.0f);
  // A contour of fewer than two entries has no first wall: no distance, no
  // mean to divide by.
  points.resize(1);
  EXPECT_TRUE(Results(*ruler).empty());
}

// The band (rows 40 pixels apart) follows the cursor; [Set] puts it down;
// [Set] on the upper row at (100, 55) grabs that point (the nearer of the
// two in the column), the move carries it 10 pixels down and the smallest
// distance falls to 3 mm; let go, [Set] 12 pixels left of the band ends.
TEST_F(VasTraceCalipers, APointDraggedTowardsTheOtherWallShortensTheDistance) {
  std::unique_ptr<HRuler> ruler = Ruler();
  ASSERT_STREQ(ruler->GetClassName(), "HRulerDiaVasTrace");
  auto* drawer = static_cast<HVasTraceDrawer*>(ruler->GetDrawer());
  ruler->MoveTo(100, 75);
  EXPECT_EQ(drawer->Band().Contour().centreX, 100);
  EXPECT_EQ(drawer->Band().Contour().points[0].y, 55) << "the upper row";
  EXPECT_EQ(drawer->Band().Contour().points[140].y, 95) << "the lower row";
  ruler->SetPoint(100, 75);
  EXPECT_FLOAT_EQ(Value(Results(*ruler), 15), 4.0f);
  HPoint grabbed;
  ASSERT_TRUE(drawer->FindNearContourPoint(HPoint(100, 70), grabbed));
  EXPECT_EQ(grabbed, HPoint(100, 55)) << "in one column the nearer row";
  ruler->MoveTo(100, 56);
  ruler->SetPoint(100, 56);
  EXPECT_TRUE(drawer->IsDragging());
  ruler->MoveTo(100, 65);
  const std::vector<HRulerValue> set = Results(*ruler);
  EXPECT_FLOAT_EQ(Value(set, 0), 3.0f);
  EXPECT_FLOAT_EQ(Value(set, 1), 4.0f);
  EXPECT_LT(Value(set, 15), 4.0f);
  drawer->OnSetKeyUp(100, 65);
  EXPECT_FALSE(drawer->IsDragging());
  ruler->MoveTo(18, 75);
  ruler->SetPoint(18, 75);
  EXPECT_TRUE(ruler->IsFinished()) << "12 pixels left of the band's first column";
}

}  // namespace vas_trace_calipers
