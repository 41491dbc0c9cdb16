// The thumbnail grid: which files of a folder become rows and which are
// marked as clips, lookups and removals by name and row, the cell layout,
// and the grid as the user sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PanelFixture.h"
#include "zivudid/framework/commontool/pictures/HDBImageList.h"
#include "zivudid/framework/commontool/HStringList.h"
#include "zivudid/framework/commontool/ui/HThumbCtrl.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HNewListView.h"
#include "zivudid/framework/widgets/HThumbListModel.h"

namespace {

// The clip checker is a static setting of HThumbCtrl, not part of one grid, so the fixture
// installs its own before each test and withdraws it afterwards. The helpers that read ctrl need
// MakeGrid first, as ctrl is null until then.
class ThumbCtrlTest : public PanelFixture {
 protected:
  ThumbCtrlTest() { HThumbCtrl::SetMultiFrameChecker(&checker); }
  // The static pointer is cleared first because it would otherwise outlive the member it points
  // to. The control goes before the view it was built on. Without a grid both pointers are null:
  // deleting a null ctrl does nothing, but view must be tested before its parents are asked for.
  ~ThumbCtrlTest() override {
    HThumbCtrl::SetMultiFrameChecker(nullptr);
    delete ctrl;
    if (view) delete view->GetParent()->GetParent();
  }
  // A grid in its scroll view of the given size, shown.
  void MakeGrid(int32_t w, int32_t h) {
    view = dynamic_cast<HNewListView*>(
        HCtrlAbstractFactory::GetFactory(0)->CreateByKind(Screen(), 0x7300, 20, 20, w, h, 48));
    ASSERT_NE(view, nullptr);
    ctrl = new HThumbCtrl(view);
    dynamic_cast<HGraphObject*>(view->GetParent()->GetParent())->Show();
  }
  // A row whose name cannot be read gives a question mark instead of being skipped, so the other
  // names keep their positions in a comparison.
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    char name[64];
    for (int32_t r = 0; r < ctrl->GetRowCount(); ++r) out.push_back(ctrl->GetName(r, name, sizeof name) ? name : "?");
    return out;
  }
  std::string Marker(int32_t row) {
    HVariant v;
    ctrl->GetModel()->Data(ctrl->GetModel()->Index(row, 0, HModelIndex()), v, ROLE_ICON);
    return v.ToString();
  }
  bool HasPicture(int32_t row) {
    HVariant v;
    ctrl->GetModel()->Data(ctrl->GetModel()->Index(row, 0, HModelIndex()), v, ROLE_THUMBNAIL);
    return v.Thumbnail() && v.Thumbnail()->Picture();
  }
  // No files are written for these names, so the rows come from the list alone. Row i holds F
  // followed by i, and a second call replaces the rows of the first.
  void FillNumbered(int32_t n) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < n; ++i) names.push_back("F" + std::to_string(i) + ".BMP");
    ctrl->LoadFileList("D:\\Exam", names);
  }

  HFileTypeMultiFrameChecker checker;
  HNewListView* view = nullptr;
  HThumbCtrl* ctrl = nullptr;
};

TEST_F(ThumbCtrlTest, AFolderListsItsAcceptedFilesAndMarksTheClips) {
  for (const char* name : {"IMG1.BMP", "LOOP.MFR", "NOEXT", "NOTES.TXT", "CLIP.AVI"}) root.WriteFile(std::string("D:\\Exam\\") + name, "x");
  root.WriteFile("D:\\Exam\\SUB.BMP\\inner", "x");  // a folder is never a row
  MakeGrid(400, 300);
  ctrl->SetFolder("D:\\Exam");
  std::vector<std::string> names = Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"CLIP.AVI", "IMG1.BMP", "LOOP.MFR", "NOEXT"}));
  for (int32_t r = 0; r < ctrl->GetRowCount(); ++r) {
    char name[64];
    ASSERT_TRUE(ctrl->GetName(r, name, sizeof name));
    const bool clip = std::string(name) == "LOOP.MFR" || std::string(name) == "CLIP.AVI";
    EXPECT_EQ(Marker(r), clip ? "mfr" : "") << name;
  }
  int32_t row = -1;
  ASSERT_TRUE(ctrl->FindRow("img1.bmp", row));  // names are found without case
  std::string path;
  ASSERT_TRUE(ctrl->GetPath(row, path));
  EXPECT_EQ(path, "D:\\Exam\\IMG1.BMP");
  // A failed lookup has to leave row as it was, since the GetName call below still uses it for
  // IMG1.BMP.
  EXPECT_FALSE(ctrl->FindRow("NOTES.TXT", row));
  char small[4];
  ASSERT_TRUE(ctrl->GetName(row, small, sizeof small));
  EXPECT_STREQ(small, "IMG");  // cut to the buffer
  EXPECT_FALSE(ctrl->GetName(99, small, sizeof small));
}

TEST_F(ThumbCtrlTest, TypesGiveTheClipMarkerAndAppendedRowsComeIntoView) {
  MakeGrid(300, 100);
  ctrl->Layout(1, 3, 2, 2);  // one line of cells: each append scrolls
  // Types pair with names by position: A.DCM has 16 and stays unmarked, while 17, 2 and 23 mark
  // the other three. Loading leaves the view at the top, unlike the appends below.
  ctrl->LoadFileListWithTypes("D:\\Exam", {"A.DCM", "B.DCM", "C.DCM", "D.DCM"}, {16, 17, 2, 23});
  EXPECT_EQ(Marker(0), "");
  for (int32_t r = 1; r < 4; ++r) EXPECT_EQ(Marker(r), "mfr") << r;
  EXPECT_EQ(view->GetVOffset(), 0);
  ctrl->AppendFileOfType("E.DCM", 0);
  ctrl->AppendFile("F.MFR");  // the checker decides
  ctrl->AppendFileOfType("G.DCM", 23);
  ASSERT_EQ(ctrl->GetRowCount(), 7);
  EXPECT_EQ(Marker(4), "");
  EXPECT_EQ(Marker(5), "mfr");
  EXPECT_EQ(Marker(6), "mfr");
  // With three cells to a line, row 6 is on the third line (6 / 3 = 2), so it is visible only
  // after scrolling.
  HRect last;
  view->VisualRect(last, view->IndexOfRow(6));
  EXPECT_GT(view->GetVOffset(), 0);
  EXPECT_GE(last.top, 0);
  EXPECT_LE(last.bottom, view->GetHeight());
}

// A DICOM file's type cannot tell a clip from a still: the checker is asked
// for those rows alone, in the list's folder.
TEST_F(ThumbCtrlTest, ADicomRowIsAClipWhenTheCheckerSaysSo) {
  struct FrameCounter : HMultiFrameFileCheckerBase {
    bool IsMultiFrame(const char* folder, const char* fileName) override {
      asked.push_back(std::string(folder) + "\\" + fileName);
      return std::string(fileName) == "CLIP.DCM";
    }
    std::vector<std::string> asked;
  } counter;
  HThumbCtrl::SetMultiFrameChecker(&counter);
  MakeGrid(400, 300);
  ctrl->LoadFileListWithTypes("D:\\Exam", {"STILL.DCM", "CLIP.DCM", "LOOP.MFR", "PIC.BMP"}, {16, 16, 2, 0});
  // Appending a name already listed adds another row and asks the checker again, which is why
  // CLIP.DCM appears twice in the record. The rows of type 2 and 0 do not reach it.
  ctrl->AppendFileOfType("CLIP.DCM", 16);
  EXPECT_EQ((std::vector<std::string>{Marker(0), Marker(1), Marker(2), Marker(3), Marker(4)}),
            (std::vector<std::string>{"", "mfr", "mfr", "", "mfr"}));
  EXPECT_EQ(counter.asked,
            (std::vector<std::string>{"D:\\Exam\\STILL.DCM", "D:\\Exam\\CLIP.DCM", "D:\\Exam\\CLIP.DCM"}));
  // The counter is a local and is gone before the fixture's destructor runs, so the static pointer
  // goes back to the member checker here.
  HThumbCtrl::SetMultiFrameChecker(&checker);
}

TEST_F(ThumbCtrlTest, RemovalsTakeTheRowsNamedWhateverTheirOrder) {
  MakeGrid(400, 300);
  // Row numbers mean the rows as they stood before the call. Taking row 2 out first moves F6 to
  // row 5, so a removal in the order {2, 5} without correction would lose F6 instead of F5. In {5,
  // 2, 5} the repeated 5 must count once, or the row that moved up into its place would go too.
  struct Case {
    std::vector<int32_t> selected;  // selected rows, or rows given to RemoveRows
    bool bySelection;
    std::vector<std::string> left;
  } cases[] = {
      {{5, 2, 9}, true, {"F0.BMP", "F1.BMP", "F3.BMP", "F4.BMP", "F6.BMP", "F7.BMP", "F8.BMP", "F10.BMP"}},
      {{2, 5}, false, {"F0.BMP", "F1.BMP", "F3.BMP", "F4.BMP", "F6.BMP", "F7.BMP", "F8.BMP", "F9.BMP", "F10.BMP"}},
      {{5, 2, 5}, false, {"F0.BMP", "F1.BMP", "F3.BMP", "F4.BMP", "F6.BMP", "F7.BMP", "F8.BMP", "F9.BMP", "F10.BMP"}},
  };
  for (const Case& c : cases) {
    FillNumbered(11);
    if (c.bySelection) {
      ctrl->SetSelectionMode(2);  // several rows at once
      ctrl->SelectRows(c.selected, true);
      EXPECT_EQ(ctrl->GetSelectedCount(), 3);
      HStringList paths;
      ctrl->GetSelectedPaths(paths);
      ASSERT_EQ(paths.GetCount(), 3);
      EXPECT_TRUE(paths.Contains("D:\\Exam\\F9.BMP"));
      ctrl->RemoveSelected();
      EXPECT_FALSE(ctrl->HasSelection());
    } else {
      ctrl->RemoveRows(c.selected);
    }
    EXPECT_EQ(Names(), c.left);
  }
  ctrl->RemoveByName("f3.bmp");
  // The last case left nine rows, and without F3 there are eight: F0, F1, F4, F6, F7 and so on. F7
  // is therefore row 4, not the 7 in its name.
  ctrl->SelectRowByName("F7.BMP", true);
  EXPECT_EQ(ctrl->GetRowCount(), 8);
  std::vector<HModelIndex> selected;
  ctrl->GetSelectedIndexes(selected);
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0].Row(), 4);
}

TEST_F(ThumbCtrlTest, LayoutSplitsTheAreaAndDropsThumbnailsOnlyWhenTheirSizeChanges) {
  for (int32_t i = 0; i < 3; ++i) WritePicture("D:\\Exam\\P" + std::to_string(i) + ".BMP", 64, 48, static_cast<uint8_t>(i));
  MakeGrid(1000, 600);
  ctrl->SetScrollBarReserve(false);
  // The arguments are lines, columns and the two margins. Cells are 1000 / 4 = 250 by 600 / 3 =
  // 200, and a margin of 5 on both sides leaves thumbnails of 240 by 190.
  ctrl->Layout(3, 4, 5, 5);
  EXPECT_EQ(view->GetColumnWidth(), 250);
  EXPECT_EQ(view->GetRowHeight(), 200);
  EXPECT_EQ(ctrl->GetImageList()->GetThumbWidth(), 240);
  EXPECT_EQ(ctrl->GetImageList()->GetThumbHeight(), 190);
  ctrl->SetFolder("D:\\Exam");
  Settle();
  Idle(1);  // the shown rows' thumbnails are made at once
  ASSERT_EQ(ctrl->GetRowCount(), 3);
  for (int32_t r = 0; r < 3; ++r) EXPECT_TRUE(HasPicture(r)) << r;
  ctrl->Layout(3, 4, 5, 5);
  EXPECT_TRUE(HasPicture(0));
  // A margin of 10 narrows the thumbnail to 250 - 20 = 230, so the pictures made for 240 no longer
  // fit and are dropped.
  ctrl->Layout(3, 4, 10, 5);
  EXPECT_EQ(ctrl->GetImageList()->GetThumbWidth(), 230);
  for (int32_t r = 0; r < 3; ++r) EXPECT_FALSE(HasPicture(r)) << r;
}

TEST_F(ThumbCtrlTest, TheGridShowsEachPictureInItsCell) {
  for (int32_t i = 0; i < 5; ++i) WritePicture("D:\\Exam\\P" + std::to_string(i) + ".BMP", 64, 48, static_cast<uint8_t>(i));
  MakeGrid(320, 200);
  ctrl->SetScrollBarReserve(false);
  ctrl->Layout(2, 3, 4, 4);
  ctrl->SetFolder("D:\\Exam");
  Settle();
  Idle(1);
  ctrl->SelectByName("P4.BMP");
  Settle();
  ExpectGolden("thumbctrl.png", HRect(20, 20, 340, 220));
  // A click on a cell makes its picture the current and only selected one.
  HRect cell;
  view->VisualRect(cell, view->IndexOfRow(1));
  // The cell rectangle is relative to the view, so the view's position is added to get a screen
  // point, 10 pixels inside the cell.
  Click(view->GetX() + cell.left + 10, view->GetY() + cell.top + 10);
  EXPECT_EQ(ctrl->GetCurrentRow(), 1);
  ASSERT_EQ(ctrl->GetSelectedCount(), 1);
  std::string path;
  ASSERT_TRUE(ctrl->GetPath(ctrl->GetCurrentRow(), path));
  EXPECT_EQ(path, "D:\\Exam\\P1.BMP");
}

}  // namespace
