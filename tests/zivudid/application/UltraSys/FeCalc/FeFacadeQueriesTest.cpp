// The facade's probe queries against the probe's own data (the generator's
// model and block bytes), its getters against what the front end keeps,
// and its setters against the registers the simulated probe receives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tools/probe_data/ProbeDataContent.h"
#include "zivudid/application/UltraSys/FeCalc/FeProbeFixture.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"

namespace {

using FeFacadeQueries = FeProbeFixture;

double F64At(const std::vector<uint8_t>& b, size_t at) {
  double v = 0;
  std::memcpy(&v, b.data() + at, sizeof v);
  return v;
}
float F32At(const std::vector<uint8_t>& b, size_t at) {
  float v = 0;
  std::memcpy(&v, b.data() + at, sizeof v);
  return v;
}

TEST_F(FeFacadeQueries, TheProbeQueriesAnswerWhatTheProbesDataHold) {
  const HProbeModel& probe = Linear();
  EXPECT_EQ(HFeParamFacade::GetProbeId(), probe.id);
  EXPECT_EQ(HFeParamFacade::GetProbeId(33), 33);
  EXPECT_EQ(HFeParamFacade::GetElementCount(), probe.elements);
  EXPECT_EQ(HFeParamFacade::GetElementCount(999), 0) << "a probe the store does not know";
  EXPECT_EQ(HFeParamFacade::GetProbeLabel(), probe.name);
  EXPECT_EQ(HFeParamFacade::GetProbeLabel(999), "");

  HFeProbeInfo record;
  ASSERT_TRUE(HFeParamFacade::GetProbeInfo(record));
  EXPECT_EQ(record.probeId, probe.id);
  EXPECT_EQ(record.type, probe.type);
  EXPECT_EQ(record.elements, probe.elements);
  EXPECT_FLOAT_EQ(record.pitchMm, probe.pitchUm / 1000.0f);
  EXPECT_FLOAT_EQ(record.span, probe.span);
  EXPECT_FLOAT_EQ(record.depthStep, probe.depthStep);
  EXPECT_EQ(record.name, probe.name);
  EXPECT_EQ(record.model, probe.model);

  // The picture block: its size in its header, rows turned over.
  const std::vector<uint8_t> stored = MakeBlockBytes(1, 0, &probe);
  HPodPicture picture;
  ASSERT_TRUE(HFeParamFacade::GetProbeImage(0, picture));
  EXPECT_EQ(picture.width, static_cast<int32_t>(Le32(stored, 0)));
  EXPECT_EQ(picture.height, static_cast<int32_t>(Le32(stored, 4)));
  EXPECT_EQ(picture.bitCount, 24);
  ASSERT_EQ(picture.pixels.size(), stored.size() - 70);
  const size_t row = static_cast<size_t>(picture.width) * 3;
  EXPECT_EQ(0, std::memcmp(picture.pixels.data(), stored.data() + 70 + (picture.height - 1) * row, row))
      << "the top row first";
}

TEST_F(FeFacadeQueries, AnUnknownOrMissingProbeAnswersNothing) {
  ReleasePodStore();
  HFeProbeInfo record;
  record.elements = 7;
  EXPECT_FALSE(HFeParamFacade::GetProbeInfo(record));
  EXPECT_EQ(record.elements, 0);
  HPodPicture picture;
  EXPECT_FALSE(HFeParamFacade::GetProbeImage(999, picture));
  float mhz[4] = {9, 9, 9, 9};
  uint8_t valid[4] = {9, 9, 9, 9};
  HFeParamFacade::GetCFreqList(mhz, valid);
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(mhz[i], 0.0f) << i;
    EXPECT_EQ(valid[i], 0) << i;
  }
}

// A label is ten characters of the probe's name at most.
TEST_F(FeFacadeQueries, ALongNameIsLabelledByItsFirstTenCharacters) {
  WriteProbe("ABCDEFGHIJKL", Linear(), false, 78, "ABCDEFGHIJKL");
  ReleasePodStore();  // the store reads the probe folders again
  ASSERT_FALSE(SelectProbePodSet(5, 0, 0).empty());
  EXPECT_EQ(PodGetProbeName(78), "ABCDEFGHIJKL");
  EXPECT_EQ(HFeParamFacade::GetProbeLabel(78), "ABCDEFGHIJ");
}

// The frequency lists come from the probe's frequency entries (colour) and
// its Zivudid transmit row (CW at the focus in force).
TEST_F(FeFacadeQueries, TheColourAndCwFrequenciesAreTheProbesOwn) {
  struct Case {
    const char* folder;
    const HProbeModel* model;
  };
  const HProbeModel& phased = ShippedProbes()[2];
  for (const Case& c : {Case{"LV-5", &Linear()}, Case{"PV-115", &phased}}) {
    SCOPED_TRACE(c.folder);
    WriteProbe(c.folder, *c.model, true);
    ReleasePodStore();
    ASSERT_FALSE(SelectProbePodSet(c.model->id, 0, 0).empty());
    float mhz[4] = {};
    uint8_t valid[4] = {};
    HFeParamFacade::GetCFreqList(mhz, valid);
    for (int32_t i = 0; i < 2; ++i) {
      EXPECT_FLOAT_EQ(mhz[i], c.model->cFreq10[i] / 10.0f) << i;
      EXPECT_EQ(valid[i], 1) << i;
      EXPECT_EQ(mhz[i + 2], 0.0f);
      EXPECT_EQ(valid[i + 2], 0);
    }
    const std::vector<uint8_t> focus = MakeBlockBytes(260, 2048, c.model);
    info.PW_FocusNo = 3;
    const float cw = F32At(focus, 160 + 64 * 4 + 4 * 3);
    ASSERT_GT(cw, 0.0f);
    float got = 0;
    int32_t flag = 0;
    HFeParamFacade::GetCwFreq(got, flag);
    EXPECT_FLOAT_EQ(got, cw);
    EXPECT_EQ(flag, 1);
    EXPECT_FLOAT_EQ(HFeParamFacade::GetCwFreqHz(), cw * 1e6f);
    EXPECT_FLOAT_EQ(HFeParamFacade::GetZivudidTxFreqHz(5, 0), cw * 1e6f);
  }
}

TEST_F(FeFacadeQueries, TheSteeringRowsAreReadEntryByEntry) {
  // The linear probe steers B, colour and PW by 15 degrees either way.
  const std::vector<uint8_t> angles = MakeBlockBytes(6, 36, &Linear());
  struct Case {
    int32_t kind, first, count, read;
  };
  for (const Case& c : {Case{0, 0, 3, 3}, Case{2, 1, 3, 2}, Case{1, 2, 1, 1}, Case{3, 0, 3, 0}, Case{0, 3, 1, 0},
                        Case{0, -1, 2, 0}}) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " from " << c.first << " count " << c.count);
    float out[3] = {99, 99, 99};
    ASSERT_EQ(HFeParamFacade::GetKindTable(0, c.kind, c.first, c.count, out), c.read);
    for (int32_t i = 0; i < c.read; ++i)
      EXPECT_FLOAT_EQ(out[i], F32At(angles, static_cast<size_t>(4 * (3 * c.kind + c.first + i))));
    for (int32_t i = c.read; i < 3; ++i) EXPECT_EQ(out[i], 99.0f) << "past what was read";
  }
  float one = 0;
  ASSERT_EQ(HFeParamFacade::GetKindTable(0, 2, 2, 1, &one), 1);
  EXPECT_NEAR(one, 0.2618f, 1e-6f);
}

TEST_F(FeFacadeQueries, TheWallFilterIsTheLevelInForceAndTheProbesGainForIt) {
  const std::vector<uint8_t> filters = MakeBlockBytes(1795, 7 * 152, nullptr);
  for (int32_t level : {0, 3, 6}) {
    SCOPED_TRACE(level);
    HFeParamFacade::SetPwFilter(level);
    EXPECT_EQ(HFeParamFacade::GetWallFilterLevel(), level);
    const double gain = F64At(filters, static_cast<size_t>(152 * level));
    EXPECT_FLOAT_EQ(HFeParamFacade::GetWallFilterGain(), static_cast<float>(gain));
    EXPECT_FLOAT_EQ(HFeParamFacade::GetZivudidWallFilterRatio(4, level), static_cast<float>(gain));
  }
  EXPECT_FLOAT_EQ(HFeParamFacade::GetWallFilterGain(1), static_cast<float>(F64At(filters, 152)));
  EXPECT_EQ(HFeParamFacade::GetWallFilterGain(7), 0.0f) << "past the seven";
}

TEST_F(FeFacadeQueries, TheGettersAnswerWhatTheFrontEndKeeps) {
  HFeParamFacade::SetVThLevel(5);
  EXPECT_EQ(HFeParamFacade::GetVThLevel(), 5);
  EXPECT_EQ(info.V_TH_Level, 5);

  const float gates[3] = {1.5f, 2.5f, 3.5f};
  HFeParamFacade::SetHprfGates(3, gates);
  info.PW_ScaleFollow = 0;
  int32_t count = 0;
  float out[6] = {};
  HFeParamFacade::GetHprfGates(info.PW_GatePos, count, out);
  ASSERT_EQ(count, 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(out[i], gates[i]);
  EXPECT_EQ(info.PW_ScaleFollow, 1) << "the scale follows the gate again";

  HProbeLink::GetInstance().SetChannelCount(16);
  HFeProbeLinkVersion link;
  HFeParamFacade::GetProbeLinkVersion(link);
  EXPECT_EQ(link.linkType, 4) << "the USB probe";
  EXPECT_EQ(link.channels, 16);
  EXPECT_TRUE(link.hardwareRead);
  EXPECT_EQ(link.hardware, sim.Register(18));
  EXPECT_NE(link.hardware, 0u);
  HProbeLink::GetInstance().SetChannelCount(32);
}

// A moved gate is set up at its depth: its samples reach the probe.
TEST_F(FeFacadeQueries, AGateMovedSinceTheLastAskIsSetUpAnew) {
  info.CurScanMode = 5;
  calc->SetPwGatePos(2.0f);
  const std::map<uint32_t, uint32_t> still = Batch([] {
    int32_t count = 0;
    float out[6] = {};
    HFeParamFacade::GetHprfGates(GetFeParaInfo().PW_GatePos, count, out);
  });
  info.PW_GatePos = 3.0f;
  const std::map<uint32_t, uint32_t> moved = Batch([] {
    int32_t count = 0;
    float out[6] = {};
    HFeParamFacade::GetHprfGates(2.0f, count, out);
  });
  EXPECT_NE(still, moved) << "the gate's samples at 3 cm went out";
}

// Conversions by hand: the convex probe's face spans e = 128 x 0.4 / 40 =
// 1.28 of its own units, the lines lie 0.4 apart.
TEST_F(FeFacadeQueries, AStretchOfTheFaceIsTheLinesUnderIt) {
  WriteProbe("CV-33", Convex(), true);
  ReleasePodStore();
  ASSERT_FALSE(SelectProbePodSet(33, 0, 0).empty());
  info.B_LineDistanceCode = 1024;
  struct Case {
    float left, right;
    int32_t first, last;
  };
  for (const Case& c : {Case{0.2f, 1.0f, 2, 4}, Case{0.0f, 5.0f, 2, 5}, Case{-2.0f, -1.0f, 0, 0},
                        Case{0.0f, 0.0f, 2, 2}}) {
    SCOPED_TRACE(testing::Message() << c.left << " to " << c.right);
    int32_t first = -1, last = -1;
    HFeParamFacade::MmToLine(c.left, c.right, first, last);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
  }
  // Without a radius (the linear probe) or before the lines are set there
  // is nothing under the face.
  info.B_LineDistanceCode = 0;
  int32_t first = -1, last = -1;
  HFeParamFacade::MmToLine(0.2f, 1.0f, first, last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 0);
}

TEST_F(FeFacadeQueries, TheSettersReachTheFrontEnd) {
  // The expanded view moves the linear probe's virtual apex behind the face.
  const float flat = info.VirtualApexPoints;
  HFeParamFacade::SetExpandMode(1);
  EXPECT_EQ(info.Expand_Mode, 1);
  EXPECT_NE(info.VirtualApexPoints, flat);
  HFeParamFacade::SetExpandMode(0);
  EXPECT_EQ(info.Expand_Mode, 0);
  EXPECT_FLOAT_EQ(info.VirtualApexPoints, flat);

  // The line period and points are worked out again.
  HFeRegImage::ScanSetup& setup = image.Setup();
  const int32_t period = setup.bLinePeriod, points = setup.bLinePoints;
  ASSERT_GT(period, 0);
  setup.bLinePeriod = setup.bLinePoints = 0;
  HFeParamFacade::SetBTimingLimits(12, 34);
  EXPECT_EQ(info.B_TimingLimit[0], 12);
  EXPECT_EQ(info.B_TimingLimit[1], 34);
  EXPECT_EQ(setup.bLinePeriod, period);
  EXPECT_EQ(setup.bLinePoints, points);

  // The reset's start values, and the caller's word.
  info.PW_GatePos = 3.0f;
  info.PW_GateSize = 1.0f;
  info.D_Scale_Level = 9;
  uint16_t done[2] = {0, 7};
  HFeParamFacade::ResetParams(done);
  EXPECT_FLOAT_EQ(info.PW_GatePos, 1.0f);
  EXPECT_FLOAT_EQ(info.PW_GateSize, 0.5f);
  EXPECT_EQ(info.D_Scale_Level, 0);
  EXPECT_EQ(done[0], 1);
  EXPECT_EQ(done[1], 7);
  HFeParamFacade::ResetParams();
}

// A new probe code sets the probe registers up once the folder is valid:
// control word 0 carries the probe's element count.
TEST_F(FeFacadeQueries, TheProbeCodeSetsTheRegistersUpOnlyOnceTheFolderIsValid) {
  for (const bool valid : {false, true}) {
    SCOPED_TRACE(valid ? "folder valid" : "no folder yet");
    info.FolderValid = valid ? 1 : 0;
    image.SetCtrl(0, 0);
    HFeParamFacade::SetProbeCode(5);
    EXPECT_EQ(info.ProbeCode, 5);
    EXPECT_EQ(image.Ctrl(0) & 0xFFu, valid ? static_cast<uint32_t>(Linear().elements) & 0xFFu : 0u);
  }
}

// A region of a register block (one the change's own updates leave as it
// is) goes to the probe with the change that closes; what lies past the
// block is left out.
TEST_F(FeFacadeQueries, ARegionOfARegisterBlockReachesTheProbe) {
  constexpr int32_t kBlock = 13;
  const HFeRegImage::Block& block = image.GetBlock(kBlock);
  ASSERT_GT(block.words, 8);
  const uint32_t values[3] = {0x11111111u, 0x22222222u, 0x33333333u};
  int32_t written = 0;
  std::map<uint32_t, uint32_t> got = Batch([&] { written = HFeParamFacade::SetImageRegion(kBlock, 3, 4, values); });
  ASSERT_EQ(written, 3);
  for (uint32_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(got.count(block.address + 4 * (4 + i))) << i;
    EXPECT_EQ(got[block.address + 4 * (4 + i)], values[i]) << i;
  }
  EXPECT_EQ(HFeParamFacade::SetImageRegion(kBlock, 3, block.words - 1, values), 1) << "held to the block";
  EXPECT_EQ(block.source[block.words - 1], values[0]);
  EXPECT_EQ(HFeParamFacade::SetImageRegion(HFeRegImage::kBlocks, 1, 0, values), 0);
  EXPECT_EQ(HFeParamFacade::SetImageRegion(kBlock, 1, block.words, values), 0);
  EXPECT_EQ(HFeParamFacade::SetImageRegion(kBlock, 1, 0, nullptr), 0);
}

}  // namespace
