// The B picture's grey map and tint keys in the whole running program on
// the simulated probe: "Gray Map" steps round the eighteen maps and the
// tissue on the screen brightens with the lifting maps and darkens with the
// pressing ones; "Colorize Map" tints the picture with the colour-map
// store's tint maps, and stepped past the last one the picture is grey again;
// the M trace's "Colorize Map" and, in anatomical M, "Colorize" tint their
// own trace and leave the B picture beside it grey, and the strip's "Gray
// Map" steps the strip's own maps. With colour on, the colour "Map" key
// names the colour-map store's velocity map and steps the map the flow is
// drawn with.
// A click on the gray bar beside the picture steps the map as the key does,
// the right button back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <SDL2/SDL_keycode.h>

#include "LiveDisplayFixture.h"
#include "PointerClick.h"
#include "SavedStills.h"
#include "SetupRoad.h"
#include "support/FindBArea.h"
#include "support/ImageArea.h"
#include "support/RunProgram.h"
#include "zivudid/application/preset/imgpreset/HExamImgDlg.h"
#include "zivudid/application/preset/imgpreset/HKeptPresetPages.h"
#include "zivudid/application/colormap/HColorSpectrumStore.h"
#include "zivudid/component/imaging/image/HAMImg.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HBPseudoColor.h"
#include "zivudid/component/imaging/image/HMGrayMap.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/component/imaging/views/HFuncCatalogConverters.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/imaging/views/HComboColorBar.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HParamViewItems.h"
#include "zivudid/component/imaging/views/HTimeLineViews.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgDisplayRenderer.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

class BGrayMapLive : public LiveDisplayFixture {
 protected:
  static constexpr int32_t kGrayMapFunction = 53306, kTintFunction = 53303, kStripTintFunction = 53541,
                           kTraceTintFunction = 53362, kStripGrayMapFunction = 53539, kColourMapFunction = 53365,
                           kColourInvertFunction = 53345;
  BGrayMapLive() : LiveDisplayFixture(WithProbeDataAndProgramFolder) {}
  void SetUp() override { ExpectBImaging(rect); }
  static HBCImg* Image() { return dynamic_cast<HBCImg*>(FindObjectById(HBackendControllers::kFirstBImageId)); }
  static int64_t Rendered() { return HImgDisplayRenderer::GetInstance()->RenderedCount(); }
  struct Colour {
    double red = 0, green = 0, blue = 0;
  };
  // Mean colour of the middle third of the picture's columns over its
  // height, once a few more pictures came.
  Colour Mean() {
    const int64_t drawn = Rendered();
    EXPECT_TRUE(Eventually([&] { return Rendered() > drawn + 3; })) << "no pictures come";
    return MeanOf(rect.left + rect.Width() / 3, rect.top, rect.left + 2 * rect.Width() / 3, rect.bottom);
  }
  static Colour MeanOf(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    Colour c;
    int64_t n = 0;
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = left; x < right; ++x, ++n) {
        const uint32_t p = layer[static_cast<size_t>(y) * width + x];
        c.red += (p >> 16) & 0xFF;
        c.green += (p >> 8) & 0xFF;
        c.blue += p & 0xFF;
      }
    if (n) c = {c.red / static_cast<double>(n), c.green / static_cast<double>(n), c.blue / static_cast<double>(n)};
    return c;
  }
  // The palette of the colour-map store's velocity map for the exam.
  static std::array<uint32_t, 256> MapPalette(int32_t examKey, int32_t map) {
    HColorSpectrumStore& store = HColorSpectrumStore::Instance();
    EXPECT_TRUE(store.Configure(examKey, 0, map, 0, false)) << map;
    std::vector<uint32_t> line(256);
    store.GetPalette(line.data());
    return ColourPaletteOfMapLine(line.data(), false);
  }
  // The pixels of a screen rectangle in colours of one palette's flow codes
  // and not the other's, as the screen shows them now.
  static int64_t FlowPixels(int32_t left, int32_t top, int32_t right, int32_t bottom,
                            const std::array<uint32_t, 256>& one, const std::array<uint32_t, 256>& other) {
    const std::set<uint32_t> mine(one.begin() + kColourAwayFirst, one.end());
    const std::set<uint32_t> theirs(other.begin() + kColourAwayFirst, other.end());
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    int64_t n = 0;
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = left; x < right; ++x) {
        const uint32_t p = layer[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
        const bool grey = (p >> 16) == (p & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF);
        n += !grey && mine.count(p) && !theirs.count(p);
      }
    return n;
  }
  // Whether a colour bar, read off the screen top to bottom, shows the
  // legend of a velocity palette parted at the base line, turned over or
  // not.
  static bool BarShows(const HComboColorBar* legend, const std::array<uint32_t, 256>& palette, int32_t baseLine,
                       bool inverted) {
    const HColorMapBar* bar = legend ? legend->GetColorBar() : nullptr;
    if (!bar) return false;
    const std::array<uint32_t, 256> expected = ColourLegend(palette, false, baseLine, inverted);
    const HRect r = bar->GetRect();
    const std::vector<uint32_t> ui = ScreenArea::UiLayer();
    const int32_t width = GetDisplayDevice(0)->GetWidth(), x = (r.left + r.right) / 2;
    // Black is drawn one step up, which the screen keeps apart from its
    // transparent colour.
    const auto near = [](uint32_t a, uint32_t b) {
      for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int32_t>(a >> shift & 0xFF) - static_cast<int32_t>(b >> shift & 0xFF)) > 1) return false;
      return true;
    };
    for (int32_t y = r.top; y < r.bottom; ++y)
      if (!near(ui[static_cast<size_t>(y) * width + x], expected[static_cast<size_t>(MapBarEntry(y - r.top, r.bottom - r.top, 256))]))
        return false;
    return true;
  }
  // The colours the engine draws the colour M trace's flow through.
  static std::array<uint32_t, 256> TraceBar(HMImg& m) {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    const uint8_t* bar = HBeImgParam::GetCmColorMap1D(m.EngineRecord());
    std::array<uint32_t, 256> colours{};
    for (size_t i = 0; bar && i < colours.size(); ++i)
      colours[i] = static_cast<uint32_t>(bar[4 * i] | bar[4 * i + 1] << 8 | bar[4 * i + 2] << 16 | bar[4 * i + 3] << 24);
    return colours;
  }
  static std::string ColourKeyText() {
    const HColorSpectrumSelToStr text;
    const std::unique_ptr<char[]> shown(text.Convert(0));
    return std::string(shown.get());
  }
  HViewRect rect{};
};

TEST_F(BGrayMapLive, TheGrayMapKeyLiftsAndPressesTheTissue) {
  ASSERT_NE(Image(), nullptr);
  ASSERT_EQ(Image()->GetDispParaRec().graySelection, HMGrayMap::kDefaultPosition);
  const Colour straight = Mean();
  ASSERT_GT(straight.blue, 5.0) << "no tissue on the screen";
  EXPECT_DOUBLE_EQ(straight.red, straight.blue) << "grey";

  // Up past the last map round to the first, the most lifting one.
  Press(kGrayMapFunction, HPostProcess::kMaps - HMGrayMap::kDefaultPosition + 1);
  ASSERT_EQ(Image()->GetDispParaRec().graySelection, 1);
  const Colour lifted = Mean();
  EXPECT_GT(lifted.blue, straight.blue * 1.2) << "straight " << straight.blue << ", lifted " << lifted.blue;

  Press(kGrayMapFunction, HPostProcess::kMaps - 2);
  ASSERT_EQ(Image()->GetDispParaRec().graySelection, HPostProcess::kMaps - 1);
  const Colour pressed = Mean();
  EXPECT_LT(pressed.blue, straight.blue * 0.8) << "straight " << straight.blue << ", pressed " << pressed.blue;

  // With colour on, the colour "Map" key shows the name of the store's
  // velocity map in force and, pressed, steps to the next one: the engine
  // draws the picture through that map's palette and the screen's flow
  // takes its colours. Map 1 is the palette colour starts with.
  const auto colourOn = [] {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    return HBeImgParam::GetInstance()->GetRecord(0)->colourOn;
  };
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually(colourOn)) << "no colour";
  HObject asker;
  const int32_t examKey = QueryExamKey(asker);
  const auto mapName = [&](int32_t map) {
    return ShownFlowMapName(0, HColorSpectrumStore::Instance().ColorMapName(examKey, 0, map));
  };
  const auto mapPalette = [&](int32_t map) { return MapPalette(examKey, map); };
  const auto keyText = [] { return ColourKeyText(); };
  const auto drawnPalette = [] {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    return HBeImgParam::GetInstance()->GetRecord(0)->colourPalette;
  };
  // The picture's pixels in colours of one palette's flow codes and not
  // the other's, as the screen shows them now; flowIn once a few more
  // pictures came.
  const auto flowShown = [&](const std::array<uint32_t, 256>& one, const std::array<uint32_t, 256>& other) {
    return FlowPixels(rect.left, rect.top, rect.right, rect.bottom, one, other);
  };
  const auto flowIn = [&](const std::array<uint32_t, 256>& one, const std::array<uint32_t, 256>& other) {
    const int64_t drawn = Rendered();
    EXPECT_TRUE(Eventually([&] { return Rendered() > drawn + 3; })) << "no pictures come";
    return flowShown(one, other);
  };
  // The flow beats: a picture taken in diastole shows little of it, so the
  // most of the pictures that come within a few seconds counts.
  const auto mostFlowIn = [&](const std::array<uint32_t, 256>& one, const std::array<uint32_t, 256>& other) {
    int64_t most = 0;
    Eventually([&] { return (most = std::max(most, flowIn(one, other))) > 200; }, 10);
    return most;
  };
  const std::array<uint32_t, 256> first = mapPalette(1), second = mapPalette(2);
  ASSERT_NE(first, second);
  EXPECT_EQ(first, AuthoredColourPalette(false));
  EXPECT_EQ(keyText(), mapName(1));
  EXPECT_EQ(keyText(), "V0");
  EXPECT_EQ(drawnPalette(), first);
  EXPECT_GT(mostFlowIn(first, second), 200) << "no flow in map 1's colours";
  // The B picture under the flow is drawn through the grey map as well:
  // its grey pixels rise with the most lifting map.
  const auto greyUnderFlow = [&] {
    const int64_t drawn = Rendered();
    EXPECT_TRUE(Eventually([&] { return Rendered() > drawn + 3; })) << "no pictures come";
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    double sum = 0;
    int64_t n = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
      for (int32_t x = rect.left; x < rect.right; ++x) {
        const uint32_t p = layer[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
        if ((p >> 16) != (p & 0xFF) || ((p >> 8) & 0xFF) != (p & 0xFF)) continue;
        sum += p & 0xFF;
        ++n;
      }
    return n ? sum / static_cast<double>(n) : 0.0;
  };
  const double pressedGrey = greyUnderFlow();
  ASSERT_GT(pressedGrey, 2.0) << "no tissue beside the flow";
  Press(kGrayMapFunction, 2);
  ASSERT_EQ(Image()->GetDispParaRec().graySelection, 1);
  const double liftedGrey = greyUnderFlow();
  EXPECT_GT(liftedGrey, pressedGrey * 1.2) << "pressed " << pressedGrey << ", lifted " << liftedGrey;
  Press(kGrayMapFunction, HPostProcess::kMaps - 2);
  ASSERT_EQ(Image()->GetDispParaRec().graySelection, HPostProcess::kMaps - 1);
  // The scan-conversion record's display map holds the colours drawn: the
  // grey map the key chose below, the colour map's bar above.
  const auto displayMapShows = [](const std::array<uint32_t, 256>& colours) {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    const HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(0);
    std::array<uint32_t, 256> expected{};
    for (size_t i = 0; i < 128; ++i) expected[i] = r->grayPalette[2 * i], expected[128 + i] = colours[128 + i];
    return HBeImgParam::GetDscDisplayMap(0) == expected;
  };
  Press(kColourMapFunction);
  EXPECT_EQ(keyText(), mapName(2));
  EXPECT_EQ(drawnPalette(), second);
  EXPECT_TRUE(displayMapShows(second));
  EXPECT_GT(mostFlowIn(second, first), 200) << "the flow is not shown in map 2's colours";
  EXPECT_EQ(flowIn(first, second), 0) << "the flow keeps map 1's colours";
  // Back to B, and in colour again the map chosen stays.
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([&] { return !colourOn(); })) << "colour stays on";
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually(colourOn)) << "no colour";
  EXPECT_EQ(keyText(), mapName(2));
  EXPECT_EQ(drawnPalette(), second);

  // "Invert" shows the flow towards the probe in the colours of the flow
  // away and the other way round: the side most of the flow is drawn in
  // changes, and a second press gives the map back.
  const auto sides = [&](const std::array<uint32_t, 256>& palette) {
    const int64_t drawn = Rendered();
    EXPECT_TRUE(Eventually([&] { return Rendered() > drawn + 3; })) << "no pictures come";
    const std::set<uint32_t> away(palette.begin() + kColourAwayFirst, palette.begin() + kColourTowardsFirst);
    const std::set<uint32_t> towards(palette.begin() + kColourTowardsFirst, palette.end());
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    std::pair<int64_t, int64_t> n{0, 0};
    for (int32_t y = rect.top; y < rect.bottom; ++y)
      for (int32_t x = rect.left; x < rect.right; ++x) {
        const uint32_t p = layer[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
        if ((p >> 16) == (p & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF)) continue;  // the B picture's grey
        const bool t = towards.count(p) != 0, a = away.count(p) != 0;
        n.first += t && !a;
        n.second += a && !t;
      }
    return n;
  };
  // The flow beats: a picture taken in diastole, which a slow machine may
  // give several times in a row, shows little of it.
  const auto flowSides = [&](const std::array<uint32_t, 256>& palette) {
    std::pair<int64_t, int64_t> n{0, 0};
    Eventually([&] { return std::max((n = sides(palette)).first, n.second) > 200; }, 20);
    return n;
  };
  const std::pair<int64_t, int64_t> straightSides = flowSides(second);
  ASSERT_GT(std::max(straightSides.first, straightSides.second), 200) << "no flow on the screen";
  ASSERT_NE(straightSides.first, straightSides.second);
  Press(kColourInvertFunction);
  EXPECT_EQ(asker.SendMail(3906, 24995, 9, 0), 1) << "the key's value";
  std::array<uint32_t, 256> inverted = second;
  InvertColourPalette(inverted, false);
  EXPECT_EQ(drawnPalette(), inverted);
  EXPECT_TRUE(displayMapShows(inverted));
  const std::pair<int64_t, int64_t> invertedSides = flowSides(second);
  EXPECT_GT(std::max(invertedSides.first, invertedSides.second), 200) << "no flow on the screen";
  EXPECT_EQ(straightSides.first > straightSides.second, invertedSides.second > invertedSides.first)
      << "towards " << straightSides.first << " away " << straightSides.second << ", inverted towards "
      << invertedSides.first << " away " << invertedSides.second;
  Press(kColourInvertFunction);
  EXPECT_EQ(drawnPalette(), second);

  // The colour picture saved as a still with map 2, then map 3 chosen:
  // opened from the strip, the still is drawn through map 2, on the screen
  // and in the engine, and the key names it; live again, map 3 is back.
  ToggleFreeze();
  ASSERT_TRUE(Frozen());
  ProgramResult read;
  ASSERT_NO_FATAL_FAILURE(SaveTheOneStill(read));
  Press(kColourMapFunction);
  const std::array<uint32_t, 256> third = mapPalette(3);
  ASSERT_NE(third, second);
  ASSERT_EQ(drawnPalette(), third) << "the map key does not answer on the frozen picture";
  ASSERT_EQ(keyText(), mapName(3));
  HImageListWindow* strip = ImageStrip();
  ASSERT_NE(strip, nullptr);
  ASSERT_TRUE(Eventually([&] { return strip->GetThumbCtrl()->GetRowCount() == 1; }));
  ActivateStripThumbnail(*strip);
  EXPECT_TRUE(Eventually([&] { return drawnPalette() == second; }))
      << "the still is not drawn through the map it was saved with";
  EXPECT_EQ(keyText(), mapName(2));
  EXPECT_TRUE(Eventually([&] { return flowShown(second, third) > 200; })) << "the still's flow is not in map 2's colours";
  EXPECT_EQ(flowShown(third, second), 0) << "the still's flow keeps map 3's colours";
  ToggleFreeze();
  ASSERT_FALSE(Frozen());
  EXPECT_TRUE(Eventually([&] { return drawnPalette() == third; })) << "live again, map 3 is not back";
  EXPECT_EQ(keyText(), mapName(3));
  EXPECT_GT(mostFlowIn(third, second), 200) << "the live flow is not in map 3's colours";
}

// The colour keys offer "Invert" and "BaseLine" as the chosen map's style
// has them: every velocity map ("V", "VV") both; in power a plain power
// map ("P") neither, a directional one ("dP") "Invert" alone, which then
// turns the drawn map over; back in colour the velocity map offers both
// again.
// "Dual Live": each "Gray Map" step hands B's map to the twin beside it,
// which keeps it under B's number and draws its picture through it: the
// twin's tissue lifts and presses with B's.
TEST_F(BGrayMapLive, InDualLiveTheTwinTakesBsMapAndItsTissueFollows) {
  ASSERT_NE(Image(), nullptr);
  Press(IMG_FUNC_DUAL_LIVE);
  int32_t window[4] = {};
  ASSERT_TRUE(Eventually([&] { return Mode() == 0x1401 && HBaseImgParam::GetBcTwin(0, window); })) << "Dual Live";
  auto* twin = dynamic_cast<HBCImg*>(FindObjectById(HBCSyncSlaverImg::kObjectId));
  ASSERT_NE(twin, nullptr);
  const int32_t width = window[2] - window[0];
  const auto twinMean = [&] {
    const int64_t drawn = Rendered();
    EXPECT_TRUE(Eventually([&] { return Rendered() > drawn + 3; })) << "no pictures come";
    return MeanOf(window[0] + width / 3, window[1], window[0] + 2 * width / 3, window[3]);
  };
  const auto sameCurve = [&] {
    const HBCDispParaRec &mine = twin->GetDispParaRec(), &bs = Image()->GetDispParaRec();
    return mine.graySelection == bs.graySelection &&
           std::equal(std::begin(mine.grayCurve), std::end(mine.grayCurve), std::begin(bs.grayCurve));
  };
  const Colour straight = twinMean();
  ASSERT_GT(straight.blue, 5.0) << "no tissue in the twin";
  Press(kGrayMapFunction, HPostProcess::kMaps - HMGrayMap::kDefaultPosition + 1);
  ASSERT_EQ(Image()->GetDispParaRec().graySelection, 1);
  EXPECT_EQ(twin->GetMapTables().GetCurrent(), 1) << "the twin was handed no map";
  EXPECT_TRUE(sameCurve());
  const Colour lifted = twinMean();
  EXPECT_GT(lifted.blue, straight.blue * 1.2) << "straight " << straight.blue << ", lifted " << lifted.blue;
  Press(kGrayMapFunction, HPostProcess::kMaps - 2);
  ASSERT_EQ(Image()->GetDispParaRec().graySelection, HPostProcess::kMaps - 1);
  EXPECT_EQ(twin->GetMapTables().GetCurrent(), HPostProcess::kMaps - 1);
  EXPECT_TRUE(sameCurve());
  const Colour pressed = twinMean();
  EXPECT_LT(pressed.blue, straight.blue * 0.8) << "straight " << straight.blue << ", pressed " << pressed.blue;
  Press(IMG_FUNC_DUAL_LIVE);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; }));
}

TEST_F(BGrayMapLive, TheChosenMapsStyleOffersOrGreysTheInvertAndBaseLineKeys) {
  constexpr uint8_t kCtrl = 4;
  constexpr int32_t kPowerInvertFunction = 53346, kBaseLineFunction = 53491;
  constexpr int32_t kVelocityKind = 0, kPowerKind = 1, kVelocityStore = 0, kPowerStore = 2;
  const auto offered = [](int32_t item) { return !GetFuncItemCatalog().IsItemMasked(item); };
  const auto colourMode = [] { return Image()->GetParaRec().colorMode; };
  const auto drawnPalette = [] {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    return HBeImgParam::GetInstance()->GetRecord(0)->colourPalette;
  };
  HObject asker;
  const int32_t examKey = QueryExamKey(asker);
  const HColorSpectrumStore& store = HColorSpectrumStore::Instance();
  const auto chosenName = [&](int32_t kind, int32_t storeType) {
    return store.ColorMapName(examKey, storeType, Image()->GetDispParaRec().maps[kind].map);
  };

  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([&] { return colourMode() == 1; })) << "no colour";
  const int32_t velocityMaps = store.MapCountFor(examKey, kVelocityStore);
  ASSERT_GT(velocityMaps, 1);
  std::set<char> velocityStyles;
  for (int32_t n = 0; n < velocityMaps; ++n, Press(kColourMapFunction)) {
    const std::string name = chosenName(kVelocityKind, kVelocityStore);
    SCOPED_TRACE(name);
    ASSERT_EQ(name.substr(0, 1), "V");
    velocityStyles.insert(name.size() > 1 && name[1] == 'V' ? 'W' : 'V');
    EXPECT_TRUE(offered(kColourInvertFunction));
    EXPECT_TRUE(offered(kBaseLineFunction));
  }
  EXPECT_EQ(velocityStyles.size(), 2u) << "the velocity list lacks plain or variance maps";

  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([&] { return colourMode() == 0; })) << "colour stays on";
  Key(SDLK_q, kCtrl);
  ASSERT_TRUE(Eventually([&] { return colourMode() == 2; })) << "no power";
  const int32_t powerMaps = store.MapCountFor(examKey, kPowerStore);
  ASSERT_GT(powerMaps, 1);
  int32_t plain = 0, directional = 0;
  for (int32_t n = 0; n < powerMaps; ++n, Press(kColourMapFunction)) {
    const std::string name = chosenName(kPowerKind, kPowerStore);
    SCOPED_TRACE(name);
    const bool isDirectional = name.rfind("dP", 0) == 0;
    ASSERT_TRUE(isDirectional || name.rfind("P", 0) == 0);
    EXPECT_EQ(offered(kPowerInvertFunction), isDirectional);
    EXPECT_FALSE(offered(kBaseLineFunction)) << "power has no base line to move";
    if (!isDirectional) {
      ++plain;
      continue;
    }
    if (directional++ > 0) continue;
    // Where it is offered "Invert" turns the drawn map over, and back.
    const std::array<uint32_t, 256> straight = drawnPalette();
    std::array<uint32_t, 256> inverted = straight;
    InvertColourPalette(inverted, true);
    ASSERT_NE(inverted, straight);
    Press(kPowerInvertFunction);
    EXPECT_EQ(asker.SendMail(3906, 24997, 9, 0), 1) << "the key's value";
    EXPECT_EQ(drawnPalette(), inverted);
    Press(kPowerInvertFunction);
    EXPECT_EQ(drawnPalette(), straight);
  }
  EXPECT_GT(plain, 0);
  EXPECT_GT(directional, 0);
  // Round again on the first, a plain power map, both keys are greyed;
  // colour's velocity map offers them again.
  ASSERT_EQ(chosenName(kPowerKind, kPowerStore).substr(0, 1), "P");
  ASSERT_FALSE(offered(kBaseLineFunction));
  Key(SDLK_q, kCtrl);
  ASSERT_TRUE(Eventually([&] { return colourMode() != 2; })) << "power stays on";
  if (colourMode() == 0) Key(SDLK_F3);
  ASSERT_TRUE(Eventually([&] { return colourMode() == 1; })) << "no colour";
  EXPECT_TRUE(offered(kColourInvertFunction));
  EXPECT_TRUE(offered(kBaseLineFunction));
}

// The colour map the user chose, turned over and parted above the middle is
// the exam's once the image preset panel, opened in Setup while no preset
// of the probe is stored, takes what imaging runs with and "Apply" stores
// it: with the machine switched off and on, colour starts with that map so
// turned and parted, in the engine, on the picture and in the colour bar,
// though another map was chosen after the panel was left; so does the
// colour M trace.
TEST_F(BGrayMapLive, TheImagePresetKeepsTheColourMapImagingRanWithForTheNextStart) {
  constexpr int32_t kBaseLineFunction = 53491;
  const auto colourOn = [] {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    return HBeImgParam::GetInstance()->GetRecord(0)->colourOn;
  };
  const auto drawnPalette = [] {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    return HBeImgParam::GetInstance()->GetRecord(0)->colourPalette;
  };
  const auto velocity = [] { return Image()->GetDispParaRec().maps[0]; };
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually(colourOn)) << "no colour";
  ASSERT_EQ(velocity(), HColorMapState{}) << "colour starts with map 1 upright, parted in the middle";
  Press(kColourMapFunction, 2);
  // Over the upright map the steps take the base line up.
  PostUiInput(kBaseLineFunction, UI_INC_DEC, 3);
  ASSERT_TRUE(Eventually([&] { return velocity().baseline == kColourBaseLineCentre + 3; })) << velocity().baseline;
  Press(kColourInvertFunction);
  const HColorMapState chosen{1, kColourBaseLineCentre + 3, 3};
  ASSERT_EQ(velocity(), chosen);

  // The exam's preset as the program starts with it: the velocity map's
  // start value, found only once a preset is stored.
  const auto storedMap = [](int32_t& found) {
    found = 0;
    return HObject().SendMailPackParam(IMG_PRESET_PROXY_ID, 25010, 0, 24, reinterpret_cast<intptr_t>(&found));
  };
  int32_t found = 0;
  storedMap(found);
  ASSERT_EQ(found, 0) << "a preset of the probe is stored already";
  const auto panel = [] { return dynamic_cast<HExamImgDlg*>(FindObjectById(kImgPresetDlgId)); };
  SetupRoad::SetupUser user({
      [] { return SetupRoad::ClickSetupEntry("Image Preset"); },
      [&] {
        HWidget* apply = panel() ? FindPresetWidget(panel(), HExamImgDlg::kApply) : nullptr;
        if (!apply || !apply->IsShown()) return false;
        SetupRoad::ClickCentre(apply);
        return true;
      },
      [&] {
        int32_t stored = 0;
        storedMap(stored);
        return stored != 0 && SetupRoad::ClickSetupEntry("Exit");
      },
  });
  WindowInputCapture().KeyDown(SDLK_g, 4, false, false);
  Pump();
  ASSERT_EQ(user.done, 3u) << "the user did not get through Setup";
  EXPECT_EQ(storedMap(found), chosen.map);
  Press(kColourMapFunction);
  ASSERT_EQ(velocity().map, 4);

  Restart();
  ExpectBImaging(rect);
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually(colourOn)) << "no colour";
  EXPECT_EQ(velocity(), chosen);
  HObject asker;
  const int32_t examKey = QueryExamKey(asker);
  const std::array<uint32_t, 256> third = MapPalette(examKey, 3), fourth = MapPalette(examKey, 4);
  ASSERT_NE(third, fourth);
  std::array<uint32_t, 256> shown = third;
  InvertColourPalette(shown, false);
  EXPECT_EQ(drawnPalette(), shown) << "the engine does not draw map 3 turned over";
  EXPECT_TRUE(Eventually([&] {
    return BarShows(FindFirstOf<HComboColorBar>(HMsgManager::Instance()), shown, chosen.baseline, true);
  })) << "the colour bar does not show map 3 turned over and parted at " << chosen.baseline;
  std::array<uint32_t, 256> otherShown = fourth;
  InvertColourPalette(otherShown, false);
  EXPECT_TRUE(Eventually([&] { return FlowPixels(rect.left, rect.top, rect.right, rect.bottom, shown, otherShown) > 200; }))
      << "the flow is not in map 3's colours";

  // The colour M trace starts with the preset's map too, turned over.
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([&] { return !colourOn(); })) << "colour stays on";
  MKeysToMB();
  ASSERT_TRUE(Eventually([] { return Mode() == 0x2001; })) << "M/B";
  Key(SDLK_F3);
  auto* m = dynamic_cast<HMImg*>(FindObjectById(HMImg::kObjectId));
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(Eventually([&] { return m->GetColourMode()->GetMode() == 1; })) << "no colour M";
  EXPECT_EQ(m->GetDispParaRec().maps[0], chosen);
  const auto traceBar = [&] { return TraceBar(*m); };
  EXPECT_EQ(traceBar(), shown) << "the trace's flow is not drawn through map 3 turned over";
}

// In colour M the colour keys are the trace's: "Map" steps the map the
// trace's flow is drawn through (the engine's trace bar, the strip on the
// screen and the colour bar beside it take its colours) and names it,
// "Invert" turns that map over and the bar with it, and the B picture
// beside it keeps its own map; back in B the keys are the picture's again.
TEST_F(BGrayMapLive, InColourMTheColourKeysChangeTheTracesFlowColours) {
  constexpr int32_t kBWithColourMAndM = 20;
  MKeysToMB();
  ASSERT_TRUE(Eventually([] { return Mode() == 0x2001; })) << "M/B";
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == kBWithColourMAndM; }));
  auto* m = dynamic_cast<HMImg*>(FindObjectById(HMImg::kObjectId));
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(Eventually([&] { return m->GetColourMode()->GetMode() == 1; })) << "no colour M";
  HObject asker;
  const int32_t examKey = QueryExamKey(asker);
  const auto traceBar = [&] { return TraceBar(*m); };
  const auto pictureMap = [] {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    return HBeImgParam::GetInstance()->GetRecord(0)->colourPalette;
  };
  const HImgRect strip = HBaseImgParam::GetMRect(HBaseImgParam::GetMSn(0));
  const auto stripFlow = [&](const std::array<uint32_t, 256>& one, const std::array<uint32_t, 256>& other) {
    return FlowPixels(strip.left, strip.top, strip.right, strip.bottom, one, other);
  };
  // The colour bar beside the trace, read off the screen top to bottom,
  // against the legend of the palette the trace is drawn through, and its
  // ends against Python's for the front end's pulse rate and frequency.
  auto* mView = dynamic_cast<HMImageView*>(FindObjectById(VIEW_ID_MB_M));
  ASSERT_NE(mView, nullptr);
  const auto barShows = [&](const std::array<uint32_t, 256>& palette, bool inverted) {
    return BarShows(mView->GetColorLegend(), palette, kColourBaseLineCentre, inverted);
  };
  const auto endsRead = [&] {
    const ProgramResult r = RunProgram(
        {"python3", "-c",
         "import sys\nprf, f = float(sys.argv[1]), float(sys.argv[2])\nprint(prf * 154000.0 / (round(f) * 2) / 2)",
         std::to_string(HFeParamFacade::GetColourPrfHz()), std::to_string(HFeParamFacade::GetColourTxFreqHz())});
    const double end = std::atof(r.out.c_str());
    const HComboColorBar* legend = mView->GetColorLegend();
    const HValueItem *top = legend ? legend->GetTopLabel() : nullptr, *bottom = legend ? legend->GetBottomLabel() : nullptr;
    return end > 1.0 && top && bottom && std::abs(std::atof(top->GetValueText().c_str()) - end) < 0.1 &&
           std::abs(std::atof(bottom->GetValueText().c_str()) + end) < 0.1;
  };
  const std::array<uint32_t, 256> first = MapPalette(examKey, 1), second = MapPalette(examKey, 2);
  ASSERT_NE(first, second);
  ASSERT_EQ(traceBar(), first);
  const std::array<uint32_t, 256> picture = pictureMap();
  ASSERT_TRUE(Eventually([&] { return stripFlow(first, second) > 20; })) << "no flow in the trace";
  EXPECT_TRUE(Eventually([&] { return barShows(first, false); })) << "the bar does not show map 1";
  EXPECT_TRUE(endsRead());

  Press(kColourMapFunction);
  EXPECT_EQ(m->GetDispParaRec().maps[0].map, 2);
  EXPECT_EQ(traceBar(), second) << "the trace's flow is not drawn through map 2";
  EXPECT_TRUE(Eventually([&] { return barShows(second, false); })) << "the bar keeps map 1";
  EXPECT_EQ(pictureMap(), picture) << "the B picture's map moved with the trace's";
  EXPECT_EQ(ColourKeyText(), ShownFlowMapName(0, HColorSpectrumStore::Instance().ColorMapName(examKey, 0, 2)));
  EXPECT_TRUE(Eventually([&] { return stripFlow(second, first) > 20 && stripFlow(first, second) == 0; }))
      << "the strip keeps map 1's colours";

  Press(kColourInvertFunction);
  EXPECT_EQ(asker.SendMail(3906, 24995, 9, 0), 1) << "the key's value";
  std::array<uint32_t, 256> inverted = second;
  InvertColourPalette(inverted, false);
  EXPECT_EQ(traceBar(), inverted);
  // Turned over: flow away, now in the towards colours, on top, where the
  // ends read the other way.
  EXPECT_TRUE(Eventually([&] { return barShows(inverted, true); })) << "the bar does not turn over";
  EXPECT_TRUE(endsRead());
  Press(kColourInvertFunction);
  EXPECT_EQ(traceBar(), second);
  EXPECT_TRUE(Eventually([&] { return barShows(second, false); })) << "the bar does not turn back";
  EXPECT_EQ(pictureMap(), picture);

  // The scale knob (Ctrl+[) steps the colour-M scale down to its slowest:
  // the bar's ends follow the pulse rate, the probe's flow aliases at the
  // velocity they read, and the trace's flow, now far above the scale,
  // wraps over every colour step.
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  const auto aliasesAtTheEnds = [&] {
    const double endMs = HFeParamFacade::GetColourPrfHz() * 1540.0 / (4.0 * HFeParamFacade::GetColourTxFreqHz());
    // The pulse is played in whole 160-MHz ticks, a few per cent off.
    return std::abs(probe->ColourNyquistMs() - endMs) < 0.03 * endMs;
  };
  // The mean velocity step (0..63 a direction) of the strip's flow pixels,
  // read back through the palette: aliased flow spreads over every step.
  const auto meanStep = [&] {
    std::map<uint32_t, int32_t> steps;
    std::set<uint32_t> twice;
    for (uint32_t code = kColourAwayFirst; code < 256; ++code) {
      const uint32_t c = second[code] & 0xFFFFFF;
      const auto step = static_cast<int32_t>((code - kColourAwayFirst) % kColourCodesPerSide);
      if (!steps.emplace(c, step).second) twice.insert(c);
    }
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    int64_t sum = 0, n = 0;
    for (int32_t y = strip.top; y < strip.bottom; ++y)
      for (int32_t x = strip.left; x < strip.right; ++x) {
        const uint32_t p = layer[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
        const auto it = steps.find(p);
        if (it == steps.end() || twice.count(p) || ((p >> 16) == (p & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF))) continue;
        sum += it->second;
        ++n;
      }
    return n > 20 ? static_cast<double>(sum) / static_cast<double>(n) : -1.0;
  };
  EXPECT_TRUE(aliasesAtTheEnds()) << probe->ColourNyquistMs() << " m/s";
  double stepBefore = -1.0;
  ASSERT_TRUE(Eventually([&] { return (stepBefore = meanStep()) >= 0.0; })) << "no flow in the trace";
  const int32_t scale = GetFeParaInfo().CM_Scale_Level;
  for (int32_t i = 0; i < 40 && GetFeParaInfo().CM_Scale_Level > 0; ++i) {
    WindowInputCapture().KeyDown(SDLK_LEFTBRACKET, kCtrl, false, false);
    Pump();
  }
  ASSERT_LT(GetFeParaInfo().CM_Scale_Level, scale) << "the knob does not step the colour-M scale";
  EXPECT_EQ(GetFeParaInfo().C_Scale_Level, GetFeParaInfo().CM_Scale_Level);
  EXPECT_TRUE(Eventually(endsRead)) << "the bar's ends stay";
  EXPECT_TRUE(aliasesAtTheEnds()) << probe->ColourNyquistMs() << " m/s";
  double stepAfter = 0.0;
  EXPECT_TRUE(Eventually([&] { return (stepAfter = meanStep()) > stepBefore + 8.0; }))
      << "the flow's mean step: " << stepBefore << " at scale " << scale << ", " << stepAfter << " at "
      << GetFeParaInfo().CM_Scale_Level;
  std::printf("colour-M scale %d -> %d: the flow's mean step %.1f -> %.1f of 63\n", scale,
              GetFeParaInfo().CM_Scale_Level, stepBefore, stepAfter);

  // B with colour: the keys step the picture's map again.
  constexpr int32_t kBWithColour = 8;
  Key(SDLK_F1);
  ASSERT_TRUE(Eventually([] { return Mode() != 0x2001; })) << "still M/B";
  // B is entered without colour; its own colour key turns it on.
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101 && GetFeParaInfo().CurScanMode == 0; })) << std::hex << Mode();
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == kBWithColour; })) << std::hex << Mode();
  Press(kColourMapFunction);
  EXPECT_NE(pictureMap(), picture) << "in B the key no longer reaches the picture";
  EXPECT_EQ(m->GetDispParaRec().maps[0].map, 2);
}

TEST_F(BGrayMapLive, TheTintKeyColoursThePictureAndStepsBackToGrey) {
  ASSERT_NE(Image(), nullptr);
  const Colour grey = Mean();
  ASSERT_GT(grey.blue, 5.0) << "no tissue on the screen";
  Press(kTintFunction);
  ASSERT_EQ(Image()->GetDispParaRec().pseudoColorOn, 1);
  ASSERT_EQ(Image()->GetDispParaRec().pseudoColorMap, 1);
  // The first tint is a warm one: more red than blue where there is tissue.
  const Colour warm = Mean();
  EXPECT_GT(warm.red - warm.blue, 0.1 * warm.red) << "red " << warm.red << ", blue " << warm.blue;
  // Round through the other tints to off.
  int32_t presses = 0;
  while (Image()->GetDispParaRec().pseudoColorOn && presses++ < 40) Press(kTintFunction);
  ASSERT_EQ(Image()->GetDispParaRec().pseudoColorMap, 0);
  const Colour back = Mean();
  EXPECT_DOUBLE_EQ(back.red, back.blue) << "grey again";

  // M/B: the trace's own tint colours the trace as the sweep redraws it,
  // and round to off it is grey again.
  MKeysToMB();
  ASSERT_TRUE(Eventually([] { return Mode() == 0x2001 && HBaseImgParam::GetMCount() > 0; })) << "no M/B";
  const HImgRect trace = HBaseImgParam::GetMRect(HBaseImgParam::GetMSn(0));
  const auto traceMean = [&] { return MeanOf(trace.left, trace.top, trace.right, trace.bottom); };
  ASSERT_TRUE(Eventually([&] { return traceMean().blue > 5.0; })) << "no trace on the screen";
  auto* m = dynamic_cast<HMImg*>(FindObjectById(HMImg::kObjectId));
  ASSERT_NE(m, nullptr);
  Press(kTraceTintFunction);
  ASSERT_EQ(m->GetDispParaRec().pseudoColorOn, 1);
  Colour warmTrace;
  EXPECT_TRUE(Eventually([&] {
    warmTrace = traceMean();
    return warmTrace.red - warmTrace.blue > 0.3 * warmTrace.red;
  })) << "trace red " << warmTrace.red << ", blue " << warmTrace.blue;
  presses = 0;
  while (m->GetDispParaRec().pseudoColorOn && presses++ < 40) Press(kTraceTintFunction);
  ASSERT_EQ(m->GetDispParaRec().pseudoColorMap, 0);
  Colour greyTrace;
  EXPECT_TRUE(Eventually([&] {
    greyTrace = traceMean();
    return greyTrace.red == greyTrace.blue;
  })) << "trace red " << greyTrace.red << ", blue " << greyTrace.blue;
  Key(SDLK_F1);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; })) << "not back in B";

  // Anatomical M: the strip's own tint colours the trace, swept in anew,
  // and the B picture beside it stays grey.
  PostUiInput(IMG_FUNC_AM, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0xA000; })) << "no anatomical M";
  const HImgRect strip = HBaseImgParam::GetAmRect(HBaseImgParam::GetAmSn(0));
  const auto stripMean = [&] { return MeanOf(strip.left, strip.top, strip.right, strip.bottom); };
  ASSERT_TRUE(Eventually([&] { return stripMean().blue > 5.0; })) << "the strip stays dark";
  const Colour greyStrip = stripMean();
  EXPECT_DOUBLE_EQ(greyStrip.red, greyStrip.blue) << "the strip starts grey";
  auto* am = dynamic_cast<HAMImg*>(FindObjectById(HAMImg::kObjectId));
  ASSERT_NE(am, nullptr);
  Press(kStripTintFunction);
  ASSERT_EQ(am->GetDispParaRec().pseudoColorOn, 1);
  Colour warmStrip;
  EXPECT_TRUE(Eventually([&] {
    warmStrip = stripMean();
    return warmStrip.red - warmStrip.blue > 0.3 * warmStrip.red;
  })) << "strip red " << warmStrip.red << ", blue " << warmStrip.blue;
  HViewRect b;
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    b = HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
  }
  const Colour beside = MeanOf(b.left + b.Width() / 3, b.top, b.left + 2 * b.Width() / 3, b.bottom);
  ASSERT_GT(beside.blue, 5.0) << "no B picture beside the strip";
  EXPECT_DOUBLE_EQ(beside.red, beside.blue) << "the B picture took the strip's tint";
  Press(kStripTintFunction);
  ASSERT_EQ(am->GetDispParaRec().pseudoColorOn, 0);
  Colour again;
  EXPECT_TRUE(Eventually([&] {
    again = stripMean();
    return again.red == again.blue;
  })) << "strip red " << again.red << ", blue " << again.blue;

  // The strip's "Gray Map" steps its own maps round: the first, most
  // lifting one brightens the strip, the last but one darkens it, and the
  // B picture beside keeps its map.
  const int32_t shown = am->GetDispParaRec().graySelection;
  const int32_t bMap = Image()->GetDispParaRec().graySelection;
  Press(kStripGrayMapFunction, HPostProcess::kMaps - shown + 1);
  ASSERT_EQ(am->GetDispParaRec().graySelection, 1);
  Colour lifted;
  EXPECT_TRUE(Eventually([&] {
    lifted = stripMean();
    return lifted.blue > again.blue * 1.2;
  })) << "strip " << again.blue << ", lifted " << lifted.blue;
  Press(kStripGrayMapFunction, HPostProcess::kMaps - 2);
  ASSERT_EQ(am->GetDispParaRec().graySelection, HPostProcess::kMaps - 1);
  Colour pressed;
  EXPECT_TRUE(Eventually([&] {
    pressed = stripMean();
    return pressed.blue < again.blue * 0.8;
  })) << "strip " << again.blue << ", pressed " << pressed.blue;
  EXPECT_EQ(Image()->GetDispParaRec().graySelection, bMap);
}

TEST_F(BGrayMapLive, ClicksOnTheGrayBarStepTheMapAndTheBarAndPictureFollow) {
  ASSERT_NE(Image(), nullptr);
  auto* view = dynamic_cast<HBImageView*>(FindObjectById(VIEW_ID_SINGLE_B));
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetColorLegend(), nullptr);
  const HColorMapBar* bar = view->GetColorLegend()->GetGrayBar();
  ASSERT_NE(bar, nullptr);
  const HRect r = bar->GetRect();
  const int32_t width = GetDisplayDevice(0)->GetWidth();
  // A row a third of the way down, above the pointer the click leaves on
  // the bar's middle: a grey map's middle entries move with every step.
  const auto barMiddle = [&] {
    Pump();
    return ScreenArea::UiLayer()[static_cast<size_t>(r.top + r.Height() / 3) * width + r.left + 1] & 0xFF;
  };
  const int32_t start = Image()->GetDispParaRec().graySelection;
  ASSERT_EQ(start, HMGrayMap::kDefaultPosition);
  const Colour straight = Mean();
  const uint32_t straightBar = barMiddle();

  ClickOn(r);
  ASSERT_TRUE(Eventually([&] { return Image()->GetDispParaRec().graySelection == start + 1; }));
  const Colour pressed = Mean();
  EXPECT_LT(pressed.blue, straight.blue) << "the next map presses the weak echoes";
  EXPECT_LT(barMiddle(), straightBar);

  const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  for (int32_t i = 0; i < 2; ++i) {
    WindowInputCapture().ButtonDown(HInputCapture::BUTTON_RIGHT, x, y, 0, false);
    WindowInputCapture().ButtonUp(HInputCapture::BUTTON_RIGHT, x, y, 0);
    const int32_t want = start - i;
    ASSERT_TRUE(Eventually([&] { return Image()->GetDispParaRec().graySelection == want; })) << "right click " << i;
  }
  const Colour lifted = Mean();
  EXPECT_GT(lifted.blue, straight.blue) << "the map before lifts them";
  EXPECT_GT(barMiddle(), straightBar);
}

}  // namespace
