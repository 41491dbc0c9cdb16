#include "src/kernel/HInterrupt.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <list>
#include <mutex>

#include "zivudid/framework/commontool/HStopwatch.h"

namespace {

struct TimerEntry {
  HInterrupt* interrupt;
  HTimeValue period;
  bool oneShot;
  HTimeValue remaining;
};

// Application thread only.
std::list<TimerEntry> g_timers;
std::deque<HInterrupt*> g_due;
HStopwatch g_listStopwatch;
HStopwatch g_systemStopwatch;

HTimeValue ListElapsed() {
  HTimeValue t;
  g_listStopwatch.Elapsed(t.seconds, t.microseconds);
  return t;
}

// Interrupt lines: the pending mask is written from any thread.
std::atomic<uint32_t> g_enableMask{0};
std::atomic<uint32_t> g_pendingMask{0};
uint32_t g_lineDelay[32];
std::mutex g_interruptLock;

HInterruptDispatcher* LineDispatchers() {
  static HInterruptDispatcher dispatchers[32];
  return dispatchers;
}

int LineOf(uint32_t mask) { return mask ? __builtin_ctz(mask) : -1; }

HDateTime g_now;

}  // namespace

HTimeValue operator+(HTimeValue a, HTimeValue b) {
  uint64_t us = static_cast<uint64_t>(a.microseconds) + b.microseconds;
  return {a.seconds + b.seconds + static_cast<uint32_t>(us / 1000000), static_cast<uint32_t>(us % 1000000)};
}

HTimeValue operator-(HTimeValue a, HTimeValue b) {
  if (b.seconds > a.seconds) return {};
  uint32_t s = a.seconds - b.seconds;
  if (a.microseconds >= b.microseconds) return {s, a.microseconds - b.microseconds};
  if (s == 0) return {};
  return {s - 1, a.microseconds + 1000000 - b.microseconds};
}

// -------------------------------------------------------------- timers

HInterrupt::~HInterrupt() { Stop(); }

void HInterrupt::Start(uint32_t periodMicroseconds, bool oneShot) {
  Stop();
  HTimeValue period = HTimeValue::FromMicroseconds(periodMicroseconds);
  // Counted from the last pass, so a Start late in a pass is not early.
  g_timers.push_back({this, period, oneShot, ListElapsed() + period});
  m_active = true;
}

void HInterrupt::Stop() {
  g_timers.remove_if([this](const TimerEntry& e) { return e.interrupt == this; });
  g_due.erase(std::remove(g_due.begin(), g_due.end(), this), g_due.end());
  m_active = false;
}

void InitTimers() {
  g_listStopwatch.Start();
  for (TimerEntry& e : g_timers) e.interrupt->m_active = false;
  g_timers.clear();
  g_due.clear();
}

bool ServiceTimers() {
  HTimeValue elapsed = ListElapsed();
  g_listStopwatch.Start();
  for (auto it = g_timers.begin(); it != g_timers.end();) {
    if (it->remaining <= elapsed) {
      // Lateness is not made up: the next period counts from this pass.
      it->remaining = it->period;
      HInterrupt* interrupt = it->interrupt;
      if (interrupt->IsEnabled()) {
        if (std::find(g_due.begin(), g_due.end(), interrupt) == g_due.end()) g_due.push_back(interrupt);
        if (it->oneShot) {
          interrupt->m_active = false;
          it = g_timers.erase(it);
          continue;
        }
      }
    } else {
      it->remaining = it->remaining - elapsed;
    }
    ++it;
  }
  if (g_due.empty()) return false;
  HInterrupt* first = g_due.front();
  g_due.pop_front();
  first->OnInterrupt();
  return true;
}

void StopAllTimers() {
  while (!g_timers.empty()) g_timers.front().interrupt->Stop();
  g_due.clear();
}

int32_t ActiveTimerCount() { return static_cast<int32_t>(g_timers.size()); }

void HInterruptDispatcher::Configure(int32_t receiver, int32_t mailId, uint16_t param, int16_t data) {
  m_receiver = receiver;
  m_mailId = mailId;
  m_param = param;
  m_data = data;
}

void HInterruptDispatcher::OnInterrupt() {
  HObject sender;
  sender.SendMail(m_receiver, m_mailId, static_cast<uint16_t>(m_param), static_cast<intptr_t>(m_data));
}

// ------------------------------------------------------------ interrupt lines

void InitInterrupts() {
  std::lock_guard<std::mutex> g(g_interruptLock);
  g_pendingMask = 0;
  g_enableMask = 0;
  for (int i = 0; i < 32; ++i) {
    LineDispatchers()[i].Stop();
    LineDispatchers()[i].Configure(0, 0, 0, 0);
    g_lineDelay[i] = 0;
  }
}

void InstallInterrupt(uint32_t mask, uint32_t delayMicroseconds, int32_t receiver, int32_t mailId, uint16_t param,
                      int32_t data) {
  int line = LineOf(mask);
  if (line < 0) return;
  g_lineDelay[line] = delayMicroseconds;
  LineDispatchers()[line].Configure(receiver, mailId, param, static_cast<int16_t>(data));
  g_enableMask.fetch_or(mask);
}

void RemoveInterrupt(uint32_t mask) {
  int line = LineOf(mask);
  if (line < 0) return;
  LineDispatchers()[line].Configure(0, 0, 0, 0);
  g_enableMask.fetch_and(~mask);
}

void RaiseInterrupt(uint32_t mask) {
  std::lock_guard<std::mutex> g(g_interruptLock);
  if (mask & g_enableMask.load()) g_pendingMask.fetch_or(mask);
}

void ServiceInterrupts() {
  uint32_t pending = g_pendingMask.load();
  if (!pending) return;
  for (int line = 0; line < 32; ++line)
    if (pending & (1u << line)) LineDispatchers()[line].Start(g_lineDelay[line], true);
  std::lock_guard<std::mutex> g(g_interruptLock);
  g_pendingMask.fetch_and(~pending);
}

uint32_t PendingInterrupts() { return g_pendingMask.load(); }

// ------------------------------------------------------------------ clock

namespace {

class HSysTimeAlarmee : public HInterrupt {
 public:
  explicit HSysTimeAlarmee(HSysTimer* timer) : m_timer(timer) {}
  void OnInterrupt() override;

 private:
  HSysTimer* m_timer;
};

}  // namespace

void HSysTimeAlarmee::OnInterrupt() { m_timer->OnAlarm(); }

HSysTimer::HSysTimer(HObject* parent, int32_t id) : HObject(parent, id), m_alarm(new HSysTimeAlarmee(this)) {}

HSysTimer::~HSysTimer() { delete m_alarm; }

void HSysTimer::PublishTime() { PublishMail(CLOCK_MAIL_TIME, 65, reinterpret_cast<intptr_t>(&g_now)); }

void HSysTimer::OnMail(HMessage& record) {
  switch (record.mailId) {
    case CLOCK_MAIL_SET_DATE: {
      auto* d = reinterpret_cast<const HDate*>(record.data);
      if (!d || !d->IsValid()) return;
      g_now.date = *d;
      ApplyDateTime();
      return;
    }
    case CLOCK_MAIL_SET_TIME: {
      auto* t = reinterpret_cast<const HTime*>(record.data);
      if (!t || !t->IsValid()) return;
      g_now.time = *t;
      ApplyDateTime();
      return;
    }
    case CLOCK_MAIL_SET_DATE_TIME: {
      auto* dt = reinterpret_cast<const HDateTime*>(record.data);
      if (!dt || !dt->IsValid()) return;
      g_now = *dt;
      ApplyDateTime();
      return;
    }
    case CLOCK_MAIL_SYSTEM:
      OnSystemMail(record.data);
      return;
    case CLOCK_MAIL_GET_DATE:
      record.result = g_now.date.DayNumber();
      return;
    case CLOCK_MAIL_GET_TIME:
      record.result = g_now.time.Milliseconds();
      return;
    default:
      HObject::OnMail(record);
  }
}

HDateTime& CurrentDateTime() { return g_now; }
void GetCurrentDateTime(HDateTime& out) { out = g_now; }
void GetCurrentDate(HDate& out) { out = g_now.date; }
void GetCurrentTime(HTime& out) { out = g_now.time; }
void GetCurrentDateTimeRaw(int32_t& dayNumber, int32_t& milliseconds) {
  dayNumber = g_now.date.DayNumber();
  milliseconds = g_now.time.Milliseconds();
}
void GetCurrentYMD(int32_t& year, int32_t& month, int32_t& day) { g_now.date.GetYMD(year, month, day); }
void GetCurrentHMS(int32_t& hour, int32_t& minute, int32_t& second) {
  int32_t ms;
  g_now.time.GetHMS(hour, minute, second, ms);
}
void GetSystemElapsed(uint32_t& seconds, uint32_t& microseconds) { g_systemStopwatch.Elapsed(seconds, microseconds); }
void StartSystemStopwatch() { g_systemStopwatch.Start(); }
