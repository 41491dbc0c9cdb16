// The key arbiter's scale rows: the scale knob reaches the scale of the
// scan mode, the CW scale with its direction turned (its steps run from the
// highest pulse rate down); the PW and CW scales' own mails have their
// direction reversed as whole parameters. Stand-ins take the scan-mode
// question and record what the scales receive.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "zivudid/application/UltraSys/HKeyArbiter.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"

namespace {

struct Received {
  int32_t receiver, mail;
  uint16_t param;
  intptr_t data;
  bool operator==(const Received&) const = default;
};

// Answers the scan-mode question with the mode a case sets.
class ScanMode : public HObject {
 public:
  ScanMode() : HObject(nullptr, HScanModePara::kObjectId) {}
  void OnMail(HMessage& record) override {
    if (record.mailId == HScanModePara::kMailId && (record.param & 0xFF) == 9) record.result = mode;
  }
  int32_t mode = 0;
};

// A scale: records its mails and answers with its own id.
class Scale : public HObject {
 public:
  Scale(int32_t id, std::vector<Received>& log) : HObject(nullptr, id), m_log(log) {}
  void OnMail(HMessage& record) override {
    m_log.push_back({GetObjectId(), record.mailId, record.param, record.data});
    record.result = GetObjectId();
  }

 private:
  std::vector<Received>& m_log;
};

class KeyArbiterTest : public testing::Test {
 protected:
  intptr_t Send(int32_t mail, uint16_t param, intptr_t data) {
    HObject sender;
    return sender.SendMail(HKeyArbiter::kObjectId, mail, param, data);
  }

  std::vector<Received> log;
  ScanMode scanMode;
  HKeyArbiter arbiter{nullptr};
  Scale colour{HKeyArbiter::kColourScale, log}, cw{HKeyArbiter::kCwScale, log}, pw{HKeyArbiter::kPwScale, log},
      colourM{HKeyArbiter::kColourMScale, log};
};

TEST_F(KeyArbiterTest, TheScaleKnobStepsTheScaleOfTheScanMode) {
  struct Case {
    int32_t scanMode;
    uint16_t param;
    std::vector<Received> expected;
  };
  const Case cases[] = {
      {2, 2, {{3625, 24400, 2, 1}}},
      {8, 3, {{3625, 24400, 3, 1}}},
      // The CW scale counts its steps the other way: up becomes down.
      {4, 2, {{3674, 24444, 3, 1}}},
      {4, 0x0103, {{3674, 24444, 0x0102, 1}}},
      {4, 4, {{3674, 24444, 4, 1}}},
      {5, 2, {{3587, 24369, 2, 1}}},
      {7, 3, {{3587, 24369, 3, 1}}},
      {10, 2, {{3587, 24369, 2, 1}}},
      {12, 2, {{3587, 24369, 2, 1}}},
      {19, 2, {{3712, 24489, 2, 1}}},
      {20, 3, {{3712, 24489, 3, 1}}},
      // B and M have no scale.
      {0, 2, {}},
      {1, 2, {}},
      {9, 2, {}},
  };
  for (const Case& c : cases) {
    log.clear();
    scanMode.mode = c.scanMode;
    EXPECT_EQ(Send(HKeyArbiter::kScaleKnobMail, c.param, 1), 0) << "the knob's result is not stored";
    EXPECT_EQ(log, c.expected) << "scan mode " << c.scanMode << ", param " << c.param;
  }
}

TEST_F(KeyArbiterTest, TheSpectralScalesMailsGoToTheirScaleWithTheDirectionReversed) {
  struct Case {
    int32_t mail;
    uint16_t param, forwarded;
  };
  const Case cases[] = {
      {24369, 0, 1}, {24369, 2, 1}, {24369, 1, 0}, {24369, 3, 0},
      // Other operations, and steps with a high byte, pass as they are.
      {24369, 4, 4}, {24369, 9, 9}, {24369, 0x0102, 0x0102},
      {24444, 0, 1}, {24444, 2, 1}, {24444, 1, 0}, {24444, 3, 0}, {24444, 4, 4},
  };
  scanMode.mode = 0;
  for (const Case& c : cases) {
    log.clear();
    const int32_t scale = c.mail == 24369 ? 3587 : 3674;
    EXPECT_EQ(Send(c.mail, c.param, 5), scale) << "the scale's answer is the caller's";
    EXPECT_EQ(log, (std::vector<Received>{{scale, c.mail, c.forwarded, 5}})) << c.mail << ", param " << c.param;
  }
}

TEST_F(KeyArbiterTest, OtherMailsReachNoScale) {
  for (int32_t mail : {2289, 24400, 24489, 1})
    for (int32_t mode : {2, 4, 5}) {
      scanMode.mode = mode;
      Send(mail, 2, 1);
    }
  EXPECT_TRUE(log.empty());
}

}  // namespace
