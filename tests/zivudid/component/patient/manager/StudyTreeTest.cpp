// The review's "Exam history" tree: patient rows under the root, exams under
// their patient; a patient met again after another gets a second row; the
// first exam is chosen when none is asked for, the asked-for series
// otherwise; each patient row carries its exams' image and clip totals, its
// own manager's (two trees filled in turn never mix their counts); checked
// rows are collected in tree order and removed, a partly checked patient
// counting its totals again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/patient/HStudyTreeViewMng.h"
#include "zivudid/framework/widgets/HTreeView.h"

namespace {

HExamNodeData Exam(int32_t patient, int32_t series, int32_t images, int32_t clips, const char* id = "") {
  HExamNodeData e;
  e.TAG_PatientIndex = patient;
  e.TAG_PatientID = id[0] ? id : "VET-" + std::to_string(patient);
  e.TAG_StudyIndex = 100 + series;
  e.TAG_SeriesIndex = series;
  e.TAG_SeriesID = "S" + std::to_string(series);
  e.TAG_ImageNumber = images;
  e.TAG_ClipNumber = clips;
  return e;
}
std::string PatientText(const HExamNodeData& e) { return e.TAG_PatientID; }
std::string ExamText(const HExamNodeData& e) { return e.TAG_SeriesID; }

// "text(images,clips)" per row, in tree order, children in brackets.
std::string Shape(HTreeNode* node) {
  std::string out = node->GetText() ? node->GetText() : "";
  int32_t images = 0, clips = 0;
  HPatientStudyTreeViewMng::GetTotals(node, images, clips);
  if (images >= 0) out += "(" + std::to_string(images) + "," + std::to_string(clips) + ")";
  HObject* first = node->GetFirstChild();
  if (!first) return out;
  out += "[";
  for (HObject* c = first; c; c = c->IsLastChild() ? nullptr : c->NextSibling())
    out += Shape(AsTreeNode(c)) + (c->IsLastChild() ? "" : " ");
  return out + "]";
}

class StudyTree : public ::testing::Test {
 protected:
  StudyTree() : view(std::make_unique<HTreeView>(nullptr, 0x7300, 0, 0, 251, 511)), tree(view.get()) {
    tree.SetRowTexts(&PatientText, &ExamText, true);
  }
  ~StudyTree() override { tree.Clear(); }
  std::unique_ptr<HTreeView> view;
  HPatientStudyTreeViewMng tree;
};

TEST_F(StudyTree, PatientsGroupTheirExamsWithTheirTotalsAndTheFirstExamIsChosen) {
  tree.InitTree(false);
  for (const HExamNodeData& e : {Exam(1, 11, 2, 1), Exam(1, 12, 3, 0), Exam(2, 21, 1, 1), Exam(1, 13, 4, 2)})
    tree.AddExam(e, 0, 0);
  EXPECT_EQ(Shape(view->GetRootNode()), "Exam history[VET-1(5,1)[S11 S12] VET-2(1,1)[S21] VET-1(4,2)[S13]]");
  ASSERT_NE(tree.GetSelectedRecord(), nullptr);
  EXPECT_EQ(tree.GetSelectedRecord()->TAG_SeriesIndex, 11);
  EXPECT_EQ(tree.GetCurrentPatient(), 1);
  EXPECT_EQ(tree.GetCurrentStudy(), 111);
  EXPECT_EQ(tree.GetCurrentSeries(), 11);
  // A patient row chosen is no exam.
  HTreeNode* patient = AsTreeNode(view->GetRootNode()->GetFirstChild());
  view->SetNodeSelected(patient, true);
  EXPECT_EQ(tree.GetSelectedRecord(), nullptr);
  // Choosing the open patient row shuts it; again opens it and passes the
  // choice to its last exam.
  patient->SetExpanded(true);
  EXPECT_TRUE(tree.HandleUiEvent(65));
  EXPECT_FALSE(patient->IsExpanded());
  EXPECT_EQ(tree.GetCurrentPatient(), 1);
  EXPECT_EQ(tree.GetCurrentSeries(), 0);
  EXPECT_TRUE(tree.HandleUiEvent(65));
  ASSERT_NE(tree.GetSelectedRecord(), nullptr);
  EXPECT_EQ(tree.GetSelectedRecord()->TAG_SeriesIndex, 12);
  EXPECT_EQ(tree.GetCurrentSeries(), 12);
  // An expansion mail with nothing chosen keeps the root open, unhandled.
  view->GetRootNode()->SetExpanded(false);
  EXPECT_FALSE(tree.HandleUiEvent(67));
  EXPECT_TRUE(view->GetRootNode()->IsExpanded());
}

TEST_F(StudyTree, TheAskedSeriesIsChosenAndNamedRowsBecomeCurrent) {
  tree.InitTree(true);
  for (const HExamNodeData& e : {Exam(1, 11, 1, 0), Exam(2, 21, 1, 0), Exam(2, 22, 1, 0)})
    tree.AddExam(e, 2, 22, "VET-2", "S22");
  ASSERT_NE(tree.GetSelectedRecord(), nullptr);
  EXPECT_EQ(tree.GetSelectedRecord()->TAG_SeriesIndex, 22);
  EXPECT_EQ(tree.GetCurrentSeries(), 22);
  ASSERT_NE(tree.GetCurrentPatientRow(), nullptr);
  EXPECT_EQ(tree.GetCurrentPatientRow()->GetRecord().TAG_PatientID, "VET-2");
  ASSERT_NE(tree.GetCurrentExamRow(), nullptr);
  EXPECT_EQ(tree.GetCurrentExamRow()->GetRecord().TAG_SeriesIndex, 22);
  // The chosen exam of a checkable tree is checked: its patient partly.
  EXPECT_EQ(tree.GetCurrentPatientRow()->GetCheckState(), TREE_PARTLY_CHECKED);
}

TEST_F(StudyTree, CheckedRowsAreCollectedInTreeOrderAndRemovedWithTheTotalsCountedAgain) {
  tree.InitTree(true);
  for (const HExamNodeData& e : {Exam(1, 11, 2, 1), Exam(1, 12, 3, 0), Exam(2, 21, 1, 1), Exam(3, 31, 7, 7)})
    tree.AddExam(e, 0, 0);
  HTreeNode* root = view->GetRootNode();
  auto row = [&](int patient, int exam) {
    HObject* p = root->GetFirstChild();
    for (int i = 0; i < patient; ++i) p = p->NextSibling();
    if (exam < 0) return AsTreeNode(p);
    HObject* e = p->GetFirstChild();
    for (int i = 0; i < exam; ++i) e = e->NextSibling();
    return AsTreeNode(e);
  };
  // The first exam came checked; the second patient is checked whole.
  row(1, -1)->SetChecked(true);
  std::vector<int32_t> series;
  for (const HExamNodeData& e : tree.GetCheckedExams()) series.push_back(e.TAG_SeriesIndex);
  EXPECT_EQ(series, (std::vector<int32_t>{11, 21}));
  EXPECT_FALSE(tree.IsRootChecked());
  tree.RemoveCheckedRows();
  EXPECT_EQ(Shape(root), "Exam history[VET-1(3,0)[S12] VET-3(7,7)[S31]]");
  EXPECT_EQ(row(0, -1)->GetCheckState(), TREE_UNCHECKED);
  tree.SetRootChecked(true);
  EXPECT_TRUE(tree.IsRootChecked());
  EXPECT_EQ(tree.GetCheckedExams().size(), 2u);
}

// Each tree counts its own patient: filling a second tree between two exams
// of the first leaves the first's totals whole.
TEST_F(StudyTree, TwoTreesKeepTheirOwnTotals) {
  auto otherView = std::make_unique<HTreeView>(nullptr, 0x7301, 0, 0, 251, 511);
  HPatientStudyTreeViewMng other(otherView.get());
  other.SetRowTexts(&PatientText, &ExamText, true);
  tree.InitTree(false);
  other.InitTree(false);
  tree.AddExam(Exam(1, 11, 2, 1), 0, 0);
  other.AddExam(Exam(1, 11, 9, 9), 0, 0);
  other.AddExam(Exam(5, 51, 4, 0), 0, 0);
  tree.AddExam(Exam(1, 12, 3, 0), 0, 0);
  EXPECT_EQ(Shape(view->GetRootNode()), "Exam history[VET-1(5,1)[S11 S12]]");
  EXPECT_EQ(Shape(otherView->GetRootNode()), "Exam history[VET-1(9,9)[S11] VET-5(4,0)[S51]]");
  other.Clear();
}

}  // namespace
