// The MPPS and basic print SCUs against a peer whose answers are the input
// (first byte: 0 N-CREATE and 1 N-SET of a procedure step, 2 a print run of
// two images): the association's acceptance, then every response, event
// report and status the printer may send.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz/FuzzPeer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmMPPSSCU.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPrintParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPrintSCU.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzDicomSetUp();
  if (size < 1 || size > (1u << 20)) return 0;
  const uint8_t kind = data[0] % 3;
  FuzzQuietNotify quiet;
  if (kind < 2) {
    DcmMPPSSCU scu;
    DcmConfigParam cfg;
    FuzzScuConfig(cfg, {"1.2.840.10008.1.2"});
    scu.SetProgressNotify(&quiet);
    if (FuzzAssociate(scu, cfg, new FuzzPeerSocket(data + 1, size - 1), {DcmMPPSSCU::kSOPClass})) {
      DcmDataset step;
      FuzzProcedureStep(kind, step);
      if (kind == 0) scu.DIMSE_MPPSCreateUser(step);
      else scu.DIMSE_MPPSSetUser(step);
    }
    scu.Abort();
    return 0;
  }
  FuzzPrintImages images;
  DcmPrintSessionParam session;
  if (!FuzzPrintSession(session, images)) return 0;
  DcmPrintSCU scu;
  DcmConfigParam cfg;
  FuzzScuConfig(cfg, {"1.2.840.10008.1.2"});
  scu.SetProgressNotify(&quiet);
  if (FuzzAssociate(scu, cfg, new FuzzPeerSocket(data + 1, size - 1),
                    {DcmPrintSCU::kGrayscaleMetaClass, "1.2.840.10008.5.1.1.14"})) {
    scu.SetPrintParam(&session);
    scu.DIMSE_printUser("1.2.840.10008.1.2");
  }
  scu.Abort();
  return 0;
}
