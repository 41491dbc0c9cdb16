// The disk manager and the settings' export in the running program: "Other" -> "File Manager" on a
// USB stick, driven with the pointer and the keyboard as a user would: a
// new folder, a renamed picture, its copy pasted into the new folder and an
// old folder deleted, each seen by md5sum on the host.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "FileDialogSteps.h"
#include "IdleSteps.h"
#include "PointerClick.h"
#include "SetupRoad.h"
#include "UsbStick.h"
#include "support/MeasFixture.h"
#include "support/RunProgram.h"
#include "zivudid/application/HShellObjects.h"
#include "zivudid/application/periapp/player/HDiskDialog.h"
#include "zivudid/application/periapp/player/HFileDialog.h"
#include "zivudid/application/preset/HPresetDataManagerDlg.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/application/setup/HSystemPresetPages.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/presets/HPWParameterServices.h"
#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/application/periapp/player/HFileManager.h"
#include "zivudid/application/periapp/player/HFileOperator.h"
#include "zivudid/component/imaging/views/HMenuFunctionItems.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"
#include "zivudid/framework/widgets/HStockDialogs.h"
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HSimMmcDrive.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/OpticalDiscFunc/HOpticalStartup.h"
#include "zivudid/peripheral/OpticalDiscFunc/isofs/HISOFile.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

namespace {

std::string Md5(const std::string& hostPath) {
  const ProgramResult run = RunProgram({"md5sum", hostPath});
  return run.status == 0 ? run.out.substr(0, 32) : "";
}

HDiskDialog* Disk() {
  auto* d = dynamic_cast<HDiskDialog*>(FindObjectById(HFileManager::kDialogId));
  return d && d->IsRunning() ? d : nullptr;
}

HBaseDialog* NameBox() {
  auto* d = dynamic_cast<HBaseDialog*>(FindObjectById(HFileOperator::kNameDialogId));
  return d && d->IsRunning() ? d : nullptr;
}

void ClickRow(HListView* list, const std::vector<std::string>& rows, const std::string& name) {
  const auto it = std::find(rows.begin(), rows.end(), name);
  ASSERT_NE(it, rows.end()) << name;
  HRect r = list->GetItemRect(static_cast<int32_t>(it - rows.begin()));
  r.right = r.left + 40;
  ClickOn(r);
}

void ClickButton(HDiskDialog* d, int32_t id) { ClickOn(d->GetCommandButton(id)->GetRect()); }

void Type(const std::string& text) {
  for (char c : text) WindowInputCapture().Character(static_cast<uint8_t>(c), 0, false);
}

// A double click on a folder row, as the list tells its dialog.
void Enter(HDiskDialog* d, const std::string& name) {
  const auto& rows = d->GetFolderRows();
  const auto it = std::find(rows.begin(), rows.end(), name);
  ASSERT_NE(it, rows.end()) << name;
  HChildMessage m;
  m.senderId = d->GetFolderList()->GetObjectId();
  m.mailId = IV_ACTIVATED;
  m.data = it - rows.begin();
  d->OnChildMail(m);
}

// Whatever the steps leave open closes after a failure: the name box first.
const std::vector<int32_t> kWatchedDialogs = {HFileOperator::kNameDialogId, HFileManager::kDialogId};

// The Setup screen ends as its "Exit" ends it.
void EndSetupScreen() {
  for (HObject* o = CurrentSetupPage; o; o = o->GetParent())
    if (auto* d = dynamic_cast<HBaseDialog*>(o); d && d->IsRunning()) {
      d->OnCancel();
      break;
    }
}

class FileManagerRoadTest : public AppFixture {
 protected:
  FileManagerRoadTest() = default;
  explicit FileManagerRoadTest(void (*prepare)(const TempRoot& root)) : AppFixture(prepare) {}
  void ExportAllThroughTheFileDialog(char drive, std::initializer_list<const char*> folders, const char* name);
  void ExportAllByHand(char drive, const std::string& name);
  void RoundTripMeasurePresets(bool all);
};

TEST_F(FileManagerRoadTest, TheFileManagerOnTheOtherMenuManagesTheUsbStick) {
  const std::string stick = root.Path() + "/usbstick";
  UsbStick usb(stick);
  ASSERT_NE(usb.letter, 0);
  std::filesystem::create_directories(stick + "/usb/old");
  {
    const ProgramResult made = RunProgram({"cp", "/bin/true", stick + "/usb/IMG01.BMP"});
    ASSERT_EQ(made.status, 0);
  }
  const std::string original = Md5(stick + "/usb/IMG01.BMP");
  ASSERT_EQ(original.size(), 32u) << "md5sum did not run";

  // "File Manager" stands on the "Other" menu.
  PostUiInput(MENU_FUNC_OTHER, UI_CLICK, 0);
  Pump();
  auto* other = dynamic_cast<HOtherMenuMng*>(FindObjectById(1387));
  ASSERT_NE(other, nullptr);
  std::map<int32_t, int32_t> path;
  ASSERT_GE(other->GetSpec()->FindFunctionPath(path, HFileManager::kFileManager), 0);

  auto folders = [] { return Disk()->GetFolderRows(); };
  auto files = [] { return Disk()->GetFileRows(); };
  // The name box: typed into, then its OK once the text shows.
  auto typeName = [](const std::string& text) -> IdleSteps::Step {
    return [text] {
      if (!NameBox()) return false;
      Type(text);
      return true;
    };
  };
  auto confirmName = [](const std::string& text) -> IdleSteps::Step {
    return [text] {
      auto* n = dynamic_cast<HInputDlg*>(NameBox());
      if (!n || !n->GetText() || n->GetText() != text) return false;
      ClickOn(n->GetOk()->GetRect());
      return true;
    };
  };
  std::vector<std::string> afterNew;
  IdleSteps steps(app, {
      [&] {
        HDiskDialog* d = Disk();
        if (!d) return false;
        d->GetDriveBox()->SetCurSel(static_cast<int16_t>(d->GetDrives().find(usb.letter)));
        HChildMessage m;
        m.senderId = d->GetDriveBox()->GetObjectId();
        m.mailId = COMBO_MAIL_CHOSEN;
        d->OnChildMail(m);
        Enter(d, "usb");
        ClickButton(d, HFileOperator::kNewButton);
        return true;
      },
      typeName("NEWDIR"),
      confirmName("NEWDIR"),
      [&] {
        if (NameBox() || !Disk() || folders().size() < 3) return false;
        afterNew = folders();
        ClickRow(Disk()->GetFileList(), files(), "IMG01.BMP");
        ClickButton(Disk(), HFileOperator::kRenameButton);
        return true;
      },
      typeName("SCAN"),
      confirmName("SCAN"),
      [&] {
        if (NameBox() || !Disk() || files() != std::vector<std::string>{"SCAN.BMP"}) return false;
        ClickRow(Disk()->GetFileList(), files(), "SCAN.BMP");
        ClickButton(Disk(), HFileOperator::kCopyButton);
        return true;
      },
      [&] {
        if (Disk()->GetOperator()->GetCopyList().empty()) return false;
        Enter(Disk(), "NEWDIR");
        ClickButton(Disk(), HFileOperator::kPasteButton);
        return true;
      },
      [&] {
        if (files().empty()) return false;
        Enter(Disk(), "..");
        ClickRow(Disk()->GetFolderList(), folders(), "old");
        ClickButton(Disk(), HFileOperator::kDeleteButton);
        return true;
      },
      [&] {
        if (folders() != std::vector<std::string>{"..", "NEWDIR"}) return false;
        // "Close".
        const HRect d = Disk()->GetRect();
        ClickOn(HRect(d.left + 780, d.top + 700, d.left + 910, d.top + 745));
        return true;
      },
  }, kWatchedDialogs);
  PostUiInput(HFileManager::kFileManager, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return steps.Done() && !Disk(); }));
  EXPECT_EQ(afterNew, (std::vector<std::string>{"..", "NEWDIR", "old"}));
  EXPECT_EQ(Md5(stick + "/usb/SCAN.BMP"), original);
  EXPECT_EQ(Md5(stick + "/usb/NEWDIR/SCAN.BMP"), original);
  EXPECT_FALSE(std::filesystem::exists(stick + "/usb/IMG01.BMP"));
  EXPECT_FALSE(std::filesystem::exists(stick + "/usb/old"));
}

HFileDialog* OpenFileDialog() {
  auto* d = dynamic_cast<HFileDialog*>(FindObjectById(HFileManager::kDialogId));
  return d && d->IsRunning() ? d : nullptr;
}

// "Export All" of "Manage Settings" as a user gives it from the Setup
// screen: the file dialog on the preset type, a drive and its folders
// entered one by one, the name typed, OK; then Setup is left.
void FileManagerRoadTest::ExportAllThroughTheFileDialog(char drive, std::initializer_list<const char*> folders,
                                                        const char* name) {
  bool asked = false;
  IdleSteps steps(app, {
      [&] {
        if (CurrentSetupPageId == PRESET_DATA_MANAGER_PAGE_ID) return true;
        if (!asked) PostUiInput(SETUP_FUNC_MANAGE_SETTINGS, UI_CLICK, 0);
        asked = true;
        return false;
      },
      [&] {
        auto* page = dynamic_cast<HPresetDataManagerDlg*>(CurrentSetupPage);
        if (!page) return false;
        page->OnExportAll();
        return true;
      },
  }, kWatchedDialogs);
  IdleSteps dialog(app, {
      [&] {
        HFileDialog* d = OpenFileDialog();
        if (!d) return false;
        EXPECT_EQ(d->GetFilters(), std::vector<std::string>{"PSD"});
        EnterFolders(d, drive, folders);
        d->GetNameBox()->SetText(name);
        d->OnOK();
        return true;
      },
      [&] {
        if (OpenFileDialog()) return false;
        EndSetupScreen();
        return true;
      },
  }, kWatchedDialogs);
  PostUiInput(SETUP_FUNC_ENTER, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return steps.Done() && dialog.Done() && !OpenFileDialog(); }));
  Pump();
}

// "Manage Settings" asks for its file in the file dialog, not for a typed
// path: "Export All" opens it on the preset type, and the chosen name on
// the USB stick receives the settings.
TEST_F(FileManagerRoadTest, ManageSettingsExportsAllIntoAFileChosenInTheFileDialog) {
  const std::string stick = root.Path() + "/usbstick";
  UsbStick usb(stick);
  ASSERT_NE(usb.letter, 0);
  std::filesystem::create_directories(stick + "/presets");
  ExportAllThroughTheFileDialog(usb.letter, {"presets"}, "settings");
  EXPECT_GT(std::filesystem::file_size(stick + "/presets/settings.PSD"), 0u);
}

// "Export All" of "Manage Settings" given by hand onto a drive's top
// folder: Ctrl+G opens Setup, a click on the tree's row opens the page and
// one on the button the file dialog; there the drive box is opened with
// the pointer and the drive's row clicked, the name typed on the keyboard
// and OK clicked; a click on "Exit" leaves Setup. A step that does not come
// about within its time fails the case, and whatever it left open is
// cancelled.
void FileManagerRoadTest::ExportAllByHand(char drive, const std::string& name) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  const auto timed = [deadline](const char* what, std::function<bool()> step) -> IdleSteps::Step {
    return [=] {
      if (step()) return true;
      if (std::chrono::steady_clock::now() < deadline) return false;
      ADD_FAILURE() << "the user could not " << what;
      return true;
    };
  };
  HFileDialog* files = nullptr;
  IdleSteps user(app, {
      timed("open Manage Settings", [] { return SetupRoad::ClickSetupEntry("Manage Settings"); }),
      timed("press Export All", [] {
        if (CurrentSetupPageId != PRESET_DATA_MANAGER_PAGE_ID || !CurrentSetupPage) return false;
        ClickOn(dynamic_cast<HGraphObject*>(SetupFindDescendant(CurrentSetupPage, PDM_EXPORT_ALL)));
        return true;
      }),
      timed("open the drive box", [&] {
        if (!(files = OpenFileDialog())) return false;
        EXPECT_EQ(files->GetFilters(), std::vector<std::string>{"PSD"});
        EXPECT_NE(files->GetDrives().find(drive), std::string::npos) << files->GetDrives();
        ClickOn(files->GetDriveBox());
        return true;
      }),
      timed("choose the drive", [&] {
        HComboBox* drives = files->GetDriveBox();
        if (!drives->IsDropDownOpen()) return false;
        ClickOn(drives->GetDropDownList()->GetItemRect(static_cast<int32_t>(files->GetDrives().find(drive))));
        return true;
      }),
      timed("type the name", [&] {
        if (files->GetCurrentFolder().empty() || files->GetCurrentFolder()[0] != drive) return false;
        ClickOn(files->GetNameBox());
        for (char c : name) WindowInputCapture().Character(static_cast<uint8_t>(c), 0, false);
        return true;
      }),
      timed("press OK", [&] {
        const char* typed = files->GetNameBox()->GetText();
        if (!typed || name != typed) return false;
        ClickOn(dynamic_cast<HGraphObject*>(files->FindChildById(DIALOG_OK_ID)));
        return true;
      }),
      timed("leave Setup", [] { return !OpenFileDialog() && SetupRoad::ClickSetupEntry("Exit"); }),
  }, {HFileManager::kDialogId, SETUP_TREE_DIALOG_ID});
  WindowInputCapture().KeyDown(SDLK_g, kCtrl, false, false);  // Ctrl+G: Setup, until the user leaves it
  ASSERT_TRUE(Eventually([&] { return user.Done() && !FindObjectById(SETUP_TREE_DIALOG_ID); }, 120));
  Pump();
}

// Files bound for a disc are staged in the folder the configuration names,
// as the shipped configuration names one.
class ManageSettingsOnDisc : public FileManagerRoadTest {
 protected:
  ManageSettingsOnDisc() : FileManagerRoadTest(&WithStagingFolder) {}
  static void WithStagingFolder(const TempRoot& root) {
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nPresetDataBackupDir=D:\\T7\\temporary\\DiscStage\\\n");
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
  }
};

// The same backup by hand onto a blank CD-R in the recorder: the export
// goes out as a burnt session that the outside reader lists, with the bytes
// of the same export onto the USB stick, and a second backup appends a
// session, read by both outside readers from where the disc's track list
// says it starts, that holds both files, the new one with those bytes too.
TEST_F(ManageSettingsOnDisc, BacksUpOntoABlankDiscAndASecondBackupAppendsASession) {
  if (RunProgram({"sh", "-c", "command -v isoinfo && command -v xorriso"}).status != 0)
    GTEST_SKIP() << "isoinfo or xorriso missing";
  const std::string stick = root.Path() + "/usbstick";
  UsbStick usb(stick);
  ASSERT_NE(usb.letter, 0);
  ASSERT_NO_FATAL_FAILURE(ExportAllByHand(usb.letter, "settings"));
  const std::string exported = Md5(stick + "/settings.PSD");
  ASSERT_EQ(exported.size(), 32u) << "nothing exported onto the stick";
  std::filesystem::create_directories(root.Path() + "/disc");
  const std::string image = root.Path() + "/disc/backup.img";
  ASSERT_TRUE(UseSimulatedDisc('E', image, "CD-R"));
  HBurnMng::Instance()->SetDiscFormat(BURN_FORMAT_ISO);
  struct DiscOut {
    ~DiscOut() {
      HISOFile::ReleaseAll();
      HSimMmcDrive::Instance().Unload();
      HDrvSymbol::Instance().ResetToHostDefaults();
    }
  } discOut;
  const auto md5Of = [](const std::vector<std::string>& extract) {
    std::string command;
    for (const std::string& word : extract) command += "'" + word + "' ";
    return RunProgram({"sh", "-c", command + "| md5sum"}).out.substr(0, 32);
  };

  ASSERT_NO_FATAL_FAILURE(ExportAllByHand('E', "settings"));
  ASSERT_EQ(HBurnMng::Instance()->WaitForIdle(HOperationSystem::PAL_WAIT_FOREVER), HOperationSystem::PAL_OK);
  const std::string first = RunProgram({"isoinfo", "-J", "-l", "-i", image}).out;
  EXPECT_NE(first.find("settings.PSD"), std::string::npos) << first;
  EXPECT_EQ(md5Of({"isoinfo", "-i", image, "-x", "/SETTINGS.PSD;1"}), exported)
      << "the disc holds other bytes than the stick";

  ASSERT_NO_FATAL_FAILURE(ExportAllByHand('E', "again"));
  ASSERT_EQ(HBurnMng::Instance()->WaitForIdle(HOperationSystem::PAL_WAIT_FOREVER), HOperationSystem::PAL_OK);
  // A flat image of a CD-R shows outside readers its first session at block
  // 16; the second is read from where the disc's track list says it starts.
  const auto tracks = HSimMmcDrive::Instance().Tracks();
  ASSERT_GE(tracks.size(), 2u);
  EXPECT_EQ(tracks[1].start, tracks[0].start + tracks[0].size + 11400) << "the CD gap after the first session";
  const std::string start = std::to_string(tracks[1].start);
  const std::string second = RunProgram({"xorriso", "-indev", "stdio:" + image, "-load", "sbsector", start,
                                         "-find", "/", "-name", "*.PSD"}).out;
  EXPECT_NE(second.find("/settings.PSD"), std::string::npos) << second;
  EXPECT_NE(second.find("/again.PSD"), std::string::npos) << second;
  const std::string session = RunProgram({"isoinfo", "-T", start, "-J", "-l", "-i", image}).out;
  EXPECT_NE(session.find("settings.PSD"), std::string::npos) << session;
  EXPECT_NE(session.find("again.PSD"), std::string::npos) << session;
  EXPECT_EQ(md5Of({"isoinfo", "-T", start, "-i", image, "-x", "/AGAIN.PSD;1"}), exported);
  EXPECT_EQ(md5Of({"isoinfo", "-T", start, "-i", image, "-x", "/SETTINGS.PSD;1"}), exported)
      << "the first file, as the second session lists it";
  const std::string listed = RunProgram({"isoinfo", "-J", "-l", "-i", image}).out;
  EXPECT_NE(listed.find("settings.PSD"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("again.PSD"), std::string::npos) << "the first session is left as it was";
  EXPECT_TRUE(boxes.errors.empty()) << boxes.errors.front();
}

// "Measure Preset" of "Manage Settings" in the running program: exported,
// then imported over a changed model, it puts every exam mode's and the
// shared measurement files back byte for byte (cmp) and the model with
// them, an exam mode's PW trace values and report template too.
class FixedPresetFile : public HPresetPathChooser {
 public:
  std::string ChooseFile(bool, const char*) override { return file; }
  std::string ChooseFolder(const char*) override { return {}; }
  int32_t AskOverwrite(const std::string&) override { return YES; }
  std::string file = "D:\\meas.PSD";
};

bool SaveStore(int32_t store) {
  HDataServerBase* s = AsDataServer(FindObjectById(store));
  return s && s->Save();
}

// The files the category moves (every exam mode's measurement presets, the
// shared pool and the report presets), found under the names the preset
// framework gives them on disk, each with a name for its copy (the shipped
// tree is linked, and the walk follows no link).
std::map<std::string, std::string> MeasPresetFiles(const std::string& root) {
  const std::string folder = PresetFolderAlias("Measurement\\");
  const std::set<std::string> names = {folder + PresetFileAlias("MeasPreset.PSD"),
                                       folder + PresetFileAlias("MeasReportPreset.PSD")};
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.is_regular_file() && !e.is_symlink() && names.count(e.path().filename().string()))
      files[e.path().string()] = root + "/copy" + std::to_string(files.size());
  return files;
}

// The measurement category alone, or everything through Export All and
// Import All.
void ExportAndImportMeasurePresets(HPresetDataManagerDlg* page, const std::string& root, const MeasFixture& f,
                                   bool all) {
  namespace fs = std::filesystem;
  HMeasDefManagerEx& manager = HMeasDefManagerEx::Instance();
  FixedPresetFile chooser;
  page->SetPathChooser(&chooser);
  // An exam mode of its own choice of PW trace values and report template.
  HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get();
  ASSERT_NE(presets, nullptr);
  std::vector<int32_t> modes;
  presets->GetExamModeIds(modes);
  const auto plain = std::find_if(modes.begin(), modes.end(), [](int32_t m) { return m != 27 && (m < 31 || m > 34) && m != 22; });
  ASSERT_NE(plain, modes.end());
  const int32_t mode = *plain;
  HPWAutoTraceParameterData pw;
  pw.examMode = mode;
  pw.PS = 0;
  pw.MD = 1;
  ASSERT_GT(presets->PutExamModePresetData(mode, &pw), 0);
  presets->SetExamReportTemplateName(mode, "EM_FAST");
  presets->SaveMeasPresets();
  const std::map<std::string, std::string> files = MeasPresetFiles(root);
  // Every exam mode's, the pool and the report presets.
  ASSERT_GT(files.size(), 3u);
  for (const auto& [file, copy] : files) fs::copy_file(file, copy);
  if (all) {
    page->OnExportAll();
  } else {
    page->GetCategoryBox(2)->SetCheck(true);
    page->OnExport();
  }
  ASSERT_TRUE(fs::exists(root + "/D/meas.PSD"));

  // What the import brings back, not what the model still holds, is checked.
  manager.RemovePackDef(f.package);
  ASSERT_TRUE(SaveStore(2150));
  HPWAutoTraceParameterData other = pw;
  other.PS = 1;
  other.MD = 0;
  ASSERT_GT(presets->PutExamModePresetData(mode, &other), 0);
  presets->SetExamReportTemplateName(mode, "EM_ABD");
  if (all) {
    page->OnImportAll();
  } else {
    page->GetImportChoice()->SetCheckedIndex(3);
    page->OnImport();
  }
  for (const auto& [file, copy] : files) {
    ProgramResult r = RunProgram({"cmp", copy, file}, "", {}, true);
    EXPECT_EQ(r.status, 0) << file << ": " << r.out;
  }
  ASSERT_NE(manager.FindPackDef(f.package), nullptr);
  // The import built the exam-mode stores again, and their accessor with them.
  HMeasPresetInfoAccessor& rebuilt = *GetMeasPresetInfoAccessorHolder().Get();
  HPWAutoTraceParameterData back;
  ASSERT_GT(rebuilt.GetExamModePresetData(mode, &back), 0);
  EXPECT_EQ(std::vector<int>({back.PS, back.MD}), std::vector<int>({0, 1}));
  std::string name;
  rebuilt.GetExamReportTemplateId(mode, name);
  EXPECT_EQ(name, "EM_FAST");
}

// Runs the export and import in the Manage Settings page of the running
// program; every answer is one that shows no box.
void FileManagerRoadTest::RoundTripMeasurePresets(bool all) {
  const MeasFixture f = MakeMeasFixture();
  ASSERT_TRUE(SaveStore(2155) && SaveStore(2150));
  bool asked = false;
  // The checks run inside the Setup screen's own loop, which is ended
  // whatever they find.
  IdleSteps steps(app, {[&] {
    auto* page = dynamic_cast<HPresetDataManagerDlg*>(CurrentSetupPage);
    if (CurrentSetupPageId != PRESET_DATA_MANAGER_PAGE_ID || !page) {
      if (!asked) PostUiInput(SETUP_FUNC_MANAGE_SETTINGS, UI_CLICK, 0);
      asked = true;
      return false;
    }
    ExportAndImportMeasurePresets(page, root.Path(), f, all);
    EndSetupScreen();
    return true;
  }}, kWatchedDialogs);
  PostUiInput(SETUP_FUNC_ENTER, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return steps.Done(); }));
  Pump();
  EXPECT_TRUE(boxes.errors.empty()) << boxes.errors.front();
  EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front();
}

TEST_F(FileManagerRoadTest, MeasurePresetsExportedAndImportedComeBackByteForByte) { RoundTripMeasurePresets(false); }

// Export All and Import All carry the measurement files with the rest and
// put them back byte for byte.
TEST_F(FileManagerRoadTest, AllSettingsExportedAndImportedKeepTheMeasurementFilesByteForByte) {
  RoundTripMeasurePresets(true);
}

}  // namespace
