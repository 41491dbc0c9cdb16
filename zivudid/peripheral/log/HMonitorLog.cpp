#include "zivudid/peripheral/log/HMonitorLog.h"

#include <chrono>
#include <cstdlib>

#include "pal/HPALTypes.h"
#include "pal/HTask.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/peripheral/log/HLogItem.h"

class HMonitorLog::Writer : public HOperationSystem::HTask {
 public:
  explicit Writer(HMonitorLog& log) : HTask(256 * 1024), m_log(log) { SetName("HMonitorLog"); }
  ~Writer() override { Terminate(); }
  int32_t Run() override {
    while (!IsStopRequested()) {
      m_log.m_wake.Wait(HOperationSystem::PAL_WAIT_FOREVER);
      m_log.WriteWaitingLines();
    }
    return 0;
  }
  void OnStopRequested() override { m_log.m_wake.Set(); }

 private:
  HMonitorLog& m_log;
};

namespace {
constexpr int32_t kCloseWaitS = 3;
}  // namespace

HMonitorLog::HMonitorLog() = default;
HMonitorLog::~HMonitorLog() { StopWriter(); }

HMonitorLog& HMonitorLog::Instance() {
  static HMonitorLog* log = new HMonitorLog;
  return *log;
}

void HMonitorLog::OpenFromSettings() {
  HEnvironmentConfig& config = HEnvironmentConfig::Instance();
  const char* kindText = config.GetValue("MonitorLogKind");
  int32_t kind = LOG_DAILY_FILE;
  if (kindText && *kindText) {
    char* end = nullptr;
    const long value = std::strtol(kindText, &end, 10);
    // A kind the log does not know keeps the daily error log.
    if (end && *end == '\0' && value >= LOG_SINGLE_FILE && value <= LOG_DAILY_FILE) kind = static_cast<int32_t>(value);
  }
  std::string folder = kDefaultFolder;
  if (const char* dir = config.GetValue("MonitorLogDir"); dir && *dir) {
    folder = dir;
    if (folder.back() != '\\') folder += '\\';
  }
  std::string file = folder + kDefaultFile;
  if (const char* path = config.GetValue("MonitorLogFile"); path && *path) file = path;
  Open(kind == LOG_SINGLE_FILE ? file : folder, kind);
}

void HMonitorLog::Open(const std::string& where, int32_t kind) {
  Close();
  m_file = std::make_unique<HLogFile>(where, kind);
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_number = 0;
    m_open = m_file->Strategy() != nullptr;
  }
  m_writer = std::make_unique<Writer>(*this);
  m_writer->Resume();
}

void HMonitorLog::Close() {
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_open = false;
  }
  // Written before the stop is asked: a thread asked to stop has its waits
  // (the file layer's among them) end at once.
  // Bounded: a failed line's error box may wait for the application
  // thread, which may be the one closing.
  if (m_writer) {
    std::unique_lock<std::mutex> g(m_lock);
    m_written.wait_for(g, std::chrono::seconds(kCloseWaitS), [this] { return m_lines.empty() && !m_writing; });
  }
  StopWriter();
  m_file.reset();
}

void HMonitorLog::StopWriter() {
  if (!m_writer) return;
  m_writer->Terminate();
  m_writer.reset();
}

bool HMonitorLog::IsOpen() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_open;
}

bool HMonitorLog::Write(const char* text) {
  if (!text) return false;
  {
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_open) return false;
    m_lines.push_back("Number:" + std::to_string(++m_number) + " - " + text + "\r\n");
  }
  m_wake.Set();
  return true;
}

void HMonitorLog::WriteWaitingLines() {
  for (;;) {
    std::string line;
    {
      std::lock_guard<std::mutex> g(m_lock);
      if (m_lines.empty()) {
        m_writing = false;
        m_written.notify_all();
        return;
      }
      line = std::move(m_lines.front());
      m_lines.pop_front();
      m_writing = true;
    }
    // A line that fails has shown the file's error; the next one tries again.
    HMonitorItem item(std::move(line));
    if (m_file) m_file->Write(item);
  }
}

void HMonitorLog::WaitWritten() {
  std::unique_lock<std::mutex> g(m_lock);
  m_written.wait(g, [this] { return m_lines.empty() && !m_writing; });
}
