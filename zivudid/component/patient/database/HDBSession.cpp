/*
 * Runs SQL for the program through one engine, which the session either borrows or makes itself in
 * Open. Schema and copy methods build an HSqlText and pass it to RunText, which refuses bad texts,
 * prepares when there is something to bind or cache, and takes success from the engine's last
 * error. A detached query leaves its statement in m_ownStatement, and CloseOwnCursor must release
 * that before the engine goes away, another database is opened or a transaction begins or ends.
 * Multi-step methods stop at the first failure and undo nothing, so a caller who needs all or
 * nothing wraps them in a transaction.
 */
#include "zivudid/component/patient/database/HDBSession.h"

#include <algorithm>
#include <cstring>

#include "zivudid/component/patient/database/HDBHost.h"
#include "zivudid/component/patient/database/HDBText.h"

namespace {
HDBSession* g_examMeasSession = nullptr;
}  // namespace

// Taking empties the slot, so a second call without a new SetExamMeasSession gets null and two
// callers cannot both hold the session.
HDBSession* TakeExamMeasSession() {
  HDBSession* s = g_examMeasSession;
  g_examMeasSession = nullptr;
  return s;
}

void SetExamMeasSession(HDBSession* session) { g_examMeasSession = session; }

// --------------------------------------------------------------- life

HDBSession::HDBSession(HDBManage* engine, HDBEventNotify* notify) : m_engine(engine), m_notify(notify) {}

// The result of Open is lost in a constructor; after a failure m_engine is null, and IsOpen
// answers false.
HDBSession::HDBSession(const char* path, HDBEventNotify* notify) : m_notify(notify) { Open(path); }

HDBSession::HDBSession(const char* path, HDBEventNotify* notify, ReadOnly) : m_notify(notify) { Open(path, true); }

HDBSession::~HDBSession() {
  // The statement is released through the engine, so this has to come before the engine is
  // released.
  CloseOwnCursor();
  if (m_ownsEngine) ReleaseDatabaseEngine(m_engine);
}

// Leaves the session without an engine after a failed open. A borrowed engine is only forgotten,
// while one made here is released. The answer is false in every case so that Open can return it
// directly.
bool HDBSession::ReleaseOwnedEngine() {
  if (m_ownsEngine) ReleaseDatabaseEngine(m_engine);
  m_engine = nullptr;
  m_ownsEngine = false;
  // The receiver went with the engine that owned it.
  m_notify = nullptr;
  return false;
}

bool HDBSession::Open(const char* path, bool readOnly) {
  if (!m_engine) {
    m_engine = CreateDatabaseEngine("Sqlite", m_notify);
    // Ownership is set only for an engine made here; one passed to the constructor keeps
    // m_ownsEngine false and is not released by the destructor.
    m_ownsEngine = m_engine != nullptr;
    if (!m_engine) {
      m_notify = nullptr;
      return false;
    }
  }
  // An engine that is already there is used again, so the cursor and current row of the earlier
  // database are dropped before the new path is opened.
  CloseOwnCursor();
  m_current = nullptr;
  if ((readOnly ? m_engine->OpenReadOnly(path) : m_engine->Open(path)) != 0) return ReleaseOwnedEngine();
  return true;
}

// The engine object stays, so Open can be called again on the same session. Without an engine
// there is nothing to close, and the answer is true.
bool HDBSession::Close() {
  CloseOwnCursor();
  m_current = nullptr;
  return !m_engine || m_engine->Close() == 0;
}

void HDBSession::CloseOwnCursor() {
  // m_ownCursor is not released by itself: the record set belongs to its statement and goes with
  // it, so both pointers are cleared together.
  if (m_ownStatement && m_engine) m_engine->ReleaseStatement(m_ownStatement);
  m_ownStatement = nullptr;
  m_ownCursor = nullptr;
}

void HDBSession::ReportError() {
  // The session's own receiver comes first, then the engine's; with neither the report is dropped.
  HDBEventNotify* n = m_notify ? m_notify : (m_engine ? m_engine->GetNotify() : nullptr);
  if (n) n->OnError(DB_RESULT_ERROR, "DB_ERROR", nullptr);
}

HDBBackup* HDBSession::BackupInit(HDBSession* destination, const char* sourceSchema,
                                  const char* destinationSchema) {
  if (!m_engine || !destination || !destination->m_engine) return nullptr;
  return m_engine->BackupInit(destination->m_engine, sourceSchema, destinationSchema);
}

bool HDBSession::FinalizeStatements() {
  if (!m_engine) return false;
  // The result of the pending statement is kept first, because the clean-up below runs whether or
  // not it succeeded.
  bool ok = m_engine->FinalizeLast() == 0;
  CloseOwnCursor();
  m_current = nullptr;
  m_engine->ResetRunning();
  return ok;
}

// --------------------------------------------------------- transactions

bool HDBSession::TransactionFailed(bool showMessage) {
  const int32_t code = m_engine->TakeLastError();
  // 13 is SQLite's code for a full disk and 8 the one for a read-only database. Only these two
  // produce a message, and another failure sets the flag back to false, so TakeToldFailure speaks
  // of the latest failed begin or commit.
  m_failureTold = showMessage && (code == 13 || code == 8);
  if (!showMessage) return false;
  HDBHost& host = GetDBHost();
  if (code == 13) host.ShowError(host.Translate("Operation failed. No enough space. Please clean the disk and retry."));
  if (code == 8) host.ShowError(host.Translate("Operation failed. Disk is in write-protect."));
  return false;
}

bool HDBSession::BeginTransaction() {
  if (!m_engine) return false;
  CloseOwnCursor();
  // TransactionFailed always answers false, so the || only adds the message and never turns a
  // failure into success.
  return m_engine->BeginImmediate() == 0 || TransactionFailed(true);
}

bool HDBSession::BeginDeferred() {
  if (!m_engine) return false;
  CloseOwnCursor();
  // A deferred begin fails without a message; passing false also clears m_failureTold.
  return m_engine->Begin() == 0 || TransactionFailed(false);
}

bool HDBSession::BeginExclusive() {
  if (!m_engine) return false;
  CloseOwnCursor();
  return m_engine->BeginExclusive() == 0 || TransactionFailed(true);
}

bool HDBSession::Commit() {
  if (!m_engine) return false;
  CloseOwnCursor();
  return m_engine->Commit() == 0 || TransactionFailed(true);
}

bool HDBSession::Rollback() {
  if (!m_engine) return false;
  CloseOwnCursor();
  return m_engine->Rollback() == 0;
}

// ------------------------------------------------------- running texts

bool HDBSession::Refused(const HSqlText& text) {
  if (!text.IsRefused()) return false;
  if (m_engine) m_engine->GetNotify()->OnError(18, "statement refused: too long or a name is not plain", nullptr);
  return true;
}

HDBStatement* HDBSession::PrepareText(const HSqlText& text, int32_t* idVariable, bool detached) {
  // A cached statement is returned without looking at the text, so one id variable must always go
  // with the same SQL. An id of -1 means none was given yet: the first call draws a new one and
  // writes it back, and later calls find the statement by it.
  HDBStatement* statement = idVariable ? m_engine->GetCachedStatement(*idVariable) : nullptr;
  if (statement) return statement;
  if (idVariable && *idVariable == -1) *idVariable = NewStatementId();
  return m_engine->Prepare(text.GetText(), idVariable ? *idVariable : -1, detached);
}

bool HDBSession::RunText(const HSqlText& text, const HDBColumnValue* values, int32_t count, int32_t* idVariable) {
  if (!m_engine || Refused(text)) return false;
  // Drops an error left by earlier work, so that the check at the end speaks of this statement
  // alone.
  m_engine->TakeLastError();
  // With no values to bind and no id to cache under, the text runs directly without a prepared
  // statement.
  if (count <= 0 && text.GetValues().empty() && !idVariable) return m_engine->Execute(text.GetText()) == 0;
  HDBStatement* statement = PrepareText(text, idVariable, false);
  if (!statement) return false;
  BindValues(statement, values, count, 1);
  // The caller's values take the parameters from 1 and the condition's values those from
  // GetValueBase. With two caller values, ?1 and ?2 are taken, so the base has to be 3 or more.
  BindValues(statement, text.GetValues().data(), static_cast<int32_t>(text.GetValues().size()), text.GetValueBase());
  statement->Execute();
  return m_engine->TakeLastError() == 0;
}

// Null stands for a failure as well as for a query without rows; a caller who must tell them apart
// has to ask the engine for its error.
HDBRecordSet* HDBSession::RunQuery(const HSqlText& text, bool detached, const HDBColumnValue* values,
                                   int32_t count, int32_t* idVariable) {
  if (!m_engine || Refused(text)) return nullptr;
  HDBStatement* statement = PrepareText(text, idVariable, detached);
  if (!statement) return nullptr;
  BindValues(statement, values, count, 1);
  BindValues(statement, text.GetValues().data(), static_cast<int32_t>(text.GetValues().size()), text.GetValueBase());
  HDBRecordSet* rows = statement->Execute();
  if (detached && !idVariable) {
    // The own cursor belongs to its statement, which the session keeps.
    if (!rows) {
      m_engine->ReleaseStatement(statement);
      return nullptr;
    }
    // The pointer is overwritten without a release, so the previous own cursor must be closed
    // before a detached query starts.
    m_ownStatement = statement;
  }
  return rows;
}

bool HDBSession::QueryTexts(const char* sql, const char* value, std::vector<std::string>& texts) {
  texts.clear();
  if (!m_engine) return false;
  m_engine->TakeLastError();
  // Prepared detached and released below, so this helper leaves the session's own cursor alone.
  HDBStatement* statement = m_engine->Prepare(sql, -1, true);
  if (!statement) return false;
  if (value) statement->BindText(1, value);
  for (HDBRecordSet* rows = statement->Execute(); rows && !rows->IsEOF(); rows->MoveNext())
    texts.emplace_back(rows->GetText(0, ""));
  m_engine->ReleaseStatement(statement);
  return m_engine->TakeLastError() == 0;
}

// ---------------------------------------------------------------- schema

bool HDBSession::CreateTable(const HDBTableDef& table, bool temp, const char* schema, bool withIndexes,
                             bool withTriggers) {
  // The steps run in the order table, indexes, triggers, since the later ones need the table. If
  // one fails, what was already created stays.
  HSqlText text(&table);
  text.BuildCreateTableSql(temp, schema);
  if (!RunText(text)) return false;
  if (withIndexes && !CreateIndexes(table, schema)) return false;
  return !withTriggers || CreateTriggers(table, 7);
}

bool HDBSession::DropTable(const char* table, const char* schema) {
  HSqlText text(table);
  text.BuildDropTableSql(schema);
  return RunText(text);
}

bool HDBSession::RenameTable(const HDBTableDef& table, const char* newName) {
  HSqlText text(&table);
  text.BuildRenameTableSql(newName, nullptr);
  return RunText(text);
}

bool HDBSession::AddColumn(const HDBTableDef& table, const HDBColumnDef& column, const char* schema) {
  HSqlText text(&table);
  text.BuildAddColumnSql(column, schema);
  return RunText(text);
}

bool HDBSession::CreateIndexes(const HDBTableDef& table, const char* schema) {
  if (!m_engine) return false;
  // A definition without indexCounts has no indexes, which counts as success.
  if (!table.indexCounts) return true;
  for (int32_t i = 0; i < table.indexCount; ++i) {
    HSqlText text(&table);
    text.BuildTableIndexSql(i, schema);
    if (!RunText(text)) return false;
  }
  return true;
}

bool HDBSession::DropIndexes(const HDBTableDef& table, const char* schema) {
  if (!m_engine) return false;
  if (!table.indexCounts) return true;
  for (int32_t i = 0; i < table.indexCount; ++i) {
    HSqlText text(&table);
    text.BuildDropIndexSql(i, schema);
    if (!RunText(text)) return false;
  }
  return true;
}

bool HDBSession::CreateTriggers(const HDBTableDef& table, int32_t kindMask) {
  if (!m_engine) return false;
  for (int32_t i = 0; i < table.triggerCount; ++i) {
    // The mask selects trigger kinds by bit: kind 2 passes mask 7 (2 & 7 = 2) but not mask 5 (2 &
    // 5 = 0). Existing triggers are skipped by name alone, so a repeated call is harmless but does
    // not renew a trigger whose SQL has changed.
    if (!(table.triggerKinds[i] & kindMask) || TriggerExists(table.triggerNames[i])) continue;
    if (!Execute(table.triggerSql[i])) return false;
  }
  return true;
}

bool HDBSession::DropTriggers(const HDBTableDef& table, int32_t kindMask) {
  if (!m_engine) return false;
  for (int32_t i = 0; i < table.triggerCount; ++i) {
    if (!(table.triggerKinds[i] & kindMask) || !TriggerExists(table.triggerNames[i])) continue;
    HSqlText text;
    text.BuildDropTriggerSql(table.triggerNames[i]);
    if (!RunText(text)) return false;
  }
  return true;
}

bool HDBSession::CopyRows(const char* target, const char* source, HQueryExpression* where, HDBPropertyExp* tail) {
  // The condition's values travel inside the text, and RunText binds them; the other copy methods
  // work the same way.
  HSqlText text(target);
  text.BuildInsertSelectAllSql(source, where, tail);
  return RunText(text);
}

bool HDBSession::CopyColumns(const char* target, const HColumnDescriptor* columns, int32_t count, const char* source,
                             HQueryExpression* where, HDBPropertyExp* tail) {
  HSqlText text(target);
  text.BuildInsertSelectSql(columns, count, source, where, tail);
  return RunText(text);
}

bool HDBSession::CopyTableColumns(const char* target, const HDBColumnDef* columns, int32_t count,
                                  const char* source, HQueryExpression* where, HDBPropertyExp* tail) {
  HSqlText text(target);
  text.BuildInsertSelectDefSql(columns, count, source, where, tail);
  return RunText(text);
}

bool HDBSession::CopyUnion(const char* target, const char* first, HQueryExpression* firstWhere, const char* second,
                           HQueryExpression* secondWhere, HDBPropertyExp* tail) {
  HSqlText text(target);
  text.BuildInsertUnionSql(first, firstWhere, second, secondWhere, tail);
  return RunText(text);
}

bool HDBSession::TableMatchesDescriptor(const HDBTableDef& table) {
  if (!m_engine || !m_engine->TableExists(table.name, "main")) return false;
  std::vector<std::string> names;
  // The counts must agree before names are compared by index. Only names and their order count
  // here; a changed column type is not noticed.
  if (m_engine->GetColumnNames(table.name, names) != table.columnCount) return false;
  for (int32_t i = 0; i < table.columnCount; ++i)
    if (names[i] != table.columns[i].name) return false;
  return true;
}

bool HDBSession::UpgradeTable(const HDBTableDef& table) {
  if (!m_engine) return false;
  if (!TableExists(table.name)) return CreateTable(table, false, nullptr, true, true);
  std::vector<std::string> existing;
  m_engine->GetColumnNames(table.name, existing);
  // Collects the columns that both the old table and the definition have. Columns the definition
  // no longer names are not copied and disappear with the old table.
  HObjectReader shared(table.columnCount);
  for (int32_t i = 0; i < table.columnCount; ++i) {
    const char* name = table.columns[i].name;
    if (std::find(existing.begin(), existing.end(), name) != existing.end())
      shared.AddColumn(&table, name, HColumnDescriptor::kNoField, table.columns[i].type);
  }
  // The working table has the new columns but no indexes or triggers. Those wait until the old
  // table is dropped and the new one renamed, because SQLite allows an index name only once per
  // schema. The && chain drops the old table only after the copy has succeeded or when there was
  // no shared column to copy.
  HDBTableDef work{kWorkTable, table.columns, table.columnCount, nullptr, 0, nullptr, nullptr, nullptr, 0,
                   nullptr, nullptr, nullptr, 0};
  // A working table left by an interrupted rebuild outside a transaction
  // would take the copied rows twice; it goes first.
  return DropTable(kWorkTable) && CreateTable(work, false, nullptr, false, false) &&
         (shared.Count() == 0 || CopyColumns(kWorkTable, shared.Descriptors(), shared.Count(), table.name)) && DropTable(table.name) &&
         RenameTable(work, table.name) && CreateIndexes(table) && CreateTriggers(table, 7);
}

bool HDBSession::RenameColumns(const char* table, const char* const* oldNames, const char* const* newNames,
                               int32_t count) {
  if (!m_engine || !table || !TableExists(table)) return false;
  if (!IsPlainSqlName(table)) return false;
  for (int32_t i = 0; i < count; ++i) {
    // Names cannot be bound as parameters and are pasted into the SQL, hence the check. Pairs run
    // in list order, each seeing the result of the one before; a refused or failing pair leaves
    // the earlier renames in place.
    if (!IsPlainSqlName(oldNames[i]) || !IsPlainSqlName(newNames[i])) return false;
    std::string sql = std::string("ALTER TABLE ") + table + " RENAME COLUMN " + oldNames[i] + " TO " + newNames[i];
    if (!Execute(sql.c_str())) return false;
  }
  return true;
}

bool HDBSession::SyncIndexes(const HDBTableDef& table) {
  if (!m_engine) return false;
  std::vector<std::string> present;
  if (!QueryTexts("SELECT name FROM pragma_index_list(?1);", table.name, present)) return false;
  for (int32_t i = 0; table.indexCounts && i < table.indexCount; ++i) {
    // For a table T the names are T_INDEX, T_INDEX1, T_INDEX2 and so on. They must match the names
    // BuildTableIndexSql gives, or an existing index would be taken for missing.
    std::string expected = std::string(table.name) + "_INDEX" + (i > 0 ? std::to_string(i) : "");
    HSqlText create(&table);
    create.BuildTableIndexSql(i, nullptr);
    if (std::find(present.begin(), present.end(), expected) == present.end()) {
      if (!RunText(create)) return false;
      continue;
    }
    std::vector<std::string> columns;
    if (!QueryTexts("SELECT name FROM pragma_index_info(?1);", expected.c_str(), columns)) return false;
    // An index is kept when its columns have the same count, names and order; otherwise it is
    // dropped and built again. Indexes that the definition does not name are left alone.
    bool same = static_cast<int32_t>(columns.size()) == table.indexCounts[i];
    for (int32_t c = 0; same && c < table.indexCounts[i]; ++c) same = columns[c] == table.indexColumns[i][c];
    if (same) continue;
    HSqlText drop(&table);
    drop.BuildDropIndexSql(i, nullptr);
    if (!RunText(drop) || !RunText(create)) return false;
  }
  return true;
}
