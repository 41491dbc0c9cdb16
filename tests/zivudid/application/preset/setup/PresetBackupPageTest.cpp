// The "Manage Settings" page over a real preset tree: the category boxes and
// "Select All", exports by category into a folder, Export All and Import All
// with their answers shown as boxes, factory restore questions, the
// regulation type asked first of a user allowed to set it, and the page
// reached from the Setup tree.
#include <gtest/gtest.h>

#include "SetupFixture.h"
#include "support/MeasFixture.h"
#include "support/RunProgram.h"
#include "zivudid/application/preset/HLawTypeSelectDlg.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetDataManagerDlg.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"
#include "zivudid/peripheral/OpticalDiscFunc/DiscFixture.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/OpticalDiscFunc/udffs/HUDFFile.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {

class FakeChooser : public HPresetPathChooser {
 public:
  std::string ChooseFile(bool, const char*) override { return file; }
  std::string ChooseFolder(const char*) override { return folder; }
  int32_t AskOverwrite(const std::string& question) override {
    questions.push_back(question);
    return overwrite;
  }
  std::string file, folder;
  int32_t overwrite = YES;
  std::vector<std::string> questions;
};

class BackupPage : public SetupFixture {
 protected:
  BackupPage() {
    page = new HPresetDataManagerDlg(Screen(), PRESET_DATA_MANAGER_PAGE_ID, 200, 0);
    page->SetPathChooser(&chooser);
    page->Show();
    Settle();
  }
  ~BackupPage() override { delete page; }

  void Press(int32_t id) {
    HGraphObject* w = Descendant(page, id);
    ASSERT_NE(w, nullptr) << id;
    ClickCentre(w);
    Settle();
  }
  bool Exists(const std::string& path) { return HFsObj().IsFileExist(path.c_str()); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const auto& b : boxes.boxes) t.push_back(b.text);
    return t;
  }
  int32_t LawType() { return dynamic_cast<HLawCfgPresetServer*>(FindObjectById(LAW_STORE_ID))->GetType(); }

  FakeChooser chooser;
  HPresetDataManagerDlg* page = nullptr;
};

TEST_F(BackupPage, SelectAllFollowsTheCategoryBoxes) {
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_FALSE(page->GetSelectAll()->GetCheck()) << i;
    ClickCentre(page->GetCategoryBox(i));
    Settle();
  }
  EXPECT_TRUE(page->GetSelectAll()->GetCheck());
  ClickCentre(page->GetCategoryBox(3));
  Settle();
  EXPECT_FALSE(page->GetSelectAll()->GetCheck());
  ClickCentre(page->GetSelectAll());
  Settle();
  for (int32_t i = 0; i < 6; ++i) EXPECT_TRUE(page->GetCategoryBox(i)->GetCheck()) << i;
  ClickCentre(page->GetSelectAll());
  Settle();
  for (int32_t i = 0; i < 6; ++i) EXPECT_FALSE(page->GetCategoryBox(i)->GetCheck()) << i;
}

TEST_F(BackupPage, ExportWritesTheTickedCategoriesIntoTheFolder) {
  Press(PDM_EXPORT);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Must select one at least ! ");
  EXPECT_EQ(boxes.boxes[0].caption, "Warning");

  boxes.boxes.clear();
  page->GetCategoryBox(0)->SetCheck(true);  // "System Preset"
  page->GetCategoryBox(4)->SetCheck(true);  // "Comment Preset"
  chooser.folder = "D:\\Backup";
  HFileUtil().MakeDirs("D:\\Backup\\");
  Press(PDM_EXPORT);
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;
  EXPECT_TRUE(Exists("D:\\Backup\\System Preset.PSD"));
  EXPECT_TRUE(Exists("D:\\Backup\\Comment Preset.PSD"));
  EXPECT_FALSE(page->IsTransferring());
  EXPECT_EQ(page->GetProgressPosition(), HPresetDataManagerDlg::kProgressRange);

  // Files there already: each is asked about; "No to all" skips the rest unasked.
  chooser.overwrite = HPresetPathChooser::NO_TO_ALL;
  const std::string before = root.ReadFile("D:\\Backup\\Comment Preset.PSD");
  root.WriteFile("D:\\Backup\\Comment Preset.PSD", "old");
  Press(PDM_EXPORT);
  EXPECT_EQ(chooser.questions, std::vector<std::string>{"D:\\Backup\\System Preset.PSD"});
  EXPECT_EQ(root.ReadFile("D:\\Backup\\Comment Preset.PSD"), "old");
  EXPECT_NE(before, "old");
}

// Three files there already: "Yes" and "No" ask for each, "Yes to all"
// and "No to all" answer for the rest at the first question.
TEST_F(BackupPage, ThreeFilesThereAreAskedAboutUntilAnAnswerForAll) {
  const char* const files[] = {"D:\\Backup\\System Preset.PSD", "D:\\Backup\\Comment Preset.PSD",
                               "D:\\Backup\\Peripheral.PSD"};
  for (int32_t box : {0, 4, 5}) page->GetCategoryBox(box)->SetCheck(true);
  chooser.folder = "D:\\Backup";
  HFileUtil().MakeDirs("D:\\Backup\\");
  const struct {
    int32_t answer;
    size_t questions;
    bool written;
  } cases[] = {{HPresetPathChooser::NO_TO_ALL, 1, false},
               {HPresetPathChooser::NO, 3, false},
               {HPresetPathChooser::YES, 3, true},
               {HPresetPathChooser::YES_TO_ALL, 1, true}};
  for (const auto& c : cases) {
    for (const char* f : files) root.WriteFile(f, "old");
    chooser.questions.clear();
    chooser.overwrite = c.answer;
    Press(PDM_EXPORT);
    EXPECT_EQ(chooser.questions.size(), c.questions) << c.answer;
    if (!chooser.questions.empty()) {
      EXPECT_EQ(chooser.questions[0], files[0]) << c.answer;
    }
    for (const char* f : files) EXPECT_EQ(root.ReadFile(f) != "old", c.written) << c.answer << " " << f;
  }
}

TEST_F(BackupPage, FileNamesOfCategoriesLeaveOutPathCharacters) {
  const struct {
    const char* label;
    const char* name;
  } cases[] = {{"System Preset", "System Preset"}, {"a/b.c", "a_b_c"}, {"x:y\\z*?", "x_y_z__"}, {"\x0e\x17-", "__-"}};
  for (const auto& c : cases) EXPECT_EQ(HPresetDataManagerDlg::MakeFileNameText(c.label), c.name) << c.label;
}

TEST_F(BackupPage, ExportAllAndImportsShowTheirAnswers) {
  chooser.file = "D:\\all.PSD";
  Press(PDM_EXPORT_ALL);
  ASSERT_TRUE(Exists("D:\\all.PSD"));
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(page->GetProgressPosition(), HPresetDataManagerDlg::kProgressRange);

  page->GetCategoryBox(5)->SetCheck(true);  // "Peripheral" alone: one file
  chooser.file = "D:\\peripheral.PSD";
  Press(PDM_EXPORT);
  ASSERT_TRUE(Exists("D:\\peripheral.PSD"));

  const struct {
    int32_t button;
    const char* file;
    const char* shown;  // none when the import succeeded
  } cases[] = {
      {PDM_IMPORT_ALL, "D:\\all.PSD", nullptr},
      {PDM_IMPORT_ALL, "D:\\missing.PSD", "File is not exist ,Loading Failed!"},
      {PDM_IMPORT_ALL, "D:\\peripheral.PSD", "File is not match, loading failed!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    boxes.boxes.clear();
    chooser.file = c.file;
    Press(c.button);
    EXPECT_EQ(Texts(), c.shown ? std::vector<std::string>{c.shown} : std::vector<std::string>{});
    EXPECT_FALSE(page->IsTransferring());
  }
  // Import of the chosen category: "Peripheral" takes its own file.
  page->GetImportChoice()->SetCheckedIndex(6);
  boxes.boxes.clear();
  chooser.file = "D:\\peripheral.PSD";
  Press(PDM_IMPORT);
  EXPECT_TRUE(boxes.boxes.empty());
}

// The measurement files with a user-defined model travel through Export All
// and Import All and are written back byte for byte; the model is read again.
TEST_F(BackupPage, ExportAllThenImportAllKeepsTheMeasurementFilesByteForByte) {
  const MeasFixture f = MakeMeasFixture();
  std::vector<std::pair<std::string, std::string>> files;  // the file, its copy from before
  for (int32_t store : {2155, 2150}) {
    HDataServerBase* s = AsDataServer(FindObjectById(store));
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->Save());
    char path[kPresetPathBuffer] = {};
    ASSERT_TRUE(s->GetDataFilePath(path, sizeof path));
    const std::string copy = "D:\\before" + std::to_string(store) + ".PSD";
    root.WriteFile(copy, root.ReadFile(path));
    files.emplace_back(path, copy);
  }
  chooser.file = "D:\\all.PSD";
  Press(PDM_EXPORT_ALL);
  ASSERT_TRUE(Exists("D:\\all.PSD"));
  // What the import brings back, not what the pool still holds, is checked.
  HMeasPoolDefEx::GetInstance()->RemoveOpDef(f.op);
  Press(PDM_IMPORT_ALL);
  EXPECT_TRUE(boxes.boxes.empty()) << Texts()[0];
  for (const auto& [file, copy] : files) {
    ProgramResult r = RunProgram({"cmp", root.Host(copy), root.Host(file)}, "", {}, true);
    EXPECT_EQ(r.status, 0) << file << ": " << r.out;
  }
  EXPECT_NE(HMeasPoolDefEx::GetInstance()->FindOpDef(f.op), nullptr);
  EXPECT_NE(HMeasDefManagerEx::Instance().FindStudyDef(f.study), nullptr);
}

// The body-mark and comment presets leave through their own categories and
// come back the same: exported, imported and exported again, the files
// agree byte for byte, and so do the stores' preset files; another
// category's file is refused.
TEST_F(BackupPage, BodyMarkAndCommentPresetsExportedAndImportedComeBackTheSame) {
  struct Category {
    int32_t box, importIndex, store;
    const char* file;
  };
  const Category categories[] = {{3, 4, 1354, "Body Mark Preset"}, {4, 5, 2901, "Comment Preset"}};
  HFileUtil().MakeDirs("D:\\Out1\\");
  HFileUtil().MakeDirs("D:\\Out2\\");
  std::vector<std::pair<std::string, std::string>> presets;  // the store's file, its copy from before
  for (const Category& c : categories) {
    HDataServerBase* store = AsDataServer(FindObjectById(c.store));
    ASSERT_NE(store, nullptr) << c.file;
    ASSERT_TRUE(store->Save());
    char path[kPresetPathBuffer] = {};
    ASSERT_TRUE(store->GetDataFilePath(path, sizeof path));
    const std::string copy = std::string("D:\\before ") + c.file + ".PSD";
    root.WriteFile(copy, root.ReadFile(path));
    presets.emplace_back(path, copy);
    page->GetCategoryBox(c.box)->SetCheck(true);
  }
  chooser.folder = "D:\\Out1";
  Press(PDM_EXPORT);
  ASSERT_TRUE(boxes.boxes.empty()) << Texts()[0];
  for (const Category& c : categories) {
    SCOPED_TRACE(c.file);
    page->GetImportChoice()->SetCheckedIndex(c.importIndex);
    chooser.file = std::string("D:\\Out1\\") + c.file + ".PSD";
    Press(PDM_IMPORT);
    EXPECT_TRUE(boxes.boxes.empty()) << Texts()[0];
  }
  chooser.folder = "D:\\Out2";
  Press(PDM_EXPORT);
  for (const Category& c : categories) {
    const std::string name = std::string(c.file) + ".PSD";
    ProgramResult r = RunProgram({"cmp", root.Host("D:\\Out1\\" + name), root.Host("D:\\Out2\\" + name)}, "", {}, true);
    EXPECT_EQ(r.status, 0) << name << ": " << r.out;
  }
  for (const auto& [file, copy] : presets) {
    ProgramResult r = RunProgram({"cmp", root.Host(copy), root.Host(file)}, "", {}, true);
    EXPECT_EQ(r.status, 0) << file << ": " << r.out;
  }
  // The comment file is not the body marks'.
  boxes.boxes.clear();
  page->GetImportChoice()->SetCheckedIndex(4);  // "Body Mark Preset"
  chooser.file = "D:\\Out1\\Comment Preset.PSD";
  Press(PDM_IMPORT);
  EXPECT_EQ(Texts(), std::vector<std::string>{"File is not match, loading failed!"});
}

TEST_F(BackupPage, FactoryRestoreWithoutFactoryDataAsksNothing) {
  for (int32_t button : {PDM_LOAD_FACTORY_ALL, PDM_LOAD_FACTORY}) {
    boxes.boxes.clear();
    Press(button);
    EXPECT_EQ(Texts(), std::vector<std::string>{"No Factory Data!"}) << button;
  }
}

TEST_F(BackupPage, LawDialogStoresTheChosenTypeOnlyOnOk) {
  const struct {
    int16_t choice;  // -1 keeps the preset first entry
    int32_t button;
    intptr_t result;
    int32_t stored;
  } cases[] = {{-1, LAWSEL_OK, DIALOG_OK, 0}, {2, LAWSEL_OK, DIALOG_OK, 2}, {2, LAWSEL_CANCEL, DIALOG_CANCEL, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    Mail(LAW_STORE_ID, MAIL_LAW_SET, 0, 1);
    HLawTypeSelectDlg law;
    EXPECT_EQ(law.GetX(), (1368 - 360) / 2);
    EXPECT_EQ(law.GetY(), (768 - 270) / 2);
    ASSERT_EQ(law.GetCombo()->GetCount(), 3);
    EXPECT_STREQ(law.GetCombo()->GetItemText(2), "CE");
    if (c.choice >= 0) law.GetCombo()->SetCurSel(c.choice);
    HChildMessage click{c.button, WN_CLICK, 0, 0, 0};
    law.OnChildMail(click);
    EXPECT_EQ(law.GetResult(), c.result);
    EXPECT_EQ(LawType(), c.stored);
  }
}

// A blank CD-R in the simulated writer behind E:: the export is staged, the
// burn job writes it as an ISO session that outside readers list, and a
// second export appends a session that still holds the first file.
TEST_F(BackupPage, ExportToTheDiscBurnsSessions) {
  if (!HavePeer("isoinfo")) GTEST_SKIP() << "isoinfo missing";
  ASSERT_TRUE(InsertRecorderDisc());

  page->GetCategoryBox(5)->SetCheck(true);  // "Peripheral"
  chooser.file = "E:\\peripheral.PSD";
  Press(PDM_EXPORT);
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;
  ASSERT_EQ(HBurnMng::Instance()->WaitForIdle(HOperationSystem::PAL_WAIT_FOREVER), HOperationSystem::PAL_OK);
  const std::string image = root.Host("D:\\disc.img");
  const std::string listed = RunPeer({"isoinfo", "-J", "-l", "-i", image});
  EXPECT_NE(listed.find("peripheral.PSD"), std::string::npos) << listed;
  // The disc is drive E: of the file layer; what it reads is what isoinfo extracts.
  HFile onDisc;
  ASSERT_TRUE(onDisc.Open("E:\\peripheral.PSD", HFile::MODE_READ));
  std::string bytes(static_cast<size_t>(onDisc.GetSize()), '\0');
  ASSERT_EQ(onDisc.Read(bytes.data(), static_cast<int32_t>(bytes.size())), static_cast<int32_t>(bytes.size()));
  onDisc.Close();
  EXPECT_FALSE(bytes.empty());
  EXPECT_TRUE(RunPeer({"isoinfo", "-i", image, "-x", "/PERIPHERAL.PSD;1"}) == bytes) << "isoinfo reads other bytes";

  chooser.file = "E:\\second.PSD";
  Press(PDM_EXPORT);
  ASSERT_EQ(HBurnMng::Instance()->WaitForIdle(HOperationSystem::PAL_WAIT_FOREVER), HOperationSystem::PAL_OK);
  EXPECT_GE(HSimMmcDrive::Instance().Tracks().size(), 3u) << "two closed sessions and the open one";
  EXPECT_TRUE(HFsObj().IsFileExist("E:\\peripheral.PSD"));
  EXPECT_TRUE(HFsObj().IsFileExist("E:\\second.PSD"));

  HISOFile::ReleaseAll();
  HSimMmcDrive::Instance().Unload();
  resetScsiTransport();
  HDrvSymbol::Instance().ResetToHostDefaults();
}

// The same onto a blank CD-R when the discs take UDF: the job makes the
// disc's write-once volume, copies the export onto it and closes the
// session; the outside inspector reads the volume, and a second export adds
// its file beside the first in a new session that continues the volume.
TEST_F(BackupPage, ExportToAUdfDiscCopiesOntoItsVolume) {
  if (!HavePeer("udfinfo")) GTEST_SKIP() << "udfinfo missing";
  ASSERT_TRUE(InsertRecorderDisc());
  HBurnMng::Instance()->SetDiscFormat(BURN_FORMAT_UDF);

  page->GetCategoryBox(5)->SetCheck(true);  // "Peripheral"
  for (const char* file : {"E:\\peripheral.PSD", "E:\\second.PSD"}) {
    chooser.file = file;
    Press(PDM_EXPORT);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;
    ASSERT_EQ(HBurnMng::Instance()->WaitForIdle(HOperationSystem::PAL_WAIT_FOREVER), HOperationSystem::PAL_OK);
  }
  EXPECT_EQ(HDrvSymbol::Instance().GetFsType('E'), Fs_UDF);
  const auto tracks = HSimMmcDrive::Instance().Tracks();
  ASSERT_EQ(tracks.size(), 3u) << "two closed sessions and the open one";
  for (size_t k = 0; k < 2; ++k) {
    ASSERT_TRUE(tracks[k].closed) << k;
    const uint32_t last = tracks[k].start + tracks[k].size - 1;
    bool ok = false;
    const std::string info = RunPeer({"udfinfo", "--startblock=" + std::to_string(tracks[k].start),
                                      "--lastblock=" + std::to_string(last), root.Host("D:\\disc.img")},
                                     &ok);
    EXPECT_TRUE(ok) << info;
    EXPECT_NE(info.find("accesstype=writeonce"), std::string::npos) << info;
    EXPECT_NE(info.find("vatblock=" + std::to_string(last)), std::string::npos) << info;
  }
  HFile onDisc;
  ASSERT_TRUE(onDisc.Open("E:\\peripheral.PSD", HFile::MODE_READ)) << onDisc.GetError();
  EXPECT_GT(onDisc.GetSize(), 0);
  onDisc.Close();
  EXPECT_TRUE(HFsObj().IsFileExist("E:\\second.PSD"));

  HBurnMng::Instance()->SetDiscFormat(BURN_FORMAT_ISO);
  HUDFFile::UnmountVolume('E');
  HSimMmcDrive::Instance().Unload();
  resetScsiTransport();
  HDrvSymbol::Instance().ResetToHostDefaults();
}

TEST_F(BackupPage, SetupTreeOpensThePage) {
  delete page;
  page = nullptr;
  Script({
      [&] { ClickEntry("Manage Settings"); },
      [&] {
        EXPECT_EQ(CurrentSetupPageId, PRESET_DATA_MANAGER_PAGE_ID);
        auto* shown = dynamic_cast<HPresetDataManagerDlg*>(CurrentSetupPage);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetParent(), SetupScreen());
        EXPECT_EQ(shown->GetWidth(), HPresetDataManagerDlg::kWidth);
        ExpectGolden("setup_backup_page.png", SetupScreen()->GetRect());
        ClickEntry("Exit");
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
}

}  // namespace
