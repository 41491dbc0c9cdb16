#pragma once
// Turns what one exam measured into the report page of one report template:
// which rows exist, in which groups and order, with which ids, kinds, names
// and qualifiers. It formats no value; the readers fetch each row's value
// by its id and qualifiers. A short-lived object on the caller's stack.
#include <cstdint>
#include <memory>

#include "zivudid/component/measure/results/HRptPageData.h"

class HBaseMeasItemDefEx;
class HDBInterface;
enum HItemValueRows : int32_t;
class HMeasQualifier;
class HReportItemDataDef;
class HReportTemplate;

// The qualifier a reader fetches an entry's values with.
void FillRptQualifier(const HRptItem& item, HMeasQualifier& q);

// The stored exam a report is of, by its keys in the patient archive; all 0
// for none.
struct HRptExamKeys {
  int32_t patient = 0;
  int32_t study = 0;
  int32_t series = 0;
};

class HRptPageBuilder {
 public:
  // fetus: 1 for fetus A, 0 for none. With both exam selectors above 0 the
  // gestational-age basis of the page's percentiles is that of the stored
  // exam whose series key is examKey (the current exam's when that exam
  // cannot be read); otherwise the current exam's.
  HRptPageBuilder(const HReportTemplate* reportTemplate, HDBInterface* database, int32_t fetus,
                  int32_t examSelector1 = 0, int32_t examSelector2 = 0, int32_t examKey = 0);
  // The selectors are the exam's patient and study keys, its key the series.
  HRptPageBuilder(const HReportTemplate* reportTemplate, HDBInterface* database, int32_t fetus,
                  const HRptExamKeys& exam)
      : HRptPageBuilder(reportTemplate, database, fetus, exam.patient, exam.study, exam.series) {}

  // The page, built on the first call; none without a database. The
  // template's switches add its findings, fetus score and text places. The
  // builder keeps it until TakePageData hands it on.
  HRptPageData* GetPageData();
  std::unique_ptr<HRptPageData> TakePageData();

 private:
  void AddEmergencyHeader();
  void BuildMeasurementGroups();
  // The findings the template's switches ask for, each row only where the
  // exam keeps a value: the fetal ones under the page's fetus, the vascular
  // ones under their own side alone.
  void AddFetalFindings();
  void AddFetusScore();
  void AddVascularFindings();
  // Findings, Prompt, Comments as the switches ask; a stored text of any of
  // them (even an empty one) marks the page as holding text.
  void AddTextSections();
  void AddTemplateItem(HRptGroupData& target, const HReportItemDataDef& def);
  // A template item through what its package's item tree generates for it
  // (each into a temporary group merged into the target, an age table's
  // rows moved in whole); true when the tree generated anything. At the top
  // level a generated item takes the fetus its definition is stored per.
  bool AddGenerated(HRptGroupData& target, const HReportItemDataDef& def, int32_t category, bool topLevel);
  void AddTemplateGroup(HRptGroupData& target, const HReportItemDataDef& def);
  void AddValueRow(HRptGroupData& target, const HReportItemDataDef& def);
  // An operation's values, one group per side and distance it is measured
  // at (after the group of values kept without either), its rows in the
  // order of the spectral suffixes.
  void AddOperationGroups(HRptGroupData& target, const HReportItemDataDef& def);
  // After a fetal weight: the age it gives and the percentiles the exam has.
  void AddFetalWeightRows(HRptGroupData& target, int32_t itemId, HMeasQualifier& q);
  // The clinical percentile's row, named with the GA basis of the exam.
  void AddClinicalPercentileRow(HRptGroupData& target, const HBaseMeasItemDefEx& def);
  static void MergeGroupInto(HRptGroupData& target, HRptGroupData& temporary);
  static void MergeSameGroup(HRptGroupData& first, HRptGroupData& other);
  static void MoveRowsInto(HRptGroupData& target, HRptGroupData& temporary);
  static void ReorderByDefinition(HRptGroupData& group);
  bool HasValue(int32_t itemId, HMeasQualifier& q, HItemValueRows rows);
  // The GA basis the percentiles are named with (see the constructor).
  int32_t GaBasis() const;

  HDBInterface* m_database;
  std::unique_ptr<HRptPageData> m_page;
  const HReportTemplate* m_template;
  int32_t m_fetus;
  int32_t m_examSelector1;
  int32_t m_examSelector2;
  int32_t m_examKey;
};
