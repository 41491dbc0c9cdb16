// Driver set-up files (INF) from outside bytes, as a folder the user picked
// holds them. The input is cut into two slices, each a 16-bit little-endian
// length and its bytes: the set-up file, then a file its install sections
// may include ("more.inf"). Each model line's install section is read as
// the installation reads it.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzRoot.h"
#include "zivudid/application/periapp/media/HSetupInf.h"

namespace {

void WriteSlice(const uint8_t*& data, size_t& size, const char* relative) {
  size_t n = 0;
  if (size >= 2) {
    n = data[0] | static_cast<size_t>(data[1]) << 8;
    data += 2;
    size -= 2;
  } else {
    size = 0;
  }
  if (n > size) n = size;
  FuzzWriteFile(relative, data, n);
  data += n;
  size -= n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteSlice(data, size, "D/inf/drv.inf");
  WriteSlice(data, size, "D/inf/more.inf");
  HInfFile inf;
  if (!inf.Open("D:\\inf\\drv.inf")) return 0;
  inf.Find("Version", "Signature");
  const std::vector<HInfFile::Line>* makers = inf.Lines("Manufacturer");
  if (!makers) return 0;
  int32_t sections = 0;
  for (const HInfFile::Line& maker : *makers) {
    if (maker.fields.empty()) continue;
    const std::vector<HInfFile::Line>* models = inf.Lines(maker.fields[0]);
    if (!models) continue;
    for (const HInfFile::Line& model : *models) {
      if (model.fields.empty() || ++sections > 16) return 0;
      // Each section from a fresh reader: an include appends to the one it reads.
      HInfFile own;
      if (!own.Open("D:\\inf\\drv.inf")) return 0;
      PrnDriverFiles files;
      files.driverDirectory = "C:\\spool\\drivers\\";
      files.colourDirectory = "C:\\spool\\color\\";
      std::string failed;
      if (!GetPrnDrvInfo6(own, model.fields[0], files, failed)) continue;
      for (const char* copied : {"C:\\spool\\drivers\\a.dll", "C:\\spool\\color\\b.icm", "C:\\spool\\drivers\\x\\c"})
        files.AddCopiedFile(copied);
      files.AddCopiedFile(files.driverDirectory + files.dataFile);
    }
  }
  return 0;
}
