// The time-line screens end to end: the scan mode set through the front end's
// parameter batch switches the engine's imaging kinds, the simulated probe
// sends M lines or PW samples with (or instead of) its B frames, and the
// time-line thread draws the M trace or the PW spectrum beside the B picture
// on the screen's main layer, and the M and PW image objects place the strip
// while their views draw the axes around it on the screen's layers. The
// probe runs on a fake clock, so each test gets exactly the lines it asks
// for and its frame is the same every run. HALCYRA_UPDATE_GOLDEN writes the
// frames anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "WidgetHarness.h"
#include "graphics/src/HPainterFontAdapter.h"
#include "support/FakeClock.h"
#include "support/GoldenFrame.h"
#include "support/ConvexBScan.h"
#include "support/ImageArea.h"
#include "support/RunProgram.h"
#include "support/SimImaging.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Image/Algm/HDTraceDetector.h"
#include "zivudid/application/UltraSys/Image/HImagingStarter.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/image/HAMImg.h"
#include "zivudid/component/measure/HPWAutoCalcEngine.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/marks/HAnatomicMMarkCtrl.h"
#include "zivudid/component/imaging/views/HAMImageArea.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/imaging/views/HBImageArea.h"
#include "zivudid/component/imaging/views/HMarkActivation.h"
#include "zivudid/component/imaging/views/HMarkLineShowing.h"
#include "zivudid/component/imaging/views/HMarkLines.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/component/imaging/views/HTimeLineViews.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/component/ultrasys/src/algorithm/HTImgAlgm.h"
#include "zivudid/component/ultrasys/src/algorithm/thread/HImgThreads.h"
#include "zivudid/component/ultrasys/src/algorithm/thread/HVirtualMachine.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/peripheral/usb/simprobe/HSimPhantom.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

constexpr int32_t kScreenWidth = 1368, kScreenHeight = 768;
// The picture line at the place across the face that line `of255` of a
// 256-line picture stands at: the picture holds the lines the probe sends.
float PictureLine(double of255) {
  return static_cast<float>(of255 * (HFeImgParam::GetInstance().m_Bc.BLineCount - 1) / 255.0);
}
const HViewRect kBRect{0, 0, DSC_WIDTH, DSC_HEIGHT};
constexpr int32_t kBImageId = 3737;
// The strip right of the B picture, with room on its right for the value
// axis, its labels and the velocity unit.
constexpr int32_t kStripLeft = DSC_WIDTH + 16, kStripTop = 40, kStripRight = kScreenWidth - 96;

// Waits (a 30-s safety net only) until done() holds.
bool Eventually(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::yield();
  }
  return true;
}

int32_t LinesKept(int32_t kind, int32_t index) {
  HCineMemoryAccess cine(kind, index);
  return cine ? cine->GetFrameCount() : -1;
}

// The screen's desktop (its layers over the main layer) comes from the
// widget harness.
class TimeLinePicture : public WidgetHarness {
 protected:
  void SetUp() override {
    HPainter::SetDefaultFont(&painterFont);
    HSimProbeConfig config;
    config.probeId = ProbeId();
    config.probeCode = ProbeCode();
    config.repeatFrames = true;
    config.diastolicFloor = DiastolicFloor();
    ASSERT_TRUE(imaging.Start(config, clock)) << "no probe data for probe " << static_cast<int32_t>(ProbeId());
  }
  // The convex probe unless a case scans with another.
  virtual uint8_t ProbeId() const { return 33; }
  virtual uint16_t ProbeCode() const { return 0; }
  virtual double DiastolicFloor() const { return 0.0; }
  void TearDown() override {
    imaging.Stop();
    HPainter::SetDefaultFont(nullptr);
  }
  static constexpr int32_t kMaxFrames = 1000;
  static std::string Golden(const std::string& name) {
    return std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/UltraSys/Image/live/golden/" + name + ".png";
  }
  // Live B on the screen's left until its first picture, then the scan mode
  // the display mode asks for, through the parameter's batch whose close
  // writes the front end: while live (as the mode keys do), or frozen.
  void BThenScanMode(int32_t mode, bool live) {
    HImagingStarter& starter = HImagingStarter::Instance();
    ASSERT_TRUE(starter.GoLive(&screen, kBRect));
    // The engine draws from its fourth displayed frame on, and the 2-D
    // thread may take several frames at once: frames are made one at a
    // time (each when the clock reaches it, read before the next) until a
    // picture is there. The probe sends the same frame each time.
    const int64_t pictures = screen.Pictures().Count();
    for (int32_t i = 0; i < kMaxFrames && screen.Pictures().Count() == pictures; ++i) {
      const uint32_t read = imaging.sim->FramesRead();
      clock.AdvanceUs(imaging.sim->BFramePeriodUs());
      ASSERT_TRUE(Eventually([&] { return imaging.sim->FramesRead() > read; })) << "frame " << i << " not read";
    }
    ASSERT_TRUE(screen.Pictures().WaitUntil(pictures + 1)) << "no B picture came";
    if (!live) starter.Freeze();
    HFeParamFacade::BeginParaChange();
    HFeParamFacade::SetScanMode(mode);
    HFeParamFacade::EndParaChange();
  }
  // The M image places the strip right of the B picture; the displayed
  // depth fills its rows, at the slowest sweep.
  void PlaceMStrip(HMImg& m, int32_t bottom) {
    HMImgParaRec rec;
    rec.depthValue = HFeParamCalc::GetInstance()->DisplayDepthMm() / 10;
    rec.sweepSpeed = 1;
    m.ApplyParaRec(rec);
    m.SetDisplayScale(static_cast<float>(bottom - kStripTop) / 480);
    m.SetImageRect(kStripLeft, kStripTop, kStripRight - kStripLeft, bottom - kStripTop);
    m.SetActive(true);
    m.Unfreeze();
  }
  // The PW image places the strip right of the B picture and works out the
  // velocity range from the probe's PRF at its transmit frequency.
  void PlacePwStrip(HPwImg& pw, HPwImgParaRec& rec, int32_t bottom) {
    rec.prf = static_cast<int32_t>(HSimPhantom::kPrfHz);
    rec.txFreq = static_cast<float>(HSimPhantom::kTransmitHz);
    // 8 ms a column: a column every 32 samples.
    rec.sweepSpeed = 2;
    pw.ApplyParaRec(rec);
    pw.SetImageRect(kStripLeft, kStripTop, kStripRight - kStripLeft, bottom - kStripTop);
    pw.SetActive(true);
    pw.Unfreeze();
  }
  // The CW image places the strip; its velocity range comes from the CW
  // scale's PRF, which the spectrum's values (the probe's CW samples,
  // decimated by ten) span.
  void PlaceCwStrip(HCwImg& cw, int32_t sweepSpeed, int32_t bottom) {
    HCwImgParaRec rec;
    rec.prf = HFeParamFacade::GetCwPrf();
    rec.txFreq = static_cast<float>(HSimPhantom::kTransmitHz);
    rec.sweepSpeed = sweepSpeed;
    cw.ApplyParaRec(rec);
    cw.SetImageRect(kStripLeft, kStripTop, kStripRight - kStripLeft, bottom - kStripTop);
    cw.SetActive(true);
    cw.Unfreeze();
  }
  // CW+B live for 300 of the probe's blocks at the CW scale's step (set
  // while frozen, as the scale key would), a column every 4 ms on a strip
  // of 256 rows; the lines drawn in cwLines, the screen in cwFrame.
  static constexpr int32_t kCwStartStep = 12;
  static constexpr int32_t kCwStripBottom = kStripTop + 256;
  void RunCwB(HCwImg& cw, int32_t step) {
    ASSERT_NO_FATAL_FAILURE(BThenScanMode(4, false));
    HFeParamFacade::SetCwScale(step);
    const int32_t sn = HBaseImgParam::GetCwSn(0);
    ASSERT_NE(sn, -1) << "a record for the CW strip";
    PlaceCwStrip(cw, 1, kCwStripBottom);  // 4 ms a column
    HRealImgCmd::GetInstance().ResetTimeLineStrip(5, sn);
    // About a heart beat: 0.77 s at the start step's 100 kHz.
    constexpr int32_t kBlocks = 300;
    cwLines = CwLines(kBlocks, 4);
    ASSERT_NO_FATAL_FAILURE(RunSpectrumLines(CINE_KIND_CW, CwBlockUs(), kBlocks, cwLines));
    cwFrame = ScreenArea::Layer();
  }
  // Every line a column with the base line through it; the highest row the
  // flow reaches above it is the systolic peak's shift (0.45 m/s towards the
  // probe, about 2.9 kHz, beyond PW's 2 kHz), as high in the half strip as
  // the shift is in half the CW scale's PRF, which the axis spans.
  void ExpectTheSystoleWhereTheAxisPutsIt() {
    const int32_t baseRow = ExpectColumnsWithBaseLine(cwFrame, cwLines, kCwStripBottom);
    int32_t highest = baseRow;
    for (int32_t x = 0; x < cwLines; ++x)
      for (int32_t y = kStripTop; y < baseRow; ++y)
        if ((cwFrame[static_cast<size_t>(y) * kScreenWidth + kStripLeft + x] & 0xFF) > 96) {
          highest = std::min(highest, y);
          break;
        }
    const double shiftHz = 2.0 * 0.45 * HSimPhantom::kTransmitHz / 1540.0;
    const double halfStrip = baseRow - kStripTop;
    EXPECT_NEAR(baseRow - highest, halfStrip * shiftHz / (HFeParamFacade::GetCwPrf() / 2.0), halfStrip * 0.12);
  }
  int32_t cwLines = 0;
  std::vector<uint32_t> cwFrame;
  // The probe's CW block of 256 samples at the rate the front end set.
  int64_t CwBlockUs() { return std::llround(256 * 1e6 / imaging.sim->CwSampleRateHz()); }
  // The CW lines of that many blocks at a line every lineMs, of which the
  // first two make no column.
  int32_t CwLines(int32_t blocks, int32_t lineMs) {
    return static_cast<int32_t>(blocks * 256 / (imaging.sim->CwSampleRateHz() / 1000 * lineMs)) - 2;
  }
  // The lines of the 40 blocks RunPwLines plays: 256 samples each at 32 a
  // line, of which the first two make no column.
  static constexpr int32_t kPwLines = 318;
  // Live until the PW cine holds lines (the probe's blocks of 256 samples at
  // its pulse rate), then frozen.
  void RunPwLines(int32_t lines) {
    const double pulseUs = imaging.sim->Timing().PulsePeriodUs();
    const int64_t blockUs = pulseUs > 0 ? std::llround(pulseUs * 256) : std::llround(256 * 1e6 / HSimPhantom::kPrfHz);
    RunSpectrumLines(CINE_KIND_PW, blockUs, 40, lines);
  }
  // Live for the probe's first blocks of a spectrum, until its cine holds
  // lines, then frozen.
  void RunSpectrumLines(int32_t cineKind, int64_t blockUs, int32_t blocks, int32_t lines) {
    HImagingStarter::Instance().Unfreeze();
    clock.AdvanceUs(blocks * blockUs);
    ASSERT_TRUE(Eventually([&] { return imaging.sim->TimeLineBlocksMade() >= blocks; }));
    ASSERT_TRUE(Eventually([&] { return LinesKept(cineKind, 0) >= lines; })) << LinesKept(cineKind, 0);
    HImagingStarter::Instance().Freeze();
    EXPECT_EQ(LinesKept(cineKind, 0), lines);
  }
  // Exactly the lines are drawn as columns, with the base line one row
  // white through every one of them; the row of the base line.
  static int32_t ExpectColumnsWithBaseLine(const std::vector<uint32_t>& frame, int32_t lines, int32_t bottom) {
    EXPECT_TRUE(Drawn(frame, lines - 1, kStripTop, bottom));
    EXPECT_FALSE(Drawn(frame, lines, kStripTop, bottom)) << "more columns than lines";
    int32_t row = -1, count = 0;
    for (int32_t y = kStripTop; y < bottom; ++y) {
      bool white = true;
      for (int32_t x = 0; x < lines && white; ++x)
        white = (frame[static_cast<size_t>(y) * kScreenWidth + kStripLeft + x] & 0xFFFFFF) == 0xFFFFFF;
      if (white) {
        row = y;
        ++count;
      }
    }
    EXPECT_EQ(count, 1);
    return row;
  }

  // Sets a switch of the engine's record and the trace side, and answers the
  // side it had: under the record's lock, as the time-line thread reads it.
  static int32_t SwitchRecord(HRealDImgBePara& r, bool HRealDImgBePara::*on, bool value, int32_t side) {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    r.*on = value;
    const int32_t was = r.TraceRng;
    r.TraceRng = side;
    return was;
  }

  // Live PW+B with a switch of the engine's PW record on, on the upper side,
  // for the lines RunPwLines plays; the record as it was afterwards.
  void RunPwBWith(HPwImg& pw, bool HRealDImgBePara::*on, int32_t stripBottom) {
    ASSERT_NO_FATAL_FAILURE(BThenScanMode(5, false));
    HPwImgParaRec rec;
    PlacePwStrip(pw, rec, stripBottom);
    HRealDImgBePara* r = HBeImgParam::GetPwPara(0);
    ASSERT_NE(r, nullptr);
    const int32_t side = SwitchRecord(*r, on, true, 1);
    HRealImgCmd::GetInstance().ResetTimeLineStrip(4, HBaseImgParam::GetPwSn(0));
    RunPwLines(kPwLines);
    SwitchRecord(*r, on, false, side);
  }

  // Column x of the strip has a pixel that is not black.
  static bool Drawn(const std::vector<uint32_t>& frame, int32_t x, int32_t top, int32_t bottom) {
    for (int32_t y = top; y < bottom; ++y)
      if (frame[static_cast<size_t>(y) * kScreenWidth + kStripLeft + x] & 0xFFFFFF) return true;
    return false;
  }

  // The whole screen as presented: the main layer under the views.
  std::vector<uint32_t> Composed() { return Capture(HRect(0, 0, kScreenWidth, kScreenHeight)); }

  HPainterFontAdapter painterFont{Font()};
  FakeClock clock;
  SimImaging imaging;
  ScreenArea screen;
};

// M/B: the wall of the simulated heart moves through the M line, so the
// brightest row of the trace changes from column to column; exactly the
// lines made are drawn, the rest of the strip stays black. The depth axis
// beside the strip reads the relaxed wall at its depth.
TEST_F(TimeLinePicture, MBDrawsTheMTraceBesideTheBPicture) {
  constexpr int32_t kStripBottom = kStripTop + 400;
  const int32_t sn = HBaseImgParam::GetInstance()->GetCurMSn();
  // The M image places the strip; the displayed depth fills its 400 rows.
  HMImg m(nullptr);
  const float depthMm = HFeParamCalc::GetInstance()->DisplayDepthMm();
  PlaceMStrip(m, kStripBottom);
  HRealImgCmd::GetInstance().ResetTimeLineStrip(3, sn);
  ASSERT_NO_FATAL_FAILURE(BThenScanMode(9, true));
  // The M line a little right of the middle: clear of the point targets
  // down the middle, across the moving wall, nearly straight down.
  HFeParamFacade::SetMLine(PictureLine(136));
  EXPECT_TRUE(g_bModeB && g_bModeM) << "scan mode 9 runs B and M";
  EXPECT_FALSE(g_bModePw);
  EXPECT_TRUE(g_bImagingRunning) << "a mode changed while live runs on";
  // The probe's blocks of 16 lines; at the default sweep speed the engine
  // makes one trace line of each block (less the one it carries).
  constexpr int32_t kBlocks = 300, kLines = kBlocks - 1;
  clock.AdvanceUs(static_cast<int64_t>(kBlocks) * 16 * imaging.sim->MLinePeriodUs());
  ASSERT_TRUE(Eventually([&] { return imaging.sim->TimeLineBlocksMade() >= kBlocks; }));
  ASSERT_TRUE(Eventually([&] { return LinesKept(CINE_KIND_M, sn) >= kLines; })) << LinesKept(CINE_KIND_M, sn);
  HImagingStarter::Instance().Freeze();
  EXPECT_EQ(LinesKept(CINE_KIND_M, sn), kLines);
  const std::vector<uint32_t> frame = ScreenArea::Layer();

  // Of each column of the trace, the brightest row between two rows.
  auto brightestRows = [&](int32_t from, int32_t to) {
    std::vector<int32_t> rows;
    for (int32_t x = 0; x < kLines; ++x) {
      int32_t best = from;
      for (int32_t y = from; y < to; ++y)
        if ((frame[static_cast<size_t>(y) * kScreenWidth + kStripLeft + x] & 0xFF) >
            (frame[static_cast<size_t>(best) * kScreenWidth + kStripLeft + x] & 0xFF))
          best = y;
      rows.push_back(best);
    }
    return rows;
  };
  const std::vector<int32_t> brightest = brightestRows(kStripTop, kStripBottom);
  EXPECT_GT(*std::max_element(brightest.begin(), brightest.end()) - *std::min_element(brightest.begin(), brightest.end()),
            4)
      << "the trace does not move";
  // The sweep puts its columns on the screen a group at a time (eight at
  // this speed): all but the last lines' unfinished group are there.
  EXPECT_TRUE(Drawn(frame, kLines - 8, kStripTop, kStripBottom));
  EXPECT_FALSE(Drawn(frame, kLines, kStripTop, kStripBottom)) << "more columns than lines";
  // The view puts the depth axis right of the trace and the time ticks
  // along its bottom.
  HMImageViewLayout layout;
  layout.colorBar.barItem.visible = false;
  CreateImageView(SystemLayer(), 3771, layout, HMImg::kObjectId, nullptr, false);
  auto* view = dynamic_cast<HMImageView*>(FindObjectById(3771));
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetAxis(), nullptr);
  const HEquidistanceScale& depth = view->GetAxis()->GetValueAxis()->GetScale();
  ASSERT_FALSE(depth.ticks.empty());
  EXPECT_EQ(depth.ticks.front().pixel, kStripTop);
  EXPECT_NEAR(depth.pixelsPerUnit, 4000 / depthMm, 0.01);
  // The wall stands relaxed most of each beat: the commonest brightest row
  // near it across the columns is where the axis puts its depth.
  const double relaxedMm = HSimPhantom(1).WallDepthMm(0.5 * HSimHeart{}.periodMs);
  auto rowOf = [&](double mm) { return static_cast<int32_t>(kStripTop + mm / 10 * depth.pixelsPerUnit); };
  std::vector<int32_t> wall = brightestRows(rowOf(relaxedMm - 10), rowOf(relaxedMm + 6));
  std::nth_element(wall.begin(), wall.begin() + kLines / 2, wall.end());
  EXPECT_NEAR(wall[kLines / 2], kStripTop + relaxedMm / 10 * depth.pixelsPerUnit, 1.5);
  ExpectGoldenFrame(Golden("convex_mb"), Composed(), kScreenWidth, kScreenHeight);
}

// The M gain reaches the probe's M lines: the same trace drawn at the
// lowest gain and at a high one, the high one brighter all down the strip.
TEST_F(TimeLinePicture, MGainBrightensTheTrace) {
  constexpr int32_t kStripBottom = kStripTop + 200;
  const int32_t sn = HBaseImgParam::GetInstance()->GetCurMSn();
  HMImg m(nullptr);
  PlaceMStrip(m, kStripBottom);
  ASSERT_NO_FATAL_FAILURE(BThenScanMode(9, true));
  const int32_t unity = GetFeParaInfo().M_GainIndex;
  // The mean grey of the columns one run of 60 blocks draws, the first
  // block's lines (made before the gain) left out.
  auto traceMean = [&](int32_t gainIndex) {
    HImagingStarter::Instance().Freeze();
    HFeParamFacade::SetMGain(gainIndex);
    HRealImgCmd::GetInstance().ResetTimeLineStrip(3, sn);
    HImagingStarter::Instance().Unfreeze();
    constexpr int32_t kBlocks = 60;
    const int32_t kept = LinesKept(CINE_KIND_M, sn);
    const auto made = imaging.sim->TimeLineBlocksMade();
    clock.AdvanceUs(static_cast<int64_t>(kBlocks) * 16 * imaging.sim->MLinePeriodUs());
    EXPECT_TRUE(Eventually([&] { return imaging.sim->TimeLineBlocksMade() >= made + kBlocks; }));
    EXPECT_TRUE(Eventually([&] { return LinesKept(CINE_KIND_M, sn) >= kept + kBlocks - 1; }));
    HImagingStarter::Instance().Freeze();
    const std::vector<uint32_t> frame = ScreenArea::Layer();
    double sum = 0;
    int64_t n = 0;
    for (int32_t y = kStripTop; y < kStripBottom; ++y)
      for (int32_t x = 4; x < kBlocks - 12; ++x, ++n) sum += frame[static_cast<size_t>(y) * kScreenWidth + kStripLeft + x] & 0xFF;
    return sum / static_cast<double>(n);
  };
  const double low = traceMean(0);
  const double high = traceMean(std::min(unity + 20, 53));
  EXPECT_GT(low, 0.0) << "the low trace was drawn";
  EXPECT_GT(high, low + 15.0) << "low " << low << " high " << high;
}

// The M line chooses the line the trace comes from: across the phantom's
// moving wall its echo climbs and falls with the beat; beside the wall the
// same depths hold only still tissue.
TEST_F(TimeLinePicture, TheMTraceFollowsTheMLineAcrossTheMovingWall) {
  constexpr int32_t kStripBottom = kStripTop + 400;
  const int32_t sn = HBaseImgParam::GetInstance()->GetCurMSn();
  HMImg m(nullptr);
  const float depthMm = HFeParamCalc::GetInstance()->DisplayDepthMm();
  PlaceMStrip(m, kStripBottom);
  ASSERT_NO_FATAL_FAILURE(BThenScanMode(9, true));
  // A whole beat and a little more, in blocks of 16 M lines.
  const double beatUs = HSimHeart{}.periodMs * 1000.0;
  const auto blocks = static_cast<int32_t>(std::ceil(beatUs / (16.0 * imaging.sim->MLinePeriodUs()))) + 16;
  ASSERT_LT(blocks + 16, kStripRight - kStripLeft) << "one beat fits the strip";
  // The wall's way, from contracted to relaxed, with a margin each side.
  const HSimPhantom phantom(1);
  double nearMm = 1e9, farMm = 0;
  for (double t = 0; t < HSimHeart{}.periodMs; t += 5) {
    nearMm = std::min(nearMm, phantom.WallDepthMm(t));
    farMm = std::max(farMm, phantom.WallDepthMm(t));
  }
  auto rowOf = [&](double mm) { return static_cast<int32_t>(kStripTop + mm / depthMm * 400.0); };
  const int32_t top = rowOf(nearMm - 3), bottom = rowOf(farMm + 3);
  // How far the brightest row of the wall's band moves over the columns
  // one beat draws.
  auto travel = [&](float line) {
    HImagingStarter::Instance().Freeze();
    HFeParamFacade::SetMLine(line);
    HRealImgCmd::GetInstance().ResetTimeLineStrip(3, sn);
    HImagingStarter::Instance().Unfreeze();
    const int32_t kept = LinesKept(CINE_KIND_M, sn);
    const auto made = imaging.sim->TimeLineBlocksMade();
    clock.AdvanceUs(static_cast<int64_t>(blocks) * 16 * imaging.sim->MLinePeriodUs());
    EXPECT_TRUE(Eventually([&] { return imaging.sim->TimeLineBlocksMade() >= made + blocks; }));
    EXPECT_TRUE(Eventually([&] { return LinesKept(CINE_KIND_M, sn) >= kept + blocks - 1; }));
    HImagingStarter::Instance().Freeze();
    const std::vector<uint32_t> frame = ScreenArea::Layer();
    int32_t lo = bottom, hi = top;
    for (int32_t x = 4; x < blocks - 12; ++x) {
      int32_t best = top;
      for (int32_t y = top; y < bottom; ++y)
        if ((frame[static_cast<size_t>(y) * kScreenWidth + kStripLeft + x] & 0xFF) >
            (frame[static_cast<size_t>(best) * kScreenWidth + kStripLeft + x] & 0xFF))
          best = y;
      lo = std::min(lo, best);
      hi = std::max(hi, best);
    }
    return hi - lo;
  };
  // The wall's travel in rows of the strip.
  const double wallRows = (farMm - nearMm) / depthMm * 400.0;
  struct Case {
    const char* name;
    float line;
    bool onWall;
  };
  for (const Case& c : {Case{"across the wall", PictureLine(136), true}, Case{"beside the wall", PictureLine(40), false},
                        Case{"back across it", PictureLine(136), true}}) {
    SCOPED_TRACE(c.name);
    const int32_t rows = travel(c.line);
    std::printf("M line %.1f (%s): brightest row moves %d rows, the wall %.1f\n", c.line, c.name, rows, wallRows);
    if (c.onWall)
      EXPECT_GT(rows, wallRows * 0.7);
    else
      EXPECT_LT(rows, wallRows * 0.3);
  }
}

// The PW resolution lengthens the spectrum's analysis window: finer in
// velocity, coarser in time, so neighbouring columns share more of their
// samples and the spectrum changes less from one column to the next.
TEST_F(TimeLinePicture, PwResolutionSmoothsTheSpectrumAlongTime) {
  ASSERT_NO_FATAL_FAILURE(BThenScanMode(5, false));
  constexpr int32_t kStripBottom = kStripTop + 256;
  const int32_t sn = HBaseImgParam::GetPwSn(0);
  HPwImg pw(nullptr);
  HPwImgParaRec rec;
  PlacePwStrip(pw, rec, kStripBottom);
  const double pulseUs = imaging.sim->Timing().PulsePeriodUs();
  const int64_t blockUs = pulseUs > 0 ? std::llround(pulseUs * 256) : std::llround(256 * 1e6 / HSimPhantom::kPrfHz);
  auto columnChange = [&](int32_t level) {
    HFeParamFacade::SetPwResolution(level);
    HRealImgCmd::GetInstance().ResetTimeLineStrip(4, sn);
    HImagingStarter::Instance().Unfreeze();
    constexpr int32_t kBlocks = 40, kLines = 200;
    const int32_t kept = LinesKept(CINE_KIND_PW, 0);
    const auto made = imaging.sim->TimeLineBlocksMade();
    clock.AdvanceUs(kBlocks * blockUs);
    EXPECT_TRUE(Eventually([&] { return imaging.sim->TimeLineBlocksMade() >= made + kBlocks; }));
    EXPECT_TRUE(Eventually([&] { return LinesKept(CINE_KIND_PW, 0) >= kept + kLines; }));
    HImagingStarter::Instance().Freeze();
    const std::vector<uint32_t> frame = ScreenArea::Layer();
    const auto grey = [&](int32_t x, int32_t y) {
      return static_cast<double>(frame[static_cast<size_t>(y) * kScreenWidth + kStripLeft + x] & 0xFF);
    };
    double change = 0, sum = 0;
    int64_t n = 0;
    for (int32_t y = kStripTop; y < kStripBottom; ++y)
      for (int32_t x = 40; x < kLines - 1; ++x, ++n) {
        change += std::abs(grey(x + 1, y) - grey(x, y));
        sum += grey(x, y);
      }
    EXPECT_GT(sum / static_cast<double>(n), 5.0) << "the spectrum was drawn at level " << level;
    return change / static_cast<double>(n);
  };
  const double coarse = columnChange(0);
  const double fine = columnChange(3);
  EXPECT_LT(fine, coarse * 0.8) << "level 0 " << coarse << " level 3 " << fine;
}

// Dual M/B: each pair's trace has its own engine record and strip; the
// lines go to the trace that is current, which scrolls on its own side
// while the other stands as it was left.
TEST_F(TimeLinePicture, DualMBScrollsTheTraceOfTheRunningPairOnItsSide) {
  constexpr int32_t kStripBottom = kStripTop + 200, kWidth = (kStripRight - kStripLeft) / 2 - 8;
  constexpr int32_t kRightLeft = kStripLeft + kWidth + 16;
  const int32_t records[] = {HBaseImgParam::GetMSn(0), HBaseImgParam::GetMSn(1)};
  ASSERT_NE(records[1], -1) << "a record for the second trace";
  HMImg first(nullptr), second(nullptr, HMImg::kSecondObjectId);
  HMImg* traces[] = {&first, &second};
  HMImgParaRec rec;
  rec.depthValue = HFeParamCalc::GetInstance()->DisplayDepthMm() / 10;
  rec.sweepSpeed = 1;
  for (int32_t p = 0; p < 2; ++p) {
    traces[p]->ApplyParaRec(rec);
    traces[p]->SetDisplayScale(200.0f / 480);
    traces[p]->SetImageRect(p == 0 ? kStripLeft : kRightLeft, kStripTop, kWidth, kStripBottom - kStripTop);
    traces[p]->SetActive(true);
    traces[p]->Unfreeze();
    HRealImgCmd::GetInstance().ResetTimeLineStrip(3, records[p]);
  }
  first.SetCurrent(true);
  ASSERT_NO_FATAL_FAILURE(BThenScanMode(9, true));
  constexpr int32_t kBlocks = 120, kLines = kBlocks - 1;
  auto run = [&](int32_t blocks) {
    const auto made = imaging.sim->TimeLineBlocksMade();
    clock.AdvanceUs(static_cast<int64_t>(blocks) * 16 * imaging.sim->MLinePeriodUs());
    return Eventually([&] { return imaging.sim->TimeLineBlocksMade() >= made + blocks; });
  };
  ASSERT_TRUE(run(kBlocks));
  ASSERT_TRUE(Eventually([&] { return LinesKept(CINE_KIND_M, records[0]) >= kLines; }));
  EXPECT_EQ(LinesKept(CINE_KIND_M, records[1]), 0) << "the right trace waits";
  // "2B": the right pair runs.
  first.SetCurrent(false);
  second.SetCurrent(true);
  ASSERT_TRUE(run(kBlocks));
  ASSERT_TRUE(Eventually([&] { return LinesKept(CINE_KIND_M, records[1]) >= kLines - 1; }));
  HImagingStarter::Instance().Freeze();
  const int32_t leftLines = LinesKept(CINE_KIND_M, records[0]);
  EXPECT_LE(leftLines, kLines + 1) << "the left trace stood while the right one ran";
  const std::vector<uint32_t> frame = ScreenArea::Layer();
  auto drawn = [&](int32_t left, int32_t x) {
    for (int32_t y = kStripTop; y < kStripBottom; ++y)
      if (frame[static_cast<size_t>(y) * kScreenWidth + left + x] & 0xFFFFFF) return true;
    return false;
  };
  for (int32_t p = 0; p < 2; ++p) {
    SCOPED_TRACE(p == 0 ? "left" : "right");
    const int32_t left = p == 0 ? kStripLeft : kRightLeft, lines = LinesKept(CINE_KIND_M, records[p]);
    EXPECT_TRUE(drawn(left, 8)) << "the trace was drawn on its side";
    EXPECT_TRUE(drawn(left, lines - 16));
    EXPECT_FALSE(drawn(left, lines)) << "more columns than lines";
  }
  ExpectGoldenFrame(Golden("convex_dual_mb"), Composed(), kScreenWidth, kScreenHeight);
}

// PW + B with the spectrum live: the B picture stays as it was, the spectrum
// draws a column per spectral line with its base line across the strip.
TEST_F(TimeLinePicture, PwBDrawsTheSpectrumWithItsBaseLine) {
  ASSERT_NO_FATAL_FAILURE(BThenScanMode(5, false));
  EXPECT_TRUE(g_bModePw) << "scan mode 5 runs PW";
  EXPECT_FALSE(g_bModeB || g_bModeM);
  constexpr int32_t kStripBottom = kStripTop + 256;
  const int32_t sn = HBaseImgParam::GetPwSn(0);
  // The PW image places the strip and works out the velocity range from
  // the probe's PRF at its transmit frequency, corrected by the angle set
  // below: +-61.6 cm/s.
  HPwImg pw(nullptr);
  HPwImgParaRec rec;
  PlacePwStrip(pw, rec, kStripBottom);
  // The B side as PW+B shows it: the PW line with its gate in the vessel and
  // the angle mark across the gate, which the correction angle sets.
  struct BTransmitter : HObject {
    BTransmitter() : HObject(nullptr, B_TRANSMITTER_ID) {}
    void OnMail(HMessage& r) override { r.result = SendMail(kBImageId, r.mailId, r.param, r.data); }
  } bTransmitter;
  struct PwMarkControl : HObject {
    PwMarkControl() : HObject(nullptr, CURRENT_MARK_CONTROL_ID) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == MARK_QUERY_SHOW_LINE) r.result = 1;
      if (r.mailId == MARK_CREATE_LINE)
        r.result = reinterpret_cast<intptr_t>(CreateMarkLine(MARK_KIND_PW, *reinterpret_cast<HMarkShowingSpec*>(r.data)));
    }
  } markControl;
  HBCImg bImage(nullptr, kBImageId);
  FillConvexBScan(bImage.GetParaRec());
  bImage.GetParaRec().scanLineDepth = 64;
  bImage.SetImageRect(kBRect.left, kBRect.top, kBRect.Width(), kBRect.Height());
  bImage.Unfreeze();
  rec.scanLine = 64;
  rec.gatePosition = static_cast<float>(HSimPhantom::kVesselDepthMm / 10);
  rec.gateSize = 0.3f;
  pw.ApplyParaRec(rec);
  HImgParaQuery angle{4, 24993, 60, 0};
  pw.QueryPara(&angle);
  HBImageViewLayout bLayout;
  bLayout.markPwImageId = HPwImg::kObjectId;
  // The strip's side of the screen is the PW view's: no B parameter column.
  bLayout.showParamAreas = false;
  bLayout.colorBar.barItem.visible = false;
  CreateImageView(SystemLayer(), 3762, bLayout, kBImageId, nullptr, true);
  bImage.Freeze();
  HRealImgCmd::GetInstance().ResetTimeLineStrip(4, sn);
  constexpr int32_t kLines = kPwLines;
  ASSERT_NO_FATAL_FAILURE(RunPwLines(kLines));
  const std::vector<uint32_t> frame = ScreenArea::Layer();
  // The base line: one row white through every column drawn.
  const int32_t baseRow = ExpectColumnsWithBaseLine(frame, kLines, kStripBottom);
  // The view's zero line lies on the spectrum's base line, the velocity
  // axis stands right of the strip with "cm/s" above the zero line.
  // The update button where the shipped layout puts it.
  HLayoutInfoFile::Instance().SetValue("UPDATE_BUTTON_X", 1140);
  HLayoutInfoFile::Instance().SetValue("UPDATE_BUTTON_Y", 5);
  HPwImageViewLayout layout;
  layout.angleItem.Place(kStripLeft, kStripBottom + 30, 100, 20);
  CreateImageView(SystemLayer(), 3776, layout, HPwImg::kObjectId, nullptr, false);
  auto* view = dynamic_cast<HPwImageView*>(FindObjectById(3776));
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetAxis(), nullptr);
  EXPECT_EQ(view->GetAxis()->GetBaselineY(), baseRow);
  std::vector<float> labelled;
  for (const HEquidistanceScale::HScale& t : view->GetAxis()->GetValueAxis()->GetScale().ticks)
    if (t.major) labelled.push_back(t.value);
  EXPECT_EQ(labelled, (std::vector<float>{-50, 0, 50}));

  auto* bView = dynamic_cast<HBImageView*>(FindObjectById(3762));
  ASSERT_NE(bView, nullptr);
  const auto* bArea = dynamic_cast<const HBImageArea*>(bView->GetImageArea());
  ASSERT_NE(bArea, nullptr);
  ASSERT_NE(bArea->GetMarkLines(), nullptr);
  const HMarkLine* mark = bArea->GetMarkLines()->GetLine();
  ASSERT_NE(mark, nullptr) << "the PW line over the B picture";
  EXPECT_GT(mark->GetLayers()[HDMarkLine::GATE_TOP]->GetPointCount(), 0) << "the gate";
  EXPECT_GT(mark->GetLayers()[HDMarkLine::ANGLE]->GetPointCount(), 0) << "the angle mark";
  ExpectGoldenFrame(Golden("convex_pwb"), Composed(), kScreenWidth, kScreenHeight);

  // Review redraws a frozen window of lines from the left edge: the last
  // 100 lines come back as the columns they were drawn as live.
  TImgPageRange pages;
  {
    HCineMemoryAccess cine(CINE_KIND_PW, 0);
    ASSERT_TRUE(cine);
    pages.EndPage = cine->GetLastIndex();
  }
  pages.StartPage = pages.EndPage - 99;
  HRealImgCmd::GetInstance().ShowTimeLinePages(CINE_KIND_PW, &pages);
  const std::vector<uint32_t> review = ScreenArea::Layer();
  for (int32_t y = kStripTop; y < kStripBottom; ++y)
    for (int32_t x = 0; x < 100; ++x)
      ASSERT_EQ(review[static_cast<size_t>(y) * kScreenWidth + kStripLeft + x],
                frame[static_cast<size_t>(y) * kScreenWidth + kStripLeft + kLines - 100 + x])
          << "column " << x << " row " << y;
}

// CW+B with the CW spectrum live: the B picture stays as it was; the CW
// line's samples, far faster than PW's, make a column every sweep time, the
// first ones after the start blank but for the base line; the systolic flow
// stands far above the base line, where PW's rate would alias it.
TEST_F(TimeLinePicture, CwBDrawsTheCwSpectrumBesideTheBPicture) {
  HCwImg cw(nullptr);
  ASSERT_NO_FATAL_FAILURE(RunCwB(cw, kCwStartStep));
  EXPECT_TRUE(g_bModeCw) << "scan mode 4 runs CW";
  EXPECT_FALSE(g_bModeB || g_bModePw || g_bModeM);
  EXPECT_EQ(LinesKept(CINE_KIND_PW, 0), 0) << "nothing in the PW cine";
  ExpectTheSystoleWhereTheAxisPutsIt();
  ExpectGoldenFrame(Golden("convex_cwb"), Composed(), kScreenWidth, kScreenHeight);
}

// At another CW scale the probe samples at the rate the scale sets, so the
// flow stands where that scale's velocity axis puts it (with the probe's
// own rate it stood 39 % too high at this step).
TEST_F(TimeLinePicture, CwBFlowStandsWhereTheAxisOfItsScalePutsIt) {
  HCwImg cw(nullptr);
  ASSERT_NO_FATAL_FAILURE(RunCwB(cw, kCwStartStep - 2));
  EXPECT_EQ(HFeParamFacade::GetCwPrf(), 13334) << "800 kHz over 60";
  ExpectTheSystoleWhereTheAxisPutsIt();
}

// PW+B with the peak curve switched on in the engine's PW record: the time
// line thread draws it over the spectrum, above the base line where the
// simulated vessel's flow comes towards the probe, in nearly every column.
TEST_F(TimeLinePicture, PwBDrawsThePeakCurveOverTheSpectrum) {
  constexpr int32_t kStripBottom = kStripTop + 256;
  HPwImg pw(nullptr);
  ASSERT_NO_FATAL_FAILURE(RunPwBWith(pw, &HRealDImgBePara::MaxVelTrace, kStripBottom));
  constexpr int32_t kLines = kPwLines;
  const std::vector<uint32_t> frame = ScreenArea::Layer();
  int32_t traced = 0, baseRow = -1;
  for (int32_t y = kStripTop; y < kStripBottom && baseRow < 0; ++y)
    if ((frame[static_cast<size_t>(y) * kScreenWidth + kStripLeft + 10] & 0xFFFFFF) == 0xFFFFFF) baseRow = y;
  ASSERT_GT(baseRow, kStripTop);
  for (int32_t x = 0; x < kLines; ++x) {
    int32_t row = -1;
    for (int32_t y = kStripTop; y < kStripBottom && row < 0; ++y)
      if ((frame[static_cast<size_t>(y) * kScreenWidth + kStripLeft + x] & 0xFFFFFF) == HDTraceDrawer::kPeakColour) row = y;
    if (row < 0) continue;
    ++traced;
    EXPECT_LT(row, baseRow) << "column " << x;
  }
  EXPECT_GT(traced, kLines * 3 / 4);
}

// PW+B with the automatic calculation on in the engine's PW record: the
// time-line thread finds the simulated vessel's beats (800 ms, 75 a
// minute) and the PW view shows the marked cycle's values as measured, in
// the strip's velocity, the systolic peak within the scale and above the
// end diastole.
TEST_F(TimeLinePicture, PwBShowsTheAutomaticCalculationOfTheVesselsBeats) {
  constexpr int32_t kStripBottom = kStripTop + 256;
  HPwImg pw(nullptr);
  ASSERT_NO_FATAL_FAILURE(RunPwBWith(pw, &HRealDImgBePara::AutoTraceSwitch, kStripBottom));
  HRealImgTool* tool = HRealImgTool::GetInstance();
  ASSERT_NE(tool, nullptr);
  const HSpecCycleMark mark = tool->GetCycleMark(HSpecAutoCalcView::kPwStrip);
  ASSERT_TRUE(mark.measured) << "no cycle in " << kPwLines << " lines";
  EXPECT_EQ(mark.linePeriod, 8);
  EXPECT_NEAR(60000.0 / (mark.lines * mark.linePeriod), 75.0, 75.0 / 5);
  HPwImageViewLayout layout;
  CreateImageView(SystemLayer(), 3776, layout, HPwImg::kObjectId, nullptr, false);
  auto* view = dynamic_cast<HPwImageView*>(FindObjectById(3776));
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetAutoCalcShow(), nullptr);
  const HPwImgQueryProxy* proxy = view->GetPwProxy();
  ASSERT_NE(proxy, nullptr);
  const float upper = proxy->GetVelocityMax(), lower = proxy->GetVelocityMin();
  EXPECT_EQ(view->GetAutoCalcShow()->GetTexts(), HSpecAutoCalcView::ValueTexts(mark, upper, lower));
  const double perBin = (upper - lower) / 256.0;
  EXPECT_GT(mark.peak * perBin, 20.0);
  EXPECT_LE(mark.peak * perBin, upper);
  EXPECT_LT(mark.endDiastole, mark.peak / 2);
  EXPECT_GT(mark.resistance, 0.5);
  EXPECT_LT(mark.resistance, 1.0);
  ExpectGoldenFrame(Golden("convex_pwb_autocalc"), Composed(), kScreenWidth, kScreenHeight);
}

// CW+B with the automatic calculation on in the engine's CW record: the
// time-line thread finds the simulated vessel's beats on the CW spectrum as
// it does on PW's, and the CW view shows the values in the CW strip's
// velocity. CW does not alias, so the systolic peak reads near the
// vessel's peak velocity along the line (45 cm/s), well inside the scale.
TEST_F(TimeLinePicture, CwBShowsTheAutomaticCalculationOfTheVesselsBeats) {
  ASSERT_NO_FATAL_FAILURE(BThenScanMode(4, false));
  constexpr int32_t kStripBottom = kStripTop + 256;
  const int32_t sn = HBaseImgParam::GetCwSn(0);
  ASSERT_NE(sn, -1);
  HCwImg cw(nullptr);
  PlaceCwStrip(cw, 2, kStripBottom);  // 8 ms a column
  HRealDImgBePara* r = HBeImgParam::GetCwPara(0);
  ASSERT_NE(r, nullptr);
  const int32_t side = SwitchRecord(*r, &HRealDImgBePara::AutoTraceSwitch, true, 1);
  HRealImgCmd::GetInstance().ResetTimeLineStrip(5, sn);
  // 960 blocks of 256 samples, 2.46 s (three beats): 80 values a column.
  constexpr int32_t kBlocks = 960;
  const int32_t kLines = CwLines(kBlocks, 8);
  ASSERT_NO_FATAL_FAILURE(RunSpectrumLines(CINE_KIND_CW, CwBlockUs(), kBlocks, kLines));
  SwitchRecord(*r, &HRealDImgBePara::AutoTraceSwitch, false, side);
  HRealImgTool* tool = HRealImgTool::GetInstance();
  ASSERT_NE(tool, nullptr);
  EXPECT_FALSE(tool->GetCycleMark(HSpecAutoCalcView::kPwStrip).valid) << "nothing on the PW strip";
  const HSpecCycleMark mark = tool->GetCycleMark(HSpecAutoCalcView::kCwStrip);
  ASSERT_TRUE(mark.measured) << "no cycle in " << kLines << " lines";
  EXPECT_EQ(mark.linePeriod, 8);
  EXPECT_NEAR(60000.0 / (mark.lines * mark.linePeriod), 75.0, 75.0 / 5);
  CreateImageView(SystemLayer(), VIEW_ID_SINGLE_CW, HCwImageViewLayout{}, HCwImg::kObjectId, nullptr, false);
  auto* view = dynamic_cast<HCwImageView*>(FindObjectById(VIEW_ID_SINGLE_CW));
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetAutoCalcShow(), nullptr);
  const HCwImgQueryProxy* proxy = view->GetCwProxy();
  ASSERT_NE(proxy, nullptr);
  const float upper = proxy->GetVelocityMax(), lower = proxy->GetVelocityMin();
  EXPECT_EQ(view->GetAutoCalcShow()->GetTexts(), HSpecAutoCalcView::ValueTexts(mark, upper, lower));
  const double perBin = (upper - lower) / 256.0;
  EXPECT_NEAR(mark.peak * perBin, 45.0, 45.0 * 0.25);
  EXPECT_LT(mark.peak * perBin, upper * 0.8) << "no flow at the scale's end";
  EXPECT_LT(mark.endDiastole, mark.peak / 2);
  EXPECT_GT(mark.resistance, 0.5);
  EXPECT_LT(mark.resistance, 1.0);
  ExpectGoldenFrame(Golden("convex_cwb_autocalc"), Composed(), kScreenWidth, kScreenHeight);
}

// B with colour at the colour frame rate: the probe plays the sequence the
// front end wrote, a frame at the period that sequence takes, and the rate
// the front end states (the one the screen shows) is that period's; every
// frame the probe makes becomes a picture on the screen. A faster colour
// scale (a higher PRF) makes the frames come faster, and the stated rate
// follows.
// The fake clock makes a frame the moment the last one is read, not a
// colour period later: the 2-D thread's one wake-up for all the frames that
// came while it was busy (it shows the newest) would then swallow frames
// that at the true period, hundreds of milliseconds for a step of tens,
// each get their own. So the next frame is made once the 2-D thread has
// taken the last one, as the true period lets it.
TEST_F(TimeLinePicture, BcShowsEveryColourFrameAtTheStatedRate) {
  ASSERT_TRUE(HImagingStarter::Instance().GoLive(&screen, kBRect));
  HSImgApp* proc = HVirtualMachine::GetInstance().ProcThread();
  ASSERT_NE(proc, nullptr) << "no 2-D thread";
  // One frame made on the fake clock and read by the engine; the clock time
  // it took.
  auto makeFrame = [&](int32_t i) -> int32_t {
    const uint32_t read = imaging.sim->ColourFramesRead();
    const int32_t period = imaging.sim->BFramePeriodUs();
    clock.AdvanceUs(period);
    if (!Eventually([&] { return imaging.sim->ColourFramesRead() > read; })) {
      ADD_FAILURE() << "frame " << i << " not read";
      return 0;
    }
    return period;
  };
  // The scale the next test's pictures are made with stays as it was.
  const int32_t startScale = GetFeParaInfo().C_Scale_Level;
  double slower = 0;
  for (const int32_t scale : {4, 10}) {
    SCOPED_TRACE(testing::Message() << "colour scale " << scale);
    HImagingStarter::Instance().Freeze();
    HFeParamFacade::BeginParaChange();
    HFeParamFacade::SetScanMode(8);
    HFeParamFacade::SetCScale(scale);
    HFeParamFacade::EndParaChange();
    HImagingStarter::Instance().Unfreeze();
    // The frames of the mode before, the ones the engine takes to fill its
    // pipeline and the pictures it leaves undrawn after a start go by, until
    // the first picture of this scale.
    const int64_t before = screen.Pictures().Count();
    for (int32_t i = 0; i < kMaxFrames && screen.Pictures().Count() == before; ++i) {
      ASSERT_GT(makeFrame(i), 0);
    }
    ASSERT_TRUE(screen.Pictures().WaitUntil(before + 1)) << "no colour picture came";
    constexpr int32_t kFrames = 24;
    const int64_t pictures = screen.Pictures().Count();
    int64_t us = 0;
    int32_t made = 0;
    for (; made < kFrames; ++made) {
      const int64_t steps = proc->Displayed();
      const int32_t period = makeFrame(made);
      if (period == 0) break;
      us += period;
      if (!Eventually([&] { return proc->Displayed() > steps; })) {
        ADD_FAILURE() << "frame " << made << " read but not processed";
        break;
      }
      // One miss ends the run: the frames after it would each wait out the
      // patience in vain.
      if (!screen.Pictures().WaitUntil(pictures + made + 1)) {
        ADD_FAILURE() << "frame " << made << " not shown";
        break;
      }
    }
    ASSERT_GT(us, 0);
    EXPECT_GE(screen.Pictures().Count() - pictures, kFrames) << "frames made but not shown";
    const double stated = GetFeRegImage().GetFrameRate();
    const double rate = made * 1e6 / static_cast<double>(us);
    EXPECT_NEAR(rate, stated, 0.1 * stated) << "made " << rate << " a second, stated " << stated;
    if (slower > 0) {
      EXPECT_GT(stated, slower * 1.1) << "a faster scale, frames no faster";
    }
    slower = stated;
  }
  HImagingStarter::Instance().Freeze();
  HFeParamFacade::BeginParaChange();
  HFeParamFacade::SetCScale(startScale);
  HFeParamFacade::EndParaChange();
}

// B with colour flow on the composed screen: the vessel coloured inside the
// colour box, the box's outline over the picture where the engine colours,
// and the legend beside the picture with the colour map left of the gray
// bar.
TEST_F(TimeLinePicture, BcShowsTheColouredVesselInsideItsBoxAndTheColourMap) {
  // Straight into B with colour, as the scan-mode parameter's batch sets it.
  ASSERT_TRUE(HImagingStarter::Instance().GoLive(&screen, kBRect));
  HImagingStarter::Instance().Freeze();
  HFeParamFacade::BeginParaChange();
  HFeParamFacade::SetScanMode(8);
  SimImaging::PlaceColourBox();
  HFeParamFacade::EndParaChange();
  EXPECT_TRUE(g_bModeB && g_bModeC) << "scan mode 8 runs B with colour";
  HImagingStarter::Instance().Unfreeze();
  // Frames of the new mode, one at a time (its B and then its colour lines
  // read before the next is due), until colour pictures came.
  constexpr int32_t kPictures = 12;
  const int64_t pictures = screen.Pictures().Count();
  for (int32_t i = 0; i < kMaxFrames && screen.Pictures().Count() < pictures + kPictures; ++i) {
    const uint32_t read = imaging.sim->ColourFramesRead();
    clock.AdvanceUs(imaging.sim->BFramePeriodUs());
    ASSERT_TRUE(Eventually([&] { return imaging.sim->ColourFramesRead() > read; })) << "frame " << i << " not read";
  }
  ASSERT_TRUE(screen.Pictures().WaitUntil(pictures + kPictures)) << "no colour picture came";
  HImagingStarter::Instance().Freeze();
  const std::vector<uint32_t> picture = ScreenArea::Layer();

  // The B image with colour on, as the front end's colour kind leaves it;
  // the legend asks its transmitter for the gray map, as in the program.
  struct Transmitter : HObject {
    Transmitter() : HObject(nullptr, 3794) {}
    void OnMail(HMessage& r) override { r.result = SendMail(kBImageId, r.mailId, r.param, r.data); }
  } transmitter;
  HBCImg image(nullptr, kBImageId);
  ASSERT_EQ(image.GetImgIndex(), 0) << "the live area's image";
  image.GetParaRec().colorMode = 1;
  image.SetImageRect(kBRect.left, kBRect.top, kBRect.Width(), kBRect.Height());
  image.Unfreeze();

  HBImageViewLayout layout;
  layout.colorBar.barItem.visible = true;
  layout.colorBar.colorBar.Place(DSC_WIDTH + 40, 60, 12, 256);
  layout.colorBar.grayBar.Place(DSC_WIDTH + 52, 60, 6, 256);
  CreateImageView(SystemLayer(), 3762, layout, kBImageId, nullptr, true);
  auto* view = dynamic_cast<HBImageView*>(FindObjectById(3762));
  ASSERT_NE(view, nullptr);
  const auto* area = dynamic_cast<const HBImageArea*>(view->GetImageArea());
  ASSERT_NE(area, nullptr);
  ASSERT_NE(area->GetColorBoxFinder(), nullptr) << "colour on brings the box's outline";
  const HComboColorBar* legend = view->GetColorLegend();
  ASSERT_NE(legend, nullptr);
  ASSERT_NE(legend->GetColorBar(), nullptr) << "the colour map beside the gray bar";
  ASSERT_NE(legend->GetGrayBar(), nullptr);
  const std::vector<uint32_t> frame = Composed();
  const auto at = [&](const std::vector<uint32_t>& p, int32_t x, int32_t y) {
    return p[static_cast<size_t>(y) * kScreenWidth + x] & 0xFFFFFF;
  };
  auto coloured = [](uint32_t p) { return ((p >> 16) & 0xFF) != ((p >> 8) & 0xFF) || (p & 0xFF) != ((p >> 8) & 0xFF); };

  // Colour only where the engine's colour table fills from inside the box.
  const HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(0);
  ASSERT_TRUE(r->colourOn);
  const HColourWindow box = r->colourWindow;
  std::vector<bool> inBox(static_cast<size_t>(kScreenWidth) * kScreenHeight, false);
  for (const DscCoefEntry& e : r->colourTable)
    if (e.line >= box.firstLine && e.line < box.lastLine && e.sample >= box.firstSample && e.sample + 1 < box.lastSample)
      inBox[static_cast<size_t>(e.dst / DSC_WIDTH) * kScreenWidth + static_cast<size_t>(e.dst % DSC_WIDTH)] = true;
  int64_t inside = 0, strays = 0;
  for (int32_t y = 0; y < DSC_HEIGHT; ++y)
    for (int32_t x = 0; x < DSC_WIDTH; ++x) {
      if (!coloured(at(picture, x, y))) continue;
      (inBox[static_cast<size_t>(y) * kScreenWidth + x] ? inside : strays) += 1;
    }
  EXPECT_GT(inside, 500) << "the vessel is coloured";
  EXPECT_EQ(strays, 0) << "coloured pixels outside the colour box";
  // The outline lies on the screen round the coloured pixels: every row
  // with colour has outline pixels on both sides of it (the outline is
  // drawn to whole pixels, the colour table fills to its own).
  constexpr int32_t kOutlineSlack = 2;
  const uint32_t outline = static_cast<uint32_t>(FINDER_IDLE_COLOR) & 0xFFFFFF;
  int32_t rowsChecked = 0;
  for (int32_t y = 0; y < DSC_HEIGHT; ++y) {
    int32_t first = -1, last = -1;
    for (int32_t x = 0; x < DSC_WIDTH; ++x)
      if (coloured(at(picture, x, y))) {
        if (first < 0) first = x;
        last = x;
      }
    if (first < 0) continue;
    bool left = false, right = false;
    for (int32_t x = 0; x < DSC_WIDTH; ++x) {
      if (at(frame, x, y) != outline) continue;
      left = left || x <= first + kOutlineSlack;
      right = right || x >= last - kOutlineSlack;
    }
    EXPECT_TRUE(left && right) << "row " << y << " colour " << first << ".." << last;
    ++rowsChecked;
  }
  EXPECT_GT(rowsChecked, 10);
  // The legend: the colour column runs from the fastest flow towards the
  // probe on top to the fastest away at the bottom, beside the gray column.
  const HRect colour = legend->GetColorBar()->GetRect();
  const HRect gray = legend->GetGrayBar()->GetRect();
  EXPECT_EQ(gray.left, colour.right);
  const uint32_t top = at(frame, colour.left, colour.top), bottom = at(frame, colour.left, colour.bottom - 1);
  EXPECT_GT((top >> 16) & 0xFF, top & 0xFF) << "warm on top";
  EXPECT_GT(bottom & 0xFF, (bottom >> 16) & 0xFF) << "cold at the bottom";
  EXPECT_FALSE(coloured(at(frame, gray.left, gray.top)));
  EXPECT_NE(at(frame, gray.left, gray.top), 0u) << "the gray column's brightest entry on top";
  ExpectGoldenFrame(Golden("convex_bc"), frame, kScreenWidth, kScreenHeight);
}

// Anatomical M beside B: the B picture of the scan mode that samples it,
// the edited line drawn down the middle of the picture in the moving colour
// with its arrow and handle, the strip's area beside it.
TEST_F(TimeLinePicture, AmbDrawsTheEditedLineOverTheBPicture) {
  ASSERT_NO_FATAL_FAILURE(BThenScanMode(0x11, true));
  EXPECT_TRUE(g_bModeB) << "the B picture goes on while anatomical M samples it";
  HImagingStarter::Instance().Freeze();
  // What the display mode routes: the current B and anatomical M images
  // behind their transmitters, and the switch on.
  struct Stand : HObject {
    Stand(int32_t id, int32_t to) : HObject(nullptr, id), target(to) {}
    void OnMail(HMessage& r) override {
      r.result = target != 0 ? SendMail(target, r.mailId, r.param, r.data) : (r.mailId == 25132 ? 1 : 0);
    }
    int32_t target;
  } bTransmitter(3794, kBImageId), amTransmitter(3884, HAMImg::kObjectId), amSwitch(3898, 0);
  HBCImg image(nullptr, kBImageId);
  FillConvexBScan(image.GetParaRec());
  image.SetImageRect(kBRect.left, kBRect.top, kBRect.Width(), kBRect.Height());
  image.Unfreeze();
  HAMImg am(nullptr);
  am.SetImageRect(kStripLeft, kStripTop, kStripRight - kStripLeft, 400);
  am.SetActive(true);
  am.Unfreeze();
  HAnatomicMMarkCtrl lines(nullptr);
  lines.SendMail(HAnatomicMMarkCtrl::kObjectId, 25129, 0, 1);
  ASSERT_NE(lines.GetLines(), nullptr);
  ASSERT_EQ(am.GetLineSet().GetModel(1).state, 1) << "the middle line is placed and edited";

  HBImageViewLayout bLayout;
  bLayout.colorBar.barItem.visible = false;
  CreateImageView(SystemLayer(), VIEW_ID_AMB_B, bLayout, kBImageId, nullptr, false);
  HAMImageViewLayout amLayout;
  amLayout.colorBar.barItem.visible = false;
  CreateImageView(SystemLayer(), VIEW_ID_AMB_AM, amLayout, HAMImg::kObjectId, nullptr, false);
  auto* view = dynamic_cast<HBImageView*>(FindObjectById(VIEW_ID_AMB_B));
  ASSERT_NE(view, nullptr);
  const auto* area = dynamic_cast<const HBImageArea*>(view->GetImageArea());
  ASSERT_NE(area, nullptr);
  ASSERT_NE(area->GetAmLines(), nullptr);
  ASSERT_NE(area->GetAmLines()->GetLine(1), nullptr);
  auto* amView = dynamic_cast<HAMImageView*>(FindObjectById(VIEW_ID_AMB_AM));
  ASSERT_NE(amView, nullptr);
  EXPECT_NE(dynamic_cast<const HAMImageArea*>(amView->GetImageArea()), nullptr);
  const std::vector<uint32_t> frame = Composed();
  // The line: pixels of the moving colour in most rows of the picture, all
  // of them near its middle column.
  const auto moving = static_cast<uint32_t>(::Layout("Kavrin_MOVE_LINE_COLOR")) & 0xFFFFFF;
  int32_t rows = 0;
  for (int32_t y = 0; y < DSC_HEIGHT; ++y) {
    bool lit = false;
    for (int32_t x = 0; x < DSC_WIDTH; ++x) {
      if ((frame[static_cast<size_t>(y) * kScreenWidth + x] & 0xFFFFFF) != moving) continue;
      EXPECT_NEAR(x, DSC_WIDTH / 2, 8) << "row " << y;
      lit = true;
    }
    rows += lit ? 1 : 0;
  }
  EXPECT_GT(rows, DSC_HEIGHT / 2);
  ExpectGoldenFrame(Golden("convex_amb"), frame, kScreenWidth, kScreenHeight);
}

// The automatic calculation on every probe against the phantom's own values:
// the gate on the vessel's axis along the probe's Zivudid line, a PW scale
// that holds the systolic shift at the frequency the probe transmits, and
// the velocities read along the beam (no angle correction), on the
// dominant side the program traces by default. What the vessel really does
// there comes from the phantom's definition, worked out by a Python tool of
// its own. Both calculations are checked: the imaging side's, live, and the
// measurement side's, which reads the marked cycle's envelope back from the
// strip when the spectrum is frozen. Over several beats the peak and the
// end diastole lie within a bin of the vessel's, the heart rate and the
// resistance index within 5 %, and so, live, do the mean and the
// pulsatility; frozen those lie within the bounds said below.
struct AutoCalcProbe {
  uint8_t id;
  uint16_t code;
  const char* name;
};

class AutoCalcAgainstPhantom : public TimeLinePicture, public ::testing::WithParamInterface<AutoCalcProbe> {
 protected:
  uint8_t ProbeId() const override { return GetParam().id; }
  uint16_t ProbeCode() const override { return GetParam().code; }
  // An artery that flows between beats: an end diastole to measure.
  static constexpr double kFloor = 0.15;
  double DiastolicFloor() const override { return kFloor; }
  struct Truth {
    double ps = 0, ed = 0, mean = 0, pi = 0, ri = 0, hr = 0;
  };
  static bool PhantomTruth(const HSimZivudidBeam& b, Truth& t) {
    const std::string tool = std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/doppler_cycle.py";
    const auto num = [](double v) {
      char text[40];
      std::snprintf(text, sizeof text, "%.9g", v);
      return std::string(text);
    };
    const ProgramResult r = RunProgram(
        {"/usr/bin/python3", tool, num(b.x0), num(b.z0), num(b.angle), num(b.gateMm), num(b.gateLengthMm), num(kFloor)});
    return r.status == 0 && std::sscanf(r.out.c_str(), "%lf %lf %lf %lf %lf %lf", &t.ps, &t.ed, &t.mean, &t.pi,
                                        &t.ri, &t.hr) == 6;
  }
};

TEST_P(AutoCalcAgainstPhantom, TheCyclesValuesAreTheVesselsOwn) {
  ASSERT_NO_FATAL_FAILURE(BThenScanMode(5, false));
  // The gate where the probe's Zivudid line crosses the vessel's axis, and
  // the lowest scale whose upper half holds the systole with a quarter to
  // spare. The probe may steer its line once the Doppler sequence runs, so
  // both are set again until the beam stands still.
  HSimZivudidBeam beam = imaging.sim->ZivudidBeam();
  Truth truth;
  for (int32_t round = 0; round < 3; ++round) {
    const double axisCos = 1.0 / std::sqrt(1.0 + HSimPhantom::kVesselTilt * HSimPhantom::kVesselTilt);
    const double axisSin = HSimPhantom::kVesselTilt * axisCos;
    const double d0 = (beam.z0 - HSimPhantom::kVesselDepthMm) * axisCos - beam.x0 * axisSin;
    const double k = std::cos(beam.angle) * axisCos - std::sin(beam.angle) * axisSin;
    ASSERT_GT(std::fabs(k), 0.1);
    HFeParamFacade::SetPwGateSize(0.2f);
    HFeParamFacade::SetPwGatePosition(static_cast<float>(-d0 / k / 10.0));
    ASSERT_TRUE(PhantomTruth(imaging.sim->ZivudidBeam(), truth));
    const double shiftHz = 2.0 * truth.ps / 100.0 * imaging.sim->ZivudidBeam().transmitHz / 1540.0;
    int32_t level = 0;
    for (; level < 30; ++level) {
      HFeParamFacade::SetPwScale(level);
      if (GetFeParaInfo().D_Prf * 1000.0 / 2.0 > 1.25 * shiftHz) break;
    }
    ASSERT_LT(level, 30) << "no scale holds " << shiftHz << " Hz";
    const HSimZivudidBeam now = imaging.sim->ZivudidBeam();
    const bool still = now.angle == beam.angle && now.x0 == beam.x0 && now.z0 == beam.z0;
    beam = now;
    if (still && round > 0) break;
  }
  ASSERT_TRUE(PhantomTruth(beam, truth));
  const double prf = GetFeParaInfo().D_Prf * 1000.0;
  constexpr int32_t kStripBottom = kStripTop + 256;
  HPwImg pw(nullptr);
  HPwImgParaRec rec;
  PlacePwStrip(pw, rec, kStripBottom);
  rec.prf = static_cast<int32_t>(std::lround(prf));
  rec.txFreq = static_cast<float>(beam.transmitHz);
  pw.ApplyParaRec(rec);
  HRealDImgBePara* r = HBeImgParam::GetPwPara(0);
  ASSERT_NE(r, nullptr);
  const int32_t side = SwitchRecord(*r, &HRealDImgBePara::AutoTraceSwitch, true, 1);
  HRealImgCmd::GetInstance().ResetTimeLineStrip(4, HBaseImgParam::GetPwSn(0));
  const HVelocityPair axis = PwVelocityRange(static_cast<float>(rec.prf), rec.txFreq, 0, 0);
  const double perBin = (axis.top - axis.bottom) / 256.0;

  // The measurement side's reading: the strip's envelope of the marked
  // columns over the strip's scales as the program describes them (the
  // axis the strip shows, its ends on the first and last rows, the zero
  // line's row rounded).
  struct StripEnvelope : HMeasImgInterface {
    bool ReadEnvelopeColumns(int32_t first, int32_t last, int32_t kind, std::vector<int16_t>& out) override {
      out.clear();
      int16_t trace[3];
      for (int32_t c = first; c <= last; ++c)
        out.push_back(HRealImgTool::GetInstance()->ReadColumnTrace(HSpecAutoCalcView::kPwStrip, c, trace)
                          ? trace[kind]
                          : int16_t{-1});
      return true;
    }
  } strip;
  HMeasAreaDesc region;
  region.type = HMeasAreaDesc::kSpectrum;
  region.width = kStripRight - kStripLeft;
  region.height = kStripBottom - kStripTop;
  const HPwImgQueryProxy* shown = pw.GetQueryProxy();
  ASSERT_NE(shown, nullptr);
  ASSERT_FALSE(shown->IsReversed());
  region.d.velocityScale = (shown->GetVelocityMax() - shown->GetVelocityMin()) / static_cast<float>(region.height - 1);
  region.d.baselineRow = static_cast<int32_t>(shown->GetVelocityMax() / region.d.velocityScale + 0.50001f);
  // The marked cycle's values as the measurement side reads them from the
  // strip's envelope, which a freeze keeps as it stands.
  const auto measured = [&](const HSpecCycleMark& m, HPWAutoResult& out) {
    region.d.timeScale = static_cast<float>(m.linePeriod);
    const HPWAutoTraceSegment segment =
        MakeAutoTraceSegment(m.valid, m.measured, m.startColumn, m.endColumn, m.side, false);
    std::vector<int16_t> rows, xs;
    ASSERT_TRUE(HPWAutoCalcEngine::ReadCycleEnvelope(strip, segment, region, rows));
    HPWAutoCalcEngine::LevelsToRegionRows(rows, region);
    for (int32_t c = m.startColumn; c <= m.endColumn; ++c) xs.push_back(static_cast<int16_t>(c));
    out = HPWAutoCalcEngine::Calculate(xs, rows, region);
    ASSERT_EQ(out.state, 0);
  };

  // A beat's trace stands high or low as its blood's speckle falls, so the
  // values are those of several beats, each of other blood, taken as the
  // program measures them: every cycle the imaging side measures, live,
  // and every cycle it marks on the strip as the measurement side reads it.
  struct Values {
    double ps = 0, ed = 0, mean = 0, ri = 0, pi = 0, hr = 0;
  };
  constexpr size_t kCycles = 8;
  std::vector<Values> live, frozen;
  const int64_t blockUs = std::llround(imaging.sim->Timing().PulsePeriodUs() * 256);
  ASSERT_GT(blockUs, 0);
  // Half a beat at a time: no two cycles end within one step.
  const auto stepBlocks = static_cast<int32_t>(400.0e3 / static_cast<double>(blockUs)) + 1;
  int32_t blocks = 0;
  // The first cycle the program measures runs from the strip's first
  // lines, before the trace stood on a beat: it is left out.
  HSpecCycleMark lastLive, lastMarked;
  bool first = true;
  HImagingStarter::Instance().Unfreeze();
  for (int32_t step = 0; step < 40 && (live.size() < kCycles || frozen.size() < kCycles); ++step) {
    clock.AdvanceUs(stepBlocks * blockUs);
    blocks += stepBlocks;
    ASSERT_TRUE(Eventually([&] { return imaging.sim->TimeLineBlocksMade() >= blocks; }));
    const auto lines = static_cast<int32_t>(blocks * blockUs / 8000) - 8;
    ASSERT_TRUE(Eventually([&] { return LinesKept(CINE_KIND_PW, 0) >= lines; })) << LinesKept(CINE_KIND_PW, 0);
    const HSpecCycleMark m = HRealImgTool::GetInstance()->GetCycleMark(HSpecAutoCalcView::kPwStrip);
    if (!m.measured) continue;
    EXPECT_EQ(m.side, 1);
    if (first) {
      lastLive = lastMarked = m;
      first = false;
      continue;
    }
    if (live.size() < kCycles && (m.peak != lastLive.peak || m.endDiastole != lastLive.endDiastole ||
                                  m.lines != lastLive.lines || m.mean != lastLive.mean)) {
      live.push_back({m.peak * perBin, m.endDiastole * perBin, m.mean * perBin, m.resistance, m.pulsatility,
                      60000.0 / (m.lines * m.linePeriod)});
      lastLive = m;
    }
    if (m.valid && frozen.size() < kCycles &&
        (m.startColumn != lastMarked.startColumn || m.endColumn != lastMarked.endColumn)) {
      HPWAutoResult got;
      ASSERT_NO_FATAL_FAILURE(measured(m, got));
      const float* f = got.values;
      frozen.push_back({f[HPWAutoResult::PS], f[HPWAutoResult::ED], f[HPWAutoResult::TAMAX], f[HPWAutoResult::RI],
                        f[HPWAutoResult::PI], f[HPWAutoResult::HR]});
      lastMarked = m;
    }
  }
  ASSERT_EQ(live.size(), kCycles);
  ASSERT_EQ(frozen.size(), kCycles);
  // Speckle moves the trace of slow flow by a bin (the systole's by
  // several), and a null drops a line of it to the noise, which the
  // calculation passes over: live, every beat's end diastole lies within
  // the bin next to the vessel's, whole bins as the trace reads them.
  for (size_t c = 0; c < live.size(); ++c) {
    EXPECT_NEAR(live[c].ed, truth.ed, 1.5 * perBin) << "beat " << c;
  }
  HImagingStarter::Instance().Freeze();
  SwitchRecord(*r, &HRealDImgBePara::AutoTraceSwitch, false, side);
  // Frozen, the measurement side reads the last marked cycle from the strip
  // on the scale the strip shows: within a bin of the imaging side's peak.
  const HSpecCycleMark mark = HRealImgTool::GetInstance()->GetCycleMark(HSpecAutoCalcView::kPwStrip);
  ASSERT_TRUE(mark.measured);
  ASSERT_TRUE(mark.valid) << "the cycle is marked on the strip";
  HPWAutoResult last;
  ASSERT_NO_FATAL_FAILURE(measured(mark, last));
  EXPECT_NEAR(last.values[HPWAutoResult::PS], mark.peak * perBin, perBin);

  // Over the beats the trace stands at the fastest blood, not a window's
  // lobe nor the smoother's tails above it, also for slow flow far above
  // the noise (the late diastole): the peak and the end diastole lie within
  // a bin of the vessel's. Live and frozen, the calculation takes back the
  // time the analysis window widens each flank of the flow by, so the mean
  // and the pulsatility lie within 5 %.
  const auto average = [](const std::vector<Values>& v) {
    Values a;
    for (const Values& c : v) {
      a.ps += c.ps / static_cast<double>(v.size());
      a.ed += c.ed / static_cast<double>(v.size());
      a.mean += c.mean / static_cast<double>(v.size());
      a.ri += c.ri / static_cast<double>(v.size());
      a.pi += c.pi / static_cast<double>(v.size());
      a.hr += c.hr / static_cast<double>(v.size());
    }
    return a;
  };
  struct Reading {
    const char* name;
    Values got;
  } const readings[] = {{"live", average(live)}, {"frozen", average(frozen)}};
  for (const Reading& reading : readings) {
    SCOPED_TRACE(reading.name);
    const Values& got = reading.got;
    std::printf("%s %s: PS %.2f (%.2f) ED %.2f (%.2f) mean %.2f (%.2f) RI %.3f (%.3f) PI %.3f (%.3f) HR %.1f (%.1f)\n",
                GetParam().name, reading.name, got.ps, truth.ps, got.ed, truth.ed, got.mean, truth.mean, got.ri,
                truth.ri, got.pi, truth.pi, got.hr, truth.hr);
    EXPECT_NEAR(got.ps, truth.ps, perBin);
    EXPECT_NEAR(got.ed, truth.ed, perBin);
    EXPECT_NEAR(got.hr, truth.hr, truth.hr * 0.05);
    EXPECT_NEAR(got.ri, truth.ri, truth.ri * 0.05);
    EXPECT_GE(got.mean, truth.mean * 0.95);
    EXPECT_LE(got.mean, truth.mean * 1.05);
    EXPECT_NEAR(got.pi, truth.pi, truth.pi * 0.05);
  }
}

INSTANTIATE_TEST_SUITE_P(Probes, AutoCalcAgainstPhantom,
                         ::testing::Values(AutoCalcProbe{5, 0, "linear"}, AutoCalcProbe{33, 0, "convex"},
                                           AutoCalcProbe{115, 7350, "phased"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
