// The UDF mount over disc bytes: recognition sequence, anchors, volume and
// integrity descriptors, partition maps with sparing tables, the space
// bitmap, the file set and the root directory, then a listing of the root
// and a read of every file in it, as mounting and browsing a disc does.
// The input is a list of blocks (a 32-bit little-endian block number, then
// 2048 bytes) laid onto an otherwise empty disc.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "zivudid/peripheral/OpticalDiscFunc/udffs/HUdfVolume.h"
#include "zivudid/peripheral/peripheral/common/src/HPeriPal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InstallHostPeriPal();
  constexpr size_t kBlocks = 4096, kBlock = 2048;
  std::vector<uint8_t> disc(kBlocks * kBlock, 0);
  for (size_t off = 0; off + 4 + kBlock <= size; off += 4 + kBlock) {
    uint32_t n = 0;
    std::memcpy(&n, data + off, 4);
    n %= kBlocks;
    std::memcpy(disc.data() + n * kBlock, data + off + 4, kBlock);
  }
  // Mounted as a rewritable disc and as a write-once one, whose partition
  // length nothing on the disc bounds and whose table is looked for at its end.
  for (uint16_t profile : {0x12, 0x09}) {
    HUdfMount mount;
    mount.device = MemoryUdfDevice(profile == 0x09 ? std::move(disc) : disc, profile, true);
    if (initialise(mount) != UDF_OK) continue;
    std::vector<HUdfEntry> entries;
    if (udfListDirectory(mount, "\\", entries) == UDF_OK) {
      for (const HUdfEntry& e : entries) {
        if (e.directory) continue;
        HUdfOpenFile* file = nullptr;
        if (openfile(mount, "\\" + e.name, 0, file) != UDF_OK) continue;
        uint8_t buffer[4096];
        uint32_t got = 0;
        readfile(mount, file, 0, buffer, sizeof(buffer), got);
        closefile(mount, file);
      }
    }
    finalise(mount);
  }
  return 0;
}
