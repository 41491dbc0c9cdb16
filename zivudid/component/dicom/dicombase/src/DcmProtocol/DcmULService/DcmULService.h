#pragma once
// The upper-layer service of one association: owns the PDUs and the
// association record and runs the upper-layer state machine over them. Both
// the requesting side (DcmSCU) and the accepting side (DcmSCP) use it.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmPDU.h"

class DcmStatus;
class DcmConfigParam;
class DcmPDataPDU;
class DcmServiceProgressNotifyInterface;

enum DcmEvent : int32_t {
  EVT_A_ASSOCIATE_RQ_LOCAL = 0, EVT_TRANSPORT_CONFIRM = 1, EVT_A_ASSOCIATE_AC_PDU_RCV = 2,
  EVT_A_ASSOCIATE_RJ_PDU_RCV = 3, EVT_TRANSPORT_INDICATION = 4, A_ASSOCIATE_RQ_PDU_RCV = 5,
  EVT_A_ASSOCIATE_ACCEPT = 6, EVT_A_ASSOCIATE_REJECT = 7, EVT_P_DATA_RQ = 8, EVT_P_DATA_TF_PDU_RCV = 9,
  EVT_A_RELEASE_RQ_LOCAL = 10, EVT_A_RELEASE_RQ_PDU_RCV = 11, EVT_A_RELEASE_RP_PDU_RCV = 12,
  EVT_A_RELEASE_RSP_LOCAL = 13, EVT_A_ABORT_RQ_LOCAL = 14, EVT_A_ABORT_PDU_RCV = 15,
  EVT_TRANSPORT_CLOSED = 16, EVT_ARTIM_EXPIRED = 17, EVT_INVALID_PDU = 18, EVT_RECEIVE_FAILED = 19,
};

class DcmULService {
 public:
  DcmULService();
  virtual ~DcmULService();
  DcmULService(const DcmULService&) = delete;
  DcmULService& operator=(const DcmULService&) = delete;

  const DcmStatus& StateEvent(int32_t event, int32_t state);
  const DcmStatus& WaitForPDU(int32_t& event);
  const DcmStatus& WaitForPDUSliced(int32_t& event, int32_t total, int32_t slice);
  DcmPDU* GetPDU(int32_t type) const;
  DcmPDataPDU* GetPDataPDU() const;
  void CloseConnection();
  void SetConfig(DcmConfigParam* config) { m_assoc.config = config; }
  DcmConfigParam* GetConfig() const { return m_assoc.config; }
  void SetPDUBuffer(uint8_t* pBuf, uint32_t pBufSize);
  // Convenience for callers without a framework buffer: a buffer this service owns.
  void UseOwnPDUBuffer(uint32_t size);
  void SetProgressNotify(DcmServiceProgressNotifyInterface* n) { m_notify = n; }
  DcmServiceProgressNotifyInterface* GetProgressNotify() const { return m_notify; }
  DCM_ASSOC_PARAM& AssocParam() { return m_assoc; }
  int32_t GetState() const { return m_assoc.state; }
  const DcmStatus& GetLastStatus() const { return *m_lastStatus; }
  uint16_t NextMessageID() { return ++m_messageID; }

  // The state table entry for (event, state): action and next state.
  static void LookupTransition(int32_t event, int32_t state, int32_t& action, int32_t& next);

 protected:
  std::vector<std::unique_ptr<DcmPDU>> m_pdus;
  DCM_ASSOC_PARAM m_assoc;
  uint8_t m_presContextCounter = 0;
  uint16_t m_messageID = 0;
  const DcmStatus* m_lastStatus;
  DcmServiceProgressNotifyInterface* m_notify = nullptr;
  std::vector<uint8_t> m_ownBuffer;
};
