#pragma once
// Bytes as lower-case hexadecimal text, the way the independent reader of
// our formats prints values.
#include <cstdio>
#include <string>

inline std::string HexText(const void* bytes, size_t count) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  std::string h;
  char b[3];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(b, sizeof b, "%02x", p[i]);
    h += b;
  }
  return h;
}
inline std::string HexText(const std::string& bytes) { return HexText(bytes.data(), bytes.size()); }
