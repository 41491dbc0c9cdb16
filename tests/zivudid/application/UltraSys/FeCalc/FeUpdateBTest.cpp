// B-mode, timing and probe-geometry computations on the shipped probes'
// generated data: points per line and their spacing, the line period, the
// persistence coefficient, the enhancement record, the tables they fill,
// and the frame every computation shares inside and outside a batch.
#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <numbers>
#include <fstream>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "src/kernel/HObject.h"
#include "support/TempRoot.h"
#include "zivudid/peripheral/usb/simprobe/HSimRawChannels.h"
#include "zivudid/application/UltraSys/FeCalc/HFeAcoustic.h"
#include "zivudid/application/UltraSys/FeCalc/HFeImgFacade.h"
#include "zivudid/application/UltraSys/FeKernel/FeReference.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/FeCalc/HFeRawCapture.h"
#include "zivudid/application/UltraSys/FeCalc/HFeTeqProcessor.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/SysCtrl/HScanTimingState.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/application/UltraSys/probedata/HProbePodSet.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/application/UltraSys/probedata/PodFixture.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"

namespace {

class PostParaTap : public HObject {
 public:
  PostParaTap() : HObject(nullptr, POST_TRANSMITTER_ID) {}
  void OnMail(HMessage& m) override {
    if (m.mailId != FeMail::kPostPara) return;
    const auto* p = reinterpret_cast<const HRealPostParaChangedInfo*>(m.data);
    const auto* b = static_cast<const uint8_t*>(p->data);
    records.emplace_back(b, b + p->size);
  }
  std::vector<std::vector<uint8_t>> records;
};

class FeUpdateBTest : public PodFixture {
 protected:
  void SetUp() override {
    PodFixture::SetUp();
    WriteProbe("LV-5", Linear(), true);
    WriteProbe("CV-33", Convex(), true);
    GetFeRegImage().Clear();
    GetFeParaInfo().Reset();
    HFeImgParam::GetInstance().ResetForTests();
    m_linkBefore = HProbeLink::GetInstance().GetLinkType();
    HProbeLink::GetInstance().SetLinkType(4);
    calc = HFeParamCalc::GetInstance();
    ASSERT_NE(calc, nullptr);
  }
  void TearDown() override {
    HFeParamCalc::DeleteInstance();
    HProbeLink::GetInstance().SetLinkType(m_linkBefore);
    GetFeParaInfo().Reset();
    GetFeRegImage().Clear();
    PodFixture::TearDown();
  }
  void Select(int32_t id) { ASSERT_FALSE(SelectProbePodSet(id, 0, 0).empty()); }
  // LV-5 in B with colour at 35 mm, colour decimation 8 without the
  // divisors: 228 colour points of 1.54 mm / us.
  void SelectColourAt35Mm() {
    Select(5);
    info.CurScanMode = 8;
    image.Setup().cDiv = image.Setup().cDiv4 = 0;
    calc->UpdateCSSR();
    ASSERT_EQ(info.CSSRDown, 8);
  }

  FeParaInfo& info = GetFeParaInfo();
  HFeRegImage& image = GetFeRegImage();
  HFeParamCalc* calc = nullptr;
  int32_t m_linkBefore = 0;
};

TEST_F(FeUpdateBTest, PointsPerLineFollowDepthDivisorsProbeAndLink) {
  struct Case {
    int32_t probe, depthLevel, link, div2;
    int32_t points;
    const char* what;
  };
  const Case cases[] = {
      {5, 5, 4, 1, 248, "35 mm: 228 samples and 20 of the blind area"},
      {5, 4, 4, 1, 215, "30 mm: shallower, fewer samples per line"},
      {5, 17, 4, 1, 213, "95 mm with a sample-rate divisor of 3"},
      {5, 5, 0, 1, 455, "without a USB or wireless link the second divisor and the blind area are left out"},
      {33, 5, 4, 1, 455, "convex: no blind area"},
      {33, 5, 4, 0, 512, "convex beyond 512 is held there"},
  };
  for (const Case& c : cases) {
    Select(c.probe);
    HProbeLink::GetInstance().SetLinkType(c.link);
    image.Setup().bDiv1 = 3;
    image.Setup().bDiv2 = c.div2;
    info.DisplayH_Level = c.depthLevel;
    calc->UpdateBLinePoints();
    EXPECT_EQ(info.BUploadPointNum, c.points) << c.what;
    EXPECT_EQ(info.CUploadPointNum, c.points) << c.what;
    EXPECT_EQ(info.B_LinePointNum, c.points) << c.what;
    EXPECT_EQ(image.Setup().bLinePoints, c.points) << c.what;
    EXPECT_EQ(image.Setup().bUploadLast, c.points - 1) << c.what;
    EXPECT_EQ(HFeImgParam::GetInstance().m_Fe.bLinePointsA, c.points) << c.what;
  }
  // The geometry of the last (convex) case.
  EXPECT_NEAR(info.B_ArcDepth, 7.79713, 1e-3);
  EXPECT_FLOAT_EQ(info.DisplayScale, 70.0f / 480.0f);
  EXPECT_NEAR(info.DisplayScaleArc, (70.0 + 7.79713) / 480.0, 1e-5);
  EXPECT_NEAR(info.B_SampleSpacing, 1.54 * 0.5 * 1 * 4 * 1 / 40, 1e-6);

  info.CurScanMode = 14;
  calc->UpdateBLinePoints();
  EXPECT_EQ(info.B_LinePointNum, 1) << "volume scans take one point whatever the upload count";
  EXPECT_EQ(info.BUploadPointNum, 512);
}

TEST_F(FeUpdateBTest, LinePeriodIsTheSlowerOfDepthAndTheProbesLimit) {
  Select(5);
  struct Case {
    int32_t depthLevel, sysDepth;
    int32_t overhead, period;
  };
  // 35 mm could run at 13 kHz but level 2 allows 8; 95 mm runs at 6.38 kHz
  // under level 0's 12 and is held to 3 at level 6.
  for (const Case c : {Case{5, 2, 31, 5000}, Case{17, 0, 33, 6270}, Case{17, 6, 33, 13334}}) {
    info.DisplayH_Level = c.depthLevel;
    info.SysDepth_Level = c.sysDepth;
    calc->UpdateBPrf();
    EXPECT_EQ(info.B_LineOverhead, c.overhead) << c.depthLevel << "/" << c.sysDepth;
    EXPECT_EQ(image.Setup().bLinePeriod, c.period) << c.depthLevel << "/" << c.sysDepth;
    EXPECT_EQ(image.Setup().bLinePeriodLevel, c.sysDepth);
  }
}

// The line rates the probe's acoustic references were measured at: the
// reference depth's round trip and the line overhead, held to the probe's
// rate limit of the line-time index; M's are the B lines made odd groups of
// a 100 ms frame. The thermal index compares the current lines with them.
TEST_F(FeUpdateBTest, TheAcousticReferencesLinePeriodsFollowTheirDepthAndIndex) {
  Select(5);
  info.B_Freq = 0;
  struct Case {
    int32_t depthLevel, index, period;
    const char* what;
  };
  // LV-5 at 1540 m/s: 5 mm a depth level; overhead 0.95 us times the
  // level's divisor plus 20 / 40 us of receive delay.
  const Case cases[] = {
      {3, 0, 3334, "25 mm could run at 29.5 kHz: held to index 0's 12 kHz"},
      {17, 0, 5070, "95 mm (divisor 3): 126.7 us of round trip and overhead, under 12 kHz"},
      {17, 6, 13334, "index 6 holds it to 3 kHz"},
  };
  for (const Case& c : cases) EXPECT_EQ(calc->CalcBPrf(c.depthLevel, c.index), c.period) << c.what;

  // The generated references were measured at depth level 3, index 0.
  struct ModeCase {
    int32_t mode, refB;
    const char* what;
  };
  // 3334 clocks is 47.99 lines in 4 ms: 47, at 3404 clocks each.
  const ModeCase modes[] = {{0, 3334, "B"}, {1, 3404, "M: an odd count of lines"}, {5, 0, "PW fires no B reference"}};
  for (const ModeCase& m : modes) {
    info.CurScanMode = m.mode;
    calc->CalcRefLineRates();
    EXPECT_EQ(calc->RefLineRateB(), m.refB) << m.what;
  }
  info.CurScanMode = 0;
  calc->CalcRefLineRates();
  info.CurScanMode = 4;
  calc->CalcRefLineRates();
  EXPECT_EQ(calc->RefLineRateB(), 3334) << "CW has no reference: the last values stay";

  // B lines at the reference's depth and index are timed as the
  // reference was, in B and in M; deeper ones are slower.
  info.CurScanMode = 0;
  info.DisplayH_Level = 3;
  info.SysDepth_Level = 0;
  calc->UpdateBPrf();
  EXPECT_EQ(calc->CurrentLineRateOf(0), calc->RefLineRateB());
  EXPECT_EQ(calc->CurrentLineRateOf(1), AcousticMLinePeriod(calc->RefLineRateB()));
  info.SysDepth_Level = 2;
  calc->UpdateBPrf();
  EXPECT_EQ(calc->CurrentLineRateOf(0), 5000) << "row 2 holds the lines to 8 kHz";
}

TEST_F(FeUpdateBTest, ZeroProbeValuesLeaveTheOldResults) {
  // No probe selected: every probe value reads 0.
  image.Setup().bLinePeriod = 1234;
  info.BUploadPointNum = 77;
  info.B_FrameCorre = 99;
  info.B_PersistLevel = 3;
  calc->UpdateBPrf();
  calc->UpdateSampPointGap();
  calc->UpdateBFrameCorre();
  calc->UpdateBSSR();
  EXPECT_EQ(image.Setup().bLinePeriod, 1234);
  EXPECT_EQ(info.BUploadPointNum, 77);
  EXPECT_EQ(info.B_FrameCorre, 99);
  EXPECT_EQ(info.B_SSR, 0);
}

TEST_F(FeUpdateBTest, PersistenceFollowsLevelFrameRateAndStrobe) {
  Select(5);
  info.FrameRate = 20.0f;
  struct Case {
    int32_t level, strovi, coef;
  };
  for (const Case c : {Case{2, 0, 225}, Case{2, 1, 175}, Case{0, 0, 0}}) {
    info.B_PersistLevel = c.level;
    info.Strovi_On = c.strovi;
    calc->UpdateBFrameCorre();
    EXPECT_EQ(HFeImgParam::GetInstance().m_Fe.bFrameCorre, c.coef) << c.level << " " << c.strovi;
  }
}

TEST_F(FeUpdateBTest, EnhancementIsLookedUpWithTheUsersDensityWhichStays) {
  Select(5);
  PostParaTap transmitter;
  info.B_Freq = 1;
  info.B_Density = 2;
  info.B_EnhanceLevel = 3;
  calc->UpdateBImgEnhance();
  EXPECT_EQ(info.B_Density, 2);
  ASSERT_EQ(transmitter.records.size(), 1u);
  uint8_t want[152];
  uint32_t state = 0;
  ASSERT_TRUE(PodLookupBImgEnhance(1, 2, false, 3, &state, want, nullptr));
  uint8_t packed[152];
  HFeImgFacade::PackBImgEnhance(static_cast<int32_t>(state), want, packed);
  EXPECT_EQ(0, std::memcmp(transmitter.records[0].data(), packed, sizeof packed));
  uint8_t density0[152];
  ASSERT_TRUE(PodLookupBImgEnhance(1, 0, false, 3, nullptr, density0, nullptr));
  EXPECT_NE(0, std::memcmp(want, density0, sizeof want)) << "the keys must pick different records";
}

TEST_F(FeUpdateBTest, InsideABatchTheRecordChangesAtOnceAndTheTableOnceAtTheEnd) {
  Select(5);
  info.DisplayH_Level = 17;  // sample-rate divisor 3
  calc->BeginDeferredUpdates();
  calc->UpdateBSSR();
  EXPECT_EQ(info.B_SSR, 3) << "the record at once";
  EXPECT_EQ(info.B_SampleCountCode, 3 * 85 * 4 - 1);
  EXPECT_EQ(image.Ctrl(14) & 0x1FFFFu, 0u) << "the control word only when the list runs";
  for (int32_t i = 0; i < 3; ++i) calc->UpdateBApoStep();
  EXPECT_EQ(calc->Updates().Count(), 4);
  EXPECT_FALSE(image.GetBlock(7).dirty);
  EXPECT_EQ(image.GetBlock(7).source[5], 0u);
  calc->RunDeferredUpdates();
  EXPECT_EQ(image.Ctrl(14) & 0x3Fu, 3u);
  EXPECT_EQ(image.Ctrl(14) >> 6 & 0x7FFu, static_cast<uint32_t>(3 * 85 * 4 - 1));
  EXPECT_EQ(image.Ctrl(14) >> 17 & 0xFu, 10u) << "the cut bits follow the sample rate";
  EXPECT_TRUE(image.GetBlock(7).dirty);
  const uint8_t* curve = PodGetApodizeCurve(info.B_Freq);
  EXPECT_EQ(image.GetBlock(7).source[5] & 0xFFFFu, static_cast<uint32_t>(curve[10] | curve[11] << 8));
  EXPECT_EQ(calc->Updates().Count(), 0);
}

TEST_F(FeUpdateBTest, ChannelsOfEachScanMode) {
  using M = HFeImgMode;
  struct Case {
    int32_t mode;
    std::vector<M> on;
  };
  const Case cases[] = {
      {0, {FE_IMG_B}},           {1, {FE_IMG_M}},          {2, {FE_IMG_C}},
      {4, {FE_IMG_CW}},          {5, {FE_IMG_PW}},         {7, {FE_IMG_B, FE_IMG_PW}},
      {8, {FE_IMG_B, FE_IMG_C}}, {9, {FE_IMG_B, FE_IMG_M}}, {10, {FE_IMG_B, FE_IMG_PW, FE_IMG_C}},
      {14, {FE_IMG_VOL1}},       {15, {FE_IMG_VOL2}},      {18, {FE_IMG_B, FE_IMG_C}},
      {19, {FE_IMG_CM, FE_IMG_M}}, {20, {FE_IMG_B, FE_IMG_CM, FE_IMG_M}}, {3, {}},
      {16, {FE_IMG_B}},
  };
  HFeImgParam& p = HFeImgParam::GetInstance();
  for (const Case& c : cases) {
    info.CurScanMode = c.mode;
    calc->UpdateRealChannel();
    for (int32_t m = 0; m < FE_IMG_MODES; ++m) {
      const bool want = std::find(c.on.begin(), c.on.end(), static_cast<M>(m)) != c.on.end();
      EXPECT_EQ(p.IsModeOn(static_cast<M>(m)), want) << "mode " << c.mode << " channel " << m;
    }
    EXPECT_EQ(p.m_Fe.extraChannel, c.mode == 17 || c.mode == 18 ? 1 : 0) << c.mode;
  }
  info.CurScanMode = 0;
  info.AuxChannel = 1;
  calc->UpdateRealChannel();
  EXPECT_TRUE(p.IsModeOn(FE_IMG_ECG));
}

}  // namespace

TEST_F(FeUpdateBTest, ColourDecimationAndPointsFollowDepthDivisorsAndPointMode) {
  Select(5);
  struct Case {
    int32_t depthLevel, div3, div4;
    uint8_t mode512;
    int32_t down, points;
    const char* what;
  };
  // 35 mm is 1818.2 samples of the 40-MHz clock, 95 mm 4935.1.
  const Case cases[] = {
      {5, 0, 0, 0, 8, 228, "35 mm in 256-point lines: 7.1 rounds up to 8"},
      {5, 0, 0, 1, 4, 455, "the 512-point mode halves the decimation"},
      {17, 0, 0, 0, 20, 247, "95 mm"},
      {17, 1, 1, 0, 5, 247, "both decimation stages before the upload"},
  };
  for (const Case& c : cases) {
    image.Setup().cDiv = c.div3;
    image.Setup().cDiv4 = c.div4;
    image.Setup().cPoint512Mode = c.mode512;
    info.DisplayH_Level = c.depthLevel;
    calc->UpdateCSSR();
    EXPECT_EQ(info.CSSRDown, c.down) << c.what;
    EXPECT_EQ(image.Setup().cSsr, c.down) << c.what;
    EXPECT_EQ(info.C_SampPointNum, c.points) << c.what;
    EXPECT_EQ(info.C_SampleCountCode, c.down * 4 + 1023) << c.what;
    EXPECT_EQ(image.Ctrl(15) & 0x3Fu, static_cast<uint32_t>(c.down)) << c.what;
    EXPECT_EQ(image.Ctrl(15) >> 6 & 0x7FFu, static_cast<uint32_t>(c.down * 4 + 1023)) << c.what;
    EXPECT_EQ(image.Ctrl(18) >> 9 & 1u, 0u) << c.what;
  }
  // The linear probe skips its blind area, in decimated samples.
  const auto blind = static_cast<float>(PodGetBlindAreaEntry(info.C_Freq) & 0xFF);
  ASSERT_GT(blind, 0.0f);
  EXPECT_EQ(info.C_SampleGap, std::lround(blind / 5.0f / 2.0f));
  {
    PostParaTap transmitter;
    calc->UpdateCSampPointGap();
    ASSERT_EQ(transmitter.records.size(), 2u) << "the gap goes out as 16 and as 32 bits";
    EXPECT_EQ(transmitter.records[0], (std::vector<uint8_t>{static_cast<uint8_t>(info.C_SampleGap), 0}));
    EXPECT_EQ(transmitter.records[1][0], info.C_SampleGap);
  }

  // Past 512 points the flag is raised; past 1023 the count is held.
  image.Setup().cDiv = image.Setup().cDiv4 = 0;
  info.DisplayH_Level = 5;
  // Image processing takes 512-point lines only between 256 and 512.
  for (const auto& [down, points, flag, mode] : {std::tuple{3, 607, 1u, 256}, std::tuple{1, 1023, 1u, 256},
                                                 std::tuple{4, 455, 0u, 512}, std::tuple{8, 228, 0u, 256}}) {
    info.CSSRDown = down;
    calc->UpdateCSampPointGap();
    EXPECT_EQ(info.C_SampPointNum, points) << down;
    EXPECT_EQ(image.Ctrl(18) >> 9 & 1u, flag) << down;
    EXPECT_EQ(HFeImgParam::GetInstance().m_Fe.sampPointGap, mode) << down;
  }

  // A depth change in a colour mode decimates again.
  info.CurScanMode = 8;
  calc->SetDepth(17);
  EXPECT_EQ(info.CSSRDown, 20);
  EXPECT_EQ(info.C_SampPointNum, 247);
  // Colour M draws the colour line along its trace: a depth change there
  // decimates again, and entering it after a depth change in M computes the
  // line for the depth shown and tells the trace its samples.
  info.CurScanMode = 19;
  calc->SetDepth(5);
  EXPECT_EQ(info.C_SampPointNum, 228);
  info.CurScanMode = 1;
  calc->SetDepth(17);
  EXPECT_EQ(info.C_SampPointNum, 228) << "M alone scans no colour line";
  {
    PostParaTap transmitter;
    calc->SetScanMode(3);
    EXPECT_EQ(info.CSSRDown, 20);
    EXPECT_EQ(info.C_SampPointNum, 247);
    EXPECT_NE(std::find(transmitter.records.begin(), transmitter.records.end(), std::vector<uint8_t>{247, 0}),
              transmitter.records.end())
        << "the colour M trace is not told the new line";
  }

  // A convex probe has no blind area; very deep colour is held at 63.
  Select(33);
  info.DisplayH_Level = 5;
  calc->UpdateCSSR();
  EXPECT_EQ(info.C_SampleGap, 0);
  info.DisplayH_Level = 2000;
  calc->SetCDispPointRange(3, 9);
  EXPECT_EQ(info.CSSRDown, 63);
  EXPECT_EQ(info.C_DispPointStart, 3);
  EXPECT_EQ(info.C_DispPointEnd, 9);
}

TEST_F(FeUpdateBTest, ZivudidDivisorOfPulsedAndContinuousWave) {
  Select(5);
  const int32_t pulsed = PodGetDDSFilterWord(1), cw = PodGetDDSFilterWord(2);
  ASSERT_GT(pulsed, 0);
  ASSERT_NE(pulsed, cw);
  info.CurScanMode = 5;
  info.PW_Freq = 1;
  calc->UpdateDSSR();
  EXPECT_EQ(info.D_SSR, pulsed);
  EXPECT_EQ(image.Ctrl(16) & 0x3Fu, static_cast<uint32_t>(pulsed));
  EXPECT_EQ(image.Ctrl(16) >> 6 & 0x7FFu, static_cast<uint32_t>(pulsed * 4 + 1279));
  EXPECT_EQ(image.Ctrl(16) >> 17 & 0xFu, PodGetPwCutbits());
  // CW counts with its own divisor but leaves the pulsed one in place.
  info.CurScanMode = 4;
  calc->UpdateDSSR();
  EXPECT_EQ(info.D_SSR, pulsed);
  EXPECT_EQ(image.Ctrl(16) & 0x3Fu, static_cast<uint32_t>(pulsed));
  EXPECT_EQ(info.D_SampleCountCode, cw * 4 + 1279);
}

TEST_F(FeUpdateBTest, MLineTimingRepeatsOnWholeMilliseconds) {
  struct Case {
    int32_t mode;
    float rate;
    int32_t lines;
    int32_t period, gap;
    const char* what;
  };
  const Case cases[] = {
      {1, 8000, 1, 5000, 40000, "one line a millisecond"},
      {1, 8000, 9, 5000, 40000, "eight more lines fill the first millisecond; the second leaves one"},
      {1, 8000, 17, 5000, 80000, "sixteen more lines take 2 ms, so the group repeats every 4 ms"},
      {1, 3000, 1, 13334, 40000, "line period rounded up"},
      {0, 8000, 1, 0, 0, "B alone has no M timing"},
      {1, 0, 1, 0, 0, "no line rate yet"},
  };
  for (const Case& c : cases) {
    image.Setup() = HFeRegImage::ScanSetup{};
    info.CurScanMode = c.mode;
    info.LineRate = c.rate;
    info.M_LineCount = c.lines;
    calc->UpdateMPrf();
    EXPECT_EQ(image.Setup().mLinePeriod, c.period) << c.what;
    EXPECT_EQ(image.Setup().mFrameGap, c.gap) << c.what;
    EXPECT_EQ(image.Setup().mLineGroup, c.period ? 4 : 0) << c.what;
  }
}

TEST_F(FeUpdateBTest, BWithMSharesEachPowerOfTwoMillisecondsBetweenMAndB) {
  struct Case {
    int32_t lines, link;
    int32_t frameLines, between, subFrame, group;
  };
  // At 8000 lines a second a millisecond holds 8 lines.
  const Case cases[] = {
      {1, 4, 8, 7, 7, 16},
      {4, 4, 8, 4, 4, 16},    // exactly one millisecond of both
      {6, 0, 16, 10, 6, 4},   // 1.5 ms rounds up to 2; a cabled probe groups by 4
      {20, 5, 64, 44, 40, 16},
  };
  for (const Case& c : cases) {
    HProbeLink::GetInstance().SetLinkType(c.link);
    info.CurScanMode = 9;
    info.LineRate = 8000;
    info.M_LineCount = c.lines;
    calc->UpdateBMPrf();
    EXPECT_EQ(image.Setup().bmFrameLines, c.frameLines) << c.lines;
    EXPECT_EQ(image.Setup().bmBLines, c.between) << c.lines;
    EXPECT_EQ(info.M_SubFrame, c.subFrame) << c.lines;
    EXPECT_EQ(image.Setup().mLineStep, c.group) << c.lines;
  }
}

// LV-5, PW frequency 0: 5 MHz, sample divisor 4 and a blind area of 20
// clocks give a line overhead of 38 x 4 / 40 + 20 / 40 + 58 = 62.3 us; at
// 1540 m/s the round trip to 12.5 mm takes 16.23 us.
TEST_F(FeUpdateBTest, ZivudidPrfIsWhatTheGateDepthAndTheScaleBothAllow) {
  // In high PRF only what lies beyond whole periods of the asked 12.99 kHz
  // (59.29 mm each) must come back within a line.
  struct Case {
    float gatePos;
    int32_t level;
    float prfKHz;
    uint32_t code;
    const char* what;
    int32_t mode = 5;
    uint8_t highPrf = 0, tdi = 0;
  };
  const Case cases[] = {
      {1.0f, 0, 0.649351f, 61600, "5 cm/s at 5 MHz asks 4 x 0.05 x 5 / 1.54 kHz"},
      {1.0f, 29, 12.73334f, 3141, "1 m/s would need 12.99 kHz; the 78.53 us line allows less"},
      {8.0f, 29, 5.901699f, 6778, "a gate at 82.5 mm: 169.44 us a line"},
      {8.0f, 29, 10.81749f, 3698, "high PRF: one pulse in flight, 23.21 mm left", 5, 1},
      {15.0f, 29, 9.402743f, 4254, "high PRF: two in flight, 33.92 mm left", 5, 1},
      {1.0f, 29, 12.73334f, 3141, "high PRF at a gate within the first period", 5, 1},
      {8.0f, 29, 5.901699f, 6778, "high PRF is not for PW beside live B", 7, 1},
      {8.0f, 29, 5.901699f, 6778, "nor for tissue velocity", 5, 1, 1},
  };
  Select(5);
  for (const Case& c : cases) {
    info.CurScanMode = c.mode;
    info.HighPrf = c.highPrf;
    info.TDI_Mode = c.tdi;
    info.PW_Freq = 0;
    calc->UpdateDSSR();
    info.PW_TxFreqHz = 5e6f;
    info.PW_GatePos = c.gatePos;
    info.PW_GateSize = 0.5f;
    info.D_Scale_Level = c.level;
    calc->UpdateDPrf();
    EXPECT_NEAR(info.D_LineOverhead, 62.3f, 1e-4f) << c.what;
    EXPECT_NEAR(info.D_Prf, c.prfKHz, 1e-4f) << c.what;
    EXPECT_EQ(info.D_PrfCode, c.code) << c.what;
    EXPECT_EQ(image.Setup().dPrfCode, c.code) << c.what;
    EXPECT_NEAR(image.Setup().dPrfHz, c.prfKHz * 1000.0f, 0.1f) << c.what;
    EXPECT_EQ(GetScanTimingState().dPrfHz, std::lround(c.prfKHz * 1000.0f)) << c.what;
    if (c.mode == 5) {
      EXPECT_EQ(info.D_InterleaveMode, 0) << "PW alone does not interleave";
    }
  }
}

TEST_F(FeUpdateBTest, ZivudidPrfIsPublishedOnlyWhenItChanges) {
  Select(5);
  info.CurScanMode = 5;
  info.PW_TxFreqHz = 5e6f;
  info.PW_GatePos = 1.0f;
  calc->UpdateDPrf();
  ASSERT_GT(GetScanTimingState().dPrfHz, 0);
  GetScanTimingState().dPrfHz = -1;
  calc->UpdateDPrf();
  EXPECT_EQ(GetScanTimingState().dPrfHz, -1) << "same inputs: nothing new to publish";
  info.D_Scale_Level = 3;
  calc->UpdateDPrf();
  EXPECT_GT(GetScanTimingState().dPrfHz, 0);
  // Outside the PW modes and without a transmit frequency nothing moves.
  for (auto [mode, freq] : {std::pair{0, 5e6f}, std::pair{5, 0.0f}}) {
    const float before = info.D_Prf;
    info.CurScanMode = mode;
    info.PW_TxFreqHz = freq;
    info.D_Scale_Level = 9;
    calc->UpdateDPrf();
    EXPECT_EQ(info.D_Prf, before) << mode;
  }
}

// The spectral optimisation's new scale: the lowest level whose PRF reaches
// the asked multiple of the current one; past what the gate's depth allows,
// the depth's PRF. Nothing that is no multiple changes anything.
TEST_F(FeUpdateBTest, ThePwPrfScalesToTheFirstLevelThatReachesTheAskedMultiple) {
  Select(5);
  info.CurScanMode = 5;
  info.PW_Freq = 0;
  calc->UpdateDSSR();
  info.PW_TxFreqHz = 5e6f;
  info.PW_GatePos = 1.0f;
  info.PW_GateSize = 0.5f;
  const auto prfAt = [&](int32_t level) {
    info.D_Scale_Level = level;
    calc->UpdateDPrf();
    return info.D_Prf;
  };
  const float depthPrf = prfAt(29);
  const struct {
    float ratio;
    int32_t level;  // -1: where the gate's depth holds the PRF
  } cases[] = {{1.25f, 13}, {0.5f, 4}, {1.0f, 10}, {100.0f, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ratio);
    const float before = prfAt(10);
    ASSERT_TRUE(calc->ScalePwPrfBy(c.ratio));
    if (c.level < 0) {
      EXPECT_FLOAT_EQ(info.D_Prf, depthPrf);
      EXPECT_LT(prfAt(info.D_Scale_Level - 1), depthPrf) << "the first level the depth holds";
      continue;
    }
    EXPECT_EQ(info.D_Scale_Level, c.level);
    EXPECT_GE(info.D_Prf, c.ratio * before * 0.999f);
    EXPECT_LT(prfAt(c.level - 1), c.ratio * before) << "the level below falls short";
  }
  prfAt(10);
  for (float ratio : {0.0f, -1.0f, std::nanf("")}) EXPECT_FALSE(calc->ScalePwPrfBy(ratio));
  info.CurScanMode = 0;
  EXPECT_FALSE(calc->ScalePwPrfBy(2.0f)) << "outside PW";
  EXPECT_EQ(info.D_Scale_Level, 10);
}

TEST_F(FeUpdateBTest, BLinesFitBetweenZivudidLinesWhenTheSpareTimeHoldsMoreThanOne) {
  struct Case {
    int32_t mode;
    double spareLines;  // B lines the spare time of a Zivudid period holds
    int32_t interleave, count;
  };
  const Case cases[] = {
      {7, 2.0, 1, 2},
      {7, 1.2, 2, 1},   // one line, but the probe's null scan takes one
      {10, 1.2, 1, 1},  // B with colour and PW does not wait for the null scan
      {7, 0.6, 2, 1},
      {10, 0.4, 2, 0},
  };
  Select(5);
  info.PW_TxFreqHz = 5e6f;
  info.PW_GatePos = 1.0f;
  for (const Case& c : cases) {
    info.CurScanMode = c.mode;
    info.D_PrfLimit = 0;
    calc->UpdateDPrf();
    // A limit of twice the PRF leaves half a Zivudid period spare.
    const double prfHz = static_cast<double>(info.D_Prf) * 1000.0;
    info.D_PrfLimit = static_cast<float>(2.0 * prfHz);
    info.LineRate = static_cast<float>(c.spareLines * 2.0 * prfHz);
    calc->UpdateDPrf();
    EXPECT_EQ(info.D_InterleaveMode, c.interleave) << c.mode << " " << c.spareLines;
    EXPECT_EQ(info.D_InterleaveBLines, c.count) << c.mode << " " << c.spareLines;
  }
}

TEST_F(FeUpdateBTest, ScaleLevelsStopWhereTheGateDepthOrTheProbeLimitsThePrf) {
  struct Case {
    float gatePos, txFreqHz;
    int32_t limit;
    const char* what;
  };
  // The levels span 5 to 100 cm/s in 29 equal ratios; the probe allows 20 kHz.
  const Case cases[] = {
      {1.0f, 5e6f, 29, "12.73 kHz of a shallow gate: only 1 m/s (12.99 kHz) is out of reach"},
      {8.0f, 5e6f, 22, "5.90 kHz of a deep gate: 9.09 times the slowest scale's PRF"},
      {1.0f, 1e5f, 7, "at 0.1 MHz every level is reachable: the limit stays"},
  };
  // The PW scale takes the levels it may stand on as the mail comes.
  struct ScaleTap : HObject {
    ScaleTap() : HObject(nullptr, PW_SCALE_ID) {}
    void OnMail(HMessage& m) override {
      if (m.mailId == 24556 && m.data) std::memcpy(table.data(), reinterpret_cast<const void*>(m.data), table.size());
      ++mails;
    }
    std::array<uint8_t, HScanTimingState::kScaleLevels> table{};
    int32_t mails = 0;
  } scale;
  Select(5);
  for (const Case& c : cases) {
    info.CurScanMode = 7;
    info.PW_Freq = 0;
    calc->UpdateDSSR();
    info.PW_GatePos = c.gatePos;
    info.PW_GateSize = 0.5f;
    info.PW_TxFreqHz = c.txFreqHz;
    info.D_ScaleLimit = 7;
    scale.table.fill(9);
    scale.mails = 0;
    calc->UpdatePWScaleLimit();
    EXPECT_EQ(info.D_ScaleLimit, c.limit) << c.what;
    const auto& reachable = GetScanTimingState().dLevelReachable;
    const int32_t marks = static_cast<int32_t>(std::count(reachable.begin(), reachable.end(), 1));
    EXPECT_EQ(marks, c.txFreqHz < 1e6f ? 30 : c.limit) << c.what;
    EXPECT_EQ(reachable[0], 1) << c.what;
    EXPECT_EQ(scale.mails, 1) << c.what;
    EXPECT_EQ(scale.table, reachable) << c.what;
  }
}

TEST_F(FeUpdateBTest, GateDepthPicksTheZivudidFocusAndItsTransmitFrequency) {
  struct Case {
    int32_t pwFreq;
    float gatePos;
    int32_t focus;
    float txFreqHz;
  };
  // Focus depths 10, 15 ... 85 mm; the probe's PW frequencies 5 and 6 MHz.
  const Case cases[] = {
      {0, 0.5f, 0, 5e6f}, {0, 2.2f, 3, 5e6f}, {1, 2.5f, 3, 6e6f}, {1, 8.5f, 15, 6e6f}, {0, 9.0f, 15, 5e6f},
  };
  Select(5);
  for (const Case& c : cases) {
    info.PW_Freq = c.pwFreq;
    info.PW_GatePos = c.gatePos;
    info.PW_FocusNo = -1;
    calc->UpdatePWGate();
    EXPECT_EQ(info.PW_FocusNo, c.focus) << c.gatePos;
    EXPECT_FLOAT_EQ(info.PW_TxFreqHz, c.txFreqHz) << c.gatePos;
    EXPECT_FLOAT_EQ(image.Setup().pwTxFreqHz, c.txFreqHz) << c.gatePos;
  }
}

// In CW the CW gate focuses the pulse, and only there: the PW gate stays as
// it was, and outside CW the CW gate is kept for the next CW scan.
TEST_F(FeUpdateBTest, InCwTheCwGatePicksTheFocusAndThePwGateStays) {
  Select(5);
  info.PW_Freq = 0;
  info.PW_GatePos = 0.5f;
  info.CurScanMode = 4;
  calc->SetCwGatePos(5.0f);
  EXPECT_FLOAT_EQ(info.CW_GatePos, 5.0f);
  EXPECT_EQ(info.PW_FocusNo, 8) << "50 mm";
  EXPECT_FLOAT_EQ(info.PW_GatePos, 0.5f);
  info.CurScanMode = 5;
  calc->SetCwGatePos(2.2f);
  EXPECT_FLOAT_EQ(info.CW_GatePos, 2.2f);
  EXPECT_EQ(info.PW_FocusNo, 8) << "PW keeps its own focus";
  calc->UpdatePWGate();
  EXPECT_EQ(info.PW_FocusNo, 0) << "the PW gate's focus";
}

// The 16-bit values of a table's words, low half first.
std::vector<int32_t> Halves(const HFeRegImage::Block& b, int32_t words) {
  std::vector<int32_t> v;
  for (int32_t w = 0; w < words; ++w) {
    v.push_back(static_cast<int16_t>(b.source[w] & 0xFFFF));
    v.push_back(static_cast<int16_t>(b.source[w] >> 16));
  }
  return v;
}

TEST_F(FeUpdateBTest, DecimationTablesHoldHalfOfEachPhaseOfScipysFilter) {
  struct Case {
    bool colour;
    int32_t block, phases;
    double cutoffOverNyquist;
    const char* what;
  };
  // LV-5 at 35 mm: colour decimates by 8 and cuts at 2 MHz of the 40-MHz
  // clock; PW decimates by 4 and cuts at 1 MHz over 4 x 20. Both design
  // 31 Hamming taps, centred in 15 places a phase.
  const Case cases[] = {
      {true, 13, 8, 2.0 * 0.5 / 40.0, "colour"},
      {false, 14, 4, 1.0 * 0.5 / (4 * 20.0), "Zivudid"},
  };
  Select(5);
  for (const Case& c : cases) {
    info.CurScanMode = c.colour ? 8 : 5;
    if (c.colour) {
      calc->UpdateCSSR();
      ASSERT_EQ(info.CSSRDown, c.phases);
    }
    image.GetBlock(12).dirty = 0;
    if (c.colour) calc->UpdateCDownSampleCoef();
    else calc->UpdateDDownSampleCoef();
    const std::vector<double> ref = FeReference({"firwin", "31", std::to_string(c.cutoffOverNyquist), "1"});
    ASSERT_EQ(ref.size(), 31u);
    const int32_t length = 15 * c.phases, first = (length - 31) / 2;
    std::vector<double> placed(static_cast<size_t>(length), 0.0);
    for (int32_t i = 0; i < 31; ++i) placed[static_cast<size_t>(first + i)] = std::round(ref[static_cast<size_t>(i)] * 32768.0);
    const std::vector<int32_t> table = Halves(image.GetBlock(c.block), c.phases * 4);
    for (int32_t q = 0; q < c.phases; ++q)
      for (int32_t k = 0; k < 8; ++k)
        EXPECT_NEAR(table[static_cast<size_t>(8 * q + k)], placed[static_cast<size_t>(q + k * c.phases)], 1.0)
            << c.what << " phase " << q << " tap " << k;
    EXPECT_EQ(image.GetBlock(12).dirty, 1) << c.what;
  }
}

namespace {
// The generated pulses: two steps, high for `half` clocks, then low,
// fired `repeats` times. The table holds the first 1024 levels as two-bit
// codes, sixteen to a word (3 after the pulse); a step word is 1 high or 2
// low times 64, plus the length less two.
void ExpectPulse(const uint32_t* codes, const uint32_t* steps, int32_t half, int32_t repeats, const char* what) {
  std::vector<uint32_t> levels(1024, 3);
  for (int32_t i = 0; i < 2 * repeats * half; ++i) levels[static_cast<size_t>(i)] = (i / half) % 2 ? 0 : 2;
  for (int32_t w = 0; w < 64; ++w) {
    uint32_t word = 0;
    for (int32_t j = 0; j < 16; ++j) word |= levels[static_cast<size_t>(16 * w + j)] << (2 * j);
    ASSERT_EQ(codes[w], word) << what << " word " << w;
  }
  for (int32_t s = 0; s < 32; ++s) {
    const uint32_t expected = s >= 2 * repeats ? 0 : (s % 2 ? 128u : 64u) + static_cast<uint32_t>(half - 2);
    EXPECT_EQ(steps[s], expected) << what << " step " << s;
  }
}
}  // namespace

TEST_F(FeUpdateBTest, ColourAndZivudidPulsesAsCodesAndAsSteps) {
  // LV-5's generated pulses: colour 6 MHz and PW 5 MHz, repeated four times.
  struct Case {
    int32_t half, codeWord, pulseWord;
    const char* what;
  };
  Select(5);
  calc->UpdateCDTxWave();
  for (const Case& c : {Case{13, 128, 64, "colour"}, Case{16, 192, 96, "PW"}})
    ExpectPulse(image.GetBlock(2).source + c.codeWord, image.GetBlock(29).source + c.pulseWord, c.half, 4, c.what);
  EXPECT_EQ(image.GetBlock(2).dirty, 1);
}

TEST_F(FeUpdateBTest, BPulsesOfTheFirstTwoZonesAreTabledAndEveryZoneGivesItsHalfLength) {
  Select(5);
  info.CurScanMode = 0;
  info.SysDepth_Level = 2;
  info.B_Freq = 1;
  // LV-5's B frequency 1 is 7.5 MHz: steps of 80 / 7.5 clocks; the zones
  // fire their pulse twice, the odd ones three times.
  const int32_t half = static_cast<int32_t>(std::lround(80.0 / (Linear().bFreq10[1] / 10.0)));
  const auto repeats = [](int32_t zone) { return 2 + zone % 2; };
  calc->UpdateBTxWave();
  calc->UpdateBHalfPulse();
  for (int32_t zone : {0, 1})
    ExpectPulse(image.GetBlock(2).source + 64 * zone, image.GetBlock(29).source + 32 * zone, half, repeats(zone),
                zone ? "zone 1" : "zone 0");
  EXPECT_TRUE(image.GetBlock(2).dirty && image.GetBlock(29).dirty);
  // Half of the two steps, all repeats: where a zone's echo is centred.
  for (int32_t zone = 0; zone < 4; ++zone) EXPECT_EQ(image.Setup().bHalfPulses[zone], half * repeats(zone)) << zone;
  EXPECT_EQ(image.Ctrl(20) & 0xFFFFu, static_cast<uint32_t>(3 * half << 8 | 2 * half));
  EXPECT_EQ(image.Setup().bTxLength, 2 * 2 - 1) << "zone 0's steps, all repeats, less one";
  EXPECT_EQ(image.Ctrl(75) & 0xFFu, 3u);

  // A probe asking for more steps than a pulse holds reads its own 16 (all
  // four steps of zone 0), not the next zones' bytes.
  GetCurProbePodSet()->m_EmitPulsePara_B.Data()[6144 + 24 * 2 + 4 * 1] = 200;
  calc->UpdateBHalfPulse();
  EXPECT_EQ(image.Setup().bHalfPulses[0], 4 * half);

  // PW alone fires no B lines: the half lengths stay.
  info.CurScanMode = 5;
  image.Setup().bHalfPulses[1] = -7;
  calc->UpdateBHalfPulse();
  EXPECT_EQ(image.Setup().bHalfPulses[1], -7);
}

TEST_F(FeUpdateBTest, ColourPersistenceDecaysWithTheFrameRateAndIsHeldAt200) {
  struct Case {
    float frameRate;
    int32_t type;
    uint32_t byte0, byte1;
    uint8_t table0;
    const char* what;
  };
  // Level 0 of velocity: time constants 0.5 and 0.6 frames.
  const Case cases[] = {
      {8.0f, 0, 199, 200, 199, "exp(-0.25) x 255 rounds up to 199; exp(-0.208) x 255 is held at 200"},
      {0.0f, 0, 35, 49, 35, "no frame rate counts as one a second"},
      {8.0f, 2, 226, 200, 200, "no colour: a time constant of one frame"},
  };
  Select(5);
  for (const Case& c : cases) {
    info.CurScanMode = 8;
    info.C_PowerMode = c.type;
    image.SetFrameRate(c.frameRate);
    calc->SetCFrameCorre(0);
    EXPECT_EQ(image.Ctrl(74) & 0xFFu, c.byte0) << c.what;
    EXPECT_EQ(image.Ctrl(74) >> 8 & 0xFFu, c.byte1) << c.what;
    const auto& fe = HFeImgParam::GetInstance().m_Fe;
    EXPECT_EQ(fe.cFrameCorre, static_cast<int32_t>(c.byte1)) << c.what;
    EXPECT_EQ(fe.cFrameCorreTable[0], c.table0) << c.what;
    EXPECT_EQ(fe.cFrameCorreTable[127], c.table0) << c.what;
    EXPECT_EQ(fe.cFrameCorreTable[128], 0) << c.what;
  }
}

TEST_F(FeUpdateBTest, MLogCurveBlendsTheTwoNearestOfFifteenCurves) {
  Select(5);
  HFeRegImage::Block& block = image.GetBlock(19);
  for (int32_t j = 0; j < 256; ++j) block.source[j] = 0x1234;
  const auto curve = [](int32_t n, int32_t j) {
    const uint8_t* c = PodGetMDrCurve(0, n);
    return static_cast<int32_t>(c[2 * j] | c[2 * j + 1] << 8);
  };
  struct Case {
    int32_t db, lo, hi;
    float share;  // of the higher curve
  };
  // 30 dB is level 0, each 5 dB a level; 19 levels over 15 curves.
  for (const Case& c : {Case{30, 0, 0, 0.0f}, Case{35, 0, 1, 0.7777778f}, Case{120, 14, 14, 0.0f}}) {
    calc->SetMDynamicRange(c.db);
    for (int32_t j : {0, 100, 200, 255}) {
      const float v = static_cast<float>(curve(c.lo, j)) * (1 - c.share) + static_cast<float>(curve(c.hi, j)) * c.share;
      EXPECT_NEAR(static_cast<int32_t>(block.source[j] >> 16), v, 0.5f + 1e-3f) << c.db << " " << j;
      EXPECT_EQ(block.source[j] & 0xFFFFu, 0x1234u) << "the low halves belong to another curve";
    }
  }
}

TEST_F(FeUpdateBTest, PowerLogCurveRisesByOneRatioPerLevelInColourModesOnly) {
  Select(5);
  const uint8_t* m = PodGetCPowMapping();
  ASSERT_NE(m[1], 0);
  HFeRegImage::Block& block = image.GetBlock(20);
  info.CurScanMode = 0;
  calc->UpdateCPowerLogCurveTable();
  EXPECT_EQ(block.source[255], 0u) << "B alone has no colour power";
  info.CurScanMode = 8;
  calc->UpdateCPowerLogCurveTable();
  // 255 levels span 32 bits p1 times over: each level multiplies by the
  // same ratio until the top is reached.
  const double ratio = std::pow(10.0, std::log10(4294967295.0) / (255.0 * m[1]));
  int32_t checked = 0;
  for (int32_t i = 1; i < 256; ++i) {
    const double a = block.source[i - 1], b = block.source[i];
    if (a < 1e4 || b >= 4294967295.0) continue;
    EXPECT_NEAR(b / a, ratio, ratio * 1e-3) << i;
    ++checked;
  }
  EXPECT_GT(checked, 10);
}

TEST_F(FeUpdateBTest, PwFrequencyAndSteeringRecomputeWhatDependsOnThem) {
  Select(5);
  info.CurScanMode = 5;
  info.PW_GatePos = 1.0f;
  calc->SetPwFreq(1);
  EXPECT_EQ(info.D_SSR, PodGetDDSFilterWord(1));
  EXPECT_FLOAT_EQ(info.PW_TxFreqHz, 6e6f) << "the second PW frequency of LV-5";
  EXPECT_GT(info.D_Prf, 0.0f);
  info.TDI_Mode = 1;
  calc->SetPwFreq(3);
  EXPECT_EQ(info.PW_Freq, 1) << "tissue Doppler's own second entry";
  // Steering: the menu's -2, 0, 2 are levels 0, 1, 2 of the probe's angles.
  for (auto [value, level] : {std::pair{-2, 0}, std::pair{0, 1}, std::pair{2, 2}}) {
    calc->SetPwSteer(value);
    EXPECT_EQ(info.PW_SteerLevel, level);
    const double angle = PodGetDeflectAngle(2, level);
    EXPECT_NEAR(image.Ctrl(0xA4 / 4) & 0xFFFF, std::fabs(std::sin(angle)) * 32768.0, 1.0) << value;
    EXPECT_NEAR(image.Ctrl(0xA4 / 4) >> 16, std::cos(angle) * 32768.0 > 32767 ? 32767 : std::cos(angle) * 32768.0, 1.0)
        << value;
  }
}

TEST_F(FeUpdateBTest, ColourPacketFollowsItsLevelAndLeavesTheEnsembleToTheLines) {
  Select(5);
  info.C_LineSetNum = 2;
  // The ensemble field counts lines of a packet, not its firings.
  image.SetCEnsemble(3);
  // LV-5's packets of levels 0..3; a level beyond them reads 0.
  for (auto [level, packet] : {std::pair{0, 8}, std::pair{3, 16}, std::pair{1, 10}, std::pair{9, 0}}) {
    info.PacketSize_Level = level;
    calc->UpdateCScanCtrl();
    EXPECT_EQ(info.C_PacketSize, packet) << level;
    EXPECT_EQ(info.C_EnsembleLines, 2 * packet) << level;
    EXPECT_EQ(image.Ctrl(45) & 0xFu, 2u) << level;
    EXPECT_FLOAT_EQ(image.Setup().cTiming, 100.0f) << level;
  }
}

TEST_F(FeUpdateBTest, PwGateEdgesAreReceiveSamplesAfterTheBlindArea) {
  // 1.0 cm +- 0.25 at 1540 m/s: 389.6 and 649.4 clocks of 40 MHz, four
  // clocks per Zivudid sample; the linear probe's blind area of 20 clocks
  // adds 5 samples, the convex one receives from its first sample.
  struct Case {
    int32_t probe, highPrfMultiple;
    float prfLimitHz;
    int32_t start, end;
    const char* what;
  };
  const Case cases[] = {
      {5, 0, 0, 102, 167, "linear"},
      {33, 0, 0, 97, 162, "convex: no blind area"},
      {5, 2, 1e5f, 2, 67, "high PRF, 100 samples a period: the far edge comes back into the first"},
      {5, 2, 5e4f, 102, 167, "high PRF whose period already holds the far edge"},
  };
  for (const Case& c : cases) {
    Select(c.probe);
    info.CurScanMode = 5;
    calc->UpdateDSSR();
    ASSERT_EQ(info.D_SSR, 4);
    info.PW_GatePos = 1.0f;
    info.PW_GateSize = 0.5f;
    info.D_PrfLimit = c.prfLimitHz;
    image.Setup().dHighPrfMultiple = c.highPrfMultiple;
    int32_t start = -1, end = -1;
    ASSERT_TRUE(calc->CalcGateSamples(info.PW_GateSize, start, end)) << c.what;
    EXPECT_EQ(start, c.start) << c.what;
    EXPECT_EQ(end, c.end) << c.what;
    calc->UpdatePWGate();
    EXPECT_EQ(image.Ctrl(44), static_cast<uint32_t>(c.end) << 16 | static_cast<uint32_t>(c.start)) << c.what;
  }
}

TEST_F(FeUpdateBTest, HighPrfPwTakesTheScaleLevelsOwnGateSize) {
  Select(5);
  info.CurScanMode = 5;
  calc->UpdateDSSR();
  info.PW_GatePos = 1.0f;
  info.PW_GateSize = 0.5f;
  info.D_Scale_Level = 3;
  info.PW_HprfGateSize[3] = 0.1f;  // 1.0 cm +- 0.05: samples 128 and 141
  struct Case {
    int32_t mode, tdi, highPrf;
    uint32_t word;
  };
  for (const Case c : {Case{5, 0, 1, 141u << 16 | 128u}, Case{5, 1, 1, 167u << 16 | 102u},
                       Case{7, 0, 1, 167u << 16 | 102u}, Case{5, 0, 0, 167u << 16 | 102u}}) {
    info.CurScanMode = c.mode;
    info.TDI_Mode = c.tdi;
    info.HighPrf = static_cast<uint8_t>(c.highPrf);
    calc->UpdatePWGate();
    EXPECT_EQ(image.Ctrl(44), c.word) << c.mode << " tdi " << c.tdi << " high PRF " << c.highPrf;
  }
  // A level with no size of its own keeps the user's gate, not one of no
  // length.
  info.CurScanMode = 5;
  info.TDI_Mode = 0;
  info.HighPrf = 1;
  info.D_Scale_Level = 4;
  calc->UpdatePWGate();
  EXPECT_EQ(image.Ctrl(44), 167u << 16 | 102u);
}

TEST_F(FeUpdateBTest, GateWeightGrowsWithTheRootOfItsSamplesAboveTheCutBits) {
  Select(5);
  info.CurScanMode = 5;
  calc->UpdateDSSR();
  info.PW_GatePos = 1.0f;
  info.PW_GateSize = 0.5f;
  ASSERT_EQ(PodGetPwCutbits(), 10);
  calc->UpdatePwGateSize();
  // 66 samples: sqrt(66) x 2^6 = 519.9.
  EXPECT_EQ(HFeImgParam::GetInstance().m_Fe.pwGateSize, 520);
}

TEST_F(FeUpdateBTest, NoZivudidDivisorMapsNoGate) {
  // No probe: the divisor reads 0; what the gate held stays.
  image.SetCtrlField(44, 0, 32, 0x00430066u);
  HFeImgParam::GetInstance().m_Fe.pwGateSize = 77;
  info.PW_GatePos = 1.0f;
  int32_t start = 0, end = 0;
  EXPECT_FALSE(calc->CalcGateSamples(0.5f, start, end));
  calc->UpdatePWGate();
  calc->UpdatePwGateSize();
  EXPECT_EQ(image.Ctrl(44), 0x00430066u);
  EXPECT_EQ(HFeImgParam::GetInstance().m_Fe.pwGateSize, 77);
}

TEST_F(FeUpdateBTest, WallFilterSectionsInElevenFractionBits) {
  // a0..a8 then b0..b8, each a different value so that any mix-up shows.
  double coefs[18];
  for (int32_t i = 0; i < 18; ++i) coefs[i] = (i < 9 ? 1.0 : -1.0) * (i % 9 + 1) / 16.0;
  coefs[1] = -1.7356;                                   // -3554.5: truncated toward zero
  coefs[10] = 0.8641;                                   // 1769.7
  coefs[8] = 1e12;                                      // held at the largest word
  coefs[17] = std::numeric_limits<double>::quiet_NaN();  // no value: 0
  uint8_t bytes[144];
  std::memcpy(bytes, coefs, sizeof bytes);
  int32_t words[18];
  HFeParamCalc::WallFilterWords(bytes, words);
  const int32_t want[18] = {128,  -3554, 384,  -128, 1769, -384,  // a0 a1 a2 b0 b1 b2
                            512,  640,   768,  -512, -640, -768,  // a3 a4 a5 b3 b4 b5
                            896,  1024,  std::numeric_limits<int32_t>::max(), -896, -1024, 0};
  for (int32_t i = 0; i < 18; ++i) EXPECT_EQ(words[i], want[i]) << "word " << i;
}

TEST_F(FeUpdateBTest, WallFilterLevelPicksTheProbesFilter) {
  Select(5);
  HFeImgParam& p = HFeImgParam::GetInstance();
  const uint32_t changes = p.m_pwBlockChanges;
  HFeParamFacade::SetPwFilter(2);
  EXPECT_EQ(info.D_WallFilterLevel, 2);
  // The generated filters are high-passes: every section is deaf to a
  // standing wall (its numerator sums to 0); level 2 cuts at 0.05 of the PRF.
  EXPECT_FLOAT_EQ(HBeImgParam::GetInstance()->GetFrontEndValues().wallFilterCutOff, 0.05f);
  // The ratio the PW record's "WF" row takes: PW's seven filters only.
  EXPECT_FLOAT_EQ(HFeParamFacade::GetZivudidWallFilterRatio(4, 2), 0.05f);
  for (const auto& [kind, level] : {std::pair{4, 7}, std::pair{4, -1}, std::pair{5, 7}, std::pair{3, 2}})
    EXPECT_EQ(HFeParamFacade::GetZivudidWallFilterRatio(kind, level), 0.0f) << kind << " " << level;
  double a[9], b[9];
  HFeParamCalc::WallFilterCoefs(PodGetWallFilterCoefs(2), a, b);
  for (int32_t s = 0; s < 3; ++s) EXPECT_NEAR(b[3 * s] + b[3 * s + 1] + b[3 * s + 2], 0.0, 1e-12) << s;
  // The image side's fixed-point words and the PW processing's own sections
  // (the spectrum's and the sound's) are the level's.
  for (int32_t i = 0; i < 9; ++i) {
    EXPECT_EQ(p.m_Fe.wallFilterA[i], static_cast<int32_t>(std::trunc(a[i] * 2048.0))) << i;
    EXPECT_EQ(p.m_Fe.wallFilterB[i], static_cast<int32_t>(std::trunc(b[i] * 2048.0))) << i;
    EXPECT_EQ(p.m_PwProc.wallA[i], static_cast<float>(a[i])) << i;
    EXPECT_EQ(p.m_PwProc.wallB[i], static_cast<float>(b[i])) << i;
  }
  EXPECT_EQ(p.m_pwBlockChanges, changes + 1) << "the PW stream starts over with its new filter";
  HFeParamFacade::SetPwFilter(7);
  EXPECT_FLOAT_EQ(HBeImgParam::GetInstance()->GetFrontEndValues().wallFilterCutOff, 0.05f)
      << "there are seven filters: level 7 changes nothing";
  EXPECT_EQ(p.m_pwBlockChanges, changes + 1);
}

// CW's filters are the front end's own: seven cut-offs, rising, each a high
// pass that stops a standing wall, passes the fastest flow and is 3 dB down
// at its cut-off; the level reaches the CW processing's sections and PW's
// filter leaves them alone.
TEST_F(FeUpdateBTest, TheCwFilterLevelPutsItsHighPassIntoTheCwSpectrum) {
  Select(5);
  HFeImgParam& p = HFeImgParam::GetInstance();
  const auto gain = [](const float* a, const float* b, double f) {
    const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * f);
    std::complex<double> h = 1.0;
    for (int32_t s = 0; s < 3; ++s)
      h *= (double(b[3 * s]) + double(b[3 * s + 1]) * z + double(b[3 * s + 2]) * z * z) /
           (double(a[3 * s]) + double(a[3 * s + 1]) * z + double(a[3 * s + 2]) * z * z);
    return std::abs(h);
  };
  float previous = 0.0f;
  for (int32_t level = 0; level < HFeParamFacade::kCwWallFilters; ++level) {
    SCOPED_TRACE(level);
    const float ratio = HFeParamFacade::GetZivudidWallFilterRatio(5, level);
    EXPECT_GT(ratio, previous);
    EXPECT_LT(ratio, 0.1f);
    previous = ratio;
    const uint32_t changes = p.m_cwBlockChanges;
    HFeParamFacade::SetCwWallFilter(level);
    EXPECT_EQ(p.m_cwBlockChanges, changes + 1) << "the CW stream starts over with its new filter";
    EXPECT_NEAR(gain(p.m_CwProc.wallA, p.m_CwProc.wallB, 0.0), 0.0, 1e-6) << "a standing wall";
    EXPECT_NEAR(gain(p.m_CwProc.wallA, p.m_CwProc.wallB, 0.5), 1.0, 1e-4) << "the fastest flow";
    EXPECT_NEAR(gain(p.m_CwProc.wallA, p.m_CwProc.wallB, ratio), std::sqrt(0.5), 1e-3) << "at the cut-off";
    EXPECT_LT(gain(p.m_CwProc.wallA, p.m_CwProc.wallB, ratio / 2), 0.02) << "an octave below: 36 dB down";
  }
  float cw[9];
  std::copy(std::begin(p.m_CwProc.wallA), std::end(p.m_CwProc.wallA), cw);
  HFeParamFacade::SetPwFilter(2);
  EXPECT_TRUE(std::equal(std::begin(cw), std::end(cw), p.m_CwProc.wallA)) << "PW's filter reached CW";
  HFeParamFacade::SetCwWallFilter(HFeParamFacade::kCwWallFilters);
  EXPECT_TRUE(std::equal(std::begin(cw), std::end(cw), p.m_CwProc.wallA)) << "a level past the seventh";
}

// A filter that is no number or not stable would fill the spectrum and the
// sound with noise or overflow: it is refused and the one in force stays.
TEST_F(FeUpdateBTest, AnUnstableOrBrokenWallFilterIsRefused) {
  HFeImgParam& p = HFeImgParam::GetInstance();
  const double goodA[9] = {1, -1.8421, 0.8903, 1, -1.6823, 0.7262, 1, -1.602, 0.6439};
  const double goodB[9] = {0.8641, -1.7356, 0.8715, 0.8641, -1.7282, 0.8641, 0.8641, -1.7209, 0.8568};
  ASSERT_TRUE(p.SetPwWallFilter(goodA, goodB));
  const struct {
    int32_t index;  // into a (0..8) or b (9..17)
    double value;
    const char* why;
  } cases[] = {
      {2, 1.0, "a pole on the unit circle"},
      {5, -1.2, "a pole pair outside it"},
      {7, 2.1, "a real pole outside it (|a1| >= 1 + a2)"},
      {1, std::numeric_limits<double>::quiet_NaN(), "a denominator that is no number"},
      {13, std::numeric_limits<double>::infinity(), "an endless numerator"},
  };
  for (const auto& c : cases) {
    double a[9], b[9];
    std::copy(goodA, goodA + 9, a);
    std::copy(goodB, goodB + 9, b);
    (c.index < 9 ? a[c.index] : b[c.index - 9]) = c.value;
    const uint32_t changes = p.m_pwBlockChanges;
    EXPECT_FALSE(p.SetPwWallFilter(a, b)) << c.why;
    EXPECT_EQ(p.m_pwBlockChanges, changes) << c.why;
    for (int32_t i = 0; i < 9; ++i) {
      EXPECT_EQ(p.m_PwProc.wallA[i], static_cast<float>(goodA[i])) << c.why;
      EXPECT_EQ(p.m_PwProc.wallB[i], static_cast<float>(goodB[i])) << c.why;
    }
  }
}

// The processing takes its copy of a block while the application thread
// writes filters into it: every copy holds one filter whole, never the
// first sections of one and the last of the other.
TEST_F(FeUpdateBTest, ACopyOfTheProcessingBlockHoldsOneWallFilterWhole) {
  HFeImgParam& p = HFeImgParam::GetInstance();
  const double a0[9] = {1, -1.8421, 0.8903, 1, -1.6823, 0.7262, 1, -1.602, 0.6439};
  const double b0[9] = {0.8641, -1.7356, 0.8715, 0.8641, -1.7282, 0.8641, 0.8641, -1.7209, 0.8568};
  const double a1[9] = {1, -0.5, 0.25, 1, -0.4, 0.2, 1, -0.3, 0.1};
  const double b1[9] = {0.5, -1.0, 0.5, 0.4, -0.8, 0.4, 0.3, -0.6, 0.3};
  const auto holds = [](const HZivudidProcPara& c, const double* a, const double* b) {
    for (int32_t k = 0; k < 9; ++k)
      if (c.wallA[k] != static_cast<float>(a[k]) || c.wallB[k] != static_cast<float>(b[k])) return false;
    return true;
  };
  for (const bool pw : {true, false}) {
    SCOPED_TRACE(pw ? "PW" : "CW");
    const auto set = [&](const double* a, const double* b) {
      return pw ? p.SetPwWallFilter(a, b) : p.SetCwWallFilter(a, b);
    };
    ASSERT_TRUE(set(a0, b0));
    std::atomic<bool> done{false};
    std::thread writer([&] {
      for (int32_t i = 0; i < 20000; ++i) {
        set(a1, b1);
        set(a0, b0);
      }
      done = true;
    });
    int32_t torn = 0, copies = 0;
    while (!done || copies == 0) {
      const HZivudidProcPara c = pw ? p.CopyPwProc() : p.CopyCwProc();
      ++copies;
      if (!holds(c, a0, b0) && !holds(c, a1, b1)) ++torn;
    }
    writer.join();
    EXPECT_EQ(torn, 0) << "of " << copies << " copies";
    EXPECT_TRUE(holds(pw ? p.CopyPwProc() : p.CopyCwProc(), a0, b0));
  }
}

TEST_F(FeUpdateBTest, ReceiveLinesSpanTheProbesLinesUpToASignedByteEachSide) {
  HProbeModel wide = Linear();
  wide.lineDensity = 300.0f;
  WriteProbe("LW-9", wide, true, 9, "LW-9");
  struct Case {
    int32_t probe;
    int32_t start, end, first, last;
  };
  // The holders hear of the range in the name of the B receive-line parameter.
  class Listener : public HObject {
   public:
    Listener() : HObject(nullptr, HObject::AutoId{}) { SubscribeMail(2001, 3692); }
    void OnMail(HMessage& m) override { ranges.push_back(m.data); }
    std::vector<intptr_t> ranges;
  } listener;
  for (const Case c : {Case{5, -64, 63, 0, 127}, Case{9, -128, 127, 22, 277}}) {
    Select(c.probe);
    listener.ranges.clear();
    HFeParamFacade::SetBLineDensity(2);
    EXPECT_EQ(listener.ranges, std::vector<intptr_t>{c.last << 16 | c.first}) << c.probe;
    EXPECT_EQ(info.B_Density, 2);
    EXPECT_EQ(info.BRecvLineStart, c.start) << c.probe;
    EXPECT_EQ(info.BRecvLineEnd, c.end) << c.probe;
    EXPECT_EQ(image.Setup().bRecvFirst, c.first) << c.probe;
    EXPECT_EQ(image.Setup().bRecvLast, c.last) << c.probe;
    EXPECT_EQ(HFeImgParam::GetInstance().m_Fe.bRecvLineA, c.end - c.start + 1) << c.probe;
    EXPECT_EQ(HFeImgParam::GetInstance().m_Fe.bRecvLineB, c.start) << c.probe;
    // The frames the pre-processor assembles hold the lines received.
    EXPECT_EQ(HFeImgParam::GetInstance().m_Bc.BLineCount, c.end - c.start + 1) << c.probe;
  }
}

TEST_F(FeUpdateBTest, MLinesOfOneBFrameCountTheReceiveWindowInMGroups) {
  Select(5);
  calc->UpdateBRecvLine();
  // 128 lines, aperture 4, line step 2: the window -64..64 holds 65 B lines.
  struct Case {
    int32_t mode, between, mLines;
    int32_t count;
  };
  const Case cases[] = {
      {9, 0, 1, 33},   // no B lines between groups yet: the count stays
      {0, 8, 1, 33},   // B alone has no M lines
      {9, 8, 1, 9},    // 65 / 8 = 8.1 groups of one M line
      {20, 8, 2, 17},  // two M lines a group
      {9, 65, 1, 1},   // the whole window between two groups
  };
  info.M_SubFrameLines = 33;
  for (const Case& c : cases) {
    info.CurScanMode = c.mode;
    info.M_SubFrame = c.between;
    info.M_LineCount = c.mLines;
    calc->UpdateMSubFrameLinCnt();
    EXPECT_EQ(info.M_SubFrameLines, c.count) << c.mode << " " << c.between;
    if (c.count == 33) continue;
    EXPECT_EQ(image.Setup().mSubFrameLines, c.count);
    EXPECT_EQ(HFeImgParam::GetInstance().m_Fe.mLineCount, 2 * c.count);
  }
}

TEST_F(FeUpdateBTest, ColourAndZivudidDepthGainTakeTheirOwnByteAndHalf) {
  Select(5);
  HFeRegImage::Block& codes = image.GetBlock(3);
  HFeRegImage::Block& gains = image.GetBlock(9);
  for (int32_t i = 0; i < 256; ++i) codes.source[i] = 0x5A5A5A5Au;
  for (int32_t i = 0; i < 512; ++i) gains.source[i] = 0x5A5A5A5Au;
  // The generated curves rise from 10 dB by 30 dB over the depth, plus
  // 0.5 dB per table; the slope 0.5 dB per power step, x 0.7225 outside
  // B, 15 steps below the top level. Codes span 9..51 dB in 239 steps.
  struct Case {
    int32_t mode, shift;
    uint8_t first, last;
    bool flagged;
  };
  // Colour (frequency 0, focus 0): 15.42 dB at the skin, 45.3 at depth.
  // Zivudid (PW frequency 0: row 2, focus 15 the 47th table): 2.5 dB more.
  for (const Case c : {Case{8, 16, 37, 207, true}, Case{5, 24, 51, 221, false}}) {
    codes.dirty = gains.dirty = 0;
    info.CurScanMode = c.mode;
    if (c.mode == 8) {
      calc->UpdateCAtgc();
    } else {
      calc->UpdateZivudidATGC();
    }
    EXPECT_EQ(codes.source[0] >> c.shift & 0xFF, c.first) << c.mode;
    EXPECT_EQ(codes.source[255] >> c.shift & 0xFF, c.last) << c.mode;
    const int32_t gainShift = c.mode == 8 ? 0 : 16;
    for (int32_t i : {0, 128, 255}) {
      EXPECT_EQ(gains.source[i], 0x5A5A5A5Au) << "the B half of the table stays";
      EXPECT_NE(gains.source[256 + i] >> gainShift & 0xFFFF, 0x5A5Au) << c.mode << " " << i;
    }
    EXPECT_EQ(codes.dirty != 0, c.flagged) << c.mode;
    EXPECT_EQ(gains.dirty != 0, c.flagged) << c.mode;
  }
  // Each keeps the other's byte and half.
  EXPECT_EQ(codes.source[0] & 0xFFFFu, 0x5A5Au);
  EXPECT_EQ(codes.source[0] >> 16 & 0xFF, 37u);
  // Full power lifts the whole curve by 15 slope steps less.
  info.ApowerLevel = 15;
  calc->UpdateZivudidATGC();
  EXPECT_EQ(codes.source[0] >> 24 & 0xFF, 20u);  // 12.5 dB
}

TEST_F(FeUpdateBTest, ColourThresholdsFollowGainAndArePlacedByDepth) {
  ASSERT_NO_FATAL_FAILURE(SelectColourAt35Mm());
  ASSERT_EQ(info.C_SampPointNum, 228);
  const uint32_t* first = image.GetBlock(25).source;
  const uint32_t* second = image.GetBlock(26).source;
  struct Case {
    int32_t gain, flow;
    uint32_t first0, second0, first227;
  };
  // The generated thresholds: 20 + 3 per level + 5 per flow status; the
  // curves 100 + 2i and 80 + 2i over 1500 mm, so the last of the 228
  // points lies at entry 12.87: 124 + 0.87 x 2 times the threshold.
  const Case cases[] = {
      {0, 0, 20 * 102, 20 * 82, 2515},
      {49, 0, 107 * 102, 107 * 82, 13454},  // level 29 at both ends
      {49, 2, 117 * 102, 117 * 82, 14712},
  };
  for (const Case& c : cases) {
    info.C_GainLevel = c.gain;
    info.C_FlowStatus = c.flow;
    calc->UpdateCModuleThreInitTable();
    EXPECT_EQ(first[0], c.first0) << c.gain << " " << c.flow;
    EXPECT_EQ(second[0], c.second0) << c.gain << " " << c.flow;
    EXPECT_EQ(first[227], c.first227) << c.gain << " " << c.flow;
    EXPECT_EQ(first[255], c.first227) << "beyond the points the last entry repeats";
  }
  EXPECT_EQ(image.GetBlock(24).source[100], 400u) << "the power module table";
  // Beyond 512 points per line the points themselves are counted: 600 of
  // them span 92.4 mm, and the table ends at point 255 (entry 14.38).
  info.C_GainLevel = info.C_FlowStatus = 0;
  info.C_SampPointNum = 600;
  calc->UpdateCModuleThreInitTable();
  EXPECT_EQ(first[0], 20u * 102u);
  EXPECT_EQ(first[255], 2575u);
  // No colour imaging: the tables stay.
  info.C_PowerMode = 2;
  info.C_GainLevel = 49;
  calc->UpdateCModuleThreInitTable();
  EXPECT_EQ(first[0], 20u * 102u);
}

TEST_F(FeUpdateBTest, BDepthGainTakesTheFirstTwoDepthBlocksOfItsLevel) {
  Select(5);
  HFeRegImage::Block& codes = image.GetBlock(3);
  HFeRegImage::Block& gains = image.GetBlock(9);
  for (int32_t i = 0; i < 256; ++i) codes.source[i] = 0x5A5A5A5Au;
  for (int32_t i = 0; i < 512; ++i) gains.source[i] = 0x5A5A5A5Au;
  info.CurScanMode = 0;
  info.SysDepth_Level = 2;
  info.B_Freq = 0;
  calc->UpdateBAtgc();
  // Depth level 2's curve rises 30 dB over 1024 values from 10 dB; the
  // slope 0.5 dB a power step, unscaled in B: 17.5 dB at the skin of the
  // first block, 25 dB at the start of the second.
  EXPECT_EQ(codes.source[0] & 0xFFFFu, 91u << 8 | 48u);
  EXPECT_EQ(codes.source[0] >> 16, 0x5A5Au) << "colour and Zivudid bytes stay";
  for (int32_t i : {0, 255}) {
    EXPECT_NE(gains.source[i] & 0xFFFFu, 0x5A5Au) << i;
    EXPECT_NE(gains.source[i] >> 16, 0x5A5Au) << i;
    EXPECT_EQ(gains.source[256 + i], 0x5A5A5A5Au) << "the colour and Zivudid part stays";
  }
  EXPECT_TRUE(codes.dirty);
  EXPECT_TRUE(gains.dirty);
}

TEST_F(FeUpdateBTest, DepthGainCurvesFollowTheGainTheSlidersAndTheSumsHeadroom) {
  Select(5);
  // The generated ranges of B frequency 0: the gain spans -12..30 dB, the
  // sliders -20..20 dB (50 is 0 dB). The receive sum keeps 36 dB of headroom.
  calc->UpdateBWeightSumCutNum();
  ASSERT_GE(info.B_WeightSumCutNum, 36);
  struct Case {
    int32_t bGain, mGain, slider;
    uint32_t b, m;  // Q10 gain at every depth (flat sliders)
  };
  const Case cases[] = {
      {0, 0, 50, 257, 257},              // -12 dB
      {53, 0, 50, 32382, 257},           // 30 dB for B only
      {0, 53, 0, 26, 3238},              // -20 dB on both
      {53, 53, 100, 64610, 64610},       // 50 dB held at the 36 dB headroom
  };
  uint32_t* words = image.GetBlock(18).source;
  for (const Case& c : cases) {
    for (int32_t& level : info.DTGCLevel) level = c.slider;
    calc->SetBGain(c.bGain);
    calc->SetMGain(c.mGain);
    for (int32_t i : {0, 100, 255}) {
      EXPECT_EQ(words[i] & 0xFFFFu, c.b) << c.bGain << " " << c.slider << " at " << i;
      EXPECT_EQ(words[i] >> 16, c.m) << c.mGain << " " << c.slider << " at " << i;
    }
  }
  // Sliders shape the curve along depth: the skin takes the first slider's
  // gain, the deepest point lies between the last two.
  const int32_t ramp[8] = {50, 50, 50, 50, 50, 50, 0, 100};
  calc->SetBGain(0);
  calc->SetDtgcLevels(ramp);
  EXPECT_EQ(words[0] & 0xFFFFu, 257u);
  EXPECT_GT(words[255] & 0xFFFFu, 2000u);
  EXPECT_LT(words[200] & 0xFFFFu, 257u);
}

// Contrast scans B's lines: its depth gain is the contrast gain's, and
// B's own comes back when the scan mode leaves contrast.
TEST_F(FeUpdateBTest, ContrastsDepthGainIsTheContrastGain) {
  Select(5);
  calc->UpdateBWeightSumCutNum();
  for (int32_t& level : info.DTGCLevel) level = 50;
  uint32_t* words = image.GetBlock(18).source;
  const auto b = [&] { return words[100] & 0xFFFFu; };
  calc->SetBGain(0);
  calc->SetContrastGain(53);
  EXPECT_EQ(b(), 257u) << "outside contrast B's gain holds";
  calc->SetScanMode(16);
  EXPECT_EQ(b(), 32382u) << "entering contrast takes its gain";
  calc->SetBGain(53);
  calc->SetContrastGain(0);
  EXPECT_EQ(b(), 257u) << "in contrast B's gain does not move the curve";
  calc->SetScanMode(0);
  EXPECT_EQ(b(), 32382u) << "leaving contrast brings B's back";
}

TEST_F(FeUpdateBTest, ReceiveWeightsSpanTheDepthInPairsOfBothTables) {
  Select(5);
  info.DisplayH_Level = 5;  // 35 mm: more than 256 pairs' worth of samples
  info.SysDepth_Level = 2;
  uint32_t* first = image.GetBlock(17).source;
  uint32_t* second = image.GetBlock(27).source;
  for (int32_t i = 0; i < 256; ++i) first[i] = second[i] = 0x5A5A0000u;
  calc->UpdateBDspWeightSumCoef();
  // Generated weights: A from 0.25 (near) up to 1, B from 1 down to 0.5; the
  // table's 128 entries span 128 mm, so 35 mm take entries 0..34. The first
  // table is five bits a weight, the second eight.
  EXPECT_EQ(first[0], 0x5A5A0000u | 31u << 8 | 7u);
  EXPECT_EQ(second[0], 0x5A5A0000u | 255u << 8 | 63u);
  const auto a = [](uint32_t w) { return w & 0xFF; };
  EXPECT_EQ(a(second[255]), static_cast<uint32_t>(std::floor((0.25 + 0.75 * 33.87 / 127) * 255)));
  for (int32_t i = 1; i < 256; ++i) EXPECT_GE(a(second[i]), a(second[i - 1])) << i;
  // Without a sound speed nothing is computed and the tables stay.
  for (int32_t i = 0; i < 256; ++i) first[i] = 0x5A5A0000u;
  info.TSI_Level = 9;
  calc->UpdateBDspWeightSumCoef();
  EXPECT_EQ(first[0], 0x5A5A0000u);
}

TEST_F(FeUpdateBTest, ColourPriorityBitsArePackedOnceThirtyTwoToAWord) {
  std::vector<uint8_t> bytes(32768, 0);
  bytes[0] = bytes[33] = bytes[32767] = 1;
  std::vector<uint32_t> words(1024, 0xFFFFFFFFu);
  HFeParamCalc::PackColourPriorityBits(bytes.data(), words.data());
  EXPECT_EQ(words[0], 1u);
  EXPECT_EQ(words[1], 2u);
  EXPECT_EQ(words[1023], 0x80000000u);
  EXPECT_EQ(std::count(words.begin(), words.end(), 0u), 1021);
  // From the probe's data, with the thresholds, and only the first time.
  Select(5);
  info.CurScanMode = 8;
  calc->UpdateCSSR();
  uint32_t* table = image.GetBlock(23).source;
  std::fill(table, table + 1024, 0x5A5A5A5Au);
  calc->UpdateCModuleThreInitTable();
  std::vector<uint32_t> expect(1024);
  HFeParamCalc::PackColourPriorityBits(PodGetPriorityLut(PodGetPriorSmthLut()), expect.data());
  EXPECT_TRUE(std::equal(expect.begin(), expect.end(), table));
  table[5] = 0x5A5A5A5Au;
  calc->UpdateCModuleThreInitTable();
  EXPECT_EQ(table[5], 0x5A5A5A5Au);
}

TEST_F(FeUpdateBTest, ColourLinesArePackedAsTheScaleAndTheLineRateAllowAndGrouped) {
  ASSERT_NO_FATAL_FAILURE(SelectColourAt35Mm());
  info.C_RecvLineStart = info.C_DispLineStart = -32;
  info.C_RecvLineEnd = info.C_DispLineEnd = 31;
  // 35 mm at 1.54 mm/us and 58.1 us of overhead: 9.657 kHz lines; the 6 MHz
  // colour scale reaches up to level 24 below that.
  struct Case {
    int32_t level;
    int32_t packet, rate, groups;  // lines a packet, packet lines per ms, groups of 8
  };
  const Case cases[] = {
      {0, 12, 9, 1},   // 0.78 kHz: 16 lines would outrun the line rate
      {10, 4, 8, 2},   // 2.19 kHz: 2.2 groups of four, the rest under a quarter
      {29, 1, 9, 9},   // 15.6 kHz: beyond the line rate, one line a packet
  };
  for (const Case& c : cases) {
    info.C_Scale_Level = c.level;
    calc->UpdateCPrf();
    EXPECT_NEAR(info.C_LineRateLimit, 9.657f, 0.001f);
    EXPECT_EQ(info.C_ScaleTop, 24);
    EXPECT_EQ(info.C_LinesPerPacket, c.packet) << c.level;
    EXPECT_EQ(image.Setup().cLineRate, c.rate) << c.level;
    EXPECT_EQ(info.C_LineGroups, c.groups) << c.level;
    EXPECT_FLOAT_EQ(GetScanTimingState().cPrfHz, info.C_Prf * 1000.0f);
  }
  // Transmit lines reach half a group beyond the receive lines.
  EXPECT_EQ(info.C_TxLineStart, -28);
  EXPECT_EQ(info.C_TxLineEnd, 28);
  EXPECT_EQ(image.Setup().cTxFirst, -32);
  EXPECT_EQ(image.Setup().cTxLast, 31);
  EXPECT_EQ(image.Setup().cTxSpan, 9 * 1 * 8);
  // Ensemble steps of half the step count up to the first display group;
  // a step of 0 counts none.
  for (const auto& [base, step, steps] : {std::tuple{-40, 8, 2}, std::tuple{-40, 0, 0}, std::tuple{0, 8, 0}}) {
    image.Setup().cEnsembleBase = base;
    image.Setup().cEnsembleStep = step;
    calc->UpdateCTxLineNum();
    EXPECT_EQ(image.Setup().cEnsembleSteps, steps) << base << " " << step;
  }
  // Without a sound speed the lines keep their numbering.
  info.TSI_Level = 9;
  info.C_Scale_Level = 10;
  calc->UpdateCPrf();
  EXPECT_EQ(info.C_LinesPerPacket, 1);
  EXPECT_EQ(info.C_LineGroups, 9);
}

TEST_F(FeUpdateBTest, FocalZonesGiveFocusTimesAperturesAndTheLinesFocusOffsets) {
  Select(5);
  // Generated focus n, zone k: (10 + 5n + 15k) mm deep, 32 + 2n + 8k
  // elements wide; the B focus offset value 20 + 2n, the colour one 30.
  struct Case {
    int32_t focus;
    int32_t times[4];
    int32_t apertures[4];
    uint32_t offsets;  // colour offset in the high half, B in the low
  };
  const Case cases[] = {
      {0, {1039, 2597, 4156, 5714}, {32, 40, 48, 56}, 98u << 16 | 108u},
      {3, {2597, 4156, 5714, 7273}, {38, 46, 54, 62}, 98u << 16 | 102u},
  };
  uint32_t* words = image.GetBlock(5).source;
  for (const Case& c : cases) {
    std::fill(words, words + 128, 0x5A5A5A5Au);
    info.B_FocusIndex = c.focus;
    calc->UpdateBEmitFocusDepth();
    calc->UpdateBEmitAper();
    calc->UpdateBEmitDeltaFocus();
    for (int32_t k = 0; k < 4; ++k) {
      EXPECT_EQ(image.Setup().bFocusTimes[k], c.times[k]) << c.focus << " zone " << k;
      EXPECT_EQ(image.Setup().bApertures[k], c.apertures[k]) << c.focus << " zone " << k;
    }
    EXPECT_EQ(image.Ctrl(19) & 0xFFFFu, static_cast<uint32_t>(c.apertures[1] << 8 | c.apertures[0]));
    EXPECT_EQ(words[0], c.offsets) << c.focus;
    EXPECT_EQ(image.Ctrl(10), c.offsets) << "the pair also goes to the control block";
    EXPECT_EQ(std::count(words + 1, words + 64, 0u), 63);
    EXPECT_EQ(words[64], 0x5A5A5A5Au) << "the colour lines' offsets are not the B part's";
  }
  // PW alone has no B lines: their offsets stay; the Zivudid words are
  // always zero.
  info.CurScanMode = 5;
  std::fill(words, words + 128, 0x5A5A5A5Au);
  image.GetBlock(5).dirty = 0;
  calc->UpdateBEmitDeltaFocus();
  EXPECT_EQ(words[0], 0x5A5A5A5Au);
  EXPECT_EQ(std::count(words + 96, words + 128, 0u), 32);
  EXPECT_TRUE(image.GetBlock(5).dirty);
}

TEST_F(FeUpdateBTest, BDownSampleTapsGoTwoToAWordFourWordsAZone) {
  Select(5);
  info.DisplayH_Level = 5;
  info.B_Freq = 1;
  uint16_t taps[256 * 8];
  std::memcpy(taps, PodGetBDSFilter(5, 1), sizeof taps);
  ASSERT_NE(taps[3], 0) << "the generated filters are not empty";
  image.GetBlock(12).dirty = 0;
  calc->UpdateBDownSampleCoef();
  const uint32_t* words = image.GetBlock(12).source;
  for (int32_t n : {0, 100, 255}) {
    const uint16_t* v = taps + 8 * n;
    EXPECT_EQ(words[4 * n], static_cast<uint32_t>(v[1]) << 16 | v[0]) << n;
    EXPECT_EQ(words[4 * n + 1], static_cast<uint32_t>(v[3]) << 16 | v[2]) << n;
    EXPECT_EQ(words[4 * n + 3], static_cast<uint32_t>(v[7]) << 16 | v[6]) << n;
    // Each zone's low-pass passes DC at about unity (Q14).
    int32_t sum = 0;
    for (int32_t k = 0; k < 8; ++k) sum += static_cast<int16_t>(v[k]);
    EXPECT_NEAR(sum, 16384, 3000) << n;
  }
  EXPECT_TRUE(image.GetBlock(12).dirty);
}

TEST_F(FeUpdateBTest, LinearLinesAreSpacedByTheirElementsAndTheApexFollowsTheSteeringTable) {
  // 128 lines over 128 elements of 0.3 mm at 35 mm / 480 points: 4.18
  // points between lines, 1.016 elements (code 1040). The convex probe keeps
  // the converter's spacing.
  for (const auto& [id, spacing, code] : {std::tuple{5, 4.1796f, 1040}, std::tuple{33, 2.5f, 1040}}) {
    Select(id);
    info.DisplayScale = 35.0f / 480.0f;
    image.Setup().bLineSpacing = 2.5f;
    calc->UpdateBLineSpacing();
    EXPECT_NEAR(image.Setup().bLineSpacing, spacing, 1e-3f) << id;
    EXPECT_EQ(info.B_LineDistanceCode, code) << id;
  }
  Select(5);
  info.DisplayScale = 0.1f;
  info.VirtualApexBase = 3.0f;
  HFeRegImage::ScanSetup& s = image.Setup();
  s.steerTableApex = 7.0f;
  s.storedApex = 11.0f;
  struct Case {
    int32_t type, expand;
    float offset;  // mm
  };
  // Expanded, the apex lies where the probe's span meets behind the array.
  for (const Case& c : {Case{1, 0, 7.0f}, Case{2, 1, 11.0f}, Case{0, 0, 0.0f}, Case{0, 1, 3.0f + 52.5262f},
                        Case{3, 1, 0.0f}}) {
    s.steerTableType = c.type;
    calc->SetExpandMode(c.expand);
    EXPECT_NEAR(s.apexOffset, c.offset, 1e-3f) << c.type << " " << c.expand;
    EXPECT_NEAR(info.VirtualApexPoints, c.offset / 0.1f, 1e-2f) << c.type << " " << c.expand;
  }
}

TEST_F(FeUpdateBTest, ColourLinesStandAsTheProbesGeometryAndTheViewSpaceThem) {
  WriteProbe("PV-115", ShippedProbes()[2], true);
  // LV-5's colour lines are its B lines: 1.016 elements of 0.3 mm at 35 mm
  // over 480 points. Convex lines keep the converter's B spacing until the
  // view is expanded over the probe's span; a phased array's always share
  // its span.
  struct Case {
    int32_t probe, expand;
    bool overSpan;
    float distance;
  };
  for (const Case& c : {Case{5, 0, false, 4.1796f}, Case{5, 1, false, 4.1796f}, Case{33, 0, false, 2.5f},
                        Case{33, 1, true, 0}, Case{115, 0, true, 0}}) {
    Select(c.probe);
    info.DisplayScale = 35.0f / 480.0f;
    image.Setup().bLineSpacing = 2.5f;
    const float expected = c.overSpan ? PodGetSpan() / (PodGetLineDensity() - 2.0f) : c.distance;
    if (c.overSpan) {
      ASSERT_GT(std::fabs(expected - 2.5f), 1e-3f) << "the span gives a distance of its own";
    }
    // Inside a batch the record changes at once.
    calc->BeginDeferredUpdates();
    calc->SetExpandMode(c.expand);
    EXPECT_NEAR(HFeParamFacade::GetCLineDistance(), expected, 1e-3f) << c.probe << " " << c.expand;
    calc->RunDeferredUpdates();
    info.C_LineDistance = 0;
    calc->SetCDensity(2);
    EXPECT_NEAR(info.C_LineDistance, expected, 1e-3f) << c.probe << " " << c.expand;
  }
  // On the linear probe a new depth rescales the screen and the distance.
  Select(5);
  calc->SetDepth(9);
  ASSERT_GT(info.DisplayScale, 0.0f);
  ASSERT_GT(std::fabs(info.DisplayScale - 35.0f / 480.0f), 1e-4f);
  EXPECT_NEAR(info.C_LineDistance, 128.0f / 126.0f * 0.3f / info.DisplayScale, 1e-3f);
}

TEST_F(FeUpdateBTest, ColourEnhancementIsTheProbesRecordOfTypeFrequencySteeringAndSmoothing) {
  Select(5);
  const HPod& block = GetCurProbePodSet()->m_CEnhance;
  ASSERT_EQ(block.GetSize(), 40u * 56u);
  // The record image processing holds, packed from the probe's record n.
  auto sent = [&](int32_t n) {
    uint8_t out[52];
    const uint8_t* r = block.Data() + 56 * n;
    HFeImgFacade::PackCImgEnhance(static_cast<int32_t>(GetLE32(r)), r, out);
    return std::vector<uint8_t>(out, out + 52);
  };
  auto held = [] {
    const uint8_t* c = HFeImgParam::GetInstance().m_Fe.cEnhance;
    return std::vector<uint8_t>(c, c + 52);
  };
  ASSERT_NE(sent(0), sent(37)) << "records that tell the keys apart";
  info.CurScanMode = 2;
  info.C_Freq = 1;
  calc->SetCPowerMode(2);  // power
  calc->SetCSteer(2);      // level 2: steered
  calc->SetCSmoothLevel(2);
  // Set: smoothing + 20 x type + 10 x frequency + 5 when steered.
  EXPECT_EQ(held(), sent(2 + 20 + 10 + 5));
  calc->SetCSteer(0);  // level 1: straight ahead
  EXPECT_EQ(held(), sent(2 + 20 + 10));
  calc->SetCFreq(0);
  EXPECT_EQ(held(), sent(2 + 20));
  calc->SetCPowerMode(1);  // velocity
  EXPECT_EQ(held(), sent(2));
  // Without colour imaging or with tissue Doppler nothing is sent.
  calc->SetCPowerMode(0);
  calc->SetCSmoothLevel(4);
  EXPECT_EQ(held(), sent(2));
  info.C_PowerMode = 0;
  info.TDI_Mode = 1;
  calc->SetCSmoothLevel(4);
  EXPECT_EQ(held(), sent(2));
  info.TDI_Mode = 0;
  // A batch sends it once, at its end.
  calc->BeginDeferredUpdates();
  calc->SetCSmoothLevel(4);
  EXPECT_EQ(held(), sent(2));
  calc->RunDeferredUpdates();
  EXPECT_EQ(held(), sent(4));
}

namespace {

TEST_F(FeUpdateBTest, ColourLinesFocusThroughTheirActiveElementsOnly) {
  WriteProbe("PV-115", ShippedProbes()[2], true);
  uint32_t* words = image.GetBlock(5).source + 64;
  struct Case {
    int32_t probe, mode;
  };
  for (const Case c : {Case{5, 8}, Case{33, 8}, Case{115, 8}, Case{5, 19}}) {
    Select(c.probe);
    info.CurScanMode = c.mode;
    info.C_Freq = 0;
    info.CFocusNo = 0;
    std::fill(words, words + 32, 0x5A5A5A5Au);
    calc->UpdateBEmitDeltaFocus();
    const int32_t active = PodGetCDEmitAper(0, 0);
    ASSERT_EQ(active, 24) << "the generated aperture of the first focus";
    // 24 elements in the middle of 32 slots: 4 empty either side.
    for (int32_t k = 0; k < 32; ++k) {
      const bool inside = k >= 4 && k < 28;
      if (inside) EXPECT_NE(words[k] & 0xFFFFu, 0u) << c.probe << " slot " << k;
      else EXPECT_EQ(words[k], 0u) << c.probe << " slot " << k;
      EXPECT_EQ(words[k], words[31 - k]) << c.probe << ": the aperture is symmetric, slot " << k;
    }
    for (int32_t k = 5; k < 16; ++k)
      EXPECT_LT(words[k] & 0xFFFFu, words[k - 1] & 0xFFFFu) << c.probe << ": lateral offsets fall toward the centre";
    if (c.probe != 33) {
      // A flat array's edge element lies half the aperture from the centre,
      // in clock lengths of the sound's path (1540 m/s, 160 MHz).
      const double edge = (active - 1) / 2.0 * PodGetPitchMm() / (1.54 * 0.00625);
      EXPECT_NEAR(words[4] & 0xFFFFu, edge, edge * 0.02) << c.probe;
    }
  }
  // Outside colour the colour lines' offsets are left as they were.
  info.CurScanMode = 0;
  std::fill(words, words + 32, 0x5A5A5A5Au);
  calc->UpdateBEmitDeltaFocus();
  EXPECT_EQ(std::count(words, words + 32, 0x5A5A5A5Au), 32);
}

TEST_F(FeUpdateBTest, WithTissueEqualisationUnmovedSlidersStandAtTheMiddle) {
  Select(5);
  info.SysDepth_Level = 2;
  const int32_t start[8] = {10, 20, 30, 40, 60, 70, 80, 90};
  std::copy(start, start + 8, info.DTGCLevel);
  std::copy(start, start + 8, info.DTGCBackup);
  info.DTGCLevel[2] = 35;  // moved since equalisation began
  calc->UpdateBDspWeightSumCoef();
  EXPECT_EQ(info.DTGCLevel[0], 10) << "without equalisation nothing changes";
  info.TEQ_On = 1;
  calc->UpdateBDspWeightSumCoef();
  const int32_t levels[8] = {50, 50, 35, 50, 50, 50, 50, 50};
  const int32_t backup[8] = {10, 20, 0xFFFF, 40, 60, 70, 80, 90};
  EXPECT_TRUE(std::equal(levels, levels + 8, info.DTGCLevel));
  EXPECT_TRUE(std::equal(backup, backup + 8, info.DTGCBackup));
}

TEST_F(FeUpdateBTest, CompoundingSendsTheThreeSteeringAnglesAndSetsTheModeBit) {
  Select(5);
  PostParaTap tap;
  for (int32_t on : {1, 0}) {
    info.Strovi_On = on;
    tap.records.clear();
    calc->UpdateBSpaceComp();
    ASSERT_EQ(tap.records.size(), 1u);
    const std::vector<uint8_t>& r = tap.records[0];
    ASSERT_EQ(r.size(), static_cast<size_t>(HFeImgFacade::kSpaceCompOut));
    EXPECT_EQ(r[8], on ? 4 : 0) << "three frames when on";
    for (int32_t j = 0; j < 3; ++j) {
      float angle = 0;
      std::memcpy(&angle, r.data() + 12 + 4 * j, sizeof angle);
      EXPECT_EQ(angle, PodGetDeflectAngle(0, j));
    }
    EXPECT_EQ(image.Ctrl(18) >> 5 & 1u, static_cast<uint32_t>(on));
  }
}

TEST_F(FeUpdateBTest, CompoundingSwitchReachesTheModeBitButNeverInBWithColour) {
  Select(5);
  struct Case {
    int32_t mode, on, expected;
  };
  for (const Case& c : {Case{0, 1, 1}, Case{0, 0, 0}, Case{8, 1, 0}, Case{9, 1, 1}}) {
    info.CurScanMode = c.mode;
    calc->SetStroviOn(c.on);
    EXPECT_EQ(info.Strovi_On, c.expected) << c.mode << " " << c.on;
    EXPECT_EQ(image.Ctrl(18) >> 5 & 1u, static_cast<uint32_t>(c.expected)) << c.mode << " " << c.on;
  }
}

TEST_F(FeUpdateBTest, SoundSpeedLevelTakesTheProbesSpeedAndRefusesWhatGivesNoLevel) {
  Select(5);
  PostParaTap tap;
  // The remainder keeps the dividend's sign: -3 would be level -1.
  for (auto [value, level] : {std::pair{0, 2}, std::pair{1, 3}, std::pair{2, 0}, std::pair{5, 3}, std::pair{-1, 1},
                              std::pair{-3, 1}}) {
    tap.records.clear();
    calc->SetSoundSpeedLevel(value);
    EXPECT_EQ(info.TSI_Level, level) << value;
    EXPECT_EQ(image.GetSoundSpeed(), static_cast<int16_t>(PodGetTsi(level))) << value;
    const auto compounding = std::count_if(tap.records.begin(), tap.records.end(), [](const std::vector<uint8_t>& r) {
      return r.size() == static_cast<size_t>(HFeImgFacade::kSpaceCompOut);
    });
    EXPECT_EQ(compounding, value == -3 ? 0 : 1) << "the compounding set-up follows; " << value;
  }
  // A level the probe gives no speed for keeps the image's speed, which
  // every gate and focus time divides by.
  GetCurProbePodSet()->m_basic.m_Tsi.Data()[6] = GetCurProbePodSet()->m_basic.m_Tsi.Data()[7] = 0;
  calc->SetSoundSpeedLevel(1);
  EXPECT_EQ(info.TSI_Level, 3);
  EXPECT_EQ(image.GetSoundSpeed(), static_cast<int16_t>(PodGetTsi(1)));
}

TEST_F(FeUpdateBTest, BWithColourSetsAHarmonicBFrequencyAsideUntilAnotherModeSetsALevel) {
  Select(5);
  float values[4] = {};
  bool harmonic[4] = {};
  PodGetFreqPairC(values, harmonic);
  ASSERT_FALSE(harmonic[0] || harmonic[1]) << "the linear probe has no harmonic colour";
  struct Case {
    int32_t mode, level, used;
  };
  // In sequence: the harmonic level asked for in colour comes back on the
  // next level set outside it, once.
  for (const Case& c : {Case{8, 4, 2}, Case{8, 1, 1}, Case{0, 1, 4}, Case{0, 1, 1}, Case{8, 2, 2}, Case{0, 5, 5}}) {
    info.CurScanMode = c.mode;
    info.B_Changed = 0;
    calc->SetBFreq(c.level);
    EXPECT_EQ(info.B_Freq, c.used) << c.mode << " " << c.level;
    EXPECT_EQ(info.B_Changed, 1) << c.mode << " " << c.level;
    EXPECT_EQ(image.Ctrl(12) >> 8 & 1u, c.used >= 3 ? 1u : 0u) << c.mode << " " << c.level;
  }
}

TEST_F(FeUpdateBTest, OneBeamATransmitAndTheImageIsToldTheBeamIndex) {
  Select(5);
  info.B_BeamNum = 4;
  image.Setup().bBeamIndex = 7;
  calc->BeginDeferredUpdates();
  calc->UpdateBeamIdx();
  EXPECT_EQ(info.B_BeamNum, 1) << "the count changes at once";
  EXPECT_EQ(image.Setup().bBeamIndex, 7) << "the register image at the batch's end";
  calc->RunDeferredUpdates();
  EXPECT_EQ(image.Setup().bBeamIndex, 0);
}

}  // namespace

namespace {

TEST_F(FeUpdateBTest, ThePwFrequencyTableIsTheProbesTwoAndItsEntryTimesThePwLines) {
  Select(5);
  float mhz[4];
  uint8_t valid[4];
  HFeParamFacade::GetPwFrequencyTable(mhz, valid);
  EXPECT_EQ(std::vector<float>(mhz, mhz + 4), (std::vector<float>{5.0f, 6.0f, 0.0f, 0.0f}));
  EXPECT_EQ(std::vector<uint8_t>(valid, valid + 4), (std::vector<uint8_t>{1, 1, 0, 0}));
  info.CurScanMode = 5;
  for (int32_t entry : {1, 0}) {
    HFeParamFacade::SetPwFrequency(entry);
    EXPECT_EQ(info.PW_Freq, entry);
    EXPECT_EQ(image.Setup().pwTxFreqHz, mhz[entry] * 1e6f) << "what the PW lines transmit";
  }
}

TEST_F(FeUpdateBTest, TheMSweepSpeedSetsTheMLinesSentTogetherAndTheMTimingFollows) {
  struct Case {
    int32_t mode, factor;
    int32_t gap, between;
  };
  // At 8000 lines a second: four M lines leave 0.625 ms of the first
  // millisecond; sixteen need the second one too. No factor recomputes
  // nothing.
  const Case cases[] = {{1, 4, 25000, 0}, {1, 16, 5000, 0}, {1, 0, 0, 0}, {9, 4, 0, 4}, {9, 16, 0, 16}};
  for (const Case& c : cases) {
    image.Setup() = HFeRegImage::ScanSetup{};
    info.CurScanMode = c.mode;
    info.LineRate = 8000;
    HFeParamFacade::SetMSpeed(c.factor);
    EXPECT_EQ(image.Setup().mFrameGap, c.gap) << c.mode << " speed " << c.factor;
    EXPECT_EQ(image.Setup().bmBLines, c.between) << c.mode << " speed " << c.factor;
  }
  EXPECT_EQ(info.M_LineCount, 16) << "no factor keeps the count";
}

}  // namespace

namespace {

TEST_F(FeUpdateBTest, ColourDataIsConvertedByThePointModeAndTheColourType) {
  struct Case {
    uint8_t point512;
    int32_t menuMode, type;
    uint32_t bits;
  };
  constexpr uint32_t kOne = HFeRegImage::kColourOneByte, kHalf = HFeRegImage::kColourHalved;
  const Case cases[] = {
      {0, 1, 0, 0},             // velocity and power interleaved
      {1, 3, 0, kOne},          // 512 velocity bytes
      {1, 2, 1, kOne | kHalf},  // 512 power bytes
      {0, 4, 1, kHalf},
      {1, 0, 2, kOne | kHalf},  // no colour imaging: the type bit is left
  };
  SelectColourAt35Mm();
  for (const Case& c : cases) {
    image.Setup().cPoint512Mode = c.point512;
    calc->SetCPowerMode(c.menuMode);
    calc->SetCDispPointRange(0, 100);
    EXPECT_EQ(info.C_PowerMode, c.type) << c.menuMode;
    EXPECT_EQ(image.ColourConversion(), c.bits) << c.menuMode << " with 512 points " << int{c.point512};
  }
}

TEST_F(FeUpdateBTest, AProbeWithOnePointPerRowIsSampledByRow) {
  HProbeModel rows = Linear();
  rows.rowPoints = 1;
  WriteProbe("LR-7", rows, true, 7, "LR-7");
  for (const auto& [probe, points, sampled] : {std::tuple{7, 480, true}, std::tuple{5, 248, false}}) {
    Select(probe);
    info.DisplayH_Level = 5;
    calc->UpdateBLinePoints();
    EXPECT_EQ(info.BUploadPointNum, points) << probe;
    EXPECT_EQ(image.DscRowSampled(), sampled) << probe;
  }
}

}  // namespace

namespace {

// The data of one mail an object receives: the colour scale's new range
// (3625, 24465) and the level the colour-M scale is told (3712, 24489).
class MailDataTap : public HObject {
 public:
  MailDataTap(int32_t id, int32_t mail) : HObject(nullptr, id), m_mail(mail) {}
  void OnMail(HMessage& m) override {
    if (m.mailId == m_mail) data.push_back(m.data);
  }
  std::vector<intptr_t> data;

 private:
  int32_t m_mail;
};

TEST_F(FeUpdateBTest, WithColourTheScaleLearnsTheTopLevelTheLinesReach) {
  SelectColourAt35Mm();
  MailDataTap scale(3625, 24465), mScale(3712, 24489);
  const double freq = PodGetFreqCode(info.C_Freq + 6) / 10.0, c = PodGetTsi(info.TSI_Level);
  info.C_Scale_Level = 3;
  info.CM_Scale_Level = 3;
  calc->UpdateCPrf();
  EXPECT_TRUE(mScale.data.empty()) << "the colour-M scale holds the level already";
  info.CM_Scale_Level = 0;
  calc->UpdateCPrf();
  EXPECT_EQ(mScale.data, std::vector<intptr_t>{3});
  scale.data.clear();
  calc->UpdateCPrf();
  const int32_t top = HFeImgFacade::FindScaleLevelDown(info.C_LineRateLimit, freq, c);
  ASSERT_GT(top, 3);
  EXPECT_EQ(info.C_ScaleTop, top);
  EXPECT_EQ(scale.data, std::vector<intptr_t>{top << 16}) << "top high, lowest 0 low";
  EXPECT_EQ(info.C_Scale_Level, 3) << "the level stays; the scale clamps it to its range";
  info.CurScanMode = 2;
  scale.data.clear();
  calc->UpdateCPrf();
  EXPECT_TRUE(scale.data.empty()) << "colour alone has no B lines to share";
}

TEST_F(FeUpdateBTest, AtShallowDepthTheProbesColourPrfLimitCapsTheScaleTop) {
  SelectColourAt35Mm();
  const double freq = PodGetFreqCode(info.C_Freq + 6) / 10.0, c = PodGetTsi(info.TSI_Level);
  info.DisplayH_Level = 0;
  info.C_Scale_Level = 3;
  calc->UpdateCPrf();
  ASSERT_GT(info.C_LineRateLimit, PodGetCPrfLimit()) << "the lines alone would go faster";
  EXPECT_EQ(info.C_ScaleTop, HFeImgFacade::FindScaleLevelDown(PodGetCPrfLimit(), freq, c));
  EXPECT_LT(info.C_ScaleTop, HFeImgFacade::FindScaleLevelDown(info.C_LineRateLimit, freq, c));
}

TEST_F(FeUpdateBTest, WithPwBesideColourAndNoBLinesToSpareTheScaleLearnsItsLowestLevel) {
  SelectColourAt35Mm();
  MailDataTap scale(3625, 24465);
  const double freq = PodGetFreqCode(info.C_Freq + 6) / 10.0, c = PodGetTsi(info.TSI_Level);
  // Lowest level up: a level's own PRF finds it, a hair more the next.
  const double prf7 = HFeImgFacade::ScaleLevelToPrf(7, freq, c);
  for (auto [prf, level] : {std::pair{prf7, 7}, std::pair{prf7 * 1.0001, 8}, std::pair{0.0, 0}, std::pair{1e9, 29}})
    EXPECT_EQ(HFeImgFacade::FindScaleLevelUp(prf, freq, c), level) << prf;
  // A colour PRF above 4 kHz beside a Zivudid period of 1/8000 s leaves no
  // B line to spare. The linear probe fires each line its packet and 2
  // more; its 64 colour lines go 8 at a time.
  info.CurScanMode = 10;
  info.D_PrfLimit = 8000.0f;
  info.LineRate = 8000.0f;
  calc->UpdateCScanCtrl();
  ASSERT_GE(info.C_PacketSize, 1);
  // Above its lowest level the range is reported; a scale whose lowest
  // level lies above its top is not.
  int32_t reported = 0, withheld = 0;
  for (int32_t level = 14; level <= 24; ++level) {
    info.C_Scale_Level = level;
    scale.data.clear();
    calc->UpdateCPrf();
    if (!(info.C_Prf > 4.0f)) continue;
    const double frame = info.C_Prf * (info.C_PacketSize + 2) / 8.0;
    const int32_t lowest = HFeImgFacade::FindScaleLevelUp(frame, freq, c);
    if (info.C_ScaleTop >= lowest) {
      ++reported;
      ASSERT_FALSE(scale.data.empty()) << level;
      EXPECT_EQ(scale.data.back(), static_cast<intptr_t>(info.C_ScaleTop) << 16 | lowest) << level;
    } else {
      ++withheld;
      EXPECT_TRUE(scale.data.empty()) << level;
    }
  }
  EXPECT_GT(reported, 0);
  EXPECT_GT(withheld, 0);
}

TEST_F(FeUpdateBTest, WithPwBesideColourAStepDownWaitsOneMoreZivudidPeriodALine) {
  SelectColourAt35Mm();
  MailDataTap scale(3625, 24465);
  const double freq = PodGetFreqCode(info.C_Freq + 6) / 10.0, c = PodGetTsi(info.TSI_Level);
  // A Zivudid period of 1/8000 s beside B lines at 8000 a second: any
  // colour PRF below 4 kHz leaves B lines to spare.
  info.CurScanMode = 10;
  info.D_PrfLimit = 8000.0f;
  info.LineRate = 8000.0f;
  info.C_Scale_Level = 10;
  calc->SetCScale(10);
  ASSERT_LT(info.C_Prf, 4.0f);
  // Level 10 takes as many line periods as its PRF fits in the line rate;
  // a step down waits one more and takes the fastest level that allows.
  const double rate = info.C_LineRateLimit;
  const int32_t periods = std::max(1, static_cast<int32_t>(rate / HFeImgFacade::ScaleLevelToPrf(10, freq, c) + 0.5));
  calc->SetCScale(5);
  const int32_t stepped = HFeImgFacade::FindScaleLevelDown(rate / (periods + 1), freq, c);
  ASSERT_NE(stepped, 5);
  EXPECT_EQ(info.C_Scale_Level, stepped);
  EXPECT_FALSE(scale.data.empty());
}

TEST_F(FeUpdateBTest, TheColourScaleClimbsUntilAFrameOfColourLinesFitsItsPrf) {
  SelectColourAt35Mm();
  const double freq = PodGetFreqCode(info.C_Freq + 6) / 10.0;
  // The linear probe fires each colour line its packet and 2 more; its 64
  // colour lines go 8 at a time, so a frame fits while a line fires fewer
  // than 8 times. The PRF is the level's at 1540 m/s whatever the speed.
  struct Case {
    int32_t packet, level, fitted;
  };
  for (const Case& k : {Case{2, 10, 10}, Case{5, 0, 0}, Case{6, 10, 29}, Case{12, 29, 29}, Case{2, 31, 31}}) {
    info.C_PacketSize = k.packet;
    info.C_Scale_Level = k.level;
    info.C_Prf = 1.0f;
    const float prf = calc->FindCScaleForFrameRate();
    EXPECT_EQ(info.C_Scale_Level, k.fitted) << k.packet << " " << k.level;
    const float expected = k.level > 29 ? 1.0f : static_cast<float>(HFeImgFacade::ScaleLevelToPrf(k.fitted, freq, 1540.0));
    EXPECT_FLOAT_EQ(prf, expected) << k.packet << " " << k.level;
    EXPECT_FLOAT_EQ(info.C_Prf, prf);
  }
}

TEST_F(FeUpdateBTest, BSettersReReadTheProbesLineInterval) {
  Select(5);
  info.ProbeCode = 5;
  const int32_t interval = PodGetBScanCtrlB6Bits14();
  ASSERT_GT(interval, 0) << "the generated probe interleaves its lines";
  const std::pair<const char*, void (*)(HFeParamCalc&)> setters[] = {
      {"probe", [](HFeParamCalc& c) { c.RunProbeComputations(); }},
      {"depth", [](HFeParamCalc& c) { c.SetDepth(3); }},
      {"frequency", [](HFeParamCalc& c) { c.SetBFreq(1); }},
      {"compounding", [](HFeParamCalc& c) { c.SetStroviOn(1); }},
      {"probe selection", [](HFeParamCalc& c) { c.SelectProbe(0); }},
  };
  for (const auto& [name, set] : setters) {
    image.Setup().bLineInterval = 0;
    set(*calc);
    EXPECT_EQ(image.Setup().bLineInterval, interval) << name;
  }
}

TEST_F(FeUpdateBTest, InterpolationCoefficientsFollowBFrequencyAndDepthInTheirGroups) {
  Select(5);
  info.C_Freq = 1;
  info.CFocusNo = 5;
  info.PW_Freq = 0;
  info.PW_FocusNo = 7;
  // Each group holds the probe's 256 words of its row, 24 bits of each.
  auto expectGroup = [&](int32_t group, const uint8_t* row, const char* what) {
    const uint32_t* words = image.GetBlock(6).source + 256 * group;
    int32_t nonZero = 0;
    for (int32_t i = 0; i < 256; ++i) {
      uint32_t v = 0;
      std::memcpy(&v, row + 4 * i, sizeof v);
      ASSERT_EQ(words[i], v & 0xFFFFFFu) << what << " word " << i;
      nonZero += v != 0;
    }
    EXPECT_GT(nonZero, 0) << what << ": the probe's row holds coefficients";
  };
  struct Case {
    int32_t bFreq, depthLevel;
  };
  for (const Case& c : {Case{0, 3}, Case{2, 3}, Case{2, 7}}) {
    calc->SetBFreq(c.bFreq);
    calc->SetDepth(c.depthLevel);
    const int32_t depth = info.SysDepth_Level;
    SCOPED_TRACE(testing::Message() << c.bFreq << " " << depth);
    expectGroup(0, PodGetBInterpCoef(c.bFreq, depth, 0), "B first");
    expectGroup(1, PodGetBInterpCoef(c.bFreq, depth, 1), "B second");
    expectGroup(2, PodGetCDInterpCoef(1, 2), "colour");
    expectGroup(3, PodGetCDInterpCoef(2, 3), "PW");
  }
}

TEST_F(FeUpdateBTest, BeamConfigTakesTheProbesParallelReceiveIntoTheModeWord) {
  // B scan bytes 5 and 6: the 4-fold count in byte 6's low five bits, the
  // receive flags in byte 5 bit 5 and byte 6 bits 5 and 6.
  struct Case {
    uint8_t byte5, byte6;
    int32_t fold2, fold4, bMultiple, cMultiple;
    uint32_t modeBits;  // bits 1, 7, 8, 10, 11, 14 of 0x8048
  };
  const Case cases[] = {
      {0x00, 16, 1, 1, 16, 8, 1u << 1 | 1u << 7},
      {0x00, 8, 1, 0, 8, 8, 1u << 1},
      {0x00, 4, 0, 0, 4, 8, 0},
      {0x20, 0x20 | 16, 1, 1, 32, 16, 1u << 1 | 1u << 7 | 1u << 8 | 1u << 10},
      {0x80, 0x40, 0, 0, 4, 16, 1u << 11 | 1u << 14},
  };
  constexpr uint32_t kBits = 1u << 1 | 1u << 7 | 1u << 8 | 1u << 10 | 1u << 11 | 1u << 14;
  for (const Case& c : cases) {
    image.SetCtrl(18, ~kBits);
    image.SetBeamConfig(2, c.byte5, c.byte6);
    const HFeRegImage::ScanSetup& s = image.Setup();
    EXPECT_EQ(s.bBeamIndex, 2);
    EXPECT_EQ(s.bFold2, c.fold2) << int{c.byte6};
    EXPECT_EQ(s.bFold4, c.fold4) << int{c.byte6};
    EXPECT_EQ(s.bRxMultiple, c.bMultiple) << int{c.byte6};
    EXPECT_EQ(s.cRxMultiple, c.cMultiple) << int{c.byte6};
    EXPECT_EQ(s.dRxMultiple, 4);
    EXPECT_EQ(image.Ctrl(18), ~kBits | c.modeBits) << "other bits kept: " << int{c.byte6};
  }
  // The depth setter takes the selected probe's bytes with one beam.
  Select(5);
  image.Setup().bRxMultiple = 0;
  calc->SetDepth(3);
  HFeRegImage expected;
  expected.SetBeamConfig(0, PodGetBScanCtrlByte(5), PodGetBScanCtrlByte(6));
  EXPECT_EQ(image.Setup().bBeamIndex, 0);
  EXPECT_EQ(image.Setup().bRxMultiple, expected.Setup().bRxMultiple);
  EXPECT_GT(image.Setup().bRxMultiple, 0);
}

TEST_F(FeUpdateBTest, TheFirstRateByteChoosesTheInterleaveAndTheLineStepFollows) {
  struct Case {
    uint8_t byte6, rateByte;
    int32_t compound;
    float probeValue;
    int32_t interleave, lineStep;
    const char* what;
  };
  const Case cases[] = {
      {4, 0x02, 0, 0.0f, 1, 2, "not asked for"},
      {4, 0x82, 0, 0.0f, 2, 2, "asked for, one receive line"},
      {4, 0x82, 1, 0.0f, 1, 2, "compounded frames"},
      {8, 0x82, 0, 0.0f, 4, 2, "2-fold receive"},
      {8, 0x82, 0, 0.5f, 2, 4, "2-fold receive, probe keeps two"},
      {16, 0x40, 0, 0.0f, 1, 8, "flag bit 6 is not the interleave"},
  };
  for (const Case& c : cases) {
    image.SetBSpaceCompound(c.compound);
    image.SetBeamConfig(0, 0, c.byte6);
    image.SetBTxLineInterleave(c.rateByte, c.probeValue);
    EXPECT_EQ(image.Setup().lineInterleave, c.interleave) << c.what;
    EXPECT_EQ(image.Setup().bLineStep, c.lineStep) << c.what;
  }
  // Compounding switched on drops the interleave the sequence fires.
  Select(5);
  calc->SetStroviOn(0);
  EXPECT_EQ(image.Setup().lineInterleave, 2);
  calc->SetStroviOn(1);
  EXPECT_EQ(image.Setup().lineInterleave, 1);
}

}  // namespace

TEST_F(FeUpdateBTest, TheElementTableHoldsEachElementsPlaceInQuarterClocks) {
  // One clock (6.25 ns) of sound at 1540 m/s; the element's lateral place
  // in the low half, its depth below the face in the high half.
  const double clockMm = 1.540 * 0.00625;
  const auto half = [](double v) { return static_cast<uint32_t>(static_cast<int32_t>(std::lround(4.0 * v))) & 0xFFFFu; };
  struct Case {
    int32_t probe;
    const HProbeModel& model;
  };
  uint32_t* words = image.GetBlock(4).source;
  for (const Case& c : {Case{5, Linear()}, Case{33, Convex()}}) {
    Select(c.probe);
    std::fill(words, words + 256, 0x5A5A5A5Au);
    image.GetBlock(4).dirty = 0;
    calc->UpdateProbeElemCorr();
    const int32_t n = c.model.elements;
    const double pitch = c.model.pitchUm / 1000.0, radius = c.model.radius100 / 100.0;
    for (int32_t i : {0, n / 2, n - 1}) {
      const double k = i - n / 2 + 0.5;
      double x = k * pitch, z = 0;
      if (c.model.type == 1) {
        x = std::sin(k * pitch / radius) * radius;
        z = (std::cos(k * pitch / radius) - 1) * radius;
      }
      EXPECT_EQ(words[i], half(z / clockMm) << 16 | half(x / clockMm)) << c.model.name << " element " << i;
    }
    EXPECT_EQ(std::count(words + n, words + 256, 0u), 256 - n) << "no word of another probe is left";
    EXPECT_TRUE(image.GetBlock(4).dirty);
  }
  // A sound-speed level the probe has no speed for places nothing.
  words[0] = 0x5A5A5A5Au;
  info.TSI_Level = 7;
  calc->UpdateProbeElemCorr();
  EXPECT_EQ(words[0], 0x5A5A5A5Au);
}

TEST_F(FeUpdateBTest, TheColourFocusIsTheProbesDepthAsATimeAtTheTissuesSpeed) {
  Select(5);
  info.C_Freq = 1;
  info.CFocusNo = 3;
  const double mm = PodGetCDEmitFocus(1, 3) / 10.0;
  ASSERT_GT(mm, 0);
  struct Case {
    int32_t menuValue;
    double speed;  // m/s of the level it gives
  };
  // The menu value is two steps round of the probe's four speeds.
  for (const Case& c : {Case{2, 1540}, Case{3, 1480}, Case{0, 1510}}) {
    calc->SetSoundSpeedLevel(c.menuValue);
    const auto clocks = static_cast<int32_t>(std::lround(mm * 160.0 / (c.speed / 1000.0)));
    EXPECT_FLOAT_EQ(image.Setup().cFocusDepth, static_cast<float>(mm));
    EXPECT_EQ(image.Setup().cFocusTime, clocks) << c.speed;
    EXPECT_EQ(image.Ctrl(11) & 0xFFFFu, static_cast<uint32_t>(clocks)) << "control word 0x802C";
  }
}

TEST_F(FeUpdateBTest, TheBGrayMapBlendsTheNearestOfFifteenCurvesOfTheCompoundingSet) {
  Select(5);
  info.B_Freq = 2;
  HFeRegImage::Block& block = image.GetBlock(19);
  struct Case {
    int32_t db;
    bool dynamicMore, compound;
    int32_t lo, hi;
    float share;  // of the higher curve
    const char* what;
  };
  const Case cases[] = {
      {30, false, false, 0, 0, 0.0f, "30 dB is the first curve"},
      {35, false, false, 0, 1, 0.7777778f, "18 steps over 14 curve gaps"},
      {120, false, false, 14, 14, 0.0f, "the top step is the last curve"},
      {120, true, false, 10, 11, 0.5f, "24 steps: 120 dB is step 18 of them"},
      {180, false, false, 14, 14, 0.0f, "a step past the top stays on the last curve"},
      {20, false, false, 0, 0, 0.0f, "a step below the first stays on it"},
      {35, false, true, 0, 1, 0.7777778f, "compounded frames take the second set"},
  };
  // The generated sets are alike: the compounded one gets curves of its own.
  uint8_t* compounded = GetCurProbePodSet()->m_DRPara.Data() + 46080 + 7680 * 2;
  for (int32_t n = 0; n < 15; ++n)
    for (int32_t j = 0; j < 256; ++j) {
      const int32_t v = 7 * j + 50 * n;
      compounded[512 * n + 2 * j] = static_cast<uint8_t>(v);
      compounded[512 * n + 2 * j + 1] = static_cast<uint8_t>(v >> 8);
    }
  const auto curve = [](int32_t set, int32_t n, int32_t j) {
    const uint8_t* c = PodGetDrCurve(set, 2, n);
    return static_cast<float>(c[2 * j] | c[2 * j + 1] << 8);
  };
  ASSERT_NE(curve(0, 1, 100), curve(1, 1, 100));
  for (const Case& c : cases) {
    for (int32_t j = 0; j < 256; ++j) block.source[j] = 0x12340000u;
    calc->SetDynamicMore(c.dynamicMore);
    info.Strovi_On = c.compound ? 1 : 0;
    calc->SetBDynamicRange(c.db);
    const int32_t set = c.compound ? 1 : 0;
    for (int32_t j : {0, 100, 255}) {
      const float v = curve(set, c.lo, j) * (1 - c.share) + curve(set, c.hi, j) * c.share;
      EXPECT_NEAR(static_cast<float>(block.source[j] & 0xFFFFu), v, 0.5f + 1e-3f) << c.what << " " << j;
      EXPECT_EQ(block.source[j] >> 16, 0x1234u) << "the high halves are the M curve's";
    }
  }
}

// Contrast scans B's lines: its dynamic range picks B's grey curve and its
// noise resistance sends the faintest echoes as none, only while the scan
// mode is contrast; B's own curve comes back outside it.
TEST_F(FeUpdateBTest, ContrastsGrayCurveIsItsDynamicRangesWithTheNoiseRejected) {
  Select(5);
  info.B_Freq = 2;
  HFeRegImage::Block& block = image.GetBlock(19);
  const auto curve = [](int32_t n, int32_t j) {
    const uint8_t* c = PodGetDrCurve(0, 2, n);
    return static_cast<uint32_t>(c[2 * j] | c[2 * j + 1] << 8);
  };
  const auto sent = [&](int32_t j) { return block.source[j] & 0xFFFFu; };
  // A whole step lands on its curve, give or take the blend's rounding.
  const auto on = [&](int32_t n, int32_t j) { return std::abs(static_cast<int32_t>(sent(j) - curve(n, j))) <= 1; };
  // The widest range (the last curve) sends even the faintest echoes.
  ASSERT_GT(curve(14, 0), 0u);
  ASSERT_GT(curve(14, 100), curve(0, 100) + 2);
  calc->SetDynamicMore(false);
  calc->SetBDynamicRange(120);
  calc->SetContrastDynamicRange(30);
  calc->SetContrastNoiseResist(2);
  EXPECT_TRUE(on(14, 10)) << "outside contrast B's curve holds, nothing rejected";
  EXPECT_TRUE(on(14, 100));
  calc->SetScanMode(16);
  EXPECT_TRUE(on(0, 100)) << "entering contrast takes its range";
  struct Case {
    int32_t db, noise;
    int32_t n;  // the curve taken
  };
  for (const Case& c : {Case{120, 2, 14}, Case{120, 3, 14}, Case{120, 0, 14}, Case{30, 0, 0}}) {
    calc->SetContrastDynamicRange(c.db);
    calc->SetContrastNoiseResist(c.noise);
    const int32_t rejected = c.noise * HFeParamCalc::kNoiseRejectLevels;
    for (int32_t j : {0, rejected - 1, rejected, 100, 255}) {
      if (j < 0) continue;
      if (j < rejected)
        EXPECT_EQ(sent(j), 0u) << c.db << " dB, noise " << c.noise << ", " << j;
      else
        EXPECT_TRUE(on(c.n, j)) << c.db << " dB, noise " << c.noise << ", " << j << ": " << sent(j);
    }
  }
  calc->SetBDynamicRange(120);
  EXPECT_TRUE(on(0, 100)) << "in contrast B's range does not move the curve";
  calc->SetContrastNoiseResist(3);
  calc->SetScanMode(0);
  EXPECT_TRUE(on(14, 10)) << "leaving contrast brings B's curve back, nothing rejected";
  EXPECT_TRUE(on(14, 100));
}

TEST_F(FeUpdateBTest, TheBFrequencyGivesTheMGainOfItsBand) {
  Select(5);
  for (int32_t level : {0, 2, 5}) {
    calc->SetBFreq(level);
    EXPECT_FLOAT_EQ(HBeImgParam::GetInstance()->GetFrontEndValues().mGain, 1.0f + 0.1f * static_cast<float>(level));
  }
}

TEST_F(FeUpdateBTest, BSteeringTakesTheProbesAngleOfItsLevel) {
  Select(5);
  for (int32_t value : {-1, 0, 1}) {
    calc->SetBSteer(value);
    EXPECT_EQ(info.B_SteerLevel, value + 1);
    EXPECT_EQ(image.Setup().bSteerLevel, value + 1);
    EXPECT_FLOAT_EQ(image.Setup().bSteerAngle, PodGetDeflectAngle(0, value + 1));
  }
  EXPECT_NE(PodGetDeflectAngle(0, 0), PodGetDeflectAngle(0, 2)) << "the levels steer differently";
  // Fired so: the linear array's B lines leave their elements at that
  // angle, every frame's while they are not compounded (a line's transmit
  // origin lies tan(angle) of its way across below the face's middle);
  // compounded, each frame takes its own level's angle.
  const auto lean = [&](int32_t frame) {
    int32_t widest = 0;
    double ratio = std::nan("");
    for (int32_t k = 0; k < 256; ++k) {
      const uint32_t origin = image.ScanRam()[0x100 * frame + k];
      const auto x = static_cast<int16_t>(origin & 0xFFFF), z = static_cast<int16_t>(origin >> 16);
      if (std::abs(x) > widest) widest = std::abs(x), ratio = static_cast<double>(z) / x;
    }
    return ratio;
  };
  for (int32_t value : {-1, 0, 1}) {
    calc->SetBSteer(value);
    calc->CalcScanSequence();
    for (int32_t frame = 0; frame < 3; ++frame)
      EXPECT_NEAR(lean(frame), std::tan(PodGetDeflectAngle(0, value + 1)), 2e-3) << value << " frame " << frame;
  }
  calc->SetStroviOn(1);
  calc->CalcScanSequence();
  for (int32_t frame = 0; frame < 3; ++frame)
    EXPECT_NEAR(lean(frame), std::tan(PodGetDeflectAngle(0, frame)), 2e-3) << "compounded, frame " << frame;
  calc->SetStroviOn(0);
}

// The convex array steers its B lines too, uncompounded every frame at the
// probe's angle of the level: a line keeps its place on the arc (its
// direction word) and is steered by its delays, its centre element moving
// off the straight line's the same way on both sides of the face's middle,
// the way of the steer; control 0x80A0 carries the angle's sine.
TEST_F(FeUpdateBTest, TheConvexArraySteersItsBLinesAtTheProbesAngleOfItsLevel) {
  Select(33);
  ASSERT_EQ(PodGetProbeType(), 1);
  ASSERT_GT(PodGetDeflectAngle(0, 2), 0.0f) << "the convex probe steers its B lines";
  const auto words = [&](uint32_t base, int32_t frame) {
    const uint32_t* ram = image.ScanRam() + base + 0x100 * frame;
    return std::vector<uint32_t>(ram, ram + 0x100);
  };
  constexpr uint32_t kCentre = 0x400, kDirection = 0x1000;
  calc->SetBSteer(0);
  calc->CalcScanSequence();
  std::vector<std::vector<uint32_t>> straightCentres, straightDirections;
  for (int32_t frame = 0; frame < 3; ++frame) {
    straightCentres.push_back(words(kCentre, frame));
    straightDirections.push_back(words(kDirection, frame));
  }
  EXPECT_EQ(image.Ctrl(40) & 0xFFFFu, 0u) << "straight: no sine";
  const auto centre = [](uint32_t word) { return static_cast<int16_t>(word & 0xFFFF) / 32.0; };
  for (int32_t value : {-1, 1}) {
    SCOPED_TRACE(value);
    calc->SetBSteer(value);
    const float angle = PodGetDeflectAngle(0, value + 1);
    EXPECT_FLOAT_EQ(image.Setup().bSteerAngle, angle);
    calc->CalcScanSequence();
    EXPECT_EQ(image.Ctrl(40) & 0xFFFFu, static_cast<uint32_t>(std::lround(std::fabs(std::sin(angle)) * 32768.0)));
    for (int32_t frame = 0; frame < 3; ++frame) {
      EXPECT_EQ(words(kDirection, frame), straightDirections[static_cast<size_t>(frame)]) << "frame " << frame;
      const std::vector<uint32_t> steered = words(kCentre, frame), directions = words(kDirection, frame);
      int32_t lines = 0;
      while (lines < 256 && directions[static_cast<size_t>(lines)] != 0) ++lines;
      ASSERT_GT(lines, 64) << "frame " << frame;
      // The lines a quarter of the face from either end.
      for (const int32_t k : {lines / 4, lines - 1 - lines / 4}) {
        const double moved = centre(steered[static_cast<size_t>(k)]) -
                             centre(straightCentres[static_cast<size_t>(frame)][static_cast<size_t>(k)]);
        EXPECT_GT(moved * value, 0.1) << "frame " << frame << ", line " << k << " moved " << moved;
      }
    }
  }
}

namespace {
// The image side's equalisation processor, as calls in order.
class TeqCalls : public HFeTeqProcessor {
 public:
  void SetEnhance(bool on) override { calls.push_back(on ? "enhance on" : "enhance off"); }
  void SetLevel1(int32_t level) override { calls.push_back("level1 " + std::to_string(level)); }
  void SetLevel2(int32_t level) override { calls.push_back("level2 " + std::to_string(level)); }
  float OverallGain() override { return 1.5f; }
  void UpdateProfile(float gain) override { calls.push_back("profile " + std::to_string(gain).substr(0, 3)); }
  void ApplyStep() override { calls.push_back("apply"); }
  std::vector<std::string> calls;
};
// Lent for one test, taken back even when it stops early.
struct Lent {
  explicit Lent(HFeTeqProcessor* p) { HFeParamCalc::SetTeqProcessor(p); }
  ~Lent() { HFeParamCalc::SetTeqProcessor(nullptr); }
};
}  // namespace

TEST_F(FeUpdateBTest, EqualisationLevelsReachTheProcessorWhichAppliesThemOnceABatch) {
  Select(5);
  TeqCalls teq;
  const Lent lent(&teq);
  // Off: level 1 is kept with level 2 for later; level 2 alone waits.
  calc->SetTeqLevel2(4);
  calc->SetTeqLevel1(2);
  calc->SetTeqLevel1(2);
  EXPECT_EQ(teq.calls, (std::vector<std::string>{"level1 2", "level2 4"})) << "an unchanged level is not sent";
  calc->UpdateBTeqProcess();
  EXPECT_EQ(teq.calls.size(), 2u) << "nothing is applied while equalisation is off";
  // On: each level asks for a new profile at the processor's gain.
  info.TEQ_On = 1;
  teq.calls.clear();
  calc->SetTeqLevel1(3);
  calc->SetTeqLevel2(5);
  EXPECT_EQ(teq.calls, (std::vector<std::string>{"level1 3", "profile 1.5", "level2 5", "profile 1.5"}));
  EXPECT_EQ(info.TEQ_Changed, 1);
  // A depth change applies both levels once, when its batch closes.
  teq.calls.clear();
  calc->BeginDeferredUpdates();
  calc->SetDepth(6);
  calc->SetBFreq(1);
  EXPECT_TRUE(teq.calls.empty());
  calc->RunDeferredUpdates();
  EXPECT_EQ(teq.calls, (std::vector<std::string>{"level1 3", "level2 5", "apply"}));
  EXPECT_EQ(info.TEQ_Changed, 0);
}

namespace {
// Raw captures of the board: the reference 10 everywhere, the signal 10 but
// 200 in channel group 3 (gain 0.5 before smoothing). It keeps the weights
// it found when acquisition stopped.
class Captures : public HFeRawCapture {
 public:
  void StopAcquisition() override {
    const uint32_t* words = GetFeRegImage().GetBlock(18).source;
    for (int32_t i = 0; i < 256; ++i) before[i] = static_cast<uint16_t>(words[i]);
  }
  void StartAcquisition() override { ++starts; }
  bool Capture(Kind kind, uint8_t* out, size_t bytes) override {
    ++captures;
    for (size_t i = 0; i < bytes; ++i) out[i] = kind == kSignal && i % 512 / 16 == 3 ? 200 : 10;
    return true;
  }
  uint16_t before[256] = {};
  int32_t captures = 0, starts = 0;
};
struct LentCapture {
  explicit LentCapture(HFeRawCapture* c) { HFeParamCalc::SetRawCapture(c); }
  ~LentCapture() { HFeParamCalc::SetRawCapture(nullptr); }
};
// The control panel's answer to the slider question: positions 11..18.
class PanelSliders : public HObject {
 public:
  PanelSliders() : HObject(nullptr, 10) {}
  void OnMail(HMessage& m) override {
    if (m.mailId != 24321 || m.param != 8) return;
    auto* out = reinterpret_cast<uint8_t*>(m.data);
    for (uint8_t i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(11 + i);
    m.result = 1;
  }
};
}  // namespace

TEST_F(FeUpdateBTest, SwitchingEqualisationOnSavesTheSlidersAndCalibratesTheChannelGroupsOnce) {
  Select(5);
  TeqCalls teq;
  const Lent lent(&teq);
  Captures board;
  const LentCapture lentCapture(&board);
  for (int32_t i = 0; i < 8; ++i) info.DTGCLevel[i] = 40 + i;
  calc->SetTeqOn(true);
  EXPECT_EQ(info.TEQ_On, 1);
  EXPECT_EQ(info.TEQ_Changed, 1);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(info.DTGCBackup[i], 40 + i);
  EXPECT_EQ(teq.calls, (std::vector<std::string>{"enhance on"}));
  EXPECT_EQ(board.captures, 2);
  EXPECT_EQ(board.starts, 1);
  // Group 3's neighbours take 0.875, group 3 itself 0.75.
  const uint32_t* words = image.GetBlock(18).source;
  const auto gainOf = [](int32_t j) { return j / 8 == 3 ? 0.75f : (j / 8 == 2 || j / 8 == 4 ? 0.875f : 1.0f); };
  for (int32_t j : {0, 15, 16, 24, 31, 32, 39, 40, 255})
    EXPECT_EQ(words[j] & 0xFFFFu, static_cast<uint32_t>(static_cast<float>(board.before[j]) * gainOf(j))) << j;
  EXPECT_GT(board.before[24], 0);
  // On again: only the changed flag is cleared.
  calc->SetTeqOn(true);
  EXPECT_EQ(info.TEQ_Changed, 0);
  EXPECT_EQ(board.captures, 2);
  // Off: the sliders come back from the panel (while on, the unmoved ones
  // stood at the middle); without a panel they stay.
  calc->SetTeqOn(false);
  EXPECT_EQ(info.TEQ_On, 0);
  EXPECT_EQ(teq.calls.back(), "enhance off");
  EXPECT_EQ(info.DTGCLevel[7], 50);
  EXPECT_EQ(board.captures, 2);
  const PanelSliders panel;
  calc->SetTeqOn(false);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(info.DTGCLevel[i], 11 + i);
}

namespace {
// The simulated probe's raw channel data as the board's captures; it
// captures only while acquisition is stopped. Keeps what it handed over and
// the weights it found when acquisition stopped.
class SimCaptures : public HFeRawCapture {
 public:
  explicit SimCaptures(HSimRawChannels& raw) : m_raw(raw) {}
  void StopAcquisition() override {
    m_raw.SetAcquisition(false);
    const uint32_t* words = GetFeRegImage().GetBlock(18).source;
    for (int32_t i = 0; i < 256; ++i) before[i] = static_cast<uint16_t>(words[i]);
  }
  void StartAcquisition() override { m_raw.SetAcquisition(true); }
  bool Capture(Kind kind, uint8_t* out, size_t bytes) override {
    const bool ok = m_raw.Capture(kind == kSignal, out, bytes);
    if (ok) (kind == kSignal ? signal : reference).assign(out, out + bytes);
    return ok;
  }
  std::vector<uint8_t> reference, signal;
  uint16_t before[256] = {};

 private:
  HSimRawChannels& m_raw;
};
}  // namespace

// Against numpy: the gains of the simulated probe's channel groups from its
// two captures, and the weights they scale.
TEST_F(FeUpdateBTest, TheSimulatedChannelGroupsTakeTheGainsNumpyComputesFromTheirCaptures) {
  Select(5);
  TeqCalls teq;
  const Lent lent(&teq);
  HSimRawChannels raw(7);
  SimCaptures board(raw);
  const LentCapture lentCapture(&board);
  calc->SetTeqOn(true);
  calc->SetTeqOn(true);
  ASSERT_EQ(raw.Captures(), 2) << "switched on twice, calibrated once";
  EXPECT_TRUE(raw.Acquiring()) << "acquisition runs again afterwards";
  ASSERT_EQ(board.reference.size(), FeKernel::kRawCaptureBytes);
  ASSERT_EQ(board.signal.size(), FeKernel::kRawCaptureBytes);
  TempRoot root;
  const std::string ref = root.Path() + "/reference.raw", sig = root.Path() + "/signal.raw";
  std::ofstream(ref, std::ios::binary).write(reinterpret_cast<const char*>(board.reference.data()), FeKernel::kRawCaptureBytes);
  std::ofstream(sig, std::ios::binary).write(reinterpret_cast<const char*>(board.signal.data()), FeKernel::kRawCaptureBytes);
  const std::vector<double> expected = FeReference({"groupgains", ref, sig});
  ASSERT_EQ(expected.size(), 32u);
  float gains[FeKernel::kChannelGroups];
  FeKernel::ChannelGroupGains(board.reference.data(), board.signal.data(), gains);
  for (int32_t c = 0; c < 32; ++c) {
    EXPECT_NEAR(gains[c], expected[static_cast<size_t>(c)], 1e-4) << c;
    if (c > 0 && c < 31) continue;
    // The outer groups keep their own gain, which undoes their receivers'.
    EXPECT_NEAR(gains[c] * raw.GroupGain(c), 1.0, 0.02) << c;
  }
  const uint32_t* words = image.GetBlock(18).source;
  EXPECT_GT(board.before[100], 0);
  for (int32_t j = 0; j < 256; ++j)
    EXPECT_NEAR(static_cast<double>(words[j] & 0xFFFFu), std::min(65535.0, std::trunc(board.before[j] * expected[static_cast<size_t>(j / 8)])), 1.0) << j;
}

TEST_F(FeUpdateBTest, ANewProfileBecomesTheReceiveWeightsKeepingTheMGainHalves) {
  Select(5);
  std::fill(std::begin(info.TEQ_Profile), std::end(info.TEQ_Profile), 0.5f);
  for (int32_t i = 0; i < 8; ++i) info.DTGCLevel[i] = info.DTGCBackup[i] = 50;
  uint32_t* words = image.GetBlock(18).source;
  for (int32_t i = 0; i < 256; ++i) words[i] = 0xABCD0000u | 7u;
  calc->ApplyTeqGain(3.0f);
  for (int32_t j : {0, 128, 255}) EXPECT_EQ(words[j], 0xABCD0000u | 1536u) << j;
}
