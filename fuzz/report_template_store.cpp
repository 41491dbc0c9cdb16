// The report template store's block from outside bytes: the template table
// and the item tables, read into templates and item trees, which are then
// written back into tables as a save would.
#include <cstdint>
#include <vector>

#include "zivudid/component/report/presets/HReportTemplatePresetServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HReportTemplatePresetServer store(nullptr, 0);
  std::vector<uint8_t> bytes(data, data + size);
  HMemBuffer s(IOB_READ, bytes.data(), static_cast<uint32_t>(bytes.size()));
  uint32_t tag, length;
  if (!ReadPresetRecordHeader(s, tag, length) || !store.ReadData(s)) return 0;
  HReportTemplatePresetDataCompatibleInterface& templates = store.GetTemplateData();
  for (int32_t k = 0; k < templates.GetTemplateCount(); ++k) templates.BuildItemTableSet(k);
  return 0;
}
