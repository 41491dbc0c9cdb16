#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ConsoleFixture.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"

namespace {

struct Mail {
  int32_t object;
  int32_t mail;
  uint16_t op;
  int64_t data;
  bool operator==(const Mail&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Mail& m) {
  return os << "{" << m.object << ", " << m.mail << ", " << m.op << ", " << m.data << "}";
}

std::vector<Mail>& Received() {
  static std::vector<Mail> r;
  return r;
}

// The mails of the gates carry the address of a float; the value is taken
// while the mail runs.
const std::set<int32_t> kRealMails = {24371, 24372, 24446};

class Receiver : public HObject {
 public:
  explicit Receiver(int32_t id) : HObject(nullptr, id) {}
  void OnMail(HMessage& record) override {
    int64_t data = record.data;
    if (kRealMails.count(record.mailId)) {
      float v;
      std::memcpy(&v, reinterpret_cast<const void*>(record.data), 4);
      data = static_cast<int64_t>(v * 1000.0f);
    }
    Received().push_back({GetObjectId(), record.mailId, record.param, data});
  }
};

class Tuning : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    Received().clear();
    for (int32_t id : {3565, 3610, 3636, 3645, 3664, 3588, 3804, 3836, 3854})
      m_receivers.push_back(std::make_unique<Receiver>(id));
  }
  std::vector<std::unique_ptr<Receiver>> m_receivers;
};

TEST_F(Tuning, CommandsSendTheirParametersOperationAndValue) {
  FeParaInfo& info = GetFeParaInfo();
  const float savedScale = info.DisplayScale;
  info.DisplayScale = 0.25f;
  const struct {
    const char* line;
    std::vector<Mail> mails;
  } cases[] = {
      {"#HDepth ADD 2", {{3565, 24343, 2, 2}}},
      {"#HDepth SET 7", {{3565, 24343, 4, 7}}},
      {"#HDepth add 2", {{3565, 24343, 0x7FFF, 2}}},
      {"#HBDispLineRange SET 10 100", {{3610, 24367, 4, 0x064000A0}}},
      {"#HBDispLineRange ADD 10 100", {}},
      {"#HCDispPointRange SET 2 6", {{3645, 24410, 4, 0x00F00050}}},
      {"#HTDIOnOff SET 5", {{3664, 24437, 4, 1}}},
      {"#HPwSampleGatePos SET 3.5", {{3588, 24371, 4, 3500}}},
      // The gates' steps are no reals: refused.
      {"#HPwSampleGatePos ADD 1", {}},
      {"#UBFoucsPos SET 3", {{3636, 24486, 4, 3}, {3636, 24395, 3, 0}}},
      {"#UBFoucsPos ADD 1", {{3636, 24395, 2, 1}}},
      {"#UBFoucsNum SET 2", {{3636, 24405, 4, 2}, {3636, 24405, 3, 0}}},
      {"#HScanModePara SET BPW", {{3804, 2455, 0, 0}, {3804, 25042, 0, 0}, {3804, 25042, 0, 0}, {3854, 24547, 4, 1}}},
      {"#HScanModePara SET CM",
       {{3804, 2455, 0, 0}, {3804, 25043, 0, 0}, {3804, 25040, 0, 0}, {3804, 25040, 0, 0}, {3836, 25059, 4, 3}}},
      {"#HScanModePara SET B", {{3804, 2455, 0, 0}}},
      {"#HScanModePara ADD M", {}},
  };
  for (const auto& c : cases) {
    Received().clear();
    Run(c.line);
    EXPECT_EQ(Received(), c.mails) << c.line;
  }
  info.DisplayScale = savedScale;
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(Tuning, ARangeWithoutItsSecondValueOrScaleSendsNothing) {
  FeParaInfo& info = GetFeParaInfo();
  const float savedScale = info.DisplayScale;
  info.DisplayScale = 0.0f;
  Run("#HBDispLineRange SET 10\n#HCDispPointRange SET 2 6\n#HDepth ADD");
  info.DisplayScale = savedScale;
  EXPECT_TRUE(Received().empty());
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"HBDispLineRange needs 3 arguments", "display scale error",
                                                  "HDepth needs 2 arguments"}));
}

}  // namespace
