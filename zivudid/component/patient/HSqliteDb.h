#pragma once
// The smallest SQLite connection: open a host file, run statements whose
// values are always bound "?" parameters, read text columns. Result codes are
// SQLite's own; every failure is also handed to the error callback.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct sqlite3;

class HSqliteDb {
 public:
  using ErrorCallback = std::function<void(int32_t code, const char* message)>;
  using Row = std::vector<std::string>;

  HSqliteDb() = default;
  ~HSqliteDb();
  HSqliteDb(const HSqliteDb&) = delete;
  HSqliteDb& operator=(const HSqliteDb&) = delete;

  // hostPath is a host file path (already mapped from the system's form).
  bool Open(const std::string& hostPath);
  void Close();
  bool IsOpen() const { return m_db != nullptr; }
  const std::string& GetPath() const { return m_path; }
  void SetErrorCallback(ErrorCallback callback) { m_onError = std::move(callback); }

  // Runs one statement with its parameters bound in order; the rows it
  // returns (every column as text, NULL as empty) go to rows when given.
  bool Execute(const char* sql, const std::vector<std::string>& params = {}, std::vector<Row>* rows = nullptr);
  int64_t LastInsertRowId() const;
  int32_t GetLastCode() const { return m_lastCode; }

  // "BEGIN;" unless a transaction is already open.
  bool Begin();
  bool Commit();
  bool TableExists(const char* table);
  // The column names of a table, in order.
  std::vector<std::string> TableColumns(const char* table);
  bool IntegrityCheck();
  bool IsReadOnly();

 private:
  bool Fail(int32_t code);

  sqlite3* m_db = nullptr;
  std::string m_path;
  int32_t m_lastCode = 0;
  ErrorCallback m_onError;
};
