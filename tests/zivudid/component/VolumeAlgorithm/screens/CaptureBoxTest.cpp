// The capture box: moves slide up to the scan's bounds, resizes below the
// minimum are refused per direction, a changed line range refits the
// frame, and the frame's depth reaches the B focus once per burst of
// changes and only while the B image is frozen.
#include <gtest/gtest.h>

#include <vector>

#include "support/FakeClock.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeCaptureBox.h"

namespace {
using namespace VolumeCaptureBoxMail;

intptr_t Steps(int32_t lateral, int32_t axial) {
  return static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(lateral)) |
                               static_cast<uint32_t>(static_cast<uint16_t>(axial)) << 16);
}

// Bounds of 128 lines and 500 samples unless a case sets its own; the
// frame given in lines and samples.
struct CaptureBox : ::testing::Test {
  HRoiAdjuster adjuster{nullptr};
  HObject sender{nullptr, HObject::AutoId{}};
  int32_t changes = 0;
  void SetUp() override {
    adjuster.SetRanges(0, 127, 0, 499);
    adjuster.SetChangeListener([this] { ++changes; });
  }
  void Frame(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const HCaptureBounds& b = adjuster.Bounds();
    const auto w = static_cast<float>(b.lineEnd - b.lineBegin), h = static_cast<float>(b.sampleEnd - b.sampleBegin);
    HVolumeRoi roi = adjuster.GetRoiValue();
    roi.box = {static_cast<float>(left - b.lineBegin) / w, static_cast<float>(top - b.sampleBegin) / h,
               static_cast<float>(right - b.lineBegin) / w, static_cast<float>(bottom - b.sampleBegin) / h};
    adjuster.SetRoiValue(roi);
    changes = 0;
  }
  HCaptureWindow Asked() {
    HCaptureWindow w{-7, -7, -7, -7};
    sender.SendMail(HRoiAdjuster::kObjectId, kRoiMail, kWindowParam, reinterpret_cast<intptr_t>(&w));
    return w;
  }
};

TEST_F(CaptureBox, MovesAndResizesFollowTheBoundsAndTheMinimumSize) {
  struct Case {
    const char* what;
    int32_t mail;
    HCaptureWindow start;
    int32_t dx, dy;
    HCaptureWindow end;
  } cases[] = {
      {"+30 lines 10 before the end moves 10", kMoveFrame, {40, 100, 118, 300}, 30, 0, {50, 100, 128, 300}},
      {"up past the first sample slides to it", kMoveFrame, {40, 20, 80, 300}, 0, -50, {40, 0, 80, 280}},
      {"blocked both ways writes nothing", kMoveFrame, {0, 0, 60, 200}, -4, -9, {0, 0, 60, 200}},
      {"no step writes nothing", kMoveFrame, {10, 10, 60, 200}, 0, 0, {10, 10, 60, 200}},
      {"24 wide less 5 is refused laterally", kSizeFrame, {50, 100, 74, 300}, -5, 0, {50, 100, 74, 300}},
      {"refused laterally, taken axially", kSizeFrame, {50, 100, 74, 300}, -5, 10, {50, 90, 74, 310}},
      {"growth stops at the bounds", kSizeFrame, {2, 100, 40, 300}, 6, 0, {0, 100, 46, 300}},
      {"shrinking below 60 samples is refused", kSizeFrame, {50, 100, 90, 170}, 0, -6, {50, 100, 90, 170}},
  };
  for (const Case& c : cases) {
    Frame(c.start.left, c.start.top, c.start.right, c.start.bottom);
    ASSERT_EQ(Asked(), c.start) << c.what;
    sender.SendMail(HRoiAdjuster::kObjectId, c.mail, 0, Steps(c.dx, c.dy));
    EXPECT_EQ(Asked(), c.end) << c.what;
    EXPECT_EQ(changes, c.end == c.start ? 0 : 1) << c.what << ": one change when it moved";
  }
}

TEST_F(CaptureBox, ANarrowRangeMakesItsWholeWidthTheMinimum) {
  adjuster.SetRanges(0, 11, 0, 499);
  Frame(0, 100, 12, 300);
  EXPECT_FALSE(adjuster.SizeFrame(-1, 0)) << "12 lines is the least there is";
  EXPECT_TRUE(adjuster.SizeFrame(0, 5));
}

TEST_F(CaptureBox, AShrunkLineRangeRefitsTheFrame) {
  // One line is one unit wide; the extent is set by the first fit.
  adjuster.SetRanges(0, 127, 0, 499);
  Frame(40, 100, 120, 300);
  adjuster.SetLineRange(0, 63);
  // Wider (80) than the new extent (64): the whole new width; the depths
  // are kept.
  EXPECT_EQ(Asked(), (HCaptureWindow{0, 100, 64, 300}));
  EXPECT_EQ(changes, 1);
  // A narrower frame keeps its width and its offset from the centre, and
  // is pushed inside.
  adjuster.SetLineRange(0, 127);
  Frame(90, 100, 120, 300);
  adjuster.SetLineRange(0, 99);
  const HCaptureWindow w = Asked();
  EXPECT_EQ(w.right - w.left, 30);
  EXPECT_EQ(w.right, 100) << "pushed in from the far side";
  EXPECT_EQ(w.top, 100);
}

TEST_F(CaptureBox, TheFrameRecordIsFilledWholeAndEmptyBoundsRefitNothing) {
  Frame(10, 20, 30, 200);
  EXPECT_EQ(Asked(), (HCaptureWindow{10, 20, 30, 200})) << "no leftovers of the asker's record";
  const HVolumeRoi before = adjuster.GetRoiValue();
  adjuster.SetLineRange(5, 4);
  EXPECT_EQ(adjuster.GetRoiValue(), before);
  EXPECT_EQ(changes, 0);
}

// The B focus: what it was handed.
struct Focus : HObject {
  Focus() : HObject(nullptr, kFocusObjectId) {}
  void OnMail(HMessage& record) override {
    if (record.mailId == kFocusRangeMail && record.data) {
      const auto* r = reinterpret_cast<const int32_t*>(record.data);
      ranges.push_back({r[0], r[1]});
    }
  }
  std::vector<std::pair<int32_t, int32_t>> ranges;
};

TEST_F(CaptureBox, ThreeChangesWithin500MsSendTheDepthOnceOnlyWhileFrozen) {
  FakeClock clock;
  Focus focus;
  for (bool frozen : {true, false}) {
    focus.ranges.clear();
    HCaptureDepthFollower follower(adjuster, clock, [&] { return frozen; });
    adjuster.SetChangeListener([&] { follower.OnFrameChanged(); });
    Frame(40, 100, 80, 300);
    for (int i = 0; i < 3; ++i) {
      adjuster.MoveFrame(0, 10);
      clock.Advance(200);
      follower.OnIdle();
    }
    EXPECT_TRUE(focus.ranges.empty()) << "still changing";
    clock.Advance(400);
    follower.OnIdle();
    follower.OnIdle();
    if (frozen) {
      ASSERT_EQ(focus.ranges.size(), 1U);
      EXPECT_EQ(focus.ranges[0], (std::pair<int32_t, int32_t>{130, 330}));
    } else {
      EXPECT_TRUE(focus.ranges.empty()) << "a live image keeps its own focus";
    }
    adjuster.SetChangeListener(nullptr);
  }
}

// 128 lines 0.3 mm apart, 500 samples of 0.1 mm, shown one pixel a sample.
HScanGeometry LinearScan() {
  HScanGeometry g;
  g.ProbeType = 0;
  g.LineCount = 128;
  g.LinearWidth = 127 * 0.3;
  g.LineLast = 127;
  g.SampleSpacing = 0.1;
  g.SampleLast = 499;
  g.AreaWidth = 640;
  g.AreaHeight = 480;
  g.PixelsPerSample = 1.0;
  g.WidthExpansion = 1.0;
  g.Zoom = 1.0;
  return g;
}

// The VOI's curved edge on a linear scan of 0.3 mm lines and 0.1 mm
// samples: a step moves the control point by the step over the VOI's size
// (the box's 200 samples are 20 mm, the VOI 0.9 of it), within the range of
// the view direction, laterally the other way on a mirrored image.
TEST_F(CaptureBox, ABendMovesTheCurvesControlPointWithinItsDirectionsRange) {
  HScanGeometry g = LinearScan();
  struct Case {
    const char* what;
    int32_t direction, dx, dy;
    bool mirrored;
    float offset, reach;
  } cases[] = {
      {"three samples shallower bend the lower side in", 2, 0, -3, false, 0.0F, 0.5F - 3.0F / 18.0F},
      {"far deeper stops at the whole reach", 2, 0, 500, false, 0.0F, 1.0F},
      {"far along the side stops at 0.4", 2, -500, 0, false, -0.4F, 0.5F},
      {"the left side bends out to the left", 0, -500, 0, false, 0.0F, 1.0F},
      {"the left side bends in no further than the centre", 0, 500, 0, false, 0.0F, 0.0F},
      {"a mirrored image turns the step", 1, -500, 0, true, 0.0F, 1.0F},
      {"a direction out of range holds the point at the centre", 9, 0, 0, false, 0.0F, 0.0F},
  };
  Frame(40, 100, 88, 300);
  for (const Case& c : cases) {
    adjuster.ResetCurve();
    g.FlipX = c.mirrored ? 1 : 0;
    adjuster.BendCurveOn(g, c.direction, c.dx, c.dy);
    EXPECT_NEAR(adjuster.Curve().x, c.offset, 1e-5F) << c.what;
    EXPECT_NEAR(adjuster.Curve().y, c.reach, 1e-5F) << c.what;
  }
  g.FlipX = 0;
  adjuster.ResetCurve();
  EXPECT_FALSE(adjuster.BendCurveOn(g, 2, 0, 0)) << "a flat curve is in the lower side's range";
  Frame(40, 100, 40, 300);
  EXPECT_FALSE(adjuster.BendCurveOn(g, 2, 0, 5)) << "a box of no width measures no step";
}

// The curve's mails: its record, its change published by the box, and the
// reset that hands the trackball the curve again.
TEST_F(CaptureBox, TheCurveIsAskedPublishedAndReset) {
  struct Listener : HObject {
    using HObject::HObject;
    int32_t curveChanges = 0, curveRows = 0;
    void OnMail(HMessage& r) override {
      curveChanges += r.mailId == kCurveChanged;
      curveRows += r.mailId == HVolumeScanViewFind::kCurveRowMail;
    }
  } listener(nullptr, HVolumeScanViewFind::kObjectId);
  listener.SubscribeMail(kCurveChanged, HRoiAdjuster::kObjectId);
  const HScanGeometry g = LinearScan();
  Frame(40, 100, 88, 300);
  ASSERT_TRUE(adjuster.BendCurveOn(g, 2, 0, 500));
  EXPECT_EQ(listener.curveChanges, 1);
  float value[3] = {-7.0F, -7.0F, -7.0F};
  sender.SendMail(HRoiAdjuster::kObjectId, kCurveMail, kWindowParam, reinterpret_cast<intptr_t>(value));
  EXPECT_EQ(value[0], 0.0F);
  EXPECT_EQ(value[1], 1.0F);
  EXPECT_EQ(value[2], 0.0F);
  sender.SendMail(HRoiAdjuster::kObjectId, kResetCurve, 0, 0);
  EXPECT_EQ(adjuster.Curve().y, 0.5F) << "not the first curve again";
  EXPECT_EQ(listener.curveChanges, 2);
  EXPECT_EQ(listener.curveRows, 1) << "the trackball was not handed the curve";
}

}  // namespace
