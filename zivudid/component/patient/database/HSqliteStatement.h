#pragma once
// Statements and record sets over SQLite. Neither holds its compiled
// statement directly: each points at a statement place (an entry of the
// engine's table, or the engine's pending statement), so that finalizing
// empties the place and every object pointing at it sees at once that its
// statement is gone.
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/patient/database/HDBManage.h"

// The code a failure of the connection is kept under: a file SQLite could
// not open or write beside the database (its journal) on a read-only or
// full disk is read as the disk's state, as a folder's failure is, so that
// the user hears the disk is write-protected or full, not that something
// failed.
int32_t DiskFailureCode(sqlite3* db, int32_t code);

class HSqliteRecordSet : public HDBRecordSet {
 public:
  explicit HSqliteRecordSet(HDBEventNotify* notify) : HDBRecordSet(notify) {}

  // Points the record set at a place whose statement has produced a row.
  void Bind(sqlite3_stmt** place, bool autoClose);
  // Ends the rows: the statement of the place is gone.
  void Unbind() {
    m_place = nullptr;
    m_atEnd = true;
    m_fieldCount = 0;
    m_texts.clear();
  }

  int32_t FieldIndex(const char* name) override;
  const char* FieldName(int32_t index) override;
  int32_t FieldTypeByName(const char* name) override { return FieldType(FieldIndex(name)); }
  int32_t FieldType(int32_t index) override;
  bool IsNullByName(const char* name) override { return FieldTypeByName(name) == DB_FIELD_NULL; }
  bool IsNull(int32_t index) override { return FieldType(index) == DB_FIELD_NULL; }
  int32_t FieldCount() const override { return m_fieldCount; }
  int32_t GetIntByName(const char* name, int32_t fallback) override;
  int32_t GetInt(int32_t index, int32_t fallback) override;
  int64_t GetInt64ByName(const char* name, int64_t fallback) override;
  int64_t GetInt64(int32_t index, int64_t fallback) override;
  double GetDoubleByName(const char* name, double fallback) override;
  double GetDouble(int32_t index, double fallback) override;
  const char* GetTextByName(const char* name, const char* fallback) override;
  const char* GetText(int32_t index, const char* fallback) override;
  const void* GetBlobByName(const char* name, int32_t& length, const void* fallback) override;
  const void* GetBlob(int32_t index, int32_t& length, const void* fallback) override;
  int32_t Requery() override;
  int32_t MoveNext() override;
  bool IsEOF() const override { return m_atEnd; }
  int32_t Close() override;

 private:
  sqlite3_stmt* Statement() const { return m_place ? *m_place : nullptr; }
  // The index is inside the row; otherwise reports 1024 and answers false.
  bool CheckIndex(int32_t index);
  // The index of an existing field name, without a report for an unknown one.
  int32_t Lookup(const char* name);

  // The texts of the current row in the program's code page, made on demand.
  struct Converted {
    std::string buffer;
    const char* text = nullptr;
    bool done = false;
  };
  void ForgetRow();

  sqlite3_stmt** m_place = nullptr;
  bool m_atEnd = true;
  int32_t m_fieldCount = 0;
  std::vector<Converted> m_texts;
};

class HSqliteStatement : public HDBStatement {
 public:
  explicit HSqliteStatement(HDBEventNotify* notify)
      : HDBStatement(notify), m_recordSet(std::make_unique<HSqliteRecordSet>(notify)) {}

  void Bind(sqlite3_stmt** place, bool autoClose) {
    m_place = place;
    m_autoClose = autoClose;
  }
  sqlite3_stmt** Place() const { return m_place; }
  void Unbind() {
    m_place = nullptr;
    m_recordSet->Unbind();
  }

  int32_t BindBlob(int32_t index, const void* bytes, int32_t length) override;
  int32_t BindDouble(int32_t index, double value) override;
  int32_t BindInt64(int32_t index, int64_t value) override;
  int32_t BindInt(int32_t index, int32_t value) override;
  int32_t BindText(int32_t index, const char* text) override;
  int32_t BindNull(int32_t index) override;
  HDBRecordSet* Execute() override;
  int32_t Reset() override;
  int32_t Finalize() override;
  bool IsValid() const override { return Statement() != nullptr; }

 private:
  sqlite3_stmt* Statement() const { return m_place ? *m_place : nullptr; }
  // Reports a failed bind or reset and finalizes the statement.
  int32_t Check(int32_t code);

  sqlite3_stmt** m_place = nullptr;
  std::unique_ptr<HSqliteRecordSet> m_recordSet;
};

// Finalizes the statement in a place and empties it.
int32_t FinalizePlace(sqlite3_stmt** place);
