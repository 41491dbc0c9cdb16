// The report template store's block from outside bytes: the template table
// and the item tables, read into templates and item trees, which are then
// written back into tables as a save would; and the same bytes as the older
// layout's block, whose single item table files its rows by their notes.
#include <cstdint>
#include <vector>

#include "zivudid/component/report/presets/HReportTemplatePresetServer.h"

namespace {
void ReadAndWrite(HReportTemplatePresetServer& store, std::vector<uint8_t> bytes) {
  HMemBuffer s(IOB_READ, bytes.data(), static_cast<uint32_t>(bytes.size()));
  uint32_t tag, length;
  if (!ReadPresetRecordHeader(s, tag, length) || !store.ReadData(s)) return;
  HReportTemplatePresetDataCompatibleInterface& templates = store.GetTemplateData();
  for (int32_t k = 0; k < templates.GetTemplateCount(); ++k) templates.BuildItemTableSet(k);
  templates.BuildTableSet();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HReportTemplatePresetServer store(nullptr, 0);
  static HKT30ReportTemplatePresetSvr older(nullptr, 0);
  const std::vector<uint8_t> bytes(data, data + size);
  ReadAndWrite(store, bytes);
  ReadAndWrite(older, bytes);
  return 0;
}
