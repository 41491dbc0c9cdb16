// The notices of the front-end computation reach the fixed receivers with
// their mail, parameter and data, and the published ones come in the name
// of the parameter object that subscribers filter on.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"

namespace {

struct Seen {
  int32_t receiver, mail;
  uint16_t param;
  intptr_t data;
  int32_t senderId;
  bool operator==(const Seen&) const = default;
};

class Tap : public HObject {
 public:
  Tap(int32_t id, std::vector<Seen>* log) : HObject(nullptr, id), m_log(log) {}
  void OnMail(HMessage& m) override {
    m_log->push_back({GetObjectId(), m.mailId, m.param, m.data, m.sender ? m.sender->GetObjectId() : -1});
    if (peek) peek(m);
  }
  std::function<void(HMessage&)> peek;

 private:
  std::vector<Seen>* m_log;
};

TEST(FeNotifierTest, EachNoticeIsItsReceiversMailWithItsParameterAndData) {
  std::vector<Seen> log;
  Tap pw(3587, &log), slots(3663, &log), holders(3783, &log), help(17, &log), cScale(3625, &log);
  HFeNotifier& n = HFeNotifier::GetInstance();
  int32_t limit = 12;
  n.SetPwScaleLimit(&limit);
  n.SetCScale(7);
  n.SendProbeSlotFlag(true);
  n.SendProbeSlotFlag(false);
  n.SendProbeSlotMode(0x1234);
  n.BeginHolderBatch();
  n.EndHolderBatch();
  n.ShowHelpText("");
  const std::vector<Seen> want = {
      {3587, 24556, 0, reinterpret_cast<intptr_t>(&limit), 0},
      {3625, 24400, 4, 7, 0},
      {3663, 24553, 0, 0, 0},
      {3663, 24553, 0, 1, 0},
      {3663, 24523, 0x34, 0, 0},
      {3783, 2058, 0, 0, 0},
      {3783, 2059, 0, 0, 0},
      {17, 16407, 0, 0, 0},
  };
  EXPECT_EQ(log, want);

  // Values the receiver reads through the data pointer while it handles the mail.
  log.clear();
  std::string text;
  help.peek = [&text](HMessage& m) {
    if (m.mailId == 16406) text = reinterpret_cast<const char*>(m.data);
  };
  n.ShowHelpText("Probe data written");
  EXPECT_EQ(text, "Probe data written");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].param, 1);
}

TEST(FeNotifierTest, PublishedValuesComeFromTheParameterTheySpeakFor) {
  std::vector<Seen> log;
  Tap listener(0, &log);
  // Only B receive lines in the name of 3692 and Zivudid PRFs of 3629.
  listener.SubscribeMail(2001, 3692);
  listener.SubscribeMail(1947, 3629);
  listener.SubscribeMail(1966, 3656);
  HFeNotifier& n = HFeNotifier::GetInstance();
  n.PublishBRecvLines(5, 130);
  n.PublishDPrf(4167);
  n.PublishRange1966(2, 3);
  n.PublishCPrf(900);  // nobody listens
  const std::vector<Seen> want = {
      {0, 2001, 65, 130 << 16 | 5, 3692},
      {0, 1947, 65, 4167, 3629},
      {0, 1966, 65, 2 << 16 | 3, 3656},
  };
  EXPECT_EQ(log, want);
}

}  // namespace
