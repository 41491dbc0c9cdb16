/*
 * Copies the luma plane into a tight grey image and converts single YUV pixels to RGB in integer
 * arithmetic. The constructor must have filled the product and clamp tables before ToRgb reads
 * them; after that both conversions only read the object.
 */
#include "zivudid/application/periapp/h264/HYuvConverter.h"

#include <cstddef>
#include <cstring>

HYuvConverter::HYuvConverter() {
  for (int32_t i = 0; i < 256; ++i) {
    m_rFromCr[i] = 104597 * (i - 128);
    m_bFromCb[i] = 132201 * (i - 128);
    m_gFromCb[i] = 25675 * (i - 128);
    m_gFromCr[i] = 53279 * (i - 128);
    m_y[i] = 76309 * (i - 16);
  }
  for (int32_t i = 0; i < 1024; ++i) {
    const int32_t v = i - 384;
    m_clamp[i] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
  }
}

bool HYuvConverter::ToGrey(const uint8_t* luma, int32_t lineSize, int32_t width, int32_t height, uint8_t* out,
                           uint32_t capacity) const {
  if (!luma || !out || width <= 0 || height <= 0 || lineSize < width) return false;
  // The product is taken in 64 bits, because two large int32_t sizes could wrap in 32 bits and
  // slip under capacity.
  if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > capacity) return false;
  for (int32_t row = 0; row < height; ++row)
    std::memcpy(out + static_cast<ptrdiff_t>(row) * width, luma + static_cast<ptrdiff_t>(row) * lineSize,
                static_cast<size_t>(width));
  return true;
}

uint32_t HYuvConverter::ToRgb(uint8_t y, uint8_t u, uint8_t v) const {
  const int32_t luma = m_y[y];
  // 16.16 results, rounded; the clamp table takes -384..639.
  auto clamp = [this](int32_t fixed) {
    int32_t c = (fixed + 32768) >> 16;
    // Bounded first so that the index stays inside the table. White (y 235, u and v 128) gives
    // 76309 * 219 = 16711671, which rounds to 255 and reads entry 639.
    c = c < -384 ? -384 : c > 639 ? 639 : c;
    return static_cast<uint32_t>(m_clamp[c + 384]);
  };
  const uint32_t r = clamp(luma + m_rFromCr[v]);
  const uint32_t g = clamp(luma - m_gFromCb[u] - m_gFromCr[v]);
  const uint32_t b = clamp(luma + m_bFromCb[u]);
  return r << 16 | g << 8 | b;
}
