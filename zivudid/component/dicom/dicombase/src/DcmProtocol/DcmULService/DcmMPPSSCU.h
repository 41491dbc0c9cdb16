#pragma once
// Modality performed procedure step: N-CREATE when the step starts, N-SET
// when it is completed or discontinued. The instance UID rides in the job's
// data set as a command element and is taken out before sending.
#include <cstdint>
#include <string>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmSCU.h"

class DcmCmdSet;
class DcmDataset;

class DcmMPPSSCU : public DcmSCU {
 public:
  static constexpr const char* kSOPClass = "1.2.840.10008.3.1.2.3.3";
  DcmMPPSSCU();
  ~DcmMPPSSCU() override;
  // Optional Affected SOP Instance UID (0000,1000) in data; a new UID otherwise.
  const DcmStatus& DIMSE_MPPSCreateUser(DcmDataset& data);
  // Requested SOP Instance UID (0000,1001) in data is required.
  const DcmStatus& DIMSE_MPPSSetUser(DcmDataset& data);
  // The response's status while the notifier runs; its answer afterwards.
  const DcmStatus& GetStatus() const { return *m_lastStatus; }
  // After an N-CREATE: the Affected SOP Instance UID the peer answered with.
  DcmDataset* GetResultDataset() const { return m_result; }
  std::string m_errorComment;

 private:
  const DcmStatus& Exchange(DcmCmdSet& cmd, DcmDataset& data, uint16_t messageID, uint16_t expectedField,
                            bool keepInstance);
  const DcmStatus& CheckResponse(const DcmCmdSet& rsp, uint16_t expectedField, uint16_t messageID);
  const DcmStatus& Finish(const DcmStatus& s) {
    m_lastStatus = &s;
    return s;
  }
  DcmDataset* m_result;
  const DcmStatus* m_lastStatus;
};
