#pragma once
// Byte-order helpers of the data layer: explicit little/big-endian loads and
// stores, and in-place swapping of value arrays.
#include <cstdint>
#include <cstring>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmVR.h"

inline uint16_t DcmSwap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
inline uint32_t DcmSwap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

inline void DcmStore16(uint8_t* p, uint16_t v, int32_t order) {
  if (order == EBO_BigEndian) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
  } else {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
  }
}
inline void DcmStore32(uint8_t* p, uint32_t v, int32_t order) {
  if (order == EBO_BigEndian) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
  } else {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
  }
}
inline uint16_t DcmLoad16(const uint8_t* p, int32_t order) {
  return order == EBO_BigEndian ? static_cast<uint16_t>((p[0] << 8) | p[1])
                                : static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t DcmLoad32(const uint8_t* p, int32_t order) {
  return order == EBO_BigEndian
             ? (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                   (static_cast<uint32_t>(p[2]) << 8) | p[3]
             : static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                   (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Converts byteLength bytes of values of valueWidth bytes from oldOrder to
// newOrder in place. Nothing happens when the orders agree or values are
// single bytes; false when either order is unknown.
bool SwapIfNecessary(int32_t newOrder, int32_t oldOrder, void* data, uint64_t byteLength,
                     uint32_t valueWidth);
