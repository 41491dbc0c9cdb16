// Test-only MPPS SCP on DCMTK's library: answers N-CREATE and N-SET of the
// Modality Performed Procedure Step SOP class as the DICOM standard describes
// and writes one line per request to a log file for the test to read:
//   N-CREATE <message id> <instance uid> <command elements in data set> <status>
//   N-SET <message id> <instance uid> <command elements in data set> <status>
// With a fourth argument, each request's data set is also written there as
// "<n>.dcm" (n counting the requests from 1), for the test to dump.
// Usage: mpps_peer <port> <ae title> <log file> [data set folder]
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dctk.h"
#include "dcmtk/dcmnet/scp.h"

namespace {
const char* const kMpps = UID_ModalityPerformedProcedureStepSOPClass;

int CommandElements(DcmDataset* ds) {
  int n = 0;
  if (!ds) return 0;
  for (unsigned long i = 0; i < ds->card(); ++i)
    if (ds->getElement(i)->getGTag() == 0x0000) ++n;
  return n;
}

class MppsPeer : public DcmSCP {
 public:
  MppsPeer(const char* logPath, const char* dumpFolder) : m_log(logPath), m_dumps(dumpFolder ? dumpFolder : "") {}

 protected:
  OFCondition handleIncomingCommand(T_DIMSE_Message* msg, const DcmPresentationContextInfo& info) override {
    if (msg->CommandField == DIMSE_N_CREATE_RQ) return Create(msg->msg.NCreateRQ, info.presentationContextID);
    if (msg->CommandField == DIMSE_N_SET_RQ) return Set(msg->msg.NSetRQ, info.presentationContextID);
    return DcmSCP::handleIncomingCommand(msg, info);
  }

 private:
  OFCondition Create(T_DIMSE_N_CreateRQ& rq, T_ASC_PresentationContextID presID) {
    DcmDataset* ds = nullptr;
    T_ASC_PresentationContextID dataPresID = presID;
    OFCondition c = receiveDIMSEDataset(&dataPresID, &ds);
    if (c.bad()) return c;
    std::string uid = (rq.opts & O_NCREATE_AFFECTEDSOPINSTANCEUID) ? rq.AffectedSOPInstanceUID : "";
    Uint16 status = STATUS_Success;
    OFString state;
    if (strcmp(rq.AffectedSOPClassUID, kMpps) != 0)
      status = STATUS_N_NoSuchSOPClass;
    else if (uid.empty() || m_steps.count(uid))
      status = STATUS_N_DuplicateSOPInstance;
    else if (ds->findAndGetOFString(DCM_PerformedProcedureStepStatus, state).bad() || state != "IN PROGRESS")
      status = STATUS_N_InvalidAttributeValue;
    else
      m_steps[uid] = state.c_str();
    Log("N-CREATE", rq.MessageID, uid, CommandElements(ds), status);
    Keep(ds);
    delete ds;
    T_DIMSE_Message rsp;
    memset(&rsp, 0, sizeof(rsp));
    rsp.CommandField = DIMSE_N_CREATE_RSP;
    T_DIMSE_N_CreateRSP& r = rsp.msg.NCreateRSP;
    r.MessageIDBeingRespondedTo = rq.MessageID;
    OFStandard::strlcpy(r.AffectedSOPClassUID, kMpps, sizeof(r.AffectedSOPClassUID));
    OFStandard::strlcpy(r.AffectedSOPInstanceUID, uid.c_str(), sizeof(r.AffectedSOPInstanceUID));
    r.DataSetType = DIMSE_DATASET_NULL;
    r.DimseStatus = status;
    r.opts = O_NCREATE_AFFECTEDSOPCLASSUID | O_NCREATE_AFFECTEDSOPINSTANCEUID;
    return sendDIMSEMessage(presID, &rsp, nullptr);
  }

  OFCondition Set(T_DIMSE_N_SetRQ& rq, T_ASC_PresentationContextID presID) {
    DcmDataset* ds = nullptr;
    T_ASC_PresentationContextID dataPresID = presID;
    OFCondition c = receiveDIMSEDataset(&dataPresID, &ds);
    if (c.bad()) return c;
    std::string uid = rq.RequestedSOPInstanceUID;
    Uint16 status = STATUS_Success;
    DcmDataset detail;
    auto step = m_steps.find(uid);
    OFString state;
    if (step == m_steps.end()) {
      status = STATUS_N_NoSuchSOPInstance;
    } else if (step->second != "IN PROGRESS") {
      // A completed or discontinued step may no longer be updated.
      status = STATUS_N_ProcessingFailure;
      detail.putAndInsertString(DCM_ErrorComment, "Performed Procedure Step Object may no longer be updated");
      detail.putAndInsertUint16(DCM_ErrorID, 0xA710);
    } else if (ds->findAndGetOFString(DCM_PerformedProcedureStepStatus, state).good()) {
      step->second = state.c_str();
    }
    Log("N-SET", rq.MessageID, uid, CommandElements(ds), status);
    Keep(ds);
    delete ds;
    T_DIMSE_Message rsp;
    memset(&rsp, 0, sizeof(rsp));
    rsp.CommandField = DIMSE_N_SET_RSP;
    T_DIMSE_N_SetRSP& r = rsp.msg.NSetRSP;
    r.MessageIDBeingRespondedTo = rq.MessageID;
    OFStandard::strlcpy(r.AffectedSOPClassUID, kMpps, sizeof(r.AffectedSOPClassUID));
    OFStandard::strlcpy(r.AffectedSOPInstanceUID, uid.c_str(), sizeof(r.AffectedSOPInstanceUID));
    r.DataSetType = DIMSE_DATASET_NULL;
    r.DimseStatus = status;
    r.opts = O_NSET_AFFECTEDSOPCLASSUID | O_NSET_AFFECTEDSOPINSTANCEUID;
    return sendDIMSEMessage(presID, &rsp, nullptr, detail.card() ? &detail : nullptr);
  }

  void Log(const char* what, Uint16 id, const std::string& uid, int commandElements, Uint16 status) {
    FILE* f = std::fopen(m_log.c_str(), "a");
    if (!f) return;
    std::fprintf(f, "%s %u %s %d %04X\n", what, id, uid.c_str(), commandElements, status);
    std::fclose(f);
  }

  void Keep(DcmDataset* ds) {
    if (m_dumps.empty() || !ds) return;
    const std::string path = m_dumps + "/" + std::to_string(++m_kept) + ".dcm";
    ds->saveFile(path.c_str(), EXS_LittleEndianExplicit);
  }

  std::string m_log;
  std::string m_dumps;
  int m_kept = 0;
  std::map<std::string, std::string> m_steps;
};
}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) return 2;
  OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
  MppsPeer scp(argv[3], argc == 5 ? argv[4] : nullptr);
  scp.setPort(static_cast<Uint16>(std::atoi(argv[1])));
  scp.setAETitle(argv[2]);
  OFList<OFString> syntaxes;
  syntaxes.push_back(UID_LittleEndianExplicitTransferSyntax);
  syntaxes.push_back(UID_LittleEndianImplicitTransferSyntax);
  scp.addPresentationContext(kMpps, syntaxes);
  scp.addPresentationContext(UID_VerificationSOPClass, syntaxes);
  return scp.listen().good() ? 0 : 1;
}
