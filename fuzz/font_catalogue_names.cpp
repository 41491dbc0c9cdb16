// Font file names as the catalogue reads them: family, style and display
// name from arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/src/HFontCatalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string name(reinterpret_cast<const char*>(data), size);
  name = name.c_str();  // names are zero-terminated
  std::string family, display;
  if (GetFamilyPrefix(name.c_str(), family)) MapFamilyName(family.c_str(), display);
  IsBoldStyle(name.c_str());
  IsItalicStyle(name.c_str());
  return 0;
}
