// The notices of the front-end computation reach the fixed receivers with
// their mail, parameter and data, and the published ones come in the name
// of the parameter object that subscribers filter on.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"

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
  n.SetPwScale(21);
  n.SetCScale(7);
  n.SendProbeSlotFlag(true);
  n.SendProbeSlotFlag(false);
  n.SendProbeSlotMode(0x1234);
  n.BeginHolderBatch();
  n.EndHolderBatch();
  n.ShowHelpText("");
  const std::vector<Seen> want = {
      {3587, 24556, 0, reinterpret_cast<intptr_t>(&limit), 0},
      {3587, 24369, 4, 21, 0},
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

// The display parameters answer a query with their value; the refresh must
// set back exactly what they answered before it reset them.
class Answering : public Tap {
 public:
  Answering(int32_t id, std::vector<Seen>* log, intptr_t value) : Tap(id, log) {
    peek = [value](HMessage& m) {
      if ((m.param & 0xFF) == 9) m.result = value;
    };
  }
};

TEST(FeNotifierTest, DisplayRangeRefreshesResetRecalculateAndSetBackWhatWasThere) {
  std::vector<Seen> log;
  Tap holders(3783, &log), lines(3610, &log);
  Answering density(3594, &log, 3), points(3657, &log, 0x01DF000A), exam(3586, &log, 0);
  HFeNotifier& n = HFeNotifier::GetInstance();
  n.RefreshBDisplayRanges();
  const std::vector<Seen> ranges = {
      {3783, 24453, 0, 0, 0},          {3594, 24368, 9, 0, 0},  {3657, 24431, 9, 0, 0},
      {3594, 24368, 69, 0, 0},         {3610, 24367, 69, 0, 0}, {3657, 24431, 69, 0, 0},
      {3610, 24367, 83, 0, 0},         {3594, 24368, 4, 3, 0},  {3657, 24431, 4, 0x01DF000A, 0},
      {3783, 24454, 0, 0, 0},
  };
  EXPECT_EQ(log, ranges);

  log.clear();
  n.RefreshBDisplayLines();
  const std::vector<Seen> lineOnly = {
      {3610, 24367, 69, 0, 0}, {3594, 24368, 9, 0, 0}, {3594, 24368, 69, 0, 0}, {3594, 24368, 4, 3, 0}};
  EXPECT_EQ(log, lineOnly);
}

TEST(FeNotifierTest, ProbeExamRequestIsPostedWithTheCurrentSocketProbeAndExam) {
  std::vector<Seen> log;
  Answering exam(3586, &log, 0x2107);
  Tap chief(3562, &log);
  HProbeSockets& sockets = HProbeLink::GetInstance().Sockets();
  const HProbeSockets before = sockets;
  sockets.current = 2;
  sockets.inUse = 33;
  HFeNotifier& n = HFeNotifier::GetInstance();
  n.NotifyProbeGeneralInfo();
  ASSERT_EQ(log.size(), 1u) << "asked for the exam, nothing delivered yet";
  HMessage posted;
  ASSERT_TRUE(PopMail(posted));
  EXPECT_EQ(posted.receiver, 3562);
  EXPECT_EQ(posted.mailId, 24463);
  EXPECT_EQ(posted.param, 0);
  const auto* record = reinterpret_cast<const int32_t*>(posted.data);
  EXPECT_EQ(std::vector<int32_t>(record, record + 3), (std::vector<int32_t>{2, 33, 0x2107}));
  // The record is one and reused: a second request before the first is
  // handled carries the newer values for both.
  sockets.current = 0;
  n.NotifyProbeGeneralInfo();
  EXPECT_EQ(record[0], 0);
  ASSERT_TRUE(PopMail(posted));
  sockets = before;
}

}  // namespace
