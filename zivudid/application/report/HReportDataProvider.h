#pragma once
// The providers that answer a report template's questions over one exam: the
// report page (the groups of items the exam's report holds), the tree of item
// ids the template's loops walk, and the tag and condition answers over the
// exam's measured values and patient data.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "zivudid/application/report/HGrowCurveChoice.h"
#include "zivudid/application/report/HReportGrowthCurve.h"
#include "zivudid/component/measure/results/HRptPageBuilder.h"
#include "zivudid/component/measure/results/HRptPageData.h"
#include "zivudid/component/report/template/HReportDataProviderInterface.h"

class HDBInterface;
class HDataBase;
class HGrowCurveInfo;
class HPictureGlyph;
class HReportDataManager;
struct HFindGroup;
struct HMeasRowData;
class HMeasQualifier;
class HReportTemplate;
struct MeasPatientInfo;
class HTrendData;

// The ids of the report's special item-tree nodes (its texts' ids are the
// page's).
constexpr int32_t kGrowthCurveNodeId = -1001, kPictureNodeId = -1002;
// The text of a picked emergency answer's cell: one character of code 25.
constexpr char kEMCheckedMark = '\x19';

// The exam's page: the measurement side's page of the template (its rows,
// the findings, fetus score and text places its switches ask for), with the
// items measured that the template does not list added to its measured
// group, each once, under the qualifier of its first value. The exam's keys
// say which stored exam's patient data dates the percentiles (none: the
// data source's own).
std::unique_ptr<HRptPageData> BuildReportPageData(const HReportTemplate* reportTemplate, HDBInterface* database,
                                                  HDataBase* store, int32_t fetus, const HRptExamKeys& exam = {});

// The page data of one report template for one fetus of an exam: what
// BuildReportPageData gives, or none without a template. The caller owns
// what Build gives.
class ReportPageDataBuilder {
 public:
  ReportPageDataBuilder(const HReportTemplate* reportTemplate, HDBInterface* database, HDataBase* store, int32_t fetus,
                        const HRptExamKeys& exam = {})
      : m_template(reportTemplate), m_database(database), m_store(store), m_fetus(fetus), m_exam(exam) {}
  std::unique_ptr<HRptPageData> Build() const;

 private:
  const HReportTemplate* m_template;
  HDBInterface* m_database;
  HDataBase* m_store;
  int32_t m_fetus;
  HRptExamKeys m_exam;
};

// A site text of a report's header by its tag ("MainOfficeName",
// "HospitalAddress", "Telephone", ...) as the hospital information of the
// presets holds it (telephone, fax and website blank when empty); false,
// and the tag as it was, for a tag that names none.
bool FillReportSiteTag(HReportDataPair& tag);

// A stored value as its unit shows it; other kinds as stored, "-" for none.
std::string ReportValueText(const HMeasRowData& row);

class HReportDataProvider : public HReportDataProviderInterface {
 public:
  HReportDataProvider(HReportTemplate* reportTemplate, std::unique_ptr<HRptPageData> page,
                      HDBInterface* database, int32_t fetus);
  ~HReportDataProvider() override;

  void GetItemTree(std::vector<ReportItemNode>& tree) override { tree = m_tree; }
  // A new page (and fetus): the groups, the growth-curve charts and the
  // item tree follow it.
  void SetPageData(std::unique_ptr<HRptPageData> page, int32_t fetus);
  // The charts of the page's values; none in a provider that draws none.
  virtual void LoadGrowthCurves() {}
  HDBInterface* GetDatabase() const { return m_database; }
  // The fetus the report is on: the measurement's chosen report fetus when
  // it is one of 1..15, else -1.
  static int32_t GetCurrentFetus();
  // The fetus the page is laid out for (the chosen one before a page is).
  int32_t PageFetus() const;
  virtual void BuildItemTree() = 0;

  // A new qualifier from the context text: side (Right 2 before Left 1),
  // position (Far 1, Middle 2, Near 3), the fetus for fetal items; the
  // prefix switch.
  std::unique_ptr<HMeasQualifier> BuildQualifier(int32_t itemId, const std::string& text, bool* prefix) const;
  // The translated caption of a tag, "error!!!" for a tag with none.
  std::string GetCaption(const std::string& tag) const;
  const std::string& GetExamType() const { return m_examType; }
  // The OB format type 1..8 of an item: 8 the composite ages and their due
  // dates, 5 the formula-table items, 7 the fixed OB items, 1 a species
  // table item, 6 another OB item with a formula, 3 and 4 calculations, 2
  // everything else.
  int32_t GetItemFormatType(int32_t id) const;
  // The parts of a finding a tag asks for.
  enum FindPart { FIND_GROUP, FIND_NAME, FIND_VALUE };
  // The printed name of an item: with "Prefix" in the context text its side
  // and position words first; the GA items by their own names; the
  // ultrasound-age items with their age method and the due-date items with
  // the exam's kind of date in brackets.
  void FormatItemName(int32_t itemId, const std::string& qualifier, std::string& out) const;
  // A finding's name, with "Prefix" in the context text its side in
  // brackets right after it.
  void AppendSideSuffix(const HFindItem& item, const std::string& qualifier, std::string& out) const;
  // A report study, a measurement's operation, or a group of the page.
  bool IsStudyItem(int32_t id) const;
  // The shown fetus's name on an OB template of an exam of more fetuses.
  void FillFetusInfo(HReportDataPair& tag) const;
  // The names of every GA table, once each.
  static void ListGAAuthorNames(std::vector<std::string>& out);
  // The names of the GA tables a measured or calculated item (or an OB
  // table item) can be dated by; none for another item.
  static void ListGAFormulas(int32_t itemId, std::vector<std::string>& out);
  // A measurement row's cells: each element whose key names a column
  // takes the item's value of that column under the context's qualifier.
  void FillMeasurementRow(int32_t itemId, const std::string& qualifier, std::span<HReportDataPair> tags);
  // A study's result items that side and position tests look at: its angle
  // item, then its operations' results, one per kind of result in a fixed
  // order of kinds; none for a study whose results name no such kind.
  static void CollectStudyItems(int32_t studyId, std::vector<int32_t>& out);
  // The three trend fields of the patient data, read from the
  // growth-curve information's exam when it has one.
  bool FillTrendField(HReportDataPair& tag, const std::string& key) const;
  // A diagnosis text of the report (3 prompts, 4 comments, 5 findings)
  // under the key the report's handler keeps it by, two line breaks when
  // there is none.
  void FillDiagnosisText(int32_t kind, HReportDataPair& tag) const;
  // A diagnosis text kept under the template's own key (the emergency
  // worksheets'), as written: two line breaks when there is none.
  void FillTemplateDiagnosisText(int32_t kind, HReportDataPair& tag) const;
  // An emergency item's (or study's) name, the text of the answer the key
  // numbers, and the mark on the answer the exam holds.
  void FillEMItemName(int32_t itemId, HReportDataPair& tag) const;
  void FillEMOptionText(int32_t itemId, HReportDataPair& tag) const;
  void FillEMOptionChecked(int32_t itemId, HReportDataPair& tag) const;
  // A growth table's standard curve as the record's rows (age, lower bound,
  // value, upper bound): the GA calculator's user table of that id, else the
  // built-in one; false when no row came back.
  static bool GetAuthorCurvePoints(HTrendData& record, int32_t author);
  // The exam's values of the chart (each fetus's, with its earlier ones)
  // into the record's fetus slots.
  static void AddTrendToCurve(HTrendData& record, const HGrowCurveChartRequest& data);

  // The obstetric and the vascular finding tags (group, name, value, name
  // and value together) by the element's key.
  void FillFindObTag(int32_t itemId, const std::string& qualifier, HReportDataPair& tag);
  void FillFindVasTag(int32_t itemId, const std::string& qualifier, HReportDataPair& tag);

  // The manager the report's texts are kept through (not owned; none: the
  // diagnosis texts are empty).
  void SetDataManager(HReportDataManager* manager) { m_manager = manager; }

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
  // The printed name over a name of the item's own (null: its definition's).
  void FormatItemNameAs(int32_t itemId, const std::string& qualifier, const std::string* ownName,
                        std::string& out) const;
  bool HasQualifiedValue(int32_t itemId, int32_t side, int32_t position);
  // The finding tags of one table: the group's name, the item's name (with
  // its side when the context asks for the prefix), its stored text.
  void FillFindTag(const std::vector<HFindGroup>& table, FindPart part, int32_t itemId,
                   const std::string& qualifier, HReportDataPair& tag);
  void FillFindTagOf(const std::vector<HFindGroup>& table, int32_t itemId, const std::string& qualifier,
                     HReportDataPair& tag);
  // The fetal score tags; "FetalScoreItem" refreshes what the data and
  // description tags after it print.
  void FillFetalScoreTag(int32_t itemId, HReportDataPair& tag);
  void FillDiagnosisTextUnder(int32_t kind, const std::string& key, HReportDataPair& tag) const;
  // The answer the exam holds for an emergency item (under the fetus); 0
  // for none.
  int32_t StoredEMAnswer(int32_t itemId) const;
  // The next of the report's pictures; empty once every one was given out.
  void FillUSPictureName(HReportDataPair& tag);
  bool IsFindItem(int32_t id) const;
  bool IsLeftRightFindItem(int32_t id) const;
  // A finding stored for the side (1 left, 2 right).
  bool HasSideFindItem(int32_t id, int32_t side);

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
  HReportDataManager* m_manager = nullptr;
  // The exam's growth-curve information (not owned), or none.
  HGrowCurveInfo* m_growth = nullptr;
  // The report's chosen pictures and the next one to give out.
  std::vector<std::string> m_pictures;
  size_t m_pictureCursor = 0;
  // What the last "FetalScoreItem" read: name, score text, description.
  std::string m_scoreName, m_scoreText, m_scoreDescription;
};

// The provider of the general templates: the obstetric report and every
// other exam report.
class HOBReportDataProvider : public HReportDataProvider {
 public:
  // The pictures are the report's chosen ones (system paths, in order).
  HOBReportDataProvider(HReportTemplate* reportTemplate, std::unique_ptr<HRptPageData> page,
                        HDBInterface* database, int32_t fetus, int32_t examKey,
                        std::vector<std::string> pictures = {});

  void GetTagData(int32_t itemId, const std::string& qualifier, std::vector<HReportDataPair>& tags) override;
  bool CheckCondition(int32_t itemId, const std::string& condition) override;
  void BuildItemTree() override;
  // The exam's series index in its archive.
  int32_t GetExamKey() const { return m_examKey; }
  // How many of the pictures the template has laid out.
  size_t PicturesGivenOut() const { return m_pictureCursor; }
  ~HOBReportDataProvider() override;
  // A growth-curve chart for each value with a growth table (in report
  // order), or, once the growth-curve dialog chose for this exam, for the
  // rows it marked for print with their tables and the fetuses it drew; a
  // repeated load replaces them. Then the node the template prints them at,
  // when there are any.
  void LoadGrowthCurves() override;
  // The growth-curve items (with a species' growth table) fetus n (1 = A)
  // has a value of in this exam, and in the patient's earlier exams.
  void GrowthValuesOfFetus(int32_t fetus, std::vector<int32_t>& now, std::vector<int32_t>& earlier);
  // The fetuses an item's chart has slots for (the exam's, given no item);
  // an item kept for the exam as a whole has one.
  int32_t GrowthCurveFetusCount(int32_t itemId = 0);
  const HReportTemplate* GetTemplate() const { return m_template; }
  // The measured items the report shows, in its order.
  std::vector<int32_t> ShownItemIds() const;
  int32_t GetFetus() const { return m_fetus; }
  // An item's chart request over the table: the values of the fetuses in
  // the set (every fetus of the exam without one), now and in the patient's
  // earlier exams; false when none of them has a value in any.
  bool GatherGrowthCurve(int32_t itemId, int32_t tableId, const FetusNumberSet* fetuses,
                         HGrowCurveChartRequest& request);
  void AddGrowthCurveNode();
  size_t GrowthCurveCount() const { return m_curves.size(); }

 private:
  // Fetus n's values of the item now (true when it has one) and earlier.
  bool ReadFetusGrowthValues(int32_t itemId, int32_t tableId, int32_t fetus, const MeasPatientInfo& exam,
                             HGrowCurveChartRequest::Fetus& values);
  int32_t m_examKey;
  // The charts not yet handed to a page, and the next one to hand out.
  std::vector<std::unique_ptr<HPictureGlyph>> m_curves;
  size_t m_curveCursor = 0;
  // Charts side by side on a report row.
  size_t m_curvesPerRow = 2;
};

// The growth-curve worksheet's provider: the general provider's tags and
// item tree with no picture node, and a node per growth-curve row of the
// exam's growth-curve information, whose rows the "GROWTH_CURVE_*" tags
// answer one after another; the values of a report on the running exam are
// marked editable.
class HGeneralReportDataProviderV2 : public HOBReportDataProvider {
 public:
  // One growth-curve row's item with the growth tables it offers (ids and
  // names); the last row of all is the choice "None".
  struct ItemAuthor {
    int32_t item = 0;
    std::vector<std::pair<int32_t, std::string>> authors;
  };
  // The manager (not owned) gives the current fetus and whether the exam
  // is the running one; it may be null. So may the growth-curve
  // information (not owned), which then gives no growth-curve rows.
  HGeneralReportDataProviderV2(HReportTemplate* reportTemplate, std::unique_ptr<HRptPageData> page,
                               HDBInterface* database, int32_t fetus, int32_t examKey, HReportDataManager* manager,
                               bool currentExam, HGrowCurveInfo* growth = nullptr);
  void GetTagData(int32_t itemId, const std::string& qualifier, std::vector<HReportDataPair>& tags) override;
  bool CheckCondition(int32_t itemId, const std::string& condition) override;
  // Each walk starts at the first growth-curve row again.
  void GetItemTree(std::vector<ReportItemNode>& tree) override;
  // Collects the growth-curve rows afresh, then the tree.
  void BuildItemTree() override;
  // The worksheet's charts are the growth-curve information's rows.
  void LoadGrowthCurves() override {}
  bool IsCurrentExam() const { return m_currentExam; }
  const std::vector<ItemAuthor>& GrowthCurveStudies() const { return m_growthStudies; }
  int32_t GrowthCurveIndex() const { return m_growthIndex; }

 private:
  void LoadGrowthCurveStudies();
  // The growth-curve row tags of the row at the index.
  void FillGrowthCurveTag(HReportDataPair& tag);

  bool m_currentExam;
  std::vector<ItemAuthor> m_growthStudies;
  int32_t m_growthIndex = 0;
};
