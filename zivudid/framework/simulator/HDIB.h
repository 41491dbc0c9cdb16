#pragma once
// Picture descriptor of the graphics library: width, height, bit count and a
// pointer to the pixel bytes (rows follow each other without padding). The
// descriptor does not own the pixels.
#include <cstddef>
#include <cstdint>

class HDIB {
 public:
  HDIB() = default;
  HDIB(int32_t height, int32_t width, int32_t bitCount, uint8_t* bits)
      : m_width(width), m_height(height), m_bitCount(bitCount), m_bits(bits) {}
  virtual ~HDIB() { m_bits = nullptr; }
  HDIB(const HDIB&) = default;
  HDIB& operator=(const HDIB&) = default;

  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  int32_t GetBitCount() const { return m_bitCount; }
  uint8_t* GetBits() const { return m_bits; }
  // width x height x bit count / 8, in 32-bit arithmetic (row padding not counted).
  int32_t GetImageSize() const;
  // The same in 64 bits, for code that sizes buffers from file headers.
  int64_t ImageSize() const { return static_cast<int64_t>(m_bitCount) * m_width * m_height / 8; }
  // The bytes a converter reads: 1-bit rows are ceil(width / 8) bytes long.
  int64_t GetReadableSize() const;
  void SetWidth(int32_t w) { m_width = w; }
  void SetHeight(int32_t h) { m_height = h < 0 ? -h : h; }
  void SetBitCount(int32_t b) { m_bitCount = b; }
  void SetBits(uint8_t* bits) { m_bits = bits; }
  void Set(int32_t height, int32_t width, int32_t bitCount, const uint8_t* src);
  void CopyBits(const uint8_t* src);
  void CopyFrom(const HDIB& other);

 private:
  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_bitCount = 0;
  uint8_t* m_bits = nullptr;
};
