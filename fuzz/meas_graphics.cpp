// A still's measurement group from outside bytes: the data set read from the
// file as a still's groups are (every value in memory), then the calipers
// restored on a small screen and the result groups rebuilt.
#include <cstdint>

#include "fuzz/FuzzCaliperScreen.h"
#include "fuzz/FuzzRoot.h"
#include "zivudid/component/measure/HMeasGraphicsFile.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWriteFile("D/graphics.bin", data, size);
  HFile f;
  if (!f.Open("D:\\graphics.bin", HFile::MODE_READ)) return 0;
  HDataSet set(TAG_KIND_INT);
  set.SetLazyLoadThreshold(1 << 20);
  set.SetReadEnd(f.GetSize());
  if (!set.Read(f)) return 0;
  FuzzCaliperScreen& screen = FuzzCaliperScreen::Get();
  HMeasGraphicsFile::Contents read;
  HMeasGraphicsFile::Read(&set, screen.screen, &screen.view, read);
  return 0;
}
