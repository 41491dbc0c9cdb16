#pragma once
// The system event log as its readers see it: numbered records, each with
// its length, the second it was generated (UTC, counted from 1970) and its
// 32-bit event identifier (severity bits included). A reader reads forwards
// from a record number into a buffer of a given size, and registers events
// that are set whenever records are added.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pal/HEvent.h"
#include "pal/HTask.h"

struct HEventLogRecord {
  uint32_t length = 0;
  uint32_t recordNumber = 0;
  uint32_t timeGenerated = 0;
  uint32_t eventId = 0;
};

// The fixed part of a record's length; its text follows it.
constexpr uint32_t kEventLogRecordHeaderBytes = 56;

enum class HEventLogRead { Read, BufferTooSmall, End };

class HEventLog {
 public:
  virtual ~HEventLog() = default;
  virtual bool GetOldestRecordNumber(uint32_t& number) = 0;
  virtual bool GetRecordCount(uint32_t& count) = 0;
  // The records from `first` on that fit whole into `capacity` bytes. When
  // the first of them does not fit: BufferTooSmall with its length in
  // `needed`; when there is no record from `first` on: End.
  virtual HEventLogRead Read(uint32_t first, uint32_t capacity, std::vector<HEventLogRecord>& records,
                             uint32_t& needed) = 0;
  // `event` is set each time records are added, until the log is gone.
  virtual bool NotifyChange(HOperationSystem::HEvent* event) = 0;
};

// Picks from `all` (in record order) what a forward read from `first` into
// `capacity` bytes gives.
HEventLogRead ReadEventLogRecords(const std::vector<HEventLogRecord>& all, uint32_t first, uint32_t capacity,
                                  std::vector<HEventLogRecord>& records, uint32_t& needed);

// A journal of text lines, one record a line:
//   <record number> <seconds since 1970 UTC> <event identifier> [text]
// with the identifier in decimal or 0x-hexadecimal. Whatever writes the
// host's wireless events into it (a journal follower, a test) appends lines;
// the file's changes are followed through inotify.
class HTextEventLog : public HEventLog {
 public:
  explicit HTextEventLog(std::string hostPath);
  ~HTextEventLog() override;
  // False when the file cannot be read.
  bool Open();
  bool GetOldestRecordNumber(uint32_t& number) override;
  bool GetRecordCount(uint32_t& count) override;
  HEventLogRead Read(uint32_t first, uint32_t capacity, std::vector<HEventLogRecord>& records,
                     uint32_t& needed) override;
  bool NotifyChange(HOperationSystem::HEvent* event) override;

  // One journal line as a record; false for a line that is not one.
  static bool ParseLine(const std::string& line, HEventLogRecord& record);

 private:
  class Follower;
  bool Load(std::vector<HEventLogRecord>& records);

  std::string m_path;
  std::unique_ptr<Follower> m_follower;
};

// The log named `name` ("System"): the journal file that the setting
// "<name>EventLogFile" names (a program path or a host path); without the
// setting, the "System" log is the host's journal (HJournalEventLog). Null
// when there is none or it cannot be read.
std::unique_ptr<HEventLog> OpenSystemEventLog(const char* name);
