// The power board as the running program meets it: the simulated board at
// the far end of the power channel's pseudo-terminal answers the start-up's
// reset and battery status, its reports move the battery icon on the tool
// bar, a low pack voltage on battery opens the shut-down countdown, which
// ends in the program's own power-off, and a stopped fan is reported once,
// also when the sensor chip raises the fan's alarm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "DialogStepDriver.h"
#include "support/GoldenFrame.h"
#include "zivudid/application/HPowerSwitch.h"
#include "zivudid/application/periapp/BatMonitor/HBatMonitor.h"
#include "zivudid/application/periapp/BatMonitor/HKT30MonitorCtr.h"
#include "zivudid/application/periapp/BatMonitor/HPowerBoardWire.h"
#include "zivudid/application/periapp/BatMonitor/HSimPowerBoard.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/periapp/driver/HSmbusDev.h"
#include "zivudid/component/imaging/image/HECGImg.h"
#include "zivudid/component/imaging/views/HHeartRateMark.h"
#include "zivudid/application/UltraSys/Para/HECGScanPara.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealTImg.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HEcgCtrl.h"
#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HPhysioFuncMonitor.h"
#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HSimEcgModule.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HToolBar.h"

namespace {

HFuncToolButton* BatteryIcon() {
  HObject* bar = FindObjectById(SYS_TOOL_BAR_ID);
  for (HObject* c = bar ? bar->GetFirstChild() : nullptr; c; c = c->NextSibling() == bar->GetFirstChild() ? nullptr : c->NextSibling())
    if (auto* b = dynamic_cast<HFuncToolButton*>(c); b && b->GetFuncId() == BATTERY_ICON_ITEM) return b;
  return nullptr;
}

std::string IconPicture() {
  HFuncToolButton* icon = BatteryIcon();
  return icon ? icon->GetPictureName() : "";
}

// The icon's pixels as the screen shows them.
std::vector<uint32_t> IconPixels(int32_t& width, int32_t& height) {
  HGraphObject* g = BatteryIcon();
  if (!g) return {};
  // A tool button keeps its place on the screen.
  const int32_t x = g->GetX(), y = g->GetY();
  width = g->GetWidth();
  height = g->GetHeight();
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  GetFrameDeviceRegistry().Get(0)->ReadBlockEx(x, y, width, height, pixels.data(), width);
  return pixels;
}


std::string HelpBarText() {
  auto* bars = dynamic_cast<HHelpBarResManager*>(FindObjectById(HELP_BAR_MANAGER_ID));
  const char* text = bars && bars->GetHelpBar() ? bars->GetHelpBar()->GetText() : nullptr;
  return text ? text : "";
}

bool SawFrame(uint8_t code) {
  for (const std::vector<uint8_t>& f : HSimPowerBoard::Instance().Received())
    if (!f.empty() && f[0] == code) return true;
  return false;
}

// The ECG band of the first area as the screen shows it: its rectangle,
// the trace's pixels and the columns where an R wave starts (the trace
// reaches 90 rows over the band's foot: the base line stands at row 42,
// the T wave at 59, the R wave at 116).
struct EcgBand {
  HImgRect band{};
  std::vector<uint32_t> pixels;
  std::vector<int32_t> peaks;
};
// The ECG image's parameter link, which passes mails to the ECG image the
// display shows.
constexpr int32_t kEcgLink = 3810;

EcgBand EcgTrace() {
  EcgBand out;
  if (HBaseImgParam::GetEcgCount() == 0) return out;
  out.band = HRealEcgImg::BandOf(HBaseImgParam::GetEcgSn(0));
  const int32_t w = out.band.right - out.band.left, h = out.band.bottom - out.band.top;
  if (w <= 0 || h <= 0) return out;
  out.pixels.assign(static_cast<size_t>(w) * h, 0);
  const HRect r(out.band.left, out.band.top, out.band.right, out.band.bottom);
  if (!GetDisplayDevice(0)->ComposeScreen(out.pixels.data(), w, &r)) return out;
  constexpr uint32_t kTrace = 0x26A211;
  bool above = false;
  for (int32_t x = 0; x < w; ++x) {
    bool high = false;
    for (int32_t y = 0; y < h - 90 && !high; ++y) high = (out.pixels[static_cast<size_t>(y) * w + x] & 0xFFFFFF) == kTrace;
    if (high && !above) out.peaks.push_back(x);
    above = high;
  }
  return out;
}

class BatteryRoad : public AppFixture {
 protected:
  BatteryRoad() : AppFixture(&WithShippedDriveC) { ResetShuttingDownForTests(); }
  ~BatteryRoad() override {
    if (HasFailure())
      for (const std::string& line : PowerTraceLines()) std::printf("trace: %s\n", line.c_str());
    // The next program finds the board on external power with full packs,
    // without an event of this one left over.
    HMultiFunDev::Instance().SimulatedBoard().SetRegister(7, 0);
    HMultiFunDev::Instance().SimulatedBoard().SetRegister(HEcgCtrl::kStatusRegister, 1);
    HSimPowerBoard::Instance().SetPacks(HSimPowerBoard::Packs{});
    ResetShuttingDownForTests();
    // The display the shipped drive started goes with the program.
    app->ReleaseUiSources();
    StopDisplay();
    ResourcePackInstance().Unload();
  }
  bool Boxed(const std::string& text) {
    for (const auto* list : {&boxes.shown, &boxes.questions})
      if (std::find(list->begin(), list->end(), text) != list->end()) return true;
    return false;
  }
};

// The board's reports: the battery level on the icon, then the ECG module
// plugged in on the board (its bit and the board's interrupt) letting the
// ECG scanning asked for switch on, the module's value over its line
// reaching the monitor and the picture's heart-rate mark, and the module
// pulled out switching ECG scanning off again.
TEST_F(BatteryRoad, TheIconAndTheEcgModulesPlugFollowTheBoardsReports) {
  HSimPowerBoard& sim = HSimPowerBoard::Instance();
  ASSERT_TRUE(sim.IsRunning()) << "no board is named: the simulated one stands in";
  // The start-up's reset, then the battery status on the first idle pass.
  ASSERT_TRUE(Eventually([] { return IconPicture() == "Battery_100"; }));
  EXPECT_FALSE(HKT30MonitorCtr::Instance().IsNotReset());
  EXPECT_TRUE(SawFrame(PB_RESET));
  EXPECT_TRUE(SawFrame(PB_SHAKE_HAND));
  HFuncToolButton* icon = BatteryIcon();
  ASSERT_NE(icon, nullptr);
  EXPECT_STREQ(icon->GetToolTipText(), "100%");
  int32_t w = 0, h = 0;
  Pump();
  const std::vector<uint32_t> full = IconPixels(w, h);
  ExpectGoldenFrame(AppGoldenPath("battery_icon_100.png"), full, w, h);

  sim.ClearReceived();
  ASSERT_TRUE(sim.ReportLevel(35));
  ASSERT_TRUE(Eventually([] { return IconPicture() == "Battery_40"; }));
  EXPECT_STREQ(BatteryIcon()->GetToolTipText(), "35%");
  Pump();
  const std::vector<uint32_t> lower = IconPixels(w, h);
  EXPECT_NE(lower, full) << "the screen still shows the full battery";
  ExpectGoldenFrame(AppGoldenPath("battery_icon_40.png"), lower, w, h);
  EXPECT_TRUE(Eventually([] { return SawFrame(PB_REPORT_LEVEL); })) << "the report is echoed";

  HSimEcgPeer& ecg = HSimEcgPeer::Instance();
  ASSERT_TRUE(ecg.IsRunning()) << "no module's line is named: the simulated module stands in";
  ASSERT_TRUE(HEcgCtrl::GetInstance().IsStarted());
  HObject asker;
  ASSERT_EQ(asker.SendMail(PHYSIO_FUNC_MONITOR_ID, HPhysioFuncMonitor::kPresentMail, 0, 0), 0) << "none at start";
  // ECG scanning asked for waits for the module.
  const auto ecgScan = [&asker](uint16_t op, intptr_t data) {
    return asker.SendMail(HECGScanSwitch::kObjectId, HECGScanSwitch::kMailId, op, data);
  };
  ecgScan(ParaOp::kSet, 1);
  EXPECT_EQ(ecgScan(ParaOp::kQuery, 0), 0);
  ecg.Plug(true);
  EXPECT_TRUE(Eventually([] { return HelpBarText() == "ECG Module is plugged-in"; })) << HelpBarText();
  EXPECT_EQ(asker.SendMail(PHYSIO_FUNC_MONITOR_ID, HPhysioFuncMonitor::kPresentMail, 0, 0), 1);
  EXPECT_EQ(ecgScan(ParaOp::kQuery, 0), 1) << "the module is in: ECG scanning on";
  // The front end's ECG channel goes on with it, and the engine takes ECG samples.
  const auto ecgChannel = [] { return HFeImgParam::GetInstance().m_Fe.modes[FE_IMG_ECG] != 0; };
  EXPECT_TRUE(Eventually([&] { return ecgChannel() && g_bModeEcg; }));
  // ECG scanning switched on powers the module on the board.
  HSimMultiFunBoard& board = HMultiFunDev::Instance().SimulatedBoard();
  const auto modulePower = [&board] { return board.Register(HEcgCtrl::kPowerRegister); };
  EXPECT_TRUE(Eventually([&] { return modulePower() == 1 && HEcgCtrl::GetInstance().IsPowered(); }));
  // The probe's ECG channel goes on with it: its lead is swept green across
  // the band at the foot of the live B picture, the R waves a beat apart.
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  EXPECT_TRUE(Eventually([probe] { return (probe->Register(HSimProbe::kEcgChannelRegister) & 1) != 0; }));
  ASSERT_TRUE(Eventually([] { return EcgTrace().peaks.size() >= 3; }))
      << "no ECG trace with its R waves on the screen";
  const EcgBand trace = EcgTrace();
  EXPECT_EQ(trace.band.bottom - trace.band.top, 137) << "the band of ECG size 32";
  EXPECT_GE(trace.band.top, 60) << "inside the picture's ECG area";
  // 16 samples a 96 ms block, so 6 ms a column: a beat of 800 ms is 133
  // columns; one gap may span the sweep's place, where old and new meet.
  int32_t inStep = 0;
  for (size_t i = 1; i < trace.peaks.size(); ++i)
    inStep += std::abs(trace.peaks[i] - trace.peaks[i - 1] - 133) <= 3 ? 1 : 0;
  EXPECT_GE(inStep, static_cast<int32_t>(trace.peaks.size()) - 2) << ::testing::PrintToString(trace.peaks);
  // Frozen, the trace stands as it was, over the loop's passes; live again,
  // it sweeps on.
  ToggleFreeze();
  ASSERT_TRUE(Frozen());
  const EcgBand frozen = EcgTrace();
  Pump();
  Pump();
  EXPECT_TRUE(EcgTrace().pixels == frozen.pixels) << "the frozen trace moved or went";
  EXPECT_GE(frozen.peaks.size(), 3u);
  // Hidden through the ECG link the band goes clear; shown again over the
  // frozen picture the trace is drawn anew from the samples stored, as it
  // stood.
  const auto toggleTrace = [&asker] { return asker.SendMail(kEcgLink, HECGImg::kToggleQuery, 0, -1); };
  EXPECT_EQ(toggleTrace(), 0);
  EXPECT_TRUE(Eventually([] { return EcgTrace().peaks.empty(); })) << "the hidden trace stays on the screen";
  EXPECT_EQ(toggleTrace(), 0);
  EXPECT_TRUE(Eventually([&] { return EcgTrace().peaks == frozen.peaks; })) << "the frozen trace is not drawn again";
  EXPECT_TRUE(EcgTrace().pixels == frozen.pixels) << "the trace drawn again differs from the one that stood";
  ToggleFreeze();
  ASSERT_FALSE(Frozen());
  EXPECT_TRUE(Eventually([&] { return EcgTrace().pixels != frozen.pixels; })) << "the trace stands after the freeze";
  // M/B (F2): the trace runs along the M strip, in its ECG area, beats apart
  // as before; B again (F1) brings it back under the B picture. The module's
  // power dropped while scanning comes back with the scan's restart.
  ASSERT_TRUE(HEcgCtrl::GetInstance().Device().SetPower(false));
  ASSERT_EQ(modulePower(), 0);
  Key(SDLK_F2);
  EXPECT_TRUE(Eventually([&] { return modulePower() == 1; })) << "the scan started without powering the module";
  ASSERT_TRUE(Eventually([] { return Mode() == 0x2001; }));
  EXPECT_TRUE(Eventually([] {
    const EcgBand m = EcgTrace();
    return m.band.left == 485 && m.peaks.size() >= 2 && std::abs(m.peaks[1] - m.peaks[0] - 133) <= 3;
  })) << ::testing::PrintToString(EcgTrace().peaks) << " from " << EcgTrace().band.left;
  Key(SDLK_F1);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; }));
  EXPECT_TRUE(Eventually([] { return EcgTrace().band.left == 160 && EcgTrace().peaks.size() >= 3; }))
      << "the trace does not come back under the B picture";
  // ECG scanning off takes only the module's power: on again, it is powered
  // again, and its channel value comes over its line to the monitor.
  ecgScan(ParaOp::kSet, 0);
  EXPECT_TRUE(Eventually([&] { return !ecgChannel() && modulePower() == 0; }));
  EXPECT_TRUE(HEcgCtrl::GetInstance().IsStarted()) << "the module's line closed with ECG scanning";
  ecgScan(ParaOp::kSet, 1);
  EXPECT_TRUE(Eventually([&] { return ecgChannel() && modulePower() == 1; }));
  ASSERT_TRUE(ecg.SendChannelValue(1, 72));
  EXPECT_TRUE(Eventually([&] { return asker.SendMail(PHYSIO_FUNC_MONITOR_ID, HPhysioFuncMonitor::kLastValueMail, 0, 0) == 72; }));
  // The picture's heart-rate mark follows the module's value.
  auto* heart = dynamic_cast<HHeartRateMark*>(FindObjectById(HHeartRateMark::kObjectId));
  ASSERT_NE(heart, nullptr);
  EXPECT_TRUE(Eventually([heart] { return heart->GetHeartRate() == 72 && heart->GetHeart() != nullptr; }))
      << heart->GetHeartRate();
  ecg.Plug(false);
  EXPECT_TRUE(Eventually([] { return HelpBarText() == "ECG Module is removed or it is broken down"; })) << HelpBarText();
  EXPECT_EQ(asker.SendMail(PHYSIO_FUNC_MONITOR_ID, HPhysioFuncMonitor::kPresentMail, 0, 0), 0);
  EXPECT_EQ(ecgScan(ParaOp::kQuery, 0), 0) << "the module is out: ECG scanning off";
  EXPECT_TRUE(Eventually([&] { return !ecgChannel() && !g_bModeEcg; }));
  EXPECT_TRUE(Eventually([] { return EcgTrace().peaks.empty(); })) << "the trace stays after the module went";
  ecgScan(ParaOp::kSet, 0);
  HEcgCtrl::GetInstance().Device().SetPower(false);
}

TEST_F(BatteryRoad, ALowPackOnBatteryCountsDownToTheProgramsOwnPowerOff) {
  HSimPowerBoard& sim = HSimPowerBoard::Instance();
  ASSERT_TRUE(Eventually([] { return IconPicture() == "Battery_100"; }));
  sim.SetOnBattery(true);
  auto* monitor = dynamic_cast<HKT30Monitor*>(FindObjectById(BOARD_MONITOR_ID));
  ASSERT_NE(monitor, nullptr);
  ASSERT_TRUE(Eventually([monitor] { return !monitor->IsOnExternalPower(); }));

  {
    DialogStepDriver driver(app, {HBatteryWarnDlg::kId});
    std::string firstBody;
    driver.OnNextDialog([&] {
      auto* dialog = dynamic_cast<HBatteryWarnDlg*>(FindObjectById(HBatteryWarnDlg::kId));
      ASSERT_NE(dialog, nullptr);
      firstBody = dialog->GetBody();
      EXPECT_EQ(IconPicture(), "Battery_warn");
      // A minute and a second of idle passes, each a little over a second.
      HObject clock;
      for (int s = 0; s < 60; ++s) clock.PublishMail(LOOP_MAIL_IDLE_TICKS, 0, 101);
      EXPECT_TRUE(dialog->IsRunning()) << "ended before its countdown ran out";
      EXPECT_EQ(dialog->GetCountdown(), 0);
      EXPECT_FALSE(IsShuttingDown());
      clock.PublishMail(LOOP_MAIL_IDLE_TICKS, 0, 101);
    });
    ASSERT_TRUE(sim.ReportLowVoltage(true, 10500));
    ASSERT_TRUE(Eventually([&] { return driver.ran; }));
    EXPECT_EQ(firstBody, "The battery voltage is low,Please connect the power adapter or shutdown!");
    // The program's own exit, on its own thread, after the dialog is gone.
    ASSERT_TRUE(Eventually(&IsShuttingDown));
    EXPECT_EQ(FindObjectById(HBatteryWarnDlg::kId), nullptr);
    EXPECT_TRUE(HMsgManager::IsQuitting());
  }
  sim.ClearReceived();
  ResetShuttingDownForTests();
  Restart();
  EXPECT_TRUE(Eventually([] { return SawFrame(PB_SHUT_DOWN); })) << "the board was told at the peripherals' shut-down";
}

TEST_F(BatteryRoad, ExternalPowerClosesTheCountdown) {
  HSimPowerBoard& sim = HSimPowerBoard::Instance();
  ASSERT_TRUE(Eventually([] { return IconPicture() == "Battery_100"; }));
  sim.SetOnBattery(true);
  DialogStepDriver driver(app, {HBatteryWarnDlg::kId});
  bool ended = false;
  driver.OnNextDialog([&] {
    auto* dialog = dynamic_cast<HBatteryWarnDlg*>(FindObjectById(HBatteryWarnDlg::kId));
    ASSERT_NE(dialog, nullptr);
    HObject clock;
    clock.PublishMail(LOOP_MAIL_IDLE_TICKS, 0, 101);
    EXPECT_EQ(dialog->GetCountdown(), HBatteryWarnDlg::kCountdown - 1);
    sim.SetOnBattery(false);
    clock.PublishMail(LOOP_MAIL_IDLE_TICKS, 0, 101);
    ended = !dialog->IsRunning();
  });
  ASSERT_TRUE(sim.ReportLowVoltage(false, 10400));
  ASSERT_TRUE(Eventually([&] { return driver.ran; }));
  EXPECT_TRUE(ended);
  Pump();
  EXPECT_FALSE(IsShuttingDown());
}

TEST_F(BatteryRoad, AStoppedFanIsReportedOnce) {
  const std::string text = "Warning: CPU fan requires maintenance, please contact the service!";
  HKT30MonitorCtr::SignalAlertEvents(0x800);
  ASSERT_TRUE(Eventually([&] { return Boxed(text); }));
  boxes.shown.clear();
  boxes.questions.clear();
  HKT30MonitorCtr::SignalAlertEvents(0x800);
  Pump();
  EXPECT_FALSE(Boxed(text)) << "a second alert of the same fan";
  HKT30MonitorCtr::SignalAlertEvents(0x2000);
  EXPECT_TRUE(Eventually([&] { return Boxed("Warning: Ventilator requires maintenance, please contact the service!"); }));
}

// The sensor chip's alarm for the left front fan: the board monitor's
// five-second pass reads it and the warning follows.
TEST_F(BatteryRoad, TheSensorChipsFanAlarmReachesItsWarning) {
  HSimSmbusBus& chip = HSmbusDev::Instance().SimulatedBus();
  ASSERT_EQ(HSmbusDev::Instance().GetBus(), &chip);
  chip.RaiseAlarm(0xbd, 0x40);
  EXPECT_TRUE(Eventually([&] { return Boxed("Warning: Ventilator requires maintenance, please contact the service!"); }, 15));
  EXPECT_EQ(chip.Register(SMBUS_MONITOR_CHIP, 0xbd), 0) << "the alarm was read";
  chip.Reset();
}

}  // namespace
