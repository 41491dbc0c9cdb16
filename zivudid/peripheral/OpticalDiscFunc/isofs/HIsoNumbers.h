#pragma once
// The numeric forms of ISO 9660 (16- and 32-bit little-endian, big-endian
// and both-byte-order), shared by the image writer and the reader.
#include <cstdint>

#include "zivudid/peripheral/file/HByteOrder.h"

inline void IsoPutLE16(uint8_t* p, uint16_t v) { PutLE16(p, v); }
inline void IsoPutBE16(uint8_t* p, uint16_t v) { PutBE16(p, v); }
inline void IsoPutLE32(uint8_t* p, uint32_t v) { PutLE32(p, v); }
inline void IsoPutBE32(uint8_t* p, uint32_t v) { PutBE32(p, v); }
inline void IsoPutBoth16(uint8_t* p, uint16_t v) {
  PutLE16(p, v);
  PutBE16(p + 2, v);
}
inline void IsoPutBoth32(uint8_t* p, uint32_t v) {
  PutLE32(p, v);
  PutBE32(p + 4, v);
}
