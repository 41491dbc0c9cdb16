// The PW image's back-end parameters: steps wrapped by the image's
// transmitter reach the image's record, its velocity range and the engine's
// PW record; the tissue set waits for tissue mode; the angle goes to the
// other spectral image too.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/zivudid/component/imaging/image/ImageFixture.h"
#include "zivudid/application/UltraSys/SysCtrl/HZivudidProcTable.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"

namespace {

constexpr uint16_t kUp = 0, kSet = 4, kQuery = 9;

class PwBackEnd : public ImageFixture {
 protected:
  PwBackEnd() {
    HBaseImgParam::ResetForTests();
    HBeImgParam::ResetTimeLineRecords();
  }
  ~PwBackEnd() override { HBeImgParam::ResetTimeLineRecords(); }
  // A mail as the image's transmitter wraps it.
  intptr_t Command(HPwImg& pw, int32_t mailId, uint16_t op, intptr_t data = 0) {
    HImgParaQuery q{op, mailId, data, 0};
    pw.QueryPara(&q);
    return q.result;
  }
  intptr_t Ask(HPwImg& pw, int32_t mailId) {
    HImgParaValue v{mailId, 0, 0};
    pw.GetParaValue(&v);
    return v.value;
  }
  static int32_t EngineBaseLine() { return HBeImgParam::GetPwBaseLine(0); }
};

TEST(PwBackEndValues, GainPercentagesAndQuickAngles) {
  EXPECT_EQ(HBePwTDIMode::GainPercent(30), 100);
  EXPECT_EQ(HBePwTDIMode::GainPercent(1), 3);
  EXPECT_EQ(HBePwTDIMode::GainIndexOf(50), 15);
  EXPECT_EQ(HBePwTDIMode::GainIndexOf(51), 0) << "no index gives 51";
  const struct {
    int32_t from, up, down;
  } quick[] = {{-70, -60, 60}, {-60, 0, 60}, {0, 60, -60}, {60, -60, 0}, {-30, 0, -60}};
  for (const auto& q : quick) {
    EXPECT_EQ(HDAngle::QuickUp(q.from), q.up) << q.from;
    EXPECT_EQ(HDAngle::QuickDown(q.from), q.down) << q.from;
  }
  EXPECT_EQ(HDscParamFacade::PwBaselineBin(7), 224);
  EXPECT_EQ(HDscParamFacade::PwBaselineBin(8), 255);
}

// The probe's gain curve and compression set count only when they can be
// real; a block the probe leaves unfilled or damaged would black the
// spectrum out.
TEST(PwBackEndValues, ProbeGainAndCompressionAreTakenOnlyWhenTheyCanBeReal) {
  HZivudidProcSet& set = GetZivudidProcTable()->first;
  const HZivudidProcSet kept = set;
  const struct {
    const char* name;
    float first, step;
    bool taken;
  } curves[] = {{"rising", 0.1f, 0.05f, true}, {"falling", 2.0f, -0.05f, false}, {"zero", 0, 0, false}};
  for (const auto& c : curves) {
    for (int32_t i = 0; i < 31; ++i) set.gainCurve1[i] = c.first + c.step * static_cast<float>(i);
    EXPECT_FLOAT_EQ(static_cast<float>(HDscParamFacade::PwGainOf(15)), c.taken ? set.gainCurve1[15] : 1.0f) << c.name;
  }
  const struct {
    const char* name;
    float values[6];
    float contrastAt48;
  } sets[] = {{"probe's", {0, 8, 0, 3, 1, 2}, 3},
              {"no range", {0, 8, 0, 3, 1, 0}, 4},
              {"noise", {0.04f, 3.7e15f, 0, 2.5e-9f, 2e8f, 1.7e25f}, 4}};
  for (const auto& c : sets) {
    std::copy_n(c.values, 6, set.compression);
    float out[6];
    HDscParamFacade::PwCompressionOf(48, out);
    EXPECT_FLOAT_EQ(out[3], c.contrastAt48) << c.name;
  }
  set = kept;
}

TEST(PwBackEndValues, SoundLevelsFollowTheProbesSevenGains) {
  HZivudidProcSet& set = GetZivudidProcTable()->first;
  const HZivudidProcSet kept = set;
  const float gains[7] = {0.1f, 0.2f, 0.4f, 0.8f, 1.6f, 3.2f, 6.4f};
  std::copy_n(gains, 7, set.audioGain);
  const struct {
    int32_t volume;
    float level;
  } rows[] = {{0, 0}, {97, 6.4f}, {100, 6.4f}, {3, 0.1f + 0.1f * 0.125f}, {15, 0.1875f}, {17, 0.2f}};
  for (const auto& r : rows) EXPECT_FLOAT_EQ(HDscParamFacade::PwAudioLevel(r.volume), r.level) << r.volume;
  std::fill_n(set.audioGain, 7, 0.0f);
  EXPECT_FLOAT_EQ(HDscParamFacade::PwAudioLevel(50), 1.0f) << "no probe gains";
  set = kept;
}

TEST_F(PwBackEnd, TheVolumeSwitchesTheSoundOnAndTheSwitchOff) {
  HPwImg pw(nullptr);
  EXPECT_TRUE(HBeImgParam::GetPwProcSound(0)) << "on after a reset";
  Command(pw, 25236, kSet, 0);
  EXPECT_FALSE(HBeImgParam::GetPwProcSound(0));
  EXPECT_EQ(pw.GetDispParaRec().audioSwitch, 0);
  Command(pw, 24322, kSet, 100);
  EXPECT_TRUE(HBeImgParam::GetPwProcSound(0));
  EXPECT_EQ(pw.GetDispParaRec().audioSwitch, 1);
  EXPECT_FLOAT_EQ(HBeImgParam::GetPwSoundGain(0), HDscParamFacade::PwAudioLevel(100));
}

TEST_F(PwBackEnd, ABaseLineStepReachesTheRecordTheRangeAndTheEngine) {
  HPwImg pw(nullptr);
  HImgParaValue prf{1947, 0, 4000};
  pw.SetParaValue(&prf);
  EXPECT_EQ(EngineBaseLine(), 128) << "level 4 without a preset";
  // 4 kHz at 1 MHz spans 308 cm/s, zero in the middle.
  EXPECT_NEAR(pw.GetQueryProxy()->GetVelocityMax(), 154, 0.01);
  std::vector<std::string> published;
  PublicationLog watch(published, {2430, 2292});
  TakeLog();
  EXPECT_EQ(Command(pw, 25193, kUp), 5);
  EXPECT_EQ(pw.GetDispParaRec().baseline, 5);
  EXPECT_EQ(Ask(pw, 25193), 5) << "a value question";
  EXPECT_EQ(EngineBaseLine(), 160);
  EXPECT_NEAR(pw.GetQueryProxy()->GetVelocityMax(), 3 * 308.0 / 8, 0.01);
  ASSERT_EQ(published.size(), 2u);
  EXPECT_EQ(published[1], "publish 2430(65,5)");
  const std::vector<std::string> engine = TakeLog();
  EXPECT_NE(std::find(engine.begin(), engine.end(), "SetPwBaseline(0,160)"), engine.end());
  EXPECT_NE(std::find(engine.begin(), engine.end(), "RefreshPwImage(0)"), engine.end()) << "the strip takes it";
  // The spectrum turned over takes the base line with it: zero stays put.
  Command(pw, HBePwTDIMode::kInvertBaseLineMail, kUp);
  EXPECT_EQ(pw.GetDispParaRec().baseline, 3);
  EXPECT_EQ(EngineBaseLine(), 96);
}

TEST_F(PwBackEnd, GainIsAnnouncedAsAPercentage) {
  HPwImg pw(nullptr);
  Command(pw, 25206, kSet, 30);
  EXPECT_EQ(pw.GetDispParaRec().gain, 100);
  EXPECT_EQ(HBeImgParam::GetPwIQSpecGain(0), HDscParamFacade::PwGainOf(30));
  EXPECT_GT(HDscParamFacade::PwGainOf(30), HDscParamFacade::PwGainOf(15));
}

TEST_F(PwBackEnd, TheTissueSetReachesTheEngineOnlyInTissueMode) {
  HPwImg pw(nullptr);
  HBePwTDIMode& mode = *pw.GetTdiMode();
  Command(pw, 25210, kSet, 0);
  EXPECT_EQ(mode.Value(HBePwTDIMode::BASE_LINE, HBePwTDIMode::kTissue), 0);
  EXPECT_EQ(EngineBaseLine(), 128) << "the ordinary base line is applied again";
  mode.SetTdiMode(1, false);
  EXPECT_EQ(mode.GetMode(), HBePwTDIMode::kOrdinary) << "no tissue Zivudid on this front end";
  // The front end's tissue switch.
  HImgParaValue tissue{2018, 0, 1};
  pw.SetParaValue(&tissue);
  EXPECT_EQ(mode.GetMode(), HBePwTDIMode::kTissue);
  EXPECT_EQ(pw.GetDispParaRec().tdiMode, 1);
  EXPECT_EQ(EngineBaseLine(), 0);
  EXPECT_EQ(Ask(pw, HBePwTDIMode::kModeMail), 1);
}

// A stored image's display record: its values reach the parameters and the
// engine, gains coming back from their percentages.
TEST_F(PwBackEnd, AStoredRecordsValuesReachTheParametersAndTheEngine) {
  HPwImg pw(nullptr);
  HDopDispParaRec stored;
  static_cast<HDopDispParaFields&>(stored) = pw.GetDispParaRec();
  stored.baseline = 2;
  stored.gain = 50;
  stored.reverse = 1;
  stored.angle = 30;
  stored.timeMark = 1;
  pw.ApplyDispParaRec(stored);
  const HBePwTDIMode& mode = *pw.GetTdiMode();
  EXPECT_EQ(mode.Current(HBePwTDIMode::BASE_LINE), 2);
  EXPECT_EQ(mode.Current(HBePwTDIMode::GAIN), 15);
  EXPECT_EQ(EngineBaseLine(), 64);
  EXPECT_TRUE(HBeImgParam::GetPwReverseImg(0));
  EXPECT_EQ(pw.GetAngleParameter()->GetValue(), 30);
  EXPECT_TRUE(pw.GetTimeMark()->IsOn());
  EXPECT_EQ(Ask(pw, 25193), 2);
}

// The other spectral image is told each new angle, once.
class OtherImage : public HObject {
 public:
  OtherImage() : HObject(nullptr, 3814) {}
  void OnMail(HMessage& r) override {
    if (r.mailId != 25018) return;
    const auto* q = reinterpret_cast<const HImgParaQuery*>(r.data);
    told.push_back(std::to_string(q->mailId) + ":" + std::to_string(q->param) + ":" + std::to_string(q->data));
  }
  std::vector<std::string> told;
};

TEST_F(PwBackEnd, TheAngleReachesTheImageItsRangeAndTheOtherImage) {
  OtherImage cw;
  HPwImg pw(nullptr);
  HImgParaValue prf{1947, 0, 4000};
  pw.SetParaValue(&prf);
  Command(pw, 24993, kSet, 60);
  EXPECT_EQ(pw.GetQueryProxy()->GetAngle(), 60);
  EXPECT_NEAR(pw.GetQueryProxy()->GetVelocityMax(), 308, 0.1) << "twice the span at 60 degrees";
  Command(pw, 24993, kSet, 60);
  Command(pw, HDAngle::kQuickMail, 3);
  EXPECT_EQ(pw.GetQueryProxy()->GetAngle(), 0);
  EXPECT_EQ(cw.told, (std::vector<std::string>{"24993:4:60", "24993:4:0"}));
  EXPECT_EQ(Ask(pw, 24993), 0);
  EXPECT_EQ(Command(pw, 25999, kQuery), 0) << "a mail no parameter knows";
}

}  // namespace
