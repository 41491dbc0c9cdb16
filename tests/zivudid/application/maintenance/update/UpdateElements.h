#pragma once
// One element of an update file: tag and length big-endian, then the value.
#include <cstdint>
#include <string>

inline std::string UpdateElement(uint32_t tag, const std::string& value) {
  std::string out;
  for (uint32_t v : {tag, static_cast<uint32_t>(value.size())})
    for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xFF);
  return out + value;
}
