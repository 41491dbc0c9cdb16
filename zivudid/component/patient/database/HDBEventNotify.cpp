/*
 * Turns each reported database error into a name, a message line and a log entry. OnError stores
 * the code twice: TakeLastError empties one copy, while the other waits for TakeLastFailure. Its
 * entry goes through AppendToErrorLog to the installed host, which does the writing.
 */
#include "zivudid/component/patient/database/HDBEventNotify.h"

#include "zivudid/component/patient/database/HDBHost.h"
#include "zivudid/component/patient/database/HDBText.h"

const char* ResultCodeName(int32_t code) {
  static const char* const kNames[] = {
      "DB_OK",        "DB_ERROR",  "DB_INTERNAL", "DB_PERM",    "DB_ABORT",   "DB_BUSY",     "DB_LOCKED",
      "DB_NOMEM",     "DB_READONLY", "DB_INTERRUPT", "DB_IOERR", "DB_CORRUPT", "DB_NOTFOUND", "DB_FULL",
      "DB_CANTOPEN",  "DB_PROTOCOL", "DB_EMPTY",  "DB_SCHEMA",  "DB_TOOBIG",  "DB_CONSTRAINT", "DB_MISMATCH",
      "DB_MISUSE",    "DB_NOLFS",  "DB_AUTH",     "DB_FORMAT",  "DB_RANGE",   "DB_NOTADB"};
  // Codes outside the table, such as SQLite's extended ones, end as UNKNOWN_ERROR; OnError still
  // puts the number beside the name, so it is not lost.
  if (code >= 0 && code <= 26) return kNames[code];
  if (code == DB_RESULT_ROW) return "DB_ROW";
  if (code == DB_RESULT_DONE) return "DB_DONE";
  if (code == DB_RESULT_INVALID_FIELD) return "DB_ERROR";
  return "UNKNOWN_ERROR";
}

void HDBEventNotify::OnError(int32_t code, const char* message, const char* sql) {
  m_lastCode = code;
  m_lastFailure = code;
  // Code 5 with the message "x" gives "DB_BUSY[5]: x". The message is masked as well as the SQL,
  // since it too may quote literals.
  m_lastLine = std::string(ResultCodeName(code)) + "[" + std::to_string(code) +
               "]: " + MaskSqlLiterals(message ? message : "");
  std::string entry = GetDBHost().FormatNow("%Y-%m-%d %H:%M:%S") + "\n";
  if (sql) entry += MaskSqlLiterals(sql) + "\n";
  entry += m_lastLine + "\n\n";
  AppendToErrorLog(entry);
}

int32_t HDBEventNotify::TakeLastError() {
  int32_t code = m_lastCode;
  m_lastCode = 0;
  return code;
}

std::string HDBEventNotify::TakeLastMessage() {
  std::string line;
  line.swap(m_lastLine);
  return line;
}

std::string ErrorLogPath() {
  const char* folder = GetDBHost().GetConfigValue("UDBTempDir");
  // Folder and file name are joined as they stand, so the configured value has to end with a
  // separator, as the default does.
  return std::string(folder ? folder : "D:\\") + "sqlite_error.txt";
}

bool AppendToErrorLog(const std::string& text) {
  return GetDBHost().AppendToLog(ErrorLogPath().c_str(), text, HDBEventNotify::kMaxLogBytes);
}
