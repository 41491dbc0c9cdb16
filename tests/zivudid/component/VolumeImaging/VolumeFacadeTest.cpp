#include <gtest/gtest.h>

#include <thread>

#include <chrono>

#include <vector>

#include "VolumeFixture.h"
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

// An image file's raw data loaded before the volume runs is shown once the
// volume runs and a renderable status arrives, and saving gives it back.
// The render geometry is the current volume data as the engine takes it:
// the sweep by the capture mode, the two shape flags in one word, and the
// engine's voxel size (0 before it holds a volume); the imaging core gets
// what it is handed, and nothing is lost without one.
TEST_F(Facade, TheRenderGeometryFollowsTheCaptureModeAndReachesTheImagingCore) {
  struct Core : IVolumeImagingCore {
    std::vector<HVolumeRenderGeometry> commands;
    void SendRenderGeometryCommand(const HVolumeRenderGeometry& g) override { commands.push_back(g); }
    bool GetScanGeometry(HVolumeScanGeometry&) override { return false; }
  };
  struct Case {
    int32_t mode, setting1, setting2;
    int32_t kind, shape;
    float sweep;
  } cases[] = {{0, 1, 1, 0, 0, 45.0F},
               {1, 0, 1, 1, HVolumeRenderGeometry::kLinear, 45.0F},
               {2, 1, 0, 2, HVolumeRenderGeometry::kSweptByRange, 120.0F},
               {2, 0, 1, 2, HVolumeRenderGeometry::kLinear, 30.0F},
               {5, 1, 0, 0, 0, 0.0F},
               {-1, 1, 1, 0, 0, 0.0F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", setting 1 " << c.setting1 << ", setting 2 " << c.setting2);
    vr.CurrentData().Change([&](HVolumeDescription& d) {
      d.captureMode = c.mode, d.setting1 = c.setting1, d.setting2 = c.setting2;
      d.setting6 = 45.0F, d.sweepRange = 120.0F, d.sweepAngle = 30.0F;
      d.clip[0] = 3, d.clip[1] = 90, d.clip[2] = 20, d.clip[3] = 400;
      d.factor1 = 40.0F, d.factor2 = 0.15F, d.angle = 0.5F, d.setting7 = 20.84F;
    });
    HVolumeRenderGeometry g;
    EXPECT_EQ(&vr.GetRenderGeometry(g), &g);
    EXPECT_EQ(g.kind, c.kind);
    EXPECT_EQ(g.shape, c.shape);
    EXPECT_FLOAT_EQ(g.sweep, c.sweep);
    EXPECT_EQ(std::vector<int32_t>(g.clip, g.clip + 4), (std::vector<int32_t>{3, 90, 20, 400}));
    EXPECT_FLOAT_EQ(g.sampleMm, 0.15F);
    EXPECT_FLOAT_EQ(g.apexRadiusMm, 40.0F);
    EXPECT_FLOAT_EQ(g.lineSpacing, 0.5F);
    EXPECT_FLOAT_EQ(g.volumeValue, 20.84F);
    EXPECT_FLOAT_EQ(g.voxelMm, 0.0F) << "no volume in the engine";
  }
  HVolumeRenderGeometry g;
  vr.SendRenderGeometryCommand(vr.GetRenderGeometry(g));
  Core core;
  vr.SetImagingCore(&core);
  vr.SendRenderGeometryCommand(g);
  ASSERT_EQ(core.commands.size(), 1u);
  EXPECT_EQ(core.commands[0], g);
  vr.SetImagingCore(nullptr);
}

// The ROI gives the volume data its clip rectangle by the capture mode,
// from the ranges the imaging core set the scan to; the render geometry
// carries it. A clip that stays as it was does not have the engine gather
// the volume again.
TEST_F(Facade, TheRoiClipsTheScanByTheCaptureModeAndOnlyANewClipMarksTheData) {
  struct Core : IVolumeImagingCore {
    bool known = true;
    HVolumeScanRanges ranges;
    void SendRenderGeometryCommand(const HVolumeRenderGeometry&) override {}
    bool GetScanGeometry(HVolumeScanGeometry&) override { return false; }
    bool GetScanRanges(HVolumeScanRanges& out) override {
      out = ranges;
      return known;
    }
  } core;
  struct Case {
    int32_t mode;
    bool known;
    HVolumeScanRanges ranges;
    HVolumeRectF box;
    std::vector<int32_t> clip;
  } cases[] = {
      // A mechanical sweep: its lines from the first, its samples as set.
      {0, true, {38, 88, 12, 300}, {0.25F, 0.5F, 0.75F, 1.0F}, {0, 50, 12, 300}},
      {1, true, {0, 127, 40, 511}, {0.1F, 0.1F, 0.2F, 0.2F}, {0, 127, 40, 511}},
      // A hand's sweep: the box's share of 200 lines and 100 samples.
      {2, true, {0, 199, 0, 99}, {0.25F, 0.5F, 0.75F, 1.0F}, {50, 149, 50, 99}},
      {2, true, {10, 209, 5, 104}, {-0.01F, 0.0F, 0.333F, 0.004F}, {-2, 66, 0, -1}},
      {2, false, {0, 199, 0, 99}, {0.25F, 0.5F, 0.75F, 1.0F}, {0, 0, 0, 0}},
      {3, true, {38, 88, 12, 300}, {0.25F, 0.5F, 0.75F, 1.0F}, {0, 0, 0, 0}},
      {-1, true, {38, 88, 12, 300}, {0.25F, 0.5F, 0.75F, 1.0F}, {0, 0, 0, 0}},
  };
  vr.SetImagingCore(&core);
  vr.StartVolume();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", clip " << c.clip[1]);
    Renderable(c.mode);
    core.known = c.known;
    core.ranges = c.ranges;
    HVolumeRoi roi;
    roi.box = c.box;
    vr.SetRoi(roi);
    const HVolumeDescription d = vr.CurrentData().CopyData();
    EXPECT_EQ(std::vector<int32_t>(d.clip, d.clip + 4), c.clip);
    HVolumeRenderGeometry g;
    vr.GetRenderGeometry(g);
    EXPECT_EQ(std::vector<int32_t>(g.clip, g.clip + 4), c.clip);
  }
  // The same clip again (another box over the same sweep) renders what the
  // engine holds; a new one has it gather the volume.
  Renderable(0);
  core.known = true;
  core.ranges = {38, 88, 12, 300};
  HVolumeRoi roi;
  vr.SetRoi(roi);
  vr.RequestRender();
  roi.box = {0.1F, 0.1F, 0.9F, 0.9F};
  vr.SetRoi(roi);
  vr.RequestRender();
  EXPECT_EQ(volume->last.dataChanged, 0);
  core.ranges.lastSample = 280;
  vr.SetRoi(roi);
  vr.RequestRender();
  EXPECT_EQ(volume->last.dataChanged, 1);
  EXPECT_EQ(volume->last.description.clip[3], 280);
  vr.SetImagingCore(nullptr);
}

TEST(FacadeRawData, RawDataGivenBeforeTheStartIsShownAfterTheFirstRenderableStatus) {
  RecordingSurface surface;
  IVolumeSurface* previous = InstallVolumeSurface(&surface);
  HVolumeRenderEngineAdapter adapter;
  FakeStore store;
  store.first = store.last = 100;  // the status' frames are not held: only the raw data can show
  HVolumeRenderArguments args;
  auto* proxy = new HWin32ActiveVolume([&] { return std::make_unique<HActiveVolume>(&adapter, &store); });
  {
    IVolumeRenderInterface vr{std::unique_ptr<IActiveVolume>(proxy), &args};
    HVolumeRenderEngineAdapter source;
    source.SetGrid(SphereGrid(10, 9, 8, 5, 4, 4, 3));
    HVolumeRawData raw;
    source.GetEngineState(raw.bytes);
    raw.value1 = 3;
    vr.SetVolumeRawData(raw);
    HVolumeRawData out;
    vr.GetVolumeRawData(out);
    EXPECT_TRUE(out.bytes.empty()) << "nothing answers before the start";
    EXPECT_FLOAT_EQ(vr.VoxelSizeMm(), 0.0F);
    vr.StartVolume();
    vr.SetViewRect(0, 0, 0, 40, 30);
    vr.SetViewValid(0, true);
    vr.CurrentData().Change([](HVolumeDescription& d) {
      d.captureMode = 1;
      d.angle = 1.0F;
      d.factor2 = 1.0F;
    });
    HVolumeFrameStatus status;
    status.count = 5;
    vr.SetFrameStatus(status);
    vr.FlushVolume();
    EXPECT_FALSE(proxy->RawDataWaiting());
    vr.GetVolumeRawData(out);
    EXPECT_EQ(out, raw);
    EXPECT_EQ(adapter.GridCopy().voxels, source.GridCopy().voxels);
    // The volume's scale is answered from the engine's thread as it stood
    // after its last signals: the raw data's voxels, once that thread has
    // taken them.
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         vr.VoxelSizeMm() <= 0.0F && std::chrono::steady_clock::now() < until;)
      std::this_thread::yield();
    EXPECT_GT(vr.VoxelSizeMm(), 0.0F);
    EXPECT_FLOAT_EQ(vr.VoxelSizeMm(), source.GridCopy().spacingMm[1]);
    HVolumeRenderGeometry geometry;
    EXPECT_FLOAT_EQ(vr.GetRenderGeometry(geometry).voxelMm, vr.VoxelSizeMm()) << "the engine's voxel in the geometry";
    std::lock_guard<std::mutex> g(surface.lock);
    ASSERT_EQ(surface.byLeft.count(0), 1u) << "port 0 was presented";
    EXPECT_EQ(surface.byLeft[0].size(), 1200u);
  }
  InstallVolumeSurface(previous);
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
