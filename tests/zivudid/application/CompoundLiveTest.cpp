// B spatial compounding in the whole running program on the simulated
// linear probe: its function (the "Strovi" soft key's) turns scan mode 3 on
// with the probe's three steering angles, the probe then fires its frames
// at the three angles in turn, and every B frame the acquisition cine keeps
// is the compound of the newest frame of each angle. The probe sends the
// same echoes in every frame here, so that the compound can be computed
// from a frame taken before; off again, the frames are kept as acquired.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AppFixture.h"
#include "UltraSys/ImagingTreeSupport.h"
#include "support/FindBArea.h"
#include "support/ImageArea.h"
#include "zivudid/component/imaging/views/HMarkLines.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/component/imaging/views/HMarkImgQuery.h"
#include <SDL2/SDL_keycode.h>

#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/Gui/HMultiButtonResManager.h"
#include "zivudid/application/Gui/HParamMultiButton.h"
#include "zivudid/framework/widgets/HMenuParamItems.h"
#include "zivudid/framework/widgets/HParamTouchPadButton.h"
#include "zivudid/application/UltraSys/Image/Algm/HSpatialCompounder.h"
#include "zivudid/application/UltraSys/Para/HBDispLineRange.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HCDspPara.h"
#include "zivudid/application/UltraSys/Para/HCScanPara.h"
#include "zivudid/application/UltraSys/Para/HECGScanPara.h"
#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HEcgCtrl.h"
#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HSimEcgModule.h"
#include "zivudid/application/UltraSys/Para/HStrEmitRangeLinkage.h"
#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "zivudid/application/UltraSys/Para/HScanZoom.h"
#include "zivudid/application/UltraSys/Para/HSteerPara.h"
#include "zivudid/component/imaging/marks/HImgZoomCtrl.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/component/imaging/views/HFuncCatalogConverters.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

// x = at + lean * y through points (x, y), by least squares; the lean is
// NaN with too few points or rows to tell.
struct Line {
  double lean = std::nan("");
  int64_t points = 0;
};
Line FitAcrossRows(const std::vector<std::pair<double, double>>& points) {
  Line line;
  line.points = static_cast<int64_t>(points.size());
  double sx = 0, sy = 0, syy = 0, sxy = 0;
  for (const auto& [x, y] : points) sx += x, sy += y, syy += y * y, sxy += x * y;
  const double n = static_cast<double>(points.size()), spread = n * syy - sy * sy;
  if (points.size() >= 10 && spread > 0) line.lean = (n * sxy - sx * sy) / spread;
  return line;
}

// The side edges of the colour box's outline on the screen: the pixels of
// the user interface's layer in the outline's moving colour over the
// picture, clear of its top and bottom edges, on either side of the box's
// middle (which leans with the box: it runs through the middles of the rows
// that hold both sides).
struct Sides {
  Line left, right;
};
Sides OutlineSides(const HViewRect& rect) {
  constexpr int32_t kClearOfTopAndBottom = 5;
  const std::vector<uint32_t> ui = ScreenArea::UiLayer();
  const int32_t width = GetDisplayDevice(0)->GetWidth();
  const auto moving = static_cast<uint32_t>(::Layout("Kavrin_MOVE_LINE_COLOR")) & 0xFFFFFF;
  std::map<int32_t, std::pair<int32_t, int32_t>> rows;  // y: leftmost, rightmost
  std::vector<std::pair<int32_t, int32_t>> pixels;
  for (int32_t y = rect.top; y < rect.bottom; ++y)
    for (int32_t x = rect.left; x < rect.right; ++x) {
      if ((ui[static_cast<size_t>(y) * width + x] & 0xFFFFFF) != moving) continue;
      pixels.emplace_back(x, y);
      auto [at, added] = rows.try_emplace(y, x, x);
      if (!added) at->second.second = x;
    }
  if (rows.size() < 20) return {};
  int32_t widest = 0;
  for (const auto& [y, span] : rows) widest = std::max(widest, span.second - span.first);
  std::vector<std::pair<double, double>> middles;
  for (const auto& [y, span] : rows)
    if (span.second - span.first > widest / 2) middles.emplace_back((span.first + span.second) / 2.0, y);
  const Line middle = FitAcrossRows(middles);
  if (std::isnan(middle.lean)) return {};
  double at = 0;
  for (const auto& [x, y] : middles) at += x - middle.lean * y;
  at /= static_cast<double>(middles.size());
  const int32_t top = rows.begin()->first + kClearOfTopAndBottom, bottom = rows.rbegin()->first - kClearOfTopAndBottom;
  std::vector<std::pair<double, double>> left, right;
  for (const auto& [x, y] : pixels) {
    if (y < top || y > bottom) continue;
    (x < at + middle.lean * y ? left : right).emplace_back(x, y);
  }
  return {FitAcrossRows(left), FitAcrossRows(right)};
}

// The lean of a line of the live picture as the engine converts it:
// picture columns across per row down, through the middles of the columns
// the entries of its table (the colour table or B slot 1) fill in each row.
enum class Converted { kColour, kB };
double ConvertedLineLean(Converted which, int32_t line) {
  std::map<int32_t, std::pair<double, int32_t>> rows;  // row: column sum, count
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    const HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(0);
    if (!r) return std::nan("");
    for (const DscCoefEntry& e : which == Converted::kColour ? r->colourTable : r->bTables[1]) {
      if (e.line != line || e.dst <= 0) continue;
      auto& [sum, n] = rows[e.dst / DSC_WIDTH];
      sum += e.dst % DSC_WIDTH;
      ++n;
    }
  }
  std::vector<std::pair<double, double>> middles;
  for (const auto& [row, columns] : rows) middles.emplace_back(columns.first / columns.second, row);
  return FitAcrossRows(middles).lean;
}

class CompoundLive : public AppFixture {
 protected:
  static constexpr int32_t kCompoundFunction = 53492;
  static constexpr size_t kHeader = 32, kLine = 512;
  // The first samples of a line carry the probe's line stamps, which differ
  // from frame to frame; the compound takes them into the columns below this.
  static constexpr int32_t kFirstCompared = 12;
  // The B picture's width is measured on the screen, which needs a display.
  CompoundLive() : CompoundLive(WithLinearProbe) {}
  explicit CompoundLive(void (*prepare)(const TempRoot& root)) : AppFixture(prepare) {
    started = StartDisplay(&presenter);
  }
  ~CompoundLive() override {
    app->ReleaseUiSources();
    if (started) StopDisplay();
    unsetenv("HALCYRA_SIM_PROBE");
  }
  void SetUp() override {
    ASSERT_TRUE(started);
    Pump();
    ASSERT_EQ(Mode(), 0x1101) << "B imaging";
    probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
    ASSERT_NE(probe, nullptr);
    probe->SetStillFrames(true);
  }
  static int32_t Compounding() {
    HObject asker;
    return static_cast<int32_t>(asker.SendMail(HBFrameComp::kObjectId, HBFrameComp::kMailId, 9, 0));
  }
  static int32_t ImageId() {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    return HBeImgParam::GetInstance()->GetRecord(0)->imageId;
  }
  // New frames, then frozen so that the cine stands still while its newest
  // frame is read (from its header on), then live again.
  std::vector<uint8_t> NewestAcquired() {
    const uint32_t before = probe->FramesRead();
    EXPECT_TRUE(Eventually([&] { return probe->FramesRead() > before + 6 && StoredFrames(CINE_KIND_2D) > 0; }))
        << "no frames come";
    ToggleFreeze();
    EXPECT_TRUE(Eventually(Frozen));
    std::vector<uint8_t> frame;
    {
      HCineMemoryAccess cine(CINE_KIND_PRE_2D, ImageId());
      if (cine && cine->GetFrameCount() > 0) {
        frame.resize(static_cast<size_t>(cine->GetFrameSize()));
        if (!cine->ReadFrame(frame.data(), cine->GetFrameSize(), cine->GetLastIndex())) frame.clear();
      }
    }
    ToggleFreeze();
    EXPECT_TRUE(Eventually([] { return !Frozen(); }));
    return frame;
  }
  // Bytes that differ between two frames over the grid's compared columns.
  static int32_t Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int32_t rows,
                             int32_t cols) {
    int32_t n = 0;
    for (int32_t r = 0; r < rows; ++r)
      for (int32_t c = kFirstCompared; c < cols; ++c) n += a[kHeader + r * kLine + c] != b[kHeader + r * kLine + c];
    return n;
  }
  // The lean of the PW cursor drawn over the B picture: screen pixels
  // across per pixel down, fitted through the cursor layer's points (NaN
  // while no cursor is drawn).
  static double CursorLean() {
    const HDMarkLine* line = FindFirstOf<HDMarkLine>(HMsgManager::Instance());
    if (!line) return std::nan("");
    const HSinglePtn& cursor = *line->GetLayers()[HDMarkLine::CURSOR];
    const int32_t n = cursor.GetPointCount();
    double sx = 0, sy = 0, syy = 0, sxy = 0;
    for (int32_t i = 0; i < n; ++i) {
      const HPatternPoint p = cursor.GetPoint(i);
      sx += p.x;
      sy += p.y;
      syy += static_cast<double>(p.y) * p.y;
      sxy += static_cast<double>(p.x) * p.y;
    }
    const double spread = n * syy - sy * sy;
    if (n < 20 || spread <= 0) return std::nan("");
    return (n * sxy - sx * sy) / spread;
  }
  // The colour box's steer key, page 0's "B Steer" and the Ctrl key's bit.
  static constexpr int32_t kColourSteerKey = 53264, kBSteerKey = 53268;
  static constexpr uint8_t kCtrlKey = 4;
  static int32_t Ask(int32_t object, int32_t mail) { return static_cast<int32_t>(HObject().SendMail(object, mail, 9, 0)); }
  static int32_t ColourSteer() { return Ask(HCSteer::kObjectId, HCSteer::kMailId); }
  static int32_t BSteer() { return Ask(HBSteer::kObjectId, HBSteer::kMailId); }
  static bool ScanZoomOn() { return Ask(HScanZoom::kObjectId, HScanZoom::kMailId) != 0; }
  // The M line's cursor over the picture: its lean (NaN while none is drawn).
  static double MCursorLean() {
    const HMMarkLine* line = FindFirstOf<HMMarkLine>(HMsgManager::Instance());
    if (!line) return std::nan("");
    const HSinglePtn& cursor = *line->GetLayers()[HMMarkLine::CURSOR];
    std::vector<std::pair<double, double>> points;
    for (int32_t i = 0; i < cursor.GetPointCount(); ++i) points.emplace_back(cursor.GetPoint(i).x, cursor.GetPoint(i).y);
    return FitAcrossRows(points).lean;
  }
  // Steps the "B Steer" key once; the new code.
  int32_t StepSteer() {
    const int32_t before = BSteer();
    PostUiInput(kBSteerKey, UI_INC_DEC, 1);
    EXPECT_TRUE(Eventually([&] { return BSteer() != before; })) << "the steer stays at " << before;
    return BSteer();
  }
  // The sides (-1 left, 0 straight, 1 right) the front end steers the B
  // lines and the colour lines to: the B angle the register image carries,
  // the colour row's angle of the level the colour beams are fired at;
  // each against its level (99 where they disagree).
  static std::pair<int32_t, int32_t> FrontEndSides() {
    const auto sideOf = [](float angle) { return angle > 0.001f ? 1 : angle < -0.001f ? -1 : 0; };
    const FeParaInfo& fe = GetFeParaInfo();
    const int32_t b = sideOf(GetFeRegImage().Setup().bSteerAngle), c = sideOf(PodGetDeflectAngle(1, fe.C_SteerLevel));
    return {fe.B_SteerLevel == b + 1 ? b : 99, fe.C_SteerLevel == c + 1 ? c : 99};
  }
  bool SteersTo(int32_t b, int32_t c) {
    return Eventually([&] { return FrontEndSides() == std::pair<int32_t, int32_t>(b, c); });
  }
  static testing::Message Shown() {
    const auto [b, c] = FrontEndSides();
    return testing::Message() << "steers: colour " << ColourSteer() << ", B " << BSteer() << "; front end: B side " << b
                              << ", colour side " << c;
  }
  // Where the live picture lies on the screen.
  static HViewRect PictureRect() {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    return HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
  }
  // The grey of a pixel of the screen's picture layer.
  static int32_t Grey(const std::vector<uint32_t>& layer, int32_t x, int32_t y) {
    return static_cast<int32_t>(layer[static_cast<size_t>(y) * GetDisplayDevice(0)->GetWidth() + x] & 0xFF);
  }
  // The picture's side edges in the rows from top to before bottom, fitted
  // through each row's first and last of three lit pixels in a row.
  static std::pair<Line, Line> LitEdges(const std::vector<uint32_t>& layer, int32_t top, int32_t bottom) {
    const HViewRect rect = PictureRect();
    const auto lit = [&](int32_t x, int32_t y) {
      return Grey(layer, x, y) > 0 && Grey(layer, x + 1, y) > 0 && Grey(layer, x + 2, y) > 0;
    };
    std::vector<std::pair<double, double>> left, right;
    for (int32_t y = top; y < bottom; ++y) {
      for (int32_t x = rect.left; x + 2 < rect.right; ++x)
        if (lit(x, y)) {
          left.emplace_back(x, y);
          break;
        }
      for (int32_t x = rect.right - 3; x >= rect.left; --x)
        if (lit(x, y)) {
          right.emplace_back(x + 2, y);
          break;
        }
    }
    return {FitAcrossRows(left), FitAcrossRows(right)};
  }
  HSimProbe* probe = nullptr;
  HHeadlessPresenter presenter;
  bool started = false;
};

TEST_F(CompoundLive, TheFunctionCompoundsTheSteeredFramesIntoThePicture) {
  ASSERT_EQ(Compounding(), 0) << "the presets start with compounding off";
  EXPECT_NE(HFeImgParam::GetInstance().m_Bc.ScanMode, 3);
  const std::vector<uint8_t> plain = NewestAcquired();
  ASSERT_FALSE(plain.empty());

  PostUiInput(kCompoundFunction, UI_INC_DEC, 1);
  ASSERT_TRUE(Eventually([] { return Compounding() == 1; })) << "the function did not turn compounding on";
  EXPECT_EQ(HFeImgParam::GetInstance().m_Bc.ScanMode, 3);
  int32_t probeType = -1;
  const HBSpatCompPara para = HFeImgParam::GetInstance().GetCompounding(&probeType);
  EXPECT_EQ(probeType, 0) << "linear";
  ASSERT_EQ(para.m_nScanAngleNum, 3);
  // The geometry the sub-frames are made with goes with them (the service
  // dump prints it): the B line's rate divider, the sound speed, the
  // probe's pitch and the line density.
  EXPECT_EQ(para.m_SSR, GetFeParaInfo().B_SSR);
  EXPECT_GT(para.m_SSR, 0);
  EXPECT_GE(para.m_C, 1400);
  EXPECT_LE(para.m_C, 1700);
  EXPECT_EQ(para.m_ElePitch, PodGetPitchMm());
  EXPECT_GT(para.m_ElePitch, 0.0f);
  EXPECT_EQ(para.m_Density, GetFeParaInfo().B_Density);
  // The live image's area was given the settings, and its tables built and
  // published for them: the frames go through those.
  ASSERT_TRUE(Eventually([&] {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    HBeImgParam* engine = HBeImgParam::GetInstance();
    return engine->GetBSpatCompPara(0) == para && engine->GetSpatCompTable(0, 2) != nullptr;
  })) << "no compounding tables were published for the live image";
  // The probe's steering angles, left, straight and right.
  EXPECT_LT(para.m_ScanAngle[0], 0.0f);
  EXPECT_EQ(para.m_ScanAngle[1], 0.0f);
  EXPECT_EQ(para.m_ScanAngle[2], -para.m_ScanAngle[0]);
  // The steer key's text is that angle in whole degrees, rounded.
  for (const auto& [level, radians] : {std::pair{-1, para.m_ScanAngle[0]}, std::pair{1, para.m_ScanAngle[2]}}) {
    const double degrees = radians / 3.1415926 * 180.0;
    std::unique_ptr<char[]> text(CatalogText(kSteerText)->Convert(level));
    EXPECT_EQ(std::string(text.get()), std::to_string(static_cast<int32_t>(degrees + (degrees < 0 ? -0.5 : 0.5))));
    EXPECT_NE(std::string(text.get()), std::to_string(level)) << "an angle, not the level";
  }
  const int32_t rows = para.m_LineCount, cols = para.m_DotPerLine;
  ASSERT_GT(rows, 8);
  ASSERT_LE(cols, static_cast<int32_t>(kLine));

  const std::vector<uint8_t> compounded = NewestAcquired();
  ASSERT_EQ(compounded.size(), plain.size());
  // The compound of three frames of those echoes, one an angle, through
  // the tables published for the live image.
  std::vector<uint8_t> grid(static_cast<size_t>(rows) * static_cast<size_t>(cols));
  HSpatialCompounder model;
  // (The first three after a start only fill the sum.)
  for (int32_t n = 0; n < 4; ++n) {
    for (int32_t r = 0; r < rows; ++r)
      std::memcpy(grid.data() + static_cast<size_t>(r) * cols, plain.data() + kHeader + r * kLine,
                  static_cast<size_t>(cols));
    model.Run(grid.data(), n % 3, n, para, 0);
  }
  std::vector<uint8_t> want = compounded;
  for (int32_t r = 0; r < rows; ++r)
    std::memcpy(want.data() + kHeader + r * kLine, grid.data() + static_cast<size_t>(r) * cols,
                static_cast<size_t>(cols));
  EXPECT_EQ(Differences(compounded, want, rows, cols), 0) << "not the compound of the three angles";
  EXPECT_GT(Differences(compounded, plain, rows, cols), rows * (cols - kFirstCompared) / 4)
      << "compounding left the picture as it was";

  PostUiInput(kCompoundFunction, UI_INC_DEC, 1);
  ASSERT_TRUE(Eventually([] { return Compounding() == 0; }));
  EXPECT_NE(HFeImgParam::GetInstance().m_Bc.ScanMode, 3);
  const std::vector<uint8_t> again = NewestAcquired();
  ASSERT_EQ(again.size(), plain.size());
  EXPECT_EQ(Differences(again, plain, rows, cols), 0) << "off, the frames are not kept as acquired";

  // The "B Steer" key of this probe reads its B steering angles in degrees,
  // left and right of straight.
  const HParamToStr* steer = CatalogText(kSteerText);
  ASSERT_NE(steer, nullptr);
  const auto text = [&](int32_t value) { return std::string(std::unique_ptr<char[]>(steer->Convert(value)).get()); };
  EXPECT_EQ(text(0), "0");
  EXPECT_NE(text(1), "0") << "the linear probe steers its B lines";
  EXPECT_EQ(text(1), std::to_string(HFeParamFacade::GetBSteerAngle(1)));
  EXPECT_EQ(text(-1), std::to_string(-HFeParamFacade::GetBSteerAngle(1)));

  // In colour, the colour box's "Steer" (the steer knob's function) steers
  // the box; the spectrum's steer goes with it (the steers are not set
  // apart), and with the auto-invert setting on, a step past straight turns
  // the colour maps over. The front end sends both.
  HObject asker;
  asker.SendMail(SYSTEM_STORE_ID, 23657, ParaOp::kSet, 1);
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 8; })) << "B with colour";
  const auto ask = [&](int32_t object, int32_t mail) { return static_cast<int32_t>(asker.SendMail(object, mail, 9, 0)); };
  ASSERT_GT(ask(3590, 24378) == 0 ? asker.SendMail(3590, 24378, ParaOp::kMaximum, 0) : 1, 0) << "no colour steering";
  // The colour box turns with its steering and keeps its middle over the
  // same tissue: it moves sideways by what the turn moves a line at the
  // box's middle depth, its width and depth kept, and the front end fires
  // its colour lines there. The Zivudid line and its gate do the same with
  // the spectrum's steer.
  auto* box = dynamic_cast<HCDispLineRange*>(FindObjectById(HCDispLineRange::kObjectId));
  auto* depths = dynamic_cast<HCDispPointRange*>(FindObjectById(HCDispPointRange::kObjectId));
  ASSERT_TRUE(box && depths);
  // The Zivudid cursor placed inside the picture, clear of its edges (its
  // first place may lie outside this depth until PW shows it).
  float placed = 1.5f;
  asker.SendMail(CD_DISP_RANGE_ID, CURSOR_PW_GATE_MAIL, ParaOp::kSet, reinterpret_cast<intptr_t>(&placed));
  asker.SendMail(CD_DISP_RANGE_ID, CURSOR_D_LINE_MAIL, ParaOp::kSet,
                 static_cast<intptr_t>((box->First() + box->Last()) / 2 * 16));
  bool passedStraight = false;
  for (int32_t press = 0; press < 4; ++press) {
    const int32_t before = ask(3590, 24378), inverted = ask(B_TRANSMITTER_ID, 24995);
    const float first = box->First(), last = box->Last();
    const int32_t top = depths->First(), bottom = depths->Last();
    const int32_t pwBefore = ask(3598, 24382);
    const float gate = *reinterpret_cast<const float*>(asker.SendMail(CD_DISP_RANGE_ID, CURSOR_PW_GATE_MAIL, 9, 0));
    const int32_t line = ask(CD_DISP_RANGE_ID, CURSOR_D_LINE_MAIL);
    PostUiInput(53264, UI_INC_DEC, 1);
    ASSERT_TRUE(Eventually([&] { return ask(3590, 24378) != before; })) << "the colour steer stays at " << before;
    const int32_t after = ask(3590, 24378);
    SCOPED_TRACE(testing::Message() << "colour steer " << before << " to " << after);
    EXPECT_EQ(ask(3598, 24382), after) << "the spectrum's steer";
    {
      // The spectrum's steer publishes its angle: the PW image keeps it,
      // and the "PW Steer" key shows it.
      const int32_t angle = HFeParamFacade::GetPwSteerAngle(after);
      EXPECT_EQ(angle < 0, after < 0) << angle << " degrees";
      EXPECT_EQ(angle == 0, after == 0) << angle << " degrees";
      EXPECT_EQ(asker.SendMail(3598, 24382, ParaOp::kQueryAlt, 0), angle);
      const auto* pw = dynamic_cast<const HPwImg*>(FindObjectById(HPwImg::kObjectId));
      ASSERT_NE(pw, nullptr);
      EXPECT_TRUE(Eventually([&] { return pw->GetParaRec().steer == angle; }))
          << "the PW image keeps " << pw->GetParaRec().steer << ", not " << angle << " degrees";
      EXPECT_EQ(std::string(std::unique_ptr<char[]>(CatalogText(kSteerText)->Convert(pw->GetParaRec().steer)).get()),
                std::to_string(angle))
          << "the PW steer key's text";
    }
    EXPECT_EQ(GetFeParaInfo().C_SteerLevel, (after + 2) / 2) << "the front end's colour steer";
    EXPECT_EQ(GetFeParaInfo().PW_SteerLevel, (after + 2) / 2) << "the front end's PW steer";
    const bool signChanged = (before < 0) != (after < 0);
    passedStraight = passedStraight || signChanged;
    EXPECT_EQ(ask(B_TRANSMITTER_ID, 24995), signChanged ? 1 - inverted : inverted) << "the velocity map's inversion";
    const HCDispPointRange::Image& image = depths->GetImage();
    const double middleMm = (top + bottom) / 2.0 * image.spacingMm + image.originMm;
    const double shift = std::trunc(SteerLinkage::ShiftLines(HFeParamFacade::GetCSteerAngle(before),
                                                             HFeParamFacade::GetCSteerAngle(after), middleMm,
                                                             HFeParamFacade::GetBLineSpacing()) * 16) / 16;
    EXPECT_GE(std::fabs(shift), 1.0) << "a turn that moves a line at the box's depth";
    EXPECT_NEAR(box->First(), first + shift, 1.0 / 16);
    EXPECT_NEAR(box->Last() - box->First(), last - first, 1.0 / 16) << "the box's width";
    EXPECT_EQ(depths->First(), top) << "the box's depth";
    EXPECT_EQ(GetFeParaInfo().C_DispLineStart, static_cast<int32_t>(std::lround(box->First())) + 1)
        << "the front end's colour lines";
    // The spectrum's steer went with it: its gate goes to where the newly
    // steered line reaches the old depth, and the line moves under it.
    const int32_t from = HFeParamFacade::GetPwSteerAngle(pwBefore), to = HFeParamFacade::GetPwSteerAngle(after);
    const float gateNow = *reinterpret_cast<const float*>(asker.SendMail(CD_DISP_RANGE_ID, CURSOR_PW_GATE_MAIL, 9, 0));
    const int32_t lineNow = ask(CD_DISP_RANGE_ID, CURSOR_D_LINE_MAIL);
    EXPECT_NEAR(gateNow, SteerLinkage::AlongNewLine(gate, from, to), 1e-4) << "the PW gate's depth along its line";
    const double lineShift =
        SteerLinkage::ShiftLines(from, to, SteerLinkage::DepthMm(gate, from), HFeParamFacade::GetBLineSpacing());
    EXPECT_GE(std::fabs(lineShift), 1.0);
    EXPECT_NEAR(lineNow, (line / 16.0 + lineShift) * 16, 1.0) << "the Zivudid line";
  }
  EXPECT_TRUE(passedStraight) << "four steps never passed straight";

  // "B/C Wide" on colour's page ties the box to the B width: on, it is in
  // force here (B with colour on the linear probe), the field-of-view key
  // is greyed, and a turn of the steering leaves the box and the front
  // end's colour lines where they stand; off, the key comes back.
  constexpr int32_t kSameWidthKey = 53368, kFieldOfViewItem = 53297;
  const HFuncItemCatalog& items = GetFuncItemCatalog();
  const auto sameWidthInForce = [&] { return ask(HBCSameWidth::kObjectId, HBCSameWidth::kInForceMail); };
  ASSERT_EQ(sameWidthInForce(), 0);
  EXPECT_FALSE(items.IsItemMasked(kFieldOfViewItem));
  // The B picture's width is the box's: the B lines shown are the box's
  // lines, the front end and the engine take them, and the screen's lit
  // columns span that many lines; a moved box takes the B lines with it;
  // off, every line again.
  const auto shownLines = [&] {
    return static_cast<uint32_t>(ask(HBDispLineRange::kObjectId, HBDispLineRange::kMailId));
  };
  const auto widest = static_cast<uint32_t>(
      asker.SendMail(HBDispLineRange::kObjectId, HBDispLineRange::kWidestMail, ParaOp::kQuery, ask(3594, 24368)));
  const int32_t lastLine = static_cast<int32_t>(widest >> 16);
  ASSERT_EQ(widest & 0xFFFF, 0u);
  ASSERT_EQ(lastLine, HFeImgParam::GetInstance().m_Bc.BLineCount - 1)
      << "the widest range is every line of the picture";
  ASSERT_EQ(shownLines(), static_cast<uint32_t>(lastLine * 16) << 16) << "every line is shown";
  const auto litColumns = [] {
    HViewRect r{};
    {
      HBeImgParamLock lock(HBeImgParam::GetInstance());
      r = HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
    }
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    std::pair<int32_t, int32_t> lit{-1, -1};
    // The B picture's grey: a steered colour box leans out beyond its lines.
    const auto tissue = [](uint32_t p) {
      const uint32_t red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
      return red != 0 && red == green && green == blue;
    };
    for (int32_t x = r.left; x < r.right; ++x)
      for (int32_t y = r.top; y < r.bottom; ++y)
        if (tissue(layer[static_cast<size_t>(y) * width + x])) {
          if (lit.first < 0) lit.first = x;
          lit.second = x;
          break;
        }
    return lit;
  };
  const std::pair<int32_t, int32_t> whole = litColumns();
  const double perLine = (whole.second - whole.first) / static_cast<double>(lastLine);
  ASSERT_GT(perLine, 2.0) << "no B picture across the screen";
  const auto expectBOverTheBox = [&](const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(shownLines(), static_cast<uint32_t>(box->GetValue())) << "the B lines are not the box's";
    EXPECT_EQ(HFeParamFacade::GetBLineFirst(), static_cast<int32_t>(std::floor(box->First())));
    EXPECT_EQ(HFeParamFacade::GetBLineLast(), static_cast<int32_t>(std::ceil(box->Last())));
    const auto at = [&](float line) { return whole.first + line * perLine; };
    EXPECT_TRUE(Eventually([&] {
      const auto lit = litColumns();
      return std::fabs(lit.first - at(box->First())) <= perLine + 1 &&
             std::fabs(lit.second - at(box->Last())) <= perLine + 1;
    })) << "B lit from column " << litColumns().first << " to " << litColumns().second << ", not over lines "
        << box->First() << ".." << box->Last() << " (" << at(box->First()) << " to " << at(box->Last()) << ")";
  };
  const auto expectEveryLine = [&](const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(shownLines(), static_cast<uint32_t>(lastLine * 16) << 16) << "not every line is shown";
    EXPECT_TRUE(Eventually([&] {
      const auto lit = litColumns();
      return std::abs(lit.first - whole.first) <= 1 && std::abs(lit.second - whole.second) <= 1;
    })) << "B lit from column " << litColumns().first << " to " << litColumns().second;
  };
  PostUiInput(kSameWidthKey, UI_INC_DEC, 1);
  ASSERT_TRUE(Eventually([&] { return sameWidthInForce() == 1; })) << "the key does not reach same width";
  EXPECT_TRUE(items.IsItemMasked(kFieldOfViewItem));
  ASSERT_LT(box->Last() - box->First(), lastLine * 0.8f) << "a box as wide as the picture shows nothing";
  expectBOverTheBox("same width on");
  asker.SendMail(HCDispLineRange::kObjectId, HCDispLineRange::kMailId, ParaOp::kSet,
                 HCDispLineRange::Pack(box->First() - 10.0f, box->Last() - 10.0f));
  expectBOverTheBox("the box moved ten lines left");
  // B alone shows every line, though the switch stays on; colour again
  // narrows B to the box.
  Key(SDLK_F1);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 0; })) << "B alone";
  EXPECT_EQ(sameWidthInForce(), 0);
  expectEveryLine("B alone");
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 8; })) << "B with colour again";
  ASSERT_EQ(sameWidthInForce(), 1);
  expectBOverTheBox("colour again");
  // The "Line Density" key steps the B line density round its levels. It
  // changes what the probe fires, not the picture's lines: at each level
  // the front end takes it, and B stays over the box (with the switch on)
  // or over every line (off).
  constexpr int32_t kLineDensityKey = 53331;
  const auto throughTheDensities = [&](const std::function<void(const char*)>& expect) {
    const int32_t kept = ask(3594, 24368);
    int32_t lowest = 0, highest = 0;
    HFeParamFacade::GetBLineDensityRange(lowest, highest);
    ASSERT_LT(lowest, highest);
    for (int32_t press = lowest; press <= highest; ++press) {
      const int32_t before = ask(3594, 24368);
      PostUiInput(kLineDensityKey, UI_INC_DEC, 1);
      ASSERT_TRUE(Eventually([&] { return ask(3594, 24368) != before; })) << "the key leaves the density at " << before;
      const int32_t level = ask(3594, 24368);
      EXPECT_EQ(level, before == highest ? lowest : before + 1) << "the key steps round the levels";
      ASSERT_TRUE(Eventually([&] { return GetFeParaInfo().B_Density == level; })) << "density " << level;
      const std::string what = "line density " + std::to_string(level);
      expect(what.c_str());
    }
    EXPECT_EQ(ask(3594, 24368), kept) << "round the levels and back";
  };
  throughTheDensities(expectBOverTheBox);
  {
    const int32_t before = ask(3590, 24378), lineStart = GetFeParaInfo().C_DispLineStart;
    const float first = box->First();
    PostUiInput(53264, UI_INC_DEC, 1);
    ASSERT_TRUE(Eventually([&] { return ask(3590, 24378) != before; })) << "the colour steer stays at " << before;
    EXPECT_EQ(box->First(), first) << "the box follows the steering";
    EXPECT_EQ(GetFeParaInfo().C_DispLineStart, lineStart);
  }
  PostUiInput(kSameWidthKey, UI_INC_DEC, 1);
  ASSERT_TRUE(Eventually([&] { return ask(HBCSameWidth::kObjectId, HBCSameWidth::kMailId) == 0; }));
  EXPECT_EQ(sameWidthInForce(), 0);
  EXPECT_FALSE(items.IsItemMasked(kFieldOfViewItem));
  expectEveryLine("same width off");
  throughTheDensities(expectEveryLine);

  // From straight a turn up steers right. Mirrored left to right the same
  // turn steers the same way (the line moves across the picture); turned a
  // quarter, the picture on its side, the knob follows the screen: a turn
  // up steers the line's far end up the screen, the other way.
  const auto turnTo = [&](int32_t direction) {
    const int32_t before = ask(3590, 24378);
    PostUiInput(53264, UI_INC_DEC, direction);
    EXPECT_TRUE(Eventually([&] { return ask(3590, 24378) != before; })) << "the colour steer stays at " << before;
    return ask(3590, 24378);
  };
  for (int32_t press = 0; press < 3 && ask(3590, 24378) != 0; ++press) turnTo(1);
  ASSERT_EQ(ask(3590, 24378), 0);
  const int32_t right = turnTo(1);
  EXPECT_GT(right, 0);
  EXPECT_EQ(turnTo(-1), 0);
  Key(SDLK_BACKSLASH, kCtrl);
  ASSERT_TRUE(Eventually([] {
    const HMarkImgQuery* b = QueryMarkImage(B_TRANSMITTER_ID);
    return b && b->IsLeftRightFlipped();
  })) << "the picture is not mirrored";
  EXPECT_EQ(turnTo(1), right) << "mirrored, the turn up steers as upright";
  EXPECT_EQ(turnTo(-1), 0);
  Key(SDLK_BACKSLASH, kCtrl);
  const auto turned = [&](int32_t degrees) {
    return Eventually([&] {
      const HMarkImgQuery* b = QueryMarkImage(B_TRANSMITTER_ID);
      return b && !b->IsLeftRightFlipped() && b->GetRotation() == degrees;
    });
  };
  constexpr int32_t kRotationItem = 53319;
  PostUiInput(kRotationItem, UI_INC_DEC, 1);
  ASSERT_TRUE(turned(90)) << "the picture is not turned a quarter";
  EXPECT_EQ(turnTo(1), -right) << "on its side, the turn up steers the line's end up the screen";
  EXPECT_EQ(turnTo(-1), 0);
  PostUiInput(kRotationItem, UI_INC_DEC, -1);
  ASSERT_TRUE(turned(0));

  // In PW the cursor drawn over the picture leans by the spectrum's steer,
  // not the B lines' (which stay straight here), at either side.
  PwKeysToPwB();
  ASSERT_TRUE(Eventually([] { return FindFirstOf<HDMarkLine>(HMsgManager::Instance()) != nullptr; }))
      << "no PW cursor over the picture";
  double leans[2] = {std::nan(""), std::nan("")};  // at a left and a right PW steer
  for (int32_t direction : {1, 1, -1, -1}) {
    const int32_t before = ask(3598, 24382);
    PostUiInput(53264, UI_INC_DEC, direction);
    if (!Eventually([&] { return ask(3598, 24382) != before; })) continue;  // at the end of the range
    const int32_t angle = HFeParamFacade::GetPwSteerAngle(ask(3598, 24382));
    SCOPED_TRACE(testing::Message() << "PW steer " << angle << " degrees");
    const double lean = std::tan(std::fabs(angle) * 3.14159265 / 180.0);
    EXPECT_TRUE(Eventually([&] { return std::fabs(std::fabs(CursorLean()) - lean) < 0.02; }))
        << "the cursor leans " << CursorLean() << " pixels across a pixel down, not " << lean;
    if (angle != 0) leans[angle > 0] = CursorLean();
  }
  ASSERT_FALSE(std::isnan(leans[0]) || std::isnan(leans[1])) << "the cursor was not seen steered both ways";
  EXPECT_LT(leans[0] * leans[1], 0) << "the two steers lean the cursor the same way: " << leans[0] << ", " << leans[1];

  // The "PW Steer" soft key shows the steer's angle, after a change and
  // when it is built again over a steered spectrum (it reads the value
  // itself then, where the parameter keeps its code).
  const auto pwSteerKey = [] {
    auto* bar = dynamic_cast<HMultiButtonResManager*>(FindObjectById(SOFTKEY_BAR_ID));
    for (int32_t r = 0; bar && r < bar->GetRowCount(); ++r)
      for (int32_t c = 0; c < SOFTKEY_COLUMNS; ++c)
        if (auto* k = dynamic_cast<HParamMultiButton*>(bar->GetKey(r, c));
            k && k->GetFunctionId() == 53269 && k->GetValueText())
          return std::string(k->GetValueText());
    return std::string("(no key)");
  };
  if (ask(3598, 24382) == 0) PostUiInput(53264, UI_INC_DEC, 1);
  ASSERT_TRUE(Eventually([&] { return ask(3598, 24382) != 0; }));
  const std::string steered = std::to_string(HFeParamFacade::GetPwSteerAngle(ask(3598, 24382)));
  EXPECT_TRUE(Eventually([&] { return pwSteerKey() == steered; })) << pwSteerKey() << ", not " << steered;
  Key(SDLK_F1);
  ASSERT_TRUE(Eventually([] { return FindFirstOf<HDMarkLine>(HMsgManager::Instance()) == nullptr; }));
  PwKeysToPwB();
  ASSERT_TRUE(Eventually([] { return FindFirstOf<HDMarkLine>(HMsgManager::Instance()) != nullptr; }));
  EXPECT_TRUE(Eventually([&] { return pwSteerKey() == steered; })) << "built again: " << pwSteerKey() << ", not " << steered;
  // So do the PW page's touch-panel row and image-menu row of the steer,
  // built over the steered spectrum with the page's own converters: they
  // read the value themselves too.
  const HMultiFuncLib& lib = HMultiFuncLib::Instance();
  const HTouchFuncItem* touchItem = lib.FindTouchItem(53269, 4);
  const HMenuFuncItem* menuItem = lib.FindMenuItem(53269, 4);
  ASSERT_TRUE(touchItem && menuItem) << "the PW page offers the steer on the touch panel and in the menu";
  HProgressTouchPadButton touchRow(nullptr, 0, 0, 0, 100, 40);
  touchRow.SetFuncId(53269);
  touchRow.SetConverter(touchItem->converter);
  touchRow.SetTargetId(touchItem->senderFilter);
  touchRow.RefreshItem();
  EXPECT_STREQ(touchRow.GetValueText(), steered.c_str()) << "the touch-panel row";
  HMenuParamItem menuRow(nullptr, -1, 53269, menuItem->converter, menuItem->senderFilter, false);
  EXPECT_STREQ(menuRow.GetValueText(), steered.c_str()) << "the image-menu row";
}

// Steered or under the scan zoom the probe fires its frames at one angle,
// and the compounding the user chose comes back once both are off, whatever
// the display's hold (as the wide view's sweep sends it) did meanwhile.
TEST_F(CompoundLive, SteeredOrZoomedTheProbeStopsCompoundingAndTheChoiceComesBack) {
  // Bit 5 of the probe's mode word fires the three angles in turn.
  constexpr int32_t kProbeModeWord = 18;
  const auto compounding = [&](bool on) {
    return Eventually([&] {
      return (probe->CtrlWord(kProbeModeWord) >> 5 & 1) == (on ? 1u : 0u) && Compounding() == (on ? 1 : 0) &&
             GetFeParaInfo().Strovi_On == (on ? 1 : 0);
    });
  };
  const auto shown = [&] {
    return testing::Message() << "probe mode word " << probe->CtrlWord(kProbeModeWord) << ", compounding "
                              << Compounding() << ", B steer " << BSteer() << ", scan zoom " << ScanZoomOn();
  };
  // The "B Steer" key steps 0, 1, -1 and round to 0.
  const auto steerTo = [&](int32_t side) {
    for (int32_t press = 0; press < 3 && BSteer() != side; ++press) {
      const int32_t before = BSteer();
      PostUiInput(kBSteerKey, UI_INC_DEC, 1);
      EXPECT_TRUE(Eventually([&] { return BSteer() != before; })) << "the steer key leaves the steer at " << before;
    }
    return BSteer() == side;
  };
  HObject asker;
  const auto hold = [&](bool on) { asker.SendMail(HBFrameComp::kObjectId, HBFrameComp::kHoldMail, ParaOp::kSet, on); };
  PostUiInput(kCompoundFunction, UI_INC_DEC, 1);
  ASSERT_TRUE(compounding(true)) << shown();

  ASSERT_TRUE(steerTo(1));
  EXPECT_TRUE(compounding(false)) << "steered: " << shown();
  ASSERT_TRUE(steerTo(0));
  EXPECT_TRUE(compounding(true)) << "straight again: " << shown();

  // Steered, held, straight again, released.
  ASSERT_TRUE(steerTo(1));
  hold(true);
  ASSERT_TRUE(steerTo(0));
  EXPECT_TRUE(compounding(false)) << "held: " << shown();
  hold(false);
  EXPECT_TRUE(compounding(true)) << "released: " << shown();
  // Held, steered, released, straight again.
  hold(true);
  ASSERT_TRUE(steerTo(-1));
  hold(false);
  EXPECT_TRUE(compounding(false)) << "still steered: " << shown();
  ASSERT_TRUE(steerTo(0));
  EXPECT_TRUE(compounding(true)) << "straight again: " << shown();

  // The scan zoom: the first press shows the box, the second scans it, the
  // next scans the whole field again.
  asker.SendMail(SYSTEM_STORE_ID, HImgZoomCtrl::kZoomModeMail, ParaOp::kSet, 1);
  Key(SDLK_z, kCtrlKey);
  Pump();
  Key(SDLK_z, kCtrlKey);
  ASSERT_TRUE(Eventually(ScanZoomOn)) << "no scan zoom";
  EXPECT_TRUE(compounding(false)) << "zoomed: " << shown();
  Key(SDLK_z, kCtrlKey);
  ASSERT_TRUE(Eventually([] { return !ScanZoomOn(); }));
  asker.SendMail(SYSTEM_STORE_ID, HImgZoomCtrl::kZoomModeMail, ParaOp::kSet, 0);
  EXPECT_TRUE(compounding(true)) << "out of the zoom: " << shown();

  // Under an ECG trigger mode the panel's rule holds compounding as it
  // decides the row, which it does as the steer changes; the two leave the
  // choice as the user made it.
  const auto held = [] { return Ask(HBFrameComp::kObjectId, HBFrameComp::kHoldMail) != 0; };
  asker.SendMail(HECGScanSwitch::kObjectId, HECGScanSwitch::kMailId, ParaOp::kSet, 1);
  HSimEcgPeer::Instance().Plug(true);
  ASSERT_TRUE(Eventually([] { return Ask(HECGScanSwitch::kObjectId, HECGScanSwitch::kMailId) != 0; }))
      << "no ECG scanning with the module plugged in";
  asker.SendMail(ECG_PARAMS_ID, ECG_MAIL_TRIGGER, ParaOp::kSet, 1);
  ASSERT_EQ(Ask(ECG_PARAMS_ID, ECG_MAIL_TRIGGER), 1) << "the trigger mode is not taken";
  ASSERT_TRUE(steerTo(1));
  EXPECT_TRUE(compounding(false)) << "steered under the trigger: " << shown();
  ASSERT_TRUE(Eventually(held)) << "the trigger mode holds nothing";
  ASSERT_TRUE(steerTo(0));
  EXPECT_TRUE(compounding(false)) << "straight under the trigger: " << shown();
  asker.SendMail(ECG_PARAMS_ID, ECG_MAIL_TRIGGER, ParaOp::kSet, 0);
  ASSERT_TRUE(steerTo(1));
  ASSERT_TRUE(Eventually([&] { return !held(); })) << "the trigger's hold stays";
  EXPECT_TRUE(compounding(false)) << "steered after the trigger: " << shown();
  ASSERT_TRUE(steerTo(0));
  EXPECT_TRUE(compounding(true)) << "straight after the trigger: " << shown();
  HSimEcgPeer::Instance().Plug(false);
  asker.SendMail(HECGScanSwitch::kObjectId, HECGScanSwitch::kMailId, ParaOp::kSet, 0);
  HEcgCtrl::GetInstance().Device().SetPower(false);
}

// With the scan zoom over the colour box, the B lines and the box steer as
// one on this linear probe: zooming the steered box keeps both steered to
// the box's side, within B's three positions; the colour steer key then
// steers the B lines with the box and the "B Steer" key the box with the
// lines. The front end fires both at the same side's angles. Out of the
// zoom the box steers on its own again.
TEST_F(CompoundLive, ZoomedOverTheColourBoxTheBLinesAndTheBoxSteerAsOne) {
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 8; })) << "B with colour";
  ASSERT_EQ(ColourSteer(), 0);
  ASSERT_EQ(BSteer(), 0);
  ASSERT_TRUE(SteersTo(0, 0)) << Shown();
  // Steered to the right, on its own: the B lines stay straight.
  PostUiInput(kColourSteerKey, UI_INC_DEC, 1);
  ASSERT_TRUE(Eventually([&] { return ColourSteer() == 2; })) << Shown();
  EXPECT_EQ(BSteer(), 0);
  ASSERT_TRUE(SteersTo(0, 1)) << Shown();

  // The scan zoom over the box: both steer to the right, the box within
  // B's three positions.
  HObject asker;
  asker.SendMail(SYSTEM_STORE_ID, HImgZoomCtrl::kZoomModeMail, ParaOp::kSet, 1);
  Key(SDLK_z, kCtrlKey);
  ASSERT_TRUE(Eventually(ScanZoomOn)) << "no scan zoom of the colour box";
  EXPECT_TRUE(Eventually([&] { return ColourSteer() == 1 && BSteer() == 1; })) << Shown();
  EXPECT_EQ(asker.SendMail(HCSteer::kObjectId, HCSteer::kMailId, ParaOp::kMaximum, 0), 1);
  EXPECT_EQ(asker.SendMail(HCSteer::kObjectId, HCSteer::kMailId, ParaOp::kMinimum, 0), -1);
  EXPECT_TRUE(SteersTo(1, 1)) << Shown();

  // The colour steer key steers round -1..1, and the B lines go with it.
  PostUiInput(kColourSteerKey, UI_INC_DEC, 1);
  ASSERT_TRUE(Eventually([&] { return ColourSteer() == -1; })) << Shown();
  EXPECT_TRUE(Eventually([&] { return BSteer() == -1; })) << Shown();
  EXPECT_TRUE(SteersTo(-1, -1)) << Shown();
  // The "B Steer" key steers the box with the lines.
  for (int32_t side : {0, 1}) {
    PostUiInput(kBSteerKey, UI_INC_DEC, 1);
    ASSERT_TRUE(Eventually([&] { return BSteer() == side; })) << Shown();
    EXPECT_TRUE(Eventually([&] { return ColourSteer() == side; })) << Shown();
    EXPECT_TRUE(SteersTo(side, side)) << Shown();
  }

  // Out of the zoom the box steers on its own again, over -2, 0, 2: its 1
  // lies off that grid and goes to its side.
  Key(SDLK_z, kCtrlKey);
  ASSERT_TRUE(Eventually([] { return !ScanZoomOn(); }));
  asker.SendMail(SYSTEM_STORE_ID, HImgZoomCtrl::kZoomModeMail, ParaOp::kSet, 0);
  EXPECT_EQ(asker.SendMail(HCSteer::kObjectId, HCSteer::kMailId, ParaOp::kMaximum, 0), 2);
  EXPECT_TRUE(Eventually([&] { return ColourSteer() == 2; })) << Shown();
  PostUiInput(kColourSteerKey, UI_INC_DEC, 1);
  ASSERT_TRUE(Eventually([&] { return ColourSteer() == -2; })) << Shown();
  EXPECT_EQ(BSteer(), 1) << "the B lines no longer follow";
  EXPECT_TRUE(SteersTo(1, -1)) << Shown();
}

// Coming into colour while the scan zoom scans B, the box takes the B
// lines' steer, and the two steer as one from there; back in B alone, the
// box keeps its own limits and the B lines steer alone.
TEST_F(CompoundLive, ColourEnteredUnderTheScanZoomTakesTheBLinesSteer) {
  HObject asker;
  asker.SendMail(SYSTEM_STORE_ID, HImgZoomCtrl::kZoomModeMail, ParaOp::kSet, 1);
  // The first press shows the box, the second scans it.
  Key(SDLK_z, kCtrlKey);
  Pump();
  Key(SDLK_z, kCtrlKey);
  ASSERT_TRUE(Eventually(ScanZoomOn)) << "no scan zoom";
  // Steered left: 0, 1, then round to -1.
  PostUiInput(kBSteerKey, UI_INC_DEC, 1);
  PostUiInput(kBSteerKey, UI_INC_DEC, 1);
  ASSERT_TRUE(Eventually([&] { return BSteer() == -1; })) << Shown();
  EXPECT_EQ(ColourSteer(), 0) << Shown();

  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 8; })) << "B with colour";
  ASSERT_TRUE(ScanZoomOn());
  EXPECT_TRUE(Eventually([&] { return ColourSteer() == -1; })) << Shown();
  EXPECT_TRUE(SteersTo(-1, -1)) << Shown();
  PostUiInput(kColourSteerKey, UI_INC_DEC, 1);
  ASSERT_TRUE(Eventually([&] { return ColourSteer() == 1; })) << Shown();
  EXPECT_TRUE(Eventually([&] { return BSteer() == 1; })) << Shown();
  EXPECT_TRUE(SteersTo(1, 1)) << Shown();

  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 0; })) << "B alone";
  ASSERT_TRUE(ScanZoomOn());
  EXPECT_TRUE(Eventually([&] { return ColourSteer() == 2; })) << Shown();
  PostUiInput(kBSteerKey, UI_INC_DEC, 1);
  ASSERT_TRUE(Eventually([&] { return BSteer() == -1; })) << Shown();
  EXPECT_EQ(ColourSteer(), 2) << "the box no longer follows";
  // The next press scans the whole field again.
  Key(SDLK_z, kCtrlKey);
  EXPECT_TRUE(Eventually([] { return !ScanZoomOn() && !HFeParamFacade::GetZoomView().on; }));
  asker.SendMail(SYSTEM_STORE_ID, HImgZoomCtrl::kZoomModeMail, ParaOp::kSet, 0);
}

// Frame interpolation, as the restore set leaves it on, is held off while
// the B frames are compounded and, for B, outside plain B; the user's
// switches bring it back after.
TEST_F(CompoundLive, CompoundingAndColourHoldFrameInterpolationOffTillTheyEnd) {
  const auto b = [] { return Ask(HBFrameInterp::kObjectId, HBFrameInterp::kMailId); };
  const auto colour = [] { return Ask(HCFrameInterp::kObjectId, HCFrameInterp::kMailId); };
  HObject asker;
  asker.SendMail(HBFrameInterp::kObjectId, HBFrameInterp::kMailId, ParaOp::kSet, 1);
  asker.SendMail(HCFrameInterp::kObjectId, HCFrameInterp::kMailId, ParaOp::kSet, 1);
  ASSERT_TRUE(Eventually([&] { return b() == 1 && colour() == 1; }));

  PostUiInput(kCompoundFunction, UI_INC_DEC, 1);
  ASSERT_TRUE(Eventually([] { return Compounding() == 1; }));
  EXPECT_TRUE(Eventually([&] { return b() == 0 && colour() == 0; })) << "B " << b() << ", colour " << colour();
  EXPECT_EQ(asker.SendMail(HCFrameInterp::kObjectId, HCFrameInterp::kSwitchMail, ParaOp::kQuery, 0), 1);
  PostUiInput(kCompoundFunction, UI_INC_DEC, 1);
  ASSERT_TRUE(Eventually([] { return Compounding() == 0; }));
  EXPECT_TRUE(Eventually([&] { return b() == 1 && colour() == 1; })) << "B " << b() << ", colour " << colour();

  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 8; })) << "B with colour";
  EXPECT_TRUE(Eventually([&] { return b() == 0; })) << "B interpolates beside colour";
  EXPECT_EQ(colour(), 1);
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 0; })) << "B alone";
  EXPECT_TRUE(Eventually([&] { return b() == 1; }));
}

// In PW with colour and B, the scan zoom over the box narrows the
// spectrum's steer with the box's to B's three positions: the "PW Steer" key
// steps it round -1 and 1, the front end fires the spectrum's beam to that
// side, and the box and the B lines steer with it.
TEST_F(CompoundLive, ZoomedOverTheColourBoxThePwSteerKeyStepsWithinBsThreePositions) {
  constexpr int32_t kPwSteerKey = 53269;
  const auto pwSteer = [] { return Ask(HPwSteer::kObjectId, HPwSteer::kMailId); };
  // The side (-1, 0, 1) of the spectrum row's angle the PW beam fires at,
  // 99 when the level and the code's side disagree.
  const auto pwSide = [&] {
    const int32_t level = GetFeParaInfo().PW_SteerLevel;
    const float angle = PodGetDeflectAngle(2, level);
    const int32_t side = angle > 0.001f ? 1 : angle < -0.001f ? -1 : 0;
    const int32_t code = pwSteer();
    return (code > 0 ? 1 : code < 0 ? -1 : 0) == side && level == side + 1 ? side : 99;
  };
  const auto shown = [&] {
    return testing::Message() << "PW steer " << pwSteer() << " up to " << HObject().SendMail(HPwSteer::kObjectId, HPwSteer::kMailId, ParaOp::kMaximum, 0)
                              << ", front end PW level " << GetFeParaInfo().PW_SteerLevel << "; " << Shown();
  };
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 8; })) << "B with colour";
  HObject asker;
  asker.SendMail(SYSTEM_STORE_ID, HImgZoomCtrl::kZoomModeMail, ParaOp::kSet, 1);
  Key(SDLK_z, kCtrlKey);
  ASSERT_TRUE(Eventually(ScanZoomOn)) << "no scan zoom of the colour box";
  PwKeysToPwB();
  Key(SDLK_F6);
  PressFunctionKey(asker, IMG_FUNC_DUPLEX);
  Pump();
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 10; })) << "no PW with colour";
  ASSERT_TRUE(ScanZoomOn()) << "the duplex scan left the zoom";
  EXPECT_EQ(asker.SendMail(HPwSteer::kObjectId, HPwSteer::kMailId, ParaOp::kMaximum, 0), 1) << shown();
  EXPECT_EQ(asker.SendMail(HPwSteer::kObjectId, HPwSteer::kMailId, ParaOp::kMinimum, 0), -1) << shown();
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t before = pwSteer();
    PostUiInput(kPwSteerKey, UI_INC_DEC, 1);
    ASSERT_TRUE(Eventually([&] { return pwSteer() != before; })) << shown();
    EXPECT_TRUE(pwSteer() == -1 || pwSteer() == 1) << shown();
    EXPECT_TRUE(Eventually([&] { return pwSide() == pwSteer(); })) << shown();
    // The box, and with it the B lines, steer to the same side.
    EXPECT_TRUE(SteersTo(pwSteer(), pwSteer())) << shown();
  }

  Key(SDLK_z, kCtrlKey);
  EXPECT_TRUE(Eventually([] { return !ScanZoomOn(); }));
  asker.SendMail(SYSTEM_STORE_ID, HImgZoomCtrl::kZoomModeMail, ParaOp::kSet, 0);
  EXPECT_TRUE(Eventually([&] { return pwSteer() == -2 || pwSteer() == 2; })) << "back on its own grid: " << shown();
}

// The colour box steered: the colour steer key fires the colour lines at
// the probe's colour steering angle, and the box's outline on the screen
// leans with them, its left and right edges slanting by that angle, as the
// colour picture the engine converts along those lines does; steered
// straight again, both stand upright.
class ColourSteerLean : public CompoundLive {
 protected:
  // Both edges of the outline lean by the angle (screen pixels across per
  // pixel down, towards the right for a positive angle), and so does a
  // colour line of the converted picture; false, with what was seen, when
  // they do not come to it.
  bool LeansBy(int32_t degrees) {
    const double want = std::tan(degrees * 3.14159265358979 / 180.0);
    constexpr double kWithin = 0.03;
    const auto near = [&](double lean) { return std::fabs(lean - want) < kWithin; };
    const int32_t middleLine = HFeImgParam::GetInstance().m_Bc.CLineCount / 2;
    return Eventually([&] {
      seen = OutlineSides(PictureRect());
      pictureLean = ConvertedLineLean(Converted::kColour, middleLine);
      return near(seen.left.lean) && near(seen.right.lean) && near(pictureLean);
    }, 10);
  }
  testing::Message Seen() const {
    return testing::Message() << "outline's left edge " << seen.left.lean << " (" << seen.left.points
                              << " pixels), right edge " << seen.right.lean << " (" << seen.right.points
                              << " pixels), the picture's colour line " << pictureLean;
  }
  Sides seen;
  double pictureLean = std::nan("");
};

TEST_F(ColourSteerLean, TheBoxOutlineAndTheColourPictureLeanByTheSteeringAngle) {
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 8; })) << "B with colour";
  ASSERT_EQ(ColourSteer(), 0) << "colour starts straight";
  EXPECT_TRUE(LeansBy(0)) << "straight: " << Seen();
  // The key steps straight, one side, the other side and round to
  // straight; each side leans its own way, by its own angle.
  std::vector<int32_t> sides;
  for (int32_t press = 0; press < 3; ++press) {
    const int32_t before = ColourSteer();
    PostUiInput(kColourSteerKey, UI_INC_DEC, 1);
    ASSERT_TRUE(Eventually([&] { return ColourSteer() != before; })) << "the colour steer stays at " << before;
    const int32_t code = ColourSteer(), degrees = HFeParamFacade::GetCSteerAngle(code);
    SCOPED_TRACE(testing::Message() << "colour steer " << code << ", " << degrees << " degrees");
    EXPECT_EQ(degrees == 0, code == 0) << "the linear probe steers its colour lines";
    EXPECT_GE(std::abs(degrees), code == 0 ? 0 : 3) << "an angle the outline's pixels can show";
    EXPECT_TRUE(LeansBy(degrees)) << Seen();
    if (code != 0) sides.push_back(degrees);
  }
  ASSERT_EQ(sides.size(), 2u);
  EXPECT_LT(sides[0] * sides[1], 0) << "both sides were steered to";
  EXPECT_EQ(ColourSteer(), 0) << "round to straight";
}


// B steered on this linear probe: the "B Steer" key fires the B lines at
// the probe's B steering angle and the picture is converted along them. The
// tissue stays where it lies: the column of point targets down the middle
// stands upright and in place, while the side of the picture the lines
// leave from leans by the angle (the other side ends at the face's end, as
// the straight picture does), as the converted lines do; in M beside B the
// M line drawn over the picture leans with the lines it is fired along.
// Steered straight again, everything stands upright.
class BSteerLean : public CompoundLive {
 protected:
  // On the screen's picture, the edges of the echoes in each row of its
  // upper quarter, above the vessel's dark lumen (a row's first and last
  // of three lit pixels in a row), and
  // its brightest pixels in the middle half of its columns (the point
  // targets).
  struct Picture {
    Line left, right, targets;
    double targetsAt = std::nan("");  // the targets' column at the picture's middle row
  };
  static Picture Seen() {
    const HViewRect rect = PictureRect();
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const auto grey = [&](int32_t x, int32_t y) { return Grey(layer, x, y); };
    std::vector<std::pair<double, double>> bright;
    const int32_t h = rect.Height(), w = rect.Width();
    const auto [left, right] = LitEdges(layer, rect.top + h / 20, rect.top + h / 4);
    int32_t brightest = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
      for (int32_t x = rect.left + w / 4; x < rect.right - w / 4; ++x) brightest = std::max(brightest, grey(x, y));
    for (int32_t y = rect.top; y < rect.bottom; ++y)
      for (int32_t x = rect.left + w / 4; x < rect.right - w / 4; ++x)
        if (grey(x, y) >= brightest - 8) bright.emplace_back(x, y);
    Picture p{left, right, FitAcrossRows(bright)};
    if (!bright.empty()) {
      double sx = 0, sy = 0;
      for (const auto& [x, y] : bright) sx += x, sy += y;
      const double n = static_cast<double>(bright.size());
      p.targetsAt = sx / n + p.targets.lean * ((rect.top + rect.bottom) / 2.0 - sy / n);
    }
    return p;
  }
  static testing::Message Shown(const Picture& p, double lineLean) {
    return testing::Message() << "picture's left edge " << p.left.lean << " (" << p.left.points << " rows), right edge "
                              << p.right.lean << " (" << p.right.points << " rows), targets " << p.targets.lean << " ("
                              << p.targets.points << " pixels) at column " << p.targetsAt << "; converted B line "
                              << lineLean;
  }
  static constexpr double kWithin = 0.03;
};

TEST_F(BSteerLean, TheLivePictureLeansByTheSteeringAngleAndShowsTheTissueInPlace) {
  ASSERT_EQ(BSteer(), 0) << "B starts straight";
  const auto near = [](double lean, double want) { return std::fabs(lean - want) < kWithin; };
  const int32_t middleLine = HFeImgParam::GetInstance().m_Bc.BLineCount / 2;
  Picture straight;
  ASSERT_TRUE(Eventually([&] {
    straight = Seen();
    return near(straight.left.lean, 0) && near(straight.right.lean, 0) && near(straight.targets.lean, 0);
  })) << "straight: " << Shown(straight, ConvertedLineLean(Converted::kB, middleLine));
  // The key steps to one side, the other side and round to straight.
  std::vector<int32_t> sides;
  for (int32_t press = 0; press < 3; ++press) {
    const int32_t code = StepSteer(), degrees = HFeParamFacade::GetBSteerAngle(code);
    SCOPED_TRACE(testing::Message() << "B steer " << code << ", " << degrees << " degrees");
    EXPECT_EQ(degrees == 0, code == 0) << "the linear probe steers its B lines";
    EXPECT_GE(std::abs(degrees), code == 0 ? 0 : 5) << "an angle the picture's pixels can show";
    // The probe fires its lines at the probe's angle of the level.
    const double radians = PodGetDeflectAngle(0, code + 1), lean = std::tan(radians);
    EXPECT_TRUE(Eventually([&] { return std::fabs(probe->BSteer() - radians) < 1e-3; }))
        << "the probe fires at " << probe->BSteer() << " rad, not " << radians;
    Picture p;
    double lineLean = std::nan("");
    const bool leans = Eventually([&] {
      p = Seen();
      lineLean = ConvertedLineLean(Converted::kB, middleLine);
      return near(lineLean, lean) && near(p.left.lean, std::max(lean, 0.0)) && near(p.right.lean, std::min(lean, 0.0)) &&
             near(p.targets.lean, 0) && std::fabs(p.targetsAt - straight.targetsAt) < 1.5;
    });
    EXPECT_TRUE(leans) << Shown(p, lineLean) << "; straight the targets lay at column " << straight.targetsAt;
    if (code != 0) sides.push_back(degrees);
  }
  ASSERT_EQ(sides.size(), 2u);
  EXPECT_LT(sides[0] * sides[1], 0) << "both sides were steered to";

  // In M beside B the M line leans with the B lines it is fired along.
  MKeysToMB();
  ASSERT_TRUE(Eventually([] { return Mode() == 0x2001; })) << "no M/B " << std::hex << Mode();
  ASSERT_TRUE(Eventually([&] { return near(MCursorLean(), 0); })) << "straight, the M line leans " << MCursorLean();
  const int32_t code = StepSteer();
  const double lean = std::tan(PodGetDeflectAngle(0, code + 1));
  ASSERT_NE(code, 0);
  EXPECT_TRUE(Eventually([&] { return near(MCursorLean(), lean); })) << "the M line leans " << MCursorLean() << ", not " << lean;
  for (int32_t press = 0; press < 2 && BSteer() != 0; ++press) StepSteer();
  ASSERT_EQ(BSteer(), 0);
  EXPECT_TRUE(Eventually([&] { return near(MCursorLean(), 0); })) << "straight again, the M line leans " << MCursorLean();
}

// B steered on the convex probe: the "B Steer" key fires the B lines at the
// probe's B steering angle and the picture's fan turns as a whole by it,
// about the face's middle, as the lines it is converted along do. The
// tissue stays where it lies: the point targets down the middle keep their
// places on the screen. The turned fan is kept within the straight fan's
// footprint, so the edge it turns away from turns by the angle and the edge
// it turns towards stays where the straight fan's was. Steered straight
// again, the fan stands as it stood. In M beside B the M line drawn over
// the picture turns with the lines.
class ConvexBSteer : public CompoundLive {
 protected:
  ConvexBSteer() : CompoundLive(WithProbeData) {}
  // The fan on the screen: the angle from straight down (towards +x) of
  // each side edge, fitted through the first and last of three lit pixels
  // in each row between a sixth and a half of the picture's height, where
  // both edges run straight whichever way the fan is turned.
  struct Fan {
    double left = std::nan(""), right = std::nan("");
  };
  using Point = std::pair<double, double>;  // column, row
  static std::vector<uint32_t> Screen() { return ScreenArea::Layer(); }
  static Fan EdgesOf(const std::vector<uint32_t>& layer) {
    const HViewRect rect = PictureRect();
    const auto [left, right] = LitEdges(layer, rect.top + rect.Height() / 6, rect.top + rect.Height() / 2);
    return {std::atan(left.lean), std::atan(right.lean)};
  }
  // The point target near a place: the middle of the pixels within 8 grey
  // levels of the brightest one within `reach` pixels of it, counted within
  // 6 pixels of that one.
  static Point TargetNear(const std::vector<uint32_t>& layer, Point at, int32_t reach) {
    const auto cx = static_cast<int32_t>(std::lround(at.first)), cy = static_cast<int32_t>(std::lround(at.second));
    int32_t brightest = -1, bx = cx, by = cy;
    for (int32_t y = cy - reach; y <= cy + reach; ++y)
      for (int32_t x = cx - reach; x <= cx + reach; ++x)
        if (Grey(layer, x, y) > brightest) brightest = Grey(layer, x, y), bx = x, by = y;
    double sx = 0, sy = 0, n = 0;
    for (int32_t y = by - 6; y <= by + 6; ++y)
      for (int32_t x = bx - 6; x <= bx + 6; ++x)
        if (Grey(layer, x, y) >= brightest - 8) sx += x, sy += y, ++n;
    return {sx / n, sy / n};
  }
  // The point targets of the straight picture: down its middle column, the
  // rows far brighter than the picture there and the brightest of the 20
  // rows either side, below the top sixth (the face and its first
  // centimetre).
  static std::vector<Point> TargetsOf(const std::vector<uint32_t>& layer) {
    const HViewRect rect = PictureRect();
    const int32_t middle = (rect.left + rect.right) / 2;
    std::vector<int32_t> profile;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
      int32_t m = 0;
      for (int32_t x = middle - 8; x <= middle + 8; ++x) m = std::max(m, Grey(layer, x, y));
      profile.push_back(m);
    }
    std::vector<int32_t> sorted = profile;
    std::sort(sorted.begin(), sorted.end());
    const int32_t level = sorted[sorted.size() * 3 / 4] + 40;
    std::vector<Point> targets;
    for (int32_t y = std::max(20, rect.Height() / 6); y + 20 < static_cast<int32_t>(profile.size()); ++y) {
      const int32_t v = profile[static_cast<size_t>(y)];
      if (v < level || v < *std::max_element(profile.begin() + y - 20, profile.begin() + y + 21)) continue;
      if (!targets.empty() && rect.top + y - targets.back().second < 20) continue;
      targets.push_back(TargetNear(layer, {middle, rect.top + y}, 8));
    }
    return targets;
  }
  static testing::Message Shown(const Fan& f, const std::vector<Point>& targets) {
    testing::Message m;
    m << "left edge " << f.left * 180 / 3.14159265358979 << " deg, right edge " << f.right * 180 / 3.14159265358979
      << " deg; targets at";
    for (const auto& [x, y] : targets) m << " (" << x << ", " << y << ")";
    return m;
  }
};

TEST_F(ConvexBSteer, TheFanTurnsByTheSteeringAngleAndTheTissueStaysInPlace) {
  ASSERT_EQ(BSteer(), 0) << "B starts straight";
  constexpr double kDegree = 3.14159265358979 / 180;
  const int32_t middleLine = HFeImgParam::GetInstance().m_Bc.BLineCount / 2;
  Fan straight;
  std::vector<Point> targets;
  ASSERT_TRUE(Eventually([&] {
    const std::vector<uint32_t> layer = Screen();
    straight = EdgesOf(layer);
    targets = TargetsOf(layer);
    return straight.left < -20 * kDegree && straight.right > 20 * kDegree && targets.size() >= 5;
  })) << "straight: " << Shown(straight, targets);
  EXPECT_NEAR(straight.left, -straight.right, kDegree) << "the straight fan stands upright";
  // The key steps to one side, the other side and round to straight.
  std::vector<double> sides;
  for (int32_t press = 0; press < 3; ++press) {
    const int32_t code = StepSteer();
    const double radians = PodGetDeflectAngle(0, code + 1);
    SCOPED_TRACE(testing::Message() << "B steer " << code << ", " << radians / kDegree << " degrees");
    EXPECT_EQ(radians == 0, code == 0) << "the convex probe steers its B lines";
    EXPECT_TRUE(Eventually([&] { return std::fabs(probe->BSteer() - radians) < 1e-3; }))
        << "the probe fires at " << probe->BSteer() << " rad, not " << radians;
    // The fan turns towards +x for a positive angle: its left edge turns
    // with it, its right edge stays at the straight fan's.
    const double wantLeft = straight.left + std::max(radians, 0.0), wantRight = straight.right + std::min(radians, 0.0);
    Fan fan;
    std::vector<Point> seen;
    double lineLean = std::nan("");
    const bool turned = Eventually([&] {
      const std::vector<uint32_t> layer = Screen();
      fan = EdgesOf(layer);
      seen.clear();
      bool inPlace = true;
      for (const Point& t : targets) {
        seen.push_back(TargetNear(layer, t, 10));
        inPlace = inPlace && std::hypot(seen.back().first - t.first, seen.back().second - t.second) < 1.0;
      }
      lineLean = ConvertedLineLean(Converted::kB, middleLine);
      return std::fabs(fan.left - wantLeft) < kDegree && std::fabs(fan.right - wantRight) < kDegree &&
             std::fabs(std::atan(lineLean) - radians) < kDegree && inPlace;
    });
    EXPECT_TRUE(turned) << Shown(fan, seen) << "; converted middle line at " << std::atan(lineLean) / kDegree
                        << " deg; straight: " << Shown(straight, targets);
    if (code != 0) sides.push_back(radians);
  }
  ASSERT_EQ(sides.size(), 2u);
  EXPECT_LT(sides[0] * sides[1], 0) << "both sides were steered to";

  // In M beside B the M line drawn over the picture turns with the fan's
  // lines, and back.
  MKeysToMB();
  ASSERT_TRUE(Eventually([] { return Mode() == 0x2001; })) << "no M/B " << std::hex << Mode();
  ASSERT_TRUE(Eventually([] { return !std::isnan(MCursorLean()); })) << "no M line drawn";
  const double straightM = std::atan(MCursorLean());
  const int32_t code = StepSteer();
  const double radians = PodGetDeflectAngle(0, code + 1);
  ASSERT_NE(code, 0);
  EXPECT_TRUE(Eventually([&] { return std::fabs(std::atan(MCursorLean()) - straightM - radians) < kDegree; }))
      << "the M line at " << std::atan(MCursorLean()) / kDegree << " deg, straight " << straightM / kDegree;
  for (int32_t press = 0; press < 2 && BSteer() != 0; ++press) StepSteer();
  ASSERT_EQ(BSteer(), 0);
  EXPECT_TRUE(Eventually([&] { return std::fabs(std::atan(MCursorLean()) - straightM) < kDegree; }))
      << "straight again, the M line at " << std::atan(MCursorLean()) / kDegree << " deg";
}

}  // namespace
