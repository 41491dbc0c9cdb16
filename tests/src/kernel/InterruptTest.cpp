#include <thread>

#include "KernelFixture.h"
#include "src/kernel/HInterrupt.h"
#include "zivudid/framework/commontool/HStopwatch.h"

namespace {

class Counter : public HInterrupt {
 public:
  Counter(std::string name, MailLog* log) : m_name(std::move(name)), m_log(log) {}
  bool IsEnabled() override { return enabled; }
  void OnInterrupt() override { m_log->Add(m_name); }
  bool enabled = true;

 private:
  std::string m_name;
  MailLog* m_log;
};

// Time moves only when the test says so.
class TimerListTest : public KernelTest {
 protected:
  TimerListTest() {
    InstallCommonTimer(&clock);
    InitTimers();
    InitInterrupts();
  }
  ~TimerListTest() override {
    StopAllTimers();
    InitInterrupts();
    InstallCommonTimer(nullptr);
  }
  // One pass of the loop after the clock moved.
  bool Pass(uint64_t advanceUs) {
    clock.Advance(advanceUs);
    return ServiceTimers();
  }
  HManualCommonTimerImp clock;
};

TEST_F(TimerListTest, FiresNoEarlierThanItsPeriodEvenWhenStartedLateInAPass) {
  Counter t("t", &log);
  clock.Advance(30000);  // 30 ms into the pass
  t.Start(50000, true);
  EXPECT_FALSE(Pass(49999));  // 49.999 ms after Start
  EXPECT_TRUE(log.entries.empty());
  EXPECT_TRUE(Pass(1));  // 50 ms after Start
  EXPECT_EQ(log.entries.size(), 1u);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(Pass(100000));
}

TEST_F(TimerListTest, OneFiringPerPassInStartOrder) {
  Counter a("a", &log), b("b", &log);
  a.Start(10000, true);
  b.Start(10000, true);
  EXPECT_TRUE(Pass(10000));
  EXPECT_TRUE(Pass(0));
  EXPECT_FALSE(Pass(0));
  EXPECT_EQ(log.entries, (std::vector<std::string>{"a", "b"}));
}

TEST_F(TimerListTest, StoppedOrDeletedWhileDueNeverFires) {
  Counter a("a", &log);
  auto* b = new Counter("b", &log);
  Counter c("c", &log);
  a.Start(1000, true);
  b->Start(1000, true);
  c.Start(1000, true);
  EXPECT_TRUE(Pass(1000));  // a fires; b and c wait in the due list
  c.Stop();
  delete b;
  EXPECT_FALSE(Pass(0));
  EXPECT_EQ(log.entries, (std::vector<std::string>{"a"}));
}

TEST_F(TimerListTest, LateRepeatingTimerFiresOnceAndCountsFromThatPass) {
  Counter r("r", &log);
  r.Start(10000, false);
  EXPECT_TRUE(Pass(35000));  // three periods late: once
  EXPECT_FALSE(Pass(0));
  EXPECT_FALSE(Pass(9999));
  EXPECT_TRUE(Pass(1));
  EXPECT_EQ(log.entries.size(), 2u);
  EXPECT_TRUE(r.IsActive());
}

TEST_F(TimerListTest, DisabledTimerIsRearmedNotFired) {
  Counter t("t", &log);
  t.enabled = false;
  t.Start(1000, true);
  EXPECT_FALSE(Pass(1000));
  EXPECT_TRUE(t.IsActive());  // a one-shot stays in the list
  t.enabled = true;
  EXPECT_TRUE(Pass(1000));
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TimerListTest, RaisedLineSendsOneMailWhateverTheRaises) {
  HObject root(nullptr, 1);
  Recorder receiver(&root, 381, "R", &log);
  InstallInterrupt(0x20000000, 0, 381, 0x5154, 3, -2);
  std::thread worker([] {
    for (int i = 0; i < 10; ++i) RaiseInterrupt(0x20000000);
  });
  worker.join();
  ServiceInterrupts();
  EXPECT_EQ(PendingInterrupts(), 0u);
  EXPECT_TRUE(Pass(0));
  EXPECT_FALSE(Pass(0));
  EXPECT_EQ(log.entries, (std::vector<std::string>{"R:" + std::to_string(0x5154)}));
  EXPECT_EQ(receiver.last.param, 3);
  EXPECT_EQ(receiver.last.data, -2);  // sign-extended

  // A line without dispatcher ignores raises.
  RaiseInterrupt(0x4);
  EXPECT_EQ(PendingInterrupts(), 0u);

  // Removed while pending: served by the reset dispatcher, reaching nobody.
  RaiseInterrupt(0x20000000);
  RemoveInterrupt(0x20000000);
  ServiceInterrupts();
  Pass(0);
  EXPECT_EQ(log.entries.size(), 1u);
}

TEST_F(TimerListTest, LineDelayRestartsOnEveryRaise) {
  HObject root(nullptr, 1);
  Recorder receiver(&root, 10, "P", &log);
  InstallInterrupt(0x2000, 20000, 10, 0x404c, 0, 0);
  RaiseInterrupt(0x2000);
  ServiceInterrupts();
  EXPECT_FALSE(Pass(15000));
  RaiseInterrupt(0x2000);
  ServiceInterrupts();
  EXPECT_FALSE(Pass(15000));
  EXPECT_TRUE(Pass(5000));
  EXPECT_EQ(log.entries.size(), 1u);
}

class TestClock : public HSysTimer {
 public:
  TestClock(HObject* parent) : HSysTimer(parent, 19) {}
  void OnSystemMail(intptr_t) override {}
  void RefreshClock() override { ReadClock(); }
  void StartAlarm() override { Alarm().Start(300000, false); }
  bool OnAlarm() override {
    ReadClock();
    return true;
  }
  void ReadClock() override {
    ++reads;
    PublishTime();
  }
  void ApplyClock() override { ApplyDateTime(); }
  void ApplyDateTime() override { ++applied; }
  int reads = 0;
  int applied = 0;
};

TEST_F(TimerListTest, SystemClockMails) {
  HObject root(nullptr, 1);
  TestClock clockObject(&root);
  Recorder listener(&root, 0, "L", &log);
  listener.SubscribeMail(CLOCK_MAIL_TIME, ANY_SENDER);
  clockObject.StartAlarm();
  EXPECT_TRUE(Pass(300000));
  EXPECT_EQ(clockObject.reads, 1);
  EXPECT_EQ(listener.last.param, 65);

  HDate bad = HDate(5);  // before the calendar starts
  root.SendMail(19, CLOCK_MAIL_SET_DATE, 0, reinterpret_cast<intptr_t>(&bad));
  EXPECT_EQ(clockObject.applied, 0);
  HDateTime dt{HDate::HDateYMD(2024, 2, 29), HTime::HTimeHMS(13, 5, 0, 0)};
  root.SendMail(19, CLOCK_MAIL_SET_DATE_TIME, 0, reinterpret_cast<intptr_t>(&dt));
  EXPECT_EQ(clockObject.applied, 1);
  EXPECT_EQ(root.SendMail(19, CLOCK_MAIL_GET_DATE, 0, 0), dt.date.DayNumber());
  EXPECT_EQ(root.SendMail(19, CLOCK_MAIL_GET_TIME, 0, 0), dt.time.Milliseconds());
  int32_t y, m, d;
  GetCurrentYMD(y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20240229);
  HTime badTime(HTime::kInvalid);
  root.SendMail(19, CLOCK_MAIL_SET_TIME, 0, reinterpret_cast<intptr_t>(&badTime));
  EXPECT_EQ(clockObject.applied, 1);
}

TEST(TimeValue, SubtractionNeverGoesBelowZero) {
  EXPECT_EQ((HTimeValue{2, 100} - HTimeValue{1, 200}), (HTimeValue{0, 999900}));
  EXPECT_EQ((HTimeValue{1, 0} - HTimeValue{2, 0}), (HTimeValue{0, 0}));
  EXPECT_EQ((HTimeValue{1, 5} - HTimeValue{1, 6}), (HTimeValue{0, 0}));
  EXPECT_EQ((HTimeValue{0, 600000} + HTimeValue{0, 600000}), (HTimeValue{1, 200000}));
}

}  // namespace
