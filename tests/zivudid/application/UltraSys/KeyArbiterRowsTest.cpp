// The key arbiter's rows that follow the display mode and the scan mode:
// the spectra's volume, sound switch, base line and automatic calculation
// reach the spectrum that is shown (the volume set on both, the base line
// turned with the spectrum); the gains, filters, frequencies, colour scale,
// focus positions and colour base lines reach the parameter of the mode.
// The base-line key's arbiter picks a frozen spectrum, else the colour B.
// Stand-ins answer the display mode, the scan mode and the images'
// questions, and record what the receivers get.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "src/kernel/HMail.h"
#include "support/DispModeRecordAnswer.h"
#include "zivudid/application/UltraSys/HBaseLinePoleArbiter.h"
#include "zivudid/application/UltraSys/HKeyArbiter.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {

struct Got {
  int32_t receiver, mail;
  uint16_t param;
  intptr_t data;
  bool operator==(const Got&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Got& g) {
  return os << "{" << g.receiver << ", " << g.mail << ", " << g.param << ", " << g.data << "}";
}

// A receiver: answers the questions a case sets (not recorded) and records
// every other mail, answering it with its own answer.
class Receiver : public HObject {
 public:
  Receiver(int32_t id, std::vector<Got>& log) : HObject(nullptr, id), m_log(log) {}
  void OnMail(HMessage& record) override {
    if (const auto it = questions.find(record.mailId); it != questions.end() && (record.param & 0xFF) == 9) {
      record.result = it->second;
      return;
    }
    m_log.push_back({GetObjectId(), record.mailId, record.param, record.data});
    record.result = answer;
  }
  std::map<int32_t, intptr_t> questions;
  intptr_t answer = 0;

 private:
  std::vector<Got>& m_log;
};

// The display-mode context: the description of a case's mode.
using ModeContext = DispModeRecordAnswer;

class ScanModeAnswer : public HObject {
 public:
  ScanModeAnswer() : HObject(nullptr, HScanModePara::kObjectId) {}
  void OnMail(HMessage& record) override {
    if (record.mailId == HScanModePara::kMailId && (record.param & 0xFF) == 9) record.result = mode;
  }
  int32_t mode = 0;
};

constexpr int32_t kPw = PW_TRANSMITTER_ID, kCw = CW_TRANSMITTER_ID, kLayer = 867;
constexpr int32_t kPwB = 16388, kCwB = 20484, kB = 4353;

class KeyArbiterRows : public testing::Test {
 protected:
  intptr_t Send(int32_t receiver, int32_t mail, uint16_t param, intptr_t data) {
    HObject sender;
    return sender.SendMail(receiver, mail, param, data);
  }
  void Mode(int32_t id, bool pw, bool cw, bool tdi = false, bool inverted = false, bool frozen = false) {
    context.info.modeId = id;
    context.info.pwShown = pw;
    context.info.cwShown = cw;
    context.info.frozen = frozen;
    pwImage.questions = {{25160, tdi ? 1 : 0}, {25021, inverted}, {25179, inverted}};
    cwImage.questions = {{25021, inverted}};
  }

  std::vector<Got> log;
  ModeContext context;
  ScanModeAnswer scanMode;
  HKeyArbiter arbiter{nullptr};
  Receiver pwImage{kPw, log}, cwImage{kCw, log}, layer{kLayer, log};
};

// The spectra's controls, by the display mode: the first PW then CW image
// shown takes them; several steps or a set of the volume set the other
// spectrum's volume too and the layer shows it; a switch of the sound
// switches both; the base line steps the other way over a turned spectrum;
// tissue Doppler has its own volume, switch, base line and calculation;
// the trace keys go to the CW spectrum when only it is shown.
TEST_F(KeyArbiterRows, TheSpectraControlsReachTheShownSpectrum) {
  struct Case {
    const char* what;
    int32_t mode;
    bool pw, cw, tdi, inverted;
    int32_t mail;
    uint16_t param;
    std::vector<Got> expected;
    intptr_t result;
  };
  const Case cases[] = {
      {"PW volume, one step", kPwB, true, false, false, false, 24322, 0, {{kPw, 24322, 0, 5}}, 40},
      {"PW volume, steps", kPwB, true, false, false, false, 24322, 2,
       {{kPw, 24322, 2, 5}, {kCw, 24322, 4, 40}, {kLayer, 1933, 2, 40}}, 40},
      {"CW volume set", kCwB, false, true, false, false, 24322, 4,
       {{kCw, 24322, 4, 5}, {kPw, 24322, 4, 41}, {kLayer, 1933, 4, 41}}, 41},
      {"no spectrum: no volume", kB, false, false, false, false, 24322, 2, {}, 0},
      {"volume knob in CW", kCwB, false, true, false, false, 25243, 3,
       {{kCw, 24322, 3, 5}, {kPw, 24322, 4, 41}, {kLayer, 1933, 3, 41}}, 41},
      {"volume knob in TDI", kPwB, true, false, true, false, 25243, 2, {{kPw, 25212, 2, 5}, {kLayer, 2442, 2, 40}}, 40},
      {"the volume asked", kPwB, true, false, false, false, 25243, 9, {{kPw, 24322, 9, 5}}, 40},
      {"sound switched in PW", kPwB, true, false, false, false, 25236, 8,
       {{kPw, 25236, 8, 5}, {kCw, 25236, 4, 40}, {kLayer, 2452, 8, 40}}, 40},
      {"sound knob in CW", kCwB, false, true, false, false, 25244, 7,
       {{kCw, 25236, 7, 5}, {kPw, 25236, 4, 41}, {kLayer, 2452, 7, 41}}, 41},
      {"sound in TDI", kPwB, true, false, true, false, 25236, 6, {{kPw, 25237, 6, 5}, {kLayer, 2453, 6, 40}}, 40},
      {"base line in PW", kPwB, true, false, false, false, 25193, 0, {{kPw, 25193, 0, 5}}, 40},
      {"base line over a turned PW", kPwB, true, false, false, true, 25193, 0x0102, {{kPw, 25193, 0x0103, 5}}, 40},
      {"base line over a turned CW", kCwB, false, true, false, true, 25210, 1, {{kCw, 25193, 0, 5}}, 41},
      {"base line in TDI", kPwB, true, false, true, false, 25193, 1, {{kPw, 25210, 1, 5}}, 40},
      {"base line without a spectral mode", kB, true, false, false, false, 25193, 0, {}, 0},
      {"calculation pressed in PW", kPwB, true, false, false, false, 25092, 8, {{kPw, 25092, 0, 0}}, 40},
      {"calculation asked in CW", kCwB, false, true, false, false, 25092, 9, {{kCw, 25092, 9, 5}}, 41},
      {"calculation in TDI", kPwB, true, false, true, false, 25092, 0, {{kPw, 25191, 0, 0}}, 40},
      {"calculation on the B page", kB, false, false, false, false, 25092, 8, {{kPw, 25092, 0, 0}}, 40},
      {"trace key in CW", kCwB, false, true, false, false, 24999, 8, {{kCw, 24999, 8, 5}}, 41},
      {"trace key in PW", kPwB, true, false, false, false, 25190, 2, {{kPw, 25190, 2, 5}}, 40},
      {"time mark without a spectrum", kB, false, false, false, false, 25003, 8, {{kPw, 25003, 8, 5}}, 40},
  };
  pwImage.answer = 40;
  cwImage.answer = 41;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    Mode(c.mode, c.pw, c.cw, c.tdi, c.inverted);
    EXPECT_EQ(Send(HKeyArbiter::kObjectId, c.mail, c.param, 5), c.result);
    EXPECT_EQ(log, c.expected);
  }
}

// The rows that follow the scan or the display mode; where the table says
// so the receiver's answer is not the caller's.
TEST_F(KeyArbiterRows, TheModesControlsReachTheParameterOfTheMode) {
  struct Case {
    const char* what;
    int32_t scanMode, mode;
    int32_t mail;
    std::vector<int32_t> receivers;  // each gets the step under its mail
    std::vector<int32_t> mails;
    bool stored;
  };
  const Case cases[] = {
      {"B gain", 0, kB, 24348, {3569}, {24348}, true},
      {"B gain in contrast", 16, 36865, 24348, {3708}, {24551}, false},
      {"M gain", 1, 8193, 24349, {3570}, {24349}, true},
      {"M gain in anatomical M", 1, 40961, 24349, {3569}, {24348}, false},
      {"spectral gain in CW", 4, kCwB, 25206, {kCw}, {25206}, false},
      {"spectral gain in PW", 5, kPwB, 25206, {kPw}, {25206}, true},
      {"spectral gain outside the spectra", 1, 8193, 25206, {3570}, {24349}, true},
      {"colour gain", 8, 4353, 24383, {3599}, {24383}, true},
      {"colour gain in B", 0, kB, 24383, {}, {}, false},
      {"colour scale", 2, 4353, 24400, {3625}, {24400}, true},
      {"colour M scale", 19, 8193, 24400, {3712}, {24489}, true},
      {"filter key in CW", 4, kCwB, 24380, {3677}, {24448}, false},
      {"filter key in PW", 10, kPwB, 24380, {3678}, {24447}, false},
      {"filter key in B", 0, kB, 24380, {}, {}, false},
      {"PW filter", 0, kB, 24447, {3678}, {24447}, true},
      {"frequency key in colour", 8, 4353, 24394, {3626}, {24401}, false},
      {"frequency key in CW", 4, kCwB, 24394, {3664}, {24437}, false},
      {"frequency key in PW", 5, kPwB, 24394, {3628}, {24403}, false},
      {"frequency key in triplex", 10, kPwB, 24394, {3628, 3626}, {24403, 24401}, false},
      {"frequency key in B", 0, kB, 24394, {}, {}, false},
      // The keys read the focus through here too.
      {"B focus", 0, kB, 24395, {3636}, {24395}, true},
      {"colour focus", 8, 4353, 24408, {3639}, {24408}, true},
  };
  std::vector<std::unique_ptr<Receiver>> receivers;
  for (int32_t id : {3569, 3708, 3570, 3599, 3625, 3712, 3677, 3678, 3626, 3664, 3628, 3636, 3639}) {
    receivers.push_back(std::make_unique<Receiver>(id, log));
    receivers.back()->answer = 70;
  }
  pwImage.answer = cwImage.answer = 70;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    Mode(c.mode, c.mode == kPwB, c.mode == kCwB);
    scanMode.mode = c.scanMode;
    std::vector<Got> expected;
    for (size_t i = 0; i < c.receivers.size(); ++i) expected.push_back({c.receivers[i], c.mails[i], 0x0102, 3});
    EXPECT_EQ(Send(HKeyArbiter::kObjectId, c.mail, 0x0102, 3), c.stored ? 70 : 0);
    EXPECT_EQ(log, expected);
  }
}

// The focus knobs step the way the screen shows the depth: where it runs
// down or right (upright at 0 or 270 degrees, upside down at 90 or 180) as
// they come, a step up going deeper; where it runs up or left, turned.
TEST(KeyArbiterFocus, AFocusStepFollowsTheDepthOnTheScreen) {
  const struct {
    bool upDown;
    int32_t rotation;
    uint16_t param, expected;
  } cases[] = {
      {false, 0, 0, 0},  {false, 0, 2, 2},  {false, 270, 1, 1},    {true, 90, 2, 2},
      {true, 180, 3, 3}, {true, 0, 0, 1},   {true, 0, 2, 3},       {true, 270, 1, 0},
      {false, 90, 0x0101, 0x0100},           {false, 180, 3, 2},    {true, 0, 4, 4}, {true, 0, 9, 9},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HKeyArbiter::FocusParam(c.param, true, c.upDown, c.rotation), c.expected)
        << c.upDown << " " << c.rotation << " " << c.param;
  EXPECT_EQ(HKeyArbiter::FocusParam(0, false, false, 0), 0) << "no B picture: as it came";
}

// The colour base lines step the other way where the picture's colour map
// is inverted: the M image's in the M states, else the B image's.
TEST_F(KeyArbiterRows, TheColourBaseLineTurnsWithTheInvertedMapOfItsImage) {
  Receiver colour{3906, log}, bImage{B_TRANSMITTER_ID, log}, mImage{M_TRANSMITTER_ID, log};
  colour.answer = 12;
  const struct {
    int32_t mode, mail;
    bool bInverted, mInverted;
    uint16_t expected;
  } cases[] = {
      {kB, 24996, false, true, 0},  {kB, 24996, true, false, 1},     {8193, 24996, true, false, 0},
      {8193, 25134, false, true, 1}, {49160, 25134, false, true, 1}, {kB, 25134, false, true, 0},
  };
  for (const auto& c : cases) {
    log.clear();
    Mode(c.mode, false, false);
    bImage.questions = {{24995, c.bInverted}, {25135, c.bInverted}};
    mImage.questions = {{24995, c.mInverted}, {25135, c.mInverted}};
    EXPECT_EQ(Send(HKeyArbiter::kObjectId, c.mail, 0, 2), 12);
    EXPECT_EQ(log, (std::vector<Got>{{3906, c.mail, c.expected, 2}})) << c.mode << " " << c.mail;
  }
}

// Either wall filter's change is told once under the notice both share.
TEST_F(KeyArbiterRows, AWallFilterChangeIsToldUnderTheSharedNotice) {
  class Listener : public HObject {
   public:
    Listener() : HObject(nullptr, HObject::AutoId{}) { SubscribeMail(HKeyArbiter::kFilterChangedMail, ANY_SENDER); }
    ~Listener() override { UnsubscribeMail(HKeyArbiter::kFilterChangedMail, ANY_SENDER); }
    void OnMail(HMessage& record) override { heard.push_back(record.data); }
    std::vector<intptr_t> heard;
  } listener;
  HObject filter;
  filter.PublishMail(1985, 65, 3);
  filter.PublishMail(1986, 65, 5);
  EXPECT_EQ(listener.heard, (std::vector<intptr_t>{3, 5}));
}

// The base-line key: a frozen PW spectrum first, then a frozen CW one, then
// the B picture while the colour flag is up; otherwise nobody.
TEST_F(KeyArbiterRows, TheBaseLineKeyMovesAFrozenSpectrumElseTheColourB) {
  Receiver bImage{B_TRANSMITTER_ID, log};
  bImage.answer = 30;
  pwImage.answer = 10;
  cwImage.answer = 20;
  const struct {
    bool pw, cw, frozen, colour;
    int32_t receiver;
  } cases[] = {
      {true, true, true, true, kPw},  {false, true, true, true, kCw},  {true, false, false, true, B_TRANSMITTER_ID},
      {true, true, false, false, 0}, {false, false, true, true, B_TRANSMITTER_ID}, {false, false, true, false, 0},
  };
  for (const auto& c : cases) {
    log.clear();
    Mode(kPwB, c.pw, c.cw, false, false, c.frozen);
    Send(HBaseLinePoleArbiter::kObjectId, HBaseLinePoleArbiter::kColourFlagMail, 0, c.colour ? 1 : 0);
    const intptr_t result = Send(HBaseLinePoleArbiter::kObjectId, HBaseLinePoleArbiter::kBaseLineKeyMail, 1, 4);
    std::vector<Got> expected;
    if (c.receiver) expected.push_back({c.receiver, 2289, 1, 4});
    EXPECT_EQ(log, expected) << c.pw << c.cw << c.frozen << c.colour;
    EXPECT_EQ(result, c.receiver == kPw ? 10 : c.receiver == kCw ? 20 : c.receiver ? 30 : 0);
  }
  log.clear();
  Send(HKeyArbiter::kObjectId, HBaseLinePoleArbiter::kBaseLineKeyMail, 1, 4);
  EXPECT_TRUE(log.empty()) << "the key arbiter itself leaves the key alone";
}

}  // namespace
