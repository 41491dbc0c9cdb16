// The data clip: a run of ROI or sweep changes is one bracketed engine
// operation that renders once 300 ms after the last change; the sweep values
// clamp and step into the facade's engine block; the ROI box converts
// between pixels and fractions and back without loss.
#include <gtest/gtest.h>

#include <memory>

#include "support/FakeClock.h"
#include "zivudid/component/VolumeImaging/HVolumeDataClip.h"
#include "zivudid/component/VolumeImaging/IVolumeRenderInterface.h"

namespace {

// Counts the UpdateVolume calls that reach the engine, so a test can tell one render from several
// or none.
struct RenderCounter : HIdleActiveVolume {
  int32_t updates = 0;
  void UpdateVolume(const HVolumeBlock&, HVolumeRenderArguments*) override { ++updates; }
};

// The owner: counts the change notices that reach it.
struct Owner : HObject {
  Owner() : HObject(nullptr, HObject::AutoId{}) {}
  // The comparison is added as a number: a change notice adds 1 and a message with another mail id
  // adds 0.
  void OnChildNotify(HChildMessage& record) override { notices += record.mailId == kVolumeParaPeers.changed; }
  int32_t notices = 0;
};

// The member order matters. The clip is built from the owner, the render interface and the clock,
// so it stands after them and is destroyed before them.
struct DataClip : ::testing::Test {
  FakeClock clock;
  HVolumeRenderArguments args;
  RenderCounter* engine = new RenderCounter;
  // The render interface takes ownership of the engine; the raw pointer kept beside it is only for
  // reading the counter and must not be deleted.
  IVolumeRenderInterface vr{std::unique_ptr<IActiveVolume>(engine), &args};
  Owner owner;
  HVolumeDataClip clip{&owner, -1, vr, clock};
  HObject sender{nullptr, HObject::AutoId{}};
  intptr_t Angle(uint8_t op, intptr_t data = 0) { return sender.SendMail(3486, 24903, op, data); }
  // Time is only noticed in OnIdle, so the clock moves first and the clip then gets a single idle
  // turn.
  void Idle(int64_t ms) {
    clock.Advance(ms);
    clip.OnIdle();
  }
};

// The turns come at 0, 299 and 598 ms, and each restarts the wait. At 898 ms exactly 300 have gone
// by and the operation is still open; at 899 it closes.
TEST_F(DataClip, ThreeTurnsWithin300MsAreOneOperationAndOneRender) {
  vr.StartVolume();
  Angle(VolumeParaOp::kStepUp);
  EXPECT_TRUE(clip.IsClipping());
  EXPECT_EQ(vr.UpdateDepth(), 1);
  Idle(299);
  Angle(VolumeParaOp::kStepUp);
  Idle(299);
  Angle(VolumeParaOp::kStepUp);
  EXPECT_EQ(vr.UpdateDepth(), 1) << "one operation";
  // Taken just before the close, so renders from opening the operation do not count towards the
  // one expected.
  const int32_t before = engine->updates;
  Idle(300);
  EXPECT_TRUE(clip.IsClipping()) << "300 ms after the last turn is not past";
  Idle(1);
  EXPECT_FALSE(clip.IsClipping());
  EXPECT_EQ(vr.UpdateDepth(), 0);
  EXPECT_EQ(engine->updates - before, 1) << "one render when it closes";
  Angle(VolumeParaOp::kStepUp);
  EXPECT_TRUE(clip.IsClipping()) << "a change after the close opens a new one";
  EXPECT_EQ(owner.notices, 4) << "every change reaches the owner";
}

// A clip that goes while it clips leaves the render interface, which
// outlives it, free to render.
TEST(DataClipGone, WhileClippingItLeavesTheRenderInterfaceFree) {
  FakeClock clock;
  HVolumeRenderArguments args;
  IVolumeRenderInterface vr{std::unique_ptr<IActiveVolume>(new RenderCounter), &args};
  vr.StartVolume();
  Owner owner;
  // Held by pointer so that the clip can be destroyed while the render interface lives on.
  auto clip = std::make_unique<HVolumeDataClip>(&owner, -1, vr, clock);
  HObject sender{nullptr, HObject::AutoId{}};
  sender.SendMail(3486, 24903, VolumeParaOp::kStepUp, 0);
  ASSERT_TRUE(clip->IsClipping());
  ASSERT_EQ(vr.UpdateDepth(), 1);
  // The destructor has to end the open bracket. Otherwise the depth would stay at 1 and hold back
  // later renders.
  clip.reset();
  EXPECT_EQ(vr.UpdateDepth(), 0);
}

TEST_F(DataClip, WithoutAnActiveVolumeChangesOpenNothing) {
  // StartVolume was not called, so the value changes and the owner is told, but no bracket opens.
  Angle(VolumeParaOp::kSet, 70);
  EXPECT_FALSE(clip.IsClipping());
  EXPECT_EQ(vr.UpdateDepth(), 0);
  EXPECT_EQ(owner.notices, 1);
}

TEST_F(DataClip, TheSweepAngleClampsAndStepsIntoTheEngineBlock) {
  struct Case {
    uint8_t op;
    intptr_t data;
    intptr_t expected;
  };
  // The rows run in order on one parameter, each from the value the last one left: 85 clamps to
  // 80, 5 to 10, 61 is taken as it is, and 100 steps down from 61 stop at 10.
  const Case cases[] = {{VolumeParaOp::kStepUp, 0, 62}, {VolumeParaOp::kSet, 85, 80}, {VolumeParaOp::kSet, 5, 10},
                        {VolumeParaOp::kSet, 61, 61}, {VolumeParaOp::kStepDownBy, 100, 10}};
  for (const Case& c : cases) {
    EXPECT_EQ(Angle(c.op, c.data), c.expected) << "op " << int(c.op) << " " << c.data;
    // The engine block is read under its own lock. The guard ends with the iteration, so it is not
    // held while the next Angle call changes the block.
    std::lock_guard<std::mutex> guard(vr.EngineBlock().lock);
    EXPECT_FLOAT_EQ(vr.EngineBlock().sweepAngle, static_cast<float>(c.expected));
  }
  EXPECT_EQ(sender.SendMail(3485, 24902, VolumeParaOp::kStepUp, 0), 0) << "the sweep type wraps";
}

// The engine places a hand's frames by the sweep: its values reach the
// volume's description, the type only for a freehand volume.
TEST_F(DataClip, TheSweepReachesTheVolumeDescription) {
  Angle(VolumeParaOp::kSet, 70);
  sender.SendMail(3487, 24904, VolumeParaOp::kSet, 150);
  sender.SendMail(3485, 24902, VolumeParaOp::kSet, 0);
  HVolumeDescription d = vr.CurrentData().CopyData();
  EXPECT_FLOAT_EQ(d.sweepAngle, 70.0F);
  EXPECT_FLOAT_EQ(d.sweepRange, 150.0F);
  EXPECT_EQ(d.setting2, 1) << "a swept volume keeps its own setting";
  vr.CurrentData().Change([](HVolumeDescription& v) { v.captureMode = 2; });
  // The type parameter already holds 0 from the mail above, so it goes to 1 first; the 0 that
  // follows is then a change and not a repeat.
  sender.SendMail(3485, 24902, VolumeParaOp::kSet, 1);
  sender.SendMail(3485, 24902, VolumeParaOp::kSet, 0);
  EXPECT_EQ(vr.CurrentData().CopyData().setting2, 0) << "drawn along";
}

// Only a value that differs marks the data changed, which has the engine
// gather the volume again.
TEST(CurrentVolumeData, OnlyADifferentSweepValueMarksTheDataChanged) {
  using F = HCurrentVolumeData::SweepField;
  struct Case {
    const char* name;
    int32_t captureMode;
    F field;
    int32_t value;
    bool changed;
  };
  // Each row starts from fresh data, in which the angle and range are 0 and the type is 1; that is
  // why those values count as the same.
  const Case cases[] = {{"a new angle", 0, F::Angle, 40, true},     {"the same angle", 0, F::Angle, 0, false},
                        {"a new range", 1, F::Range, 90, true},     {"the same range", 1, F::Range, 0, false},
                        {"a freehand type", 2, F::Type, 0, true},   {"the same type", 2, F::Type, 1, false},
                        {"a swept volume's type", 0, F::Type, 0, false}};
  for (const Case& c : cases) {
    HCurrentVolumeData data;
    data.Change([&](HVolumeDescription& d) { d.captureMode = c.captureMode; });
    struct Taker : HIdleActiveVolume {
      bool running = true, changed = false;
      bool IsRunning() override { return running; }
      void UpdateVolume(const HVolumeBlock& b, HVolumeRenderArguments*) override { changed = b.dataChanged != 0; }
    } taker;
    // This first send uses up the mark that setting the capture mode left. Without it the second
    // send would report a change even for the rows that expect none.
    data.SendTo(taker, nullptr);
    EXPECT_EQ(data.SetHandSweep(c.field, c.value), c.changed) << c.name;
    data.SendTo(taker, nullptr);
    EXPECT_EQ(taker.changed, c.changed) << c.name;
  }
}

TEST_F(DataClip, RestoringDefaultsNotifiesOnlyForAChangedRoi) {
  vr.StartVolume();
  clip.RestoreDefaults();
  EXPECT_EQ(owner.notices, 0) << "defaults equal to the held values";
  EXPECT_FALSE(clip.IsClipping());
  HVolumeRoi roi;
  roi.scan = {0.0F, 0.0F, 100.0F, 50.0F};
  // The ROI travels as an address in the mail's data, and the query further down answers with the
  // address of the held one.
  sender.SendMail(HRoi::kObjectId, 24885, VolumeParaOp::kSet, reinterpret_cast<intptr_t>(&roi));
  EXPECT_EQ(owner.notices, 1);
  const HVolumeRectF clipRect = vr.ClipRect();
  // The default box is applied to the scan: 25 is a quarter of the width 100, and 37.5 is three
  // quarters of the height 50.
  EXPECT_FLOAT_EQ(clipRect.left, 25.0F);
  EXPECT_FLOAT_EQ(clipRect.bottom, 37.5F);
  const auto* held = reinterpret_cast<const HVolumeRoi*>(sender.SendMail(HRoi::kObjectId, 24885, VolumeParaOp::kQuery, 0));
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(*held == roi);
}

TEST(DataClipGeometry, PixelsToFractionsAndBackIsExact) {
  // A large square, a rectangle with a negative top, and one a single pixel wide and high. The + 1
  // in the loop steps keeps them above zero for the last, where 1 / 7 is 0.
  const HVolumePixelRect refs[] = {{0, 0, 4096, 4096}, {13, -7, 320, 240}, {-100, 5, -99, 6}};
  for (const HVolumePixelRect& ref : refs)
    for (int32_t l = ref.left; l <= ref.right; l += (ref.right - ref.left) / 7 + 1)
      for (int32_t t = ref.top; t <= ref.bottom; t += (ref.bottom - ref.top) / 5 + 1) {
        // The right and bottom edges stay on the reference while left and top walk up to them, so
        // rectangles without width or height are converted too.
        const HVolumePixelRect r{l, t, ref.right, ref.bottom};
        EXPECT_EQ(HVolumeDataClip::ToPixelRect(HVolumeDataClip::ToNormalisedRect(r, ref), ref), r);
      }
}

}  // namespace
