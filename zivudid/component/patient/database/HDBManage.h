#pragma once
// The engine interface of the layer: an open database connection with its
// statement cache (HDBManage), a compiled statement with numbered parameters
// (HDBStatement) and a cursor over the rows of a statement (HDBRecordSet).
// Engines are made by driver name; the only driver is "Sqlite". Every
// failure is reported once to the engine's HDBEventNotify and returned as a
// code, false, none or the caller's default; nothing throws.
//
// Paths are the system's paths: the engine maps them to host files through
// the layer's host services (":memory:" stays an in-memory database).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/patient/database/HDBEventNotify.h"

struct sqlite3_context;
struct sqlite3_value;
struct HDBBackup;
class HDBRecordSet;
class HDBStatement;

// Column types reported by record sets.
enum HDBFieldType : int32_t {
  DB_FIELD_INTEGER = 1,
  DB_FIELD_FLOAT = 2,
  DB_FIELD_TEXT = 3,
  DB_FIELD_BLOB = 4,
  DB_FIELD_NULL = 5,
};

// Journal modes.
enum HDBJournalMode : int32_t {
  DB_JOURNAL_DELETE = 0,
  DB_JOURNAL_TRUNCATE = 1,
  DB_JOURNAL_PERSIST = 2,
  DB_JOURNAL_MEMORY = 3,
  DB_JOURNAL_OFF = 4,
  DB_JOURNAL_UNKNOWN = 5,
};

using HDBFunction = void (*)(sqlite3_context* context, int argc, sqlite3_value** argv);
using HDBCompare = int (*)(void* context, int lengthA, const void* a, int lengthB, const void* b);
using HDBDestroy = void (*)(void* context);
using HDBRowCallback = int (*)(void* argument, int columns, char** values, char** names);

class HDBManage {
 public:
  // Places for compiled statements held by detached and cached objects.
  static constexpr int32_t kStatementPlaces = 1024;
  static constexpr int32_t kDefaultBusyTimeout = 30000;

  // Takes the receiver (a plain one when none is given); it is destroyed
  // with the engine.
  explicit HDBManage(HDBEventNotify* notify);
  virtual ~HDBManage();
  HDBManage(const HDBManage&) = delete;
  HDBManage& operator=(const HDBManage&) = delete;

  virtual int32_t Open(const char* path) = 0;
  // A file of a medium the program may not change: opened for reading only,
  // with nothing in it trusted to run, and refused (11) unless its pages
  // pass a quick check first.
  virtual int32_t OpenReadOnly(const char* path) = 0;
  virtual int32_t Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual int32_t GetUserVersion() = 0;
  virtual int32_t SetUserVersion(int32_t version) = 0;
  // The path is bound as a value; the alias must be a plain name.
  virtual int32_t Attach(const char* path, const char* alias) = 0;
  virtual int32_t Detach(const char* alias) = 0;
  virtual int32_t BeginImmediate() = 0;
  virtual int32_t Begin() = 0;
  virtual int32_t BeginExclusive() = 0;
  virtual int32_t Commit() = 0;
  virtual int32_t Rollback() = 0;
  virtual bool InTransaction() const = 0;
  virtual int32_t CreateFunction(const char* name, void* userData, HDBFunction function, int32_t argc) = 0;
  virtual int32_t CreateCollation(const char* name, void* context, HDBCompare compare, HDBDestroy destroy) = 0;
  virtual int32_t Execute(const char* sql, HDBRowCallback callback = nullptr, void* argument = nullptr) = 0;
  virtual HDBRecordSet* Query(const char* sql, bool detached) = 0;
  virtual HDBStatement* Prepare(const char* sql, int32_t id, bool detached) = 0;
  virtual int32_t ReleaseRecordSet(HDBRecordSet* recordSet) = 0;
  virtual int32_t ReleaseStatement(HDBStatement* statement) = 0;
  virtual HDBStatement* GetCachedStatement(int32_t id) = 0;
  virtual bool TableExists(const char* table, const char* schema) = 0;
  virtual bool TempTableExists(const char* table, const char* schema) = 0;
  virtual bool TriggerExists(const char* trigger, const char* schema) = 0;
  virtual int64_t LastInsertRowId() const = 0;
  virtual int32_t SetBusyTimeout(int32_t milliseconds) = 0;
  virtual bool IsReadOnly() const = 0;
  virtual int32_t FinalizeLast() = 0;
  virtual void ResetRunning() = 0;
  virtual void MarkChanges() = 0;
  virtual bool HasChangedSinceMark() const = 0;
  virtual int32_t TotalChanges() const = 0;
  virtual int32_t Vacuum() = 0;
  virtual bool IntegrityCheck(std::string* report) = 0;
  virtual bool QuickCheck(std::string* report) = 0;
  virtual HDBBackup* BackupInit(HDBManage* destination, const char* sourceSchema, const char* destinationSchema) = 0;
  virtual int32_t BackupStep(HDBBackup* backup, int32_t pages) = 0;
  virtual int32_t BackupFinish(HDBBackup* backup) = 0;
  virtual int32_t BackupPagesDone(HDBBackup* backup) = 0;
  virtual int32_t BackupPageCount(HDBBackup* backup) = 0;
  virtual int32_t PageCount() = 0;
  virtual int32_t FreelistCount() = 0;
  virtual int32_t GetColumnNames(const char* table, std::vector<std::string>& names) = 0;
  virtual int64_t GetSequence(const char* table, const char* schema) = 0;
  virtual int32_t SetSequence(const char* table, int64_t value, const char* schema) = 0;
  virtual int32_t GetJournalMode(const char* schema) = 0;
  virtual bool SetJournalMode(const char* schema, int32_t mode) = 0;

  int32_t TakeLastError() { return m_notify->TakeLastError(); }
  int32_t TakeLastFailure() { return m_notify->TakeLastFailure(); }
  std::string TakeLastMessage() { return m_notify->TakeLastMessage(); }
  HDBEventNotify* GetNotify() const { return m_notify.get(); }
  const std::string& GetPath() const { return m_path; }
  void SetAutoClose(bool flag) { m_autoClose = flag; }
  bool GetAutoClose() const { return m_autoClose; }

 protected:
  std::map<int32_t, std::unique_ptr<HDBStatement>> m_cache;
  int32_t m_changeMark = 0;
  bool m_autoClose = true;
  std::string m_path;
  std::unique_ptr<HDBEventNotify> m_notify;
};

class HDBStatement {
 public:
  explicit HDBStatement(HDBEventNotify* notify) : m_notify(notify) {}
  virtual ~HDBStatement() = default;
  HDBStatement(const HDBStatement&) = delete;
  HDBStatement& operator=(const HDBStatement&) = delete;

  // Parameter indexes start at 1; texts and blocks are copied at binding. A
  // failed bind reports and finalizes the statement.
  virtual int32_t BindBlob(int32_t index, const void* bytes, int32_t length) = 0;
  virtual int32_t BindDouble(int32_t index, double value) = 0;
  virtual int32_t BindInt64(int32_t index, int64_t value) = 0;
  virtual int32_t BindInt(int32_t index, int32_t value) = 0;
  virtual int32_t BindText(int32_t index, const char* text) = 0;
  virtual int32_t BindNull(int32_t index) = 0;
  // Steps once: the statement's own record set on the first row, or none.
  virtual HDBRecordSet* Execute() = 0;
  virtual int32_t Reset() = 0;
  virtual int32_t Finalize() = 0;
  virtual bool IsValid() const = 0;

  void SetAutoClose(bool flag) { m_autoClose = flag; }
  bool GetAutoClose() const { return m_autoClose; }

 protected:
  HDBEventNotify* m_notify;
  bool m_autoClose = true;
};

class HDBRecordSet {
 public:
  explicit HDBRecordSet(HDBEventNotify* notify) : m_notify(notify) {}
  virtual ~HDBRecordSet() = default;
  HDBRecordSet(const HDBRecordSet&) = delete;
  HDBRecordSet& operator=(const HDBRecordSet&) = delete;

  virtual int32_t FieldIndex(const char* name) = 0;
  virtual const char* FieldName(int32_t index) = 0;
  virtual int32_t FieldTypeByName(const char* name) = 0;
  virtual int32_t FieldType(int32_t index) = 0;
  virtual bool IsNullByName(const char* name) = 0;
  virtual bool IsNull(int32_t index) = 0;
  virtual int32_t FieldCount() const = 0;
  virtual int32_t GetIntByName(const char* name, int32_t fallback) = 0;
  virtual int32_t GetInt(int32_t index, int32_t fallback) = 0;
  virtual int64_t GetInt64ByName(const char* name, int64_t fallback) = 0;
  virtual int64_t GetInt64(int32_t index, int64_t fallback) = 0;
  virtual double GetDoubleByName(const char* name, double fallback) = 0;
  virtual double GetDouble(int32_t index, double fallback) = 0;
  virtual const char* GetTextByName(const char* name, const char* fallback) = 0;
  virtual const char* GetText(int32_t index, const char* fallback) = 0;
  virtual const void* GetBlobByName(const char* name, int32_t& length, const void* fallback) = 0;
  virtual const void* GetBlob(int32_t index, int32_t& length, const void* fallback) = 0;
  virtual int32_t Requery() = 0;
  // 100 on the next row, 101 at the end; a failure is reported and ends the
  // rows too, so every reading loop stops.
  virtual int32_t MoveNext() = 0;
  virtual bool IsEOF() const = 0;
  virtual int32_t Close() = 0;

  void SetAutoClose(bool flag) { m_autoClose = flag; }
  bool GetAutoClose() const { return m_autoClose; }

 protected:
  HDBEventNotify* m_notify;
  bool m_autoClose = true;
};

// "Sqlite" (exact) gives a new engine owning the receiver; any other name
// none (and the receiver is destroyed).
HDBManage* CreateDatabaseEngine(const char* driver, HDBEventNotify* notify);
void ReleaseDatabaseEngine(HDBManage* engine);
// The next id of the process-wide statement-id counter (0, 1, ...).
int32_t NewStatementId();

// The pattern matcher behind "CharLike": "%" any run, "_" one character,
// "!" makes the next pattern character literal. In byte mode bytes compare
// exactly; otherwise characters are UTF-8 and ASCII letters ignore case.
bool LikeMatch(const char* pattern, const char* text, bool byteMode);
// The character at text (0 at the end), and where the next one starts.
uint32_t ReadPatternChar(const char* text, const char* end, const char** next, bool byteMode);

// Helpers for user-defined SQL functions.
int32_t DBArgInt(sqlite3_value* value);
int64_t DBArgInt64(sqlite3_value* value);
double DBArgDouble(sqlite3_value* value);
const char* DBArgText(sqlite3_value* value);
const void* DBArgBlob(sqlite3_value* value, int32_t& length);
void* DBUserData(sqlite3_context* context);
void DBResultNull(sqlite3_context* context);
void DBResultInt(sqlite3_context* context, int32_t value);
void DBResultInt64(sqlite3_context* context, int64_t value);
void DBResultDouble(sqlite3_context* context, double value);
void DBResultText(sqlite3_context* context, const char* text);
void DBResultBlob(sqlite3_context* context, const void* bytes, int32_t length);
