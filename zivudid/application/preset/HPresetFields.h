#pragma once
// Settings records whose fields each travel as one 4-byte little-endian
// record of the store's block: flags zero-extended (read back as 0 or 1),
// 16-bit fields sign-extended (read back as their low half), floats as their
// bit pattern. A table names each field's tag, place and kind.
#include <cstddef>
#include <cstdint>

#include "zivudid/component/presetframework/HDataServerBase.h"

enum HFieldKind : uint8_t { FIELD_FLAG8, FIELD_INT16, FIELD_INT32, FIELD_FLOAT };

struct HFieldRecord {
  uint32_t tag;
  size_t offset;
  HFieldKind kind;
};

#define PRESET_FIELD(Record, member, tag, kind) HFieldRecord{tag, offsetof(Record, member), kind}

// Writes every field of the table in table order.
bool WriteFieldRecords(HIOBuffer& s, const void* record, const HFieldRecord* table, size_t count);
// Reads the record when its tag is in the table (handled = true). A record of
// another length than 4 is skipped.
bool ReadFieldRecord(HIOBuffer& s, uint32_t tag, uint32_t length, void* record, const HFieldRecord* table, size_t count,
                     bool& handled);

// Operation codes of the field mails.
inline bool IsNextOp(uint16_t p) { return p == 0 || p == 16; }
inline bool IsPrevOp(uint16_t p) { return p == 1 || p == 17; }
inline bool IsSetOp(uint16_t p) { return p == 4 || p == 20; }
inline bool IsQueryOp(uint16_t p) { return p == 9 || p == 24; }

// A store whose record travels field by field as the table says.
class HFieldTableServer : public HDataServerBase {
 public:
  HFieldTableServer(HObject* parent, int32_t objectId, int32_t serverId, void* record, const HFieldRecord* table,
                    size_t count)
      : HDataServerBase(parent, objectId, serverId), m_fields(record), m_table(table), m_count(count) {}
  bool ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) override;
  bool WriteOwnRecords(HIOBuffer& s) override { return WriteFieldRecords(s, m_fields, m_table, m_count); }

 protected:
  // Names the store, puts its record to the defaults and reads its file.
  void Open(const char* key, const char* file);

 private:
  void* m_fields;
  const HFieldRecord* m_table;
  size_t m_count;
};

// Reads the records of a group up to its end record; each is handed to take
// (tag, length), which reads or skips it and answers false on a short read.
template <class Take>
bool ReadGroupRecords(HIOBuffer& s, Take&& take) {
  for (;;) {
    uint32_t tag, length;
    if (!ReadPresetRecordHeader(s, tag, length)) return false;
    if (length == 0) return true;
    if (!take(tag, length)) return false;
  }
}
