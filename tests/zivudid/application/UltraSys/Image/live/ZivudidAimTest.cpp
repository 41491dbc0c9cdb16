// Where the front end aims the simulated probe: the PW gate, the Zivudid
// and M lines, the PW steering and the Zivudid transmit frequency, set
// through the front-end facade, reach the registers the probe reads, and
// the probe listens and looks where they say.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "support/FakeClock.h"
#include "support/SimImaging.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/peripheral/usb/simprobe/HSimPhantom.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

// The PW transmit frequency each probe's data gives its first PW entry.
double PwTransmitHz(int32_t id) { return id == 5 ? 5.0e6 : id == 33 ? 2.5e6 : 2.0e6; }

class ZivudidAim : public ::testing::TestWithParam<ProbeCase> {
 protected:
  void SetUp() override {
    HSimProbeConfig config;
    config.probeId = static_cast<uint8_t>(GetParam().id);
    config.probeCode = GetParam().code;
    config.repeatFrames = true;
    ASSERT_TRUE(imaging.Start(config, clock));
  }
  void TearDown() override { imaging.Stop(); }
  static void Mode(int32_t mode) {
    HFeParamFacade::BeginParaChange();
    HFeParamFacade::SetScanMode(mode);
    HFeParamFacade::EndParaChange();
  }
  // The picture's lines: those the probe sends a frame, over the face.
  static double PictureLines() { return HFeImgParam::GetInstance().m_Bc.BLineCount; }
  // The picture line at a share of the way across (0 the first, 1 the last).
  static float Across(double share) { return static_cast<float>(share * (PictureLines() - 1.0)); }
  // The probe's own lines (kLines over its face) a picture line spans.
  static double PhantomLinesALine() { return (HSimPhantom::kLines - 1.0) / (PictureLines() - 1.0); }
  // The picture line a beam runs along, from the probe's own layout of its
  // lines (linear: across the face; fans: by angle).
  double LineOf(const HSimZivudidBeam& b, double steer) const {
    const HSimProbeModel* m = FindSimulatedProbe(GetParam().id);
    const double between = m->span / (HSimPhantom::kLines - 1.0), centre = (HSimPhantom::kLines - 1.0) / 2.0;
    const double line = std::string(m->kind) == "linear" ? centre + b.x0 / between : centre + (b.angle - steer) / between;
    return line / PhantomLinesALine();
  }
  // A transmit line is a picture line; on the convex probe the front end's
  // transmit fan is a little wider than the picture's.
  double LineTolerance() const { return GetParam().id == 5 ? 1.1 : 1.5; }
  FakeClock clock;
  SimImaging imaging;
};

TEST_P(ZivudidAim, TheGateAndTheZivudidLineGoWhereTheyAreSet) {
  Mode(5);
  struct Case {
    float line, gateCm, sizeCm;
  };
  ASSERT_EQ(PictureLines(), HFeParamCalc::GetInstance()->CalcBLineCount());
  for (const Case& c : {Case{Across(0.5), 3.0f, 0.5f}, Case{Across(60.0 / 255), 2.5f, 0.2f},
                        Case{Across(200.0 / 255), 4.0f, 1.0f}}) {
    SCOPED_TRACE(c.line);
    HFeParamFacade::SetDLine(c.line);
    HFeParamFacade::SetPwGateSize(c.sizeCm);
    HFeParamFacade::SetPwGatePosition(c.gateCm);
    const HSimZivudidBeam b = imaging.sim->ZivudidBeam();
    EXPECT_NEAR(LineOf(b, 0.0), c.line, LineTolerance());
    EXPECT_NEAR(b.gateMm, c.gateCm * 10.0, 0.02);
    // The gate's ends are whole receive samples (0.077 mm at 40 MHz over 4).
    EXPECT_NEAR(b.gateLengthMm, c.sizeCm * 10.0, 0.16);
    EXPECT_DOUBLE_EQ(b.transmitHz, PwTransmitHz(GetParam().id));
  }
}

// A trackball step of the gate is no new set-up: the probe gets the
// control block with the gate's words and keeps scanning. Only a step into
// another focus zone (another pulse and aperture) sends the sequence whole.
TEST_P(ZivudidAim, AGateStepWritesOnlyTheGatesControlWords) {
  Mode(5);
  HFeParamFacade::SetPwScale(0);
  HFeParamFacade::SetPwGateSize(0.3f);
  HFeParamFacade::SetPwGatePosition(2.1f);
  const float prf = GetFeParaInfo().D_Prf;
  imaging.sim->TakeWriteLog();
  int32_t zonesCrossed = 0;
  float gate = 2.1f;
  for (int32_t step = 0; step < 10; ++step) {
    const int32_t focus = GetFeParaInfo().PW_FocusNo;
    gate += 0.02f;
    HFeParamFacade::SetPwGatePosition(gate);
    zonesCrossed += GetFeParaInfo().PW_FocusNo != focus ? 1 : 0;
    EXPECT_NEAR(imaging.sim->ZivudidBeam().gateMm, gate * 10.0, 0.02) << "the probe listens where the gate is";
  }
  ASSERT_FLOAT_EQ(GetFeParaInfo().D_Prf, prf) << "the lowest scale's PRF does not depend on these depths";
  int32_t images = 0, outsideControl = 0;
  const std::vector<HSimProbe::RegisterWrite> log = imaging.sim->TakeWriteLog();
  for (const HSimProbe::RegisterWrite& w : log) {
    images += w.address == 0 ? 1 : 0;
    outsideControl += w.address >= HSimProbe::kCtrlBase && w.address < HSimProbe::kCtrlBase + 4 * 256 ? 0 : 1;
  }
  EXPECT_EQ(images, zonesCrossed) << "whole downloads";
  std::printf("%d of ten gate steps changed the focus\n", zonesCrossed);
  if (zonesCrossed == 0) {
    EXPECT_EQ(outsideControl, 0) << "no table, no scan memory";
    EXPECT_EQ(log.size(), 10u * 256u) << "one control block a step";
  }
  // A centimetre shallower the gate is in another focus zone.
  const int32_t focus = GetFeParaInfo().PW_FocusNo;
  HFeParamFacade::SetPwGatePosition(1.0f);
  ASSERT_NE(GetFeParaInfo().PW_FocusNo, focus);
  images = 0;
  for (const HSimProbe::RegisterWrite& w : imaging.sim->TakeWriteLog()) images += w.address == 0 ? 1 : 0;
  EXPECT_EQ(images, 1) << "the new focus's sequence goes out once";
  EXPECT_NEAR(imaging.sim->ZivudidBeam().gateMm, 10.0, 0.02);
}

// With colour M or without, alone or beside B.
TEST_P(ZivudidAim, TheMLineGoesWhereItIsSetInMAloneAndBesideB) {
  for (int32_t mode : {1, 9, 19, 20}) {
    SCOPED_TRACE(mode);
    Mode(mode);
    for (float line : {Across(0.5), Across(40.0 / 255), Across(220.0 / 255)}) {
      HFeParamFacade::SetMLine(line);
      // The probe fires the M line along a whole picture line.
      EXPECT_NEAR(imaging.sim->MLine() / PhantomLinesALine(), line, LineTolerance() + 0.5) << line;
    }
  }
}

// The linear probe's data steers PW by 15 degrees each way; the others do
// not steer.
TEST_P(ZivudidAim, PwSteeringTurnsTheBeamTheWayOfItsCode) {
  Mode(5);
  HFeParamFacade::SetDLine(Across(100.0 / 255));
  HFeParamFacade::SetPwGatePosition(3.0f);
  const double turn = GetParam().id == 5 ? 0.2618 : 0.0;
  for (int32_t code : {-2, 0, 2}) {
    SCOPED_TRACE(code);
    HFeParamFacade::SetPwSteer(code);
    const HSimZivudidBeam b = imaging.sim->ZivudidBeam();
    const double steer = code / 2 * turn;
    // The linear probe's lines run straight down unsteered.
    if (GetParam().id == 5) {
      EXPECT_NEAR(b.angle, steer, 0.002);
    }
    EXPECT_NEAR(LineOf(b, steer), Across(100.0 / 255), LineTolerance());
  }
}

INSTANTIATE_TEST_SUITE_P(Probes, ZivudidAim,
                         ::testing::Values(ProbeCase{5, 0, "linear"}, ProbeCase{33, 0, "convex"},
                                           ProbeCase{115, 7350, "phased"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
