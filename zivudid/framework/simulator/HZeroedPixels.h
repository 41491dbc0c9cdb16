#pragma once
// Pixel memory that starts zero and costs nothing until it is touched: large
// zeroed blocks come from the system as untouched pages, so a frame-sized
// buffer that is never drawn into is never paid for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

struct HZeroedPixelsFree {
  template <typename T>
  void operator()(T* p) const { std::free(p); }
};
using HZeroedPixels = std::unique_ptr<uint32_t[], HZeroedPixelsFree>;
// The same for memory of bytes (cine memories): read as zero until written,
// and paid for page by page as it is written.
using HZeroedBytes = std::unique_ptr<uint8_t[], HZeroedPixelsFree>;

template <typename T>
std::unique_ptr<T[], HZeroedPixelsFree> AllocateZeroed(size_t count) {
  return std::unique_ptr<T[], HZeroedPixelsFree>(static_cast<T*>(std::calloc(count ? count : 1, sizeof(T))));
}

// Null when the memory is not there.
inline HZeroedPixels AllocateZeroedPixels(size_t count) { return AllocateZeroed<uint32_t>(count); }
inline HZeroedBytes AllocateZeroedBytes(size_t count) { return AllocateZeroed<uint8_t>(count); }
