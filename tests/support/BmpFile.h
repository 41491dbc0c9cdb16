#pragma once
// The bytes of a 24-bit BMP file of w x h pixels, every byte of its pixels
// 0x40, for tests that put a picture on a drive.
#include <cstdint>
#include <string>

inline std::string BmpFile(int32_t w, int32_t h) {
  const int32_t row = (w * 3 + 3) & ~3, size = 54 + row * h;
  std::string b(static_cast<size_t>(size), '\0');
  auto put = [&b](int32_t at, uint32_t v, int32_t n) {
    for (int32_t i = 0; i < n; ++i) b[static_cast<size_t>(at + i)] = static_cast<char>((v >> (8 * i)) & 0xff);
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, static_cast<uint32_t>(size), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(w), 4);
  put(22, static_cast<uint32_t>(h), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, static_cast<uint32_t>(row * h), 4);
  for (int32_t i = 54; i < size; ++i) b[static_cast<size_t>(i)] = '\x40';
  return b;
}
