#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmSCP.h"

#include <cstdio>
#include <cstring>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmFile.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmIOBuffer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmOtherByteOtherWord.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmTransferSyntax.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmUID.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmCmdSet.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmPDataPDU.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmWire.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmNetLog.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmDataStruct.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"

DcmSCP::DcmSCP() = default;

DcmSCP::~DcmSCP() {
  delete m_reportDataset;
  delete m_receivedInfo;
}

void DcmSCP::SetSocket(IDcmSocket* socket) {
  if (m_assoc.socket || !socket) return;
  m_assoc.socket = socket;
  char host[64] = {};
  uint16_t port = 0;
  if (socket->GetPeer(host, sizeof(host), &port)) {
    m_peerHost = host;
    // "host:port" must fit the first 64 bytes whatever the host text.
    std::snprintf(m_assoc.peerAddress, 64, "%.57s:%u", host, static_cast<unsigned>(port));
  }
}

DcmDataset* DcmSCP::TakeReportDataset() {
  DcmDataset* d = m_reportDataset;
  m_reportDataset = nullptr;
  return d;
}

bool DcmSCP::IsValidUID(const std::string& uid) { return DcmCodeToolkit::IsUIDText(uid); }

const DcmStatus& DcmSCP::InitSCPParam() {
  DcmConfigParam* cfg = m_assoc.config;
  if (!cfg) return DCM_ERR_ILLEGAL_PARAMETER;
  m_assoc.localMaxLength = cfg->m_local.maxPDU;
  m_assoc.receiveLimit = cfg->m_local.maxPDU + 64 + (cfg->m_local.maxPDU & 1);
  if (!m_assoc.pduBuffer) {
    DCM_ASSERT(false);
    return DCM_ERR_ILLEGAL_PARAMETER;
  }
  if (m_assoc.bufferSize < m_assoc.receiveLimit) return DCM_ERR_ILLEGAL_PARAMETER;
  m_assoc.maxPDULength = cfg->m_remote.maxPDU;
  m_assoc.bytesInBuffer = 0;
  m_assoc.state = 0;
  m_messageID = 0;
  m_presContextCounter = 0;
  m_assoc.timeout = m_receiveTimeout;
  return DCM_NORMAL;
}

const DcmStatus& DcmSCP::AcceptAssociation() {
  m_assoc.timeout = m_receiveTimeout;
  StateEvent(EVT_TRANSPORT_INDICATION, m_assoc.state);
  int32_t event = EVT_RECEIVE_FAILED;
  const uint32_t dataLimit = m_assoc.receiveLimit;
  if (m_assoc.receiveLimit < kAssociationRequestLimit) m_assoc.receiveLimit = kAssociationRequestLimit;
  const DcmStatus& w = WaitForPDU(event);
  if (w.IsError()) {
    m_assoc.receiveLimit = dataLimit;
    CloseConnection();
    return w;
  }
  const DcmStatus& r = StateEvent(event, m_assoc.state);
  m_assoc.receiveLimit = dataLimit;
  if (event != A_ASSOCIATE_RQ_PDU_RCV || r.IsError()) {
    CloseConnection();
    return r.IsError() ? r : DCM_ERR_PROTOCOL;
  }
  DcmAssocRQPDU* rq = static_cast<DcmAssocRQPDU*>(GetPDU(1));
  DcmAssocACPDU* ac = static_cast<DcmAssocACPDU*>(GetPDU(2));
  DcmAssocRJPDU* rj = static_cast<DcmAssocRJPDU*>(GetPDU(3));
  if (!rq || !ac || !rj) {
    CloseConnection();
    return DCM_ERR_ILLEGAL_CALL;
  }
  std::vector<DcmNegotiationResult> results;
  uint32_t maxLength = 0, source = 0, reason = 0;
  const DcmStatus& n = rq->Negotiate(results, maxLength, source, reason);
  if (n.IsError()) {
    DcmNetLog::Trace("DcmSCP::AcceptAssociation, association from %s refused\n",
                     DcmNetLog::Clean(rq->GetCallingAETitle()).c_str());
    // Permanent: the same request would be refused again.
    rj->SetReject(1, source, reason);
    StateEvent(EVT_A_ASSOCIATE_REJECT, m_assoc.state);
    CloseConnection();
    return n;
  }
  ac->SetAppContext(m_assoc.config->m_appContextNames[0].c_str());
  char classUID[65] = {};
  DcmUID::GetImplementationClassUID(classUID);
  ac->SetUserInfo(m_assoc.localMaxLength, classUID, DcmUID::kImplementationVersionName, &m_assoc.roles);
  for (const DcmNegotiationResult& res : results) {
    // A refused context still names a syntax; its value means nothing then.
    const char* ts = res.transferSyntax.empty() ? "1.2.840.10008.1.2" : res.transferSyntax.c_str();
    ac->AddPresContextAC(res.id, ts, res.result);
    if (res.result == 0) m_assoc.acceptedContexts.push_back({res.id, res.transferSyntax});
  }
  const DcmStatus& s = StateEvent(EVT_A_ASSOCIATE_ACCEPT, m_assoc.state);
  if (s.IsError()) {
    CloseConnection();
    return s;
  }
  return DCM_NORMAL;
}

const DcmStatus& DcmSCP::ReadCommandFromPDUBuffer(DcmCmdSet& cmd, uint8_t& contextID) {
  using namespace DcmWire;
  const uint8_t* b = m_assoc.pduBuffer;
  if (!b || m_assoc.bytesInBuffer < 12 || b[0] != 4) return DCM_ERR_PROTOCOL;
  uint32_t pduLength = Get32(b + 2);
  if (pduLength > m_assoc.receiveLimit || pduLength + 6 > static_cast<uint32_t>(m_assoc.bytesInBuffer))
    return DCM_ERR_PROTOCOL;
  uint32_t itemLength = Get32(b + 6);
  // A PDU too short for one PDV header must not wrap the bound below.
  if (pduLength < 6 || itemLength < 2 || (itemLength & 1) || itemLength > pduLength - 4) return DCM_ERR_PROTOCOL;
  contextID = b[10];
  if ((b[11] & 1) == 0) return DCM_ERR_PROTOCOL;
  DcmMemBuffer in(true, const_cast<uint8_t*>(b + 12), itemLength - 2);
  cmd.Clear();
  cmd.TransferInit();
  const DcmStatus& s = cmd.Read(in, EXS_LittleEndianImplicit, EGL_noChange, 4096);
  cmd.TransferEnd();
  if (!(s == DCM_NORMAL || s == DCM_WARN_END_OF_STREAM) || !in.IsEnd()) return DCM_ERR_PROTOCOL;
  return DCM_NORMAL;
}

const DcmStatus& DcmSCP::NotifyFramework() {
  if (!m_notify) return DCM_NORMAL;
  return m_notify->Notify(this);
}

const DcmStatus& DcmSCP::ExcuteSCPService() {
  DcmPDataPDU* pdata = GetPDataPDU();
  for (;;) {
    pdata->Reset();
    int32_t event = EVT_RECEIVE_FAILED;
    m_assoc.timeout = m_receiveTimeout;
    const DcmStatus& w = WaitForPDU(event);
    if (w.IsError()) {
      CloseConnection();
      return w;
    }
    if (event != EVT_P_DATA_TF_PDU_RCV) {
      const DcmStatus* s = &StateEvent(event, m_assoc.state);
      if (event == EVT_A_RELEASE_RQ_PDU_RCV && s->IsGood()) {
        DcmNetLog::Trace("DcmSCP::ExcuteSCPService,Association Released\n");
        s = &StateEvent(EVT_A_RELEASE_RSP_LOCAL, m_assoc.state);
      } else if (s->IsGood()) {
        s = &DCM_ERR_PROTOCOL;
      }
      CloseConnection();
      return *s;
    }
    DcmCmdSet cmd;
    uint8_t ctx = 0;
    const DcmStatus& rc = ReadCommandFromPDUBuffer(cmd, ctx);
    uint16_t field = 0;
    if (rc.IsError() || DcmCmd::GetCommandField(cmd, field).IsError()) {
      StateEvent(EVT_A_ABORT_RQ_LOCAL, m_assoc.state);
      CloseConnection();
      return rc.IsError() ? rc : DCM_ERR_MISSING_COMMAND_ELEMENT;
    }
    m_commandField = field;
    const DcmStatus* s;
    switch (field) {
      case DIMSE_C_STORE_RQ: s = &DIMSE_storeProvider(m_storePath); break;
      case DIMSE_C_ECHO_RQ: s = &DIMSE_echoProvider(); break;
      case DIMSE_N_EVENT_REPORT_RQ: s = &DIMSE_SCNEventReportProvider(); break;
      default: s = &DCM_DIMSE_NOT_SUPPORTED; break;
    }
    if (s->IsError()) {
      if (*s == DCM_ERR_NO_PRESENTATION_CONTEXT) {
        // The peer used a context it was not given: a provider abort that
        // names the invalid parameter.
        if (DcmAbortPDU* abort = static_cast<DcmAbortPDU*>(GetPDU(7))) abort->SetProviderReason(6);
        StateEvent(EVT_INVALID_PDU, m_assoc.state);
      } else {
        StateEvent(EVT_A_ABORT_RQ_LOCAL, m_assoc.state);
      }
      CloseConnection();
      return *s;
    }
  }
}

const DcmStatus& DcmSCP::SendResponse(DcmCmdSet& rsp, uint8_t contextID) {
  DcmPDataPDU* pdata = GetPDataPDU();
  pdata->Reset();
  pdata->AddPDV(&rsp, DcmPDV::PDV_COMMAND, false, true);
  const char* ts = m_assoc.FindAcceptedTransferSyntax(contextID);
  pdata->SetContext(contextID, ts ? ts : "1.2.840.10008.1.2");
  const DcmStatus& s = StateEvent(EVT_P_DATA_RQ, m_assoc.state);
  pdata->Reset();
  return s;
}

const DcmStatus& DcmSCP::DIMSE_echoProvider() {
  DcmNetLog::Trace("DcmSCP::DIMSE_echoProvider, Start processing Echo Request\n");
  const DcmStatus& r = StateEvent(EVT_P_DATA_TF_PDU_RCV, m_assoc.state);
  if (r.IsError()) return r;
  DcmPDataPDU* pdata = GetPDataPDU();
  if (!pdata) return DCM_ERR_ILLEGAL_CALL;
  DcmCmdSet* rq = pdata->GetCommandSet();
  uint16_t id = 0;
  std::string sopClass;
  if (!rq || DcmCmd::GetAffectedSOPClassUID(*rq, sopClass).IsError() || DcmCmd::GetMessageID(*rq, id).IsError())
    return DCM_ERR_MISSING_COMMAND_ELEMENT;
  uint8_t ctx = pdata->GetContextID();
  m_notifyKind = 0;
  const DcmStatus& n = NotifyFramework();
  if (n.IsError()) return n;
  DcmNetLog::Trace("DcmSCP::DIMSE_echoProvider, Send Echo Rsp\n");
  CEchoRspCmd rsp;
  DcmCmd::BuildCEchoRsp(rsp, id, sopClass.c_str());
  return SendResponse(rsp, ctx);
}

namespace {

// The i-th name of an instance's file in the store folder (i < 0: the plain
// one), with the given ending; false when it does not fit.
bool ReceiveName(const std::string& storePath, const std::string& base, int i, const char* ending,
                 std::string& name) {
  char buffer[128];
  int n = i < 0 ? std::snprintf(buffer, sizeof(buffer), "%s\\%s%s", storePath.c_str(), base.c_str(), ending)
                : std::snprintf(buffer, sizeof(buffer), "%s\\%s_%d%s", storePath.c_str(), base.c_str(), i, ending);
  if (n < 0 || n >= static_cast<int>(sizeof(buffer))) return false;
  name = buffer;
  return true;
}

constexpr int kReceiveNames = 10;

// An instance's files are named after its UID, dots made underscores.
std::string InstanceFileBase(const std::string& sopInstance) {
  std::string base = sopInstance;
  for (char& c : base)
    if (c == '.') c = '_';
  return base;
}

}  // namespace

const DcmStatus& DcmSCP::CreateReceiveFile(const std::string& storePath, const std::string& sopClass,
                                           const std::string& sopInstance, uint8_t contextID, DcmFileBuffer*& file,
                                           std::string& path) {
  file = nullptr;
  const char* ts = m_assoc.FindAcceptedTransferSyntax(contextID);
  if (!ts) return DCM_ERR_NO_PRESENTATION_CONTEXT;
  const std::string base = InstanceFileBase(sopInstance);
  IDcmFile* fs = DcmPALFactory()->CreateFile();
  if (!fs) return DCM_DIMSE_OUT_OF_RESOURCES;
  // The object arrives under a working name and takes its own name only when
  // complete (CommitReceiveFile): a receive cut off at any point, the process
  // killed included, never leaves a torn object where a reader looks. Each
  // working name is taken by creating its file exclusively, so associations
  // that store the same instance at once each write a file of their own.
  const DcmStatus* result = &DCM_ERR_DUPLICATE_INSTANCE;
  std::string name;
  int vanished = 0;
  for (int i = -1; i < kReceiveNames; ++i) {
    if (!ReceiveName(storePath, base, i, kPartialEnding, name)) {
      result = &DCM_ERR_BAD_PDU_LENGTH;
      break;
    }
    file = new DcmFileBuffer(name.c_str(), false);
    if (file->OpenNew()) {
      result = &DCM_NORMAL;
      break;
    }
    delete file;
    file = nullptr;
    if (!fs->FileExists(name.c_str())) {
      // The other receive may have finished and moved its file away since:
      // the name is tried again. Gone each time, it was no clash: the folder
      // cannot take the file.
      if (++vanished < 3) {
        --i;
        continue;
      }
      result = &DCM_ERR_FILE_OPEN;
      break;
    }
  }
  DcmPALFactory()->ReleaseFile(fs);
  if (!file) return *result;
  path = name;
  // The Part 10 header; the data set fragments follow it as they arrive.
  char classUID[65] = {};
  DcmUID::GetImplementationClassUID(classUID);
  DcmMetaInfo meta;
  static const uint8_t version[2] = {0, 1};
  DcmElement* v = nullptr;
  DcmItem::NewDicomElement(DcmTag(0x0002, 0x0001), v);
  if (v) {
    v->PutValue(version, 2);
    meta.Insert(v, true);
  }
  meta.PutUint32(0x0002, 0x0000, 0);
  meta.PutString(0x0002, 0x0002, sopClass.c_str());
  meta.PutString(0x0002, 0x0003, sopInstance.c_str());
  meta.PutString(0x0002, 0x0010, ts);
  meta.PutString(0x0002, 0x0012, classUID);
  meta.PutString(0x0002, 0x0013, DcmUID::kImplementationVersionName);
  meta.ComputeGroupLengthAndPadding(EGL_recalcGL, EPD_noChange, EXS_LittleEndianExplicit, EET_ExplicitLength);
  meta.TransferInit();
  const DcmStatus& w = meta.Write(*file, EXS_LittleEndianExplicit, EET_ExplicitLength);
  meta.TransferEnd();
  if (!(w == DCM_NORMAL)) {
    delete file;
    file = nullptr;
    // The name was ours: give it back.
    if (IDcmFile* fd = DcmPALFactory()->CreateFile()) {
      fd->DeleteFile(path.c_str());
      DcmPALFactory()->ReleaseFile(fd);
    }
    return w.IsError() ? w : DCM_ERR_WRITE_FAILED;
  }
  return DCM_NORMAL;
}

uint16_t DcmSCP::CheckReceivedObject(const std::string& path, const std::string& sopClass,
                                     const std::string& sopInstance) {
  // The whole object is read back as a reader will read it: an element
  // whose length runs past the data set's end, or a data set cut short,
  // cannot be understood, and is not kept.
  DcmFileBuffer stream(path.c_str(), true);
  if (!stream.Open()) return kStatusOutOfResources;
  DcmFile object;
  object.TransferInit();
  const DcmStatus& r = object.Read(stream);
  object.TransferEnd();
  const bool whole = r == DCM_NORMAL && stream.IsEnd();
  stream.Close();
  DcmDataset* ds = object.GetDataset();
  if (!whole || !ds || ds->Card() == 0) return kStatusCannotUnderstand;
  // The object must be the one the request names.
  std::string cls, inst;
  if (!ds->FindString(0x0008, 0x0016, cls) || !ds->FindString(0x0008, 0x0018, inst) || cls != sopClass ||
      inst != sopInstance)
    return kStatusDoesNotMatchClass;
  return 0;
}

const DcmStatus& DcmSCP::CommitReceiveFile(DcmFileBuffer& file, const std::string& sopClass,
                                           const std::string& sopInstance, std::string& path, uint16_t& refusal) {
  refusal = 0;
  // On disk before it has its name, and named before the sender hears it is kept.
  const bool synced = file.Sync();
  if (!file.Close() || !synced) {
    refusal = kStatusOutOfResources;
    return DCM_ERR_WRITE_FAILED;
  }
  refusal = CheckReceivedObject(path, sopClass, sopInstance);
  if (refusal) return DCM_ERR_INVALID_VALUE;
  const std::string base = InstanceFileBase(sopInstance);
  const size_t slash = path.rfind('\\');
  const std::string storePath = slash == std::string::npos ? std::string() : path.substr(0, slash);
  IDcmFile* fs = DcmPALFactory()->CreateFile();
  if (!fs) return DCM_DIMSE_OUT_OF_RESOURCES;
  const DcmStatus* result = &DCM_ERR_DUPLICATE_INSTANCE;
  std::string name;
  for (int i = -1; i < kReceiveNames; ++i) {
    if (!ReceiveName(storePath, base, i, ".dcm", name)) {
      result = &DCM_ERR_BAD_PDU_LENGTH;
      break;
    }
    if (fs->RenameNew(path.c_str(), name.c_str())) {
      path = name;
      result = &DCM_NORMAL;
      break;
    }
    // A name another object holds is left to it; any other failure ends.
    if (!fs->FileExists(name.c_str())) {
      result = &DCM_ERR_WRITE_FAILED;
      break;
    }
  }
  DcmPALFactory()->ReleaseFile(fs);
  if (result->IsError()) refusal = kStatusOutOfResources;
  return *result;
}

const DcmStatus& DcmSCP::RecordReceived(const std::string& path, const std::string& sopInstance) {
  if (!m_receivedInfo) m_receivedInfo = new DcmDataset();
  m_receivedInfo->PutString(0x0008, 0x0018, sopInstance.c_str());
  DcmElement* e = nullptr;
  DcmItem::NewDicomElement(DcmTag(0x0041, 0x9000, EVR_ST), e);
  if (e) {
    e->PutString(path.c_str());
    m_receivedInfo->Insert(e, true);
  }
  m_notifyKind = 1;
  return NotifyFramework();
}

const DcmStatus& DcmSCP::SendStoreRsp(uint16_t messageID, uint8_t contextID, const std::string& sopClass,
                                      const std::string& sopInstance, uint16_t status) {
  DcmNetLog::Trace("DcmSCP::SendStoreRsp, Send Storage Rsp\n");
  CStoreRspCmd rsp;
  DcmCmd::BuildCStoreRsp(rsp, messageID, status, sopClass.c_str(), sopInstance.c_str());
  return SendResponse(rsp, contextID);
}

const DcmStatus& DcmSCP::DIMSE_storeProvider(const std::string& storePathIn) {
  DcmNetLog::Trace("DcmSCP::DIMSE_storeProvider, Start processing Storage Request\n");
  const DcmStatus& result = StoreRequest(storePathIn);
  // Every request ends in this line, refused ones included, so the log
  // shows why a sender got no answer.
  DcmNetLog::Trace("DcmSCP::DIMSE_storeProvider, Processing Storage Rquest Ended, Code: %d\n", result.GetCode());
  return result;
}

const DcmStatus& DcmSCP::StoreRequest(const std::string& storePathIn) {
  DcmCmdSet cmd;
  uint8_t ctx = 0;
  uint16_t id = 0;
  std::string sopClass, sopInstance;
  const DcmStatus* result = &ReadCommandFromPDUBuffer(cmd, ctx);
  if (result->IsError()) return *result;
  if (DcmCmd::GetMessageID(cmd, id).IsError() || DcmCmd::GetAffectedSOPClassUID(cmd, sopClass).IsError() ||
      DcmCmd::GetAffectedSOPInstanceUID(cmd, sopInstance).IsError())
    return DCM_ERR_MISSING_COMMAND_ELEMENT;
  // Without an accepted context there is no syntax the data set could be
  // filed in; nothing is stored.
  if (!m_assoc.FindAcceptedTransferSyntax(ctx)) {
    DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_ERROR,
                                          "DcmSCP::DIMSE_storeProvider, presentation context %u was not accepted\n",
                                          static_cast<unsigned>(ctx));
    return DCM_ERR_NO_PRESENTATION_CONTEXT;
  }
  m_notifyKind = 0;
  const DcmStatus& n = NotifyFramework();
  if (n.IsError()) return n;
  bool supported = false;
  for (const std::string& s : m_assoc.config->m_abstractSyntaxes)
    if (s == sopClass) supported = true;
  if (!supported) return DCM_ERR_ILLEGAL_PARAMETER;
  // The file name comes from the peer: only a well-formed UID may make it.
  if (!IsValidUID(sopInstance)) {
    DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_ERROR,
                                          "DcmSCP::DIMSE_storeProvider, bad SOP Instance UID %s\n",
                                          DcmNetLog::Clean(sopInstance).c_str());
    return DCM_ERR_INVALID_VALUE;
  }
  std::string storePath = m_storePath.empty() ? storePathIn : m_storePath;
  DcmPDataPDU* pdata = GetPDataPDU();
  if (!pdata) return DCM_ERR_PROTOCOL;
  DcmFileBuffer* file = nullptr;
  std::string path;
  result = &CreateReceiveFile(storePath, sopClass, sopInstance, ctx, file, path);
  if (result->IsError()) return *result;
  bool deleteOnExit = true;
  pdata->SetFileBuffer(file);
  result = &StateEvent(EVT_P_DATA_TF_PDU_RCV, m_assoc.state);
  pdata->ClearFileBuffer();
  // The object is stored only once its last bytes are on disk under its
  // name. One that arrived whole but is not kept (it cannot be read, it is
  // not the object the request names, the disk did not take it, or the
  // program will not keep it) gets a failure status, and the association
  // goes on: the sender is in step, and never told Success for it.
  uint16_t refusal = 0;
  if (result->IsError()) file->Close();
  else result = &CommitReceiveFile(*file, sopClass, sopInstance, path, refusal);
  delete file;
  if (!result->IsError()) {
    m_refusal = 0;
    const DcmStatus& rec = RecordReceived(path, sopInstance);
    if (rec.IsError()) {
      SendStoreRsp(id, ctx, sopClass, sopInstance, 0x0110);
      result = &rec;
    } else if (m_refusal) {
      refusal = m_refusal;
    } else {
      deleteOnExit = false;
      result = &SendStoreRsp(id, ctx, sopClass, sopInstance, 0x0000);
    }
  }
  if (deleteOnExit) {
    IDcmFile* fs = DcmPALFactory()->CreateFile();
    if (fs) fs->DeleteFile(path.c_str());
    DcmPALFactory()->ReleaseFile(fs);
  }
  if (refusal) {
    DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_ERROR,
                                          "DcmSCP::DIMSE_storeProvider, %s not kept, status 0x%04X\n",
                                          DcmNetLog::Clean(sopInstance).c_str(), static_cast<unsigned>(refusal));
    result = &SendStoreRsp(id, ctx, sopClass, sopInstance, refusal);
  }
  return *result;
}

const DcmStatus& DcmSCP::DIMSE_SCNEventReportProvider() {
  DcmNetLog::Trace("DcmSCP::DIMSE_SCNEventReportProvider, Start processing SC NEvent Reprot Request\n");
  delete m_reportDataset;
  m_reportDataset = new DcmDataset();
  DcmPDataPDU* pdata = GetPDataPDU();
  const DcmStatus& r = StateEvent(EVT_P_DATA_TF_PDU_RCV, m_assoc.state);
  if (r.IsError()) return r;
  DcmCmdSet* rq = pdata->GetCommandSet();
  if (!rq) return DCM_ERR_PROTOCOL;
  uint16_t id = 0, eventType = 0;
  const DcmStatus& m = DcmCmd::GetMessageID(*rq, id);
  if (m.IsError()) return m;
  bool haveEventType = rq->FindUint16(0x0000, 0x1002, eventType);
  if (haveEventType) m_reportDataset->PutUint16(0x0000, 0x1002, eventType);
  DcmDataset* ds = pdata->GetDataset();
  std::string uid;
  if (!ds || !ds->FindString(0x0008, 0x1195, uid) || uid.size() > 64) return DCM_ERR_INVALID_VALUE;
  m_transactionUID = uid;
  for (uint16_t tag : {static_cast<uint16_t>(0x1199), static_cast<uint16_t>(0x1198)}) {
    DcmElement* e = ds->FindElement(0x0008, tag);
    if (e) m_reportDataset->Insert(e->Clone(), true);
  }
  m_reportDataset->PutString(0x0008, 0x1195, uid.c_str());
  uint8_t ctx = pdata->GetContextID();
  pdata->Reset();
  m_notifyKind = 0;
  const DcmStatus& n = NotifyFramework();
  if (n.IsError()) return n;
  DcmNetLog::Trace("DcmSCP::SendNEventReportRsp, Send NEvent Report Rsp\n");
  NEventReportRspCmd rsp;
  DcmCmd::AddResponseHeader(rsp, DIMSE_N_EVENT_REPORT_RSP, id, DIMSE_DATASET_ABSENT, 0x0000);
  DcmCmd::AddAffectedSOP(rsp, "1.2.840.10008.1.20.1", "1.2.840.10008.1.20.1.1");
  if (haveEventType) DcmCmd::AddUS(rsp, 0x0000, 0x1002, eventType);
  return SendResponse(rsp, ctx);
}
