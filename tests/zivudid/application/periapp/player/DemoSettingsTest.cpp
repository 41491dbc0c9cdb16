// The demo loop's settings dialog and the demo folder manager on the
// headless desktop, over a temporary drive root: the play list file's bytes,
// the interval's range, the custom list edited through the real choosers,
// what "Start" hands to the demo loop, and files copied into and deleted
// from the demo folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "support/BmpFile.h"
#include "support/BoxTexts.h"
#include "support/TempRoot.h"
#include "zivudid/application/periapp/player/HBrowseDialog.h"
#include "zivudid/application/periapp/player/HDemoBrowseDlg.h"
#include "zivudid/application/periapp/player/HDirSelDialog.h"
#include "zivudid/application/periapp/player/HMediaPlayers.h"
#include "zivudid/application/periapp/player/HShowcastPlayDlg.h"
#include "zivudid/component/imaging/views/HMenuFunctionItems.h"
#include "zivudid/framework/commontool/HIniProfile.h"
#include "zivudid/framework/commontool/ui/HFileTreeView.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HTreeView.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

namespace {

constexpr char kListFile[] = "E:\\T7\\demofile.txt";

TEST(DemoPlayList, ReadingKeepsWhatStandsBeforeTheLastLineEnd) {
  TempRoot root;
  const struct {
    std::string bytes;
    bool read;
    std::vector<std::string> entries;
  } cases[] = {{"E:\\a.bmp\nE:\\clips\n", true, {"E:\\a.bmp", "E:\\clips"}},
               {"E:\\a.bmp\nE:\\lost.bmp", true, {"E:\\a.bmp"}},
               {"E:\\no-line-end.bmp", true, {}},
               {"E:\\a.bmp\r\n\nE:\\b.bmp\n", true, {"E:\\a.bmp\r", "", "E:\\b.bmp"}},
               {"", false, {"untouched"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    root.WriteFile(kListFile, c.bytes);
    std::vector<std::string> entries = {"untouched"};
    EXPECT_EQ(ReadPlayListFile(kListFile, entries), c.read);
    EXPECT_EQ(entries, c.entries);
  }
  std::vector<std::string> entries;
  EXPECT_FALSE(ReadPlayListFile("E:\\missing\\demofile.txt", entries));
}

TEST(DemoPlayList, WritingMakesTheFolderAndClosesEveryLineWithALineFeed) {
  TempRoot root;
  root.WriteFile("E:\\other.txt", "the drive is there");
  ASSERT_TRUE(WritePlayListFile("E:\\T7\\new\\list.txt", {"E:\\a.bmp", "F:\\clips"}));
  EXPECT_EQ(root.ReadFile("E:\\T7\\new\\list.txt"), "E:\\a.bmp\nF:\\clips\n");
  ASSERT_TRUE(WritePlayListFile("E:\\T7\\new\\list.txt", {}));
  EXPECT_EQ(root.ReadFile("E:\\T7\\new\\list.txt"), "");
}

class DemoDialogs : public WidgetHarness {
 protected:
  DemoDialogs() {
    DemoSettings() = HDemoSettings{};
    HDrvSymbol::Instance().SetDriveKind('E', DRIVE_USB);
    HDrvSymbol::Instance().SetMounted('E', true);
    Configure("SHOWCAST_DEMO_PATH=E:\\demo\nSHOWCAST_DEMO_DEFAULT_BROWSE=E:\\clips\n");
  }
  ~DemoDialogs() override {
    HEnvironmentConfig::Instance().Reset();
    HDrvSymbol::Instance().ResetToHostDefaults();
    DemoSettings() = HDemoSettings{};
  }
  void Configure(const std::string& lines) {
    root.WriteFile(HIniProfile::kEnvConfigPath, "[CONFIG]\n" + lines);
    HEnvironmentConfig::Instance().SetFile(HIniProfile::kEnvConfigPath);
    HEnvironmentConfig::Instance().Load();
  }
  static void Click(HBaseDialog& dialog, int32_t control) {
    HChildMessage m;
    m.senderId = control;
    m.mailId = WN_CLICK;
    dialog.OnChildMail(m);
  }
  // A group's choice as the group tells its dialog.
  static void Choose(HShowcastPlayDlg& dialog, HGroupBox* group, int32_t position) {
    group->SetCheckedIndex(position);
    HChildMessage m;
    m.senderId = group->GetObjectId();
    m.mailId = WN_GROUP_CHANGED;
    m.param = static_cast<uint16_t>(position);
    dialog.OnChildMail(m);
  }
  static void Edit(HShowcastPlayDlg& dialog, const char* text) {
    dialog.GetIntervalEdit()->SetText(text);
    HChildMessage m;
    m.senderId = HShowcastPlayDlg::kIntervalEdit;
    m.mailId = WN_FOCUS_LOST;
    dialog.OnChildMail(m);
  }
  static std::vector<std::string> Rows(HListView* list, int32_t column) {
    std::vector<std::string> rows;
    for (int32_t i = 0; i < list->GetItemCount(); ++i) rows.push_back(list->GetItemText(column, i));
    return rows;
  }
  template <typename T>
  static T* Open(int32_t id) {
    return dynamic_cast<T*>(FindObjectById(id));
  }

  TempRoot root;
  BoxTexts boxes{App()};
  HObject sender;
};

TEST_F(DemoDialogs, TheIntervalTextStaysBetweenOneAndFiveHundredSeconds) {
  HShowcastPlayDlg dialog(0, 0, 1024, 768);
  EXPECT_STREQ(dialog.GetIntervalEdit()->GetText(), "5");
  const struct {
    int32_t value;
    const char* text;
  } set[] = {{501, "500"}, {-3, "1"}, {0, "1"}, {42, "42"}};
  for (const auto& c : set) {
    dialog.SetIntervalText(c.value);
    EXPECT_STREQ(dialog.GetIntervalEdit()->GetText(), c.text) << c.value;
  }
  const struct {
    const char* typed;
    const char* after;
  } typed[] = {{"501", "500"}, {"05", "5"}, {"-2", "1"}, {"0", "1"}, {"500", "500"}, {"12", "12"}};
  for (const auto& c : typed) {
    Edit(dialog, c.typed);
    EXPECT_STREQ(dialog.GetIntervalEdit()->GetText(), c.after) << c.typed;
  }
}

// The custom list from the file: rows 2 and 4 of five deleted, a bad
// interval refused, and "Start" with nothing selected on row 0; the file
// then holds the three rows left and the loop's interval is the typed one.
TEST_F(DemoDialogs, StartKeepsTheEditedListAndStartsAtTheFirstRowWhenNoneIsSelected) {
  root.WriteFile(kListFile, "E:\\1.bmp\nE:\\2.bmp\nE:\\3.bmp\nE:\\4.bmp\nE:\\5.bmp\n");
  HShowcastPlayDlg dialog(0, 0, 1024, 768);
  EXPECT_EQ(Rows(dialog.GetList(), 0), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(dialog.GetListChoice()->GetCheckedIndex(), 1);
  EXPECT_EQ(dialog.GetOptionGroup()->GetCheckedIndex(), HDemoSettings::kRepeat);
  Script({[&] {
            ExpectGolden("reprise-settings.png", dialog.GetRect());
            Choose(dialog, dialog.GetListChoice(), 2);
            Choose(dialog, dialog.GetOptionGroup(), 2);
            EXPECT_EQ(DemoSettings().defaultList, 0);
            EXPECT_EQ(DemoSettings().repetitionMode, HDemoSettings::kNoRepeat);
            EXPECT_EQ(DemoSettings().repeat, 0);
            dialog.GetList()->SetItemSelected(1, true);
            dialog.GetList()->SetItemSelected(3, true);
            Click(dialog, HShowcastPlayDlg::kDeleteButton);
            EXPECT_EQ(dialog.GetCustomList(), (std::vector<std::string>{"E:\\1.bmp", "E:\\3.bmp", "E:\\5.bmp"}));
            EXPECT_EQ(Rows(dialog.GetList(), 0), (std::vector<std::string>{"1", "2", "3"}));
            dialog.GetIntervalEdit()->SetText("600");
            Click(dialog, HShowcastPlayDlg::kStartButton);
            EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Illegal input. Please input data between 1-500."}));
            EXPECT_TRUE(dialog.IsRunning());
            dialog.GetIntervalEdit()->SetText("7");
            Click(dialog, HShowcastPlayDlg::kStartButton);
          }});
  EXPECT_EQ(dialog.DoModal(), DIALOG_OK);
  EXPECT_EQ(dialog.GetStartRow(), 0);
  EXPECT_EQ(DemoSettings().interval, 7);
  EXPECT_EQ(root.ReadFile(kListFile), "E:\\1.bmp\nE:\\3.bmp\nE:\\5.bmp\n");
  EXPECT_EQ(dialog.GetPlayEntries(), dialog.GetCustomList());
}

// "Add Catalog" twice on the same folder keeps one entry; "Add File" adds
// the files picked in the browse dialog, which starts where the last choice
// was; "Clear" empties the list, and "Start" on an empty custom list stays.
TEST_F(DemoDialogs, TheChoosersAddFoldersAndFilesOnceAndAnEmptyCustomListDoesNotStart) {
  root.WriteFile("E:\\clips\\a.bmp", BmpFile(8, 8));
  root.WriteFile("E:\\clips\\b.avi", "clip");
  HShowcastPlayDlg dialog(0, 0, 1024, 768);
  auto chooseFolder = [&] {
    auto* chooser = Open<HDirSelDialog>(1414);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->GetCurrentFolder(), "E:\\clips");
    EXPECT_EQ(chooser->GetDrives().find('C'), std::string::npos);
    chooser->OnOK();
  };
  Script({[&] { Click(dialog, HShowcastPlayDlg::kAddCatalogButton); },
          chooseFolder,
          [&] { Click(dialog, HShowcastPlayDlg::kAddCatalogButton); },
          chooseFolder,
          [&] {
            EXPECT_EQ(dialog.GetCustomList(), (std::vector<std::string>{"E:\\clips"}));
            EXPECT_EQ(DemoSettings().defaultList, 0);
            EXPECT_EQ(dialog.GetListChoice()->GetCheckedIndex(), 2);
            Click(dialog, HShowcastPlayDlg::kAddFileButton);
          },
          [&] {
            auto* browse = Open<HBrowseDialog>(1414);
            ASSERT_NE(browse, nullptr);
            EXPECT_EQ(browse->GetCurrentFolder(), "E:\\clips");
            browse->GetFileList()->SetItemSelected(1, true);
            browse->OnOK();
          },
          [&] {
            EXPECT_EQ(dialog.GetCustomList(), (std::vector<std::string>{"E:\\clips", "E:\\clips\\b.avi"}));
            EXPECT_EQ(Rows(dialog.GetList(), 1), dialog.GetCustomList());
            Click(dialog, HShowcastPlayDlg::kClearButton);
            EXPECT_TRUE(dialog.GetCustomList().empty());
            Click(dialog, HShowcastPlayDlg::kStartButton);
            EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Please input the legal data"}));
            Click(dialog, HShowcastPlayDlg::kExitButton);
          }});
  EXPECT_EQ(dialog.DoModal(), DIALOG_CANCEL);
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(root.ReadFile(kListFile), "");
}

// The folder chooser's start folder is used only in its plain drive form.
TEST_F(DemoDialogs, TheBrowseFolderIsUsedOnlyAsAPlainDrivePath) {
  const struct {
    const char* value;
    const char* folder;
  } cases[] = {{"E:/clips  ", "E:\\clips"}, {"E:", "E:"}, {"E:\\a.b", ""}, {"clips", ""}, {"E:clips", ""}};
  for (const auto& c : cases) {
    Configure(std::string("SHOWCAST_DEMO_DEFAULT_BROWSE=") + c.value + "\n");
    HShowcastPlayDlg dialog(0, 0, 1024, 768);
    EXPECT_EQ(dialog.GetBrowseFolder(), c.folder) << c.value;
  }
  HDrvSymbol::Instance().SetDriveKind('F', DRIVE_RECORDER);
  HDrvSymbol::Instance().SetDriveKind('G', DRIVE_RECORDER);
  EXPECT_EQ(HShowcastPlayDlg::MakeDriveMask(), "CFG");
}

// ">" copies the media files of the selected folder (its sub-folders'
// too) into the demo folder, and refuses what it cannot show; the list
// names sub-folder files with their sub-folder, so "<" deletes the file
// listed; "<<" empties the folder after the question.
TEST_F(DemoDialogs, TheDemoFolderManagerCopiesMediaInAndDeletesTheListedFiles) {
  const std::string bitmap = BmpFile(16, 8);
  root.WriteFile("E:\\pics\\a.bmp", bitmap);
  root.WriteFile("E:\\pics\\notes.txt", "text");
  root.WriteFile("E:\\pics\\in\\c.JPG", "jpeg bytes");
  root.WriteFile("E:\\empty\\readme.txt", "text");
  root.WriteFile("E:\\demo\\old\\x.bmp", "older");
  root.WriteFile("E:\\demo\\x.bmp", "top");
  HDemoBrowseDlg manager(0, 0, 1368, 768, "E:\\", "C");
  EXPECT_EQ(manager.GetDemoNames(), (std::vector<std::string>{"old\\x.bmp", "x.bmp"}));
  EXPECT_FALSE(manager.GetButton(HDemoBrowseDlg::kAddButton)->IsOwnEnabled());
  EXPECT_TRUE(manager.GetButton(HDemoBrowseDlg::kDeleteAllButton)->IsOwnEnabled());
  const struct {
    const char* path;
    std::vector<std::string> boxes;
  } adds[] = {{"E:\\pics\\notes.txt", {"The file format is not supported."}},
              {"E:\\empty", {"There aren't files with right format to be added!"}},
              {"E:\\pics", {}}};
  Script({[&] {
    // Opened as the user opens it: the folder node lists its files too.
    HTreeNode* pics = FindNodeByPath(manager.GetTree()->GetTreeView()->GetRootNode(), "E:\\pics");
    ASSERT_NE(pics, nullptr);
    pics->SetExpanded(true);
    for (const auto& c : adds) {
      boxes.texts.clear();
      ASSERT_EQ(manager.GetTree()->SelectPath(c.path), 0) << c.path;
      Click(manager, HDemoBrowseDlg::kAddButton);
      EXPECT_EQ(boxes.texts, c.boxes) << c.path;
    }
    EXPECT_EQ(root.ReadFile("E:\\demo\\a.bmp"), bitmap);
    EXPECT_EQ(root.ReadFile("E:\\demo\\c.JPG"), "jpeg bytes");
    EXPECT_EQ(manager.GetDemoNames(), (std::vector<std::string>{"a.bmp", "c.JPG", "old\\x.bmp", "x.bmp"}));
    EXPECT_EQ(Rows(manager.GetDemoList(), 0), manager.GetDemoNames());
    ExpectGolden("demo-browse.png", manager.GetRect());
    // Declined, nothing goes; agreed, the sub-folder's file goes and the
    // top-level one of the same name stays.
    manager.GetDemoList()->SetItemSelected(2, true);
    boxes.answer = 0x4002;
    Click(manager, HDemoBrowseDlg::kDeleteSelectedButton);
    EXPECT_TRUE(std::filesystem::exists(root.Host("E:\\demo\\old\\x.bmp")));
    boxes.answer = 0x4001;
    manager.GetDemoList()->SetItemSelected(2, true);
    Click(manager, HDemoBrowseDlg::kDeleteSelectedButton);
    EXPECT_FALSE(std::filesystem::exists(root.Host("E:\\demo\\old\\x.bmp")));
    EXPECT_EQ(root.ReadFile("E:\\demo\\x.bmp"), "top");
    Click(manager, HDemoBrowseDlg::kDeleteAllButton);
    EXPECT_TRUE(manager.GetDemoNames().empty());
    EXPECT_FALSE(manager.GetButton(HDemoBrowseDlg::kDeleteAllButton)->IsOwnEnabled());
    Click(manager, HDemoBrowseDlg::kOkButton);
  }});
  EXPECT_EQ(manager.DoModal(), DIALOG_OK);
  EXPECT_TRUE(std::filesystem::is_empty(root.Host("E:\\demo\\old")));
  EXPECT_FALSE(std::filesystem::exists(root.Host("E:\\demo\\a.bmp")));
  EXPECT_EQ(root.ReadFile("E:\\pics\\a.bmp"), bitmap);
}

// The manager starts on its source path's drive, which takes its place in
// the chooser even where the mask hides it from browsing; a drive that is
// not there leaves the chooser's own choice.
TEST_F(DemoDialogs, TheDemoFolderManagerStartsOnItsSourceDrive) {
  HDrvSymbol::Instance().SetMounted('C', true);
  HDrvSymbol::Instance().SetMounted('Q', false);
  root.WriteFile("C:\\clips\\a.bmp", BmpFile(4, 4));
  const struct {
    const char* source;
    char selected;  // 0: the chooser's own choice, not the source's
    bool listsC;
  } cases[] = {{"C:\\clips", 'C', true}, {"E:\\", 'E', false}, {"Q:\\gone", 0, false}};
  for (const auto& c : cases) {
    HDemoBrowseDlg manager(0, 0, 1368, 768, c.source, "C");
    HDrvComboBox* drives = manager.GetDriveBox();
    if (c.selected) {
      EXPECT_EQ(drives->GetSelectedLetter(), c.selected) << c.source;
    } else {
      EXPECT_NE(drives->GetSelectedLetter(), c.source[0]);
    }
    EXPECT_EQ(drives->FindLetter('C') >= 0, c.listsC) << c.source;
    if (c.listsC) {
      EXPECT_LT(drives->FindLetter('C'), drives->FindLetter('E')) << "in letter order";
    }
  }
}

// "Browse Manager" opens the demo folder manager on the demo folder's
// drive; its OK makes the demo folder what "Start" plays, and the demo loop
// plays it with the dialog's interval, once.
TEST_F(DemoDialogs, ReprisesSettingsStartTheDemoLoopWithTheirInterval) {
  root.WriteFile("E:\\demo\\a.bmp", BmpFile(16, 8));
  HShowcastPlayCtrl demo(App());
  HPhotoView viewer(App());
  Script({[&] { sender.SendMail(HShowcastPlayCtrl::kId, MEDIA_MAIL_DEMO_SETTINGS, 0, 0); },
          [&] {
            HShowcastPlayDlg* dialog = HShowcastPlayDlg::Current();
            ASSERT_NE(dialog, nullptr);
            Choose(*dialog, dialog->GetOptionGroup(), 2);
            Click(*dialog, HShowcastPlayDlg::kBrowseManagerButton);
          },
          [&] {
            auto* manager = Open<HDemoBrowseDlg>(HDemoBrowseDlg::kId);
            ASSERT_NE(manager, nullptr);
            EXPECT_EQ(manager->GetSourcePath(), "E:\\");
            EXPECT_EQ(manager->GetDemoNames(), (std::vector<std::string>{"a.bmp"}));
            Click(*manager, HDemoBrowseDlg::kOkButton);
          },
          [&] {
            HShowcastPlayDlg* dialog = HShowcastPlayDlg::Current();
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->GetPlayEntries(), (std::vector<std::string>{"E:\\demo"}));
            dialog->GetIntervalEdit()->SetText("9");
            Click(*dialog, HShowcastPlayDlg::kStartButton);
          }});
  Settle();
  EXPECT_TRUE(ScriptDone());
  ASSERT_TRUE(demo.IsPlaying());
  EXPECT_EQ(demo.GetInterval(), 9);
  EXPECT_FALSE(demo.GetPlayList()->IsLooping());
  EXPECT_EQ(demo.GetCurrentPath(), "E:\\demo\\a.bmp");
  sender.PublishMail(INPUT_MAIL_CLOSE, 0, 0);
  EXPECT_FALSE(demo.IsPlaying());
  EXPECT_EQ(DemoSettings().repetitionMode, HDemoSettings::kNoRepeat);
  EXPECT_EQ(DemoSettings().interval, 9);
}

}  // namespace
