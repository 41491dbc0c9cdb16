#pragma once
// The emergency-medicine worksheets' static catalogue: the findings with the
// answers each offers, the studies that group them, the five EM report
// templates with their finding lists, a worksheet's answer list, and the
// builders of the EM default report templates.
#include <cstdint>
#include <string>
#include <vector>

class HReportTemplate;
using HReportTemplateList = std::vector<HReportTemplate*>;

struct HEMDefineData {
  int32_t id = 0;
  std::string name;
  std::vector<std::string> answers;
};
struct HEMStudyDefineData {
  int32_t id = 0;
  std::string name;
  std::vector<int> findings;
};
struct HEMDefineTable {
  std::vector<HEMDefineData> findings;
  std::vector<HEMStudyDefineData> studies;
};

// Built on first use, in the language active then.
const HEMDefineTable& GetEMDefineTable();
const HEMDefineData* GetEMDefineData(int id);
const HEMStudyDefineData* GetEMStudyDefineData(int id);
void GetEMStudyDefineList(int studyId, std::vector<int>& out);
bool IsEMStudyItem(int id);
bool IsEMDefineId(int id);
// Letter case does not count.
bool IsEMTemplateName(const char* code);
// Translated; null for another code.
const char* GetEMReportTitle(const char* code);

// A worksheet's answers: value 0 none, 1 or more answered.
struct HEMAnswer {
  int32_t id = 0;
  int32_t value = 0;
};
class HEMAnswerList {
 public:
  HEMAnswerList() = default;
  ~HEMAnswerList() { delete[] m_entries; }
  HEMAnswerList(const HEMAnswerList&) = delete;
  HEMAnswerList& operator=(const HEMAnswerList&) = delete;
  void Assign(const HEMAnswer* entries, int32_t count);
  int32_t Count() const { return m_count; }
  const HEMAnswer* Entries() const { return m_entries; }
  HEMAnswer* Entries() { return m_entries; }

 private:
  HEMAnswer* m_entries = nullptr;
  int32_t m_count = 0;
};
// By the template's code exactly (letter case counts); another code leaves
// the list as it was.
void FillEMTemplateItems(const HReportTemplate& record, HEMAnswerList& list);
void FillEMTemplateEntries(const HReportTemplate& record, HEMAnswerList& list);
bool FindAnsweredEntry(const HEMAnswerList& list, int32_t& index);

// The builders fill a record in its reset state: title, code and category
// (the package attribute).
void BuildEMFastTemplate(HReportTemplate& record);
void BuildEMObTemplate(HReportTemplate& record);
void BuildEMAbdTemplate(HReportTemplate& record);
void BuildEMSfTemplate(HReportTemplate& record);
void BuildEMVasTemplate(HReportTemplate& record);
// The builder of the code (any letter case); another code leaves it.
void BuildEMDefaultTemplate(HReportTemplate& destination, const char* code);
// Appends, new and owned by the list, each EM template the list lacks;
// answers how many were added.
int32_t AddMissingEMTemplates(HReportTemplateList& list);
