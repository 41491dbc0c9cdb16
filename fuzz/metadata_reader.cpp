// Table-shaped preset data from outside bytes: the stored schema and rows of
// a metadata store, mapped onto its own schema of every value type.
#include <cstdint>
#include <vector>

#include "zivudid/component/presetframework/HMetaDataPresetServer.h"

namespace {

const MetaColumnDescriptor kColumns[] = {
    {1, "I", META_INT, 1, 3, 0},   {2, "F", META_FLOAT, 1, 0, 1.5f}, {3, "T", META_TEXT, 0, 0, 0},
    {4, "B", META_BYTES, 0, 0, 0}, {5, "N", META_TABLE, 0, 0, 0},
};
const MetaTableDescriptor kTables[] = {{1, "One", kColumns, 5}, {2, "Two", kColumns, 2}};

class Store : public HMetaDataPresetServer {
 public:
  Store() : HMetaDataPresetServer(nullptr, 0, 0x900) {}
  std::unique_ptr<MetaTableList> GetTables() override {
    auto list = std::make_unique<MetaTableList>();
    BuildMetaTables(*list, kTables, 2);
    return list;
  }
  void ApplyRow(const MetaTable& t, const MetaRow& row, int32_t) override {
    for (const auto& c : t.Columns())
      if (const MetaValue* v = row.GetValue(c->id)) sum += static_cast<uint32_t>(v->GetSize()) + v->GetText()[0];
  }
  void FillTable(MetaTable&) override {}
  void SetDefaults() override {}
  uint32_t sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  HMemBuffer s(IOB_READ, bytes.data(), static_cast<uint32_t>(bytes.size()));
  Store store;
  uint32_t tag, length;
  if (ReadPresetRecordHeader(s, tag, length)) store.ReadData(s);
  return 0;
}
