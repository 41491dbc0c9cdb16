#pragma once
// Records that go into a file or a tagged data set field by field, little-
// endian, through memory: writing appends to a byte vector; reading walks
// the bytes given and fails, for good, at the first read past their end, so
// a record's reader checks once after its fields.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class HMemWriter {
 public:
  explicit HMemWriter(std::vector<uint8_t>& out) : m_out(out) {}
  void PutU8(uint8_t v) { m_out.push_back(v); }
  void PutU16(uint16_t v);
  void PutI32(int32_t v);
  void PutF32(float v);
  void PutBytes(const void* bytes, size_t n);

 private:
  std::vector<uint8_t>& m_out;
};

class HMemReader {
 public:
  explicit HMemReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
  // False, and nothing copied, when fewer than n bytes are left.
  bool Take(void* to, size_t n);
  uint8_t U8();
  uint16_t U16();
  int32_t I32();
  float F32();
  bool ok() const { return m_ok; }

 private:
  std::span<const uint8_t> m_bytes;
  size_t m_at = 0;
  bool m_ok = true;
};

// A text with its length before it: n, the smaller of limit and the text's
// length + 1, as an int32, then n bytes of the text (its NUL when it fits).
// Returns n.
int32_t WriteString(HMemWriter& out, const std::string& text, int32_t limit);
// The bytes WriteString writes for the text.
int32_t StringSize(const std::string& text, int32_t limit);
// Reads what WriteString wrote: the smaller of limit and the stored count
// of bytes, the last of them taken for the NUL; a count of 0 or below gives
// an empty text and reads no bytes. Returns the stored count (the stream
// says whether its bytes were there).
int32_t ReadString(std::string& text, HMemReader& in, int32_t limit);
