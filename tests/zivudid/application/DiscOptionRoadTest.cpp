// The disc button of the status area in the running program, with the
// simulated writer holding a rewritable disc: the button shows the disc as
// usable, as unusable when it carries the other file system than the one
// configured, and a running burn or erase, and goes when the disc is
// ejected; it opens "Disc Option", which shows the last job's outcome and
// erases the disc on the user's word. The erase moves on the loop's clock
// (a hand-run one here), and what the disc holds afterwards is checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "zivudid/application/periapp/BatMonitor/HBatMonitor.h"
#include "DialogStepDriver.h"
#include "SetupRoad.h"
#include "support/BoxTexts.h"
#include "support/GoldenFrame.h"
#include "zivudid/application/periapp/media/HDiscOptionDlg.h"
#include "zivudid/application/periapp/media/HOpticalDiscUI.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "src/kernel/HLoopMails.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HSysToolBar.h"
#include "zivudid/framework/widgets/HToolBar.h"
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HSimMmcDrive.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/OpticalDiscFunc/HDiscStatusMng.h"
#include "zivudid/peripheral/OpticalDiscFunc/HOpticalStartup.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

uint32_t g_now = 1000;
uint32_t HandClock() { return g_now; }

class DiscOptionRoad : public AppFixture {
 protected:
  // The shipped pictures: the button's frames show its own picture.
  DiscOptionRoad() : AppFixture(&WithShippedDriveC) { previous = HOpticalDiscUI::SetClock(&HandClock); }
  ~DiscOptionRoad() override {
    HBurnMng::Instance()->HoldJobs(false);
    HBurnMng::Instance()->CancelDiscBurn();
    HBurnMng::Instance()->WaitForIdle(500);
    HBurnMng::Instance()->SetDiscFormat(BURN_FORMAT_ISO);
    HOpticalDiscUI::SetClock(previous);
    // The display the shipped drive started goes with the program.
    app->ReleaseUiSources();
    StopDisplay();
    ResourcePackInstance().Unload();
  }
  static HFuncToolButton* DiscButton() { return SysToolBarButton(DISC_BUTTON_FUNC); }
  static std::string Picture() {
    HFuncToolButton* b = DiscButton();
    return b ? b->GetPictureName() : "";
  }
  static HOpticalDiscUI* DiscUi() { return dynamic_cast<HOpticalDiscUI*>(FindObjectById(HOpticalDiscUI::kId)); }
  // Where the user finds it: in the bar's row, not behind the expand arrow.
  void BringIntoView() {
    app->SendMail(SYS_TOOL_BAR_ID, SYSBAR_BRING_INTO_VIEW, 0, DISC_BUTTON_FUNC);
    ASSERT_TRUE(DiscButton() && DiscButton()->IsShown());
  }
  // The button as the screen shows it, beside its committed picture.
  void ExpectButtonFrame(const char* golden) {
    BringIntoView();
    HFuncToolButton* b = DiscButton();
    ASSERT_NE(b, nullptr);
    HMsgManager::Instance()->GetScreen()->Repaint();
    std::vector<uint32_t> frame(size_t(b->GetWidth()) * size_t(b->GetHeight()));
    HFrameDevice* device = GetFrameDeviceRegistry().Get(0);
    ASSERT_NE(device, nullptr);
    device->ReadBlockEx(b->GetX(), b->GetY(), b->GetWidth(), b->GetHeight(), frame.data(), b->GetWidth());
    ExpectGoldenFrame(AppGoldenPath(golden), frame, b->GetWidth(), b->GetHeight());
  }
  // Presses the disc button and runs the step inside "Disc Option", which
  // is closed after it.
  void InDiscOption(const std::function<void(HDiscOptionDlg*)>& step, bool byArrow = false) {
    DialogStepDriver user(app, {HDiscOptionDlg::kId});
    user.OnNextDialog([&] {
      auto* dialog = DiscUi() ? DiscUi()->GetOptionDialog() : nullptr;
      ASSERT_NE(dialog, nullptr);
      step(dialog);
      if (dialog->IsRunning()) dialog->OnCancel();
    });
    if (byArrow)
      ReachStatusIcon(DISC_BUTTON_FUNC);
    else
      BringIntoView();
    if (::testing::Test::HasFatalFailure()) return;
    SetupRoad::ClickCentre(DiscButton());
    // The pointer leaves the button, so that the button's frames show it at
    // rest (the dialog puts the pointer on its own control as it opens).
    WindowInputCapture().MouseMove(10, 10);
    ASSERT_TRUE(Eventually([&] { return user.ran && !DiscUi()->GetOptionDialog(); }));
  }
  // A button of the dialog pressed (its click as the dialog hears it).
  static void Press(HDiscOptionDlg* d, int32_t id) {
    HChildMessage click;
    click.senderId = id;
    click.mailId = WN_CLICK;
    d->OnChildMail(click);
  }
  static std::vector<bool> Offered(HDiscOptionDlg* d) {
    return {d->GetButton(HDiscOptionDlg::kEjectId)->IsOwnEnabled(),
            d->GetButton(HDiscOptionDlg::kEraseId)->IsOwnEnabled(),
            d->GetButton(HDiscOptionDlg::kInfoId)->IsOwnEnabled()};
  }
  // Runs the loop until the burn manager's notices of the ended job are out.
  void FinishJob() {
    ASSERT_EQ(HBurnMng::Instance()->WaitForIdle(3000), 0);
    ASSERT_TRUE(Eventually([] { return LastDiscJobResult().IsSet(); }));
  }
  HOpticalDiscUI::Clock previous = nullptr;
};

TEST_F(DiscOptionRoad, TheDiscButtonFollowsTheDiscAndItsJobsAndDiscOptionErasesIt) {
  HBurnMng* burner = HBurnMng::Instance();
  burner->SetDiscFormat(BURN_FORMAT_ISO);
  // A blank CD-RW in place of the shipped writer's disc.
  ASSERT_TRUE(UseSimulatedDisc('E', root.Path() + "/disc/rw.img", "CD-RW"));
  // As the USB device manager tells once it mounted the disc: the blank
  // disc is usable, and its button offers everything at once.
  app->SendMail(HOpticalDiscUI::kId, MAIL_DISC_MOUNTED, 1, 'E');
  ASSERT_TRUE(Eventually([] { return Picture() == "DiscExist"; }));
  // The resting disc's button fills the bar and waits behind the arrow; the
  // battery's charge stays in sight.
  ASSERT_TRUE(Eventually([] { return SysToolBarButton(BATTERY_ICON_ITEM) != nullptr; }));
  EXPECT_TRUE(InSysBarRow(BATTERY_ICON_ITEM));
  EXPECT_FALSE(InSysBarRow(DISC_BUTTON_FUNC));
  BoxTexts boxes(app);
  // The user reaches the button behind the arrow and clicks it; in "Disc
  // Option", opened for the fresh disc before any job, clicks "Disc Info"
  // and closes it, then clicks "Erase" and confirms the warning.
  std::vector<std::string> blankInfo;
  std::string statusAtOpen, statusAfterErase;
  std::vector<bool> offered;
  const auto dialog = [] { return DiscUi() ? DiscUi()->GetOptionDialog() : nullptr; };
  SetupRoad::SetupUser user({
      [&] {
        HDiscOptionDlg* d = dialog();
        if (!d || !d->IsRunning()) return false;
        statusAtOpen = d->GetStatusText();
        offered = Offered(d);
        SetupRoad::ClickCentre(d->GetButton(HDiscOptionDlg::kInfoId));
        return true;
      },
      [&] {
        UDiscInfoDlg* shown = dialog() ? dialog()->GetInfoDialog() : nullptr;
        if (!shown || !shown->IsRunning()) return false;
        blankInfo = {shown->GetBoxText(UDiscInfoDlg::kTypeBox), shown->GetBoxText(UDiscInfoDlg::kFsBox)};
        shown->OnCancel();
        return true;
      },
      [&] {
        HDiscOptionDlg* d = dialog();
        if (!d || d->GetInfoDialog()) return false;
        SetupRoad::ClickCentre(d->GetButton(HDiscOptionDlg::kEraseId));
        return true;
      },
      [&] {
        HDiscOptionDlg* d = dialog();
        if (!d || boxes.texts.empty()) return false;
        statusAfterErase = d->GetStatusText();
        d->OnCancel();
        return true;
      },
  });
  ReachStatusIcon(DISC_BUTTON_FUNC);
  if (HasFatalFailure()) return;
  SetupRoad::ClickCentre(DiscButton());
  WindowInputCapture().MouseMove(10, 10);
  ASSERT_TRUE(Eventually([&] { return user.done == 4u && !dialog(); }));
  EXPECT_EQ(statusAtOpen, "No Action");
  EXPECT_EQ(offered, (std::vector<bool>{true, true, true})) << "a blank CD-RW can be erased";
  EXPECT_EQ(statusAfterErase, "Erase");
  EXPECT_EQ(blankInfo, (std::vector<std::string>{"CD-RW", "No Data"}));
  EXPECT_EQ(boxes.texts,
            std::vector<std::string>{"Warning!\nThis action will permanently delete all files on this Disc!"});
  // The erase moves one percent a step of the clock.
  const auto eraseToEnd = [this] {
    ASSERT_TRUE(Eventually([] {
      g_now += ERASE_STEP_TICKS + 1;
      return LastDiscJobResult().IsSet();
    }));
  };
  eraseToEnd();
  if (HasFatalFailure()) return;
  EXPECT_EQ(LastDiscJobResult().kind, DISC_JOB_ERASE);
  EXPECT_EQ(LastDiscJobResult().status, 0);
  EXPECT_EQ(Picture(), "DiscExist");
  boxes.texts.clear();
  LastDiscJobResult().Clear();

  // A burn held by a slow drive after its first step: the button comes, in
  // the bar's visible row, and says so.
  root.WriteFile("D:\\exam.txt", "exam notes");
  burner->HoldJobs(true);
  int32_t job = 0;
  ASSERT_EQ(burner->StartDiscBurn({{"D:\\exam.txt", "\\exam.txt"}}, &job, 0), BURN_ACCEPTED);
  ASSERT_TRUE(Eventually([] { return Picture() == "BurningDisc"; }));
  EXPECT_TRUE(DiscButton()->IsShown()) << "a running job's button is in the visible row";
  ExpectButtonFrame("disc_button_burning.png");
  burner->HoldJobs(false);
  FinishJob();
  if (HasFatalFailure()) return;
  EXPECT_EQ(Picture(), "DiscExist");
  ExpectButtonFrame("disc_button_exist.png");
  EXPECT_TRUE(HFsObj().IsFileExist("E:\\exam.txt"));

  // "Disc Info": the disc's kind, file system, label and room, the room
  // less the reserve the burn manager keeps.
  uint32_t discTotal = 0, discFree = 0;
  ASSERT_TRUE(HDiscStatusMng::GetInstance().GetDiscCapacity('E', discTotal, discFree));
  std::string label;
  ASSERT_TRUE(HDiscStatusMng::GetInstance().GetVolumeLabel('E', label));
  std::vector<std::string> info;
  InDiscOption([&](HDiscOptionDlg* d) {
    EXPECT_STREQ(d->GetStatusText(), "Burn success!");
    EXPECT_STREQ(d->GetPercentText(), "100%");
    EXPECT_EQ(Offered(d), (std::vector<bool>{true, true, true})) << "a CD-RW can be erased";
    for (int i = 0; i < 3; ++i) d->Refresh();
    // The step runs as the dialog opens, which can be before its first
    // paint: the frame once showed the imaging screen behind it.
    d->RepaintNow();
    std::vector<uint32_t> frame(size_t(HDiscOptionDlg::kWidth) * HDiscOptionDlg::kHeight);
    GetFrameDeviceRegistry().Get(0)->ReadBlockEx(d->GetX(), d->GetY(), HDiscOptionDlg::kWidth,
                                                 HDiscOptionDlg::kHeight, frame.data(), HDiscOptionDlg::kWidth);
    ExpectGoldenFrame(AppGoldenPath("disc_option.png"), frame, HDiscOptionDlg::kWidth, HDiscOptionDlg::kHeight);
    DialogStepDriver reader(app, {});
    reader.OnNextDialog([&] {
      UDiscInfoDlg* shown = d->GetInfoDialog();
      ASSERT_NE(shown, nullptr);
      for (int32_t box : {UDiscInfoDlg::kTypeBox, UDiscInfoDlg::kFsBox, UDiscInfoDlg::kLabelBox, UDiscInfoDlg::kTotalBox,
                          UDiscInfoDlg::kFreeBox})
        info.push_back(shown->GetBoxText(box));
      shown->OnCancel();
    });
    Press(d, HDiscOptionDlg::kInfoId);
    EXPECT_TRUE(reader.ran);
  });
  const uint32_t usable = discFree > DISC_SPACE_RESERVE_KB ? discFree - DISC_SPACE_RESERVE_KB : 0;
  EXPECT_EQ(info, (std::vector<std::string>{"CD-RW", "ISO 9660", label, std::to_string(discTotal >> 10) + " MB",
                                            std::to_string(usable >> 10) + " MB"}));

  // The disc now carries ISO 9660: against a UDF setting it is unusable.
  // The setting is the peripheral presets' disc option, which the burn
  // manager asks again when the presets are applied (as Setup's end does).
  const auto discOption = [&](int32_t format) {
    std::vector<uint8_t> record(kPeriPresetSize);
    app->SendMail(PRINTER_STORE_ID, MAIL_PERI_GET, 15, reinterpret_cast<intptr_t>(record.data()));
    PutLE32(record.data() + PERI_DISC_OPTION, static_cast<uint32_t>(format));
    app->SendMail(PRINTER_STORE_ID, MAIL_PERI_STORE, 15, reinterpret_cast<intptr_t>(record.data()));
    app->PostMail(MAIL_BROADCAST, LOOP_MAIL_RECONFIGURE, 0, 1);
    Pump();
  };
  discOption(BURN_FORMAT_UDF);
  EXPECT_EQ(burner->GetDiscFormat(), BURN_FORMAT_UDF);
  EXPECT_EQ(Picture(), "DiscAbnormal");
  ExpectButtonFrame("disc_button_abnormal.png");
  discOption(BURN_FORMAT_ISO);
  EXPECT_EQ(burner->GetDiscFormat(), BURN_FORMAT_ISO);
  EXPECT_EQ(Picture(), "DiscExist");

  // "Erase", confirmed: the job waits on the drive, the clock moves it.
  burner->HoldJobs(true);
  LastDiscJobResult().Clear();
  InDiscOption([&](HDiscOptionDlg* d) {
    Press(d, HDiscOptionDlg::kEraseId);
    EXPECT_EQ(boxes.texts,
              std::vector<std::string>{"Warning!\nThis action will permanently delete all files on this Disc!"});
    EXPECT_STREQ(d->GetStatusText(), "Erase");
  });
  if (HasFatalFailure()) return;
  HDiscJobState state;
  ASSERT_TRUE(burner->GetDiscJobState(state));
  EXPECT_EQ(state.kind, DISC_JOB_ERASE);
  Pump();
  g_now += ERASE_STEP_TICKS + 1;
  ASSERT_TRUE(Eventually([] { return Picture() == "FMTDisc"; }));
  for (int step = 0; step < 4; ++step) {
    g_now += ERASE_STEP_TICKS + 1;
    Pump();
  }
  ASSERT_TRUE(burner->GetDiscJobState(state));
  EXPECT_EQ(state.progress, 5) << "one percent a step of the clock";
  InDiscOption([](HDiscOptionDlg* d) {
    EXPECT_STREQ(d->GetStatusText(), "Erase");
    EXPECT_STREQ(d->GetPercentText(), "5%");
    EXPECT_EQ(Offered(d), (std::vector<bool>{false, false, false})) << "nothing else while the job runs";
  });
  burner->HoldJobs(false);
  FinishJob();
  if (HasFatalFailure()) return;
  EXPECT_EQ(LastDiscJobResult().kind, DISC_JOB_ERASE);
  EXPECT_EQ(LastDiscJobResult().status, 0);
  EXPECT_FALSE(HFsObj().IsFileExist("E:\\exam.txt")) << "the erased disc holds nothing";
  EXPECT_EQ(Picture(), "DiscExist") << "a blank disc is usable";
  InDiscOption([](HDiscOptionDlg* d) {
    EXPECT_STREQ(d->GetStatusText(), "Erase success!");
    EXPECT_STREQ(d->GetPercentText(), "100%");
    // "Eject": the disc leaves and the button goes.
    Press(d, HDiscOptionDlg::kEjectId);
  });
  EXPECT_TRUE(Eventually([] { return DiscButton() == nullptr; }));
}

}  // namespace
