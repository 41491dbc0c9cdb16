#pragma once
// Update material the batch update tests build: update files of the
// monitor and version kinds, and their data patterns.
#include <cstdint>
#include <string>

namespace batchmaterial {

constexpr const char* kMonitor = "D:\\T7\\Firmware\\Monitor.bin";
constexpr const char* kVersion = "D:\\T7\\Version\\Software.txt";

inline void PutBE(std::string& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xFF);
}

// An update file: type code, version, byte sum and the data part.
inline std::string Container(const std::string& type, const std::string& version, const std::string& data) {
  std::string out;
  PutBE(out, 1);
  PutBE(out, static_cast<uint32_t>(type.size()));
  out += type;
  PutBE(out, 4);
  PutBE(out, static_cast<uint32_t>(version.size()));
  out += version;
  uint32_t sum = 0;
  for (unsigned char c : data) sum += c;
  PutBE(out, 6);
  PutBE(out, 4);
  PutBE(out, sum);
  PutBE(out, 7);
  PutBE(out, static_cast<uint32_t>(data.size()));
  return out + data;
}

inline std::string Pattern(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + static_cast<size_t>(seed) * 7) & 0xFF);
  return s;
}

}  // namespace batchmaterial
