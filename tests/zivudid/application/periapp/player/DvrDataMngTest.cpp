// The video recorder's data manager on the headless desktop: the title data
// file as the recorder state writes it, the DVD page's controls by disc
// type, the packets each button hands to the recorder screen, and the
// recorder's answers (failure, completion) on the HDD page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "support/BoxTexts.h"
#include "support/TempRoot.h"
#include "zivudid/application/periapp/media/HDvrDataMngDlg.h"
#include "zivudid/application/periapp/serial/HDvrLink.h"
#include "zivudid/framework/commontool/HIniProfile.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HStockDialogs.h"

namespace {

constexpr char kTitleFile[] = "D:\\dvr\\titles.txt";

TEST(DvrTitleData, TheFirstLineTellsTheDiscAndTheSecondTheSpaceUsed) {
  TempRoot root;
  const struct {
    std::string bytes;
    bool hdd;
    std::string name, type;
    bool open;
    int32_t used;
  } cases[] = {{"Holiday DVD-RW 1\n25 100\n", false, "Holiday", "DVD-RW", true, 75},
               {"Our Summer Trip DVD+R 0\n0 0\n", false, "Our Summer Trip", "DVD+R", false, 0},
               {"HDD anything\n50 200\n", true, "", "", false, 75}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    root.WriteFile(kTitleFile, c.bytes + "1 A long name 2014-3-5 9:7:0\n");
    HDvrTitleData data;
    ASSERT_TRUE(ReadDvrTitleData(root.Host(kTitleFile), data));
    EXPECT_EQ(data.hdd, c.hdd);
    EXPECT_EQ(data.discName, c.name);
    EXPECT_EQ(data.discType, c.type);
    EXPECT_EQ(data.unfinalized, c.open);
    EXPECT_EQ(data.UsedPercent(), c.used);
    EXPECT_EQ(data.titles, (std::vector<HDvrTitle>{{"1", "A long name", "2014-3-5", "9:7:0"}}));
  }
  HDvrTitleData data;
  EXPECT_FALSE(ReadDvrTitleData(root.Host("D:\\dvr\\none.txt"), data));
}

TEST(DvrTitleData, TheDiscTypeDecidesWhichDvdControlsWork) {
  using B = HDvdButtons;
  const struct {
    const char* type;
    bool open;
    B buttons;
  } cases[] = {{"DVD-R", true, B{true, false, true, true, false, true, true}},
               {"DVD+R", false, B{}},
               {"DVD-RW", true, B{true, true, true, true, true, true, true}},
               {"DVD-RW", false, B{false, false, true, false, true, false, true}},
               {"DVD+RW", false, B{true, true, true, true, true, true, true}},
               {"CD-R", true, B{}}};
  for (const auto& c : cases) EXPECT_EQ(DvdButtonsFor(c.type, c.open), c.buttons) << c.type << c.open;
}

TEST(DvrTitleData, APacketCarriesTheTitleNumberLittleEndianAndTheTextWithItsZero) {
  const HDvrPacket p = MakeDvrPacket(16, 8, DVR_TITLE_RENAME, 0x0102, "Winter");
  EXPECT_EQ(std::vector<uint8_t>(p.begin(), p.begin() + 14),
            (std::vector<uint8_t>{16, 8, 4, 2, 1, 7, 'W', 'i', 'n', 't', 'e', 'r', 0, 0}));
  const HDvrPacket longest = MakeDvrPacket(16, 19, 0, 0, std::string(300, 'x'));
  EXPECT_EQ(longest[5], DVR_PACKET_TEXT);
  EXPECT_EQ(longest.back(), 0) << "the text keeps its zero inside the packet";
}

// The recorder screen: notes the packets handed to it.
class RecorderScreen : public HObject {
 public:
  explicit RecorderScreen(HObject* parent) : HObject(parent, DVR_SCREEN_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId != 20643) return;
    const auto* p = reinterpret_cast<const uint8_t*>(r.data);
    packets.emplace_back(p, p + 6 + (p[5] ? p[5] - 1 : 0));
  }
  std::vector<std::vector<uint8_t>> packets;
};

class DvrDataManager : public WidgetHarness {
 protected:
  DvrDataManager() {
    root.WriteFile(HIniProfile::kEnvConfigPath, std::string("[CONFIG]\nDVR_TitleDataFile=") + kTitleFile + "\n");
    HEnvironmentConfig::Instance().SetFile(HIniProfile::kEnvConfigPath);
    HEnvironmentConfig::Instance().Load();
  }
  ~DvrDataManager() override { HEnvironmentConfig::Instance().Reset(); }
  // Written where the recorder state writes it: the setting's host path.
  void Titles(HDvrDataMngDlg& dialog, const std::string& bytes) {
    const std::filesystem::path file = DvrTitleFilePath();
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    sender.SendMail(HDvrDataMngDlg::kId, DVR_MAIL_TITLES_CLOSED, 0, 0);
    EXPECT_FALSE(dialog.IsWaiting());
  }
  static void Click(HDataMngPageBase* page, int32_t control) {
    HChildMessage m;
    m.senderId = control;
    m.mailId = WN_CLICK;
    page->OnChildMail(m);
  }
  static std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> b) { return b; }
  static std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> b, const std::string& text) {
    std::vector<uint8_t> v(b);
    v.insert(v.end(), text.begin(), text.end());
    return v;
  }

  TempRoot root;
  BoxTexts boxes{App()};
  HObject sender;
  RecorderScreen screen{App()};
};

TEST_F(DvrDataManager, TheDvdPageShowsTheDiscAndSendsWhatItsButtonsAsk) {
  HDvrDataMngDlg dialog;
  HDvdDataMngPage* dvd = dialog.GetDvdPage();
  EXPECT_EQ(screen.packets, (std::vector<std::vector<uint8_t>>{Bytes({52, 0, 0, 0, 0, 0})})) << "the DVD list asked";
  Titles(dialog, "Holiday DVD-RW 1\n0 0\n1 Summer 2014-3-5 9:7:0\n2 EMPTY 2014-3-6 10:0:0\n");
  EXPECT_EQ(dialog.GetPages()->GetCurrentPage(), dvd);
  EXPECT_STREQ(dvd->GetDiscEdit()->GetText(), "Holiday");
  EXPECT_EQ(dvd->GetTypeText(), "Disc Type: DVD-RW(Unfinalized)");
  EXPECT_EQ(dvd->GetUsedPercent(), 0);
  EXPECT_STREQ(dvd->GetTitleEdit()->GetText(), "Summer");
  for (int32_t id : {HDvdDataMngPage::kTitleRename, HDvdDataMngPage::kTitleErase, HDvdDataMngPage::kFinalize,
                     HDvdDataMngPage::kDiscErase})
    EXPECT_TRUE(dvd->GetButtonById(id)->IsOwnEnabled()) << id;

  screen.packets.clear();
  Click(dvd, HDvdDataMngPage::kTitleRename);
  EXPECT_TRUE(screen.packets.empty()) << "the name it has";
  dvd->GetTitleEdit()->SetText("Winter");
  Click(dvd, HDvdDataMngPage::kTitleRename);
  boxes.answer = DIALOG_CANCEL;
  Click(dvd, HDvdDataMngPage::kTitleErase);
  boxes.answer = DIALOG_OK;
  Click(dvd, HDvdDataMngPage::kTitleErase);
  Click(dvd, HDvdDataMngPage::kTitleExport);
  dvd->GetDiscEdit()->SetText("Trip");
  Click(dvd, HDvdDataMngPage::kDiscRename);
  Click(dvd, HDvdDataMngPage::kFinalize);
  Click(dvd, HDvdDataMngPage::kDiscExport);
  EXPECT_EQ(screen.packets, (std::vector<std::vector<uint8_t>>{Bytes({16, 8, 4, 1, 0, 7}, "Winter"),
                                                                Bytes({16, 8, 6, 1, 0, 0}),
                                                                Bytes({16, 8, 5, 1, 0, 0}),
                                                                Bytes({16, 19, 0, 0, 0, 5}, "Trip"),
                                                                Bytes({18, 0, 0, 0, 0, 0}),
                                                                Bytes({15, 0, 0, 0, 0, 0})}));
  // The recorder's placeholder title cannot be renamed, erased or exported.
  dvd->SelectRow(1);
  for (int32_t id : {HDvdDataMngPage::kTitleRename, HDvdDataMngPage::kTitleErase, HDvdDataMngPage::kTitleExport})
    EXPECT_FALSE(dvd->GetButtonById(id)->IsOwnEnabled()) << id;
  EXPECT_TRUE(dvd->GetButtonById(HDvdDataMngPage::kDiscErase)->IsOwnEnabled());
  sender.SendMail(HDvrDataMngDlg::kId, DVR_MAIL_DONE, 4, 0);
  EXPECT_EQ(dialog.GetNote(), "Note: Finalize DVD Disc Failed, Please Check DVD Disc And DVR Device!  ");
  dialog.Show();
  ExpectGolden("dvr-data-manager-dvd.png", dialog.GetRect());

  // Closing tells the recorder and waits for it.
  screen.packets.clear();
  dialog.OnCancel();
  EXPECT_EQ(screen.packets, (std::vector<std::vector<uint8_t>>{Bytes({17, 8, 0, 0, 0, 0})}));
  EXPECT_TRUE(dialog.IsWaiting());
}

TEST_F(DvrDataManager, TheHddPageChangesItsRowsOnlyWhenTheRecorderCompletes) {
  HDvrDataMngDlg dialog;
  Titles(dialog, "HDD\n0 0\n1 Scan 2014-3-5 9:7:0\n2 Echo 2014-3-5 9:8:0\n3 Loop 2014-3-5 9:9:0\n");
  HHddDataMngPage* hdd = dialog.GetHddPage();
  ASSERT_EQ(dialog.GetPages()->GetCurrentPage(), hdd);
  EXPECT_EQ(screen.packets.back(), Bytes({51, 0, 0, 0, 0, 0})) << "the HDD list asked as the page shows";
  hdd->SelectRow(1);
  boxes.answer = DIALOG_CANCEL;
  Click(hdd, HHddDataMngPage::kTitleErase);
  EXPECT_EQ(hdd->GetPending(), HDataMngPageBase::kNone);
  boxes.answer = DIALOG_OK;
  Click(hdd, HHddDataMngPage::kTitleErase);
  EXPECT_EQ(screen.packets.back(), Bytes({16, 8, 6, 2, 0, 0}));
  EXPECT_EQ(hdd->GetPending(), HDataMngPageBase::kErasing);
  sender.SendMail(HDvrDataMngDlg::kId, DVR_MAIL_NO_DISC, 0, 0);
  EXPECT_EQ(hdd->GetTitles().size(), 2u);
  EXPECT_EQ(hdd->GetTitles()[1].name, "Loop");
  EXPECT_EQ(hdd->GetList()->GetItemCount(), 2);
  EXPECT_EQ(dialog.GetNote(), "Note: Operation Completed!");

  hdd->SelectRow(0);
  hdd->GetTitleEdit()->SetText("Scan 2");
  Click(hdd, HHddDataMngPage::kTitleRename);
  EXPECT_EQ(hdd->GetPending(), HDataMngPageBase::kRenaming);
  EXPECT_EQ(hdd->GetTitles()[0].name, "Scan") << "not before the recorder answers";
  sender.SendMail(HDvrDataMngDlg::kId, DVR_MAIL_DONE, 7, 0);
  EXPECT_EQ(dialog.GetNote(), "Note: Rename HDD Title Failed, Please Check DVD Disc And DVR Device!");
  EXPECT_EQ(hdd->GetPending(), HDataMngPageBase::kNone);
  sender.SendMail(HDvrDataMngDlg::kId, DVR_MAIL_NO_DISC, 0, 0);
  EXPECT_EQ(hdd->GetTitles()[0].name, "Scan") << "a failed rename leaves the name";
  Click(hdd, HHddDataMngPage::kTitleRename);
  sender.SendMail(HDvrDataMngDlg::kId, DVR_MAIL_NO_DISC, 0, 0);
  EXPECT_EQ(hdd->GetTitles()[0].name, "Scan 2");
  EXPECT_STREQ(hdd->GetList()->GetItemText(1, 0), "Scan 2");

  // Progress of a long operation, shown by the recorder's reports.
  sender.SendMail(HDvrDataMngDlg::kId, DVR_MAIL_DISC, 0, 0);
  ASSERT_NE(dialog.GetProgress(), nullptr);
  sender.SendMail(HDvrDataMngDlg::kId, DVR_MAIL_REPORT_17, 40, 0);
  EXPECT_EQ(dialog.GetProgress()->GetBar()->GetPos(), 40);
  sender.SendMail(HDvrDataMngDlg::kId, DVR_MAIL_NO_DISC, 0, 0);
  EXPECT_EQ(dialog.GetProgress(), nullptr);
}

}  // namespace
