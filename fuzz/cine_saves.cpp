// What a save of frozen frames leaves to be read back: the page file's
// lines, the screen's description (a data set whose group 1 holds the file
// info, display state, cine parts, image records, sync table, marks and
// checksum), a whole own file whose frames are read back by index, and the
// cover picture a thumbnail reads from an own file, with review's load of
// its frames. The first byte chooses.
// Seeds: tools/fuzz_corpora/make_cine_saves.py.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzRoot.h"
#include "zivudid/component/imaging/cine/HCineFileContent.h"
#include "zivudid/component/imaging/cine/HCineFileLoader.h"
#include "zivudid/component/imaging/cine/HCinePageCounts.h"
#include "zivudid/component/imaging/cine/HCineSyncTable.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/component/imaging/cine/HSysFileHandler.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t* rest = data + 1;
  const size_t n = size - 1;
  switch (data[0] % 4) {
    case 0: {
      HCinePageCounts::Table table;
      HCinePageCounts::Parse(reinterpret_cast<const char*>(rest), n, table);
      break;
    }
    case 1: {
      FuzzWriteFile("D/set.bin", rest, n);
      HFile f;
      if (!f.Open("D:\\set.bin", HFile::MODE_READ)) return 0;
      HCineFileContent content;
      HCineSyncTable sync;
      content.ReadDataSet(f, &sync);
      break;
    }
    case 3: {
      FuzzWriteFile("D/cover.SFR", rest, n);
      HDIB picture;
      HDibPixelHolder holder;
      HSysFileHandler::ReadCoverPicture("D:\\cover.SFR", picture, holder, 0);
      HRect area;
      HSysFileHandler::ReadCoverPictureArea("D:\\cover.SFR", area);
      break;
    }
    default: {
      FuzzWriteFile("D/own.bin", rest, n);
      HCineFileContent content;
      HOwnFileInfo info;
      if (!content.Load("D:\\own.bin", nullptr, &info)) return 0;
      int64_t total = 0;
      for (int32_t i = 0; i < content.parts.bcCount; ++i) total += content.parts.bc[static_cast<size_t>(i)].frameCount;
      std::vector<uint8_t> frame;
      HOwnFile::ReadFrame("D:\\own.bin", info, total, total - 1, frame);
      // Review's load: the data set as the file handler reads it, then
      // every frame the container's parts name.
      HFile f;
      if (!f.Open("D:\\own.bin", HFile::MODE_READ) || !HSysFileHandler::SeekToDataSet(f)) return 0;
      HDataSet set(TAG_KIND_INT);
      HGroupElement* group1 = set.Read(f) ? FindIntTagGroup(&set, 1) : nullptr;
      HCineFileLoader loader;
      if (group1) loader.Read(*group1, f, "D:\\own.bin");
      f.Close();
      break;
    }
  }
  return 0;
}
