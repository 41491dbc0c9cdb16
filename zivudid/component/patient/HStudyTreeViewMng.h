#pragma once
// The "Exam history" tree of the image review: under its root one row per
// patient, under each patient a row per exam, every row holding a copy of
// its exam's record. Patient rows can carry the totals of their exams'
// images and clips; rows can carry check boxes. Each manager keeps its own
// running totals, so two trees never mix their counts.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/patient/HExamListSource.h"
#include "zivudid/component/patient/HPatientStudyViewMng.h"
#include "zivudid/framework/widgets/HTreeNode.h"

class HTreeView;

// A tree row owning its exam's record.
class HExamTreeNode : public HTreeNode {
 public:
  HExamTreeNode(HTreeNode* parent, const char* text, const HExamNodeData& record)
      : HTreeNode(parent, text), m_record(record) {}
  const HExamNodeData& GetRecord() const { return m_record; }
  HExamNodeData& Record() { return m_record; }

 private:
  HExamNodeData m_record;
};

class HPatientStudyTreeViewMng : public HPatientStudyViewMng {
 public:
  using RowText = std::string (*)(const HExamNodeData& exam);
  // The cells of a patient row that hold its totals (after the row's text).
  static constexpr size_t kImageTotalCell = 0, kClipTotalCell = 1;

  explicit HPatientStudyTreeViewMng(HTreeView* view, HObject* parent = nullptr);
  ~HPatientStudyTreeViewMng() override;
  const char* GetClassName() const override { return "HPatientStudyTreeViewMng"; }

  // The texts of the two kinds of row; with totals, patient rows get the
  // image and clip totals of their exams as cells.
  void SetRowTexts(RowText patient, RowText exam, bool totals);
  // A new root "Exam history", shown and expanded.
  void InitTree(bool checkable);
  // Exams come grouped by patient. The exam whose series is the selected one
  // is selected (and checked on a checkable tree); with none chosen
  // (selectedPatient <= 0) the first exam of the tree is. The patient and
  // exam named by their IDs become the current rows.
  void AddExam(const HExamNodeData& record, int32_t selectedPatient, int32_t selectedSeries,
               const std::string& patientId = {}, const std::string& seriesId = {});

  // The record of the selected exam row; none for the root, patient rows
  // and no selection.
  const HExamNodeData* GetSelectedRecord() const;
  // The current indexes follow the selection (a selected, expanded patient
  // row passes the selection to its last exam).
  void SyncCurrentFromSelection();
  // The view's row mails: selection and activation (35, 65) toggle a
  // patient row open or shut and follow the selection (handled); an
  // expansion (67) keeps the root open (not handled).
  bool HandleUiEvent(int32_t code) override;

  // The checked exams in tree order; removing them takes a patient row
  // whose exams all went, and counts the totals again for the others.
  std::vector<HExamNodeData> GetCheckedExams() const;
  void RemoveCheckedRows();
  void SetRootChecked(bool checked);
  bool IsRootChecked() const;
  // Opens every patient row.
  void ExpandPatients();
  // Empties the tree; the records go with their rows.
  void Clear();

  HExamTreeNode* GetCurrentPatientRow() const { return m_currentPatientRow; }
  HExamTreeNode* GetCurrentExamRow() const { return m_currentExamRow; }
  // A patient row's two totals (-1, -1 without totals).
  static void GetTotals(const HTreeNode* patientRow, int32_t& images, int32_t& clips);

 private:
  HExamTreeNode* CreateNode(HTreeNode* parent, RowText text, const HExamNodeData& record);
  void WriteTotals(HExamTreeNode* patientRow, int32_t images, int32_t clips);
  void RecountTotals(HExamTreeNode* patientRow);
  void SelectRow(HTreeNode* row);

  HTreeView* m_view;
  bool m_checkable = false;
  RowText m_patientText = nullptr, m_examText = nullptr;
  bool m_totals = false;
  HExamTreeNode* m_currentPatientRow = nullptr;
  HExamTreeNode* m_currentExamRow = nullptr;
  // The patient row being filled and its running totals.
  HExamTreeNode* m_lastPatientRow = nullptr;
  int32_t m_imageTotal = 0, m_clipTotal = 0;
};
