/*
 * Sends modality performed procedure step messages and turns the peer's answer into one status.
 * Both public calls follow the same path: take the instance UID out of the data set, build the
 * command with a fresh message ID, then let Exchange send it, wait, and check the response against
 * that ID. Finish and Exchange record the outcome in m_lastStatus, which the notifier can read
 * through GetStatus while it runs. A P-DATA PDU must exist before either call, otherwise
 * DCM_ERR_PROTOCOL comes back and nothing is sent.
 */
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmMPPSSCU.h"

#include <memory>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmUID.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmCmdSet.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmPDataPDU.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmNetLog.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmDataStruct.h"

namespace {
// Takes a group 0000 text element out of the data set; false when absent.
bool TakeUID(DcmDataset& data, uint16_t element, std::string& uid) {
  // Group 0000 belongs to the command set, so the element must not travel inside the data set.
  // When it is absent, uid keeps its old value.
  std::string text;
  if (!data.FindString(0x0000, element, text)) return false;
  std::unique_ptr<DcmElement> e(data.Remove(DcmTag(0x0000, element)));
  uid = text;
  return true;
}
}  // namespace

DcmMPPSSCU::DcmMPPSSCU() : m_result(new DcmDataset()), m_lastStatus(&DCM_UNKNOWN) {}

DcmMPPSSCU::~DcmMPPSSCU() { delete m_result; }

// The command field and message ID are checked before the status counts. An N-CREATE response that
// answers message 6 while 7 was sent gives DCM_ERR_INVALID_VALUE, even if its status reports
// success.
const DcmStatus& DcmMPPSSCU::CheckResponse(const DcmCmdSet& rsp, uint16_t expectedField, uint16_t messageID) {
  uint16_t field = 0, responded = 0, status = 0;
  const DcmStatus& f = DcmCmd::GetCommandField(rsp, field);
  if (f.IsError()) return f;
  if (field != expectedField) return DCM_ERR_INVALID_VALUE;
  const DcmStatus& g = DcmCmd::GetResponseIDAndStatus(rsp, responded, status);
  if (g.IsError()) return g;
  if (responded != messageID) return DCM_ERR_INVALID_VALUE;
  return MapDimseStatus(status);
}

const DcmStatus& DcmMPPSSCU::Exchange(DcmCmdSet& cmd, DcmDataset& data, uint16_t messageID, uint16_t expectedField,
                                      bool keepInstance) {
  const char* op = keepInstance ? "DIMSE_MPPSCreateUser" : "DIMSE_MPPSSetUser";
  if (keepInstance) DcmNetLog::Trace("DcmMPPSSCU::%s, Add command set\n", op);
  DcmNetLog::Trace("DcmMPPSSCU::%s, Add data set\n", op);
  DcmNetLog::Trace("DcmMPPSSCU::%s, Send %s RQ command data\n", op, keepInstance ? "N-CREATE" : "N-SET");
  const DcmStatus& s = SendMessage(&cmd, &data, kSOPClass);
  if (s.IsError()) return Finish(s);
  // An association without a positive timeout waits 15 instead; the value serves as both wait
  // arguments.
  int32_t wait = static_cast<int32_t>(m_assoc.timeout > 0 ? m_assoc.timeout : 15);
  DcmServiceProgressNotifyInterface* notify = m_notify;
  m_notify = nullptr;  // the notifier hears of the answer only
  DcmNetLog::Trace("DcmMPPSSCU::%s, Create Rsp Command Set.\n", op);
  const DcmStatus& r = ReceiveMessage(wait, wait);
  // Restored before the error check, so a failed receive does not leave the object without its
  // notifier.
  m_notify = notify;
  if (r.IsError()) return Finish(r);
  DcmCmdSet* rsp = GetPDataPDU() ? GetPDataPDU()->GetCommandSet() : nullptr;
  if (!rsp) return Finish(DCM_ERR_PROTOCOL);
  // Stored first, so the notifier below sees the peer's status; its own answer then replaces that
  // as the return value.
  m_lastStatus = &CheckResponse(*rsp, expectedField, messageID);
  std::string text;
  if (keepInstance && rsp->FindString(0x0000, 0x1000, text) && !text.empty())
    m_result->PutString(0x0000, 0x1000, text.c_str());
  if (rsp->FindString(0x0000, 0x0902, text)) {
    m_errorComment = text;
    DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_ERROR, "Error Comment : %s\n",
                                          DcmNetLog::Clean(text).c_str());
  }
  if (m_notify) m_lastStatus = &m_notify->Notify(this);
  return *m_lastStatus;
}

const DcmStatus& DcmMPPSSCU::DIMSE_MPPSCreateUser(DcmDataset& data) {
  m_errorComment.clear();
  DcmNetLog::Trace("DcmMPPSSCU::DIMSE_MPPSCreateUser, Start\n");
  m_lastStatus = &DCM_UNKNOWN;
  if (!GetPDataPDU()) return Finish(DCM_ERR_PROTOCOL);
  DcmNetLog::Trace("DcmMPPSSCU::DIMSE_MPPSCreateUser, Build command set\n");
  std::string instance;
  // N-CREATE may name a new instance, so a missing UID is generated. A given one leaves the data
  // set here: a retry with the same data set must put it in again or it gets a new UID.
  if (!TakeUID(data, 0x1000, instance)) {
    char buffer[80] = {};
    instance = DcmUID::GenerateUID(buffer);
  }
  uint16_t id = NextMessageID();
  NCreateRQCmd cmd;
  const DcmStatus& b = DcmCmd::BuildNCreateRQ(cmd, id, kSOPClass, DIMSE_DATASET_PRESENT, instance.c_str());
  if (b.IsError()) return Finish(b);
  return Exchange(cmd, data, id, DIMSE_N_CREATE_RSP, true);
}

const DcmStatus& DcmMPPSSCU::DIMSE_MPPSSetUser(DcmDataset& data) {
  m_errorComment.clear();
  m_lastStatus = &DCM_UNKNOWN;
  if (!GetPDataPDU()) return Finish(DCM_ERR_PROTOCOL);
  DcmNetLog::Trace("DcmMPPSSCU::DIMSE_MPPSSetUser, Build command set\n");
  std::string instance;
  // N-SET changes an instance that already exists, so without its UID there is nothing to address
  // and no UID is made up.
  if (!TakeUID(data, 0x1001, instance)) return Finish(DCM_ERR_ILLEGAL_PARAMETER);
  uint16_t id = NextMessageID();
  NSetRQCmd cmd;
  const DcmStatus& b = DcmCmd::BuildNSetRQ(cmd, id, kSOPClass, DIMSE_DATASET_PRESENT, instance.c_str());
  if (b.IsError()) return Finish(b);
  return Exchange(cmd, data, id, DIMSE_N_SET_RSP, false);
}
