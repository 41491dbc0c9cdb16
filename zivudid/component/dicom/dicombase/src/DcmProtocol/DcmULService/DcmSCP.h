#pragma once
// The accepting side of one association: negotiation against the
// configuration, then the requests of the peer (C-ECHO, C-STORE into Part 10
// files, storage commitment N-EVENT-REPORT) until it releases or aborts.
#include <cstdint>
#include <string>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmULService.h"

class DcmDataset;
class DcmCmdSet;
class DcmFileBuffer;

class DcmSCP : public DcmULService {
 public:
  // An association request is bounded by what it can hold (128 contexts,
  // each with its syntaxes and roles), not by the data PDU length we offer:
  // a peer proposing every storage class sends far more than 16 KB.
  static constexpr uint32_t kAssociationRequestLimit = 256 * 1024;
  DcmSCP();
  ~DcmSCP() override;
  // Takes the accepted socket only when none is set yet.
  void SetSocket(IDcmSocket* socket);
  const DcmStatus& InitSCPParam();
  const DcmStatus& AcceptAssociation();
  const DcmStatus& ExcuteSCPService();
  // Seconds the SCP waits for the next request (60 unless changed).
  void SetReceiveTimeout(uint32_t seconds) { m_receiveTimeout = seconds; }

  uint16_t GetCommandField() const { return m_commandField; }
  const std::string& GetTransactionUID() const { return m_transactionUID; }
  int32_t GetNotifyKind() const { return m_notifyKind; }
  DcmDataset* GetReceivedInfo() const { return m_receivedInfo; }
  DcmDataset* TakeReportDataset();
  void SetStorePath(const char* path) { m_storePath = path ? path : ""; }
  // Said by the notifier while it is told of a stored object (kind 1): the
  // program will not keep it; it is answered with this failure status and
  // its file goes.
  void RefuseReceived(uint16_t status) { m_refusal = status; }
  // C-STORE failure statuses (PS3.4 B.2.3).
  static constexpr uint16_t kStatusOutOfResources = 0xA700;
  static constexpr uint16_t kStatusDoesNotMatchClass = 0xA900;
  static constexpr uint16_t kStatusCannotUnderstand = 0xC000;
  // Who is on the other end: the calling AE title and the peer's address, so
  // that a report can be matched with the node its job was sent to.
  const char* GetCallingAETitle() const { return m_assoc.callingAETitle; }
  const std::string& GetPeerHost() const { return m_peerHost; }

  const DcmStatus& DIMSE_echoProvider();
  const DcmStatus& DIMSE_storeProvider(const std::string& storePath);
  const DcmStatus& DIMSE_SCNEventReportProvider();

  // Reads the command of the first PDV of the P-DATA-TF in the buffer.
  const DcmStatus& ReadCommandFromPDUBuffer(DcmCmdSet& cmd, uint8_t& contextID);
  // A name made from a SOP Instance UID is safe only for a well-formed UID.
  static bool IsValidUID(const std::string& uid);
  // The ending of an object's working name while it arrives.
  static constexpr const char* kPartialEnding = ".part";

 private:
  const DcmStatus& SendResponse(DcmCmdSet& rsp, uint8_t contextID);
  // One C-STORE from the command in the buffer to the response.
  const DcmStatus& StoreRequest(const std::string& storePath);
  const DcmStatus& SendStoreRsp(uint16_t messageID, uint8_t contextID, const std::string& sopClass,
                                const std::string& sopInstance, uint16_t status);
  const DcmStatus& CreateReceiveFile(const std::string& storePath, const std::string& sopClass,
                                     const std::string& sopInstance, uint8_t contextID, DcmFileBuffer*& file,
                                     std::string& path);
  // Puts the received object on disk and moves it from its working name
  // (path) to the first free name of the instance, which path then holds.
  // A refused object's status is handed out in refusal.
  const DcmStatus& CommitReceiveFile(DcmFileBuffer& file, const std::string& sopClass, const std::string& sopInstance,
                                     std::string& path, uint16_t& refusal);
  // 0 when the received file reads whole as the object the request names;
  // else the failure status it is answered with.
  static uint16_t CheckReceivedObject(const std::string& path, const std::string& sopClass,
                                      const std::string& sopInstance);
  const DcmStatus& RecordReceived(const std::string& path, const std::string& sopInstance);
  const DcmStatus& NotifyFramework();
  uint32_t m_receiveTimeout = 60;
  uint16_t m_commandField = 0;
  std::string m_transactionUID;
  DcmDataset* m_reportDataset = nullptr;
  std::string m_storePath;
  int32_t m_notifyKind = 0xFFFF;
  DcmDataset* m_receivedInfo = nullptr;
  std::string m_peerHost;
  uint16_t m_refusal = 0;
};

// Acceptors limited to one service by name; they serve exactly like DcmSCP.
class DcmVerificationSCP : public DcmSCP {
 public:
  DcmVerificationSCP() = default;
  ~DcmVerificationSCP() override = default;
};

class DcmStorageSCP : public DcmSCP {
 public:
  DcmStorageSCP() = default;
  ~DcmStorageSCP() override = default;
};
