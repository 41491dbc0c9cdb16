/*
 * Wraps one SQLite handle, which Open creates and Close releases. Statements go through Execute,
 * which prepares, binds, steps and finalizes in a single call, so no statement outlives it to hold
 * up Close. The transaction, schema and integrity helpers build on Execute, and failures that
 * reach Fail store the code, call the callback and return false.
 */
#include "zivudid/component/patient/HSqliteDb.h"

#include <sqlite3.h>

HSqliteDb::~HSqliteDb() { Close(); }

bool HSqliteDb::Fail(int32_t code) {
  m_lastCode = code;
  if (m_onError) m_onError(code, m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code));
  return false;
}

bool HSqliteDb::Open(const std::string& hostPath) {
  Close();
  m_path = hostPath;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(hostPath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite can hand back a handle even when opening fails, and it still has to be closed. m_db
    // stays null, so Fail takes its message from the code alone.
    if (db) sqlite3_close(db);
    return Fail(rc);
  }
  m_db = db;
  // A file that is not a database only shows itself at the first read.
  if (!Execute("SELECT count(*) FROM sqlite_master;")) {
    // Close leaves m_lastCode alone, so the code of the failed read is still there for the caller.
    Close();
    return false;
  }
  m_lastCode = SQLITE_OK;
  return true;
}

void HSqliteDb::Close() {
  if (m_db) sqlite3_close(m_db);
  m_db = nullptr;
}

bool HSqliteDb::Execute(const char* sql, const std::vector<std::string>& params, std::vector<Row>* rows) {
  if (!m_db) return Fail(SQLITE_MISUSE);
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr);
  if (rc != SQLITE_OK) return Fail(rc);
  for (size_t i = 0; i < params.size(); ++i) {
    // SQLite numbers parameters from 1, so params[0] fills the first "?".
    rc = sqlite3_bind_text(st, static_cast<int>(i + 1), params[i].data(), static_cast<int>(params[i].size()),
                           SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(st);
      return Fail(rc);
    }
  }
  // Rows are appended without clearing the caller's vector, and those read before a failing step
  // stay in it.
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (!rows) continue;
    Row r;
    int n = sqlite3_column_count(st);
    for (int c = 0; c < n; ++c) {
      const unsigned char* t = sqlite3_column_text(st, c);
      r.emplace_back(t ? reinterpret_cast<const char*>(t) : "", static_cast<size_t>(sqlite3_column_bytes(st, c)));
    }
    rows->push_back(std::move(r));
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return Fail(rc);
  m_lastCode = SQLITE_OK;
  return true;
}

int64_t HSqliteDb::LastInsertRowId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

bool HSqliteDb::Begin() {
  if (!m_db) return false;
  // Autocommit is off while a transaction is open, so a second Begin succeeds without nesting and
  // one Commit ends both.
  if (!sqlite3_get_autocommit(m_db)) return true;
  return Execute("BEGIN;");
}

bool HSqliteDb::Commit() {
  if (!m_db) return false;
  if (sqlite3_get_autocommit(m_db)) return true;
  return Execute("COMMIT;");
}

bool HSqliteDb::TableExists(const char* table) {
  std::vector<Row> rows;
  return Execute("SELECT name FROM sqlite_master WHERE type='table' AND name=?;", {table ? table : ""}, &rows) &&
         !rows.empty();
}

std::vector<std::string> HSqliteDb::TableColumns(const char* table) {
  std::vector<Row> rows;
  std::vector<std::string> names;
  if (!Execute("SELECT name FROM pragma_table_info(?);", {table ? table : ""}, &rows)) return names;
  for (Row& r : rows) names.push_back(r.empty() ? std::string() : r[0]);
  return names;
}

bool HSqliteDb::IntegrityCheck() {
  std::vector<Row> rows;
  // The argument 1 stops the check at the first problem; a sound database answers with the single
  // row "ok".
  return Execute("PRAGMA integrity_check(1);", {}, &rows) && rows.size() == 1 && !rows[0].empty() &&
         rows[0][0] == "ok";
}

bool HSqliteDb::IsReadOnly() { return !m_db || sqlite3_db_readonly(m_db, "main") == 1; }
