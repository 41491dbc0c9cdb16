#include "zivudid/application/periapp/wlan/HEventLog.h"
#include "zivudid/application/periapp/wlan/HJournalEventLog.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/peripheral/file/HHostPath.h"

using HOperationSystem::HEvent;
using HOperationSystem::HTask;

HEventLogRead ReadEventLogRecords(const std::vector<HEventLogRecord>& all, uint32_t first, uint32_t capacity,
                                  std::vector<HEventLogRecord>& records, uint32_t& needed) {
  records.clear();
  uint32_t used = 0;
  for (const HEventLogRecord& r : all) {
    if (r.recordNumber < first) continue;
    if (r.length > capacity - used) {
      if (!records.empty()) return HEventLogRead::Read;
      needed = r.length;
      return HEventLogRead::BufferTooSmall;
    }
    used += r.length;
    records.push_back(r);
  }
  return records.empty() ? HEventLogRead::End : HEventLogRead::Read;
}

// Waits on the journal's folder (the file may be replaced by a rename) and
// sets the registered events when the journal is written.
class HTextEventLog::Follower : public HTask {
 public:
  Follower(const std::string& path) {
    std::string folder = ".", name = path;
    if (size_t slash = path.rfind('/'); slash != std::string::npos) {
      folder = slash == 0 ? "/" : path.substr(0, slash);
      name = path.substr(slash + 1);
    }
    m_name = name;
    m_inotify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (m_inotify >= 0 &&
        inotify_add_watch(m_inotify, folder.c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE) < 0) {
      close(m_inotify);
      m_inotify = -1;
    }
    if (pipe2(m_wake, O_CLOEXEC) != 0) m_wake[0] = m_wake[1] = -1;
  }
  ~Follower() override {
    Terminate();
    for (int fd : {m_inotify, m_wake[0], m_wake[1]})
      if (fd >= 0) close(fd);
  }
  bool Ready() const { return m_inotify >= 0 && m_wake[0] >= 0; }
  void Add(HEvent* event) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_events.push_back(event);
  }
  void OnStopRequested() override {
    if (m_wake[1] >= 0) (void)!write(m_wake[1], "x", 1);
  }
  int32_t Run() override {
    alignas(inotify_event) char buffer[4096];
    while (!IsStopRequested()) {
      pollfd fds[2] = {{m_inotify, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      if (fds[1].revents) return 0;
      bool ours = false;
      ssize_t n;
      while ((n = read(m_inotify, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
          const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
          if (e->len && m_name == e->name) ours = true;
          at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
      }
      if (!ours) continue;
      std::lock_guard<std::mutex> guard(m_lock);
      for (HEvent* event : m_events) event->Set();
    }
    return 0;
  }

 private:
  std::string m_name;
  int m_inotify = -1;
  int m_wake[2] = {-1, -1};
  std::mutex m_lock;
  std::vector<HEvent*> m_events;
};

HTextEventLog::HTextEventLog(std::string hostPath) : m_path(std::move(hostPath)) {}

HTextEventLog::~HTextEventLog() = default;

bool HTextEventLog::ParseLine(const std::string& raw, HEventLogRecord& record) {
  // A journal copied from another system may end its lines with CR LF.
  const std::string line = !raw.empty() && raw.back() == '\r' ? raw.substr(0, raw.size() - 1) : raw;
  const char* p = line.c_str();
  char* end = nullptr;
  unsigned long long values[3];
  for (unsigned long long& v : values) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p < '0' || *p > '9') return false;
    errno = 0;
    v = std::strtoull(p, &end, 0);
    if (errno != 0 || end == p || v > UINT32_MAX || (*end != '\0' && *end != ' ' && *end != '\t')) return false;
    p = end;
  }
  while (*p == ' ' || *p == '\t') ++p;
  size_t text = line.size() - static_cast<size_t>(p - line.c_str());
  record.recordNumber = static_cast<uint32_t>(values[0]);
  record.timeGenerated = static_cast<uint32_t>(values[1]);
  record.eventId = static_cast<uint32_t>(values[2]);
  // The text and its terminator after the fixed part, rounded up to whole
  // 32-bit words as a record in a read buffer is.
  record.length = static_cast<uint32_t>((kEventLogRecordHeaderBytes + text + 1 + 3) / 4 * 4);
  return true;
}

bool HTextEventLog::Load(std::vector<HEventLogRecord>& records) {
  std::ifstream in(m_path);
  if (!in) return false;
  records.clear();
  std::string line;
  HEventLogRecord r;
  // Numbers only grow: a line that does not follow its predecessor is
  // not a record of this log.
  while (std::getline(in, line) && line.size() < 4096)
    if (ParseLine(line, r) && (records.empty() || r.recordNumber > records.back().recordNumber)) records.push_back(r);
  return true;
}

bool HTextEventLog::Open() {
  std::vector<HEventLogRecord> records;
  return Load(records);
}

bool HTextEventLog::GetOldestRecordNumber(uint32_t& number) {
  std::vector<HEventLogRecord> records;
  if (!Load(records)) return false;
  number = records.empty() ? 0 : records.front().recordNumber;
  return true;
}

bool HTextEventLog::GetRecordCount(uint32_t& count) {
  std::vector<HEventLogRecord> records;
  if (!Load(records)) return false;
  count = static_cast<uint32_t>(records.size());
  return true;
}

HEventLogRead HTextEventLog::Read(uint32_t first, uint32_t capacity, std::vector<HEventLogRecord>& records,
                                  uint32_t& needed) {
  std::vector<HEventLogRecord> all;
  if (!Load(all)) return HEventLogRead::End;
  return ReadEventLogRecords(all, first, capacity, records, needed);
}

bool HTextEventLog::NotifyChange(HEvent* event) {
  if (!m_follower) {
    auto follower = std::make_unique<Follower>(m_path);
    if (!follower->Ready() || follower->Resume() != 0) return false;
    m_follower = std::move(follower);
  }
  m_follower->Add(event);
  return true;
}

std::unique_ptr<HEventLog> OpenSystemEventLog(const char* name) {
  std::string setting = std::string(name) + "EventLogFile";
  const char* file = HEnvironmentConfig::Instance().GetValue(setting.c_str());
  if (!file || !*file) {
    // Without a journal file of its own the system log is the host's.
    if (std::string(name) != "System") return nullptr;
    auto journal = std::make_unique<HJournalEventLog>();
    if (!journal->Open()) return nullptr;
    return journal;
  }
  std::string host;
  if (HHostPath::HasDriveLetter(file)) {
    if (!HHostPath::ToHost(file, host)) return nullptr;
  } else {
    host = file;
  }
  auto log = std::make_unique<HTextEventLog>(host);
  if (!log->Open()) return nullptr;
  return log;
}
