#pragma once
// The search over the stored study answers: the dialog's keys become one
// condition on the study table. Typed texts are always bound values, never
// part of the statement; "*" and "?" are the user's wildcards, "%" and "_"
// are matched as typed. With the Chinese interface a patient ID or a family
// name typed in pinyin finds the Chinese names it spells.
#include <cstdint>

#include "zivudid/component/dicom/dicomapp/src/qr/HQRRecords.h"
#include "zivudid/component/patient/HExamListSource.h"

class HQRPatientFilter : public HPatientFilter {
 public:
  // retrieved: only studies a retrieve has filed images of; otherwise only
  // the studies never retrieved.
  HQRPatientFilter(const DcmAppStruct::SearchKeyWords& keys, int32_t retrieved) : m_keys(keys), m_retrieved(retrieved) {}
  HQueryExpression* GetExpression() override;

 private:
  HQueryExpression* MakePatientIdCondition(int32_t& index);
  HQueryExpression* MakeNameCondition(const std::string& part, int32_t& index);

  const DcmAppStruct::SearchKeyWords& m_keys;
  int32_t m_retrieved;
};
