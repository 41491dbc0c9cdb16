// Table-shaped preset data from outside bytes: the stored schema and rows of
// a metadata store, mapped onto its own schema of every value type.
#include <cstdint>
#include <vector>

#include "fuzz/FuzzMetaStore.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  HMemBuffer s(IOB_READ, bytes.data(), static_cast<uint32_t>(bytes.size()));
  FuzzMetaStore store;
  uint32_t tag, length;
  if (ReadPresetRecordHeader(s, tag, length)) store.ReadData(s);
  return 0;
}
