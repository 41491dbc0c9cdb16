// One coded frame through the DICOM pixel coder's dispatch, as a file's frame
// reaches it: byte 0 picks the codec (0 JPEG lossless, 1 JPEG baseline,
// 2 RLE, 3 JPEG 2000), bytes 1-4 give columns and rows (little endian, as
// a data set may claim them), byte 5 the samples (bit 0: colour), bits
// allocated (bit 1: 16) and planar configuration (bit 2); the rest is the
// coded stream.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/FuzzPeer.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPixelCoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzDicomSetUp();
  if (size < 6 || size > (4u << 20)) return 0;
  const int32_t codec = data[0] % 4;
  const int32_t columns = data[1] | data[2] << 8, rows = data[3] | data[4] << 8;
  const bool colour = data[5] & 1, wide = data[5] & 2;
  const int32_t planar = (data[5] >> 2) & 1;
  static const char* const kCoded[] = {"MONOCHROME2", "RGB", "YBR_FULL", "YBR_FULL_422", "YBR_RCT", "YBR_ICT"};
  const char* photometric = colour ? kCoded[1 + (data[5] >> 3) % 5] : kCoded[0];
  MyDcmPixelCoder coder;
  uint8_t* decoded = nullptr;
  uint32_t length = 0;
  const char* outPhotometric = nullptr;
  uint16_t outPlanar = 0;
  bool ok = coder.Decode(data + 6, static_cast<uint32_t>(size - 6), columns, rows, wide ? 16 : 8, photometric, planar,
                         codec, &decoded, &length, &outPhotometric, &outPlanar);
  std::unique_ptr<uint8_t[]> keep(decoded);
  if (ok && (!decoded || !outPhotometric)) __builtin_trap();
  return 0;
}
