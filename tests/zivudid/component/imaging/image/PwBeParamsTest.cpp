// The spectral images' back-end parameters: steps wrapped by the image's
// transmitter reach the image's record, its velocity range and the engine's
// PW or CW record; the tissue set waits for tissue mode; the angle goes to
// the other spectral image too; the sweep speed and the colour map reach
// the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/zivudid/component/imaging/image/ImageFixture.h"
#include "zivudid/component/imaging/image/HMGrayMap.h"
#include "zivudid/component/imaging/image/HMarkValues.h"
#include "zivudid/application/UltraSys/SysCtrl/HZivudidProcTable.h"
#include "zivudid/component/imaging/image/HBeImgExamMode.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"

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
  intptr_t Command(HImg& image, int32_t mailId, uint16_t op, intptr_t data = 0) {
    HImgParaQuery q{op, mailId, data, 0};
    image.QueryPara(&q);
    return q.result;
  }
  intptr_t Ask(HImg& image, int32_t mailId) {
    HImgParaValue v{mailId, 0, 0};
    image.GetParaValue(&v);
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

// The sweep-speed index reaches the engine as milliseconds per column, the
// time a spectral line (a column) takes; indexes past the table's end take
// its slowest sweep.
TEST_F(PwBackEnd, TheSweepSpeedReachesTheEngineAsTheLinePeriod) {
  HPwImg pw(nullptr);
  HCwImg cw(nullptr);
  const struct {
    int32_t index, stored, ms;
  } cases[] = {{2, 2, 8}, {0, 1, 4}, {3, 3, 16}, {6, 6, 16}, {9, 6, 16}, {1, 1, 4}};
  for (const auto& c : cases) {
    HImgParaValue speed{1981, 0, c.index};
    pw.SetParaValue(&speed);
    EXPECT_EQ(pw.GetParaRec().sweepSpeed, c.stored) << c.index;
    EXPECT_EQ(HBeImgParam::GetPwSpeed(0), c.ms) << c.index;
    EXPECT_EQ(HBaseImgParam::GetInstance()->GetZivudidLinePeriod(), c.ms) << c.index;
  }
  HImgParaValue speed{1981, 0, 3};
  cw.SetParaValue(&speed);
  EXPECT_EQ(HBeImgParam::GetCwSpeed(0), 16);
  EXPECT_EQ(HBeImgParam::GetPwSpeed(0), 4) << "each kind keeps its own";
  EXPECT_EQ(HBaseImgParam::GetInstance()->GetZivudidLinePeriod(), 16);
}

// Tints that show which map they are: map i's entry v is (i, v, 0), with
// the exam-mode key they were chosen by above.
int32_t TintCount(int32_t) { return 3; }
bool TintTable(int32_t key, int32_t index, uint32_t* out) {
  for (uint32_t v = 0; v < 256; ++v)
    out[v] = static_cast<uint32_t>(key) << 24 | static_cast<uint32_t>(index) << 16 | v << 8;
  return true;
}
constexpr HSpectrumTints kTints{&TintCount, &TintTable};

class SpectrumColours : public PwBackEnd {
 protected:
  SpectrumColours() { SetSpectrumTints(&kTints); }
  ~SpectrumColours() override { SetSpectrumTints(nullptr); }
  // Entry 200 of an engine map: the tint's number in red, or grey.
  static uint32_t Entry(const uint32_t* map) { return map[200]; }
  static constexpr uint32_t kGrey = 200 * 0x010101u;
  static constexpr uint32_t Tint(uint32_t i) { return i << 16 | 200u << 8; }
};

TEST_F(SpectrumColours, TheMapOfTheCurrentModeColoursTheEnginesSpectrum) {
  HPwImg pw(nullptr);
  EXPECT_EQ(Entry(HBeImgParam::GetPwColorMap(0)), kGrey) << "off after a reset";
  Command(pw, 25030, kSet, 1);
  EXPECT_EQ(Entry(HBeImgParam::GetPwColorMap(0)), Tint(1)) << "index 0 shows the first tint";
  Command(pw, 24994, kUp);
  Command(pw, 24994, kUp);
  EXPECT_EQ(pw.GetTdiMode()->GetColorMap(HBePwTDIMode::kOrdinary)->GetIndex(), 2);
  EXPECT_EQ(Entry(HBeImgParam::GetPwColorMap(0)), Tint(2));
  EXPECT_EQ(pw.GetDispParaRec().pseudoColorMap, 2) << "announced to the image";
  // The tissue map waits for tissue mode, then comes with it.
  Command(pw, 25163, kSet, 1);
  Command(pw, 25162, kSet, 3);
  EXPECT_EQ(Entry(HBeImgParam::GetPwColorMap(0)), Tint(2));
  HImgParaValue tissue{2018, 0, 1};
  pw.SetParaValue(&tissue);
  EXPECT_EQ(Entry(HBeImgParam::GetPwColorMap(0)), Tint(3));
  Command(pw, HDPseudoColor::kCurrentMapMail, kUp);
  EXPECT_EQ(Entry(HBeImgParam::GetPwColorMap(0)), Tint(1)) << "the current map wraps to 0, the first tint";
  Command(pw, 25163, kSet, 0);
  EXPECT_EQ(Entry(HBeImgParam::GetPwColorMap(0)), kGrey);
  EXPECT_EQ(Entry(HBeImgParam::GetCwColorMap(0)), kGrey) << "the CW spectrum is not touched";
}

// The maps are those of the exam mode the images are shown under: each
// table is built with the key it answers then.
TEST_F(SpectrumColours, TheMapsAreThoseOfTheExamModeTheImagesAreShownUnder) {
  HBeImgExamMode exam(nullptr);
  HPwImg pw(nullptr);
  HExamModeRecord cardiac{4, 2, {}};
  cardiac.SetName("Cardiac");
  exam.Take(cardiac);
  Command(pw, 25030, kSet, 1);
  EXPECT_EQ(Entry(HBeImgParam::GetPwColorMap(0)), 2u << 24 | Tint(1));
  HExamModeRecord vascular{7, 5, {}};
  vascular.SetName("Vascular");
  exam.Take(vascular);
  Command(pw, 24994, kUp);
  EXPECT_EQ(Entry(HBeImgParam::GetPwColorMap(0)), 5u << 24 | Tint(1));
}

TEST_F(SpectrumColours, WithoutTintsTheSpectrumStaysGrey) {
  SetSpectrumTints(nullptr);
  HCwImg cw(nullptr);
  Command(cw, 25030, kSet, 1);
  Command(cw, 24994, kUp);
  EXPECT_EQ(cw.GetColorMap()->GetIndex(), 0) << "no map to step to";
  EXPECT_EQ(Entry(HBeImgParam::GetCwColorMap(0)), kGrey);
}

// A spectrum's levels are drawn through its grey map: the map keys step
// round the eighteen maps, the rejection round its six levels, and the
// engine's map is the shown map (remapped and rejected), in grey or
// through the tint. PW in its tissue mode has maps of its own.
TEST_F(SpectrumColours, TheSpectrumIsDrawnThroughItsGreyMap) {
  HPwImg pw(nullptr);
  HCwImg cw(nullptr);
  struct Spectrum {
    HImg* image;
    int32_t numberMail, curveMail, rejectMail;
    const uint32_t* (*engine)(int32_t);
  };
  const Spectrum spectra[] = {{&pw, 25155, 25156, 25158, &HBeImgParam::GetPwColorMap},
                              {&cw, 25201, 25202, 25204, &HBeImgParam::GetCwColorMap}};
  for (const Spectrum& s : spectra) {
    SCOPED_TRACE(s.numberMail);
    const uint32_t* map = s.engine(0);
    EXPECT_EQ(map[64], 64 * 0x010101u) << "the straight map after a reset";
    Command(*s.image, s.numberMail, kSet, 18);
    uint8_t pressed[256];
    HMGrayMap::BuildCurve(18, pressed);
    EXPECT_EQ(map[64], pressed[64] * 0x010101u);
    EXPECT_LT(map[64] & 0xFF, 64u);
    Command(*s.image, s.numberMail, kUp);
    EXPECT_EQ(Ask(*s.image, s.numberMail), 1) << "round from the last to the first";
    EXPECT_GT(map[64] & 0xFF, 64u);
    Command(*s.image, s.curveMail, 12);
    EXPECT_EQ(map[64], 64 * 0x010101u) << "made straight";
    Command(*s.image, s.rejectMail, kUp);
    Command(*s.image, s.rejectMail, kUp);
    EXPECT_EQ(Ask(*s.image, s.rejectMail), 2);
    for (int32_t level = 1; level <= 21; ++level) EXPECT_EQ(map[level], 0u) << level;
    EXPECT_EQ(map[200], 200 * 0x010101u);
    Command(*s.image, 24994, kUp);
    EXPECT_EQ(map[200], Tint(1)) << "a map chosen switches the tint on, over the grey map";
    EXPECT_EQ(Ask(*s.image, 25030), 1);
    EXPECT_EQ(map[10], 1u << 16) << "a rejected level shows the tint's colour of none";
  }
  EXPECT_EQ(pw.GetDispParaRec().graySelection, 1) << "the record holds the shown map";
  EXPECT_EQ(pw.GetDispParaRec().graySecond, 2);
  // The tissue maps wait for tissue mode.
  const uint32_t* map = HBeImgParam::GetPwColorMap(0);
  constexpr uint32_t kRejected40 = 1u << 16 | 28u << 8;  // level 40 at rejection 2, tinted
  EXPECT_EQ(map[40], kRejected40);
  Command(pw, 25164, kSet, 5);
  EXPECT_EQ(map[40], kRejected40) << "not in tissue mode";
  HImgParaValue tissue{2018, 0, 1};
  pw.SetParaValue(&tissue);
  EXPECT_EQ(map[40], 0u) << "the tissue map's rejection 5, in grey";
  EXPECT_EQ(map[200], 200 * 0x010101u);
}

// A stored image is drawn through the grey map and the tint it was stored
// with: the record's map number, the shown map's curve and reject, and the
// tint come back to the spectrum's block (PW in each of its modes, CW); a
// record that names no map keeps the map in use and then names it.
TEST_F(SpectrumColours, AStoredImageIsDrawnThroughTheMapsItWasStoredWith) {
  HPwImg pw(nullptr), tissuePw(nullptr);
  HCwImg cw(nullptr);
  HImgParaValue tissue{2018, 0, 1};
  tissuePw.SetParaValue(&tissue);
  struct Spectrum {
    const char* name;
    HImg* image;
    int32_t numberMail, rejectMail, tintMail, switchMail;
    const uint32_t* (*engine)(int32_t);
    std::function<HDopDispParaRec()> record;
    std::function<void(HDopDispParaRec&)> apply;
    std::function<int32_t(const HDopDispParaRec&)> storedNumber;
  };
  const auto recordOf = [](auto& image) { return [&image] {
    HDopDispParaRec r;
    static_cast<HDopDispParaFields&>(r) = image.GetDispParaRec();
    return r;
  }; };
  const Spectrum spectra[] = {
      {"PW", &pw, 25155, 25158, 24994, 25030, &HBeImgParam::GetPwColorMap, recordOf(pw),
       [&](HDopDispParaRec& r) { pw.ApplyDispParaRec(r); }, [](const HDopDispParaRec& r) { return r.graySelection; }},
      {"tissue PW", &tissuePw, 25161, 25164, 25162, 25163, &HBeImgParam::GetPwColorMap, recordOf(tissuePw),
       [&](HDopDispParaRec& r) { tissuePw.ApplyDispParaRec(r); },
       [](const HDopDispParaRec& r) { return r.tdiGraySelection; }},
      {"CW", &cw, 25201, 25204, 24994, 25030, &HBeImgParam::GetCwColorMap, recordOf(cw),
       [&](HDopDispParaRec& r) { cw.ApplyDispParaRec(r); }, [](const HDopDispParaRec& r) { return r.graySelection; }},
  };
  for (const Spectrum& s : spectra) {
    SCOPED_TRACE(s.name);
    const auto engine = [&] { return std::vector<uint32_t>(s.engine(0), s.engine(0) + 256); };
    Command(*s.image, s.numberMail, kSet, 5);
    Command(*s.image, s.rejectMail, kSet, 3);
    Command(*s.image, s.tintMail, kSet, 2);
    ASSERT_EQ(Ask(*s.image, s.switchMail), 1);
    const std::vector<uint32_t> shown = engine();
    HDopDispParaRec stored = s.record();
    // Live again on other maps, and the map stored edited further there.
    Command(*s.image, s.numberMail, kSet, 11);
    Command(*s.image, s.switchMail, kSet, 0);
    Command(*s.image, s.numberMail, kSet, 5);
    Command(*s.image, s.rejectMail, kSet, 0);
    Command(*s.image, s.numberMail, kSet, 11);
    ASSERT_NE(engine(), shown);
    s.apply(stored);
    EXPECT_EQ(engine(), shown) << "the stored image is not drawn as it was stored";
    EXPECT_EQ(Ask(*s.image, s.numberMail), 5);
    EXPECT_EQ(Ask(*s.image, s.rejectMail), 3);
    EXPECT_EQ(Ask(*s.image, s.tintMail), 2);
    EXPECT_EQ(Ask(*s.image, s.switchMail), 1);
    // A record saved before there were spectrum maps.
    Command(*s.image, s.numberMail, kSet, 9);
    const std::vector<uint32_t> nine = engine();
    HDopDispParaRec old = s.record();
    old.graySelection = old.tdiGraySelection = 0;
    s.apply(old);
    EXPECT_EQ(engine(), nine) << "a record without a map changed the map in use";
    EXPECT_EQ(s.storedNumber(s.record()), 9) << "the record does not name the map shown";
  }
}

// PW reads the processing table's first set and CW its second: a CW gain,
// compression or volume step takes CW's own curve, and a gain step also puts
// the set's second gain curve at the level into the front end's IQ sound
// gain of the kind, a smoothing step the set's sound-processing value,
// rounded, into its Hilbert filter order; a set without a usable second
// curve leaves the sound's gain at 1, one without an order the order 3.
TEST_F(PwBackEnd, EachKindTakesItsGainCompressionAndSoundFromItsOwnSet) {
  HZivudidProcTable& table = *GetZivudidProcTable();
  const HZivudidProcTable kept = table;
  HFeImgParam& fe = HFeImgParam::GetInstance();
  const HZivudidFePara keptPw = fe.m_Pw, keptCw = fe.m_Cw;
  // Rising curves, the CW ones apart from PW's at every level.
  const auto fill = [](HZivudidProcSet& set, float base) {
    for (int32_t i = 0; i < 31; ++i) {
      set.gainCurve1[i] = base + 0.01f * static_cast<float>(i);
      set.gainCurve2[i] = 2 * base + 0.1f * static_cast<float>(i);
    }
    const float compression[6] = {0, 8, 0, 3 * base, 1, 2};
    std::copy_n(compression, 6, set.compression);
    for (int32_t i = 0; i < 7; ++i) set.audioGain[i] = base * static_cast<float>(i + 1);
  };
  fill(table.first, 1.0f);
  fill(table.second, 5.0f);
  HPwImg pw(nullptr);
  HCwImg cw(nullptr);
  Command(pw, 25206, kSet, 20);
  Command(cw, 25206, kSet, 10);
  EXPECT_FLOAT_EQ(static_cast<float>(HBeImgParam::GetPwIQSpecGain(0)), table.first.gainCurve1[20]);
  EXPECT_FLOAT_EQ(static_cast<float>(HBeImgParam::GetCwIQSpecGain(0)), table.second.gainCurve1[10]);
  EXPECT_FLOAT_EQ(fe.m_Pw.IQSoundGain, table.first.gainCurve2[20]) << "PW's front-end gain";
  EXPECT_FLOAT_EQ(fe.m_Cw.IQSoundGain, table.second.gainCurve2[10]) << "CW's front-end gain";
  Command(cw, 25208, kSet, 48);
  EXPECT_FLOAT_EQ(HBeImgParam::GetCwLogCoef(0)[3], 15.0f) << "CW's contrast at 48 is its own set's";
  Command(cw, 24322, kSet, 100);
  EXPECT_FLOAT_EQ(HBeImgParam::GetCwSoundGain(0), 35.0f) << "the loudest CW volume is CW's last sound gain";
  table.first.audioProcessing = 7.4f;
  table.second.audioProcessing = 11.6f;
  // Two levels: the second is a step whatever level the image had.
  for (const intptr_t level : {1, 4}) {
    Command(pw, 25190, kSet, level);
    Command(cw, 25190, kSet, level);
  }
  EXPECT_EQ(fe.m_Pw.HilbertFilterRank, 7);
  EXPECT_EQ(fe.m_Cw.HilbertFilterRank, 12);
  table.second.audioProcessing = 1e9f;
  Command(cw, 25190, kSet, 2);
  EXPECT_EQ(fe.m_Cw.HilbertFilterRank, 3) << "no order of the probe's";
  std::fill_n(table.second.gainCurve2, 31, 0.0f);
  Command(cw, 25206, kSet, 11);
  EXPECT_FLOAT_EQ(fe.m_Cw.IQSoundGain, 1.0f) << "no curve of the probe's";
  EXPECT_FLOAT_EQ(fe.m_Pw.IQSoundGain, table.first.gainCurve2[20]) << "a CW step moved PW's front end";
  table = kept;
  fe.m_Pw = keptPw;
  fe.m_Cw = keptCw;
}

// The CW image keeps one parameter per display value; each one reaches the
// engine's CW record through the CW setters, never the PW record.
TEST_F(PwBackEnd, EachCwValueReachesTheEnginesCwRecord) {
  HCwImg cw(nullptr);
  const int32_t pwBaseLine = EngineBaseLine();
  const struct {
    int32_t mailId;
    intptr_t value;
    std::function<double()> engine;
    double expected;
  } cases[] = {
      {25193, 6, [] { return HBeImgParam::GetCwBaseLine(0); }, 192},
      {25021, 1, [] { return HBeImgParam::GetCwReverseImg(0); }, 1},
      {25206, 30, [] { return HBeImgParam::GetCwIQSpecGain(0); }, HDscParamFacade::GainOf(GetZivudidProcTable()->second, 30)},
      {25002, 1, [] { return HBeImgParam::GetCwTraceRng(0); }, 1},
      {24999, 1, [] { return HBeImgParam::GetCwMaxVelTrace(0); }, 1},
      {25092, 1, [] { return HBeImgParam::GetCwAutoTraceSwitch(0); }, 1},
      {25236, 0, [] { return HBeImgParam::GetCwProcSound(0); }, 0},
      {24322, 100, [] { return HBeImgParam::GetCwSoundGain(0); }, HDscParamFacade::AudioLevelOf(GetZivudidProcTable()->second, 100)},
      // The most sensitive level's edge factor and the strongest smoothing
      // (no CW probe levels: the stand-ins).
      {25189, 5, [] { return HBeImgParam::GetCwNoiseGain(0); }, 1.25},
      {25190, 4, [] { return HBeImgParam::GetCwSmoothEdge(0); }, 1},
  };
  for (const auto& c : cases) {
    Command(cw, c.mailId, kSet, c.value);
    EXPECT_DOUBLE_EQ(c.engine(), c.expected) << c.mailId;
  }
  EXPECT_TRUE(HBeImgParam::GetCwProcSound(0)) << "a volume switches the sound on";
  EXPECT_EQ(EngineBaseLine(), pwBaseLine);
  EXPECT_EQ(cw.GetDispParaRec().gain, 100) << "the gain is announced as a percentage";
  EXPECT_EQ(Ask(cw, 25206), 100);
  EXPECT_EQ(Ask(cw, 25193), 6);
  Command(cw, HBePwTDIMode::kInvertBaseLineMail, kUp);
  EXPECT_EQ(cw.GetDispParaRec().baseline, 2);
  EXPECT_EQ(HBeImgParam::GetCwBaseLine(0), 64);
  EXPECT_EQ(Command(cw, 25210, kSet, 1), 0) << "the CW image has no tissue set";
}

// The CW velocity range follows the CW PRF, and the angle is kept alike
// with the PW image.
TEST_F(PwBackEnd, TheCwRangeFollowsItsPrfAndTheAngleIsSharedWithThePwImage) {
  HPwImg pw(nullptr);
  HCwImg cw(nullptr);
  HImgParaValue prf{1983, 0, 4000};
  cw.SetParaValue(&prf);
  EXPECT_NEAR(cw.GetQueryProxy()->GetVelocityMax(), 154, 0.01);
  EXPECT_NEAR(cw.GetQueryProxy()->GetVelocityMin(), -154, 0.01);
  Command(cw, 24993, kSet, 60);
  EXPECT_NEAR(cw.GetQueryProxy()->GetVelocityMax(), 308, 0.1);
  EXPECT_EQ(CwMarkValues(&cw).angle, 60) << "the CW mark reads it";
  EXPECT_EQ(pw.GetQueryProxy()->GetAngle(), 60) << "told to the PW image";
  Command(pw, HDAngle::kQuickMail, 3);
  EXPECT_EQ(cw.GetQueryProxy()->GetAngle(), 0) << "and back";
  Command(cw, 25193, kSet, 0);
  EXPECT_NEAR(cw.GetQueryProxy()->GetVelocityMin(), 0, 0.01);
  EXPECT_NEAR(cw.GetQueryProxy()->GetVelocityMax(), 308, 0.1);
}

// A stored CW image's display record: what differs is taken (the gain from
// its percentage), what is equal reaches the engine again.
TEST_F(PwBackEnd, AStoredRecordsValuesReachTheCwParametersAndTheEngine) {
  HCwImg cw(nullptr);
  HDopDispParaRec stored;
  static_cast<HDopDispParaFields&>(stored) = cw.GetDispParaRec();
  stored.baseline = 2;
  stored.gain = 50;
  stored.reverse = 1;
  stored.angle = -30;
  stored.timeMark = 1;
  stored.pseudoColorMap = 2;
  HBeImgParam::SetCwTraceRng(0, 1);  // the engine lost it: taken again though unchanged
  cw.ApplyDispParaRec(stored);
  EXPECT_EQ(cw.GetValue(HBePwTDIMode::BASE_LINE)->GetValue(), 2);
  EXPECT_EQ(cw.GetValue(HBePwTDIMode::GAIN)->GetValue(), 15);
  EXPECT_EQ(HBeImgParam::GetCwBaseLine(0), 64);
  EXPECT_TRUE(HBeImgParam::GetCwReverseImg(0));
  EXPECT_EQ(HBeImgParam::GetCwTraceRng(0), cw.GetValue(HBePwTDIMode::TRACE_RANGE)->GetValue());
  EXPECT_EQ(cw.GetAngleParameter()->GetValue(), -30);
  EXPECT_TRUE(cw.GetTimeMark()->IsOn());
  EXPECT_EQ(cw.GetColorMap()->GetIndex(), 2);
  EXPECT_EQ(cw.GetDispParaRec().gain, 50) << "reported back";
}

}  // namespace
