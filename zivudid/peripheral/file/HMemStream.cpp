#include "zivudid/peripheral/file/HMemStream.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "zivudid/peripheral/file/HByteOrder.h"

void HMemWriter::PutU16(uint16_t v) {
  uint8_t b[2];
  PutLE16(b, v);
  PutBytes(b, 2);
}

void HMemWriter::PutI32(int32_t v) {
  uint8_t b[4];
  PutLE32(b, static_cast<uint32_t>(v));
  PutBytes(b, 4);
}

void HMemWriter::PutF32(float v) { PutI32(std::bit_cast<int32_t>(v)); }

void HMemWriter::PutBytes(const void* bytes, size_t n) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  m_out.insert(m_out.end(), p, p + n);
}

bool HMemReader::Take(void* to, size_t n) {
  if (!m_ok || n > m_bytes.size() - m_at) return m_ok = false;
  if (n == 0) return true;
  std::memcpy(to, m_bytes.data() + m_at, n);
  m_at += n;
  return true;
}

uint8_t HMemReader::U8() {
  uint8_t b = 0;
  Take(&b, 1);
  return b;
}

uint16_t HMemReader::U16() {
  uint8_t b[2] = {};
  Take(b, 2);
  return GetLE16(b);
}

int32_t HMemReader::I32() {
  uint8_t b[4] = {};
  Take(b, 4);
  return static_cast<int32_t>(GetLE32(b));
}

float HMemReader::F32() { return std::bit_cast<float>(I32()); }

int32_t WriteString(HMemWriter& out, const std::string& text, int32_t limit) {
  const int32_t n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(std::max(limit, 0)), text.size() + 1));
  out.PutI32(n);
  out.PutBytes(text.c_str(), static_cast<size_t>(n));  // c_str's NUL follows the bytes
  return n;
}

int32_t StringSize(const std::string& text, int32_t limit) {
  std::vector<uint8_t> scratch;
  scratch.reserve(2 * static_cast<size_t>(std::max(limit, 0)) + 8);
  HMemWriter out(scratch);
  WriteString(out, text, limit);
  return static_cast<int32_t>(scratch.size());
}

int32_t ReadString(std::string& text, HMemReader& in, int32_t limit) {
  const int32_t stored = in.I32();
  text.clear();
  const int32_t n = std::min(limit, stored);
  if (!in.ok() || n <= 0) return stored;
  std::string bytes(static_cast<size_t>(limit), '\0');
  if (!in.Take(bytes.data(), static_cast<size_t>(n))) return stored;
  bytes[static_cast<size_t>(n) - 1] = '\0';
  text = bytes.c_str();
  return stored;
}
