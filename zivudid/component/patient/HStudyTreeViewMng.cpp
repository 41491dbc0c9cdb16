/*
 * Fills a tree view with patient rows and their exam rows, and keeps the current patient, study
 * and series indexes in step with the selected row. AddExam takes records one at a time and
 * continues the last patient row while the patient index stays the same. Row pointers are kept
 * between calls without owning the rows, so code that deletes rows has to drop those pointers
 * first. Event handling changes the expansion of rows and then reads the selection back, while the
 * check box methods collect or remove exams by walking the two levels.
 */
#include "zivudid/component/patient/HStudyTreeViewMng.h"

#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HTreeView.h"

namespace {

HExamTreeNode* AsExamRow(HObject* object) { return dynamic_cast<HExamTreeNode*>(object); }

// Each child row of a node, in order (safe against the row's removal).
template <class Fn>
void ForEachChildRow(HTreeNode* node, Fn fn) {
  // Siblings may form a ring or end in null, so the walk stops at either. The rows are gathered
  // before fn runs, which lets fn delete the row it is given without breaking the walk. Children
  // that are not HExamTreeNode are skipped.
  if (!node) return;
  HObject* first = node->GetFirstChild();
  if (!first) return;
  std::vector<HExamTreeNode*> rows;
  HObject* child = first;
  do {
    if (HExamTreeNode* row = AsExamRow(child)) rows.push_back(row);
    child = child->NextSibling();
  } while (child && child != first);
  for (HExamTreeNode* row : rows) fn(row);
}

}  // namespace

HPatientStudyTreeViewMng::HPatientStudyTreeViewMng(HTreeView* view, HObject* parent)
    : HPatientStudyViewMng(parent), m_view(view) {}

// Clear works on m_view, so a view given to the manager must still exist here.
HPatientStudyTreeViewMng::~HPatientStudyTreeViewMng() { Clear(); }

void HPatientStudyTreeViewMng::SetRowTexts(RowText patient, RowText exam, bool totals) {
  m_patientText = patient;
  m_examText = exam;
  m_totals = totals;
}

void HPatientStudyTreeViewMng::Clear() {
  m_patient = m_study = m_series = 0;
  // These point into the tree deleted below, so they are reset together with the indexes and the
  // running totals.
  m_currentPatientRow = m_currentExamRow = m_lastPatientRow = nullptr;
  m_imageTotal = m_clipTotal = 0;
  if (!m_view) return;
  HTreeNode* root = m_view->GetRootNode();
  // The view lets go of the root before it is deleted, so it is not left holding a dead node.
  m_view->SetRootNode(nullptr);
  delete root;
  m_view->RepaintAll();
}

void HPatientStudyTreeViewMng::InitTree(bool checkable) {
  m_checkable = checkable;
  if (!m_view) return;
  // Clear must come before the new root is set, since it deletes whatever root the view holds.
  Clear();
  auto* root = new HTreeNode(nullptr, Translate("Exam history"));
  root->SetHasCheckBox(checkable);
  m_view->SetShowRoot(true);
  m_view->SetRootNode(root);
  root->SetExpanded(true);
}

HExamTreeNode* HPatientStudyTreeViewMng::CreateNode(HTreeNode* parent, RowText text, const HExamNodeData& record) {
  // The row keeps its own copy of the record; without a text function its text is empty.
  auto* row = new HExamTreeNode(parent, text ? text(record).c_str() : "", record);
  row->SetHasCheckBox(m_checkable);
  if (m_view) m_view->AddNode(parent, row);
  return row;
}

void HPatientStudyTreeViewMng::WriteTotals(HExamTreeNode* patientRow, int32_t images, int32_t clips) {
  if (!m_totals || !patientRow) return;
  while (patientRow->CellCount() <= kClipTotalCell) patientRow->AddCell(new HIntTreeCell(0));
  // The casts rely on the first two cells of a patient row being the HIntTreeCell objects added
  // here.
  static_cast<HIntTreeCell*>(patientRow->GetCell(kImageTotalCell))->SetValue(images);
  static_cast<HIntTreeCell*>(patientRow->GetCell(kClipTotalCell))->SetValue(clips);
  // A patient row starts with a copy of its first exam's record, so its counts are overwritten
  // with the patient's sums.
  patientRow->Record().TAG_ImageNumber = images;
  patientRow->Record().TAG_ClipNumber = clips;
}

// Sums the exam rows that are left instead of using the running totals, so it suits a patient
// whose exams were partly removed.
void HPatientStudyTreeViewMng::RecountTotals(HExamTreeNode* patientRow) {
  int32_t images = 0, clips = 0;
  ForEachChildRow(patientRow, [&](HExamTreeNode* exam) {
    images += exam->GetRecord().TAG_ImageNumber;
    clips += exam->GetRecord().TAG_ClipNumber;
  });
  WriteTotals(patientRow, images, clips);
}

void HPatientStudyTreeViewMng::GetTotals(const HTreeNode* patientRow, int32_t& images, int32_t& clips) {
  // -1 marks a row without total cells and differs from a real total of 0.
  images = clips = -1;
  if (!patientRow || patientRow->CellCount() <= kClipTotalCell) return;
  images = static_cast<const HIntTreeCell*>(patientRow->GetCell(kImageTotalCell))->GetValue();
  clips = static_cast<const HIntTreeCell*>(patientRow->GetCell(kClipTotalCell))->GetValue();
}

void HPatientStudyTreeViewMng::SelectRow(HTreeNode* row) {
  if (m_view && row) m_view->SetNodeSelected(row, true);
}

void HPatientStudyTreeViewMng::AddExam(const HExamNodeData& record, int32_t selectedPatient, int32_t selectedSeries,
                                       const std::string& patientId, const std::string& seriesId) {
  if (!m_view) return;
  if (!m_view->GetRootNode()) InitTree(m_checkable);
  HTreeNode* root = m_view->GetRootNode();
  // Read before any row is created, because the default selection at the end depends on the tree
  // having been empty.
  const bool first = root->GetFirstChild() == nullptr;
  if (first) m_lastPatientRow = nullptr;
  HExamTreeNode* patientRow = m_lastPatientRow;
  // Only the last patient row is compared, so the records must come grouped: patients 7, 7, 9 give
  // two rows, but 7, 9, 7 would give three.
  if (!patientRow || patientRow->GetRecord().TAG_PatientIndex != record.TAG_PatientIndex) {
    m_imageTotal = m_clipTotal = 0;
    patientRow = CreateNode(root, m_patientText, record);
    m_lastPatientRow = patientRow;
    if (selectedPatient == record.TAG_PatientIndex) {
      patientRow->SetExpanded(true);
      m_patient = record.TAG_PatientIndex;
    }
    if (!patientId.empty() && record.TAG_PatientID == patientId) m_currentPatientRow = patientRow;
  }
  HExamTreeNode* examRow = CreateNode(patientRow, m_examText, record);
  // The patient's totals stand right after every exam, the last patient's too.
  m_imageTotal += record.TAG_ImageNumber;
  // With exams of 2 and 3 clips the patient row shows 2 after the first and 5 after the second.
  m_clipTotal += record.TAG_ClipNumber;
  WriteTotals(patientRow, m_imageTotal, m_clipTotal);
  if (selectedSeries == record.TAG_SeriesIndex) {
    SelectRow(examRow);
    m_study = record.TAG_StudyIndex;
    m_series = selectedSeries;
    if (m_checkable) examRow->SetChecked(true);
  }
  // The series ID counts only under the current patient row, so the same ID under another patient
  // does not match.
  if (patientRow == m_currentPatientRow && !seriesId.empty() && record.TAG_SeriesID == seriesId)
    m_currentExamRow = examRow;
  if (first && selectedPatient <= 0) {
    patientRow->SetExpanded(true);
    SelectRow(examRow);
    if (m_checkable) examRow->SetChecked(true);
    m_patient = record.TAG_PatientIndex;
    m_study = record.TAG_StudyIndex;
    m_series = record.TAG_SeriesIndex;
  }
}

const HExamNodeData* HPatientStudyTreeViewMng::GetSelectedRecord() const {
  HTreeNode* selected = m_view ? m_view->GetSelectedNode() : nullptr;
  // Patient rows also hold a record, that of their first exam, so they are told apart by their
  // parent being the root. The returned pointer refers to the row's own record and ends with the
  // row.
  if (!selected || selected == m_view->GetRootNode() || selected->GetParent() == m_view->GetRootNode()) return nullptr;
  const HExamTreeNode* row = AsExamRow(selected);
  return row ? &row->GetRecord() : nullptr;
}

void HPatientStudyTreeViewMng::SyncCurrentFromSelection() {
  if (!m_view) return;
  // A tree is finite: each pass goes one level down.
  for (int depth = 0; depth < 3; ++depth) {
    // Cleared on each pass, so a selected patient row leaves study and series at 0, and no
    // selection leaves all three at 0.
    m_patient = m_study = m_series = 0;
    HTreeNode* selected = m_view->GetSelectedNode();
    HExamTreeNode* row = selected && selected != m_view->GetRootNode() ? AsExamRow(selected) : nullptr;
    if (!row) return;
    m_patient = row->GetRecord().TAG_PatientIndex;
    if (row->GetParent() != m_view->GetRootNode()) {
      m_study = row->GetRecord().TAG_StudyIndex;
      m_series = row->GetRecord().TAG_SeriesIndex;
    }
    // For an expanded patient with exams A and B, the first pass selects B and the second stores
    // B's study and series, then stops because B has no child row.
    HExamTreeNode* last = row->IsExpanded() ? AsExamRow(row->GetLastChild()) : nullptr;
    if (!last) return;
    SelectRow(last);
  }
}

bool HPatientStudyTreeViewMng::HandleUiEvent(int32_t code) {
  if (!m_view) return false;
  HTreeNode* root = m_view->GetRootNode();
  HTreeNode* selected = m_view->GetSelectedNode();
  const bool opens = selected && selected != root && !selected->IsLeaf();
  if (code == 35 || code == 65) {
    if (opens) {
      if (root && !root->IsExpanded()) root->SetExpanded(true);
      // Toggling comes before the sync, which looks at the expanded state: a patient just opened
      // passes the selection to its last exam, one just shut keeps it.
      selected->ToggleExpanded();
    }
    SyncCurrentFromSelection();
    return true;
  }
  if (code == 67) {
    if (root && !root->IsExpanded()) root->SetExpanded(true);
    if (opens) selected->ToggleExpanded();
  }
  return false;
}

std::vector<HExamNodeData> HPatientStudyTreeViewMng::GetCheckedExams() const {
  std::vector<HExamNodeData> exams;
  ForEachChildRow(m_view ? m_view->GetRootNode() : nullptr, [&](HExamTreeNode* patient) {
    // An unchecked patient row is skipped with its exams, so this relies on a patient with some
    // exams checked reporting a state other than TREE_UNCHECKED.
    if (patient->GetCheckState() == TREE_UNCHECKED) return;
    ForEachChildRow(patient, [&](HExamTreeNode* exam) {
      if (exam->GetCheckState() == TREE_CHECKED) exams.push_back(exam->GetRecord());
    });
  });
  return exams;
}

void HPatientStudyTreeViewMng::RemoveCheckedRows() {
  if (!m_view) return;
  ForEachChildRow(m_view->GetRootNode(), [&](HExamTreeNode* patient) {
    const int32_t state = patient->GetCheckState();
    if (state == TREE_UNCHECKED) return;
    const auto forget = [&](HExamTreeNode* row) {
      if (row == m_currentPatientRow) m_currentPatientRow = nullptr;
      if (row == m_currentExamRow) m_currentExamRow = nullptr;
      if (row == m_lastPatientRow) m_lastPatientRow = nullptr;
    };
    if (state == TREE_CHECKED) {
      forget(patient);
      // Deleting a patient row takes its exam rows along, so kept pointers to those are dropped
      // too, and before the deletion.
      ForEachChildRow(patient, forget);
      m_view->DeleteNode(patient);
      return;
    }
    ForEachChildRow(patient, [&](HExamTreeNode* exam) {
      if (exam->GetCheckState() != TREE_CHECKED) return;
      forget(exam);
      m_view->DeleteNode(exam);
    });
    // The exams that stay were not checked, so the patient row's partly checked state is cleared
    // as well.
    patient->SetChecked(false);
    // Must follow the deletions: if exams of 4 and 6 images lose the second, the total goes from
    // 10 to 4.
    RecountTotals(patient);
  });
  // The selected row may be among those removed, so the indexes go back to 0 until a selection or
  // a new exam sets them.
  m_patient = m_study = m_series = 0;
  m_view->SetTopNode(nullptr);
}

void HPatientStudyTreeViewMng::SetRootChecked(bool checked) {
  HTreeNode* root = m_view ? m_view->GetRootNode() : nullptr;
  if (!root) return;
  root->SetChecked(checked);
  m_view->SetTopNode(nullptr);
}

void HPatientStudyTreeViewMng::ExpandPatients() {
  if (!m_view) return;
  ForEachChildRow(m_view->GetRootNode(), [](HExamTreeNode* patient) { patient->SetExpanded(true); });
  m_view->SetTopNode(nullptr);
}

bool HPatientStudyTreeViewMng::IsRootChecked() const {
  HTreeNode* root = m_view ? m_view->GetRootNode() : nullptr;
  // A root in any state other than TREE_CHECKED, or no root at all, gives false.
  return root && root->GetCheckState() == TREE_CHECKED;
}
