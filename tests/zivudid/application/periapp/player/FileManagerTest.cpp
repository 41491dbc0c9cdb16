// The file manager on the headless desktop: its type codes, where it hands a
// path for each type and direction, and its file dialog run from the
// catalogue items, with receivers standing in for the players.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "support/BoxTexts.h"
#include "support/TempRoot.h"
#include "support/RunProgram.h"
#include "zivudid/application/periapp/player/HBrowseDialog.h"
#include "zivudid/application/periapp/player/HCdrDialog.h"
#include "zivudid/application/periapp/player/HDirSelDialog.h"
#include "zivudid/application/periapp/player/HDirView.h"
#include "zivudid/application/periapp/player/HDiskDialog.h"
#include "zivudid/application/periapp/player/HFileDialog.h"
#include "zivudid/application/periapp/player/HFileDlgConfig.h"
#include "zivudid/application/periapp/player/HFileOperator.h"
#include "zivudid/application/periapp/player/HPresetFilePickers.h"
#include "zivudid/application/setup/HUserAccounts.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HStockDialogs.h"
#include "zivudid/application/periapp/player/HFileManager.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HTreeNode.h"
#include "zivudid/framework/widgets/HTreeView.h"
#include "zivudid/framework/commontool/ui/HFileTreeView.h"
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HSimMmcDrive.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/OpticalDiscFunc/HOpticalStartup.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/application/preset/HLocalePresetServer.h"

namespace {

// Takes whatever is handed to it and notes it.
class Receiver : public HObject {
 public:
  Receiver(HObject* parent, int32_t id) : HObject(parent, id) {}
  // The path is copied into a string of its own here, since the mail carries only an address and
  // the sender's buffer need not outlive the call. A mail without data is noted with an empty
  // path. The result 1 marks the mail as taken, and the routing test expects the same 1 back from
  // the manager.
  void OnMail(HMessage& r) override {
    got.push_back({r.mailId, r.param, r.data ? reinterpret_cast<const char*>(r.data) : ""});
    r.result = 1;
  }
  struct Got {
    int32_t mail;
    uint16_t param;
    std::string path;
    // Memberwise equality lets a whole got list be compared in one check, so a surplus mail fails
    // a test as much as a wrong one.
    bool operator==(const Got&) const = default;
  };
  std::vector<Got> got;
};

// Reading and writing are not inverses of each other. "TXT" reads as 35, yet 35 has no text to
// write and it is 37 that writes "TXT"; 40 writes "PCF", which reads as -1. Code 14 is reached
// from both "JPG" and "jpeg" but is written only as "JPG".
TEST(FileTypes, ExtensionsReadAndWriteAsTheirCodes) {
  const struct {
    const char* extension;
    int32_t code;
  } reads[] = {{"bmp", 0}, {"JPG", 14}, {"jpeg", 14}, {"TXT", 35}, {"mfr", 2}, {"PCF", -1},
               {"xyz", -1}, {"", -1}, {nullptr, -1}};
  for (const auto& c : reads) EXPECT_EQ(FileTypeFromExtension(c.extension), c.code) << (c.extension ? c.extension : "null");
  const struct {
    int32_t code;
    const char* text;  // null: none
  } writes[] = {{37, "TXT"}, {35, nullptr}, {14, "JPG"}, {40, "PCF"}, {17, nullptr}, {-1, nullptr}};
  for (const auto& c : writes) {
    // The marker shows that a code without an extension leaves the caller's string alone instead
    // of emptying it.
    std::string text = "untouched";
    EXPECT_EQ(FileTypeExtension(c.code, text), c.text != nullptr) << c.code;
    EXPECT_EQ(text, c.text ? c.text : "untouched") << c.code;
  }
}

// Entries are put in capitals and reading ends at the first one that is refused, so "BMP|J.G|AVI"
// keeps BMP and loses AVI along with the bad entry. ALL counts as bad when the list is for saving.
// A missing list means ALL when loading, and at most nine entries are kept, which drops the J of
// the last case.
TEST(FileTypes, TheDialogsFilterListStopsAtItsFirstBadEntry) {
  const struct {
    const char* list;
    bool load;
    std::vector<std::string> filters;
  } cases[] = {
      {"bmp|Jpg", true, {"BMP", "JPG"}},
      {nullptr, true, {"ALL"}},
      {"JPG|ALL", false, {"JPG"}},
      {"BMP|J.G|AVI", true, {"BMP"}},
      {"TOOLONGEXT|BMP", true, {}},
      {"A|B|C|D|E|F|G|H|I|J", true, {"A", "B", "C", "D", "E", "F", "G", "H", "I"}},
  };
  for (const auto& c : cases) EXPECT_EQ(HFileDialog::ParseFilters(c.list, c.load), c.filters) << (c.list ? c.list : "null");
}

class FileManager : public WidgetHarness {
 protected:
  FileManager() {
    for (int32_t id : {256, 259, 260, 262, 265, 4333}) receivers.push_back(new Receiver(App(), id));
    manager = new HFileManager(App());
    // The drive table is one object for the whole process. E: gets its kind and is mounted here so
    // that the dialogs offer it, and the destructor restores the table so that the next test does
    // not inherit the drive.
    HDrvSymbol::Instance().SetDriveKind('E', DRIVE_USB);
    HDrvSymbol::Instance().SetMounted('E', true);
    // The three files tell the listing rules apart: for JPG in D:\pics, a.jpg belongs in the list,
    // c.bmp falls to the type filter, and d.jpg stays out because it lies one folder further down.
    root.WriteFile("D:\\pics\\a.jpg", "jpeg bytes");
    root.WriteFile("D:\\pics\\c.bmp", "bitmap bytes");
    root.WriteFile("D:\\pics\\sub\\d.jpg", "jpeg bytes");
  }
  ~FileManager() override {
    delete manager;
    for (Receiver* r : receivers) delete r;
    HDrvSymbol::Instance().ResetToHostDefaults();
  }
  // Null comes back for an id that has no receiver. The tests use the result unchecked, so they
  // may ask only for ids from the constructor's list.
  Receiver* At(int32_t id) {
    for (Receiver* r : receivers)
      if (r->GetObjectId() == id) return r;
    return nullptr;
  }
  // The dialog is looked up anew at each call because it exists only while it is open. Null
  // therefore also serves as the proof that it has closed.
  static HFileDialog* Dialog() { return dynamic_cast<HFileDialog*>(FindObjectById(HFileManager::kDialogId)); }
  // What the user's choices in the dialog send it.
  static void Notify(int32_t control, int32_t mail, intptr_t row = 0) {
    // The message is built by hand and given straight to the handler, so the dialog has dealt with
    // it when this returns. The lists send their row in data; the other callers leave it at 0.
    HChildMessage m;
    m.senderId = control;
    m.mailId = mail;
    m.data = row;
    Dialog()->OnChildMail(m);
  }
  // The dialog's controls by their own ids: the file dialog's and the disk
  // manager's differ.
  static void ChooseDrive(char letter) {
    // GetDrives is a string of letters in the chooser's order, so a letter's position is its row:
    // in "CDE" the E is row 2. The selection has to be set before the notification, which carries
    // no row itself. A letter that is not offered becomes -1 in the cast.
    Dialog()->GetDriveBox()->SetCurSel(static_cast<int16_t>(Dialog()->GetDrives().find(letter)));
    Notify(Dialog()->GetDriveBox()->GetObjectId(), 12);
  }
  static void Enter(const std::string& folder) {
    // The name must match a row exactly, letter case included. The row number is worked out before
    // the message goes off, because entering the folder changes these rows. A failed ASSERT leaves
    // only this helper, and the calling test carries on with the dialog still in the old folder.
    const auto& rows = Dialog()->GetFolderRows();
    const auto it = std::find(rows.begin(), rows.end(), folder);
    ASSERT_NE(it, rows.end()) << folder;
    Notify(Dialog()->GetFolderList()->GetObjectId(), IV_ACTIVATED, it - rows.begin());
  }
  // This reports a changed current row, not an activation, so the file's name is taken over but
  // the dialog stays open until OnOK or OnCancel.
  static void Take(const std::string& file) {
    const auto& rows = Dialog()->GetFileRows();
    const auto it = std::find(rows.begin(), rows.end(), file);
    ASSERT_NE(it, rows.end()) << file;
    Notify(Dialog()->GetFileList()->GetObjectId(), IV_CURRENT_ROW, it - rows.begin());
  }
  static void Name(const char* text) { Dialog()->GetNameBox()->SetText(text); }

  // The members are built before the constructor's body runs, so the files written there already
  // have a root, and they outlive the destructor's body, which still deletes the manager and the
  // receivers.
  TempRoot root;
  BoxTexts boxes{App()};
  std::vector<Receiver*> receivers;
  HFileManager* manager;
  HObject sender;
};

// The lists' own pointer handling reaches the dialog: a double click on the
// first folder row (D:'s "pics") enters it, a click on the first file row
// takes its full name.
TEST_F(FileManager, ThePointerWalksIntoAFolderAndTakesAFile) {
  std::string folder, name;
  // A pointer action and the look at its effect stand in different steps, so that the dialog has
  // handled the click by the time the folder or the name is read.
  Script({[&] {
            ChooseDrive('D');
            DoubleClick(60, 229);
          },
          [&] {
            folder = Dialog()->GetCurrentFolder();
            // The file list's first row stands under its column titles.
            Click(480, 215 + Dialog()->GetFileList()->GetHeaderHeight() + 14);
          },
          [&] {
            name = Dialog()->GetNameBox()->GetText();
            Dialog()->OnCancel();
          }});
  // The script has to be in place before this input is posted: the dialog opens, runs the steps
  // and closes during Settle, and folder and name are filled in there.
  PostUiInput(HFileManager::kLoadJpg, UI_CLICK, 0);
  Settle();
  EXPECT_EQ(folder, "D:\\pics");
  EXPECT_EQ(name, "a.jpg");
}

// Type and direction choose the receiver together. Type 14 goes to 260 when loaded and to 265 when
// saved, while type 35 goes to 262 when loaded and has no receiver for saving. The param handed on
// is 1 for a load or an import and 0 for a save.
TEST_F(FileManager, APathGoesToTheReceiverOfItsTypeAndDirection) {
  const struct {
    int32_t mail;
    uint16_t type;
    int32_t receiver;  // -1: none takes it
    int32_t handedMail;
    uint16_t direction;
  } cases[] = {
      {FILE_MAIL_LOAD, 14, 260, FILE_MAIL_HAND_OVER, 1},   {FILE_MAIL_SAVE, 14, 265, FILE_MAIL_HAND_OVER, 0},
      {FILE_MAIL_SAVE, 23, 259, FILE_MAIL_HAND_OVER, 0},   {FILE_MAIL_LOAD, 23, 260, FILE_MAIL_HAND_OVER, 1},
      {FILE_MAIL_SAVE, 16, 256, FILE_MAIL_HAND_OVER, 0},   {FILE_MAIL_LOAD, 35, 262, FILE_MAIL_HAND_OVER, 1},
      {FILE_MAIL_IMPORT_1, 0, 260, FILE_MAIL_IMPORT, 1},   {FILE_MAIL_IMPORT_2, 0, -1, 0, 0},
      {FILE_MAIL_SAVE, 35, -1, 0, 0},
  };
  const std::string path = "D:\\pics\\a.jpg";
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mail << " type " << c.type);
    // Receivers and box texts live as long as the test, so they are emptied for each row of the
    // table; otherwise a mail from an earlier row would count against the current one.
    for (Receiver* r : receivers) r->got.clear();
    boxes.texts.clear();
    const intptr_t result = sender.SendMail(HFileManager::kId, c.mail, c.type, reinterpret_cast<intptr_t>(path.c_str()));
    EXPECT_EQ(result, c.receiver < 0 ? 0 : 1);
    for (Receiver* r : receivers) {
      // 4333 is sent a mail of its own around a load, which is not a hand-over of the path, so it
      // is kept out of the comparison.
      if (r->GetObjectId() == 4333) continue;
      const bool chosen = r->GetObjectId() == c.receiver;
      std::vector<Receiver::Got> expected;
      if (chosen) expected.push_back({c.handedMail, c.direction, path});
      EXPECT_EQ(r->got, expected) << r->GetObjectId();
    }
    // A path that finds no receiver is answered with 0 and exactly one box; a path that is handed
    // over raises none.
    EXPECT_EQ(boxes.texts, c.receiver < 0 ? std::vector<std::string>{"Operation failed. Invalid format."}
                                          : std::vector<std::string>{});
  }
}

TEST_F(FileManager, LoadJpgOffersTheFolderFilesOfTheTypeAndTakesOnlyOneListed) {
  // A link out of the drive tree is not a way out of it.
  std::filesystem::create_directory_symlink("/", root.Path() + "/D/pics/out");
  // Both lists are filled inside the script and compared after it, when the dialog and its rows
  // are gone.
  std::vector<std::string> shown, folders;
  Script({[&] {
    // The check is fatal because the lines after it use the dialog without looking. It ends only
    // this step, not the test.
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(Dialog()->GetFilter(), "JPG");
    ChooseDrive('D');
    EXPECT_EQ(Dialog()->GetCurrentFolder(), "D:");
    Enter("pics");
    EXPECT_EQ(Dialog()->GetCurrentFolder(), "D:\\pics");
    folders = Dialog()->GetFolderRows();
    shown = Dialog()->GetFileRows();
    // A name that is not a file of this folder is refused and the dialog stays.
    for (const char* typed : {"..\\..\\C\\x.jpg", "zz.jpg", ""}) {
      // The three names cover a path that climbs out of the folder, a file that does not exist,
      // and an empty box. Each costs one message, which makes up the three texts expected at the
      // end.
      Name(typed);
      Dialog()->OnOK();
      EXPECT_TRUE(Dialog()->IsRunning()) << typed;
    }
    Take("a.jpg");
    EXPECT_STREQ(Dialog()->GetNameBox()->GetText(), "a.jpg");
    Dialog()->OnOK();
  }});
  PostUiInput(HFileManager::kLoadJpg, UI_CLICK, 0);
  Settle();
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(shown, std::vector<std::string>{"a.jpg"});
  // The link "out" lies in pics and leads to a directory, but it is not among the rows, so the
  // dialog offers no way through it.
  EXPECT_EQ(folders, (std::vector<std::string>{"..", "sub"}));
  EXPECT_EQ(boxes.texts, std::vector<std::string>(3, "Invalid path or file name string."));
  // A single entry also shows that none of the refused names was handed over on the way.
  EXPECT_EQ(At(260)->got, (std::vector<Receiver::Got>{{FILE_MAIL_HAND_OVER, 1, "D:\\pics\\a.jpg"}}));
  // The imaging screen's still picture was dropped first.
  EXPECT_EQ(At(4333)->got.size(), 1u);
}

// The type is added only to a name that lacks it, and in capitals: "img" is handed over as
// img.JPG, while "a.jpg" goes through as typed. The search for an existing file ignores case,
// since "a" becomes a.JPG and meets a.jpg. Saving offers JPG alone, without ALL.
TEST_F(FileManager, SaveJpgAppendsTheTypeAndAsksBeforeReplacing) {
  Script({[&] {
    ChooseDrive('D');
    Enter("pics");
    EXPECT_EQ(Dialog()->GetFilters(), std::vector<std::string>{"JPG"});
    // "a" becomes a.JPG, which is there: Cancel keeps the dialog.
    boxes.answer = 0x4002;
    Name("a");
    Dialog()->OnOK();
    EXPECT_TRUE(Dialog()->IsRunning());
    Name("img");
    Dialog()->OnOK();
  }});
  PostUiInput(HFileManager::kSaveJpg, UI_CLICK, 0);
  Settle();
  Script({[&] {
    // With this answer the question about a.jpg lets the dialog finish, where the answer of the
    // first run kept it open.
    boxes.answer = 0x4001;
    ChooseDrive('D');
    Enter("pics");
    Name("a.jpg");
    Dialog()->OnOK();
  }});
  PostUiInput(HFileManager::kSaveJpg, UI_CLICK, 0);
  Settle();
  EXPECT_TRUE(ScriptDone());
  // Two questions for three names: "a" and "a.jpg" meet the existing file, "img" does not.
  EXPECT_EQ(boxes.texts, std::vector<std::string>(2, "File existed,replace it or not?"));
  EXPECT_EQ(At(265)->got, (std::vector<Receiver::Got>{{FILE_MAIL_HAND_OVER, 0, "D:\\pics\\img.JPG"},
                                                      {FILE_MAIL_HAND_OVER, 0, "D:\\pics\\a.jpg"}}));
}

TEST_F(FileManager, BrowsingReadsTheTypeFromTheFileNameAndRemembersTheLastUsbFolder) {
  // The dot in the folder name is there on purpose. The type must come from the last part of the
  // path, so this is a bmp and not something named "2\IMG".
  root.WriteFile("E:\\v1.2\\IMG.bmp", "bitmap bytes");
  root.WriteFile("E:\\notes.xyz", "text");
  Script({[&] {
    ChooseDrive('E');
    Enter("v1.2");
    Take("IMG.bmp");
    Dialog()->OnOK();
  }});
  PostUiInput(HFileManager::kFileManager, UI_CLICK, 0);
  Settle();
  EXPECT_EQ(At(260)->got, (std::vector<Receiver::Got>{{FILE_MAIL_HAND_OVER, 1, "E:\\v1.2\\IMG.bmp"}}));
  EXPECT_EQ(manager->GetRememberedFolder(), "E:\\v1.2");
  Script({[&] {
    // The next browse starts where the last file was taken.
    EXPECT_EQ(Dialog()->GetCurrentFolder(), "E:\\v1.2");
    Enter("..");
    Take("notes.xyz");
    Dialog()->OnOK();
  }});
  PostUiInput(HFileManager::kDiskManager, UI_CLICK, 0);
  Settle();
  // The type xyz has no code, so the file is refused after the dialog has closed. Its folder is
  // remembered all the same: the memory follows what was taken in the dialog, not whether it could
  // be opened.
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Opening failed. Invalid format."});
  EXPECT_EQ(manager->GetRememberedFolder(), "E:");
  EXPECT_EQ(At(260)->got.size(), 1u);
  // Nothing taken: the memory goes.
  Script({[&] { Dialog()->OnCancel(); }});
  PostUiInput(HFileManager::kFileManager, UI_CLICK, 0);
  Settle();
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(manager->GetRememberedFolder(), "");
}

// md5sum's digest of a file of the root; empty when it is not there.
std::string Md5(const TempRoot& root, const std::string& path) {
  // md5sum prints the digest as the first 32 characters, followed by the file name. Two missing
  // files would both give an empty string and compare as equal, so a test should first make sure
  // that one digest has its full length.
  const ProgramResult run = RunProgram({"md5sum", root.Host(path)});
  return run.status == 0 ? run.out.substr(0, 32) : "";
}

// The disk manager driven with the pointer and the command buttons: what
// a click selects and focuses is what an operation works on.
class DiskManager : public FileManager {
 protected:
  // The dialog settings are shared by the whole process, so a password, a mask or a blocked "Open"
  // set by one test is taken back here, before the base class restores the drives.
  ~DiskManager() override { HFileDlgConfig::Instance().Reset(); }
  // Null when the open dialog is of another class, which lets a test tell the disk manager from
  // the plain file dialog under the same id.
  static HDiskDialog* Disk() { return dynamic_cast<HDiskDialog*>(FindObjectById(HFileManager::kDialogId)); }
  // A click on a row of a list of the dialog: it selects and takes the focus.
  void ClickRow(HListView* list, const std::vector<std::string>& rows, const std::string& name) {
    // The rows are passed in beside the list because the same helper serves folders and files.
    // They must be the rows shown in that list, as the position in one is used as the index in the
    // other.
    const auto it = std::find(rows.begin(), rows.end(), name);
    ASSERT_NE(it, rows.end()) << name;
    const HRect r = list->GetItemRect(static_cast<int32_t>(it - rows.begin()));
    Click(r.left + 10, (r.top + r.bottom) / 2);
  }
  // New, Rename and Delete ask something before they act, so in these tests they are the last call
  // of their step, and what comes of them is dealt with in the following steps.
  void Command(int32_t button) { Notify(button, 4); }
  // The name dialog of New and Rename: typed, then its OK.
  std::vector<std::function<void()>> NameSteps(const std::string& typed) {
    // The typed text is captured by value, as the steps run long after this function has returned.
    // Typing and clicking are separate steps so that the text is in the box before OK reads it.
    return {[this, typed] { Type(typed); }, [this] { Click(534 + 90, 306 + 115); }};
  }
  void RunDisk(std::vector<std::function<void()>> steps) {
    // The last step must close the dialog: Settle returns after the run, and the check below
    // demands that no dialog is left.
    Script(std::move(steps));
    PostUiInput(HFileManager::kFileManager, UI_CLICK, 0);
    Settle();
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(Dialog(), nullptr);
  }
};

TEST_F(DiskManager, NewRenameCopyPasteAndDeleteActOnTheUsbFolder) {
  const std::string picture = "BM picture bytes";
  root.WriteFile("E:\\usb\\IMG01.BMP", picture);
  root.SetModified("E:\\usb\\IMG01.BMP", 2014, 3, 5, 9, 7);
  root.WriteFile("E:\\usb\\old\\x.txt", "to go");
  // The digest is taken before anything is touched, since the file loses this name in the rename.
  // The full length is checked so that the later comparisons cannot pass on two empty strings.
  const std::string original = Md5(root, "E:\\usb\\IMG01.BMP");
  ASSERT_EQ(original.size(), 32u) << "md5sum did not run";
  std::vector<std::string> afterNew, afterRename;
  // The steps capture by reference, which holds because RunDisk runs them to the end before the
  // locals of this test go away.
  std::vector<std::function<void()>> steps = {[&] {
    ASSERT_NE(Disk(), nullptr);
    ChooseDrive('E');
    Enter("usb");
    Command(HFileOperator::kNewButton);
  }};
  // The blanks around the name are meant to be dropped: the folder shows up as "A".
  for (auto& step : NameSteps("  A  ")) steps.push_back(step);
  steps.push_back([&] {
    afterNew = Dialog()->GetFolderRows();
    ClickRow(Dialog()->GetFileList(), Dialog()->GetFileRows(), "IMG01.BMP");
    Command(HFileOperator::kRenameButton);
  });
  // Only the stem is typed for a file and the extension stays, so IMG01.BMP turns into SCAN.BMP.
  for (auto& step : NameSteps("SCAN")) steps.push_back(step);
  steps.push_back([&] {
    afterRename = Dialog()->GetFileRows();
    ClickRow(Dialog()->GetFileList(), Dialog()->GetFileRows(), "SCAN.BMP");
    Command(HFileOperator::kCopyButton);
    // The copy keeps what the row showed of the file.
    const auto& copied = Dialog()->GetOperator()->GetCopyList();
    EXPECT_EQ(copied.size(), 1u);
    if (!copied.empty()) {
      const HFileInfo& info = copied.front();
      EXPECT_EQ(info.GetFullPath(), "E:\\usb\\SCAN.BMP");
      // The date is the one set at the start, so renaming does not touch it. The size is not in
      // bytes: the file has 16 of them and the row shows "1".
      EXPECT_EQ(std::vector<std::string>({info.GetName(), info.GetExtension(), info.GetDate(), info.GetSize()}),
                (std::vector<std::string>{"SCAN", "BMP", "2014-03-05 09:07", "1"}));
    }
    Enter("A");
    Command(HFileOperator::kPasteButton);
    // One copy serves one paste.
    Command(HFileOperator::kPasteButton);
  });
  steps.push_back([&] {
    EXPECT_EQ(Dialog()->GetFileRows(), std::vector<std::string>{"SCAN.BMP"});
    Enter("..");
    ClickRow(Dialog()->GetFolderList(), Dialog()->GetFolderRows(), "old");
    Command(HFileOperator::kDeleteButton);
  });
  steps.push_back([&] {
    EXPECT_EQ(Dialog()->GetFolderRows(), (std::vector<std::string>{"..", "A"}));
    // The picture shows the file's date, which is why the file was given a fixed time at the
    // start.
    ExpectGolden("disk-manager-usb.png", Dialog()->GetRect());
    Dialog()->OnCancel();
  });
  RunDisk(std::move(steps));
  EXPECT_EQ(afterNew, (std::vector<std::string>{"..", "A", "old"}));
  EXPECT_EQ(afterRename, std::vector<std::string>{"SCAN.BMP"});
  EXPECT_EQ(Md5(root, "E:\\usb\\SCAN.BMP"), original);
  EXPECT_EQ(Md5(root, "E:\\usb\\A\\SCAN.BMP"), original);
  EXPECT_FALSE(std::filesystem::exists(root.Host("E:\\usb\\IMG01.BMP")));
  EXPECT_FALSE(std::filesystem::exists(root.Host("E:\\usb\\old")));
  // The deletion is the only operation that asked. The second paste stayed silent too, so it found
  // nothing left to copy rather than meeting the file of the first.
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Are you sure you want to delete the directory?"});
}

TEST_F(DiskManager, PastesThatWouldCopyIntoThemselvesAreRefusedBeforeAnythingIsCopied) {
  root.WriteFile("E:\\usb\\Data\\sub\\f.bin", "f");
  root.WriteFile("E:\\usb\\pic.jpg", "p");
  // Data is copied and pasted inside its own subfolder sub, then the script goes up twice to usb
  // and pastes pic.jpg where it already lies. Without the first refusal the copy would keep
  // finding its own output.
  RunDisk({[&] {
             ChooseDrive('E');
             Enter("usb");
             ClickRow(Dialog()->GetFolderList(), Dialog()->GetFolderRows(), "Data");
             Command(HFileOperator::kCopyButton);
             Enter("Data");
             Enter("sub");
             Command(HFileOperator::kPasteButton);
             Enter("..");
             Enter("..");
             ClickRow(Dialog()->GetFileList(), Dialog()->GetFileRows(), "pic.jpg");
             Command(HFileOperator::kCopyButton);
             Command(HFileOperator::kPasteButton);
           },
           [&] { Dialog()->OnCancel(); }});
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Operation failed. Cannot copy file or directory to subdirectory.",
                                                   "Operation failed. File cannot be copied to itself."}));
  EXPECT_FALSE(std::filesystem::exists(root.Host("E:\\usb\\Data\\sub\\Data")));
}

// Start-up may keep the disk manager from opening files: "Open" then
// closes it as cancelled. Without a disc recorder there is no backup.
TEST_F(DiskManager, WithoutOpeningOpenClosesAndWithoutARecorderThereIsNoBackup) {
  root.WriteFile("E:\\usb\\IMG.bmp", "bitmap bytes");
  HFileDlgConfig::Instance().SetDiskDlgOpenFile(0);
  // It starts as true so that the false expected below can come only from the step that reads the
  // button.
  bool backup = true;
  RunDisk({[&] {
    ChooseDrive('E');
    Enter("usb");
    backup = !Dialog()->GetCommandButton(HFileOperator::kBackupButton)->IsDisabled();
    Take("IMG.bmp");
    Dialog()->OnOK();
  }});
  EXPECT_FALSE(backup);
  EXPECT_TRUE(At(260)->got.empty());
  EXPECT_TRUE(boxes.texts.empty());
}

// Drives that come and go while a dialog is open: a new one is offered, and
// when the folder's own goes the dialog moves to the first drive offered.
TEST_F(FileManager, AnOpenDialogFollowsDrivesThatComeAndGo) {
  root.WriteFile("E:\\usb\\a.jpg", "jpeg");
  std::string offered, afterRemoval;
  Script({[&] {
    ChooseDrive('E');
    Enter("usb");
    // Kind and mount state are set before the change is published, because the mail itself carries
    // only the letter and whether it came or went.
    HDrvSymbol::Instance().SetDriveKind('G', DRIVE_USB);
    HDrvSymbol::Instance().SetMounted('G', true);
    PublishDriveChange('G', true);
  }, [&] {
    // The chooser tells its dialog once the drive mail is handled.
    offered = Dialog()->GetDrives();
    HDrvSymbol::Instance().SetMounted('E', false);
    PublishDriveChange('E', false);
  }, [&] {
    afterRemoval = Dialog()->GetCurrentFolder();
    Dialog()->OnCancel();
  }});
  PostUiInput(HFileManager::kLoadJpg, UI_CLICK, 0);
  Settle();
  EXPECT_TRUE(ScriptDone());
  EXPECT_NE(offered.find('G'), std::string::npos);
  // The expected folder is built from the first letter offered, so "C:" when C leads the list; the
  // test does not depend on which drives the host setup has.
  EXPECT_EQ(afterRemoval, std::string(1, offered[0]) + ":");
}

TEST(FileOperatorRules, APasteIsInsideTheCopyByACaseBlindPrefixOfWholeFolders) {
  const struct {
    const char* destination;
    const char* copied;
    bool inside;
  } cases[] = {{"E:\\A\\B\\", "E:\\a\\", true},   {"E:\\A\\", "E:\\A\\", true},  {"E:\\AB\\", "E:\\A\\", false},
               {"E:\\", "E:\\A\\", false},        {"E:\\A\\", "E:\\A\\x.bmp", false}};
  for (const auto& c : cases)
    EXPECT_EQ(HFileOperator::IsInsideCopy(c.destination, c.copied), c.inside) << c.destination << " " << c.copied;
  // A control id that is a file command gives that command's index, and one that is not, such as
  // 0x4001, gives kNoOperation.
  EXPECT_EQ(FileDialogCommandIndex(0x401B), HFileOperator::kBackup);
  EXPECT_EQ(FileDialogCommandIndex(0x4001), HFileOperator::kNoOperation);
}

TEST_F(DiskManager, TheDiscOnlyLetsCopyAndAMaskHidesItsDrivesUntilTheUnlockPassword) {
  HDrvSymbol::Instance().SetDriveKind('F', DRIVE_RECORDER);
  HDrvSymbol::Instance().SetMounted('F', true);
  root.WriteFile("F:\\disc.txt", "d");
  // The mask is given in small letters and still hides C:, so its letters are matched without
  // case.
  HFileDlgConfig::Instance().SetFileDlgMaskDrv("c");
  // The setting holds the password in encrypted form; what the user types is the plain text.
  HFileDlgConfig::Instance().SetFileDlgPassword(HPbkdf2Encryptor(1000).Encrypt("open sesame"));
  std::string offered, unlocked, wrong;
  std::vector<bool> onDisc;
  // The unlock mail is published by an unrelated object, so it has to reach the open dialog
  // without being addressed to it.
  HObject publisher;
  RunDisk({[&] {
             offered = Dialog()->GetDrives();
             ChooseDrive('F');
             for (int32_t id : {0x4013, 0x4014, 0x4018, 0x4019, 0x401A, 0x401B})
               onDisc.push_back(!Dialog()->GetCommandButton(id)->IsDisabled());
             // "Shift + F7": a wrong password first, then the right one.
             publisher.PublishMail(FILE_DLG_MAIL_UNLOCK, 0, 0);
           },
           [&] { Type("guess"); },
           [&] { Click(160 + 90, 160 + 115); },
           [&] {
             wrong = Dialog()->GetDrives();
             publisher.PublishMail(FILE_DLG_MAIL_UNLOCK, 0, 0);
           },
           [&] { Type("open sesame"); },
           [&] { Click(160 + 90, 160 + 115); },
           [&] {
             unlocked = Dialog()->GetDrives();
             Dialog()->OnCancel();
           }});
  EXPECT_EQ(offered.find('C'), std::string::npos);
  EXPECT_NE(offered.find('D'), std::string::npos);
  EXPECT_EQ(wrong, offered);
  EXPECT_NE(unlocked.find('C'), std::string::npos);
  // The values follow the order of the ids in the loop: on the recorder's drive only the fourth
  // button, 0x4019, stays enabled.
  EXPECT_EQ(onDisc, (std::vector<bool>{false, false, false, true, false, false}));
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Password Error"});
  // The next dialog hides the drive again.
  RunDisk({[&] {
    offered = Dialog()->GetDrives();
    Dialog()->OnCancel();
  }});
  EXPECT_EQ(offered.find('C'), std::string::npos);
}

// The preset pages' pickers: the file dialog for one PSD file ("Export
// Data" as its title), the folder dialog for a folder of several.
TEST_F(FileManager, ThePresetPickersAreTheFileAndFolderDialogs) {
  root.WriteFile("E:\\presets\\old.PSD", "psd");
  root.SetModified("E:\\presets\\old.PSD", 2014, 3, 5, 9, 7);
  root.WriteFile("E:\\presets\\sub\\x.PSD", "psd");
  HPresetFilePickers pickers;
  Script({[&] {
    ChooseDrive('E');
    Enter("presets");
    EXPECT_EQ(Dialog()->GetFileRows(), std::vector<std::string>{"old.PSD"});
    ExpectGolden("file-dialog-export-data.png", Dialog()->GetRect());
    Name("all");
    Dialog()->OnOK();
  }});
  // ChooseFile runs the dialog itself and returns the path, so no input is posted and the script
  // only has to be ready beforehand. With false it accepts a name that does not exist yet and adds
  // the type: "all" becomes all.PSD.
  EXPECT_EQ(pickers.ChooseFile(false, "Export Data"), "E:\\presets\\all.PSD");

  auto folders = [] { return dynamic_cast<HDirSelDialog*>(FindObjectById(HFileManager::kDialogId)); };
  // The dialog is fetched on each call, since every case of the table opens a new one.
  auto tell = [&](int32_t control, int32_t mail, intptr_t row) {
    HChildMessage m;
    m.senderId = control;
    m.mailId = mail;
    m.data = row;
    folders()->OnChildMail(m);
  };
  auto row = [&](const std::string& name) {
    // A name that is not listed yields the number of rows, one past the last, and not an error.
    const auto& rows = folders()->GetFolderRows();
    return std::find(rows.begin(), rows.end(), name) - rows.begin();
  };
  // Without a highlighted row the entered folder is the answer, and with one it is that subfolder.
  // Highlighting ".." brings up the message, and the entered folder is still what comes back.
  const struct {
    const char* highlighted;  // null: none
    const char* chosen;
    std::vector<std::string> boxes;
  } cases[] = {{nullptr, "E:\\presets", {}},
               {"sub", "E:\\presets\\sub", {}},
               {"..", "E:\\presets", {"Invalid path or file name string."}}};
  for (const auto& c : cases) {
    boxes.texts.clear();
    Script({[&] {
      ASSERT_NE(folders(), nullptr);
      folders()->GetDriveBox()->SetCurSel(static_cast<int16_t>(folders()->GetDrives().find('E')));
      tell(HDirSelDialog::kDriveBox, 12, 0);
      tell(HDirSelDialog::kFolderList, IV_ACTIVATED, row("presets"));
      // The picture is taken in the one case without a highlight, before the selection is made, so
      // it shows no marked row.
      if (!c.highlighted) ExpectGolden("folder-dialog-export-data.png", folders()->GetRect());
      if (c.highlighted) folders()->GetFolderList()->SetItemSelected(static_cast<int32_t>(row(c.highlighted)), true);
      folders()->OnOK();
    }});
    EXPECT_EQ(pickers.ChooseFolder("Export Data"), c.chosen) << (c.highlighted ? c.highlighted : "none");
    EXPECT_EQ(boxes.texts, c.boxes);
  }
  EXPECT_TRUE(ScriptDone());
}

// The browse dialog: "Open" collects the selected files of the listed
// types only, in row order.
TEST_F(FileManager, TheBrowseDialogOpensTheSelectedFilesOfItsTypes) {
  for (const char* name : {"a.avi", "b.BMP", "c.mpg", "d.avi"}) {
    root.WriteFile(std::string("E:\\clips\\") + name, name);
    root.SetModified(std::string("E:\\clips\\") + name, 2014, 3, 5, 9, 7);
  }
  // ALL as the first filter lets the list show b.BMP as well, but it does not widen what "Open"
  // returns. Of the selected rows 0, 1 and 2 the BMP is dropped, and d.avi is missing because it
  // was not selected.
  HBrowseDialog browse(HFileManager::kDialogId, 0, 0, 1024, 768, "E:\\clips", "", "ALL|AVI|MPG");
  Script({[&] {
    EXPECT_EQ(Dialog()->GetFilters(), (std::vector<std::string>{"ALL", "AVI", "MPG"}));
    // Its layout made the controls the dialog works with.
    const DialogLayout& layout = Dialog()->GetLayout();
    EXPECT_EQ(layout.FindControl(Dialog()->GetDriveBox()->GetObjectId()), Dialog()->GetDriveBox());
    EXPECT_EQ(layout.FindControl(DIALOG_OK_ID)->GetText(), std::string("Open"));
    EXPECT_EQ(layout.FindControl(DIALOG_CANCEL_ID)->GetText(), std::string("Close"));
    EXPECT_EQ(layout.ScreenLayout(), CurrentLanguageIndex()) << "the language's layout";
    EXPECT_EQ(Dialog()->GetFileRows(), (std::vector<std::string>{"a.avi", "b.BMP", "c.mpg", "d.avi"}));
    for (int32_t row : {0, 1, 2}) Dialog()->GetFileList()->SetItemSelected(row, true);
    ExpectGolden("browse-dialog-clips.png", Dialog()->GetRect());
    Dialog()->OnOK();
  }});
  EXPECT_EQ(browse.DoModal(), DIALOG_OK);
  EXPECT_EQ(browse.GetSelectedFiles(), (std::vector<std::string>{"E:\\clips\\a.avi", "E:\\clips\\c.mpg"}));
}

// The disc backup on a simulated DVD+RW of 100 MB: a 90 MB folder fits,
// 20 MB more do not, nor a folder nested six levels deep; five levels do.
// Drives that come and go while the disc backup is open: a new one is
// offered, and when the shown drive goes the tree shows the first drive
// left; with none left the chooser and the tree are empty.
TEST_F(DiskManager, TheDiscBackupFollowsDrivesThatComeAndGo) {
  const auto mount = [](char letter, bool on) {
    HDrvSymbol::Instance().SetDriveKind(letter, on ? DRIVE_USB : DRIVE_NONE);
    HDrvSymbol::Instance().SetMounted(letter, on);
    PublishDriveChange(letter, on);
  };
  root.WriteFile("G:\a.txt", "a");
  mount('G', true);
  HCdrDialog backup(HFileManager::kDialogId, 0, 0, 640, 455, "G:");
  // An empty tree has no root node, so that case is turned into an empty string the checks can
  // compare.
  const auto rootText = [&]() -> std::string {
    HTreeNode* n = backup.GetTree()->GetTreeView()->GetRootNode();
    return n ? n->GetText() : "";
  };
  const auto listed = [&] {
    std::string letters;
    for (int16_t i = 0; i < backup.GetDriveBox()->GetCount(); ++i) letters += backup.GetDriveBox()->GetItemText(i)[0];
    return letters;
  };
  ASSERT_EQ(backup.GetDrive(), "G:");
  // Its layout of the language's screen layout made its buttons.
  EXPECT_EQ(backup.GetLayout().ScreenLayout(), CurrentLanguageIndex());
  EXPECT_EQ(backup.GetLayout().FindControl(HCdrDialog::kBackupButton)->GetText(), std::string("Backup"));
  EXPECT_EQ(backup.GetLayout().FindControl(HCdrDialog::kDriveBox), backup.GetDriveBox());
  // The dialog is never run here; it takes the published changes directly, so the chooser can be
  // read right after each one without a script. H is sorted in by letter, giving "CDEGH".
  mount('H', true);
  EXPECT_EQ(listed(), "CDEGH");
  EXPECT_EQ(backup.GetDrive(), "G:") << "a new drive leaves the shown one";
  mount('G', false);
  EXPECT_EQ(listed(), "CDEH");
  EXPECT_EQ(backup.GetDrive(), "C:");
  EXPECT_EQ(rootText(), "C:");
  EXPECT_EQ(backup.GetDriveBox()->GetCurSel(), 0);
  // H goes while C: is shown, then the rest are unmounted one at a time. C: is the first of them,
  // so the shown drive is lost again on the way to an empty list.
  mount('H', false);
  for (char letter : {'C', 'D', 'E'}) {
    HDrvSymbol::Instance().SetMounted(letter, false);
    PublishDriveChange(letter, false);
  }
  EXPECT_EQ(listed(), "");
  EXPECT_EQ(backup.GetDrive(), "");
  EXPECT_EQ(rootText(), "");
}

TEST_F(DiskManager, TheDiscBackupTakesWhatTheDiscHoldsAndFoldersUpToFiveLevelsDeep) {
  const std::string image = root.Path() + "/disc/dvd.img";
  std::filesystem::create_directories(root.Path() + "/disc");
  // 150 MiB, of which a job may use 100: the burn manager keeps 50 back.
  std::ofstream(image + ".state") << "sim-mmc-medium 1\nprofile 26\nformatted 1\ncapacity 76800\n";
  // The state file must be complete before the simulated disc is set up from it. It is, because
  // the temporary stream closes at the end of its statement. 76800 blocks of 2048 bytes make the
  // 150 MiB.
  ASSERT_TRUE(UseSimulatedDisc('E', image, "DVD+RW"));
  auto sized = [&](const std::string& path, uintmax_t bytes) {
    root.WriteFile(path, "");
    // The file is stretched to its size without writing the contents, which keeps a 90 MiB source
    // cheap; the added part reads as zeros.
    std::filesystem::resize_file(root.Host(path), bytes);
  };
  sized("D:\\big\\scan.bin", 90u << 20);
  sized("D:\\more.bin", 20u << 20);
  root.WriteFile("D:\\small\\a.txt", "first file");
  root.WriteFile("D:\\small\\in\\b.txt", "second file");
  root.WriteFile("D:\\deep\\1\\2\\3\\4\\5\\6\\x.txt", "x");
  root.WriteFile("D:\\ok\\1\\2\\3\\4\\5\\x.txt", "x");
  {
    HCdrDialog backup(HFileManager::kDialogId, 0, 0, 640, 455, "D:");
    EXPECT_EQ(backup.GetUsableMb(), 100);
    // The rows build on each other. D:\big leaves 100 - 90 = 10, so the 20 of more.bin are
    // refused; the single byte in D:\ok does not move the figures. Adding D:\ok again is refused
    // without a message because it is already listed, and a refused path leaves the totals as they
    // were.
    const struct {
      const char* path;
      bool added;
      const char* box;  // null: none
      int32_t used, remaining;
    } cases[] = {{"D:\\big", true, nullptr, 90, 10},
                 {"D:\\more.bin", false, "Operation failed. Data is out of the available capability of Disc.", 90, 10},
                 {"D:\\deep", false, "Operation failed. Directory level cannot exceed 6.", 90, 10},
                 {"D:\\ok", true, nullptr, 90, 10},
                 {"D:\\ok", false, nullptr, 90, 10}};
    Script({[&] {
      for (const auto& c : cases) {
        boxes.texts.clear();
        EXPECT_EQ(backup.AddPath(c.path), c.added) << c.path;
        EXPECT_EQ(boxes.texts, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{}) << c.path;
        EXPECT_EQ(backup.GetUsedMb(), c.used) << c.path;
        EXPECT_EQ(backup.GetRemainingMb(), c.remaining) << c.path;
      }
      EXPECT_EQ(backup.GetBurnRows(), (std::vector<std::string>{"D:\\big", "D:\\ok"}));
      ExpectGolden("disc-backup-dvd.png", backup.GetRect());
      // "<<" empties the list; "Backup" hands the rows to the burn manager
      // as one job, whose disc holds the files as 7z reads them.
      HChildMessage removeAll;
      removeAll.senderId = HCdrDialog::kRemoveAllButton;
      removeAll.mailId = 4;
      backup.OnChildMail(removeAll);
      EXPECT_EQ(backup.GetUsedMb(), 0);
      EXPECT_TRUE(backup.AddPath("D:\\small"));
      EXPECT_TRUE(backup.Backup());
      // The dialog is cancelled after the job was handed over, and the burn goes on without it.
      backup.OnCancel();
    }});
    EXPECT_EQ(backup.DoModal(), DIALOG_CANCEL);
    EXPECT_TRUE(ScriptDone());
  }
  // The image may be read only once the burn manager is idle, as the disc is written after the
  // dialog has closed.
  EXPECT_EQ(HBurnMng::Instance()->WaitForIdle(6000), 0);
  const std::string out = root.Path() + "/extracted";
  const ProgramResult x = RunProgram({"7z", "x", "-y", "-o" + out, image});
  // A negative status means that 7z could not be started, which skips the comparison; a status
  // other than 0 from 7z itself is a failure.
  if (x.status < 0) GTEST_SKIP() << "7z missing";
  EXPECT_EQ(x.status, 0) << x.out;
  for (const char* file : {"small/a.txt", "small/in/b.txt"}) {
    const ProgramResult disc = RunProgram({"md5sum", out + "/" + file});
    const std::string source = std::string("D:\\") + file;
    std::string system = source;
    // The names use slashes for the extracted tree, while the drive path needs backslashes:
    // "D:\small/in/b.txt" becomes "D:\small\in\b.txt".
    std::replace(system.begin(), system.end(), '/', '\\');
    EXPECT_EQ(disc.out.substr(0, 32), Md5(root, system)) << file;
  }
  HSimMmcDrive::Instance().Unload();
}

}  // namespace
