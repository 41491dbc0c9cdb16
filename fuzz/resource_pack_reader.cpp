// Resource packs from outside bytes: a prefix of the input is the key file
// (the entries it covers), the rest the pack data; every packed file is
// opened, sought and read, and the pack is searched.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "zivudid/peripheral/file/HResourcePack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HResourcePack pack;
  if (size < 2) return 0;
  size_t split = std::min<size_t>(size - 1, static_cast<size_t>(data[0]) * 40 + 200);
  pack.LoadFromBytes(data + 1 + split, size - 1 - split, data + 1, split);
  HResourcePackFind rec;
  int32_t found = 0;
  for (bool ok = pack.FindFirst("C:\\Corbanite\\*.*", rec); ok && found < 64; ok = pack.FindNext(rec)) ++found;
  for (int32_t i = 0; i < kResPackEntryCount; ++i) {
    const HResourcePackEntry& e = pack.Index().Entry(i);
    if (e.hash == -1) continue;
    std::string key = std::string(e.dir) + "\\" + e.name;
    HResourcePackFile f(pack);
    pack.FindFile(key.c_str());
    if (!f.Open(key.c_str())) continue;
    uint8_t buf[64];
    f.Seek(e.size / 2, 0);
    f.Read(buf, sizeof buf);
    f.Seek(-3, 2);
    f.Read(buf, sizeof buf);
  }
  return 0;
}
