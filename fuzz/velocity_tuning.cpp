// The velocity tuning file from outside bytes: the whole input is the file
// the record reads at its defaults (at most its first 2000 bytes count).
#include <cstdint>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t n = size < 2000 ? size : 2000;
  std::vector<char> text(data, data + n);
  float values[2] = {0.5f, 0.8f};
  const int32_t found = ParseVelocityTuning(text.data(), text.size(), values, 2);
  if (found < 0 || found > 2) __builtin_trap();
  return 0;
}
