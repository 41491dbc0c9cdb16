/*
 * Runs the upper-layer protocol of one association: a received PDU or a local request becomes an
 * event, and the state table gives the action and the next state. WaitForPDU reads into the shared
 * buffer and names the event; StateEvent looks it up, sets the state and offers the action to the
 * PDU objects. They all work on the same association record, m_assoc, which holds socket, buffer,
 * time-out and state. A buffer has to be set before the first receive and again after
 * CloseConnection.
 */
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmULService.h"

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmDict.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmPDataPDU.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmDataStruct.h"

namespace {
struct Entry {
  int32_t event, state, action, next;
};

// The upper-layer state table: 19 events by 13 states. States and events are
// the standard's numbers minus one; cells not listed take no action.
struct StateTable {
  // One row of 13 states per event, so a cell is found at event * 13 + state.
  Entry cells[19 * 13];
  StateTable() {
    for (int e = 0; e < 19; ++e)
      for (int s = 0; s < 13; ++s) cells[e * 13 + s] = {e, s, NO_ACTION, -1};
    // Takes the standard's numbers and stores them minus one: set(9, 6, DT_1, 6) fills cell 8 * 13
    // + 5 = 109 with state 5 as next. A negative next stays -1, meaning no state.
    auto set = [this](int evt, int sta, int action, int next) {
      cells[(evt - 1) * 13 + (sta - 1)] = {evt - 1, sta - 1, action, next < 0 ? -1 : next - 1};
    };
    // Both ends are included. These are the states in which the PDU is unexpected: AA_8 is taken
    // and the state becomes Sta13.
    auto aa8Range = [&](int evt, int from, int to) {
      for (int s = from; s <= to; ++s) set(evt, s, AA_8, 13);
    };
    set(1, 1, AE_1, 4);
    set(2, 4, AE_2, 5);
    // Evt3: A-ASSOCIATE-AC received
    set(3, 2, AA_1, 13); set(3, 3, AA_8, 13); set(3, 5, AE_3, 6); aa8Range(3, 6, 12); set(3, 13, AA_6, 13);
    // Evt4: A-ASSOCIATE-RJ received
    set(4, 2, AA_1, 13); set(4, 3, AA_8, 13); set(4, 5, AE_4, 1); aa8Range(4, 6, 12); set(4, 13, AA_6, 13);
    set(5, 1, AE_5, 2);
    // Evt6: A-ASSOCIATE-RQ received
    set(6, 2, AE_6, 3); set(6, 3, AA_8, 13); aa8Range(6, 5, 12); set(6, 13, AA_7, 13);
    set(7, 3, AE_7, 6);
    set(8, 3, AE_8, 13);
    set(9, 6, DT_1, 6); set(9, 8, AR_7, 8);
    // Evt10: P-DATA-TF received
    set(10, 2, AA_1, 13); set(10, 3, AA_8, 13); set(10, 5, AA_8, 13); set(10, 6, DT_2, 6); set(10, 7, AR_6, 7);
    aa8Range(10, 8, 12); set(10, 13, AA_6, 13);
    set(11, 6, AR_1, 7);
    // Evt12: A-RELEASE-RQ received; a collision in Sta7 ends in no defined state.
    set(12, 2, AA_1, 13); set(12, 3, AA_8, 13); set(12, 5, AA_8, 13); set(12, 6, AR_2, 8); set(12, 7, AR_8, -1);
    aa8Range(12, 8, 12); set(12, 13, AA_6, 13);
    // Evt13: A-RELEASE-RP received
    set(13, 2, AA_1, 13); set(13, 3, AA_8, 13); set(13, 5, AA_8, 13); set(13, 6, AA_8, 13); set(13, 7, AR_3, 1);
    set(13, 8, AA_8, 13); set(13, 9, AA_8, 13); set(13, 10, AR_10, 12); set(13, 11, AR_3, 1);
    set(13, 12, AA_8, 13); set(13, 13, AA_6, 13);
    set(14, 8, AR_4, 13); set(14, 9, AR_9, 11); set(14, 12, AR_4, 13);
    // Evt15: A-ABORT request
    set(15, 3, AA_1, 13); set(15, 4, AA_2, 1);
    // Sta4 has its own entry above because no transport connection is confirmed there yet, so
    // there is no peer to send an abort to.
    for (int s = 5; s <= 12; ++s) set(15, s, AA_1, 13);
    // Evt16: A-ABORT received
    set(16, 2, AA_2, 1); set(16, 3, AA_3, 1);
    for (int s = 5; s <= 12; ++s) set(16, s, AA_3, 1);
    set(16, 13, AA_2, 1);
    // Evt17: transport closed
    set(17, 2, AA_5, 1); set(17, 3, AA_4, 1); set(17, 4, AA_4, 1);
    for (int s = 5; s <= 12; ++s) set(17, s, AA_4, 1);
    set(17, 13, AR_5, 1);
    // Evt18: ARTIM expired
    set(18, 2, AA_2, 1); set(18, 13, AA_2, 1);
    // Evt19: unrecognised PDU
    set(19, 2, AA_1, 13); set(19, 3, AA_8, 13);
    for (int s = 5; s <= 12; ++s) set(19, s, AA_8, 13);
    set(19, 13, AA_7, 13);
  }
};
const StateTable& Table() {
  // Built once, on the first call, and constant afterwards, so all associations can read the one
  // table.
  static const StateTable table;
  return table;
}
}  // namespace

void DcmULService::LookupTransition(int32_t event, int32_t state, int32_t& action, int32_t& next) {
  // Set before the range test, so an event outside the table, such as EVT_RECEIVE_FAILED (19),
  // gives no action instead of an index past the end.
  action = NO_ACTION;
  next = -1;
  if (event < 0 || event > 18 || state < 0 || state > 12) return;
  const Entry& e = Table().cells[event * 13 + state];
  action = e.action;
  next = e.next;
}

DcmULService::DcmULService() : m_lastStatus(&DCM_NORMAL) {
  if (!DcmDict::Instance().IsLoaded()) DcmDict::Instance().Load(true);
  m_pdus.push_back(std::make_unique<DcmAssocRQPDU>());
  m_pdus.push_back(std::make_unique<DcmAssocACPDU>());
  m_pdus.push_back(std::make_unique<DcmPDataPDU>());
  m_pdus.push_back(std::make_unique<DcmReleaseRQPDU>());
  m_pdus.push_back(std::make_unique<DcmReleaseRPPDU>());
  m_pdus.push_back(std::make_unique<DcmAbortPDU>());
  m_pdus.push_back(std::make_unique<DcmAssocRJPDU>());
  // The PDUs are tied to this object's m_assoc, so it has to stay where it is; copying the service
  // is deleted in the class.
  for (auto& p : m_pdus) p->SetAssocParam(&m_assoc);
}

DcmULService::~DcmULService() {
  // The PDUs go first, while m_assoc still exists: it is declared after m_pdus and would otherwise
  // be destroyed before them.
  m_pdus.clear();
  m_assoc.ReleaseSocket();
  m_assoc.pduBuffer = nullptr;
  m_assoc.bytesInBuffer = 0;
  m_assoc.state = 0;
}

void DcmULService::SetPDUBuffer(uint8_t* pBuf, uint32_t pBufSize) {
  DCM_ASSERT(0 != pBuf && 0 != pBufSize);
  m_assoc.pduBuffer = pBuf;
  m_assoc.bufferSize = pBufSize;
}

void DcmULService::UseOwnPDUBuffer(uint32_t size) {
  // Assigning may move the storage, so the pointer in m_assoc is set anew each time.
  m_ownBuffer.assign(size, 0);
  SetPDUBuffer(m_ownBuffer.data(), size);
}

DcmPDU* DcmULService::GetPDU(int32_t type) const {
  for (auto& p : m_pdus)
    if (p->GetType() == type) return p.get();
  return nullptr;
}

// The cast relies on type 4 being the DcmPDataPDU made in the constructor; a null result stays
// null.
DcmPDataPDU* DcmULService::GetPDataPDU() const { return static_cast<DcmPDataPDU*>(GetPDU(4)); }

void DcmULService::CloseConnection() {
  m_assoc.ReleaseSocket();
  m_assoc.bytesInBuffer = 0;
  m_assoc.state = 0;
  m_assoc.pduBuffer = nullptr;
  m_assoc.bufferSize = 0;
}

const DcmStatus& DcmULService::StateEvent(int32_t event, int32_t state) {
  // No transition takes place here; the caller gets the status that the last receive left in
  // m_lastStatus.
  if (event == EVT_RECEIVE_FAILED || state == -1) return *m_lastStatus;
  int32_t action, next;
  LookupTransition(event, state, action, next);
  if (action == NO_ACTION) return DCM_NORMAL;
  // The new state is in place before the action runs, and is not put back here if the action
  // fails.
  m_assoc.state = next;
  for (auto& p : m_pdus) {
    const DcmStatus& s = p->DoAction(action);
    // DCM_ERR_UNEXPECTED_EVENT means that this PDU does not handle the action, so the next one is
    // asked. Any other answer, errors included, ends the search.
    if (!(s == DCM_ERR_UNEXPECTED_EVENT)) return s;
  }
  return DCM_UNKNOWN;
}

const DcmStatus& DcmULService::WaitForPDU(int32_t& event) {
  uint32_t received = 0;
  m_assoc.bytesInBuffer = 0;
  // The smaller of the two bounds the read, so a receive limit above the buffer size cannot
  // overrun the buffer.
  uint32_t limit = m_assoc.receiveLimit < m_assoc.bufferSize ? m_assoc.receiveLimit : m_assoc.bufferSize;
  m_lastStatus = &ReceivePDU(m_assoc.socket, m_assoc.pduBuffer, limit, received, m_assoc.timeout);
  m_assoc.bytesInBuffer = static_cast<int32_t>(received);
  if (*m_lastStatus == DCM_ERR_TIMEOUT) {
    event = EVT_ARTIM_EXPIRED;
    return *m_lastStatus;
  }
  if (m_lastStatus->IsError()) {
    event = EVT_RECEIVE_FAILED;
    return *m_lastStatus;
  }
  // The first byte of a PDU is its type. Type 4 gives event 9, which is Evt10 in the table's
  // one-based rows.
  switch (m_assoc.pduBuffer[0]) {
    case 1: event = A_ASSOCIATE_RQ_PDU_RCV; break;
    case 2: event = EVT_A_ASSOCIATE_AC_PDU_RCV; break;
    case 3: event = EVT_A_ASSOCIATE_RJ_PDU_RCV; break;
    case 4: event = EVT_P_DATA_TF_PDU_RCV; break;
    case 5: event = EVT_A_RELEASE_RQ_PDU_RCV; break;
    case 6: event = EVT_A_RELEASE_RP_PDU_RCV; break;
    case 7: event = EVT_A_ABORT_PDU_RCV; break;
    default: event = EVT_RECEIVE_FAILED; return DCM_ERR_PROTOCOL;
  }
  return *m_lastStatus;
}

const DcmStatus& DcmULService::WaitForPDUSliced(int32_t& event, int32_t total, int32_t slice) {
  if (total <= 0) return DCM_UNKNOWN;
  if (slice <= 0) slice = total;
  uint32_t saved = m_assoc.timeout;
  int32_t remaining = total;
  int32_t slices = 0;
  const DcmStatus* result = &DCM_ERR_TIMEOUT;
  while (remaining > 0) {
    // WaitForPDU takes its time-out from m_assoc. A total of 15 in slices of 4 waits 4, 4, 4 and
    // 3, with one notification after each.
    m_assoc.timeout = static_cast<uint32_t>(slice < remaining ? slice : remaining);
    const DcmStatus& s = WaitForPDU(event);
    if (!(s == DCM_ERR_TIMEOUT)) {
      result = &s;
      break;
    }
    if (m_notify) {
      const DcmStatus& n = m_notify->Notify(this);
      // An error from the notifier ends the wait and becomes the result; event still says
      // EVT_ARTIM_EXPIRED, so only the status tells the two apart.
      if (n.IsError()) {
        result = &n;
        break;
      }
    }
    ++slices;
    remaining = total - slices * slice;
  }
  // The loop is left only by break or by its condition, so the caller's time-out is restored on
  // each way out.
  m_assoc.timeout = saved;
  if (*result == DCM_ERR_TIMEOUT) event = EVT_ARTIM_EXPIRED;
  return *result;
}
