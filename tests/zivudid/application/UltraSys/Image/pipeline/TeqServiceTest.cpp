// The equalisation service: its gain steps and factor, the governed values
// put back from the preset's harmonic or plain defaults in their order, and
// the processor handing it the switch and the levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <tuple>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/Image/HBTeqService.h"
#include "zivudid/application/UltraSys/Image/HDTeqProcess.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"

namespace {

using Sent = std::tuple<int32_t, int32_t, int32_t, intptr_t>;  // object, mail, op, value

// Logs every mail it gets; the harmonic switch answers its query.
class Recorder : public HObject {
 public:
  Recorder(int32_t id, std::vector<Sent>& log, intptr_t answer = 0) : HObject(nullptr, id), m_log(log), m_answer(answer) {}
  void OnMail(HMessage& r) override {
    // The low byte of param is the operation; the rest is masked off so that the expected lists
    // can name it alone.
    m_log.emplace_back(GetObjectId(), r.mailId, r.param & 0xFF, r.data);
    r.result = m_answer;
  }

 private:
  std::vector<Sent>& m_log;
  intptr_t m_answer;
};

// The image preset proxy: the defaults it holds, found or not.
class Proxy : public HObject {
 public:
  Proxy() : HObject(nullptr, IMG_PRESET_PROXY_ID) {}
  void OnMail(HMessage& r) override {
    asked.push_back(r.mailId);
    // Every mail is noted in asked, but only operation 24 is answered. Its data points to the
    // caller's found flag, set only when the value is held, so a held 0 differs from no value.
    if ((r.param & 0xFF) != 24) return;
    const auto it = values.find(r.mailId);
    if (it == values.end()) return;
    *reinterpret_cast<int32_t*>(r.data) = 1;
    r.result = it->second;
  }
  std::map<int32_t, intptr_t> values;
  std::vector<int32_t> asked;
};

// The five objects share one log, so the order of mails across objects can be checked. The
// harmonic object is not among them: a test that needs its answer adds its own Recorder.
struct Governed {
  // Declared first because the recorders keep a reference to it: it is built before them and
  // destroyed after them.
  std::vector<Sent> log;
  Proxy proxy;
  Recorder dynamic{3566, log}, tsi{3581, log}, gain{3569, log}, smooth{3568, log}, map{3794, log};
};

}  // namespace

TEST(TeqService, TheGainFallsOnTheFirstStepAtOrAboveItsWholePart) {
  const auto& steps = HBTeqService::GainSteps();
  EXPECT_EQ(steps.front(), 0);
  EXPECT_EQ(steps.back(), 100);
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_LT(steps[i - 1], steps[i]) << i;
  // 10.5 has whole part 10 and falls on step 10; 31 lies between steps and goes up to 33, index
  // 21. Gains beyond 100, below 0 or not a number give index 0.
  const struct {
    float gain;
    int32_t index;
  } cases[] = {{0.0f, 0}, {10.5f, 10}, {11.0f, 11}, {31.0f, 21}, {72.0f, 34}, {100.0f, 53}, {101.0f, 0},
               {-3.0f, 0}, {NAN, 0}, {1e30f, 0}};
  for (const auto& c : cases) EXPECT_EQ(HBTeqService::GainStepIndex(c.gain), c.index) << c.gain;
  EXPECT_EQ(steps[10], 10);
  EXPECT_EQ(steps[11], 12);
  EXPECT_EQ(steps[21], 33);
}

// The gain picks a point between the two decibel limits, and the factor is 10^(dB / 20): half way
// from -10 to 20 is 5 dB, so 10^0.25 = 1.7783.
TEST(TeqService, TheFactorIsTheGainsShareOfTheRangeInDecibels) {
  EXPECT_NEAR(HBTeqService::GainFactor(-10, 20, 50.0f), 1.7783f, 1e-4f);
  EXPECT_NEAR(HBTeqService::GainFactor(-10, 20, 0.0f), std::pow(10.0f, -0.5f), 1e-6f);
  EXPECT_NEAR(HBTeqService::GainFactor(-10, 20, 100.0f), 10.0f, 1e-5f);
}

TEST(TeqService, TheGovernedValuesTakeTheHarmonicOrThePlainDefaultsInTheirOrder) {
  const struct {
    const char* what;
    intptr_t harmonic;
    std::vector<int32_t> asked;
  } cases[] = {
      {"harmonic on", 1, {24585, 24356, 25085, 24586, 24512}},
      {"harmonic off", 0, {24344, 24356, 24986, 24347, 24511}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Governed g;
    Recorder thi(HBTeqService::kHarmonicObject, g.log, c.harmonic);
    // Each default is 100 plus its place in the asking order, so the log shows which one went
    // where. The last three are sent in the reverse of that order: 104, 103, 102.
    for (size_t i = 0; i < c.asked.size(); ++i) g.proxy.values[c.asked[i]] = 100 + static_cast<intptr_t>(i);
    HBTeqService::Instance().RestoreDefaults();
    EXPECT_EQ(g.proxy.asked, c.asked);
    // The harmonic switch is queried first. The values then go out under the same mail numbers in
    // both cases; only the defaults asked for differ.
    const std::vector<Sent> want = {
        {3634, 24429, 9, 0},      {3566, 24344, 4, 100}, {3581, 24356, 4, 101},
        {3569, 24348, 4, 104},    {3568, 24347, 4, 103}, {3794, 24986, 4, 102},
    };
    EXPECT_EQ(g.log, want);
  }
}

// With no harmonic object to answer, the plain defaults are asked for. A held value goes out with
// operation 4, a missing one as operation 69 with 0.
TEST(TeqService, AValueThePresetDoesNotHoldGoesBackToItsParametersOwnDefault) {
  Governed g;
  g.proxy.values = {{24344, 55}, {24511, 20}};
  HBTeqService::Instance().RestoreDefaults();
  const std::vector<Sent> want = {{3566, 24344, 4, 55}, {3581, 24356, 69, 0}, {3569, 24348, 4, 20},
                                  {3568, 24347, 69, 0}, {3794, 24986, 69, 0}};
  EXPECT_EQ(g.log, want);
}

TEST(TeqService, TheGainSetsItsStepAndHandsItsFactorToTheFrontEnd) {
  FeParaInfo& info = GetFeParaInfo();
  info.Reset();
  GetFeRegImage().Clear();
  HFeParamCalc* calc = HFeParamCalc::GetInstance();
  ASSERT_NE(calc, nullptr);
  int8_t low = 0, high = 0;
  // Level sliders and profile are even, so the weights compared below depend on the gain factor.
  std::fill(std::begin(info.DTGCLevel), std::end(info.DTGCLevel), 50);
  std::fill(std::begin(info.DTGCBackup), std::end(info.DTGCBackup), 50);
  std::fill(std::begin(info.TEQ_Profile), std::end(info.TEQ_Profile), 1.0f);
  calc->GetBGainRange(low, high);
  Governed g;
  const float factor = HBTeqService::Instance().ApplyGain(50.0f);
  EXPECT_FLOAT_EQ(factor, HBTeqService::GainFactor(low, high, 50.0f));
  const std::vector<Sent> want = {{3569, 24348, 4, HBTeqService::GainStepIndex(50.0f)}};
  EXPECT_EQ(g.log, want);
  // The front end's receive weights are those of that factor.
  const uint32_t* words = GetFeRegImage().GetBlock(18).source;
  // A copy is needed, since words points into the live register image that the next two calls
  // change.
  const std::vector<uint32_t> applied(words, words + 256);
  GetFeRegImage().Clear();
  calc->ApplyTeqGain(factor);
  EXPECT_EQ(std::vector<uint32_t>(words, words + 256), applied);
  HFeParamCalc::DeleteInstance();
  info.Reset();
  GetFeRegImage().Clear();
}

TEST(TeqService, SwitchingTheProcessorOnPutsTheDefaultsBackOnceAndItsLevelsAreTheSelections) {
  Governed g;
  Recorder thi(HBTeqService::kHarmonicObject, g.log, 0);
  g.proxy.values = {{24344, 70}};
  HDTeqProcess& teq = HDTeqProcess::GetInstance();
  teq.SetEnhance(false);
  // Only the change from off to on should restore the defaults, so the log starts empty with the
  // processor known to be off.
  g.log.clear();
  teq.SetEnhance(true);
  teq.SetEnhance(true);
  teq.SetEnhance(false);
  const std::vector<Sent> want = {{3634, 24429, 9, 0},  {3566, 24344, 4, 70}, {3581, 24356, 69, 0},
                                  {3569, 24348, 69, 0}, {3568, 24347, 69, 0}, {3794, 24986, 69, 0}};
  EXPECT_EQ(g.log, want) << "on once, again on and off put nothing back";
  teq.SetLevel1(3);
  teq.SetLevel2(7);
  EXPECT_EQ(HBTeqService::Instance().GetLevel(), 3);
  EXPECT_EQ(HBTeqService::Instance().GetCurve(), 7);
  // The service outlives the test and keeps its levels, so they are set to 1 and 5 for whatever
  // runs next.
  teq.SetLevel1(1);
  teq.SetLevel2(5);
}
