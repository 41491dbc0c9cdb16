// The whole application: from the main screen the patient key opens the
// registration dialog, the "Preset" button on the system tool bar leads to
// "About", the PC keyboard's Menu key opens the main menu whose rows reach
// the "Other" menu and the demo player, the file manager hands a chosen
// picture to the review player, and the media viewers answer at their ids.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "DialogStepDriver.h"
#include "FileDialogSteps.h"
#include "src/kernel/HInputQueues.h"
#include "support/BmpFile.h"
#include "support/BoxTexts.h"
#include "support/RunProgram.h"
#include "zivudid/application/Gui/HZoomScrnPic.h"
#include "zivudid/application/HShellObjects.h"
#include "zivudid/application/HZivudidView.h"
#include "zivudid/application/patient/HPatientApp.h"
#include "zivudid/application/periapp/media/HOpticalDiscUI.h"
#include "zivudid/application/periapp/player/HFileDialog.h"
#include "zivudid/application/periapp/player/HFileManager.h"
#include "zivudid/application/periapp/player/HMediaPlayers.h"
#include "zivudid/application/periapp/player/HShowcastPlayDlg.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/component/imaging/views/HMenuFunctionItems.h"
#include "zivudid/framework/commontool/HIniProfile.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"
#include "zivudid/framework/widgets/HPageCtrl.h"
#include "zivudid/framework/widgets/HSysToolBar.h"
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HSimMmcDrive.h"
#include "zivudid/peripheral/OpticalDiscFunc/HOpticalStartup.h"
#include "zivudid/peripheral/OpticalDiscFunc/isofs/HISOFile.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

// Ends the registration dialog as soon as it runs, and notes that it did.
class RegistrationCloser : public HObject {
 public:
  explicit RegistrationCloser(HObject* parent) : HObject(parent, HObject::AutoId{}) {
    SubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER);
  }
  ~RegistrationCloser() override { UnsubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER); }
  void OnMail(HMessage& r) override {
    auto* d = dynamic_cast<HPatientInfoInputDialog*>(FindObjectById(HPatientInfoInputDialog::kObjectId));
    if (r.mailId != LOOP_MAIL_IDLE || !d || !d->IsRunning()) return;
    ++seen;
    pages = d->GetPageCtrl()->GetPageCount();
    d->EndDialog(DIALOG_CANCEL);
  }
  int seen = 0;
  int32_t pages = 0;
};

using OpenersTest = AppFixture;

TEST_F(OpenersTest, ThePatientKeyOpensTheRegistrationInTheRunningProgram) {
  ASSERT_NE(dynamic_cast<HPatientApp*>(FindObjectById(HPatientApp::kObjectId)), nullptr);
  RegistrationCloser closer(app);
  PostUiInput(HPatientApp::kPatientInfoItem, UI_CLICK, 0);
  Pump();
  EXPECT_EQ(closer.seen, 1);
  EXPECT_EQ(closer.pages, 5);
  EXPECT_EQ(FindObjectById(HPatientInfoInputDialog::kObjectId), nullptr);
}

TEST_F(OpenersTest, TheOtherOpenersStandWhereAUserFindsThem) {
  // "Preset" on the system tool bar, and "About" in the Setup tree.
  auto* bar = dynamic_cast<HSysToolBar*>(FindObjectById(24));
  ASSERT_NE(bar, nullptr);
  bool preset = false;
  for (HToolButton* b : bar->Buttons()) preset |= b->GetKey() == SETUP_FUNC_ENTER;
  EXPECT_TRUE(preset);
  bool about = false;
  for (const HSetupPageSpec& e : ExtraSetupEntries()) about |= e.text == "About";
  EXPECT_TRUE(about);
  // The main menu's "Other" row and the "Other" menu's "Reprise" row.
  HFuncItem other, reprise;
  GetFuncItemCatalog().Find(other, MENU_FUNC_OTHER);
  GetFuncItemCatalog().Find(reprise, MENU_FUNC_REPRISE);
  EXPECT_EQ(other.receiver, 1387);
  EXPECT_EQ(reprise.mail, MEDIA_MAIL_DEMO_START);
  for (int32_t id : {HPhotoView::kId, HUltraPlayer::kId, HShowcastPlayCtrl::kId})
    EXPECT_NE(FindObjectById(id), nullptr) << id;
}

TEST_F(OpenersTest, ADemoAndAReviewStillShowingWhenTheProgramEndsGoWithTheScreen) {
  root.WriteFile("E:\\demo\\a.bmp", BmpFile(32, 16));
  root.WriteFile(HIniProfile::kEnvConfigPath, "[CONFIG]\nSHOWCAST_DEMO_PATH=E:\\demo\n");
  HEnvironmentConfig::Instance().SetFile(HIniProfile::kEnvConfigPath);
  HEnvironmentConfig::Instance().Load();
  PostUiInput(MENU_FUNC_REPRISE, UI_CLICK, 0);
  Pump();
  auto* demo = dynamic_cast<HShowcastPlayCtrl*>(FindObjectById(HShowcastPlayCtrl::kId));
  ASSERT_NE(demo, nullptr);
  EXPECT_NE(demo->GetFullScreen(), nullptr);
  const char* path = "E:\\demo\\a.bmp";
  HObject asker;
  EXPECT_EQ(asker.SendMail(HUltraPlayer::kId, FILE_MAIL_HAND_OVER, 1, reinterpret_cast<intptr_t>(path)), 1);
  // The fixture ends the program with both shown.
}

bool MainMenuShown() {
  HObject asker;
  return asker.SendMail(16, 38, 0, 0) != 0;
}

bool OtherMenuShown() {
  HObject asker;
  return asker.SendMail(1387, 24970, 0, 0) != 0;
}

TEST_F(OpenersTest, TheMenuKeyOpensTheMainMenuWhoseOtherRowLeadsToTheDemo) {
  root.WriteFile("E:\\demo\\a.bmp", BmpFile(32, 16));
  root.WriteFile(HIniProfile::kEnvConfigPath, "[CONFIG]\nSHOWCAST_DEMO_PATH=E:\\demo\n");
  HEnvironmentConfig::Instance().SetFile(HIniProfile::kEnvConfigPath);
  HEnvironmentConfig::Instance().Load();
  Pump();
  ASSERT_FALSE(MainMenuShown());
  WindowInputCapture().KeyDown(SDLK_APPLICATION, 0, false, false);
  Pump();
  EXPECT_TRUE(MainMenuShown());
  WindowInputCapture().KeyDown(SDLK_APPLICATION, 0, false, false);
  Pump();
  EXPECT_FALSE(MainMenuShown());

  // Open again: its last row is "Other", and "Other" holds "Reprise".
  WindowInputCapture().KeyDown(SDLK_APPLICATION, 0, false, false);
  Pump();
  ASSERT_TRUE(MainMenuShown());
  const auto mainMenu = HZivudidView::BuildMainMenu();
  std::map<int32_t, int32_t> path;
  EXPECT_EQ(mainMenu->FindFunctionPath(path, MENU_FUNC_OTHER), mainMenu->GetChildCount() - 1);
  PostUiInput(MENU_FUNC_OTHER, UI_CLICK, 0);
  Pump();
  ASSERT_TRUE(OtherMenuShown());
  auto* other = dynamic_cast<HOtherMenuMng*>(FindObjectById(1387));
  ASSERT_NE(other, nullptr);
  EXPECT_GE(other->GetSpec()->FindFunctionPath(path, MENU_FUNC_REPRISE), 0);
  PostUiInput(MENU_FUNC_REPRISE, UI_CLICK, 0);
  Pump();
  auto* demo = dynamic_cast<HShowcastPlayCtrl*>(FindObjectById(HShowcastPlayCtrl::kId));
  ASSERT_NE(demo, nullptr);
  EXPECT_TRUE(demo->IsPlaying());
  EXPECT_EQ(demo->GetCurrentPath(), "E:\\demo\\a.bmp");
}

// "Other" -> "Reprise Setting": the user's own list from the play list
// file, its second row chosen, 3 seconds, no repetition; "Start" plays from
// that row with those settings and a key ends it.
TEST_F(OpenersTest, RepriseSettingsOnTheOtherMenuPlayTheUsersListFromTheChosenRow) {
  root.WriteFile("E:\\clips\\a.bmp", BmpFile(32, 16));
  root.WriteFile("E:\\clips\\b.bmp", BmpFile(16, 16));
  root.WriteFile("E:\\T7\\demofile.txt", "E:\\clips\\b.bmp\nE:\\clips\\a.bmp\n");
  root.WriteFile(HIniProfile::kEnvConfigPath, "[CONFIG]\nSHOWCAST_DEMO_PATH=E:\\demo\n");
  HEnvironmentConfig::Instance().SetFile(HIniProfile::kEnvConfigPath);
  HEnvironmentConfig::Instance().Load();
  PostUiInput(MENU_FUNC_OTHER, UI_CLICK, 0);
  Pump();
  ASSERT_TRUE(OtherMenuShown());
  auto* other = dynamic_cast<HOtherMenuMng*>(FindObjectById(1387));
  ASSERT_NE(other, nullptr);
  std::map<int32_t, int32_t> path;
  EXPECT_GE(other->GetSpec()->FindFunctionPath(path, MEDIA_FUNC_DEMO_SETTINGS), 0);
  DialogStepDriver driver(app, {});
  std::vector<std::string> rows;
  driver.OnNextDialog([&] {
    HShowcastPlayDlg* dialog = HShowcastPlayDlg::Current();
    ASSERT_NE(dialog, nullptr);
    rows = dialog->GetCustomList();
    auto tell = [&](int32_t control, int32_t mail, uint16_t param) {
      HChildMessage m;
      m.senderId = control;
      m.mailId = mail;
      m.param = param;
      dialog->OnChildMail(m);
    };
    tell(HShowcastPlayDlg::kListChoice, WN_GROUP_CHANGED, 2);
    tell(HShowcastPlayDlg::kOptionGroup, WN_GROUP_CHANGED, 2);
    dialog->GetList()->SetItemSelected(1, true);
    dialog->GetIntervalEdit()->SetText("3");
    tell(HShowcastPlayDlg::kStartButton, WN_CLICK, 0);
  });
  ASSERT_TRUE(GetFuncItemCatalog().Exists(MEDIA_FUNC_DEMO_SETTINGS));
  EXPECT_FALSE(GetFuncItemCatalog().IsItemMasked(MEDIA_FUNC_DEMO_SETTINGS));
  PostUiInput(MEDIA_FUNC_DEMO_SETTINGS, UI_CLICK, 0);
  Pump();
  EXPECT_TRUE(driver.ran);
  EXPECT_EQ(rows, (std::vector<std::string>{"E:\\clips\\b.bmp", "E:\\clips\\a.bmp"}));
  auto* demo = dynamic_cast<HShowcastPlayCtrl*>(FindObjectById(HShowcastPlayCtrl::kId));
  ASSERT_NE(demo, nullptr);
  ASSERT_TRUE(demo->IsPlaying());
  EXPECT_EQ(demo->GetCurrentPath(), "E:\\clips\\a.bmp");
  EXPECT_EQ(demo->GetInterval(), 3);
  EXPECT_FALSE(demo->GetPlayList()->IsLooping());
  ASSERT_NE(demo->GetFullScreen(), nullptr);
  HObject key;
  key.PublishMail(INPUT_MAIL_CLOSE, 0, 0);
  Pump();
  EXPECT_FALSE(demo->IsPlaying());
}

// Drives the file manager's dialog as a user would: the drive, the folder,
// the file, OK.
class FileChooser : public HObject {
 public:
  FileChooser(HObject* parent, std::string folder, std::string file)
      : HObject(parent, HObject::AutoId{}), m_folder(std::move(folder)), m_file(std::move(file)) {
    SubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER);
  }
  ~FileChooser() override { UnsubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER); }
  void OnMail(HMessage& r) override {
    auto* d = dynamic_cast<HFileDialog*>(FindObjectById(HFileManager::kDialogId));
    if (r.mailId != LOOP_MAIL_IDLE || !d || !d->IsRunning()) return;
    ++runs;
    d->GetDriveBox()->SetCurSel(static_cast<int16_t>(d->GetDrives().find(m_folder[0])));
    TellFileDialog(d, d->GetDriveBox()->GetObjectId(), 12, 0);
    rootFiles = d->GetFileRows();
    const auto& folders = d->GetFolderRows();
    const auto folder = std::find(folders.begin(), folders.end(), m_folder.substr(3));
    if (folder != folders.end())
      TellFileDialog(d, d->GetFolderList()->GetObjectId(), IV_ACTIVATED, folder - folders.begin());
    files = d->GetFileRows();
    const auto file = std::find(files.begin(), files.end(), m_file);
    if (file != files.end()) TellFileDialog(d, d->GetFileList()->GetObjectId(), IV_CURRENT_ROW, file - files.begin());
    else d->GetNameBox()->SetText(m_file.c_str());  // a new file's name, typed
    d->OnOK();
    if (d->IsRunning()) d->EndDialog(DIALOG_CANCEL);
  }
  int runs = 0;
  // The file rows of the drive's top folder and of the chosen folder.
  std::vector<std::string> rootFiles, files;

 private:
  std::string m_folder, m_file;
};

// "Save BMP" and "Save JPG" (catalogue items a user puts on a key) on a
// frozen picture: the name
// typed in the file dialog receives the screen's 800 x 600 save area as the
// user sees it. PIL reads both pictures: the BMP holds the screen's own
// pixels there, the JPG the same within its coding.
TEST_F(OpenersTest, SaveBmpAndSaveJpgWriteTheScreensSaveAreaIntoTheChosenFile) {
  BoxTexts boxes(app);
  root.WriteFile("D:\\pics\\old.bmp", BmpFile(8, 8));
  Key(SDLK_f, KMOD_CTRL);
  Pump();
  const HRect area = HPhotoView::GetSaveArea(0);
  ASSERT_EQ(area.right - area.left, 800);
  ASSERT_EQ(area.bottom - area.top, 600);
  constexpr int32_t kClockBand = 40;
  for (const auto& [item, name] : {std::pair(HFileManager::kSaveBmp, "shot.bmp"), std::pair(HFileManager::kSaveJpg, "shot.jpg")}) {
    SCOPED_TRACE(name);
    {
      FileChooser chooser(app, "D:\\pics", name);
      PostUiInput(item, UI_CLICK, 0);
      Pump();
      EXPECT_EQ(chooser.runs, 1);
    }
    const std::string host = root.Host(std::string("D:\\pics\\") + name);
    const ProgramResult read = RunProgram(
        {"/usr/bin/python3", "-c",
         "import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert('RGB'); "
         "print(im.size[0], im.size[1]); open(sys.argv[2], 'wb').write(im.tobytes())",
         host, host + ".rgb"});
    ASSERT_EQ(read.status, 0) << read.out;
    EXPECT_EQ(read.out, "800 600\n");
    const std::string rgb = root.ReadFile(std::string("D:\\pics\\") + name + ".rgb");
    ASSERT_EQ(rgb.size(), 800u * 600u * 3u);
    HMsgManager::Instance()->GetScreen()->Repaint();
    HFrameDevice* frame = GetFrameDeviceRegistry().Get(0);
    ASSERT_NE(frame, nullptr);
    // The band of the date and the clock may have turned a second since the
    // save; the screen shows the pointer, which no capture holds.
    int64_t differences = 0;
    HRect differing(800, 600, 0, 0);
    for (int32_t y = kClockBand; y < 600; ++y)
      for (int32_t x = 0; x < 800; ++x) {
        const uint32_t p = frame->GetPixel(area.left + x, area.top + y);
        const size_t at = (static_cast<size_t>(y) * 800 + x) * 3;
        const int32_t channels[3] = {int32_t(p >> 16 & 0xFF), int32_t(p >> 8 & 0xFF), int32_t(p & 0xFF)};
        for (int c = 0; c < 3; ++c) {
          const int64_t d = std::abs(channels[c] - static_cast<uint8_t>(rgb[at + c]));
          differences += d;
          if (d != 0) differing = HRect(std::min(differing.left, x), std::min(differing.top, y),
                                        std::max(differing.right, x + 1), std::max(differing.bottom, y + 1));
        }
      }
    if (item == HFileManager::kSaveBmp) {
      EXPECT_LE(differing.right - differing.left, 16) << "the BMP holds other pixels than the screen";
      EXPECT_LE(differing.bottom - differing.top, 24) << "the BMP holds other pixels than the screen";
    }
    else EXPECT_LT(differences / (800 * (600 - kClockBand) * 3), 4) << "the JPG's mean difference from the screen";
    EXPECT_NE(rgb.find_first_not_of(std::string(1, '\0')), std::string::npos) << "an empty picture";
  }
  EXPECT_EQ(root.ReadFile("D:\\pics\\old.bmp"), BmpFile(8, 8));
  EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
}

TEST_F(OpenersTest, APictureChosenInTheFileManagerFillsTheReviewAreaUntilItsExit) {
  BoxTexts boxes(app);
  const std::string picture = BmpFile(64, 48);
  root.WriteFile("D:\\pics\\grey.bmp", picture);
  root.WriteFile("D:\\pics\\huge.bmp", BmpFile(1369, 768));
  auto* player = dynamic_cast<HUltraPlayer*>(FindObjectById(HUltraPlayer::kId));
  ASSERT_NE(player, nullptr);
  // "Load BMP" and "File Manager" stand on the "Other" menu.
  PostUiInput(MENU_FUNC_OTHER, UI_CLICK, 0);
  Pump();
  auto* other = dynamic_cast<HOtherMenuMng*>(FindObjectById(1387));
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other->GetSpec(), nullptr);
  for (int32_t item : {HFileManager::kLoadBmp, HFileManager::kLoadJpg, HFileManager::kFileManager}) {
    std::map<int32_t, int32_t> path;
    EXPECT_GE(other->GetSpec()->FindFunctionPath(path, item), 0) << item;
  }

  HFrameDevice* frame = GetFrameDeviceRegistry().Get(0);
  ASSERT_NE(frame, nullptr);
  const int32_t x = HLayoutInfoFile::Instance().GetValue("REVIEW_POSI_X") + 400;
  const int32_t y = HLayoutInfoFile::Instance().GetValue("REVIEW_POSI_Y") + 300;
  auto grey = [&] {
    HMsgManager::Instance()->GetScreen()->Repaint();
    return (frame->GetPixel(x, y) & 0xFFFFFF) == 0x404040;
  };
  ASSERT_FALSE(grey());
  {
    FileChooser chooser(app, "D:\\pics", "grey.bmp");
    PostUiInput(HFileManager::kFileManager, UI_CLICK, 0);
    Pump();
    EXPECT_EQ(chooser.runs, 1);
  }
  ASSERT_NE(player->GetPictureCtrl(), nullptr);
  EXPECT_EQ(player->GetPath(), "D:\\pics\\grey.bmp");
  EXPECT_TRUE(grey()) << std::hex << frame->GetPixel(x, y);
  EXPECT_TRUE(GetFuncItemCatalog().IsItemMasked(MENU_FUNC_REPRISE));
  EXPECT_EQ(player->Query(), 2) << "the review run mode is held";

  // Its Exit: the picture goes and every item is usable again.
  HChildMessage exit;
  exit.senderId = ZOOMPIC_EXIT_BUTTON_ID;
  exit.mailId = 4;
  player->GetPictureCtrl()->OnChildMail(exit);
  Pump();
  EXPECT_EQ(player->GetPictureCtrl(), nullptr);
  EXPECT_FALSE(grey());
  EXPECT_FALSE(GetFuncItemCatalog().IsItemMasked(MENU_FUNC_REPRISE));
  EXPECT_NE(player->Query(), 2);
  EXPECT_TRUE(boxes.texts.empty());

  // A picture too large for the screen: the user is told, nothing is shown
  // or masked, and the file stays as it was.
  {
    FileChooser chooser(app, "D:\\pics", "huge.bmp");
    PostUiInput(HFileManager::kLoadBmp, UI_CLICK, 0);
    Pump();
    EXPECT_EQ(chooser.runs, 1);
  }
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Opening failed. Image size error."});
  EXPECT_EQ(player->GetPictureCtrl(), nullptr);
  EXPECT_FALSE(GetFuncItemCatalog().IsItemMasked(MENU_FUNC_REPRISE));
  EXPECT_EQ(root.ReadFile("D:\\pics\\huge.bmp"), BmpFile(1369, 768));
}

// Hears what the disc side of the status area tells of the disc.
class DiscChanges : public HObject {
 public:
  explicit DiscChanges(HObject* parent) : HObject(parent, HObject::AutoId{}) {
    SubscribeMail(MAIL_DISC_MOUNTED, ANY_SENDER);
  }
  ~DiscChanges() override { UnsubscribeMail(MAIL_DISC_MOUNTED, ANY_SENDER); }
  void OnMail(HMessage& r) override {
    if (r.mailId == MAIL_DISC_MOUNTED) heard.push_back({r.param, r.data});
  }
  bool Heard(uint16_t mounted) const {
    return std::any_of(heard.begin(), heard.end(), [&](const auto& h) { return h.first == mounted && h.second == 'E'; });
  }
  std::vector<std::pair<uint16_t, intptr_t>> heard;
};

// A disc with a picture, laid by the outside image maker, goes into the
// recorder: the presence poller notices it leaving and coming back, the
// disc is mounted as E: each time it comes, and the file manager browses
// it and hands its picture to the review player.
TEST_F(OpenersTest, ADiscInTheRecorderIsBrowsedInTheFileManager) {
  const std::string tree = root.Path() + "/disc-tree";
  std::filesystem::create_directories(tree + "/pics");
  {
    const std::string picture = BmpFile(64, 48);
    std::ofstream(tree + "/pics/grey.bmp", std::ios::binary).write(picture.data(), picture.size());
    std::ofstream(tree + "/notes.txt") << "exam notes";
  }
  const std::string image = root.Path() + "/exam.iso";
  const ProgramResult made = RunProgram({"genisoimage", "-quiet", "-J", "-V", "EXAMDISC", "-o", image, tree});
  if (made.status != 0) GTEST_SKIP() << "genisoimage missing";
  std::ofstream(image + ".state") << "sim-mmc-medium 1\nprofile 8\n";  // a finished disc
  auto* player = dynamic_cast<HUltraPlayer*>(FindObjectById(HUltraPlayer::kId));
  ASSERT_NE(player, nullptr);

  DiscChanges changes(app);
  ASSERT_TRUE(UseSimulatedDisc('E', image, "CD-ROM"));
  ASSERT_TRUE(Eventually([] { return HDrvSymbol::Instance().GetFsType('E') == Fs_ISO9660; }));
  HSimMmcDrive::Instance().SetRemoved(true);
  ASSERT_TRUE(Eventually([&] { return changes.Heard(0); }));
  EXPECT_EQ(HDrvSymbol::Instance().GetFsType('E'), 0) << "a disc taken out is unmounted";
  EXPECT_FALSE(HFsObj().IsFileExist("E:\\notes.txt"));
  HSimMmcDrive::Instance().SetRemoved(false);
  ASSERT_TRUE(Eventually([&] { return changes.Heard(1); }));
  EXPECT_EQ(HDrvSymbol::Instance().GetFsType('E'), Fs_ISO9660);

  HFrameDevice* frame = GetFrameDeviceRegistry().Get(0);
  ASSERT_NE(frame, nullptr);
  const int32_t x = HLayoutInfoFile::Instance().GetValue("REVIEW_POSI_X") + 400;
  const int32_t y = HLayoutInfoFile::Instance().GetValue("REVIEW_POSI_Y") + 300;
  ASSERT_NE(frame->GetPixel(x, y) & 0xFFFFFF, 0x404040u);
  {
    FileChooser chooser(app, "E:\\pics", "grey.bmp");
    PostUiInput(HFileManager::kFileManager, UI_CLICK, 0);
    Pump();
    EXPECT_EQ(chooser.runs, 1);
    EXPECT_NE(std::find(chooser.files.begin(), chooser.files.end(), "grey.bmp"), chooser.files.end());
    EXPECT_NE(std::find(chooser.rootFiles.begin(), chooser.rootFiles.end(), "notes.txt"), chooser.rootFiles.end());
  }
  EXPECT_EQ(player->GetPath(), "E:\\pics\\grey.bmp");
  HMsgManager::Instance()->GetScreen()->Repaint();
  EXPECT_EQ(frame->GetPixel(x, y) & 0xFFFFFF, 0x404040u) << "the disc's picture is shown";

  HChildMessage exit;
  exit.senderId = ZOOMPIC_EXIT_BUTTON_ID;
  exit.mailId = 4;
  player->GetPictureCtrl()->OnChildMail(exit);
  Pump();
  HISOFile::ReleaseAll();
}

}  // namespace
