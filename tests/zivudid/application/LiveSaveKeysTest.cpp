// The Save keys pressed while scanning, in the whole running program: the
// still key and the cine key freeze and store what was on the screen, each
// file read back by the independent reader and named by its row; a save
// the disk refuses leaves the patient database and the folder tree as
// they were.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "AppFixture.h"
#include "support/RunProgram.h"
#include "zivudid/application/patient/HPatientApp.h"
#include "zivudid/application/preset/HSettingsPresetServers.h"
#include "zivudid/application/preset/keypresets/HKeyFunctionPages.h"
#include "KeyPresetSteps.h"
#include "SavedStills.h"
#include "support/ImageArea.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/widgets/HNewListView.h"
#include "zivudid/component/imaging/cine/CineSaveFixture.h"
#include "zivudid/component/imaging/cine/HSysFileHandler.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "src/kernel/HPowerIds.h"
#include "zivudid/framework/simulator/HInputEventRing.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

namespace fs = std::filesystem;

class LiveSaveKeys : public AppFixture {
 protected:
  explicit LiveSaveKeys(void (*prepare)(const TempRoot& root) = nullptr) : AppFixture(prepare) {}
  static constexpr const char* kPatientData = "D:\\T7\\PATIENTDATA";
  void Unfreeze() {
    PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  }
  // Folders and files under the patient data folder, but the database's.
  std::set<std::string> Tree() const {
    std::set<std::string> found;
    const fs::path top = root.Host(kPatientData);
    if (!fs::exists(top)) return found;
    for (const auto& e : fs::recursive_directory_iterator(top))
      if (e.path().filename().string().rfind("PATIENTINFO.UDB", 0) != 0)
        found.insert(fs::relative(e.path(), top).string());
    return found;
  }
  std::string Sql(const std::string& command) const {
    const std::string db = root.Host(std::string(kPatientData) + "\\PATIENTINFO.UDB");
    if (!fs::exists(db)) return "";
    return RunProgram({"sqlite3", db, command}).out;
  }
  std::string Rows() const {
    return Sql("SELECT count(*) FROM PatientBasicInfo; SELECT count(*) FROM PatientSeriesInfo;"
               "SELECT count(*) FROM ExamFiles;");
  }
  // The host paths of the files the database names.
  std::vector<std::string> NamedFiles() const {
    const std::string rows = Sql(
        "SELECT s.TAG_StudyPath || '\\' || e.TAG_SeriesPath || '\\' || f.TAG_ExamFiles FROM ExamFiles f JOIN "
        "PatientSeriesInfo e USING (TAG_SeriesIndex) JOIN PatientStudyInfo s ON s.TAG_StudyIndex = e.TAG_StudyIndex;");
    std::vector<std::string> paths;
    for (size_t at = 0, end; (end = rows.find('\n', at)) != std::string::npos; at = end + 1)
      paths.push_back(std::string(kPatientData) + "\\" + rows.substr(at, end - at));
    return paths;
  }
};

TEST_F(LiveSaveKeys, BothSaveKeysFreezeAndStoreWhatWasShown) {
  ASSERT_TRUE(UntilLive());
  struct Case {
    const char* name;
    int32_t key;
    uint8_t mods;
    const char* kind;
  };
  constexpr uint8_t kCtrl = 4;
  size_t saved = 0;
  for (const Case& c : {Case{"Save", SDLK_F10, 0, "kind SFR\n"}, Case{"Save Cine", SDLK_s, kCtrl, "kind MFR\n"}}) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(Frozen());
    WindowInputCapture().KeyDown(c.key, c.mods, false, false);
    ASSERT_TRUE(Eventually([&] { return NamedFiles().size() == saved + 1; }));
    ++saved;
    EXPECT_TRUE(Frozen()) << "the key froze the picture it stored";
    EXPECT_EQ(boxes.shown, std::vector<std::string>{});
    const std::string path = NamedFiles().back();
    const std::string out = IndependentReading(root, path);
    EXPECT_NE(out.find(c.kind), std::string::npos) << out;
    Unfreeze();
    ASSERT_TRUE(UntilProbeSent(kFreshCineFrames)) << "no frames after the unfreeze";
  }
  EXPECT_EQ(Sql("SELECT count(*) FROM PatientBasicInfo;"), "1\n") << "one quick exam for both";
}

// The key pressed the moment the picture is unfrozen, before the probe has
// sent a frame of the new live period: the still is the first new frame.
TEST_F(LiveSaveKeys, TheSaveKeyRightAfterUnfreezingStoresTheFirstNewFrame) {
  ASSERT_TRUE(UntilLive());
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually(Frozen));
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  for (int pass = 0; pass < 1000 && Frozen(); ++pass) app->RunPass();
  ASSERT_FALSE(Frozen());
  HObject keys;
  EXPECT_EQ(keys.PublishMail(HPatientApp::kSaveStillMail, 0, 0), 1);
  ASSERT_TRUE(Eventually([&] { return NamedFiles().size() == 1; }));
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
  EXPECT_NE(IndependentReading(root, NamedFiles().back()).find("kind SFR\n"), std::string::npos);
}

TEST_F(LiveSaveKeys, ASaveTheDiskRefusesLeavesNoExamBehind) {
  ASSERT_TRUE(UntilLive());
  const std::string rows = Rows();
  const std::set<std::string> tree = Tree();
  {
    cinesave::FullDisk full(0);
    Key(SDLK_F10);
    Pump();
  }
  EXPECT_EQ(boxes.shown, std::vector<std::string>{std::string("Warning: ") + HSysFileHandler::kSaveFailed});
  EXPECT_EQ(Rows(), rows);
  EXPECT_EQ(Tree(), tree);
}

// "Save Cine(Retrospective)" keeps the seconds the cine settings store:
// the file holds the B frames the probe sent in that time before the press,
// and the scan stays live.
TEST_F(LiveSaveKeys, ARetrospectiveCineKeepsTheStoredSeconds) {
  ASSERT_TRUE(UntilLive());
  HObject asker;
  size_t saved = 0;
  for (const float seconds : {1.0f, 2.0f}) {
    SCOPED_TRACE(seconds);
    float stored = seconds;
    asker.SendMail(GENERAL_STORE_ID, MAIL_GENERAL_CINE_SECONDS, 20, reinterpret_cast<intptr_t>(&stored));
    const int32_t frames = HRealImgTool::GetInstance()->BcFramesInTime(static_cast<int32_t>(seconds * 1000));
    ASSERT_GT(frames, 1);
    // The memory holds more than that stretch before the press (a longer
    // one would be cut to what it holds).
    if (HCineMemoryAccess cine(CINE_KIND_2D, 0); cine) {
      ASSERT_LT(frames + 2, cine->GetCapacity()) << "the B memory cannot hold the stretch";
    }
    ASSERT_TRUE(Eventually([&] { return StoredFrames(CINE_KIND_2D) > frames + 2; }))
        << StoredFrames(CINE_KIND_2D) << " frames stored of " << frames;
    PostUiInput(53557, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([&] { return NamedFiles().size() == saved + 1; }, 60)) << ::testing::PrintToString(boxes.shown);
    ++saved;
    EXPECT_FALSE(Frozen());
    const std::string out = IndependentReading(root, NamedFiles().back());
    const std::string part = "bc-part 0 position=" + std::to_string(frames) + " frames=" + std::to_string(frames) + "\n";
    EXPECT_NE(out.find(part), std::string::npos) << part << out;
  }
}

// "Key Preset" gives the panel's first blank key the still's Save: after
// Apply, that key stores a still as the Save key does.
TEST_F(LiveSaveKeys, AKeyGivenSaveInKeyPresetStoresAStill) {
  ASSERT_TRUE(UntilLive());
  constexpr int32_t kBlank1 = kFirstBlankKey;
  {
    HKeyAndFootPage page(nullptr, 200, 0);
    // The Setup screen's clicks are another test's: here the page hears
    // them as the key list and the function list tell it.
    ChooseFirstBlankKey(page);
    HFuncPageBase* output = page.CurrentFunctionPage();
    ASSERT_NE(output, nullptr);
    ASSERT_EQ(output->GetFunctionIdAt(0), 49163);  // "Save Image#01"
    output->GetList()->SetCurSel(0, true);
    HChildMessage activated{HFuncPageBase::kListId, 4017, 0, output->GetCategory(), 0};
    page.OnChildNotify(activated);
    ASSERT_TRUE(page.Save());
  }
  PostInputEvent(INPUT_FUNCTION, 0, kBlank1, 0);
  ASSERT_TRUE(Eventually([&] { return NamedFiles().size() == 1; }));
  EXPECT_NE(IndependentReading(root, NamedFiles().back()).find("kind SFR\n"), std::string::npos);
}


// The strip shows what was saved: a still's thumbnail as it is, a cine's
// with the cine mark at its picture's top right corner.
class SavedThumbnails : public LiveSaveKeys {
 protected:
  // The shipped drive C lays the imaging screen out, strip and all, and
  // starts the display.
  SavedThumbnails() : LiveSaveKeys(&WithShippedDriveC) {}
  // The share (0..1) of the mark's pixels the screen shows where the
  // strip's thumbnail of row draws it.
  static double MarkShown(HNewListView& view, int32_t row) {
    const HImage* mark = HIconLib::Instance().GetIcon("CineReplay", true);
    if (!mark || !mark->GetPixels()) return -1;
    HRect cell;
    view.VisualRect(cell, view.IndexOfRow(row));
    const int32_t x0 = view.GetX(), y0 = view.GetY();
    const int32_t left = x0 + cell.right - view.GetHMargin() - mark->GetWidth();
    const int32_t top = y0 + cell.top + view.GetVMargin();
    const std::vector<uint32_t> ui = ScreenArea::UiLayer();
    const int32_t width = GetDisplayDevice(0)->GetWidth(), w = mark->GetWidth(), h = mark->GetHeight();
    if (cell.IsEmpty() || left < 0 || top < 0 || left + w > width || top + h > GetDisplayDevice(0)->GetHeight())
      return -1;
    // The thumbnail's frame is drawn over the mark's top row and right
    // column.
    int32_t same = 0;
    for (int32_t y = 1; y < h; ++y)
      for (int32_t x = 0; x + 1 < w; ++x)
        same += (ui[static_cast<size_t>(top + y) * width + left + x] & 0xFFFFFF) ==
                (mark->GetPixels()[static_cast<size_t>(y) * w + x] & 0xFFFFFF);
    return static_cast<double>(same) / ((w - 1) * (h - 1));
  }
};

TEST_F(SavedThumbnails, ACinesThumbnailCarriesTheCineMarkAndAStillsNone) {
  ASSERT_TRUE(UntilLive());
  constexpr uint8_t kCtrl = 4;
  Key(SDLK_F10);
  ASSERT_TRUE(Eventually([&] { return NamedFiles().size() == 1; }));
  Unfreeze();
  ASSERT_TRUE(UntilProbeSent(kFreshCineFrames)) << "no frames after the unfreeze";
  Key(SDLK_s, kCtrl);
  ASSERT_TRUE(Eventually([&] { return NamedFiles().size() == 2; }));
  HImageListWindow* strip = ImageStrip();
  ASSERT_NE(strip, nullptr);
  HThumbCtrl* thumbs = strip->GetThumbCtrl();
  ASSERT_TRUE(Eventually([&] { return thumbs->GetRowCount() == 2; })) << "the strip lacks a thumbnail";
  // Which row holds which, by the names' extensions.
  int32_t stillRow = -1, cineRow = -1;
  for (int32_t row = 0; row < 2; ++row) {
    char name[256] = {};
    ASSERT_TRUE(thumbs->GetName(row, name, sizeof name));
    const std::string n = name;
    (n.size() > 4 && n.substr(n.size() - 4) == ".MFR" ? cineRow : stillRow) = row;
  }
  ASSERT_GE(stillRow, 0);
  ASSERT_GE(cineRow, 0);
  HNewListView& view = *thumbs->GetView();
  EXPECT_TRUE(Eventually([&] { return MarkShown(view, cineRow) == 1.0; }))
      << "the cine's thumbnail shows " << MarkShown(view, cineRow) << " of the mark";
  EXPECT_LT(MarkShown(view, stillRow), 0.5) << "the still's thumbnail carries the cine mark";
}

}  // namespace
