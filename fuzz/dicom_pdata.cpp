// P-DATA-TF reassembly and command-set decoding: the input is cut into PDUs
// (2-byte length prefixes) fed one after another to one message receiver.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "FuzzDicom.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALFactory.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmDict.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmCmdSet.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmPDataPDU.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzDicomReady();
  std::vector<uint8_t> buffer(70000);
  DCM_ASSOC_PARAM assoc;
  assoc.pduBuffer = buffer.data();
  assoc.bufferSize = static_cast<uint32_t>(buffer.size());
  assoc.receiveLimit = 65600;
  assoc.acceptedContexts.push_back({1, "1.2.840.10008.1.2"});
  assoc.acceptedContexts.push_back({3, "1.2.840.10008.1.2.1"});
  assoc.acceptedContexts.push_back({5, "1.2.840.10008.1.2.2"});
  DcmPDataPDU pdu;
  pdu.SetAssocParam(&assoc);
  pdu.Reset();
  size_t pos = 0;
  while (pos + 2 <= size) {
    size_t n = static_cast<size_t>(data[pos] << 8 | data[pos + 1]);
    pos += 2;
    if (n > size - pos) n = size - pos;
    std::copy(data + pos, data + pos + n, buffer.begin());
    pos += n;
    assoc.bytesInBuffer = static_cast<int32_t>(n);
    const DcmStatus& s = pdu.Parse();
    if (!(s == DCM_WARN_STREAM_INCOMPLETE)) {
      if (DcmCmdSet* cmd = pdu.GetCommandSet()) {
        uint16_t field = 0, id = 0, status = 0;
        DcmCmd::GetCommandField(*cmd, field);
        DcmCmd::GetResponseIDAndStatus(*cmd, id, status);
        DcmCmd::HasDataSet(*cmd);
      }
      pdu.Reset();
    }
  }
  return 0;
}
