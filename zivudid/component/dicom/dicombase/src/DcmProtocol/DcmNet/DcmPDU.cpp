#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmPDU.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmWire.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"

using namespace DcmWire;

namespace {
const char* const kAppContext = "1.2.840.10008.3.1.1.1";

void RecordPlatformError(const char* text) {
  IDcmPALFactory* f = DcmPALFactory();
  IDcmPALErr* e = f->GetErrorObject();
  DcmLastErrorRecord::GetInstance().SetErrorCodeWithLog(e ? e->GetLastError() : 0, text);
  f->ReleaseErrorObject(e);
}

// Receives one PDU; 'failure' is what a broken body read gives.
const DcmStatus& ReceiveOne(IDcmSocket* socket, uint8_t* buffer, uint32_t limit, uint32_t& received,
                            uint32_t timeout, const DcmStatus& bodyFailure, bool headerIsProtocol) {
  received = 0;
  if (!buffer || !socket || limit < 6) return DCM_ERR_ILLEGAL_CALL;
  uint32_t got = 0;
  if (!socket->ReceiveExact(buffer, 6, &got, static_cast<int32_t>(timeout), 1) || got != 6) {
    RecordPlatformError("DcmPDU::RecvNextPDU, socket DefragmentTCP error");
    if (headerIsProtocol) return DCM_ERR_PROTOCOL;
    return socket->GetLastErrorKind() == 13 ? DCM_ERR_TIMEOUT : DCM_ERR_SOCKET_IO;
  }
  received = 6;
  uint32_t length = Get32(buffer + 2);
  if (length > limit - 6) return DCM_ERR_BAD_PDU_LENGTH;
  if (length) {
    got = 0;
    if (!socket->ReceiveExact(buffer + 6, length, &got, static_cast<int32_t>(timeout), 1) || got != length) {
      RecordPlatformError("DcmPDU::RecvNextPDU, socket DefragmentTCP error");
      return bodyFailure;
    }
  }
  received += length;
  return DCM_NORMAL;
}
}  // namespace

DCM_ASSOC_PARAM::~DCM_ASSOC_PARAM() { ReleaseSocket(); }

void DCM_ASSOC_PARAM::ReleaseSocket() {
  if (!socket) return;
  socket->Close();
  DcmPALFactory()->ReleaseSocket(socket);
  socket = nullptr;
}

const char* DCM_ASSOC_PARAM::FindAcceptedTransferSyntax(uint8_t id) const {
  for (const DcmAcceptedContext& c : acceptedContexts)
    if (c.id == id) return c.transferSyntax.c_str();
  return nullptr;
}

const DcmStatus& ReceivePDU(IDcmSocket* socket, uint8_t* buffer, uint32_t limit, uint32_t& received,
                            uint32_t timeout) {
  return ReceiveOne(socket, buffer, limit, received, timeout, DCM_ERR_PROTOCOL, false);
}

uint32_t DcmPDU::BodyAvailable() const {
  if (!m_assoc || m_assoc->bytesInBuffer < 6) return 0;
  return static_cast<uint32_t>(m_assoc->bytesInBuffer) - 6;
}

void DcmPDU::CloseSocket() {
  if (m_assoc && m_assoc->socket) m_assoc->socket->Close();
}

const DcmStatus& DcmPDU::BuildHeader() {
  if (!m_assoc || !m_assoc->pduBuffer) return DCM_ERR_PDU_BUFFER_TOO_SMALL;
  uint64_t total = static_cast<uint64_t>(m_pduLength) + 6;
  // The negotiated maximum bounds P-DATA-TF only; an association answer for
  // many contexts may well be longer than a small peer's maximum.
  if ((m_type == 4 && m_assoc->maxPDULength < total) || m_assoc->bufferSize < total)
    return DCM_ERR_PDU_BUFFER_TOO_SMALL;
  if (m_type < 1 || m_type > 7) return DCM_ERR_PROTOCOL;
  uint8_t* b = m_assoc->pduBuffer;
  b[0] = static_cast<uint8_t>(m_type);
  b[1] = 0;
  Put32(b + 2, m_pduLength);
  m_assoc->bytesInBuffer = 6;
  return DCM_NORMAL;
}

const DcmStatus& DcmPDU::ParseHeader() {
  if (!m_assoc || !m_assoc->pduBuffer || m_assoc->bytesInBuffer < 6) return DCM_ERR_PROTOCOL;
  const uint8_t* b = m_assoc->pduBuffer;
  if (b[0] != m_type) return DCM_ERR_PROTOCOL;
  m_pduLength = Get32(b + 2);
  if (m_pduLength > m_assoc->receiveLimit) return DCM_ERR_BAD_MAX_LENGTH;
  // The body must be what was actually received.
  if (m_pduLength > BodyAvailable()) return DCM_ERR_BAD_PDU_LENGTH;
  return DCM_NORMAL;
}

const DcmStatus& DcmPDU::BuildAndSend() {
  if (!m_assoc) return DCM_ERR_ILLEGAL_CALL;
  Prepare();
  for (;;) {
    m_outside = nullptr;
    m_outsideLength = 0;
    const DcmStatus& s = Build();
    if (!(s == DCM_NORMAL || s == DCM_WARN_STREAM_INCOMPLETE)) return s;
    if (m_assoc->bytesInBuffer != 0) {
      uint32_t sent = 0;
      const auto head = static_cast<uint32_t>(m_assoc->bytesInBuffer);
      const auto timeout = static_cast<int32_t>(m_assoc->timeout);
      if (!m_assoc->socket ||
          !(m_outside ? m_assoc->socket->SendPair(m_assoc->pduBuffer, head, m_outside, m_outsideLength, &sent,
                                                  timeout, 1)
                      : m_assoc->socket->Send(m_assoc->pduBuffer, head, &sent, timeout, 1))) {
        RecordPlatformError("DcmPDU::BuildAndSend, socket write error");
        return DCM_ERR_SOCKET_IO;
      }
    }
    if (!(s == DCM_WARN_STREAM_INCOMPLETE)) return s;
  }
}

const DcmStatus& DcmPDU::RecvNextPDU() {
  const DcmStatus* s = &Parse();
  while (*s == DCM_WARN_STREAM_INCOMPLETE) {
    uint32_t received = 0;
    m_assoc->bytesInBuffer = 0;
    uint32_t limit = m_assoc->receiveLimit < m_assoc->bufferSize ? m_assoc->receiveLimit : m_assoc->bufferSize;
    const DcmStatus& r = ReceiveOne(m_assoc->socket, m_assoc->pduBuffer, limit, received, m_assoc->timeout,
                                    DCM_ERR_PROTOCOL, false);
    if (!(r == DCM_NORMAL) || m_assoc->pduBuffer[0] != m_type) return DCM_ERR_PROTOCOL;
    m_assoc->bytesInBuffer = static_cast<int32_t>(received);
    s = &Parse();
  }
  return *s;
}

// ---- A-ASSOCIATE-RQ ----

DcmAssocRQPDU::DcmAssocRQPDU() : DcmPDU(1) {
  std::memset(m_called, ' ', 16);
  m_called[16] = 0;
  std::memset(m_calling, ' ', 16);
  m_calling[16] = 0;
}

// A title of spaces alone names nobody: a peer refuses the association,
// and some only by keeping silent until our time-out.
static bool IsBlankTitle(const char* title) {
  for (size_t i = 0; i < 16 && title[i]; ++i)
    if (title[i] != ' ') return false;
  return true;
}

const DcmStatus& DcmAssocRQPDU::SetAETitles(const char* called, const char* calling) {
  if (!called || !calling || IsBlankTitle(called) || IsBlankTitle(calling)) return DCM_ERR_ILLEGAL_PARAMETER;
  std::memset(m_called, ' ', 16);
  std::memcpy(m_called, called, std::min<size_t>(16, std::strlen(called)));
  std::memset(m_calling, ' ', 16);
  std::memcpy(m_calling, calling, std::min<size_t>(16, std::strlen(calling)));
  return DCM_NORMAL;
}

const DcmStatus& DcmAssocRQPDU::AddPresContext(uint8_t id, const char* abstractSyntax, const char* transferSyntax) {
  if (!abstractSyntax || !transferSyntax) return DCM_ERR_ILLEGAL_PARAMETER;
  auto pc = std::make_unique<ItemPresContext>();
  pc->SetID(id);
  pc->SetAbstractSyntax(abstractSyntax);
  pc->AddTransferSyntax(transferSyntax);
  m_contexts.push_back(std::move(pc));
  return DCM_NORMAL;
}

const char* DcmAssocRQPDU::GetAbstractSyntax(uint8_t id) const {
  for (auto& c : m_contexts)
    if (c->GetID() == id) return c->GetAbstractSyntax();
  return nullptr;
}

bool DcmAssocRQPDU::HasPresContext(uint8_t id) const { return GetAbstractSyntax(id) != nullptr; }

void DcmAssocRQPDU::GetUserInfo(uint32_t& maxLength, std::string& classUID, std::string& version) const {
  maxLength = m_userInfo.GetMaxLength();
  classUID = m_userInfo.GetClassUID();
  version = m_userInfo.GetVersion() ? m_userInfo.GetVersion() : "";
}

const DcmStatus& DcmAssocRQPDU::Build() {
  uint32_t len = m_appContext.GetLength() + m_userInfo.GetLength() + 68;
  for (auto& c : m_contexts) len += c->GetLength();
  m_pduLength = len;
  const DcmStatus& h = BuildHeader();
  if (!(h == DCM_NORMAL)) return h;
  uint8_t* b = m_assoc->pduBuffer;
  uint32_t room = m_pduLength + 6;
  Put16(b + 6, m_version);
  Put16(b + 8, 0);
  std::memcpy(b + 10, m_called, 16);
  std::memcpy(b + 26, m_calling, 16);
  std::memset(b + 42, 0, 32);
  uint32_t pos = 74;
  uint32_t n = m_appContext.Write(b + pos, room - pos);
  if (n == 0) return DCM_ERR_ILLEGAL_CALL;
  pos += n;
  for (auto& c : m_contexts) {
    n = c->Write(b + pos, room - pos);
    if (n == 0) return DCM_ERR_ILLEGAL_CALL;
    pos += n;
  }
  n = m_userInfo.Write(b + pos, room - pos);
  if (n == 0) return DCM_ERR_ILLEGAL_CALL;
  pos += n;
  if (pos != room) return DCM_ERR_ILLEGAL_CALL;
  m_assoc->bytesInBuffer = static_cast<int32_t>(room);
  return DCM_NORMAL;
}

const DcmStatus& DcmAssocRQPDU::Parse() {
  const DcmStatus& h = ParseHeader();
  if (!(h == DCM_NORMAL)) return h;
  if (m_pduLength < 68) return DCM_ERR_CORRUPTED_DATA;
  const uint8_t* b = m_assoc->pduBuffer;
  m_version = Get16(b + 6);
  std::memcpy(m_called, b + 10, 16);
  m_called[16] = 0;
  std::memcpy(m_calling, b + 26, 16);
  m_calling[16] = 0;
  uint32_t end = m_pduLength + 6;
  uint32_t pos = 74;
  while (pos < end) {
    uint8_t type = b[pos];
    uint32_t n = 0;
    if (type == 0x10) {
      n = m_appContext.Parse(b + pos, end - pos);
    } else if (type == 0x20) {
      auto pc = std::make_unique<ItemPresContext>();
      n = pc->Parse(b + pos, end - pos);
      if (n) m_contexts.push_back(std::move(pc));
    } else if (type == 0x50) {
      n = m_userInfo.Parse(b + pos, end - pos);
      if (n) m_haveUserInfo = true;
    } else {
      break;
    }
    if (n == 0) return DCM_ERR_CORRUPTED_DATA;
    pos += n;
  }
  return DCM_NORMAL;
}

const DcmStatus& DcmAssocRQPDU::AE_1_TransportConnect() {
  char host[64] = {};
  int port = 0;
  char address[65] = {};
  std::memcpy(address, m_assoc->peerAddress, 64);
  if (std::sscanf(address, "%63[^:]:%d", host, &port) != 2 || port <= 0 || port > 65535)
    return DCM_ERR_ILLEGAL_PARAMETER;
  if (!m_assoc->socket) return DCM_ERR_CONNECT;
  if (!m_assoc->socket->Connect(host, static_cast<uint16_t>(port), static_cast<int32_t>(m_assoc->timeout), 1)) {
    char text[64] = {};
    int32_t code = 0;
    m_assoc->socket->GetErrorText(text, sizeof(text), &code);
    DCM_ERR_CONNECT.SetText(text, code);
    RecordPlatformError("DcmAssocRQPDU::AE_1_TransportConnect, socket connect error");
    return DCM_ERR_CONNECT;
  }
  // A server set up for TLS is never spoken to in clear: the request goes
  // out only once the handshake has verified the server, and that the
  // certificate is the one of the host the service names.
  const DcmConfigParam* config = m_assoc->config;
  if (config && config->m_remote.tls.enabled) {
    const int32_t tls =
        m_assoc->socket->SecureAsClient(config->m_remote.tls, host, static_cast<int32_t>(m_assoc->timeout));
    if (tls != IDcmSocket::kTlsOk) {
      RecordPlatformError("DcmAssocRQPDU::AE_1_TransportConnect, TLS handshake failed");
      m_assoc->socket->Close();
      if (tls == IDcmSocket::kTlsWrongHost) return DCM_ERR_TLS_WRONG_HOST;
      return tls == IDcmSocket::kTlsNotVerified ? DCM_ERR_TLS_NOT_VERIFIED : DCM_ERR_TLS;
    }
  }
  return DCM_NORMAL;
}

const DcmStatus& DcmAssocRQPDU::CheckRequest() {
  if (std::strcmp(m_appContext.GetText(), kAppContext) != 0) return DCM_ERR_ILLEGAL_CALL;
  if (m_contexts.empty()) return DCM_ERR_ILLEGAL_CALL;
  for (auto& c : m_contexts) {
    if (c->GetAbstractSyntax()[0] == 0 || c->GetTransferSyntaxCount() == 0) return DCM_ERR_ILLEGAL_CALL;
    for (uint32_t i = 0; i < c->GetTransferSyntaxCount(); ++i)
      if (c->GetTransferSyntax(i)[0] == 0) return DCM_ERR_ILLEGAL_CALL;
  }
  if (m_userInfo.GetMaxLength() == 0) return DCM_ERR_ILLEGAL_CALL;
  return DCM_NORMAL;
}

const DcmStatus& DcmAssocRQPDU::DoAction(int32_t action) {
  switch (action) {
    case AE_1: return AE_1_TransportConnect();
    case AE_2: {
      const DcmStatus& c = CheckRequest();
      if (!(c == DCM_NORMAL)) return c;
      return BuildAndSend();
    }
    case AE_6: return RecvNextPDU();
    default: return DCM_ERR_UNEXPECTED_EVENT;
  }
}

namespace {
uint32_t NegotiatedMaxLength(uint32_t current, uint32_t peer, uint32_t bufferSize) {
  uint32_t v = current;
  // The peer's 0 sets no limit of its own.
  if (peer != 0 && peer < v) v = peer;
  if (v == 0) return 0;
  if (v & 1) --v;
  if (v > bufferSize) v = bufferSize;
  return v;
}

bool InList(const std::vector<std::string>& list, const char* uid) {
  for (const std::string& s : list)
    if (s == uid) return true;
  return false;
}
}  // namespace

const DcmStatus& DcmAssocRQPDU::Negotiate(std::vector<DcmNegotiationResult>& results, uint32_t& maxLength,
                                          uint32_t& source, uint32_t& reason) {
  results.clear();
  source = 2;
  reason = 1;
  maxLength = 0;
  if (!m_assoc || !m_assoc->config) return DCM_ERR_ILLEGAL_CALL;
  const DcmConfigParam& cfg = *m_assoc->config;
  // Refusals of the association itself are permanent (result 1): asked
  // again, the same request gets the same answer, and a peer told
  // "transient" would retry for ever.
  if ((m_version & 1) == 0) {
    source = 2;
    reason = 2;  // protocol version not supported
    return DCM_ERR_ASSOC_NOT_ACCEPTABLE;
  }
  if (!InList(cfg.m_appContextNames, m_appContext.GetText())) {
    source = 1;
    reason = 2;  // application context name not supported
    return DCM_ERR_ASSOC_NO_MATCH;
  }
  // The called and calling titles must be the ones this node is set up for.
  std::string called(m_called), calling(m_calling);
  auto trim = [](std::string& s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == 0)) s.pop_back();
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    s.erase(0, i);
  };
  trim(called);
  trim(calling);
  if (cfg.m_checkCalledAETitle && called != cfg.m_local.aeTitle) {
    source = 1;
    reason = 7;  // called AE title not recognised
    return DCM_ERR_ASSOC_NO_MATCH;
  }
  if (!cfg.m_allowedCallingAETitles.empty() && !InList(cfg.m_allowedCallingAETitles, calling.c_str())) {
    source = 1;
    reason = 3;  // calling AE title not recognised
    return DCM_ERR_ASSOC_NO_MATCH;
  }
  std::snprintf(m_assoc->callingAETitle, sizeof(m_assoc->callingAETitle), "%s", calling.c_str());
  if (!m_haveUserInfo || m_contexts.empty()) {
    source = 1;
    reason = 1;  // no reason given
    return m_haveUserInfo ? DCM_ERR_ASSOC_NO_MATCH : DCM_ERR_BAD_MAX_LENGTH;
  }
  CopyRoles(m_userInfo.GetRoles(), m_assoc->roles);
  uint32_t peerMax = m_userInfo.GetMaxLength();
  uint32_t negotiated = NegotiatedMaxLength(m_assoc->maxPDULength, peerMax, m_assoc->bufferSize);
  if (negotiated == 0) return DCM_ERR_BAD_MAX_LENGTH;
  m_assoc->maxPDULength = negotiated;
  maxLength = peerMax;
  // Each context is answered on its own: one this node does not serve is
  // refused in the acceptance (result 3 or 4), also when none is left, so
  // the peer learns which of its classes are not served here.
  for (auto& c : m_contexts) {
    DcmNegotiationResult r{c->GetID(), 4, ""};
    if (InList(cfg.m_abstractSyntaxes, c->GetAbstractSyntax())) {
      for (uint32_t i = 0; i < c->GetTransferSyntaxCount(); ++i) {
        const char* ts = c->GetTransferSyntax(i);
        r.transferSyntax = ts;
        if (InList(cfg.m_vpLocalTransSyntax, ts)) {
          r.result = 0;
          break;
        }
      }
    } else {
      r.result = 3;
      r.transferSyntax = c->GetTransferSyntaxCount() ? c->GetTransferSyntax(0) : "";
    }
    results.push_back(r);
  }
  source = 0;
  reason = 0;
  return DCM_NORMAL;
}

// ---- A-ASSOCIATE-AC ----

const DcmStatus& DcmAssocACPDU::Build() {
  uint32_t len = m_appContext.GetLength() + m_userInfo.GetLength() + 68;
  for (auto& c : m_contexts) len += c->GetLength();
  m_pduLength = len;
  const DcmStatus& h = BuildHeader();
  if (!(h == DCM_NORMAL)) return h;
  uint8_t* b = m_assoc->pduBuffer;
  uint32_t room = m_pduLength + 6;
  Put16(b + 6, m_version);
  std::memset(b + 8, 0, 66);
  uint32_t pos = 74;
  uint32_t n = m_appContext.Write(b + pos, room - pos);
  if (n == 0) return DCM_ERR_ILLEGAL_CALL;
  pos += n;
  for (auto& c : m_contexts) {
    n = c->Write(b + pos, room - pos);
    if (n == 0) return DCM_ERR_ILLEGAL_CALL;
    pos += n;
  }
  n = m_userInfo.Write(b + pos, room - pos);
  if (n == 0) return DCM_ERR_ILLEGAL_CALL;
  pos += n;
  if (pos != room) return DCM_ERR_ILLEGAL_CALL;
  m_assoc->bytesInBuffer = static_cast<int32_t>(room);
  return DCM_NORMAL;
}

const DcmStatus& DcmAssocACPDU::Parse() {
  const DcmStatus& h = ParseHeader();
  if (!(h == DCM_NORMAL)) return h;
  if (m_pduLength < 68) return DCM_ERR_CORRUPTED_DATA;
  const uint8_t* b = m_assoc->pduBuffer;
  m_version = Get16(b + 6);
  uint32_t end = m_pduLength + 6;
  uint32_t pos = 74;
  while (pos < end) {
    uint8_t type = b[pos];
    uint32_t n = 0;
    if (type == 0x10) {
      n = m_appContext.Parse(b + pos, end - pos);
    } else if (type == 0x21) {
      auto pc = std::make_unique<ItemPresContextAC>();
      n = pc->Parse(b + pos, end - pos);
      if (n) m_contexts.push_back(std::move(pc));
    } else if (type == 0x50) {
      n = m_userInfo.Parse(b + pos, end - pos);
      if (n) m_haveUserInfo = true;
    } else {
      break;
    }
    if (n == 0) return DCM_ERR_CORRUPTED_DATA;
    pos += n;
  }
  return DCM_NORMAL;
}

std::vector<uint8_t> DcmAssocACPDU::GetAcceptedContextIDs() const {
  std::vector<uint8_t> ids;
  for (auto& c : m_contexts) ids.push_back(c->GetResult() == 0 ? c->GetID() : 0);
  return ids;
}

const DcmStatus& DcmAssocACPDU::ProcessAC() {
  const DcmStatus& r = RecvNextPDU();
  if (!(r == DCM_NORMAL)) return r;
  if (std::strcmp(m_appContext.GetText(), kAppContext) != 0) return DCM_ERR_BAD_APPLICATION_CONTEXT;
  CopyRoles(m_userInfo.GetRoles(), m_assoc->roles);
  if (!m_haveUserInfo) return DCM_ERR_BAD_MAX_LENGTH;
  uint32_t v = NegotiatedMaxLength(m_assoc->maxPDULength, m_userInfo.GetMaxLength(), m_assoc->bufferSize);
  if (v == 0) return DCM_ERR_BAD_MAX_LENGTH;
  m_assoc->maxPDULength = v;
  if (m_contexts.empty()) return DCM_ERR_BAD_APPLICATION_CONTEXT;
  for (auto& c : m_contexts)
    if (c->GetResult() == 0) m_assoc->acceptedContexts.push_back({c->GetID(), c->GetTransferSyntax()});
  if (!m_assoc->acceptedContexts.empty()) {
    m_assoc->established = 1;
    return DCM_NORMAL;
  }
  switch (m_contexts.front()->GetResult()) {
    case 1: return DCM_ERR_USER_REJECTION;
    case 2: return DCM_ERR_NO_REASON;
    case 3: return DCM_ERR_ABSTRACT_SYNTAX_NOT_SUPPORTED;
    case 4: return DCM_ERR_TRANSFER_SYNTAXES_NOT_SUPPORTED;
    default: return DCM_UNKNOWN;
  }
}

const DcmStatus& DcmAssocACPDU::DoAction(int32_t action) {
  switch (action) {
    case AE_3: return ProcessAC();
    case AE_5: return DCM_NORMAL;
    case AE_7: {
      const DcmStatus& s = BuildAndSend();
      if (s == DCM_NORMAL) m_assoc->established = 1;
      return s;
    }
    default: return DCM_ERR_UNEXPECTED_EVENT;
  }
}

// ---- A-ASSOCIATE-RJ ----

const DcmStatus& DcmAssocRJPDU::Build() {
  m_pduLength = 4;
  const DcmStatus& h = BuildHeader();
  if (!(h == DCM_NORMAL)) return h;
  uint8_t* b = m_assoc->pduBuffer;
  b[6] = 0;
  b[7] = static_cast<uint8_t>(m_result);
  b[8] = static_cast<uint8_t>(m_source);
  if (m_source < 1 || m_source > 3) {
    m_assoc->bytesInBuffer = 0;
    return DCM_ERR_CORRUPTED_DATA;
  }
  b[9] = static_cast<uint8_t>(m_reason);
  m_assoc->bytesInBuffer = 10;
  return DCM_NORMAL;
}

const DcmStatus& DcmAssocRJPDU::Parse() {
  const DcmStatus& h = ParseHeader();
  if (!(h == DCM_NORMAL)) return h;
  if (m_pduLength < 4) return DCM_ERR_CORRUPTED_DATA;
  const uint8_t* b = m_assoc->pduBuffer;
  m_result = b[7];
  m_source = b[8];
  if (m_source < 1 || m_source > 3) return DCM_ERR_CORRUPTED_DATA;
  m_reason = b[9];
  return DCM_NORMAL;
}

const DcmStatus& DcmAssocRJPDU::DoAction(int32_t action) {
  switch (action) {
    case AE_4: {
      const DcmStatus& s = RecvNextPDU();
      if (!(s == DCM_NORMAL)) return s;
      CloseSocket();
      return DCM_ERR_ASSOCIATION_REJECTED;
    }
    case AE_8: return BuildAndSend();
    default: return DCM_ERR_UNEXPECTED_EVENT;
  }
}

// ---- A-RELEASE-RQ / RP ----

namespace {
const DcmStatus& BuildFourZero(DcmPDU& pdu, DCM_ASSOC_PARAM* assoc) {
  const DcmStatus& h = pdu.BuildHeader();
  if (!(h == DCM_NORMAL)) return h;
  std::memset(assoc->pduBuffer + 6, 0, 4);
  assoc->bytesInBuffer = 10;
  return DCM_NORMAL;
}
}  // namespace

const DcmStatus& DcmReleaseRQPDU::Build() {
  m_pduLength = 4;
  return BuildFourZero(*this, m_assoc);
}

const DcmStatus& DcmReleaseRQPDU::DoAction(int32_t action) {
  switch (action) {
    case AR_1: return BuildAndSend();
    case AR_2:
    case AR_8: return RecvNextPDU();
    case AR_5: return DCM_NORMAL;
    default: return DCM_ERR_UNEXPECTED_EVENT;
  }
}

const DcmStatus& DcmReleaseRPPDU::Build() {
  m_pduLength = 4;
  return BuildFourZero(*this, m_assoc);
}

const DcmStatus& DcmReleaseRPPDU::DoAction(int32_t action) {
  switch (action) {
    case AR_3: CloseSocket(); return DCM_NORMAL;
    case AR_4:
    case AR_9: return BuildAndSend();
    case AR_10: return DCM_NORMAL;
    default: return DCM_ERR_UNEXPECTED_EVENT;
  }
}

// ---- A-ABORT ----

const DcmStatus& DcmAbortPDU::Build() {
  m_pduLength = 4;
  const DcmStatus& h = BuildHeader();
  if (!(h == DCM_NORMAL)) return h;
  uint8_t* b = m_assoc->pduBuffer;
  b[6] = b[7] = 0;
  b[8] = static_cast<uint8_t>(m_source);
  b[9] = static_cast<uint8_t>(m_reason);
  m_assoc->bytesInBuffer = 10;
  return DCM_NORMAL;
}

const DcmStatus& DcmAbortPDU::Parse() {
  const DcmStatus& h = ParseHeader();
  if (!(h == DCM_NORMAL)) return h;
  if (m_pduLength < 4) return DCM_ERR_CORRUPTED_DATA;
  const uint8_t* b = m_assoc->pduBuffer;
  m_source = b[8];
  m_reason = m_source == 2 ? b[9] : 0;
  return DCM_NORMAL;
}

const DcmStatus& DcmAbortPDU::DoAction(int32_t action) {
  switch (action) {
    case AA_1:
      SetSourceReason(0, 0);
      return BuildAndSend();
    case AA_2: CloseSocket(); return DCM_NORMAL;
    case AA_3:
    case AA_4: CloseSocket(); return DCM_ERR_ASSOCIATION_ABORTED;
    case AA_5:
    case AA_6: return DCM_NORMAL;
    case AA_7:
      SetSourceReason(2, TakeProviderReason());
      return BuildAndSend();
    case AA_8: {
      SetSourceReason(2, TakeProviderReason());
      const DcmStatus& s = BuildAndSend();
      return s.IsError() ? s : DCM_ERR_ASSOCIATION_ABORTED;
    }
    default: return DCM_ERR_UNEXPECTED_EVENT;
  }
}
