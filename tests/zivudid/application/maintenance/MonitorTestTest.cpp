// The LCD colour test: the maintenance menu's colour test shows the title
// picture full screen with its group buttons, a group's pictures step by
// click and arrow key (an unreadable one skipped for good), Exit goes back
// to the title and then ends the test. The pictures are drawn by the
// repository's tool with PIL and PIL reads them back for the comparison
// with the frame. The factory colour picture steps through its colours and
// grey chart and presses Exit on the seventh click.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInputMails.h"
#include "support/BoxTexts.h"
#include "support/PilPixels.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/maintenance/HMaintenance.h"
#include "zivudid/application/periapp/HMonitorTest.h"
#include "zivudid/framework/widgets/HTreeNode.h"
#include "zivudid/framework/widgets/HTreeView.h"
#include "zivudid/framework/widgets/HTreeViewMail.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/periapp/driver/HSmbusDev.h"
#include "zivudid/application/maintenance/update/HFlasherUpdate.h"
#include "zivudid/application/periapp/player/HMediaPlayers.h"
#include "zivudid/application/periapp/powersave/HPowerSaveMode.h"
#include "zivudid/framework/commontool/HIniProfile.h"
#include "zivudid/framework/simulator/HInputEventRing.h"
#include "zivudid/framework/widgets/HButton.h"

namespace {

const std::string kTool = std::string(HALCYRA_SOURCE_DIR) + "/tools/colour_test_pictures/make_colour_test_pictures.py";
constexpr const char* kTitle = "C:\\ColorTest\\ColorTest.bmp";
const HRect kScreen(0, 0, 1368, 768);

class ColourTest : public WidgetHarness {
 protected:
  ColourTest() {
    viewer = new HPhotoView(App());
    control = new HMonitorTestCtrl(App());
    // The board's display update as the peripheral start installs it.
    InstallBoardBrightness();
    InstallLcdFirmwareService();
    EXPECT_EQ(RunProgram({"/usr/bin/python3", kTool, root.Host("C:\\ColorTest"), "--broken"}, "", {}, true).status, 0);
    root.WriteFile(HIniProfile::kEnvConfigPath, std::string("[CONFIG]\nCOLOR_TEST_DATA_PATH=") + kTitle + "\n");
    HEnvironmentConfig::Instance().SetFile(HIniProfile::kEnvConfigPath);
    HEnvironmentConfig::Instance().Load();
  }
  ~ColourTest() override {
    delete control;
    delete viewer;
    HEnvironmentConfig::Instance().Reset();
  }
  // Pixels of the frame that differ from the picture, outside the skip
  // rectangle and the pointer (drawn at the title).
  size_t Differences(const std::string& picture, const HRect& skip = HRect()) {
    const int32_t px = PointerXNow(), py = PointerYNow();
    return FrameDifferences(Capture(kScreen), PilRgbPixels(root.Host(picture)), 1368,
                            {{skip.left, skip.top, skip.right, skip.bottom}, {px - 4, py - 4, px + 32, py + 32}});
  }
  void Tell(int32_t mail) {
    sender.SendMail(HMonitorTestCtrl::kId, mail, 0, 0);
    Settle();
  }
  void Exit() {
    sender.PublishMail(INPUT_MAIL_CLOSE, 0, 0);
    Settle();
  }

  TempRoot root;
  HObject sender;
  BoxTexts boxes{App()};
  HPhotoView* viewer;
  HMonitorTestCtrl* control;
};

TEST_F(ColourTest, TheTitleAndGroupsShowTheToolsPicturesAndExitStepsBack) {
  HMaintenance::ShowColourTestPictures();
  Settle();
  ASSERT_TRUE(control->IsRunning());
  HMonitorTestPic* picture = control->GetPicture();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetObjectId(), HMonitorTestCtrl::kPictureId);
  // The title picture, with the group buttons over it (the rows 68..254).
  EXPECT_EQ(Differences(kTitle, HRect(285, 68, 741, 254)), 0u);
  EXPECT_GT(Differences(kTitle), 0u) << "the buttons are drawn over the title";
  EXPECT_TRUE(picture->GetButton(1)->IsShown());

  // Update: the LCD parameters go into the board's flash while the host
  // claims it (register 66), and the user hears how it went.
  HSimMultiFunBoard& board = HMultiFunDev::Instance().SimulatedBoard();
  HSmbusDev& smbus = HSmbusDev::Instance();
  smbus.SimulatedBus().Reset();
  smbus.SetBus(&smbus.SimulatedBus());
  const auto claims = [&board](size_t from) {
    std::vector<uint8_t> values;
    const auto writes = board.RegisterWrites();
    for (size_t i = from; i < writes.size(); ++i)
      if (writes[i].first == MFB_FLASH_HOST) values.push_back(writes[i].second);
    return values;
  };
  size_t from = board.RegisterWrites().size();
  Tell(23078);
  EXPECT_EQ(claims(from), (std::vector<uint8_t>{1, 0}));
  EXPECT_EQ(board.RegisterWrites().back(), std::make_pair(uint32_t{MFB_FLASH_HOST}, uint8_t{0}));
  const std::vector<uint8_t> flash = board.FlashChip().Contents();
  const auto& eeprom = smbus.SimulatedBus().Eeprom();
  EXPECT_TRUE(std::equal(eeprom.begin(), eeprom.begin() + 92, flash.begin() + 0x70000));
  smbus.SimulatedBus().FailFromRequest(1);
  from = board.RegisterWrites().size();
  Tell(23078);
  EXPECT_EQ(claims(from), (std::vector<uint8_t>{1, 0}));
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Updating LCD succeeded. Please restart to work well.",
                                                   "Updating LCD failed. May affect display."}));
  boxes.texts.clear();
  smbus.SimulatedBus().Reset();
  smbus.SetBus(nullptr);

  // "Monitor_Contrast": the broken second picture is skipped and never tried again.
  Tell(23069);
  EXPECT_EQ(picture->GetMode(), 3);
  EXPECT_FALSE(picture->GetButton(1)->IsShown());
  EXPECT_EQ(Differences("C:\\ColorTest\\Contrast\\Contrast1.bmp"), 0u);
  const struct {
    int32_t mail;
    const char* shown;
  } steps[] = {{MEDIA_MAIL_NEXT_PAGE, "Contrast3.bmp"}, {MEDIA_MAIL_NEXT_PAGE, "Contrast1.bmp"},
               {MEDIA_MAIL_PREV_PAGE, "Contrast3.bmp"}, {MEDIA_MAIL_PREV_PAGE, "Contrast1.bmp"}};
  for (const auto& s : steps) {
    Tell(s.mail);
    EXPECT_EQ(control->GetLastShown(), std::string("C:\\ColorTest\\Contrast\\") + s.shown);
    EXPECT_EQ(Differences(std::string("C:\\ColorTest\\Contrast\\") + s.shown), 0u) << s.shown;
  }
  // A click on a contrast picture shows the next one.
  HMessage click = PointerMail(INPUT_MAIL_LEFT_BUTTON, 600, 600);
  picture->OnLButtonDown(click);
  Settle();
  EXPECT_EQ(control->GetLastShown(), "C:\\ColorTest\\Contrast\\Contrast3.bmp");

  // "Adjust" holds one picture: a click does nothing, Next keeps it.
  Tell(23067);
  EXPECT_EQ(Differences("C:\\ColorTest\\Adjust\\Adjust1.bmp"), 0u);
  picture->OnLButtonDown(click);
  Tell(MEDIA_MAIL_NEXT_PAGE);
  EXPECT_EQ(control->GetLastShown(), "C:\\ColorTest\\Adjust\\Adjust1.bmp");

  // Exit in a group: the title again; at the title: the test ends.
  Exit();
  ASSERT_TRUE(control->IsRunning());
  EXPECT_EQ(picture->GetMode(), 0);
  EXPECT_TRUE(picture->GetButton(1)->IsShown());
  EXPECT_EQ(Differences(kTitle, HRect(285, 68, 741, 254)), 0u);
  Exit();
  EXPECT_FALSE(control->IsRunning());
  EXPECT_EQ(control->GetPicture(), nullptr);
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ColourTest, AGroupWithoutPicturesEndsTheTestWithItsMessage) {
  root.WriteFile("C:\\ColorTest\\Focus\\Focus1.bmp", "not a picture");
  HMaintenance::ShowColourTestPictures();
  Settle();
  Tell(23074);
  EXPECT_FALSE(control->IsRunning());
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"No Color Test Data!"});
}

TEST_F(ColourTest, TheFactoryColourPictureStepsThroughColoursAndTheGreyChart) {
  LcdTest dialog;
  dialog.Show();
  Settle();
  ColorPicture* picture = dialog.GetPicture();
  auto at = [&](int32_t x, int32_t y) { return Capture(HRect(x, y, x + 1, y + 1))[0] & 0xFFFFFF; };
  EXPECT_EQ(at(500, 400), 0x00FF00u);
  HMessage click = PointerMail(INPUT_MAIL_LEFT_BUTTON, 500, 400);
  for (uint32_t colour : {0x0000FFu, 0x00FF00u, 0xFF0000u, 0xFEFEFEu, 0x010101u}) {
    picture->OnLButtonDown(click);
    Settle();
    EXPECT_EQ(at(500, 400), colour);
  }
  picture->OnLButtonDown(click);
  Settle();
  // Cell k of the chart: grey k, 57 x 41, 6 pixels apart from 11, 11.
  for (int32_t k : {0, 1, 17, 128, 255}) {
    const int32_t x = 11 + (k % 16) * 63, y = 11 + (k / 16) * 47;
    EXPECT_EQ(at(x, y), static_cast<uint32_t>(k) * 0x010101u) << k;
    EXPECT_EQ(at(x + 56, y + 40), static_cast<uint32_t>(k) * 0x010101u) << k;
    EXPECT_EQ(at(x + 57, y), 0x010101u) << "the gap after cell " << k;
  }
  HInputEvent event;
  while (PopInputEvent(event)) {
  }
  // The seventh click presses the panel's Exit key and starts over.
  EXPECT_EQ(picture->GetClicks(), 6);
  EXPECT_FALSE(PopInputEvent(event));
  picture->OnLButtonDown(click);
  EXPECT_EQ(picture->GetClicks(), 0);
  ASSERT_TRUE(PopInputEvent(event));
  EXPECT_EQ(event.type, INPUT_KEY);
  EXPECT_EQ(event.value, 17);
}


// The factory's test dialog: its tree's LCD test runs the colour picture
// dialog until that ends; Exit ends the dialog.
TEST_F(ColourTest, TheFactoryTestTreeRunsTheColourPictureAndExits) {
  HManufactoryTestDlg dialog(nullptr, 2051, 0, 0, 1024, 768);
  HTreeNode* root = dialog.GetRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->IsExpanded());
  auto* lcd = dynamic_cast<HTreeNode*>(root->GetFirstChild());
  ASSERT_NE(lcd, nullptr);
  auto* exit = dynamic_cast<HTreeNode*>(lcd->NextSibling());
  ASSERT_NE(exit, nullptr);
  EXPECT_STREQ(lcd->GetText(), "LCDTest");
  EXPECT_STREQ(exit->GetText(), "Exit");
  const auto tell = [&](HTreeNode* node, int32_t kind) {
    for (HTreeNode* n : {root, lcd, exit}) dialog.GetTree()->SetNodeSelected(n, n == node);
    HChildMessage m;
    m.senderId = HManufactoryTestDlg::kTreeId;
    m.mailId = kind;
    dialog.OnChildMail(m);
  };
  bool ran = false;
  Script({[&] {
    HBaseDialog* test = HManufactoryTestDlg::RunningTest();
    ran = dynamic_cast<LcdTest*>(test) != nullptr && test->IsRunning();
    if (test) test->OnCancel();
  }});
  tell(lcd, TV_NODE_EXPANDED);
  EXPECT_FALSE(ran) << "choosing a leaf does not run it";
  tell(lcd, TV_ACTIVATED);
  EXPECT_TRUE(ScriptDone());
  EXPECT_TRUE(ran);
  EXPECT_EQ(HManufactoryTestDlg::RunningTest(), nullptr);
  root->SetExpanded(false);
  tell(root, TV_NODE_SELECTED);
  EXPECT_TRUE(root->IsExpanded());
  Script({[&] { tell(exit, TV_ACTIVATED); }});
  EXPECT_EQ(dialog.DoModal(), DIALOG_OK);
}
}  // namespace
