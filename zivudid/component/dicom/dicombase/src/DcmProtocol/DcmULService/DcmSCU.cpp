#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmSCU.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmIOBuffer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmPixelData.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmTransferSyntax.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmUID.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmCmdSet.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmPDataPDU.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmNetLog.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPixelDataBuild.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"

namespace {
const char* const kVerification = "1.2.840.10008.1.1";
const int32_t kResponseWaitTotal = 900;

bool IsCompressedUID(const char* ts) { return DcmTransferSyntax(ts).IsEncapsulated(); }
}  // namespace

// ------------------------------------------------------------------ DcmSCU

const DcmStatus& DcmSCU::MapDimseStatus(uint16_t status) { return DcmMapDimseStatus(status); }

const DcmStatus& DcmSCU::InitAssocParam(DcmConfigParam* config) {
  if (!config || !m_assoc.config) return DCM_ERR_ILLEGAL_PARAMETER;
  std::memset(m_assoc.peerAddress, 0, sizeof(m_assoc.peerAddress));
  // "host:port" must fit the first 64 bytes whatever the host text.
  std::snprintf(m_assoc.peerAddress, 64, "%.57s:%u", config->m_remote.host,
                static_cast<unsigned>(config->m_remote.port));
  std::memcpy(m_assoc.peerAddress + 64, config->m_remote.aeTitle, 17);
  m_assoc.peerAddress[80] = 0;
  m_assoc.maxPDULength = config->m_remote.maxPDU;
  m_assoc.localMaxLength = config->m_local.maxPDU;
  m_assoc.receiveLimit = config->m_local.maxPDU + 64 + (config->m_local.maxPDU & 1);
  if (!m_assoc.pduBuffer) {
    DCM_ASSERT(false);
    return DCM_ERR_ILLEGAL_PARAMETER;
  }
  if (m_assoc.bufferSize < m_assoc.receiveLimit) return DCM_ERR_ILLEGAL_PARAMETER;
  m_assoc.bytesInBuffer = 0;
  m_assoc.state = 0;
  m_assoc.timeout = config->m_timeout;
  if (!m_assoc.socket) {
    m_assoc.socket = DcmPALFactory()->CreateSocket();
    if (!m_assoc.socket) return DCM_ERR_OUT_OF_MEMORY;
    if (!m_assoc.socket->Create(0)) {
      DcmNetLog::RecordPlatformError("DcmSCU::InitAssocParam, socket create error");
      return DCM_ERR_SOCKET_CREATE;
    }
  }
  DcmAssocRQPDU* rq = static_cast<DcmAssocRQPDU*>(GetPDU(1));
  rq->SetAppContext(config->m_appContextNames.empty() ? "" : config->m_appContextNames[0].c_str());
  char classUID[65] = {};
  DcmUID::GetImplementationClassUID(classUID);
  rq->SetUserInfo(m_assoc.localMaxLength, classUID, DcmUID::kImplementationVersionName, nullptr);
  const DcmStatus& titles = rq->SetAETitles(config->m_remote.aeTitle, config->m_local.aeTitle);
  if (titles.IsError()) {
    DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_ERROR,
                                          "DcmSCU::InitAssocParam, the local or the remote AE title is empty\n");
    return titles;
  }
  m_presContextCounter = 0;
  m_messageID = 0;
  return DCM_NORMAL;
}

const DcmStatus& DcmSCU::AddPresentationContexts(const char* abstractSyntax) {
  DcmAssocRQPDU* rq = static_cast<DcmAssocRQPDU*>(GetPDU(1));
  if (!m_assoc.config || !rq || !abstractSyntax) return DCM_ERR_ILLEGAL_CALL;
  m_presContextCounter = m_presContextCounter == 0 ? 1 : static_cast<uint8_t>(m_presContextCounter + 2);
  for (const std::string& ts : m_assoc.config->m_vpLocalTransSyntax) {
    rq->AddPresContext(m_presContextCounter, abstractSyntax, ts.c_str());
    m_presContextCounter = static_cast<uint8_t>(m_presContextCounter + 2);
  }
  return DCM_NORMAL;
}

const DcmStatus& DcmSCU::Associate() {
  if (m_associated) {
    const DcmStatus& r = Release();
    if (r.IsError()) return r;
  }
  const DcmStatus& c = StateEvent(EVT_A_ASSOCIATE_RQ_LOCAL, m_assoc.state);
  if (c.IsError()) return c;
  const DcmStatus& s = StateEvent(EVT_TRANSPORT_CONFIRM, m_assoc.state);
  if (s.IsError()) {
    StateEvent(EVT_TRANSPORT_CLOSED, m_assoc.state);
    return s;
  }
  int32_t event = EVT_RECEIVE_FAILED;
  const DcmStatus& w = WaitForPDU(event);
  if (!w.IsError()) {
    const DcmStatus& r = StateEvent(event, m_assoc.state);
    if (r.IsGood()) m_associated = 1;
    return r;
  }
  StateEvent(event, m_assoc.state);
  StateEvent(EVT_A_ABORT_RQ_LOCAL, m_assoc.state);
  CloseConnection();
  m_associated = 0;
  return w;
}

const DcmStatus& DcmSCU::Release() {
  const DcmStatus* result = &StateEvent(EVT_A_RELEASE_RQ_LOCAL, m_assoc.state);
  if (result->IsError()) return *result;
  int32_t event = EVT_RECEIVE_FAILED;
  const DcmStatus& w = WaitForPDU(event);
  result = w.IsError() ? &w : &StateEvent(event, m_assoc.state);
  CloseConnection();
  m_associated = 0;
  return *result;
}

const DcmStatus& DcmSCU::Abort() {
  const DcmStatus& s = StateEvent(EVT_A_ABORT_RQ_LOCAL, m_assoc.state);
  CloseConnection();
  m_associated = 0;
  return s;
}

const DcmStatus& DcmSCU::FindRequestedContext(std::string& ts, uint8_t& id, bool fallback) {
  id = 0;
  DcmAssocRQPDU* rq = static_cast<DcmAssocRQPDU*>(GetPDU(1));
  const DcmAcceptedContext* found = nullptr;
  for (const DcmAcceptedContext& c : m_assoc.acceptedContexts)
    if (c.transferSyntax == ts) {
      found = &c;
      break;
    }
  if (!found) {
    if (!fallback || m_assoc.acceptedContexts.empty()) return DCM_ERR_NO_PRESENTATION_CONTEXT;
    found = &m_assoc.acceptedContexts.front();
    ts = found->transferSyntax;
  }
  if (!rq) return DCM_ERR_ILLEGAL_CALL;
  if (!rq->HasPresContext(found->id)) return DCM_ERR_NO_PRESENTATION_CONTEXT;
  id = found->id;
  return DCM_NORMAL;
}

const DcmStatus& DcmSCU::FindAcceptedContext(std::string& ts, const char* abstractSyntax, uint8_t& id,
                                             bool fallback) {
  id = 0;
  DcmAssocRQPDU* rq = static_cast<DcmAssocRQPDU*>(GetPDU(1));
  if (!rq) return DCM_ERR_ILLEGAL_CALL;
  if (!abstractSyntax) return DCM_ERR_NO_PRESENTATION_CONTEXT;
  const DcmAcceptedContext* first = nullptr;
  const DcmAcceptedContext* answer = nullptr;
  for (const DcmAcceptedContext& c : m_assoc.acceptedContexts) {
    const char* as = rq->GetAbstractSyntax(c.id);
    if (!as) break;
    if (std::strcmp(as, abstractSyntax) != 0) continue;
    if (!first) first = &c;
    if (c.transferSyntax == ts) {
      answer = &c;
      break;
    }
  }
  if (!answer) {
    if (!fallback || !first) return DCM_ERR_NO_PRESENTATION_CONTEXT;
    answer = first;
    ts = answer->transferSyntax;
  }
  id = answer->id;
  return DCM_NORMAL;
}

const DcmStatus& DcmSCU::SendMessage(DcmCmdSet* cmd, DcmDataset* data, const char* abstractSyntax) {
  DcmPDataPDU* pdata = GetPDataPDU();
  if (!pdata) return DCM_ERR_PROTOCOL;
  std::string ts = m_assoc.config ? m_assoc.config->m_defaultTransferSyntax : "1.2.840.10008.1.2";
  uint8_t id = 0;
  const DcmStatus& f = FindAcceptedContext(ts, abstractSyntax, id, true);
  if (f.IsError()) return f;
  pdata->Reset();
  const DcmStatus& a = pdata->AddPDV(cmd, DcmPDV::PDV_COMMAND, false, true);
  if (a.IsError()) return a;
  if (data) {
    const DcmStatus& d = pdata->AddPDV(data, DcmPDV::PDV_DATASET, false, true);
    if (d.IsError()) return d;
  }
  pdata->SetContext(id, ts.c_str());
  const DcmStatus& s = StateEvent(EVT_P_DATA_RQ, m_assoc.state);
  pdata->Reset();
  return s;
}

const DcmStatus& DcmSCU::ReceiveMessage(int32_t total, int32_t slice) {
  DcmPDataPDU* pdata = GetPDataPDU();
  if (!pdata) return DCM_ERR_PROTOCOL;
  pdata->Reset();
  int32_t event = EVT_RECEIVE_FAILED;
  // Without a total the association's own time-out bounds one plain wait.
  const DcmStatus& w = total > 0 ? WaitForPDUSliced(event, total, slice) : WaitForPDU(event);
  if (w.IsError()) return w;
  if (event != EVT_P_DATA_TF_PDU_RCV) {
    // An abort or release request instead of the answer ends the exchange.
    const DcmStatus& s = StateEvent(event, m_assoc.state);
    return s.IsError() ? s : DCM_ERR_PROTOCOL;
  }
  const DcmStatus& s = StateEvent(event, m_assoc.state);
  if (s.IsError()) return s;
  if (!pdata->GetCommandSet()) return DCM_ERR_PROTOCOL;
  return s;
}

// ------------------------------------------------------- verification SCU

DcmVerifySCU::DcmVerifySCU() : m_result(new DcmDataset()) {}

DcmVerifySCU::~DcmVerifySCU() { delete m_result; }

const DcmStatus& DcmVerifySCU::DIMSE_echoUser() {
  m_errorComment.clear();
  DcmNetLog::Trace("DcmVerifySCU::DIMSE_echoUser, Prepare Cmd Set\n");
  CEchoRQCmd cmd;
  uint16_t id = NextMessageID();
  const DcmStatus& b = DcmCmd::BuildCEchoRQ(cmd, id, kVerification);
  if (b.IsError()) return b;
  DcmNetLog::Trace("DcmVerifySCU::DIMSE_echoUser, Send C-Echo RQ\n");
  const DcmStatus& s = SendMessage(&cmd, nullptr, kVerification);
  if (s.IsError()) return s;
  // One plain wait for the answer: the notifier hears of an error comment,
  // not of silence.
  const DcmStatus& r = ReceiveMessage(0, 0);
  if (r.IsError()) return r;
  DcmNetLog::Trace("DcmVerifySCU::DIMSE_echoUser, Receive C-Echo Rsp, Start parse Rsp\n");
  DcmCmdSet* rsp = GetPDataPDU()->GetCommandSet();
  uint16_t field = 0, responded = 0, status = 0;
  if (DcmCmd::GetCommandField(*rsp, field).IsError() || field != DIMSE_C_ECHO_RSP) return DCM_ERR_INVALID_VALUE;
  const DcmStatus& g = DcmCmd::GetResponseIDAndStatus(*rsp, responded, status);
  if (g.IsError()) return g;
  if (responded != id) return DCM_ERR_INVALID_VALUE;
  const DcmStatus& result = MapDimseStatus(status);
  std::string comment;
  if (rsp->FindString(0x0000, 0x0902, comment)) {
    m_errorComment = comment;
    DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_ERROR, "Error Comment : %s\n",
                                          DcmNetLog::Clean(comment).c_str());
    // The job shows the comment; what the notifier answers changes nothing.
    if (m_notify) m_notify->Notify(this);
  }
  return result;
}

// ------------------------------------------------------------ storage SCU

DcmStorageSCU::DcmStorageSCU() : m_status(&DCM_UNKNOWN) {
  m_memory = DcmPALFactory()->CreateMemoryHandle();
  m_patient = new DcmDataset();
}

DcmStorageSCU::~DcmStorageSCU() {
  if (m_frame && m_memory) m_memory->Free(m_frame);
  DcmPALFactory()->ReleaseMemoryHandle(m_memory);
  delete m_patient;
}

bool DcmStorageSCU::IsSecondaryCaptureClass(const std::string& c) {
  return c == "1.2.840.10008.5.1.4.1.1.7" || c == "1.2.840.10008.5.1.4.1.1.7.4";
}

bool DcmStorageSCU::IsUltrasoundImageClass(const std::string& c) {
  return c == "1.2.840.10008.5.1.4.1.1.6.1" || c == "1.2.840.10008.5.1.4.1.1.6";
}

bool DcmStorageSCU::IsUltrasoundMultiFrameClass(const std::string& c) {
  return c == "1.2.840.10008.5.1.4.1.1.3.1" || c == "1.2.840.10008.5.1.4.1.1.3";
}

bool DcmStorageSCU::IsImageStorageClass(const std::string& c) {
  return IsSecondaryCaptureClass(c) || IsUltrasoundImageClass(c) || IsUltrasoundMultiFrameClass(c);
}

bool DcmStorageSCU::IsSendableWithoutFrames(const std::string& sopClass) const {
  return sopClass != "1.2.840.10008.5.1.4.1.1.88.33" || m_enableSR != 0;
}

bool DcmStorageSCU::IsSent(const std::string& sopClass, int32_t frames) const {
  if (frames == 0) return IsSendableWithoutFrames(sopClass);
  if (IsSecondaryCaptureClass(sopClass) || IsUltrasoundImageClass(sopClass)) return true;
  if (IsUltrasoundMultiFrameClass(sopClass)) return m_allowMultiFrame != 0;
  return false;
}

const DcmStatus& DcmStorageSCU::Notify() {
  if (!m_notify) return DCM_NORMAL;
  m_status = &m_notify->Notify(this);
  return *m_status;
}

namespace {
// The class an object without one is sent as.
std::string StorageClassOf(DcmDataset& ds, int32_t frames) {
  std::string sopClass;
  if (!ds.FindString(0x0008, 0x0016, sopClass))
    sopClass = frames > 1 ? "1.2.840.10008.5.1.4.1.1.3.1"
                          : (frames == 1 ? "1.2.840.10008.5.1.4.1.1.6.1" : "1.2.840.10008.5.1.4.1.1.88.33");
  return sopClass;
}
}  // namespace

const char* DcmStorageSCU::SyntaxForClass(const std::string& sopClass, const char* ts) {
  std::string want = ts;
  uint8_t id = 0;
  if (!IsCompressedUID(ts) || FindAcceptedContext(want, sopClass.c_str(), id, false) == DCM_NORMAL) return ts;
  for (const char* plain : {"1.2.840.10008.1.2.1", "1.2.840.10008.1.2"}) {
    want = plain;
    if (FindAcceptedContext(want, sopClass.c_str(), id, false) == DCM_NORMAL) return plain;
  }
  return ts;
}

bool DcmStorageSCU::PrepareDataset(DcmDataset* ds, const char* ts, int32_t frames, std::string& sopClass) {
  if (!ds->FindString(0x0008, 0x0016, sopClass)) {
    sopClass = StorageClassOf(*ds, frames);
    ds->PutString(0x0008, 0x0016, sopClass.c_str());
  }
  std::string instance;
  if (!ds->FindString(0x0008, 0x0018, instance)) {
    char uid[65] = {};
    DcmUID::GenerateUID(uid);
    ds->PutString(0x0008, 0x0018, uid);
  }
  if (!IsImageStorageClass(sopClass)) return true;
  if (frames == 0) {
    m_status = &DCM_ERR_INVALID_VALUE;
    return false;
  }
  const char* derivation = nullptr;
  switch (m_pixel.compression) {
    case 0: derivation = "Uncompressed"; break;
    case 1: case 2: case 6: derivation = "Lossless"; break;
    case 3: case 100: derivation = "High Quality"; break;
    case 4: case 90: derivation = "Medium Quality"; break;
    case 5: case 80: derivation = "Low Quality"; break;
    default: break;
  }
  if (derivation) ds->PutString(0x0008, 0x2111, derivation);
  uint16_t samples = 1;
  ds->FindUint16(0x0028, 0x0002, samples);
  if (samples < 2) delete ds->Remove(DcmTag(0x0028, 0x0006));
  // The frames come coded for the syntax: the data set says so, the same
  // way the media writer does. The ratio of lossy coding is known only to
  // the provider that coded them.
  uint32_t coder = 0;
  if (DcmCoderOfTransferSyntax(DcmTransferSyntax(ts).GetBit(), coder)) DcmAnnounceCoding(*ds, coder);
  return true;
}

const DcmStatus& DcmStorageSCU::AdjustPixelModule(DcmDataset* ds, int32_t frames) {
  uint16_t rows = 0, columns = 0, samples = 0;
  if (!ds->FindUint16(0x0028, 0x0010, rows) || !ds->FindUint16(0x0028, 0x0011, columns) ||
      !ds->FindUint16(0x0028, 0x0002, samples))
    return DCM_NORMAL;
  if (frames < 0) return DCM_ERR_INVALID_VALUE;
  const bool crop = m_pixel.resize.resize != 0;
  if (crop) {
    // The provider cannot deliver a rectangle outside the image.
    if (m_pixel.resize.width == 0 || m_pixel.resize.height == 0 ||
        uint32_t(m_pixel.resize.x) + m_pixel.resize.width > columns ||
        uint32_t(m_pixel.resize.y) + m_pixel.resize.height > rows)
      return DCM_ERR_ILLEGAL_PARAMETER;
    rows = m_pixel.resize.height;
    columns = m_pixel.resize.width;
    ds->PutUint16(0x0028, 0x0010, rows);
    ds->PutUint16(0x0028, 0x0011, columns);
  }
  uint16_t newSamples = samples;
  const char* photometric = nullptr;
  switch (m_pixel.colortype) {
    case 0: break;
    case 1: newSamples = 3; photometric = "RGB"; break;
    case 2: newSamples = 1; photometric = "MONOCHROME2"; break;
    default: return DCM_ERR_ILLEGAL_PARAMETER;
  }
  const bool samplesChanged = newSamples != samples;
  if (samplesChanged) {
    ds->PutUint16(0x0028, 0x0002, newSamples);
    if (ds->FindElement(0x0028, 0x0004)) ds->PutString(0x0028, 0x0004, photometric);
    if (samples == 1 && newSamples == 3 && !ds->FindElement(0x0028, 0x0006)) ds->PutUint16(0x0028, 0x0006, 0);
  }
  if (crop || samplesChanged) {
    uint16_t bitsAllocated = 8;
    ds->FindUint16(0x0028, 0x0100, bitsAllocated);
    // The announced length counts bytes, so 16-bit samples count twice.
    uint64_t bytes = uint64_t(newSamples) * columns * rows * uint64_t(frames) * ((bitsAllocated + 7u) / 8u);
    if (bytes >= 0xFFFFFFFFull) return DCM_ERR_INVALID_VALUE;
    int32_t vr = bitsAllocated > 8 ? EVR_OW : EVR_OB;
    delete ds->Remove(DcmTag(0x7FE0, 0x0010));
    ds->Insert(new DcmPixelData(DcmTag(0x7FE0, 0x0010, vr), static_cast<uint32_t>(bytes)), true);
  }
  if (crop && (m_pixel.resize.x != 0 || m_pixel.resize.y != 0)) {
    // Region coordinates are relative to the image's top left corner; every
    // region moves with the crop (a region left of or above the crop starts
    // at 0 rather than wrapping round).
    auto* regions = dynamic_cast<DcmSequenceOfItems*>(ds->FindElement(0x0018, 0x6011));
    for (uint32_t i = 0; regions && i < regions->Card(); ++i) {
      DcmItem* item = regions->GetItem(i);
      if (!item) continue;
      const struct {
        uint16_t element;
        uint32_t shift;
      } coords[] = {{0x6018, m_pixel.resize.x},
                    {0x601C, m_pixel.resize.x},
                    {0x601A, m_pixel.resize.y},
                    {0x601E, m_pixel.resize.y}};
      for (const auto& c : coords) {
        uint32_t v = 0;
        if (item->FindUint32(0x0018, c.element, v)) item->PutUint32(0x0018, c.element, v > c.shift ? v - c.shift : 0);
      }
    }
  }
  return DCM_NORMAL;
}

const DcmStatus& DcmStorageSCU::ProcessStorage(DcmShareData& images, const char* ts) {
  m_status = &DCM_NORMAL;
  int32_t n = images.GetImageNum();
  // The service console shows how many images a job brings, whatever the log
  // level says.
  std::printf("DCM ProcessStorage... = %d .\n", n);
  std::fflush(stdout);
  if (n <= 0) {
    DcmNetLog::Trace("DcmStorageSCU::ProcessStorage, image number is zero \n");
    m_status = &DCM_ERR_INVALID_VALUE;
    return *m_status;
  }
  DcmNetLog::Trace("DcmStorageSCU::ProcessStorage, start to send images. Image num: %d\n", n);
  double share = 100.0 / static_cast<double>(static_cast<uint32_t>(n));
  bool skipped = false;
  const TmpFileShareParam asked = m_pixel;
  for (int32_t i = 0; i < n; ++i) {
    m_pixel = asked;
    m_patient->Clear();
    DcmNetLog::Trace("DcmStorageSCU::ProcessStorage, send the image %d of %d image(s)\n", i, n);
    DcmDataset* ds = images.GetImageDataset(i);
    if (!ds) {
      m_status = &DCM_ERR_INVALID_VALUE;
      break;
    }
    std::string text;
    if (ds->FindString(0x0010, 0x0020, text)) m_patient->PutString(0x0010, 0x0020, text.c_str());
    if (ds->FindString(0x0010, 0x0010, text)) m_patient->PutString(0x0010, 0x0010, text.c_str());
    int32_t frames = 0;
    if (ds->FindElement(0x7FE0, 0x0010)) {
      frames = 1;
      std::string nf;
      if (ds->FindString(0x0028, 0x0008, nf)) frames = std::atoi(nf.c_str());
    }
    if (frames != 0) {
      const DcmStatus& a = AdjustPixelModule(ds, frames);
      if (a.IsError()) {
        m_status = &a;
        DcmNetLog::Trace("DcmStorageSCU::ProcessStorage, corrupt data in the image %d of %d image(s)\n", i, n);
        delete ds;
        break;
      }
    }
    // The frames are made for the syntax they go in: plain when the peer
    // took no compressed one for the class.
    const char* syntax = SyntaxForClass(StorageClassOf(*ds, frames), ts);
    if (syntax != ts) m_pixel.compression = 0;
    std::string sopClass;
    if (!PrepareDataset(ds, syntax, frames, sopClass) || m_status->IsError()) {
      DcmNetLog::Trace("DcmStorageSCU::ProcessStorage, corrupt data in the image %d of %d image(s)\n", i, n);
      delete ds;
      break;
    }
    if (!IsSent(sopClass, frames)) {
      // A skipped object is not a success: the job learns of it at the end.
      skipped = true;
      DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_ERROR,
                                            "DcmStorageSCU::ProcessStorage, image %d of class %s not sent\n", i,
                                            DcmNetLog::Clean(sopClass).c_str());
      m_progress = share;
      if (Notify().IsError()) {
        delete ds;
        break;
      }
      delete ds;
      continue;
    }
    m_status = &SendImage(images, share, ds, i, syntax, frames);
    delete ds;
    if (m_status->IsError()) {
      DcmNetLog::Trace("DcmStorageSCU::ProcessStorage, failed to process image index: %d\n", i);
      break;
    }
  }
  m_pixel = asked;
  if (skipped && !m_status->IsError()) m_status = &DCM_DIMSE_SOP_CLASS_NOT_SUPPORTED;
  return *m_status;
}

const DcmStatus& DcmStorageSCU::SendPData(DcmIOBuffer* buffer, const char* sopClass, const char* ts, bool last,
                                          bool padEven) {
  DcmPDataPDU* pdata = GetPDataPDU();
  std::string want = ts;
  uint8_t id = 0;
  const DcmStatus& f = FindAcceptedContext(want, sopClass, id, !IsCompressedUID(ts));
  if (f.IsError()) return f;
  if (buffer) {
    const DcmStatus& a = pdata->AddBufferPDV(buffer, false, last, padEven);
    if (a.IsError()) return a;
  }
  pdata->SetLastFlag(last);
  pdata->SetContext(id, want.c_str());
  const DcmStatus& s = StateEvent(EVT_P_DATA_RQ, m_assoc.state);
  if (s == DCM_NORMAL) pdata->Reset();
  return s;
}

const DcmStatus& DcmStorageSCU::SendImage(DcmShareData& images, double share, DcmDataset* ds, int32_t index,
                                          const char* ts, int32_t frames) {
  std::string sopClass, sopInstance;
  ds->FindString(0x0008, 0x0016, sopClass);
  ds->FindString(0x0008, 0x0018, sopInstance);
  CStoreRQCmd cmd;
  m_requestID = NextMessageID();
  const DcmStatus& b =
      DcmCmd::BuildCStoreRQ(cmd, m_requestID, sopClass.c_str(), sopInstance.c_str(), 0, 0, nullptr);
  if (b.IsError()) return b;
  DcmPDataPDU* pdata = GetPDataPDU();
  if (!pdata) return DCM_ERR_PROTOCOL;
  pdata->Reset();
  pdata->AddPDV(&cmd, DcmPDV::PDV_COMMAND, false, true);

  // Which syntax the frames travel in decides whether they can be streamed.
  std::string acceptedTs = ts;
  uint8_t ctx = 0;
  const DcmStatus& fc = FindAcceptedContext(acceptedTs, sopClass.c_str(), ctx, !IsCompressedUID(ts));
  if (fc.IsError()) return fc;
  DcmTransferSyntax xfer(acceptedTs.c_str());
  uint16_t bitsAllocated = 8;
  ds->FindUint16(0x0028, 0x0100, bitsAllocated);
  // In an encapsulated syntax the provider's frames are the raw bytes of the
  // whole encapsulated element (header, offset table, one item per frame and,
  // after the last, the delimiter), and the data set's Pixel Data is an empty
  // placeholder that writes nothing. A data set that already carries its
  // pixels goes as it is.
  bool encapsulatedFrames = false;
  if (frames > 0 && xfer.IsEncapsulated()) {
    DcmElement* e = ds->FindElement(0x7FE0, 0x0010);
    DcmPixelData* pd = e && e->Ident() == EIDENT_pixelData ? static_cast<DcmPixelData*>(e) : nullptr;
    encapsulatedFrames = pd && !pd->HasNativeValue() && !pd->GetPixelSequence();
  }
  bool streamFrames = frames > 0 && (!xfer.IsEncapsulated() || encapsulatedFrames);
  DcmDataset* trailing = nullptr;
  if (streamFrames && !encapsulatedFrames) {
    uint16_t rows = 0, columns = 0, samples = 1;
    ds->FindUint16(0x0028, 0x0010, rows);
    ds->FindUint16(0x0028, 0x0011, columns);
    ds->FindUint16(0x0028, 0x0002, samples);
    // The announced length counts the bytes per sample, and is even.
    uint64_t bytes = static_cast<uint64_t>(rows) * columns * samples * ((bitsAllocated + 7) / 8) *
                     static_cast<uint64_t>(frames);
    if (bytes & 1) ++bytes;
    if (bytes == 0 || bytes >= 0xFFFFFFFFull) return DCM_ERR_INVALID_VALUE;
    int32_t vr = (bitsAllocated == 16) ? EVR_OW : EVR_OB;
    delete ds->Remove(DcmTag(0x7FE0, 0x0010));
    ds->Insert(new DcmPixelData(DcmTag(0x7FE0, 0x0010, vr), static_cast<uint32_t>(bytes)), true);
  }
  if (streamFrames) {
    trailing = ds->SplitAbove(DcmTag(0x7FE0, 0x0010));
    if (trailing && trailing->Card() == 0) {
      delete trailing;
      trailing = nullptr;
    }
  }
  pdata->AddPDV(ds, DcmPDV::PDV_DATASET, false, !streamFrames);
  const DcmStatus* s = &SendPData(nullptr, sopClass.c_str(), ts, !streamFrames, false);
  if (s->IsError()) {
    delete trailing;
    return *s;
  }
  // Every fragment but the last must be of even length: a frame of odd
  // length hands its last byte on to the next one.
  std::vector<uint8_t> joined;
  bool carried = false;
  uint8_t carry = 0;
  for (int32_t k = 0; streamFrames && k < frames; ++k) {
    DcmNetLog::Trace("DcmStorageSCU::SendImage, process image index: %d, frame num: %d\n", index, k);
    m_progress = share / frames;
    if (Notify().IsError()) {
      delete trailing;
      return *m_status;
    }
    bool lastFrame = k == frames - 1;
    if (!images.GetImageFrame(index, k, m_frame, m_frameLength, m_pixel) || m_frameLength == 0) {
      delete trailing;
      return DCM_ERR_INVALID_VALUE;
    }
    if (xfer.GetByteOrder() == EBO_BigEndian && bitsAllocated == 16) {
      for (uint32_t i = m_frameLength & ~1u; i >= 2; i -= 2) std::swap(m_frame[i - 2], m_frame[i - 1]);
    }
    uint8_t* bytes = m_frame;
    uint64_t length = m_frameLength;
    if (carried || ((length & 1) && !lastFrame)) {
      joined.clear();
      if (carried) joined.push_back(carry);
      joined.insert(joined.end(), m_frame, m_frame + m_frameLength);
      carried = !lastFrame && (joined.size() & 1);
      if (carried) {
        carry = joined.back();
        joined.pop_back();
      }
      bytes = joined.data();
      length = joined.size();
    }
    DcmMemBuffer frame(true, bytes, length);
    s = &SendPData(&frame, sopClass.c_str(), ts, lastFrame && !trailing, lastFrame);
    if (!(*s == DCM_NORMAL)) {
      delete trailing;
      return *s;
    }
  }
  if (trailing) {
    pdata->Reset();
    pdata->AddPDV(trailing, DcmPDV::PDV_DATASET, true, true);
    s = &SendPData(nullptr, sopClass.c_str(), ts, true, false);
    if (s->IsError()) return *s;
  }
  if (!streamFrames) {
    m_progress = share;
    if (Notify().IsError()) return *m_status;
  }
  return CStoreRSP();
}

const DcmStatus& DcmStorageSCU::CStoreRSP() {
  m_errorComment.clear();
  DcmNetLog::Trace("DcmStorageSCU::CStoreRSP, Receive Storage Rsp\n");
  m_progress = 0;
  const DcmStatus& r = ReceiveMessage(kResponseWaitTotal, m_responseSlice);
  if (r.IsError()) return r;
  DcmCmdSet* rsp = GetPDataPDU()->GetCommandSet();
  uint16_t field = 0, responded = 0, status = 0;
  const DcmStatus& f = DcmCmd::GetCommandField(*rsp, field);
  if (f.IsError()) return f;
  const DcmStatus& g = DcmCmd::GetResponseIDAndStatus(*rsp, responded, status);
  if (field != DIMSE_C_STORE_RSP || (g == DCM_NORMAL && responded != m_requestID)) return DCM_ERR_INVALID_VALUE;
  if (g.IsError()) return g;
  std::string comment;
  if (rsp->FindString(0x0000, 0x0902, comment)) {
    m_errorComment = comment;
    DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_ERROR, "Error Comment : %s\n",
                                          DcmNetLog::Clean(comment).c_str());
    m_progress = 0;
    Notify();
  }
  return MapDimseStatus(status);
}
