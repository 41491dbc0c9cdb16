// Biopsy brackets from outside bytes, by the first byte: 0 the byte record
// of a bracket, 1 a probe's factory table, 2 a tagged data set holding the
// record as an element (tag 87), read with values left in the file.
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/FuzzRoot.h"
#include "zivudid/component/imaging/presets/HPunctureSpec.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::span<const uint8_t> body(data + 1, size - 1);
  HPunctureShelfSpec bracket;
  switch (data[0] % 3) {
    case 0:
      if (bracket.Read(body)) {
        std::vector<uint8_t> again;
        bracket.Write(again);
      }
      break;
    case 1: {
      std::vector<HPunctureShelfSpec> list;
      ParseProbeBracketTable(list, body, 5);
      break;
    }
    default: {
      FuzzWriteFile("D/bracket.bin", body.data(), body.size());
      HFile f;
      if (!f.Open("D:\\bracket.bin", HFile::MODE_READ)) return 0;
      HDataSet set(TAG_KIND_INT);
      set.SetLazyLoadThreshold(16);
      if (set.Read(f)) bracket.ReadElement(&set, 87, &f);
    }
  }
  return 0;
}
