// The thumbnail strip on the headless desktop: its page buttons follow what
// the grid can still show, and the thumbnails draw their pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "support/BmpFile.h"
#include "support/TempRoot.h"
#include "zivudid/application/patient/HImageListWindow.h"
#include "zivudid/framework/commontool/pictures/HImageFactories.h"
#include "zivudid/framework/commontool/ui/HThumbCtrl.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HPresenter.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HNewListView.h"

namespace {

class ImageListWindowTest : public WidgetHarness {
 protected:
  ImageListWindowTest() {
    RegisterImageFactories();
    // The grid of the shipped layout file.
    for (auto [key, value] : {std::pair{"IMAGE_LIST_ROW_NUM", 5}, std::pair{"IMAGE_LIST_COL_NUM", 1},
                              std::pair{"IMAGE_LIST_BORDER_INDENT_X", 4}, std::pair{"IMAGE_LIST_BORDER_INDENT_Y", 4}})
      HLayoutInfoFile::Instance().SetValue(key, value);
    strip = new HImageListWindow(Screen(), HImageListWindow::kObjectId, kX, kY, 106, 570);
    strip->Show();
  }
  ~ImageListWindowTest() override { delete strip; }
  // count pictures in the strip, as the archive would list them.
  void Fill(int32_t count) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; ++i) {
      names.push_back("IMG" + std::to_string(i) + ".BMP");
      root.WriteFile("D:\\Exam\\" + names.back(), BmpFile(64, 48));
    }
    strip->GetThumbCtrl()->LoadFileListWithTypes("D:\\Exam", names, std::vector<int32_t>(names.size(), 0));
    Settle();
    strip->UpdateButtons();
  }
  bool Enabled(int32_t id) const { return strip->GetButton(id)->IsOwnEnabled(); }
  void Page(int32_t id) {
    HChildMessage click{id, WN_CLICK, 0, 0, 0};
    strip->OnChildMail(click);
    Idle(1, 40);
    strip->UpdateButtons();
  }

  static constexpr int32_t kX = 815, kY = 60;
  TempRoot root;
  HImageListWindow* strip = nullptr;
};

TEST_F(ImageListWindowTest, PageButtonsFollowWhatTheGridCanStillShow) {
  Fill(3);
  EXPECT_FALSE(Enabled(HImageListWindow::kPageDownId)) << "three fit on one page";
  EXPECT_FALSE(Enabled(HImageListWindow::kPageUpId));
  Fill(12);
  EXPECT_TRUE(Enabled(HImageListWindow::kPageDownId));
  EXPECT_FALSE(Enabled(HImageListWindow::kPageUpId));
  Page(HImageListWindow::kPageDownId);
  EXPECT_TRUE(Enabled(HImageListWindow::kPageUpId));
  Page(HImageListWindow::kPageDownId);
  EXPECT_FALSE(Enabled(HImageListWindow::kPageDownId)) << "the last page";
  Page(HImageListWindow::kPageUpId);
  Page(HImageListWindow::kPageUpId);
  EXPECT_FALSE(Enabled(HImageListWindow::kPageUpId)) << "back on the first page";
  EXPECT_TRUE(Enabled(HImageListWindow::kPageDownId));
  const HRect area(kX, kY, kX + 220, kY + 565);
  const std::vector<uint32_t> frame = Capture(area);
  if (const char* out = std::getenv("IMAGE_LIST_FRAME")) WritePngFile(out, frame.data(), 220, 565, 220);
}

}  // namespace
