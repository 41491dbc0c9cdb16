// The layout information file from outside bytes, through the loader the
// program runs at start-up: every key=value line of every section is parsed
// against the table built so far.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzRoot.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  FuzzWriteFile("C/LayoutInfo.ini", data, size);
  HLayoutInfoFile& table = HLayoutInfoFile::Instance();
  table.Clear();
  table.SetValue("MUF_FOOTER_HEIGHT", 40);
  table.Load("C:\\LayoutInfo.ini");
  table.GetValue("MUF_FOOTER_HEIGHT");
  table.GetValue("MUF_VSCROLLBAR_WIDTH");
  return 0;
}
