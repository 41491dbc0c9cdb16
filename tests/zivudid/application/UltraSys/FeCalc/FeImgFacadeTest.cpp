// What the front-end computation hands image processing: mode flags, the
// records sent to the post-parameter transmitter byte by byte, the post-
// processing curves and the small computations shared with the screens.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/ClearImagingBlock.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/FeCalc/HFeImgFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/ultrasys/src/algorithm/HTImgAlgm.h"

namespace {

// The post-parameter transmitter as the facade meets it: the order of its
// mails and a copy of every record.
class Transmitter : public HObject {
 public:
  Transmitter() : HObject(nullptr, POST_TRANSMITTER_ID) {}
  void OnMail(HMessage& m) override {
    if (m.mailId == FeMail::kPostParaChangeBegin) log.push_back("begin");
    if (m.mailId == FeMail::kPostParaChangeEnd) log.push_back("end");
    if (m.mailId == FeMail::kPostPara) {
      const auto* p = reinterpret_cast<const HRealPostParaChangedInfo*>(m.data);
      log.push_back("kind " + std::to_string(p->id) + " size " + std::to_string(p->size));
      const auto* b = static_cast<const uint8_t*>(p->data);
      last.assign(b, b + p->size);
    }
  }
  std::vector<std::string> log;
  std::vector<uint8_t> last;
};

uint32_t Word(const std::vector<uint8_t>& v, size_t at) {
  return static_cast<uint32_t>(v[at] | v[at + 1] << 8 | v[at + 2] << 16 | v[at + 3] << 24);
}

// A caller's record whose word at byte n holds 1000 + n, so each output
// word names the input word it came from.
std::vector<uint8_t> MarkedRecord(size_t bytes) {
  std::vector<uint8_t> r(bytes);
  for (size_t n = 0; n + 4 <= bytes; n += 4) {
    const uint32_t v = 1000 + static_cast<uint32_t>(n);
    std::memcpy(&r[n], &v, 4);
  }
  return r;
}

class FeImgFacadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HFeImgParam::GetInstance().ResetForTests();
    ClearImagingBlock();
  }
  HFeImgFacade& facade = HFeImgFacade::GetInstance();
  Transmitter transmitter;
};

TEST_F(FeImgFacadeTest, BEnhancementRecordTakesItsWordsFromTheirPlacesAndTheStateHalfword) {
  const std::vector<uint8_t> in = MarkedRecord(HFeImgFacade::kBEnhanceIn);
  const uint32_t from[] = {4,  8,  36, 40, 12, 16, 20, 24,  28,  32,  72,  84,  88,  92,  44,  48,  52,  56, 76,
                           80, 96, 108, 100, 104, 60, 64, 68, 112, 116, 120, 124, 128, 132, 136, 140, 144};
  struct Case {
    int32_t state;
    uint8_t b108, b109;
  };
  for (const Case c : {Case{1, 1, 1}, Case{2, 1, 0}, Case{0, 0, 0}, Case{-3, 0, 0}}) {
    transmitter.log.clear();
    facade.SendBImgEnhance(c.state, in.data());
    ASSERT_EQ(transmitter.log, (std::vector<std::string>{"begin", "kind 2 size 152", "end"}));
    const std::vector<uint8_t>& out = transmitter.last;
    for (size_t i = 0; i < std::size(from); ++i) {
      const size_t at = i < 27 ? 4 * i : 112 + 4 * (i - 27);
      EXPECT_EQ(Word(out, at), 1000 + from[i]) << "output byte " << at;
    }
    EXPECT_EQ(out[108], c.b108) << c.state;
    EXPECT_EQ(out[109], c.b109) << c.state << ": nothing of the caller's leaks into the open byte";
    EXPECT_EQ(out[110] | out[111] | Word(out, 148), 0u);
  }
}

TEST_F(FeImgFacadeTest, ColourEnhancementAndCompoundingRecords) {
  std::vector<uint8_t> in = MarkedRecord(HFeImgFacade::kCEnhanceIn);
  const uint32_t one = 1;
  std::memcpy(&in[16], &one, 4);
  facade.SendCImgEnhance(1, in.data());
  const std::vector<uint8_t> c = transmitter.last;
  EXPECT_EQ(c.size(), 52u);
  EXPECT_EQ(c[0], 1);
  EXPECT_EQ(c[1], 1);
  EXPECT_EQ(c[2], 1) << "word 16 equals 1";
  EXPECT_EQ(c[3], 0);
  const uint32_t cFrom[] = {4, 8, 12, 20, 24, 28, 32};
  for (size_t i = 0; i < std::size(cFrom); ++i) EXPECT_EQ(Word(c, 4 + 4 * i), 1000 + cFrom[i]);
  for (size_t at = 32; at < 52; ++at) EXPECT_EQ(c[at], 0) << at;
  EXPECT_EQ(0, std::memcmp(HFeImgParam::GetInstance().m_Fe.cEnhance, c.data(), 52)) << "kept after sending";

  transmitter.log.clear();
  const std::vector<uint8_t> comp = MarkedRecord(HFeImgFacade::kSpaceCompIn);
  facade.SendBSpaceComp(true, comp.data());
  EXPECT_EQ(transmitter.log, (std::vector<std::string>{"kind 3 size 104"})) << "sent without a change count";
  const std::vector<uint8_t>& s = transmitter.last;
  const uint32_t want[6] = {0, 1, 4, 1000, 1004, 1008};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(Word(s, 4 * i), want[i]);
  for (size_t at = 24; at < 104; ++at) EXPECT_EQ(s[at], 0) << at;
  EXPECT_EQ(0, std::memcmp(HFeImgParam::GetInstance().m_Fe.spaceComp, s.data(), 104));
  facade.SendBSpaceComp(false, comp.data());
  EXPECT_EQ(Word(transmitter.last, 8), 0u);

  transmitter.log.clear();
  facade.SendCSampPointGap16(0x12345);
  EXPECT_EQ(transmitter.last, (std::vector<uint8_t>{0x45, 0x23}));
  facade.SendCSampPointGap32(0x12345);
  EXPECT_EQ(transmitter.last, (std::vector<uint8_t>{0x45, 0x23, 0x01, 0x00}));
  EXPECT_EQ(transmitter.log, (std::vector<std::string>{"begin", "kind 9 size 2", "end", "begin", "kind 1 size 4", "end"}));
}

// The user's line repetition is the time line's speed divisor: the
// strips' steps a tick follow it, and the ECG reader's groups are 48 over
// it; a divisor the time line cannot step by changes neither.
TEST_F(FeImgFacadeTest, TheLineRepetitionSetsTheTimeLineDivisorAndTheEcgReadSize) {
  HBaseImgParam::ResetForTests();
  HFeImgParam& p = HFeImgParam::GetInstance();
  struct Case {
    int32_t repetition;
    int32_t divisor;
    int32_t ecgRead;
    int32_t stepsPerTick;  // on a probe link other than USB or wireless
  };
  const Case cases[] = {{8, 8, 6, 2}, {6, 6, 8, 2}, {12, 12, 4, 1}, {4, 4, 12, 4}, {16, 16, 3, 1},
                        {0, 16, 3, 1}, {17, 16, 3, 1}, {-4, 16, 3, 1}, {1, 1, 48, 16}};
  for (const Case& c : cases) {
    facade.SetCmUserPrt(c.repetition);
    EXPECT_EQ(HBaseImgParam::GetInstance()->GetSpeedDiv(), c.divisor) << c.repetition;
    EXPECT_EQ(facade.GetBaseImageValue(), c.divisor) << c.repetition;
    EXPECT_EQ(p.m_Ecg.ReadDotCount, c.ecgRead) << c.repetition;
    EXPECT_EQ(TimeLineStepCount(HBaseImgParam::GetInstance()->GetSpeedDiv(), 0), c.stepsPerTick) << c.repetition;
  }
  HBaseImgParam::ResetForTests();
}

TEST_F(FeImgFacadeTest, ModeFlagsValuesAndWallFilterLists) {
  facade.EnableEcgMode();
  facade.EnableB();
  facade.EnableCm();
  facade.EnableExtraChannel();
  facade.ClearAllModes();
  HFeImgParam& p = HFeImgParam::GetInstance();
  for (int32_t m = 0; m < FE_IMG_MODES; ++m)
    EXPECT_EQ(p.m_Fe.modes[m], m == FE_IMG_ECG ? 1 : 0) << "ECG has its own switch: " << m;
  EXPECT_EQ(p.m_Fe.extraChannel, 0);
  facade.DisableEcgMode();
  EXPECT_FALSE(p.IsModeOn(FE_IMG_ECG));

  int32_t rec[18];
  for (int32_t i = 0; i < 18; ++i) rec[i] = i;
  facade.SetPwWallFilter(0.25f, rec);
  const int32_t a[9] = {0, 1, 2, 6, 7, 8, 12, 13, 14}, b[9] = {3, 4, 5, 9, 10, 11, 15, 16, 17};
  EXPECT_EQ(0, std::memcmp(p.m_Fe.wallFilterA, a, sizeof a));
  EXPECT_EQ(0, std::memcmp(p.m_Fe.wallFilterB, b, sizeof b));
  EXPECT_EQ(HBeImgParam::GetInstance()->GetFrontEndValues().wallFilterCutOff, 0.25f);
  facade.SetPwWallFilter(0.5f, nullptr);
  for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(p.m_Fe.wallFilterA[i] | p.m_Fe.wallFilterB[i], 0);

  facade.SetMLineCount(7);
  facade.SetMLineCorre(0x1FF);
  EXPECT_EQ(p.m_Fe.mLineCount, 14);
  EXPECT_EQ(p.m_Fe.mLineCorre, 0xFF);
  facade.SetDPrf(2.5f);
  facade.SetZivudidSampleRate(4.0f);
  const HBeFrontEndValues be = HBeImgParam::GetInstance()->GetFrontEndValues();
  EXPECT_EQ(be.zivudidPrf, 2.5f);
  EXPECT_EQ(be.zivudidSampleRate, 4.0f);
  EXPECT_EQ(p.m_Fe.dPrf, 2.5f);
  EXPECT_EQ(p.m_Fe.zivudidSampleRate, 4.0f);
}

TEST_F(FeImgFacadeTest, PostCurvesBendBetweenTheKneeAndFullScale) {
  HBeImgParam* be = HBeImgParam::GetInstance();
  ASSERT_TRUE(facade.BuildPostCurves(2));
  HBeFrontEndValues v = be->GetFrontEndValues();
  ASSERT_EQ(v.postCurves.size(), 768u);
  EXPECT_EQ(v.postCurvesInForce, 1);
  for (int32_t k = 0; k < 3; ++k) {
    const int16_t* c = &v.postCurves[static_cast<size_t>(256 * k)];
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(c[2], 2) << "(2/4)^1.4 x 4 = 1.52";
    EXPECT_EQ(c[4], 4) << "the knee";
    EXPECT_EQ(c[255], 255);
    for (int32_t x = 1; x < 256; ++x) EXPECT_GE(c[x], c[x - 1]);
  }
  // Set 2 has exponents 0.75, 0.8, 0.8: at x = 100 the curve lifts to
  // trunc((96/251)^e x 251 + 4 + 0.5).
  EXPECT_EQ(v.postCurves[100], 126);
  EXPECT_EQ(v.postCurves[256 + 100], 120);

  EXPECT_FALSE(facade.BuildPostCurves(5));
  EXPECT_FALSE(facade.BuildPostCurves(-1));
  EXPECT_EQ(be->GetFrontEndValues().postCurves, v.postCurves) << "a set without curves changes nothing";
  ASSERT_TRUE(facade.BuildPostCurves(0));
  v = be->GetFrontEndValues();
  EXPECT_EQ(v.postCurvesInForce, 0);
  EXPECT_EQ(v.postCurves.size(), 768u) << "0 only takes the table out of force";
}

class LineTool : public HRealImgTool {
 public:
  int32_t GetImageLineCount() override { return 4; }
  bool ReadLineRecord(int32_t line, uint8_t record[10]) override {
    for (int32_t i = 0; i < 10; ++i) record[i] = static_cast<uint8_t>(line * 16 + i);
    return true;
  }
};

TEST_F(FeImgFacadeTest, LineValuesOfTheCurrentImage) {
  LineTool tool;
  HRealImgTool* before = HRealImgTool::GetInstance();
  HRealImgTool::Install(&tool);
  uint16_t out[5] = {};
  ASSERT_TRUE(facade.QueryLineValues(1, 4, 2, out));
  EXPECT_EQ(out[0], 0x1716);
  EXPECT_EQ(out[3], 0x4746);
  struct Case {
    int32_t first, last, kind;
  };
  for (const Case c : {Case{-1, 2, 1}, Case{0, 5, 1}, Case{3, 2, 1}, Case{0, 1, 4}, Case{0, 1, 0}})
    EXPECT_FALSE(facade.QueryLineValues(c.first, c.last, c.kind, out)) << c.first << " " << c.last << " " << c.kind;
  HRealImgTool::Install(before);
}

TEST(FeImgFacadeMath, SmallComputations) {
  int32_t idx[16];
  EXPECT_EQ(HFeImgFacade::ListSetBits(0x18001, idx), 2) << "only the low 16 bits count";
  EXPECT_EQ(idx[0], 0);
  EXPECT_EQ(idx[1], 15);
  EXPECT_EQ(HFeImgFacade::ListSetBits(0, idx), 0);

  HProbeLink& link = HProbeLink::GetInstance();
  const int32_t before = link.GetLinkType();
  for (const auto& [type, factor] : {std::pair{0, 4}, {3, 4}, {4, 16}, {5, 16}}) {
    link.SetLinkType(0);  // a USB link would not give way to a wireless one
    link.SetLinkType(type);
    EXPECT_EQ(HFeImgFacade::GetLinkLineFactor(), factor) << type;
  }
  link.SetLinkType(0);
  link.SetLinkType(before);

  EXPECT_FLOAT_EQ(HFeImgFacade::ClockToFreq(64), 12500.0f);
  EXPECT_EQ(HFeImgFacade::ClockToFreq(0), 0.0f);
  EXPECT_FLOAT_EQ(HFeImgFacade::CalcLineTimeTerm(2, 4, 8), 2.0f);

  // Level 29 is the top of the velocity range: 100 cm/s at 2.5 MHz and
  // 1.54 mm/us needs a PRF of 1 x 10 / 1.54 x 1000.
  EXPECT_NEAR(HFeImgFacade::ScaleLevelToPrf(29, 2.5, 1.54), 10000.0 / 1.54, 1e-6);
  EXPECT_NEAR(HFeImgFacade::ScaleLevelToPrf(0, 2.5, 1.54), 500.0 / 1.54, 1e-6);
  const double prf12 = HFeImgFacade::ScaleLevelToPrf(12, 2.5, 1.54);
  EXPECT_EQ(HFeImgFacade::FindScaleLevelDown(prf12, 2.5, 1.54), 12);
  EXPECT_EQ(HFeImgFacade::FindScaleLevelDown(prf12 * 0.999, 2.5, 1.54), 11);
  EXPECT_EQ(HFeImgFacade::FindScaleLevelDown(1, 2.5, 1.54), 0);

  struct Step {
    int32_t a, b, divider;
    double rate;
    int32_t level, dividerAfter;
  };
  const Step steps[] = {
      {10, 12, 1, prf12, 12, 1},          // up with divider 1: kept as asked
      {12, 11, 1, prf12 * 2, 12, 2},      // down: the divider grows, level found for rate / 2
      {11, 12, 2, prf12, 12, 1},          // up: the divider shrinks
      {12, 12, 7, prf12 * 3.2, 12, 3},    // same level: the divider from the rate
  };
  for (const Step& s : steps) {
    int32_t k = s.divider;
    EXPECT_EQ(HFeImgFacade::StepScaleLevel(s.a, s.b, 2.5, s.rate, 1.54, k), s.level) << s.a << "->" << s.b;
    EXPECT_EQ(k, s.dividerAfter) << s.a << "->" << s.b;
  }

  float depths[16];
  for (int32_t i = 0; i < 16; ++i) depths[i] = 2.0f * static_cast<float>(i);
  // A box reaching past 25 is cut there before the step: span 4 (h 0.2)
  // at position 16 (m 0.8) on a depth of 40 spans 24..25; at step 10 the
  // target 25 lies between 24 and 26, and the first of equals wins.
  EXPECT_EQ(HFeImgFacade::PickCFocusIndex(40, 4, 16, 10, depths), 12);
  EXPECT_EQ(HFeImgFacade::PickCFocusIndex(40, 4, 16, 0, depths), 12) << "lower edge 24";
  EXPECT_EQ(HFeImgFacade::PickCFocusIndex(20, 2, 0, 5, depths), 1) << "pushed to the top edge: 0..4, middle 2";
  float far[16];
  for (float& f : far) f = 5000.0f;
  EXPECT_EQ(HFeImgFacade::PickCFocusIndex(20, 2, 0, 5, far), 0) << "too far for any";
  EXPECT_EQ(HFeImgFacade::PickCFocusIndexAtCentre(20, 9, 100, depths), 9) << "centre 18";
  EXPECT_EQ(HFeImgFacade::PickCFocusIndexAtCentre(20, 9.9, 100, depths), 10) << "19.8 held at 20 - 0.5";
}

}  // namespace
