// A body-mark export file from outside bytes, as an import meets it: the
// header, the whole block checked, then the common body-mark store reading
// the block's rows into the pools (user marks with fresh ids, their
// references into the user library).
#include <cstdint>

#include "zivudid/component/patient/annotation/HAnnotationPresets.h"
#include "zivudid/component/patient/annotation/HBodyMark.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > static_cast<size_t>(HBodyMarkDataExport::kBufferBytes)) return 0;
  static HBodyMarkPresetCommonSvr* store = new HBodyMarkPresetCommonSvr(nullptr, 0, HBodyMarkDataExport::kServerId);
  store->ImportCustom(data, static_cast<int32_t>(size));
  // Every input starts from the built-in marks.
  HBodyMarkLibPool::Destroy();
  HBodyMarkDefPool::Destroy();
  return 0;
}
