// The file list panel over a real folder: what the boxes offer, which
// entries are listed in each style, thumbnails from the pictures, the
// geometry of the children, and a picture of the list opened full screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PanelFixture.h"
#include "zivudid/framework/commontool/ui/HAbstractFullScreen.h"
#include "zivudid/framework/commontool/pictures/HDBImageList.h"
#include "zivudid/framework/commontool/ui/HFileListPanel.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

// Lays out a folder with three real pictures, three files that hold no picture, and two
// subfolders. The files are written in the constructor because the panel reads the folder when a
// test calls Make. The panel belongs to the fixture, which deletes the last one made.
class FileListPanelTest : public PanelFixture {
 protected:
  FileListPanelTest() {
    WritePicture("D:\\Pics\\one.bmp", 64, 48, 0);
    WritePicture("D:\\Pics\\two.bmp", 64, 48, 1);
    WritePicture("D:\\Pics\\three.bmp", 64, 48, 2);
    // Stays out of every expected bmp list below, because the extension is compared with its case.
    root.WriteFile("D:\\Pics\\upper.BMP", "x");
    root.WriteFile("D:\\Pics\\photo.jpg", "x");
    root.WriteFile("D:\\Pics\\noext", "x");
    root.WriteFile("D:\\Pics\\Exam\\inside.bmp", "x");
    root.WriteFile("D:\\Pics\\Older\\inside.bmp", "x");
  }
  ~FileListPanelTest() override { delete panel; }

  void Make(const char* filter, int32_t width = 924) {
    panel = new HFileListPanel(Screen(), 0x7600, 10, 10, "D:\\Pics", width, 400, nullptr, filter);
    panel->Show();
    Settle();
  }
  std::vector<std::string> Entries() {
    std::vector<std::string> out;
    for (HListItem* row : panel->GetListView()->Items()) out.push_back(row->GetName());
    return out;
  }
  std::vector<std::string> TypeBoxTexts() {
    std::vector<std::string> out;
    for (int16_t i = 0; i < panel->GetTypeBox()->GetCount(); ++i) out.push_back(panel->GetTypeBox()->GetItemText(i));
    return out;
  }
  // The style box changed by the user: its choice reaches the panel.
  void ChooseStyle(int16_t index) {
    panel->GetStyleBox()->SelectAndNotify(index);
    Settle();
  }
  // The order in which a folder is read is not part of the contract, so lists are sorted before
  // they are compared.
  static std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }

  HFileListPanel* panel = nullptr;
};

TEST_F(FileListPanelTest, TheTypeBoxOffersTheFilterAndSelectsIt) {
  // "*.*" is not offered as a type and falls back to bmp. A known type is selected where it
  // stands, while an unknown one such as png is put in front, which makes five entries with index
  // 0 selected.
  struct Case {
    const char* filter;
    std::string shownFilter;
    std::vector<std::string> entries;
    int16_t selected;
  } cases[] = {
      {"*.*", "bmp", {"bmp", "jpg", "sfr", "doc"}, 0},
      {"jpg", "jpg", {"bmp", "jpg", "sfr", "doc"}, 1},
      {"png", "png", {"png", "bmp", "jpg", "sfr", "doc"}, 0},
  };
  for (const Case& c : cases) {
    Make(c.filter);
    EXPECT_EQ(panel->GetFilter(), c.shownFilter) << c.filter;
    EXPECT_EQ(TypeBoxTexts(), c.entries) << c.filter;
    EXPECT_EQ(panel->GetTypeBox()->GetCurSel(), c.selected) << c.filter;
    EXPECT_EQ(panel->GetStyleBox()->GetCount(), 2);
    delete panel;
    // Cleared so that the fixture's destructor does not delete the last panel a second time.
    panel = nullptr;
  }
}

TEST_F(FileListPanelTest, DetailListsFoldersFirstThenFilesOfTheTypeWithCase) {
  Make("*.*");
  EXPECT_EQ(Sorted(panel->GetListedFiles()), (std::vector<std::string>{"one.bmp", "three.bmp", "two.bmp"}));
  // The panel opens with thumbnails, so the detail style has to be chosen first.
  ChooseStyle(0);
  EXPECT_EQ(panel->GetListView()->GetViewMode(), HFileListPanel::kDetailMode);
  std::vector<std::string> entries = Entries();
  ASSERT_EQ(entries.size(), 5u);
  // Only the grouping is fixed: the two folders fill the first rows and the three files follow, in
  // any order within each group.
  EXPECT_EQ(Sorted({entries[0], entries[1]}), (std::vector<std::string>{"Exam", "Older"}));
  EXPECT_EQ(Sorted({entries[2], entries[3], entries[4]}), (std::vector<std::string>{"one.bmp", "three.bmp", "two.bmp"}));
  // The check box hides the folders; the type box changes the files.
  HCheckBox* box = panel->GetCheckBox();
  // Clicks near the left edge at half height, so the change comes in through the mouse as it would
  // from a user.
  Click(box->GetX() + 5, box->GetY() + box->GetHeight() / 2);
  EXPECT_FALSE(panel->GetShowFolders());
  EXPECT_EQ(Entries().size(), 3u);
  // Entry 1 is jpg. The folders stay hidden after the change of type, so a single row is left.
  panel->GetTypeBox()->SelectAndNotify(1);
  Settle();
  EXPECT_EQ(Entries(), (std::vector<std::string>{"photo.jpg"}));
}

TEST_F(FileListPanelTest, ThumbnailsShowOnlyMatchingFilesEachWithItsPicture) {
  Make("bmp");
  HListView* list = panel->GetListView();
  EXPECT_EQ(list->GetViewMode(), HFileListPanel::kThumbnailMode);
  EXPECT_EQ(panel->GetStyleBox()->GetCurSel(), 1);
  EXPECT_EQ(list->GetThumbWidth(), 85);
  EXPECT_EQ(list->GetThumbHeight(), 85);
  ASSERT_NE(panel->GetThumbnailList(), nullptr);
  EXPECT_EQ(Sorted(Entries()), (std::vector<std::string>{"one.bmp", "three.bmp", "two.bmp"}));
  EXPECT_EQ(list->GetImageSource(), panel->GetThumbnailList());
  // The first entry is selected without any user action, which the full screen test below relies
  // on.
  EXPECT_TRUE(list->GetItem(0)->IsSelected());
  ExpectGolden("filelistpanel.png", HRect(10, 10, 310, 200));
  for (HListItem* row : list->Items()) EXPECT_NE(row->GetImage(), nullptr) << row->GetName();

  ChooseStyle(0);  // back to the details: folders and files with icons
  EXPECT_EQ(Entries().size(), 5u);
  ChooseStyle(1);
  EXPECT_EQ(Entries().size(), 3u);
  // One call has to reach both the cells of the list and the image list behind them, or the
  // pictures would no longer match their cells.
  panel->SetThumbWidth(60);
  EXPECT_EQ(list->GetThumbWidth(), 60);  // the cell takes the value itself
  EXPECT_EQ(panel->GetThumbnailList()->GetThumbWidth(), 60);
}

TEST_F(FileListPanelTest, TheChildrenShareTheWidthInThirds) {
  Make("bmp");
  // The expected numbers fit margins of 5 and gaps of 10: (924 - 30) / 3 = 298, the type box
  // starts at 5 + 298 + 10 = 313 and the check box at 313 + 298 + 10 = 621. For 630 the child
  // width is 200.
  struct Case {
    int32_t width;
    int32_t child, typeX, checkX;
  } cases[] = {{924, 298, 313, 621}, {630, 200, 215, 425}};
  for (const Case& c : cases) {
    // The detour over one pixel more makes the next call a real change, even when the panel
    // already has that width.
    panel->SetWidth(c.width + 1);
    panel->SetWidth(c.width);
    EXPECT_EQ(panel->GetStyleBox()->GetWidth(), c.child) << c.width;
    EXPECT_EQ(panel->GetTypeBox()->GetX() - panel->GetX(), c.typeX) << c.width;
    EXPECT_EQ(panel->GetCheckBox()->GetX() - panel->GetX(), c.checkX) << c.width;
  }
  panel->SetHeight(300);
  // The list view sits two levels inside the object that is sized, so the height is read from its
  // grandparent: 45 less than the panel.
  EXPECT_EQ(dynamic_cast<HGraphObject*>(panel->GetListView()->GetParent()->GetParent())->GetHeight(), 255);
}

TEST_F(FileListPanelTest, APictureOfTheListOpensFullScreen) {
  Make("bmp");
  HListView* list = panel->GetListView();
  const int32_t chosen = list->GetFirstSelectedIndex();
  ASSERT_GE(chosen, 0);
  const std::string path = panel->GetFolder() + "\\" + list->GetItem(chosen)->GetName();
  HDIB dib;
  HLargeBuffer pixels;
  ASSERT_TRUE(LoadImage(path.c_str(), dib, pixels));
  // The image is built while the pixel buffer is still held, and after the release only the image
  // is used.
  const HImage image(dib);
  FreeBuffer(pixels);
  // The view receives the address of the image, which therefore is declared first and outlives it.
  HAbstractFullScreen view(Screen(), 0x7601, &image, 1368, 768);
  view.Show();
  Settle();
  // The 64 by 48 picture is centred at its own size: x is 652 and y is 360.
  EXPECT_EQ(view.GetInnerPicture()->GetX(), (1368 - 64) / 2);
  EXPECT_EQ(view.GetInnerPicture()->GetY(), (768 - 48) / 2);
  EXPECT_TRUE(view.HoldsMouse());
}

}  // namespace
