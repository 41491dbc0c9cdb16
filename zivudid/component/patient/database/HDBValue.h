#pragma once
// One typed value for UPDATE value lists and for the parameters that
// statements bind. Values never become SQL text: every one is bound to a
// numbered "?" parameter, except a raw-text value (type 1), which is an SQL
// expression of the program's own (a column name followed by "+1").
#include <cstdint>
#include <string>

// Value type codes shared by column definitions, descriptors, values and
// persist-tree values.
enum HDBValueType : int32_t {
  DB_TYPE_NULL = 0,
  DB_TYPE_RAW = 1,
  DB_TYPE_FLOAT = 2,
  DB_TYPE_INT = 4,
  DB_TYPE_INT64 = 8,
  DB_TYPE_STRING = 16,
  DB_TYPE_CHARS = 32,
  DB_TYPE_BLOB = 64,
  DB_TYPE_NONE = 128,
};

struct HDBColumnValue {
  const char* name = nullptr;
  int32_t type = DB_TYPE_INT;
  int64_t number = 0;  // 32- and 64-bit integers
  double real = 0.0;   // floats, widened
  std::string text;    // texts, raw SQL and the bytes of a block
  int32_t blobSize = 0;

  HDBColumnValue() = default;
  HDBColumnValue(const char* column, int32_t value) : name(column), type(DB_TYPE_INT), number(value) {}
  HDBColumnValue(const char* column, int64_t value) : name(column), type(DB_TYPE_INT64), number(value) {}
  HDBColumnValue(const char* column, float value) : name(column), type(DB_TYPE_FLOAT), real(value) {}
  HDBColumnValue(const char* column, double value) : name(column), type(DB_TYPE_FLOAT), real(value) {}
  HDBColumnValue(const char* column, const char* value, bool raw)
      : name(column), type(raw ? DB_TYPE_RAW : DB_TYPE_STRING), text(value ? value : "") {}
  HDBColumnValue(const char* column, const void* block, int32_t bytes)
      : name(column), type(DB_TYPE_BLOB), blobSize(block && bytes > 0 ? bytes : 0) {
    if (blobSize) text.assign(static_cast<const char*>(block), static_cast<size_t>(blobSize));
  }

  static HDBColumnValue Null() {
    HDBColumnValue v;
    v.type = DB_TYPE_NULL;
    return v;
  }
};

// Fills the text or raw form of one entry of an assignment list.
void SetColumnAssignment(HDBColumnValue& entry, const char* column, const char* value, bool raw);
// Fills the integer form of one entry.
void SetColumnAssignment(HDBColumnValue& entry, const char* column, int32_t value);
