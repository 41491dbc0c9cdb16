#pragma once
// The receiver of a database's errors and commits: it keeps the last result
// code and message line for the caller and appends a time-stamped entry to
// the error log "sqlite_error.txt" in the folder of "UDBTempDir". Entries
// carry statement texts with their quoted literals masked: the layer binds
// every value, and what a caller may have written into its own text does not
// reach the log in clear.
#include <cstdint>
#include <string>
#include <utility>

// SQLite's result codes plus the layer's own.
constexpr int32_t DB_RESULT_OK = 0;
constexpr int32_t DB_RESULT_ERROR = 1;
constexpr int32_t DB_RESULT_ROW = 100;
constexpr int32_t DB_RESULT_DONE = 101;
constexpr int32_t DB_RESULT_INVALID_FIELD = 1024;

const char* ResultCodeName(int32_t code);

class HDBEventNotify {
 public:
  // The log is moved aside once it grows beyond this.
  static constexpr int64_t kMaxLogBytes = 1 << 20;

  HDBEventNotify() = default;
  virtual ~HDBEventNotify() = default;

  // Records the code and the line "NAME[code]: message" and logs them, with
  // the SQL text when one is given.
  virtual void OnError(int32_t code, const char* message, const char* sql);
  virtual void OnCommit() {}

  // The last code, cleared to 0.
  int32_t TakeLastError();
  // The last message line, emptied.
  std::string TakeLastMessage();
  int32_t PeekLastError() const { return m_lastCode; }
  // The last code of a failure since the last call, cleared to 0: unlike the
  // last code it outlives the statement's own check, so that a caller of
  // several statements learns why they failed (a full or read-only disk).
  int32_t TakeLastFailure() { return std::exchange(m_lastFailure, 0); }

 private:
  int32_t m_lastCode = 0;
  int32_t m_lastFailure = 0;
  std::string m_lastLine;
};

// Appends to the error log; true when the whole text was written.
bool AppendToErrorLog(const std::string& text);
// The system path of the error log.
std::string ErrorLogPath();
