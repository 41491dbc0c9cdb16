/*
 * Runs one SQLite connection behind the database interface: opening, transactions, statements,
 * user functions, backups and small schema queries. A caller's SQL is compiled into m_pending,
 * where the shared objects read it; a detached or cached statement moves on into a slot of
 * m_places, and its object keeps a pointer to that slot. Finalizing through the slot leaves it
 * null, so Close can end statements whose objects callers still hold. The engine's own lookups run
 * in RunOwn on a private statement and leave m_pending alone. m_notify carries the error texts
 * that the return codes lack.
 */
#include "zivudid/component/patient/database/HSqliteManage.h"

#include <cstring>
#include <deque>

#include "zivudid/component/patient/database/HDBHost.h"
#include "zivudid/component/patient/database/HDBText.h"

namespace {
// SQL calls this as CharLike(value, pattern). Both texts must be alive together for LikeMatch;
// that works because FunctionTrampoline sets up a list that keeps each converted argument until
// the call returns.
void CharLikeFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
  // Byte mode compares the program's bytes, whatever the store holds.
  const char* value = argc == 2 ? DBArgText(argv[0]) : nullptr;
  const char* pattern = argc == 2 ? DBArgText(argv[1]) : nullptr;
  // A NULL argument matches nothing.
  sqlite3_result_int(context, value && pattern && LikeMatch(pattern, value, true) ? 1 : 0);
}

// The position is the journal code: JournalModeCode returns it and SetJournalMode indexes with it,
// so the order must follow the DB_JOURNAL_ constants. "persist" gives 2; a mode not listed, such
// as "wal", gives DB_JOURNAL_UNKNOWN.
const char* const kJournalTexts[] = {"delete", "truncate", "persist", "memory", "off"};

int32_t JournalModeCode(const char* text) {
  for (int32_t i = 0; text && i < 5; ++i)
    if (std::strcmp(text, kJournalTexts[i]) == 0) return i;
  return DB_JOURNAL_UNKNOWN;
}
}  // namespace

HSqliteManage::HSqliteManage(HDBEventNotify* notify)
    : HDBManage(notify),
      m_sharedRecordSet(std::make_unique<HSqliteRecordSet>(m_notify.get())),
      m_sharedStatement(std::make_unique<HSqliteStatement>(m_notify.get())) {}

HSqliteManage::~HSqliteManage() { Close(); }

// Must run before another call on the connection, since sqlite3_errmsg describes the latest one.
// Without a connection only the generic text for the code is available.
void HSqliteManage::ReportError(int32_t code, const char* sql) {
  m_notify->OnError(DiskFailureCode(m_db, code), m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code), sql);
}

int32_t HSqliteManage::Open(const char* path) { return OpenWith(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE); }

int32_t HSqliteManage::OpenReadOnly(const char* path) {
  const int32_t rc = OpenWith(path, SQLITE_OPEN_READONLY);
  if (rc != SQLITE_OK) return rc;
  // Nothing the file holds (views, triggers, schema-named functions) may
  // run with the program's functions, nor may a statement change it.
  sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  // A successful open proves little, because SQLite reads the file's content only when first
  // needed. The check forces that read here, so a damaged file fails now and not at the caller's
  // first query.
  std::string report;
  if (Check("PRAGMA quick_check;", &report)) return SQLITE_OK;
  // Not a database at all, or one whose pages do not hold together.
  int32_t code = sqlite3_errcode(m_db) & 0xFF;
  if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) code = SQLITE_CORRUPT;
  // The text is copied before Close, which ends the connection that owns it.
  if (report.empty()) report = sqlite3_errmsg(m_db);
  Close();
  m_notify->OnError(code, report.c_str(), nullptr);
  return code;
}

int32_t HSqliteManage::OpenWith(const char* path, int32_t flags) {
  // The former connection goes first, so a failed open leaves the object closed, not on the old
  // database.
  if (m_db) Close();
  std::string host;
  const bool memory = path && std::strcmp(path, ":memory:") == 0;
  if (!path || (!memory && !GetDBHost().ToHostPath(path, host))) {
    m_notify->OnError(SQLITE_CANTOPEN, "unable to map the database path", nullptr);
    return SQLITE_CANTOPEN;
  }
  sqlite3* db = nullptr;
  int32_t rc = sqlite3_open_v2(memory ? path : host.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite can hand back a handle even when the open fails. Its message is copied out first,
    // then the handle is closed; closing a null one does nothing.
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    m_notify->OnError(rc, message.c_str(), nullptr);
    return rc;
  }
  m_db = db;
  m_path = path;
  // Time-out and functions belong to a connection, not to the file, so each open sets them again.
  // Both calls work on m_db and must follow its assignment.
  SetBusyTimeout(m_busyTimeout);
  CreateFunction("CharLike", nullptr, &CharLikeFunction, 2);
  return SQLITE_OK;
}

// Detached objects point into m_places, which is a member of this object. After Close they find an
// empty slot; they must be released before the manager itself is destroyed.
int32_t HSqliteManage::Close() {
  if (!m_db) return SQLITE_OK;
  m_cache.clear();
  for (auto& place : m_places) FinalizePlace(&place);
  FinalizeLast();
  // Backups still running keep the connection until they finish.
  int32_t rc = sqlite3_close_v2(m_db);
  m_db = nullptr;
  m_path.clear();
  return rc;
}

// The result is that of sqlite3_finalize, which repeats the error of the statement's last run, if
// it had one.
int32_t HSqliteManage::FinalizeLast() {
  // The shared statement and record sets end with the pending statement, so
  // a loop over them stops instead of reading another statement's rows.
  m_sharedRecordSet->Unbind();
  m_sharedStatement->Unbind();
  return FinalizePlace(&m_pending);
}

// Walks all statements of the connection, the pending one included. Busy means stepped at least
// once and neither run to its end nor reset; a statement that is only prepared does not count.
bool HSqliteManage::HasRunningStatements() const {
  for (sqlite3_stmt* s = m_db ? sqlite3_next_stmt(m_db, nullptr) : nullptr; s; s = sqlite3_next_stmt(m_db, s))
    if (sqlite3_stmt_busy(s)) return true;
  return false;
}

// Covers the slots only; the pending statement is left to FinalizeLast. Statements are reset, not
// finalized, so their objects keep a compiled statement.
void HSqliteManage::ResetRunning() {
  for (auto& place : m_places) {
    if (!HasRunningStatements()) return;
    if (place && sqlite3_stmt_busy(place)) sqlite3_reset(place);
  }
}

int32_t HSqliteManage::SetBusyTimeout(int32_t milliseconds) {
  // Stored even while closed, in spite of the error returned, so that the next OpenWith applies
  // it.
  m_busyTimeout = milliseconds;
  if (!m_db) return SQLITE_ERROR;
  int32_t rc = sqlite3_busy_timeout(m_db, milliseconds);
  if (rc != SQLITE_OK) ReportError(rc, nullptr);
  return rc;
}

namespace {
struct ExecArgument {
  HDBRowCallback callback;
  void* argument;
};
// The texts in buffers live only for this one row, so a callback must copy what it wants to keep.
// A nonzero result from it makes sqlite3_exec stop with SQLITE_ABORT, which Execute then reports.
int ExecTrampoline(void* p, int columns, char** values, char** names) {
  auto* a = static_cast<ExecArgument*>(p);
  if (!a->callback) return 0;
  // The row reaches the caller in the program's code page.
  std::vector<std::string> buffers(static_cast<size_t>(columns));
  std::vector<char*> local(static_cast<size_t>(columns));
  for (int i = 0; i < columns; ++i)
    local[static_cast<size_t>(i)] = const_cast<char*>(FromStoredText(values[i], buffers[static_cast<size_t>(i)]));
  return a->callback(a->argument, columns, local.data(), names);
}

// User functions run inside a scope that keeps the texts their arguments
// were converted into until they return.
struct FunctionBinding {
  HDBFunction function;
  void* userData;
};
// Null outside a user function. A deque is used because adding at its end leaves the earlier
// strings where they are, so pointers already given out stay good.
thread_local std::deque<std::string>* t_argumentTexts = nullptr;

void FunctionTrampoline(sqlite3_context* context, int argc, sqlite3_value** argv) {
  auto* binding = static_cast<FunctionBinding*>(sqlite3_user_data(context));
  std::deque<std::string> texts;
  // Calls can nest: a user function may run a query that calls another one. The outer list is put
  // back afterwards, so the outer function's texts survive the inner call.
  std::deque<std::string>* outer = t_argumentTexts;
  t_argumentTexts = &texts;
  binding->function(context, argc, argv);
  t_argumentTexts = outer;
}

void DeleteBinding(void* binding) { delete static_cast<FunctionBinding*>(binding); }
}  // namespace

// Runs every statement in the text, unlike PreparePending. A half-read statement can make COMMIT,
// VACUUM or DETACH fail, so running ones are stopped first, and the shared objects lose their
// statement with them. If nothing is running, a shared statement that is prepared but not yet
// stepped survives.
int32_t HSqliteManage::Execute(const char* sql, HDBRowCallback callback, void* argument) {
  if (!m_db) return SQLITE_ERROR;
  if (HasRunningStatements()) {
    ResetRunning();
    FinalizeLast();
  }
  ExecArgument a{callback, argument};
  char* error = nullptr;
  int32_t rc = sqlite3_exec(m_db, ToStoredText(sql).c_str(), callback ? &ExecTrampoline : nullptr, &a, &error);
  if (rc != SQLITE_OK) m_notify->OnError(DiskFailureCode(m_db, rc), error ? error : "", sql);
  sqlite3_free(error);
  return rc;
}

// Transactions do not nest. Inside an open one this returns SQLITE_OK without doing anything, so
// BeginImmediate after Begin takes no lock of its own, and the first Commit ends the whole
// transaction.
int32_t HSqliteManage::BeginWith(const char* sql) {
  if (!m_db) return SQLITE_ERROR;
  if (InTransaction()) return SQLITE_OK;
  ResetRunning();
  return Execute(sql);
}

int32_t HSqliteManage::Commit() {
  if (!m_db || !InTransaction()) return SQLITE_OK;
  int32_t rc = Execute("COMMIT;");
  // Listeners hear only of a commit that took place. One that fails with SQLITE_BUSY leaves the
  // transaction open, so Commit may be tried again.
  if (rc == SQLITE_OK) m_notify->OnCommit();
  return rc;
}

int32_t HSqliteManage::Rollback() {
  if (!m_db || !InTransaction()) return SQLITE_OK;
  ResetRunning();
  return Execute("ROLLBACK;");
}

// SQLite refuses to replace a function while statements are running, hence the pending one is
// ended first.
int32_t HSqliteManage::CreateFunction(const char* name, void* userData, HDBFunction function, int32_t argc) {
  if (!m_db) return SQLITE_ERROR;
  FinalizeLast();
  if (!function) return SQLITE_MISUSE;
  // Without user data the function gets the connection handle, which DBUserData then returns.
  auto* binding = new FunctionBinding{function, userData ? userData : m_db};
  // The engine owns the binding from here, also when the call fails.
  int32_t rc = sqlite3_create_function_v2(m_db, name, argc, SQLITE_ANY, binding, &FunctionTrampoline, nullptr,
                                          nullptr, &DeleteBinding);
  if (rc != SQLITE_OK) ReportError(rc, nullptr);
  return rc;
}

// The compare function receives the stored UTF-8 bytes with their lengths, not converted and not
// zero-terminated. Unlike with CreateFunction, SQLite does not call destroy when registering
// fails, so the context then still belongs to the caller.
int32_t HSqliteManage::CreateCollation(const char* name, void* context, HDBCompare compare, HDBDestroy destroy) {
  if (!m_db) return SQLITE_ERROR;
  FinalizeLast();
  int32_t rc = sqlite3_create_collation_v2(m_db, name, SQLITE_UTF8, context, compare, destroy);
  if (rc != SQLITE_OK) ReportError(rc, nullptr);
  return rc;
}

// The returned address stays good because m_places is a fixed array. Clearing m_pending hands the
// statement over; otherwise the next FinalizeLast would finalize it under the new object.
sqlite3_stmt** HSqliteManage::MovePendingToPlace(const char* sql) {
  for (auto& place : m_places) {
    if (place) continue;
    place = m_pending;
    m_pending = nullptr;
    return &place;
  }
  // Every place is taken: the statement is not handed out at all.
  m_notify->OnError(SQLITE_FULL, "no free statement place", sql);
  FinalizeLast();
  return nullptr;
}

// Ends whatever the shared objects were reading, even if the new text fails to compile. Only the
// first statement is compiled: of "SELECT 1; SELECT 2;" the second is ignored. Text holding no
// statement, such as a bare comment, returns false without an error report.
bool HSqliteManage::PreparePending(const char* sql) {
  if (!m_db) return false;
  FinalizeLast();
  int32_t rc = sqlite3_prepare_v2(m_db, ToStoredText(sql).c_str(), -1, &m_pending, nullptr);
  if (rc == SQLITE_OK && m_pending) return true;
  if (rc != SQLITE_OK) ReportError(rc, nullptr);
  FinalizeLast();
  return false;
}

// Takes the first step itself, so a returned set already stands on its first row and is read
// before MoveNext. Null means no rows or a failure; only a failure calls OnError. A detached set
// belongs to the caller until ReleaseRecordSet.
HDBRecordSet* HSqliteManage::Query(const char* sql, bool detached) {
  if (!PreparePending(sql)) return nullptr;
  int32_t rc = sqlite3_step(m_pending);
  if (rc == SQLITE_DONE) {
    FinalizeLast();
    return nullptr;
  }
  if (rc != SQLITE_ROW) {
    // The SQL text belongs to the statement, so the report has to come before FinalizeLast.
    ReportError(rc, sqlite3_sql(m_pending));
    FinalizeLast();
    return nullptr;
  }
  if (!detached) {
    m_sharedRecordSet->Bind(&m_pending, m_autoClose);
    return m_sharedRecordSet.get();
  }
  sqlite3_stmt** place = MovePendingToPlace(sql);
  if (!place) return nullptr;
  auto* set = new HSqliteRecordSet(m_notify.get());
  set->Bind(place, m_autoClose);
  return set;
}

// A negative id gives the shared statement or, if detached, one the caller must release. An id of
// 0 or more caches the statement whatever detached says; m_cache owns it, so it must not go to
// ReleaseStatement.
HDBStatement* HSqliteManage::Prepare(const char* sql, int32_t id, bool detached) {
  if (!PreparePending(sql)) return nullptr;
  if (id < 0 && !detached) {
    m_sharedStatement->Bind(&m_pending, m_autoClose);
    return m_sharedStatement.get();
  }
  sqlite3_stmt** place = MovePendingToPlace(sql);
  if (!place) return nullptr;
  auto* statement = new HSqliteStatement(m_notify.get());
  if (id < 0) {
    statement->Bind(place, m_autoClose);
    return statement;
  }
  // Cached statements are never finalized by their rows. A statement still
  // cached under the id gives way to the new one.
  statement->Bind(place, false);
  // The new statement already holds a slot here, so replacing a cached id needs one slot to spare.
  m_cache[id].reset(statement);
  return statement;
}

// Deletes the object, so it is for detached sets only; the shared one belongs to
// m_sharedRecordSet. Close comes first to free the slot.
int32_t HSqliteManage::ReleaseRecordSet(HDBRecordSet* recordSet) {
  if (!recordSet) return SQLITE_OK;
  int32_t rc = recordSet->Close();
  delete recordSet;
  return rc;
}

int32_t HSqliteManage::ReleaseStatement(HDBStatement* statement) {
  if (!statement) return SQLITE_OK;
  int32_t rc = statement->Finalize();
  delete statement;
  return rc;
}

HDBStatement* HSqliteManage::GetCachedStatement(int32_t id) {
  auto it = id < 0 ? m_cache.end() : m_cache.find(id);
  if (it == m_cache.end()) return nullptr;
  // The reset readies the statement for another run but keeps its bound values, so a caller must
  // bind every parameter that changes.
  if (it->second->IsValid() && it->second->Reset() == SQLITE_OK) return it->second.get();
  // Finalized (after an error, or by a failed reset): compile again.
  m_cache.erase(it);
  return nullptr;
}

// Column texts last only until the next step, so a reader has to copy them. The caller gets
// SQLITE_OK in place of SQLITE_DONE.
template <class Reader>
int32_t HSqliteManage::RunOwn(const std::string& sql, const char* value, Reader&& reader) {
  if (!m_db) return SQLITE_ERROR;
  sqlite3_stmt* s = nullptr;
  int32_t rc = sqlite3_prepare_v2(m_db, sql.c_str(), -1, &s, nullptr);
  if (rc != SQLITE_OK) {
    ReportError(rc, nullptr);
    sqlite3_finalize(s);
    return rc;
  }
  if (value) sqlite3_bind_text(s, 1, value, -1, SQLITE_TRANSIENT);
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) reader(s);
  if (rc != SQLITE_DONE) ReportError(rc, sql.c_str());
  sqlite3_finalize(s);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The first row decides and later ones are ignored. Without a row, also after a failed compile,
// the fallback comes back.
int64_t HSqliteManage::QueryInt(const std::string& sql, const char* value, int64_t fallback) {
  int64_t result = fallback;
  bool first = true;
  RunOwn(sql, value, [&](sqlite3_stmt* s) {
    if (first) result = sqlite3_column_int64(s, 0);
    first = false;
  });
  return result;
}

// A schema name cannot be bound as a parameter and has to be written into the SQL, so only a plain
// name passes. "main" gives "main."; null or empty gives no prefix.
bool HSqliteManage::SchemaPrefix(const char* schema, std::string& prefix) {
  prefix.clear();
  if (!schema || !*schema) return true;
  if (!IsPlainSqlName(schema)) {
    m_notify->OnError(SQLITE_ERROR, "schema name refused", nullptr);
    return false;
  }
  prefix = std::string(schema) + ".";
  return true;
}

int32_t HSqliteManage::GetUserVersion() {
  if (!m_db) return -1;
  return static_cast<int32_t>(QueryInt("PRAGMA user_version;", nullptr, -1));
}

int32_t HSqliteManage::SetUserVersion(int32_t version) {
  return Execute(("PRAGMA user_version = " + std::to_string(version)).c_str());
}

int32_t HSqliteManage::Attach(const char* path, const char* alias) {
  if (!m_db) return SQLITE_ERROR;
  std::string prefix;
  // SchemaPrefix serves only as the name check here. Empty is tested apart because SchemaPrefix
  // accepts it.
  if (!alias || !*alias || !SchemaPrefix(alias, prefix)) return SQLITE_ERROR;
  std::string host;
  if (!path || (std::strcmp(path, ":memory:") != 0 && !GetDBHost().ToHostPath(path, host))) {
    m_notify->OnError(SQLITE_CANTOPEN, "unable to map the database path", nullptr);
    return SQLITE_CANTOPEN;
  }
  if (std::strcmp(path, ":memory:") == 0) host = path;
  if (HasRunningStatements()) {
    ResetRunning();
    FinalizeLast();
  }
  // The path is a value: it is bound, never written into the statement.
  return RunOwn("ATTACH DATABASE ?1 AS " + std::string(alias) + ";", host.c_str(), [](sqlite3_stmt*) {});
}

int32_t HSqliteManage::Detach(const char* alias) {
  if (!m_db) return SQLITE_OK;
  std::string prefix;
  if (!alias || !*alias || !SchemaPrefix(alias, prefix)) return SQLITE_OK;
  // Detaching an alias that is not attached counts as success. NOCASE follows SQLite, which
  // ignores case in schema names.
  if (QueryInt("SELECT count(*) FROM pragma_database_list WHERE name = ?1 COLLATE NOCASE;", alias, 0) == 0)
    return SQLITE_OK;
  return Execute(("DETACH DATABASE " + std::string(alias) + ";").c_str());
}

// Without a schema this looks in the main database, so temporary tables are not found. The name is
// compared with case, although SQL statements themselves ignore it.
bool HSqliteManage::TableExists(const char* table, const char* schema) {
  std::string prefix;
  if (!m_db || !table || !SchemaPrefix(schema, prefix)) return false;
  return QueryInt("SELECT count(*) FROM " + prefix + "sqlite_master WHERE type='table' AND name=?1;", table, 0) > 0;
}

bool HSqliteManage::TempTableExists(const char* table, const char*) {
  if (!m_db || !table) return false;
  return QueryInt("SELECT count(*) FROM sqlite_temp_master WHERE type='table' AND name=?1;", table, 0) > 0;
}

bool HSqliteManage::TriggerExists(const char* trigger, const char* schema) {
  std::string prefix;
  if (!m_db || !trigger || !SchemaPrefix(schema, prefix)) return false;
  return QueryInt("SELECT count(*) FROM " + prefix + "sqlite_master WHERE type='trigger' AND name=?1;", trigger, 0) >
         0;
}

// The counter runs for the life of a connection: marked at 12, an UPDATE of three rows makes it
// 15. A mark means nothing after a reopen.
void HSqliteManage::MarkChanges() {
  if (m_db) m_changeMark = sqlite3_total_changes(m_db);
}

bool HSqliteManage::HasChangedSinceMark() const { return m_db && sqlite3_total_changes(m_db) != m_changeMark; }

// A sound database answers with the single row "ok", a damaged one with its problems, of which the
// first is kept. If no row comes, report stays untouched, which OpenReadOnly relies on to fetch
// the connection's message instead.
bool HSqliteManage::Check(const char* pragma, std::string* report) {
  if (!m_db) return false;
  bool any = false;
  std::string first;
  RunOwn(pragma, nullptr, [&](sqlite3_stmt* s) {
    if (any) return;
    any = true;
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    first = t ? t : "";
  });
  if (!any) return false;
  if (report) *report = first;
  return first == "ok";
}

HDBBackup* HSqliteManage::BackupInit(HDBManage* destination, const char* sourceSchema,
                                     const char* destinationSchema) {
  auto* dest = dynamic_cast<HSqliteManage*>(destination);
  if (!m_db || !dest || !dest->m_db) return nullptr;
  sqlite3_backup* b = sqlite3_backup_init(dest->m_db, destinationSchema ? destinationSchema : "main", m_db,
                                          sourceSchema ? sourceSchema : "main");
  if (!b) {
    // SQLite records backup errors on the destination connection, not the source. HDBBackup
    // carries that handle so the later steps can read them too.
    m_notify->OnError(sqlite3_errcode(dest->m_db), sqlite3_errmsg(dest->m_db), nullptr);
    return nullptr;
  }
  return new HDBBackup{b, dest->m_db};
}

// SQLITE_OK means pages remain, SQLITE_DONE that the copy is complete. A negative page count
// copies all the rest in one step.
int32_t HSqliteManage::BackupStep(HDBBackup* backup, int32_t pages) {
  if (!backup) return SQLITE_ERROR;
  int32_t rc = sqlite3_backup_step(backup->backup, pages);
  if (rc != SQLITE_OK && rc != SQLITE_DONE) m_notify->OnError(rc, sqlite3_errmsg(backup->destination), nullptr);
  return rc;
}

// Needed after a failed or abandoned backup too, as it releases both SQLite's object and the
// wrapper. The pointer is dead afterwards.
int32_t HSqliteManage::BackupFinish(HDBBackup* backup) {
  if (!backup) return SQLITE_ERROR;
  int32_t rc = sqlite3_backup_finish(backup->backup);
  if (rc != SQLITE_OK) m_notify->OnError(rc, sqlite3_errmsg(backup->destination), nullptr);
  delete backup;
  return rc;
}

// With 100 pages in all and 30 remaining the result is 70. SQLite updates both numbers only during
// a step, so it is 0 before the first.
int32_t HSqliteManage::BackupPagesDone(HDBBackup* backup) {
  if (!backup) return 0;
  return sqlite3_backup_pagecount(backup->backup) - sqlite3_backup_remaining(backup->backup);
}

int32_t HSqliteManage::BackupPageCount(HDBBackup* backup) {
  return backup ? sqlite3_backup_pagecount(backup->backup) : 0;
}

int32_t HSqliteManage::GetColumnNames(const char* table, std::vector<std::string>& names) {
  names.clear();
  if (!m_db || !table) return 0;
  RunOwn("SELECT name FROM pragma_table_info(?1);", table, [&](sqlite3_stmt* s) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    names.emplace_back(t ? t : "");
  });
  return static_cast<int32_t>(names.size());
}

// SQLite creates sqlite_sequence with the first AUTOINCREMENT table. Before that the query does
// not compile, so an error is reported and 0 returned.
int64_t HSqliteManage::GetSequence(const char* table, const char* schema) {
  std::string prefix;
  if (!m_db || !table || !*table || !SchemaPrefix(schema, prefix)) return 0;
  return QueryInt("SELECT seq FROM " + prefix + "sqlite_sequence WHERE name = ?1;", table, 0);
}

int32_t HSqliteManage::SetSequence(const char* table, int64_t value, const char* schema) {
  std::string prefix;
  if (!m_db || !table || !*table || value <= 0 || !SchemaPrefix(schema, prefix)) return SQLITE_ERROR;
  // Compiled here and not in RunOwn, which binds a single text, while this needs a number and a
  // text.
  sqlite3_stmt* s = nullptr;
  std::string sql = "UPDATE " + prefix + "sqlite_sequence SET seq = ?1 WHERE name = ?2;";
  int32_t rc = sqlite3_prepare_v2(m_db, sql.c_str(), -1, &s, nullptr);
  if (rc != SQLITE_OK) {
    ReportError(rc, nullptr);
    sqlite3_finalize(s);
    return rc;
  }
  sqlite3_bind_int64(s, 1, value);
  sqlite3_bind_text(s, 2, table, -1, SQLITE_TRANSIENT);
  rc = sqlite3_step(s);
  if (rc != SQLITE_DONE) ReportError(rc, sql.c_str());
  sqlite3_finalize(s);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int32_t HSqliteManage::GetJournalMode(const char* schema) {
  std::string prefix;
  if (!m_db || !SchemaPrefix(schema, prefix)) return DB_JOURNAL_UNKNOWN;
  std::string mode;
  bool any = false;
  RunOwn("PRAGMA " + prefix + "journal_mode;", nullptr, [&](sqlite3_stmt* s) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    mode = t ? t : "";
    any = true;
  });
  return any ? JournalModeCode(mode.c_str()) : DB_JOURNAL_UNKNOWN;
}

bool HSqliteManage::SetJournalMode(const char* schema, int32_t mode) {
  std::string prefix;
  if (!m_db || mode < DB_JOURNAL_TRUNCATE || mode > DB_JOURNAL_OFF || !SchemaPrefix(schema, prefix)) return false;
  std::string answer;
  bool any = false;
  // The range check above guards the index into kJournalTexts. SQLite answers with the mode now in
  // force, which may still be the old one, so success is judged by that answer.
  RunOwn("PRAGMA " + prefix + "journal_mode = " + kJournalTexts[mode] + ";", nullptr, [&](sqlite3_stmt* s) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    answer = t ? t : "";
    any = true;
  });
  return any && JournalModeCode(answer.c_str()) == mode;
}

// ----------------------------------------------------- function helpers

int32_t DBArgInt(sqlite3_value* value) { return sqlite3_value_int(value); }
int64_t DBArgInt64(sqlite3_value* value) { return sqlite3_value_int64(value); }
double DBArgDouble(sqlite3_value* value) { return sqlite3_value_double(value); }
const char* DBArgText(sqlite3_value* value) {
  const auto* stored = reinterpret_cast<const char*>(sqlite3_value_text(value));
  // Outside a user function the text lasts until the thread's next call.
  thread_local std::deque<std::string> loose;
  std::deque<std::string>& texts = t_argumentTexts ? *t_argumentTexts : loose;
  if (!t_argumentTexts) loose.clear();
  texts.emplace_back();
  return FromStoredText(stored, texts.back());
}
// The blob is fetched before its length, since fetching may convert the value and change its size.
const void* DBArgBlob(sqlite3_value* value, int32_t& length) {
  const void* b = sqlite3_value_blob(value);
  length = sqlite3_value_bytes(value);
  return b;
}
// Valid only in functions registered through CreateFunction, whose SQLite user data is a
// FunctionBinding.
void* DBUserData(sqlite3_context* context) {
  return static_cast<FunctionBinding*>(sqlite3_user_data(context))->userData;
}
void DBResultNull(sqlite3_context* context) { sqlite3_result_null(context); }
void DBResultInt(sqlite3_context* context, int32_t value) { sqlite3_result_int(context, value); }
void DBResultInt64(sqlite3_context* context, int64_t value) { sqlite3_result_int64(context, value); }
void DBResultDouble(sqlite3_context* context, double value) { sqlite3_result_double(context, value); }
// A null text becomes an empty string; SQL NULL needs DBResultNull. SQLite copies the text, as the
// converted string is gone when the call ends.
void DBResultText(sqlite3_context* context, const char* text) {
  sqlite3_result_text(context, ToStoredText(text ? text : "").c_str(), -1, SQLITE_TRANSIENT);
}
void DBResultBlob(sqlite3_context* context, const void* bytes, int32_t length) {
  sqlite3_result_blob(context, bytes, length, SQLITE_TRANSIENT);
}
