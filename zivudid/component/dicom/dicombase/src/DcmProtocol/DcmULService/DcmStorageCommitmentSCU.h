#pragma once
// Storage commitment (push model), requesting side: one N-ACTION-RQ asking
// the peer to take charge of objects sent before, and its N-ACTION-RSP. The
// outcome itself comes later as an N-EVENT-REPORT on an association that the
// peer opens to our SCP; the job waits for it by its transaction UID and the
// node the request went to.
#include <cstdint>
#include <string>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmSCU.h"

class DcmCmdSet;
class DcmDataset;
class DcmSCP;

// What a waiting commitment job needs to recognise its report: a report is
// taken only when it names the transaction and comes from the node that was
// asked (calling AE title and peer host of the reporting association). The
// transaction UID alone is no proof: any node that learnt it could otherwise
// report objects as safely stored.
struct DcmCommitmentRequest {
  std::string transactionUID;
  std::string aeTitle;
  std::string host;
  bool Matches(const std::string& reportUID, const char* callingAETitle, const std::string& peerHost) const;
  // The report that the SCP is serving right now.
  bool Matches(const DcmSCP& scp) const;
};

class DcmStorageCommitmentSCU : public DcmSCU {
 public:
  static constexpr const char* kSOPClass = "1.2.840.10008.1.20.1";
  static constexpr const char* kSOPInstance = "1.2.840.10008.1.20.1.1";
  // Notification kinds.
  static constexpr int32_t kNotifyNormal = 0;
  // Told once the request is ready, before it goes out: the wait for the
  // report must be armed before the peer can send it. A request that then
  // fails to go out is told by the status of DIMSE_storageCommitUser.
  static constexpr int32_t kNotifyActionSending = 1;

  DcmStorageCommitmentSCU();
  ~DcmStorageCommitmentSCU() override;

  // The request data set holds Referenced SOP Sequence (0008,1199) and,
  // optionally, Transaction UID (0008,1195); it stays the caller's and is
  // not changed.
  const DcmStatus& DIMSE_storageCommitUser(const DcmDataset& request);

  DcmDataset* GetResultDataset() const { return m_result; }
  const DcmStatus& GetStatus() const { return *m_lastStatus; }
  int32_t GetNotifyKind() const { return m_notifyKind; }
  const char* GetTransactionUID() const { return m_transactionUID; }
  // Transaction and node of the last request made.
  DcmCommitmentRequest GetRequest() const;

  // Checks that rsp is the N-ACTION-RSP to the request with messageID and
  // reads its DIMSE status and Error Comment (when one came).
  static const DcmStatus& CheckNActionResponse(const DcmCmdSet& rsp, uint16_t messageID, uint16_t& status,
                                               std::string& errorComment, bool& hasErrorComment);

  std::string m_errorComment;

 private:
  const DcmStatus& SendNAction(const DcmDataset& request);
  const DcmStatus& ReceiveNActionRsp();
  const DcmStatus& Finish(const DcmStatus& s) {
    m_lastStatus = &s;
    return s;
  }
  char m_transactionUID[65] = {};
  DcmDataset* m_result;
  const DcmStatus* m_lastStatus;
  int32_t m_notifyKind = kNotifyNormal;
  uint16_t m_requestID = 0;
  std::string m_requestedAETitle;
  std::string m_requestedHost;
};
