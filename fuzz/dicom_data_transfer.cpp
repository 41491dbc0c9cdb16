// Reads arbitrary bytes as a DICOM data set, turns it into the framework's
// own data set and back, and writes the result: every element kind, nested
// sequences and pixel data through the transfer in both directions.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALFactory.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmDict.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmIOBuffer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmAppDataTransfer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    MyDcmPALFactory::Install();
    DcmDict::Instance().Load(true);
    DcmSetAssertHandler([](const char*, const char*, int) {});
    return true;
  }();
  (void)ready;
  std::vector<uint8_t> copy(data, data + size);
  for (int32_t xfer : {-1, 1, 2}) {
    DcmMemBuffer in(true, copy.data(), copy.size());
    DcmDataset ds;
    ds.TransferInit();
    if (ds.Read(in, xfer).IsError()) continue;
    DcmAppDataTransfer transfer;
    std::unique_ptr<DatasetImpl> own(transfer.FromDcmDataset(&ds));
    if (!own) continue;
    std::unique_ptr<DcmDataset> back(transfer.ToDcmDataset(own.get()));
    if (!back) continue;
    DcmMemBuffer sink(false, 1 << 16);
    back->TransferInit();
    for (int i = 0; i < 64; ++i) {
      sink.Reset();
      if (back->Write(sink, ds.GetSourceXfer(), i & 1) != DCM_WARN_STREAM_INCOMPLETE) break;
    }
  }
  return 0;
}
