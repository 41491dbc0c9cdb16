// The exam's thumbnail strip in the whole running application: what the
// Save keys store appears in it in the order saved; it reloads or keeps
// still as the exam's files change; its Delete and Send To wait for a
// selection, and Delete removes files and rows; and a thumbnail activated
// opens its file through the patient application.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "CineBars.h"
#include "support/RunProgram.h"
#include "zivudid/application/Gui/HSoftKeyIds.h"
#include "zivudid/application/patient/HImageListWindow.h"
#include "zivudid/application/patient/HPatientApp.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/framework/commontool/ui/HThumbCtrl.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HNewListView.h"

namespace {

// Stands in for the review player: takes every file it is asked to show.
class FileTaker : public HObject {
 public:
  FileTaker() : HObject(nullptr, 260) {}
  void OnMail(HMessage& r) override {
    if (r.mailId != 31057 || r.param != 1) return;
    shown.emplace_back(reinterpret_cast<const char*>(r.data));
    r.result = 1;
  }
  std::vector<std::string> shown;
};

class ImageListTest : public AppFixture {
 protected:
  ImageListTest() {
    strip = dynamic_cast<HImageListWindow*>(FindObjectById(HImageListWindow::kObjectId));
    thumbs = strip ? strip->GetThumbCtrl() : nullptr;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    char name[256];
    for (int32_t r = 0; r < thumbs->GetRowCount(); ++r) out.push_back(thumbs->GetName(r, name, sizeof name) ? name : "?");
    return out;
  }
  // Two stills of the frozen image (the cine's place in the strip is
  // checked where the save thread runs). A freeze before the first picture
  // arrived would leave nothing to save.
  void SaveTwoStills() { SaveStillsOfTheFrozenPicture(2); }
  bool Enabled(int32_t id) const { return strip->GetButton(id)->IsOwnEnabled(); }

  HImageListWindow* strip = nullptr;
  HThumbCtrl* thumbs = nullptr;
};

TEST_F(ImageListTest, SavedFilesAppearInTheOrderSaved) {
  ASSERT_NE(thumbs, nullptr);
  EXPECT_TRUE(strip->IsShown());
  EXPECT_EQ(thumbs->GetRowCount(), 0);
  SaveTwoStills();
  const std::vector<std::string> names = Names();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_LT(names[0], names[1]) << "names grow with the save time";
  // The strip shows the exam's series folder.
  std::string path;
  ASSERT_TRUE(thumbs->GetPath(0, path));
  EXPECT_EQ(path, strip->GetExamFolder() + "\\" + names[0]);
}

// A saved picture is the image and what belongs to it: where the strip (its
// thumbnails and buttons) and the cine bar stand on the screen, the picture
// holds what lies beneath them, the same whether the strip is empty or full.
TEST_F(ImageListTest, SavedPicturesLeaveOutTheStripAndTheCineBar) {
  ASSERT_NE(thumbs, nullptr);
  SaveStillsOfTheFrozenPicture(1);
  ASSERT_TRUE(Eventually([&] { return thumbs->GetRowCount() == 1; }));
  HObject keys;
  ASSERT_EQ(keys.PublishMail(HPatientApp::kSaveStillMail, 0, 0), 1);
  ASSERT_TRUE(Eventually([&] { return thumbs->GetRowCount() == 2; }));
  const std::vector<HCineProgressGraph*> bars = ShownCineBars();
  ASSERT_FALSE(bars.empty()) << "the frozen image shows its cine bar";
  HOwnFileInfo empty, full;
  std::string path;
  ASSERT_TRUE(thumbs->GetPath(0, path));
  ASSERT_TRUE(HOwnFile::Load(path, empty));
  ASSERT_TRUE(thumbs->GetPath(1, path));
  ASSERT_TRUE(HOwnFile::Load(path, full));
  // The still keeps the general settings' area, 936 x 544 from the factory.
  const int32_t left = HLayoutInfoFile::Instance().GetValue("IMAGE_SAVE_AREA_640_480_POSI_X");
  const int32_t top = HLayoutInfoFile::Instance().GetValue("IMAGE_SAVE_AREA_640_480_POSI_Y");
  for (const HOwnFileInfo* info : {&empty, &full}) {
    ASSERT_EQ(info->cover.width, 936);
    ASSERT_EQ(info->cover.height, 544);
  }
  struct Control {
    const char* name;
    HRect rect;
    uint32_t colour;
  };
  std::vector<Control> controls{{"strip", HRect(strip->GetX(), strip->GetY(), strip->GetX() + strip->GetWidth(),
                                                 strip->GetY() + strip->GetHeight()),
                                 HImageListWindow::kBackColour}};
  for (HCineProgressGraph* bar : bars)
    controls.push_back({"cine bar", HRect(bar->GetX(), bar->GetY(), bar->GetX() + bar->GetWidth(), bar->GetY() + bar->GetHeight()),
                        bar->GetBar()->GetWidget()->GetOwnBackColor() & 0xFFFFFF});
  HFrameDevice* device = GetFrameDeviceRegistry().Get(0);
  ASSERT_NE(device, nullptr);
  for (const Control& c : controls) {
    SCOPED_TRACE(c.name);
    const HRect r(std::max(c.rect.left, left), std::max(c.rect.top, top), std::min(c.rect.right, left + 936),
                  std::min(c.rect.bottom, top + 544));
    ASSERT_GT(r.Width(), 0);
    ASSERT_GT(r.Height(), 0);
    std::vector<uint32_t> shown(static_cast<size_t>(r.Width()) * static_cast<size_t>(r.Height()));
    device->ReadBlockEx(r.left, r.top, r.Width(), r.Height(), shown.data(), r.Width());
    EXPECT_NE(std::count_if(shown.begin(), shown.end(), [&](uint32_t p) { return (p & 0xFFFFFF) == c.colour; }), 0)
        << "the screen shows the control there";
    int32_t ownColour = 0, differing = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) {
        const size_t at = (static_cast<size_t>(y - top) * 936 + static_cast<size_t>(x - left)) * 3;
        const uint8_t* p = &full.cover.pixels[at];
        const uint32_t colour = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        if (colour == c.colour) ++ownColour;
        if (!std::equal(p, p + 3, &empty.cover.pixels[at])) ++differing;
      }
    EXPECT_EQ(ownColour, 0) << "no pixel of the control's colour in the picture";
    EXPECT_EQ(differing, 0) << "the thumbnails shown leave the picture as it was";
  }
}

TEST_F(ImageListTest, FileChangesOfAnotherExamLeaveTheStripAndNoneReloadsIt) {
  ASSERT_NE(thumbs, nullptr);
  SaveTwoStills();
  const std::vector<std::string> before = Names();
  ASSERT_EQ(before.size(), 2u);
  HObject sender;
  HPatientRecord current;
  HPatientManager::Instance()->GetCurrentRecord(current);
  HPatientQueryRecord other = MakeQueryRecord(current);
  other.seriesIndex += 1;
  // A strip that had lost a row finds it again only when told to.
  thumbs->RemoveRows({0});
  sender.PublishMail(HImageListWindow::kFilesChangedMail, 1, reinterpret_cast<intptr_t>(&other));
  EXPECT_EQ(thumbs->GetRowCount(), 1);
  sender.PublishMail(HImageListWindow::kFilesChangedMail, 0, 0);
  EXPECT_EQ(thumbs->GetRowCount(), 1) << "parameter 0 says nothing";
  sender.PublishMail(HImageListWindow::kFilesChangedMail, 1, 0);
  EXPECT_EQ(thumbs->GetRowCount(), 2);
  // The exam's own change brings back what went, after what is shown, and
  // drops what the exam no longer holds.
  thumbs->RemoveRows({0});
  thumbs->AppendFileOfType("GONE.SFR", 1);
  const HPatientQueryRecord own = MakeQueryRecord(current);
  sender.PublishMail(HImageListWindow::kFilesChangedMail, 1, reinterpret_cast<intptr_t>(&own));
  EXPECT_EQ(Names(), (std::vector<std::string>{before[1], before[0]}));
}

TEST_F(ImageListTest, DeleteAndSendToWaitForASelection) {
  ASSERT_NE(thumbs, nullptr);
  SaveTwoStills();
  // The patient side deletes exam files and sends them.
  thumbs->SelectRows({0}, true);
  strip->UpdateButtons();
  EXPECT_TRUE(Enabled(HImageListWindow::kDeleteId));
  EXPECT_TRUE(Enabled(HImageListWindow::kSendToId));
  std::vector<std::string> sent;
  strip->SetDeleteAction([](const std::vector<std::string>&) { return true; });
  strip->SetSendAction([&](const std::vector<std::string>& paths) {
    sent = paths;
    return true;
  });
  struct Case {
    std::vector<int32_t> rows;
    bool enabled;
  };
  for (const Case& c : {Case{{}, false}, Case{{1}, true}, Case{{0, 1}, true}}) {
    SCOPED_TRACE(c.rows.size());
    thumbs->SelectRows({0, 1}, false);
    thumbs->SelectRows(c.rows, true);
    strip->UpdateButtons();
    EXPECT_EQ(Enabled(HImageListWindow::kDeleteId), c.enabled);
    EXPECT_EQ(Enabled(HImageListWindow::kSendToId), c.enabled);
  }
  // Send To hands on the full paths of what is selected.
  HChildMessage click{HImageListWindow::kSendToId, WN_CLICK, 0, 0, 0};
  strip->OnChildMail(click);
  ASSERT_EQ(sent.size(), 2u);
  std::string path;
  ASSERT_TRUE(thumbs->GetPath(1, path));
  EXPECT_EQ(sent[1], path);
}

// Delete on the strip, confirmed, removes the chosen file from the disk
// and its row from the exam; the other file stays.
TEST_F(ImageListTest, DeleteRemovesTheChosenFileAndItsRow) {
  ASSERT_NE(thumbs, nullptr);
  SaveTwoStills();
  ASSERT_EQ(thumbs->GetRowCount(), 2);
  std::string gone, kept;
  ASSERT_TRUE(thumbs->GetPath(0, gone));
  ASSERT_TRUE(thumbs->GetPath(1, kept));
  ASSERT_TRUE(std::filesystem::exists(root.Host(gone)));
  thumbs->SelectRows({0}, true);
  strip->UpdateButtons();
  HChildMessage click{HImageListWindow::kDeleteId, WN_CLICK, 0, 0, 0};
  strip->OnChildMail(click);
  EXPECT_EQ(boxes.questions, std::vector<std::string>{"Confirm: Are you sure you want to delete selected items?"});
  EXPECT_EQ(boxes.errors, std::vector<std::string>{});
  EXPECT_FALSE(std::filesystem::exists(root.Host(gone)));
  EXPECT_TRUE(std::filesystem::exists(root.Host(kept)));
  EXPECT_EQ(thumbs->GetRowCount(), 1);
  const std::string db = root.Host("D:\\T7\\PATIENTDATA\\PATIENTINFO.UDB");
  const std::string name = kept.substr(kept.rfind('\\') + 1);
  EXPECT_EQ(RunProgram({"sqlite3", db, "SELECT TAG_ExamFiles FROM ExamFiles; SELECT TAG_ImageNumber FROM PatientSeriesInfo;"})
                .out,
            name + "\n1\n");
}

TEST_F(ImageListTest, AnActivatedThumbnailOpensItsFileThroughThePatientApplication) {
  ASSERT_NE(thumbs, nullptr);
  SaveTwoStills();
  ASSERT_EQ(thumbs->GetRowCount(), 2);
  // The review player takes the file it is given.
  delete FindObjectById(260);
  FileTaker player;
  HChildMessage activated{HImageListWindow::kListId, IV_ACTIVATED, 0, 1, 0};
  strip->OnChildMail(activated);
  std::string expected;
  ASSERT_TRUE(thumbs->GetPath(1, expected));
  EXPECT_EQ(player.shown, std::vector<std::string>{expected});
}

}  // namespace
