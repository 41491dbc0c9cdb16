// The font-group file parser on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/src/HFontConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HFontConfig& cfg = HFontConfig::Instance();
  cfg.Clear();
  cfg.LoadText(std::string("FontConfig\n") + std::string(reinterpret_cast<const char*>(data), size));
  cfg.GetEnglishFont("System");
  cfg.GetChineseFont("System");
  return 0;
}
