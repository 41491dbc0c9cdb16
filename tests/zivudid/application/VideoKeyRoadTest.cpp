// The video key in the running program, with the stand-in playback program
// configured: with no recorder it plays the video input until the key comes
// again, the panel giving only the playback's keys meanwhile; with the DVR
// chosen it waits for the simulated recorder's answer first and plays its
// titles, the recorder told to show them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "AppFixture.h"
#include "PointerClick.h"
#include "zivudid/application/HVolumeKeyArbiter.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/application/periapp/media/HPrintServiceMng.h"
#include "zivudid/application/periapp/media/HVideoDispatch.h"
#include "zivudid/application/periapp/media/Hdvr.h"
#include "zivudid/application/periapp/serial/HSimRecorder.h"
#include "zivudid/application/periapp/video/HVideoPlayback.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/application/Gui/HMultiButtonResManager.h"
#include "zivudid/component/patient/HExamState.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/framework/widgets/HMenu.h"
#include "zivudid/framework/widgets/HMenuResManager.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"

namespace {

void WithPlaybackProgram(const TempRoot& root) {
  root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nVIDEOPLAYBACKPROCESSPATH=" VIDEO_STANDIN "\n");
  HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
  // This configuration names no layout file: the fixture gives the menus
  // the shipped delay (with none the system menu hides at the first tick
  // the pointer is away, before a case can reach the recorder's menu).
}

// The volume keys' step up, which the arbiter hands to a playing video.
constexpr int32_t kVolumeUpMail = 25243;

bool Running() { return HVideoPlayback::Instance().IsRunning(); }

std::vector<int> StartRecord() {
  const uint8_t* view = HVideoPlayback::Instance().View();
  return view ? std::vector<int>(view + 248, view + 252) : std::vector<int>{};
}

bool PanelItemMasked() { return GetFuncItemCatalog().IsItemMasked(PERIPHERAL_PRESET_FUNC); }

class VideoKeyRoad : public AppFixture {
 protected:
  VideoKeyRoad() : AppFixture(&WithPlaybackProgram) {}
  ~VideoKeyRoad() override { HVideoPlayback::Instance().Stop(); }
  // The recorder chosen in the peripheral record (1 DVR, 2 VCR), then the
  // program set up again as the end of Setup does.
  static void UseRecorder(int32_t device) {
    std::vector<uint8_t> record(kPeriPresetSize, 0);
    HObject asker;
    asker.SendMail(PRINTER_STORE_ID, MAIL_PERI_GET, 15, reinterpret_cast<intptr_t>(record.data()));
    std::memcpy(record.data() + PERI_CURRENT_RECORDER, &device, 4);
    asker.SendMail(PRINTER_STORE_ID, MAIL_PERI_STORE, 6, reinterpret_cast<intptr_t>(record.data()));
    asker.PostMail(MAIL_BROADCAST, LOOP_MAIL_RECONFIGURE, 0, 1);
  }
  // The title of the menu the tool area shows; empty for none, and for the
  // live image's own menu, which has no title.
  static std::string MenuShown() {
    auto* menus = dynamic_cast<HMenuResManager*>(FindObjectById(HMenuResManager::kId));
    const auto* holder = menus ? dynamic_cast<const MenuResUserInfo*>(menus->GetHolder()) : nullptr;
    const auto* spec = holder ? dynamic_cast<const HCascadingMenuSpec*>(holder->menuSpec) : nullptr;
    const char* title = spec ? spec->GetTitle() : nullptr;
    return title ? std::string(title) : std::string();
  }
  static bool ToolAreaOpen() {
    HObject asker;
    return asker.SendMail(kMenuManagerId, MENU_RES_IS_SHOWN, 0, 0) != 0;
  }
  // The name of the soft-key package the bar shows; empty for none.
  static std::string KeysShown() {
    auto* bar = dynamic_cast<HMultiButtonResManager*>(FindObjectById(SOFTKEY_BAR_ID));
    const auto* holder = bar ? dynamic_cast<const MultiButtonResUserInfo*>(bar->GetHolder()) : nullptr;
    return holder && holder->name ? std::string(holder->name) : std::string();
  }
  // The pointer on the menu's corner opens the menu the tool area shows:
  // its row of the function, null when none shows. The corner opens the
  // menu as the pointer arrives, through the menu key, which the recorder's
  // mode may still hold back at that moment; as a user would, the pointer
  // leaves and comes back while no menu shows.
  HMenuElement* MenuRow(int32_t function) {
    const int32_t x = ::Layout("MENU_HOTSPOT_X") + 5, y = ::Layout("MENU_HOTSPOT_Y") + 5;
    HMenuElement* row = nullptr;
    int polls = 0;
    const bool shown = Eventually([&] {
      auto* menus = dynamic_cast<HMenuResManager*>(FindObjectById(HMenuResManager::kId));
      HCascadingMenu* menu = menus ? menus->GetMenu() : nullptr;
      const bool open = menu && menu->IsShown();
      if (!open && polls++ % 20 == 0) {
        WindowInputCapture().MouseMove(x + 300, y + 300);
        WindowInputCapture().MouseMove(x, y);
      }
      row = open ? menu->FindElementById(function) : nullptr;
      return row != nullptr;
    });
    return shown ? row : nullptr;
  }
  // The recorder's link goes on the loop's idle ticks, which the fixture's
  // program gets only as the test moves the clock.
  bool WithTicks(const std::function<bool()>& done) {
    return Eventually([&] {
      for (int i = 0; i < 3; ++i) KernelTickIncrement();
      return done();
    });
  }
};

TEST_F(VideoKeyRoad, WithNoRecorderTheKeyPlaysTheVideoInputUntilItComesAgain) {
  ASSERT_FALSE(PanelItemMasked());
  PostUiInput(VIDEO_KEY_FUNC, UI_CLICK, 0);
  ASSERT_TRUE(Eventually(Running));
  // Device 1, mode 0 for the first input port, the NTSC type, no channel yet.
  EXPECT_EQ(StartRecord(), (std::vector<int>{1, 0, 1, 0xFF}));
  EXPECT_TRUE(PanelItemMasked()) << "the panel's other keys wait for the playback's end";
  auto* video = dynamic_cast<HVideo*>(FindObjectById(HVideo::kId));
  ASSERT_NE(video, nullptr);
  EXPECT_TRUE(video->Playing());
  // A volume step reaches the playback program as its volume control.
  HObject asker;
  asker.SendMail(VOLUME_KEY_ARBITER_ID, kVolumeUpMail, 2, 0);
  EXPECT_EQ(std::vector<int>(HVideoPlayback::Instance().View() + 128, HVideoPlayback::Instance().View() + 130),
            (std::vector<int>{10, 1}));
  PostUiInput(VIDEO_KEY_FUNC, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return !Running(); }));
  EXPECT_FALSE(video->Playing());
  EXPECT_FALSE(PanelItemMasked());
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(VideoKeyRoad, WithTheDvrTheKeyWaitsForTheRecorderAndPlaysItsTitles) {
  UseRecorder(1);
  ASSERT_TRUE(Eventually([] { return dynamic_cast<Hdvr*>(FindObjectById(Hdvr::kId)) != nullptr; }));
  auto* control = dynamic_cast<Hdvr*>(FindObjectById(Hdvr::kId));
  const size_t before = HSimRecorder::Instance().Received().size();
  PostUiInput(VIDEO_KEY_FUNC, UI_CLICK, 0);
  ASSERT_TRUE(WithTicks(Running));
  EXPECT_TRUE(control->InPlayback());
  // Device 1, the first input, the NTSC source.
  EXPECT_EQ(StartRecord(), (std::vector<int>{1, 0, 1, 0}));
  // The recorder was asked whether it is ready (25), then to play from the
  // disc (52) and show its titles (17 with item 8, the menu 252).
  std::vector<int> commands;
  ASSERT_TRUE(WithTicks([&] {
    const auto frames = HSimRecorder::Instance().Received();
    commands.clear();
    for (size_t i = before; i < frames.size(); ++i) commands.push_back(frames[i][2]);
    return commands.size() >= 5;
  }));
  EXPECT_EQ(std::vector<int>(commands.begin(), commands.begin() + 5), (std::vector<int>{25, 52, 17, 252, 17}));
  EXPECT_TRUE(PanelItemMasked());
  // The playback's transport is on its menu and its soft keys.
  EXPECT_EQ(MenuShown(), "DVR Playback Mode");
  EXPECT_EQ(KeysShown(), "Play");
  PostUiInput(VIDEO_KEY_FUNC, UI_CLICK, 0);
  ASSERT_TRUE(WithTicks([&] { return !Running() && !control->InPlayback(); }));
  EXPECT_EQ(MenuShown(), "");
  EXPECT_NE(KeysShown(), "Play");
  EXPECT_FALSE(PanelItemMasked());
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(VideoKeyRoad, WithTheVcrTheKeyWaitsForTheRecordersStatusAndReplays) {
  UseRecorder(2);
  ASSERT_TRUE(Eventually([] { return dynamic_cast<HVcr*>(FindObjectById(HVcr::kId)) != nullptr; }));
  auto* control = dynamic_cast<HVcr*>(FindObjectById(HVcr::kId));
  PostUiInput(VIDEO_KEY_FUNC, UI_CLICK, 0);
  ASSERT_TRUE(WithTicks(Running));
  // The VCR device, the first input.
  EXPECT_EQ(StartRecord(), (std::vector<int>{2, 0, 0, 0}));
  EXPECT_FALSE(control->ReplayStopped());
  // What the program stands at when a wait fails: a menu released (no
  // title) or only hidden, the recorder given up (its box), the last
  // command carried out.
  const auto standing = [&] {
    std::string boxText;
    for (const std::string& b : boxes.shown) boxText += " [" + b + "]";
    return "menu \"" + MenuShown() + "\", tool area " + (ToolAreaOpen() ? "open" : "closed") + ", last command " +
           std::to_string(control->LastExecuted()) + ", boxes" + boxText;
  };
  // The replay's VCR mode shows the VCR's menu; its "VCR Stop" row clicked
  // with the pointer stops the tape once the recorder has answered.
  // The menu is on the screen by itself: the VCR's layer holds back the
  // menu key, so the corner could not open it.
  ASSERT_TRUE(WithTicks([] { return MenuShown() == "VCR Mode" && ToolAreaOpen(); })) << standing();
  // The playback program's first message, sent as it starts, carries code
  // 1, the recorder's play key: the tape plays once the recorder has
  // answered. The stop waits for that play: the program starts apart from
  // this one, and started late on a loaded machine its play came after the
  // stop and was carried out after it.
  ASSERT_TRUE(WithTicks([&] { return control->LastExecuted() == 20750; })) << standing();
  EXPECT_EQ(&control->Context()->Current(), &VcrPlay());
  HMenuElement* stop = MenuRow(VCR_FUNC_STOP);
  ASSERT_NE(stop, nullptr) << standing();
  ClickOn(stop);
  ASSERT_TRUE(WithTicks([&] { return control->LastExecuted() == 20755; })) << standing();
  EXPECT_EQ(&control->Context()->Current(), &VcrStop());
  PostUiInput(VIDEO_KEY_FUNC, UI_CLICK, 0);
  ASSERT_TRUE(WithTicks([&] { return !Running() && control->ReplayStopped(); }));
  EXPECT_TRUE(boxes.shown.empty());
}

// The recorder's record item and its title item in the running program
// with the DVR on the simulated recorder: the record item waits for the
// recorder's answer, names the title after the current exam's patient and
// records; the recorder's reply brings the record menu and its soft keys;
// the title item from that menu names the title again and records.
TEST_F(VideoKeyRoad, TheRecordAndTitleItemsNameTheTitleAfterThePatientAndRecord) {
  UseRecorder(1);
  ASSERT_TRUE(Eventually([] { return dynamic_cast<Hdvr*>(FindObjectById(Hdvr::kId)) != nullptr; }));
  auto* control = dynamic_cast<Hdvr*>(FindObjectById(Hdvr::kId));
  HPatientRecord patient;
  patient.basic->TAG_PatientID = "VET-0082";
  patient.basic->TAG_PatientsLastName = "Rex";
  patient.basic->TAG_PatientsFirstName = "Andr\xE9";
  ASSERT_TRUE(HPatientManager::Instance()->NewExam(&patient, &boxes, nullptr, EXAM_OP_NEW));
  // The titles the recorder was given (set item 26) and its record commands.
  size_t seen = HSimRecorder::Instance().Received().size();
  std::vector<std::string> titles;
  int records = 0;
  auto take = [&] {
    const auto frames = HSimRecorder::Instance().Received();
    for (; seen < frames.size(); ++seen) {
      const std::vector<uint8_t>& f = frames[seen];
      if (f[2] == 16 && f.size() > 8 && f[5] == 26) titles.emplace_back(f.begin() + 8, f.begin() + 8 + (f[6] | f[7] << 8));
      if (f[2] == 3) ++records;
    }
  };
  const std::string title = "VET-0082 Rex Andr\xC3\xA9";
  PostUiInput(DVR_FUNC_RECORD, UI_CLICK, 0);
  ASSERT_TRUE(WithTicks([&] {
    take();
    return records == 1 && control->RecordMenuShown();
  }));
  EXPECT_EQ(titles, std::vector<std::string>{title});
  EXPECT_EQ(MenuShown(), "DVR Record Mode");
  EXPECT_EQ(KeysShown(), "Record");
  PostUiInput(DVR_FUNC_TITLE_RECORD, UI_CLICK, 0);
  ASSERT_TRUE(WithTicks([&] {
    take();
    return records == 2;
  }));
  EXPECT_EQ(titles, (std::vector<std::string>{title, title}));
  // The menu's end gives the menu and the keys back.
  PostUiInput(DVR_FUNC_EXIT_RECORD, UI_CLICK, 0);
  ASSERT_TRUE(WithTicks([&] { return !control->RecordMenuShown(); }));
  EXPECT_EQ(MenuShown(), "");
  EXPECT_NE(KeysShown(), "Record");
  EXPECT_TRUE(boxes.shown.empty());
}

// The record menu used with the pointer: the pointer on the menu's corner
// opens the shown menu, a click on its "Record With Title Name" row gives
// the recorder the title and the record command, and a click on its
// "Exit DVR Record" row ends the menu and gives the soft keys back.
TEST_F(VideoKeyRoad, TheRecordMenusRowsClickedWithThePointerDriveTheRecorder) {
  UseRecorder(1);
  ASSERT_TRUE(Eventually([] { return dynamic_cast<Hdvr*>(FindObjectById(Hdvr::kId)) != nullptr; }));
  auto* control = dynamic_cast<Hdvr*>(FindObjectById(Hdvr::kId));
  size_t seen = HSimRecorder::Instance().Received().size();
  int titles = 0, records = 0;
  auto take = [&] {
    const auto frames = HSimRecorder::Instance().Received();
    for (; seen < frames.size(); ++seen) {
      const std::vector<uint8_t>& f = frames[seen];
      if (f[2] == 16 && f.size() > 8 && f[5] == 26) ++titles;
      if (f[2] == 3) ++records;
    }
  };
  PostUiInput(DVR_FUNC_RECORD, UI_CLICK, 0);
  ASSERT_TRUE(WithTicks([&] {
    take();
    return records == 1 && control->RecordMenuShown();
  }));
  ASSERT_EQ(MenuShown(), "DVR Record Mode");
  HMenuElement* title = MenuRow(DVR_FUNC_TITLE_RECORD);
  ASSERT_NE(title, nullptr);
  ClickOn(title);
  ASSERT_TRUE(WithTicks([&] {
    take();
    return records == 2;
  }));
  EXPECT_EQ(titles, 2) << "the clicked row names the title before it records";
  HMenuElement* exit = MenuRow(DVR_FUNC_EXIT_RECORD);
  ASSERT_NE(exit, nullptr);
  ClickOn(exit);
  ASSERT_TRUE(WithTicks([&] { return !control->RecordMenuShown(); }));
  EXPECT_EQ(MenuShown(), "");
  EXPECT_NE(KeysShown(), "Record");
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
