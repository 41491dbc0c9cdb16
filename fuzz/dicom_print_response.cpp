// A film box N-CREATE response data set as a printer may send it: decoded
// from arbitrary bytes (Implicit VR Little Endian, as the print association
// uses) and read by the print SCU's response checks for both image box kinds.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzDicom.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALFactory.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmDict.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmIOBuffer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmTransferSyntax.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPrintParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPrintSCU.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzDicomReady();
  if (size > (1u << 20)) return 0;
  std::vector<uint8_t> copy(data, data + size);
  DcmMemBuffer in(true, copy.data(), copy.size());
  DcmDataset ds;
  ds.TransferInit();
  const DcmStatus& s = ds.Read(in, EXS_LittleEndianImplicit);
  ds.TransferEnd();
  if (s.IsError()) return 0;
  for (const char* photometric : {"MONOCHROME2", "RGB"}) {
    DcmPrintList<std::string> uids;
    const DcmStatus& r = DcmPrintSCU::ReadFilmBoxResponse(ds, "STANDARD\\2,2", "1.2.3.4", photometric, uids);
    if (r == DCM_NORMAL && uids.Count() == 0) __builtin_trap();
    for (auto* n = uids.First(); n; n = n->next)
      if (n->record->empty() || n->record->size() > 64) __builtin_trap();
  }
  return 0;
}
