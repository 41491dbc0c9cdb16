// The velocity scales of PW and CW in the running imaging tree, on the
// simulated probe with the probe data written as the build writes it: the
// front end works out the PRF from the probe's transmit frequency and sound
// speed, the spectrum's image takes it with the transmit frequency, and its
// velocity range is the Doppler equation's at the top of the scale.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ImagingTreeSupport.h"
#include "support/SimUsbProbeSession.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/UltraSysObjectTreeRoot.h"
#include "zivudid/application/UltraSys/probedata/PodFixture.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/component/ultrasys/src/algorithm/HSpecOptimise.h"

namespace {

constexpr double kSoundSpeedCmPerS = 154000.0;

// The probe of the model written and slotted, its exam mode known, the
// imaging tree built over it.
class ZivudidScale : public PodFixture, public SimUsbProbeSession {
 protected:
  explicit ZivudidScale(const HProbeModel& model = ShippedProbes()[1])
      : SimUsbProbeSession(Config(model)), m_model(model) {}
  static HSimProbeConfig Config(const HProbeModel& model) {
    HSimProbeConfig c;
    c.probeId = static_cast<uint8_t>(model.id);
    return c;
  }
  void SetUp() override {
    PodFixture::SetUp();
    WriteProbe(m_model.name, m_model, true);
    HPodProbeDirectory::GetInstance().UseStore();
    exams.Give(m_model.id, {{21, "Abdomen"}});
    testing::internal::CaptureStdout();
    tree = std::make_unique<UltraSysObjectTreeRoot>(nullptr, UltraSysEngine{}, *clock);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(HFeParamFacade::GetProbeType(), m_model.type);
  }
  void TearDown() override {
    tree.reset();
    ReleaseImagingTreeState();
    PodFixture::TearDown();
  }
  void PressKey(int32_t function) { PressFunctionKey(sender, function); }
  // A mode key (PW, CW) from live single B: in the presets' indirect setting
  // its first press shows the key's cursor over the B image, the second
  // enters the mode.
  void PressModeKey(int32_t function) {
    PressKey(function);
    PressKey(function);
  }
  // The top of the scale with the base line in the middle, by the Doppler
  // equation: v = c * PRF / (4 * f0 * cos(angle)).
  static double DopplerTop(double prfHz, double f0Hz, int32_t angleDeg) {
    return kSoundSpeedCmPerS * prfHz / (4.0 * f0Hz * std::cos(angleDeg * M_PI / 180.0));
  }
  template <class Image>
  static void ExpectDopplerRange(const Image& image, double prfHz, double f0Hz) {
    const HDopDispParaRec& disp = image.GetDispParaRec();
    ASSERT_GT(prfHz, 0);
    EXPECT_NEAR(disp.velocity[1], DopplerTop(prfHz, f0Hz, disp.angle), 0.01 * disp.velocity[1]);
    EXPECT_NEAR(disp.velocity[0], -disp.velocity[1], 0.01 * disp.velocity[1]) << "the base line in the middle";
  }

  // The probe samples PW once a pulse; the engine's PW processing takes its
  // samples at that PRF, so the spectrum spans the PRF (Hz) the velocity
  // axis is drawn for.
  static void ExpectPwStreamSpansThePrf(int32_t prfHz) {
    const HZivudidProcPara& block = HFeImgParam::GetInstance().m_PwProc;
    EXPECT_NEAR(block.sampleRate * 1000.0 / block.decimation, prfHz, 1.0);
  }

  HProbeModel m_model;
  FakeExamLibrary exams;
  FakeSystemStore system;
  HObject sender;
  std::unique_ptr<UltraSysObjectTreeRoot> tree;
};

class CwScale : public ZivudidScale {
 protected:
  CwScale() : ZivudidScale(ShippedProbes()[2]) {}
  // The probe is told to sample CW (the sample period in 40-MHz ticks, in
  // the Zivudid period word) at the rate the engine's CW processing takes
  // its samples at, and the spectrum, made of those samples decimated,
  // spans the PRF (Hz) the velocity axis is drawn for.
  static void ExpectCwStreamSpansThePrf(int32_t prfHz) {
    const HZivudidProcPara& block = HFeImgParam::GetInstance().m_CwProc;
    const uint32_t ticks = GetFeRegImage().Ctrl(2) & 0x7FFFF;
    ASSERT_GT(ticks, 0u);
    EXPECT_NEAR(4e7 / ticks, block.sampleRate * 1000.0, 1.0) << "the probe's rate is the engine's";
    EXPECT_NEAR(block.sampleRate * 1000.0 / block.decimation, prfHz, 1.0);
  }
};

// PW+B with the convex probe: the front end's PRF reaches the PW image with
// the PW transmit frequency, and the velocity range follows both; a scale
// proposal of the optimisation raises the PRF and the range with it.
TEST_F(ZivudidScale, PwTakesItsPrfFromTheFrontEndAndTheScaleProposalRaisesIt) {
  PressModeKey(53279);
  PressKey(53251);
  const FeParaInfo& fe = GetFeParaInfo();
  ASSERT_EQ(fe.CurScanMode, 5);
  const auto* pw = dynamic_cast<const HPwImg*>(FindObjectById(HPwImg::kObjectId));
  ASSERT_NE(pw, nullptr);
  const double prf = fe.D_Prf * 1000.0, f0 = m_model.dFreq10[0] * 1e5;
  ASSERT_GT(prf, 0) << "the probe's sound speed and PW transmit frequency time the lines";
  EXPECT_EQ(fe.PW_TxFreqHz, static_cast<float>(f0));
  EXPECT_EQ(pw->GetParaRec().prf, static_cast<int32_t>(prf + 0.5));
  EXPECT_FLOAT_EQ(pw->GetParaRec().txFreq, static_cast<float>(f0));
  ExpectDopplerRange(*pw, pw->GetParaRec().prf, f0);
  ExpectPwStreamSpansThePrf(pw->GetParaRec().prf);

  const float before = pw->GetDispParaRec().velocity[1];
  const int32_t level = fe.D_Scale_Level;
  HSpecOptimiseProposal wider;
  wider.fromEdges = 1, wider.scale = 1500, wider.baseLine = 128, wider.gain = 30;
  HSpecOptimiseBox::GetInstance().Put(wider);
  sender.PublishMail(MAIL_SPEC_OPTIMISED, 0, 0);
  EXPECT_GT(fe.D_Scale_Level, level);
  EXPECT_GE(fe.D_Prf * 1000.0, prf * 1.5 * 0.999);
  EXPECT_GT(pw->GetDispParaRec().velocity[1], before);
  ExpectDopplerRange(*pw, pw->GetParaRec().prf, f0);
  ExpectPwStreamSpansThePrf(pw->GetParaRec().prf);
}

// CW+B with the phased probe: the CW scale's PRF and the probe's CW
// frequency reach the CW image, and its velocity range follows them; a
// scale step changes both.
TEST_F(CwScale, CwTakesThePrfOfItsScaleAndTheProbesCwFrequency) {
  PressModeKey(53274);
  const FeParaInfo& fe = GetFeParaInfo();
  ASSERT_EQ(fe.CurScanMode, 4);
  const auto* cw = dynamic_cast<const HCwImg*>(FindObjectById(HCwImg::kObjectId));
  ASSERT_NE(cw, nullptr);
  const double f0 = m_model.cwFreq10 * 1e5;
  EXPECT_EQ(cw->GetParaRec().prf, HFeParamFacade::GetCwPrf());
  EXPECT_FLOAT_EQ(cw->GetParaRec().txFreq, static_cast<float>(f0));
  ExpectDopplerRange(*cw, cw->GetParaRec().prf, f0);

  ExpectCwStreamSpansThePrf(cw->GetParaRec().prf);

  const float before = cw->GetDispParaRec().velocity[1];
  HFeParamFacade::SetCwScale(fe.CW_ScaleIndex - 2);
  EXPECT_EQ(cw->GetParaRec().prf, 800000 / 60) << "the step two below";
  EXPECT_GT(cw->GetDispParaRec().velocity[1], before) << "a smaller divider, a higher PRF";
  ExpectDopplerRange(*cw, cw->GetParaRec().prf, f0);
  ExpectCwStreamSpansThePrf(cw->GetParaRec().prf);
}

// The CW scale's table ends: steps beyond them are held there.
TEST(CwScaleTable, StepsGiveTheirPrfAndStepsBeyondTheTableAreHeld) {
  struct Case {
    int32_t step, prfHz;
  };
  GetFeParaInfo().Reset();
  HFeParamCalc* calc = HFeParamCalc::GetInstance();
  ASSERT_NE(calc, nullptr);
  for (const Case& c : {Case{0, 160000}, Case{12, 10000}, Case{29, 400}, Case{-3, 160000}, Case{40, 400}}) {
    calc->SetCwScale(c.step);
    EXPECT_EQ(HFeParamFacade::GetCwPrf(), c.prfHz) << c.step;
  }
  HFeParamCalc::DeleteInstance();
  GetFeParaInfo().Reset();
  TakePosted();
}

}  // namespace
