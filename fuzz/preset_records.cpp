// Preset bytes from outside: the preset package of a transfer file (its
// entries and paths) and the biopsy guide record of a preset file. The first
// byte chooses the reader.
#include <cstdint>
#include <vector>

#include "zivudid/application/preset/HPuncturePreSubServer.h"
#include "zivudid/application/preset/keypresets/HPresetPackage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<uint8_t> body(data + 1, data + size);
  if (data[0] & 1) {
    HPuncturePresetSpec spec;
    HPuncturePreSubServer::ParseRecord(body.data(), body.size(), spec);
    return 0;
  }
  std::vector<HPackageEntry> entries;
  if (ParsePresetPackage(body, entries))
    for (const HPackageEntry& e : entries) IsPlainPackagePath(e.path);
  return 0;
}
