/*
 * Drives all timers from one tick thread and gives access to the host's clocks. A timer registers
 * a callback with the tick thread, which starts with the first registration, counts each client
 * down once per tick and calls those that are due without holding its lock. Removing a client
 * waits for its running callback, except on the tick thread itself. The real-time clock checks its
 * input and then reads and writes local time through a host clock object.
 */
#include "pel/HPosixTime.h"

#include <cerrno>
#include <ctime>

#include "pal/HAssert.h"
#include "pal/HPALFactory.h"
#include "pel/HPosixThread.h"

namespace HOperationSystem {

namespace {

constexpr long kTickNs = 10L * 1000 * 1000;
// Beyond this lag the tick thread gives up catching up and starts afresh.
constexpr int64_t kMaxLagNs = 100LL * 1000 * 1000;

// Tells Remove and Shutdown that they were called from within a callback, where waiting for the
// tick thread would mean waiting for themselves.
thread_local bool t_onTickThread = false;

int64_t ToNs(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

timespec FromNs(int64_t ns) {
  timespec t;
  t.tv_sec = static_cast<time_t>(ns / 1000000000);
  t.tv_nsec = static_cast<long>(ns % 1000000000);
  return t;
}

int64_t MonotonicNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return ToNs(t);
}

std::atomic<uint32_t> g_nextTimerId{0};

// Zero means that no timer runs, so it is skipped when the counter wraps: after 4294967295 the sum
// is 0, and the next round gives 1.
uint32_t NewTimerId() {
  uint32_t id;
  do {
    id = g_nextTimerId.fetch_add(1, std::memory_order_relaxed) + 1;
  } while (id == 0);
  return id;
}

// 2024 and 2000 are leap years, 1900 and 2023 are not.
bool IsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

// --- HTickThread ---

HTickThread& HTickThread::Instance() {
  static HTickThread thread;
  return thread;
}

HTickThread::HTickThread() { m_due.reserve(16); }

void StopHostTicks() { HTickThread::Instance().Shutdown(); }

HTickThread::~HTickThread() { Shutdown(); }

bool HTickThread::IsTickThread() const { return t_onTickThread; }

// The caller holds m_lock, so two first clients cannot start two threads.
bool HTickThread::StartLocked() {
  if (m_running) return true;
  m_stop = false;
  if (pthread_create(&m_thread, nullptr, &HTickThread::Main, this) != 0) return false;
  m_running = true;
  return true;
}

// A period of 0 is raised to 1, since a countdown from 0 would wrap instead of reaching zero. The
// result 0 means that the tick thread could not be started.
uint64_t HTickThread::Add(Callback callback, void* context, uint64_t cookie, uint32_t periodTicks) {
  if (periodTicks == 0) periodTicks = 1;
  std::lock_guard<std::mutex> guard(m_lock);
  if (!StartLocked()) return 0;
  uint64_t id = m_nextId++;
  m_clients.push_back(Client{id, callback, context, cookie, periodTicks, periodTicks});
  return id;
}

void HTickThread::Remove(uint64_t registration) {
  std::unique_lock<std::mutex> guard(m_lock);
  for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
    if (it->id == registration) {
      m_clients.erase(it);
      break;
    }
  }
  // Erasing stops future calls, but one may be under way. After this wait the callback no longer
  // uses its context, and the caller may free it.
  if (!t_onTickThread) m_idle.wait(guard, [&] { return m_current != registration; });
}

int32_t HTickThread::ClientCount() {
  std::lock_guard<std::mutex> guard(m_lock);
  return static_cast<int32_t>(m_clients.size());
}

void HTickThread::Shutdown() {
  pthread_t thread;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_running || t_onTickThread) return;
    m_stop = true;
    thread = m_thread;
  }
  // The join is made without the lock, because Loop must take it to see m_stop. The clients stay
  // listed, and a later Add starts a new thread that serves them again.
  pthread_join(thread, nullptr);
  std::lock_guard<std::mutex> guard(m_lock);
  m_running = false;
  m_stop = false;
}

void* HTickThread::Main(void* self) {
  t_onTickThread = true;
  NamePosixThread(pthread_self(), "HTickThread");
  static_cast<HTickThread*>(self)->Loop();
  return nullptr;
}

void HTickThread::Loop() {
  int64_t next = MonotonicNs();
  for (;;) {
    // Deadlines advance from the previous deadline and not from the present time, so the time
    // spent in callbacks does not add up to drift.
    next += kTickNs;
    timespec deadline = FromNs(next);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
    m_ticks.fetch_add(1, std::memory_order_acq_rel);
    {
      std::lock_guard<std::mutex> guard(m_lock);
      if (m_stop) return;
      for (Client& c : m_clients) {
        // A client with period 3 is called on the third tick after it was added, then on every
        // third one.
        if (--c.countdown == 0) {
          c.countdown = c.period;
          // Copies are collected so that callbacks run without m_lock and may call Add or Remove
          // themselves.
          m_due.push_back(c);
        }
      }
    }
    for (const Client& c : m_due) {
      {
        std::lock_guard<std::mutex> guard(m_lock);
        bool present = false;
        for (const Client& r : m_clients) present = present || r.id == c.id;
        if (!present) continue;  // removed since the tick began
        // Set under the same lock as the check for presence: a Remove comes either before it and
        // prevents the call, or after it and waits for the call to finish.
        m_current = c.id;
      }
      c.callback(c.context, c.cookie);
      {
        std::lock_guard<std::mutex> guard(m_lock);
        m_current = 0;
      }
      m_idle.notify_all();
    }
    m_due.clear();
    int64_t now = MonotonicNs();
    // If callbacks for the tick at 1000 ms end at 1050, the missed ticks follow at once without
    // sleeping. If they end at 1150, the lag is over the limit: counting goes on from 1150, and 15
    // ticks are dropped.
    if (now - next > kMaxLagNs) next = now;
  }
}

// --- HPosixTimer ---

HPosixTimer::HPosixTimer(HTimerClient* client, uint32_t periodMs, bool start)
    : m_client(client), m_periodTicks(periodMs <= PAL_TICK_MS ? 1 : (periodMs + PAL_TICK_MS - 1) / PAL_TICK_MS) {
  // The period has been rounded up to whole ticks, with a minimum of one. For a tick of 10 ms, 25
  // ms gives (25 + 9) / 10 = 3 ticks.
  HASSERT_TEXT(nullptr != client, "NULL != ptimer");
  if (start && client) HASSERT_TEXT(Start() == PAL_OK, "NULL != m_nTimerId");
}

// Stop waits for a running OnTimer on another thread, so the tick thread does not call into a
// destroyed timer.
HPosixTimer::~HPosixTimer() { Stop(); }

int32_t HPosixTimer::Start() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_running) return PAL_OK;
  if (!m_client) return PAL_FAILED;
  uint32_t id = NewTimerId();
  // The id is published before the registration, because the tick thread may call Fire before Add
  // has returned here, and Fire ignores an id that does not match.
  m_timerId.store(id, std::memory_order_release);
  m_registration = HTickThread::Instance().Add(&HPosixTimer::Fire, this, id, m_periodTicks);
  if (m_registration == 0) {
    m_timerId.store(0, std::memory_order_release);
    return PAL_FAILED;
  }
  m_running = true;
  return PAL_OK;
}

int32_t HPosixTimer::Stop() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_running) return PAL_OK;
  if (m_timerId.load(std::memory_order_acquire) == 0) return PAL_FAILED;
  HTickThread::Instance().Remove(m_registration);
  m_registration = 0;
  m_timerId.store(0, std::memory_order_release);
  m_running = false;
  return PAL_OK;
}

bool HPosixTimer::IsRunning() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_running;
}

// Runs on the tick thread and must not take m_lock: Stop holds that lock while it waits for this
// very call to end. The atomic id is compared instead, which drops calls that belong to an earlier
// start.
void HPosixTimer::Fire(void* self, uint64_t timerId) {
  auto* timer = static_cast<HPosixTimer*>(self);
  if (timerId != 0 && timerId == timer->m_timerId.load(std::memory_order_acquire)) timer->m_client->OnTimer();
}

// --- clocks ---

uint32_t HPosixTickClock::GetTicks() { return static_cast<uint32_t>(MonotonicNs() / kTickNs); }

int32_t HSystemHostClock::ReadLocal(HLocalTime& now) {
  timespec t;
  if (clock_gettime(CLOCK_REALTIME, &t) != 0) return PAL_FAILED;
  std::tm tm{};
  if (!localtime_r(&t.tv_sec, &tm)) return PAL_FAILED;
  // The C library counts years from 1900 and months from 0, so 124 and 5 stand for June 2024.
  now.year = tm.tm_year + 1900;
  now.month = tm.tm_mon + 1;
  now.day = tm.tm_mday;
  now.hour = tm.tm_hour;
  now.minute = tm.tm_min;
  now.second = tm.tm_sec;
  now.millisecond = static_cast<int32_t>(t.tv_nsec / 1000000);
  return PAL_OK;
}

int32_t HSystemHostClock::WriteLocal(const HLocalTime& when) {
  std::tm tm{};
  tm.tm_year = when.year - 1900;
  tm.tm_mon = when.month - 1;
  tm.tm_mday = when.day;
  tm.tm_hour = when.hour;
  tm.tm_min = when.minute;
  tm.tm_sec = when.second;
  // A negative value lets mktime work out whether daylight saving time applies on that date.
  tm.tm_isdst = -1;
  time_t seconds = mktime(&tm);
  if (seconds == static_cast<time_t>(-1)) return PAL_FAILED;
  timespec t{seconds, static_cast<long>(when.millisecond) * 1000000};
  // Without the privilege to set the clock the host refuses (EPERM).
  return clock_settime(CLOCK_REALTIME, &t) == 0 ? PAL_OK : PAL_FAILED;
}

int32_t HPosixRealTimeClock::GetDate(int32_t* year, int32_t* month, int32_t* day) {
  HLocalTime now;
  if (m_host.ReadLocal(now) != PAL_OK) return PAL_OK;
  // Callers pass null for the parts they do not want.
  if (year) *year = now.year;
  if (month) *month = now.month;
  if (day) *day = now.day;
  return PAL_OK;
}

int32_t HPosixRealTimeClock::GetTime(int32_t* hour, int32_t* minute, int32_t* second, int32_t* millisecond) {
  HLocalTime now;
  if (m_host.ReadLocal(now) != PAL_OK) return PAL_OK;
  if (hour) *hour = now.hour;
  if (minute) *minute = now.minute;
  if (second) *second = now.second;
  if (millisecond) *millisecond = now.millisecond;
  return PAL_OK;
}

int32_t HPosixRealTimeClock::SetDate(int32_t year, int32_t month, int32_t day) {
  if (!HASSERT_TEXT(year > 1601 && year <= 30827, "year > 1601 && year <= 30827")) return PAL_FAILED;
  if (!HASSERT_TEXT(month >= 1 && month <= 12, "month >= 1 && month <= 12")) return PAL_FAILED;
  bool dayOk;
  switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
      dayOk = HASSERT_TEXT(day >= 1 && day <= 31, "day >= 1 && day <= 31");
      break;
    case 4: case 6: case 9: case 11:
      dayOk = HASSERT_TEXT(day >= 1 && day <= 30, "day >= 1 && day <= 30");
      break;
    case 2:
      // 29 February passes for 2024 and is refused for 2023.
      if (IsLeapYear(year))
        dayOk = HASSERT_TEXT(day >= 1 && day <= 29, "day >= 1 && day <= 29");
      else
        dayOk = HASSERT_TEXT(day >= 1 && day <= 28, "day >= 1 && day <= 28");
      break;
    default:
      dayOk = HASSERT_TEXT(false, "false");
  }
  if (!dayOk) return PAL_FAILED;
  // Only the date is replaced; the time of day comes from the clock. Without a successful read
  // those fields would hold no usable values, so nothing is written then.
  HLocalTime now;
  if (m_host.ReadLocal(now) != PAL_OK) return PAL_FAILED;
  now.year = year;
  now.month = month;
  now.day = day;
  return m_host.WriteLocal(now) == PAL_OK ? PAL_OK : PAL_FAILED;
}

// All four values are checked before the clock is touched, so a refused call changes nothing. A
// leap second of 60 is refused too.
int32_t HPosixRealTimeClock::SetTime(int32_t hour, int32_t minute, int32_t second, int32_t millisecond) {
  if (!HASSERT_TEXT(hour >= 0 && hour < 24, "hour >= 0 && hour < 24")) return PAL_FAILED;
  if (!HASSERT_TEXT(minute >= 0 && minute < 60, "minute >= 0 && minute < 60")) return PAL_FAILED;
  if (!HASSERT_TEXT(second >= 0 && second < 60, "second >= 0 && second < 60")) return PAL_FAILED;
  if (!HASSERT_TEXT(millisecond >= 0 && millisecond < 1000, "millisecond >= 0 && millisecond < 1000"))
    return PAL_FAILED;
  HLocalTime now;
  if (m_host.ReadLocal(now) != PAL_OK) return PAL_FAILED;
  // The date read above is kept, the counterpart of SetDate.
  now.hour = hour;
  now.minute = minute;
  now.second = second;
  now.millisecond = millisecond;
  return m_host.WriteLocal(now) == PAL_OK ? PAL_OK : PAL_FAILED;
}

}  // namespace HOperationSystem
