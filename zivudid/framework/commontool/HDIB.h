#pragma once
// Picture record of the graphics library, as far as the framework's image
// helpers need it: width, height, bit count and the pixel bytes, rows without
// padding. The record does not own its pixels.
#include <cstdint>
#include <cstdlib>

class HDIB {
 public:
  HDIB() = default;
  HDIB(int32_t height, int32_t width, int32_t bitCount, uint8_t* pixels)
      : m_width(width), m_height(std::abs(height)), m_bitCount(bitCount), m_bits(pixels) {}
  virtual ~HDIB() = default;

  uint16_t GetWidth() const { return static_cast<uint16_t>(m_width); }
  uint16_t GetHeight() const { return static_cast<uint16_t>(m_height); }
  int32_t GetBitCount() const { return m_bitCount; }
  uint8_t* GetBits() const { return m_bits; }
  void SetWidth(int32_t w) { m_width = w; }
  void SetHeight(int32_t h) { m_height = std::abs(h); }
  void SetBitCount(int32_t b) { m_bitCount = b; }
  void SetBits(uint8_t* bits) { m_bits = bits; }
  int64_t ImageSize() const { return static_cast<int64_t>(m_bitCount) * GetWidth() * GetHeight() / 8; }

 private:
  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_bitCount = 0;
  uint8_t* m_bits = nullptr;
};
