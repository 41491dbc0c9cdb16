/*
 * Sends one storage commitment request, waits for the peer's answer to it, and keeps what is
 * needed to recognise the report that comes later. SendNAction records the transaction UID, the
 * asked node and the message ID in members; ReceiveNActionRsp then checks the answer against that
 * message ID. The notifier is told before the request leaves, and again when the answer carries an
 * Error Comment. GetRequest hands out the recorded identity, and its Matches tests a report
 * against it.
 */
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmStorageCommitmentSCU.h"

#include <cstdio>
#include <cstring>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmUID.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmCmdSet.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmPDataPDU.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmNetLog.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmSCP.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmDataStruct.h"

namespace {
constexpr uint16_t kActionRequestCommitment = 1;
constexpr size_t kMaxUIDLength = 64;

// AE titles travel padded with spaces; compare what is left.
std::string TrimSpaces(const std::string& s) {
  // For " STORE  " b is 1 and e is 5, so five characters are kept; a string of spaces only has no
  // b and gives an empty string.
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}
}  // namespace

// ------------------------------------------------------ commitment request

bool DcmCommitmentRequest::Matches(const std::string& reportUID, const char* callingAETitle,
                                   const std::string& peerHost) const {
  // The empty test comes first, so a request that was never made cannot match a report without a
  // UID.
  if (transactionUID.empty() || reportUID != transactionUID) return false;
  std::string wantAE = TrimSpaces(aeTitle);
  std::string wantHost = TrimSpaces(host);
  // A blank node matches nothing; otherwise a report with a blank caller would equal it.
  if (wantAE.empty() || wantHost.empty()) return false;
  // A null calling title is read as empty and so cannot equal wantAE. Both comparisons are exact
  // text, case included.
  return TrimSpaces(callingAETitle ? callingAETitle : "") == wantAE && TrimSpaces(peerHost) == wantHost;
}

bool DcmCommitmentRequest::Matches(const DcmSCP& scp) const {
  return Matches(scp.GetTransactionUID(), scp.GetCallingAETitle(), scp.GetPeerHost());
}

// ------------------------------------------------------------------ SCU

DcmStorageCommitmentSCU::DcmStorageCommitmentSCU() : m_result(new DcmDataset()), m_lastStatus(&DCM_UNKNOWN) {}

DcmStorageCommitmentSCU::~DcmStorageCommitmentSCU() { delete m_result; }

DcmCommitmentRequest DcmStorageCommitmentSCU::GetRequest() const {
  return DcmCommitmentRequest{m_transactionUID, m_requestedAETitle, m_requestedHost};
}

const DcmStatus& DcmStorageCommitmentSCU::DIMSE_storageCommitUser(const DcmDataset& request) {
  // Until sending ends, GetStatus answers DCM_UNKNOWN, also to a notifier called from SendNAction,
  // and not the result of an earlier request.
  m_lastStatus = &DCM_UNKNOWN;
  const DcmStatus& s = SendNAction(request);
  m_lastStatus = &s;
  if (s.IsError()) return s;
  return Finish(ReceiveNActionRsp());
}

const DcmStatus& DcmStorageCommitmentSCU::SendNAction(const DcmDataset& request) {
  m_errorComment.clear();
  DcmDataset copy(request);
  std::string uid;
  // An absent UID and an empty one are treated alike: a new one is generated and put into the
  // copy, so the peer gets the same UID that is recorded here.
  if (copy.FindString(0x0008, 0x1195, uid) && !uid.empty()) {
    // A cut UID would name another transaction: refuse it whole.
    if (uid.size() > kMaxUIDLength) {
      DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_ERROR,
                                            "DcmStorageCommitmentSCU::SendNAction, Transaction UID too long\n");
      return DCM_ERR_INVALID_VALUE;
    }
  } else {
    char buffer[80] = {};
    uid = DcmUID::GenerateUID(buffer);
    const DcmStatus& p = copy.PutString(0x0008, 0x1195, uid.c_str());
    if (p.IsError()) return p;
  }
  // Clearing all 65 bytes first leaves a terminating zero even after a caller's UID of the full 64
  // characters, and no tail of a longer earlier one.
  std::memset(m_transactionUID, 0, sizeof(m_transactionUID));
  std::memcpy(m_transactionUID, uid.data(), uid.size());
  // The node asked: only its report will be taken for this transaction.
  m_requestedAETitle.clear();
  m_requestedHost.clear();
  // Without a configuration both stay empty, and Matches then refuses every report for this
  // request.
  if (DcmConfigParam* cfg = m_assoc.config) {
    m_requestedAETitle = TrimSpaces(cfg->m_remote.aeTitle);
    m_requestedHost = TrimSpaces(cfg->m_remote.host);
  }

  DcmPDataPDU* pdata = GetPDataPDU();
  if (!pdata) return DCM_ERR_PROTOCOL;
  NActionRQCmd cmd;
  m_requestID = NextMessageID();
  DcmNetLog::Trace("DcmStorageCommitmentSCU::SendNAction, send N-ACTION-RQ, message ID %u\n",
                   static_cast<unsigned>(m_requestID));
  const DcmStatus& b =
      DcmCmd::BuildNActionRQ(cmd, m_requestID, kSOPClass, DIMSE_DATASET_PRESENT, kSOPInstance, kActionRequestCommitment);
  if (b.IsError()) return b;
  pdata->Reset();
  const DcmStatus& a = pdata->AddPDV(&cmd, DcmPDV::PDV_COMMAND, false, true);
  if (a.IsError()) return a;
  // The PDU is given the addresses of the locals cmd and copy, so each return from here on resets
  // it first.
  const DcmStatus& d = pdata->AddPDV(&copy, DcmPDV::PDV_DATASET, false, true);
  if (d.IsError()) {
    pdata->Reset();
    return d;
  }
  // Only a context negotiated for storage commitment may carry the request;
  // Implicit VR Little Endian is preferred, another accepted syntax serves.
  std::string ts = DcmUID::kImplicitVRLittleEndian;
  uint8_t id = 0;
  const DcmStatus& f = FindAcceptedContext(ts, kSOPClass, id, true);
  if (f.IsError()) {
    pdata->Reset();
    return f;
  }
  pdata->SetContext(id, ts.c_str());
  // The framework registers the transaction and arms the wait for the report
  // before the request can reach the peer: a fast peer reports on its own
  // association, which may be served before this thread runs again, so a
  // registration made after the send could come too late for its report.
  m_notifyKind = kNotifyActionSending;
  if (m_notify) m_notify->Notify(this);
  m_notifyKind = kNotifyNormal;
  // On an established association (state 5) the state table answers this event with DT_1 and keeps
  // the state at 5.
  const DcmStatus& s = StateEvent(EVT_P_DATA_RQ, m_assoc.state);
  pdata->Reset();
  return s;
}

const DcmStatus& DcmStorageCommitmentSCU::CheckNActionResponse(const DcmCmdSet& rsp, uint16_t messageID,
                                                               uint16_t& status, std::string& errorComment,
                                                               bool& hasErrorComment) {
  hasErrorComment = false;
  status = 0;
  uint16_t field = 0, responded = 0;
  const DcmStatus& f = DcmCmd::GetCommandField(rsp, field);
  if (f.IsError()) return f;
  const DcmStatus& g = DcmCmd::GetResponseIDAndStatus(rsp, responded, status);
  if (g.IsError()) return g;
  // Both must fit: if request 7 is out, a response to 6 is refused, and so is another command that
  // names 7.
  if (responded != messageID || field != DIMSE_N_ACTION_RSP) return DCM_ERR_INVALID_VALUE;
  std::string comment;
  if (rsp.FindString(0x0000, 0x0902, comment)) {
    errorComment = comment;
    hasErrorComment = true;
  }
  // This says only that the response belongs to the request; the peer's verdict is in status,
  // which the caller still has to map.
  return DCM_NORMAL;
}

const DcmStatus& DcmStorageCommitmentSCU::ReceiveNActionRsp() {
  int32_t wait = static_cast<int32_t>(m_assoc.timeout > 0 ? m_assoc.timeout : 15);
  // One wait of the receive time-out; the notifier hears only of the answer.
  DcmServiceProgressNotifyInterface* notify = m_notify;
  // WaitForPDUSliced calls m_notify after a slice that timed out, so it is set aside here. It is
  // put back before the error test, so that a failed receive does not lose it.
  m_notify = nullptr;
  const DcmStatus& r = ReceiveMessage(wait, wait);
  m_notify = notify;
  if (r.IsError()) return r;
  DcmCmdSet* rsp = GetPDataPDU() ? GetPDataPDU()->GetCommandSet() : nullptr;
  if (!rsp) return DCM_ERR_PROTOCOL;
  bool hasComment = false;
  uint16_t status = 0;
  const DcmStatus& k = CheckNActionResponse(*rsp, m_requestID, status, m_errorComment, hasComment);
  if (k.IsError()) return k;
  const DcmStatus& c = MapDimseStatus(status);
  if (hasComment) {
    DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_ERROR, "Error Comment : %s\n",
                                          DcmNetLog::Clean(m_errorComment).c_str());
    // Finish runs only after this method returns, so the status is stored here for a notifier that
    // calls GetStatus; m_errorComment is already filled.
    m_lastStatus = &c;
    if (m_notify) m_notify->Notify(this);
  }
  return c;
}
