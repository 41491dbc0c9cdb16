// The reader of the system's own image and cine files, on a whole file's
// bytes. Seeds: tools/fuzz_corpora/make_own_files.py.
#include <cstddef>
#include <cstdint>

#include "zivudid/component/imaging/cine/HOwnFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HOwnFileInfo info;
  HOwnFile::Parse(data, size, info);
  return 0;
}
