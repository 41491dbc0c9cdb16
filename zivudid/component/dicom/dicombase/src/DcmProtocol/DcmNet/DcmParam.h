#pragma once
// A job's configuration: whom to talk to, time-outs and the syntaxes offered
// or accepted, with one subclass per service that needs more.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmDataStruct.h"

class DcmConfigParam {
 public:
  DcmConfigParam();
  virtual ~DcmConfigParam() = default;
  // Empties the transfer syntax list and fills it with every syntax the
  // library can encode (what an acceptor accepts).
  void UseAllTransferSyntaxes();

  DcmFrmDataStruct::DcmAssociateParam m_local;
  DcmFrmDataStruct::DcmAssociateParam m_remote;
  int32_t m_serviceKind = 12;
  char m_serviceName[81] = {};
  uint8_t m_flag = 0;
  std::vector<std::string> m_appContextNames;
  std::vector<std::string> m_abstractSyntaxes;
  std::vector<std::string> m_transferSyntaxes;
  std::string m_defaultTransferSyntax = "1.2.840.10008.1.2";
  uint32_t m_timeout = 15;
  uint32_t m_responseWaitSlice = 30;
  int32_t m_serviceType = 12;
  void* m_jobData = nullptr;
  // Acceptor only: the calling AE titles allowed to associate (empty: any)
  // and whether the called AE title must equal the local one.
  std::vector<std::string> m_allowedCallingAETitles;
  bool m_checkCalledAETitle = true;
};

class DcmStorageConfigParam : public DcmConfigParam {
 public:
  explicit DcmStorageConfigParam(int32_t compression = 0);
  // The transfer syntax a compression code selects; null for an unknown code.
  static const char* TransferSyntaxOfCompression(int32_t code);
  int32_t m_compression = 0;
  std::string m_storePath;
  uint8_t m_allowMultiFrame = 1;
  uint8_t m_enableSR = 0;
  int32_t m_colourConversion = 0;
};

class DcmQRConfigParam : public DcmConfigParam {
 public:
  int32_t m_informationModel = 1;  // 0 Patient Root, 1 Study Root
  uint32_t m_responseWait = 60;
};
