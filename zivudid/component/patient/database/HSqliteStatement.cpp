/*
 * Reads rows and binds values through a pointer to a statement slot owned elsewhere. A statement
 * steps itself and lends its slot to a record set, so finalizing from either side empties the slot
 * for both. Errors go to the notifier before the statement is finalized, because message and SQL
 * text are taken from it.
 */
#include "zivudid/component/patient/database/HSqliteStatement.h"

#include <cstring>
#include <filesystem>

#include "zivudid/component/patient/database/HDBHost.h"
#include "zivudid/component/patient/database/HDBText.h"

// SQLite often reports a full or write-protected disk as a plain open or I/O error. For those two
// the folder of the main database is examined and a clearer code returned. The low byte is
// compared, so the extended code 778 counts as 10, SQLITE_IOERR.
int32_t DiskFailureCode(sqlite3* db, int32_t code) {
  const int32_t primary = code & 0xFF;
  if (!db || (primary != SQLITE_CANTOPEN && primary != SQLITE_IOERR)) return code;
  const char* file = sqlite3_db_filename(db, "main");
  // Memory and temporary databases have no file name, hence no folder to examine.
  if (!file || !*file) return code;
  switch (GetDBHost().FolderDisk(std::filesystem::path(file).parent_path().string())) {
    case DB_DISK_READ_ONLY: return SQLITE_READONLY;
    case DB_DISK_FULL: return SQLITE_FULL;
    default: return code;
  }
}

namespace {
constexpr const char* kInvalidField = "Invalid field index requested";

void Report(HDBEventNotify* notify, int32_t code, sqlite3_stmt* statement) {
  sqlite3* db = statement ? sqlite3_db_handle(statement) : nullptr;
  notify->OnError(DiskFailureCode(db, code), db ? sqlite3_errmsg(db) : sqlite3_errstr(code),
                  statement ? sqlite3_sql(statement) : nullptr);
}
}  // namespace

// Writing null through the pointer is what tells every other holder of the slot that the statement
// has ended. A second call finds null and returns SQLITE_OK.
int32_t FinalizePlace(sqlite3_stmt** place) {
  if (!place || !*place) return SQLITE_OK;
  int32_t rc = sqlite3_finalize(*place);
  *place = nullptr;
  return rc;
}

// ------------------------------------------------------------ record set

void HSqliteRecordSet::Bind(sqlite3_stmt** place, bool autoClose) {
  // Does not step: the statement already stands on a row when it arrives here. m_texts gets one
  // entry per column, so an index that passes CheckIndex also fits it.
  m_place = place;
  m_autoClose = autoClose;
  m_atEnd = false;
  m_fieldCount = Statement() ? sqlite3_column_count(Statement()) : 0;
  m_texts.assign(static_cast<size_t>(m_fieldCount), Converted{});
}

// Drops only the flags and keeps the buffers. Without this GetText would go on returning the
// previous row's texts.
void HSqliteRecordSet::ForgetRow() {
  for (Converted& c : m_texts) c.done = false;
}

bool HSqliteRecordSet::CheckIndex(int32_t index) {
  if (index >= 0 && index < m_fieldCount) return true;
  m_notify->OnError(DB_RESULT_INVALID_FIELD, kInvalidField, nullptr);
  return false;
}

// Names are compared with case, and the first of several equal ones wins: for columns "id" and
// "id" the result is 0. An unknown name gives -1 without a report, whereas a null name or an ended
// statement is reported.
int32_t HSqliteRecordSet::Lookup(const char* name) {
  sqlite3_stmt* s = Statement();
  if (!name || !s) {
    m_notify->OnError(DB_RESULT_INVALID_FIELD, kInvalidField, nullptr);
    return -1;
  }
  for (int32_t i = 0; i < m_fieldCount; ++i) {
    const char* n = sqlite3_column_name(s, i);
    if (n && std::strcmp(n, name) == 0) return i;
  }
  return -1;
}

int32_t HSqliteRecordSet::FieldIndex(const char* name) { return Lookup(name); }

const char* HSqliteRecordSet::FieldName(int32_t index) {
  if (!Statement() || index < 0 || index >= m_fieldCount) {
    m_notify->OnError(DB_RESULT_INVALID_FIELD, kInvalidField, nullptr);
    return nullptr;
  }
  return sqlite3_column_name(Statement(), index);
}

int32_t HSqliteRecordSet::FieldType(int32_t index) {
  if (!Statement() || index < 0 || index >= m_fieldCount) {
    m_notify->OnError(DB_RESULT_INVALID_FIELD, kInvalidField, nullptr);
    return 0;
  }
  // 0 is none of SQLite's type codes, which run from 1 to 5.
  return m_atEnd ? 0 : sqlite3_column_type(Statement(), index);
}

// The fallback covers a bad index, which is reported, and the end of the rows, which is not. A
// NULL column gives 0, as SQLite converts it, unlike in GetText.
int32_t HSqliteRecordSet::GetInt(int32_t index, int32_t fallback) {
  if (!CheckIndex(index)) return fallback;
  if (!Statement() || m_atEnd) return fallback;
  return sqlite3_column_int(Statement(), index);
}

int64_t HSqliteRecordSet::GetInt64(int32_t index, int64_t fallback) {
  if (!CheckIndex(index)) return fallback;
  if (!Statement() || m_atEnd) return fallback;
  return sqlite3_column_int64(Statement(), index);
}

double HSqliteRecordSet::GetDouble(int32_t index, double fallback) {
  if (!CheckIndex(index)) return fallback;
  if (!Statement() || m_atEnd) return fallback;
  return sqlite3_column_double(Statement(), index);
}

const char* HSqliteRecordSet::GetText(int32_t index, const char* fallback) {
  if (!CheckIndex(index)) return fallback;
  if (!Statement() || m_atEnd || sqlite3_column_type(Statement(), index) == SQLITE_NULL) return fallback;
  // A converted text stays where it is for the rest of the row, as the
  // engine's own would.
  Converted& c = m_texts[static_cast<size_t>(index)];
  if (!c.done) {
    c.text = FromStoredText(reinterpret_cast<const char*>(sqlite3_column_text(Statement(), index)), c.buffer);
    c.done = true;
  }
  // The engine gives no text when it cannot make one (out of memory): the
  // caller's fallback then, as for a NULL value, never a null pointer.
  return c.text ? c.text : fallback;
}

const void* HSqliteRecordSet::GetBlob(int32_t index, int32_t& length, const void* fallback) {
  // Set first, so that length is 0 whenever the fallback is returned.
  length = 0;
  if (!CheckIndex(index)) return fallback;
  if (!Statement() || m_atEnd || sqlite3_column_type(Statement(), index) == SQLITE_NULL) return fallback;
  const void* bytes = sqlite3_column_blob(Statement(), index);
  length = sqlite3_column_bytes(Statement(), index);
  return bytes;
}

int32_t HSqliteRecordSet::GetIntByName(const char* name, int32_t fallback) {
  int32_t i = Lookup(name);
  return i < 0 ? fallback : GetInt(i, fallback);
}

int64_t HSqliteRecordSet::GetInt64ByName(const char* name, int64_t fallback) {
  int32_t i = Lookup(name);
  return i < 0 ? fallback : GetInt64(i, fallback);
}

double HSqliteRecordSet::GetDoubleByName(const char* name, double fallback) {
  int32_t i = Lookup(name);
  return i < 0 ? fallback : GetDouble(i, fallback);
}

const char* HSqliteRecordSet::GetTextByName(const char* name, const char* fallback) {
  int32_t i = Lookup(name);
  return i < 0 ? fallback : GetText(i, fallback);
}

const void* HSqliteRecordSet::GetBlobByName(const char* name, int32_t& length, const void* fallback) {
  int32_t i = Lookup(name);
  return i < 0 ? fallback : GetBlob(i, length, nullptr);
}

// Runs the statement again with the values still bound and moves to the first row, so success is
// SQLITE_ROW, not SQLITE_OK.
int32_t HSqliteRecordSet::Requery() {
  sqlite3_stmt* s = Statement();
  if (!s) {
    m_atEnd = true;
    return SQLITE_DONE;
  }
  ForgetRow();
  int32_t rc = sqlite3_reset(s);
  if (rc != SQLITE_OK) {
    Report(m_notify, rc, s);
    return rc;
  }
  m_atEnd = false;
  return MoveNext();
}

int32_t HSqliteRecordSet::MoveNext() {
  sqlite3_stmt* s = Statement();
  if (!s) {
    m_atEnd = true;
    return SQLITE_DONE;
  }
  ForgetRow();
  int32_t rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) return rc;
  // Reported before the automatic Close, which would take the statement and its SQL text away.
  if (rc != SQLITE_DONE) Report(m_notify, rc, s);
  // A failed step ends the rows as well: a reading loop must stop even when
  // the engine keeps failing.
  if (m_autoClose) Close();
  m_atEnd = true;
  return rc;
}

int32_t HSqliteRecordSet::Close() { return FinalizePlace(m_place); }

// ------------------------------------------------------------- statement

int32_t HSqliteStatement::Check(int32_t code) {
  // Any failure ends the statement: later binds return SQLITE_MISUSE and Execute returns null. A
  // failed bind can therefore never lead to a run with a value missing.
  if (code == SQLITE_OK) return code;
  Report(m_notify, code, Statement());
  Finalize();
  return code;
}

// Parameters count from 1, while record set fields count from 0. SQLite copies the bytes, so the
// caller may free them at once.
int32_t HSqliteStatement::BindBlob(int32_t index, const void* bytes, int32_t length) {
  if (!Statement()) return SQLITE_MISUSE;
  return Check(sqlite3_bind_blob(Statement(), index, bytes, length, SQLITE_TRANSIENT));
}

int32_t HSqliteStatement::BindDouble(int32_t index, double value) {
  if (!Statement()) return SQLITE_MISUSE;
  return Check(sqlite3_bind_double(Statement(), index, value));
}

int32_t HSqliteStatement::BindInt64(int32_t index, int64_t value) {
  if (!Statement()) return SQLITE_MISUSE;
  return Check(sqlite3_bind_int64(Statement(), index, value));
}

int32_t HSqliteStatement::BindInt(int32_t index, int32_t value) {
  if (!Statement()) return SQLITE_MISUSE;
  return Check(sqlite3_bind_int(Statement(), index, value));
}

// A null text is stored as an empty string; BindNull is the way to store NULL.
int32_t HSqliteStatement::BindText(int32_t index, const char* text) {
  if (!Statement()) return SQLITE_MISUSE;
  return Check(sqlite3_bind_text(Statement(), index, ToStoredText(text ? text : "").c_str(), -1, SQLITE_TRANSIENT));
}

int32_t HSqliteStatement::BindNull(int32_t index) {
  if (!Statement()) return SQLITE_MISUSE;
  return Check(sqlite3_bind_null(Statement(), index));
}

// Null means finished without rows or failed, and only a failure is reported and finalizes the
// statement. Reset it before binding again, since SQLite refuses new values on a statement that
// has been stepped.
HDBRecordSet* HSqliteStatement::Execute() {
  sqlite3_stmt* s = Statement();
  if (!s) return nullptr;
  int32_t rc = sqlite3_step(s);
  if (rc == SQLITE_DONE) return nullptr;
  if (rc == SQLITE_ROW) {
    // The record set works on the same slot, so closing it, or reaching the end with auto-close
    // on, finalizes this statement as well.
    m_recordSet->Bind(m_place, m_autoClose);
    return m_recordSet.get();
  }
  Report(m_notify, rc, s);
  Finalize();
  return nullptr;
}

// sqlite3_reset repeats the error of the last step, if that failed, and Check then finalizes the
// statement. With no statement left there is nothing to do, and the result is SQLITE_OK.
int32_t HSqliteStatement::Reset() {
  if (!Statement()) return SQLITE_OK;
  return Check(sqlite3_reset(Statement()));
}

int32_t HSqliteStatement::Finalize() { return FinalizePlace(m_place); }
