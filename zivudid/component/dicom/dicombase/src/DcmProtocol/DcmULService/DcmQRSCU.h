#pragma once
// Query (C-FIND) and retrieve (C-MOVE) against a remote query/retrieve node,
// on an association the job framework has established. Every pending
// response reaches the application only through the progress notifier.
#include <cstdint>
#include <string>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmSCU.h"

class DcmDataset;

class DcmQuerySCU : public DcmSCU {
 public:
  DcmQuerySCU();
  ~DcmQuerySCU() override;
  void SetSOPClass(const char* uid) { m_sopClass = uid ? uid : ""; }
  const std::string& GetSOPClass() const { return m_sopClass; }
  const DcmStatus& ProcessQueryInfo(DcmDataset& identifier);
  const DcmStatus& GetStatus() const { return *m_status; }
  // The last match (not a copy); replaced by the next one.
  DcmDataset* GetResultDataset() const { return m_result; }
  void ReleaseResult();
  const std::string& GetErrorComment() const { return m_errorComment; }

 private:
  const DcmStatus* m_status;
  std::string m_sopClass = "1.2.840.10008.5.1.4.1.2.2.1";
  DcmDataset* m_result = nullptr;
  char m_queryLevel[17] = {};
  std::string m_errorComment;
};

class DcmRetrieveSCU : public DcmSCU {
 public:
  DcmRetrieveSCU();
  ~DcmRetrieveSCU() override;
  void SetSOPClass(const char* uid) { m_sopClass = uid ? uid : ""; }
  const std::string& GetSOPClass() const { return m_sopClass; }
  void SetResponseWait(int32_t seconds) { m_responseWait = seconds; }
  void SetResponseSlice(int32_t seconds) { m_responseSlice = seconds; }
  // The identifier must hold Move Destination (0000,0600); it is taken out
  // of the identifier and sent in the command.
  const DcmStatus& ProcessRetrieve(DcmDataset& identifier);
  const DcmStatus& GetStatus() const { return *m_status; }
  // The last response's data set with its sub-operation counts (not a copy).
  DcmDataset* GetResultDataset() const { return m_result; }
  void ReleaseResult();
  const std::string& GetErrorComment() const { return m_errorComment; }

 private:
  const DcmStatus* m_status;
  std::string m_sopClass = "1.2.840.10008.5.1.4.1.2.2.2";
  DcmDataset* m_result = nullptr;
  int32_t m_responseWait = 60;
  int32_t m_responseSlice = 30;
  std::string m_errorComment;
};
