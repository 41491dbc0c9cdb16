#pragma once
// Bytes as hex digits, as stored texts keep salts, hashes and sealed values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Lower-case digits, two per byte.
std::string BytesToHex(const uint8_t* bytes, size_t size);
// Either case; false for an odd length or a character that is no hex digit.
bool HexToBytes(const std::string& text, std::vector<uint8_t>& bytes);
