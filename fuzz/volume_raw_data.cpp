// A volume's raw data as an image file brings it back to the render engine:
// the engine takes the bytes as its state or refuses them; what it took
// it gives back byte for byte. Seeds: fuzz_seed_writer (states of small
// grids).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "zivudid/component/VolumeImaging/HVolumeRenderEngineAdapter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (8u << 20)) return 0;
  static HVolumeRenderEngineAdapter* adapter = new HVolumeRenderEngineAdapter;
  const std::vector<uint8_t> bytes(data, data + size);
  if (!adapter->SetEngineState(bytes)) return 0;
  std::vector<uint8_t> back;
  adapter->GetEngineState(back);
  if (back != bytes) std::abort();
  return 0;
}
