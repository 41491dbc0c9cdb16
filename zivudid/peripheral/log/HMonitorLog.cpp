#include "zivudid/peripheral/log/HMonitorLog.h"

#include <cstdlib>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/peripheral/log/HLogItem.h"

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
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_file = std::make_unique<HLogFile>(where, kind);
  m_number = 0;
}

void HMonitorLog::Close() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_file.reset();
}

bool HMonitorLog::IsOpen() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return m_file && m_file->Strategy();
}

bool HMonitorLog::Write(const char* text) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (!m_file || !text) return false;
  HMonitorItem line("Number:" + std::to_string(++m_number) + " - " + text + "\r\n");
  return m_file->Write(line);
}
