#pragma once
// The board monitor's log: every trace line of the power board and the
// board monitor, numbered from 1 in each run ("Number:%d - " before the text,
// "\r\n" after it), written through one log strategy. The strategy and its
// place come from the environment configuration at start-up: MonitorLogKind
// 0 appends to MonitorLogFile, 1 writes a file a line, 2 (the default)
// appends to a daily error log; both folder kinds use MonitorLogDir.
//
// Lines are written, each flushed to the disc, by a thread of the log's
// own, so that a tracing thread (the application thread among them) never
// waits for the disc. Lines before it is opened and after it is closed are
// not written. Safe from any thread.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "pal/HEvent.h"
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
  // Writes what is still waiting, then closes.
  void Close();
  bool IsOpen();
  // Gives the next numbered line to the writer; false when the log is
  // closed.
  bool Write(const char* text);
  // Returns once every line given so far is in its file.
  void WaitWritten();

 private:
  class Writer;
  HMonitorLog();
  ~HMonitorLog();
  void WriteWaitingLines();
  void StopWriter();

  std::mutex m_lock;  // the lines, the number and whether a line is being written
  std::condition_variable m_written;
  std::deque<std::string> m_lines;
  bool m_writing = false;
  int32_t m_number = 0;
  bool m_open = false;
  // Touched by the writer alone while it runs.
  std::unique_ptr<HLogFile> m_file;
  HOperationSystem::HEvent m_wake{false, true};
  std::unique_ptr<Writer> m_writer;
};
