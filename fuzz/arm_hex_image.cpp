// A power-board firmware file as the update reads it: the whole HEX text
// checked, and what passes sent to the simulated boot loader frame by frame.
#include <cstdint>
#include <string>

#include "zivudid/application/periapp/BatMonitor/HArmHexImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  HSimArmLoader loader;
  HSimArmLoaderLink link(loader);
  HArmBoardUpdate update(link);
  update.UpdateFromText(text);
  return 0;
}
