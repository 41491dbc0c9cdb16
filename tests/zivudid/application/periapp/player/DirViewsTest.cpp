// The file-manager screens' views of a folder and their drive chooser on the
// headless desktop, over a temporary drive root: the rows they list, the
// folders they refuse, the drives they hide and what the chooser tells its
// dialog as drives come and go.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HDeviceMails.h"
#include "support/BoxTexts.h"
#include "support/TempRoot.h"
#include "zivudid/application/periapp/player/HDirView.h"
#include "zivudid/application/periapp/player/HDrvComboBox.h"
#include "zivudid/application/periapp/player/HFileDlgConfig.h"
#include "zivudid/application/setup/HUserAccounts.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HTreeNode.h"
#include "zivudid/framework/widgets/HTreeView.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

namespace {

class DirViews : public WidgetHarness {
 protected:
  DirViews() {
    HDrvSymbol::Instance().SetDriveKind('E', DRIVE_USB);
    HDrvSymbol::Instance().SetMounted('E', true);
    panel = new NoticeRecorder(Screen(), 0, 0, 800, 600);
    list = GetDialogFactory(0)->CreateListView(panel, 0x7B01, 0, 0, 600, 400);
  }
  ~DirViews() override {
    delete panel;
    HDrvSymbol::Instance().ResetToHostDefaults();
  }
  // The rows as "cell|cell|..." texts.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int32_t r = 0; r < list->GetItemCount(); ++r) {
      std::string row;
      for (int32_t c = 0; c < list->GetItem(r)->GetCellCount(); ++c)
        row += (c ? "|" : "") + std::string(list->GetItemText(c, r) ? list->GetItemText(c, r) : "");
      rows.push_back(row);
    }
    return rows;
  }
  TempRoot root;
  BoxTexts boxes{App()};
  NoticeRecorder* panel = nullptr;
  HListView* list = nullptr;
};

TEST_F(DirViews, FileRowsCarryTheNameTypeTimeAndSizeOfEachFile) {
  root.WriteFile("E:\\docs\\REPORT.TXT", std::string(500, 'r'));
  root.SetModified("E:\\docs\\REPORT.TXT", 2014, 3, 5, 9, 7);
  root.WriteFile("E:\\docs\\a.b.tiff", std::string(2048, 't'));
  root.SetModified("E:\\docs\\a.b.tiff", 2014, 3, 5, 9, 7);
  root.WriteFile("E:\\docs\\sub\\inner.txt", "i");
  HFilesListView view("E:\\docs", list, "");
  EXPECT_TRUE(view.IsValid());
  EXPECT_EQ(view.GetPath(), "E:\\docs\\");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a.b|tiff|2014-03-05 09:07|2", "REPORT|TXT|2014-03-05 09:07|1"}))
      << "by name whatever the case; folders are not listed";
  EXPECT_EQ(HFilesListView::FileNames(list), (std::vector<std::string>{"a.b.tiff", "REPORT.TXT"}));
  // Sorted by size, each row still names its own file.
  list->SetSortable(true);
  ASSERT_TRUE(list->SortByColumn(3, 1));
  EXPECT_EQ(HFilesListView::FileNames(list), (std::vector<std::string>{"REPORT.TXT", "a.b.tiff"}));
  // Sizes, and a text after the last dot too long to be a type.
  const struct {
    uint32_t bytes;
    int32_t kb;
  } sizes[] = {{0, 1}, {1023, 1}, {2047, 1}, {2048, 2}, {1048576, 1024}};
  for (const auto& c : sizes) EXPECT_EQ(HFilesListView::SizeCell(c.bytes), c.kb) << c.bytes;
  EXPECT_EQ(HFilesListView::TypeCell("x." + std::string(30, 'e'), "EEE"), std::string(30, 'e'));
  EXPECT_EQ(HFilesListView::TypeCell("x." + std::string(31, 'e'), "EEE"), "EEE");
  EXPECT_EQ(HFilesListView::TypeCell("noext", ""), "");
  EXPECT_EQ(HFilesListView::TimeCell((34 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5)), "2014-12-31 23:59");
}

TEST_F(DirViews, TheFilterKeepsFilesOfItsTypeWhateverTheirCase) {
  root.WriteFile("E:\\pics\\IMG.bmp", "b");
  root.WriteFile("E:\\pics\\IMG.JPG", "j");
  root.WriteFile("E:\\pics\\clip.jpeg", "j");
  HFilesListView view("E:\\pics\\", list, "BMP");
  EXPECT_EQ(Rows(), std::vector<std::string>{"IMG|bmp|" + std::string(list->GetItemText(2, 0)) + "|1"});
  view.SetFilter("jpeg");
  EXPECT_EQ(Rows().size(), 1u);
  EXPECT_EQ(std::string(list->GetItemText(0, 0)), "clip");
  view.SetFilter("");
  EXPECT_EQ(Rows().size(), 3u);
}

// The host lists no ".." and in no order of its own: folders go by name,
// with ".." first wherever a folder lies below a drive's root.
TEST_F(DirViews, AFolderBelowTheRootLeadsUpAndAFolderThatIsNotThereKeepsTheRows) {
  root.WriteFile("E:\\keep.txt", "k");
  std::filesystem::create_directories(root.Host("E:\\DATA01"));
  std::filesystem::create_directories(root.Host("E:\\A"));
  std::filesystem::create_directories(root.Host("E:\\DATA01\\x"));
  std::filesystem::remove(root.Host("E:\\DATA01\\x"));
  const struct {
    const char* folder;
    std::vector<std::string> rows;
  } cases[] = {{"E:\\DATA01", {".."}}, {"E:\\A\\", {".."}}, {"E:", {"A", "DATA01"}}};
  for (const auto& c : cases) {
    HFolderListView view(c.folder, list, 1);
    EXPECT_TRUE(view.IsValid()) << c.folder;
    EXPECT_EQ(Rows(), c.rows) << c.folder;
  }
  HFolderListView view("E:", list, 1);
  const size_t before = Rows().size();
  // The same folder is not listed again; a folder that is not there leaves
  // the view invalid with its rows.
  EXPECT_FALSE(view.SetPath("E:\\", false));
  EXPECT_FALSE(view.SetPath("E:\\missing", false));
  EXPECT_FALSE(view.IsValid());
  EXPECT_EQ(Rows().size(), before);
  EXPECT_TRUE(view.SetPath("E:\\DATA01", false));
  EXPECT_EQ(Rows(), std::vector<std::string>{".."});
  // A path of 256 characters is refused with its message and not taken.
  EXPECT_FALSE(view.SetPath("E:\\" + std::string(253, 'p'), true));
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Path string or file name too long."});
  EXPECT_EQ(view.GetPath(), "E:\\DATA01\\");
}

TEST_F(DirViews, TheTreeShowsTheDriveAsADiskAndItsFoldersAsFoldersThatOpen) {
  root.WriteFile("E:\\study\\a.dcm", "d");
  root.WriteFile("E:\\top.txt", "t");
  auto* tree = new HTreeView(panel, 0x7B02, 0, 0, 400, 400);
  {
    HFolderTreeView view("E:", tree, 1);
    EXPECT_TRUE(view.IsValid());
    HTreeNode* rootNode = view.GetRootNode();
    ASSERT_NE(rootNode, nullptr);
    EXPECT_STREQ(rootNode->GetText(), "E:");
    EXPECT_STREQ(rootNode->GetPictureName(), "disk");
    view.Refresh("");
    std::vector<std::string> children;
    for (HObject* o = rootNode->GetFirstChild(); o; o = o->NextSibling() == rootNode->GetFirstChild() ? nullptr : o->NextSibling()) {
      auto* n = static_cast<HTreeNode*>(o);
      children.push_back(std::string(n->GetText()) + (n->IsLeaf() ? " leaf" : " folder"));
    }
    std::sort(children.begin(), children.end());
    EXPECT_EQ(children, (std::vector<std::string>{"study folder", "top.txt leaf"})) << "listed once";
    EXPECT_TRUE(rootNode->IsExpanded());
    EXPECT_TRUE(view.SetPath("E:\\study", false));
    EXPECT_STREQ(view.GetRootNode()->GetPictureName(), "folder");
    HFolderTreeView unlisted("E:", tree, 0);
    EXPECT_FALSE(unlisted.IsValid()) << "a tree that may not list is never valid";
  }
}

class DriveChooser : public WidgetHarness {
 protected:
  DriveChooser() {
    for (char letter : {'C', 'D', 'E'}) {
      HDrvSymbol::Instance().SetDriveKind(letter, DRIVE_USB);
      HDrvSymbol::Instance().SetMounted(letter, true);
    }
    HFileDlgConfig::Instance().SetFileDlgOption("E:");
    parent = new NoticeRecorder(Screen(), 0, 0, 400, 300);
  }
  ~DriveChooser() override {
    delete parent;
    HFileDlgConfig::Instance().Reset();
    HDrvSymbol::Instance().ResetToHostDefaults();
  }
  std::string Entries() const {
    std::string out;
    for (int16_t i = 0; i < box->GetCount(); ++i) out += std::string(out.empty() ? "" : " ") + box->GetItemText(i);
    return out;
  }
  // The drives-changed mails since the last look, as before/now letters.
  std::string Told() {
    std::string out;
    for (const Notice& n : parent->notices)
      if (n.posted && n.code == HDrvComboBox::kDrivesChangedNotify)
        out += std::string(out.empty() ? "" : "; ") + static_cast<char>(n.data ? n.data : '-') + ">" +
               static_cast<char>(n.param ? n.param : '-');
    parent->notices.clear();
    return out;
  }
  void DriveMail(char letter, bool arrived) {
    HDrvSymbol::Instance().SetDriveKind(letter, arrived ? DRIVE_USB : DRIVE_NONE);
    HDrvSymbol::Instance().SetMounted(letter, arrived);
    const uint8_t index = static_cast<uint8_t>(letter - 'A');
    HObject sender;
    sender.PublishMail(DEVICE_MAIL_DRIVES_CHANGED, static_cast<uint16_t>((arrived ? 0x100 : 0) | 1),
                       reinterpret_cast<intptr_t>(&index));
    Settle();
  }
  void Make(const char* mask) {
    box = new HDrvComboBox(parent, 0x7B10, 10, 10, 120, 40, 60, 0, mask, GetDialogFactory(0));
    Settle();
    parent->notices.clear();
  }
  TempRoot root;
  NoticeRecorder* parent = nullptr;
  HDrvComboBox* box = nullptr;
};

TEST_F(DriveChooser, AMaskHidesItsDrivesAndSendsAFolderOnThemHome) {
  HFileDlgConfig::Instance().SetCurrentFolder("C:\\T7");
  Make("c");
  EXPECT_EQ(Entries(), "D: E:");
  EXPECT_STREQ(box->GetMask(), "C");
  EXPECT_EQ(HFileDlgConfig::Instance().GetCurrentFolder(), "E:") << "back to the default folder";
  EXPECT_EQ(box->GetSelectedLetter(), 'E');
  EXPECT_EQ(box->PickDrive("D"), "D:");
  EXPECT_EQ(box->PickDrive("C"), "E:") << "a hidden drive is never picked";
  box->SetMask("CDE");
  EXPECT_EQ(Entries(), "");
  EXPECT_TRUE(box->IsDisabled());
}

TEST_F(DriveChooser, DrivesComingAndGoingChangeTheEntriesAndTellTheDialog) {
  Make("F");
  DriveMail('F', true);
  EXPECT_EQ(Entries(), "C: D: E:");
  EXPECT_EQ(Told(), "") << "a hidden drive's arrival changes nothing";
  DriveMail('G', true);
  EXPECT_EQ(Entries(), "C: D: E: G:");
  EXPECT_EQ(Told(), "E>E");
  DriveMail('D', false);
  EXPECT_EQ(Entries(), "C: E: G:");
  EXPECT_EQ(box->GetSelectedLetter(), 'E');
  EXPECT_EQ(Told(), "E>E");
  // The selected drive goes: the chooser picks again (the default folder's
  // drive is gone too, so the first one left).
  DriveMail('E', false);
  EXPECT_EQ(Entries(), "C: G:");
  EXPECT_EQ(box->GetSelectedLetter(), 'C');
  EXPECT_EQ(Told(), "E>C");
  // An erase job takes the selected optical drive.
  HDrvSymbol::Instance().SetDriveKind('C', DRIVE_NONE);
  HDrvSymbol::Instance().SetMounted('C', false);
  HObject sender;
  sender.PublishMail(MAIL_DISC_MOUNTED, 0, 'C');
  Settle();
  EXPECT_EQ(box->GetSelectedLetter(), 'G');
  EXPECT_EQ(Told(), "C>G");
}

TEST_F(DriveChooser, TheFolderFollowsTheChooserAndFolderTextsAreNormalised) {
  root.WriteFile("D:\\T7\\x.txt", "x");
  Make("");
  const struct {
    const char* folder;
    const char* after;
    char selected;
  } cases[] = {{"D:\\T7", "D:\\T7", 'D'}, {"", "D:", 'D'}, {"C:\\nowhere", "D:", 'D'}, {"E:", "E:", 'E'},
               {"Q:", "E:", 'E'}};
  for (const auto& c : cases) {
    std::string folder = c.folder;
    SyncDriveSelection(box, folder);
    EXPECT_EQ(folder, c.after) << c.folder;
    EXPECT_EQ(box->GetSelectedLetter(), c.selected) << c.folder;
  }
  EXPECT_EQ(NormalizeFolderPath("e:\\a\\\\"), "E:\\a");
  EXPECT_EQ(NormalizeFolderPath(std::string(300, 'x').c_str()).size(), 255u);
  EXPECT_TRUE(IsDriveMounted('d'));
  EXPECT_FALSE(IsDriveMounted('Q'));
  EXPECT_STREQ(GetDriveKindText(DRIVE_RECORDER), "CDR");
  EXPECT_EQ(GetDriveKindText(DRIVE_NETWORK), nullptr);
}

TEST_F(DriveChooser, OnlyTheRightPasswordTypedUnlocksAndNoneConfiguredUnlocksNothing) {
  BoxTexts boxes{App()};
  Make("C");
  const auto attempt = [&](const char* typed) {
    Script({[&] { Type(typed); }, [&] { Click(160 + 90, 160 + 115); }});
    const bool unlocked = UnlockMaskedDrives(box);
    EXPECT_TRUE(ScriptDone());
    return unlocked;
  };
  EXPECT_FALSE(attempt("")) << "no password configured";
  HFileDlgConfig::Instance().SetFileDlgPassword(HPbkdf2Encryptor(1000).Encrypt("open sesame"));
  EXPECT_FALSE(attempt("Open sesame"));
  EXPECT_EQ(Entries(), "D: E:");
  EXPECT_TRUE(attempt("open sesame"));
  EXPECT_EQ(Entries(), "C: D: E:");
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Password Error", "Password Error"}));
}

}  // namespace
