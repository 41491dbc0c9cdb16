#pragma once
// CRC-32 of ISO-HDLC framing (reflected polynomial 0xEDB88320, initial value
// and final inversion 0xFFFFFFFF), the check firmware images travel with.
#include <cstddef>
#include <cstdint>

// Continues a CRC over more bytes: start with 0.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
