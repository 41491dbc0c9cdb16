#pragma once
// Modality worklist: the identifier built from the user's search keys, and
// the C-FIND that sends it and hands every scheduled procedure to the
// job's progress notifier.
#include <string>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmSCU.h"

class DcmDataset;
class DcmWorklistAttribute;

class DcmWorkListAttrProcessor {
 public:
  virtual ~DcmWorkListAttrProcessor() = default;
  // A new identifier owned by the caller: every worklist attribute, with the
  // key's value where the keys hold it and empty (a return key) elsewhere.
  DcmDataset* BuildIdentifier(const DcmWorklistAttribute& attribute) const;
};

class DcmWorkListSCU : public DcmSCU {
 public:
  static constexpr const char* kSOPClass = "1.2.840.10008.5.1.4.31";
  DcmWorkListSCU() = default;
  ~DcmWorkListSCU() override;
  const DcmStatus& ProcessWorkList(DcmDataset& identifier);
  // The last match (not a copy); replaced by the next one.
  DcmDataset* GetResultDataset() const { return m_result; }
  void ReleaseResult();
  const std::string& GetErrorComment() const { return m_errorComment; }

 private:
  DcmDataset* m_result = nullptr;
  std::string m_errorComment;
};
