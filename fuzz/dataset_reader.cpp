// Tagged data sets from outside bytes: every tag kind, both index modes.
#include <cstdint>
#include <string>

#include "fuzz/FuzzRoot.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"

// Descends depth first: a group has its checksum computed before its children are visited, and a
// leaf is loaded from the file only if it is an index element.
static void Walk(HElement* e, HFile& f, int depth) {
  if (!e->IsGroup()) {
    if (e->IsIndex()) static_cast<HIndexElement*>(e)->LoadValue(f);
    return;
  }
  auto* g = static_cast<HGroupElement*>(e);
  g->ComputeChecksum();
  for (size_t i = 0; i < g->GetChildCount(); ++i) Walk(g->GetChild(i), f, depth + 1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  FuzzWriteFile("D/in.bin", data + 1, size - 1);
  HFile f;
  if (!f.Open("D:\\in.bin", HFile::MODE_READ)) return 0;
  // Byte 0 sets three options: 14 gives kind 1 + 14 % 3 = 3, index mode 1 and threshold 5 + 1 = 6.
  HDataSet set(1 + data[0] % 3, (data[0] >> 2) & 1);
  set.SetLazyLoadThreshold(5 + (data[0] >> 3));
  set.Read(f);
  // The file must still be open here, since index elements fetch their values from it.
  Walk(&set, f, 0);
  char buf[64];
  ReadIntTagValue(buf, sizeof buf, 1, &set, f);
  set.GetSizeOnFile();
  return 0;
}
