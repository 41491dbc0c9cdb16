// Reads arbitrary bytes as a Part 10 file, loads its pixel data and writes the
// file again in explicit VR little endian.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzDicom.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALFactory.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmDict.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmFile.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmIOBuffer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmPixelData.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzDicomReady();
  std::vector<uint8_t> copy(data, data + size);
  DcmMemBuffer in(true, copy.data(), copy.size());
  DcmFile file;
  file.TransferInit();
  if (file.Read(in) != DCM_NORMAL || !file.GetDataset()) return 0;
  DcmDataset* ds = file.GetDataset();
  if (DcmPixelData* pd = dynamic_cast<DcmPixelData*>(ds->FindElement(0x7FE0, 0x0010)))
    pd->LoadPixelData(in, ds->GetSourceXfer(), 0);
  file.HasValidMetaInfo();
  DcmMemBuffer sink(false, 1 << 16);
  file.TransferInit();
  for (int i = 0; i < 64; ++i) {
    sink.Reset();
    if (file.Write(sink, ds->GetSourceXfer() == -1 ? 2 : ds->GetSourceXfer(), 1) != DCM_WARN_STREAM_INCOMPLETE)
      break;
  }
  return 0;
}
