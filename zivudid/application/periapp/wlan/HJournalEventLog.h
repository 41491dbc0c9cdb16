#pragma once
// The host's own system log as the WLAN watcher's event log: the systemd
// journal's messages of the wireless supplicant, each message that tells a
// lost or refused link taken as a record with its event identifier (the
// other messages are no records here). Records are numbered from 1 in
// journal order from the journal's start as this reader found it; a thread
// of its own follows the journal and sets the registered events when
// entries are added.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "zivudid/application/periapp/wlan/HEventLog.h"

// The event identifier a supplicant message stands for: a lost link 1007,
// an association refused 1005, an authentication refused 0xC0001066, a
// network given up 0xC0001067; false for any other message.
bool JournalMessageEventId(const std::string& message, uint32_t& id);

class HJournalEventLog : public HEventLog {
 public:
  // The messages of the program of that identifier (the supplicant's).
  explicit HJournalEventLog(std::string identifier = "wpa_supplicant");
  ~HJournalEventLog() override;
  // False when the journal cannot be opened.
  bool Open();
  bool GetOldestRecordNumber(uint32_t& number) override;
  bool GetRecordCount(uint32_t& count) override;
  HEventLogRead Read(uint32_t first, uint32_t capacity, std::vector<HEventLogRecord>& records,
                     uint32_t& needed) override;
  bool NotifyChange(HOperationSystem::HEvent* event) override;

 private:
  class Follower;
  struct Journal;
  // Takes in the entries added since the last call.
  void Catch();

  std::string m_identifier;
  std::mutex m_lock;
  std::unique_ptr<Journal> m_journal;
  std::vector<HEventLogRecord> m_records;
  std::unique_ptr<Follower> m_follower;
};
