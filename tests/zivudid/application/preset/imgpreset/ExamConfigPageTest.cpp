// "Exam Config" of the exam preset panel, kept by the project switch, over a
// real preset tree: a renamed and moved exam mode is what the library keeps
// after Apply and a fresh start; an exam mode's presets go to a preset file
// (read by a Python reader) and come back from it, and paste over another's;
// "Export All" asks about the files that are there until an answer covers
// them all, and names every file with one plain component.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "SetupFixture.h"
#include "support/RunProgram.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HExamModeStore.h"
#include "zivudid/application/preset/HPresetDataManagerDlg.h"
#include "zivudid/application/preset/HSettingsPresetServers.h"
#include "zivudid/application/preset/imgpreset/HModePresetDlg.h"
#include "zivudid/application/preset/imgpreset/HPageModeConfig.h"
#include "zivudid/component/imaging/presets/HExamImgPresetServer.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

// Paths typed for the page's file questions, and the overwrite answers
// given in turn (the last one repeated).
class ScriptedPaths : public HPresetPathChooser {
 public:
  // Both arguments are ignored, so one path answers the load and the export questions alike. A
  // test steers the next click by changing `file` between two steps.
  std::string ChooseFile(bool, const char*) override { return file; }
  std::string ChooseFolder(const char*) override { return folder; }
  int32_t AskOverwrite(const std::string& question) override {
    questions.push_back(question);
    // The question has just been recorded, so its count is at least 1 here. With answers {NO, YES,
    // NO} the second question gives min(2, 3) - 1 = 1, the YES; a fourth would give min(4, 3) - 1
    // = 2, the last answer again. With no answers the subtraction wraps round, which is harmless
    // because the next line tests for that before it indexes.
    const size_t i = std::min(questions.size(), answers.size()) - 1;
    return answers.empty() ? YES : answers[i];
  }
  std::string file, folder;
  std::vector<int32_t> answers;
  std::vector<std::string> questions;
};

// Drives the page through the real Setup screen. Tests queue steps with Script(), then mail
// MAIL_SETUP, which runs them; the steps must end by leaving Setup, since ScriptDone() is asserted
// as soon as the mail returns. Rows() shows what the page is editing and LibraryOrder() what is
// stored, and comparing the two tells an edit from an applied change.
class ExamConfigPage : public SetupFixture {
 protected:
  // The probe and the project switch have to be in place before a panel is built, because the
  // panel settles at that moment whether it has the config page.
  ExamConfigPage() {
    HPodProbeDirectory::GetInstance().SetProbeData({{kFallbackProbeId, "C5-2", {0}, false, {}}});
    SetSwitch("1");
    RegisterExamPresetPage();
  }
  // Writes the ini file with this one option in it. Despite the wording of the key, "1" is the
  // value that keeps the page and "0" the one that leaves it out.
  void SetSwitch(const std::string& value) {
    root.WriteFile("C:\\Corbanite\\app\\exe\\ProjectOption.ini", "[Project Option]\nremoved preset pages=" + value + "\n");
  }
  // Null while another Setup page, or none, is current; Page() passes that null on, and also gives
  // null when the panel was built without the config page.
  static HModePresetDlg* Panel() { return dynamic_cast<HModePresetDlg*>(CurrentSetupPage); }
  static HPageModeConfig* Page() { return Panel() ? Panel()->GetConfigPage() : nullptr; }
  static HExamModeConfigLibServer* Library() {
    return dynamic_cast<HExamModeConfigLibServer*>(FindObjectById(EXAM_LIBRARY_ID));
  }
  // Setup's "Exam Preset", then its "Exam Config" tab.
  void OpenPage() {
    // Two steps, because the panel does not exist until the first click has been handled. Entry 1
    // is the second tab; a panel without the config page has just one. A failing ASSERT in a step
    // ends that step, not the whole test.
    Script({[this] { ClickEntry("Exam Preset"); },
            [this] {
              ASSERT_NE(Page(), nullptr);
              ClickCentre(Panel()->GetPageCtrl()->GetEntry(1)->GetTab());
            }});
  }
  void ClickRow(int32_t row) {
    HListView* list = Page()->GetList();
    // The rectangle's top and bottom are used as screen heights without adding the list's own Y,
    // whereas x is counted 30 pixels in from the list's left edge. A row from 100 to 120 is
    // clicked at y 110.
    const HRect r = list->GetItemRect(row);
    Click(list->GetX() + 30, (r.top + r.bottom) / 2);
  }
  void ClickButton(int32_t id) { ClickCentre(Page()->GetButton(id)); }
  static std::vector<intptr_t> Rows() {
    std::vector<intptr_t> ids;
    HListView* list = Page()->GetList();
    // Each row carries its exam mode's id as item data, so the result can be compared with
    // LibraryOrder() entry by entry.
    for (int32_t i = 0; i < list->GetItemCount(); ++i) ids.push_back(list->GetItemData(i));
    return ids;
  }
  static std::vector<int16_t> LibraryOrder() {
    std::vector<int16_t> ids;
    for (const ExamModeRecord* r : Library()->Library().modes) ids.push_back(r->id);
    return ids;
  }
  // Walks the manager's nodes until GetNode() gives null. The answer is null both when the manager
  // is not found and when no node has this id, so callers check it before use.
  static HExamImgPresetServer* ImagePresets(int16_t exam) {
    auto* manager = dynamic_cast<HExamModeServerMng*>(FindObjectById(EXAM_MODE_MANAGER_ID));
    for (int32_t i = 0; manager && manager->GetNode(i); ++i)
      if (manager->GetNode(i)->GetExamModeId() == exam) return manager->GetNode(i)->GetImagePresets();
    return nullptr;
  }
  // An empty string stands for a missing store or a refused path. The returned string is a copy,
  // so it outlives the local buffer.
  static std::string ImagePresetFile(int16_t exam) {
    char path[kPresetPathBuffer] = {};
    HExamImgPresetServer* store = ImagePresets(exam);
    return store && store->GetDataFilePath(path, sizeof path) ? path : "";
  }
  // Adds the closing click and only then opens Setup, so whatever a test queued beforehand runs
  // inside this call. Checks on the outcome belong after it.
  void Leave() {
    Script({[this] { ClickEntry("Exit"); }});
    Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
    ASSERT_TRUE(ScriptDone());
  }
  // The reader is a separate program and knows nothing of the test's drives, so the path is turned
  // into one of the host first. Its exit status and output are left to the caller to judge.
  ProgramResult ReadPackage(const std::string& path) {
    return RunProgram({"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/formats_reader.py", "package",
                       root.Host(path), "PRESET DATA"},
                      "", {}, true);
  }
};

TEST_F(ExamConfigPage, IsAPageOnlyWhileTheProjectSwitchKeepsIt) {
  const struct {
    const char* value;  // null: no ProjectOption.ini at all
    bool kept;
  } cases[] = {{nullptr, false}, {"0", false}, {"1", true}};
  for (const auto& c : cases) {
    // The fixture has already written the file with "1", so it must go first or the null case
    // would still find the switch set.
    std::filesystem::remove(root.Host("C:\\Corbanite\\app\\exe\\ProjectOption.ini"));
    if (c.value) SetSwitch(c.value);
    // Built directly, without the Setup screen, and anew for each case, since a panel that exists
    // already would not show the changed switch.
    HModePresetDlg panel(nullptr, kModePresetDlgId, 200, 0, Library()->Library(), kFallbackProbeId);
    EXPECT_EQ(panel.GetConfigPage() != nullptr, c.kept) << (c.value ? c.value : "none");
    EXPECT_EQ(panel.GetPageCtrl()->GetPageCount(), c.kept ? 2 : 1) << (c.value ? c.value : "none");
  }
}

TEST_F(ExamConfigPage, ARenamedAndMovedExamModeIsWhatTheLibraryKeepsAfterApplyAndARestart) {
  // The order at the start is the yardstick for everything below: before[1] is the exam mode that
  // is moved and renamed, before[0] the one it passes.
  const std::vector<int16_t> before = LibraryOrder();
  ASSERT_GE(before.size(), 3u);
  std::string other;
  // Runs when the rename dialog is shown. It captures by reference because `other` is still empty
  // here and is filled in the last step, just before the click that opens the dialog.
  auto rename = [&](HPresetRenameDlg* d) {
    ExpectGolden("exam_config_rename.png", d->GetRect());
    // Each refused name leaves the dialog open with its box; the last is taken trimmed.
    const struct {
      std::string typed;
      const char* box;
    } cases[] = {{"Paw.pad", "Invalid path or file name string."},
                 {"Paw/pad", "Invalid path or file name string."},
                 {" " + other + " ", "ExamMode Name Existed!"},
                 {"  Paw pad  ", nullptr}};
    for (const auto& c : cases) {
      // The count is taken before each attempt, so an accepted name can be shown to raise no box
      // and a refused one exactly one.
      const size_t shown = boxes.boxes.size();
      d->GetEdit()->SetText(c.typed.c_str());
      d->OnOK();
      if (c.box) {
        ASSERT_EQ(boxes.boxes.size(), shown + 1) << c.typed;
        EXPECT_EQ(boxes.boxes.back().text, c.box) << c.typed;
        EXPECT_TRUE(d->IsRunning()) << c.typed;
      } else {
        EXPECT_EQ(boxes.boxes.size(), shown) << c.typed;
        EXPECT_EQ(d->GetName(), "Paw pad");
      }
    }
    // Queued from inside the dialog's handler so that these steps follow its closing. Row 0 is the
    // renamed exam mode because Up has moved it there.
    Script({[&] {
      EXPECT_EQ(std::string(Page()->GetList()->GetItemText(0, 0)), "Paw pad");
      // Nothing reaches the library before Apply.
      EXPECT_EQ(LibraryOrder(), before);
      ClickCentre(dynamic_cast<HGraphObject*>(Descendant(Panel(), HModePresetDlg::kApply)));
    }, [&] { ClickEntry("Exit"); }});
  };
  OpenPage();
  Script({
      [&] { ExpectGolden("exam_config.png", Panel()->GetRect()); },
      [&] {
        ASSERT_EQ(Rows().size(), before.size());
        EXPECT_EQ(Rows()[1], before[1]);
        // The second row moved up: the first, and Up is then off.
        ClickRow(1);
      },
      [&] {
        EXPECT_EQ(Page()->GetCurrent(), before[1]);
        EXPECT_FALSE(Page()->GetButton(HPageModeConfig::kUp)->IsDisabled());
        ClickButton(HPageModeConfig::kUp);
      },
      [&] {
        EXPECT_EQ(Rows()[0], before[1]);
        EXPECT_EQ(Rows()[1], before[0]);
        EXPECT_TRUE(Page()->GetButton(HPageModeConfig::kUp)->IsDisabled());
        // The name of another exam mode, in other letters' case.
        other = Page()->GetList()->GetItemText(0, 2);
        for (char& ch : other) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // Must be registered before the click below, as the dialog it waits for is opened by that
        // click.
        WhenShown<HPresetRenameDlg>(rename);
        ClickButton(HPageModeConfig::kRename);
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  ASSERT_TRUE(ScriptDone());
  // One box for each refused name. A fourth would be the question whether to save, which Apply has
  // made needless.
  EXPECT_EQ(boxes.boxes.size(), 3u) << "the rename's three boxes and nothing on leaving";
  // The first pass checks the library that took the Apply, the second the one read back from the
  // drive after the rebuild at the end of the first.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<int16_t> order = LibraryOrder();
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], before[1]) << "pass " << pass;
    EXPECT_EQ(order[1], before[0]) << "pass " << pass;
    const ExamModeRecord* renamed = Library()->Library().FindExamMode(before[1]);
    ASSERT_NE(renamed, nullptr);
    EXPECT_STREQ(renamed->userName, "Paw pad") << "pass " << pass;
    // A fresh start reads what was stored.
    delete presets;
    // The fixture's pointer has to name a living tree again before the next lookup. Library()
    // searches by id each time and so finds the new server, but `renamed` belongs to the tree just
    // deleted and must not be used past this point.
    presets = new HPresetServerMng(App(), PRESET_MANAGER_ID, 0);
  }
}

TEST_F(ExamConfigPage, AnExportedExamModeComesBackByLoadAfterAnotherWasPastedOverIt) {
  // The page is handed this object's address, so it must live until Setup has been left.
  ScriptedPaths paths;
  paths.file = "D:\\exam.PSD";
  const std::vector<int16_t> order = LibraryOrder();
  ASSERT_GE(order.size(), 2u);
  const int16_t a = order[0], b = order[1];
  // b's probe record with its own depth, so that the two files differ.
  ImgPresetRecord record;
  record.SetWord(ImgPresetWord::kExamMode, b);
  record.SetWord(ImgPresetWord::kProbe, kFallbackProbeId);
  record.SetWord(ImgPresetWord::kDepth, 7);
  ASSERT_NE(ImagePresets(b), nullptr);
  ImagePresets(b)->Put(record);
  // The comparisons and the export are checked against files, so the record has to be on the drive
  // and not merely in the store.
  ASSERT_TRUE(ImagePresets(b)->Save());
  const std::string aFile = ImagePresetFile(a), bFile = ImagePresetFile(b);
  const std::string original = root.ReadFile(aFile);
  // If both files were equal, neither the paste nor the load could be seen to change anything.
  ASSERT_FALSE(original == root.ReadFile(bFile)) << "the two exam modes start with other presets";
  OpenPage();
  Script({
      [&] {
        Page()->SetPathChooser(&paths);
        ClickRow(0);
      },
      [&] { ClickButton(HPageModeConfig::kExport); },
      [&] {
        // b copied, pasted over a.
        ClickRow(1);
      },
      [&] {
        EXPECT_TRUE(Page()->GetButton(HPageModeConfig::kPaste)->IsDisabled());
        ClickButton(HPageModeConfig::kCopy);
      },
      [&] {
        EXPECT_TRUE(Page()->GetButton(HPageModeConfig::kPaste)->IsDisabled()) << "not onto itself";
        ClickRow(0);
      },
      [&] {
        EXPECT_FALSE(Page()->GetButton(HPageModeConfig::kPaste)->IsDisabled());
        ClickButton(HPageModeConfig::kPaste);
      },
      [&] {
        ASSERT_FALSE(boxes.boxes.empty());
        EXPECT_EQ(boxes.boxes.back().text, "Pasting finished.");
        // Paste reaches the preset file at once; no Apply has been clicked. Comparing inside
        // EXPECT_TRUE keeps the files' bytes out of a failure's text.
        EXPECT_TRUE(root.ReadFile(ImagePresetFile(a)) == root.ReadFile(bFile)) << "b's presets pasted over a's";
        // A path that is not there is refused before anything is read.
        paths.file = "D:\\none.PSD";
        ClickButton(HPageModeConfig::kLoad);
      },
      [&] {
        EXPECT_EQ(boxes.boxes.back().text, "Specified file or directory does not exist.");
        paths.file = "D:\\exam.PSD";
        ClickButton(HPageModeConfig::kLoad);
      },
  });
  Leave();
  // The paste had made this file equal to b's, so finding the original bytes again can come only
  // from the load.
  EXPECT_TRUE(root.ReadFile(ImagePresetFile(a)) == original) << "the loaded file is the exported one";
  EXPECT_TRUE(root.ReadFile(ImagePresetFile(b)) == root.ReadFile(bFile));
  const ProgramResult r = ReadPackage(paths.file);
  ASSERT_EQ(r.status, 0) << r.out;
  // rfind() with position 0 can match nowhere but at the start, so this tests how the output
  // begins.
  EXPECT_EQ(r.out.rfind("kind ExamMode\n", 0), 0u) << r.out;
  // The exam mode's image presets are an entry of the package (md5sum of the file).
  const ProgramResult sum = RunProgram({"/usr/bin/md5sum", root.Host(ImagePresetFile(a))}, "", {}, true);
  ASSERT_EQ(sum.status, 0);
  // The line looked for ends in the file's size in bytes and its checksum; the first 32 characters
  // of md5sum's output are the hex digits, before the file name.
  const std::string entry = " " + std::to_string(original.size()) + " " + sum.out.substr(0, 32) + "\n";
  EXPECT_NE(r.out.find(entry), std::string::npos) << entry << r.out;
}

TEST_F(ExamConfigPage, ExportAllAsksAboutFilesThereUntilAnAnswerCoversThemAll) {
  const struct {
    std::vector<int32_t> answers;
    size_t asked;
    std::vector<bool> replaced;  // the three files that were there
  } cases[] = {
      {{HPresetPathChooser::NO_TO_ALL}, 1, {false, false, false}},
      {{HPresetPathChooser::YES_TO_ALL}, 1, {true, true, true}},
      {{HPresetPathChooser::NO, HPresetPathChooser::YES, HPresetPathChooser::NO}, 3, {false, true, false}},
  };
  // Gives each case a folder of its own, out0 to out2, so that files exported by one case raise no
  // questions in the next.
  int n = 0;
  for (const auto& c : cases) {
    ScriptedPaths paths;
    paths.folder = "D:\\out" + std::to_string(n++);
    paths.answers = c.answers;
    // Filled inside the step, while the page exists, and read again after Leave(), when the list
    // is gone.
    std::vector<std::string> names;
    OpenPage();
    Script({
        [&] {
          Page()->SetPathChooser(&paths);
          for (int32_t i = 0; i < Page()->GetList()->GetItemCount(); ++i) names.emplace_back(Page()->GetList()->GetItemText(0, i));
          const std::vector<std::string> files = HPageModeConfig::BatchFileNames(names);
          // Just the first three names are taken beforehand, so at most three questions can come
          // up. In the last case NO, YES, NO leaves the first and third as "old" and replaces the
          // second.
          for (size_t i = 0; i < 3; ++i) root.WriteFile(paths.folder + "\\" + files[i], "old");
          ClickButton(HPageModeConfig::kExportAll);
        },
    });
    Leave();
    for (const auto& b : boxes.boxes) ADD_FAILURE() << b.text;
    EXPECT_EQ(paths.questions.size(), c.asked);
    ASSERT_FALSE(paths.questions.empty());
    const std::vector<std::string> files = HPageModeConfig::BatchFileNames(names);
    EXPECT_EQ(paths.questions[0], paths.folder + "\\" + files[0]);
    for (size_t i = 0; i < 3; ++i)
      EXPECT_EQ(root.ReadFile(paths.folder + "\\" + files[i]) != "old", c.replaced[i]) << files[i];
    // Every other exam mode got its file, a package the Python reader accepts.
    for (size_t i = 3; i < files.size(); ++i) {
      const ProgramResult r = ReadPackage(paths.folder + "\\" + files[i]);
      EXPECT_EQ(r.status, 0) << files[i] << "\n" << r.out;
    }
    // As many directory entries as names means that no two exam modes shared a file and nothing
    // else was left behind. The empty braces are the end iterator.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.Host(paths.folder)), {}),
              static_cast<std::ptrdiff_t>(files.size()));
  }
}

TEST(ExamConfigFileNames, AreOnePlainComponentNumberedWhereTheyMeet) {
  // "abd" meets "ABD" because case is ignored, so it becomes "abd2", and the second "ABD" becomes
  // "ABD3". Separators, the colon and the dots of ".." turn into underscores one for one, and an
  // empty name becomes a single underscore.
  const std::vector<std::string> names = {"ABD", "abd", "A/B", "..", "", "C:\\x", "ABD"};
  EXPECT_EQ(HPageModeConfig::BatchFileNames(names),
            (std::vector<std::string>{"ABD.PSD", "abd2.PSD", "A_B.PSD", "__.PSD", "_.PSD", "C__x.PSD", "ABD3.PSD"}));
}

}  // namespace
