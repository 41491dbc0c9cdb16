// The ultrasound regions of an image file from outside bytes: the tagged
// data behind the frames, read with values left in the file or held in
// memory (first byte), the region list under its tag read into a room the
// second byte sizes, then written again.
#include <cstdint>

#include "fuzz/FuzzRoot.h"
#include "zivudid/component/imaging/image/HUsRegion.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  FuzzWriteFile("D/regions.bin", data + 2, size - 2);
  HFile f;
  if (!f.Open("D:\\regions.bin", HFile::MODE_READ)) return 0;
  HDataSet set(TAG_KIND_INT);
  set.SetLazyLoadThreshold((data[0] & 1) ? 16 : kDefaultLazyLoadThreshold);
  if (!set.Read(f)) return 0;
  HUsRegion regions[kMaxUsRegions];
  const int32_t room = data[1] % (kMaxUsRegions + 1);
  const int32_t n = ReadUsRegions(&set, kUsRegionFileTag, regions, room, &f);
  HDataSet again(TAG_KIND_INT);
  WriteUsRegionList(&again, kUsRegionFileTag, regions, n);
  return 0;
}
