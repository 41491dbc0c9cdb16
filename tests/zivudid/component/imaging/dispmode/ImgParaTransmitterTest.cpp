// The image roles' transmitters: mails to a role reach the image the display
// mode made its partner, as a value query or a command; what the partner
// reports comes back out under the role's id, and nothing from an image
// that no longer plays the role. The image functions' one address hands
// the common tint mails to the main image of the mode and gathers the
// roles' tints into its own two publications.
#include <map>
#include <string>
#include <vector>

#include "tests/zivudid/component/imaging/dispmode/DispModeFixture.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/component/imaging/dispmode/HImgFuncMux.h"
#include "zivudid/component/imaging/dispmode/HImgParaTransmitter.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"

namespace {

// An image that answers value queries and commands with what it was asked.
class PartnerImage : public HObject {
 public:
  PartnerImage(int32_t id, std::vector<std::string>& heard) : HObject(nullptr, id), m_heard(heard) {}
  // Values answered other than 70.
  std::map<int32_t, intptr_t> values;
  void OnMail(HMessage& r) override {
    if (r.mailId == 52) {
      auto* v = reinterpret_cast<HImgParaValue*>(r.data);
      m_heard.push_back("value " + std::to_string(v->paraId) + " sub " + std::to_string(v->subCode));
      const auto known = values.find(v->paraId);
      v->value = known == values.end() ? 70 : known->second;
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

// What the image the colour transmitter serves publishes of its colour
// comes out of the transmitter again, the availabilities under the common
// ids; what another image publishes does not.
TEST_F(ImgParaTransmitterTest, TheColourTransmitterPublishesTheValuesOfTheImageItServes) {
  auto* colour = dynamic_cast<HColorMsgTransmitter*>(HObjectIdTable::Find(HColorMsgTransmitter::kObjectId));
  ASSERT_NE(colour, nullptr);
  HObject* b = HObjectIdTable::Find(3794);
  HObject* m = HObjectIdTable::Find(3795);
  ASSERT_TRUE(b && m);
  struct Case {
    int32_t target;
    HObject* from;
    int32_t mail, heardAs;  // 0: not heard
  };
  const Case cases[] = {
      {HColorMsgTransmitter::kB, b, 2270, 2270}, {HColorMsgTransmitter::kB, b, 2288, 2413},
      {HColorMsgTransmitter::kB, m, 2270, 0},    {HColorMsgTransmitter::kM, m, 2388, 2413},
      {HColorMsgTransmitter::kM, b, 1924, 0},    {HColorMsgTransmitter::kM, m, 2391, 2416},
      {HColorMsgTransmitter::kB, b, 1924, 1924},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mail) + " from " + std::to_string(c.from->GetObjectId()));
    colour->SelectTarget(c.target);
    RoleListener own(c.mail, HColorMsgTransmitter::kObjectId), common(c.heardAs ? c.heardAs : 2413,
                                                                         HColorMsgTransmitter::kObjectId);
    c.from->PublishMail(c.mail, 65, 7);
    const std::vector<std::string> once{"65:7"}, none;
    EXPECT_EQ(own.heard, c.heardAs == c.mail ? once : none);
    if (c.heardAs != c.mail) {
      EXPECT_EQ(common.heard, c.heardAs ? once : none);
    }
  }
}

// The common tint mails reach the tint of the image the mode is about, by
// that image's kind: the M trace in M/B, the spectrum beside B in the mode
// the PW image is in, else the B picture.
TEST_F(ImgParaTransmitterTest, TheCommonTintMailsReachTheMainImagesOwn) {
  StartLive();
  struct Case {
    int32_t mode;
    intptr_t pwMode;
    int32_t mail;
    int32_t partner, reaches;
  };
  const Case cases[] = {
      {0x1101, 0, HImgFuncMux::kMapMail, 3737, 24975},    {0x1101, 0, HImgFuncMux::kSwitchMail, 3737, 25028},
      {0x2001, 0, HImgFuncMux::kMapMail, 3741, 24976},    {0x2001, 0, HImgFuncMux::kSwitchMail, 3741, 25029},
      {0x4008, 0, HImgFuncMux::kMapMail, 3813, 24994},    {0x4008, 1, HImgFuncMux::kMapMail, 3813, 25162},
      {0x4008, 1, HImgFuncMux::kSwitchMail, 3813, 25163},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.mail) + " PW mode " + std::to_string(c.pwMode));
    context->ChangeMode(c.mode);
    ASSERT_EQ(Mode(), c.mode);
    // The images the mode does not stand for hear nothing.
    std::vector<std::string> others;
    const auto ears = [&](int32_t id) -> std::vector<std::string>& { return id == c.partner ? heard : others; };
    PartnerImage b(3737, ears(3737)), m(3741, ears(3741)), pw(3813, ears(3813));
    pw.values[25160] = c.pwMode;
    heard.clear();
    EXPECT_EQ(ToRole(HImgFuncMux::kObjectId, c.mail, 2, 1), 5) << "the image's answer comes back";
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), "command " + std::to_string(c.reaches) + " op 2 data 1");
    EXPECT_TRUE(others.empty()) << others.front();
  }
}

// A role's tint comes back out as the mux's own publication, from that role
// only, as one change of the batch, and the Colorize item's lamp is told
// when whether the mode's picture is tinted changes.
TEST_F(ImgParaTransmitterTest, ARolesTintIsPublishedAgainAndLightsTheColorizeItem) {
  AddMaskableItems({HImgFuncMux::kColorizeItem});
  struct Forget {
    ~Forget() { GetFuncItemCatalog().RemoveItem(HImgFuncMux::kColorizeItem); }
  } forget;
  StartLive();
  context->ChangeMode(0x1101);
  MailSink ui(UI_CENTER_ID, trace);
  PartnerImage b(3737, heard);
  RoleListener state(HImgFuncMux::kStatePublished, HImgFuncMux::kObjectId);
  RoleListener function(HImgFuncMux::kFunctionPublished, HImgFuncMux::kObjectId);
  HObject* role = HObjectIdTable::Find(3794);
  ASSERT_NE(role, nullptr);
  const auto told = [&] {
    std::vector<std::string> lamps;
    for (const std::string& line : trace)
      if (line.rfind("mail 9 16420 ", 0) == 0) lamps.push_back(line.substr(13, line.find(' ', 13) - 13));
    return lamps;
  };

  HChangeCollector::CreateInstance()->Begin();
  HObject stranger(nullptr, 3700);
  stranger.PublishMail(2302, 65, 1);
  EXPECT_TRUE(state.heard.empty()) << "only the B role's switch is taken";
  trace.clear();
  b.values[25028] = 1;
  role->PublishMail(2302, 65, 1);
  EXPECT_EQ(state.heard, (std::vector<std::string>{"65:1"}));
  EXPECT_TRUE(told().empty()) << "the lamp is lit already";
  role->PublishMail(2244, 65, 3);
  EXPECT_EQ(function.heard, (std::vector<std::string>{"65:3"}));
  HChangeCollector::GetInstance()->End();
  const HIdentifiableVariant* changes = nullptr;
  int32_t count = 0;
  HChangeCollector::GetInstance()->GetChanges(changes, count);
  int32_t mine = 0;
  for (int32_t i = 0; i < count; ++i) mine += changes[i].GetObjectId() == HImgFuncMux::kObjectId ? 1 : 0;
  EXPECT_EQ(mine, 2) << "each publication is one change";
  HChangeCollector::DestroyInstance();

  b.values[25028] = 0;
  role->PublishMail(2302, 65, 0);
  EXPECT_EQ(told(), (std::vector<std::string>{"p257"})) << "not tinted: the lamp goes dark";
  // What the UI centre does with it.
  GetFuncItemCatalog().SetItemFlags(HImgFuncMux::kColorizeItem, FUNC_FLAG_OFF, true);
  role->PublishMail(2302, 65, 0);
  EXPECT_EQ(told().size(), 1u) << "told only when it changes";
  b.values[25028] = 1;
  role->PublishMail(2302, 65, 1);
  EXPECT_EQ(told(), (std::vector<std::string>{"p257", "p1"}));
}

}  // namespace
