// The volume facade forwards to the engine's singletons: the slice size and
// ranges follow the front end's window, the store's capacity and limit the
// capture source, the volume cine takes frames once prepared, and showing a
// volume that is not stored changes nothing.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "zivudid/application/UltraSys/Image/Volume/HVolumeFrameCollector.h"
#include "zivudid/application/UltraSys/Para/HSysCtrlFacade.h"
#include "zivudid/component/VolumeImaging/IVolumeRenderInterface.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"

namespace {

class SysCtrlFacadeTest : public testing::Test {
 protected:
  void SetUp() override {
    HBcFePara& b = HFeImgParam::GetInstance().m_Bc;
    saved = b;
    b.RoiFirstLine = 10, b.RoiLastLine = 19, b.RoiFirstSample = 0, b.RoiLastSample = 99;
  }
  void TearDown() override {
    HFeImgParam::GetInstance().m_Bc.RoiFirstLine = saved.RoiFirstLine;
    HFeImgParam::GetInstance().m_Bc.RoiLastLine = saved.RoiLastLine;
    HFeImgParam::GetInstance().m_Bc.RoiFirstSample = saved.RoiFirstSample;
    HFeImgParam::GetInstance().m_Bc.RoiLastSample = saved.RoiLastSample;
    facade.SetVolumeSource(0);
    facade.SetVolumeLimit(61);
    // An empty window gives the volume cine up.
    ProgramVolumeCollector().Reset(HVolumeLineWindow{}, true);
  }
  HSysCtrlFacade& facade = HSysCtrlFacade::GetInstance();
  HBcFePara saved;
};

TEST_F(SysCtrlFacadeTest, TheSliceAndRangesFollowTheFrontEndsWindow) {
  EXPECT_EQ(facade.GetLineCount(), 10);
  EXPECT_EQ(facade.GetSampleCount(), 100);
  EXPECT_EQ(facade.GetVolumeSliceBytes(), 10 * 100 + (10 + 8) * 4);
  int32_t r[4] = {};
  facade.GetFrontEndRanges(r[0], r[1], r[2], r[3]);
  EXPECT_EQ((std::vector<int32_t>(r, r + 4)), (std::vector<int32_t>{10, 19, 0, 99}));
  EXPECT_EQ(facade.GetFrameHeaderBytes(), 32);
  EXPECT_EQ(facade.GetImageToolValue(), 32);
}

TEST_F(SysCtrlFacadeTest, AnotherCaptureSourceLeavesTheStoreNoCapacity) {
  EXPECT_EQ(facade.GetVolumeLimit(), 61);
  facade.SetVolumeLimit(20);
  EXPECT_EQ(facade.GetVolumeLimit(), 20);
  facade.SetVolumeSource(1);
  EXPECT_EQ(facade.GetVolumeLimit(), 20) << "source 1 is the ordinary capture";
  EXPECT_EQ(facade.GetVolumeCapacity(), 0) << "a source is set";
  facade.SetVolumeSource(0x1234);
  EXPECT_EQ(facade.GetVolumeLimit(), 0);
  EXPECT_EQ(facade.GetVolumeCapacity(), 0);
}

TEST_F(SysCtrlFacadeTest, ThePreparedVolumeCineTakesFramesAndNoStoredVolumeShowsNothing) {
  EXPECT_EQ(facade.GetVolumeCount(), 0);
  EXPECT_FALSE(facade.IsVolumeIndexValid(0)) << "no volume cine yet";
  facade.PrepareVolumeCine();
  std::vector<uint8_t> slice(static_cast<size_t>(facade.GetVolumeSliceBytes()), 7);
  ASSERT_TRUE(facade.WriteVolumeFrame(-1, slice.data(), static_cast<int32_t>(slice.size())));
  EXPECT_TRUE(facade.IsVolumeIndexValid(0));
  EXPECT_FALSE(facade.IsVolumeIndexValid(1));
  IVolumeRenderInterface& render = IVolumeRenderInterface::GetInstance();
  HVolumeFrameStatus before;
  before.index = 5, before.count = 9;
  render.SetFrameStatus(before);
  facade.SetCinePlayMode(true);
  EXPECT_FALSE(facade.ShowVolume(1)) << "no volume is stored";
  facade.SetCinePlayMode(false);
  EXPECT_FALSE(facade.ShowVolume(3));
  const HVolumeFrameStatus after = render.CurrentData().CopyData().frameStatus;
  EXPECT_EQ(after.index, 5) << "the volume shown stays";
  EXPECT_EQ(after.count, 9);
  EXPECT_EQ(facade.GetVolumeCount(), 0);
}

TEST_F(SysCtrlFacadeTest, AStoredVolumeIsShownByItsIndexAndBecomesTheCurrentOne) {
  facade.PrepareVolumeCine();
  // Two volumes of one way each (4D keeps the way out): slices of lines
  // 0..19 with samples 0..99 after a 4-word line header.
  constexpr int32_t kRecord = 208;
  std::vector<uint8_t> header(32, 0), lines(20 * kRecord, 8);  // no line marks a sweep end
  HVolumeFrameCollector& store = ProgramVolumeCollector();
  auto way = [&](int32_t slices, bool direction) {
    for (int32_t i = 0; i < slices; ++i)
      ASSERT_TRUE(store.Submit(header.data(), lines.data(), static_cast<int32_t>(lines.size()), kRecord, direction, false));
  };
  way(5, false);
  way(1, true);
  way(1, false);
  way(4, false);
  way(1, true);
  ASSERT_EQ(store.VolumeCount(), 2);
  HImgDef::VolumeInfo second;
  ASSERT_TRUE(store.GetVolume(1, second));
  EXPECT_TRUE(facade.ShowVolume(2));
  HVolumeFrameStatus shown = IVolumeRenderInterface::GetInstance().CurrentData().CopyData().frameStatus;
  EXPECT_EQ(shown.index, second.firstFrame);
  EXPECT_EQ(shown.count, second.frameCount);
  EXPECT_EQ(shown.limit, 0);
  {
    HCineMemoryAccess cine(CINE_KIND_4D, -1);
    ASSERT_TRUE(cine);
    EXPECT_EQ(cine->GetVolumeInfo()->GetCurrent(), 1);
  }
  // An index past the stored ones shows the last (the store clamps).
  facade.SetCinePlayMode(true);
  EXPECT_TRUE(facade.ShowVolume(9));
  shown = IVolumeRenderInterface::GetInstance().CurrentData().CopyData().frameStatus;
  EXPECT_EQ(shown.index, second.firstFrame);
  facade.SetCinePlayMode(false);
  EXPECT_EQ(facade.GetVolumeCount(), 2);
}

// Made again for other lines during a still volume's sweep, the cine stays
// the still volume's: each way of the motor closes a volume of its own (a
// 4D cine keeps only the way out, so the way back would make none).
TEST_F(SysCtrlFacadeTest, AVolumeCineMadeAgainKeepsTheKindOfItsSweep) {
  constexpr int32_t kRecord = 208;
  std::vector<uint8_t> header(32, 0), lines(20 * kRecord, 8);
  HVolumeFrameCollector& store = ProgramVolumeCollector();
  struct Case {
    bool fourD;
    std::vector<std::pair<int32_t, int32_t>> volumes;  // slices and way of each
  } cases[] = {{false, {{5, 0}, {4, 1}}}, {true, {{5, 0}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fourD ? "4D" : "static 3D");
    ASSERT_TRUE(store.Reset(HVolumeLineWindow{10, 19, 0, 99}, c.fourD));
    facade.PrepareVolumeCine();
    for (const auto& [slices, direction] : {std::pair{5, false}, {4, true}, {1, false}})
      for (int32_t i = 0; i < slices; ++i)
        ASSERT_TRUE(store.Submit(header.data(), lines.data(), static_cast<int32_t>(lines.size()), kRecord, direction, false));
    std::vector<std::pair<int32_t, int32_t>> closed;
    for (int32_t n = 0; n < store.VolumeCount(); ++n) {
      HImgDef::VolumeInfo v;
      ASSERT_TRUE(store.GetVolume(n, v));
      closed.emplace_back(v.frameCount, v.value);
    }
    EXPECT_EQ(closed, c.volumes);
  }
}

// The 4D cine reset empties its volumes with their slices: the volumes
// closed afterwards index slices the cine holds (a reset of the slices
// alone left the store's volumes, and its count, over slices gone).
TEST_F(SysCtrlFacadeTest, AResetOfThe4DCineEmptiesItsVolumesWithTheirSlices) {
  facade.PrepareVolumeCine();
  constexpr int32_t kRecord = 208;
  std::vector<uint8_t> header(32, 0), lines(20 * kRecord, 8);
  HVolumeFrameCollector& store = ProgramVolumeCollector();
  auto sweep = [&] {
    for (const auto& [slices, direction] : {std::pair{5, false}, {1, true}, {1, false}, {4, false}, {1, true}})
      for (int32_t i = 0; i < slices; ++i)
        ASSERT_TRUE(store.Submit(header.data(), lines.data(), static_cast<int32_t>(lines.size()), kRecord, direction, false));
  };
  sweep();
  ASSERT_EQ(store.VolumeCount(), 2);
  facade.Reset4DCine();
  EXPECT_EQ(store.VolumeCount(), 0);
  EXPECT_EQ(facade.GetVolumeCount(), 0);
  EXPECT_FALSE(facade.IsVolumeIndexValid(0)) << "slices left";
  sweep();
  ASSERT_EQ(store.VolumeCount(), 2);
  EXPECT_EQ(facade.GetVolumeCount(), 2);
  for (int32_t n = 0; n < 2; ++n) {
    HImgDef::VolumeInfo v;
    ASSERT_TRUE(store.GetVolume(n, v));
    EXPECT_TRUE(facade.IsVolumeIndexValid(v.firstFrame) && facade.IsVolumeIndexValid(v.firstFrame + v.frameCount - 1))
        << "volume " << n << " over slices the cine does not hold";
  }
}

}  // namespace
