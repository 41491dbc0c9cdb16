// The M trace's keys in the whole running program on the simulated probe:
// in M/B the grey map's key darkens the trace on the screen step by step,
// the time-mark key lays dots over the trace every half second of the
// sweep, as far apart as the sweep speed makes half a second, and a frozen
// trace saved with the cine key carries the values its column showed.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "LiveDisplayFixture.h"
#include "CineBars.h"
#include "GrayCurveSteps.h"
#include "SavedCineRecords.h"
#include "UltraSys/ImagingTreeSupport.h"
#include "support/ImageArea.h"
#include "support/StillFrame.h"
#include "zivudid/component/imaging/cine/HCinePartition.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HMGrayMap.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/imaging/views/HColorZoomParaAreas.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/component/imaging/views/HTimeLineViews.h"
#include "support/GoldenFrame.h"
#include "zivudid/application/UltraSys/Para/HTimeLineScanPara.h"
#include "zivudid/application/UltraSys/Para/HZivudidDspPara.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/simulator/HPresenter.h"
#include "zivudid/application/Gui/HMultiButtonElem.h"
#include "zivudid/application/Gui/HMultiButtonResManager.h"
#include "zivudid/component/imaging/marks/HCDDispRange.h"
#include "zivudid/component/imaging/views/HMarkImgQuery.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

class MStripLive : public LiveDisplayFixture {
 protected:
  static constexpr int32_t kGrayMapFunction = 53373, kTimeMarkFunction = 53363;
  MStripLive() : LiveDisplayFixture(WithProbeData) {}
  void SetUp() override {
    ASSERT_TRUE(started);
    Pump();
    MKeysToMB();
    ASSERT_EQ(Mode(), 0x2001) << "M/B";
    ASSERT_TRUE(Eventually([] { return HBaseImgParam::GetMCount() > 0; }));
  }
  static HImgRect Strip() { return HBaseImgParam::GetMRect(HBaseImgParam::GetMSn(0)); }
  static HMImg* Image() { return dynamic_cast<HMImg*>(FindObjectById(HMImg::kObjectId)); }
  static const HBCImg* BImage() {
    return dynamic_cast<const HBCImg*>(FindObjectById(HBackendControllers::kFirstBImageId));
  }
  // Mean grey of the trace on the screen.
  static double StripMean() {
    const HImgRect r = Strip();
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    double sum = 0;
    int64_t n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x, ++n) sum += layer[static_cast<size_t>(y) * width + x] & 0xFF;
    return n ? sum / static_cast<double>(n) : 0.0;
  }
};

// The strip's rows that show colour: a pixel is coloured when its channels
// differ by more than a grey one's can (the grey map keeps them equal).
std::vector<int32_t> ColouredRows(const HImgRect& r, const std::vector<uint32_t>& layer, int32_t width) {
  std::vector<int32_t> rows;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    int32_t coloured = 0;
    for (int32_t x = r.left; x < r.right; ++x) {
      const uint32_t p = layer[static_cast<size_t>(y) * width + x];
      const int32_t c[3] = {static_cast<int32_t>(p >> 16 & 0xFF), static_cast<int32_t>(p >> 8 & 0xFF),
                            static_cast<int32_t>(p & 0xFF)};
      coloured += *std::max_element(c, c + 3) - *std::min_element(c, c + 3) > 40;
    }
    if (coloured * 4 > r.right - r.left) rows.push_back(y);
  }
  return rows;
}

// Where the phantom's lumen and its anechoic cyst (5 mm round x = -8 mm,
// 45 mm deep) lie along a line of the simulated convex probe: the depths
// along the line, from the face, of their first and last points (none: both
// 0).
struct Chord {
  double topMm = 0, bottomMm = 0;
};
struct LineChords {
  Chord lumen, cyst;
};
LineChords ChordsAlong(int32_t line) {
  const HSimScanHead head = ScanHeadOf(FindSimulatedProbe(33));
  LineChords c;
  const auto extend = [](Chord& chord, double s) {
    if (chord.bottomMm == 0) chord.topMm = s;
    chord.bottomMm = s;
  };
  for (double s = 0.0; s < 120.0; s += 0.05) {
    double x, z;
    head.Point(line, s, x, z);
    if (HSimPhantom::VesselDistanceMm(x, z) < HSimPhantom::kVesselRadiusMm) extend(c.lumen, s);
    if (std::hypot(x + 8.0, z - 45.0) < 5.0) extend(c.cyst, s);
  }
  return c;
}

// The first and last rows of the strip that show colour, as depths along the
// line (mm), and the mean grey of the uncoloured pixels in a depth range.
Chord ColouredDepths(const std::vector<int32_t>& rows, const HImgRect& r, double mmPerRow) {
  if (rows.empty()) return {};
  return {(rows.front() - r.top) * mmPerRow, (rows.back() + 1 - r.top) * mmPerRow};
}
double GreyMean(const HImgRect& r, const std::vector<uint32_t>& layer, int32_t width, double mmPerRow, double fromMm,
                double toMm) {
  double sum = 0;
  int64_t n = 0;
  for (int32_t y = r.top + static_cast<int32_t>(std::ceil(fromMm / mmPerRow));
       y < std::min<int32_t>(r.bottom, r.top + static_cast<int32_t>(toMm / mmPerRow)); ++y)
    for (int32_t x = r.left; x < r.right; ++x) {
      const uint32_t p = layer[static_cast<size_t>(y) * width + x];
      if ((p >> 16 & 0xFF) != (p & 0xFF) || (p >> 8 & 0xFF) != (p & 0xFF)) continue;
      sum += p & 0xFF;
      ++n;
    }
  return n ? sum / static_cast<double>(n) : 0.0;
}

// The sweep and the heartbeat stand where the freeze finds them, so the
// committed strip is laid over the frozen one before the two are compared.
// Left of the sweep stands this pass, right of it the one before, a strip's
// width of lines older; the heart's period is not the strip's width, so the
// two passes meet the committed beat at shifts of their own. Each frozen
// column is compared with the committed column its pass's shift lays on it:
// the split and the two shifts are those that match best together.
std::vector<uint32_t> GoldenLaidOver(const std::vector<uint32_t>& committed, const std::vector<uint32_t>& frame,
                                     int32_t w, int32_t h) {
  auto differs = [](uint32_t a, uint32_t b) {
    for (int32_t shift = 0; shift < 24; shift += 8)
      if (std::abs(static_cast<int32_t>((a >> shift) & 0xFF) - static_cast<int32_t>((b >> shift) & 0xFF)) > 24) return true;
    return false;
  };
  const auto at = [w](int32_t y, int32_t x) { return static_cast<size_t>(y) * w + x; };
  // before[dx][x]: the differing pixels of the frozen columns left of x,
  // each compared with the committed column dx to its left.
  std::vector<std::vector<int64_t>> before(static_cast<size_t>(w), std::vector<int64_t>(static_cast<size_t>(w) + 1, 0));
  for (int32_t dx = 0; dx < w; ++dx)
    for (int32_t x = 0; x < w; ++x) {
      int64_t n = 0;
      for (int32_t y = 0; y < h; y += 2) n += differs(frame[at(y, x)], committed[at(y, (x - dx + w) % w)]);
      before[dx][x + 1] = before[dx][x] + n;
    }
  int32_t split = 0, newer = 0, older = 0;
  int64_t fewest = INT64_MAX;
  for (int32_t s = 0; s <= w; ++s) {
    int32_t a = 0, b = 0;
    for (int32_t dx = 1; dx < w; ++dx) {
      if (before[dx][s] < before[a][s]) a = dx;
      if (before[dx][w] - before[dx][s] < before[b][w] - before[b][s]) b = dx;
    }
    const int64_t n = before[a][s] + before[b][w] - before[b][s];
    if (n < fewest) fewest = n, split = s, newer = a, older = b;
  }
  std::vector<uint32_t> laid(frame.size());
  for (int32_t x = 0; x < w; ++x) {
    const int32_t g = (x - (x < split ? newer : older) + w) % w;
    for (int32_t y = 0; y < h; ++y) laid[at(y, x)] = committed[at(y, g)];
  }
  return laid;
}

// The colour key in live M/B turns colour M on: the front end scans B with
// colour M and M, and the trace shows the simulated vessel's flow in colour
// in one band of rows, the lumen the M line crosses, and grey everywhere
// else; the key again turns it off and the next sweep is grey throughout.
TEST_F(MStripLive, TheColourKeyShowsTheFlowInTheTraceWhereTheVesselIs) {
  constexpr int32_t kBWithColourMAndM = 20, kBWithM = 9;
  const HImgRect r = Strip();
  ASSERT_GT(r.right - r.left, 0);
  const int32_t width = GetDisplayDevice(0)->GetWidth();
  ASSERT_TRUE(Eventually([] { return StripMean() > 5.0; })) << "no trace on the screen";
  EXPECT_TRUE(ColouredRows(r, ScreenArea::Layer(), width).empty()) << "colour before the key";

  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == kBWithColourMAndM; }))
      << "scan mode " << GetFeParaInfo().CurScanMode;
  EXPECT_EQ(Image()->GetColourMode()->GetMode(), 1);
  // The front end's change lists reach the images: the colour line's
  // samples the trace's colour record and the M image's copy, the B
  // enhancement the B image's area and its copy.
  ASSERT_TRUE(Eventually([] { return Image()->GetPostParaSnap().value1 == GetFeParaInfo().C_SampPointNum; }))
      << Image()->GetPostParaSnap().value1 << " for " << GetFeParaInfo().C_SampPointNum;
  EXPECT_GT(Image()->GetPostParaSnap().value1, 0);
  EXPECT_EQ(HBeImgParam::GetCmPostDotPerLine(HBaseImgParam::GetMSn(0)), Image()->GetPostParaSnap().value1);
  const HBCImg* b = BImage();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetPostParaSnap().Values().block2, HBeImgParam::GetDscBEnhancePara(b->GetImgIndex()));
  EXPECT_NE(b->GetPostParaSnap().Values().block2, decltype(HBePostParams::block2){}) << "no enhancement came";
  std::vector<int32_t> rows;
  ASSERT_TRUE(Eventually([&] {
    rows = ColouredRows(r, ScreenArea::Layer(), width);
    return rows.size() >= 3;
  })) << "no flow in the trace";
  // The mode's change starts the strip again: the sweep crosses it whole.
  ASSERT_TRUE(Eventually([&] {
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    for (int32_t x = r.left; x < r.right; ++x) {
      bool drawn = false;
      for (int32_t y = r.top; y < r.bottom && !drawn; ++y) drawn = (layer[static_cast<size_t>(y) * width + x] & 0xFFFFFF) != 0;
      if (!drawn) return false;
    }
    return true;
  })) << "the sweep never crosses the strip";
  rows = ColouredRows(r, ScreenArea::Layer(), width);
  ASSERT_GE(rows.size(), 3u) << "no flow across the whole sweep";
  const int32_t height = r.bottom - r.top;
  const int32_t first = rows.front(), last = rows.back();
  // One band: the lumen's noise may leave a row or two of it short.
  EXPECT_GE(static_cast<int32_t>(rows.size()) * 5, (last - first + 1) * 4)
      << "the flow is one band: " << rows.size() << " rows in " << first << ".." << last;
  EXPECT_LT(last - first + 1, height / 4) << "a lumen, not the strip";
  // The vessel lies 20 to 28 mm deep under the middle of the face; the strip
  // spans the displayed depth.
  const double cmPerRow = Image()->GetParaRec().depthValue / static_cast<double>(height);
  const double topMm = 10.0 * (first - r.top) * cmPerRow, bottomMm = 10.0 * (last + 1 - r.top) * cmPerRow;
  EXPECT_GT(topMm, 15.0) << topMm << " to " << bottomMm << " mm";
  EXPECT_LT(bottomMm, 35.0) << topMm << " to " << bottomMm << " mm";
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually(Frozen));
  // The frozen trace, once the strip stands (the frozen display is drawn
  // again in the 2-D thread's time): its wall moves with the heart and the
  // sweep stops where the freeze finds it, so the frame is compared loosely.
  const auto stripPixels = [&] {
    std::vector<uint32_t> shown;
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) shown.push_back(layer[static_cast<size_t>(y) * width + x]);
    return shown;
  };
  StillFrame still;
  ASSERT_TRUE(Eventually([&] { return still.Stands(stripPixels()); })) << "the frozen strip never stands";
  const std::vector<uint32_t> frozen = still.Frame();
  const std::string golden = AppGoldenPath("colour_m_strip.png");
  const int32_t w = r.right - r.left;
  const int64_t spare = static_cast<int64_t>(w) * height / 20;
  std::vector<uint32_t> committed;
  int32_t cw = 0, ch = 0;
  if (std::getenv("HALCYRA_UPDATE_GOLDEN") || !ReadPngFile(golden, committed, cw, ch) || cw != w || ch != height) {
    ExpectGoldenFrame(golden, frozen, w, height, 24, spare);
  } else {
    ExpectFrameNear(golden, GoldenLaidOver(committed, frozen, w, height), frozen, w, height, 24, spare);
  }
  // Saved, the file holds both images' values where an independent reader
  // finds them.
  if (ProgramAvailable(Python3())) {
    const std::string file =
        SaveFrozenCine(root, [this](const std::function<bool()>& done) { return Eventually(done); });
    ASSERT_FALSE(file.empty()) << "no cine saved";
    const ProgramResult read = RunProgram(
        {Python3(), std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/component/imaging/cine/own_file_reader.py", file});
    ASSERT_EQ(read.status, 0) << read.out;
    const HBePostParams& v = b->GetPostParaSnap().Values();
    EXPECT_NE(read.out.find("m-post 0 value1=" + std::to_string(Image()->GetPostParaSnap().value1) + "\n"),
              std::string::npos)
        << read.out;
    EXPECT_NE(read.out.find("bc-post 0 value1=" + std::to_string(v.value1) + " value9=" + std::to_string(v.value9) +
                            " enhance=" + std::to_string(v.block2[108]) + " compound=" + std::to_string(v.block3[0]) +
                            " angles=" + std::to_string(GetLE32(v.block3.data() + 4)) + "\n"),
              std::string::npos)
        << read.out;
    // And the engine's whole records of the strip and its colour side.
    std::string strip;
    {
      HBeImgParamLock lock(HBeImgParam::GetInstance());
      const int32_t sn = Image()->EngineRecord();
      const HRealMImgBePara* m = HBeImgParam::GetMPara(sn);
      const HRealCMImgBePara* cm = HBeImgParam::GetCmPara(sn);
      ASSERT_TRUE(m && cm);
      char line[160];
      std::snprintf(line, sizeof line, "m-be 0 gain=%g range=%g map200=%06x fs=%d dots=%d\n", m->Gain, m->DynamicRange,
                    m->ColorMap[200], cm->m_FSLevel, cm->m_nPostDotPerLine);
      strip = line;
    }
    EXPECT_NE(read.out.find(strip), std::string::npos) << strip << read.out;
  }
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));

  // The trackball moves the M line left, onto the line through the cyst:
  // once the cursor rests the probe fires the new line (its scan memory's M
  // words name it), the flow comes from where the vessel crosses it, and
  // the grey trace is the tissue along it, dark through the cyst.
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  const auto* range = dynamic_cast<const HCDDispRange*>(FindObjectById(HCDDispRange::kObjectId));
  ASSERT_NE(probe, nullptr);
  ASSERT_NE(range, nullptr);
  const double mmPerRow = 10.0 * cmPerRow;
  const int32_t firedBefore = probe->MLine();
  const LineChords before = ChordsAlong(firedBefore);
  const Chord shownBefore = ColouredDepths(rows, r, mmPerRow);
  EXPECT_NEAR((shownBefore.topMm + shownBefore.bottomMm) / 2, (before.lumen.topMm + before.lumen.bottomMm) / 2, 1.0)
      << "the flow where the vessel crosses line " << firedBefore;
  constexpr int32_t kCystLine = 109;
  const LineChords through = ChordsAlong(kCystLine);
  ASSERT_GT(through.cyst.bottomMm - through.cyst.topMm, 9.0);
  ASSERT_LT(through.cyst.bottomMm + 8.0, Image()->GetParaRec().depthValue * 10.0) << "the cyst lies in the strip";
  const std::vector<uint32_t> unmoved = ScreenArea::Layer();
  const auto cystShade = [&](const std::vector<uint32_t>& layer) {
    const double inside = GreyMean(r, layer, width, mmPerRow, through.cyst.topMm + 1.5, through.cyst.bottomMm - 1.5);
    const double around = (GreyMean(r, layer, width, mmPerRow, through.cyst.topMm - 8, through.cyst.topMm - 3) +
                           GreyMean(r, layer, width, mmPerRow, through.cyst.bottomMm + 3, through.cyst.bottomMm + 8)) /
                          2;
    return around > 0 ? inside / around : 1.0;
  };
  const double shadeBefore = cystShade(unmoved);
  const float pictureLines = static_cast<float>(HFeImgParam::GetInstance().m_Bc.BLineCount - 1);
  ASSERT_GT(pictureLines, 1.0f);
  WindowInputCapture().CaptureMouse();
  for (int32_t i = 0; i < 200 && range->GetLine() / 16.0f > pictureLines * kCystLine / 255.0f; ++i) {
    WindowInputCapture().MouseMoveBy(-2, 0);
    Pump();
  }
  ASSERT_TRUE(Eventually([&] { return range->GetAdjustState() == HCDDispRange::kIdle; }));
  EXPECT_NEAR(probe->MLine(), kCystLine, 2.5) << "the probe fires line " << probe->MLine() << ", was " << firedBefore;
  const LineChords after = ChordsAlong(probe->MLine());
  Chord shown;
  double shade = 1.0;
  EXPECT_TRUE(Eventually([&] {
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    shown = ColouredDepths(ColouredRows(r, layer, width), r, mmPerRow);
    shade = cystShade(layer);
    return shown.bottomMm > 0 && std::abs(shown.topMm + shown.bottomMm - after.lumen.topMm - after.lumen.bottomMm) < 2.0 &&
           shade < 0.6;
  })) << "the flow at " << shown.topMm << " to " << shown.bottomMm << " mm, the lumen at " << after.lumen.topMm
      << " to " << after.lumen.bottomMm << " (before: " << shownBefore.topMm << " to " << shownBefore.bottomMm
      << "); the cyst's rows at " << shade << " of the tissue's (before: " << shadeBefore << ")";
  EXPECT_GT(shadeBefore, 0.8) << "the first line does not cross the cyst";
  std::printf("M line %d -> %d: flow %.1f-%.1f -> %.1f-%.1f mm (lumen %.1f-%.1f -> %.1f-%.1f), cyst shade %.2f -> %.2f\n",
              firedBefore, probe->MLine(), shownBefore.topMm, shownBefore.bottomMm, shown.topMm, shown.bottomMm,
              before.lumen.topMm, before.lumen.bottomMm, after.lumen.topMm, after.lumen.bottomMm, shadeBefore, shade);

  // Deeper in colour M, the colour line is decimated again for the depth
  // shown and the trace is told its samples.
  const int32_t decimation = GetFeParaInfo().CSSRDown;
  for (int32_t i = 0; i < 8 && GetFeParaInfo().CSSRDown == decimation; ++i) {
    const int32_t depth = GetFeParaInfo().DisplayH_Level;
    Key(SDLK_PERIOD, kCtrl);
    ASSERT_TRUE(Eventually([&] { return GetFeParaInfo().DisplayH_Level != depth; })) << "the depth key does nothing";
  }
  EXPECT_NE(GetFeParaInfo().CSSRDown, decimation) << "the colour line keeps the first depth's decimation";
  EXPECT_TRUE(Eventually([] { return Image()->GetPostParaSnap().value1 == GetFeParaInfo().C_SampPointNum; }))
      << Image()->GetPostParaSnap().value1 << " for " << GetFeParaInfo().C_SampPointNum;

  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == kBWithM; }));
  EXPECT_EQ(Image()->GetColourMode()->GetMode(), 0);
  EXPECT_TRUE(Eventually([&] {
    return ColouredRows(r, ScreenArea::Layer(), width).empty();
  })) << "colour stays after the key";
}

// Three grey maps, each held until the sweep has redrawn the trace with it:
// the straight one, a lifting one and a pressing one.
TEST_F(MStripLive, TheGrayMapKeyStepsTheTracesBrightness) {
  ASSERT_NE(Image(), nullptr);
  ASSERT_EQ(Image()->GetGrayMap()->GetPosition(), HMGrayMap::kDefaultPosition);
  const HImgRect r = Strip();
  ASSERT_GT(r.right - r.left, 0);
  ASSERT_TRUE(Eventually([] { return StripMean() > 5.0; })) << "no trace on the screen";
  // The sweep has crossed the strip once the mean settles over some more
  // of the probe's lines, however fast the machine draws them.
  double straight = 0;
  ASSERT_TRUE(Eventually([&] {
    const double before = straight;
    if (!UntilProbeSent(10)) return false;
    straight = StripMean();
    return before > 0 && std::abs(straight - before) < 0.02 * straight;
  })) << "the trace never settles";

  // Up the positions wraps round to the first, the brightest.
  Press(kGrayMapFunction, HMGrayMap::kPositions - HMGrayMap::kDefaultPosition + 1);
  ASSERT_EQ(Image()->GetGrayMap()->GetPosition(), 1);
  EXPECT_EQ(Image()->GetDispParaRec().graySelection, 1) << "the display record keeps the position";
  EXPECT_TRUE(Eventually([&] { return StripMean() > straight * 1.2; }))
      << "straight " << straight << ", lifted " << StripMean();

  Press(kGrayMapFunction, HMGrayMap::kPositions - 2);
  ASSERT_EQ(Image()->GetGrayMap()->GetPosition(), HMGrayMap::kPositions - 1);
  EXPECT_TRUE(Eventually([&] { return StripMean() < straight * 0.8; }))
      << "straight " << straight << ", pressed " << StripMean();
}

// The grey bar beside the trace, as the screen shows it down its middle
// column, against the map the engine draws the trace through: every row the
// entry the bar stands for there (a black entry shows as the darkest grey).
// The number of rows that differ, and the first of them.
std::pair<int32_t, int32_t> BarRowsOff(const HColorMapBar& bar, const uint32_t* map) {
  const HRect r = bar.GetRect();
  const std::vector<uint32_t> ui = ScreenArea::UiLayer();
  const int32_t width = GetDisplayDevice(0)->GetWidth();
  int32_t off = 0, first = -1;
  for (int32_t row = 0; row < r.Height(); ++row) {
    uint32_t want = map[MapBarEntry(row, r.Height(), 256)] & 0xFFFFFF;
    if (want == 0) want = 0x010101;
    if ((ui[static_cast<size_t>(r.top + row) * width + r.left + r.Width() / 2] & 0xFFFFFF) == want) continue;
    if (first < 0) first = row;
    ++off;
  }
  return {off, first};
}

// The grey map's key on the trace shown alone (beside B in M/B only B's
// picture has a grey bar), live and frozen: the grey bar beside the trace
// shows on the screen the map the trace is now drawn through, not the B
// picture's.
TEST_F(MStripLive, TheGreyBarShowsTheMapTheTraceIsDrawnThrough) {
  constexpr int32_t kSingleM = 0x3000;
  for (int32_t press = 0; press < 3 && Mode() != kSingleM; ++press) Press(IMG_FUNC_MB_FORMAT);
  ASSERT_EQ(Mode(), kSingleM) << "the format key gave no trace alone";
  auto* view = dynamic_cast<HMImageView*>(FindObjectById(VIEW_ID_SINGLE_M));
  ASSERT_TRUE(view && view->GetColorLegend() && view->GetColorLegend()->GetGrayBar()) << "the trace has no grey bar";
  const HColorMapBar& bar = *view->GetColorLegend()->GetGrayBar();
  ASSERT_GT(bar.GetRect().Height(), 50);
  const int32_t sn = Image()->EngineRecord();
  const auto matches = [&](const char* when) {
    std::pair<int32_t, int32_t> off;
    EXPECT_TRUE(Eventually([&] {
      Pump();
      off = BarRowsOff(bar, HBeImgParam::GetMColorMap(sn));
      return off.first == 0;
    })) << when << ": " << off.first << " rows of the bar are not the trace's map, the first " << off.second;
  };
  matches("at the start");
  for (const bool frozen : {false, true}) {
    if (frozen) {
      PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
      ASSERT_TRUE(Eventually([] { return Frozen(); }));
    }
    std::array<uint32_t, 256> before{};
    std::copy_n(HBeImgParam::GetMColorMap(sn), 256, before.begin());
    Press(kGrayMapFunction, frozen ? 2 : 1);
    ASSERT_FALSE(std::equal(before.begin(), before.end(), HBeImgParam::GetMColorMap(sn))) << "the key left the map";
    // The B picture keeps its map, which the bar showed in its place.
    const auto* b = reinterpret_cast<const uint32_t*>(HObject().SendMail(B_TRANSMITTER_ID, IMG_MAIL_GRAY_MAP, 0, 0));
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(std::equal(b, b + 256, HBeImgParam::GetMColorMap(sn))) << "the trace's map is the picture's";
    matches(frozen ? "frozen, after the key" : "live, after the key");
  }

  // The trace's curve dialog, on the frozen trace: every point pulled to
  // black blackens the trace's map and the bar with it; Cancel gives both
  // their map back.
  std::array<uint32_t, 256> kept{};
  std::copy_n(HBeImgParam::GetMColorMap(sn), 256, kept.begin());
  const int32_t id = kMGrayCurve.dialogId;
  std::pair<int32_t, int32_t> off{-1, -1};
  std::array<uint32_t, 256> edited{};
  StepsWhileOpen steps(app, id,
                       {[&] {
                          auto* dialog = dynamic_cast<HGrayTransDlg*>(FindObjectById(id));
                          if (!dialog || !dialog->IsInitialised()) return false;
                          PullEveryPointToBlack(*dialog);
                          return true;
                        },
                        [&] {
                          std::copy_n(HBeImgParam::GetMColorMap(sn), 256, edited.begin());
                          off = {0, -1};
                          for (int32_t i = 0; i < 256; ++i)
                            if (bar.MapEntry(i) != edited[static_cast<size_t>(i)]) ++off.first;
                          return off.first == 0;
                        },
                        [&] {
                          dynamic_cast<HGrayTransDlg*>(FindObjectById(id))->OnCancel();
                          return true;
                        }},
                       30000);
  constexpr uint8_t kShiftHeld = 1;
  Key(SDLK_g, kCtrl | kShiftHeld);
  ASSERT_TRUE(Eventually([&] { return steps.done == 3 || HasFailure(); }, 60));
  EXPECT_EQ(off.first, 0) << "entries of the bar not the edited map";
  EXPECT_EQ(std::count(edited.begin(), edited.end(), 0u), 256) << "the points pulled to black left the map";
  ASSERT_TRUE(Eventually([&] { return FindObjectById(id) == nullptr; }));
  EXPECT_TRUE(std::equal(kept.begin(), kept.end(), HBeImgParam::GetMColorMap(sn))) << "Cancel left the edit";
  matches("after the dialog's Cancel");
}

// The dots of the time marks on the screen's interface layer, along one row
// of the depth ticks: half a second apart at the sweep's milliseconds per
// column (4, 8 or 16 for speeds 1 to 3).
TEST_F(MStripLive, TheTimeMarkKeyDotsTheTraceEveryHalfSecond) {
  auto* view = dynamic_cast<HMImageView*>(FindObjectById(VIEW_ID_MB_M));
  ASSERT_TRUE(Eventually([&] {
    view = dynamic_cast<HMImageView*>(FindObjectById(VIEW_ID_MB_M));
    return view && view->GetAxis();
  }));
  const HVerticalAxis* depth = view->GetAxis()->GetValueAxis();
  const HImgRect r = Strip();
  int32_t row = -1;
  for (const HEquidistanceScale::HScale& t : depth->GetScale().ticks)
    if (t.pixel > r.top + 2 && t.pixel < r.bottom - 2) {
      row = t.pixel;
      break;
    }
  ASSERT_GE(row, 0) << "no depth tick inside the strip";
  auto dots = [&] {
    Pump();
    HFrameDevice* device = GetFrameDeviceRegistry().Get(0);
    std::vector<int32_t> xs;
    if (!device) return xs;
    std::vector<uint32_t> line(static_cast<size_t>(r.right - r.left));
    device->ReadBlockEx(r.left, row, r.right - r.left, 1, line.data(), r.right - r.left);
    for (int32_t x = 0; x < r.right - r.left; ++x)
      if ((line[static_cast<size_t>(x)] & 0xFFFFFF) == HAxisGrid::kColor) xs.push_back(r.left + x);
    return xs;
  };
  EXPECT_TRUE(dots().empty()) << "marks before the key";
  Press(kTimeMarkFunction);
  ASSERT_TRUE(Image()->GetTimeMark()->IsOn());
  std::vector<int32_t> xs;
  ASSERT_TRUE(Eventually([&] { return (xs = dots()).size() >= 2; })) << "no marks after the key";
  static constexpr int32_t kMsPerColumn[] = {0, 4, 8, 16};
  const auto spacedAt = [&](int32_t speed) {
    if (xs.size() < 2) return false;
    for (size_t i = 1; i < xs.size(); ++i)
      if (std::abs(xs[i] - xs[i - 1] - 500.0 / kMsPerColumn[speed]) > 1.0) return false;
    return true;
  };
  const int32_t speed = Image()->GetParaRec().sweepSpeed;
  ASSERT_TRUE(speed >= 1 && speed <= 3) << speed;
  EXPECT_TRUE(spacedAt(speed)) << "speed " << speed << ", " << xs.size() << " marks";
  // The page's "Speed" steps the one sweep speed round 1 to 3: the front
  // end sends as many lines together as the speed asks, and the trace
  // sweeps at it, its marks half a second apart at the new pace.
  HObject asker;
  const auto sweep = [&] { return static_cast<int32_t>(asker.SendMail(HMDESpeed::kObjectId, HMDESpeed::kMailId, 9, 0)); };
  ASSERT_EQ(sweep(), speed);
  Press(HMParaArea::kSpeedFunction);
  const int32_t faster = speed % 3 + 1;
  ASSERT_EQ(sweep(), faster) << "the M page's Speed";
  EXPECT_EQ(GetFeParaInfo().M_LineCount, HMDESpeed::SpeedFactor(faster));
  EXPECT_TRUE(Eventually([&] { return Image()->GetParaRec().sweepSpeed == faster; })) << "the trace's speed";
  EXPECT_TRUE(Eventually([&] { return (xs = dots(), spacedAt(faster)); })) << xs.size() << " marks";
  Press(HMParaArea::kSpeedFunction, 2);
  ASSERT_EQ(sweep(), speed) << "round to the first speed";
  Press(kTimeMarkFunction);
  EXPECT_TRUE(Eventually([&] { return dots().empty(); })) << "the marks stay after the second press";
}

// The M page's own keys (they reached nobody): the trace's gain and dynamic
// range, which the engine draws the trace with, its softening (the weight
// the package processor averages the lines with), and the B frequency and
// focus the line is scanned with.
TEST_F(MStripLive, TheMPagesKeysStepWhatTheyName) {
  const FeParaInfo& fe = GetFeParaInfo();
  ExpectPageKeysStep({
      {"Gain", 53288, HMGain::kObjectId, HMGain::kMailId, [&] { return double(fe.M_GainIndex); }},
      {"Dynamic Range", 53357, HMDynamic::kObjectId, HMDynamic::kMailId, [&] { return double(fe.M_DRLevel); }},
      {"M Soften", 53359, HMLineCorr::kObjectId, HMLineCorr::kMailId,
       [] { return double(HFeImgParam::GetInstance().m_M.LineCoefft); }},
      {"Frequency", 53500, 3633, 24406, [&] { return double(fe.B_Freq); }},
      {"Focus Position", 53501, 3636, 24395, [&] { return double(fe.B_FocusIndex); }},
  });
  // And the trace on the screen follows, two sweeps' lines after a step:
  // the gain brightens it, a wider dynamic range flattens its contrast, and
  // the softening steadies it from one column to the next.
  struct Look {
    double mean = 0, spread = 0, change = 0;
  };
  const HImgRect r = Strip();
  const auto look = [&] {
    const auto written = [] {
      HCineMemoryAccess cine(CINE_KIND_M, 0);
      return cine && cine->GetFrameCount() > 0 ? cine->GetLastWritten() : 0;
    };
    const int32_t at = written();
    EXPECT_TRUE(Eventually([&] { return written() > at + 2 * (r.right - r.left); })) << "the trace stands still";
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    const auto grey = [&](int32_t x, int32_t y) { return static_cast<double>(layer[static_cast<size_t>(y) * width + x] & 0xFF); };
    double sum = 0, squares = 0, steps = 0;
    int64_t n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left + 1; x < r.right; ++x, ++n) {
        sum += grey(x, y);
        squares += grey(x, y) * grey(x, y);
        steps += std::abs(grey(x, y) - grey(x - 1, y));
      }
    Look l;
    l.mean = sum / static_cast<double>(n);
    l.spread = std::sqrt(squares / static_cast<double>(n) - l.mean * l.mean);
    l.change = steps / static_cast<double>(n);
    return l;
  };
  HObject asker;
  const struct {
    const char* name;
    int32_t item, object, mail, from, to;
    double Look::*measure;
    double factor;  // the measure at `to` over the one at `from`, at least (above 1) or at most
  } rows[] = {
      {"Gain", 53288, HMGain::kObjectId, HMGain::kMailId, 0, 10, &Look::mean, 1.2},
      {"Dynamic Range", 53357, HMDynamic::kObjectId, HMDynamic::kMailId, 30, 45, &Look::spread, 0.95},
      {"M Soften", 53359, HMLineCorr::kObjectId, HMLineCorr::kMailId, 0, 4, &Look::change, 0.8},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto value = [&] { return static_cast<int32_t>(asker.SendMail(row.object, row.mail, 9, 0)); };
    const int32_t start = value();
    const auto stepTo = [&](int32_t level) {
      for (int32_t i = 0; i < 60 && value() != level; ++i) {
        PostUiInput(row.item, UI_INC_DEC, value() < level ? 1 : -1);
        Pump();
      }
      ASSERT_EQ(value(), level);
    };
    ASSERT_NO_FATAL_FAILURE(stepTo(row.from));
    const double before = look().*row.measure;
    ASSERT_NO_FATAL_FAILURE(stepTo(row.to));
    const double after = look().*row.measure;
    if (row.factor > 1)
      EXPECT_GT(after, before * row.factor) << before << " at " << row.from << ", " << after << " at " << row.to;
    else
      EXPECT_LT(after, before * row.factor) << before << " at " << row.from << ", " << after << " at " << row.to;
    ASSERT_NO_FATAL_FAILURE(stepTo(start));
  }
}

// The M page's "Move Scan Line To Right" and "To Left" keys move the M line
// whole lines across the screen, as the trackball would: the cursor's line
// and the line the probe fires go right and back; on the mirrored picture
// the same key takes the scan's lines the other way.
TEST_F(MStripLive, TheMPagesMoveKeysStepTheMLineAcrossTheScreen) {
  constexpr int32_t kRight = 53783, kLeft = 53784;
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  const auto* range = dynamic_cast<const HCDDispRange*>(FindObjectById(HCDDispRange::kObjectId));
  ASSERT_NE(probe, nullptr);
  ASSERT_NE(range, nullptr);
  // The two are command keys, not parameter keys.
  const auto keyOf = [](int32_t funcId) -> HMultiButtonElem* {
    auto* bar = dynamic_cast<HMultiButtonResManager*>(FindObjectById(SOFTKEY_BAR_ID));
    for (int32_t r = 0; bar && r < bar->GetRowCount(); ++r)
      for (int32_t c = 0; c < SOFTKEY_COLUMNS; ++c)
        if (HMultiButtonElem* k = bar->GetKey(r, c); k && k->GetFunctionId() == funcId) return k;
    return nullptr;
  };
  const auto press = [&](int32_t funcId) {
    ASSERT_TRUE(Eventually([&] { return keyOf(funcId) != nullptr; })) << "the bar has no key " << funcId;
    keyOf(funcId)->Press(0);
    Pump();
    ASSERT_TRUE(Eventually([&] { return range->GetAdjustState() == HCDDispRange::kIdle; }));
  };
  const auto flipped = [] {
    const HMarkImgQuery* b = QueryMarkImage(B_TRANSMITTER_ID);
    return b && b->IsLeftRightFlipped();
  };
  ASSERT_FALSE(flipped());
  const int32_t line = range->GetLine();
  ASSERT_TRUE(Eventually([&] { return probe->MLine() > 0; }));
  const int32_t fired = probe->MLine();
  for (const bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "mirrored" : "as scanned");
    if (mirrored) {
      Key(SDLK_BACKSLASH, kCtrl);
      ASSERT_TRUE(Eventually(flipped)) << "the key did not mirror the picture";
    }
    const int32_t sense = mirrored ? -1 : 1;
    ASSERT_NO_FATAL_FAILURE(press(kRight));
    // Whole lines, in sixteenths of a line.
    EXPECT_TRUE(Eventually([&] {
      const int32_t moved = (range->GetLine() - line) * sense;
      return moved >= 16 && moved % 16 == 0;
    })) << range->GetLine() << " from " << line;
    EXPECT_TRUE(Eventually([&] { return (probe->MLine() - fired) * sense > 0; }))
        << "the probe fires line " << probe->MLine() << ", was " << fired;
    ASSERT_NO_FATAL_FAILURE(press(kLeft));
    EXPECT_TRUE(Eventually([&] { return range->GetLine() == line; })) << range->GetLine() << " from " << line;
    EXPECT_TRUE(Eventually([&] { return probe->MLine() == fired; })) << probe->MLine() << ", was " << fired;
  }
  Key(SDLK_BACKSLASH, kCtrl);
  EXPECT_TRUE(Eventually([&] { return !flipped(); }));
}

// A grey-map step, then the cine key (it freezes and saves): the M record
// beside the saved trace holds the new grey map and the dynamic range and
// sweep speed that the trace's column showed, as an independent reader
// finds them in the file.
TEST_F(MStripLive, AFrozenTraceSavedWithTheCineKeyCarriesWhatItsColumnShowed) {
  auto* view = dynamic_cast<HMImageView*>(FindObjectById(VIEW_ID_MB_M));
  ASSERT_TRUE(view && view->GetParaArea());
  const HMParaArea& a = *view->GetParaArea();
  Press(kGrayMapFunction);
  const int32_t gray = Image()->GetGrayMap()->GetPosition();
  ASSERT_NE(gray, HMGrayMap::kDefaultPosition) << "the grey map did not step";
  const struct {
    const char* field;
    const HValueItem* item;
  } rows[] = {{"dynamic", a.GetDynamicItem()}, {"sweep", a.GetSpeedItem()}};
  std::vector<std::string> shown;
  for (const auto& r : rows) {
    ASSERT_NE(r.item, nullptr) << r.field;
    shown.push_back(r.item->GetValueText());
  }
  const size_t saved = SavedCineFiles(root).size();
  Key(SDLK_s, kCtrl);
  ASSERT_TRUE(Eventually([&] { return SavedCineFiles(root).size() == saved + 1; }));
  EXPECT_TRUE(Frozen()) << "the key froze the trace it stored";
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
  if (!ProgramAvailable(Python3())) GTEST_SKIP() << "no python3";
  const std::map<std::string, std::string> record = SavedTimeLineRecord(SavedCineFiles(root).back(), "M");
  EXPECT_EQ(record.count("unused") ? record.at("unused") : "", "zero");
  EXPECT_EQ(RecordNumber(record, "gray"), static_cast<float>(gray));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].field);
    ExpectShownAs(shown[i], RecordNumber(record, rows[i].field));
  }
}

// Frozen, the trace's review cursor stands under the strip: a green
// triangle on the strip's bottom rows at the column the review shows, on
// the screen; going live takes it away.
TEST_F(MStripLive, AFrozenTraceMarksTheReviewedColumnUnderTheStrip) {
  const auto area = [] {
    auto* view = dynamic_cast<HMImageView*>(FindObjectById(VIEW_ID_MB_M));
    return view ? dynamic_cast<H1DImageArea*>(view->GetImageArea()) : nullptr;
  };
  ASSERT_TRUE(Eventually([&] { return area() != nullptr; }));
  ASSERT_TRUE(Eventually([] { return StoredFrames(CINE_KIND_M) > 100; }, 60));
  EXPECT_EQ(area()->GetIndicator(), nullptr) << "a cursor while live";
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  ASSERT_TRUE(Eventually([&] { return area() && area()->GetIndicator(); })) << "no review cursor";
  Pump();
  const H1DImageArea::HCurLineIndicator* cursor = area()->GetIndicator();
  const HRect strip = area()->GetRect();
  EXPECT_EQ(cursor->GetRect().bottom, strip.bottom) << "on the strip's bottom rows";
  EXPECT_GE(cursor->GetRect().left + 3, strip.left);
  EXPECT_LT(cursor->GetRect().left + 3, strip.right);
  const std::vector<uint32_t> ui = ScreenArea::UiLayer(), picture = ScreenArea::Layer();
  const int32_t width = GetDisplayDevice(0)->GetWidth();
  // At the newest column the triangle's right half lies past the strip.
  int32_t inside = 0, green = 0;
  const HSinglePtn* triangle = cursor->GetPattern();
  for (int32_t i = 0; i < triangle->GetPointCount(); ++i) {
    const HPatternPoint p = triangle->GetPoint(i);
    if (p.x < strip.left || p.x >= strip.right) continue;
    ++inside;
    const size_t at = static_cast<size_t>(p.y) * width + p.x;
    green += (ui[at] & 0xFFFFFF) == H1DImageArea::HCurLineIndicator::kColour ||
             (picture[at] & 0xFFFFFF) == H1DImageArea::HCurLineIndicator::kColour;
  }
  EXPECT_GE(inside, 10);
  EXPECT_EQ(green, inside) << "the triangle's points on the screen";
  ToggleFreeze();
  EXPECT_TRUE(Eventually([&] { return area() && !area()->GetIndicator(); })) << "the cursor stays live";
}

// The M page's "Speed" stepped while the trace runs, then a freeze: the
// trace's cine bar tells its times at the speed its columns were swept at
// (T ms a column: 4, 8, 16 for speeds 1 to 3), as does the review's play.
TEST_F(MStripLive, TheFrozenTracesCineBarTellsTimeAtTheSpeedItWasSweptAt) {
  HObject asker;
  const auto speed = [&] { return static_cast<int32_t>(asker.SendMail(HMDESpeed::kObjectId, HMDESpeed::kMailId, 9, 0)); };
  constexpr int32_t kMsPerColumn[] = {0, 4, 8, 16};
  const int32_t pace = speed();
  ASSERT_TRUE(pace >= 1 && pace <= 3) << pace;
  const int32_t step = pace < 3 ? 1 : -1;
  PostUiInput(53361, UI_INC_DEC, step);
  ASSERT_TRUE(Eventually([&] { return speed() == pace + step; })) << "the M page's Speed steps nothing";
  ASSERT_TRUE(UntilProbeSent(10)) << "no trace comes at the new speed";
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually(Frozen));
  const auto trace = [] () -> HCineProgressGraph* {
    for (HCineProgressGraph* bar : ShownCineBars())
      if (bar->GetPlayer()->GetPartitionKind() == HCineKind::kM0) return bar;
    return nullptr;
  };
  ASSERT_TRUE(Eventually([&] { return trace() != nullptr; })) << "no cine bar under the frozen trace";
  const HViewCinePlayer& player = *trace()->GetPlayer();
  const int32_t frames = player.GetFrameCount();
  ASSERT_GT(frames, 0);
  const int32_t ms = kMsPerColumn[pace + step];
  EXPECT_EQ(player.GetTotalTimeMs(), frames * ms) << frames << " columns at " << ms << " ms a column";
  char text[64];
  std::snprintf(text, sizeof text, "%0.1f/%0.1f", player.GetCurrentTimeMs() / 1000.0, frames * ms / 1000.0);
  const char* shown = trace()->GetLabel()->GetText();
  EXPECT_EQ(std::string(shown ? shown : ""), text);
}

// Colour B, then the M key: grey M/B, no colour values; the colour key
// there turns colour M on, and beside the trace stand its colour values
// under the colour kind's caption, each row drawn on the screen, the scale
// row reading the colour pulse rate the front end fires at, in kHz. The
// colour key again takes them away.
class ColourMValues : public LiveDisplayFixture {
 protected:
  ColourMValues() : LiveDisplayFixture(WithProbeData) {}
  static HMImageView* View() { return dynamic_cast<HMImageView*>(FindObjectById(VIEW_ID_MB_M)); }
  static const HCMParaArea* Area() { return View() ? View()->GetColorMParaArea() : nullptr; }
  // Lit pixels of a row on the screen.
  static int64_t Ink(const HValueItem* row) {
    const std::vector<uint32_t> layer = ScreenArea::UiLayer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    const int32_t height = static_cast<int32_t>(layer.size()) / width;
    const HRect& r = row->GetRect();
    int64_t lit = 0;
    for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, height); ++y)
      for (int32_t x = std::max(r.left, 0); x < std::min(r.right, width); ++x)
        lit += (layer[static_cast<size_t>(y) * width + x] & 0xFFFFFF) != 0;
    return lit;
  }
};

TEST_F(ColourMValues, TheTracesColourValuesStandBesideItOnTheScreen) {
  constexpr int32_t kBWithColourMAndM = 20;
  ASSERT_TRUE(started);
  Pump();
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; })) << "colour B: " << std::hex << Mode();
  MKeysToMB();
  ASSERT_TRUE(Eventually([] { return Mode() == 0x2001 && View() != nullptr; })) << "M/B: " << std::hex << Mode();
  ASSERT_TRUE(UntilProbeSent(10)) << "grey M scans nothing";
  EXPECT_EQ(Area(), nullptr) << "colour values in grey M";
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == kBWithColourMAndM; }))
      << "scan mode " << GetFeParaInfo().CurScanMode;
  ASSERT_TRUE(Eventually([] { return Area() != nullptr; }, 60)) << "no colour M values";
  const HCMParaArea* area = Area();
  ASSERT_NE(area->GetCaption(), nullptr);
  EXPECT_STREQ(area->GetCaption()->GetText(), "C");
  const HImageParameterItem* rows[] = {area->GetGainItem(), area->GetFrequencyItem(), area->GetWallFilterItem(),
                                       area->GetScaleItem()};
  for (const HImageParameterItem* row : rows) {
    ASSERT_NE(row, nullptr);
    SCOPED_TRACE(row->GetLabel());
    EXPECT_TRUE(Eventually([&] { return !row->GetValueText().empty(); }, 30)) << "no value";
    EXPECT_TRUE(Eventually([&] { return Ink(row) > 30; }, 30)) << "not drawn: " << Ink(row);
  }
  const double prfKHz = GetFeParaInfo().C_Prf;
  ASSERT_GT(prfKHz, 0);
  EXPECT_TRUE(Eventually([&] {
    return std::fabs(std::atof(area->GetScaleItem()->GetValueText().c_str()) - prfKHz) <= 0.1;
  }, 30)) << area->GetScaleItem()->GetValueText() << " for " << prfKHz << " kHz";
  std::printf("colour M rows: gain '%s' freq '%s' wf '%s' prf '%s'\n", area->GetGainItem()->GetValueText().c_str(),
              area->GetFrequencyItem()->GetValueText().c_str(), area->GetWallFilterItem()->GetValueText().c_str(),
              area->GetScaleItem()->GetValueText().c_str());
  Key(SDLK_F3);
  EXPECT_TRUE(Eventually([] { return View() && Area() == nullptr; }, 60)) << "the colour values stay in grey M";
}

}  // namespace
