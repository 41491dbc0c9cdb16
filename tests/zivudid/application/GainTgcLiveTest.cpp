// The gain knob and the TGC sliders in the whole running program on the
// simulated convex probe: the mouse wheel's gain function steps the B gain,
// and the tissue on the screen brightens and darkens with it; the window's
// sliders (as the TGC panel sets them) with the near three down darken the
// picture's upper part only, and the TGC panel shows the levels taken. In
// B with colour the same knob steps the colour gain: the board gets the
// flow thresholds of the new level and the flow on the screen thins and
// fills again with it.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "LiveDisplayFixture.h"
#include "PointerClick.h"
#include "src/kernel/KernelGlue.h"
#include "support/FindBArea.h"
#include "support/ImageArea.h"
#include "zivudid/application/periapp/keyboard/HPCKeyPhy.h"
#include "zivudid/application/periapp/keyboard/HPanelDevice.h"
#include "zivudid/application/Gui/TouchScreen/HTGCDialog.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HCDspPara.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/periapp/BatMonitor/HPowerBoardWire.h"
#include "zivudid/application/periapp/BatMonitor/HSimPowerBoard.h"
#include "zivudid/component/imaging/views/HBParaArea.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/component/imaging/views/HImageParameterItem.h"
#include "zivudid/component/imaging/views/HSTCGraph.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/simulator/HInputEventRing.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HPresenter.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"
#include "zivudid/framework/widgets/HScrollBar.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

class GainTgcLive : public LiveDisplayFixture {
 protected:
  static constexpr uint8_t kShift = 1, kCtrl = 4;
  // The wheel's function that turns the panel's gain knob.
  static constexpr int32_t kGainWheelFunction = 19;
  GainTgcLive() : LiveDisplayFixture(WithProbeData) {}
  ~GainTgcLive() override {
    ChooseWheelFunction(0);
    // The key port outlives the program: the next one in this process must
    // not start from the sliders this one's panel frames left latched.
    HPCKeyPhy::Instance().ResetSliderState();
    // So does the TGC panel's process-wide array, which the next program's
    // panel would hand to the window's sliders at its start.
    GetTgcArray().fill(TGC_DEFAULT_VALUE);
  }
  void SetUp() override { ExpectBImaging(rect); }
  // Pixels of the picture that are not grey: the flow's colours.
  int64_t FlowShown() const {
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    int64_t n = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
      for (int32_t x = rect.left; x < rect.right; ++x) {
        const uint32_t p = layer[static_cast<size_t>(y) * width + x];
        n += ((p >> 16) & 0xFF) != ((p >> 8) & 0xFF) || (p & 0xFF) != ((p >> 8) & 0xFF);
      }
    return n;
  }
  // The flow pulses with the heart (slow in diastole it shows no colour):
  // the most flow shown over a heart period and a half and a dozen pictures.
  int64_t PeakFlow() {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto period = std::chrono::milliseconds(static_cast<int64_t>(1.5 * HSimHeart{}.periodMs));
    int64_t peak = 0, seen = Rendered();
    for (int32_t pictures = 0; pictures < 12 || Clock::now() - start < period;) {
      if (Clock::now() - start > std::chrono::seconds(30)) break;
      Pump();
      if (Rendered() == seen) continue;
      seen = Rendered();
      ++pictures;
      peak = std::max(peak, FlowShown());
    }
    return peak;
  }
  // After a change: the frames the probe made before it, on their way
  // through the pictures, are behind these.
  bool Settle(HSimProbe& probe) {
    const uint32_t read = probe.FramesRead();
    const int64_t pictures = Rendered();
    return Eventually([&] { return probe.FramesRead() > read + 6 && Rendered() > pictures + 6; });
  }
  // The acoustic power's level stepped to level by its function.
  void PowerTo(int32_t level) {
    constexpr int32_t kPowerFunction = 53502;
    for (int32_t i = 0; i < 20 && GetFeParaInfo().ApowerLevel != level; ++i) {
      PostUiInput(kPowerFunction, UI_INC_DEC, GetFeParaInfo().ApowerLevel < level ? 1 : -1);
      Pump();
    }
    ASSERT_EQ(GetFeParaInfo().ApowerLevel, level);
  }
  static HBeImgRecord Record() {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    return *HBeImgParam::GetInstance()->GetRecord(0);
  }
  static int64_t Rendered() { return HImgDisplayRenderer::GetInstance()->RenderedCount(); }
  // Mean grey of a band of the picture's middle third of columns, from
  // `from` to `to` of its height, once a few more pictures came.
  double MeanGrey(double from, double to) {
    const int64_t drawn = Rendered();
    EXPECT_TRUE(Eventually([&] { return Rendered() > drawn + 3; })) << "no pictures come";
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    const int32_t h = rect.Height(), w = rect.Width();
    double sum = 0;
    int64_t n = 0;
    for (int32_t y = rect.top + static_cast<int32_t>(h * from); y < rect.top + static_cast<int32_t>(h * to); ++y)
      for (int32_t x = rect.left + w / 3; x < rect.left + 2 * w / 3; ++x, ++n)
        sum += layer[static_cast<size_t>(y) * width + x] & 0xFF;
    return n ? sum / static_cast<double>(n) : 0.0;
  }
  static void ChooseWheelFunction(int32_t function) {
    for (int32_t i = 0; i < HInputCapture::kWheelFunctions && WindowInputCapture().WheelFunction() != function; ++i)
      WindowInputCapture().KeyDown(SDLK_PAGEDOWN, kCtrl, false, false);
  }
  // Turns of the wheel: towards the user steps up.
  void Turn(int32_t steps) {
    for (int32_t i = 0; i < std::abs(steps); ++i) {
      WindowInputCapture().Wheel(steps > 0 ? -120 : 120);
      Pump();
    }
  }
  // The simulated control panel the program reads its keys and sliders from.
  HSimPanel* Panel() {
    auto* platform = FindFirstOf<HZivudidPlatform>(app);
    return platform && platform->GetPanelDevice() ? platform->GetPanelDevice()->Simulated() : nullptr;
  }
  // The single B image's gain row, once it takes the pointer.
  static HImageParameterItem* GainRow() {
    auto* view = dynamic_cast<HBImageView*>(FindObjectById(VIEW_ID_SINGLE_B));
    HBParaArea* area = view ? view->GetBParaArea() : nullptr;
    HImageParameterItem* row = area ? area->GetGainItem() : nullptr;
    return row && row->IsShown() && !row->IsMouseTransparent() ? row : nullptr;
  }
  static const HDigitalTGC* Tgc() { return dynamic_cast<const HDigitalTGC*>(FindObjectById(HDigitalTGC::kObjectId)); }
  HViewRect rect{};
};

TEST_F(GainTgcLive, TenGainStepsUpBrightenTheTissueAndTenDownDarkenIt) {
  ChooseWheelFunction(kGainWheelFunction);
  ASSERT_EQ(WindowInputCapture().WheelFunction(), kGainWheelFunction);
  // From the middle of the range, so that ten steps go either way.
  Turn(26 - GetFeParaInfo().B_GainIndex);
  ASSERT_EQ(GetFeParaInfo().B_GainIndex, 26);
  const double middle = MeanGrey(0.2, 0.8);
  Turn(10);
  EXPECT_EQ(GetFeParaInfo().B_GainIndex, 36) << "the knob steps the gain";
  const double up = MeanGrey(0.2, 0.8);
  Turn(-20);
  EXPECT_EQ(GetFeParaInfo().B_GainIndex, 16);
  const double down = MeanGrey(0.2, 0.8);
  EXPECT_GT(up, middle + 5) << "ten steps up: " << middle << " -> " << up;
  EXPECT_LT(down, middle - 5) << "ten steps down: " << middle << " -> " << down;
}

// The wheel as the program starts turns the main knob, which nothing
// claims in live B: it steps the gain, the gain row shows the new value and
// the tissue brightens and darkens with it. Ctrl+Page Down and Up step the
// wheel's function, and the help bar names each one chosen.
TEST_F(GainTgcLive, TheWheelsFirstFunctionStepsTheGainAndTheHelpBarNamesEachFunction) {
  ASSERT_EQ(WindowInputCapture().WheelFunction(), 0) << "the wheel starts at its first function";
  HImageParameterItem* row = nullptr;
  ASSERT_TRUE(Eventually([&] { return (row = GainRow()) != nullptr; })) << "no live gain row";
  Turn(26 - GetFeParaInfo().B_GainIndex);
  ASSERT_EQ(GetFeParaInfo().B_GainIndex, 26) << "the wheel does not reach the gain";
  const std::string middleText = row->GetValueText();
  const double middle = MeanGrey(0.2, 0.8);
  Turn(10);
  EXPECT_EQ(GetFeParaInfo().B_GainIndex, 36);
  EXPECT_TRUE(Eventually([&] { return row->GetValueText() != middleText; })) << "the row still shows " << middleText;
  const std::string upText = row->GetValueText();
  const double up = MeanGrey(0.2, 0.8);
  Turn(-20);
  EXPECT_EQ(GetFeParaInfo().B_GainIndex, 16);
  EXPECT_TRUE(Eventually([&] { return row->GetValueText() != upText && row->GetValueText() != middleText; }))
      << "the row shows " << row->GetValueText();
  const double down = MeanGrey(0.2, 0.8);
  EXPECT_GT(up, middle + 5) << "ten steps up: " << middle << " -> " << up;
  EXPECT_LT(down, middle - 5) << "ten steps down: " << middle << " -> " << down;

  auto* bar = dynamic_cast<HWidget*>(FindObjectById(HELP_BAR_ID));
  ASSERT_NE(bar, nullptr);
  const auto shown = [&] { return bar->IsShown() && bar->GetText() ? std::string(bar->GetText()) : std::string(); };
  const auto choose = [&](int32_t key) {
    WindowInputCapture().KeyDown(key, kCtrl, false, false);
    Pump();
    return shown();
  };
  EXPECT_EQ(choose(SDLK_PAGEDOWN), "Wheel: Depth");
  EXPECT_EQ(choose(SDLK_PAGEUP), "Wheel: Gain");
  EXPECT_EQ(choose(SDLK_PAGEUP), "Wheel: TGC") << "the last function moves a TGC slider";
  EXPECT_EQ(choose(SDLK_PAGEDOWN), "Wheel: Gain");
  EXPECT_EQ(WindowInputCapture().WheelFunction(), 0);
}

// The gain keys (Ctrl+Shift+Up and Down) turn the gain knob without the
// wheel's function being chosen: ten presses up brighten the tissue, twenty
// down darken it below where it started.
TEST_F(GainTgcLive, TheGainKeysStepTheGainAndTheTissueFollows) {
  ASSERT_EQ(WindowInputCapture().WheelFunction(), 0) << "the wheel keeps its first function";
  const auto press = [&](int32_t key, int32_t times) {
    for (int32_t i = 0; i < times; ++i) {
      WindowInputCapture().KeyDown(key, kCtrl | kShift, false, false);
      Pump();
    }
  };
  const int32_t start = GetFeParaInfo().B_GainIndex;
  press(start < 26 ? SDLK_UP : SDLK_DOWN, std::abs(26 - start));
  ASSERT_EQ(GetFeParaInfo().B_GainIndex, 26);
  const double middle = MeanGrey(0.2, 0.8);
  press(SDLK_UP, 10);
  EXPECT_EQ(GetFeParaInfo().B_GainIndex, 36) << "the key steps the gain";
  const double up = MeanGrey(0.2, 0.8);
  press(SDLK_DOWN, 20);
  EXPECT_EQ(GetFeParaInfo().B_GainIndex, 16);
  const double down = MeanGrey(0.2, 0.8);
  EXPECT_GT(up, middle + 5) << "ten steps up: " << middle << " -> " << up;
  EXPECT_LT(down, middle - 5) << "ten steps down: " << middle << " -> " << down;
}

// A click on the B gain row gives the main knob to the row: its turns step
// the B gain, the tissue brightens, and the row shows the gain. Three
// seconds on, the row lets the knob go and turns no longer reach the gain.
// A finger dragged down the row steps the gain too, once per move.
TEST_F(GainTgcLive, AClickedGainRowTakesTheKnobAndItsTurnsStepTheGain) {
  ChooseWheelFunction(0);
  ASSERT_EQ(WindowInputCapture().WheelFunction(), 0) << "the wheel turns the main knob";
  HImageParameterItem* row = nullptr;
  ASSERT_TRUE(Eventually([&] { return (row = GainRow()) != nullptr; })) << "no live gain row";
  // From below the middle of the range, so that the steps have room.
  ChooseWheelFunction(kGainWheelFunction);
  Turn(20 - GetFeParaInfo().B_GainIndex);
  ChooseWheelFunction(0);
  ASSERT_EQ(GetFeParaInfo().B_GainIndex, 20);
  const std::string before = row->GetValueText();
  const double darker = MeanGrey(0.2, 0.8);

  // The row's pixels on the screen in its active background (that of its
  // layout, the layout file's).
  const uint32_t active = HValueItemLayout().activeBackColor & 0xFFFFFF;
  const auto activeShown = [&] {
    const std::vector<uint32_t> frame = ScreenArea::UiLayer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    int32_t n = 0;
    for (int32_t y = row->GetY(); y < row->GetY() + row->GetHeight(); ++y)
      for (int32_t x = row->GetX(); x < row->GetX() + row->GetWidth(); ++x)
        n += (frame[static_cast<size_t>(y) * width + x] & 0xFFFFFF) == active;
    return n;
  };
  const int32_t rowArea = row->GetWidth() * row->GetHeight();
  ASSERT_EQ(activeShown(), 0);
  ClickOn(row);
  ASSERT_TRUE(Eventually([&] { return row->IsAdjusting(); })) << "the click gives the row the knob";
  ASSERT_EQ(row->GetBackColor() & 0xFFFFFF, active);
  // The row lets the knob go three seconds on; a click again where that came first.
  EXPECT_TRUE(Eventually([&] {
    if (!row->IsAdjusting()) ClickOn(row);
    return Eventually([&] { return row->IsAdjusting(); }) && activeShown() > rowArea / 2;
  })) << activeShown() << " of " << rowArea;
  // Steps while the row holds the knob (a click again when the three
  // seconds ran out on the way).
  for (int32_t i = 0; i < 10; ++i) {
    if (!row->IsAdjusting()) ClickOn(row);
    ASSERT_TRUE(Eventually([&] { return row->IsAdjusting(); }));
    Turn(1);
  }
  EXPECT_TRUE(Eventually([] { return GetFeParaInfo().B_GainIndex == 30; })) << GetFeParaInfo().B_GainIndex;
  EXPECT_TRUE(Eventually([&] { return row->GetValueText() != before; })) << "the row still shows " << before;
  const double brighter = MeanGrey(0.2, 0.8);
  EXPECT_GT(brighter, darker + 5) << "ten steps up: " << darker << " -> " << brighter;

  ASSERT_TRUE(Eventually([&] { return !row->IsAdjusting(); }, 10)) << "the row keeps the knob";
  EXPECT_TRUE(Eventually([&] { return activeShown() == 0; })) << "the row keeps its active look";
  // Let go, the main knob is the gain's again, as nothing claims it.
  Turn(2);
  EXPECT_EQ(GetFeParaInfo().B_GainIndex, 32) << "the knob did not go back to the gain";
  const int32_t after = GetFeParaInfo().B_GainIndex;

  // The finger: down on the row, then moves 10 and 12 pixels below.
  const int32_t x = row->GetX() + row->GetWidth() / 2, y = row->GetY() + row->GetHeight() / 2;
  WindowInputCapture().Touch(HInputCapture::TOUCH_DOWN, x, y, 0);
  Pump();
  WindowInputCapture().Touch(HInputCapture::TOUCH_MOVE, x, y + 10, 10);
  Pump();
  WindowInputCapture().Touch(HInputCapture::TOUCH_MOVE, x, y + 12, 20);
  Pump();
  WindowInputCapture().Touch(HInputCapture::TOUCH_UP, x, y + 12, 30);
  EXPECT_TRUE(Eventually([&] { return GetFeParaInfo().B_GainIndex == after + 2; })) << GetFeParaInfo().B_GainIndex;
}

// The acoustic power drives the pulser's supply, and the tissue's echoes
// follow the voltage: full power shows the tissue brighter than the least,
// where the supply stands at its floor as at the start. The power board's
// second rail follows from 20 V up to the probe's B limit of 50 V.
TEST_F(GainTgcLive, FullAcousticPowerBrightensTheTissueAndTheLeastDarkensIt) {
  HSimPowerBoard& board = HSimPowerBoard::Instance();
  ASSERT_TRUE(board.IsRunning());
  // The last rail voltages the board was set to, in its 10-mV units.
  const auto rails = [&board] {
    const auto frames = board.Received();
    for (auto f = frames.rbegin(); f != frames.rend(); ++f)
      if (f->size() == 19 && (*f)[0] == PB_SET_PHV_VOLT)
        return std::vector<int32_t>{(*f)[1] << 7 | (*f)[2], (*f)[3] << 7 | (*f)[4], (*f)[9] << 7 | (*f)[10]};
    return std::vector<int32_t>{};
  };
  constexpr int32_t kPowerFunction = 53502;
  const auto powerTo = [&](int32_t level) {
    for (int32_t i = 0; i < 20 && GetFeParaInfo().ApowerLevel != level; ++i) {
      PostUiInput(kPowerFunction, UI_INC_DEC, GetFeParaInfo().ApowerLevel < level ? 1 : -1);
      Pump();
    }
    ASSERT_EQ(GetFeParaInfo().ApowerLevel, level);
  };
  const int32_t start = GetFeParaInfo().ApowerLevel;
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  const double atStart = MeanGrey(0.2, 0.8);
  ASSERT_NO_FATAL_FAILURE(powerTo(0));
  const double least = MeanGrey(0.2, 0.8);
  EXPECT_EQ(probe->Register(HSimProbe::kSupplyRegister) >> 8, 37u) << "30 V, the supply's floor";
  EXPECT_EQ(rails(), (std::vector<int32_t>{0, 2000, 8000})) << "rail 1, rail 2, limit 1";
  ASSERT_NO_FATAL_FAILURE(powerTo(15));
  const double full = MeanGrey(0.2, 0.8);
  EXPECT_GT(probe->Register(HSimProbe::kSupplyRegister) >> 8, 37u) << "the supply rises with the power";
  EXPECT_EQ(rails(), (std::vector<int32_t>{0, 5000, 8000}));
  EXPECT_GT(full, least + 5) << "least " << least << ", full " << full;
  EXPECT_NEAR(least, atStart, 1.0) << "the start's power fires at the floor too";
  ASSERT_NO_FATAL_FAILURE(powerTo(start));
}

// The Doppler echoes follow the supply as the tissue's do: in PW the flow's
// band of the spectrum brightens at full power against the least (the
// receiver's noise around it stays), and in colour, with the colour gain
// turned down until the flow thins, full power shows more of it again.
TEST_F(GainTgcLive, FullAcousticPowerBrightensTheSpectrumAndFillsTheThinnedColourFlow) {
  const auto powerTo = [&](int32_t level) { PowerTo(level); };
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  const int32_t start = GetFeParaInfo().ApowerLevel;
  const auto window = [](const char* stem) {
    const HLayoutInfoFile& l = HLayoutInfoFile::Instance();
    const auto value = [&](const char* what) { return l.GetValue((std::string(stem) + what).c_str()); };
    const int32_t x = value("StartX"), y = value("StartY");
    return HViewRect{x, y, x + value("Width"), y + value("Height")};
  };
  // The strip's mean grey over two heart periods of lines, once the lines
  // made after the change fill it.
  const auto stripGrey = [&] {
    const HViewRect strip = window("DB_DWin");
    const auto lines = [] {
      HCineMemoryAccess cine(CINE_KIND_PW, 0);
      return cine && cine->GetFrameCount() > 0 ? cine->GetLastWritten() + 1 : 0;
    };
    const int32_t from = lines();
    EXPECT_TRUE(Eventually([&] { return lines() > from + strip.Width() + 20; })) << "no spectral lines come";
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    double sum = 0;
    int64_t n = 0;
    for (int32_t y = strip.top + 4; y < strip.bottom - 4; ++y)
      for (int32_t x = strip.left + 4; x < strip.right - 4; ++x, ++n) sum += layer[static_cast<size_t>(y) * width + x] & 0xFF;
    return n ? sum / static_cast<double>(n) : 0.0;
  };
  PwKeysToPwB();
  Key(SDLK_F6);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 5; })) << "the spectrum runs";
  // The gate in the vessel, 25 mm under the middle of the face.
  HFeParamFacade::SetPwGateSize(0.3f);
  HFeParamFacade::SetPwGatePosition(2.5f);
  ASSERT_NO_FATAL_FAILURE(powerTo(0));
  const double least = stripGrey();
  ASSERT_NO_FATAL_FAILURE(powerTo(15));
  EXPECT_GT(probe->Register(HSimProbe::kSupplyRegister) >> 8, 37u) << "the supply rises with the power";
  const double full = stripGrey();
  EXPECT_GT(full, least + 3) << "least " << least << ", full " << full;

  Key(SDLK_F1);
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 8; })) << "B with colour";
  rect = Record().imageRect;
  ChooseWheelFunction(kGainWheelFunction);
  ASSERT_NO_FATAL_FAILURE(powerTo(0));
  const auto* gain = dynamic_cast<const HCGain*>(FindObjectById(HCGain::kObjectId));
  ASSERT_NE(gain, nullptr);
  // Two steps above none: the weaker flow falls below the board's
  // thresholds, the stronger still shows.
  const int32_t level = gain->GetValue();
  ASSERT_GT(level, 2);
  Turn(2 - level);
  ASSERT_EQ(gain->GetValue(), 2);
  ASSERT_TRUE(Settle(*probe)) << "no colour pictures come";
  const int64_t thin = PeakFlow();
  ASSERT_GT(thin, 200) << "no flow on the screen";
  ASSERT_NO_FATAL_FAILURE(powerTo(15));
  ASSERT_TRUE(Settle(*probe));
  int64_t filled = 0;
  for (int look = 0; look < 3 && filled <= thin * 14 / 10; ++look) filled = std::max(filled, PeakFlow());
  EXPECT_GT(filled, thin * 14 / 10) << "the thinned flow " << thin << " stays at " << filled;
  Turn(level - 2);
  ASSERT_NO_FATAL_FAILURE(powerTo(start));
}

TEST_F(GainTgcLive, TheNearSlidersDownDarkenOnlyTheUpperPartAndThePanelShowsTheLevels) {
  const HDigitalTGC* tgc = Tgc();
  ASSERT_NE(tgc, nullptr) << "the depth-gain parameter";
  // The sliders where they stand, moved to the middle first.
  uint8_t* sliders = GetSliderArray();
  std::fill(sliders, sliders + HDigitalTGC::kZones, 50);
  PostInputEvent(INPUT_ADJUST, 0, 0, 0);
  ASSERT_TRUE(Eventually([&] { return tgc->GetLevels()[0] == 50 && tgc->GetLevels()[7] == 50; }));
  const double nearBefore = MeanGrey(0.03, 0.25), farBefore = MeanGrey(0.55, 0.95);

  std::fill(sliders, sliders + 3, 0);
  PostInputEvent(INPUT_ADJUST, 0, 0, 0);
  ASSERT_TRUE(Eventually([&] { return tgc->GetLevels()[0] == 0; })) << "the levels follow the sliders";
  const std::vector<int32_t> expected = {0, 0, 0, 50, 50, 50, 50, 50};
  EXPECT_EQ(std::vector<int32_t>(tgc->GetLevels().begin(), tgc->GetLevels().end()), expected);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(GetFeParaInfo().DTGCLevel[i], expected[static_cast<size_t>(i)]) << i;
  const double nearAfter = MeanGrey(0.03, 0.25), farAfter = MeanGrey(0.55, 0.95);
  EXPECT_LT(nearAfter, nearBefore - 5) << "the upper part: " << nearBefore << " -> " << nearAfter;
  EXPECT_NEAR(farAfter, farBefore, 3) << "the lower part stays";

  auto* panel = dynamic_cast<HTGCDialog*>(FindObjectById(HDigitalTGC::kTgcPanelId));
  ASSERT_NE(panel, nullptr) << "the TGC panel";
  for (int32_t k = 0; k < TGC_ZONES; ++k) EXPECT_EQ(panel->GetSlider(k)->GetPosition(), expected[static_cast<size_t>(k)]) << k;

  // Frozen, the sliders change nothing; live again, they are read anew.
  ToggleFreeze();
  ASSERT_TRUE(Frozen());
  std::fill(sliders, sliders + 3, 50);
  PostInputEvent(INPUT_ADJUST, 0, 0, 0);
  Pump();
  EXPECT_EQ(tgc->GetLevels()[0], 0);
}

// The window's sliders moved: the depth-gain curve stands over the
// picture's left edge, the near zones' lower levels left of the far ones',
// and goes once the sliders rest.
TEST_F(GainTgcLive, MovedSlidersShowTheirCurveOverThePicturesEdgeUntilTheyRest) {
  // The loop's idle ticks, which the curve counts, come from the tick timer.
  const TickTimer ticks;
  ASSERT_TRUE(ticks.started);
  const HDigitalTGC* tgc = Tgc();
  ASSERT_NE(tgc, nullptr) << "the depth-gain parameter";
  uint8_t* sliders = GetSliderArray();
  std::fill(sliders, sliders + HDigitalTGC::kZones, 50);
  std::fill(sliders, sliders + 3, 20);
  PostInputEvent(INPUT_ADJUST, 0, 0, 0);
  ASSERT_TRUE(Eventually([&] { return tgc->GetLevels()[0] == 20 && tgc->GetLevels()[7] == 50; }));
  auto curve = [] { return dynamic_cast<const HSTCGraph*>(FindObjectById(HSTCGraph::kObjectId)); };
  ASSERT_TRUE(Eventually([&] { return curve() && curve()->IsShown(); })) << "no curve came with the sliders";
  const HRect r = curve()->GetRect();
  EXPECT_EQ(r.left, rect.left);
  EXPECT_EQ(r.top, rect.top);
  EXPECT_EQ(r.Height(), rect.Height()) << "the curve runs down the picture's depth";
  // A level of 0..100 is published as 0..255 and drawn a quarter of that
  // right of the depth axis.
  const int32_t length = r.Height() - 3, width = GetDisplayDevice(0)->GetWidth();
  auto drawnAt = [&](int32_t level, double depth) {
    const std::vector<uint32_t> ui = ScreenArea::UiLayer();
    const int32_t x = r.left + static_cast<int32_t>(level * 2.55f) / 4 + 2;
    const int32_t y = r.top + 2 + static_cast<int32_t>(length * depth);
    return (ui[static_cast<size_t>(y) * width + x] & 0xFFFFFF) == HSTCGraph::kCurveColour;
  };
  EXPECT_TRUE(Eventually([&] { Pump(); return drawnAt(20, 0.05) && drawnAt(50, 0.85); }))
      << "the curve does not show the sliders' levels";
  EXPECT_FALSE(drawnAt(50, 0.05));
  EXPECT_TRUE(Eventually([&] { return curve() == nullptr; })) << "the curve stays once the sliders rest";
  EXPECT_TRUE(Eventually([&] { return !drawnAt(20, 0.05); })) << "the curve's pixels stay on the screen";
}

// One set of sliders: the depth gain starts from where the window's sliders
// stand, and once they moved the simulated panel (whose sliders they stand
// for) answers the same positions, before a freeze and after it, so that
// the gain never jumps to positions the window does not show.
TEST_F(GainTgcLive, TheDepthGainStartsAndResumesWhereTheWindowsSlidersStand) {
  const HDigitalTGC* tgc = Tgc();
  ASSERT_NE(tgc, nullptr);
  HSimPanel* panel = Panel();
  ASSERT_NE(panel, nullptr) << "the simulated control panel";
  uint8_t* sliders = GetSliderArray();
  auto levels = [&] { return std::vector<int32_t>(tgc->GetLevels().begin(), tgc->GetLevels().end()); };
  auto shown = [&] { return std::vector<int32_t>(sliders, sliders + HDigitalTGC::kZones); };
  EXPECT_EQ(levels(), shown()) << "the start's levels are not the window's sliders";

  std::fill(sliders, sliders + 3, 20);
  PostInputEvent(INPUT_ADJUST, 0, 0, 0);
  ASSERT_TRUE(Eventually([&] { return levels() == shown(); })) << "the levels follow the window's sliders";
  ToggleFreeze();
  ASSERT_TRUE(Frozen());
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  ASSERT_TRUE(Eventually([&] { return levels() == shown(); })) << "scanning again took other sliders";
  // The panel's answer to a request, then one slider of its own moved: by
  // the time the move is taken the answer was, and changed nothing.
  ASSERT_TRUE(panel->SendSliders());
  ASSERT_TRUE(panel->SendSlider(7, 33));
  ASSERT_TRUE(Eventually([&] { return tgc->GetLevels()[7] == 33; })) << "the panel's slider is not taken";
  const std::vector<int32_t> expected = {20, 20, 20, 50, 50, 50, 50, 33};
  EXPECT_EQ(levels(), expected) << "the panel answered sliders the window does not show";
}

// The control panel's own slider frame (all eight positions) with the near
// three down: the levels follow, the upper part darkens, the lower stays.
TEST_F(GainTgcLive, APanelFrameWithTheNearSlidersDownDarkensOnlyTheUpperPart) {
  HSimPanel* panel = Panel();
  ASSERT_NE(panel, nullptr) << "the simulated control panel";
  const HDigitalTGC* tgc = Tgc();
  ASSERT_NE(tgc, nullptr);
  const uint8_t middle[8] = {50, 50, 50, 50, 50, 50, 50, 50}, nearDown[8] = {0, 0, 0, 50, 50, 50, 50, 50};
  panel->SetSliderPositions(middle);
  ASSERT_TRUE(panel->SendSliders());
  ASSERT_TRUE(Eventually([&] { return tgc->GetLevels()[0] == 50 && GetFeParaInfo().DTGCLevel[0] == 50; }));
  const double nearBefore = MeanGrey(0.03, 0.25), farBefore = MeanGrey(0.55, 0.95);
  panel->SetSliderPositions(nearDown);
  ASSERT_TRUE(panel->SendSliders());
  ASSERT_TRUE(Eventually([&] { return tgc->GetLevels()[2] == 0; })) << "the levels follow the panel";
  EXPECT_EQ(tgc->GetLevels()[3], 50);
  EXPECT_LT(MeanGrey(0.03, 0.25), nearBefore - 5) << "the upper part darkens";
  EXPECT_NEAR(MeanGrey(0.55, 0.95), farBefore, 3) << "the lower part stays";
}

// B with colour: the knob steps the colour gain and leaves the B gain; the
// board receives the flow thresholds the front end made for the new level;
// down to the bottom of the range the flow leaves the screen, back up it
// fills the vessel again.
TEST_F(GainTgcLive, InColourTheKnobStepsTheColourGainTheBoardsThresholdsAndTheFlowShown) {
  constexpr int32_t kColourScanMode = 8;
  constexpr uint32_t kThresholds = 0xF800;
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == kColourScanMode; })) << "B with colour";
  ChooseWheelFunction(kGainWheelFunction);
  rect = Record().imageRect;
  const auto peakFlow = [&] { return PeakFlow(); };
  const auto settle = [&] { return Settle(*probe); };
  const int64_t full = peakFlow();
  ASSERT_GT(full, 200) << "no flow on the screen";
  const auto* gain = dynamic_cast<const HCGain*>(FindObjectById(HCGain::kObjectId));
  ASSERT_NE(gain, nullptr);
  const int32_t level = gain->GetValue(), b = GetFeParaInfo().B_GainIndex;
  ASSERT_GT(level, 0);
  ASSERT_EQ(GetFeParaInfo().C_GainLevel, level);
  const uint32_t before = GetFeRegImage().GetBlock(25).source[0];
  probe->TakeWriteLog();

  Turn(-level);
  EXPECT_EQ(gain->GetValue(), 0) << "the knob steps the colour gain";
  EXPECT_EQ(GetFeParaInfo().C_GainLevel, 0);
  EXPECT_EQ(GetFeParaInfo().B_GainIndex, b) << "and leaves the B gain";
  const uint32_t now = GetFeRegImage().GetBlock(25).source[0];
  EXPECT_LT(now, before) << "lower gain, lower thresholds";
  const std::vector<HSimProbe::RegisterWrite> log = probe->TakeWriteLog();
  const auto last = std::find_if(log.rbegin(), log.rend(), [](const HSimProbe::RegisterWrite& w) { return w.address == kThresholds; });
  ASSERT_NE(last, log.rend()) << "the board got no thresholds";
  EXPECT_EQ(last->value, now) << "the board holds other thresholds than the front end made";
  ASSERT_TRUE(settle()) << "no colour pictures come";
  const int64_t down = peakFlow();
  EXPECT_LT(down, full / 4) << "the flow shown stays at " << down << " of " << full;

  Turn(level);
  EXPECT_EQ(gain->GetValue(), level);
  ASSERT_TRUE(settle());
  // Pictures far apart on a loaded machine can miss the heart's peak in
  // one period and a half: the flow comes back when one of three such
  // looks shows it.
  int64_t up = 0;
  for (int look = 0; look < 3 && up <= full * 8 / 10; ++look) up = std::max(up, peakFlow());
  EXPECT_GT(up, full * 8 / 10) << "the flow comes back to " << up << " of " << full;
}

// Each colour kind keeps its own colour gain: the gain turned down in
// velocity is there again when velocity comes back after power, and power's
// own comes back with power; the front end scans with the kind's gain.
TEST_F(GainTgcLive, EachColourKindKeepsItsOwnColourGain) {
  constexpr int32_t kColourScanMode = 8;
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == kColourScanMode; })) << "B with colour";
  ChooseWheelFunction(kGainWheelFunction);
  const auto* gain = dynamic_cast<const HCGain*>(FindObjectById(HCGain::kObjectId));
  ASSERT_NE(gain, nullptr);
  const auto power = [&] {
    Key(SDLK_q, kCtrl);
    return Eventually([] { return GetFeParaInfo().C_PowerMode == 1; });
  };
  const auto velocity = [&] {
    Key(SDLK_F3);
    return Eventually([] { return GetFeParaInfo().C_PowerMode == 0; });
  };
  const int32_t start = gain->GetValue();
  ASSERT_GE(start, 5);
  Turn(-5);
  const int32_t velocityGain = gain->GetValue();
  ASSERT_EQ(velocityGain, start - 5);
  ASSERT_TRUE(power()) << "the power key";
  const int32_t powerStart = gain->GetValue();
  EXPECT_EQ(powerStart, start) << "power starts at its own gain";
  Turn(3);
  const int32_t powerGain = gain->GetValue();
  ASSERT_EQ(powerGain, std::min(powerStart + 3, HCGain::kTop));
  ASSERT_TRUE(velocity()) << "the colour key";
  EXPECT_EQ(gain->GetValue(), velocityGain) << "velocity's gain comes back";
  EXPECT_EQ(GetFeParaInfo().C_GainLevel, velocityGain) << "and the front end scans with it";
  ASSERT_TRUE(power());
  EXPECT_EQ(gain->GetValue(), powerGain) << "power's gain comes back";
  EXPECT_EQ(GetFeParaInfo().C_GainLevel, powerGain);
}

// The wheel's slider function (the last) moves the fourth zone's slider by
// ten, round the hundred: the depth gain, the front end, the TGC panel's
// values and the picture's depth follow it, and a zone the panel moves
// afterwards leaves the wheel's step standing.
TEST_F(GainTgcLive, TheWheelsSliderMovesTheDepthGainAndTheTgcPanelsValues) {
  const HDigitalTGC* tgc = Tgc();
  ASSERT_NE(tgc, nullptr) << "the depth-gain parameter";
  constexpr int32_t kZone = 3;
  ChooseWheelFunction(HInputCapture::kWheelFunctions - 1);
  const double before = MeanGrey(0.39, 0.48);
  Turn(2);
  ASSERT_TRUE(Eventually([&] { return tgc->GetLevels()[kZone] == 70; })) << "the depth gain does not follow the wheel";
  EXPECT_EQ(GetTgcArray()[kZone], 70) << "the TGC panel's values do not know the wheel's step";
  EXPECT_EQ(GetFeParaInfo().DTGCLevel[kZone], 70);
  auto* panel = dynamic_cast<HTGCDialog*>(FindObjectById(HDigitalTGC::kTgcPanelId));
  ASSERT_NE(panel, nullptr) << "the TGC panel";
  EXPECT_EQ(panel->GetSlider(kZone)->GetPosition(), 70);
  // The panel's first slider moved, as its own slider sets it.
  SetTgcValue(40, 0);
  ASSERT_TRUE(Eventually([&] { return tgc->GetLevels()[0] == 40; }));
  EXPECT_EQ(tgc->GetLevels()[kZone], 70) << "the panel's edit undid the wheel's step";
  Turn(2);
  ASSERT_TRUE(Eventually([&] { return tgc->GetLevels()[kZone] == 90; }));
  EXPECT_GT(MeanGrey(0.39, 0.48), before + 5) << "the zone's depth does not brighten";
  Turn(1);
  ASSERT_TRUE(Eventually([&] { return tgc->GetLevels()[kZone] == 0; })) << "past 90 the slider starts again at 0";
  EXPECT_EQ(GetTgcArray()[kZone], 0);
  EXPECT_LT(MeanGrey(0.39, 0.48), before - 5) << "the zone's depth does not darken";
}

}  // namespace
