#pragma once
// The providers that answer a report template's questions over one exam: the
// report page (the groups of items the exam's report holds), the tree of item
// ids the template's loops walk, and the tag and condition answers over the
// exam's measured values and patient data.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/measure/results/HRptPageData.h"
#include "zivudid/component/report/template/HReportDataProviderInterface.h"

class HDBInterface;
class HDataBase;
struct HMeasRowData;
class HMeasQualifier;
class HReportTemplate;
struct MeasPatientInfo;

// The exam's page: the template's rows (the measurement side's page), then
// the items measured that the template does not list, each once, under the
// qualifier of its first value.
std::unique_ptr<HRptPageData> BuildReportPageData(const HReportTemplate* reportTemplate, HDBInterface* database,
                                                  HDataBase* store, int32_t fetus);

// A stored value as its unit shows it; other kinds as stored, "-" for none.
std::string ReportValueText(const HMeasRowData& row);

class HReportDataProvider : public HReportDataProviderInterface {
 public:
  HReportDataProvider(HReportTemplate* reportTemplate, std::unique_ptr<HRptPageData> page,
                      HDBInterface* database, int32_t fetus);
  ~HReportDataProvider() override;

  void GetItemTree(std::vector<ReportItemNode>& tree) override { tree = m_tree; }
  void SetPageData(std::unique_ptr<HRptPageData> page, int32_t fetus);
  virtual void BuildItemTree() = 0;

  // A new qualifier from the context text: side (Right 2 before Left 1),
  // position (Far 1, Middle 2, Near 3), the fetus for fetal items; the
  // prefix switch.
  std::unique_ptr<HMeasQualifier> BuildQualifier(int32_t itemId, const std::string& text, bool* prefix) const;
  // The translated caption of a tag, "error!!!" for a tag with none.
  std::string GetCaption(const std::string& tag) const;
  const std::string& GetExamType() const { return m_examType; }

 protected:
  void ClassifyGroups();
  void AddGeneralNodes();
  void AddFindingNodes(const std::vector<const HRptGroupData*>& groups);
  void AddFetalScoreNode();
  void AddStudyNodes();
  const HRptItem* FindItem(int32_t id) const;
  std::string GetItemName(int32_t id) const;
  // The patient-data field a key names, as printed.
  std::string PatientField(const std::string& key) const;
  bool FillPatientField(HReportDataPair& tag, const std::string& key) const;
  // Whether any of the tags prints a value, as GetTagData answers it.
  bool AnyTagHasValue(const std::vector<const char*>& tags);
  // The report names' title: the template's diagnosis text, which a
  // matching template without one takes from the translated name.
  void FillReportTitle(HReportDataPair& tag);
  void FillClinicComments(HReportDataPair& tag) const;
  // The age today of the pregnancy the patient's previous exam dated.
  void FillAgeByLastExam(HReportDataPair& tag) const;
  // The measurement row tags: item name, values, unit, age and due date.
  bool FillMeasurementTag(int32_t itemId, const std::string& qualifier, HReportDataPair& tag);
  bool HasQualifiedValue(int32_t itemId, int32_t side, int32_t position);

  HReportTemplate* m_template;
  std::unique_ptr<HRptPageData> m_page;
  HDBInterface* m_database;
  int32_t m_fetus;
  std::string m_examType;
  const HRptGroupData* m_general = nullptr;
  std::vector<const HRptGroupData*> m_obFindings;
  std::vector<const HRptGroupData*> m_otherFindings;
  const HRptGroupData* m_fetalScore = nullptr;
  std::vector<const HRptGroupData*> m_studies;
  std::vector<ReportItemNode> m_tree;
  std::map<std::string, std::string> m_captions;
  std::map<std::string, std::string> m_patientFields;
  std::map<std::string, std::string> m_fixedCaptions;
  std::map<std::string, int32_t> m_columns;
};

// The provider of the general templates: the obstetric report and every
// other exam report.
class HOBReportDataProvider : public HReportDataProvider {
 public:
  HOBReportDataProvider(HReportTemplate* reportTemplate, std::unique_ptr<HRptPageData> page,
                        HDBInterface* database, int32_t fetus, int32_t examKey);

  void GetTagData(int32_t itemId, const std::string& qualifier, std::vector<HReportDataPair>& tags) override;
  bool CheckCondition(int32_t itemId, const std::string& condition) override;
  void BuildItemTree() override;
  // The exam's series index in its archive.
  int32_t GetExamKey() const { return m_examKey; }

 private:
  int32_t m_examKey;
};
