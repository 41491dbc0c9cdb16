#pragma once
// Watches the system event log on a thread of its own and turns the recent
// events that mean the wireless link was lost or refused into the WLAN
// manager's event mails: identifiers 1005, 0xC0001066 and 0xC0001067 give
// code 6, identifier 1007 gives code 14. Each record is judged once: the
// number of the last record looked at only grows.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "pal/HEvent.h"
#include "zivudid/application/preset/HNetAdapter.h"
#include "zivudid/application/periapp/wlan/HEventLog.h"

class HWlanManager;

// A calendar time in UTC.
struct HUtcTime {
  uint16_t year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, milliseconds = 0;
};

// Seconds from 1970-01-01 00:00:00 UTC to `time`; false for a time that is
// not a calendar time from 1601 on.
bool SecondsSince1970(const HUtcTime& time, uint32_t& seconds);

constexpr int32_t WLAN_EVENT_MAIL = MAIL_WLAN_STATE;
constexpr int32_t WLAN_CODE_LOG_REFUSED = 6, WLAN_CODE_LOG_LOST = 14;
// The window of the first scan and of each later one, in seconds.
constexpr uint32_t kWlanLogStartWindow = 9, kWlanLogChangeWindow = 5;

// Puts the mail (receiver 0, the code as its data) into the application
// thread's queue; lost when the queue is full. Any thread.
void PostWlanMail(int32_t mail, int32_t code, uint16_t param);

class HWlanLogWatcher {
 public:
  using OpenLog = std::function<std::unique_ptr<HEventLog>(const char* name)>;
  using Clock = std::function<bool(HUtcTime&)>;
  using Poster = std::function<void(int32_t mail, int32_t code, uint16_t param)>;

  // Without arguments: the system's "System" log, the host's clock and the
  // application thread's queue.
  explicit HWlanLogWatcher(HWlanManager* manager, OpenLog open = {}, Clock clock = {}, Poster post = {});
  // Stops the thread and waits for it before the log and the events go.
  ~HWlanLogWatcher();
  HWlanLogWatcher(const HWlanLogWatcher&) = delete;
  HWlanLogWatcher& operator=(const HWlanLogWatcher&) = delete;

  // Opens the log, registers for its changes and starts the thread.
  bool Start();
  // Reads what was added since the last record looked at, posting for the
  // records younger than `window` seconds; false without a log.
  bool ScanNewRecords(uint32_t window);
  bool HasLog() const { return m_log != nullptr; }
  uint32_t LastRecordNumber() const { return m_lastRecord.load(); }
  // The thread's exit code once it ended, else 1.
  int32_t ExitCode() const { return m_exitCode.load(); }

  // The thread's body: the start position, the first scan, then one scan per
  // change of the log until the stop event.
  static int32_t EventLogWatchThread(HWlanLogWatcher* watcher);

 private:
  class Thread;
  void HandleRecords(const std::vector<HEventLogRecord>& records, uint32_t now, uint32_t window);

  std::unique_ptr<Thread> m_thread;
  HOperationSystem::HEvent m_stop{false, true};
  HOperationSystem::HEvent m_change{false, false};
  // Declared after the events: it goes first, so that its follower stops
  // setting them before they are gone.
  std::unique_ptr<HEventLog> m_log;
  std::atomic<uint32_t> m_lastRecord{0};
  std::atomic<int32_t> m_exitCode{1};
  HWlanManager* m_manager;
  OpenLog m_open;
  Clock m_clock;
  Poster m_post;
};
