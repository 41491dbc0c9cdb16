#pragma once
// Pixel memory that starts zero and costs nothing until it is touched: large
// zeroed blocks come from the system as untouched pages, so a frame-sized
// buffer that is never drawn into is never paid for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

struct HZeroedPixelsFree {
  void operator()(uint32_t* p) const { std::free(p); }
};
using HZeroedPixels = std::unique_ptr<uint32_t[], HZeroedPixelsFree>;

// Null when the memory is not there.
inline HZeroedPixels AllocateZeroedPixels(size_t count) {
  return HZeroedPixels(static_cast<uint32_t*>(std::calloc(count ? count : 1, sizeof(uint32_t))));
}
