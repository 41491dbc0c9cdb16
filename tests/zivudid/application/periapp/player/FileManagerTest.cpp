// The file manager on the headless desktop: its type codes, where it hands a
// path for each type and direction, and its file dialog run from the
// catalogue items, with receivers standing in for the players.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "support/BoxTexts.h"
#include "support/TempRoot.h"
#include "zivudid/application/periapp/player/HFileDialog.h"
#include "zivudid/application/periapp/player/HFileManager.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

namespace {

// Takes whatever is handed to it and notes it.
class Receiver : public HObject {
 public:
  Receiver(HObject* parent, int32_t id) : HObject(parent, id) {}
  void OnMail(HMessage& r) override {
    got.push_back({r.mailId, r.param, r.data ? reinterpret_cast<const char*>(r.data) : ""});
    r.result = 1;
  }
  struct Got {
    int32_t mail;
    uint16_t param;
    std::string path;
    bool operator==(const Got&) const = default;
  };
  std::vector<Got> got;
};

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
    std::string text = "untouched";
    EXPECT_EQ(FileTypeExtension(c.code, text), c.text != nullptr) << c.code;
    EXPECT_EQ(text, c.text ? c.text : "untouched") << c.code;
  }
}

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
    HDrvSymbol::Instance().SetDriveKind('E', DRIVE_USB);
    HDrvSymbol::Instance().SetMounted('E', true);
    root.WriteFile("D:\\pics\\a.jpg", "jpeg bytes");
    root.WriteFile("D:\\pics\\c.bmp", "bitmap bytes");
    root.WriteFile("D:\\pics\\sub\\d.jpg", "jpeg bytes");
  }
  ~FileManager() override {
    delete manager;
    for (Receiver* r : receivers) delete r;
    HDrvSymbol::Instance().ResetToHostDefaults();
  }
  Receiver* At(int32_t id) {
    for (Receiver* r : receivers)
      if (r->GetObjectId() == id) return r;
    return nullptr;
  }
  static HFileDialog* Dialog() { return dynamic_cast<HFileDialog*>(FindObjectById(HFileManager::kDialogId)); }
  // What the user's choices in the dialog send it.
  static void Notify(int32_t control, int32_t mail, intptr_t row = 0) {
    HChildMessage m;
    m.senderId = control;
    m.mailId = mail;
    m.data = row;
    Dialog()->OnChildMail(m);
  }
  static void ChooseDrive(char letter) {
    Dialog()->GetDriveBox()->SetCurSel(static_cast<int16_t>(Dialog()->GetDrives().find(letter)));
    Notify(HFileDialog::kDriveBox, 12);
  }
  static void Enter(const std::string& folder) {
    const auto& rows = Dialog()->GetFolderRows();
    const auto it = std::find(rows.begin(), rows.end(), folder);
    ASSERT_NE(it, rows.end()) << folder;
    Notify(HFileDialog::kFolderList, IV_ACTIVATED, it - rows.begin());
  }
  static void Take(const std::string& file) {
    const auto& rows = Dialog()->GetFileRows();
    const auto it = std::find(rows.begin(), rows.end(), file);
    ASSERT_NE(it, rows.end()) << file;
    Notify(HFileDialog::kFileList, IV_CURRENT_ROW, it - rows.begin());
  }
  static void Name(const char* text) { Dialog()->GetNameBox()->SetText(text); }

  TempRoot root;
  BoxTexts boxes{App()};
  std::vector<Receiver*> receivers;
  HFileManager* manager;
  HObject sender;
};

// The lists' own pointer handling reaches the dialog: a double click on the
// first folder row (D:'s "pics") enters it, a click on the first file row
// takes its name.
TEST_F(FileManager, ThePointerWalksIntoAFolderAndTakesAFile) {
  std::string folder, name;
  Script({[&] {
            ChooseDrive('D');
            DoubleClick(60, 229);
          },
          [&] {
            folder = Dialog()->GetCurrentFolder();
            Click(480, 229);
          },
          [&] {
            name = Dialog()->GetNameBox()->GetText();
            Dialog()->OnCancel();
          }});
  PostUiInput(HFileManager::kLoadJpg, UI_CLICK, 0);
  Settle();
  EXPECT_EQ(folder, "D:\\pics");
  EXPECT_EQ(name, "a.jpg");
}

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
    for (Receiver* r : receivers) r->got.clear();
    boxes.texts.clear();
    const intptr_t result = sender.SendMail(HFileManager::kId, c.mail, c.type, reinterpret_cast<intptr_t>(path.c_str()));
    EXPECT_EQ(result, c.receiver < 0 ? 0 : 1);
    for (Receiver* r : receivers) {
      if (r->GetObjectId() == 4333) continue;
      const bool chosen = r->GetObjectId() == c.receiver;
      std::vector<Receiver::Got> expected;
      if (chosen) expected.push_back({c.handedMail, c.direction, path});
      EXPECT_EQ(r->got, expected) << r->GetObjectId();
    }
    EXPECT_EQ(boxes.texts, c.receiver < 0 ? std::vector<std::string>{"Operation failed. Invalid format."}
                                          : std::vector<std::string>{});
  }
}

TEST_F(FileManager, LoadJpgOffersTheFolderFilesOfTheTypeAndTakesOnlyOneListed) {
  // A link out of the drive tree is not a way out of it.
  std::filesystem::create_directory_symlink("/", root.Path() + "/D/pics/out");
  std::vector<std::string> shown, folders;
  Script({[&] {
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
  EXPECT_EQ(folders, (std::vector<std::string>{"..", "sub"}));
  EXPECT_EQ(boxes.texts, std::vector<std::string>(3, "Invalid path or file name string."));
  EXPECT_EQ(At(260)->got, (std::vector<Receiver::Got>{{FILE_MAIL_HAND_OVER, 1, "D:\\pics\\a.jpg"}}));
  // The imaging screen's still picture was dropped first.
  EXPECT_EQ(At(4333)->got.size(), 1u);
}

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
    boxes.answer = 0x4001;
    ChooseDrive('D');
    Enter("pics");
    Name("a.jpg");
    Dialog()->OnOK();
  }});
  PostUiInput(HFileManager::kSaveJpg, UI_CLICK, 0);
  Settle();
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(boxes.texts, std::vector<std::string>(2, "File existed,replace it or not?"));
  EXPECT_EQ(At(265)->got, (std::vector<Receiver::Got>{{FILE_MAIL_HAND_OVER, 0, "D:\\pics\\img.JPG"},
                                                      {FILE_MAIL_HAND_OVER, 0, "D:\\pics\\a.jpg"}}));
}

TEST_F(FileManager, BrowsingReadsTheTypeFromTheFileNameAndRemembersTheLastUsbFolder) {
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

}  // namespace
