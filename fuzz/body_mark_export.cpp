// A body-mark export file from outside bytes, as an import meets it: the
// header, the whole block checked, then the common body-mark store reading
// the block.
#include <cstdint>

#include "zivudid/component/patient/annotation/HBodyMarkDataExport.h"
#include "zivudid/component/presetframework/HPlainDataServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > static_cast<size_t>(HBodyMarkDataExport::kBufferBytes)) return 0;
  HPlainDataServer store(nullptr, 0, HBodyMarkDataExport::kServerId, "BodyMark Exam Preset", nullptr, nullptr);
  HBodyMarkDataExport::Deserialize(store, data, static_cast<int32_t>(size));
  return 0;
}
