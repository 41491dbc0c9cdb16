// Image-parameter records from outside bytes: a tagged data set as a cine or
// image file holds it, read with values left in the file or held in memory,
// and the record of the kind the first byte chooses read from its group
// (tag 1), then compared, queried and written again.
#include <cstdint>

#include "fuzz/FuzzRoot.h"
#include "zivudid/component/imaging/image/HImgParaRecordBC.h"
#include "zivudid/component/imaging/image/HImgParaRecordDop.h"
#include "zivudid/component/imaging/image/HImgParaRecordM.h"
#include "zivudid/component/imaging/image/HImgParaRecordWV.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {

// Queries that answer values or addresses (never ones that write through out).
constexpr int32_t kQueries[] = {24367, 24375, 24395, 24405, 24410, 24537, 24538, 24539, 24980, 25023};

template <typename Record>
void Exercise(HDataSet& set, HFile& file) {
  Record r;
  r.ReadElement(&set, 1, &file);
  Record copy = r;
  copy.IsEqual(r);
  intptr_t out = 0;
  for (int32_t q : kQueries) copy.Query(q, out);
  HDataSet again(TAG_KIND_INT);
  copy.WriteElement(&again, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  FuzzWriteFile("D/rec.bin", data + 1, size - 1);
  HFile f;
  if (!f.Open("D:\\rec.bin", HFile::MODE_READ)) return 0;
  HDataSet set(TAG_KIND_INT);
  set.SetLazyLoadThreshold((data[0] & 0x10) ? 64 : kDefaultLazyLoadThreshold);
  if (!set.Read(f)) return 0;
  switch (data[0] % 12) {
    case 0:
      Exercise<HBCImgParaRec>(set, f);
      break;
    case 1:
      Exercise<HBCDispParaRec>(set, f);
      break;
    case 2:
      Exercise<HAMImgParaRec>(set, f);
      break;
    case 3:
      Exercise<HAMDispParaRec>(set, f);
      break;
    case 4:
      Exercise<HMImgParaRec>(set, f);
      break;
    case 5:
      Exercise<HMDispParaRec>(set, f);
      break;
    case 6:
      Exercise<HPwImgParaRec>(set, f);
      break;
    case 7:
      Exercise<HCwImgParaRec>(set, f);
      break;
    case 8:
      Exercise<HDopDispParaRec>(set, f);
      break;
    case 9:
      Exercise<HECGImgParaRec>(set, f);
      break;
    case 10:
      Exercise<HECGDispParaRec>(set, f);
      break;
    default: {
      HWVImgParaRec r;
      r.ReadElement(&set, 1, &f);
      HWVImgParaRec copy = r;
      HDataSet again(TAG_KIND_INT);
      copy.WriteElement(&again, 1);
    }
  }
  return 0;
}
