// Power saving in the running program on the test's clock: the preset idle
// time brings up the screen saver, and the first key of the PC keyboard
// wakes the screen without doing what it otherwise does; the next one does.
// The display brightness the user set survives a restart, a pending update
// of the display's firmware runs at start and is told after it, and the
// panel's display keys pulse the display and show its level.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "support/FindBArea.h"
#include "zivudid/application/HZivudidApp.h"
#include "zivudid/application/UltraSys/FeConsole/HTestScript.h"
#include "zivudid/framework/commontool/ui/HShell.h"
#include "zivudid/application/UltraSys/FeCtrl/HFeCtrlParams.h"
#include "zivudid/application/UltraSys/HProbeIntManager.h"
#include "zivudid/application/Gui/HParamLayer.h"
#include "zivudid/application/periapp/HLCDMonitor.h"
#include "zivudid/application/periapp/keyboard/HPanelDevice.h"
#include "zivudid/application/periapp/keyboard/HSimPanel.h"
#include "zivudid/application/periapp/BatMonitor/HKT30MonitorCtr.h"
#include "zivudid/application/periapp/BatMonitor/HPowerBoardWire.h"
#include "zivudid/application/periapp/BatMonitor/HSimPowerBoard.h"
#include "zivudid/application/periapp/brightness/HBrightnessSetting.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/periapp/driver/HFeRegOverrides.h"
#include "zivudid/application/periapp/driver/HSmbusDev.h"
#include "zivudid/application/periapp/driver/HVideoPrintApp.h"
#include "zivudid/application/periapp/powersave/HPowerSaveCtrl.h"
#include "zivudid/application/periapp/powersave/HPowerSaveMode.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"
#include "zivudid/framework/commontool/HStopwatch.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

uint32_t g_nowMs = 0;
uint32_t TestMs() { return g_nowMs; }

class PowerSaveRoad : public AppFixture {
 protected:
  PowerSaveRoad() : AppFixture(&WithShippedDriveC) {}
  ~PowerSaveRoad() override {
    HPowerSaveCtrlContext::SetClock(nullptr);
    if (HasFailure())
      for (const std::string& line : PowerTraceLines()) std::printf("trace: %s\n", line.c_str());
    // The display the shipped drive started goes with the program.
    app->ReleaseUiSources();
    StopDisplay();
    ResourcePackInstance().Unload();
  }
  static int32_t State() {
    auto* c = dynamic_cast<HPowerSaveCtrlContext*>(FindObjectById(HPowerSaveCtrlContext::kId));
    return c ? c->CurrentStateId() : -1;
  }
  // The idle time passes on the test's clock, and the loop's idle pass
  // tells of it (the loop's own tick count follows the host's clock).
  void Idle(uint32_t ms) {
    g_nowMs += ms;
    HObject loop;
    loop.PublishMail(LOOP_MAIL_IDLE_TICKS, 0, 2);
    Pump();
  }
};

// The display's colour temperature as the peripheral presets keep it.
void StoreColourTemperature(int32_t value) {
  std::vector<uint8_t> record(kPeriPresetSize);
  HObject asker;
  asker.SendMail(PRINTER_STORE_ID, MAIL_PERI_GET, 15, reinterpret_cast<intptr_t>(record.data()));
  PutLE32(record.data() + PERI_COLOR_TEMPERATURE, static_cast<uint32_t>(value));
  asker.SendMail(PRINTER_STORE_ID, MAIL_PERI_STORE, 15, reinterpret_cast<intptr_t>(record.data()));
}

bool Traced(const char* line) {
  const std::vector<std::string> lines = PowerTraceLines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(PowerSaveRoad, TheIdleTimeBringsTheScreenSaverAndAnInputEndsIt) {
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; }));
  ASSERT_EQ(State(), PSC_IDLE);
  // From here the power-save controller's clock is the test's; the presets
  // are read again as after a change (screen saver on after 15 minutes, the
  // factory's).
  g_nowMs = 0;
  HPowerSaveCtrlContext::SetClock(&TestMs);
  // What the panel reported at start (its sliders' places) goes first.
  ASSERT_TRUE(UntilTaken());
  HObject presets;
  presets.SendMail(HPowerSaveCtrlContext::kId, PSC_MAIL_RELOAD_PRESETS, 0, 0);
  ClearPowerTrace();
  // The display's mode it wakes with comes from the presets, and the video
  // output (a board that has its registers) is programmed again from the
  // stored video output mode: the values it holds now are not the stored.
  HSimMultiFunBoard& board = HMultiFunDev::Instance().SimulatedBoard();
  StoreColourTemperature(1);
  board.SetRegister(MFB_LCD_MODE, 0);
  constexpr uint32_t kRevision = 2, kOutputSize = 88, kOutputStandard = 90;
  board.SetRegister(kRevision, 48);
  board.SetRegister(kOutputSize, 0xEE);
  board.SetRegister(kOutputStandard, 0xEE);
  // The probe's socket goes back on the selector once the screen is back.
  struct Selector : HProbeSocketSelector {
    void SelectSocket(int32_t socket) override { selected.push_back(socket); }
    std::vector<int32_t> selected;
  } selector;
  HProbeSocketSelector::Install(&selector);
  // Front-end bits an engineer forced from a test script are on the probe
  // at once, lost with the front end's next write of its blocks, and merged
  // again into what the probe holds once the screen is back.
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  constexpr int32_t kForcedWord = 79;
  constexpr uint32_t kForcedBits = 0x0000FF00;
  const uint32_t forced = ~GetFeRegImage().Ctrl(kForcedWord) & kForcedBits;
  std::string file(4, '\0');
  PutLE32(reinterpret_cast<uint8_t*>(file.data()), forced);
  root.WriteFile("D:\\SERVICE\\forced.bin", file);
  const std::string force = "#ReadFileToFPGA forced.bin 0x813C 1 0xFF00";
  SetServiceShellAllowed(true);
  HTestScript::GetInstance().ExecuteText(force.data(), force.size());
  SetServiceShellAllowed(false);
  EXPECT_EQ(probe->CtrlWord(kForcedWord) & kForcedBits, forced) << "the forced bits did not reach the probe";
  HFeCtrlParams::GetInstance().WriteAll();
  ASSERT_NE(probe->CtrlWord(kForcedWord) & kForcedBits, forced);
  Idle(15 * 60000 - 1000);
  EXPECT_EQ(State(), PSC_IDLE);
  Idle(2000);
  EXPECT_EQ(State(), PSC_SCREEN_SAVER_PRE);
  Idle(0);
  EXPECT_TRUE(Traced("PSM Ctrl: Enter Screensaver mode")) << "nobody objected";
  EXPECT_TRUE(Traced("Enter ScreenSaver Power-Save Mode"));
  EXPECT_TRUE(Frozen()) << "the live picture stops under the saver";
  // An input ends it (the simulated panel's own key report does so at once).
  ASSERT_TRUE(Eventually([] { return State() == PSC_IDLE; }, 5));
  EXPECT_EQ(HPowerSaveModeContext::Instance().CurrentMode(), POWER_MODE_FREEZE);
  EXPECT_EQ(board.Register(MFB_LCD_MODE), 1) << "the display's mode is not back";
  int32_t stored = -1;
  HObject asker;
  asker.SendMail(PRINTER_STORE_ID, MAIL_PERI_VIDEO_OUTPUT, 0, reinterpret_cast<intptr_t>(&stored));
  const HVideoOutputMode output = VideoOutputModeOf(stored);
  EXPECT_EQ(board.Register(kOutputSize), output.sizeCode) << "the video output was not programmed again";
  EXPECT_EQ(board.Register(kOutputStandard), output.ntsc ? 1 : 0);
  EXPECT_EQ(probe->CtrlWord(kForcedWord), (GetFeRegImage().Ctrl(kForcedWord) & ~kForcedBits) | forced)
      << "the forced bits are not back, or the others are not the front end's";
  HFeRegOverrides::GetInstance().Clear();
  HProbeSocketSelector::Install(nullptr);
  EXPECT_EQ(selector.selected, std::vector<int32_t>{HProbeLink::GetInstance().Sockets().current})
      << "the stored socket was not selected again";
  board.SetRegister(kRevision, 0);
  StoreColourTemperature(0);
  // Awake, the keys do what they do.
  ToggleFreeze();
  EXPECT_FALSE(Frozen());
  MKeysToMB();
  EXPECT_EQ(Mode(), 0x2001);

  // On the battery with standby on: the screen goes dark at once and, after
  // the standby time, the host is suspended; back from it, the program is
  // awake again and takes its keys.
  static int32_t suspends = 0;
  suspends = 0;
  HPowerSaveCtrlContext::SetSuspendAction([](bool) {
    ++suspends;
    return true;
  });
  constexpr int32_t kStandbyOn = 23586, kStandbyMinutes = 23588;
  presets.SendMail(GENERAL_STORE_ID, kStandbyOn, 4, 1);
  ASSERT_EQ(presets.SendMail(GENERAL_STORE_ID, kStandbyOn, 9, 0), 1) << "standby stays off";
  const auto standbyMs = static_cast<uint32_t>(presets.SendMail(GENERAL_STORE_ID, kStandbyMinutes, 9, 0)) * 60000;
  ASSERT_GT(standbyMs, 0u);
  presets.SendMail(HPowerSaveCtrlContext::kId, PSC_MAIL_RELOAD_PRESETS, 0, 0);
  ClearPowerTrace();
  HSimPowerBoard& powerBoard = HSimPowerBoard::Instance();
  powerBoard.ClearReceived();
  HKT30MonitorCtr::SignalPowerEvents(POWER_EVENT_ADAPTER_OFF);
  ASSERT_TRUE(Eventually([] { return State() == PSC_IDLE_TO_WAIT_PRE; }, 5)) << "the adapter's loss was not heard";
  Idle(0);
  ASSERT_EQ(State(), PSC_STANDBY_WAIT);
  EXPECT_EQ(HPowerSaveModeContext::Instance().CurrentMode(), POWER_MODE_SCREEN_SAVER);
  EXPECT_TRUE(Frozen());
  Idle(standbyMs);
  EXPECT_EQ(State(), PSC_STANDBY_WAIT) << "the standby time exactly has not run out";
  EXPECT_EQ(suspends, 0);
  Idle(1);
  EXPECT_EQ(suspends, 1) << "the host was not suspended";
  EXPECT_TRUE(Traced("Enter Standby Power-Save Mode"));
  ASSERT_TRUE(Eventually([] { return State() == PSC_IDLE; }, 5)) << "no wake-up from the standby";
  EXPECT_TRUE(Traced("PSM Ctrl: Exit Standby mode"));
  EXPECT_EQ(HPowerSaveModeContext::Instance().CurrentMode(), POWER_MODE_FREEZE);
  // Standby lowered the transmit rails (2 V under a 4 V limit) and its end
  // reset the power board, after which the board stands at its own rails.
  EXPECT_FALSE(Traced("PowerSaveToolkits : Set Phv Failed"));
  EXPECT_FALSE(Traced("PowerSaveToolkits :Reset Arm Failed"));
  std::vector<uint8_t> lowRails{PB_SET_PHV_VOLT, 15, 80, 15, 80, 15, 80, 15, 80, 31, 32, 31, 32, 31, 32, 31, 32, 3};
  std::vector<uint8_t> codes;
  bool railsSent = false;
  for (const std::vector<uint8_t>& r : powerBoard.Received()) {
    codes.push_back(r[0]);
    railsSent = railsSent || (r.size() == 19 && std::equal(lowRails.begin(), lowRails.end(), r.begin()));
  }
  EXPECT_TRUE(railsSent) << "standby's rails did not reach the board";
  const auto rails = std::find(codes.begin(), codes.end(), PB_SET_PHV_VOLT);
  EXPECT_NE(std::find(rails, codes.end(), PB_RESET), codes.end()) << "no board reset after standby's rails";
  HPowerSaveCtrlContext::SetSuspendAction(nullptr);
  presets.SendMail(GENERAL_STORE_ID, kStandbyOn, 4, 0);
  ToggleFreeze();
  EXPECT_FALSE(Frozen()) << "the keys are still held after the standby";
}

// The level file lies in the program's folder: a drive C of the test's own.
class BrightnessRoad : public AppFixture {
 protected:
  BrightnessRoad() : AppFixture(&WithShippedDriveC) {}
  ~BrightnessRoad() override {
    app->ReleaseUiSources();
    StopDisplay();
    ResourcePackInstance().Unload();
  }
};

TEST_F(BrightnessRoad, TheLevelSetLastComesBackAfterARestart) {
  EXPECT_TRUE(GetBrightnessSetting().SetLevel(12));
  EXPECT_FALSE(GetBrightnessSetting().SetLevel(21)) << "the board shows 0 to 20";
  EXPECT_EQ(HMultiFunDev::Instance().SimulatedBoard().Register(75), 12);
  // Off and on: the board forgot its level, and holds an update of the
  // display controller's firmware (its parameter block in the EEPROM).
  HSimMultiFunBoard& board = HMultiFunDev::Instance().SimulatedBoard();
  board.SetRegister(75, 0);
  board.SetRegister(MFB_LCD_UPDATE_PENDING, 1);
  // The presets' colour temperature reaches the board at start.
  StoreColourTemperature(1);
  board.SetRegister(MFB_LCD_MODE, 0);
  const size_t writesBefore = board.RegisterWrites().size();
  Restart();
  EXPECT_EQ(board.Register(75), 12) << "the board got it at start";
  EXPECT_EQ(board.Register(MFB_LCD_MODE), 1) << "the display's mode did not come from the presets";
  // The start put the block into the board's flash with the flash claimed
  // around it, and went on: the result is told once the loop runs.
  std::vector<uint8_t> claims;
  const auto writes = board.RegisterWrites();
  for (size_t i = writesBefore; i < writes.size(); ++i)
    if (writes[i].first == MFB_FLASH_HOST) claims.push_back(writes[i].second);
  EXPECT_EQ(claims, (std::vector<uint8_t>{1, 0}));
  EXPECT_EQ(board.Register(MFB_LCD_UPDATE_PENDING), 0) << "the update is still pending";
  const std::vector<uint8_t> flash = board.FlashChip().Contents();
  const auto& eeprom = HSmbusDev::Instance().SimulatedBus().Eeprom();
  EXPECT_TRUE(std::equal(eeprom.begin(), eeprom.begin() + 92, flash.begin() + 0x70000));
  const std::string told = "Information: Updating LCD succeeded. Please restart to work well.";
  const auto toldCount = [&] { return std::count(boxes.shown.begin(), boxes.shown.end(), told); };
  EXPECT_EQ(toldCount(), 0) << "the box came during the start";
  EXPECT_TRUE(Eventually([&] { return toldCount() == 1; }, 10)) << "the update's result was not told";
  EXPECT_EQ(root.ReadFile("C:\\Corbanite\\app\\exe\\T7\\USERDATA\\LcdLevel.bin"), std::string("\x0c\x00\x00\x00", 4));

  // The panel's display keys: up and down pulse the display's reset line
  // and show the level in its bar; the contrast keys pulse nothing and
  // show nothing. The bar goes once its level is old.
  auto* platform = FindFirstOf<HZivudidPlatform>(app);
  HSimPanel* panel = platform && platform->GetPanelDevice() ? platform->GetPanelDevice()->Simulated() : nullptr;
  ASSERT_NE(panel, nullptr) << "the simulated control panel";
  const auto resets = [] {
    constexpr uint32_t kDisplayResetRegister = 13;
    std::vector<uint8_t> pulses;
    for (const auto& [reg, value] : HMultiFunDev::Instance().SimulatedBoard().RegisterWrites())
      if (reg == kDisplayResetRegister) pulses.push_back(value);
    return pulses;
  };
  const auto bar = [](int32_t id) { return dynamic_cast<HLcdDispCtrl*>(FindObjectById(id)); };
  const struct {
    const char* key;
    std::vector<uint8_t> pulses;
    int32_t shown;
  } keys[] = {{"ScanCode_LcdUp", {3, 2}, HLcdDispCtrl::kBrightnessId},
              {"ScanCode_LcdDown", {1, 0}, HLcdDispCtrl::kBrightnessId},
              {"ScanCode_LcdContrastUp", {}, 0},
              {"ScanCode_LcdContrastDown", {}, 0}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key);
    const size_t before = resets().size();
    ASSERT_TRUE(panel->SendKey(static_cast<uint8_t>(Layout(k.key))));
    if (k.shown) {
      ASSERT_TRUE(Eventually([&] { return resets().size() >= before + 2; })) << "the display was not pulsed";
      const std::vector<uint8_t> all = resets();
      EXPECT_EQ(std::vector<uint8_t>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), k.pulses);
      ASSERT_TRUE(Eventually([&] { return bar(k.shown) != nullptr; })) << "no level bar";
      EXPECT_EQ(bar(k.shown)->GetBar()->GetPos(), 12) << "the bar shows another level";
      EXPECT_EQ(bar(k.shown)->GetText(), std::string("brightness"));
    } else {
      const auto* monitor = dynamic_cast<const HLCDMonitor*>(FindObjectById(HLCDMonitor::kId));
      ASSERT_NE(monitor, nullptr);
      ASSERT_TRUE(Eventually([&] { return monitor->LastContrast() == -1; })) << "the contrast key went nowhere";
      EXPECT_EQ(resets().size(), before) << "a contrast key pulsed the display";
      EXPECT_EQ(bar(HLcdDispCtrl::kContrastId), nullptr);
    }
  }
  HObject loop;
  loop.PublishMail(LOOP_MAIL_IDLE_TICKS, 0, HLcdDispCtrl::kHideAfter + 1);
  EXPECT_TRUE(Eventually([&] { return bar(HLcdDispCtrl::kBrightnessId) == nullptr; })) << "the bar stayed";
  EXPECT_EQ(root.ReadFile("C:\\Corbanite\\app\\exe\\T7\\USERDATA\\LcdLevel.bin"), std::string("\x0c\x00\x00\x00", 4))
      << "the keys lost the level kept";
}

}  // namespace
