#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmQRSCU.h"

#include <cstring>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmCmdSet.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmPDataPDU.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmNetLog.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmToolkit.h"

namespace {
bool IsPending(uint16_t status) { return status == 0xFF00 || status == 0xFF01; }

void LogErrorComment(const std::string& comment) {
  DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_ERROR, "Error Comment : %s\n",
                                        DcmNetLog::Clean(comment).c_str());
}
}  // namespace

// ------------------------------------------------------------------ query

DcmQuerySCU::DcmQuerySCU() : m_status(&DCM_UNKNOWN) {}

DcmQuerySCU::~DcmQuerySCU() { ReleaseResult(); }

void DcmQuerySCU::ReleaseResult() {
  delete m_result;
  m_result = nullptr;
}

const DcmStatus& DcmQuerySCU::ProcessQueryInfo(DcmDataset& identifier) {
  m_errorComment.clear();
  DcmNetLog::Trace("DcmQuerySCU::ProcessQueryInfo, Started, Build command set\n");
  m_status = &DCM_UNKNOWN;
  std::string level;
  // A level longer than the attribute allows is refused rather than cut, so
  // the matches' level check compares what was really sent.
  if (!identifier.FindString(0x0008, 0x0052, level) || level.empty() || level.size() > 16)
    return DCM_ERR_INVALID_VALUE;
  std::memset(m_queryLevel, 0, sizeof(m_queryLevel));
  std::memcpy(m_queryLevel, level.data(), level.size());
  DcmPDataPDU* pdata = GetPDataPDU();
  if (!pdata) return DCM_ERR_PROTOCOL;
  CFindRQCmd cmd;
  uint16_t id = NextMessageID();
  const DcmStatus& b = DcmCmd::BuildCFindRQ(cmd, id, m_sopClass.c_str(), 0);
  if (b.IsError()) return b;
  const DcmStatus& s = SendMessage(&cmd, &identifier, m_sopClass.c_str());
  if (s.IsError()) return s;

  uint16_t status = 0xFF00;
  int32_t wait = static_cast<int32_t>(m_assoc.timeout > 0 ? m_assoc.timeout : 15);
  while (IsPending(status)) {
    DcmNetLog::Trace("DcmDataset::ProcessQueryInfo, Process one rsp\n");
    // One plain wait: the notifier hears of matches, not of silence.
    DcmServiceProgressNotifyInterface* notify = m_notify;
    m_notify = nullptr;
    const DcmStatus& r = ReceiveMessage(wait, wait);
    m_notify = notify;
    if (r.IsError()) return r;
    DcmCmdSet* rsp = pdata->GetCommandSet();
    uint16_t field = 0, responded = 0;
    const DcmStatus& f = DcmCmd::GetCommandField(*rsp, field);
    if (f.IsError()) return f;
    const DcmStatus& g = DcmCmd::GetResponseIDAndStatus(*rsp, responded, status);
    if (field != DIMSE_C_FIND_RSP || (g.IsGood() && responded != id)) return DCM_ERR_INVALID_VALUE;
    if (g.IsError()) return g;
    DcmDataset* match = pdata->GetDataset();
    if (match && DcmCmd::HasDataSet(*rsp)) {
      std::string matchLevel;
      if (match->FindString(0x0008, 0x0052, matchLevel) && matchLevel != m_queryLevel) return DCM_ERR_INVALID_VALUE;
      if (m_notify) {
        ReleaseResult();
        m_result = new DcmDataset(*match);
        m_status = &m_notify->Notify(this);
        if (m_status->IsError()) return *m_status;
      }
    }
    if (!IsPending(status)) {
      std::string comment;
      if (rsp->FindString(0x0000, 0x0902, comment)) {
        ReleaseResult();
        m_errorComment = comment;
        LogErrorComment(comment);
        if (m_notify) m_notify->Notify(this);
      }
      m_status = &MapDimseStatus(status);
    }
  }
  return *m_status;
}

// --------------------------------------------------------------- retrieve

DcmRetrieveSCU::DcmRetrieveSCU() : m_status(&DCM_UNKNOWN) {}

DcmRetrieveSCU::~DcmRetrieveSCU() { ReleaseResult(); }

void DcmRetrieveSCU::ReleaseResult() {
  delete m_result;
  m_result = nullptr;
}

const DcmStatus& DcmRetrieveSCU::ProcessRetrieve(DcmDataset& identifier) {
  m_errorComment.clear();
  m_status = &DCM_UNKNOWN;
  DcmPDataPDU* pdata = GetPDataPDU();
  if (!pdata) return DCM_ERR_PROTOCOL;
  std::string level, destination;
  if (!identifier.FindString(0x0008, 0x0052, level)) return DCM_ERR_INVALID_VALUE;
  if (!identifier.FindElement(0x0000, 0x0600)) return DCM_ERR_INVALID_VALUE;
  identifier.FindString(0x0000, 0x0600, destination);
  delete identifier.Remove(DcmTag(0x0000, 0x0600));
  if (destination.empty()) return DCM_ERR_INVALID_VALUE;
  DcmNetLog::Trace("DcmRetrieveSCU::ProcessRetrieve, Started, move to %s\n", DcmNetLog::Clean(destination).c_str());

  CMoveRQCmd cmd;
  uint16_t id = NextMessageID();
  const DcmStatus& b = DcmCmd::BuildCMoveRQ(cmd, id, m_sopClass.c_str(), 0, destination.c_str());
  if (b.IsError()) return b;
  const DcmStatus& s = SendMessage(&cmd, &identifier, m_sopClass.c_str());
  if (s.IsError()) return s;

  uint16_t status = 0xFF00;
  while (IsPending(status)) {
    DcmNetLog::Trace("DcmRetrieveSCU::ProcessRetrieve, Process one rsp\n");
    const DcmStatus& r = ReceiveMessage(m_responseWait, m_responseSlice);
    if (r.IsError()) return r;
    DcmCmdSet* rsp = pdata->GetCommandSet();
    uint16_t field = 0, responded = 0;
    const DcmStatus& f = DcmCmd::GetCommandField(*rsp, field);
    if (f.IsError()) return f;
    const DcmStatus& g = DcmCmd::GetResponseIDAndStatus(*rsp, responded, status);
    if (field != DIMSE_C_MOVE_RSP || (g.IsGood() && responded != id)) return DCM_ERR_INVALID_VALUE;
    if (g.IsError()) return g;
    if (m_notify) {
      ReleaseResult();
      DcmDataset* data = DcmCmd::HasDataSet(*rsp) ? pdata->GetDataset() : nullptr;
      m_result = data ? new DcmDataset(*data) : new DcmDataset();
      for (uint16_t e = 0x1020; e <= 0x1023; ++e) {
        uint16_t count = 0;
        if (rsp->FindUint16(0x0000, e, count)) m_result->PutUint16(0x0000, e, count);
      }
      m_status = &m_notify->Notify(this);
      if (m_status->IsError()) return *m_status;
    }
    if (!IsPending(status)) {
      std::string comment;
      if (rsp->FindString(0x0000, 0x0902, comment)) {
        m_errorComment = comment;
        LogErrorComment(comment);
        if (m_notify) m_notify->Notify(this);
      }
      m_status = &MapDimseStatus(status);
    }
  }
  return *m_status;
}
