// The image roles' transmitters: mails to a role reach the image the display
// mode made its partner, as a value query or a command; what the partner
// reports comes back out under the role's id, and nothing from an image
// that no longer plays the role.
#include <string>
#include <vector>

#include "tests/zivudid/component/imaging/dispmode/DispModeFixture.h"
#include "zivudid/component/imaging/dispmode/HImgParaTransmitter.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"

namespace {

// An image that answers value queries and commands with what it was asked.
class PartnerImage : public HObject {
 public:
  PartnerImage(int32_t id, std::vector<std::string>& heard) : HObject(nullptr, id), m_heard(heard) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == 52) {
      auto* v = reinterpret_cast<HImgParaValue*>(r.data);
      m_heard.push_back("value " + std::to_string(v->paraId) + " sub " + std::to_string(v->subCode));
      v->value = 70;
    } else if (r.mailId == 25018) {
      auto* q = reinterpret_cast<HImgParaQuery*>(r.data);
      m_heard.push_back("command " + std::to_string(q->mailId) + " op " + std::to_string(q->param) + " data " +
                        std::to_string(q->data));
      q->result = 5;
    } else {
      m_heard.push_back("mail " + std::to_string(r.mailId));
      r.result = 9;
    }
  }

 private:
  std::vector<std::string>& m_heard;
};

// What the role publishes, by the role's id only.
class RoleListener : public HObject {
 public:
  RoleListener(int32_t mail, int32_t role) : HObject(nullptr, HObject::AutoId{}) { SubscribeMail(mail, role); }
  void OnMail(HMessage& r) override { heard.push_back(std::to_string(r.param) + ":" + std::to_string(r.data)); }
  std::vector<std::string> heard;
};

class ImgParaTransmitterTest : public DispModeTest {
 protected:
  intptr_t ToRole(int32_t role, int32_t mail, uint16_t param, intptr_t data, intptr_t before = -1) {
    HMessage record(nullptr, role, mail, param, data, 0, before);
    HObject* transmitter = HObjectIdTable::Find(role);
    if (!transmitter) return -2;
    transmitter->OnMail(record);
    return record.result;
  }
  std::vector<std::string> heard;
};

TEST_F(ImgParaTransmitterTest, MailsToARoleReachItsPartnerImage) {
  PartnerImage pw(3813, heard);
  EXPECT_EQ(ToRole(3811, 24547, 0x0209, 0), 70) << "a value query answers with the partner's value";
  EXPECT_EQ(ToRole(3811, 25236, 4, 1), 5) << "a command answers with the partner's answer";
  EXPECT_EQ(ToRole(3811, 24951, 2, 0), 9) << "the parameter view question goes as it is";
  EXPECT_EQ(heard, (std::vector<std::string>{"value 24547 sub 2", "command 25236 op 4 data 1", "mail 24951"}));
  // Without a partner the mail is dropped and its result stays.
  res->SetTransmitterPartner(3811, 0);
  EXPECT_EQ(ToRole(3811, 24547, 9, 0, 44), 44);
  EXPECT_EQ(heard.size(), 3u);
}

TEST_F(ImgParaTransmitterTest, AReportedValueIsPublishedUnderTheRoleByItsPartnerOnly) {
  constexpr int32_t kSweepSpeed = 1981;
  RoleListener listener(kSweepSpeed, 3795);
  HMImg m(nullptr);
  HImgParaValue value{kSweepSpeed, 0, 3};
  m.SetParaValue(&value);
  EXPECT_EQ(listener.heard, (std::vector<std::string>{"65:3"}));
  // The second M image reports to the same role, but is not its partner
  // until a display shows it.
  HMImg second(nullptr, 3742);
  value.value = 4;
  second.SetParaValue(&value);
  EXPECT_EQ(listener.heard.size(), 1u) << "a stale image cannot publish";
  res->SetTransmitterPartner(3795, 3742);
  second.SetParaValue(&value);
  EXPECT_EQ(listener.heard.back(), "65:4");
}

// The colour keys' transmitter hands its mails to the transmitter of the
// image it serves, the four common colour-mode mails turned into that
// image's own; another choice of image keeps the one in force.
TEST_F(ImgParaTransmitterTest, TheColourTransmitterSendsToTheChosenImagesTransmitter) {
  auto* colour = dynamic_cast<HColorMsgTransmitter*>(HObjectIdTable::Find(HColorMsgTransmitter::kObjectId));
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->GetSource(), 3794) << "the B image's at first";
  struct Case {
    int32_t target, transmitter, partner;
    int32_t mail, reaches;
  };
  const Case cases[] = {
      {HColorMsgTransmitter::kB, 3794, 3737, 25184, 25215},   {HColorMsgTransmitter::kM, 3795, 3741, 25183, 25151},
      {HColorMsgTransmitter::kAM, 3884, 3867, 25184, 25268},  {HColorMsgTransmitter::kAM, 3884, 3867, 25186, 25270},
      {HColorMsgTransmitter::kAM, 3884, 3867, 25022, 25022},  {5, 3884, 3867, 25185, 25269},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mail);
    heard.clear();
    PartnerImage image(c.partner, heard);
    res->SetTransmitterPartner(c.transmitter, c.partner);
    colour->SelectTarget(c.target);
    EXPECT_EQ(colour->GetSource(), c.transmitter);
    EXPECT_EQ(ToRole(HColorMsgTransmitter::kObjectId, c.mail, 2, 1), 5) << "the image's answer comes back";
    EXPECT_EQ(heard, (std::vector<std::string>{"command " + std::to_string(c.reaches) + " op 2 data 1"}));
  }
}

}  // namespace
