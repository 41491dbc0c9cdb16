// The query, retrieve and worklist SCUs against a peer whose answers are the
// input (first byte: 0 C-FIND, 1 C-MOVE, 2 worklist): the association's
// acceptance, then pending responses with identifiers until a final one.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz/FuzzPeer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmQRSCU.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmWorkListSCU.h"

namespace {

template <class Scu>
void Run(Scu& scu, const char* sopClass, const uint8_t* data, size_t size, DcmDataset& identifier,
         const DcmStatus& (Scu::*operation)(DcmDataset&)) {
  DcmConfigParam cfg;
  FuzzScuConfig(cfg, {"1.2.840.10008.1.2", "1.2.840.10008.1.2.1"});
  FuzzQuietNotify reader;
  scu.SetProgressNotify(&reader);
  if (FuzzAssociate(scu, cfg, new FuzzPeerSocket(data, size), {sopClass})) (scu.*operation)(identifier);
  scu.Abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzDicomSetUp();
  if (size < 1 || size > (1u << 20)) return 0;
  const uint8_t kind = data[0] % 3;
  DcmDataset identifier;
  FuzzIdentifier(kind, identifier);
  if (kind == 0) {
    DcmQuerySCU scu;
    Run(scu, scu.GetSOPClass().c_str(), data + 1, size - 1, identifier, &DcmQuerySCU::ProcessQueryInfo);
  } else if (kind == 1) {
    DcmRetrieveSCU scu;
    scu.SetResponseWait(2);
    scu.SetResponseSlice(1);
    Run(scu, scu.GetSOPClass().c_str(), data + 1, size - 1, identifier, &DcmRetrieveSCU::ProcessRetrieve);
  } else {
    DcmWorkListSCU scu;
    Run(scu, DcmWorkListSCU::kSOPClass, data + 1, size - 1, identifier, &DcmWorkListSCU::ProcessWorkList);
  }
  return 0;
}
