// The image preset screens' readers of outside bytes: the probe id map text
// ("probeIdMap.txt", lines "from,to") and an exam mode's image preset block
// ("ImgPreset.PSD": a record set of tagged fields, then one 3404-byte record
// per probe). The store is made once in a temporary drive tree; each input
// is read as the map's text and as the store's block.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/application/preset/imgpreset/HProbeIdMap.h"
#include "zivudid/component/imaging/presets/HExamImgPresetServer.h"
#include "zivudid/component/presetframework/HPlainDataServer.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

struct Store {
  Store() {
    char folder[] = "/tmp/fuzz-image-presets-XXXXXX";
    if (mkdtemp(folder)) HHostPath::SetRoot(folder);
    root = std::make_unique<HPresetRootServer>(1036, "D:\\T7\\Preset\\");
    presets = new HExamImgPresetServer(root.get(), 0, 1201);
  }
  std::unique_ptr<HPresetRootServer> root;
  HExamImgPresetServer* presets;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Store store;
  const std::string text(reinterpret_cast<const char*>(data), size);
  LoadProbeIdMapText(text.c_str());
  MapProbeId(static_cast<int32_t>(size));
  ResetProbeIdMap();
  std::vector<uint8_t> bytes(data, data + size);
  HMemBuffer s(IOB_READ, bytes.data(), static_cast<uint32_t>(bytes.size()));
  uint32_t tag, length;
  if (ReadPresetRecordHeader(s, tag, length)) store.presets->ReadData(s);
  return 0;
}
