/*
 * Checks how the WLAN log watcher turns event log records into posted codes, and how calendar
 * times and journal lines become the numbers it works with. The watcher cases fill a MemoryLog,
 * start a watcher over it with a fixed clock, and wait for scanEnded before they compare the codes
 * gathered in Posts. Later records take two steps, Add and then Change, since adding alone wakes
 * nobody. The watcher reads and posts from its own thread, so both the log and the posts are kept
 * behind locks. The last cases run HTextEventLog on single lines and on a real file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/AppMailQueue.h"
#include "tests/support/ScratchFolder.h"
#include "zivudid/application/periapp/wlan/HEventLog.h"
#include "zivudid/application/periapp/wlan/HWlanLogWatcher.h"
#include "zivudid/application/periapp/wlan/HWlanManager.h"

using HOperationSystem::HEvent;

namespace {
constexpr int32_t kWaitTicks = 1000;  // a deadline, never a pace
// 2026-12-30 12:00:00 UTC
const HUtcTime kNow{2026, 12, 30, 12, 0, 0, 0};
uint32_t NowSeconds() {
  uint32_t s = 0;
  EXPECT_TRUE(SecondsSince1970(kNow, s));
  return s;
}

// A log the test writes; it says when a scan has read to its end.
class MemoryLog : public HEventLog {
 public:
  // age is in seconds before kNow. A negative age wraps in the unsigned subtraction and comes out
  // right: -1 gives one second after kNow. Records must be added with rising numbers, as the first
  // one is taken for the oldest. length is only the size the record claims to have.
  void Add(uint32_t number, int32_t age, uint32_t id, uint32_t length = 64) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_records.push_back({length, number, NowSeconds() - static_cast<uint32_t>(age), id});
  }
  // The events stay registered after being set, so one NotifyChange serves every later Change.
  void Change() {
    std::lock_guard<std::mutex> guard(m_lock);
    for (HEvent* e : m_notify) e->Set();
  }
  bool GetOldestRecordNumber(uint32_t& number) override {
    std::lock_guard<std::mutex> guard(m_lock);
    number = m_records.empty() ? 0 : m_records.front().recordNumber;
    return true;
  }
  bool GetRecordCount(uint32_t& count) override {
    std::lock_guard<std::mutex> guard(m_lock);
    count = static_cast<uint32_t>(m_records.size());
    return true;
  }
  HEventLogRead Read(uint32_t first, uint32_t capacity, std::vector<HEventLogRecord>& records,
                     uint32_t& needed) override {
    std::lock_guard<std::mutex> guard(m_lock);
    firstReads.push_back(first);
    HEventLogRead r = ReadEventLogRecords(m_records, first, capacity, records, needed);
    // The tests look at the posts and the last record number as soon as this is set, so they count
    // on the watcher finishing one batch before it reads again.
    if (r == HEventLogRead::End) scanEnded.Set();
    return r;
  }
  bool NotifyChange(HEvent* event) override {
    std::lock_guard<std::mutex> guard(m_lock);
    m_notify.push_back(event);
    return true;
  }
  std::vector<uint32_t> FirstReads() {
    std::lock_guard<std::mutex> guard(m_lock);
    return firstReads;
  }

  HEvent scanEnded{false, true};

 private:
  std::mutex m_lock;
  std::vector<HEventLogRecord> m_records;
  std::vector<HEvent*> m_notify;
  std::vector<uint32_t> firstReads;
};

// Add runs on the watcher's thread while the test reads, so Codes hands out a copy made under the
// lock.
struct Posts {
  std::mutex lock;
  std::vector<int32_t> codes;
  void Add(int32_t mail, int32_t code) {
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(mail, WLAN_EVENT_MAIL);
    codes.push_back(code);
  }
  std::vector<int32_t> Codes() {
    std::lock_guard<std::mutex> guard(lock);
    return codes;
  }
};

// A watcher over a MemoryLog the test keeps (the watcher owns a forwarder).
struct WatchedLog {
  // The watcher owns the log it is given and destroys it; giving it this forwarder leaves the
  // MemoryLog with the test, which goes on adding records to it.
  class Forward : public HEventLog {
   public:
    explicit Forward(MemoryLog& log) : m_log(log) {}
    bool GetOldestRecordNumber(uint32_t& n) override { return m_log.GetOldestRecordNumber(n); }
    bool GetRecordCount(uint32_t& c) override { return m_log.GetRecordCount(c); }
    HEventLogRead Read(uint32_t f, uint32_t c, std::vector<HEventLogRecord>& r, uint32_t& n) override {
      return m_log.Read(f, c, r, n);
    }
    bool NotifyChange(HEvent* e) override { return m_log.NotifyChange(e); }

   private:
    MemoryLog& m_log;
  };
  // The watcher's callbacks point into this object, so the WatchedLog must outlive the watcher.
  // The cases declare it first, which destroys it last.
  std::unique_ptr<HWlanLogWatcher> Make() {
    return std::make_unique<HWlanLogWatcher>(
        nullptr, [this](const char* name) -> std::unique_ptr<HEventLog> {
          EXPECT_STREQ(name, "System");
          return std::make_unique<Forward>(log);
        },
        [](HUtcTime& t) { return t = kNow, true; },
        [this](int32_t mail, int32_t code, uint16_t) { posts.Add(mail, code); });
  }
  MemoryLog log;
  Posts posts;
};
}  // namespace

TEST(WlanLogTime, SecondsAreCountedFrom1970OnTheCalendar) {
  // The second row drops its 999 milliseconds. 2106-02-07 06:28:15 is the largest 32-bit count, so
  // one second more is refused, as are times before 1970 and dates or hours that do not exist,
  // such as 29 February 2023.
  struct Case {
    HUtcTime time;
    bool ok;
    uint32_t seconds;
  } cases[] = {
      {{1970, 1, 1, 0, 0, 0, 0}, true, 0},
      {{2000, 3, 1, 0, 0, 1, 999}, true, 951868801},
      {{2024, 2, 29, 23, 59, 59, 0}, true, 1709251199},
      {{2106, 2, 7, 6, 28, 15, 0}, true, 4294967295u},
      {{2106, 2, 7, 6, 28, 16, 0}, false, 0},
      {{1969, 12, 31, 23, 59, 59, 0}, false, 0},
      {{2023, 2, 29, 0, 0, 0, 0}, false, 0},
      {{2026, 13, 1, 0, 0, 0, 0}, false, 0},
      {{2026, 4, 31, 0, 0, 0, 0}, false, 0},
      {{2026, 1, 1, 24, 0, 0, 0}, false, 0},
  };
  for (const Case& c : cases) {
    // 7 is a marker: a refused time must leave the output as it was.
    uint32_t s = 7;
    EXPECT_EQ(SecondsSince1970(c.time, s), c.ok) << c.time.year << "-" << c.time.month << "-" << c.time.day;
    EXPECT_EQ(s, c.ok ? c.seconds : 7u);
  }
}

TEST(WlanLogWatcher, TheFirstScanJudgesRecentRecordsByIdentifierAndAge) {
  WatchedLog w;
  w.log.Add(1, 2, 1005);  // the oldest is passed over at start
  w.log.Add(2, 8, 1005);
  w.log.Add(3, 10, 1005);
  w.log.Add(4, -1, 1007);  // stamped in the future: old
  w.log.Add(5, 0, 1007, 2000);  // longer than the read buffer
  w.log.Add(6, 1, 0xC0001066u);
  w.log.Add(7, 1, 0xC0001067u);
  w.log.Add(8, 1, 0x40001067u);  // other severity bits: another event
  w.log.Add(9, 1, 42);
  w.log.Add(10, 9, 1007);
  auto watcher = w.Make();
  ASSERT_TRUE(watcher->Start());
  ASSERT_EQ(w.log.scanEnded.Wait(kWaitTicks), 0);
  // The four codes come from records 2, 5, 6 and 7. An age of 8 seconds still counts in the first
  // scan, while 9 and 10 (records 10 and 3) are too old. Record 5 gives the 14, so a record too
  // long for the buffer must be read again with more room and not skipped.
  EXPECT_EQ(w.posts.Codes(), (std::vector<int32_t>{6, 14, 6, 6}));
  EXPECT_EQ(w.log.FirstReads().front(), 2u);
  // Records that post nothing are passed as well, so the number is that of the last record.
  EXPECT_EQ(watcher->LastRecordNumber(), 10u);
  EXPECT_TRUE(watcher->HasLog());
}

TEST(WlanLogWatcher, ALongLogIsReadFromItsLast29Records) {
  WatchedLog w;
  for (uint32_t n = 100; n < 140; ++n) w.log.Add(n, 1, 1007);
  auto watcher = w.Make();
  ASSERT_TRUE(watcher->Start());
  ASSERT_EQ(w.log.scanEnded.Wait(kWaitTicks), 0);
  // The log holds 100 to 139, so its last 29 records begin at 139 - 29 + 1 = 111. All are one
  // second old and each posts a code.
  EXPECT_EQ(w.log.FirstReads().front(), 111u);
  EXPECT_EQ(w.posts.Codes().size(), 29u);
}

TEST(WlanLogWatcher, EachChangeJudgesOnlyTheNewRecords) {
  WatchedLog w;
  w.log.Add(1, 100, 1007);
  auto watcher = w.Make();
  ASSERT_TRUE(watcher->Start());
  ASSERT_EQ(w.log.scanEnded.Wait(kWaitTicks), 0);
  EXPECT_TRUE(w.posts.Codes().empty());

  // The record goes in before Change, so the scan that Change sets off is sure to find it.
  w.log.Add(2, 3, 1007);
  w.log.Change();
  ASSERT_EQ(w.log.scanEnded.Wait(kWaitTicks), 0);
  EXPECT_EQ(w.posts.Codes(), (std::vector<int32_t>{14}));

  // Seen again after a later change: passed already. The change window is
  // shorter than the first scan's.
  w.log.Add(3, 6, 1005);
  w.log.Add(4, 4, 1005);
  w.log.Change();
  ASSERT_EQ(w.log.scanEnded.Wait(kWaitTicks), 0);
  // Record 4, 4 seconds old, gives the new 6; record 3 is 6 seconds old and gives nothing, though
  // the first scan accepts 8. The 14 of record 2 is not posted a second time.
  EXPECT_EQ(w.posts.Codes(), (std::vector<int32_t>{14, 6}));
  EXPECT_EQ(watcher->LastRecordNumber(), 4u);
}

TEST(WlanLogWatcher, WithoutALogTheThreadStillEndsOnTheStop) {
  Posts posts;
  {
    // The opener returns no log. Start still succeeds, and the end of the block destroys the
    // watcher, so a thread that missed the stop would hang the test here.
    HWlanLogWatcher watcher(
        nullptr, [](const char*) { return std::unique_ptr<HEventLog>(); }, [](HUtcTime& t) { return t = kNow, true; },
        [&posts](int32_t mail, int32_t code, uint16_t) { posts.Add(mail, code); });
    EXPECT_FALSE(watcher.ScanNewRecords(9));
    ASSERT_TRUE(watcher.Start());
    EXPECT_FALSE(watcher.HasLog());
  }
  EXPECT_TRUE(posts.Codes().empty());
}

TEST(WlanLogWatcher, TheDefaultPostGoesToTheApplicationQueueWithTheCodeAsData) {
  AppMailQueue queue;
  PostWlanMail(WLAN_EVENT_MAIL, WLAN_CODE_LOG_LOST, 0);
  HMessage m;
  // A wait of 0 is enough, because the mail was posted on this same thread.
  ASSERT_TRUE(queue.Next(WLAN_EVENT_MAIL, m, 0));
  EXPECT_EQ(m.data, WLAN_CODE_LOG_LOST);
  EXPECT_EQ(m.param, 0);
}

TEST(TextEventLog, JournalLinesAreRecordsInNumberOrder) {
  // A line is number, time, identifier and optional text. A record counts 60 bytes plus its text,
  // so "link refused" with 12 characters gives 72; a closing carriage return adds nothing. The
  // identifier may be decimal or hexadecimal, and 4294967296 is refused as one more than 32 bits
  // hold.
  struct Case {
    const char* line;
    bool ok;
    uint32_t number, time, id, length;
  } cases[] = {
      {"7 1767096000 1007", true, 7, 1767096000, 1007, 60},
      {"8 1767096001 0xC0001066 link refused", true, 8, 1767096001, 0xC0001066u, 72},
      {"  9\t5 1005", true, 9, 5, 1005, 60},
      {"10 5 1007\r", true, 10, 5, 1007, 60},
      {"9 5", false, 0, 0, 0, 0},
      {"9 5 x", false, 0, 0, 0, 0},
      {"9 -5 1005", false, 0, 0, 0, 0},
      {"9 5 4294967296", false, 0, 0, 0, 0},
      {"9x 5 1005", false, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    HEventLogRecord r;
    ASSERT_EQ(HTextEventLog::ParseLine(c.line, r), c.ok) << c.line;
    if (!c.ok) continue;
    EXPECT_EQ(r.recordNumber, c.number);
    EXPECT_EQ(r.timeGenerated, c.time);
    EXPECT_EQ(r.eventId, c.id);
    EXPECT_EQ(r.length, c.length) << c.line;
  }
}

TEST(TextEventLog, AnAppendedJournalLineIsAChangeAndIsRead) {
  const ScratchFolder scratch("wlan-journal");
  const std::filesystem::path dir = scratch.Path();
  const std::string path = (dir / "system.log").string();
  std::ofstream(path) << "3 100 1005\nnot a record\n2 101 1007\n4 102 1007\n";
  HTextEventLog log(path);
  ASSERT_TRUE(log.Open());
  uint32_t oldest = 0, count = 0;
  ASSERT_TRUE(log.GetOldestRecordNumber(oldest) && log.GetRecordCount(count));
  EXPECT_EQ(oldest, 3u);
  EXPECT_EQ(count, 2u);  // 2 does not follow 3

  HEvent change(false, false);
  // Registered before the line is appended, so the change cannot slip by unnoticed.
  ASSERT_TRUE(log.NotifyChange(&change));
  std::ofstream(path, std::ios::app) << "5 103 0xC0001067\n";
  ASSERT_EQ(change.Wait(kWaitTicks), 0);
  std::vector<HEventLogRecord> records;
  uint32_t needed = 0;
  // Records 4 and 5 take 60 bytes each, 120 together, and fit in 1024. Below, 40 bytes cannot hold
  // even one, and needed then says 60.
  ASSERT_EQ(log.Read(4, 1024, records, needed), HEventLogRead::Read);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].eventId, 0xC0001067u);
  EXPECT_EQ(log.Read(6, 1024, records, needed), HEventLogRead::End);
  EXPECT_EQ(log.Read(4, 40, records, needed), HEventLogRead::BufferTooSmall);
  EXPECT_EQ(needed, 60u);
  EXPECT_FALSE(HTextEventLog(path + ".none").Open());
}
