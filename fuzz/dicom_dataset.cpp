// Decodes arbitrary bytes as a DICOM data set in every native syntax and by
// detection, then writes what was read back out.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzDicom.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALFactory.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmDict.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmIOBuffer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmTransferSyntax.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzDicomReady();
  std::vector<uint8_t> copy(data, data + size);
  // -1 asks for detection, the others name a syntax; each pass reads the same bytes into a fresh
  // data set.
  for (int32_t xfer : {-1, 1, 2, 4}) {
    DcmMemBuffer in(true, copy.data(), copy.size());
    DcmDataset ds;
    ds.TransferInit();
    const DcmStatus& s = ds.Read(in, xfer);
    if (s.IsError()) continue;
    // Taken from the data set because xfer may be -1, which names no syntax to write in.
    int32_t out = ds.GetSourceXfer();
    DcmMemBuffer sink(false, 1 << 16);
    // The read has used up the transfer state, so it is set again before writing.
    ds.TransferInit();
    // The sink holds 65536 bytes and is emptied for each round, so at most 64 rounds or 4 MiB are
    // written; any status but "stream incomplete" ends the loop early.
    for (int i = 0; i < 64; ++i) {
      sink.Reset();
      if (ds.Write(sink, out, i & 1) != DCM_WARN_STREAM_INCOMPLETE) break;
    }
  }
  return 0;
}
