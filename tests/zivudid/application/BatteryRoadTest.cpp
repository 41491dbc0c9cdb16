// The power board as the running program meets it: the simulated board at
// the far end of the power channel's pseudo-terminal answers the start-up's
// reset and battery status, its reports move the battery icon on the tool
// bar, a low pack voltage on battery opens the shut-down countdown, which
// ends in the program's own power-off, and a stopped fan is reported once,
// also when the sensor chip raises the fan's alarm.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "AppFixture.h"
#include "PhysioLamps.h"
#include "ProbeHeld.h"
#include "DialogStepDriver.h"
#include "CineBars.h"
#include "SavedCineRecords.h"
#include "SavedStills.h"
#include "support/GoldenFrame.h"
#include "support/StillFrame.h"
#include "zivudid/peripheral/log/HMonitorLog.h"
#include "zivudid/application/HPowerSwitch.h"
#include "zivudid/application/UltraSys/HImgMenuCtrl.h"
#include "zivudid/application/periapp/BatMonitor/HBatMonitor.h"
#include "zivudid/application/periapp/BatMonitor/HKT30MonitorCtr.h"
#include "zivudid/application/periapp/BatMonitor/HPowerBoardWire.h"
#include "zivudid/application/periapp/BatMonitor/HSimPowerBoard.h"
#include "zivudid/application/periapp/media/HOpticalDiscUI.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/periapp/driver/HSmbusDev.h"
#include "src/kernel/HPowerIds.h"
#include "zivudid/application/preset/HSettingsPresetServers.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/dispmode/HDualTrigModeStates.h"
#include "zivudid/component/imaging/dispmode/HModeObjects.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HECGImg.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/cine/HCinePartition.h"
#include "zivudid/component/imaging/marks/HModeKeyCtrl.h"
#include "zivudid/component/imaging/cine/HCinePlayerCtrl.h"
#include "zivudid/component/imaging/cine/HCinemaState.h"
#include "zivudid/component/imaging/cine/HCineFileContent.h"
#include "zivudid/component/imaging/cine/HCineSyncTable.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/application/UltraSys/Image/HImagingStarter.h"
#include "zivudid/component/imaging/marks/HECGDisplayCtrl.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/component/imaging/views/HHeartRateMark.h"
#include "zivudid/application/UltraSys/Para/HECGScanPara.h"
#include "zivudid/application/UltraSys/Para/HTimeLineScanPara.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HBackFile.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HCurveManager.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgDisplayRenderer.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealTImg.h"
#include "zivudid/component/ultrasys/src/algorithm/thread/HImgWindow.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HEcgCtrl.h"
#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HPhysioFuncMonitor.h"
#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HSimEcgModule.h"
#include "zivudid/framework/widgets/HCommonDlgManager.h"
#include "zivudid/framework/widgets/HStockDialogs.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HToolBar.h"
#include "StoredImgPreset.h"

namespace {

// In the bar's row or in its popup.
HFuncToolButton* BatteryIcon() { return SysToolBarButton(BATTERY_ICON_ITEM); }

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

// Of the ECG record of the area (index among the records), or of the
// current one (area -1).
EcgBand EcgTraceOf(int32_t area) {
  EcgBand out;
  if (HBaseImgParam::GetEcgCount() <= area) return out;
  // The time-line thread draws a frozen trace anew column by column, from
  // its mailbox in order: once it has answered a request of nobody's, every
  // redraw asked for before it stands whole on the screen.
  HRealImgTool::SendToThreadWithin(GetImgWindow(IMG_WINDOW_TIMELINE), 0, 99, 0, 500, nullptr);
  const int32_t sn = area < 0 ? HBaseImgParam::GetInstance()->GetCurEcgSn() : HBaseImgParam::GetEcgSn(area);
  out.band = HRealEcgImg::BandOf(sn);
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
// Of the first area's ECG record, or of the current one (current true).
EcgBand EcgTrace(bool current = false) { return EcgTraceOf(current ? -1 : 0); }

// The trace curve of the curve layer over a band: its dots, the pixels the
// screen shows green where the curve has none, and the curve's green pixels
// the screen shows otherwise (views over the overlay, the sync mark, may
// cover a few).
struct CurveInBand {
  int64_t dots = 0, shownOffCurve = 0, covered = 0;
};
CurveInBand TraceCurveIn(const EcgBand& b) {
  CurveInBand out;
  const int32_t w = b.band.right - b.band.left;
  for (size_t i = 0; w > 0 && i < b.pixels.size(); ++i) {
    HColorDot dot{static_cast<uint16_t>(b.band.left + static_cast<int32_t>(i) % w),
                  static_cast<uint16_t>(b.band.top + static_cast<int32_t>(i) / w), 0};
    HCurveManager::GetInstance().GetDot(HCurveManager::kTraceCurve, dot);
    out.dots += dot.colour != 0;
    const bool green = dot.colour == 0x26A211u, shown = (b.pixels[i] & 0xFFFFFF) == 0x26A211u;
    out.shownOffCurve += shown && !green;
    out.covered += green && !shown;
  }
  return out;
}

// The trace's sync mark as the screen shows it in a band: its magenta
// pixels, the top row they start on and the leftmost pixel of that row.
struct SyncMarkSeen {
  int32_t count = 0, top = -1, left = -1;
};
SyncMarkSeen SyncMarkOf(const EcgBand& b) {
  SyncMarkSeen out;
  const int32_t w = b.band.right - b.band.left;
  for (size_t i = 0; w > 0 && i < b.pixels.size(); ++i) {
    if ((b.pixels[i] & 0xFFFFFF) != 0xFF00FF) continue;
    const auto x = static_cast<int32_t>(i % static_cast<size_t>(w)), y = static_cast<int32_t>(i / static_cast<size_t>(w));
    if (out.count++ == 0) out.top = y, out.left = x;
    if (y == out.top) out.left = std::min(out.left, x);
  }
  return out;
}

// A window of the two-B layout: its own start, the pair's size; and what
// the screen shows there.
HImgRect PairWindow(const std::string& start) {
  const HLayoutInfoFile& l = HLayoutInfoFile::Instance();
  const int32_t x = l.GetValue((start + "StartX").c_str()), y = l.GetValue((start + "StartY").c_str());
  return HImgRect{x, y, x + l.GetValue("BBWinWidth"), y + l.GetValue("BBWinHeight")};
}
std::vector<uint32_t> ScreenPixels(const HImgRect& rect) {
  const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  std::vector<uint32_t> pixels(static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)), 0);
  const HRect r(rect.left, rect.top, rect.right, rect.bottom);
  if (pixels.empty() || !GetDisplayDevice(0)->ComposeScreen(pixels.data(), w, &r)) pixels.clear();
  return pixels;
}
int32_t Lit(const std::vector<uint32_t>& pixels) {
  return static_cast<int32_t>(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; }));
}
int32_t CountColour(const std::vector<uint32_t>& pixels, uint32_t colour) {
  return static_cast<int32_t>(
      std::count_if(pixels.begin(), pixels.end(), [colour](uint32_t p) { return (p & 0xFFFFFF) == colour; }));
}
// The ECG triggers (header byte 8) of the newest frames of the B cine.
std::vector<uint8_t> NewestTriggers(int32_t n) {
  std::vector<uint8_t> triggers;
  HCineMemoryAccess cine(CINE_KIND_2D, 0);
  if (!cine || cine->GetFrameCount() < n) return triggers;
  std::vector<uint8_t> frame(static_cast<size_t>(cine->GetFrameSize()), 0);
  for (int32_t i = cine->GetLastIndex() - n + 1; i <= cine->GetLastIndex(); ++i)
    if (cine->ReadFrame(frame.data(), cine->GetFrameSize(), i)) triggers.push_back(frame[8]);
  return triggers;
}

// At least two R waves a beat (133 columns) apart.
bool BeatsApart(const EcgBand& trace) {
  for (size_t i = 1; i < trace.peaks.size(); ++i)
    if (std::abs(trace.peaks[i] - trace.peaks[i - 1] - 133) <= 3) return true;
  return false;
}

// The layout's ECG window of a display: its left edge and its rows.
struct EcgWindow {
  int32_t left, top, bottom;
};
// A window without a size of its own takes the pair's (size).
EcgWindow LayoutEcgWindow(const std::string& stem, const std::string& size = "") {
  const HLayoutInfoFile& l = HLayoutInfoFile::Instance();
  const auto value = [&](const std::string& key, const char* what) { return l.GetValue((key + what).c_str()); };
  return {value(stem, "StartX"), value(stem, "StartY"), value(stem, "StartY") + value(size.empty() ? stem : size, "Height")};
}

// The ECG records a saved file's frame region keeps beside the pictures of
// an area (none when it keeps no ECG section); false when the file does not
// read.
bool SavedEcgRecords(const TempRoot& root, const std::filesystem::path& file, std::vector<std::vector<uint8_t>>& records,
                     int32_t area = 0) {
  HCineFileContent saved;
  HCineSyncTable savedSync;
  HOwnFileInfo savedInfo;
  std::string path = "D:\\" + std::filesystem::relative(file, root.Host("D:\\")).string();
  std::replace(path.begin(), path.end(), '/', '\\');
  if (!saved.Load(path, &savedSync, &savedInfo)) return false;
  std::array<int32_t, HOwnFile::kSavedAreas> savedBc{};
  for (int32_t i = 0; i < saved.parts.bcCount; ++i) savedBc[static_cast<size_t>(i)] = saved.parts.bc[static_cast<size_t>(i)].frameCount;
  if (!HOwnFile::ReadChannelFrames(path, savedInfo, HOwnFile::kSavedEcg, area, savedBc, records)) records.clear();
  return true;
}

// Opens the strip's thumbnail of a file as a double click does.
bool OpenThumbnail(HImageListWindow* strip, const std::string& name) {
  HThumbCtrl* thumbs = strip ? strip->GetThumbCtrl() : nullptr;
  int32_t row = -1;
  if (!thumbs || !thumbs->FindRow(name.c_str(), row)) return false;
  HChildMessage activated{HImageListWindow::kListId, IV_ACTIVATED, 0, row, 0};
  strip->OnChildMail(activated);
  return true;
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
  // ECG scanning asked for and the module plugged in: the live trace is
  // drawn and the picture scans.
  void StartLiveEcg() {
    ASSERT_TRUE(HSimEcgPeer::Instance().IsRunning());
    m_asker.SendMail(HECGScanSwitch::kObjectId, HECGScanSwitch::kMailId, ParaOp::kSet, 1);
    HSimEcgPeer::Instance().Plug(true);
    ASSERT_TRUE(Eventually([] { return g_bModeEcg && EcgTrace().peaks.size() >= 3; })) << "no live ECG trace";
    ASSERT_TRUE(UntilLive());
  }
  void StopLiveEcg() {
    HSimEcgPeer::Instance().Plug(false);
    EXPECT_TRUE(Eventually([] { return !g_bModeEcg; }));
    m_asker.SendMail(HECGScanSwitch::kObjectId, HECGScanSwitch::kMailId, ParaOp::kSet, 0);
    HEcgCtrl::GetInstance().Device().SetPower(false);
  }
  // Keys at a user's pace: the next key comes once the display it left
  // scans its B picture (a mode change empties the 2-D cine at once), so
  // that the picture PW+B holds beside the spectrum is one it scanned.
  // Pressed within the first frame's time, no B picture would be held.
  void PressInTurn(const std::vector<int32_t>& keys) {
    for (size_t k = 0; k < keys.size(); ++k) {
      Key(keys[k]);
      if (k + 1 < keys.size()) {
        ASSERT_TRUE(Eventually([] { return StoredFrames(CINE_KIND_2D) > 0; })) << "key " << keys[k];
      }
    }
  }
  // A saved cine opened from the strip while scanning: it stands frozen
  // with exactly its ECG records in the channel.
  void OpenLiveFromTheStrip(const std::string& file, size_t records) {
    if (Frozen()) ToggleFreeze();
    ASSERT_TRUE(Eventually([] { return !Frozen(); }));
    ASSERT_TRUE(Eventually([&] { return OpenThumbnail(ImageStrip(), std::filesystem::path(file).filename().string()); }));
    ASSERT_TRUE(Eventually([&] { return Frozen() && StoredFrames(CINE_KIND_ECG) == static_cast<int32_t>(records); }))
        << StoredFrames(CINE_KIND_ECG) << " records in the channel, " << records << " in the file";
  }
  // A later picture scanned after those before it, its trace recorded
  // beside it: the dual display's right picture (area 1) or the quad
  // display's fourth (area 3).
  void ScanALaterPicture(int32_t area) {
    Key(SDLK_F1);
    ASSERT_TRUE(Eventually([] { return Mode() == 0x1101 && !Frozen(); })) << std::hex << Mode();
    const intptr_t first = area == 1 ? 0x1211 : 0x1301;
    for (int32_t shown = 0; shown <= area; ++shown) {
      if (area == 1) {
        Key(SDLK_d, kCtrl);
      } else {
        SetPanelSecondFunctionHeld(true);
        Key(SDLK_q);
        SetPanelSecondFunctionHeld(false);
      }
      if (shown < area) {
        ASSERT_TRUE(Eventually([&] { return Mode() == first + shown && StoredFrames(CINE_KIND_2D, shown) > 5; }))
            << std::hex << Mode();
      }
    }
    ASSERT_TRUE(Eventually([&] {
      return Mode() == first + area && StoredFrames(CINE_KIND_2D, area) > 20 && StoredFrames(CINE_KIND_ECG, area) > 40;
    }, 30)) << StoredFrames(CINE_KIND_2D, area) << " frames, " << StoredFrames(CINE_KIND_ECG, area) << " ECG records of area "
            << area;
  }
  // Ctrl+S in cine compare: the cine file it saved.
  void SaveInCompare(std::string& file) {
    const std::vector<std::string> before = SavedCineFiles(root);
    Key(SDLK_s, kCtrl);
    ASSERT_TRUE(Eventually([&] { return SavedCineFiles(root).size() == before.size() + 1; }))
        << "no cine saved in compare: " << ::testing::PrintToString(boxes.shown);
    for (const std::string& f : SavedCineFiles(root))
      if (std::find(before.begin(), before.end(), f) == before.end()) file = f;
  }
  // Cine compare and the freeze left, the file opened from the strip:
  // picture `area` reviews the loop of `frames` saved from stampFirst on,
  // standing at the frame of stampAt, and the single picture's window is
  // drawn.
  void ExpectCompareReview(const std::string& file, int32_t area, int32_t frames, int32_t stampFirst, int32_t stampAt) {
    PostUiInput(IMG_FUNC_CINE_COMPARE, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([] { return Mode() != 0xB000; })) << std::hex << Mode();
    ToggleFreeze();
    ASSERT_TRUE(Eventually([] { return !Frozen(); }));
    ASSERT_TRUE(Eventually([&] { return OpenThumbnail(ImageStrip(), std::filesystem::path(file).filename().string()); }));
    EXPECT_TRUE(Eventually([&] { return Frozen() && Mode() == 0x1101 + area; })) << std::hex << Mode();
    Pump();
    auto* reviewed = dynamic_cast<HImg*>(FindObjectById(HBackendControllers::kFirstBImageId + area));
    auto* player = reviewed ? dynamic_cast<HCinePlayer*>(reviewed->GetCinePlayer()) : nullptr;
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetFrameCount(), frames) << "the file holds another loop";
    // The file holds the saved loop alone: review plays and saves all of it.
    EXPECT_EQ(std::pair(player->GetRangeStart(), player->GetRangeEnd()), std::pair(player->GetFirst(), player->GetLast()))
        << "the review's range is not the file's loop";
    const HFrozenRange& opened = HCineInterface::GetInstance().GetFrozenRange(HCineFamily::Bc, area);
    const int32_t shown = player->GetCurrent() - player->GetFirst() + 1;
    ASSERT_TRUE(shown >= 1 && shown <= static_cast<int32_t>(opened.frames.size())) << shown;
    EXPECT_EQ(opened.frames.front().stamp, stampFirst) << "the file's loop starts elsewhere";
    EXPECT_EQ(opened.frames[static_cast<size_t>(shown - 1)].stamp, stampAt)
        << "the review does not stand at the controlled side's frame";
    // And the screen shows it: the single picture's window is drawn.
    const EcgWindow single = LayoutEcgWindow("SingleBWin");
    const HImgRect window{single.left, single.top, single.left + HLayoutInfoFile::Instance().GetValue("SingleBWinWidth"),
                          single.bottom};
    const int32_t windowPixels = (window.right - window.left) * (window.bottom - window.top);
    EXPECT_TRUE(Eventually([&] { return Lit(ScreenPixels(window)) > windowPixels / 10; }))
        << Lit(ScreenPixels(window)) << " of " << windowPixels << " pixels drawn";
  }
  HObject m_asker;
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
  // The shipped disc's button fills the bar: it goes behind the expand
  // arrow, and the battery keeps its place in the row.
  ASSERT_TRUE(Eventually([] { return SysToolBarButton(DISC_BUTTON_FUNC) != nullptr; }));
  EXPECT_FALSE(InSysBarRow(DISC_BUTTON_FUNC));
  ASSERT_TRUE(InSysBarRow(BATTERY_ICON_ITEM));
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
  // The trace stands on the curve layer: every green pixel the screen
  // shows is the trace curve's.
  const CurveInBand standing = TraceCurveIn(frozen);
  EXPECT_GT(standing.dots, 500);
  EXPECT_EQ(standing.shownOffCurve, 0);
  EXPECT_LT(standing.covered, standing.dots / 10);
  // Hidden through the ECG link the band goes clear; shown again over the
  // frozen picture the trace is drawn anew from the samples stored, as it
  // stood.
  const auto toggleTrace = [&asker] { return asker.SendMail(kEcgLink, HECGImg::kToggleQuery, 0, -1); };
  EXPECT_EQ(toggleTrace(), 0);
  EXPECT_TRUE(Eventually([] { return EcgTrace().peaks.empty(); })) << "the hidden trace stays on the screen";
  EXPECT_EQ(TraceCurveIn(EcgTrace()).dots, 0) << "the hidden trace stays on the curve layer";
  EXPECT_EQ(toggleTrace(), 0);
  EXPECT_TRUE(Eventually([&] { return EcgTrace().peaks == frozen.peaks; })) << "the frozen trace is not drawn again";
  EXPECT_TRUE(EcgTrace().pixels == frozen.pixels) << "the trace drawn again differs from the one that stood";
  // The "ECG" key of the physio menu does the same while frozen; its
  // controller answers whether the trace shows, which the key's lamp reads.
  const auto ecgKey = [this] {
    PostUiInput(53443, UI_CLICK, 0);
    Pump();
  };
  const auto keyLit = [&asker] {
    return asker.SendMail(HECGDisplayCtrl::kObjectId, HECGDisplayCtrl::kToggleMail, ParaOp::kQuery, 0);
  };
  EXPECT_EQ(keyLit(), 1);
  ecgKey();
  EXPECT_TRUE(Eventually([] { return EcgTrace().peaks.empty(); })) << "the ECG key leaves the frozen trace";
  EXPECT_EQ(keyLit(), 0);
  ecgKey();
  EXPECT_TRUE(Eventually([&] { return EcgTrace().pixels == frozen.pixels; })) << "the ECG key does not bring it back";
  EXPECT_EQ(keyLit(), 1);
  // The sync mark: a magenta triangle on the trace's zero line (the band's
  // row 131) over the reviewed record, first the newest at the right edge
  // (the triangle cut there); a step back moves it left with the record,
  // whole; hiding the trace hides it and showing brings it back in place.
  const int32_t bandWidth0 = frozen.band.right - frozen.band.left;
  const SyncMarkSeen newestMark = SyncMarkOf(EcgTrace());
  EXPECT_EQ(newestMark.top, 131);
  EXPECT_EQ(newestMark.left, bandWidth0 - 3);
  EXPECT_EQ(newestMark.count, 5) << "the triangle's part inside the band";
  auto* firstEcg = dynamic_cast<HImg*>(FindObjectById(HECGImg::kFirstObjectId));
  auto* firstPhysio = firstEcg ? dynamic_cast<HPhysioPlayer*>(firstEcg->GetCinePlayer()) : nullptr;
  ASSERT_NE(firstPhysio, nullptr);
  {
    HObject panel;
    const HPhysioTraceWindow& w = firstPhysio->GetTraceWindow();
    for (int32_t i = 0; i < 200 && w.marker > bandWidth0 - 40; ++i) {
      panel.SendMail(KNOB_MANAGER_ID, INPUT_MAIL_KNOB_STEP, 3, 1);
      app->RunPass();
    }
    ASSERT_LE(w.marker, bandWidth0 - 40) << "the knob leaves the reviewed record";
    EXPECT_TRUE(Eventually([&] {
      const SyncMarkSeen m = SyncMarkOf(EcgTrace());
      return m.count == 12 && m.top == 131 && m.left == w.marker - 2;
    })) << SyncMarkOf(EcgTrace()).left << " for the record at " << w.marker;
  }
  const SyncMarkSeen steppedMark = SyncMarkOf(EcgTrace());
  {
    // The whole triangle as drawn over the reviewed record, apart from the
    // trace under it (which moves with the beat the freeze caught).
    const EcgBand b = EcgTrace();
    const int32_t w = b.band.right - b.band.left, h = b.band.bottom - b.band.top;
    constexpr int32_t kWidth = 13, kHeight = 8;
    const int32_t x0 = steppedMark.left - 4, y0 = steppedMark.top - 2;
    ASSERT_TRUE(x0 >= 0 && x0 + kWidth <= w && y0 >= 0 && y0 + kHeight <= h);
    std::vector<uint32_t> mark(static_cast<size_t>(kWidth * kHeight), 0);
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        const uint32_t p = b.pixels[static_cast<size_t>((y0 + y) * w + x0 + x)] & 0xFFFFFF;
        mark[static_cast<size_t>(y * kWidth + x)] = p == 0xFF00FF ? p : 0;
      }
    ExpectGoldenFrame(AppGoldenPath("ecg_sync_mark.png"), mark, kWidth, kHeight);
  }
  EXPECT_EQ(toggleTrace(), 0);
  EXPECT_TRUE(Eventually([] { return SyncMarkOf(EcgTrace()).count == 0; })) << "the mark stays with the trace hidden";
  EXPECT_EQ(toggleTrace(), 0);
  EXPECT_TRUE(Eventually([&] {
    const SyncMarkSeen m = SyncMarkOf(EcgTrace());
    return m.count == 12 && m.left == steppedMark.left;
  }));
  // Frozen, "ECG Position" (physio page) moves the reviewed trace: at 10 the
  // band's highest row stands half way down the ECG window less half a band,
  // the same trace drawn there again with its mark; back at 0, at the foot.
  const int32_t halfWay = firstEcg->GetRectY() + (firstEcg->GetRectHeight() - 1) / 2 - 68 - 4;
  // What the steps compare with: the trace shown again once the loop's
  // passes leave it as it was.
  EcgBand atFoot = EcgTrace();
  EXPECT_TRUE(Eventually([&] {
    const EcgBand b = EcgTrace();
    const bool steady = b.pixels == atFoot.pixels;
    atFoot = b;
    return steady;
  })) << "the trace shown again does not settle";
  ASSERT_LT(halfWay, atFoot.band.top - 100);
  const auto ecgPosition = [&asker] { return asker.SendMail(kEcgLink, HEcgWinPos::kMailId, ParaOp::kQuery, 0); };
  ASSERT_EQ(ecgPosition(), 0);
  PostUiInput(53290, UI_INC_DEC, 10);
  EXPECT_TRUE(Eventually([&] { return ecgPosition() == 10; }));
  EXPECT_TRUE(Eventually([&] {
    const EcgBand b = EcgTrace();
    const SyncMarkSeen m = SyncMarkOf(b);
    return b.band.top == halfWay && b.peaks == atFoot.peaks && m.count == 12 && m.top == 131 &&
           m.left == steppedMark.left;
  })) << EcgTrace().band.top << " for " << halfWay << ", mark at row " << SyncMarkOf(EcgTrace()).top;
  PostUiInput(53290, UI_INC_DEC, -10);
  EXPECT_TRUE(Eventually([&] {
    const EcgBand b = EcgTrace();
    return ecgPosition() == 0 && b.band.top == atFoot.band.top && b.pixels == atFoot.pixels;
  })) << "the trace does not come back to the foot as it stood";
  // The trace leads the review by its rate, but the cine bar under the B
  // picture counts B frames, and the review answers the frame on show and
  // the count in those numbers too (an export comes back to that frame): a
  // trackball step moves all of them on by one frame.
  const auto reviewCount = [&asker] {
    return std::to_string(asker.SendMail(CHIEF_CTRL_ID, HCineMail::kCurrent, 0, 0)) + "/" +
           std::to_string(asker.SendMail(CHIEF_CTRL_ID, HCineMail::kFrameCount, 0, 0));
  };
  const auto barCount = [] {
    const std::vector<HCineProgressGraph*> bars = ShownCineBars();
    return bars.size() == 1 && bars[0]->GetLabel()->GetText() ? std::string(bars[0]->GetLabel()->GetText()) : "";
  };
  const std::string counted = barCount();
  EXPECT_FALSE(counted.empty()) << "no cine bar under the frozen B picture";
  EXPECT_EQ(reviewCount(), counted);
  for (int32_t i = 0; i < 8 && barCount() == counted; ++i) {
    asker.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, static_cast<intptr_t>(static_cast<uint16_t>(-6)));
    Pump();
  }
  EXPECT_NE(barCount(), counted) << "a step leaves the counter";
  EXPECT_EQ(std::stoi(counted) - std::stoi(barCount()), 1) << counted << " to " << barCount();
  EXPECT_EQ(reviewCount(), barCount());
  ToggleFreeze();
  ASSERT_FALSE(Frozen());
  EXPECT_TRUE(Eventually([&] { return EcgTrace().pixels != frozen.pixels; })) << "the trace stands after the freeze";
  EXPECT_TRUE(Eventually([] { return SyncMarkOf(EcgTrace()).count == 0; })) << "the mark outlives the review";
  // Live beside the B picture the key switches ECG scanning: off, the
  // channel stops and the band clears; on again, the trace sweeps anew.
  ecgKey();
  EXPECT_EQ(ecgScan(ParaOp::kQuery, 0), 0) << "the ECG key leaves ECG scanning on";
  EXPECT_TRUE(Eventually([&] { return !ecgChannel() && EcgTrace().peaks.empty(); }));
  EXPECT_EQ(keyLit(), 0);
  ecgKey();
  EXPECT_EQ(ecgScan(ParaOp::kQuery, 0), 1);
  EXPECT_TRUE(Eventually([] { return BeatsApart(EcgTrace()); })) << "the trace does not sweep again";
  EXPECT_EQ(keyLit(), 1);
  // Live, "ECG Position" lifts the sweeping trace the same way; back at 0
  // the band runs along the foot again.
  const HImgRect footBand = EcgTrace().band;
  ASSERT_EQ(ecgPosition(), 0);
  PostUiInput(53290, UI_INC_DEC, 10);
  EXPECT_TRUE(Eventually([&] { return ecgPosition() == 10; }));
  EXPECT_TRUE(Eventually([&] {
    const EcgBand b = EcgTrace();
    return b.band.top == halfWay && BeatsApart(b);
  })) << EcgTrace().band.top << " for " << halfWay;
  EXPECT_TRUE(Eventually([&] { return ScreenPixels(footBand) != ScreenPixels(EcgTrace().band); }));
  PostUiInput(53290, UI_INC_DEC, -10);
  EXPECT_TRUE(Eventually([&] { return ecgPosition() == 0 && EcgTrace().band.top == footBand.top; }));
  EXPECT_TRUE(Eventually([] { return BeatsApart(EcgTrace()); })) << "the trace does not sweep at the foot again";
  // The physio page's "ECG Gain" steps the level the module amplifies the
  // trace with: the module is sent its window, the level's share of 127
  // for the top level of 30; the opposite step sends the first again. Its "Speed" steps the one
  // sweep speed of the time-line modes, which the front end takes.
  {
    const auto level = [&asker] {
      return asker.SendMail(HEcgFeParamSet::kObjectId, HEcgFeParamSet::kMails[HEcgFeParamSet::kLevel], ParaOp::kQuery, 0);
    };
    const auto moduleWindow = [&ecg] {
      int32_t window = -1;
      for (const std::vector<uint8_t>& f : ecg.Module().Frames())
        if (f.size() > EcgFrame::kWireHeader && f[EcgFrame::kCommand] == EcgFrame::kWindow) window = f[EcgFrame::kWireHeader];
      return window;
    };
    const intptr_t first = level();
    const int32_t step = first < 30 ? 1 : -1;
    const auto window = [](intptr_t l) { return std::min(127, static_cast<int32_t>(static_cast<double>(l) * 127.0 / 30.0)); };
    PostUiInput(53315, UI_INC_DEC, step);
    ASSERT_TRUE(Eventually([&] { return level() == first + step; })) << "the gain key steps nothing";
    EXPECT_TRUE(Eventually([&] { return moduleWindow() == window(first + step); })) << moduleWindow();
    PostUiInput(53315, UI_INC_DEC, -step);
    ASSERT_TRUE(Eventually([&] { return level() == first; }));
    EXPECT_TRUE(Eventually([&] { return moduleWindow() == window(first); })) << moduleWindow();
    const auto speed = [&asker] { return asker.SendMail(HMDESpeed::kObjectId, HMDESpeed::kMailId, ParaOp::kQuery, 0); };
    const intptr_t pace = speed();
    PostUiInput(53773, UI_INC_DEC, 1);
    ASSERT_TRUE(Eventually([&] { return speed() != pace; })) << "the physio page's Speed steps nothing";
    EXPECT_EQ(GetFeParaInfo().M_LineCount, HMDESpeed::SpeedFactor(static_cast<int32_t>(speed())));
    PostUiInput(53773, UI_INC_DEC, -1);
    ASSERT_TRUE(Eventually([&] { return speed() == pace; }));
    EXPECT_EQ(GetFeParaInfo().M_LineCount, HMDESpeed::SpeedFactor(static_cast<int32_t>(pace)));
  }
  // M/B (F2): the trace runs along the M strip, in its ECG area, beats apart
  // as before; B again (F1) brings it back under the B picture. The module's
  // power dropped while scanning comes back with the scan's restart.
  ASSERT_TRUE(HEcgCtrl::GetInstance().Device().SetPower(false));
  ASSERT_EQ(modulePower(), 0);
  MKeysToMB();
  EXPECT_TRUE(Eventually([&] { return modulePower() == 1; })) << "the scan started without powering the module";
  ASSERT_TRUE(Eventually([] { return Mode() == 0x2001; }));
  EXPECT_TRUE(Eventually([] {
    const EcgBand m = EcgTrace();
    return m.band.left == 485 && m.peaks.size() >= 2 && std::abs(m.peaks[1] - m.peaks[0] - 133) <= 3;
  })) << ::testing::PrintToString(EcgTrace().peaks) << " from " << EcgTrace().band.left;
  // Frozen in M/B the trace is reviewed with the strip: the band holds the
  // ECG records up to the one of the reviewed line, that one at its right
  // edge; the knob stepping the review back draws an earlier stretch, the
  // trace moved right by as many records as the window went back.
  const int32_t bandWidth = EcgTrace().band.right - EcgTrace().band.left;
  ASSERT_TRUE(Eventually([&] { return StoredFrames(CINE_KIND_ECG) > bandWidth + 50; }));
  ToggleFreeze();
  ASSERT_TRUE(Frozen());
  auto* ecgImage = dynamic_cast<HImg*>(FindObjectById(HECGImg::kFirstObjectId));
  auto* physio = ecgImage ? dynamic_cast<HPhysioPlayer*>(ecgImage->GetCinePlayer()) : nullptr;
  ASSERT_NE(physio, nullptr);
  const HPhysioTraceWindow& window = physio->GetTraceWindow();
  ASSERT_TRUE(Eventually([&] { return window.width == bandWidth && window.end - window.start + 1 == bandWidth; }))
      << window.start << ".." << window.end << " of " << window.width;
  const int32_t newest = window.end;
  const EcgBand reviewed = EcgTrace();
  EXPECT_GE(reviewed.peaks.size(), 2u);
  // The strip leads the review; the ECG record of its line is the last one
  // at or before the line's time, so the first steps back may keep it.
  HObject panel;
  for (int32_t i = 0; i < 600 && window.end == newest; ++i) {
    panel.SendMail(KNOB_MANAGER_ID, INPUT_MAIL_KNOB_STEP, 3, 1);
    app->RunPass();
  }
  ASSERT_LT(window.end, newest) << "the knob leaves the ECG window where it was";
  EXPECT_EQ(window.end - window.start + 1, bandWidth);
  const int32_t rows = reviewed.band.bottom - reviewed.band.top;
  // The trace's own pixels (the strip under the band moves by its lines,
  // and its review line and labels stand over a few of them).
  const auto traced = [](const EcgBand& b, int32_t x, int32_t y, int32_t width) {
    return (b.pixels[static_cast<size_t>(y * width + x)] & 0xFFFFFF) == 0x26A211;
  };
  // Trace pixels of the band now and of the reviewed band moved right by
  // shift that differ; the window's first record starts a new curve, so
  // its column is left out.
  const auto apart = [&](const EcgBand& now, int32_t shift) {
    int32_t differing = 0;
    for (int32_t y = 0; y < rows; ++y)
      for (int32_t x = shift + 1; x < bandWidth; ++x)
        differing += traced(now, x, y, bandWidth) != traced(reviewed, x - shift, y, bandWidth);
    return differing;
  };
  EXPECT_TRUE(Eventually([&] {
    const EcgBand now = EcgTrace();
    const int32_t back = newest - window.end;
    return now.pixels.size() == reviewed.pixels.size() && back < bandWidth && apart(now, back) <= 64 &&
           apart(now, 0) > 4 * apart(now, back);
  })) << "the trace is not the reviewed one moved right by " << newest - window.end << ": "
      << apart(EcgTrace(), newest - window.end) << " pixels apart, unmoved " << apart(EcgTrace(), 0);
  EXPECT_NE(EcgTrace().peaks, reviewed.peaks);
  ToggleFreeze();
  ASSERT_FALSE(Frozen());
  Key(SDLK_F1);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; }));
  EXPECT_TRUE(Eventually([] { return EcgTrace().band.left == 160 && EcgTrace().peaks.size() >= 3; }))
      << "the trace does not come back under the B picture";
  // Two ECG triggers a beat, stepped on the physio page's "Trigger"
  // (ECG_Trig_Off, Single, ECG_Dual_Trig): the probe acquires a frame only
  // after each delay past the R wave and says which trigger it answers; the
  // first trigger's frames stand on the left, the second's on the right,
  // and the trace marks both triggers.
  const auto trigger = [&asker] {
    return asker.SendMail(HECGTrigModeCtrl::kObjectId, ECG_MAIL_TRIGGER, ParaOp::kQuery, 0);
  };
  const auto probeTrigger = [probe] {
    return probe->Register(HSimProbe::kEcgChannelRegister) >> HSimProbe::kTriggerShift & 3;
  };
  ASSERT_EQ(trigger(), 0);
  PostUiInput(IMG_FUNC_ECG_TRIGGER, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return trigger() == 1; }));
  EXPECT_EQ(Mode(), 0x1101) << "one trigger keeps the single picture";
  EXPECT_EQ(probeTrigger(), 0u) << "a single trigger scans only while its switch is on";
  PostUiInput(IMG_FUNC_ECG_TRIGGER, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == HDualTrigMode::kId; }));
  EXPECT_EQ(trigger(), 2);
  EXPECT_TRUE(Eventually([&] { return probeTrigger() == 2u; }));
  const HImgRect left = PairWindow("BBLWin"), right = PairWindow("BBRWin");
  ASSERT_GT(right.left, left.left);
  const int32_t windowPixels = (left.right - left.left) * (left.bottom - left.top);
  const std::vector<uint32_t> leftBefore = ScreenPixels(left), rightBefore = ScreenPixels(right);
  EXPECT_TRUE(Eventually([&] {
    const std::vector<uint32_t> l = ScreenPixels(left), r = ScreenPixels(right);
    return Lit(l) > windowPixels / 20 && Lit(r) > windowPixels / 20 && l != leftBefore && r != rightBefore && l != r;
  })) << "each trigger's picture is renewed in its own window, a frame of its own";
  // The frames stored since are all triggered, of both triggers in turn.
  EXPECT_TRUE(Eventually([] {
    const std::vector<uint8_t> t = NewestTriggers(6);
    return t.size() == 6 && std::count(t.begin(), t.end(), 1) >= 2 && std::count(t.begin(), t.end(), 2) >= 2 &&
           std::count(t.begin(), t.end(), 0) == 0;
  })) << ::testing::PrintToString(NewestTriggers(6));
  EXPECT_TRUE(Eventually([] {
    const EcgBand t = EcgTrace();
    return CountColour(t.pixels, 0xD82F2F) > 0 && CountColour(t.pixels, 0xFFED39) > 0;
  })) << "the trace does not mark both triggers: " << CountColour(EcgTrace().pixels, 0xD82F2F) << " and "
     << CountColour(EcgTrace().pixels, 0xFFED39) << " pixels";
  // Frozen, each window stands on the last frame of its trigger; the
  // trackball steps the loop back, each frame into its trigger's window.
  ToggleFreeze();
  ASSERT_TRUE(Frozen());
  ASSERT_EQ(Mode(), HDualTrigMode::kId);
  // Both windows as they stand: a frozen frame is drawn by the 2-D thread in
  // its own time, not in the loop's pass.
  const auto windowsStanding = [&](std::vector<uint32_t>& leftShown, std::vector<uint32_t>& rightShown) {
    StillFrame leftStill, rightStill;
    const bool stood = Eventually([&] {
      const bool leftStood = leftStill.Stands(ScreenPixels(left));
      const bool rightStood = rightStill.Stands(ScreenPixels(right));
      return leftStood && rightStood;
    });
    leftShown = leftStill.Frame();
    rightShown = rightStill.Frame();
    return stood;
  };
  std::vector<uint32_t> leftFrozen, rightFrozen;
  ASSERT_TRUE(windowsStanding(leftFrozen, rightFrozen)) << "the frozen windows never stand";
  EXPECT_GT(Lit(leftFrozen), windowPixels / 20);
  EXPECT_GT(Lit(rightFrozen), windowPixels / 20);
  EXPECT_NE(leftFrozen, rightFrozen);
  // Trackball steps back through the loop until both windows have shown
  // another frame than the ones given (at most eight steps): "11" when both
  // moved, else which of left and right did.
  const auto stepBothWindows = [&](const std::vector<uint32_t>& leftFrom, const std::vector<uint32_t>& rightFrom) {
    bool leftStepped = false, rightStepped = false;
    for (int32_t i = 0; i < 8 && !(leftStepped && rightStepped); ++i) {
      asker.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, static_cast<intptr_t>(static_cast<uint16_t>(-6)));
      Pump();
      leftStepped = leftStepped || ScreenPixels(left) != leftFrom;
      rightStepped = rightStepped || ScreenPixels(right) != rightFrom;
    }
    return std::string(leftStepped ? "1" : "0") + (rightStepped ? "1" : "0");
  };
  EXPECT_EQ(stepBothWindows(leftFrozen, rightFrozen), "11");
  // A still of the two triggers keeps the frame of each window, under the
  // stored-loop display's code.
  std::vector<uint32_t> leftSaved, rightSaved;
  ASSERT_TRUE(windowsStanding(leftSaved, rightSaved)) << "the stepped windows never stand";
  ProgramResult read;
  ASSERT_NO_FATAL_FAILURE(SaveTheOneStill(read));
  EXPECT_NE(read.out.find("display-code 0x6001\n"), std::string::npos) << read.out;
  EXPECT_NE(read.out.find("bc-part 0 position=1 frames=2\n"), std::string::npos) << read.out;
  const std::string stillName = SavedStills(root.Path()).front().filename().string();
  // The cine key keeps the loop under the live display's own code.
  const size_t cinesBefore = SavedCineFiles(root).size();
  Key(SDLK_s, kCtrl);
  ASSERT_TRUE(Eventually([&] { return SavedCineFiles(root).size() == cinesBefore + 1; })) << "the cine key saved no cine";
  const std::filesystem::path cineFile = SavedCineFiles(root).back();
  const ProgramResult cineRead = ReadOwnImageFile(cineFile);
  ASSERT_EQ(cineRead.status, 0) << cineRead.out;
  EXPECT_NE(cineRead.out.find("display-code 0x6000\n"), std::string::npos) << cineRead.out;
  ASSERT_TRUE(Frozen());
  ToggleFreeze();
  ASSERT_FALSE(Frozen());
  EXPECT_EQ(Mode(), HDualTrigMode::kId) << "live again in the display";
  EXPECT_TRUE(Eventually([] {
    const std::vector<uint8_t> t = NewestTriggers(2);
    return t.size() == 2 && t[0] + t[1] == 3;
  })) << "live again, the frames come by their triggers";
  // Stepped on, the trigger leaves the display for single B, where the
  // probe scans every frame again; off, the mode is 0.
  PostUiInput(IMG_FUNC_ECG_TRIGGER, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; }));
  EXPECT_EQ(trigger(), 3);
  EXPECT_TRUE(Eventually([&] { return probeTrigger() == 0u; }));
  EXPECT_TRUE(Eventually([] {
    const std::vector<uint8_t> t = NewestTriggers(4);
    return t.size() == 4 && std::count(t.begin(), t.end(), 0) == 4;
  }));
  asker.SendMail(HECGTrigModeCtrl::kObjectId, ECG_MAIL_TRIGGER, ParaOp::kSet, 0);
  EXPECT_EQ(trigger(), 0);
  // The still opened from the strip stands in the stored-loop display: each
  // frame in the window of its trigger, as when it was saved, whatever the
  // trigger settings are now; live again, the display scanned before.
  HImageListWindow* strip = ImageStrip();
  ASSERT_NE(strip, nullptr);
  const auto openThumbnail = [strip](const std::string& name) { return OpenThumbnail(strip, name); };
  ASSERT_EQ(strip->GetThumbCtrl()->GetRowCount(), 2);
  ASSERT_TRUE(openThumbnail(stillName)) << stillName;
  ASSERT_TRUE(Eventually([] { return Mode() == HDualTrigFrmMode::kId; })) << std::hex << Mode();
  // Each window shows the frame of its own trigger: nearer the window it
  // was saved from than the other one.
  const auto apartFrom = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int32_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
  };
  const auto ownFrames = [&] {
    const std::vector<uint32_t> l = ScreenPixels(left), r = ScreenPixels(right);
    return Lit(l) > windowPixels / 20 && Lit(r) > windowPixels / 20 && apartFrom(l, leftSaved) < apartFrom(l, rightSaved) &&
           apartFrom(r, rightSaved) < apartFrom(r, leftSaved);
  };
  EXPECT_TRUE(Eventually(ownFrames)) << apartFrom(ScreenPixels(left), leftSaved) << " "
                                     << apartFrom(ScreenPixels(left), rightSaved) << " "
                                     << apartFrom(ScreenPixels(right), rightSaved) << " "
                                     << apartFrom(ScreenPixels(right), leftSaved) << " of " << windowPixels;
  EXPECT_EQ(trigger(), 0);
  // The still holds no ECG records: no trace stands under its pictures,
  // the live scan's drawn before it was opened least of all.
  const auto savedEcgRecords = [this](const std::filesystem::path& file, std::vector<std::vector<uint8_t>>& records) {
    return SavedEcgRecords(root, file, records);
  };
  std::vector<std::vector<uint8_t>> stillEcg;
  ASSERT_TRUE(savedEcgRecords(SavedStills(root.Path()).front(), stillEcg));
  ASSERT_TRUE(stillEcg.empty()) << stillEcg.size() << " ECG records in the still";
  EXPECT_EQ(StoredFrames(CINE_KIND_ECG), 0) << "the ECG channel keeps the live scan's records";
  EXPECT_TRUE(Eventually([] {
    const EcgBand t = EcgTrace();
    return !t.pixels.empty() && CountColour(t.pixels, 0x26A211) == 0;
  })) << CountColour(EcgTrace().pixels, 0x26A211) << " trace pixels under the still";
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101 && !Frozen(); })) << std::hex << Mode();
  // The cine opens frozen in the two triggers' display, each window on a
  // frame of its own, the trace the file's; also when the open comes before
  // the live scan stored its first frame, so that the freeze finds the live
  // loop empty (the scan is stopped and its loop emptied here to be sure).
  HImagingStarter::Instance().Freeze();
  HCineInterface::GetInstance().ClearCine(HCineFamily::Bc, 0);
  ASSERT_TRUE(openThumbnail(cineFile.filename().string())) << cineFile;
  ASSERT_TRUE(Eventually([] { return Mode() == HDualTrigMode::kId && Frozen(); })) << std::hex << Mode();
  for (int32_t item : HCinePlayerCtrl::kOneFrameItems)
    EXPECT_FALSE(GetFuncItemCatalog().IsItemMasked(item)) << item << " greyed beside the opened loop";
  // Taken once the screen has repainted what the open changed: the views
  // of the loop's display draw their scales and grey bar over the windows.
  std::vector<uint32_t> leftOpened, rightOpened;
  EXPECT_TRUE(Eventually([&] {
    if (!app->GetScreen()->IsInvalidRegionEmpty()) return false;
    leftOpened = ScreenPixels(left);
    rightOpened = ScreenPixels(right);
    return Lit(leftOpened) > windowPixels / 20 && Lit(rightOpened) > windowPixels / 20 && leftOpened != rightOpened;
  })) << Lit(ScreenPixels(left)) << " and " << Lit(ScreenPixels(right)) << " of " << windowPixels;
  // Both windows blackened and the frozen pictures drawn again: each
  // window comes back on its own trigger's frame, not only the last one's.
  for (const HImgRect& w : {left, right})
    HImgDisplayRenderer::GetInstance()->Clear(HViewRect{w.left, w.top, w.right, w.bottom}, HViewRect{0, 0, 0, 0});
  ASSERT_TRUE(HRealImgCmd::GetInstance().RedrawAll2dWithin(500));
  Pump();
  // (The marks over the pictures differ by a few pixels between the draws.)
  for (const auto& [w, own, other] : {std::tuple{left, &leftOpened, &rightOpened}, std::tuple{right, &rightOpened, &leftOpened}}) {
    const std::vector<uint32_t> now = ScreenPixels(w);
    EXPECT_TRUE(Lit(now) > windowPixels / 20 && apartFrom(now, *own) * 50 < apartFrom(now, *other))
        << Lit(now) << " lit, " << apartFrom(now, *own) << " apart from its frame, " << apartFrom(now, *other)
        << " from the other's, of " << windowPixels;
  }
  // The trace is the file's: the ECG records the engine saved beside the
  // loop stand in the ECG channel, and a step moves the trace with the
  // pictures.
  std::vector<std::vector<uint8_t>> savedEcg;
  ASSERT_TRUE(savedEcgRecords(cineFile, savedEcg)) << cineFile;
  ASSERT_GT(savedEcg.size(), 10u) << "the cine was saved without its ECG records";
  EXPECT_GT(CountColour(EcgTrace().pixels, 0x26A211), 0) << "the file's trace is not drawn";
  EXPECT_EQ(StoredFrames(CINE_KIND_ECG), static_cast<int32_t>(savedEcg.size()));
  {
    std::vector<uint8_t> newest(savedEcg.back().size());
    HCineMemoryAccess ecgCine(CINE_KIND_ECG, 0);
    ASSERT_TRUE(ecgCine && ecgCine->ReadFrame(newest.data(), static_cast<int32_t>(newest.size()), -1));
    EXPECT_TRUE(newest == savedEcg.back()) << "the ECG channel's newest record is not the file's";
  }
  auto* openedTrace = dynamic_cast<HPhysioPlayer*>(
      dynamic_cast<HImg*>(FindObjectById(HECGImg::kFirstObjectId))->GetCinePlayer());
  ASSERT_NE(openedTrace, nullptr);
  // The trackball steps the loop back (a frame of neither trigger shows in
  // neither window, so the windows alone cannot tell), and the trace goes
  // with each picture's time.
  auto* loopPlayer = dynamic_cast<HCinePlayer*>(
      dynamic_cast<HImg*>(FindObjectById(HBackendControllers::kFirstBImageId))->GetCinePlayer());
  ASSERT_NE(loopPlayer, nullptr);
  const int32_t frameOpened = loopPlayer->GetCurrent();
  const int32_t traceOpened = openedTrace->GetCurrent(), markerOpened = openedTrace->GetTraceMarker();
  EXPECT_EQ(openedTrace->GetLast() - openedTrace->GetFirst() + 1, static_cast<int32_t>(savedEcg.size()));
  const auto cineState = [] {
    auto* ctrl = dynamic_cast<HCinePlayerCtrl*>(FindObjectById(HCinePlayerCtrl::kObjectId));
    return ctrl ? ctrl->GetStateNumber() : -1;
  };
  std::string steps = "state " + std::to_string(cineState()) + ", frames " + std::to_string(loopPlayer->GetFirst()) +
                      ".." + std::to_string(loopPlayer->GetLast()) + ":";
  for (int32_t i = 0; i < 12 && loopPlayer->GetCurrent() > frameOpened - 2; ++i) {
    asker.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, static_cast<intptr_t>(static_cast<uint16_t>(-6)));
    Pump();
    steps += " " + std::to_string(loopPlayer->GetCurrent());
  }
  steps += ", state " + std::to_string(cineState());
  EXPECT_LE(loopPlayer->GetCurrent(), frameOpened - 2) << "the trackball does not step the opened loop: " << steps;
  EXPECT_LT(openedTrace->GetCurrent(), traceOpened) << "the steps leave the trace where it stood";
  EXPECT_NE(openedTrace->GetTraceMarker(), markerOpened) << "the trace's marker stays where it stood";
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101 && !Frozen(); })) << std::hex << Mode();
  // The other displays with an ECG strip run the trace in their own ECG
  // window, beats apart: PW beside B, anatomical M beside B, and either
  // half of the dual display (the trace of the half that scans).
  struct Display {
    const char* name;
    std::function<void()> enter;
    int32_t mode;
    const char* window;
    const char* size;
  };
  const auto ctrlD = [this] { Key(SDLK_d, 4); };
  const Display displays[] = {
      {"PW+B", [this] {
         PwKeysToPwB();
         Key(SDLK_F6);
       }, 0x4004, "DB_EcgWin", ""},
      {"AM+B", [] { PostUiInput(IMG_FUNC_AM, UI_CLICK, 0); }, 0xA000, "MB_EcgWin", ""},
      {"dual, left", ctrlD, 0x1211, "BBLEcgWin", "BBEcgWin"},
      {"dual, right", ctrlD, 0x1212, "BBREcgWin", "BBEcgWin"},
  };
  for (const Display& d : displays) {
    SCOPED_TRACE(d.name);
    if (d.mode != 0x1212) {
      Key(SDLK_F1);
      ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; }));
    }
    d.enter();
    ASSERT_TRUE(Eventually([&] { return Mode() == d.mode; })) << std::hex << Mode();
    const EcgWindow w = LayoutEcgWindow(d.window, d.size);
    EXPECT_TRUE(Eventually([&] {
      const EcgBand t = EcgTrace(true);
      return t.band.left == w.left && t.band.top >= w.top && t.band.bottom <= w.bottom && BeatsApart(t);
    })) << EcgTrace(true).band.left << " " << EcgTrace(true).band.top << " " << ::testing::PrintToString(EcgTrace(true).peaks);
  }
  // The trace of the next display takes the one left behind's place in its
  // window, also when it is the other half's: "ECG Position" 10 in single
  // B, then the dual display's right half lifts its trace from the foot of
  // its window; back at 0 there, at the foot again.
  const int32_t rightFoot = EcgTrace(true).band.top;
  Key(SDLK_F1);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; }));
  PostUiInput(53290, UI_INC_DEC, 10);
  ASSERT_TRUE(Eventually([&] { return ecgPosition() == 10; }));
  ctrlD();
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1211; }));
  ctrlD();
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1212; }));
  EXPECT_TRUE(Eventually([&] {
    const EcgBand t = EcgTrace(true);
    return ecgPosition() == 10 && t.band.top < rightFoot - 40 && BeatsApart(t);
  })) << ecgPosition() << " at row " << EcgTrace(true).band.top << " from the foot's " << rightFoot;
  PostUiInput(53290, UI_INC_DEC, -10);
  EXPECT_TRUE(Eventually([&] { return ecgPosition() == 0 && EcgTrace(true).band.top == rightFoot; }));
  Key(SDLK_F1);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; }));
  ASSERT_TRUE(Eventually([&] { return ecgPosition() == 0; }));
  // The physio menu's title opens the physio menu and lights the ECG
  // images' physio lamp; the physio key keeps it so while the trace shows;
  // a freeze leaves the menu, and the lamp goes out with it.
  auto* menu = dynamic_cast<HImgMenuCtrl*>(FindObjectById(HImgMenuCtrl::kObjectId));
  ASSERT_NE(menu, nullptr);
  const auto lamps = &PhysioLamps;
  ASSERT_NE(menu->GetMenuKind(), 25);
  EXPECT_EQ(lamps(), "0000");
  PostUiInput(53698, UI_CLICK, 0);
  EXPECT_TRUE(Eventually([&] { return menu->GetMenuKind() == 25 && lamps() == "1111"; }))
      << menu->GetMenuKind() << " " << lamps();
  PostUiInput(53700, UI_CLICK, 0);
  Pump();
  EXPECT_EQ(menu->GetMenuKind(), 25);
  EXPECT_EQ(lamps(), "1111");
  ToggleFreeze();
  ASSERT_TRUE(Frozen());
  EXPECT_TRUE(Eventually([&] { return menu->GetMenuKind() != 25 && lamps() == "0000"; }))
      << menu->GetMenuKind() << " " << lamps();
  ToggleFreeze();
  ASSERT_FALSE(Frozen());
  EXPECT_EQ(lamps(), "0000");
  // ECG scanning off takes only the module's power: on again, it is powered
  // again, and its channel value comes over its line to the monitor.
  // The probe stops sending its ECG channel with it, and sends it again.
  const auto probeSendsEcg = [probe] { return (probe->Register(HSimProbe::kEcgChannelRegister) & 1) != 0; };
  ecgScan(ParaOp::kSet, 0);
  EXPECT_TRUE(Eventually([&] { return !ecgChannel() && modulePower() == 0; }));
  EXPECT_TRUE(Eventually([&] { return !probeSendsEcg(); })) << "the probe's ECG channel stays on";
  EXPECT_TRUE(HEcgCtrl::GetInstance().IsStarted()) << "the module's line closed with ECG scanning";
  ecgScan(ParaOp::kSet, 1);
  EXPECT_TRUE(Eventually([&] { return ecgChannel() && modulePower() == 1; }));
  EXPECT_TRUE(Eventually(probeSendsEcg)) << "the probe's ECG channel stays off";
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

// The exam's stored image preset shows the heart rate beside the heart (its
// switch on): the module's value is on the screen as "NN bpm"; the preset
// switching it off leaves the heart alone.
TEST_F(BatteryRoad, TheHeartRateShowsBesideTheHeartAsTheImagePresetAsks) {
  ASSERT_NO_FATAL_FAILURE(StoreImgPresetWord(ImgPresetWord::kEcgHeartRateShown, 1));
  ASSERT_NO_FATAL_FAILURE(StartLiveEcg());
  auto* heart = dynamic_cast<HHeartRateMark*>(FindObjectById(HHeartRateMark::kObjectId));
  ASSERT_NE(heart, nullptr);
  ASSERT_TRUE(HSimEcgPeer::Instance().SendChannelValue(1, 72));
  ASSERT_TRUE(Eventually([heart] { return heart->GetHeartRate() == 72 && heart->GetHeart() != nullptr; }));
  ASSERT_TRUE(Eventually([heart] { return heart->GetRateText() && heart->GetRateText()->IsShown(); }))
      << "no rate beside the heart";
  EXPECT_STREQ(heart->GetRateText()->GetText(), " 72 bpm");
  // Its letters on the screen: the text's place holds more than its fill.
  const HRect at = heart->GetRateText()->GetRect();
  const auto place = [&at] {
    const int32_t w = at.right - at.left, h = at.bottom - at.top;
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    GetFrameDeviceRegistry().Get(0)->ReadBlockEx(at.left, at.top, w, h, pixels.data(), w);
    return pixels;
  };
  Pump();
  const std::vector<uint32_t> shown = place();
  ASSERT_FALSE(shown.empty());
  EXPECT_GT(std::count_if(shown.begin(), shown.end(), [&](uint32_t p) { return p != shown.front(); }), 20)
      << "the rate's text is not on the screen";
  // Switched off in the preset: the next value shows the heart only.
  ASSERT_NO_FATAL_FAILURE(StoreImgPresetWord(ImgPresetWord::kEcgHeartRateShown, 0));
  ASSERT_TRUE(HSimEcgPeer::Instance().SendChannelValue(1, 80));
  EXPECT_TRUE(Eventually([heart] { return heart->GetHeartRate() == 80 && heart->GetRateText() == nullptr; }))
      << "the rate stays";
  EXPECT_NE(heart->GetHeart(), nullptr);
  Pump();
  EXPECT_NE(place(), shown) << "the rate's text stays on the screen";
  StopLiveEcg();
}

// The machine started on an exam whose stored image preset scans with the
// ECG trace, keeps the trace half way up its window and delays the first
// trigger by 150 ms: the module plugged in brings the trace without the
// user asking, half way up, and the probe, triggered once a beat, waits
// the preset's delay.
TEST_F(BatteryRoad, TheImagePresetsEcgWordsAreWhereTheTraceStartsAndHowLongTheTriggerWaits) {
  namespace W = ImgPresetWord;
  ASSERT_NO_FATAL_FAILURE(
      StoreImgPresetValues({{W::kEcgScanOn, 1}, {W::kEcgPosition, 10, true}, {W::kEcgDelay1, 150, true}}));
  Restart();
  ASSERT_TRUE(UntilLive());
  ASSERT_TRUE(HSimEcgPeer::Instance().IsRunning());
  HSimEcgPeer::Instance().Plug(true);
  ASSERT_TRUE(Eventually([] { return g_bModeEcg && EcgTrace().peaks.size() >= 3; }))
      << "the preset's ECG scanning waits for the user";
  EXPECT_EQ(m_asker.SendMail(HECGScanSwitch::kObjectId, HECGScanSwitch::kMailId, ParaOp::kQuery, 0), 1);
  EXPECT_EQ(m_asker.SendMail(kEcgLink, HEcgWinPos::kMailId, ParaOp::kQuery, 0), 10);
  auto* firstEcg = dynamic_cast<HImg*>(FindObjectById(HECGImg::kFirstObjectId));
  ASSERT_NE(firstEcg, nullptr);
  // The band's highest row half way down the window less half a band.
  const int32_t halfWay = firstEcg->GetRectY() + (firstEcg->GetRectHeight() - 1) / 2 - 68 - 4;
  EXPECT_TRUE(Eventually([&] {
    const EcgBand b = EcgTrace();
    return b.band.top == halfWay && BeatsApart(b);
  })) << EcgTrace().band.top << " for " << halfWay;
  const auto delayA = [this] {
    return m_asker.SendMail(ECG_PARAMS_ID, HEcgFeParamSet::kMails[HEcgFeParamSet::kDelayA], ParaOp::kQuery, 0);
  };
  EXPECT_EQ(delayA(), 150);
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  const auto ecgRegister = [probe] { return probe->Register(HSimProbe::kEcgChannelRegister); };
  PostUiInput(IMG_FUNC_ECG_TRIGGER, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([this] {
    return m_asker.SendMail(ECG_PARAMS_ID, ECG_MAIL_TRIGGER, ParaOp::kQuery, 0) == 1;
  }));
  m_asker.SendMail(ECG_PARAMS_ID, ECG_MAIL_TRIGGER_ON, ParaOp::kSet, 1);
  EXPECT_TRUE(Eventually([&] {
    return (ecgRegister() >> HSimProbe::kTriggerShift & 3) == 1u && (ecgRegister() >> HSimProbe::kDelayAShift & 0xFF) == 15u;
  })) << std::hex << ecgRegister();
  m_asker.SendMail(ECG_PARAMS_ID, ECG_MAIL_TRIGGER_ON, ParaOp::kSet, 0);
  m_asker.SendMail(HECGTrigModeCtrl::kObjectId, ECG_MAIL_TRIGGER, ParaOp::kSet, 0);
  StopLiveEcg();
}

// A single trigger stepped on the physio page's "Trigger" with its switch
// off: the probe scans every frame slot and the trace marks nothing; the
// trigger marker on puts the trigger's point on the trace once a beat (the
// first trigger's colour, never the second's) while the frames stay
// untriggered, and off again the probe no longer marks it.
TEST_F(BatteryRoad, TheTriggerMarkerShowsASingleTriggersPointOnTheTraceWithoutTriggeringTheFrames) {
  ASSERT_NO_FATAL_FAILURE(StartLiveEcg());
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  const auto ecgRegister = [probe] { return probe->Register(HSimProbe::kEcgChannelRegister); };
  constexpr uint32_t kFirst = 0xD82F2F, kSecond = 0xFFED39;
  PostUiInput(IMG_FUNC_ECG_TRIGGER, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([this] {
    return m_asker.SendMail(HECGTrigModeCtrl::kObjectId, ECG_MAIL_TRIGGER, ParaOp::kQuery, 0) == 1;
  }));
  EXPECT_EQ(Mode(), 0x1101);
  EXPECT_EQ(ecgRegister(), 1u) << "switched off, the single trigger neither scans nor marks";
  ASSERT_TRUE(Eventually([] { return EcgTrace().peaks.size() >= 3; }));
  EXPECT_EQ(CountColour(EcgTrace().pixels, kFirst), 0);
  m_asker.SendMail(ECG_PARAMS_ID, HEcgFeParamSet::kMails[HEcgFeParamSet::kMarkerOn], ParaOp::kSet, 1);
  EXPECT_TRUE(Eventually([&] { return (ecgRegister() & HSimProbe::kMarkerBit) != 0; }));
  EXPECT_EQ(ecgRegister() >> HSimProbe::kTriggerShift & 3, 0u);
  EXPECT_TRUE(Eventually([] {
    const EcgBand t = EcgTrace();
    return CountColour(t.pixels, kFirst) > 0 && BeatsApart(t);
  })) << "the trace does not mark the trigger: " << CountColour(EcgTrace().pixels, kFirst) << " pixels";
  EXPECT_EQ(CountColour(EcgTrace().pixels, kSecond), 0) << "one trigger a beat";
  EXPECT_TRUE(Eventually([] {
    const std::vector<uint8_t> t = NewestTriggers(4);
    return t.size() == 4 && std::count(t.begin(), t.end(), 0) == 4;
  })) << ::testing::PrintToString(NewestTriggers(4));
  m_asker.SendMail(ECG_PARAMS_ID, HEcgFeParamSet::kMails[HEcgFeParamSet::kMarkerOn], ParaOp::kSet, 0);
  EXPECT_TRUE(Eventually([&] { return ecgRegister() == 1u; }));
  StopLiveEcg();
}

// The trace scanning beside the picture holds the trigger the physio page
// chose, and a freeze keeps it with the frozen trace; with the trigger
// switched on the menu greys "Tiltway M" (no anatomical M under a trigger)
// and offers it again once the switch is off.
TEST_F(BatteryRoad, TheTraceHoldsTheTriggerChosenAndTheTriggerSwitchGreysTiltwayM) {
  ASSERT_NO_FATAL_FAILURE(StartLiveEcg());
  constexpr int32_t kTiltwayM = 53559;
  const auto ecg = [this] {
    return reinterpret_cast<const HECGImgQueryProxy*>(
        m_asker.SendMail(HECGImg::kParameterLink, IMG_MAIL_QUERY_PROXY, 4, 0));
  };
  const auto greyed = [] { return GetFuncItemCatalog().IsItemMasked(kTiltwayM); };
  ASSERT_NE(ecg(), nullptr);
  ASSERT_TRUE(Eventually([&] { return !greyed(); })) << "Tiltway M is offered in plain B";
  PostUiInput(IMG_FUNC_ECG_TRIGGER, UI_CLICK, 0);
  EXPECT_TRUE(Eventually([&] { return ecg()->GetEcgValue1907() == 1; }))
      << "the trace holds trigger mode " << ecg()->GetEcgValue1907();
  EXPECT_FALSE(greyed()) << "a trigger chosen but not switched on";
  m_asker.SendMail(ECG_PARAMS_ID, ECG_MAIL_TRIGGER_ON, ParaOp::kSet, 1);
  EXPECT_TRUE(Eventually([&] { return ecg()->GetEcgFlag1908() == 1 && greyed(); }))
      << "switch " << int{ecg()->GetEcgFlag1908()} << ", Tiltway M greyed " << greyed();
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  auto* context = dynamic_cast<HDispModeContext*>(FindObjectById(HDispModeContext::kObjectId));
  ASSERT_NE(context, nullptr);
  EXPECT_TRUE(context->GetRes()->GetEcgCineMemory()->GetPartition(0)->TriggersFrames())
      << "the frozen trace forgot the trigger it was scanned under";
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  m_asker.SendMail(ECG_PARAMS_ID, ECG_MAIL_TRIGGER_ON, ParaOp::kSet, 0);
  EXPECT_TRUE(Eventually([&] { return ecg()->GetEcgFlag1908() == 0 && !greyed(); }));
  m_asker.SendMail(ECG_PARAMS_ID, ECG_MAIL_TRIGGER, ParaOp::kSet, 0);
  EXPECT_TRUE(Eventually([&] { return ecg()->GetEcgValue1907() == 0; }));
  StopLiveEcg();
}

// The physio page's rows of the trigger's settings: each is offered only
// under the trigger modes that use it; the one-trigger switch makes the
// probe wait for the trigger (every frame triggered), the delay moves the
// probe's trigger point, the mark puts the trigger's points on the trace,
// the AT level and the timer's interval step their values; each value
// reaches the trace's record beside the picture.
TEST_F(BatteryRoad, ThePhysioPagesTriggerRowsReachTheTraceAndTheProbe) {
  ASSERT_NO_FATAL_FAILURE(StartLiveEcg());
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  const auto ecgRegister = [probe] { return probe->Register(HSimProbe::kEcgChannelRegister); };
  auto* context = dynamic_cast<HDispModeContext*>(FindObjectById(HDispModeContext::kObjectId));
  ASSERT_NE(context, nullptr);
  const auto record = [context]() -> HECGImgParaRec {
    const auto* trace = dynamic_cast<const HECGImg*>(context->GetRes()->GetEcgImg(0)->GetImage());
    return trace ? trace->GetParaRec() : HECGImgParaRec{};
  };
  const auto value = [this](HEcgFeParamSet::Field f) {
    return static_cast<int32_t>(m_asker.SendMail(ECG_PARAMS_ID, HEcgFeParamSet::kMails[f], ParaOp::kQuery, 0));
  };
  constexpr int32_t kSwitch = 53312, kDelayA = 53320, kDelayB = 53321, kAtLevel = 53699, kInterval = 53313,
                    kMark = 53735;
  // Which rows a mode offers, in the order above.
  const auto offered = [&] {
    std::string rows;
    for (int32_t item : {kSwitch, kDelayA, kDelayB, kAtLevel, kInterval})
      rows += GetFuncItemCatalog().IsItemMasked(item) ? '0' : '1';
    return rows;
  };
  const auto setMode = [this](int32_t mode) {
    m_asker.SendMail(HECGTrigModeCtrl::kObjectId, ECG_MAIL_TRIGGER, ParaOp::kSet, mode);
  };
  EXPECT_TRUE(Eventually([&] { return offered() == "00000"; })) << "no trigger: " << offered();
  EXPECT_FALSE(GetFuncItemCatalog().IsItemMasked(kMark)) << "the mark goes with ECG scanning";
  PostUiInput(IMG_FUNC_ECG_TRIGGER, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return value(HEcgFeParamSet::kMode) == 1 && offered() == "11000"; })) << offered();
  // The mark, the switch off: the trigger's point on the trace, the frames
  // untriggered.
  ASSERT_TRUE(Eventually([] { return EcgTrace().peaks.size() >= 3; }));
  EXPECT_EQ(CountColour(EcgTrace().pixels, 0xD82F2F), 0);
  PostUiInput(kMark, UI_CLICK, 0);
  EXPECT_TRUE(Eventually([&] { return (ecgRegister() & HSimProbe::kMarkerBit) != 0 && record().flag2032 == 1; }));
  EXPECT_TRUE(Eventually([] { return CountColour(EcgTrace().pixels, 0xD82F2F) > 0; })) << "no mark on the trace";
  EXPECT_EQ(ecgRegister() >> HSimProbe::kTriggerShift & 3, 0u);
  PostUiInput(kMark, UI_CLICK, 0);
  EXPECT_TRUE(Eventually([&] { return (ecgRegister() & HSimProbe::kMarkerBit) == 0 && record().flag2032 == 0; }));
  // The switch: the probe waits for the trigger, and every frame is one.
  PostUiInput(kSwitch, UI_CLICK, 0);
  EXPECT_TRUE(Eventually([&] { return (ecgRegister() >> HSimProbe::kTriggerShift & 3) == 1u && record().flag1908 == 1; }))
      << std::hex << ecgRegister() << std::dec << ", the trace's switch " << int{record().flag1908};
  EXPECT_TRUE(Eventually([] {
    const std::vector<uint8_t> t = NewestTriggers(4);
    return t.size() == 4 && std::count(t.begin(), t.end(), 1) == 4;
  })) << ::testing::PrintToString(NewestTriggers(4));
  // Delay A: two steps of 10 ms move the probe's trigger point and the
  // trace's value.
  const int32_t delay = value(HEcgFeParamSet::kDelayA);
  PostUiInput(kDelayA, UI_INC_DEC, 2);
  EXPECT_TRUE(Eventually([&] {
    return value(HEcgFeParamSet::kDelayA) == delay + 20 && record().value1909 == delay + 20 &&
           static_cast<int32_t>(ecgRegister() >> HSimProbe::kDelayAShift & 0xFF) == (delay + 20) / 10;
  })) << value(HEcgFeParamSet::kDelayA) << " " << record().value1909 << " " << std::hex << ecgRegister();
  PostUiInput(kSwitch, UI_CLICK, 0);
  EXPECT_TRUE(Eventually([&] { return (ecgRegister() >> HSimProbe::kTriggerShift & 3) == 0u; }));
  // The AT level and the timer's interval, each under its own mode.
  setMode(3);
  ASSERT_TRUE(Eventually([&] { return offered() == "10010"; })) << offered();
  const int32_t level = value(HEcgFeParamSet::kMode3);
  PostUiInput(kAtLevel, UI_INC_DEC, 1);
  EXPECT_TRUE(Eventually([&] { return value(HEcgFeParamSet::kMode3) == level + 25 && record().value2052 == level + 25; }))
      << level << " -> " << value(HEcgFeParamSet::kMode3);
  setMode(4);
  ASSERT_TRUE(Eventually([&] { return offered() == "10001"; })) << offered();
  const int32_t interval = value(HEcgFeParamSet::kInterval);
  PostUiInput(kInterval, UI_INC_DEC, 1);
  EXPECT_TRUE(Eventually([&] {
    return value(HEcgFeParamSet::kInterval) > interval && record().value1911 == value(HEcgFeParamSet::kInterval);
  })) << interval << " -> " << value(HEcgFeParamSet::kInterval);
  setMode(0);
  EXPECT_TRUE(Eventually([&] { return offered() == "00000" && record().value1907 == 0; })) << offered();
  StopLiveEcg();
}

// The columns from each R wave to the first trigger mark after it (within
// a beat) on the trace as the screen shows it.
std::vector<int32_t> MarkAfterEachRWave(const EcgBand& trace, uint32_t colour) {
  std::vector<int32_t> offsets;
  const int32_t w = trace.band.right - trace.band.left, h = trace.band.bottom - trace.band.top;
  if (w <= 0 || h <= 0) return offsets;
  std::vector<bool> marked(static_cast<size_t>(w), false);
  for (size_t i = 0; i < trace.pixels.size(); ++i)
    if ((trace.pixels[i] & 0xFFFFFF) == colour) marked[i % static_cast<size_t>(w)] = true;
  for (size_t k = 0; k + 1 < trace.peaks.size(); ++k) {
    // Only whole beats: the next R wave a beat on, so the sweep's front
    // does not stand between them.
    if (std::abs(trace.peaks[k + 1] - trace.peaks[k] - 133) > 3) continue;
    for (int32_t x = trace.peaks[k] + 1; x < trace.peaks[k + 1]; ++x)
      if (marked[static_cast<size_t>(x)]) {
        offsets.push_back(x - trace.peaks[k]);
        break;
      }
  }
  return offsets;
}

// The physio page's delays move the triggers after the R wave: "Delay A"
// stepped on its soft key puts the single trigger's mark on the trace (one
// beat of 800 ms over 133 columns) that much further after each R wave;
// with two triggers a beat "Delay B" moves the second mark and leaves the
// first where it stands.
TEST_F(BatteryRoad, ADelayStepMovesTheTriggerFurtherAfterTheRWaveOnTheTrace) {
  ASSERT_NO_FATAL_FAILURE(StartLiveEcg());
  constexpr uint32_t kFirst = 0xD82F2F, kSecond = 0xFFED39;
  constexpr int32_t kDelayA = 53320, kDelayB = 53321, kMark = 53735, kBeatColumns = 133;
  constexpr double kBeatMs = 800.0;
  const auto delay = [this] {
    return static_cast<int32_t>(
        m_asker.SendMail(ECG_PARAMS_ID, HEcgFeParamSet::kMails[HEcgFeParamSet::kDelayA], ParaOp::kQuery, 0));
  };
  // Every whole beat of the trace shows the mark at about this many columns.
  const auto near = [](const std::vector<int32_t>& o, double columns) {
    return o.size() >= 3 &&
           std::all_of(o.begin(), o.end(), [columns](int32_t c) { return std::abs(c - columns) <= 2.5; });
  };
  const auto markedAt = [&](double columns) { return near(MarkAfterEachRWave(EcgTrace(), kFirst), columns); };
  PostUiInput(IMG_FUNC_ECG_TRIGGER, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([this] {
    return m_asker.SendMail(HECGTrigModeCtrl::kObjectId, ECG_MAIL_TRIGGER, ParaOp::kQuery, 0) == 1;
  }));
  PostUiInput(kMark, UI_CLICK, 0);
  // Off the R wave first, so that the mark does not cover the R wave's top.
  const int32_t start = delay();
  PostUiInput(kDelayA, UI_INC_DEC, 10);
  ASSERT_TRUE(Eventually([&] { return delay() == start + 100; })) << start << " -> " << delay();
  const double before = (start + 100) * kBeatColumns / kBeatMs;
  EXPECT_TRUE(Eventually([&] { return markedAt(before); }))
      << "expected " << before << ": " << ::testing::PrintToString(MarkAfterEachRWave(EcgTrace(), kFirst));
  PostUiInput(kDelayA, UI_INC_DEC, 20);
  ASSERT_TRUE(Eventually([&] { return delay() == start + 300; })) << delay();
  const double after = (start + 300) * kBeatColumns / kBeatMs;
  EXPECT_TRUE(Eventually([&] { return markedAt(after); }))
      << "expected " << after << ": " << ::testing::PrintToString(MarkAfterEachRWave(EcgTrace(), kFirst));
  // Two triggers a beat: "Delay B" moves the second trigger's mark alone.
  m_asker.SendMail(HECGTrigModeCtrl::kObjectId, ECG_MAIL_TRIGGER, ParaOp::kSet, 2);
  const auto delayB = [this] {
    return static_cast<int32_t>(
        m_asker.SendMail(ECG_PARAMS_ID, HEcgFeParamSet::kMails[HEcgFeParamSet::kDelayB], ParaOp::kQuery, 0));
  };
  ASSERT_TRUE(Eventually([this] {
    return m_asker.SendMail(HECGTrigModeCtrl::kObjectId, ECG_MAIL_TRIGGER, ParaOp::kQuery, 0) == 2 &&
           !GetFuncItemCatalog().IsItemMasked(kDelayB);
  }));
  const int32_t first = delay(), second = delayB();
  PostUiInput(kDelayB, UI_INC_DEC, 10);
  ASSERT_TRUE(Eventually([&] { return delayB() == second + 100; })) << second << " -> " << delayB();
  const auto bothAt = [&](double a, double b) {
    const EcgBand t = EcgTrace();
    return near(MarkAfterEachRWave(t, kFirst), a) && near(MarkAfterEachRWave(t, kSecond), b);
  };
  const double a = first * kBeatColumns / kBeatMs, b = (second + 100) * kBeatColumns / kBeatMs;
  EXPECT_TRUE(Eventually([&] { return bothAt(a, b); }))
      << "expected " << a << " and " << b << ": " << ::testing::PrintToString(MarkAfterEachRWave(EcgTrace(), kFirst))
      << " and " << ::testing::PrintToString(MarkAfterEachRWave(EcgTrace(), kSecond));
  m_asker.SendMail(HECGTrigModeCtrl::kObjectId, ECG_MAIL_TRIGGER, ParaOp::kSet, 0);
  PostUiInput(kMark, UI_CLICK, 0);
  StopLiveEcg();
}

// R waves among the ECG records the engine holds now (of an area's trace).
int32_t RecordedRWaves(int32_t area = 0) {
  HCineMemoryAccess cine(CINE_KIND_ECG, area);
  if (!cine || cine->GetFrameSize() <= 32) return 0;
  std::vector<uint8_t> record(static_cast<size_t>(cine->GetFrameSize()), 0);
  int32_t beats = 0;
  for (int32_t i = cine->GetFirstIndex(); i <= cine->GetLastIndex() && cine->GetFrameCount() > 0; ++i)
    if (cine->ReadFrame(record.data(), cine->GetFrameSize(), i) && record[32]) ++beats;
  return beats;
}

// Frozen beside the ECG trace, the B picture's review reaches back the heart
// cycles the general settings ask for: from an R wave to the newest R wave
// of the frozen stretch, rather than the seconds a review takes otherwise.
TEST_F(BatteryRoad, AFreezeBesideTheEcgTraceReviewsTheAskedHeartCycles) {
  ASSERT_NO_FATAL_FAILURE(StartLiveEcg());
  constexpr int32_t kCycles = 2;
  m_asker.SendMail(GENERAL_STORE_ID, MAIL_GENERAL_CINE_CYCLES, 20, kCycles);
  ASSERT_EQ(m_asker.SendMail(GENERAL_STORE_ID, MAIL_GENERAL_CINE_CYCLES, 24, 0), kCycles);
  // Cycles enough that the seconds' rule would show more of them.
  ASSERT_TRUE(Eventually([] { return RecordedRWaves() >= kCycles + 4 && StoredFrames(CINE_KIND_2D) > 20; }, 30))
      << RecordedRWaves() << " R waves";
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  auto* context = dynamic_cast<HDispModeContext*>(FindObjectById(HDispModeContext::kObjectId));
  ASSERT_NE(context, nullptr);
  HCinePlayer* player = context->GetRes()->GetBImg(0)->GetCinePlayer().GetBound();
  ASSERT_NE(player, nullptr);
  const HFrozenRange& pictures = HCineInterface::GetInstance().GetFrozenRange(HCineFamily::Bc, 0);
  const HFrozenRange& trace = HCineInterface::GetInstance().GetFrozenRange(HCineFamily::Ecg, 0);
  const int32_t start = player->GetRangeStart(), end = player->GetRangeEnd();
  ASSERT_TRUE(start >= 1 && start < end && end <= pictures.count) << start << ".." << end << " of " << pictures.count;
  // The pictures and the trace share one clock: a picture stands for the R
  // waves from its moment to the next picture's.
  const auto stamp = [&](int32_t position) { return pictures.frames[static_cast<size_t>(position - 1)].stamp; };
  const int32_t afterEnd = end < pictures.count ? stamp(end + 1) : INT32_MAX;
  int32_t inRange = 0, afterRange = 0;
  for (const HFrozenFrame& r : trace.frames) {
    if (!r.beat) continue;
    if (r.stamp >= stamp(start) && r.stamp < afterEnd) ++inRange;
    if (r.stamp >= afterEnd && r.stamp <= pictures.frames.back().stamp) ++afterRange;
  }
  EXPECT_EQ(inRange, kCycles + 1) << "R waves in the review " << start << ".." << end << " of " << pictures.count;
  EXPECT_EQ(afterRange, 0) << "the review ends before the newest R wave";
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  StopLiveEcg();
}

// Cine compare of a loop frozen beside the ECG trace: each side's copy of
// the trace steps with that side's frames, and the trace is drawn in the
// controlled side's ECG window at that side's moment, so that the second
// side stepped back shows other beats than the first did.
TEST_F(BatteryRoad, CineCompareDrawsTheControlledSidesTraceAtItsOwnMoment) {
  ASSERT_NO_FATAL_FAILURE(StartLiveEcg());
  ASSERT_TRUE(Eventually([] { return RecordedRWaves() >= 4 && StoredFrames(CINE_KIND_2D) > 30; }, 30))
      << RecordedRWaves() << " R waves";
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  PostUiInput(IMG_FUNC_CINE_COMPARE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0xB000; })) << std::hex << Mode();
  Pump();
  // The ECG partition of area 0's copies, one a side.
  const auto position = [](int32_t partition) {
    const auto* cine = dynamic_cast<HCinePartition*>(FindObjectById(partition));
    return cine ? cine->GetPosition() : -1;
  };
  constexpr int32_t kCopies = 3928;
  const int32_t entered = position(kCopies);
  ASSERT_GT(entered, 0) << "no copy of the trace";
  EXPECT_EQ(position(kCopies + 1), entered);
  const EcgBand first = EcgTrace(true);
  ASSERT_FALSE(first.peaks.empty()) << "no trace in the first side's window";

  PostUiInput(HModeKeyCtrl::kUpdateItem, UI_CLICK, 0);
  Pump();
  HObject asker;
  for (int32_t steps = 0; steps < 12; ++steps) {
    asker.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, static_cast<intptr_t>(static_cast<uint16_t>(-12)));
    Pump();
  }
  EXPECT_LT(position(kCopies + 1), entered) << "the second side's trace does not step with its frames";
  EXPECT_EQ(position(kCopies), entered) << "the first side's trace moved with the second";
  const EcgBand second = EcgTrace(true);
  EXPECT_NE(second.band.left, first.band.left) << "the trace is not drawn in the second side's window";
  EXPECT_FALSE(second.peaks.empty()) << "no trace in the second side's window";
  EXPECT_NE(second.pixels, first.pixels) << "the second side shows the first side's moment";
  // The first side's window keeps the beats of its own moment.
  const EcgBand kept = EcgTrace(false);
  EXPECT_EQ(kept.band.left, first.band.left);
  EXPECT_EQ(kept.peaks, first.peaks) << "the first side's window lost its moment";

  // Left with the second side controlled, the trace stays at its moment.
  const int32_t stepped = position(kCopies + 1);
  PostUiInput(IMG_FUNC_CINE_COMPARE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; })) << std::hex << Mode();
  EXPECT_EQ(position(3752), stepped) << "the ECG cine is not at the kept side's moment";
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  StopLiveEcg();
}

// A frozen cine saved in cine compare beside the ECG trace, of the single
// B picture, of the dual display's right picture (area 1) and of the quad
// display's fourth (area 3): the file keeps the area's ECG records, and
// opened from the strip it reviews the compared area's loop at the frame
// the controlled side stood at, with the file's trace drawn at that side's
// moment.
TEST_F(BatteryRoad, AFrozenCineSavedInCineCompareKeepsTheTraceAndReviewsTheControlledSide) {
  ASSERT_NO_FATAL_FAILURE(StartLiveEcg());
  struct Case {
    const char* name;
    int32_t area;
    std::function<void()> key;   // steps the display on towards the area
    std::vector<int32_t> modes;  // the displays each press leads to
  };
  const auto quadKey = [this] {
    SetPanelSecondFunctionHeld(true);
    Key(SDLK_q);
    SetPanelSecondFunctionHeld(false);
  };
  const Case cases[] = {{"single B", 0, [] {}, {}},
                        {"dual B, right", 1, [this] { Key(SDLK_d, kCtrl); }, {0x1211, 0x1212}},
                        {"quad B, fourth", 3, quadKey, {0x1301, 0x1302, 0x1303, 0x1304}}};
  const auto partition = [](int32_t id) { return dynamic_cast<HCinePartition*>(FindObjectById(id)); };
  constexpr int32_t kBCopies = 3924, kEcgCopies = 3928;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (Frozen()) ToggleFreeze();
    Key(SDLK_F1);
    ASSERT_TRUE(Eventually([] { return Mode() == 0x1101 && !Frozen(); })) << std::hex << Mode();
    // Each picture on the way scans a few frames, which stand frozen beside
    // the next one's: a frozen cine keeps the pictures before its own.
    for (const int32_t mode : c.modes) {
      c.key();
      ASSERT_TRUE(Eventually([&] { return Mode() == mode && StoredFrames(CINE_KIND_2D, (mode & 0xF) - 1) > 5; }))
          << std::hex << Mode();
    }
    ASSERT_TRUE(Eventually([&] {
      return RecordedRWaves(c.area) >= 4 && StoredFrames(CINE_KIND_2D, c.area) > 20 && StoredFrames(CINE_KIND_ECG, c.area) > 40;
    }, 30)) << StoredFrames(CINE_KIND_2D, c.area) << " frames of area " << c.area;
    ToggleFreeze();
    ASSERT_TRUE(Eventually(Frozen));
    // Cine compare is offered in the single display: the frozen dual and
    // quad ones show the active picture's loop alone on the B key.
    if (c.area != 0) {
      Key(SDLK_F1);
      ASSERT_TRUE(Eventually([&] { return Mode() == 0x1101 + c.area && Frozen(); })) << std::hex << Mode();
    }
    PostUiInput(IMG_FUNC_CINE_COMPARE, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([] { return Mode() == 0xB000; })) << std::hex << Mode();
    Pump();
    // The second side controlled and stepped back: its moment is not the
    // loop's last, where the first side stands.
    PostUiInput(HModeKeyCtrl::kUpdateItem, UI_CLICK, 0);
    Pump();
    HCinePartition* side = partition(kBCopies + 1);
    HCinePartition* sideEcg = partition(kEcgCopies + 1);
    ASSERT_NE(side, nullptr) << "no copy of the loop";
    for (int32_t steps = 0; steps < 12 || (steps < 40 && side->GetPosition() >= partition(kBCopies)->GetPosition());
         ++steps) {
      m_asker.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, static_cast<intptr_t>(static_cast<uint16_t>(-12)));
      Pump();
    }
    ASSERT_NE(sideEcg, nullptr) << "no copy of the trace";
    ASSERT_EQ(side->GetIndex(), c.area) << "the copies are of another area";
    // The second side is the compare's own picture.
    auto* sidePicture = dynamic_cast<HImg*>(FindObjectById(3915));
    auto* sidePlayer = sidePicture ? dynamic_cast<HCinePlayer*>(sidePicture->GetCinePlayer()) : nullptr;
    ASSERT_NE(sidePlayer, nullptr);
    // A frozen cine keeps the side's review range.
    const int32_t first = sidePlayer->GetRangeStart(), frames = sidePlayer->GetRangeEnd() - first + 1;
    const int32_t at = side->GetPosition(), traceAt = sideEcg->GetPosition();
    ASSERT_GT(sideEcg->GetFrameCount(), 40) << "the side's copy holds no trace";
    ASSERT_LT(at, partition(kBCopies)->GetPosition())
        << "the second side stands where the first does, of " << side->GetFrameCount() << " frames";
    const HFrozenRange& loop = HCineInterface::GetInstance().GetFrozenRange(HCineFamily::Bc, c.area);
    ASSERT_TRUE(at >= 1 && at <= static_cast<int32_t>(loop.frames.size())) << at << " of " << loop.frames.size();
    ASSERT_TRUE(first >= 1 && first <= at) << first;
    const int32_t stampAt = loop.frames[static_cast<size_t>(at - 1)].stamp;
    const int32_t stampFirst = loop.frames[static_cast<size_t>(first - 1)].stamp;

    std::string file;
    ASSERT_NO_FATAL_FAILURE(SaveInCompare(file));
    std::vector<std::vector<uint8_t>> records;
    ASSERT_TRUE(SavedEcgRecords(root, file, records, c.area)) << file;
    ASSERT_GT(records.size(), 10u) << "the compared cine was saved without its ECG records";
    ASSERT_NO_FATAL_FAILURE(ExpectCompareReview(file, c.area, frames, stampFirst, stampAt));
    auto* trace = dynamic_cast<HPhysioPlayer*>(
        dynamic_cast<HImg*>(FindObjectById(HECGImg::kFirstObjectId + c.area))->GetCinePlayer());
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(trace->GetCurrent() - trace->GetFirst() + 1, traceAt)
        << "the trace stands at record " << trace->GetCurrent() << " of " << trace->GetLast();
    EXPECT_TRUE(Eventually([] { return CountColour(EcgTrace(true).pixels, 0x26A211) > 0; }))
        << "the file's trace is not drawn";
  }
  if (Frozen()) ToggleFreeze();
  StopLiveEcg();
}

// A frozen cine saved in cine compare of the quad display's fourth picture,
// the second and third never scanned: saved, it opens as the single B cine of
// the controlled side, at that side's frame, drawn in the single window;
// scanned beside the ECG trace, the file keeps the side's records and its
// trace stands at the side's moment too.
TEST_F(BatteryRoad, AFrozenCineOfCineCompareOverQuadrantsNeverScannedSavesTheSideAlone) {
  for (const bool ecg : {false, true}) {
    SCOPED_TRACE(ecg ? "beside the ECG trace" : "without a trace");
    if (ecg) {
      ASSERT_NO_FATAL_FAILURE(StartLiveEcg());
    } else {
      ASSERT_TRUE(UntilLive());
    }
    if (Frozen()) ToggleFreeze();
    Key(SDLK_F1);
    ASSERT_TRUE(Eventually([] { return Mode() == 0x1101 && !Frozen(); })) << std::hex << Mode();
    // Straight on to the fourth quadrant, the four presses taken in one pass
    // of the loop while the probe is held between two frames: the second and
    // third quadrants take no frame. (The probe makes its frames on its own
    // clock: a frame on its way as the presses came went to the second or
    // third quadrant now and then.)
    {
      ProbeHeld held;
      ASSERT_TRUE(held.Holds());
      ASSERT_TRUE(Eventually([&] { return held.Drained(); })) << "the probe's last frame was not acquired";
      SetPanelSecondFunctionHeld(true);
      for (int32_t press = 0; press < 4; ++press) WindowInputCapture().KeyDown(SDLK_q, 0, false, false);
      Pump();
      SetPanelSecondFunctionHeld(false);
      ASSERT_EQ(Mode(), 0x1304);
      ASSERT_EQ(HBaseImgParam::GetInstance()->GetCurBcSn(), HBaseImgParam::GetBcSn(3))
          << "the fourth quadrant is not scanned";
    }
    ASSERT_TRUE(Eventually([ecg] {
      return StoredFrames(CINE_KIND_2D, 3) > 20 && (!ecg || (RecordedRWaves(3) >= 4 && StoredFrames(CINE_KIND_ECG, 3) > 40));
    }, 30)) << StoredFrames(CINE_KIND_2D, 3) << " frames, " << StoredFrames(CINE_KIND_ECG, 3) << " ECG records of area 3";
    ToggleFreeze();
    ASSERT_TRUE(Eventually(Frozen));
    // (The first keeps what the single picture scanned.)
    for (int32_t area = 1; area < 3; ++area)
      ASSERT_EQ(HCineInterface::GetInstance().GetFrozenFrameCount(HCineFamily::Bc, area), 0)
          << "quadrant " << area + 1 << " scanned";
    Key(SDLK_F1);
    ASSERT_TRUE(Eventually([] { return Mode() == 0x1104 && Frozen(); })) << std::hex << Mode();
    PostUiInput(IMG_FUNC_CINE_COMPARE, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([] { return Mode() == 0xB000; })) << std::hex << Mode();
    Pump();
    // The second side controlled and stepped back from the loop's end.
    PostUiInput(HModeKeyCtrl::kUpdateItem, UI_CLICK, 0);
    Pump();
    constexpr int32_t kBCopies = 3924, kEcgCopies = 3928;
    auto* side = dynamic_cast<HCinePartition*>(FindObjectById(kBCopies + 1));
    ASSERT_NE(side, nullptr) << "no copy of the loop";
    ASSERT_EQ(side->GetIndex(), 3) << "the copies are of another area";
    const auto* other = dynamic_cast<HCinePartition*>(FindObjectById(kBCopies));
    ASSERT_NE(other, nullptr);
    // The second side is the compare's own picture.
    auto* sidePicture = dynamic_cast<HImg*>(FindObjectById(3915));
    auto* sidePlayer = sidePicture ? dynamic_cast<HCinePlayer*>(sidePicture->GetCinePlayer()) : nullptr;
    ASSERT_NE(sidePlayer, nullptr);
    // Into the side's review range, which is what a save keeps: beside the
    // trace it ends on the newest R wave, a beat or less before the loop's
    // end.
    const auto outside = [&] {
      return side->GetPosition() >= other->GetPosition() || side->GetPosition() < sidePlayer->GetRangeStart() ||
             side->GetPosition() > sidePlayer->GetRangeEnd();
    };
    for (int32_t steps = 0; steps < 12 || (steps < 80 && outside()); ++steps) {
      m_asker.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, static_cast<intptr_t>(static_cast<uint16_t>(-12)));
      Pump();
    }
    ASSERT_FALSE(outside()) << "the side stands at " << side->GetPosition() << " outside its range "
                            << sidePlayer->GetRangeStart() << ".." << sidePlayer->GetRangeEnd();
    const int32_t first = sidePlayer->GetRangeStart(), frames = sidePlayer->GetRangeEnd() - first + 1;
    const int32_t at = side->GetPosition();
    const HFrozenRange& loop = HCineInterface::GetInstance().GetFrozenRange(HCineFamily::Bc, 3);
    ASSERT_TRUE(first >= 1 && first <= at && at <= static_cast<int32_t>(loop.frames.size())) << first << " " << at;
    ASSERT_LT(at, static_cast<int32_t>(loop.frames.size())) << "the side was not stepped back";
    const int32_t stampAt = loop.frames[static_cast<size_t>(at - 1)].stamp;
    const int32_t stampFirst = loop.frames[static_cast<size_t>(first - 1)].stamp;
    const HCinePartition* sideEcg = dynamic_cast<HCinePartition*>(FindObjectById(kEcgCopies + 1));
    const int32_t traceAt = sideEcg ? sideEcg->GetPosition() : -1;
    std::set<int32_t> sideStamps;
    for (const HFrozenFrame& r : HCineInterface::GetInstance().GetFrozenRange(HCineFamily::Ecg, 3).frames)
      sideStamps.insert(r.stamp);
    if (ecg) {
      ASSERT_NE(sideEcg, nullptr) << "no copy of the trace";
      ASSERT_GT(sideEcg->GetFrameCount(), 40) << "the side's copy holds no trace";
    }

    std::string file;
    ASSERT_NO_FATAL_FAILURE(SaveInCompare(file));
    std::vector<std::vector<uint8_t>> records;
    ASSERT_TRUE(SavedEcgRecords(root, file, records)) << file;
    if (ecg) {
      ASSERT_GT(records.size(), 10u) << "the side was saved without its ECG records";
      // The side's own records, not those the single picture left.
      for (size_t k = 0; k < records.size(); ++k) {
        ASSERT_GE(records[k].size(), 4u);
        ASSERT_EQ(sideStamps.count(static_cast<int32_t>(GetLE32(records[k].data()))), 1u) << "record " << k;
      }
    }
    // The file is the side's single B cine: it opens in the first picture.
    ASSERT_NO_FATAL_FAILURE(ExpectCompareReview(file, 0, frames, stampFirst, stampAt));
    if (ecg) {
      auto* trace = dynamic_cast<HPhysioPlayer*>(dynamic_cast<HImg*>(FindObjectById(HECGImg::kFirstObjectId))->GetCinePlayer());
      ASSERT_NE(trace, nullptr);
      EXPECT_EQ(trace->GetCurrent() - trace->GetFirst() + 1, traceAt)
          << "the trace stands at record " << trace->GetCurrent() << " of " << trace->GetLast();
    }
    ToggleFreeze();
    ASSERT_TRUE(Eventually([] { return !Frozen(); }));
    if (ecg) StopLiveEcg();
  }
}

// The dual display's right picture (area 1) scanned beside the ECG trace
// after the left one: its trace runs in the right ECG window, and frozen it
// is the right picture's own, kept apart from the left picture's: the
// trace's cine of area 1 holds the records of the right picture's scan
// (the left one's keeps its own earlier ones), is drawn in the right
// window and steps with the right picture's frames, cine compare of area 1
// copies it, and the cine saved from the dual display keeps each area's
// records and reopens with the right picture's trace.
TEST_F(BatteryRoad, TheDualDisplaysRightPictureKeepsItsOwnTraceFrozenComparedAndSaved) {
  ASSERT_NO_FATAL_FAILURE(StartLiveEcg());
  ASSERT_NO_FATAL_FAILURE(ScanALaterPicture(1));
  const EcgWindow right = LayoutEcgWindow("BBREcgWin", "BBEcgWin");
  ASSERT_TRUE(Eventually([] { return RecordedRWaves(1) >= 4; }, 30)) << RecordedRWaves(1) << " R waves in area 1";
  EXPECT_TRUE(Eventually([&] {
    const EcgBand t = EcgTrace(true);
    return t.band.left == right.left && t.band.top >= right.top && t.band.bottom <= right.bottom && BeatsApart(t);
  })) << "the live trace is not in the right ECG window";
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  Pump();
  const auto partition = [](int32_t id) { return dynamic_cast<HCinePartition*>(FindObjectById(id)); };
  constexpr int32_t kEcgParts = 3752;
  HCinePartition* trace = partition(kEcgParts + 1);
  HCinePartition* leftTrace = partition(kEcgParts);
  ASSERT_TRUE(trace && leftTrace);
  const HCineInterface& cines = HCineInterface::GetInstance();
  const HFrozenRange& pictures = cines.GetFrozenRange(HCineFamily::Bc, 1);
  const HFrozenRange& records = cines.GetFrozenRange(HCineFamily::Ecg, 1);
  const HFrozenRange& leftRecords = cines.GetFrozenRange(HCineFamily::Ecg, 0);
  ASSERT_TRUE(trace->IsFrozen());
  ASSERT_GT(trace->GetFrameCount(), 40) << "the right picture's trace was lost at the freeze";
  ASSERT_EQ(trace->GetFrameCount(), records.count);
  ASSERT_FALSE(pictures.frames.empty());
  // The right picture's records are of its frames' time; the left one's
  // are older.
  EXPECT_LE(records.frames.front().stamp, pictures.frames.back().stamp);
  EXPECT_GE(records.frames.back().stamp, pictures.frames.front().stamp);
  ASSERT_GT(leftTrace->GetFrameCount(), 0) << "the left picture's trace was lost";
  ASSERT_FALSE(leftRecords.frames.empty());
  EXPECT_LT(leftRecords.frames.back().stamp, records.frames.front().stamp) << "the left trace holds the right one's records";
  auto* context = dynamic_cast<HDispModeContext*>(FindObjectById(HDispModeContext::kObjectId));
  ASSERT_NE(context, nullptr);
  EXPECT_TRUE(context->AreCinesLinked(context->GetRes()->GetBImg(1), context->GetRes()->GetEcgImg(1)));
  const EcgBand frozen = EcgTrace(true);
  EXPECT_EQ(frozen.band.left, right.left);
  EXPECT_GT(CountColour(frozen.pixels, 0x26A211), 0) << "the frozen trace is not drawn in the right window";
  // The trackball steps the right picture back, and its trace with it.
  auto* picture = dynamic_cast<HCinePlayer*>(
      dynamic_cast<HImg*>(FindObjectById(HBackendControllers::kFirstBImageId + 1))->GetCinePlayer());
  ASSERT_NE(picture, nullptr);
  const int32_t frameFrozen = picture->GetCurrent(), traceFrozen = trace->GetPosition();
  // (Moves go on until the picture has stepped: a slow run takes each in a
  // tick of its own.)
  for (int32_t steps = 0; steps < 12 || (steps < 40 && picture->GetCurrent() > frameFrozen - 6); ++steps) {
    m_asker.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, static_cast<intptr_t>(static_cast<uint16_t>(-12)));
    Pump();
  }
  EXPECT_LT(picture->GetCurrent(), frameFrozen);
  EXPECT_LT(trace->GetPosition(), traceFrozen - 20) << "the trace does not step with the right picture";
  const int32_t stepped = trace->GetPosition();
  EXPECT_TRUE(Eventually([&] { return EcgTrace(true).pixels != frozen.pixels; })) << "the drawn trace stays where it stood";
  // The left picture reviewed beside it (the dual key while frozen): its
  // own trace, of its earlier scan, is linked with its frames, drawn in the
  // left window and steps to their moments, while the right picture and
  // its trace stand where they were.
  Key(SDLK_d, kCtrl);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1211 && Frozen(); })) << std::hex << Mode();
  Pump();
  EXPECT_TRUE(context->AreCinesLinked(context->GetRes()->GetBImg(0), context->GetRes()->GetEcgImg(0)));
  auto* leftPicture =
      dynamic_cast<HCinePlayer*>(dynamic_cast<HImg*>(FindObjectById(HBackendControllers::kFirstBImageId))->GetCinePlayer());
  ASSERT_NE(leftPicture, nullptr);
  // Its beats stand across the band, drawn from its records: not only the
  // few columns its live sweep drew before the right picture was scanned.
  const int32_t leftWindow = LayoutEcgWindow("BBLEcgWin", "BBEcgWin").left;
  EcgBand leftDrawn;
  EXPECT_TRUE(Eventually([&] {
    leftDrawn = EcgTrace();
    return leftDrawn.band.left == leftWindow && BeatsApart(leftDrawn);
  })) << "the left trace is not drawn in the left window (band at " << leftDrawn.band.left << ", "
      << leftDrawn.peaks.size() << " beats)";
  const int32_t leftFrozen = leftPicture->GetCurrent(), leftTraceFrozen = leftTrace->GetPosition();
  const int32_t rightStands = picture->GetCurrent();
  const EcgBand rightDrawn = EcgTraceOf(1);
  for (int32_t steps = 0; steps < 12 || (steps < 40 && leftPicture->GetCurrent() > leftFrozen - 6); ++steps) {
    m_asker.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, static_cast<intptr_t>(static_cast<uint16_t>(-12)));
    Pump();
  }
  EXPECT_LT(leftPicture->GetCurrent(), leftFrozen);
  EXPECT_LT(leftTrace->GetPosition(), leftTraceFrozen - 20) << "the left trace does not step with the left picture";
  const HFrozenRange& leftPictures = cines.GetFrozenRange(HCineFamily::Bc, 0);
  const int32_t leftShown = leftPicture->GetCurrent() - leftPicture->GetFirst() + 1;
  ASSERT_TRUE(leftShown >= 1 && leftShown <= static_cast<int32_t>(leftPictures.frames.size())) << leftShown;
  ASSERT_TRUE(leftTrace->GetPosition() >= 1 && leftTrace->GetPosition() <= static_cast<int32_t>(leftRecords.frames.size()));
  ASSERT_GT(leftPictures.frames.size(), 1u);
  const int32_t frameTime = (leftPictures.frames.back().stamp - leftPictures.frames.front().stamp) /
                            static_cast<int32_t>(leftPictures.frames.size() - 1);
  const int32_t leftFrameStamp = leftPictures.frames[static_cast<size_t>(leftShown - 1)].stamp;
  const int32_t leftTraceStamp = leftRecords.frames[static_cast<size_t>(leftTrace->GetPosition() - 1)].stamp;
  EXPECT_LE(std::abs(leftTraceStamp - leftFrameStamp), frameTime)
      << "the left trace stands at " << leftTraceStamp << ", its picture at " << leftFrameStamp;
  EXPECT_TRUE(Eventually([&] { return EcgTrace().pixels != leftDrawn.pixels; })) << "the left trace is drawn where it stood";
  EXPECT_EQ(picture->GetCurrent(), rightStands) << "the right picture steps with the left one";
  EXPECT_EQ(trace->GetPosition(), stepped) << "the right trace steps with the left picture";
  EXPECT_TRUE(EcgTraceOf(1).pixels == rightDrawn.pixels) << "the right trace is drawn anew as the left picture steps";
  Key(SDLK_d, kCtrl);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1212 && Frozen(); })) << std::hex << Mode();
  Pump();
  // Cine compare of area 1 (the single display of the right picture first)
  // has a copy of its trace a side, at the moment it stood.
  Key(SDLK_F1);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1102 && Frozen(); })) << std::hex << Mode();
  PostUiInput(IMG_FUNC_CINE_COMPARE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0xB000; })) << std::hex << Mode();
  Pump();
  constexpr int32_t kEcgCopies = 3928;
  for (const int32_t side : {0, 1}) {
    const HCinePartition* copy = partition(kEcgCopies + side);
    ASSERT_NE(copy, nullptr) << "no copy of the trace, side " << side;
    EXPECT_EQ(copy->GetFrameCount(), trace->GetFrameCount()) << "side " << side;
    EXPECT_EQ(copy->GetPosition(), stepped) << "side " << side;
  }
  EXPECT_GT(CountColour(EcgTrace(true).pixels, 0x26A211), 0) << "the compared trace is not drawn";
  PostUiInput(IMG_FUNC_CINE_COMPARE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1102; })) << std::hex << Mode();
  // Saved from the dual display, each area keeps its own records.
  Key(SDLK_d, kCtrl);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1212 && Frozen(); })) << std::hex << Mode();
  const size_t rightRecords = static_cast<size_t>(trace->GetFrameCount());
  const size_t leftKept = static_cast<size_t>(leftTrace->GetFrameCount());
  const std::vector<std::string> before = SavedCineFiles(root);
  Key(SDLK_s, kCtrl);
  ASSERT_TRUE(Eventually([&] { return SavedCineFiles(root).size() == before.size() + 1; }))
      << "no cine saved: " << ::testing::PrintToString(boxes.shown);
  std::string file;
  for (const std::string& f : SavedCineFiles(root))
    if (std::find(before.begin(), before.end(), f) == before.end()) file = f;
  std::vector<std::vector<uint8_t>> saved, savedLeft;
  ASSERT_TRUE(SavedEcgRecords(root, file, saved, 1)) << file;
  ASSERT_TRUE(SavedEcgRecords(root, file, savedLeft, 0)) << file;
  EXPECT_EQ(saved.size(), rightRecords) << "the file keeps another trace beside the right picture";
  EXPECT_EQ(savedLeft.size(), leftKept) << "the file keeps another trace beside the left picture";
  // Reopened from the strip, the right picture reviews with that trace.
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  ASSERT_TRUE(Eventually([&] { return OpenThumbnail(ImageStrip(), std::filesystem::path(file).filename().string()); }));
  ASSERT_TRUE(Eventually([] { return Frozen() && Mode() == 0x1212; })) << std::hex << Mode();
  Pump();
  EXPECT_EQ(trace->GetFrameCount(), static_cast<int32_t>(saved.size()));
  auto* opened =
      dynamic_cast<HPhysioPlayer*>(dynamic_cast<HImg*>(FindObjectById(HECGImg::kFirstObjectId + 1))->GetCinePlayer());
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->GetLast() - opened->GetFirst() + 1, static_cast<int32_t>(saved.size()));
  EXPECT_TRUE(Eventually([&] {
    const EcgBand t = EcgTrace(true);
    return t.band.left == right.left && CountColour(t.pixels, 0x26A211) > 0;
  })) << "the file's trace is not drawn in the right window";
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  StopLiveEcg();
}

// The records an area's ECG cine holds now.
std::vector<std::vector<uint8_t>> EcgChannelRecords(int32_t area) {
  std::vector<std::vector<uint8_t>> records;
  HCineMemoryAccess cine(CINE_KIND_ECG, area);
  for (int32_t i = cine ? cine->GetFirstIndex() : 0; cine && cine->GetFrameCount() > 0 && i <= cine->GetLastIndex(); ++i) {
    std::vector<uint8_t> record(static_cast<size_t>(cine->GetFrameSize()), 0);
    if (cine->ReadFrame(record.data(), cine->GetFrameSize(), i)) records.push_back(std::move(record));
  }
  return records;
}

// Cines recorded while scanning with ECG on keep the ECG records of their
// stretch beside the pictures, whichever way they are recorded (the
// seconds before the press, or those after it until the second press) and
// beside a strip too, and reopened from the strip they show that trace,
// not the live scan's. Recorded while the dual display's right picture or
// the quad display's fourth scans, the file's one trace is that picture's
// (its area's records, not those the first picture's trace keeps).
TEST_F(BatteryRoad, LiveRecordedCinesKeepTheirEcgRecordsAndReopenWithThatTrace) {
  ASSERT_NO_FATAL_FAILURE(StartLiveEcg());
  ASSERT_TRUE(Eventually([] { return StoredFrames(CINE_KIND_ECG) > 40 && StoredFrames(CINE_KIND_2D) > 10; }));
  // The recording keys, in B, in M/B and in PW+B, whose strip or spectrum
  // records beside the ECG and whose B picture is held beside it.
  constexpr int32_t kRetrospective = 53557, kProspective = 53558;
  struct Case {
    const char* name;
    std::vector<int32_t> keys;
    intptr_t mode;
    int32_t item;
    int32_t area = 0;  // whose trace the scanned picture draws
  };
  const Case cases[] = {{"B, retrospective", {SDLK_F1}, 0x1101, kRetrospective},
                        {"B, prospective", {SDLK_F1}, 0x1101, kProspective},
                        {"M/B, retrospective", {SDLK_F2, SDLK_F2}, 0x2001, kRetrospective},
                        {"M/B, prospective", {SDLK_F2, SDLK_F2}, 0x2001, kProspective},
                        {"PW+B, retrospective", {SDLK_F1, SDLK_F5, SDLK_F5, SDLK_F6}, 0x4004, kRetrospective},
                        {"PW+B, prospective", {SDLK_F1, SDLK_F5, SDLK_F5, SDLK_F6}, 0x4004, kProspective},
                        {"dual right, retrospective", {}, 0x1212, kRetrospective, 1},
                        {"dual right, prospective", {}, 0x1212, kProspective, 1},
                        {"quad fourth, retrospective", {}, 0x1304, kRetrospective, 3},
                        {"quad fourth, prospective", {}, 0x1304, kProspective, 3}};
  std::vector<std::string> files;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (Mode() != c.mode && c.keys.empty()) {
      ASSERT_NO_FATAL_FAILURE(ScanALaterPicture(c.area));
    } else if (Mode() != c.mode) {
      ASSERT_NO_FATAL_FAILURE(PressInTurn(c.keys));
    }
    ASSERT_TRUE(Eventually([&] { return Mode() == c.mode; })) << std::hex << Mode();
    ASSERT_FALSE(Frozen());
    // A retrospective recording saves what the channel already holds: wait
    // for records, not for a time a loaded machine may spend elsewhere.
    ASSERT_TRUE(Eventually([&] { return StoredFrames(CINE_KIND_ECG, c.area) > 40; }, 30))
        << StoredFrames(CINE_KIND_ECG, c.area) << " ECG records of area " << c.area;
    const bool endsByPress = c.item == kProspective;
    const std::vector<std::string> before = SavedCineFiles(root);
    // A prospective recording runs until the item is pressed again: the
    // press comes from beside the program once the recording holds ECG
    // records (the program's loop waits inside the save meanwhile).
    std::atomic<bool> stop{false};
    std::thread ender;
    int64_t frameSize = 0;
    if (HCineMemoryAccess cine(CINE_KIND_ECG, 0); cine) frameSize = cine->GetFrameSize();
    if (endsByPress)
      ender = std::thread([&, frameSize] {
        const auto recorded = [&] {
          std::error_code ec;
          for (const auto& e : std::filesystem::recursive_directory_iterator(root.Host("D:\\"), ec))
            if (e.path().filename() == "ECG_0.real" &&
                static_cast<int64_t>(e.file_size(ec)) >= BACK_FILE_RESERVE + 40 * frameSize)
              return true;
          return false;
        };
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!stop && !recorded() && std::chrono::steady_clock::now() < until)
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PostUiInput(c.item, UI_CLICK, 0);
      });
    PostUiInput(c.item, UI_CLICK, 0);
    const bool saved = Eventually([&] { return SavedCineFiles(root).size() == before.size() + 1; }, 60);
    stop = true;
    if (ender.joinable()) ender.join();
    ASSERT_TRUE(saved) << "no live cine was saved: " << ::testing::PrintToString(boxes.shown);
    EXPECT_FALSE(Frozen()) << "a recording keeps the scan live";
    std::string file;
    for (const std::string& f : SavedCineFiles(root))
      if (std::find(before.begin(), before.end(), f) == before.end()) file = f;
    const ProgramResult read = ReadOwnImageFile(file);
    EXPECT_NE(read.out.find("frame-word Live Cine File\n"), std::string::npos) << read.out;
    std::vector<std::vector<uint8_t>> records;
    ASSERT_TRUE(SavedEcgRecords(root, file, records)) << file;
    EXPECT_GT(records.size(), 10u) << "the recording was saved without its ECG records";
    const std::vector<std::vector<uint8_t>> traced = EcgChannelRecords(c.area);
    const auto held = std::count_if(records.begin(), records.end(), [&](const std::vector<uint8_t>& r) {
      return std::find(traced.begin(), traced.end(), r) != traced.end();
    });
    EXPECT_EQ(static_cast<size_t>(held), records.size()) << "the file keeps records of another area's trace";
    files.push_back(file);
  }
  // Reopened, the trace is the file's: the ECG channel holds exactly its
  // records and the band under the pictures draws them, also for the B
  // cines opened while PW+B scans (a display whose trace goes with the
  // spectrum, not with a B picture).
  ASSERT_NO_FATAL_FAILURE(PressInTurn({SDLK_F1, SDLK_F5, SDLK_F5, SDLK_F6}));
  ASSERT_TRUE(Eventually([] { return Mode() == 0x4004; })) << std::hex << Mode();
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    std::vector<std::vector<uint8_t>> records;
    ASSERT_TRUE(SavedEcgRecords(root, file, records));
    ASSERT_FALSE(records.empty());
    ASSERT_NO_FATAL_FAILURE(OpenLiveFromTheStrip(file, records.size()));
    std::vector<uint8_t> newest(records.back().size());
    HCineMemoryAccess ecgCine(CINE_KIND_ECG, 0);
    ASSERT_TRUE(ecgCine && ecgCine->ReadFrame(newest.data(), static_cast<int32_t>(newest.size()), -1));
    EXPECT_TRUE(newest == records.back()) << "the channel's newest record is not the file's";
    EXPECT_TRUE(Eventually([] { return CountColour(EcgTrace().pixels, 0x26A211) > 0; })) << "the file's trace is not drawn";
  }
  ToggleFreeze();
  StopLiveEcg();
}

// Cines frozen in the displays that show a trace beside each B picture (two
// or four B pictures, anatomical M beside B) keep the trace's records, and
// reopened from the strip while PW+B scans (whose trace goes with the
// spectrum) they come back in their own display with that trace drawn.
TEST_F(BatteryRoad, FrozenCinesOfTheMultiPictureDisplaysReopenWithTheirTrace) {
  ASSERT_NO_FATAL_FAILURE(StartLiveEcg());
  // Dual and quad B cines are saved frozen; anatomical M + B keeps its
  // display only in a cine recorded while scanning (frozen, it has no
  // cine of its own to save).
  struct Display {
    const char* name;
    std::function<void()> enter;
    int32_t mode;
    bool live;
  };
  const Display displays[] = {
      {"dual B", [this] { Key(SDLK_d, kCtrl); }, 0x1211, false},
      {"quad B", [this] {
         SetPanelSecondFunctionHeld(true);
         Key(SDLK_q);
         SetPanelSecondFunctionHeld(false);
       }, 0x1301, false},
      {"AM+B", [] { PostUiInput(IMG_FUNC_AM, UI_CLICK, 0); }, 0xA000, true},
  };
  struct Saved {
    std::string name, file;
    int32_t mode;
    size_t records;
  };
  std::vector<Saved> saved;
  for (const Display& d : displays) {
    SCOPED_TRACE(d.name);
    Key(SDLK_F1);
    ASSERT_TRUE(Eventually([] { return Mode() == 0x1101 && !Frozen(); })) << std::hex << Mode();
    d.enter();
    ASSERT_TRUE(Eventually([&] { return Mode() == d.mode; })) << std::hex << Mode();
    ASSERT_TRUE(Eventually([] { return StoredFrames(CINE_KIND_ECG) > 40 && StoredFrames(CINE_KIND_2D) > 10; }))
        << StoredFrames(CINE_KIND_ECG) << " ECG records, " << StoredFrames(CINE_KIND_2D) << " frames";
    if (!d.live) ToggleFreeze();
    ASSERT_EQ(Frozen(), !d.live);
    const std::vector<std::string> before = SavedCineFiles(root);
    if (d.live)
      PostUiInput(53557, UI_CLICK, 0);
    else
      Key(SDLK_s, kCtrl);
    ASSERT_TRUE(Eventually([&] { return SavedCineFiles(root).size() == before.size() + 1; }))
        << "the cine key saved no cine: " << ::testing::PrintToString(boxes.shown);
    std::string file;
    for (const std::string& f : SavedCineFiles(root))
      if (std::find(before.begin(), before.end(), f) == before.end()) file = f;
    std::vector<std::vector<uint8_t>> records;
    ASSERT_TRUE(SavedEcgRecords(root, file, records)) << file;
    ASSERT_GT(records.size(), 10u) << "the cine was saved without its ECG records";
    saved.push_back({d.name, file, d.mode, records.size()});
    if (Frozen()) ToggleFreeze();
    ASSERT_FALSE(Frozen());
  }
  ASSERT_NO_FATAL_FAILURE(PressInTurn({SDLK_F1, SDLK_F5, SDLK_F5, SDLK_F6}));
  ASSERT_TRUE(Eventually([] { return Mode() == 0x4004; })) << std::hex << Mode();
  for (const Saved& f : saved) {
    SCOPED_TRACE(f.name);
    ASSERT_NO_FATAL_FAILURE(OpenLiveFromTheStrip(f.file, f.records));
    EXPECT_TRUE(Eventually([&] { return Mode() == f.mode; })) << std::hex << Mode();
    EXPECT_TRUE(Eventually([] { return CountColour(EcgTrace(true).pixels, 0x26A211) > 0; }))
        << "the file's trace is not drawn in band " << EcgTrace(true).band.left << "," << EcgTrace(true).band.top;
  }
  if (Frozen()) ToggleFreeze();
  StopLiveEcg();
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

// The board monitor's trace lines reach its log from the start: on the
// shipped settings today's error log of the monitor's folder, numbered.
TEST_F(BatteryRoad, TheBoardMonitorsTraceLinesReachTodaysErrorLog) {
  char day[16];
  const time_t now = time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(day, sizeof day, "%Y%m%d", &local);
  const std::string log = std::string(HMonitorLog::kDefaultFolder) + "errorlog" + day + ".txt";
  // The power-save controller traces its times as the program starts.
  ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(root.Host(log)) && !root.ReadFile(log).empty(); }))
      << "no " << log;
  // The first line, numbered 1, is a line this program traced.
  const std::vector<std::string> traced = PowerTraceLines();
  const std::string text = root.ReadFile(log);
  const size_t end = text.find("\r\n");
  ASSERT_EQ(text.rfind("Number:1 - ", 0), 0u) << text;
  ASSERT_NE(end, std::string::npos) << text;
  const std::string first = text.substr(11, end - 11);
  EXPECT_NE(std::find(traced.begin(), traced.end(), first), traced.end()) << text;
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

// On a board without the ECG module the physio key is greyed while the
// picture runs. A freeze makes it usable (the frozen trace may be shown),
// and pressed live after that it tells the user why it does nothing.
class PhysioRoad : public AppFixture {
 protected:
  PhysioRoad() : AppFixture(&Prepare) {}
  ~PhysioRoad() override {
    app->ReleaseUiSources();
    StopDisplay();
    ResourcePackInstance().Unload();
  }
  static void Prepare(const TempRoot& root) {
    HMultiFunDev::Instance().SimulatedBoard().SetRegister(HEcgCtrl::kStatusRegister, 1);
    WithShippedDriveC(root);
  }
};

// Reads the warning box the program shows off the screen, once, and closes
// it with OK.
struct BoxOnScreen : HObject {
  static constexpr int32_t kMails[] = {DLG_MAIL_SHOWN, LOOP_MAIL_IDLE, LOOP_MAIL_IDLE_TICKS};
  explicit BoxOnScreen(HObject* parent) : HObject(parent, HObject::AutoId{}) {
    for (int32_t mail : kMails) SubscribeMail(mail, ANY_SENDER);
  }
  ~BoxOnScreen() override {
    for (int32_t mail : kMails) UnsubscribeMail(mail, ANY_SENDER);
  }
  void OnMail(HMessage& mail) override {
    if (mail.mailId == DLG_MAIL_SHOWN) {
      box = dynamic_cast<HWarningDlg*>(const_cast<HObject*>(mail.sender));
      return;
    }
    if (!box || seen) return;
    seen = true;
    box->RepaintNow();
    width = box->GetWidth();
    height = box->GetHeight();
    frame.resize(size_t(width) * size_t(height));
    GetFrameDeviceRegistry().Get(0)->ReadBlockEx(box->GetX(), box->GetY(), width, height, frame.data(), width);
    text = box->GetMessage() && box->GetMessage()->GetText() ? box->GetMessage()->GetText() : "";
    box->OnOK();
  }
  HWarningDlg* box = nullptr;
  bool seen = false;
  std::vector<uint32_t> frame;
  int32_t width = 0, height = 0;
  std::string text;
};

TEST_F(PhysioRoad, WithoutTheModuleThePhysioKeySaysSoOnceItCanBePressed) {
  constexpr int32_t kPhysioKey = HPhysioFuncMonitor::kPhysioItem;
  const std::string missing = "Tips: The physio module was broken or not installed. It is not valid!";
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101 && !Frozen(); }));
  HObject asker;
  ASSERT_EQ(asker.SendMail(PHYSIO_FUNC_MONITOR_ID, HPhysioFuncMonitor::kPresentMail, 0, 0), 0) << "a module on the board";
  EXPECT_TRUE(GetFuncItemCatalog().IsItemMasked(kPhysioKey)) << "the key is offered without the module";
  PostUiInput(kPhysioKey, UI_CLICK, 0);
  Pump();
  EXPECT_TRUE(boxes.shown.empty()) << "a greyed key answered";
  // Frozen once the cine holds a range to review, as a user freezes: the
  // range's marks come on the screen, and the screen draws the soft edges
  // of text over what lies beneath from then on (until marks have been
  // shown once, the edges fall to black: a freeze of a single frame shows
  // none).
  ASSERT_TRUE(Eventually([] { return StoredFrames(CINE_KIND_2D) > 1; })) << "no range of frames to freeze";
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  EXPECT_FALSE(GetFuncItemCatalog().IsItemMasked(kPhysioKey));
  PostUiInput(kPhysioKey, UI_CLICK, 0);
  Pump();
  EXPECT_TRUE(boxes.shown.empty()) << "frozen, the trace is what the key is about";
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  ASSERT_FALSE(GetFuncItemCatalog().IsItemMasked(kPhysioKey));
  PostUiInput(kPhysioKey, UI_CLICK, 0);
  EXPECT_TRUE(Eventually([&] { return boxes.shown == std::vector<std::string>{missing}; }))
      << ::testing::PrintToString(boxes.shown);
  // Once more with the program's own box on the screen: its text under its
  // title "Tips", as the user reads them, until OK closes it.
  BoxOnScreen onScreen(app);
  auto* dialogs = dynamic_cast<HCommonDlgManager*>(FindObjectById(COMMON_DLG_MANAGER_ID));
  ASSERT_NE(dialogs, nullptr);
  dialogs->SetPresenter(nullptr);
  PostUiInput(kPhysioKey, UI_CLICK, 0);
  const bool closed = Eventually([&] { return onScreen.seen; });
  dialogs->SetPresenter(&dialogBoxes);
  ASSERT_TRUE(closed) << "no box on the screen";
  EXPECT_EQ(onScreen.text, "The physio module was broken or not installed. It is not valid!");
  ExpectGoldenFrame(AppGoldenPath("physio_module_missing.png"), onScreen.frame, onScreen.width, onScreen.height);
  Pump();
  EXPECT_EQ(HBaseDialog::GetModalCount(), 0) << "OK left the box";
}

}  // namespace
