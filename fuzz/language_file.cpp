// Language files and stored float lists come from outside: any bytes must
// load, translate and parse without a crash or an overrun.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/framework/commontool/HTranslate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string keep;  // the dictionary points into the loaded bytes
  keep.assign(reinterpret_cast<const char*>(data), size);
  keep.push_back('\0');
  LoadDictionary(keep.data(), static_cast<int64_t>(size));
  static const char probe[] = "Cancel";
  (void)Translate(probe);
  std::string first(keep.c_str());
  (void)Translate(first.c_str());
  std::vector<float> values;
  TextToFloatList(keep.c_str(), values);
  return 0;
}
