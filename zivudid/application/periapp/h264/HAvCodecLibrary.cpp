/*
 * Fills the function table once, in a static initializer that also remembers a failure, so a
 * missing library is not tried again.
 */
#include "zivudid/application/periapp/h264/HAvCodecLibrary.h"

#include <string>

#include "pal/HLoadedLibrary.h"

namespace {

const HAvCodecLibrary* Load() {
  // The major version the program was built against names the file.
  static HOperationSystem::HLoadedLibrary library("libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR));
  static HAvCodecLibrary table;
  bool complete = true;
// The lookup stands before complete, so it still runs after an earlier miss.
#define HAL_AVCODEC_FIND(name) complete = (table.name = library.Find<decltype(&::name)>(#name)) != nullptr && complete;
  HAL_AVCODEC_FUNCTIONS(HAL_AVCODEC_FIND)
#undef HAL_AVCODEC_FIND
  return complete ? &table : nullptr;
}

}  // namespace

const HAvCodecLibrary* AvCodecLibrary() {
  static const HAvCodecLibrary* const table = Load();
  return table;
}
