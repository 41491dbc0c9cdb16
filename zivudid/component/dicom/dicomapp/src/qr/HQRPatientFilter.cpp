#include "zivudid/component/dicom/dicomapp/src/qr/HQRPatientFilter.h"

#include <string>
#include <vector>

#include "zivudid/component/dicom/dicomapp/src/qr/HDataSetParse.h"
#include "zivudid/component/patient/HPatientVerifiers.h"
#include "zivudid/component/patient/database/HDBValue.h"
#include "zivudid/component/patient/database/HQueryExpression.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/ime/HPinYinTool.h"

namespace {

constexpr int32_t kChineseLanguage = 13;

bool ChineseSearch() { return GetValidationLanguage() == kChineseLanguage; }

// A condition of the pinyin tool: its "?" stand for the bound texts.
class HBoundSqlExpression : public HQueryExpression {
 public:
  HBoundSqlExpression(std::string sql, std::vector<std::string> values)
      : HQueryExpression(0), m_sql(std::move(sql)), m_values(std::move(values)) {}
  void Render(HSqlParams& params, std::string& out) const override {
    size_t value = 0;
    for (char c : m_sql) {
      if (c == '?' && value < m_values.size()) {
        params.Add(out, HDBColumnValue(nullptr, m_values[value++].c_str(), false));
      } else {
        out += c;
      }
    }
  }

 private:
  std::string m_sql;
  std::vector<std::string> m_values;
};

// The pinyin or byte-wise "contains" condition of one column.
HQueryExpression* PinYinCondition(const char* column, const std::string& text, int32_t& index) {
  std::string sql;
  std::vector<std::string> values;
  if (!AddPinYinSearchCondition(column, text.c_str(), index, sql, values)) return MakeLike(column, text.c_str(), true);
  return new HBoundSqlExpression(std::move(sql), std::move(values));
}

}  // namespace

HQueryExpression* HQRPatientFilter::MakePatientIdCondition(int32_t& index) {
  auto* group = new HQueryExpression(kSlots);
  if (ChineseSearch())
    group->AddOr(PinYinCondition("TAG_PatientID", m_keys.patientId, index));
  else
    group->AddOr(MakeLike("TAG_PatientID", m_keys.patientId.c_str(), true));
  return group;
}

HQueryExpression* HQRPatientFilter::MakeNameCondition(const std::string& part, int32_t& index) {
  auto* group = new HQueryExpression(kSlots);
  if (ChineseSearch()) {
    group->AddOr(PinYinCondition("TAG_PatientLastName", part, index));
    // Chinese characters only: a family name, never a given name.
    if (HPinYinTool::IsChineseText(part.c_str())) return group;
  } else {
    group->AddOr(MakeLike("TAG_PatientLastName", part.c_str(), true));
  }
  group->AddOr(MakeLike("TAG_PatientFirstName", part.c_str(), true));
  group->AddOr(MakeLike("TAG_PatientsMiName", part.c_str(), true));
  return group;
}

HQueryExpression* HQRPatientFilter::GetExpression() {
  m_expression.Clear();
  int32_t index = 0;
  if (!m_keys.patientId.empty()) m_expression.AddAnd(MakePatientIdCondition(index));
  if (!m_keys.patientName.empty()) {
    std::string given, middle, family;
    SplitPersonName(m_keys.patientName, given, middle, family);
    for (const std::string* part : {&given, &middle, &family})
      if (!part->empty()) m_expression.AddAnd(MakeNameCondition(*part, index));
  }
  if (!m_keys.accessionNumber.empty()) m_expression.AddAnd(MakeLike("TAG_Accession", m_keys.accessionNumber.c_str(), true));
  const std::string& key = m_keys.furtherKeyName;
  if (key == Translate("Study ID"))
    m_expression.AddAnd(MakeLike("TAG_StudyID", m_keys.furtherKeyValue.c_str(), true));
  else if (key == Translate("Birthday"))
    m_expression.AddAnd(MakeLike("TAG_Birth", m_keys.furtherKeyValue.c_str(), true));
  else if (key == Translate("Gender"))
    m_expression.AddAnd(MakeIntEqual("TAG_PatientsSex", SexCodeFromText(m_keys.furtherKeyValue.c_str())));
  if (!m_keys.dateFrom.empty())
    m_expression.AddAnd(new HCharQueryExpression("TAG_ExamDate", m_keys.dateFrom.c_str(), QOP_GREATER_EQUAL, false));
  if (!m_keys.dateTo.empty())
    m_expression.AddAnd(new HCharQueryExpression("TAG_ExamDate", m_keys.dateTo.c_str(), QOP_LESS_EQUAL, false));
  if (m_retrieved)
    m_expression.AddAnd(new HIntQueryExpression("TAG_RetrieveStatus", int32_t{1}, QOP_GREATER_EQUAL));
  else
    m_expression.AddAnd(MakeIntEqual("TAG_RetrieveStatus", 0));
  return &m_expression;
}
