/*
 * Computes a CRC-32 byte by byte through a 256-entry table built at compile time.
 */
#include "zivudid/component/UpdateFrame/HCrc32.h"

#include <array>

namespace {
constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
constexpr std::array<uint32_t, 256> kTable = MakeTable();
}  // namespace

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc) {
  // Undoes the last call's final inversion, so its result can be passed back in; 0 becomes
  // 0xFFFFFFFF.
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = kTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}
