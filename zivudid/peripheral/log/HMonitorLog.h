#pragma once
// The board monitor's log: every trace line of the power board and the
// board monitor, numbered from 1 in each run ("Number:%d - " before the text,
// "\r\n" after it), written through one log strategy. The strategy and its
// place come from the environment configuration at start-up: MonitorLogKind
// 0 appends to MonitorLogFile, 1 writes a file per line, 2 (the default)
// appends to a daily error log; both folder kinds use MonitorLogDir.
// Lines before it is opened and after it is closed are not written. Safe
// from any thread.
#include <cstdint>
#include <memory>
#include <mutex>  // recursive: a failed write's error box may trace again
#include <string>

#include "zivudid/peripheral/log/HLogStrategy.h"

class HMonitorLog {
 public:
  static constexpr const char* kDefaultFolder = "D:\\T7\\USERDATA\\Log\\Monitor\\";
  static constexpr const char* kDefaultFile = "MonitorLog.txt";
  static HMonitorLog& Instance();
  // Opens the log as the environment configuration says.
  void OpenFromSettings();
  // A path (kind 0) or a folder ending with its separator (1, 2).
  void Open(const std::string& where, int32_t kind);
  void Close();
  bool IsOpen();
  // Writes the next numbered line; false when nothing was written.
  bool Write(const char* text);

 private:
  std::recursive_mutex m_lock;
  std::unique_ptr<HLogFile> m_file;
  int32_t m_number = 0;
};
