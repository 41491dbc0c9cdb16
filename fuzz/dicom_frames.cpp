// A Part 10 file read the way stored images are shown: the data set first,
// then frame after frame through the pixel data builders, decoded in the
// file's syntax. The frame buffer is what a caller sizes from the data set.
// Then as the viewer opens it: its frames turned into pictures.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzPeer.h"
#include "zivudid/component/dicom/dicomapp/src/HDcmFile.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmFileService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzDicomSetUp();
  if (size > (4u << 20)) return 0;
  FuzzWriteFile("D/frames.dcm", data, size);
  DcmMRead reader("D:\\frames.dcm");
  DcmDataset* ds = nullptr;
  if (reader.Read(ds) != DCM_NORMAL || !ds) return 0;
  uint16_t rows = 0, columns = 0, bits = 0, samples = 0;
  ds->FindUint16(0x0028, 0x0010, rows);
  ds->FindUint16(0x0028, 0x0011, columns);
  ds->FindUint16(0x0028, 0x0100, bits);
  ds->FindUint16(0x0028, 0x0002, samples);
  uint64_t frameSize = uint64_t(rows) * columns * samples * ((bits + 7u) / 8u);
  // A viewer refuses a picture beyond the largest it shows.
  if (frameSize == 0 || frameSize > (16u << 20)) return 0;
  std::vector<uint8_t> frame(static_cast<size_t>(frameSize));
  for (uint32_t f = 0; f < reader.GetFrameCount() && f < 8; ++f) {
    uint32_t length = 0;
    reader.ReadFrame(f, frame.data(), static_cast<uint32_t>(frame.size()), &length);
    if (length > frame.size()) __builtin_trap();
  }
  HDcmFile file;
  if (!file.Read("D:\\frames.dcm")) return 0;
  std::vector<uint8_t> picture(file.GetFrameSize());
  for (int32_t f = 0; f < file.GetFrameCount() && f < 8; ++f) file.ReadFrame(f, picture.data(), picture.size());
  return 0;
}
