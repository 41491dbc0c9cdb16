#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "zivudid/application/UltraSys/Image/HParsePacketImp.h"
#include "zivudid/application/UltraSys/Image/Volume/HVolumeFrameCollector.h"
#include "zivudid/component/VolumeImaging/HVolumeDataBuffer.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/thread/HImgWindow.h"
#include "pal/HMailbox.h"
#include "support/FakeClock.h"
#include "support/RunProgram.h"
#include "zivudid/peripheral/usb/simprobe/HSimVolumeProbe.h"

namespace {


// The reference's corrected angles for the correction and the angles, or
// nothing when it failed.
std::vector<double> AngleReference(const HVolumeFePara& c, const std::vector<float>& angles) {
  const std::string in =
      (std::filesystem::temp_directory_path() / ("vol_angles_" + std::to_string(getpid()))).string();
  {
    std::ofstream f(in);
    f.precision(9);
    f << int(c.NonlinearAdjustFlag) << ' ' << c.ProbeSplayAngle << '\n';
    for (const auto& e : c.SplayAngleTable) f << e.index << ' ' << e.angle << '\n';
    for (const auto& e : c.AnglePositionTable) f << e.index << ' ' << e.angle << '\n';
    for (const float a : angles) f << a << '\n';
  }
  const ProgramResult r = RunProgram(
      {"/usr/bin/python3",
       std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/UltraSys/Image/volume/volume_angle_reference.py",
       in});
  std::filesystem::remove(in);
  std::vector<double> out;
  if (r.status != 0) return out;
  for (const char* p = r.out.c_str(); *p;) {
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p) break;
    out.push_back(v);
    p = end;
  }
  return out;
}

// Tables bent as a real probe's are: the splay's entries off by a curve,
// the positions' by a slope and a bow, starting where first says.
HVolumeFePara BentCorrection(int32_t splay, int32_t first) {
  HVolumeFePara c;
  c.NonlinearAdjustFlag = 1;
  c.ProbeSplayAngle = splay;
  for (int32_t k = 0; k < HVolumeFePara::kSplayEntries; ++k)
    c.SplayAngleTable[k] = {5 * k, 5.0F * static_cast<float>(k) + 0.02F * static_cast<float>(k * k)};
  for (int32_t i = 0; i < HVolumeFePara::kPositionEntries; ++i) {
    const float x = static_cast<float>(first + i);
    c.AnglePositionTable[i] = {first + i, 1.03F * x + 4.0F * std::sin(x / 17.0F)};
  }
  return c;
}

TEST(VolumeAngle, TheCorrectedAnglesEqualTheReference) {
  const std::vector<float> angles = {-30.0F, -12.37F, -0.5F, 0.0F, 0.01F, 7.25F, 19.99F, 33.3F,
                                     // past the ends of the position table
                                     -75.0F, 90.0F};
  HVolumeFePara off = BentCorrection(40, -50);
  off.NonlinearAdjustFlag = 0;
  HVolumeFePara identity;
  identity.NonlinearAdjustFlag = 1;
  const struct {
    const char* what;
    HVolumeFePara correction;
    bool keepsTheAngle;
  } cases[] = {
      {"the correction off", off, true},
      {"the tables as they start", identity, true},
      {"bent tables, splay on an entry", BentCorrection(40, -50), false},
      {"bent tables, splay between entries", BentCorrection(37, -50), false},
      {"bent tables, the widest splay", BentCorrection(100, -50), false},
      {"the position table starting elsewhere", BentCorrection(63, -20), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<double> want = AngleReference(c.correction, angles);
    ASSERT_EQ(want.size(), angles.size()) << "the reference did not run";
    for (size_t i = 0; i < angles.size(); ++i) {
      const float got = CalibrateVolumeAngle(c.correction, angles[i]);
      EXPECT_NEAR(got, want[i], 1e-4) << "angle " << angles[i];
      if (c.keepsTheAngle && (c.correction.NonlinearAdjustFlag == 0 || i < 8)) {
        EXPECT_NEAR(got, angles[i], 1e-5) << "the angle changed";
      }
    }
  }
}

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

// A file's 4D sweep made the volume cine again: its slices and volumes as
// they were captured, gathered as they were; the scan's slices that still
// come are not taken into it, until the next Reset lets the capture go on.
TEST_F(Capture, AVolumeCineLoadedFromAFileTakesNoSliceUntilTheNextReset) {
  ASSERT_TRUE(collector.Reset({0, 15, 0, 39}, true));
  probe.Start(40, 0, true);
  Run(41 * 4 + 1);
  ASSERT_EQ(collector.VolumeCount(), 2);
  std::vector<std::vector<uint8_t>> slices;
  for (int32_t i = 0; i < 82; ++i) slices.push_back(Record(i));
  std::vector<HImgDef::VolumeInfo> volumes(2);
  ASSERT_TRUE(collector.GetVolume(0, volumes[0]) && collector.GetVolume(1, volumes[1]));
  HVolumeDataBuffer captured;
  HVolumeFrameStatus status;
  status.index = volumes[1].firstFrame;
  status.count = volumes[1].frameCount;
  ASSERT_TRUE(captured.GatherVolumeFrames(status, DefaultVolumeFrameStore()));
  const std::vector<uint8_t> gathered = captured.Data;

  ASSERT_TRUE(collector.Load(slices, volumes));
  Run(41 * 2);
  EXPECT_EQ(collector.VolumeCount(), 2) << "the scan's slices closed a volume in the file's cine";
  {
    HCineMemoryAccess cine(CINE_KIND_4D, 0);
    ASSERT_TRUE(cine);
    EXPECT_EQ(cine->GetFrameCount(), 82) << "the scan's slices went into the file's cine";
  }
  for (int32_t i : {0, 40, 41, 81}) EXPECT_EQ(Record(i), slices[static_cast<size_t>(i)]) << i;
  HVolumeDataBuffer again;
  ASSERT_TRUE(again.GatherVolumeFrames(status, DefaultVolumeFrameStore()));
  EXPECT_TRUE(again.Data == gathered) << "the file's volume gathers otherwise";

  ASSERT_TRUE(collector.Reset({0, 15, 0, 39}, true));
  Run(41 * 3);
  EXPECT_GE(collector.VolumeCount(), 1) << "no capture after the Reset";
}

// The 2-D thread hears of the first slice after each Reset, once: not of
// the slices after it nor of the volumes closed, not while an outside
// capture takes the slices (the first one after it is let go is then the
// first), and again after the next Reset. In 4D the first slice kept is
// the first of direction 0.
TEST_F(Capture, TheFirstSliceAfterEachResetIsAnnouncedOnceToTheTwoDThread) {
  struct Commands : HOperationSystem::HMailboxHandler {
    std::vector<std::pair<uint32_t, uintptr_t>> got;
    intptr_t OnMailboxMessage(uint32_t id, uintptr_t wparam, intptr_t) override {
      got.emplace_back(id, wparam);
      return 1;
    }
  } commands;
  struct Window {
    HImgWindow box = CreateImgWindow(IMG_WINDOW_2D);
    ~Window() { CloseImgWindow(IMG_WINDOW_2D); }
  } window;
  ASSERT_NE(window.box, nullptr);
  window.box->Attach(&commands);
  const auto heard = [&] {
    window.box->Pump();
    for (const auto& [id, wparam] : commands.got) {
      EXPECT_EQ(id, 1025u);
      EXPECT_EQ(wparam, 0u) << "one of the thread's own commands";
    }
    return commands.got.size();
  };
  for (const bool fourD : {false, true}) {
    SCOPED_TRACE(fourD ? "4D" : "static");
    commands.got.clear();
    closed.clear();
    ASSERT_TRUE(collector.Reset({0, 15, 0, 39}, fourD));
    probe.Start(40, 0, fourD);  // 41 slices a sweep
    EXPECT_EQ(heard(), 0u) << "no slice yet";
    Run(1);
    EXPECT_EQ(heard(), 1u);
    Run(41 * 3);
    EXPECT_FALSE(closed.empty());
    EXPECT_EQ(heard(), 1u) << "nothing more until the next Reset";
    ASSERT_TRUE(collector.Restart());
    Run(41 * 2);
    EXPECT_EQ(heard(), 2u);
    collector.SetExternalCapture(2);
    ASSERT_TRUE(collector.Restart());
    Run(41 * 2);
    EXPECT_EQ(heard(), 2u) << "an outside capture";
    collector.SetExternalCapture(0);
    Run(41 * 2);
    EXPECT_EQ(heard(), 3u);
    Run(41 * 2);
    EXPECT_EQ(heard(), 3u);
  }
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

// The correction in force when the sweep is set up turns every line's motor
// angle: the same sweep again gives each line its corrected angle.
TEST_F(Capture, TheSlicesTakeTheCorrectionInForceAtTheSweepsStart) {
  auto anglesOfASweep = [this] {
    EXPECT_TRUE(collector.Reset({2, 13, 0, 39}, false));
    probe.Start(40, 2, false);
    Run(3);
    std::vector<float> angles;
    for (int32_t slice = 0; slice < 3; ++slice) {
      const std::vector<uint8_t> r = Record(slice);
      for (int32_t line = 0; line < 12; ++line) angles.push_back(Angle(r, line));
    }
    return angles;
  };
  const std::vector<float> plain = anglesOfASweep();
  // Positions from 30 degrees up, each 2.5 degrees on, and the splay's half
  // taken off and added back: every angle 2.5 degrees more.
  HVolumeFePara shift;
  shift.NonlinearAdjustFlag = 1;
  for (int32_t i = 0; i < HVolumeFePara::kPositionEntries; ++i)
    shift.AnglePositionTable[i] = {30 + i, 32.5F + static_cast<float>(i)};
  HFeImgParam::GetInstance().m_Volume = shift;
  const std::vector<float> corrected = anglesOfASweep();
  HFeImgParam::GetInstance().m_Volume = HVolumeFePara{};
  ASSERT_EQ(corrected.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_FLOAT_EQ(corrected[i], CalibrateVolumeAngle(shift, plain[i])) << "line " << i;
    EXPECT_NEAR(corrected[i], plain[i] + 2.5F, 1e-3) << "line " << i;
  }
  EXPECT_FLOAT_EQ(anglesOfASweep()[5], plain[5]) << "the correction off again";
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
