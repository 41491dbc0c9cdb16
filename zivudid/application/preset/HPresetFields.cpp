/*
 * Moves plain structs to and from tagged 4-byte records, with a table giving each field's tag,
 * offset and kind. HFieldTableServer uses it for its own fields and leaves other tags to its base
 * class.
 */
#include "zivudid/application/preset/HPresetFields.h"

#include <cstring>

#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/peripheral/file/HByteOrder.h"

bool WriteFieldRecords(HIOBuffer& s, const void* record, const HFieldRecord* table, size_t count) {
  const auto* base = static_cast<const uint8_t*>(record);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = base + table[i].offset;
    uint32_t word = 0;
    switch (table[i].kind) {
      case FIELD_FLAG8: word = *p; break;
      case FIELD_INT16: {
        int16_t v;
        std::memcpy(&v, p, 2);
        // Widening through int32_t keeps the sign: -2 becomes 0xFFFFFFFE and goes out as FE FF FF
        // FF.
        word = static_cast<uint32_t>(static_cast<int32_t>(v));
        break;
      }
      case FIELD_INT32:
      case FIELD_FLOAT: std::memcpy(&word, p, 4); break;
    }
    uint8_t b[4];
    PutLE32(b, word);
    if (!WritePresetRecord(s, table[i].tag, 4, b)) return false;
  }
  return true;
}

// With handled false the result is true and nothing was read, so the caller must still consume the
// record.
bool ReadFieldRecord(HIOBuffer& s, uint32_t tag, uint32_t length, void* record, const HFieldRecord* table, size_t count,
                     bool& handled) {
  handled = false;
  for (size_t i = 0; i < count; ++i) {
    if (table[i].tag != tag) continue;
    handled = true;
    // The field keeps its value, and skipping the whole record leaves the stream at the next
    // header.
    if (length != 4) return SkipPresetRecord(s, length);
    uint8_t b[4];
    if (!ReadPresetBytes(s, 4, b)) return false;
    uint32_t word = GetLE32(b);
    uint8_t* p = static_cast<uint8_t*>(record) + table[i].offset;
    switch (table[i].kind) {
      // Tests the whole word, so 256 reads as 1 instead of being cut to 0.
      case FIELD_FLAG8: *p = word != 0 ? 1 : 0; break;
      case FIELD_INT16: {
        auto v = static_cast<int16_t>(word & 0xFFFF);
        std::memcpy(p, &v, 2);
        break;
      }
      case FIELD_INT32:
      case FIELD_FLOAT: std::memcpy(p, &word, 4); break;
    }
    return true;
  }
  return true;
}

bool HFieldTableServer::ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) {
  bool handled;
  bool ok = ReadFieldRecord(s, tag, length, m_fields, m_table, m_count, handled);
  return handled ? ok : HDataServerBase::ReadRecord(s, tag, length);
}

// Defaults go in before Load, because reading changes only fields whose tags turn up.
void HFieldTableServer::Open(const char* key, const char* file) {
  SetKeyName(key);
  SetVersion(1);
  SetDefaults();
  SetFileName(file);
  Load();
}
