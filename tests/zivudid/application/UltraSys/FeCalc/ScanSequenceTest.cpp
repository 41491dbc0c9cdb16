// The scan sequence each mode builds, played by the simulated probe after
// the end of a reconfiguration: the frame rate the computation reports is
// the one the probe scans at.
#include <gtest/gtest.h>

#include <cmath>

#include "support/SimUsbProbeSession.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/HFeRegImage.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HScanSequence.h"
#include "zivudid/application/UltraSys/probedata/PodFixture.h"

namespace {

class ScanSequenceTest : public PodFixture, public SimUsbProbeSession {
 protected:
  ScanSequenceTest() : SimUsbProbeSession(HSimProbeConfig{}) {}
  void SetUp() override {
    PodFixture::SetUp();
    ASSERT_TRUE(opened);
    WriteProbe("LV-5", Linear(), true);
    ASSERT_FALSE(SelectProbePodSet(5, 0, 0).empty());
    GetFeRegImage().Clear();
    GetFeParaInfo().Reset();
    calc = HFeParamCalc::GetInstance();
    ASSERT_NE(calc, nullptr);
    info.DisplayH_Level = 5;
    info.SysDepth_Level = 2;
    calc->RunProbeComputations();
    calc->EndParaChange();
  }
  void TearDown() override {
    HFeParamCalc::DeleteInstance();
    GetFeParaInfo().Reset();
    GetFeRegImage().Clear();
    PodFixture::TearDown();
  }
  // A reconfiguration in the mode: the sequence is built and sent.
  void Reconfigure(int32_t mode) {
    info.CurScanMode = mode;
    calc->BeginParaChange();
    calc->EndParaChange();
  }

  FeParaInfo& info = GetFeParaInfo();
  HFeRegImage& image = GetFeRegImage();
  HFeParamCalc* calc = nullptr;
};

TEST_F(ScanSequenceTest, TheProbeScansAtTheFrameRateEachModeComputes) {
  // The linear probe's 128 lines at interleave 2 (65 a group with the idle
  // pad), 32 idle slots a group, a target of 30 frames a second and a line
  // period of 5000 ticks at this depth.
  struct Case {
    int32_t mode;
    double fps;
    int32_t slots;
  };
  const Case cases[] = {
      {0, 4e7 / (97.0 * 13996), 194},            // A = ceil(4e7 / 30 / 97) + 250
      {17, 4e7 / (97.0 * 13996), 194},
      {9, 2 / (14222.0 * 225 / 4e7), 225},      // 5 groups of an M line and 44 B or idle slots
  };
  for (const Case& c : cases) {
    Reconfigure(c.mode);
    const HScanSequence& seq = calc->ScanSequence();
    EXPECT_EQ(seq.Slots(), c.slots) << c.mode;
    EXPECT_NEAR(image.GetFrameRate(), c.fps, 1e-3) << c.mode;
    const HSimProbe::SequenceTiming played = sim.Timing();
    EXPECT_EQ(played.slots, c.slots) << c.mode;
    EXPECT_EQ(played.bFrames, 2) << "one frame a line group: " << c.mode;
    EXPECT_NEAR(played.FramePeriodUs(), 1e6 / image.GetFrameRate(), 0.01) << c.mode;
    EXPECT_EQ(sim.BFramePeriodUs(), std::lround(1e6 / c.fps)) << c.mode;
  }
}

TEST_F(ScanSequenceTest, MAndZivudidLinesTakeTheirPeriodsFromTheSequence) {
  Reconfigure(1);
  EXPECT_EQ(calc->ScanSequence().PeriodA(), 14222) << "16 ms over 45 slots";
  EXPECT_EQ(sim.Timing().slots, 225);
  EXPECT_DOUBLE_EQ(sim.Timing().SlotPeriodUs(), 14222 / 40.0);
  EXPECT_EQ(sim.MLinePeriodUs(), 356);

  info.D_Prf = 4000.0f;
  Reconfigure(5);
  EXPECT_EQ(calc->ScanSequence().PeriodL(), 10000);
  EXPECT_EQ(sim.Timing().slots, 1);
  EXPECT_EQ(sim.Timing().ticks, 10000) << "one Zivudid line a PRF period";
  EXPECT_EQ(image.Ctrl(3) & 0xFFFu, 0u);
}

TEST_F(ScanSequenceTest, ModesWithoutASequenceAndProbesWithoutTiming) {
  for (int32_t mode : {14, 15, 18, 4}) {
    Reconfigure(mode);
    EXPECT_EQ(calc->ScanSequence().Slots(), 0) << mode;
    EXPECT_EQ(image.Ctrl(3) & 0xFFFu, 0xFFFu) << mode;
  }
  // Mode 5 without a PRF and B without the probe's target frame rate keep
  // the sequence they had.
  Reconfigure(0);
  const uint32_t period = image.Ctrl(1);
  info.D_Prf = 0.0f;
  Reconfigure(5);
  EXPECT_EQ(image.Ctrl(1), period);
  ReleasePodStore();
  Reconfigure(0);
  EXPECT_EQ(image.Ctrl(1), period);
}

}  // namespace
