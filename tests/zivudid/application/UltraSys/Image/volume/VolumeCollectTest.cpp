#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "zivudid/application/UltraSys/Image/HParsePacketImp.h"
#include "zivudid/application/UltraSys/Image/Volume/HVolumeFrameCollector.h"
#include "zivudid/component/VolumeImaging/HVolumeDataBuffer.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "support/FakeClock.h"
#include "zivudid/peripheral/usb/simprobe/HSimVolumeProbe.h"

namespace {


struct Capture : ::testing::Test {
  FakeClock clock;
  HSimVolumeProbeConfig config = [] {
    HSimVolumeProbeConfig c;
    c.lines = 16;
    c.samples = 40;
    return c;
  }();
  HSimVolumeProbe probe{config, clock};
  HVolumeFrameCollector collector;
  HParsePacketImp parser;
  HVolumeCollectorSink sink{collector};
  std::vector<HImgDef::VolumeInfo> closed;

  void SetUp() override {
    collector.SetAngleStep(config.angleStepDeg);
    collector.SetListener([this](const HImgDef::VolumeInfo& v) { closed.push_back(v); });
  }
  void Run(int64_t slices) {
    for (int64_t i = 0; i < slices; ++i) {
      clock.AdvanceUs(probe.SlicePeriodUs());
      for (auto& p : probe.TakePackages())
        ASSERT_TRUE(parser.Parse(p.data(), static_cast<int32_t>(p.size()), 0, reinterpret_cast<intptr_t>(&sink)));
    }
  }
  std::vector<uint8_t> Record(int32_t index) {
    HCineMemoryAccess cine(CINE_KIND_4D, 0);
    std::vector<uint8_t> r(static_cast<size_t>(collector.RecordBytes()));
    EXPECT_TRUE(cine && cine->ReadFrame(r.data(), static_cast<int32_t>(r.size()), index));
    return r;
  }
  static float Angle(const std::vector<uint8_t>& r, int32_t line) {
    float a;
    std::memcpy(&a, r.data() + 32 + 4 * line, 4);
    return a;
  }
};

TEST_F(Capture, AStaticSweepClosesAVolumeAtEveryTurnWithItsSlicesInOrder) {
  ASSERT_TRUE(collector.Reset({2, 13, 0, 39}, false));
  EXPECT_EQ(collector.RecordBytes(), (39 + 5) * (11 + 1) + 32);
  probe.Start(40, 2, false);
  Run(61 * 3 + 1);
  ASSERT_EQ(closed.size(), 3u);
  for (size_t i = 0; i < closed.size(); ++i) {
    EXPECT_EQ(closed[i].frameCount, 61);
    EXPECT_EQ(closed[i].firstFrame, static_cast<int32_t>(61 * i));
    EXPECT_EQ(closed[i].value, i % 2 == 1 ? 1 : 0) << "the way back is marked";
  }
  {
    HCineMemoryAccess cine(CINE_KIND_4D, 0);
    ASSERT_TRUE(cine);
    EXPECT_EQ(cine->GetVolumeInfo()->GetCount(), 3);
  }
  // Within a slice and across the first volume the angles rise; the way
  // back falls; the header says the shape and the direction.
  const auto first = Record(0), last = Record(60), back = Record(61);
  EXPECT_LT(Angle(first, 0), Angle(first, 10));
  EXPECT_LT(Angle(first, 11), Angle(last, 0));
  EXPECT_GT(Angle(back, 0), Angle(back, 10));
  EXPECT_EQ(first[12], 0);
  EXPECT_EQ(back[12], 1);
  EXPECT_EQ(first[16], 12);
  EXPECT_EQ(first[20], 40);
  EXPECT_FLOAT_EQ(Angle(first, 11), Angle(first, 10)) << "the last row repeats the one before";
  // The gather takes a closed volume out of the cine as the engine wants it.
  HVolumeDataBuffer buffer;
  HVolumeFrameStatus status;
  status.index = closed[1].firstFrame;
  status.count = closed[1].frameCount;
  ASSERT_TRUE(buffer.GatherVolumeFrames(status, DefaultVolumeFrameStore()));
  EXPECT_EQ(buffer.LineCount, 12);
  EXPECT_EQ(buffer.SampleCount, 40);
  EXPECT_EQ(buffer.Data[8], 1) << "direction byte of a slice on the way back";
}

// What the volume cine facade asks of the collection: the slices of the
// open volume, whether a slice is still held and its record, the maximum
// (none while an outside capture takes the slices), and trimming to it.
TEST_F(Capture, TheQueriesAnswerFromTheOpenVolumeAndTheHeldSlices) {
  ASSERT_TRUE(collector.Reset({2, 13, 0, 39}, false));
  probe.Start(40, 2, false);
  Run(61 * 2 + 11);
  ASSERT_EQ(collector.VolumeCount(), 2);
  EXPECT_EQ(collector.GetMaxVolumes(), 61);
  EXPECT_EQ(collector.GetPendingSlices(), 11) << "slices since the last turn";
  collector.SetExternalCapture(1);
  EXPECT_EQ(collector.GetMaxVolumes(), 61) << "the ordinary capture";
  EXPECT_EQ(collector.GetPendingSlices(), 0);
  collector.SetExternalCapture(2);
  EXPECT_EQ(collector.GetMaxVolumes(), 0);
  collector.SetExternalCapture(0);

  EXPECT_TRUE(collector.IsSliceAvailable(0));
  EXPECT_TRUE(collector.IsSliceAvailable(132));
  EXPECT_FALSE(collector.IsSliceAvailable(133));
  EXPECT_FALSE(collector.IsSliceAvailable(-1));
  std::vector<uint8_t> slice(static_cast<size_t>(collector.RecordBytes()));
  ASSERT_TRUE(collector.ReadSlice(61, slice.data(), static_cast<int32_t>(slice.size())));
  EXPECT_EQ(slice, Record(61));
  EXPECT_FALSE(collector.ReadSlice(61, slice.data(), static_cast<int32_t>(slice.size()) - 1)) << "short buffer";
  EXPECT_FALSE(collector.ReadSlice(133, slice.data(), static_cast<int32_t>(slice.size())));

  collector.SetMaxVolumes(1);
  collector.TrimVolumes();
  ASSERT_EQ(collector.VolumeCount(), 1);
  HImgDef::VolumeInfo v;
  ASSERT_TRUE(collector.GetVolume(0, v));
  EXPECT_EQ(v.firstFrame, 61) << "the newest stays";
  EXPECT_EQ(collector.GetPendingSlices(), 1) << "bounded by the maximum";
  HCineMemoryAccess cine(CINE_KIND_4D, 0);
  ASSERT_TRUE(cine);
  EXPECT_EQ(cine->GetVolumeInfo()->GetCount(), 1) << "the cine's list as well";
}

TEST_F(Capture, FourDKeepsOneDirectionAndClosesWhenTheSweepTurnsBack) {
  ASSERT_TRUE(collector.Reset({0, 15, 0, 39}, true));
  probe.Start(40, 0, true);  // 41 slices a sweep
  Run(41 * 4 + 1);
  ASSERT_EQ(closed.size(), 2u);
  EXPECT_EQ(closed[0].firstFrame, 0);
  EXPECT_EQ(closed[0].frameCount, 41);
  EXPECT_EQ(closed[1].firstFrame, 41) << "the way back was not stored";
  EXPECT_EQ(closed[1].frameCount, 41);
  for (int32_t i : {0, 40, 41, 81}) EXPECT_EQ(Record(i)[12], 0) << i;
}

TEST_F(Capture, ASliceLargerThanItsPackageOrTheStoreIsRefused) {
  // Lines past the 16 the probe sends.
  ASSERT_TRUE(collector.Reset({0, 20, 0, 39}, false));
  probe.Start(40, 2, false);
  Run(5);
  EXPECT_EQ(collector.Refused(), 5);
  {
    // Let go before the resets below, which make the volume cine anew.
    HCineMemoryAccess cine(CINE_KIND_4D, 0);
    ASSERT_TRUE(cine);
    EXPECT_EQ(cine->GetFrameCount(), 0);
  }
  EXPECT_FALSE(collector.Reset({0, 0, 0, 39}, false)) << "one line is no ROI";
  EXPECT_FALSE(collector.Reset({0, 1024, 0, 4000}, false)) << "more lines than a record may hold";
  EXPECT_FALSE(collector.Reset({0, 100, 0, 4096}, false)) << "more samples than a record may hold";
  EXPECT_TRUE(collector.Reset({0, 1000, 0, 4000}, false)) << "the largest records still fit the store";
}

// A reset while this thread still reads the volume cine cannot remove it:
// the collector keeps it and its slices, and a reset after the read is
// let go makes it anew.
TEST_F(Capture, AResetWhileTheVolumeCineIsHeldKeepsIt) {
  ASSERT_TRUE(collector.Reset({0, 15, 0, 39}, false));
  probe.Start(40, 2, false);
  Run(3);
  {
    HCineMemoryAccess cine(CINE_KIND_4D, 0);
    ASSERT_TRUE(cine);
    EXPECT_FALSE(collector.Reset({0, 10, 0, 39}, false)) << "a held cine is not removed";
    EXPECT_EQ(cine->GetFrameCount(), 3) << "its slices are still there";
  }
  EXPECT_EQ(collector.RecordBytes(), (39 + 5) * (15 + 1) + 32) << "the old records still go on";
  Run(1);
  EXPECT_EQ(collector.Refused(), 0);
  ASSERT_TRUE(collector.Reset({0, 10, 0, 39}, false));
  HCineMemoryAccess cine(CINE_KIND_4D, 0);
  ASSERT_TRUE(cine);
  EXPECT_EQ(cine->GetFrameCount(), 0);
}

// The committed seeds of the slice reader's fuzz target: the mode byte,
// then packages with their 16-bit lengths; each sweep seed closes volumes.
TEST_F(Capture, TheFuzzSeedsCloseVolumes) {
  for (const char* name : {"sweep_3d", "sweeps_4d"}) {
    std::ifstream in(std::string(HALCYRA_SOURCE_DIR) + "/fuzz/corpus/volume_slices/" + name, std::ios::binary);
    std::vector<uint8_t> seed{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GT(seed.size(), 3u) << name;
    closed.clear();
    ASSERT_TRUE(collector.Reset({0, 15, 0, 31}, (seed[0] & 1) != 0));
    for (size_t at = 1; at + 2 <= seed.size();) {
      const size_t length = seed[at] | static_cast<size_t>(seed[at + 1]) << 8;
      at += 2;
      ASSERT_LE(at + length, seed.size()) << name;
      EXPECT_TRUE(parser.Parse(seed.data() + at, static_cast<int32_t>(length), 0, reinterpret_cast<intptr_t>(&sink)));
      at += length;
    }
    EXPECT_GE(closed.size(), 1u) << name;
    EXPECT_EQ(collector.Refused(), 0) << name;
  }
}

}  // namespace
