// The OB table store's block from outside bytes: custom GA and FG tables
// with their check values and the OB formulas. The store is made once in a
// temporary drive tree, without loading a file; each input is read into it.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/component/presetframework/HIOBuffer.h"
#include "zivudid/component/presetframework/HPlainDataServer.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {
struct Store {
  Store() {
    char folder[] = "/tmp/fuzz-ob-tables-XXXXXX";
    if (mkdtemp(folder)) HHostPath::SetRoot(folder);
    root = std::make_unique<HPresetRootServer>(1036, "D:\\T7\\Preset\\");
    tables = new HObGAFGTablePreSvr(root.get(), 0, 2051, false);
  }
  std::unique_ptr<HPresetRootServer> root;
  HObGAFGTablePreSvr* tables;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Store store;
  std::vector<uint8_t> bytes(data, data + size);
  HMemBuffer s(IOB_READ, bytes.data(), static_cast<uint32_t>(bytes.size()));
  uint32_t tag, length;
  if (ReadPresetRecordHeader(s, tag, length) && store.tables->ReadData(s)) {
    // What was accepted must write again.
    HMemBuffer out(IOB_WRITE, 1 << 20);
    store.tables->WriteData(out);
  }
  return 0;
}
