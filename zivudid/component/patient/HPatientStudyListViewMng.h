#pragma once
// Between the Patient List's view and the archive: owns the exam source and
// the model, lists a filter's exams, and answers what is chosen at the
// moment, read from the view each time (it keeps no selection of its own).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/patient/HPatientExamModel.h"
#include "zivudid/component/patient/HPatientStudyViewMng.h"

class HNewTreeView;
class HPatientArchivesAccess;
struct HPatientTransRequest;

class HPatientStudyListViewMng : public HPatientStudyViewMng {
 public:
  // The view's rows can be chosen several at a time.
  static constexpr int32_t kMultipleSelection = 2;

  // Lists every exam of the handle's archive, newest first, into the view.
  // The handle and the view stay the caller's; the model goes with this.
  HPatientStudyListViewMng(HObject* parent, HNewTreeView* view, HPatientExamModel::FillRoutine fill,
                           HPatientArchivesAccess* access);
  ~HPatientStudyListViewMng() override;
  const char* GetClassName() const override { return "HPatientStudyListViewMng"; }
  bool HandleUiEvent(int32_t) override { return true; }

  // The columns also fall into the list's three groups: a grouped column
  // joins the first of patient, age and exam whose flag it has.
  enum ColumnGroup : int32_t { kPatientGroup = 0, kAgeGroup = 1, kExamGroup = 2, kColumnGroups = 3 };
  void SetColumns(HStudyListColumn* cells, int32_t count);
  const std::vector<int32_t>& GetColumnGroup(ColumnGroup group) const { return m_groups[group]; }
  static void GroupColumns(const HStudyListColumn* cells, int32_t count, std::vector<int32_t> (&groups)[kColumnGroups]);
  // Lists the filter's exams of the archive the handle holds now; the exam
  // of that series becomes the only chosen row, centred when the list is
  // long enough. The choice before the listing is forgotten: its rows name
  // other exams now.
  void SetFilter(HPatientFilter* filter, int32_t seriesToSelect);
  // Only with exactly one row chosen; the keys are reset in every case.
  bool GetCurrentExam(HExamNodeData& out);
  // The chosen rows' records in the view's order, and the current exam's
  // keys (the first record's when the current one cannot be told).
  int32_t GetSelectedExams(HExamSelection& out);
  // Appends every chosen exam once.
  void GetSelectedExamData(HPatientTransRequest& request);
  // The chosen series in list order.
  std::vector<int32_t> SelectedSeries();
  bool IsSeriesSelected(int32_t series);
  bool IsSeriesIdSelected(const std::string& seriesId);
  void SelectByStudyId(const std::string& studyId);
  // After an edit that the archive holds already: every row that shows the
  // changed patient, study or exam is read again.
  void UpdateRecord(const HExamNodeData& record);
  void SelectAll(bool select);
  void SelectRow(int32_t row, bool select);
  void Relayout(bool repaint);
  int32_t GetRowCount() const;
  int32_t GetSelectedRowCount();
  void ResetModel();
  void RemoveExam(int32_t series);
  void AppendExams(const std::vector<HExamNodeData>& exams);
  void RefreshRow(int32_t row);
  // A read handed to the list row by row: emptied, filled, laid out.
  void BeginOutput();
  void OutputRecord(const HExamNodeData& record);
  void EndOutput();

  HPatientExamModel* GetModel() const { return m_model; }
  HExamListSource* GetSource() const { return m_source.get(); }
  HNewTreeView* GetView() const { return m_view; }

 private:
  void FollowArchive();
  HNewTreeView* m_view;
  HPatientArchivesAccess* m_access;
  std::unique_ptr<HExamListSource> m_source;
  HPatientExamModel* m_model = nullptr;
  std::vector<int32_t> m_groups[kColumnGroups];
};

// The browser's receiver of an archive read (QueryInto): each row read goes
// to the list with its dates taken from the stored counts.
class HOutputToListView : public HPatientInfoOutput {
 public:
  explicit HOutputToListView(HPatientStudyListViewMng* list);
  void BeginRows() override { m_list->BeginOutput(); }
  void AddRow() override;
  void EndRows() override { m_list->EndOutput(); }
  HObjectReader* GetRowReader() override { return &m_reader; }

 private:
  HPatientStudyListViewMng* m_list;
  HExamNodeData m_row;
  HObjectReader m_reader;
};
