// The live picture end to end: the simulated probe scans its phantom, the
// engine converts the frames through the tables made for the opened probe,
// and the display renderer draws them into the image area. The probe sends
// the same frames again and again, so the picture does not depend on which
// frame was the last one drawn. HALCYRA_UPDATE_GOLDEN writes the pictures
// anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/AppMailQueue.h"
#include "support/GoldenFrame.h"
#include "support/ImageArea.h"
#include "support/SimImaging.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/HEngineZoomNavi.h"
#include "zivudid/application/UltraSys/Image/HImagingStarter.h"
#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefCtrl.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/HScanZoomWindow.h"
#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"
#include "zivudid/component/imaging/dispmode/HScanGeometryFill.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/views/HImageAxes.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgDisplayRenderer.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/peripheral/usb/simprobe/HSimPhantom.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

struct ProbeCase {
  uint8_t id;
  uint16_t code;  // the model code a probe past the one-byte ids answers
  const char* name;
};

class LivePicture : public ::testing::TestWithParam<ProbeCase> {
 protected:
  void SetUp() override {
    HSimProbeConfig config;
    config.bFramePeriodUs = 5000;
    config.probeId = GetParam().id;
    config.probeCode = GetParam().code;
    config.repeatFrames = true;
    ASSERT_TRUE(imaging.Start(config)) << "no probe data for probe " << int{config.probeId} << " code "
                                       << GetFeParaInfo().ProbeCode;
  }
  void TearDown() override { imaging.Stop(); }
  static std::string Golden(const std::string& name) {
    return std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/UltraSys/Image/live/golden/" + name + ".png";
  }
  static uint8_t Gray(uint32_t pixel) { return static_cast<uint8_t>(pixel & 0xFF); }
  // The pixels inside a window, row by row.
  static std::vector<uint32_t> Window(const std::vector<uint32_t>& p, const HViewRect& r) {
    std::vector<uint32_t> out;
    for (int32_t y = r.top; y < r.bottom; ++y)
      out.insert(out.end(), p.begin() + y * DSC_WIDTH + r.left, p.begin() + y * DSC_WIDTH + r.right);
    return out;
  }
  // Mean gray of the picture inside a box.
  static double Mean(const std::vector<uint32_t>& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    double sum = 0;
    int64_t n = 0;
    for (int32_t y = std::max(y0, 0); y < std::min(y1, DSC_HEIGHT); ++y)
      for (int32_t x = std::max(x0, 0); x < std::min(x1, DSC_WIDTH); ++x, ++n) sum += Gray(p[static_cast<size_t>(y) * DSC_WIDTH + x]);
    return n ? sum / static_cast<double>(n) : 0.0;
  }
  // Rows searched for targets: clear of the sector probes' apex, where every
  // line meets, and of the last rows.
  static constexpr int32_t kFirstRow = 24;
  static constexpr int32_t kLastRow = DSC_HEIGHT - 8;
  // Rows of the bright spots straight down the middle column, top first.
  static std::vector<int32_t> PointRows(const std::vector<uint32_t>& p) {
    std::vector<int32_t> rows;
    for (int32_t y = kFirstRow; y < kLastRow; ++y) {
      // A target stands well above the speckle a few rows around it.
      // A target is small: the speckle beside it on its row stays darker
      // (a vessel wall would not).
      const double v = Mean(p, 398, y, 402, y + 1);
      if (v > Mean(p, 370, y, 380, y + 1) + 50 && v > Mean(p, 420, y, 430, y + 1) + 50 &&
          v >= Mean(p, 398, y - 1, 402, y) && v > Mean(p, 398, y + 1, 402, y + 2)) {
        // A target two samples deep at one grey is a flat top rows long:
        // its middle is the target.
        int32_t top = y;
        while (top > kFirstRow && Mean(p, 398, top - 1, 402, top) == v) --top;
        const int32_t at = (top + y + 1) / 2;
        // Of two peaks close together (a target just below a vessel wall)
        // the brighter one is the target.
        if (rows.empty() || at - rows.back() > 8) rows.push_back(at);
        else if (v > Mean(p, 398, rows.back(), 402, rows.back() + 1)) rows.back() = at;
      }
    }
    return rows;
  }
  // Where a phantom depth straight down the middle lands: millimetres below
  // the face, whose centre a convex probe puts its arc's depth down the
  // picture.
  static double RowOfDepth(double mm, bool convex) {
    const DscAreaParam& a = HDscCoefParam::GetInstance()->Area(0);
    const double face = convex ? GetFeParaInfo().B_ArcDepth : 0.0;
    return (face + mm) / a.m_PixelSize;
  }

  // The column of a phantom place x mm right of the middle: the picture's
  // middle column lies under the face's middle.
  static double ColumnOfX(double mm) {
    return (DSC_WIDTH - 1) / 2.0 + mm / HDscCoefParam::GetInstance()->Area(0).m_PixelSize;
  }
  // The line byte of the face: a convex probe's lines start on it, the
  // others take the header's bytes before it.
  int32_t FaceByte() const { return GetParam().id == 33 ? 0 : HSimPhantom::kHeaderBytes; }

  // Mean gray of the pixels the area's table fills from around one line
  // and one phantom depth.
  double MeanAround(const std::vector<uint32_t>& p, double line, double mm) const {
    const HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(0);
    int64_t n = 0;
    for (int32_t c : r->bLineCounts[0]) n += c;
    const double sample = FaceByte() + mm / HDscCoefParam::GetInstance()->Area(0).m_BSampleSpacing;
    double sum = 0;
    int64_t hits = 0;
    for (int64_t i = 0; i < n; ++i) {
      const DscCoefEntry& e = r->bTables[0][static_cast<size_t>(i)];
      if (std::abs(e.line - line) <= 4 && std::abs(e.sample - sample) <= 6) {
        sum += Gray(p[static_cast<size_t>(e.dst)]);
        ++hits;
      }
    }
    return hits ? sum / static_cast<double>(hits) : -1.0;
  }

  // The pixels the colour table fills from inside the colour box, and
  // those of them at the convex probe's vessel's centre and in the still
  // tissue well away from it: the probe's colour line spreads the
  // phantom's lines over the colour lines, its samples lie as far apart as
  // the front end has them. With each centre pixel, the velocity towards
  // the face that a unit flow on the vessel's axis has there (a parabolic
  // profile, seen along the pixel's line).
  struct ColourBoxPixels {
    std::vector<bool> inBox = std::vector<bool>(DSC_PIXELS, false);
    std::vector<int32_t> centre, still;
    std::vector<double> centreFlow;
  };
  static ColourBoxPixels ColourBoxPixelsOf(const HBeImgRecord& r) {
    ColourBoxPixels p;
    const HColourWindow box = r.colourWindow;
    const int32_t colourLines = HFeImgParam::GetInstance().m_Bc.CLineCount;
    const double mmPerSample = HDscCoefParam::GetInstance()->Area(0).m_CSampleSpacing;
    for (const DscCoefEntry& e : r.colourTable) {
      if (e.line < box.firstLine || e.line >= box.lastLine || e.sample < box.firstSample || e.sample + 1 >= box.lastSample)
        continue;
      p.inBox[static_cast<size_t>(e.dst)] = true;
      // The convex probe's line fans out from its arc (40 mm radius, 127
      // element angles of 2 asin(0.4 / 80) over the 256 lines); the
      // vessel's axis falls by its tilt per mm towards +x.
      const double phantomLine = e.line * static_cast<double>(HSimPhantom::kLines) / colourLines;
      const double angle = (phantomLine - 127.5) * 127 * 2.0 * std::asin(0.4 / 80.0) / 255.0;
      const double along = e.sample * mmPerSample;
      const double x = (40.0 + along) * std::sin(angle), z = (40.0 + along) * std::cos(angle) - 40.0;
      const double tilt = std::atan(HSimPhantom::kVesselTilt);
      const double off = std::abs((z - HSimPhantom::kVesselDepthMm) * std::cos(tilt) - x * std::sin(tilt));
      if (off < HSimPhantom::kVesselRadiusMm / 3) {
        p.centre.push_back(e.dst);
        // The blood runs up the axis's slope.
        const double r = off / HSimPhantom::kVesselRadiusMm;
        p.centreFlow.push_back((1.0 - r * r) * std::sin(angle + tilt));
      }
      if (off > 3 * HSimPhantom::kVesselRadiusMm) p.still.push_back(e.dst);
    }
    return p;
  }

  AppMailQueue app;
  SimImaging imaging;
  ImageArea area;
};

TEST_P(LivePicture, ShowsThePhantomAtItsDepthsAndMatchesItsGolden) {
  ASSERT_TRUE(HImagingStarter::Instance().GoLive(&area, HViewRect{0, 0, DSC_WIDTH, DSC_HEIGHT}));
  const std::vector<uint32_t> picture = area.Next(4);
  HImagingStarter::Instance().Freeze();
  ASSERT_FALSE(picture.empty()) << "no live picture came";
  // The picture is made of the lines the front end has the probe send, its
  // density's (fewer than 256 on these probes), over the whole face.
  const int32_t lines = HFeImgParam::GetInstance().m_Bc.BLineCount;
  EXPECT_EQ(lines, HFeParamCalc::GetInstance()->CalcBLineCount());
  EXPECT_LT(lines, 256);
  EXPECT_EQ(imaging.sim->BFrameLines(), lines);
  EXPECT_EQ(HDscCoefParam::GetInstance()->Area(0).m_BLineCount, lines);

  // Every point target inside the picture is there, within two rows.
  const std::vector<int32_t> rows = PointRows(picture);
  std::vector<int32_t> expected;
  for (int32_t k = 1; k <= 10; ++k) {
    const double row = RowOfDepth(10.0 * k, GetParam().id == 33);
    if (row >= kFirstRow && row < kLastRow) expected.push_back(static_cast<int32_t>(row + 0.5));
  }
  ASSERT_GE(expected.size(), 2u);
  ASSERT_EQ(rows.size(), expected.size()) << ::testing::PrintToString(rows) << " " << ::testing::PrintToString(expected);
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_NEAR(rows[i], expected[i], 2) << "target " << i + 1;

  // The cyst (8 mm left of the middle, 45 mm down) is dark against the
  // tissue at the same depth on the other side, wherever it lies in range,
  // and round: 10 mm across and 10 mm high on the screen's own scale.
  const double pixel = HDscCoefParam::GetInstance()->Area(0).m_PixelSize;
  const bool convex = GetParam().id == 33;
  const double cx = ColumnOfX(-8.0), cy = RowOfDepth(45.0, convex);
  if (GetParam().id != 5) {
    ASSERT_LT(RowOfDepth(51.0, convex), kLastRow) << "the cyst is in range";
  }
  if (RowOfDepth(51.0, convex) < kLastRow) {
    const auto box = [&](double x, double y, double halfMm) {
      const auto h = static_cast<int32_t>(halfMm / pixel);
      return Mean(picture, static_cast<int32_t>(x) - h, static_cast<int32_t>(y) - h, static_cast<int32_t>(x) + h + 1,
                  static_cast<int32_t>(y) + h + 1);
    };
    const double cyst = box(cx, cy, 2.0), tissue = box(ColumnOfX(8.0), cy, 2.0);
    EXPECT_LT(cyst, 30.0);
    EXPECT_GT(tissue, cyst + 50.0);
    // The dark stretch through its middle, across and down, in a band of
    // five pixels: where the band's mean climbs past half-way to the tissue.
    const double threshold = (cyst + tissue) / 2.0;
    const auto reach = [&](int32_t dx, int32_t dy) {
      int32_t n = 0;
      while (n < static_cast<int32_t>(15.0 / pixel)) {
        const int32_t x = static_cast<int32_t>(cx) + dx * (n + 1), y = static_cast<int32_t>(cy) + dy * (n + 1);
        const double band = dx != 0 ? Mean(picture, x, y - 2, x + 1, y + 3) : Mean(picture, x - 2, y, x + 3, y + 1);
        if (band > threshold) break;
        ++n;
      }
      return n * pixel;
    };
    EXPECT_NEAR(reach(-1, 0) + reach(1, 0), 10.0, 1.2) << "across";
    EXPECT_NEAR(reach(0, -1) + reach(0, 1), 10.0, 1.2) << "down";
  }

  ExpectGoldenFrame(Golden(GetParam().name), picture, DSC_WIDTH, DSC_HEIGHT);
  // Only the transesophageal probe's head reports a plane angle.
  const bool tee = GetParam().id == 140;
  EXPECT_EQ(HFeParamFacade::IsTeeProbe(0), tee);
  EXPECT_EQ(HFeParamFacade::GetTeeProbeAngle(), tee ? 45 : 0);
}

using LiveColour = LivePicture;

// B with colour: the frames the live post-processor writes back, colour
// lines and all, are kept in the display cine.
TEST_P(LiveColour, KeepsTheColourWriteBacks) {
  ASSERT_TRUE(HImagingStarter::Instance().GoLive(&area, HViewRect{0, 0, DSC_WIDTH, DSC_HEIGHT}));
  HImagingStarter::Instance().Freeze();
  ASSERT_TRUE(HImagingStarter::Instance().SetScanMode(8));
  HImagingStarter::Instance().Unfreeze();
  ASSERT_FALSE(area.Next(4).empty()) << "no live picture came";
  HImagingStarter::Instance().Freeze();

  const HBcFePara& fe = HFeImgParam::GetInstance().m_Bc;
  const size_t colourAt = 32 + 2 * static_cast<size_t>(fe.BLineCount) * 512;
  std::vector<uint8_t> record(colourAt + static_cast<size_t>(fe.CLineCount) * 512);
  {
    HCineMemoryAccess cine(CINE_KIND_2D, 0);
    ASSERT_TRUE(cine);
    ASSERT_GT(cine->GetFrameCount(), 0) << "colour write-backs were dropped";
    ASSERT_TRUE(cine->ReadFrame(record.data(), static_cast<int32_t>(record.size()), -1));
  }
  // The probe's colour lines never fall silent (a noise floor at least).
  EXPECT_TRUE(std::any_of(record.begin() + static_cast<std::ptrdiff_t>(colourAt), record.end(), [](uint8_t v) { return v != 0; }))
      << "the colour lines are in the kept record";
}

// B with colour as the scan-mode parameter sets it: the vessel's flow
// (towards the probe) shows warm inside the colour box, the still tissue
// beside it stays gray, and nothing outside the box is coloured.
TEST_P(LiveColour, ColoursTheVesselFlowInsideTheColourBox) {
  ASSERT_TRUE(HImagingStarter::Instance().GoLive(&area, HViewRect{0, 0, DSC_WIDTH, DSC_HEIGHT}));
  // What the scan-mode parameter's batch does: the mode inside one bracket,
  // whose close writes the front end and lets the picture follow.
  HImagingStarter::Instance().Freeze();
  HFeParamFacade::BeginParaChange();
  HFeParamFacade::SetScanMode(8);
  SimImaging::PlaceColourBox();
  HFeParamFacade::EndParaChange();
  HImagingStarter::Instance().Unfreeze();
  // The pictures from before the switch are behind these.
  ASSERT_FALSE(area.Next(8).empty());
  const std::vector<uint32_t> picture = area.Next(4);
  HImagingStarter::Instance().Freeze();
  ASSERT_FALSE(picture.empty()) << "no live picture came";

  const HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(0);
  ASSERT_TRUE(r->colourOn);
  ASSERT_GT(HFeImgParam::GetInstance().m_Bc.CLineCount, 0);
  const ColourBoxPixels pixels = ColourBoxPixelsOf(*r);
  const std::vector<bool>& inBox = pixels.inBox;
  const std::vector<int32_t>& centre = pixels.centre;
  const std::vector<int32_t>& still = pixels.still;
  ASSERT_GT(centre.size(), 100u) << "the vessel crosses the colour box";
  auto coloured = [](uint32_t p) { return ((p >> 16) & 0xFF) != ((p >> 8) & 0xFF) || (p & 0xFF) != ((p >> 8) & 0xFF); };
  int64_t warm = 0;
  for (int32_t at : centre) {
    const uint32_t p = picture[static_cast<size_t>(at)];
    if (coloured(p) && ((p >> 16) & 0xFF) > (p & 0xFF)) ++warm;
  }
  EXPECT_GT(warm, static_cast<int64_t>(centre.size()) * 9 / 10) << "of " << centre.size() << " vessel pixels";
  EXPECT_EQ(std::count_if(still.begin(), still.end(), [&](int32_t at) { return coloured(picture[static_cast<size_t>(at)]); }), 0)
      << "still tissue coloured";
  int64_t strays = 0;
  for (int32_t i = 0; i < DSC_PIXELS; ++i)
    if (!inBox[static_cast<size_t>(i)] && coloured(picture[static_cast<size_t>(i)])) ++strays;
  EXPECT_EQ(strays, 0) << "coloured pixels outside the colour box";

  ExpectGoldenFrame(Golden("convex_colour"), picture, DSC_WIDTH, DSC_HEIGHT);
}

// The flow over the vessel's centre shows the velocity it has on every
// colour frequency and scale: its colour's velocity step (of 64 a
// direction) over the step the bar's end velocity gives reads the same
// velocity at both of the probe's colour frequencies, whose pulse rates
// differ, and at a faster scale, where the same flow takes fewer steps;
// and that is the phantom's velocity there. The frames repeat, so the flow
// is the steady one of the heart's run-off.
TEST_P(LiveColour, ShowsTheVesselsVelocityAtEveryColourFrequencyAndScale) {
  HImagingStarter& starter = HImagingStarter::Instance();
  ASSERT_TRUE(starter.GoLive(&area, HViewRect{0, 0, DSC_WIDTH, DSC_HEIGHT}));
  ASSERT_FALSE(area.Next(4).empty());
  struct Shown {
    double prfHz, txHz, endMs, step, unitFlow;
  };
  const auto shown = [&](int32_t frequency, int32_t scale) {
    starter.Freeze();
    HFeParamFacade::BeginParaChange();
    HFeParamFacade::SetScanMode(8);
    HFeParamFacade::SetCFreq(frequency);
    SimImaging::PlaceColourBox(0.5f, 0.5f, scale);
    HFeParamFacade::EndParaChange();
    starter.Unfreeze();
    EXPECT_FALSE(area.Next(8).empty());
    const std::vector<uint32_t> picture = area.Next(4);
    starter.Freeze();
    Shown s{HFeParamFacade::GetColourPrfHz(), HFeParamFacade::GetColourTxFreqHz(), 0.0, -1.0, 0.0};
    s.endMs = s.prfHz * 1540.0 / (4.0 * s.txHz);
    if (picture.empty()) return s;
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    const HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(0);
    // Flow towards the probe, read back through the picture's palette.
    std::map<uint32_t, int32_t> steps;
    std::set<uint32_t> twice;
    for (uint32_t code = kColourTowardsFirst; code < kColourTowardsFirst + kColourCodesPerSide; ++code)
      if (!steps.emplace(r->colourPalette[code] & 0xFFFFFF, static_cast<int32_t>(code - kColourTowardsFirst)).second)
        twice.insert(r->colourPalette[code] & 0xFFFFFF);
    const ColourBoxPixels box = ColourBoxPixelsOf(*r);
    int64_t sum = 0, n = 0;
    double flow = 0;
    for (size_t i = 0; i < box.centre.size(); ++i) {
      const uint32_t p = picture[static_cast<size_t>(box.centre[i])] & 0xFFFFFF;
      const auto it = steps.find(p);
      if (it == steps.end() || twice.count(p)) continue;
      sum += it->second;
      flow += box.centreFlow[i];
      ++n;
    }
    EXPECT_GT(n, 100) << "few of the vessel's centre pixels show flow towards the probe";
    if (n > 0) s.step = static_cast<double>(sum) / static_cast<double>(n), s.unitFlow = flow / static_cast<double>(n);
    return s;
  };
  const auto velocity = [](const Shown& s) { return s.step / kColourCodesPerSide * s.endMs; };
  const Shown low = shown(0, SimImaging::kMediumFlowScale), high = shown(1, SimImaging::kMediumFlowScale);
  ASSERT_GT(std::abs(high.txHz - low.txHz), 0.1 * low.txHz) << "the probe's two colour frequencies";
  EXPECT_NEAR(high.prfHz / low.prfHz, high.txHz / low.txHz, 0.02 * high.txHz / low.txHz);
  // The flow well inside the scale, away from both ends.
  ASSERT_GT(low.step, 8.0);
  ASSERT_LT(low.step, kColourCodesPerSide - 8.0);
  EXPECT_NEAR(velocity(high), velocity(low), 0.05 * velocity(low))
      << "steps " << low.step << " at " << low.txHz << " Hz, " << high.step << " at " << high.txHz << " Hz";
  const Shown faster = shown(0, SimImaging::kMediumFlowScale + 4);
  ASSERT_GT(faster.endMs, 1.2 * low.endMs);
  EXPECT_LT(faster.step, low.step / 1.2);
  EXPECT_NEAR(velocity(faster), velocity(low), 0.05 * velocity(low))
      << "steps " << low.step << " at " << low.endMs << " m/s, " << faster.step << " at " << faster.endMs << " m/s";
  // The phantom's own: its heart's run-off on the axis, seen along each
  // pixel's line.
  const double axisMs = HSimHeart{}.PeakVelocity(0.3 * HSimHeart::kPeriodMs);
  EXPECT_NEAR(velocity(low), axisMs * low.unitFlow, 0.05 * axisMs * low.unitFlow);
  std::printf("the vessel's centre: %.3f m/s (the phantom's %.3f) at %.1f MHz, %.3f m/s at %.1f MHz, "
              "%.3f m/s at the faster scale\n",
              velocity(low), axisMs * low.unitFlow, low.txHz / 1e6, velocity(high), high.txHz / 1e6, velocity(faster));
}

// The colour lies over the vessel's lumen as the B picture shows it: down
// the middle of the picture the middle of the coloured run and the middle of
// the dark lumen between the bright walls lie at the same depth, within half
// a colour sample, at the default depth, three steps deeper and at the
// levels 10 and 19, at the slowest scale and at the medium flow's
// (whose few colour lines a narrow box fires under the box, not beside it).
// The narrow box spans fewer columns the deeper the picture, a millimetre
// taking fewer of them: the columns looked at are the middle ones under it.
using LiveColourDepth = LivePicture;

TEST_P(LiveColourDepth, TheColourLiesOverTheLumenAtEveryDepth) {
  HImagingStarter& starter = HImagingStarter::Instance();
  ASSERT_TRUE(starter.GoLive(&area, HViewRect{0, 0, DSC_WIDTH, DSC_HEIGHT}));
  ASSERT_FALSE(area.Next(4).empty());
  const bool convex = GetParam().id == 33;
  // The vessel's centre under the middle of the array, and how far up and
  // down the search for its lumen and flow reaches.
  const double x = (HSimPhantom::kLines / 2 - (HSimPhantom::kLines - 1) / 2.0) * HSimPhantom::kPitchMm;
  const double vesselMm = HSimPhantom::kVesselDepthMm + HSimPhantom::kVesselTilt * x;
  const double reachMm = HSimPhantom::kVesselRadiusMm + 2.0;
  auto scan = [&](int32_t mode, int32_t level, int32_t scale) {
    starter.Freeze();
    HFeParamFacade::BeginParaChange();
    HFeParamFacade::SetScanMode(mode);
    HFeParamFacade::SetDepth(level);
    // The box as deep as the probe's link lets it (half the picture over
    // USB), about the vessel's depth so that the vessel lies in it at every
    // depth, and narrow about the middle columns looked at.
    const auto centre = static_cast<float>(RowOfDepth(vesselMm, convex) / DSC_HEIGHT);
    if (mode == 8) SimImaging::PlaceColourBox(0.5f, 0.1f, scale, centre);
    HFeParamFacade::EndParaChange();
    starter.Unfreeze();
    EXPECT_FALSE(area.Next(8).empty());
    std::vector<uint32_t> picture = area.Next(4);
    starter.Freeze();
    return picture;
  };
  auto coloured = [](uint32_t p) { return ((p >> 16) & 0xFF) != ((p >> 8) & 0xFF) || (p & 0xFF) != ((p >> 8) & 0xFF); };
  // The middle of the longest run of rows that pass, in one column.
  auto runMiddle = [](int32_t top, int32_t bottom, const std::function<bool(int32_t)>& in) {
    int32_t bestFirst = -1, bestLength = 0;
    for (int32_t y = top; y < bottom;) {
      if (!in(y)) {
        ++y;
        continue;
      }
      const int32_t first = y;
      while (y < bottom && in(y)) ++y;
      if (y - first > bestLength) bestFirst = first, bestLength = y - first;
    }
    return bestLength > 0 ? bestFirst + (bestLength - 1) / 2.0 : -1.0;
  };
  const int32_t base = GetFeParaInfo().DisplayH_Level;
  for (const auto& [level, scale] : {std::pair{base, 0}, std::pair{base + 3, 0},
                                     std::pair{base, SimImaging::kMediumFlowScale}, std::pair{10, 0},
                                     std::pair{19, 0}}) {
    SCOPED_TRACE(testing::Message() << "depth level " << level << ", scale level " << scale);
    const std::vector<uint32_t> b = scan(0, level, scale);
    const std::vector<uint32_t> colour = scan(8, level, scale);
    ASSERT_FALSE(b.empty());
    ASSERT_FALSE(colour.empty());
    const DscAreaParam& a = HDscCoefParam::GetInstance()->Area(0);
    ASSERT_GT(a.m_CSampleSpacing, 0.0f);
    const int32_t top = static_cast<int32_t>(RowOfDepth(vesselMm - reachMm, convex));
    const int32_t bottom = static_cast<int32_t>(RowOfDepth(vesselMm + reachMm, convex)) + 1;
    ASSERT_GT(top, kFirstRow);
    ASSERT_LT(bottom, kLastRow);
    // The box's columns about the middle: those with colour over the
    // vessel, less one at either edge, where the box's edge blends.
    const auto colourIn = [&](int32_t c) {
      for (int32_t y = top; y < bottom; ++y)
        if (coloured(colour[static_cast<size_t>(y) * DSC_WIDTH + c])) return true;
      return false;
    };
    int32_t left = 400, right = 400;
    while (left > 370 && colourIn(left - 1)) --left;
    while (right < 430 && colourIn(right + 1)) ++right;
    ASSERT_GE(right - left + 1, 12) << "the box shows colour in columns " << left << " to " << right << " only";
    EXPECT_NEAR((left + right) / 2.0, 399.5, 2.0) << "the box lies beside the middle";
    double lumen = 0, flow = 0;
    int32_t columns = 0;
    for (int32_t c = std::max(390, left + 1); c <= std::min(410, right - 1); ++c) {
      // The lumen is dark below half way between the darkest and the
      // brightest of the speckle (a few columns wide) around it.
      std::vector<double> gray;
      for (int32_t y = top; y < bottom; ++y) gray.push_back(Mean(b, c - 2, y, c + 3, y + 1));
      const auto [lo, hi] = std::minmax_element(gray.begin(), gray.end());
      const double half = (*lo + *hi) / 2;
      const double l = runMiddle(top, bottom, [&](int32_t y) { return gray[static_cast<size_t>(y - top)] < half; });
      // The flow wraps at the slowest scale: where it crosses a multiple of
      // twice the scale it shows as still, so the run is cut; the coloured
      // rows' first and last are the lumen's edges.
      double f = -1;
      for (int32_t y = top, first = -1; y < bottom; ++y)
        if (coloured(colour[static_cast<size_t>(y) * DSC_WIDTH + c])) {
          if (first < 0) first = y;
          f = (first + y) / 2.0;
        }
      ASSERT_GE(l, 0.0) << "no lumen in column " << c;
      ASSERT_GE(f, 0.0) << "no flow in column " << c;
      lumen += l;
      flow += f;
      ++columns;
    }
    lumen /= columns;
    flow /= columns;
    EXPECT_NEAR(flow, lumen, 0.5 * a.m_CSampleSpacing / a.m_PixelSize)
        << "flow " << flow * a.m_PixelSize << " mm, lumen " << lumen * a.m_PixelSize << " mm down the picture";
  }
}

using LiveDepthStep = LivePicture;

TEST_P(LiveDepthStep, MovesTheTargetsByTheDepthRatio) {
  ASSERT_TRUE(HImagingStarter::Instance().GoLive(&area, HViewRect{0, 0, DSC_WIDTH, DSC_HEIGHT}));
  const std::vector<int32_t> before = PointRows(area.Next(4));
  HFeParamCalc* calc = HFeParamCalc::GetInstance();
  const float depthBefore = calc->DisplayDepthMm();
  // What the depth parameter's batch does: the probe is written anew and
  // the picture follows.
  HImagingStarter::Instance().Freeze();
  HFeParamFacade::BeginParaChange();
  HFeParamFacade::SetDepth(GetFeParaInfo().DisplayH_Level + 3);
  HFeParamFacade::EndParaChange();
  HImagingStarter::Instance().Unfreeze();
  ASSERT_FALSE(area.Next(8).empty());
  const std::vector<int32_t> after = PointRows(area.Next(4));
  HImagingStarter::Instance().Freeze();
  const float depthAfter = calc->DisplayDepthMm();
  ASSERT_GT(depthAfter, depthBefore);
  // The targets stay where they are; a millimetre now covers fewer rows.
  const double ratio = depthBefore / depthAfter;
  // Every target seen before is seen again where the step puts it (the
  // deeper picture may show more bright structure than the targets).
  ASSERT_GE(before.size(), 3u);
  for (size_t i = 0; i < before.size(); ++i) {
    const double want = before[i] * ratio;
    if (want >= kLastRow - 2) break;
    const bool seen = std::any_of(after.begin(), after.end(), [&](int32_t row) { return std::abs(row - want) <= 2.0; });
    EXPECT_TRUE(seen) << "target " << i + 1 << " at " << before[i] << " expected near " << want << " in "
                      << ::testing::PrintToString(after);
  }
}

// The image's transform reaches the picture: a flip mirrors the whole
// phantom pixel for pixel, a zoom spreads the targets about the middle row
// by its factor; back to none, the picture is the plain one again.
using LiveTransform = LivePicture;

TEST_P(LiveTransform, FlipsMirrorAndZoomSpreadsThePhantom) {
  HImagingStarter& starter = HImagingStarter::Instance();
  ASSERT_TRUE(starter.GoLive(&area, HViewRect{0, 0, DSC_WIDTH, DSC_HEIGHT}));
  const std::vector<uint32_t> plain = area.Next(4);
  ASSERT_FALSE(plain.empty());
  HDscParamFacade* facade = HDscParamFacade::GetInstance();
  const auto shown = [&](float zoom, bool h, bool v) {
    facade->SetViewTransform(0, zoom, 0, 0, 0, h, v);
    // The picture after the change: drawn with the new window and flips.
    area.Next(2);
    return area.Next(2);
  };
  struct Flip {
    bool h, v;
    const char* golden;
  };
  for (const Flip f : {Flip{true, false, "_flip_h"}, Flip{false, true, "_flip_v"}}) {
    SCOPED_TRACE(f.golden);
    const std::vector<uint32_t> flipped = shown(1.0f, f.h, f.v);
    ASSERT_EQ(flipped.size(), plain.size());
    int64_t differ = 0;
    for (int32_t y = 0; y < DSC_HEIGHT; ++y)
      for (int32_t x = 0; x < DSC_WIDTH; ++x) {
        const int32_t sx = f.h ? DSC_WIDTH - 1 - x : x, sy = f.v ? DSC_HEIGHT - 1 - y : y;
        differ += flipped[static_cast<size_t>(y) * DSC_WIDTH + x] != plain[static_cast<size_t>(sy) * DSC_WIDTH + sx];
      }
    EXPECT_EQ(differ, 0);
    ExpectGoldenFrame(Golden(std::string(GetParam().name) + f.golden), flipped, DSC_WIDTH, DSC_HEIGHT);
  }
  // Zoomed twice about the middle: a target r rows from the middle row lies
  // 2r rows from it; those that leave the window are gone.
  const std::vector<uint32_t> zoomed = shown(2.0f, false, false);
  const std::vector<int32_t> before = PointRows(plain), after = PointRows(zoomed);
  std::vector<int32_t> expected;
  for (int32_t row : before) {
    const int32_t want = DSC_HEIGHT / 2 + 2 * (row - DSC_HEIGHT / 2);
    if (want >= kFirstRow + 2 && want < kLastRow - 2) expected.push_back(want);
  }
  ASSERT_GE(expected.size(), 1u) << ::testing::PrintToString(before);
  ASSERT_EQ(after.size(), expected.size()) << ::testing::PrintToString(after) << " " << ::testing::PrintToString(expected);
  for (size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(after[i], expected[i], 3) << "target " << i;
  ExpectGoldenFrame(Golden(std::string(GetParam().name) + "_zoom"), zoomed, DSC_WIDTH, DSC_HEIGHT);
  EXPECT_EQ(shown(1.0f, false, false), plain);
  starter.Freeze();
}

// The gain and the dynamic range reach the probe's receive path and so the
// picture: more gain brightens the tissue, less darkens it; a narrower range
// spreads the greys apart, a wider one draws them together about the middle
// grey.
using LiveGreys = LivePicture;

TEST_P(LiveGreys, GainMovesTheMeanGreyAndDynamicRangeTheSpread) {
  HImagingStarter& starter = HImagingStarter::Instance();
  ASSERT_TRUE(starter.GoLive(&area, HViewRect{0, 0, DSC_WIDTH, DSC_HEIGHT}));
  ASSERT_FALSE(area.Next(4).empty());
  // The tissue beside the middle column, clear of the targets and the cyst.
  const auto greys = [&](double& mean, double& spread) {
    area.Next(8);
    const std::vector<uint32_t> p = area.Next(4);
    ASSERT_FALSE(p.empty());
    double sum = 0, squares = 0;
    int64_t n = 0;
    for (int32_t y = 60; y < 200; ++y)
      for (int32_t x = 440; x < 520; ++x, ++n) {
        const double v = Gray(p[static_cast<size_t>(y) * DSC_WIDTH + x]);
        sum += v;
        squares += v * v;
      }
    mean = sum / static_cast<double>(n);
    spread = std::sqrt(squares / static_cast<double>(n) - mean * mean);
  };
  const int32_t unity = GetFeParaInfo().B_GainIndex;
  double mean = 0, spread = 0;
  ASSERT_NO_FATAL_FAILURE(greys(mean, spread));
  ASSERT_GT(mean, 40.0) << "tissue at unity gain";

  struct GainCase {
    int32_t index;
    bool brighter;
  };
  for (const GainCase& c : {GainCase{std::min(unity + 20, 53), true}, GainCase{0, false}}) {
    HFeParamFacade::SetBGain(c.index);
    double m = 0, s = 0;
    ASSERT_NO_FATAL_FAILURE(greys(m, s));
    if (c.brighter) EXPECT_GT(m, mean + 15.0) << "gain index " << c.index;
    else EXPECT_LT(m, mean - 15.0) << "gain index " << c.index;
  }
  HFeParamFacade::SetBGain(unity);

  double narrowMean = 0, narrow = 0, wideMean = 0, wide = 0;
  HFeParamFacade::SetBDynamicRange(35);
  ASSERT_NO_FATAL_FAILURE(greys(narrowMean, narrow));
  HFeParamFacade::SetBDynamicRange(110);
  ASSERT_NO_FATAL_FAILURE(greys(wideMean, wide));
  EXPECT_GT(narrow, spread * 1.4) << "35 dB against 65 dB";
  EXPECT_LT(wide, spread * 0.75) << "110 dB against 65 dB";
  // The window stands about the middle grey: the wide range draws the
  // tissue's mean towards it, the narrow one pushes it away.
  EXPECT_LT(std::abs(wideMean - 127.0), std::abs(narrowMean - 127.0));
  starter.Freeze();
}

// One geometry at every depth: the probe samples as the front end has it
// sample, the scan converter and the depth axis share its millimetres, so
// the targets 10 mm apart lie where the axis reads their depths and two of
// them measure 10 mm apart, within a pixel.
using LiveGeometry = LivePicture;

TEST_P(LiveGeometry, TheTargetsLieAtTheDepthsTheAxisReadsAtEveryDepth) {
  HImagingStarter& starter = HImagingStarter::Instance();
  ASSERT_TRUE(starter.GoLive(&area, HViewRect{0, 0, DSC_WIDTH, DSC_HEIGHT}));
  ASSERT_FALSE(area.Next(4).empty());
  int32_t low = 0, high = 0;
  HFeParamFacade::GetDepthLevelRange(low, high);
  ASSERT_LT(low, high);
  for (int32_t level : {low + 1, GetFeParaInfo().DisplayH_Level, (low + high) / 2, high}) {
    SCOPED_TRACE("depth level " + std::to_string(level));
    // What the depth parameter's batch does.
    starter.Freeze();
    HFeParamFacade::BeginParaChange();
    HFeParamFacade::SetDepth(level);
    HFeParamFacade::EndParaChange();
    starter.Unfreeze();
    ASSERT_FALSE(area.Next(8).empty());
    const std::vector<uint32_t> picture = area.Next(4);
    ASSERT_FALSE(picture.empty());
    EXPECT_NEAR(imaging.sim->SampleMm(), GetFeParaInfo().B_SampleSpacing, 1e-4) << "the probe samples as told";

    // The axis of the live image, as its view works it out.
    HBCImg image(nullptr, 3737);
    ASSERT_EQ(image.GetImgIndex(), 0);
    HScanGeometry geometry;
    FillScanGeometry(image.GetQueryProxy(), &geometry);
    HCoordiConvert converter(&geometry);
    HDepthRun run;
    ASSERT_TRUE(HImageAxis::FindDepthRun(image.GetQueryProxy(), &converter, run));
    ASSERT_TRUE(run.vertical);
    const double pixel = run.mmPerPixel;

    // Every target found lies where the axis reads its depth: on the
    // sample nearest it (half a sample's depth either way) and the pixel
    // the picture rounds it to. Those found measure whole centimetres
    // apart. (Beside the bright inclusion a deep target may go unfound.)
    const double slack = 1.0 + 0.5 * GetFeParaInfo().B_SampleSpacing / pixel;
    std::vector<int32_t> rows;
    // A picture made smaller to hold a wide fan shows its lines down to
    // their ends at the display depth: a target there, cut by the lines'
    // end, is not where its middle would be.
    const double displayEnd = run.zero + (HFeParamCalc::GetInstance()->DisplayDepthMm() - 1.0) / pixel;
    for (int32_t row : PointRows(picture))
      if (row >= kFirstRow + 8 && row <= displayEnd) rows.push_back(row);  // clear of a sector's crowded lines
    EXPECT_GE(rows.size(), level == low + 1 ? 1u : 3u) << "targets found";
    for (int32_t row : rows) {
      const double cm = (row - run.zero) * pixel / 10.0;
      EXPECT_NEAR(row, run.zero + 10.0 * std::round(cm) / pixel, slack) << "a target read at " << cm << " cm";
    }
    for (size_t i = 1; i < rows.size(); ++i) {
      const double mm = (rows[i] - rows[i - 1]) * pixel;
      EXPECT_NEAR(mm, 10.0 * std::round(mm / 10.0), 2 * slack * pixel) << "targets " << i << " and " << i + 1;
    }
  }
  starter.Freeze();
}

// The program puts the live picture where the display mode placed the B
// image, and nowhere else; before any mode placed it, the scan converter's
// own picture at the corner.
class LivePlacement : public LivePicture {
 protected:
  // The two B areas of a dual display side by side on the image area.
  const HViewRect windows[2] = {{160, 60, 480, 300}, {480, 60, 800, 300}};
  void ShowBothAreas() {
    HDscParamFacade& facade = *HDscParamFacade::GetInstance();
    ASSERT_EQ(facade.AllocBImgIndex(), 0);
    ASSERT_EQ(facade.AllocBImgIndex(), 1);
    for (int32_t i = 0; i < 2; ++i) {
      facade.SetBImageRect(i, windows[i].left, windows[i].top, windows[i].Width(), windows[i].Height());
      facade.SetBImageActive(i, true);
    }
    HImagingStarter::Instance().ShowOn(&area);
  }
  // The first pair scans until it has drawn, then the system freezes.
  void ScanFirstPairAndFreeze() {
    HBaseImgParam::GetInstance()->SetCurBcSn(HBaseImgParam::GetBcSn(0));
    ASSERT_TRUE(HImagingStarter::Instance().SetScanMode(0));
    HImagingStarter::Instance().Unfreeze();
    ASSERT_FALSE(area.Next(6).empty()) << "no live picture came";
    HImagingStarter::Instance().Freeze();
  }
};

TEST_P(LivePlacement, TheLivePictureLiesInTheBImageWindow) {
  HDscParamFacade& facade = *HDscParamFacade::GetInstance();
  const HBeImgRecord* live = HBeImgParam::GetInstance()->GetRecord(0);
  HImagingStarter::Instance().ShowOn(nullptr);
  EXPECT_EQ(live->imageRect, (HViewRect{0, 0, DSC_WIDTH, DSC_HEIGHT}));
  ASSERT_EQ(facade.AllocBImgIndex(), 0);
  struct Case {
    int32_t x, y, width, height;
  };
  for (const Case& c : {Case{160, 60, 640, 480}, Case{10, 60, 500, 480}, Case{160, 60, 640, 300}}) {
    facade.SetBImageRect(0, c.x, c.y, c.width, c.height);
    HImagingStarter::Instance().ShowOn(nullptr);
    EXPECT_EQ(live->imageRect, (HViewRect{c.x, c.y, c.x + c.width, c.y + c.height})) << c.x << " " << c.width;
  }
  facade.ReleaseBImgIndex(0);
}

// A new layout moves the live picture at once, also when the mode keeps
// its scan mode (no register download follows): what the old picture
// covered beyond the new window is cleared, the rest of the frame is kept.
TEST_P(LivePlacement, AMovedWindowTakesThePictureAlongAndClearsWhatItLeft) {
  HDscParamFacade& facade = *HDscParamFacade::GetInstance();
  const HBeImgRecord* live = HBeImgParam::GetInstance()->GetRecord(0);
  HImagingStarter::Instance().ShowOn(nullptr);
  ASSERT_EQ(facade.AllocBImgIndex(), 0);
  constexpr int32_t kWidth = 1368, kHeight = 768;
  constexpr uint32_t kDrawn = 0x808080;
  std::vector<uint32_t> frame(static_cast<size_t>(kWidth) * kHeight, kDrawn);
  HImgDisplayRenderer::GetInstance()->SetTarget(frame.data(), kWidth, kHeight);
  auto at = [&](int32_t x, int32_t y) { return frame[static_cast<size_t>(y) * kWidth + x]; };
  facade.SetBImageRect(0, 160, 60, 640, 480);
  HImagingStarter::Instance().FollowBWindow();
  EXPECT_EQ(live->imageRect, (HViewRect{160, 60, 800, 540}));
  EXPECT_EQ(at(700, 300), kDrawn) << "the first placement clears nothing";
  facade.SetBImageRect(0, 160, 60, 314, 480);
  HImagingStarter::Instance().FollowBWindow();
  EXPECT_EQ(live->imageRect, (HViewRect{160, 60, 474, 540}));
  struct Point {
    int32_t x, y;
    uint32_t want;
  };
  // Left by the picture: 474..799 of rows 60..539; beside and below it kept.
  for (const Point& p : {Point{474, 60, 0u}, Point{799, 539, 0u}, Point{600, 300, 0u}, Point{800, 300, kDrawn},
                         Point{600, 540, kDrawn}, Point{600, 59, kDrawn}, Point{159, 300, kDrawn}})
    EXPECT_EQ(at(p.x, p.y), p.want) << p.x << "," << p.y;
  // The strip the next mode draws there stays while the window stays.
  std::fill(frame.begin(), frame.end(), kDrawn);
  HImagingStarter::Instance().FollowBWindow();
  EXPECT_EQ(at(600, 300), kDrawn);
  HImgDisplayRenderer::GetInstance()->SetTarget(static_cast<HImgDisplayTarget*>(nullptr));
  facade.ReleaseBImgIndex(0);
}

// The dual displays: each pair's B image has an engine area of its own in
// its own window. The scanned frames go to the area of the current image;
// the other keeps the last picture it was given. When the second image
// leaves the screen, its area stops, its picture is cleared and the frames
// go to the first area again.
TEST_P(LivePlacement, EachPairOfADualDisplayShowsItsPictureInItsWindow) {
  HDscParamFacade& facade = *HDscParamFacade::GetInstance();
  ASSERT_NO_FATAL_FAILURE(ShowBothAreas());
  const HBeImgRecord* second = HBeImgParam::GetInstance()->GetRecord(1);
  EXPECT_TRUE(second->active);
  EXPECT_EQ(second->imageRect, windows[1]);
  auto mean = [](const std::vector<uint32_t>& p, const HViewRect& r) {
    return Mean(p, r.left, r.top, r.right, r.bottom);
  };
  auto framesOf = [](int32_t area) {
    HCineMemoryAccess cine(CINE_KIND_2D, area);
    return cine ? cine->GetFrameCount() : -1;
  };
  HBaseImgParam& base = *HBaseImgParam::GetInstance();
  ASSERT_NO_FATAL_FAILURE(ScanFirstPairAndFreeze());
  const std::vector<uint32_t> left = area.Pixels();
  EXPECT_GT(mean(left, windows[0]), 20.0) << "the first pair's picture";
  EXPECT_EQ(mean(left, windows[1]), 0.0) << "the second area waits";
  EXPECT_EQ(framesOf(1), 0);
  // The second pair takes over: its picture comes on its side, the first
  // stands as it was left.
  base.SetCurBcSn(HBaseImgParam::GetBcSn(1));
  HImagingStarter::Instance().Unfreeze();
  ASSERT_FALSE(area.Next(4).empty());
  HImagingStarter::Instance().Freeze();
  const std::vector<uint32_t> both = area.Pixels();
  EXPECT_GT(framesOf(1), 0) << "the second area keeps its own cine";
  EXPECT_GT(mean(both, windows[1]), 20.0) << "the second pair's picture";
  EXPECT_NEAR(mean(both, windows[1]), mean(both, windows[0]), 3.0) << "the same phantom on both sides";
  EXPECT_EQ(Window(both, windows[0]), Window(left, windows[0])) << "the first pair's picture stood";
  // Back to one B image: the second area stops and its picture goes.
  facade.SetBImageActive(1, false);
  HImagingStarter::Instance().FollowBWindow();
  EXPECT_FALSE(second->active);
  EXPECT_EQ(base.GetCurBcSn(), HBaseImgParam::GetBcSn(0)) << "the frames come to the shown area again";
  const std::vector<uint32_t> after = area.Pixels();
  EXPECT_EQ(mean(after, windows[1]), 0.0);
  EXPECT_EQ(Window(after, windows[0]), Window(left, windows[0]));
  HImagingStarter::Instance().ShowOn(nullptr);
  facade.ReleaseBImgIndex(1);
  facade.ReleaseBImgIndex(0);
}

// The dual M/B hand-over through the engine: the frame the left area shows
// at its review position becomes the right area's one frame, byte for byte;
// when the right pair scans, its cine goes on from there.
TEST_P(LivePlacement, TheRightPairStartsFromTheLeftPictureHandedOver) {
  HDscParamFacade& facade = *HDscParamFacade::GetInstance();
  struct Indexes {
    HDscParamFacade& facade;
    ~Indexes() {
      HImagingStarter::Instance().ShowOn(nullptr);
      facade.ReleaseBImgIndex(1);
      facade.ReleaseBImgIndex(0);
    }
  } release{facade};
  ASSERT_NO_FATAL_FAILURE(ShowBothAreas());
  HBaseImgParam& base = *HBaseImgParam::GetInstance();
  ASSERT_NO_FATAL_FAILURE(ScanFirstPairAndFreeze());
  HCineInterface& cines = HCineInterface::GetInstance();
  cines.OnFreeze();
  const int32_t shown = cines.GetFrozenFrameCount(HCineFamily::Bc, 0);
  ASSERT_GT(shown, 1);
  std::vector<uint8_t> left;
  ASSERT_TRUE(cines.CopyFrame(0, shown - 1, left));

  HEngineZoomNavi handOver;
  std::vector<uint8_t> frame;
  ASSERT_TRUE(handOver.ReadFrame(0, shown - 1, frame));
  EXPECT_EQ(frame, left) << "the frame at the review position";
  handOver.WriteFrame(1, frame);
  ASSERT_EQ(cines.GetFrozenFrameCount(HCineFamily::Bc, 1), 1);
  std::vector<uint8_t> right;
  ASSERT_TRUE(cines.CopyFrame(1, 1, right));
  EXPECT_EQ(right, left) << "the right area starts from the left picture";

  cines.OnUnfreeze();
  base.SetCurBcSn(HBaseImgParam::GetBcSn(1));
  HImagingStarter::Instance().Unfreeze();
  ASSERT_FALSE(area.Next(4).empty());
  HImagingStarter::Instance().Freeze();
  HCineMemoryAccess cine(CINE_KIND_2D, 1);
  EXPECT_GT(cine->GetFrameCount(), 1) << "the right pair scans on";
  const HViewRect& r = windows[1];
  EXPECT_GT(Mean(area.Pixels(), r.left, r.top, r.right, r.bottom), 20.0) << "in its window";
}

// Until the screen lends its frame, pictures go straight into the image
// layer at the live picture's first place; once the screen shows the
// picture in the B window, nothing is left of them beside it.
TEST_P(LivePlacement, TheScreensFrameIsClearedOfPicturesDrawnBeforeItWasLent) {
  constexpr uint32_t kDrawn = 0x808080;
  struct Frame : HImgDisplayTarget {
    int32_t Width() const override { return 1368; }
    int32_t Height() const override { return 768; }
    uint32_t* Lock(const HViewRect& r, int32_t* pitch) override {
      *pitch = Width();
      return pixels.data() + static_cast<size_t>(r.top) * Width() + r.left;
    }
    void Unlock(const HViewRect&) override {}
    uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * Width() + x]; }
    std::vector<uint32_t> pixels = std::vector<uint32_t>(1368 * 768, 0x808080u);
  } frame;
  HDscParamFacade& facade = *HDscParamFacade::GetInstance();
  const HViewRect first = HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
  ASSERT_EQ(first, (HViewRect{0, 0, DSC_WIDTH, DSC_HEIGHT}));
  ASSERT_EQ(facade.AllocBImgIndex(), 0);
  facade.SetBImageRect(0, 160, 60, 640, 480);
  HImagingStarter::Instance().ShowOn(&frame);
  HImgDisplayRenderer::GetInstance()->SetTarget(static_cast<HImgDisplayTarget*>(nullptr));
  struct Point {
    int32_t x, y;
    uint32_t want;
  };
  // Left of and above the window, inside the first place: cleared; beyond
  // the first place: untouched.
  for (const Point& p : {Point{0, 0, 0u}, Point{159, 300, 0u}, Point{500, 59, 0u}, Point{0, 479, 0u},
                         Point{0, 480, kDrawn}, Point{800, 30, kDrawn}})
    EXPECT_EQ(frame.At(p.x, p.y), p.want) << p.x << "," << p.y;
  facade.ReleaseBImgIndex(0);
}

// The first point target straight down the middle: its extent (pixels well
// above the speckle beside it) in a window of the given width at the left
// of the area.
struct Extent {
  int32_t width = 0, height = 0;
};
Extent TargetExtent(const std::vector<uint32_t>& p, int32_t windowWidth) {
  const int32_t cx = windowWidth / 2;
  auto gray = [&](int32_t x, int32_t y) { return static_cast<int32_t>(p[static_cast<size_t>(y) * DSC_WIDTH + x] & 0xFF); };
  int32_t peakRow = -1;
  for (int32_t y = 24; y < DSC_HEIGHT / 2 && peakRow < 0; ++y)
    if (gray(cx, y) > 200) peakRow = y;
  if (peakRow < 0) return {};
  int32_t left = cx, right = cx, top = peakRow, bottom = peakRow;
  while (left > 0 && gray(left - 1, peakRow + 1) > 160) --left;
  while (right + 1 < windowWidth && gray(right + 1, peakRow + 1) > 160) ++right;
  while (top > 0 && gray(cx, top - 1) > 160) --top;
  while (bottom + 1 < DSC_HEIGHT && gray(cx, bottom + 1) > 160) ++bottom;
  return {right - left + 1, bottom - top + 1};
}

// A B window beside a time-line strip is narrower than the converted
// picture: it shows the picture's middle at the same scale, so a round
// target stays round, never the whole picture squeezed sideways.
TEST_P(LivePlacement, ANarrowWindowShowsTheMiddleOfThePictureUnsqueezed) {
  HImagingStarter& starter = HImagingStarter::Instance();
  // The single display's window.
  constexpr int32_t kSingle = 640;
  ASSERT_TRUE(starter.GoLive(&area, HViewRect{0, 0, kSingle, DSC_HEIGHT}));
  const std::vector<uint32_t> whole = area.Next(4);
  starter.Freeze();
  ASSERT_FALSE(whole.empty());
  const Extent single = TargetExtent(whole, kSingle);
  ASSERT_GT(single.width, 2) << "no target in the middle of the single B picture";
  ASSERT_GT(single.height, 2);
  // M/B and PW+B windows, and half the picture.
  for (int32_t width : {320, 314, 400}) {
    ASSERT_TRUE(starter.GoLive(&area, HViewRect{0, 0, width, DSC_HEIGHT}));
    const std::vector<uint32_t> narrow = area.Next(4);
    starter.Freeze();
    ASSERT_FALSE(narrow.empty()) << width;
    const Extent seen = TargetExtent(narrow, width);
    EXPECT_EQ(seen.width, single.width) << "window " << width;
    EXPECT_EQ(seen.height, single.height) << "window " << width;
    const int32_t from = (kSingle - width) / 2;
    int64_t differing = 0;
    for (int32_t y = 0; y < DSC_HEIGHT; ++y)
      for (int32_t x = 0; x < width; ++x)
        differing += narrow[static_cast<size_t>(y) * DSC_WIDTH + x] != whole[static_cast<size_t>(y) * DSC_WIDTH + from + x];
    EXPECT_EQ(differing, 0) << "window " << width << " is not the middle of the picture";
  }
}

// Beside a spectrum the B window keeps only part of the single display's
// width, and the display mode shows the image smaller by as much: the whole
// scan lies inside the window, its middle under the window's middle, where
// at the single display's scale the window cut both its sides.
class LiveViewScale : public LivePicture {
 protected:
  static constexpr int32_t kWidth = 314;
  // The columns of the window's rows that the picture reaches, and how far
  // down it reaches.
  struct Reach {
    int32_t left = DSC_WIDTH, right = -1, bottom = -1;
  };
  Reach Scan(float viewScale, int32_t width = kWidth) {
    HDscParamFacade& facade = *HDscParamFacade::GetInstance();
    facade.SetViewScale(0, viewScale);
    facade.SetBImageRect(0, 0, 0, width, DSC_HEIGHT);
    HImagingStarter& starter = HImagingStarter::Instance();
    starter.ShowOn(&area);
    starter.FollowBWindow();
    EXPECT_TRUE(starter.SetScanMode(0));
    starter.Unfreeze();
    const std::vector<uint32_t> p = area.Next(4);
    starter.Freeze();
    Reach r;
    if (p.empty()) return r;
    for (int32_t y = 0; y < DSC_HEIGHT; ++y)
      for (int32_t x = 0; x < width; ++x)
        if (Gray(p[static_cast<size_t>(y) * DSC_WIDTH + x]) > 0) {
          r.left = std::min(r.left, x);
          r.right = std::max(r.right, x);
          r.bottom = std::max(r.bottom, y);
        }
    return r;
  }
  void SetUp() override {
    LivePicture::SetUp();
    ASSERT_EQ(HDscParamFacade::GetInstance()->AllocBImgIndex(), 0);
  }
  void TearDown() override {
    HImagingStarter::Instance().ShowOn(nullptr);
    HDscParamFacade::GetInstance()->ReleaseBImgIndex(0);
    LivePicture::TearDown();
  }
};

TEST_P(LiveViewScale, AWindowBesideASpectrumShowsTheWholeScan) {
  const Reach cut = Scan(1.0f);
  ASSERT_GE(cut.right, 0) << "no picture";
  EXPECT_EQ(cut.left, 0) << "at the single display's scale the window cuts the scan";
  EXPECT_EQ(cut.right, kWidth - 1);

  const Reach whole = Scan(static_cast<float>(kWidth) / 640.0f);
  ASSERT_GE(whole.right, 0) << "no picture";
  EXPECT_GT(whole.left, 0) << "the scan's left side is cut";
  EXPECT_LT(whole.right, kWidth - 1) << "the scan's right side is cut";
  EXPECT_NEAR((whole.left + whole.right) / 2.0, (kWidth - 1) / 2.0, 2.0) << "the scan is not under the middle";
  EXPECT_LT(whole.bottom, DSC_HEIGHT * 3 / 4) << "the picture was not made smaller";
  // What the coordinate converter tells everything drawn over the picture
  // (cursors, axes) lies where the picture is: the area's pixel size.
  const DscAreaParam& a = HDscCoefParam::GetInstance()->Area(0);
  const HSimProbeModel* model = FindSimulatedProbe(GetParam().id);
  ASSERT_NE(model, nullptr);
  const float lineMm = static_cast<float>(HBeImgParam::GetInstance()->GetSamplesPerLine(0)) * a.m_BSampleSpacing;
  const float scanWidth = HImagingStarter::ScanWidthMm(GetParam().id == 115 ? 2 : 1, static_cast<float>(model->span),
                                                       static_cast<float>(model->radiusMm), lineMm);
  EXPECT_NEAR(scanWidth / a.m_PixelSize, whole.right - whole.left + 1, 0.04 * kWidth);
}

// The single display's window at every depth: the deepest convex fans are
// wider than the window at the depth's own scale, and the picture is then
// made smaller until the whole fan lies inside, its middle under the
// window's middle; a fan that fits keeps the depth's scale.
TEST_P(LiveViewScale, EveryDepthShowsTheWholeScanInTheSingleWindow) {
  constexpr int32_t kSingle = 640;
  int32_t low = 0, high = 0;
  HFeParamFacade::GetDepthLevelRange(low, high);
  ASSERT_LT(low, high);
  const int32_t start = GetFeParaInfo().DisplayH_Level;
  const HSimProbeModel* model = FindSimulatedProbe(GetParam().id);
  ASSERT_NE(model, nullptr);
  bool fitted = false;
  for (int32_t level : {low, start, (low + high) / 2, high}) {
    SCOPED_TRACE("depth level " + std::to_string(level));
    HFeParamFacade::BeginParaChange();
    HFeParamFacade::SetDepth(level);
    HFeParamFacade::EndParaChange();
    const Reach r = Scan(1.0f, kSingle);
    ASSERT_GE(r.right, 0) << "no picture";
    const float depthScale =
        (HFeParamCalc::GetInstance()->DisplayDepthMm() + (GetParam().id == 33 ? GetFeParaInfo().B_ArcDepth : 0.0f)) /
        static_cast<float>(DSC_HEIGHT);
    const float pixel = HDscCoefParam::GetInstance()->Area(0).m_PixelSize;
    // A convex face wider than the window at the depth's scale (the
    // shallowest depths): the window shows the middle of the magnified face.
    const double face = 2.0 * model->radiusMm * std::sin(model->span / 2.0);
    if (face / depthScale > kSingle - 2) {
      EXPECT_NEAR(pixel, depthScale, 1e-4f) << "a face wider than the window keeps the depth's scale";
      EXPECT_EQ(r.right - r.left + 1, kSingle);
      continue;
    }
    EXPECT_GT(r.left, 0) << "the scan's left side is cut";
    EXPECT_LT(r.right, kSingle - 1) << "the scan's right side is cut";
    EXPECT_NEAR((r.left + r.right) / 2.0, (kSingle - 1) / 2.0, 2.0) << "the scan is not under the middle";
    if (pixel > depthScale * 1.0005f) {
      fitted = true;
      EXPECT_GE(r.right - r.left + 1, kSingle - 8) << "shown smaller than the window needs";
    } else {
      EXPECT_NEAR(pixel, depthScale, 1e-4f) << "a fan that fits keeps the depth's scale";
    }
  }
  EXPECT_TRUE(fitted) << "no depth was wider than the window";
  HFeParamFacade::BeginParaChange();
  HFeParamFacade::SetDepth(start);
  HFeParamFacade::EndParaChange();
}

// The picture's millimetres per pixel for a window and view scale.
TEST(ViewPixelSize, TheViewScaleMakesThePictureSmallerOnlyWhereTheWindowDoesNot) {
  struct Case {
    const char* what;
    int32_t width, height;
    float viewScale, scanWidth;
    float want;  // times the single display's pixel size
  };
  constexpr float kPixel = 0.2f;  // 96 mm over 480 rows
  const Case cases[] = {
      {"single display", 640, 480, 1.0f, 120.0f, 1.0f},
      {"the window's height already halves it", 320, 240, 0.5f, 120.0f, 1.0f},
      {"a wide scan in the half-height window: until it fits", 320, 240, 0.5f, 160.0f, 160.0f / 638.0f / kPixel},
      {"a single display's fan that fits keeps the depth's scale", 640, 480, 1.0f, 127.6f, 1.0f},
      {"a single display's fan wider than the window: until it fits", 640, 480, 1.0f, 140.0f, 140.0f / 638.0f / kPixel},
      {"a window beside a strip: the single display's size", 314, 480, 1.0f, 140.0f, 140.0f / 638.0f / kPixel},
      {"a window beside a strip, the single display's scan fits", 314, 480, 1.0f, 120.0f, 1.0f},
      {"no view scale set", 314, 480, 0.0f, 160.0f, 1.0f},
      {"no window", 0, 0, 0.5f, 160.0f, 1.0f},
      {"a narrow scan: by the view scale", 314, 480, 0.5f, 40.0f, 2.0f},
      {"a wide scan: until it fits the window, a column free each side", 314, 480, 0.5f, 156.0f, 2.5f},
      {"a wider window shows no more than the picture's width", 1200, 480, 0.5f, 478.8f, 3.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(HImagingStarter::ViewPixelSize(kPixel, c.width, c.height, c.viewScale, c.scanWidth), kPixel * c.want,
                1e-5)
        << c.what;
}

TEST(ViewPixelSize, ScanWidthsOfTheProbeKinds) {
  struct Case {
    int32_t type;
    float span, radius, depth, want;
  };
  const Case cases[] = {{0, 38.4f, 0.0f, 60.0f, 38.4f},
                        {2, 1.5707963f, 0.0f, 100.0f, 141.42136f},
                        {1, 1.0f, 40.0f, 60.0f, 95.885108f},
                        {1, 4.0f, 40.0f, 60.0f, 200.0f}};
  for (const Case& c : cases)
    EXPECT_NEAR(HImagingStarter::ScanWidthMm(c.type, c.span, c.radius, c.depth), c.want, 1e-3) << c.type << " " << c.span;
}

// The scan zoom's window on the scan image, for each probe kind: it keeps
// the picture's proportions, lies on the picture, holds the box's corners
// and, for a box about the middle line, stands about the middle column.
TEST(ScanZoomWindow, TheWindowHoldsTheBoxInThePicturesProportions) {
  using Shape = HImagingStarter::ScanShape;
  struct Case {
    const char* name;
    Shape shape;
    float arc, header;
  };
  const Case cases[] = {
      {"linear", {0, 38.4f, 0.0f, 60.0f, 0.0f}, 0.0f, 1.6f},
      {"convex", {1, 1.0f, 40.0f, 60.0f, 35.0f}, 5.0f, 0.0f},
      {"phased", {2, 1.5707963f, 0.0f, 100.0f, 0.0f}, 0.0f, 1.6f},
  };
  const float pixel = 0.15f, depth = 60.0f;
  constexpr uint32_t kLines = (191u * 16) << 16 | 64u * 16, kPoints = 300u << 16 | 100u;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t w[4] = {};
    HImagingStarter::ScanZoomWindow(c.shape, pixel, 256, c.arc, c.header, depth, kLines, kPoints, w);
    ASSERT_GT(w[2] - w[0], 0);
    EXPECT_NEAR(static_cast<double>(w[2] - w[0]) / (w[3] - w[1]), static_cast<double>(DSC_WIDTH) / DSC_HEIGHT, 0.02);
    EXPECT_LT(w[2] - w[0], DSC_WIDTH) << "zoomed";
    EXPECT_GE(w[0], 0);
    EXPECT_GE(w[1], 0);
    EXPECT_LE(w[2], DSC_WIDTH);
    EXPECT_LE(w[3], DSC_HEIGHT);
    EXPECT_NEAR((w[0] + w[2]) / 2.0, 400.0, 2.0);
    // The box's near and far edge on the middle line, by the probe's
    // geometry: the near one below the window's top, the far one above its
    // bottom.
    const double nearMm = 100 * depth / 479.0, farMm = 300 * depth / 479.0;
    const double apexRow = c.shape.type == 0 ? 0.0 : c.shape.type == 1 ? (c.arc - c.shape.radiusMm) / pixel : -c.header / pixel;
    const double to = c.shape.type == 1 ? c.shape.radiusMm : c.shape.type == 2 ? c.header : 0.0;
    EXPECT_LE(w[1], apexRow + (to + nearMm) / pixel + 1);
    EXPECT_GE(w[3], apexRow + (to + farMm) / pixel - 1);
  }
  int32_t none[4] = {1, 1, 1, 1};
  HImagingStarter::ScanZoomWindow(cases[0].shape, 0.0f, 256, 0, 0, depth, kLines, kPoints, none);
  EXPECT_EQ(none[2], 0) << "no pixel size, no window";
}

// The box placed from an engine area as the imaging start-up set the area
// up (its setters, each probe kind) lies where the start-up's own window
// placed it: the same window, the box inside it, touching two of its sides
// when the window had room to grow.
TEST(ScanZoomWindow, TheBoxOnAnAreaLiesWhereTheStartUpPlacedItsWindow) {
  using Shape = HImagingStarter::ScanShape;
  struct Case {
    const char* name;
    Shape shape;
    float arc, header;
    uint32_t lines, points;
  };
  constexpr uint32_t kWide = (191u * 16) << 16 | 64u * 16, kDeep = 300u << 16 | 100u;
  constexpr uint32_t kNarrow = (132u * 16) << 16 | 124u * 16, kShallow = 230u << 16 | 200u;
  const Case cases[] = {
      {"linear", {0, 38.4f, 0.0f, 60.0f, 0.0f}, 0.0f, 1.6f, kWide, kDeep},
      {"convex", {1, 1.0f, 40.0f, 60.0f, 35.0f}, 5.0f, 0.0f, kWide, kDeep},
      {"phased", {2, 1.5707963f, 0.0f, 100.0f, 0.0f}, 0.0f, 1.6f, kWide, kDeep},
      {"small convex box", {1, 1.0f, 40.0f, 60.0f, 35.0f}, 5.0f, 0.0f, kNarrow, kShallow},
  };
  const float pixel = 0.15f, depth = 60.0f;
  constexpr int32_t kArea = 2, kLines = 256;
  HDscParamFacade& f = *HDscParamFacade::GetInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // As the start-up gives the engine the probe's shape.
    f.SetPixelSize(kArea, pixel);
    f.SetBLineCount(kArea, kLines);
    f.SetBStartDepth(kArea, c.header);
    if (c.shape.type == 0) {
      f.SetBGeometry(kArea, 1);
      f.SetFaceOffset(kArea, 0.0f);
      f.SetBWidth(kArea, c.shape.span / pixel);
    } else {
      const float apex = c.shape.type == 1 ? c.shape.radiusMm : 0.0f;
      f.SetBGeometry(kArea, c.shape.type == 1 ? 0 : 2);
      f.SetFaceOffset(kArea, c.arc);
      f.SetRadius(kArea, apex);
      f.SetBHalfSpan(kArea, c.shape.span);
    }
    int32_t want[4] = {};
    HImagingStarter::ScanZoomWindow(c.shape, pixel, kLines, c.arc, c.header, depth, c.lines, c.points, want);
    const HScanZoomPlace place =
        PlaceScanZoomBoxOn(HDscCoefParam::GetInstance()->Area(kArea), depth, c.lines, c.points);
    ASSERT_TRUE(place.IsPlaced());
    EXPECT_EQ(std::vector<int32_t>(place.window, place.window + 4), std::vector<int32_t>(want, want + 4));
    const int32_t* b = place.box;
    const int32_t* w = place.window;
    EXPECT_GE(b[0], w[0] - 1);
    EXPECT_GE(b[1], w[1] - 1);
    EXPECT_LE(b[2], w[2] + 1);
    EXPECT_LE(b[3], w[3] + 1);
    const bool grew = w[2] - w[0] > DSC_WIDTH / 4 + 1;
    const bool touches = std::abs(b[2] - b[0] - (w[2] - w[0])) <= 2 || std::abs(b[3] - b[1] - (w[3] - w[1])) <= 2;
    EXPECT_EQ(touches, grew) << "box " << b[2] - b[0] << " x " << b[3] - b[1] << " in " << w[2] - w[0] << " x "
                             << w[3] - w[1];
  }
}

// The fitted pixel size against the scan itself: walking its lines, the
// points the picture's rows hold at that size lie within the columns, and
// at a size a little smaller they do not (unless the size asked for was
// already enough).
TEST(ViewPixelSize, AFittedScanIsWithinTheColumnsAndNoSmallerSizeWouldDo) {
  using Shape = HImagingStarter::ScanShape;
  struct Case {
    const char* what;
    Shape shape;
    float pixel, columns;
    bool grows;  // the size asked for is not enough
  };
  const Case cases[] = {
      {"linear wider than the window", {0, 120.0f, 0, 60, 0}, 0.1f, 638, true},
      {"linear that fits", {0, 38.4f, 0, 60, 0}, 0.1f, 638, false},
      {"shallow convex: its lines run past the bottom", {1, 1.2f, 40, 120, 40 * std::cos(0.6f)}, 0.06f, 638, true},
      {"deep convex: its lines end above the bottom", {1, 1.2f, 40, 75, 40 * std::cos(0.6f)}, 0.16f, 638, true},
      {"wide phased sector", {2, 1.5707963f, 0, 110, 0}, 0.2f, 638, true},
      {"narrow phased sector past the bottom fits at any size", {2, 0.6f, 0, 300, 0}, 0.2f, 638, false},
      {"a convex face wider than a narrow window", {1, 1.2f, 40, 120, 40 * std::cos(0.6f)}, 0.06f, 312, true},
  };
  // The widest point of the scan within the rows of a picture of pixel mm.
  auto widest = [](const Shape& s, double pixel) {
    double most = 0;
    const double bottom = s.topMm + DSC_HEIGHT * pixel;
    for (int i = 0; i <= 400; ++i) {
      const double across = s.type == 0 ? 0.0 : (i / 400.0 - 0.5) * s.span;
      for (int j = 0; j <= 400; ++j) {
        const double along = s.lineMm * j / 400.0;
        double x = 0, y = 0;
        if (s.type == 0) {
          x = (i / 400.0 - 0.5) * s.span;
          y = s.topMm + along;
        } else {
          x = (s.radiusMm + along) * std::sin(across);
          y = (s.radiusMm + along) * std::cos(across);
        }
        if (y <= bottom) most = std::max(most, 2 * std::abs(x));
      }
    }
    return most;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float fit = HImagingStarter::FitPixelSize(c.pixel, c.columns, c.shape);
    EXPECT_EQ(fit > c.pixel * 1.001f, c.grows);
    EXPECT_GE(fit, c.pixel);
    EXPECT_LE(widest(c.shape, fit) / fit, c.columns * 1.002);
    if (fit > c.pixel * 1.001f) {
      EXPECT_GT(widest(c.shape, fit * 0.99) / (fit * 0.99), c.columns);
    }
  }
}

// Every change bracket of the front end stops the probe while its registers
// go out; live, the probe scans again after a change that keeps the scan
// mode as after one that changes it.
// The start-up holds the scan tables back until the display mode's window
// is known: geometry applied meanwhile builds none, and showing the picture
// builds them once, for the window, as a fresh build for it would, and the
// live picture comes.
TEST_P(LivePlacement, HeldScanTablesAreBuiltOnlyOnceThePictureIsShownInItsWindow) {
  HImagingStarter& starter = HImagingStarter::Instance();
  HDscParamFacade& facade = *HDscParamFacade::GetInstance();
  HDscCoefCtrl& tables = *HDscCoefCtrl::GetInstance();
  const HBeImgRecord* live = HBeImgParam::GetInstance()->GetRecord(0);
  // As at a start: nothing built for the area so far.
  tables.ResetArea(0);
  const auto stamps = live->bTableStamps;
  starter.HoldScanTablesUntilShown();
  starter.ApplyProbeGeometry();
  EXPECT_EQ(live->bTableStamps, stamps) << "a table was built while they were held";
  ASSERT_EQ(facade.AllocBImgIndex(), 0);
  facade.SetBImageRect(0, 160, 60, 640, 480);
  facade.SetBImageActive(0, true);
  starter.ShowOn(&area);
  EXPECT_FALSE(starter.ScanTablesHeld());
  for (size_t slot = 0; slot < stamps.size(); ++slot)
    EXPECT_NE(live->bTableStamps[slot], stamps[slot]) << "slot " << slot << " was not built when shown";
  const std::vector<DscCoefEntry> shown = live->bTables[1];
  tables.ResetArea(0);
  HDscCoefParam::GetInstance()->SetChanged(0, true);
  tables.UpdateArea(0);
  ASSERT_EQ(live->bTables[1].size(), shown.size());
  EXPECT_EQ(std::memcmp(live->bTables[1].data(), shown.data(), shown.size() * sizeof(DscCoefEntry)), 0)
      << "the table shown differs from a fresh build for the window";
  ScanFirstPairAndFreeze();
  facade.ReleaseBImgIndex(0);
}

TEST_P(LivePlacement, TheProbeScansAgainAfterEveryLiveChange) {
  ASSERT_TRUE(HImagingStarter::Instance().GoLive(nullptr, HViewRect{}));
  ASSERT_TRUE(imaging.sim->IsRunning());
  for (int32_t mode : {0, 9, 9}) {
    HFeParamFacade::BeginParaChange();
    HFeParamFacade::SetScanMode(mode);
    HFeParamFacade::EndParaChange();
    EXPECT_TRUE(imaging.sim->IsRunning()) << "after scan mode " << mode;
  }
  HImagingStarter::Instance().Freeze();
  HFeParamFacade::BeginParaChange();
  HFeParamFacade::EndParaChange();
  EXPECT_FALSE(imaging.sim->IsRunning()) << "a frozen probe stays stopped";
}

INSTANTIATE_TEST_SUITE_P(Probes, LivePicture,
                         ::testing::Values(ProbeCase{5, 0, "linear"}, ProbeCase{33, 0, "convex"},
                                           ProbeCase{115, 7350, "phased"}, ProbeCase{140, 10250, "tee"}),
                         [](const ::testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Linear, LiveGreys, ::testing::Values(ProbeCase{5, 0, "linear"}),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Probes, LiveGeometry,
                         ::testing::Values(ProbeCase{5, 0, "linear"}, ProbeCase{33, 0, "convex"},
                                           ProbeCase{115, 7350, "phased"}),
                         [](const ::testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Convex, LiveColour, ::testing::Values(ProbeCase{33, 0, "convex"}),
                         [](const ::testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Probes, LiveColourDepth, ::testing::Values(ProbeCase{5, 0, "linear"}, ProbeCase{33, 0, "convex"}),
                         [](const ::testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Convex, LiveTransform, ::testing::Values(ProbeCase{33, 0, "convex"}),
                         [](const ::testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Phased, LiveDepthStep, ::testing::Values(ProbeCase{115, 7350, "phased"}),
                         [](const ::testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Sectors, LiveViewScale,
                         ::testing::Values(ProbeCase{33, 0, "convex"}, ProbeCase{115, 7350, "phased"}),
                         [](const ::testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Convex, LivePlacement, ::testing::Values(ProbeCase{33, 0, "convex"}),
                         [](const ::testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

}  // namespace
