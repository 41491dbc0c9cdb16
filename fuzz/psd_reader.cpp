// Preset files from outside bytes, read as the loader reads a .PSD file: the
// 48-byte header, the checksum record, then the store's block with an
// inline child. A sum that does not match ends the loader there; the reader
// goes on regardless, so that the blocks behind it meet any bytes as well.
#include <cstdint>
#include <cstring>
#include <vector>

#include "zivudid/component/presetframework/HDataServerBase.h"

namespace {
class Store : public HDataServerBase {
 public:
  Store(HObject* parent, int32_t id) : HDataServerBase(parent, 0, id) {}
  bool ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) override {
    if (tag == 0x10 && length <= sizeof value) return ReadPresetBytes(s, length, value);
    return HDataServerBase::ReadRecord(s, tag, length);
  }
  bool WriteOwnRecords(HIOBuffer&) override { return true; }
  void OnBlockRead() override {}
  void SetDefaults() override {}
  uint8_t value[16];
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  HMemBuffer s(IOB_READ, bytes.data(), static_cast<uint32_t>(bytes.size()));
  HPsdHeader header;
  if (!header.CheckHeader(s)) return 0;
  Store owner(nullptr, 0x200);
  Store child(&owner, 0x201);
  uint32_t tag = 0, length = 0;
  if (!ReadPresetRecordHeader(s, tag, length)) return 0;
  VerifyPresetChecksum(s, tag, length);
  if (ReadPresetRecordHeader(s, tag, length) && static_cast<int32_t>(tag) == 0x200) owner.ReadData(s);
  return 0;
}
