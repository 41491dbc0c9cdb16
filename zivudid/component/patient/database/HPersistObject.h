#pragma once
// Objects that couple a program record with its column descriptors: a reader
// carries what a query needs, a persist object adds the schema prefix, the
// row id and the ids of the record kind's cached INSERT and UPDATE.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/patient/database/HDBTableDef.h"

class HObjectReader {
 public:
  // Join kinds of readers that span several tables.
  static constexpr int32_t kDefaultJoin = 2;  // NATURAL JOIN

  // An owned descriptor array with room for capacity descriptors.
  explicit HObjectReader(int32_t capacity);
  // A static descriptor array, used as it is.
  HObjectReader(const HColumnDescriptor* descriptors, int32_t count, void* record = nullptr);
  virtual ~HObjectReader() = default;
  HObjectReader(const HObjectReader&) = delete;
  HObjectReader& operator=(const HObjectReader&) = delete;

  // Appends one reading descriptor to the owned array (growing it first when
  // it is about to become full).
  void AddColumn(const HDBTableDef* table, const char* column, intptr_t location, int32_t type,
                 intptr_t blobSizeLocation = HColumnDescriptor::kNoField, bool absolute = false,
                 const char* schema = "main");
  // Takes the other reader's descriptors (a copy of an owned array, the
  // same static array), cached text, join kind and own-cursor flag; the
  // record stays.
  void CopyFrom(const HObjectReader& other);

  const HColumnDescriptor* Descriptors() const { return m_descriptors; }
  int32_t Count() const { return m_count; }
  int32_t Capacity() const { return m_capacity; }
  bool OwnsDescriptors() const { return !m_owned.empty(); }
  void* Record() const { return m_record; }
  void SetRecord(void* record) { m_record = record; }
  std::string* CachedSelect() const { return m_cachedSelect; }
  void SetCachedSelect(std::string* text) { m_cachedSelect = text; }
  int32_t JoinKind() const { return m_joinKind; }
  void SetJoinKind(int32_t kind) { m_joinKind = kind; }
  bool OwnCursor() const { return m_ownCursor; }
  void SetOwnCursor(bool own) { m_ownCursor = own; }
  bool Distinct() const { return m_distinct; }
  void SetDistinct(bool distinct) { m_distinct = distinct; }

 protected:
  void SetDescriptors(const HColumnDescriptor* descriptors, int32_t count);

 private:
  void* m_record = nullptr;
  std::vector<HColumnDescriptor> m_owned;
  const HColumnDescriptor* m_descriptors = nullptr;
  int32_t m_count = 0;
  int32_t m_capacity = 0;
  std::string* m_cachedSelect = nullptr;
  int32_t m_joinKind = kDefaultJoin;
  bool m_ownCursor = false;
  bool m_distinct = false;
};

class HPersistObject : public HObjectReader {
 public:
  static constexpr size_t kMaxSchemaName = 18;

  HPersistObject() : HObjectReader(nullptr, 0) {}
  HPersistObject(const HColumnDescriptor* descriptors, int32_t count, void* record = nullptr)
      : HObjectReader(descriptors, count, record) {}
  HPersistObject(const HPersistObject&) = delete;
  // Copies the reader part, the row id, both statement slots and the prefix.
  HPersistObject& operator=(const HPersistObject& other);

  // The name followed by "."; a longer name than kMaxSchemaName is refused.
  bool SetSchema(const char* name);
  const std::string& SchemaPrefix() const { return m_schemaPrefix; }
  int64_t GetRowId() const { return m_rowId; }
  void SetRowId(int64_t id) { m_rowId = id; }
  int32_t* InsertIdSlot() const { return m_insertId; }
  int32_t* UpdateIdSlot() const { return m_updateId; }
  // The shared statement-id variables of the record kind (-1 = none yet).
  void SetStatementSlots(int32_t* insertId, int32_t* updateId) {
    m_insertId = insertId;
    m_updateId = updateId;
  }
  // The table the statements of this object name.
  virtual const char* TableName() const;

 private:
  std::string m_schemaPrefix;
  int64_t m_rowId = 0;
  int32_t* m_insertId = nullptr;
  int32_t* m_updateId = nullptr;
};
