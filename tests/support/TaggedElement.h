#pragma once
// One element of a tagged data set as update files carry them: the tag and
// the value's length as big-endian words, then the value.
#include <cstdint>
#include <string>

#include "zivudid/peripheral/file/HByteOrder.h"

inline std::string TaggedElement(uint32_t tag, const std::string& value) {
  uint8_t head[8];
  PutBE32(head, tag);
  PutBE32(head + 4, static_cast<uint32_t>(value.size()));
  return std::string(reinterpret_cast<char*>(head), 8) + value;
}
