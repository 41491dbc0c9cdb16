#include "zivudid/component/patient/database/HPersistObject.h"

#include <cstring>

// ------------------------------------------------------------ descriptors

HColumnDescriptor::HColumnDescriptor(const HDBTableDef* t, const char* column, intptr_t fieldLocation,
                                     int32_t valueType, bool inserted, bool updated, intptr_t blobSize,
                                     bool isAbsolute, const char* schema)
    : table(t), name(column), insert(inserted), update(updated), absolute(isAbsolute), location(fieldLocation),
      type(valueType), blobSizeLocation(blobSize) {
  if (schema && *schema) schemaPrefix = std::string(schema) + ".";
}

HColumnDescriptor HColumnDescriptor::Reader(const HDBTableDef* t, const char* column, intptr_t fieldLocation,
                                            int32_t valueType, intptr_t blobSize, bool isAbsolute,
                                            const char* schema) {
  return HColumnDescriptor(t, column, fieldLocation, valueType, false, false, blobSize, isAbsolute, schema);
}

const HDBColumnDef* FindColumnDef(const HDBTableDef& table, const char* column) {
  if (!column) return nullptr;
  for (int32_t i = 0; i < table.columnCount; ++i)
    if (std::strcmp(table.columns[i].name, column) == 0) return &table.columns[i];
  return nullptr;
}

// ---------------------------------------------------------------- reader

HObjectReader::HObjectReader(int32_t capacity)
    : m_owned(capacity > 0 ? capacity : 1), m_descriptors(m_owned.data()), m_capacity(capacity > 0 ? capacity : 1) {}

HObjectReader::HObjectReader(const HColumnDescriptor* descriptors, int32_t count, void* record)
    : m_record(record), m_descriptors(descriptors), m_count(descriptors ? count : 0),
      m_capacity(descriptors ? count : 0) {}

void HObjectReader::AddColumn(const HDBTableDef* table, const char* column, intptr_t location, int32_t type,
                              intptr_t blobSizeLocation, bool absolute, const char* schema) {
  if (m_owned.empty()) {
    // A reader over a static array starts an owned copy of it.
    m_owned.assign(m_descriptors, m_descriptors + m_count);
    m_capacity = m_count;
  }
  // Growth happens when count + 1 reaches the capacity, so one slot stays free.
  if (m_count + 1 >= m_capacity) {
    m_capacity = m_capacity > 0 ? m_capacity * 2 : 2;
    m_owned.resize(m_capacity);
  }
  m_owned[m_count] = HColumnDescriptor::Reader(table, column, location, type, blobSizeLocation, absolute, schema);
  ++m_count;
  m_descriptors = m_owned.data();
}

void HObjectReader::SetDescriptors(const HColumnDescriptor* descriptors, int32_t count) {
  m_owned.clear();
  m_descriptors = descriptors;
  m_count = descriptors ? count : 0;
  m_capacity = m_count;
}

void HObjectReader::CopyFrom(const HObjectReader& other) {
  if (&other == this) return;
  if (other.OwnsDescriptors()) {
    m_owned = other.m_owned;
    m_descriptors = m_owned.data();
  } else {
    m_owned.clear();
    m_descriptors = other.m_descriptors;
  }
  m_count = other.m_count;
  m_capacity = other.m_capacity;
  m_cachedSelect = other.m_cachedSelect;
  m_joinKind = other.m_joinKind;
  m_ownCursor = other.m_ownCursor;
}

// --------------------------------------------------------- persist object

HPersistObject& HPersistObject::operator=(const HPersistObject& other) {
  if (&other == this) return *this;
  CopyFrom(other);
  m_rowId = other.m_rowId;
  m_insertId = other.m_insertId;
  m_updateId = other.m_updateId;
  m_schemaPrefix = other.m_schemaPrefix;
  return *this;
}

bool HPersistObject::SetSchema(const char* name) {
  if (!name || !*name) {
    m_schemaPrefix.clear();
    return true;
  }
  if (std::strlen(name) > kMaxSchemaName) return false;
  m_schemaPrefix = std::string(name) + ".";
  return true;
}

const char* HPersistObject::TableName() const {
  if (Count() > 0 && Descriptors()[0].table) return Descriptors()[0].table->name;
  return "";
}
