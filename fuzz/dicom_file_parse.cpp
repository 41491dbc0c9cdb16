// A Part 10 file loaded by the framework's file parser: its data set into
// the framework's own model, the pixel value left in the file and read from
// there frame by frame, as the application's readers do.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzPeer.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFileParse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzDicomSetUp();
  if (size > (4u << 20)) return 0;
  FuzzWriteFile("D/parse.dcm", data, size);
  DcmFileParse parse(nullptr, "D:\\parse.dcm", DcmFileParse::LOAD_FILE);
  DcmFrmDataStruct::Dataset* ds = nullptr;
  if (!parse.Load(ds, 0) || !ds) return 0;
  auto* pixel = dynamic_cast<PixelDataImpl*>(ds->FindData(DcmFrmDataStruct::kPixelDataTag, nullptr));
  if (!pixel) return 0;
  std::vector<uint8_t> frame(1u << 20);
  for (uint32_t f = 0; f < pixel->GetFrameCount() && f < 8; ++f) {
    uint32_t count = 0;
    pixel->GetFrame(f, frame.data(), static_cast<uint32_t>(frame.size()), count);
    if (count > frame.size()) __builtin_trap();
  }
  return 0;
}
