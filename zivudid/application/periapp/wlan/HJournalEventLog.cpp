#include "zivudid/application/periapp/wlan/HJournalEventLog.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

using HOperationSystem::HEvent;

bool JournalMessageEventId(const std::string& message, uint32_t& id) {
  static const struct {
    const char* text;
    uint32_t id;
  } kEvents[] = {{"CTRL-EVENT-DISCONNECTED", 1007},
                 {"CTRL-EVENT-ASSOC-REJECT", 1005},
                 {"CTRL-EVENT-AUTH-REJECT", 0xC0001066u},
                 {"CTRL-EVENT-SSID-TEMP-DISABLED", 0xC0001067u}};
  for (const auto& e : kEvents)
    if (message.find(e.text) != std::string::npos) {
      id = e.id;
      return true;
    }
  return false;
}

namespace {
// A journal handle limited to the messages of one program (the system's
// journal and the user's own, where a program not run by root writes).
sd_journal* OpenSupplicantJournal(const std::string& identifier) {
  sd_journal* j = nullptr;
  if (sd_journal_open(&j, SD_JOURNAL_LOCAL_ONLY | SD_JOURNAL_SYSTEM | SD_JOURNAL_CURRENT_USER) < 0) return nullptr;
  const std::string match = "SYSLOG_IDENTIFIER=" + identifier;
  // The descriptor makes the handle watch for journal files that come later
  // (a rotation, a journal started after us), taken in by sd_journal_process.
  if (sd_journal_add_match(j, match.data(), match.size()) < 0 || sd_journal_seek_head(j) < 0 ||
      sd_journal_get_fd(j) < 0) {
    sd_journal_close(j);
    return nullptr;
  }
  return j;
}

std::string Field(sd_journal* j, const char* name) {
  const void* data = nullptr;
  size_t length = 0;
  if (sd_journal_get_data(j, name, &data, &length) < 0) return {};
  const size_t prefix = std::strlen(name) + 1;  // "NAME="
  if (length < prefix) return {};
  // A message is text of modest size; a longer one is cut.
  return std::string(static_cast<const char*>(data) + prefix, std::min<size_t>(length - prefix, 4096));
}
}  // namespace

struct HJournalEventLog::Journal {
  sd_journal* handle = nullptr;
  ~Journal() {
    if (handle) sd_journal_close(handle);
  }
};

// Waits on a handle of its own (a journal handle serves one thread) and
// sets the events when entries were added.
class HJournalEventLog::Follower : public HOperationSystem::HTask {
 public:
  explicit Follower(const std::string& identifier) : m_journal(OpenSupplicantJournal(identifier)) {
    if (m_journal) sd_journal_seek_tail(m_journal);
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  }
  ~Follower() override {
    Terminate();
    if (m_journal) sd_journal_close(m_journal);
    if (m_wake >= 0) close(m_wake);
  }
  bool Ready() const { return m_journal != nullptr && m_wake >= 0; }
  void Add(HEvent* event) {
    std::lock_guard<std::mutex> g(m_lock);
    m_events.push_back(event);
  }
  int32_t Run() override {
    // The journal's own descriptor beside a wake of ours: a stop request
    // ends the wait at once (a bounded wait made the program's end wait up
    // to its bound).
    const int journalFd = sd_journal_get_fd(m_journal);
    if (journalFd < 0) return 1;
    while (!IsStopRequested()) {
      const int events = sd_journal_get_events(m_journal);
      pollfd fds[2] = {{journalFd, static_cast<short>(events < 0 ? POLLIN : events), 0}, {m_wake, POLLIN, 0}};
      if (poll(fds, 2, JournalTimeoutMs()) < 0) {
        if (errno == EINTR) continue;
        return 1;
      }
      if (fds[1].revents) break;
      const int r = sd_journal_process(m_journal);
      if (r == SD_JOURNAL_APPEND || r == SD_JOURNAL_INVALIDATE) {
        while (sd_journal_next(m_journal) > 0) {
        }
        std::lock_guard<std::mutex> g(m_lock);
        for (HEvent* e : m_events) e->Set();
      } else if (r < 0) {
        return 1;
      }
    }
    return 0;
  }
  void OnStopRequested() override {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t w = write(m_wake, &one, sizeof one);
  }

 private:
  // The journal's own time-out for its next processing (it may ask for one
  // to notice rotated files), or none.
  int JournalTimeoutMs() {
    uint64_t due = 0;
    if (sd_journal_get_timeout(m_journal, &due) < 0 || due == UINT64_MAX) return -1;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t nowUs = uint64_t(now.tv_sec) * 1000000u + uint64_t(now.tv_nsec) / 1000u;
    return due <= nowUs ? 0 : static_cast<int>(std::min<uint64_t>((due - nowUs + 999) / 1000, 60000));
  }

  sd_journal* m_journal;
  int m_wake = -1;
  std::mutex m_lock;
  std::vector<HEvent*> m_events;
};

HJournalEventLog::HJournalEventLog(std::string identifier) : m_identifier(std::move(identifier)) {}

HJournalEventLog::~HJournalEventLog() {
  // The follower first: it sets the events that its registrants own.
  m_follower.reset();
}

bool HJournalEventLog::Open() {
  std::lock_guard<std::mutex> g(m_lock);
  sd_journal* j = OpenSupplicantJournal(m_identifier);
  if (!j) return false;
  m_journal = std::make_unique<Journal>();
  m_journal->handle = j;
  return true;
}

void HJournalEventLog::Catch() {
  if (!m_journal) return;
  sd_journal* j = m_journal->handle;
  (void)sd_journal_process(j);
  while (sd_journal_next(j) > 0) {
    uint32_t id = 0;
    if (!JournalMessageEventId(Field(j, "MESSAGE"), id)) continue;
    uint64_t usec = 0;
    if (sd_journal_get_realtime_usec(j, &usec) < 0) continue;
    HEventLogRecord r;
    r.recordNumber = static_cast<uint32_t>(m_records.size() + 1);
    r.timeGenerated = static_cast<uint32_t>(std::min<uint64_t>(usec / 1000000, UINT32_MAX));
    r.eventId = id;
    r.length = kEventLogRecordHeaderBytes + 4;
    m_records.push_back(r);
  }
}

bool HJournalEventLog::GetOldestRecordNumber(uint32_t& number) {
  std::lock_guard<std::mutex> g(m_lock);
  if (!m_journal) return false;
  Catch();
  number = m_records.empty() ? 0 : 1;
  return true;
}

bool HJournalEventLog::GetRecordCount(uint32_t& count) {
  std::lock_guard<std::mutex> g(m_lock);
  if (!m_journal) return false;
  Catch();
  count = static_cast<uint32_t>(m_records.size());
  return true;
}

HEventLogRead HJournalEventLog::Read(uint32_t first, uint32_t capacity, std::vector<HEventLogRecord>& records,
                                     uint32_t& needed) {
  std::lock_guard<std::mutex> g(m_lock);
  if (!m_journal) return HEventLogRead::End;
  Catch();
  return ReadEventLogRecords(m_records, first, capacity, records, needed);
}

bool HJournalEventLog::NotifyChange(HEvent* event) {
  if (!m_follower) {
    auto follower = std::make_unique<Follower>(m_identifier);
    if (!follower->Ready() || follower->Resume() != 0) return false;
    m_follower = std::move(follower);
  }
  m_follower->Add(event);
  return true;
}
