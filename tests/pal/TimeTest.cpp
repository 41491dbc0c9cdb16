/*
 * Exercises the tick thread, the periodic timers that run on it, the tick clock and the real-time
 * clock. Timer tests count firings in a CountingClient, block on its event until the wanted number
 * is reached, then let more ticks pass with AwaitTicks to show that a stopped timer stays silent.
 * Callbacks run on the shared tick thread, so what they use must outlive the registration. Dates
 * and times are set through a FakeHostClock, which records the write instead of changing the
 * host's time.
 */
#include <atomic>
#include <ctime>
#include <memory>

#include "pal/HEvent.h"
#include "pal/HPALFactory.h"
#include "pel/HPosixPALFactory.h"
#include "pel/HPosixTime.h"
#include "PalTestSupport.h"

using namespace paltest;

namespace {

class CountingClient : public HTimerClient {
 public:
  explicit CountingClient(int signalAt = 0) : m_signalAt(signalAt) {}
  void OnTimer() override {
    // calls is raised before the compare, so the first firing is number 1 and the default signalAt
    // of 0 asks for no signal.
    if (++calls == m_signalAt) reached.Set();
  }
  std::atomic<int> calls{0};
  HEvent reached{false, false};

 private:
  int m_signalAt;
};

void AwaitTicks(uint64_t n) {
  // The target is relative to now: called at tick 100, AwaitTicks(3) returns once the count is 103
  // or more.
  uint64_t target = HTickThread::Instance().Ticks() + n;
  AwaitTrue([&] { return HTickThread::Instance().Ticks() >= target; });
}

}  // namespace

TEST(TickThread, CallsItsClientsEveryTick) {
  struct Probe {
    std::atomic<int> calls{0};
    HEvent fifth{false, false};
  } probe;
  auto callback = [](void* context, uint64_t cookie) {
    auto* p = static_cast<Probe*>(context);
    EXPECT_EQ(cookie, 77u);
    EXPECT_TRUE(HTickThread::Instance().IsTickThread());
    if (++p->calls == 5) p->fifth.Set();
  };
  uint64_t id = HTickThread::Instance().Add(callback, &probe, 77, 1);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(probe.fifth.Wait(PAL_WAIT_FOREVER), PAL_OK);
  HTickThread::Instance().Remove(id);
  int after = probe.calls;
  AwaitTicks(3);
  EXPECT_EQ(probe.calls, after);  // nothing runs after Remove returned
}

TEST(TickThread, AClientMayRemoveItselfFromItsCallback) {
  struct Self {
    uint64_t id = 0;
    std::atomic<int> calls{0};
    HEvent done{false, false};
  } self;
  // The first tick may come before Add has returned and self.id is stored. The callback waits for
  // this event, so it cannot try to remove the initial id 0.
  HEvent added(false, false);
  struct Ctx {
    Self* self;
    HEvent* added;
  } ctx{&self, &added};
  auto callback = [](void* context, uint64_t) {
    auto* c = static_cast<Ctx*>(context);
    c->added->Wait(PAL_WAIT_FOREVER);  // the id is known from here on
    ++c->self->calls;
    // A Remove that waited for the running callback to finish would block forever here, because
    // this is that callback.
    HTickThread::Instance().Remove(c->self->id);
    c->self->done.Set();
  };
  self.id = HTickThread::Instance().Add(callback, &ctx, 0, 1);
  added.Set();
  EXPECT_EQ(self.done.Wait(PAL_WAIT_FOREVER), PAL_OK);
  AwaitTicks(3);
  EXPECT_EQ(self.calls, 1);
}

TEST(Timer, StartsOnlyWhenAskedAndStopsForGood) {
  CountingClient client(3);
  std::unique_ptr<HTimerBase> timer(GetPALFactory().CreateTimer(&client, 10, false));
  ASSERT_TRUE(timer);
  // The tick thread is shared, so the count is compared with this starting value and not with
  // zero.
  int32_t clients = HTickThread::Instance().ClientCount();
  EXPECT_EQ(timer->Stop(), PAL_OK);  // stopping a stopped timer
  EXPECT_EQ(timer->Start(), PAL_OK);
  EXPECT_EQ(timer->Start(), PAL_OK);  // still one timer
  EXPECT_EQ(HTickThread::Instance().ClientCount(), clients + 1);
  EXPECT_EQ(client.reached.Wait(PAL_WAIT_FOREVER), PAL_OK);
  EXPECT_EQ(timer->Stop(), PAL_OK);
  EXPECT_EQ(HTickThread::Instance().ClientCount(), clients);
  int after = client.calls;
  AwaitTicks(3);
  EXPECT_EQ(client.calls, after);
  EXPECT_EQ(timer->Stop(), PAL_OK);
}

TEST(Timer, StartNowRunsAndDestructionStops) {
  CountingClient client(2);
  int32_t clients = HTickThread::Instance().ClientCount();
  {
    // Leaving the scope destroys the timer without a Stop, and the client count must still fall
    // back.
    std::unique_ptr<HTimerBase> timer(GetPALFactory().CreateTimer(&client, 20, true));
    EXPECT_EQ(client.reached.Wait(PAL_WAIT_FOREVER), PAL_OK);
  }
  EXPECT_EQ(HTickThread::Instance().ClientCount(), clients);
}

TEST(Timer, FiringsOfAnOlderTimerIdAreIgnored) {
  CountingClient client;
  // A long period keeps the tick thread's own firings out of the way.
  HPosixTimer timer(&client, 1000000, true);
  uint32_t first = timer.TimerId();
  ASSERT_NE(first, 0u);
  timer.Stop();
  EXPECT_EQ(timer.TimerId(), 0u);
  timer.Start();
  uint32_t second = timer.TimerId();
  EXPECT_NE(second, first);
  // Stop sets the id to 0 and the restart gave a new one. A firing that carries the id of the
  // earlier run no longer matches, so it must not reach the client.
  HPosixTimer::Fire(&timer, first);
  EXPECT_EQ(client.calls, 0);
  HPosixTimer::Fire(&timer, second);
  EXPECT_EQ(client.calls, 1);
}

TEST(Timer, PeriodsAreWholeTicks) {
  CountingClient client;
  struct Case {
    uint32_t ms, ticks;
  } cases[] = {{0, 1}, {1, 1}, {10, 1}, {11, 2}, {25, 3}, {100, 10}};
  // Periods are rounded up to ticks of 10 ms, with one tick as the least: 11 ms gives 2, 25 ms
  // gives 3, and 0 still gives 1.
  for (const Case& c : cases) EXPECT_EQ(HPosixTimer(&client, c.ms, false).PeriodTicks(), c.ticks) << c.ms;
}

TEST(Timer, WithoutClientReportsAndCannotStart) {
  AssertProbe probe;
  std::unique_ptr<HTimerBase> timer(GetPALFactory().CreateTimer(nullptr, 10, true));
  EXPECT_EQ(probe.Last(), "NULL != ptimer");
  // The factory hands back a timer object even without a client; the failure shows in the report
  // and in Start.
  EXPECT_EQ(timer->Start(), PAL_FAILED);
}

TEST(TickClock, CountsTenMillisecondTicksOfTheMonotonicClock) {
  std::unique_ptr<HTickClockBase> clock(GetPALFactory().CreateTickClock());
  auto ticksNow = [] {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Whole milliseconds, then a division by 10 that drops the rest: 12 s and 345000000 ns are
    // 12345 ms, or tick 1234. The cast keeps the low 32 bits.
    return static_cast<uint32_t>((static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000) / 10);
  };
  // Reading the same clock before and after brackets the value under test, so no tolerance is
  // needed.
  uint32_t before = ticksNow();
  uint32_t ticks = clock->GetTicks();
  uint32_t after = ticksNow();
  EXPECT_GE(ticks, before);
  EXPECT_LE(ticks, after);
}

namespace {

// A host clock that stands at a fixed time and records what it is told.
class FakeHostClock : public HHostClock {
 public:
  int32_t ReadLocal(HLocalTime& t) override {
    t = now;
    return PAL_OK;
  }
  int32_t WriteLocal(const HLocalTime& t) override {
    // Counted even when the write is refused, so a test can tell a host that refused from a call
    // that never reached it.
    ++writes;
    written = t;
    return refuse ? PAL_FAILED : PAL_OK;
  }
  // The seven values all differ, so a field put in the wrong place shows up in Same.
  HLocalTime now{2023, 6, 15, 13, 45, 30, 250};
  HLocalTime written;
  int writes = 0;
  bool refuse = false;
};

bool Same(const HLocalTime& a, const HLocalTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second && a.millisecond == b.millisecond;
}

}  // namespace

TEST(RealTimeClock, SetDateChecksTheCalendarAndKeepsTheTimeOfDay) {
  struct Case {
    int32_t y, m, d;
    const char* refusal;  // nullptr: accepted
  } cases[] = {
      {2024, 2, 29, nullptr},
      {2000, 2, 29, nullptr},
      {2023, 12, 31, nullptr},
      {2023, 2, 29, "day >= 1 && day <= 28"},
      {1900, 2, 29, "day >= 1 && day <= 28"},
      {2023, 4, 31, "day >= 1 && day <= 30"},
      {2023, 1, 0, "day >= 1 && day <= 31"},
      {2023, 13, 1, "month >= 1 && month <= 12"},
      {2023, 0, 1, "month >= 1 && month <= 12"},
      {1601, 1, 1, "year > 1601 && year <= 30827"},
      {30828, 1, 1, "year > 1601 && year <= 30827"},
  };
  // The table sits on the edges: 2000 is a leap year because 400 divides it, 1900 is not, and the
  // years 1601 and 30828 lie just outside the accepted range.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
    FakeHostClock host;
    HPosixRealTimeClock clock(host);
    AssertProbe probe;
    int32_t r = clock.SetDate(c.y, c.m, c.d);
    if (c.refusal) {
      EXPECT_EQ(r, PAL_FAILED);
      EXPECT_EQ(probe.Last(), c.refusal);
      EXPECT_EQ(host.writes, 0);
    } else {
      EXPECT_EQ(r, PAL_OK);
      EXPECT_EQ(probe.Count(), 0u);
      // Starts from the fake's time and replaces just the date, so 13:45:30.250 must come through
      // unchanged.
      HLocalTime expected = host.now;
      expected.year = c.y;
      expected.month = c.m;
      expected.day = c.d;
      EXPECT_TRUE(Same(host.written, expected));
    }
  }
}

TEST(RealTimeClock, SetTimeChecksItsRangesAndKeepsTheDate) {
  struct Case {
    int32_t h, m, s, ms;
    const char* refusal;
  } cases[] = {
      {0, 0, 0, 0, nullptr},
      {23, 59, 59, 999, nullptr},
      {24, 0, 0, 0, "hour >= 0 && hour < 24"},
      {-1, 0, 0, 0, "hour >= 0 && hour < 24"},
      {0, 60, 0, 0, "minute >= 0 && minute < 60"},
      {0, 0, 60, 0, "second >= 0 && second < 60"},
      {0, 0, 0, 1000, "millisecond >= 0 && millisecond < 1000"},
  };
  for (const Case& c : cases) {
    FakeHostClock host;
    HPosixRealTimeClock clock(host);
    AssertProbe probe;
    int32_t r = clock.SetTime(c.h, c.m, c.s, c.ms);
    if (c.refusal) {
      EXPECT_EQ(r, PAL_FAILED);
      EXPECT_EQ(probe.Last(), c.refusal);
      EXPECT_EQ(host.writes, 0);
    } else {
      EXPECT_EQ(r, PAL_OK);
      HLocalTime expected{host.now.year, host.now.month, host.now.day, c.h, c.m, c.s, c.ms};
      EXPECT_TRUE(Same(host.written, expected));
    }
  }
}

TEST(RealTimeClock, RefusalOfTheHostIsFailure) {
  FakeHostClock host;
  host.refuse = true;
  HPosixRealTimeClock clock(host);
  EXPECT_EQ(clock.SetDate(2024, 1, 1), PAL_FAILED);
  EXPECT_EQ(clock.SetTime(1, 2, 3, 4), PAL_FAILED);
  // Both calls pass valid values, so each gets as far as the host before it fails.
  EXPECT_EQ(host.writes, 2);
}

TEST(RealTimeClock, ReadsOnlyTheAskedFieldsThroughTheFactoryClock) {
  FakeHostClock host;
  auto& factory = static_cast<HPosixPALFactory&>(HostPALFactory());
  factory.SetHostClock(&host);
  std::unique_ptr<HRealTimeClockBase> clock(GetPALFactory().CreateRealTimeClock());
  // The clock made above goes on using the fake after the factory is set back, as the reads below
  // show. Setting it back here also keeps the shared factory from holding a pointer to a local
  // object after the test.
  factory.SetHostClock(nullptr);

  int32_t year = -1, day = -1, minute = -1, ms = -1;
  // A null pointer means that the field is not wanted; the call still succeeds and fills the
  // others.
  EXPECT_EQ(clock->GetDate(&year, nullptr, &day), PAL_OK);
  EXPECT_EQ(clock->GetTime(nullptr, &minute, nullptr, &ms), PAL_OK);
  EXPECT_EQ(year, 2023);
  EXPECT_EQ(day, 15);
  EXPECT_EQ(minute, 45);
  EXPECT_EQ(ms, 250);
  EXPECT_EQ(clock->SetDate(2024, 2, 29), PAL_OK);
  EXPECT_EQ(host.writes, 1);
}

TEST(RealTimeClock, HostClockReadsLocalTime) {
  HSystemHostClock host;
  HLocalTime t;
  ASSERT_EQ(host.ReadLocal(t), PAL_OK);
  time_t now = time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  EXPECT_EQ(t.year, tm.tm_year + 1900);
  EXPECT_GE(t.month, 1);
  EXPECT_LE(t.month, 12);
  EXPECT_GE(t.millisecond, 0);
  EXPECT_LT(t.millisecond, 1000);
}
