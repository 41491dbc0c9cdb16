#pragma once
// A job's configuration: whom to talk to, time-outs and the syntaxes offered
// or accepted, with one subclass per service that needs more.
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmDataStruct.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmToolkit.h"

class DcmDataset;
class DcmStatus;
class IDcmCriticalSection;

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

// The status record a job and the service running it share: state,
// progress, the first failure and the results. Every operation takes the
// lock for its duration and never calls out while holding it.
class DcmMutualParam {
 public:
  using ResultList = std::list<DcmResultData*>;
  DcmMutualParam();
  virtual ~DcmMutualParam();
  DcmMutualParam(const DcmMutualParam&) = delete;
  DcmMutualParam& operator=(const DcmMutualParam&) = delete;
  virtual bool Serialize(DcmSerialStream& stream, uint32_t& position);
  virtual bool Deserialize(DcmSerialStream& stream, uint32_t& position);

  void SetJobState(int32_t state);
  int32_t GetJobState() const;
  void SetProgress(double progress);
  void AddProgress(double delta);
  void ResetProgress();
  double GetProgress() const;
  void SetStatusCode(uint16_t code);
  uint16_t GetStatusCode() const;
  void SetValue16(int16_t value);
  int16_t GetValue16() const;
  // A null text clears the field; longer texts keep their first 64 bytes.
  void SetPatientID(const char* text);
  std::string GetPatientID() const;
  void SetPatientName(const char* text);
  std::string GetPatientName() const;
  void SetError(const std::string& text, int32_t number);
  void GetError(std::string& text, int32_t& number) const;
  void SetMessage(const std::string& text);
  std::string GetMessage() const;
  // Destroys the held list and its results, then keeps (owns) the new one.
  void SetResults(ResultList* results);
  ResultList* GetResults() const;
  // Keeps the first failure of a job (only the code number is stored).
  void MergeStatus(const DcmStatus& status);

 private:
  class Lock;
  IDcmCriticalSection* m_lock = nullptr;
  char m_patientID[65] = {};
  char m_patientName[65] = {};
  int32_t m_jobState = 8;
  double m_progress = 0;
  uint16_t m_statusCode;
  int16_t m_value16 = -1;
  ResultList* m_results = nullptr;
  std::string m_errorText;
  int32_t m_errorNumber = 0;
  std::string m_message;
};

// A worklist query's search keys.
class DcmWorklistAttribute {
 public:
  DcmWorklistAttribute() = default;
  virtual ~DcmWorklistAttribute();
  DcmWorklistAttribute(const DcmWorklistAttribute&) = delete;
  DcmWorklistAttribute& operator=(const DcmWorklistAttribute&) = delete;
  // Takes ownership; the data set held before is destroyed.
  void SetDataset(DcmDataset* dataset);
  DcmDataset* GetDataset() const { return m_dataset; }

 private:
  DcmDataset* m_dataset = nullptr;
};
