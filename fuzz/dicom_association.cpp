// Association requests and answers as a peer may send them: the A-ASSOCIATE-RQ
// parse and the acceptor's evaluation, the A-ASSOCIATE-AC, -RJ and A-ABORT parses.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "FuzzDicom.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALFactory.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmDict.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmPDU.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"

// Runs all four parsers over the same bytes, whatever PDU type they claim and however the earlier
// parses ended.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzDicomReady();
  if (size < 1 || size > 70000) return 0;
  std::vector<uint8_t> buffer(data, data + size);
  DcmConfigParam config;
  config.UseAllTransferSyntaxes();
  // 17 is 16 characters of AE title plus the terminating NUL.
  std::snprintf(config.m_local.aeTitle, 17, "%s", "HALSCP");
  // This byte is not stripped: it is also the first byte of the PDU, so 0x01 turns the check on
  // and 0x02 turns it off.
  config.m_checkCalledAETitle = (data[0] & 1) != 0;
  // Holds plain pointers to config and buffer, so both are declared before it and outlive it.
  DCM_ASSOC_PARAM assoc;
  assoc.config = &config;
  assoc.pduBuffer = buffer.data();
  assoc.bufferSize = static_cast<uint32_t>(buffer.size());
  assoc.bytesInBuffer = static_cast<int32_t>(buffer.size());
  // Equal to the size cap above, so no accepted input is longer than the limit.
  assoc.receiveLimit = 70000;
  {
    DcmAssocRQPDU rq;
    rq.SetAssocParam(&assoc);
    // Negotiation evaluates what the parse stored in rq, so it runs only after a good one.
    if (rq.Parse().IsGood()) {
      std::vector<DcmNegotiationResult> results;
      uint32_t maxLength = 0, source = 0, reason = 0;
      rq.Negotiate(results, maxLength, source, reason);
    }
  }
  DcmAssocACPDU ac;
  ac.SetAssocParam(&assoc);
  ac.Parse();
  DcmAssocRJPDU rj;
  rj.SetAssocParam(&assoc);
  rj.Parse();
  DcmAbortPDU ab;
  ab.SetAssocParam(&assoc);
  ab.Parse();
  return 0;
}
