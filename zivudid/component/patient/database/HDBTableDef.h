#pragma once
// Static descriptions of tables (columns, defaults, keys, indexes, triggers)
// and of how program records map onto their columns. Every statement the
// layer sends is built from these; none is hand-written schema text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "zivudid/component/patient/database/HDBValue.h"

struct HDBColumnDef {
  const char* name;
  int32_t type;
  bool hasDefault;
  int32_t intDefault;
  const char* textDefault;
  float floatDefault;
  bool primaryKey;
  bool autoincrement;
};

// Shorthands for the column lists of the definitions.
constexpr HDBColumnDef DbColumn(const char* name, int32_t type) {
  return {name, type, false, 0, "", 0.0f, false, false};
}
constexpr HDBColumnDef DbColumnInt(const char* name, int32_t type, int32_t value) {
  return {name, type, true, value, "", 0.0f, false, false};
}
constexpr HDBColumnDef DbColumnText(const char* name, const char* value) {
  return {name, DB_TYPE_STRING, true, 0, value, 0.0f, false, false};
}
constexpr HDBColumnDef DbColumnKey(const char* name, bool autoincrement = false) {
  return {name, DB_TYPE_INT, false, 0, "", 0.0f, true, autoincrement};
}

// For one key column: the other tables that hold the same key value, and the
// column of each that holds it.
struct HDBKeyRelation {
  int32_t count;
  const char* const* tables;
  const char* const* columns;
};

struct HDBTableDef {
  const char* name;
  const HDBColumnDef* columns;
  int32_t columnCount;
  const char* const* keyColumns;
  int32_t keyCount;
  const HDBKeyRelation* keyRelations;
  const char* const* const* indexColumns;
  const int32_t* indexCounts;
  int32_t indexCount;
  const char* const* triggerNames;
  const int32_t* triggerKinds;
  const char* const* triggerSql;
  int32_t triggerCount;
};

// Maps one column to one field of a record in memory. The field lies at the
// record plus the location, or at the location itself when absolute is set
// (the location then holds an address); -1 maps no field.
struct HColumnDescriptor {
  static constexpr intptr_t kNoField = -1;
  // The room of a fixed character array (type 32) when the descriptor gives
  // none: texts read into it are cut to fit.
  static constexpr int32_t kDefaultFixedSize = 32;

  const HDBTableDef* table = nullptr;
  const char* name = nullptr;
  std::string schemaPrefix;  // "main." or empty
  bool insert = false;
  bool update = false;
  bool absolute = false;
  intptr_t location = kNoField;
  int32_t type = DB_TYPE_NONE;
  intptr_t blobSizeLocation = kNoField;
  int32_t fixedSize = kDefaultFixedSize;

  HColumnDescriptor() = default;
  HColumnDescriptor(const HDBTableDef* t, const char* column, intptr_t fieldLocation, int32_t valueType, bool inserted,
                    bool updated, intptr_t blobSize = kNoField, bool isAbsolute = false, const char* schema = "main");
  // A descriptor that only reads (neither inserted nor updated).
  static HColumnDescriptor Reader(const HDBTableDef* t, const char* column, intptr_t fieldLocation,
                                  int32_t valueType, intptr_t blobSize = kNoField, bool isAbsolute = false,
                                  const char* schema = "main");
  // The room of a fixed character array field.
  HColumnDescriptor& WithFixedSize(int32_t size) {
    fixedSize = size;
    return *this;
  }
};

// The offset of a member in its record, for descriptor arrays built at start.
template <class Record, class Field>
intptr_t FieldOffset(Field Record::*member) {
  static const Record probe{};
  return reinterpret_cast<const char*>(&(probe.*member)) - reinterpret_cast<const char*>(&probe);
}

// The table's column definition of that name, or none.
const HDBColumnDef* FindColumnDef(const HDBTableDef& table, const char* column);
