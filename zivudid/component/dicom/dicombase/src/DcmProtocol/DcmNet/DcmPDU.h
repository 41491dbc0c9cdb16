#pragma once
// The association record shared by the PDUs of one association, the PDU base
// with its header, send and receive procedures, and the PDUs that manage an
// association (A-ASSOCIATE-RQ/AC/RJ, A-RELEASE-RQ/RP, A-ABORT).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmAssocItem.h"

class DcmStatus;
class DcmConfigParam;
class IDcmSocket;

// State-machine action codes (AE-1..AE-8, DT-1..2, AA-1..8, AR-1..10).
enum DcmAction : int32_t {
  AE_1 = 0, AE_2, AE_3, AE_4, AE_5, AE_6, AE_7, AE_8,
  DT_1 = 8, DT_2,
  AA_1 = 10, AA_2, AA_3, AA_4, AA_5, AA_6, AA_7, AA_8,
  AR_1 = 18, AR_2, AR_3, AR_4, AR_5, AR_6, AR_7, AR_8, AR_9, AR_10,
  NO_ACTION = 28,
};

struct DcmAcceptedContext {
  uint8_t id;
  std::string transferSyntax;
};

class DCM_ASSOC_PARAM {
 public:
  DCM_ASSOC_PARAM() = default;
  virtual ~DCM_ASSOC_PARAM();
  // Closes and releases the socket to the platform factory.
  void ReleaseSocket();

  DcmConfigParam* config = nullptr;
  char peerAddress[81] = {};  // "host:port" in the first 64, called AE title in the last 17
  DcmRoleList roles;
  uint32_t maxPDULength = 0x4000;
  uint32_t receiveLimit = 0;
  int32_t bytesInBuffer = 0;
  uint32_t localMaxLength = 0;
  uint8_t* pduBuffer = nullptr;
  uint32_t bufferSize = 0;
  int32_t state = 0;
  uint32_t timeout = 15;
  IDcmSocket* socket = nullptr;
  uint8_t established = 0;
  std::vector<DcmAcceptedContext> acceptedContexts;
  // The peer's AE titles of the last A-ASSOCIATE-RQ (acceptor side).
  char callingAETitle[17] = {};
  // Transfer syntax of an accepted context; null when the ID is unknown.
  const char* FindAcceptedTransferSyntax(uint8_t id) const;
};

class DcmPDU {
 public:
  explicit DcmPDU(int32_t type) : m_type(type) {}
  virtual ~DcmPDU() = default;
  virtual const DcmStatus& DoAction(int32_t action) = 0;
  virtual void Prepare() {}
  virtual const DcmStatus& Parse() { return ParseHeader(); }
  virtual const DcmStatus& Build() { return BuildHeader(); }

  const DcmStatus& BuildAndSend();
  const DcmStatus& RecvNextPDU();
  const DcmStatus& BuildHeader();
  const DcmStatus& ParseHeader();
  void SetAssocParam(DCM_ASSOC_PARAM* p) { m_assoc = p; }
  DCM_ASSOC_PARAM* GetAssocParam() const { return m_assoc; }
  int32_t GetType() const { return m_type; }
  uint32_t GetPDULength() const { return m_pduLength; }

 protected:
  // Bytes of the received PDU that follow the header (bounded by the buffer).
  uint32_t BodyAvailable() const;
  void CloseSocket();
  int32_t m_type;
  uint32_t m_pduLength = 0;
  // Data that Build left where it lies: sent after the buffer's bytes, as
  // the rest of the same PDU (null when the buffer holds all of it).
  const uint8_t* m_outside = nullptr;
  uint32_t m_outsideLength = 0;
  DCM_ASSOC_PARAM* m_assoc = nullptr;
};

// Reads exactly one PDU (header, then body) into buffer.
const DcmStatus& ReceivePDU(IDcmSocket* socket, uint8_t* buffer, uint32_t limit, uint32_t& received,
                            uint32_t timeout);

// One record of the acceptor's evaluation of a request.
struct DcmNegotiationResult {
  uint8_t id;
  uint32_t result;
  std::string transferSyntax;
};

class DcmAssocRQPDU : public DcmPDU {
 public:
  DcmAssocRQPDU();
  const DcmStatus& DoAction(int32_t action) override;
  const DcmStatus& Parse() override;
  const DcmStatus& Build() override;
  const DcmStatus& SetAETitles(const char* called, const char* calling);
  const char* GetCalledAETitle() const { return m_called; }
  const char* GetCallingAETitle() const { return m_calling; }
  void SetAppContext(const char* uid) { m_appContext.SetText(uid); }
  const char* GetAppContext() const { return m_appContext.GetText(); }
  void SetProtocolVersion(uint16_t v) { m_version = v; }
  const DcmStatus& AddPresContext(uint8_t id, const char* abstractSyntax, const char* transferSyntax);
  const char* GetAbstractSyntax(uint8_t id) const;
  bool HasPresContext(uint8_t id) const;
  const std::vector<std::unique_ptr<ItemPresContext>>& GetPresContexts() const { return m_contexts; }
  void SetUserInfo(uint32_t maxLength, const char* classUID, const char* version, const DcmRoleList* roles) {
    m_userInfo.Set(maxLength, classUID, version, roles);
  }
  void GetUserInfo(uint32_t& maxLength, std::string& classUID, std::string& version) const;
  ItemUserInfo& UserInfo() { return m_userInfo; }
  const DcmStatus& Negotiate(std::vector<DcmNegotiationResult>& results, uint32_t& maxLength, uint32_t& source,
                             uint32_t& reason);

 private:
  const DcmStatus& AE_1_TransportConnect();
  const DcmStatus& CheckRequest();
  uint16_t m_version = 1;
  char m_called[17];
  char m_calling[17];
  ItemAppContext m_appContext;
  std::vector<std::unique_ptr<ItemPresContext>> m_contexts;
  ItemUserInfo m_userInfo;
  bool m_haveUserInfo = false;
};

class DcmAssocACPDU : public DcmPDU {
 public:
  DcmAssocACPDU() : DcmPDU(2) {}
  const DcmStatus& DoAction(int32_t action) override;
  const DcmStatus& Parse() override;
  const DcmStatus& Build() override;
  void SetAppContext(const char* uid) { m_appContext.SetText(uid); }
  const char* GetAppContext() const { return m_appContext.GetText(); }
  void AddPresContextAC(uint8_t id, const char* ts, uint32_t result) {
    m_contexts.push_back(std::make_unique<ItemPresContextAC>(id, ts, result));
  }
  const std::vector<std::unique_ptr<ItemPresContextAC>>& GetPresContexts() const { return m_contexts; }
  void SetUserInfo(uint32_t maxLength, const char* classUID, const char* version, const DcmRoleList* roles) {
    m_userInfo.Set(maxLength, classUID, version, roles);
  }
  ItemUserInfo& UserInfo() { return m_userInfo; }
  // One entry per AC context: its ID when accepted, else 0.
  std::vector<uint8_t> GetAcceptedContextIDs() const;

 private:
  const DcmStatus& ProcessAC();
  uint16_t m_version = 1;
  ItemAppContext m_appContext;
  std::vector<std::unique_ptr<ItemPresContextAC>> m_contexts;
  ItemUserInfo m_userInfo;
  bool m_haveUserInfo = false;
};

class DcmAssocRJPDU : public DcmPDU {
 public:
  DcmAssocRJPDU() : DcmPDU(3) {}
  const DcmStatus& DoAction(int32_t action) override;
  const DcmStatus& Parse() override;
  const DcmStatus& Build() override;
  void SetReject(uint32_t result, uint32_t source, uint32_t reason) {
    m_result = result;
    m_source = source;
    m_reason = reason;
  }
  uint32_t GetResult() const { return m_result; }
  uint32_t GetSource() const { return m_source; }
  uint32_t GetReason() const { return m_reason; }

 private:
  uint32_t m_result = 1, m_source = 1, m_reason = 1;
};

class DcmReleaseRQPDU : public DcmPDU {
 public:
  DcmReleaseRQPDU() : DcmPDU(5) {}
  const DcmStatus& DoAction(int32_t action) override;
  const DcmStatus& Build() override;
};

class DcmReleaseRPPDU : public DcmPDU {
 public:
  DcmReleaseRPPDU() : DcmPDU(6) {}
  const DcmStatus& DoAction(int32_t action) override;
  const DcmStatus& Build() override;
};

class DcmAbortPDU : public DcmPDU {
 public:
  DcmAbortPDU() : DcmPDU(7) {}
  const DcmStatus& DoAction(int32_t action) override;
  const DcmStatus& Parse() override;
  const DcmStatus& Build() override;
  void SetSourceReason(uint32_t source, uint32_t reason) {
    m_source = source;
    m_reason = reason;
  }
  uint32_t GetSource() const { return m_source; }
  uint32_t GetReason() const { return m_reason; }
  // The reason the next abort of our own (as service provider) gives: 2, an
  // unexpected PDU, unless a check asked for another (6, an invalid PDU
  // parameter value); used once.
  void SetProviderReason(uint32_t reason) { m_providerReason = reason; }

 private:
  uint32_t TakeProviderReason() {
    uint32_t r = m_providerReason;
    m_providerReason = 2;
    return r;
  }
  uint32_t m_source = 0, m_reason = 0;
  uint32_t m_providerReason = 2;
};
