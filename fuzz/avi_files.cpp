// AVI files from outside: the header lists, the index and every frame the
// index names (at most a few), each read into a picture of the size the
// header gives.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzRoot.h"
#include "zivudid/application/periapp/media/HAviFile.h"
#include "zivudid/framework/simulator/HDIB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWriteFile("D/f.avi", data, size);
  HAviFile file;
  if (!file.Open("D:\\f.avi", true) || !file.ReadHeader() || !file.ReadIndex()) return 0;
  const int64_t bytes = int64_t(file.GetWidth()) * file.GetHeight() * file.GetBitsPerPixel() / 8;
  // The picture a caller would make for the file, kept small enough that
  // many inputs run per second.
  if (bytes <= 0 || bytes > (int64_t(1) << 22)) return 0;
  std::vector<uint8_t> pixels(static_cast<size_t>(bytes));
  HDIB dib(file.GetHeight(), file.GetWidth(), file.GetBitsPerPixel(), pixels.data());
  for (int32_t i = 0; i < file.GetFrameCount() && i < 4; ++i) file.ReadFrame(dib, i);
  file.ReadFrame(dib, file.GetFrameCount());
  return 0;
}
