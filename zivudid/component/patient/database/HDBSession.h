#pragma once
// The one way the program uses a database: a session over an engine builds
// every statement from table definitions, descriptors and query expressions,
// binds every value as a parameter, caches the statements that run again
// and again under ids kept in the persist objects, and turns the failures
// the user must know about into messages. Without an engine every operation
// answers false, 0 or none and shows nothing.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zivudid/component/patient/database/HDBManage.h"
#include "zivudid/component/patient/database/HDBPropertyExp.h"
#include "zivudid/component/patient/database/HPersistTree.h"
#include "zivudid/component/patient/database/HQueryExpression.h"
#include "zivudid/component/patient/database/HSqlText.h"

class HDBSession {
 public:
  // Sizes of SelectValue's variable: 2 float, 4 int32, 8 int64,
  // 16 std::string, 32 a character array of 32, 64 std::vector<uint8_t>.
  static constexpr int32_t kFixedTextSize = 32;
  // The working table of a rebuild.
  static constexpr const char* kWorkTable = "Untiltle_table";

  // Over an existing engine (not owned).
  HDBSession(HDBManage* engine, HDBEventNotify* notify);
  // Makes and owns an engine on the path (or ":memory:"); the receiver goes
  // to the engine. Without an engine when opening fails.
  explicit HDBSession(const char* path, HDBEventNotify* notify = nullptr);
  // The same for reading only (the engine's OpenReadOnly).
  enum ReadOnly { kReadOnly };
  HDBSession(const char* path, HDBEventNotify* notify, ReadOnly);
  virtual ~HDBSession();
  HDBSession(const HDBSession&) = delete;
  HDBSession& operator=(const HDBSession&) = delete;

  bool Open(const char* path, bool readOnly = false);
  bool Close();
  bool IsOpen() const { return m_engine && m_engine->IsOpen(); }
  bool IsReadOnly() const { return !m_engine || m_engine->IsReadOnly(); }
  const char* GetDatabasePath() const { return m_engine ? m_engine->GetPath().c_str() : nullptr; }
  bool InTransaction() const { return m_engine && m_engine->InTransaction(); }
  HDBManage* GetEngine() const { return m_engine; }
  int32_t GetLastError() { return m_engine ? m_engine->TakeLastError() : 0; }
  // The last failure's code since the last call (HDBEventNotify::TakeLastFailure).
  int32_t TakeLastFailure() { return m_engine ? m_engine->TakeLastFailure() : 0; }
  std::string GetLastErrorText() { return m_engine ? m_engine->TakeLastMessage() : std::string(); }
  // Whether the last begin or commit that failed told the user why (a full
  // or write-protected disk); reading it clears it.
  bool TakeToldFailure() { return std::exchange(m_failureTold, false); }
  // Logs a failure of the caller's own through the database error log.
  void ReportError();
  void SetAutoClose(bool flag) {
    if (m_engine) m_engine->SetAutoClose(flag);
  }

  // --- forwards to the engine ---
  int32_t GetUserVersion() { return m_engine ? m_engine->GetUserVersion() : 0; }
  bool SetUserVersion(int32_t version) { return m_engine && m_engine->SetUserVersion(version) == 0; }
  bool Attach(const char* path, const char* alias) { return m_engine && m_engine->Attach(path, alias) == 0; }
  bool Detach(const char* alias) { return m_engine && m_engine->Detach(alias) == 0; }
  bool TableExists(const char* table, const char* schema = nullptr) {
    return m_engine && m_engine->TableExists(table, schema);
  }
  bool TempTableExists(const char* table) { return m_engine && m_engine->TempTableExists(table, nullptr); }
  bool TriggerExists(const char* trigger) { return m_engine && m_engine->TriggerExists(trigger, nullptr); }
  bool CreateFunction(const char* name, void* userData, HDBFunction function, int32_t argc) {
    return m_engine && m_engine->CreateFunction(name, userData, function, argc) == 0;
  }
  bool Execute(const char* sql, HDBRowCallback callback = nullptr, void* argument = nullptr) {
    return m_engine && m_engine->Execute(sql, callback, argument) == 0;
  }
  HDBRecordSet* QuerySql(const char* sql) { return m_engine ? m_engine->Query(sql, false) : nullptr; }
  bool FinalizeLast() { return m_engine && m_engine->FinalizeLast() == 0; }
  int64_t LastInsertRowId() const { return m_engine ? m_engine->LastInsertRowId() : 0; }
  int32_t TotalChanges() const { return m_engine ? m_engine->TotalChanges() : 0; }
  bool Vacuum() { return m_engine && m_engine->Vacuum() == 0; }
  bool IntegrityCheck(std::string* report = nullptr) { return m_engine && m_engine->IntegrityCheck(report); }
  bool QuickCheck(std::string* report = nullptr) { return m_engine && m_engine->QuickCheck(report); }
  int32_t PageCount() { return m_engine ? m_engine->PageCount() : 0; }
  int32_t FreelistCount() { return m_engine ? m_engine->FreelistCount() : 0; }
  int32_t GetJournalMode(const char* schema = nullptr) {
    return m_engine ? m_engine->GetJournalMode(schema) : DB_JOURNAL_UNKNOWN;
  }
  bool SetJournalMode(const char* schema, int32_t mode) { return m_engine && m_engine->SetJournalMode(schema, mode); }
  int64_t GetSequence(const char* table, const char* schema = nullptr) {
    return m_engine ? m_engine->GetSequence(table, schema) : -1;
  }
  bool SetSequence(const char* table, int64_t value, const char* schema = nullptr) {
    return m_engine && m_engine->SetSequence(table, value, schema) == 0;
  }
  HDBBackup* BackupInit(HDBSession* destination, const char* sourceSchema, const char* destinationSchema);
  int32_t BackupStep(HDBBackup* backup, int32_t pages) { return m_engine ? m_engine->BackupStep(backup, pages) : 1; }
  bool BackupFinish(HDBBackup* backup) { return m_engine && m_engine->BackupFinish(backup) == 0; }
  int32_t BackupPagesDone(HDBBackup* backup) { return m_engine ? m_engine->BackupPagesDone(backup) : 0; }
  int32_t BackupPageCount(HDBBackup* backup) { return m_engine ? m_engine->BackupPageCount(backup) : 0; }
  // Ends the pending statement, the own cursor and every running statement.
  bool FinalizeStatements();

  // --- transactions (each first ends the own cursor; they do not nest) ---
  bool BeginTransaction();
  bool BeginDeferred();
  bool BeginExclusive();
  bool Commit();
  bool Rollback();

  // --- schema ---
  bool CreateTable(const HDBTableDef& table, bool temp = false, const char* schema = nullptr, bool withIndexes = true,
                   bool withTriggers = true);
  bool DropTable(const char* table, const char* schema = nullptr);
  bool RenameTable(const HDBTableDef& table, const char* newName);
  bool AddColumn(const HDBTableDef& table, const HDBColumnDef& column, const char* schema = nullptr);
  bool CreateIndexes(const HDBTableDef& table, const char* schema = nullptr);
  bool DropIndexes(const HDBTableDef& table, const char* schema = nullptr);
  bool CreateTriggers(const HDBTableDef& table, int32_t kindMask = 7);
  bool DropTriggers(const HDBTableDef& table, int32_t kindMask = 7);
  bool CopyRows(const char* target, const char* source, HQueryExpression* where = nullptr,
                HDBPropertyExp* tail = nullptr);
  bool CopyColumns(const char* target, const HColumnDescriptor* columns, int32_t count, const char* source,
                   HQueryExpression* where = nullptr, HDBPropertyExp* tail = nullptr);
  bool CopyTableColumns(const char* target, const HDBColumnDef* columns, int32_t count, const char* source,
                        HQueryExpression* where = nullptr, HDBPropertyExp* tail = nullptr);
  bool CopyUnion(const char* target, const char* first, HQueryExpression* firstWhere, const char* second,
                 HQueryExpression* secondWhere, HDBPropertyExp* tail = nullptr);
  // The table exists in the main schema with exactly the definition's column
  // names, in order.
  bool TableMatchesDescriptor(const HDBTableDef& table);
  // Rebuilds the table to its definition, keeping the shared columns' data.
  bool UpgradeTable(const HDBTableDef& table);
  // Renames columns in place (ALTER TABLE ... RENAME COLUMN); false when the
  // table does not exist or a name is not a plain name.
  bool RenameColumns(const char* table, const char* const* oldNames, const char* const* newNames, int32_t count);
  bool SyncIndexes(const HDBTableDef& table);

  // --- records ---
  bool SaveObject(HPersistObject* object, bool forceInsert = false);
  bool SaveObjects(HPersistTree* tree, bool forceInsert = false);
  bool UpdateRecords(const char* table, const HDBColumnValue* values, int32_t count, HQueryExpression* where);
  // With values, the condition's placeholders "?1".."?count" take them; the
  // statement is cached under the id variable when one is given.
  bool DeleteRecords(const char* table, HQueryExpression* where, const HDBColumnValue* values = nullptr,
                     int32_t count = 0, int32_t* idVariable = nullptr);
  // First matching row with a condition, the next row of the same query
  // without one; false when no row comes.
  bool Query(HQueryExpression* where, HPersistObject* object, HDBPropertyExp* tail = nullptr);
  bool QueryRecords(HQueryExpression* where, HObjectReader* reader, HDBPropertyExp* tail = nullptr);
  bool QueryObjectBySql(HPersistObject* object, const char* sql);
  // Replaces the tree's nodes by the matching rows and links them; false
  // (tree unchanged) when no row comes.
  bool ReadTree(HQueryExpression* where, HPersistTree* tree, HDBPropertyExp* tail = nullptr);
  bool SelectValue(void* variable, int32_t type, const char* table, const char* column, HQueryExpression* where,
                   HDBPropertyExp* tail = nullptr);
  bool SelectValueBySql(void* variable, int32_t type, const char* sql);
  // A record set on the first row (valid until the statement is used
  // again), or none.
  HDBRecordSet* SelectPrepared(const char* table, const char* column, HQueryExpression* where, HDBPropertyExp* tail,
                               const HDBColumnValue* values, int32_t count, int32_t* idVariable);
  // A row of the table meets the condition.
  bool RecordExists(const char* table, HQueryExpression* where);

  // --- helpers ---
  static void ReadRow(const HColumnDescriptor* columns, int32_t count, HDBRecordSet* recordSet, void* record);
  static void ReadTreeRows(HPersistTree* tree, HDBRecordSet* recordSet);
  static bool BindColumns(HDBStatement* statement, const HColumnDescriptor* columns, int32_t count,
                          const void* record, bool insert);
  static bool BindTreeNode(HDBStatement* statement, int32_t treeId, const HPersistTreeNode& node, bool insert);
  // Value k goes to parameter first + k; raw texts are not bound.
  static bool BindValues(HDBStatement* statement, const HDBColumnValue* values, int32_t count, int32_t first = 1);
  static int32_t FindRowIdColumn(const HColumnDescriptor* columns, int32_t count);

 private:
  void CloseOwnCursor();
  bool ReleaseOwnedEngine();
  // Reports a refused statement text (too long, or a name refused).
  bool Refused(const HSqlText& text);
  // Runs a built statement that returns no rows, binding the caller's values
  // from 1 and the condition's values behind them.
  bool RunText(const HSqlText& text, const HDBColumnValue* values = nullptr, int32_t count = 0,
               int32_t* idVariable = nullptr);
  // Compiles (or takes from the cache) and binds a built query; its first
  // row's record set, or none.
  HDBRecordSet* RunQuery(const HSqlText& text, bool detached, const HDBColumnValue* values = nullptr,
                         int32_t count = 0, int32_t* idVariable = nullptr);
  HDBStatement* PrepareText(const HSqlText& text, int32_t* idVariable, bool detached);
  bool ReadCurrent(const HObjectReader* reader, HPersistObject* object);
  bool ReadValue(void* variable, int32_t type, HDBRecordSet* recordSet);
  bool QueryTexts(const char* sql, const char* value, std::vector<std::string>& texts);
  bool TransactionFailed(bool showMessage);

  bool m_ownsEngine = false;
  bool m_failureTold = false;
  HDBManage* m_engine = nullptr;
  HDBRecordSet* m_current = nullptr;
  HDBRecordSet* m_ownCursor = nullptr;
  HDBStatement* m_ownStatement = nullptr;
  HDBEventNotify* m_notify = nullptr;
};

// The exam's in-memory measurement session, left here by the exam context
// for the default archives to take over.
HDBSession* TakeExamMeasSession();
void SetExamMeasSession(HDBSession* session);
