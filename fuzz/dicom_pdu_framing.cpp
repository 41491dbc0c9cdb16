// PDUs as they come off the socket: the framing reader takes the input as the
// peer's byte stream, one PDU after another, each goes to its parser, and a
// P-DATA message is reassembled from as many PDUs as it takes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "fuzz/FuzzPeer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmCmdSet.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmPDataPDU.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmPDU.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzDicomSetUp();
  if (size > (1u << 20)) return 0;
  DcmConfigParam config;
  config.UseAllTransferSyntaxes();
  std::snprintf(config.m_local.aeTitle, 17, "%s", "HALSCP");
  std::vector<uint8_t> buffer(0x4000 + 128);
  DCM_ASSOC_PARAM assoc;
  assoc.config = &config;
  assoc.pduBuffer = buffer.data();
  assoc.bufferSize = static_cast<uint32_t>(buffer.size());
  assoc.receiveLimit = 0x4000 + 64;
  assoc.timeout = 1;
  assoc.acceptedContexts = {{1, "1.2.840.10008.1.2"}, {3, "1.2.840.10008.1.2.1"}, {5, "1.2.840.10008.1.2.2"}};
  assoc.socket = new FuzzPeerSocket(data, size);  // the association releases it
  DcmAssocRQPDU rq;
  DcmAssocACPDU ac;
  DcmAssocRJPDU rj;
  DcmPDataPDU pdata;
  DcmAbortPDU abort;
  for (DcmPDU* p : std::initializer_list<DcmPDU*>{&rq, &ac, &rj, &pdata, &abort}) p->SetAssocParam(&assoc);
  for (int i = 0; i < 64; ++i) {
    uint32_t received = 0;
    if (ReceivePDU(assoc.socket, buffer.data(), assoc.receiveLimit, received, assoc.timeout) != DCM_NORMAL) break;
    assoc.bytesInBuffer = static_cast<int32_t>(received);
    switch (buffer[0]) {
      case 1:
        if (rq.Parse().IsGood()) {
          std::vector<DcmNegotiationResult> results;
          uint32_t maxLength = 0, source = 0, reason = 0;
          rq.Negotiate(results, maxLength, source, reason);
        }
        break;
      case 2: ac.Parse(); break;
      case 3: rj.Parse(); break;
      case 4: {
        pdata.Reset();
        assoc.bytesInBuffer = static_cast<int32_t>(received);
        // Reads on from the socket until the message is whole.
        if (pdata.RecvNextPDU() == DCM_NORMAL) {
          if (DcmCmdSet* cmd = pdata.GetCommandSet()) {
            uint16_t field = 0;
            DcmCmd::GetCommandField(*cmd, field);
          }
        }
        break;
      }
      case 7: abort.Parse(); break;
      default: rq.ParseHeader(); break;
    }
  }
  return 0;
}
