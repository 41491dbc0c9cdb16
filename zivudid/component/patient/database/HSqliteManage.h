#pragma once
// The SQLite engine: one connection, its pending statement (the last one
// compiled for the shared statement and record set), the busy time-out and
// the table of statement places that detached and cached objects point into,
// so that Close can finalize every statement that is still alive.
#include <sqlite3.h>

#include <array>
#include <memory>

#include "zivudid/component/patient/database/HSqliteStatement.h"

struct HDBBackup {
  sqlite3_backup* backup = nullptr;
  sqlite3* destination = nullptr;
};

class HSqliteManage : public HDBManage {
 public:
  explicit HSqliteManage(HDBEventNotify* notify);
  ~HSqliteManage() override;

  int32_t Open(const char* path) override;
  int32_t OpenReadOnly(const char* path) override;
  int32_t Close() override;
  bool IsOpen() const override { return m_db != nullptr; }
  int32_t GetUserVersion() override;
  int32_t SetUserVersion(int32_t version) override;
  int32_t Attach(const char* path, const char* alias) override;
  int32_t Detach(const char* alias) override;
  int32_t BeginImmediate() override { return BeginWith("BEGIN IMMEDIATE;"); }
  int32_t Begin() override { return BeginWith("BEGIN;"); }
  int32_t BeginExclusive() override { return BeginWith("BEGIN EXCLUSIVE;"); }
  int32_t Commit() override;
  int32_t Rollback() override;
  bool InTransaction() const override { return m_db && !sqlite3_get_autocommit(m_db); }
  int32_t CreateFunction(const char* name, void* userData, HDBFunction function, int32_t argc) override;
  int32_t CreateCollation(const char* name, void* context, HDBCompare compare, HDBDestroy destroy) override;
  int32_t Execute(const char* sql, HDBRowCallback callback = nullptr, void* argument = nullptr) override;
  HDBRecordSet* Query(const char* sql, bool detached) override;
  HDBStatement* Prepare(const char* sql, int32_t id, bool detached) override;
  int32_t ReleaseRecordSet(HDBRecordSet* recordSet) override;
  int32_t ReleaseStatement(HDBStatement* statement) override;
  HDBStatement* GetCachedStatement(int32_t id) override;
  bool TableExists(const char* table, const char* schema) override;
  bool TempTableExists(const char* table, const char* schema) override;
  bool TriggerExists(const char* trigger, const char* schema) override;
  int64_t LastInsertRowId() const override { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }
  int32_t SetBusyTimeout(int32_t milliseconds) override;
  bool IsReadOnly() const override { return !m_db || sqlite3_db_readonly(m_db, "main") == 1; }
  int32_t FinalizeLast() override;
  void ResetRunning() override;
  void MarkChanges() override;
  bool HasChangedSinceMark() const override;
  int32_t TotalChanges() const override { return m_db ? sqlite3_total_changes(m_db) : 0; }
  int32_t Vacuum() override { return Execute("VACUUM;"); }
  bool IntegrityCheck(std::string* report) override { return Check("PRAGMA integrity_check(1);", report); }
  bool QuickCheck(std::string* report) override { return Check("PRAGMA quick_check;", report); }
  HDBBackup* BackupInit(HDBManage* destination, const char* sourceSchema, const char* destinationSchema) override;
  int32_t BackupStep(HDBBackup* backup, int32_t pages) override;
  int32_t BackupFinish(HDBBackup* backup) override;
  int32_t BackupPagesDone(HDBBackup* backup) override;
  int32_t BackupPageCount(HDBBackup* backup) override;
  int32_t PageCount() override { return static_cast<int32_t>(QueryInt("PRAGMA page_count;", nullptr, 0)); }
  int32_t FreelistCount() override { return static_cast<int32_t>(QueryInt("PRAGMA freelist_count;", nullptr, 0)); }
  int32_t GetColumnNames(const char* table, std::vector<std::string>& names) override;
  int64_t GetSequence(const char* table, const char* schema) override;
  int32_t SetSequence(const char* table, int64_t value, const char* schema) override;
  int32_t GetJournalMode(const char* schema) override;
  bool SetJournalMode(const char* schema, int32_t mode) override;

  sqlite3* Handle() const { return m_db; }
  // Whether any statement of the connection is in the middle of a run.
  bool HasRunningStatements() const;

 private:
  int32_t OpenWith(const char* path, int32_t flags);
  int32_t BeginWith(const char* sql);
  // Reports the connection's error for the code.
  void ReportError(int32_t code, const char* sql);
  // Moves the pending statement into a free place; none (and the statement
  // finalized) when every place is taken.
  sqlite3_stmt** MovePendingToPlace(const char* sql);
  // Compiles into the pending statement (the shared objects' statement).
  bool PreparePending(const char* sql);
  // Runs a statement of the engine's own with a text value bound to ?1 (when
  // given), handing each row to the reader; its statement is its own, so a
  // caller's shared cursor survives. Returns the final step's code.
  template <class Reader>
  int32_t RunOwn(const std::string& sql, const char* value, Reader&& reader);
  int64_t QueryInt(const std::string& sql, const char* value, int64_t fallback);
  bool Check(const char* pragma, std::string* report);
  // "schema." for a plain schema name, empty for none; false for any other.
  bool SchemaPrefix(const char* schema, std::string& prefix);

  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_pending = nullptr;
  int32_t m_busyTimeout = kDefaultBusyTimeout;
  std::array<sqlite3_stmt*, kStatementPlaces> m_places{};
  std::unique_ptr<HSqliteRecordSet> m_sharedRecordSet;
  std::unique_ptr<HSqliteStatement> m_sharedStatement;
};
