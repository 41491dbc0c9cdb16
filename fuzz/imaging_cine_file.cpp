// A section of a cine file, as the cine device reads it back: the first 96
// bytes are the section's header, the rest the file. Seeds: imaging_sim
// --write-seeds fuzz/corpus.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HFileInterface.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < CINE_HEADER_BYTES) return 0;
  HRealCineFile file("C:\\fuzz.bin", data, std::make_unique<HByteFile>(data + CINE_HEADER_BYTES, size - CINE_HEADER_BYTES));
  const int32_t frameSize = std::clamp(file.Header().frameSize, 0, 1 << 16);
  std::vector<uint8_t> frame(static_cast<size_t>(frameSize));
  for (int32_t i = file.GetFirstIndex(); i <= file.GetLastIndex() && i < 4096; ++i) file.Read(frame.data(), frameSize, i);
  return 0;
}
