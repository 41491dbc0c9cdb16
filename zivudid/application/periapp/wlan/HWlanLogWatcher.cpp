/*
 * Reads new event-log records on a thread and posts a mail for each recent one that tells of a
 * lost or refused link. Start registers m_change with the log before the thread runs, so records
 * added during the first scan still wake it. The thread sets its start position, scans once, then
 * waits on m_change and m_stop. ScanNewRecords and HandleRecords share m_lastRecord, which carries
 * the position from one read to the next. The calendar helpers turn the clock's time into the
 * seconds that records are stamped with.
 */
#include "zivudid/application/periapp/wlan/HWlanLogWatcher.h"

#include <ctime>
#include <vector>

#include "pal/HLog.h"
#include "pal/HPALFactory.h"
#include "pal/HTask.h"
#include "zivudid/framework/arch/HMsgManager.h"

using HOperationSystem::HTask;
using HOperationSystem::HWaitable;

namespace {
constexpr uint32_t kEventLogBufferBytes = 1024;
// At start the last records of the log are looked at again.
constexpr uint32_t kEventLogStartBack = 30;
// Compared with the whole 32-bit identifier, so the severity bits of the two long ones have to
// stay in the constants.
constexpr uint32_t kIdRefusedA = 1005, kIdLost = 1007, kIdRefusedB = 0xC0001066u, kIdRefusedC = 0xC0001067u;
constexpr int64_t kFileTimeUnitsPerSecond = 10000000;
// 1970-01-01 on the 100-ns scale counted from 1601-01-01.
constexpr int64_t kFileTimeOf1970 = 116444736000000000LL;

// Days from 1601-01-01 to the given date of the Gregorian calendar.
int64_t DaysSince1601(int64_t y, int64_t m, int64_t d) {
  // The year is taken to begin in March, which puts the leap day at its end; January and February
  // count to the year before.
  y -= m <= 2;
  const int64_t era = y / 400;
  const int64_t yoe = y - era * 400;
  // With March as month 0, 1 March gives 0 and 29 February gives 337 + 28 = 365.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 the parts are 4 * 146097 + 135080 - 584694 = 134774 days, which is
  // kFileTimeOf1970 in days.
  return era * 146097 + doe - 584694;  // days from 0000-03-01 to 1601-01-01
}

bool ToFileTime(const HUtcTime& t, int64_t& units) {
  // February stands at 29 here; the leap test below refuses the 29th in other years.
  static constexpr uint8_t kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (t.year < 1601 || t.year > 30827 || t.month < 1 || t.month > 12 || t.day < 1 || t.hour > 23 ||
      t.minute > 59 || t.second > 59 || t.milliseconds > 999)
    return false;
  const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
  if (t.day > kDays[t.month - 1] || (t.month == 2 && t.day == 29 && !leap)) return false;
  const int64_t seconds = DaysSince1601(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
  units = seconds * kFileTimeUnitsPerSecond + int64_t{t.milliseconds} * 10000;
  return true;
}

bool HostUtcNow(HUtcTime& now) {
  timespec ts{};
  std::tm tm{};
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0 || !gmtime_r(&ts.tv_sec, &tm)) return false;
  now.year = static_cast<uint16_t>(tm.tm_year + 1900);
  now.month = static_cast<uint16_t>(tm.tm_mon + 1);
  now.day = static_cast<uint16_t>(tm.tm_mday);
  now.hour = static_cast<uint16_t>(tm.tm_hour);
  now.minute = static_cast<uint16_t>(tm.tm_min);
  // A leap second (60) is taken as 59, because ToFileTime refuses seconds above 59.
  now.second = static_cast<uint16_t>(tm.tm_sec > 59 ? 59 : tm.tm_sec);
  now.milliseconds = static_cast<uint16_t>(ts.tv_nsec / 1000000);
  return true;
}
}  // namespace

bool SecondsSince1970(const HUtcTime& time, uint32_t& seconds) {
  int64_t units = 0;
  if (!ToFileTime(time, units)) return false;
  const int64_t s = (units - kFileTimeOf1970) / kFileTimeUnitsPerSecond;
  // The division rounds towards zero, so half a second before 1970 also gives s = 0; only the
  // comparison of the units refuses it.
  if (units < kFileTimeOf1970 || s > int64_t{UINT32_MAX}) return false;
  seconds = static_cast<uint32_t>(s);
  return true;
}

void PostWlanMail(int32_t mail, int32_t code, uint16_t param) {
  (void)PostToAppThread(mail, param, code);
}

class HWlanLogWatcher::Thread : public HTask {
 public:
  explicit Thread(HWlanLogWatcher* watcher) : m_watcher(watcher) {}
  ~Thread() override { Terminate(); }
  int32_t Run() override { return EventLogWatchThread(m_watcher); }

 private:
  HWlanLogWatcher* m_watcher;
};

HWlanLogWatcher::HWlanLogWatcher(HWlanManager* manager, OpenLog open, Clock clock, Poster post)
    : m_manager(manager),
      m_open(open ? std::move(open) : OpenLog(OpenSystemEventLog)),
      m_clock(clock ? std::move(clock) : Clock(HostUtcNow)),
      m_post(post ? std::move(post) : Poster(PostWlanMail)) {}

HWlanLogWatcher::~HWlanLogWatcher() {
  // Without a thread nothing reads the log, and the members can simply go.
  if (!m_thread) return;
  m_stop.Set();
  // The thread may be reading the log: it ends before the log goes.
  if (m_thread->Wait(HOperationSystem::PAL_TERMINATE_WAIT_TICKS) != 0 &&
      m_thread->Terminate() != HOperationSystem::PAL_OK) {
    HLogFormat(HLogLevel::Error, "WLAN event-log watcher did not end");
    (void)m_thread.release();
    (void)m_log.release();
  }
}

// A missing log does not stop the start: the thread then runs without scanning and waits for the
// stop event. A second call returns false.
bool HWlanLogWatcher::Start() {
  if (m_thread) return false;
  m_log = m_open("System");
  if (m_log && !m_log->NotifyChange(&m_change))
    HLogFormat(HLogLevel::Warning, "WLAN event-log watcher: no change notices from the log");
  m_thread = std::make_unique<Thread>(this);
  return m_thread->Resume() == 0;
}

void HWlanLogWatcher::HandleRecords(const std::vector<HEventLogRecord>& records, uint32_t now, uint32_t window) {
  // With now 100 and a window of 5, a record of second 96 is posted and one of 95 is not. Old and
  // unrelated records still move m_lastRecord on, which is what lets the scan's loop reach the
  // end.
  for (const HEventLogRecord& r : records) {
    // Unsigned: a record stamped in the future counts as old.
    if (now - r.timeGenerated < window) {
      if (r.eventId == kIdLost)
        m_post(WLAN_EVENT_MAIL, WLAN_CODE_LOG_LOST, 0);
      else if (r.eventId == kIdRefusedA || r.eventId == kIdRefusedB || r.eventId == kIdRefusedC)
        m_post(WLAN_EVENT_MAIL, WLAN_CODE_LOG_REFUSED, 0);
    }
    if (r.recordNumber > m_lastRecord.load()) m_lastRecord = r.recordNumber;
  }
}

bool HWlanLogWatcher::ScanNewRecords(uint32_t window) {
  if (!m_log) return false;
  uint32_t now = 0;
  HUtcTime utc;
  // With now at 0 the unsigned age of a present-day record is huge, so a failed clock posts
  // nothing for it while the position still advances.
  if (!m_clock(utc) || !SecondsSince1970(utc, now)) now = 0;
  std::vector<HEventLogRecord> records;
  for (;;) {
    uint32_t needed = 0;
    HEventLogRead result = m_log->Read(m_lastRecord.load() + 1, kEventLogBufferBytes, records, needed);
    // A record longer than the buffer: once more with the size it needs.
    if (result == HEventLogRead::BufferTooSmall)
      result = m_log->Read(m_lastRecord.load() + 1, needed, records, needed);
    if (result != HEventLogRead::Read) return true;
    HandleRecords(records, now, window);
  }
}

int32_t HWlanLogWatcher::EventLogWatchThread(HWlanLogWatcher* watcher) {
  // With oldest 1 and count 100 the position becomes 71, and the first read asks for record 72.
  uint32_t oldest = 0, count = 0;
  if (watcher->m_log && watcher->m_log->GetOldestRecordNumber(oldest) && watcher->m_log->GetRecordCount(count))
    watcher->m_lastRecord = count > kEventLogStartBack ? oldest + (count - kEventLogStartBack) : oldest;
  watcher->ScanNewRecords(kWlanLogStartWindow);
  // The order gives the index that the wait reports: 0 for a change, 1 for stop.
  HWaitable* objects[2] = {watcher->m_change.GetWaitable(), watcher->m_stop.GetWaitable()};
  int32_t code = -1;
  for (;;) {
    int32_t signalled = -1;
    const int32_t result = HOperationSystem::WaitForObjects(objects, 2, false, HOperationSystem::PAL_WAIT_FOREVER,
                                                            &signalled);
    if (result == 2) continue;
    if (result != 0) break;
    if (signalled == 1) {
      code = 0;
      break;
    }
    // Manual reset: cleared before the read, so a change during it wakes
    // the thread again.
    watcher->m_change.Reset();
    watcher->ScanNewRecords(kWlanLogChangeWindow);
  }
  // 0 after a stop, -1 after a failed wait; until here ExitCode gives 1.
  watcher->m_exitCode = code;
  return code;
}
