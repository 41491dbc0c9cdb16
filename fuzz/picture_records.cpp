// Built-in picture records and DIB descriptors from outside bytes: the
// converters must refuse what does not fit and never read past the data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zivudid/framework/simulator/HImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HImage a = ImageFromBuiltinRecord(data, size);
  if (size >= 6) {
    // Width, height (16-bit each) and a bit count, then the pixels.
    int32_t w = data[0] | (data[1] << 8), h = data[2] | (data[3] << 8), bpp = data[4];
    std::vector<uint8_t> bits(data + 5, data + size);
    HImage b(HDIB(h, w, bpp, bits.data()), bits.size());
    (void)b;
  }
  (void)a;
  return 0;
}
