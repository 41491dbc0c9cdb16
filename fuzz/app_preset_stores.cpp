// The blocks of the application's small preset stores from outside bytes:
// the common exam map's key and value group, the temporary application
// data's tables, the touch-panel layout record and the network storage
// services. The stores are made once in a temporary drive tree (making
// them writes their default files); each input is then read into both.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/application/preset/HAppTempStore.h"
#include "zivudid/application/preset/HExamPodMap.h"
#include "zivudid/application/preset/keypresets/HKeyPresetStores.h"
#include "zivudid/application/preset/keypresets/HNetworkStoragePreset.h"
#include "zivudid/component/presetframework/HPlainDataServer.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

struct Stores {
  Stores() {
    char folder[] = "/tmp/fuzz-app-stores-XXXXXX";
    if (mkdtemp(folder)) HHostPath::SetRoot(folder);
    root = std::make_unique<HPresetRootServer>(1036, "D:\\T7\\Preset\\");
    map = new HExamPodMapCommonServer(root.get(), 0, 1104);
    app = new HAppPresetSvr4tmpData(root.get(), 0, 2057);
    touch = new HImgKPMSubServer(root.get(), 0, 1100);
    storage = new HNetworkStoragePresetServer(root.get(), 0, 1038);
  }
  std::unique_ptr<HPresetRootServer> root;
  HExamPodMapCommonServer* map;
  HAppPresetSvr4tmpData* app;
  HImgKPMSubServer* touch;
  HNetworkStoragePresetServer* storage;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Stores stores;
  std::vector<uint8_t> bytes(data, data + size);
  for (HDataServerBase* store : {static_cast<HDataServerBase*>(stores.map), static_cast<HDataServerBase*>(stores.app),
                                 static_cast<HDataServerBase*>(stores.touch),
                                 static_cast<HDataServerBase*>(stores.storage)}) {
    HMemBuffer s(IOB_READ, bytes.data(), static_cast<uint32_t>(bytes.size()));
    uint32_t tag, length;
    if (ReadPresetRecordHeader(s, tag, length)) store->ReadData(s);
  }
  return 0;
}
