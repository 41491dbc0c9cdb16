#pragma once
// A job's configuration: whom to talk to, time-outs and the syntaxes offered
// or accepted, with one subclass per service that needs more.
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmDataStruct.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmMediaStorageParam.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmToolkit.h"

class DcmDataset;
class DcmPrintSessionParam;
class DcmStatus;
class IDcmCriticalSection;
class IDcmSocket;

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
  std::vector<std::string> m_vpLocalTransSyntax;
  std::string m_defaultTransferSyntax = "1.2.840.10008.1.2";
  uint32_t m_timeout = 15;
  uint32_t m_responseWaitSlice = 30;
  int32_t m_RemoteServiceType = 12;
  void* m_jobData = nullptr;
  // Acceptor only: the calling AE titles allowed to associate (empty: any)
  // and whether the called AE title must equal the local one.
  std::vector<std::string> m_allowedCallingAETitles;
  bool m_checkCalledAETitle = true;
};

// One accepted connection served as a job of its own.
class DcmConnectConfigParam : public DcmConfigParam {
 public:
  explicit DcmConnectConfigParam(uint32_t connection = 0) : m_connection(connection) {}
  uint32_t m_connection = 0;  // the platform handle of the accepted connection
  // The accepted connection itself; the framework releases it with the job.
  IDcmSocket* m_socket = nullptr;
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
  // The rectangle sent images are cut to, when enabled.
  uint8_t m_cropEnabled = 0;
  uint16_t m_cropX = 0;
  uint16_t m_cropY = 0;
  uint16_t m_cropColumns = 0;
  uint16_t m_cropRows = 0;
};

class DcmMPPSConfigParam : public DcmConfigParam {
 public:
  DcmDataset* m_mppsRequest = nullptr;  // the job's step attributes, not owned
  // What the step's message is: 0 it starts (N-CREATE), 1 it is completed
  // or discontinued (N-SET).
  int32_t m_mppsValue = 0;
};

// Carries the configured print settings; each print job copies them into a
// session record of its own.
class DcmPrintConfigParam : public DcmConfigParam {
 public:
  DcmPrintConfigParam();
  ~DcmPrintConfigParam() override;
  DcmPrintConfigParam(const DcmPrintConfigParam&) = delete;
  DcmPrintConfigParam& operator=(const DcmPrintConfigParam&) = delete;
  DcmPrintSessionParam* GetPrintSession() const { return m_printSession; }

 private:
  DcmPrintSessionParam* m_printSession;  // owned
};

class DcmMediaStorageConfigParam : public DcmConfigParam {
 public:
  DcmMediaStorageConfigParam() = default;
  explicit DcmMediaStorageConfigParam(const DcmFrmDataStruct::DcmMediaStorageParam& media);
  int32_t m_pdiOption = 0;
  std::string m_targetPath;
  int32_t m_operationKind = DcmFrmDataStruct::DcmMediaStorageParam::MEDIA_READ;
  std::string m_indexPageSource;
  std::string m_readmeSource;
  std::string m_extraFolder;
};

class DcmQRConfigParam : public DcmConfigParam {
 public:
  int32_t m_informationModel = 1;  // 0 Patient Root, 1 Study Root
  uint32_t m_responseWait = 60;
};

// Adds a film box for the session's image display format ("STANDARD\C,R"
// with one of the known column and row pairs) and one image box for each of
// the first imageCount images of the provider. False, leaving the new film
// box without image boxes, for a format it does not know.
bool BuildFilmBox(DcmPrintSessionParam* session, DcmShareData* images, int32_t imageCount,
                  const char* transferSyntaxUID);
// Number of image positions of a display format text; 0 when not known.
int32_t FilmBoxPositions(const std::string& displayFormat);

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
