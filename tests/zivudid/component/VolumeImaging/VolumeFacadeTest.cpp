#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "zivudid/component/VolumeImaging/IVolumeRenderInterface.h"

namespace {

struct CountingVolume : HIdleActiveVolume {
  int32_t updates = 0, applies = 0, resets = 0;
  HVolumeBlock last;
  void ApplyArguments(HVolumeRenderArguments*) override { ++applies; }
  void UpdateVolume(const HVolumeBlock& b, HVolumeRenderArguments*) override {
    ++updates;
    last = b;
  }
  void ResetVolume() override { ++resets; }
};

struct Facade : ::testing::Test {
  HVolumeRenderArguments args;
  CountingVolume* volume = new CountingVolume;
  IVolumeRenderInterface vr{std::unique_ptr<IActiveVolume>(volume), &args};
  void Renderable(int32_t mode) {
    vr.CurrentData().Change([&](HVolumeDescription& d) { d.captureMode = mode; });
    HVolumeFrameStatus s;
    s.count = 5;
    vr.CurrentData().SetFrameStatus(s);
  }
};

TEST_F(Facade, ABatchOfViewChangesAndARenderRequestPostsOneUpdateAtTheEnd) {
  vr.StartVolume();
  Renderable(1);
  vr.BeginUpdate();
  vr.SetViewRect(0, 0, 0, 100, 100);
  vr.SetViewRect(1, 100, 0, 100, 100);
  vr.SetViewRect(2, 10, 20, 100, 200);
  vr.RequestRender();
  EXPECT_EQ(volume->updates, 0) << "held until the batch ends";
  vr.EndUpdate();
  EXPECT_EQ(volume->updates, 1);
  EXPECT_EQ(volume->applies, 0);
  const HVolumeRenderPort& p = vr.PortLayout().Ports[2];
  EXPECT_EQ(p.Left, 10);
  EXPECT_EQ(p.Top, 20);
  EXPECT_EQ(p.Right, 110);
  EXPECT_EQ(p.Bottom, 220);
  EXPECT_EQ(volume->last.frameStatusChanged, 1);
  EXPECT_EQ(volume->last.dataChanged, 1);
}

TEST_F(Facade, ArgumentsAloneApplyAtTheEndOnlyWhenTheVolumeCanRender) {
  vr.StartVolume();
  vr.BeginUpdate();
  vr.SetRayCastWay2(0, 0, 1.0F);
  vr.EndUpdate();
  EXPECT_EQ(volume->applies, 0) << "nothing renderable yet";
  Renderable(1);
  vr.BeginUpdate();
  vr.SetRayCastWay2(0, 0, 1.0F);
  vr.EndUpdate();
  EXPECT_EQ(volume->applies, 1);
  EXPECT_EQ(volume->updates, 0);
  vr.SetRayCastWay3(0, 0, 2.0F);  // outside a batch: at once
  EXPECT_EQ(volume->applies, 2);
}

TEST_F(Facade, AnUnbalancedEndUpdateIsLoggedAndTheDepthStaysAtZero) {
  vr.StartVolume();
  Renderable(1);
  LogCapture log(HLogLevel::Warning);
  vr.EndUpdate();
  EXPECT_NE(log.Take().find("EndUpdate without BeginUpdate"), std::string::npos);
  EXPECT_EQ(vr.UpdateDepth(), 0);
  vr.RequestRender();
  EXPECT_EQ(volume->updates, 1) << "renders are not held after it";
}

TEST_F(Facade, AStaticCaptureKeepsItsVolumeWhile4DTakesEveryOne) {
  vr.StartVolume();
  Renderable(0);
  HVolumeFrameStatus next;
  next.index = 40;
  next.count = 61;
  vr.SetFrameStatus(next);
  EXPECT_EQ(volume->updates, 0);
  EXPECT_EQ(vr.CurrentData().CopyData().frameStatus.index, 0);
  vr.CurrentData().Change([](HVolumeDescription& d) { d.captureMode = 1; });
  vr.SetFrameStatus(next);
  vr.SetFrameStatus(next);
  EXPECT_EQ(volume->updates, 2);
  EXPECT_EQ(volume->last.description.frameStatus.index, 40);
  EXPECT_EQ(volume->last.frameStatusChanged, 1);
}

TEST_F(Facade, RendersAreDroppedWhileTheVolumeDoesNotRunAndTheFlagsWait) {
  Renderable(1);
  vr.RequestRender();
  vr.SetRayCastWay1(0, 0, 1.0F, 2.0F);
  EXPECT_EQ(volume->updates + volume->applies, 0);
  vr.StartVolume();
  vr.RequestRender();
  EXPECT_EQ(volume->last.frameStatusChanged, 1) << "kept for the snapshot that could be taken";
  vr.RequestRender();
  EXPECT_EQ(volume->last.frameStatusChanged, 0) << "a snapshot clears them";
  vr.StopVolume();
  EXPECT_FALSE(vr.IsVolumeActive());
  EXPECT_FALSE(vr.CurrentData().IsRenderable());
}

TEST(CurrentVolumeData, AResetGivesUpOnlyARenderableStatus) {
  HCurrentVolumeData data;
  HVolumeFrameStatus one;
  one.count = 1;
  data.SetFrameStatus(one);
  data.ResetFrameStatus();
  EXPECT_EQ(data.CopyData().frameStatus.count, 1);
  HVolumeFrameStatus five;
  five.count = 5;
  data.SetFrameStatus(five);
  data.ResetFrameStatus();
  EXPECT_EQ(data.CopyData().frameStatus.count, 0);
}

}  // namespace
