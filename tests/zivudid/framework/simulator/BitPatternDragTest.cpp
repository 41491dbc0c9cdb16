// Dragging a bit pattern: trackball steps and touch points move the pattern
// (and so its points on the screen) inside a limit rectangle. A trackball
// drag holds the pointer through the screen's pointer arbiter.
#include <gtest/gtest.h>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HObject.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HFrameDevice.h"

namespace {
constexpr uint32_t kPatternRed = 0xFF0000;

class CountingPtn : public HSinglePtn {
 public:
  using HSinglePtn::HSinglePtn;
  void AfterStateMove(HMessage&, int32_t) override { ++afterMoves; }
  int afterMoves = 0;
};

HMessage Step(int32_t dx, int32_t dy) {
  HMessage m;
  m.mailId = 0x4030;
  m.data = static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(dy)) << 16) |
                                 static_cast<uint16_t>(dx));
  return m;
}

// Screen 100 x 80, black. The pattern (10 x 10, one point at its top-left
// corner) lies in a group placed at (20, 10), so its position relative to
// its parent differs from its screen position.
class DragFixture : public ::testing::Test {
 protected:
  DragFixture() {
    ResetObjectIds();
    root = new HObject(nullptr, 1);
    screen = new HAbstractScreen(root, SCREEN_OBJECT_ID, 0, 0, 100, 80);
    frame = new HFrameDevice(7);
    screen->AttachDevice(frame);
    new HMouseResManager(screen, screen);
    group = new HGraphGroup(screen, 0, 20, 10, 60, 60);
    pattern = new CountingPtn(group, 0, 5, 5, 10, 10);  // screen (25, 15)
    pattern->SetColor(kPatternRed);
    screen->Show();
    screen->Repaint();
    pattern->AppendPoint(25, 15);
  }
  ~DragFixture() override {
    delete root;
    delete frame;
    KernelMailQueue().Clear();
    ResetObjectIds();
  }
  HBitPatternMovingState* StartDrag(const HRect& limit, bool touch) {
    auto* s = new HBitPatternMovingState(pattern, limit, touch);
    pattern->SetState(s);
    return s;
  }
  bool Dragging() const { return dynamic_cast<HGraphObjectMovingState*>(pattern->GetState()) != nullptr; }
  uint32_t Px(int x, int y) { return frame->GetPixel(x, y); }
  HObject* root;
  HAbstractScreen* screen;
  HFrameDevice* frame;
  HGraphGroup* group;
  CountingPtn* pattern;
};
}  // namespace

TEST_F(DragFixture, TrackballStepsMoveThePatternAndItsPointsByTheStep) {
  ASSERT_EQ(Px(25, 15), kPatternRed);
  StartDrag(HRect(0, 0, 100, 80), false);
  HMessage m = Step(3, -2);
  pattern->OnMouseMove(m);
  EXPECT_EQ(pattern->GetX(), 28);  // the group's position is not added again
  EXPECT_EQ(pattern->GetY(), 13);
  int32_t rx = 0, ry = 0;
  pattern->GetRelativePosition(rx, ry);
  EXPECT_EQ(rx, 8);
  EXPECT_EQ(ry, 3);
  EXPECT_EQ(pattern->GetRect(), HRect(28, 13, 38, 23));
  EXPECT_EQ(pattern->GetPoint(0).x, 28);
  EXPECT_EQ(pattern->GetPoint(0).y, 13);
  EXPECT_EQ(Px(28, 13), kPatternRed);
  EXPECT_EQ(Px(25, 15), 0u);  // the old place shows the screen again
  EXPECT_EQ(pattern->afterMoves, 1);
  EXPECT_TRUE(Dragging());
}

struct ClampCase {
  const char* name;
  HRect limit;
  int32_t dx, dy;
  int32_t x, y;  // expected screen position afterwards (from 25, 15)
};

class DragClamp : public DragFixture, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(DragClamp, StepsAreClampedToTheLimit) {
  const ClampCase& c = GetParam();
  StartDrag(c.limit, false);
  HMessage m = Step(c.dx, c.dy);
  pattern->OnMouseMove(m);
  EXPECT_EQ(pattern->GetX(), c.x);
  EXPECT_EQ(pattern->GetY(), c.y);
  EXPECT_EQ(pattern->GetPoint(0).x, c.x);
  EXPECT_EQ(Px(c.x, c.y), kPatternRed);
  EXPECT_EQ(pattern->afterMoves, 1);  // also when nothing moved
}

INSTANTIATE_TEST_SUITE_P(
    BitPattern, DragClamp,
    ::testing::Values(ClampCase{"StopsAtLeft", HRect(20, 0, 100, 80), -9, 0, 20, 15},
                      ClampCase{"StopsAtRightEdge", HRect(0, 0, 40, 80), 9, 0, 30, 15},
                      ClampCase{"StopsAtTopAndBottom", HRect(0, 12, 100, 27), 0, 20, 25, 17},
                      ClampCase{"StopsAtTop", HRect(0, 12, 100, 80), 1, -20, 26, 12},
                      // as wide as the limit: never sideways, still vertically
                      ClampCase{"TooWideMovesOnlyVertically", HRect(25, 0, 35, 80), 5, 4, 25, 19},
                      ClampCase{"TooTallMovesOnlyHorizontally", HRect(0, 15, 100, 22), -4, 6, 21, 15},
                      ClampCase{"NoStep", HRect(0, 0, 100, 80), 0, 0, 25, 15}),
    [](const ::testing::TestParamInfo<ClampCase>& i) { return std::string(i.param.name); });

TEST_F(DragFixture, TouchCentresThePatternOnThePointInsideTheLimit) {
  StartDrag(HRect(10, 10, 90, 70), true);
  HMessage m = Step(50, 40);  // absolute point for touch
  m.mailId = 0x403B;
  // A trackball step does nothing in a touch drag.
  HMessage ball = Step(5, 5);
  pattern->OnMouseMove(ball);
  EXPECT_EQ(pattern->GetX(), 25);
  pattern->OnTouchMove(m);
  EXPECT_EQ(pattern->GetX(), 45);
  EXPECT_EQ(pattern->GetY(), 35);
  EXPECT_EQ(Px(45, 35), kPatternRed);
  // Near the corner the centre cannot reach the point.
  HMessage corner = Step(2, 75);
  pattern->OnTouchMove(corner);
  EXPECT_EQ(pattern->GetX(), 10);
  EXPECT_EQ(pattern->GetY(), 60);
  EXPECT_EQ(pattern->GetPoint(0).x, 10);
  EXPECT_EQ(pattern->GetPoint(0).y, 60);
  EXPECT_EQ(Px(45, 35), 0u);
  EXPECT_EQ(pattern->afterMoves, 3);
}

TEST_F(DragFixture, ALeftPressOrReleaseEndsTheDragAndTheNextStepsDoNothing) {
  for (int end = 0; end < 3; ++end) {
    StartDrag(HRect(0, 0, 100, 80), end == 1);
    ASSERT_TRUE(Dragging());
    HMessage m = Step(1, 1);
    if (end == 0) pattern->OnLButtonDown(m);
    if (end == 1) pattern->OnPointerUp(m);
    if (end == 2) pattern->GetState()->OnEndDrag(&m);
    EXPECT_FALSE(Dragging()) << end;
    const int32_t x = pattern->GetX();
    pattern->OnMouseMove(m);  // the normal state only reports to the screen
    EXPECT_EQ(pattern->GetX(), x);
  }
}

TEST_F(DragFixture, AGroupMemberMovesItsPointsWithinTheGroup) {
  auto* pg = new HBitPtnGroup(screen, 0, 40, 30, 30, 20);
  pg->SetColor(kPatternRed);
  HInGroupPtn* member = pg->CreateMember(0, 0, 0);
  pg->Show();
  screen->Repaint();
  member->AppendPoint(45, 32);
  ASSERT_EQ(Px(45, 32), kPatternRed);
  auto* s = new HBitPatternMovingState(member, HRect(0, 0, 100, 80), false);
  member->SetState(s);
  HMessage m = Step(2, 1);
  member->OnMouseMove(m);
  EXPECT_EQ(member->GetPoint(0).x, 47);
  EXPECT_EQ(member->GetPoint(0).y, 33);
  EXPECT_EQ(Px(47, 33), kPatternRed);
  EXPECT_EQ(Px(45, 32), 0u);
}
