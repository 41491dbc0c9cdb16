// DIMSE-N command sets as a peer may send them: the first PDV of a P-DATA-TF
// read by the acceptor's command reader, then every reader of the N messages
// (N-EVENT-REPORT request, N-ACTION/N-CREATE/N-SET responses) run on it, and
// the decoded command written back. The first byte chooses whether the rest
// is a whole PDU or only the command bytes, wrapped here in a well-formed PDU
// header so that the decoder itself is reached more often.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FuzzDicom.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALFactory.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmDict.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmIOBuffer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmTransferSyntax.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmCmdSet.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmWire.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmSCP.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmStorageCommitmentSCU.h"

namespace {
constexpr uint32_t kMaxPDU = 0x4000;
constexpr uint32_t kReceiveLimit = kMaxPDU + 64;

void ReadNMessage(const DcmCmdSet& cmd) {
  uint16_t field = 0, id = 0, responded = 0, status = 0, value = 0;
  std::string text;
  DcmCmd::GetCommandField(cmd, field);
  DcmCmd::GetMessageID(cmd, id);
  DcmCmd::GetResponseIDAndStatus(cmd, responded, status);
  DcmCmd::HasDataSet(cmd);
  DcmCmd::GetAffectedSOPClassUID(cmd, text);
  DcmCmd::GetAffectedSOPInstanceUID(cmd, text);
  cmd.FindString(0x0000, 0x0003, text);  // Requested SOP Class UID
  cmd.FindString(0x0000, 0x1001, text);  // Requested SOP Instance UID
  cmd.FindUint16(0x0000, 0x1002, value);  // Event Type ID
  cmd.FindUint16(0x0000, 0x1008, value);  // Action Type ID
  cmd.FindString(0x0000, 0x0902, text);  // Error Comment
  std::string comment;
  bool hasComment = false;
  const DcmStatus& c = DcmStorageCommitmentSCU::CheckNActionResponse(cmd, id, status, comment, hasComment);
  if (c == DCM_NORMAL) DcmMapDimseStatus(status);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzDicomReady();
  if (size < 1 || size > kReceiveLimit) return 0;
  static std::vector<uint8_t> buffer(kReceiveLimit + 16);
  static DcmSCP* scp = [] {
    auto* s = new DcmSCP();
    s->SetPDUBuffer(buffer.data(), static_cast<uint32_t>(buffer.size()));
    return s;
  }();
  DCM_ASSOC_PARAM& assoc = scp->AssocParam();
  assoc.receiveLimit = kReceiveLimit;
  const uint8_t* body = data + 1;
  size_t n = size - 1;
  size_t used = 0;
  if (data[0] & 1) {
    if (n + 12 > buffer.size()) return 0;
    // PDU type 4, PDU length, one PDV: item length, context 1, last command.
    buffer[0] = 4;
    buffer[1] = 0;
    DcmWire::Put32(buffer.data() + 2, static_cast<uint32_t>(n + 6));
    DcmWire::Put32(buffer.data() + 6, static_cast<uint32_t>(n + 2));
    buffer[10] = 1;
    buffer[11] = 3;
    std::copy(body, body + n, buffer.begin() + 12);
    used = n + 12;
  } else {
    std::copy(body, body + n, buffer.begin());
    used = n;
  }
  assoc.bytesInBuffer = static_cast<int32_t>(used);
  DcmCmdSet cmd;
  uint8_t context = 0;
  if (scp->ReadCommandFromPDUBuffer(cmd, context) == DCM_NORMAL) {
    ReadNMessage(cmd);
    // What was read can be written again as a command set.
    DcmMemBuffer out(false, 2 * kReceiveLimit + 1024);
    cmd.ComputeGroupLengthAndPadding(EGL_recalcGL, EPD_noChange, EXS_LittleEndianImplicit, EET_ExplicitLength);
    cmd.TransferInit();
    cmd.Write(out, EXS_LittleEndianImplicit, EET_ExplicitLength);
    cmd.TransferEnd();
  }
  return 0;
}
