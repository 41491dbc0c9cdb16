// Anatomical M in the whole running program on the simulated probe: the AM
// soft key shows the B picture with the AM strip, the strip fills with the
// trace the engine samples along the line (the vessel's walls and dark
// lumen where the line crosses it), the trackball moves the line and the
// trace follows it, and the knob turns it; frozen, a second line switched
// on samples the stored trace again along both lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <SDL2/SDL_keycode.h>

#include "LiveDisplayFixture.h"
#include "SavedCineRecords.h"
#include "StoredImgPreset.h"
#include "support/FindBArea.h"
#include "support/GoldenFrame.h"
#include "support/ImageArea.h"
#include "support/StillFrame.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/application/HProjectOptionStore.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Image/Algm/HAMImgAlgm.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HDepth.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"
#include "zivudid/application/UltraSys/Para/HTimeLineScanPara.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/component/imaging/cine/HCineFileContent.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/cine/HCinePlayerCtrl.h"
#include "zivudid/component/imaging/cine/HSysFileHandler.h"
#include "zivudid/component/imaging/image/HAMImg.h"
#include "zivudid/application/patient/HImageListWindow.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/marks/HAnatomicMMarkCtrl.h"
#include "zivudid/component/imaging/views/HAnatomicMMarkLines.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/component/imaging/views/HImageLayer.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/imaging/views/HTimeLineViews.h"
#include "zivudid/component/ultrasys/src/algorithm/HAMSamplingParams.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgDisplayRenderer.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/simulator/HPresenter.h"
#include "zivudid/framework/widgets/HToolBar.h"
#include "zivudid/framework/commontool/HStopwatch.h"
#include "zivudid/framework/commontool/ui/HThumbCtrl.h"
#include "zivudid/component/imaging/dispmode/HAnatomicMLineGeometry.h"
#include "zivudid/component/imaging/dispmode/HScanGeometryFill.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

// The strip is drawn on the screen's main layer, which needs a display.
class AnatomicMLive : public LiveDisplayFixture {
 protected:
  explicit AnatomicMLive(void (*prepare)(const TempRoot& root) = WithProbeData) : LiveDisplayFixture(prepare) {}
  void SetUp() override { ASSERT_TRUE(started); }
  // The trace lines of a B area's anatomical M (its own channel).
  static int32_t AmLines(int32_t area = 0) {
    HCineMemoryAccess cine(CINE_KIND_AM, area);
    return cine && cine->GetFrameCount() > 0 ? cine->GetLastWritten() + 1 : 0;
  }
  static std::vector<uint8_t> AmLine(int32_t index, int32_t area = 0) {
    std::vector<uint8_t> line(HAMLine::kBytes, 0);
    HCineMemoryAccess cine(CINE_KIND_AM, area);
    if (!cine || !cine->ReadFrame(line.data(), HAMLine::kBytes, index)) line.clear();
    return line;
  }
  // Mean difference between a trace line's grey samples and the B frame it
  // names (frame B of its pair) read at the nearest sample of each point,
  // over the points inside the frame. A large value when nothing compares.
  static double Mismatch(const std::vector<uint8_t>& line, const HAMSamplingParams::Points& points,
                         int32_t area = 0) {
    if (line.empty()) return 1e9;
    const HAMSourceRecord source = HAMSourceRecord::Read(line.data());
    std::vector<uint8_t> frame;
    {
      HCineMemoryAccess cine(CINE_KIND_2D, area);
      if (!cine) return 1e9;
      frame.assign(static_cast<size_t>(cine->GetFrameSize()), 0);
      if (!cine->ReadFrame(frame.data(), cine->GetFrameSize(), source.weight > 0.5f ? source.frameB : source.frameA))
        return 1e9;
    }
    const int32_t lines = (static_cast<int32_t>(frame.size()) - 32) / 512;
    double sum = 0;
    int32_t n = 0;
    for (size_t k = 0; k < points.size(); ++k) {
      const int32_t l = static_cast<int32_t>(std::lround(points[k].line));
      const int32_t s = static_cast<int32_t>(std::lround(points[k].sample));
      if (points[k].line < 1 || l >= lines - 1 || points[k].sample < 1 || s >= 500) continue;
      sum += std::abs(static_cast<int32_t>(frame[static_cast<size_t>(32 + l * 512 + s)]) -
                      static_cast<int32_t>(line[static_cast<size_t>(HAMLine::kGreyAt) + k]));
      ++n;
    }
    return n > 100 ? sum / n : 1e9;
  }
  // The vessel the line crosses in the simulated scan: the longest run of
  // dark samples within the trace's depth, its length, with echoes on both
  // sides (the walls); 0 when there is no such run.
  static int32_t LumenPoints(const std::vector<uint8_t>& line) {
    if (line.empty()) return 0;
    const uint8_t* g = line.data() + HAMLine::kGreyAt;
    // A dark run counts once tissue closes it: the dark under a fan that
    // ends above the strip's last point is no lumen.
    int32_t best = 0, bestAt = 0;
    for (int32_t k = 40, run = 0; k < 400; ++k) {
      if (g[k] < 10) {
        ++run;
        continue;
      }
      if (run > best) best = run, bestAt = k - run;
      run = 0;
    }
    auto mean = [&](int32_t from, int32_t to) {
      double sum = 0;
      for (int32_t k = from; k < to; ++k) sum += g[k];
      return sum / (to - from);
    };
    const bool walls = mean(bestAt - 30, bestAt) > 30 && mean(bestAt + best, bestAt + best + 30) > 20;
    return walls ? best : 0;
  }
  // The stored trace lines whose two pictures the B cine still holds.
  static int32_t LinesOverHeldFrames() {
    int32_t first = 0, last = -1;
    {
      HCineMemoryAccess b(CINE_KIND_2D, 0);
      if (!b || b->GetFrameCount() <= 0) return 0;
      first = b->GetFirstIndex();
      last = b->GetLastIndex();
    }
    HCineMemoryAccess cine(CINE_KIND_AM, 0);
    if (!cine || cine->GetFrameCount() <= 0) return 0;
    std::vector<uint8_t> line(HAMLine::kBytes);
    int32_t n = 0;
    for (int32_t k = cine->GetFirstIndex(); k <= cine->GetLastIndex(); ++k) {
      if (!cine->ReadFrame(line.data(), HAMLine::kBytes, k)) continue;
      const HAMSourceRecord source = HAMSourceRecord::Read(line.data());
      if (source.frameA >= first && source.frameB <= last) ++n;
    }
    return n;
  }
  static HAMSamplingParams::Points Points() { return HAMSamplingParams::GetInstance().Get().points; }
  // Anatomical M entered from B, its trace coming.
  void EnterAM() {
    Pump();
    PostUiInput(IMG_FUNC_AM, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([] { return Mode() == 0xA000; })) << "the AM key gives no anatomical M";
    ASSERT_TRUE(Eventually([] { return AmLines() > 10; })) << "no trace lines come";
    ASSERT_TRUE(LineCtrl() && LineCtrl()->GetLines() && AMImage());
  }
  static const HAnatomicMMarkCtrl* LineCtrl() {
    return dynamic_cast<const HAnatomicMMarkCtrl*>(FindObjectById(HAnatomicMMarkCtrl::kObjectId));
  }
  static const HAMImg* AMImage() { return dynamic_cast<const HAMImg*>(FindObjectById(HAMImg::kObjectId)); }
  // Columns of the strip's window on the screen with a lit pixel.
  static int32_t LitColumns(const HImgRect& r) {
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    int32_t lit = 0;
    for (int32_t x = r.left; x < r.right; ++x)
      for (int32_t y = r.top; y < r.bottom; ++y)
        if (layer[static_cast<size_t>(y) * width + x] & 0xFFFFFF) {
          ++lit;
          break;
        }
    return lit;
  }
  // What the interface draws over a rectangle of the screen.
  // What a screen rectangle shows once it stands (a frozen display is drawn
  // again by the 2-D thread in its own time); empty when it never stands.
  std::vector<uint32_t> StandingPixels(const HViewRect& r) {
    StillFrame still;
    if (!Eventually([&] { return still.Stands(ScreenArea::Pixels(r)); })) return {};
    return still.Frame();
  }
  static std::vector<uint32_t> Drawn(const HRect& r) {
    const std::vector<uint32_t> ui = ScreenArea::UiLayer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    std::vector<uint32_t> out;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) out.push_back(ui[static_cast<size_t>(y) * width + x]);
    return out;
  }
  // The edited (middle) line as the B area draws it: the mean column of
  // its pattern and the columns at its top and its bottom.
  struct DrawnLine {
    double x = 0;
    int32_t topX = 0, bottomX = 0, count = 0;
    int32_t Slant() const { return topX - bottomX; }
  };
  static DrawnLine EditedLineDrawn() {
    DrawnLine d;
    HObject* layer = FindObjectById(IMAGE_LAYER_ID);
    HBImageArea* area = layer ? FindBArea(layer) : nullptr;
    if (!area || !area->GetAmLines() || !area->GetAmLines()->GetLine(1)) return d;
    const HSinglePtn* p = area->GetAmLines()->GetLine(1)->GetPattern();
    int32_t top = 1 << 30, bottom = -(1 << 30);
    for (int32_t i = 0; p && i < p->GetPointCount(); ++i) {
      const auto q = p->GetPoint(i);
      d.x += q.x;
      if (q.y < top) top = q.y, d.topX = q.x;
      if (q.y > bottom) bottom = q.y, d.bottomX = q.x;
      ++d.count;
    }
    if (d.count > 0) d.x /= d.count;
    return d;
  }
  static HAMImageView* AmView() { return dynamic_cast<HAMImageView*>(FindObjectById(VIEW_ID_AMB_AM)); }
  static int32_t BFrames(int32_t area = 0) {
    HCineMemoryAccess cine(CINE_KIND_2D, area);
    return cine && cine->GetFrameCount() > 0 ? cine->GetLastWritten() + 1 : 0;
  }
  static HImgRect AmRect() { return HBaseImgParam::GetAmRect(HBaseImgParam::GetAmSn(0)); }
  // The display-format key, pressed until the mode comes.
  bool FormatKeyTo(int32_t mode) {
    for (int32_t press = 0; press < 4 && Mode() != mode; ++press) {
      const int32_t was = Mode();
      const int32_t format = static_cast<int32_t>(HObject().SendMail(3899, 25145, 9, 0));
      PostUiInput(IMG_FUNC_AMB_FORMAT, UI_CLICK, 0);
      if (!Eventually([&] {
            return Mode() != was || HObject().SendMail(3899, 25145, 9, 0) != format;
          }))
        return false;
    }
    return Mode() == mode;
  }
  // The dual display scanning its right picture, the left one frozen
  // beside it.
  void ScanTheDualDisplaysRightPicture() {
    Pump();
    ASSERT_EQ(Mode(), 0x1101);
    Key(SDLK_d, kCtrl);
    ASSERT_TRUE(Eventually([] { return Mode() == 0x1211; })) << std::hex << Mode();
    ASSERT_TRUE(Eventually([] { return BFrames(0) > 10; }));
    Key(SDLK_d, kCtrl);
    ASSERT_TRUE(Eventually([] { return Mode() == 0x1212; })) << std::hex << Mode();
    ASSERT_TRUE(Eventually([] { return BFrames(1) > 12; }));
  }
  static std::vector<uint32_t> Strip(const HImgRect& r) { return ScreenArea::Cut(ScreenArea::Layer(), r); }
};

TEST_F(AnatomicMLive, TheStripShowsTheTraceAlongTheLineAndFollowsTheTrackball) {
  Pump();
  ASSERT_EQ(Mode(), 0x1101);
  PostUiInput(IMG_FUNC_AM, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0xA000; })) << "the AM key gives no anatomical M";
  ASSERT_GT(HBaseImgParam::GetAmCount(), 0);
  const int32_t sn = HBaseImgParam::GetAmSn(0);
  EXPECT_TRUE(HBaseImgParam::IsAmShow(sn));
  const HImgRect strip = HBaseImgParam::GetAmRect(sn);
  ASSERT_GT(strip.right - strip.left, 200) << "the strip has no window";
  ASSERT_TRUE(Eventually([] { return AmLines() > 300; })) << "no trace lines come";
  // The strip on the screen fills as the sweep passes.
  EXPECT_TRUE(Eventually([&] { return LitColumns(strip) > 250; })) << "the strip stays dark";
  // The trace is the B picture along the line: it matches the line's
  // points far better than points thirty scan lines beside them.
  const HAMSamplingParams::Points before = Points();
  HAMSamplingParams::Points beside = before;
  for (HAMSamplePoint& p : beside) p.line += 30;
  const std::vector<uint8_t> first = AmLine(AmLines() - 1);
  const double along = Mismatch(first, before);
  EXPECT_LT(along * 2, Mismatch(first, beside)) << "the trace is not taken along the line: " << along;
  // Down the middle of the picture the line crosses the vessel: its lumen
  // is dark between the bright walls.
  EXPECT_GE(LumenPoints(first), 20) << "the trace shows no vessel";
  // The trackball moves the line right; the new lines are taken along it.
  WindowInputCapture().CaptureMouse();
  for (int32_t i = 0; i < 20; ++i) {
    WindowInputCapture().MouseMoveBy(4, 0);
    Pump();
  }
  ASSERT_TRUE(Eventually([&] { return Points()[240].line > before[240].line + 10; }))
      << "the trackball leaves the line: " << before[240].line << " " << Points()[240].line;
  const HAMSamplingParams::Points after = Points();
  const int32_t moved = AmLines();
  ASSERT_TRUE(Eventually([&] { return AmLines() > moved + 50; }));
  const std::vector<uint8_t> now = AmLine(AmLines() - 1);
  EXPECT_LT(Mismatch(now, after) * 2, Mismatch(now, before)) << "the trace stays where the line was";
  // The knob (the wheel's first function) turns the line about its centre.
  ASSERT_EQ(WindowInputCapture().WheelFunction(), 0);
  auto slant = [] {
    const HAMSamplingParams::Points p = Points();
    return std::fabs(p[40].line - p[440].line);
  };
  const double upright = slant();
  for (int32_t i = 0; i < 10; ++i) {
    WindowInputCapture().Wheel(-120);
    Pump();
  }
  ASSERT_TRUE(Eventually([&] { return slant() > upright + 3; })) << "the knob does not turn the line";
  const HAMSamplingParams::Points turned = Points();
  const int32_t turnedAt = AmLines();
  ASSERT_TRUE(Eventually([&] { return AmLines() > turnedAt + 50; }));
  const std::vector<uint8_t> slanted = AmLine(AmLines() - 1);
  EXPECT_LT(Mismatch(slanted, turned), Mismatch(slanted, after)) << "the trace does not follow the turn";

  // Frozen, the second line switched on: the stored trace is taken again
  // along both lines (235 points each, ten gap points between them), and
  // the strip shows it.
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually(Frozen));
  // The baseline is what the freeze kept: a line written after it would be one too many.
  ASSERT_TRUE(Eventually([] { return HCineInterface::GetInstance().GetFrozenRange(HCineFamily::Am, 0).count > 0; }));
  const int32_t stored = HCineInterface::GetInstance().GetFrozenRange(HCineFamily::Am, 0).last + 1;
  const std::vector<uint8_t> frozenLine = AmLine(stored - 1);
  const std::vector<uint32_t> shown = Strip(strip);
  PostUiInput(IMG_FUNC_AM_LINE_1, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Points()[240].line == -1; })) << "no second line while frozen";
  const HAMSamplingParams::Points two = Points();
  EXPECT_EQ(AmLines(), stored) << "frozen, no lines are added";
  const std::vector<uint8_t> rebuilt = AmLine(stored - 1);
  EXPECT_EQ(HAMSourceRecord::Read(rebuilt.data()).frameB, HAMSourceRecord::Read(frozenLine.data()).frameB)
      << "the line keeps its frames";
  EXPECT_LT(Mismatch(rebuilt, two) * 2, Mismatch(rebuilt, turned)) << "the frozen trace is not taken again";
  EXPECT_TRUE(Eventually([&] { return Strip(strip) != shown; })) << "the strip still shows the old trace";

  // Saved, the cine holds the trace beside its pictures: the trace's part
  // (the lines over the saved frames) and the image's records with both
  // lines as they stand.
  const auto* image = dynamic_cast<const HAMImg*>(FindObjectById(HAMImg::kObjectId));
  ASSERT_NE(image, nullptr);
  const AnatomicMMarkInfo lines = image->GetLineSet().ToInfo();
  ASSERT_NE(lines.lines[1].state, 0) << "the second line is on";
  const int32_t savedPeriod = HAMSamplingParams::GetInstance().Get().linePeriod;
  const std::string host = SaveFrozenCine(root, [this](const std::function<bool()>& done) { return Eventually(done); });
  ASSERT_FALSE(host.empty()) << "no cine saved in anatomical M";
  std::string file = "D:\\" + std::filesystem::relative(host, root.Host("D:\\")).string();
  std::replace(file.begin(), file.end(), '/', '\\');
  HCineFileContent content;
  ASSERT_TRUE(content.Load(file, nullptr, nullptr));
  EXPECT_EQ(content.display.values[0], 0xA000);
  ASSERT_EQ(content.parts.amCount, 1);
  const int32_t savedLines = content.parts.am[0].frameCount;
  EXPECT_EQ(savedLines, LinesOverHeldFrames()) << "of " << stored << " lines";
  ASSERT_EQ(content.images.amCount, 1);
  EXPECT_EQ(content.images.am[0].second.lineSet, lines) << "the lines the trace was taken along";
  if (ProgramAvailable(Python3())) {
    const ProgramResult read = RunProgram(
        {Python3(), std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/component/imaging/cine/own_file_reader.py", host});
    ASSERT_EQ(read.status, 0) << read.out;
    EXPECT_NE(read.out.find("am-part 0 position=" + std::to_string(content.parts.am[0].position) +
                            " frames=" + std::to_string(savedLines) + "\n"),
              std::string::npos)
        << read.out;
    EXPECT_NE(read.out.find("am-image 0 yes\n"), std::string::npos) << read.out;
  }

  // Scanning again in B with the second line gone, then the file opened:
  // anatomical M comes back frozen with the file's lines, its trace is
  // taken along them from the file's pictures, and the strip shows it.
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  // Live at another sweep speed, so that the file's is seen to come back.
  PostUiInput(53772, UI_INC_DEC, savedPeriod >= 16 ? -1 : 1);
  ASSERT_TRUE(Eventually([&] { return HAMSamplingParams::GetInstance().Get().linePeriod != savedPeriod; }))
      << "the Speed step leaves the line period";
  PostUiInput(IMG_FUNC_AM_LINE_1, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Points()[240].line != -1; })) << "the second line stays on";
  Key(SDLK_F1);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; })) << "not back in B";
  ASSERT_TRUE(UntilProbeSent(3)) << "B does not scan again";
  HSysFileHandler handler(FindObjectById(260));
  ASSERT_TRUE(handler.LoadFile(file.c_str()));
  ASSERT_TRUE(Frozen());
  EXPECT_EQ(Mode(), 0xA000);
  EXPECT_EQ(image->GetLineSet().ToInfo(), lines) << "the file's lines";
  EXPECT_TRUE(Eventually([&] { return HAMSamplingParams::GetInstance().Get().linePeriod == savedPeriod; }))
      << "the review keeps a line every " << HAMSamplingParams::GetInstance().Get().linePeriod << " ms, the file "
      << savedPeriod;
  ASSERT_TRUE(Eventually([&] { return AmLines() == savedLines && Points()[240].line == -1; }))
      << AmLines() << " lines for " << savedLines;
  const HAMSamplingParams::Points loaded = Points();
  HAMSamplingParams::Points aside = loaded;
  for (HAMSamplePoint& p : aside)
    if (p.line >= 0) p.line += 30;
  ASSERT_TRUE(Eventually([&] { return LumenPoints(AmLine(savedLines / 2)) >= 10; })) << "no vessel in the trace";
  for (const int32_t at : {0, savedLines / 2, savedLines - 1}) {
    const std::vector<uint8_t> line = AmLine(at);
    EXPECT_LT(Mismatch(line, loaded) * 2, Mismatch(line, aside)) << "line " << at << " is not the pictures' trace";
  }
  EXPECT_TRUE(Eventually([&] { return LitColumns(strip) > 250; })) << "the strip stays dark";
}

// The strip's display map decides how its grey shows: given an amber map
// (each grey v as red v, green v, no blue), the next sweep is drawn
// through it (every lit pixel is one of its entries); the grey map again
// brings the grey back.
// The trace is sampled along the line as the strip's back-end record holds
// it: the line the user moves reaches the record in the picture's dots,
// marks the strip changed, and the new trace lines follow the record.
TEST_F(AnatomicMLive, TheTraceIsSampledAlongTheLineItsRecordHolds) {
  auto held = [] {
    std::array<HAMSamplePoint, HRealAMImgBePara::kDots> table{};
    HBeImgParam::LockAm(0);
    HBeImgParam::GetAmSampleDotCoord(0, table.data());
    HBeImgParam::UnlockAm(0);
    HAMSamplingParams::Points points{};
    std::copy_n(table.begin(), points.size(), points.begin());
    return points;
  };
  auto same = [](const HAMSamplingParams::Points& a, const HAMSamplingParams::Points& b) {
    for (size_t k = 0; k < a.size(); ++k)
      if (std::fabs(a[k].line - b[k].line) > 0.001f || std::fabs(a[k].sample - b[k].sample) > 0.001f) return false;
    return true;
  };
  Pump();
  ASSERT_EQ(Mode(), 0x1101);
  PostUiInput(IMG_FUNC_AM, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0xA000; })) << "the AM key gives no anatomical M";
  ASSERT_TRUE(Eventually([] { return AmLines() > 100; })) << "no trace lines come";
  ASSERT_TRUE(Eventually([&] { return same(held(), Points()); })) << "the record does not hold the line";
  const HAMSamplingParams::Points before = held();
  EXPECT_GT(before[240].sample, 20.0f) << "the line has no depth in the record";
  HBaseImgParam::SetAmChanged(0, false);
  WindowInputCapture().CaptureMouse();
  for (int32_t i = 0; i < 20; ++i) {
    WindowInputCapture().MouseMoveBy(4, 0);
    Pump();
  }
  ASSERT_TRUE(Eventually([&] { return held()[240].line > before[240].line + 10; }))
      << "the record keeps the line where it was: " << before[240].line << " " << held()[240].line;
  EXPECT_TRUE(HBaseImgParam::GetAmChanged(0)) << "the moved line does not mark the strip changed";
  ASSERT_TRUE(Eventually([&] { return same(held(), Points()); }));
  const HAMSamplingParams::Points after = held();
  const int32_t moved = AmLines();
  ASSERT_TRUE(Eventually([&] { return AmLines() > moved + 50; }));
  const std::vector<uint8_t> now = AmLine(AmLines() - 1);
  EXPECT_LT(Mismatch(now, after) * 2, Mismatch(now, before)) << "the trace is not taken along the record's line";
  // Nothing moves: the same line sent again leaves the strip unchanged.
  HBaseImgParam::SetAmChanged(0, false);
  HAMSamplingParams::GetInstance().Apply();
  EXPECT_FALSE(HBaseImgParam::GetAmChanged(0));
}

TEST_F(AnatomicMLive, TheStripIsDrawnThroughItsDisplayMap) {
  Pump();
  PostUiInput(IMG_FUNC_AM, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0xA000; }));
  const HImgRect strip = HBaseImgParam::GetAmRect(HBaseImgParam::GetAmSn(0));
  ASSERT_TRUE(Eventually([&] { return LitColumns(strip) > 250; })) << "the strip stays dark";
  std::array<uint32_t, 256> amber{}, grey{};
  for (uint32_t v = 0; v < 256; ++v) amber[v] = v << 16 | v << 8, grey[v] = v * 0x010101u;
  // Lit pixels that are entries of the map, and all lit pixels.
  auto through = [&](const std::array<uint32_t, 256>& map) {
    int32_t in = 0, lit = 0;
    for (uint32_t p : Strip(strip)) {
      p &= 0xFFFFFF;
      if (p == 0) continue;
      ++lit;
      in += std::find(map.begin(), map.end(), p) != map.end();
    }
    return std::pair{in, lit};
  };
  HDscParamFacade::GetInstance()->SetAmColorMap(amber.data());
  std::pair<int32_t, int32_t> seen;
  EXPECT_TRUE(Eventually([&] {
    seen = through(amber);
    return seen.second > 1000 && seen.first == seen.second;
  })) << seen.first << " of " << seen.second << " lit pixels drawn through the map";
  HDscParamFacade::GetInstance()->SetAmColorMap(grey.data());
  EXPECT_TRUE(Eventually([&] {
    seen = through(grey);
    return seen.second > 1000 && seen.first == seen.second;
  })) << seen.first << " of " << seen.second << " lit pixels grey again";

  // The page's "Gray Rejection", pressed twice, rejects at level 2: the
  // strip's own map darkens the weakest echoes, and the strip is drawn
  // through it.
  constexpr int32_t kGrayRejectionFunction = 53646;
  Press(kGrayRejectionFunction, 2);
  EXPECT_EQ(HObject().SendMail(AM_IMAGE_TRANSMITTER_ID, 25121, 9, 0), 2);
  std::array<uint32_t, 256> rejected{};
  std::copy_n(HBeImgParam::GetAmColorMap(0), 256, rejected.begin());
  for (int32_t level = 1; level <= 21; ++level) EXPECT_EQ(rejected[static_cast<size_t>(level)], 0u) << level;
  EXPECT_NE(rejected[200], 0u);
  EXPECT_TRUE(Eventually([&] {
    seen = through(rejected);
    return seen.second > 1000 && seen.first == seen.second;
  })) << seen.first << " of " << seen.second << " lit pixels drawn through the rejecting map";
  // The page's gamma remaps the strip's map: a step each way, and the map
  // it gave is the rejecting map again.
  {
    constexpr int32_t kGammaFunction = 53546;
    const intptr_t gamma = HObject().SendMail(AM_IMAGE_TRANSMITTER_ID, AM_MAIL_GRAY_GAMMA, 9, 0);
    const auto map = [] {
      std::array<uint32_t, 256> m{};
      std::copy_n(HBeImgParam::GetAmColorMap(0), 256, m.begin());
      return m;
    };
    Press(kGammaFunction);
    EXPECT_NE(HObject().SendMail(AM_IMAGE_TRANSMITTER_ID, AM_MAIL_GRAY_GAMMA, 9, 0), gamma);
    EXPECT_TRUE(Eventually([&] { return map() != rejected; })) << "the gamma leaves the strip's map";
    PostUiInput(kGammaFunction, UI_INC_DEC, -1);
    Pump();
    EXPECT_EQ(HObject().SendMail(AM_IMAGE_TRANSMITTER_ID, AM_MAIL_GRAY_GAMMA, 9, 0), gamma);
    EXPECT_TRUE(Eventually([&] { return map() == rejected; })) << "the gamma's step back leaves another map";
  }

  // The format key's fourth format gives the strip the whole area: the B
  // picture leaves the screen but scans on unseen, and the trace it gives
  // goes on filling the wider strip.
  ASSERT_TRUE(FormatKeyTo(0xA004)) << std::hex << Mode();
  EXPECT_EQ(HObject().SendMail(3899, 25145, 9, 0), 3);
  ASSERT_TRUE(Eventually([] { return FindObjectById(VIEW_ID_SINGLE_AM) != nullptr; })) << "no view of the strip alone";
  EXPECT_EQ(FindObjectById(VIEW_ID_AMB_B), nullptr) << "the B picture is still shown";
  // Alone, the strip keeps its bar, which shows the rejecting map the strip
  // is drawn through, top row its last entry; beside B there is none.
  EXPECT_EQ(AmView(), nullptr);
  {
    const auto* single = dynamic_cast<HAMImageView*>(FindObjectById(VIEW_ID_SINGLE_AM));
    const HComboColorBar* legend = single ? single->GetColorLegend() : nullptr;
    ASSERT_TRUE(legend && legend->GetGrayBar()) << "the strip alone has no bar";
    const HColorMapBar* bar = legend->GetGrayBar();
    ASSERT_TRUE(bar->HasMap());
    for (int32_t i : {0, 10, 21, 22, 128, 200, 255}) EXPECT_EQ(bar->MapEntry(i), rejected[static_cast<size_t>(i)]) << i;
    const HRect r = bar->GetRect();
    ASSERT_GT(r.Height(), 20);
    Pump();
    const std::vector<uint32_t> shown = Drawn(r);
    const auto at = [&](int32_t row) { return shown[static_cast<size_t>(row) * r.Width() + r.Width() / 2] & 0xFFFFFF; };
    EXPECT_EQ(at(0), rejected[255] & 0xFFFFFF);
    EXPECT_EQ(at(r.Height() / 2), rejected[static_cast<size_t>(MapBarEntry(r.Height() / 2, r.Height(), 256))] & 0xFFFFFF);
    // The rejected entries show as black as the first; the B picture's grey
    // map has no such foot.
    auto rowOf = [&](int32_t entry) {
      for (int32_t row = r.Height() - 1; row >= 0; --row)
        if (MapBarEntry(row, r.Height(), 256) >= entry) return row;
      return 0;
    };
    EXPECT_EQ(at(rowOf(15)), at(r.Height() - 1));
    EXPECT_NE(at(rowOf(40)), at(r.Height() - 1));
    // A further rejection step, taken alone, goes to the bar too.
    Press(kGrayRejectionFunction);
    ASSERT_EQ(HObject().SendMail(AM_IMAGE_TRANSMITTER_ID, 25121, 9, 0), 3);
    const uint32_t* now = HBeImgParam::GetAmColorMap(0);
    ASSERT_NE(now[static_cast<size_t>(30)], rejected[30]) << "the rejection step leaves the map";
    EXPECT_TRUE(Eventually([&] { return legend->GetGrayBar() && legend->GetGrayBar()->MapEntry(30) == now[30]; }))
        << "the bar keeps the map before";
  }
  const HImgRect alone = AmRect();
  EXPECT_GT(alone.right - alone.left, strip.right - strip.left + 100) << "the strip keeps its narrow window";
  // The picture's frames go on into its cine, none to the screen.
  const int32_t at = AmLines();
  ASSERT_TRUE(Eventually([&] { return AmLines() > at + 20; }));
  const int64_t pictures = HImgDisplayRenderer::GetInstance()->RenderedCount();
  const int32_t frames = BFrames();
  EXPECT_TRUE(Eventually([&] { return AmLines() > at + 220; })) << "no trace without the picture on screen";
  EXPECT_GT(BFrames(), frames + 5) << "the picture stops scanning";
  EXPECT_EQ(HImgDisplayRenderer::GetInstance()->RenderedCount(), pictures) << "the picture is still drawn";
  // The sweep starts over at the wide strip's left edge.
  EXPECT_TRUE(Eventually([&] { return LitColumns(alone) >= 150; })) << "the strip stays dark";
  EXPECT_GE(LumenPoints(AmLine(AmLines() - 1)), 20) << "the trace no longer shows the vessel";
  // The next press: beside B again, in the first format.
  ASSERT_TRUE(FormatKeyTo(0xA000)) << std::hex << Mode();
  EXPECT_TRUE(Eventually([] { return FindObjectById(VIEW_ID_AMB_B) != nullptr; }));
  ASSERT_TRUE(Eventually([] { return AmView() != nullptr; }));
  EXPECT_EQ(AmView()->GetColorLegend(), nullptr) << "beside B the strip's bar is hidden";
  const int64_t back = HImgDisplayRenderer::GetInstance()->RenderedCount();
  EXPECT_TRUE(Eventually([&] { return HImgDisplayRenderer::GetInstance()->RenderedCount() > back + 5; }))
      << "the picture does not come back";
}

// A deeper scan takes the line to its new geometry: the line keeps its
// place on the picture, so its points lie at other samples, and the trace
// is taken along them.
TEST_F(AnatomicMLive, ADepthChangeFitsTheLineToTheNewScan) {
  Pump();
  PostUiInput(IMG_FUNC_AM, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0xA000; }));
  ASSERT_TRUE(Eventually([] { return AmLines() > 100; }));
  const HAMSamplingParams::Points before = Points();
  constexpr uint8_t kCtrl = 4;
  for (int32_t i = 0; i < 4; ++i) {
    WindowInputCapture().KeyDown(SDLK_PERIOD, kCtrl, false, false);
    Pump();
  }
  ASSERT_TRUE(Eventually([&] { return Points()[200].sample < before[200].sample - 10; }))
      << "the points stay at the old depth's samples";
  const HAMSamplingParams::Points deeper = Points();
  const int32_t at = AmLines();
  ASSERT_TRUE(Eventually([&] { return AmLines() > at + 50; }));
  const std::vector<uint8_t> line = AmLine(AmLines() - 1);
  EXPECT_LT(Mismatch(line, deeper), Mismatch(line, before)) << "the trace is not taken along the fitted line";

  // The line moved right, then the depth changed back in B: anatomical M
  // again fits the moved line to the shallower scan, right of the middle
  // where it stood, and the trace is taken along it; the line as it was
  // on the deeper scan would reach below this one.
  WindowInputCapture().CaptureMouse();
  for (int32_t i = 0; i < 20; ++i) {
    WindowInputCapture().MouseMoveBy(4, 0);
    Pump();
  }
  ASSERT_TRUE(Eventually([&] { return Points()[240].line > deeper[240].line + 10; }));
  Key(SDLK_F1);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; })) << "not back in B";
  for (int32_t i = 0; i < 4; ++i) {
    WindowInputCapture().KeyDown(SDLK_COMMA, kCtrl, false, false);
    Pump();
  }
  // The strip's image, though not shown, holds the B scan its lines were
  // placed on and knows they are no longer on it.
  auto* am = dynamic_cast<HAMImg*>(FindObjectById(HAMImg::kObjectId));
  ASSERT_NE(am, nullptr);
  HObject asker;
  const auto depth = [&] { return static_cast<int32_t>(asker.SendMail(HDepth::kObjectId, HDepth::kMailId, 9, 0)); };
  EXPECT_TRUE(Eventually([&] { return am->GetParaRec().depthLevel == depth(); }))
      << am->GetParaRec().depthLevel << " held, depth " << depth();
  EXPECT_EQ(am->GetLineSet().stale, 1) << "the lines are not marked for fitting";
  PostUiInput(IMG_FUNC_AM, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0xA000; }));
  auto outside = [] {
    int32_t n = 0;
    for (const HAMSamplePoint& p : Points()) n += p.line < 0 || p.sample < 0;
    return n;
  };
  EXPECT_TRUE(Eventually([&] { return outside() == 0; })) << outside() << " of the line's points lie off the scan";
  const HAMSamplingParams::Points refitted = Points();
  EXPECT_GT(refitted[240].line, deeper[240].line + 10) << "the line went back to its default place";
  EXPECT_GT(refitted[479].sample, refitted[0].sample + 300) << "the line does not run down the scan";
  const int32_t again = AmLines();
  ASSERT_TRUE(Eventually([&] { return AmLines() > again + 50; }));
  const std::vector<uint8_t> last = AmLine(AmLines() - 1);
  HAMSamplingParams::Points beside = refitted;
  for (HAMSamplePoint& p : beside) p.line -= 30;
  EXPECT_LT(Mismatch(last, refitted) * 2, Mismatch(last, beside)) << "the trace is not taken along the refitted line";
  EXPECT_EQ(am->GetLineSet().stale, 0) << "the fitted lines are still marked";

  // With the B image in colour the AM key does nothing: back in B, the
  // colour key, the AM key, then the colour key again; once colour is off
  // the picture is still B's.
  constexpr int32_t kBWithColour = 8;
  Key(SDLK_F1);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; })) << "not back in B";
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == kBWithColour; })) << "B with colour";
  ASSERT_TRUE(Eventually([] {
    const auto* b = dynamic_cast<const HBCImg*>(FindObjectById(HBackendControllers::kFirstBImageId));
    return b && b->GetQueryProxy() && b->GetQueryProxy()->GetColorMode() != 0;
  })) << "the B image did not take the colour mode";
  PostUiInput(IMG_FUNC_AM, UI_CLICK, 0);
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 0; })) << GetFeParaInfo().CurScanMode;
  EXPECT_EQ(Mode(), 0x1101) << "anatomical M opened from B with colour";
}

// A line whose centre a shallower scan no longer holds keeps its angle and
// stands on the way from its centre to the scan's middle, two samples
// inside the scan's end, where the scan shrunk by two lines and two samples
// each side ends.
TEST_F(AnatomicMLive, ALineLeftBelowAShallowerScanStandsTwoSamplesInsideIt) {
  ASSERT_NO_FATAL_FAILURE(EnterAM());
  const HAnatomicMMarkCtrl* ctrl = LineCtrl();
  const HAMImg* image = AMImage();
  const auto centre = [&] { return ctrl->GetLines()->GetModel(1).points[2]; };
  const auto angle = [&] {
    const HAnatomicMMarkModel& line = ctrl->GetLines()->GetModel(1);
    return AMLineGeometry::LineAngle(line.points[0], line.points[1]);
  };
  const HAMSamplingParams::Points before = Points();
  for (int32_t i = 0; i < 4; ++i) Key(SDLK_PERIOD, kCtrl);
  ASSERT_TRUE(Eventually([&] { return Points()[200].sample < before[200].sample - 10; })) << "no deeper scan";
  // The centre taken down to the deeper scan's end.
  WindowInputCapture().CaptureMouse();
  for (int32_t i = 0; i < 80; ++i) Trackball(0, 4);
  Pump();
  ASSERT_TRUE(Eventually([&] { return !ctrl->IsSettling() && image->GetLineSet().Equals(*ctrl->GetLines()); }));
  const MarkPoint was = centre();
  const double slant = angle();
  for (int32_t i = 0; i < 4; ++i) Key(SDLK_COMMA, kCtrl);
  ASSERT_TRUE(Eventually([&] { return centre().y != was.y; })) << "the line is not fitted to the shallower scan";
  const auto* b = dynamic_cast<const HBCImg*>(FindObjectById(HBackendControllers::kFirstBImageId));
  ASSERT_NE(b, nullptr);
  HScanGeometry g;
  FillScanGeometry(b->GetQueryProxy(), &g);
  FillShownPlacement(b->GetQueryProxy(), &g);
  HCoordiConvert convert(&g);
  const double shift = convert.ModelShift();
  const MarkPoint from{was.x + shift, was.y}, to{centre().x + shift, centre().y};
  double line = 0, sample = 0;
  convert.PhysicalToScan(from.x, from.y, &line, &sample);
  ASSERT_TRUE(line < 0 || sample < 0) << "the centre stays on the shallower scan: line " << line << ", sample " << sample;
  convert.PhysicalToScan(to.x, to.y, &line, &sample);
  EXPECT_NEAR(sample, g.SampleLast - 2, 0.05) << "of " << g.SampleFirst << " to " << g.SampleLast;
  EXPECT_GT(line, g.LineFirst + 2);
  EXPECT_LT(line, g.LineLast - 2);
  MarkPoint middle;
  convert.ScanToPhysical((g.LineFirst + g.LineLast) / 2.0, (g.SampleFirst + g.SampleLast) / 2.0, &middle.x, &middle.y);
  const double off = ((middle.x - from.x) * (to.y - from.y) - (middle.y - from.y) * (to.x - from.x)) /
                     AMLineGeometry::PointDistance(from, middle);
  EXPECT_NEAR(off, 0.0, 0.01) << "the centre leaves the way to the middle";
  EXPECT_TRUE(AMLineGeometry::IsWithinBox(to, from, middle));
  EXPECT_NEAR(angle(), slant, 0.01) << "the fitted line turns";
  WindowInputCapture().ReleaseMouse();
}

// The trackball takes the edited line's centre to a line inside the scan's
// last line, and to a line inside its first, and no further: a step past
// that is not taken, and the line stands where it stood.
TEST_F(AnatomicMLive, TheTrackballTakesALineNoNearerTheScansSidesThanALine) {
  ASSERT_NO_FATAL_FAILURE(EnterAM());
  const HAnatomicMMarkCtrl* ctrl = LineCtrl();
  const auto* b = dynamic_cast<const HBCImg*>(FindObjectById(HBackendControllers::kFirstBImageId));
  ASSERT_NE(b, nullptr);
  HScanGeometry g;
  FillScanGeometry(b->GetQueryProxy(), &g);
  FillShownPlacement(b->GetQueryProxy(), &g);
  ASSERT_GT(g.LineLast - g.LineFirst, 20);
  HCoordiConvert convert(&g);
  const auto centreLine = [&] {
    const MarkPoint c = ctrl->GetLines()->GetModel(1).points[2];
    double line = 0, sample = 0;
    convert.PhysicalToScan(c.x + convert.ModelShift(), c.y, &line, &sample);
    return line;
  };
  // A pixel's step moves the centre by less than half a line.
  const double start = centreLine();
  Trackball(1, 0);
  ASSERT_GT(centreLine(), start);
  ASSERT_LT(std::fabs(centreLine() - start), 0.5);
  for (const int16_t dx : {1, -1}) {
    SCOPED_TRACE(dx);
    for (int32_t i = 0; i < 1500; ++i) Trackball(dx, 0);
    const double line = centreLine();
    const MarkPoint stood = ctrl->GetLines()->GetModel(1).points[2];
    if (dx > 0) {
      EXPECT_LE(line, g.LineLast - 1 + 1e-6) << "of " << g.LineFirst << " to " << g.LineLast;
      EXPECT_GT(line, g.LineLast - 1.5) << "the line stops short";
    } else {
      EXPECT_GE(line, g.LineFirst + 1 - 1e-6) << "of " << g.LineFirst << " to " << g.LineLast;
      EXPECT_LT(line, g.LineFirst + 1.5) << "the line stops short";
    }
    Trackball(dx, 0);
    EXPECT_EQ(ctrl->GetLines()->GetModel(1).points[2].x, stood.x) << "a step past the margin was taken";
  }
}

// A change of the B scan under the lines (its depth, its line density)
// marks the image's lines for fitting; the anatomical M image's taking the
// same value fits them to the new scan and clears the mark, and the trace
// is taken along the fitted lines: at the new density the middle line
// samples the middle scan line of the new count.
TEST_F(AnatomicMLive, AScanChangeUnderTheLinesFitsThemAndClearsTheirMark) {
  ASSERT_NO_FATAL_FAILURE(EnterAM());
  const HAnatomicMMarkCtrl* ctrl = LineCtrl();
  const HAMImg* image = AMImage();
  HObject asker;
  const auto density = [&] {
    return asker.SendMail(FeNotice::kBDispDensity, FeNotice::kBDispDensityMail, ParaOp::kQuery, 0);
  };
  // What the two sets hold as the anatomical M image's transmitter tells
  // of the new depth, before the lines are fitted: the B image's telling
  // marked both.
  struct Watch : HObject {
    const HAnatomicMMarkCtrl* ctrl = nullptr;
    const HAMImg* image = nullptr;
    std::vector<std::array<int32_t, 2>> seen;
    void OnMail(HMessage& record) override {
      if (record.mailId == HDepth::kTargetMailId && ctrl->GetLines())
        seen.push_back({ctrl->GetLines()->stale, image->GetLineSet().stale});
    }
  } watch;
  watch.ctrl = ctrl;
  watch.image = image;
  watch.SubscribeMail(HDepth::kTargetMailId, AM_IMAGE_TRANSMITTER_ID);
  const struct {
    const char* name;
    std::function<void()> change;
  } cases[] = {{"deeper", [this] { Key(SDLK_PERIOD, kCtrl); }},
               {"line density", [&] { PostUiInput(53331, UI_INC_DEC, 1); Pump(); }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t depthLevel = image->GetParaRec().depthLevel, dens = image->GetParaRec().bDispDensity;
    const intptr_t densityWas = density();
    c.change();
    ASSERT_TRUE(Eventually([&] {
      return image->GetParaRec().depthLevel != depthLevel || image->GetParaRec().bDispDensity != dens;
    })) << "the anatomical M image keeps the scan (density " << densityWas << " now " << density() << ")";
    EXPECT_TRUE(Eventually([&] { return image->GetLineSet().stale == 0 && ctrl->GetLines()->stale == 0; }))
        << "the lines stay marked: image " << int{image->GetLineSet().stale} << ", controller "
        << int{ctrl->GetLines()->stale};
    EXPECT_TRUE(image->GetLineSet().Equals(*ctrl->GetLines()));
    const double middle = (HFeImgParam::GetInstance().m_Bc.BLineCount - 1) / 2.0;
    EXPECT_TRUE(Eventually([&] { return std::fabs(Points()[240].line - middle) < 1.0; }))
        << "the trace is taken at line " << Points()[240].line << " of " << HFeImgParam::GetInstance().m_Bc.BLineCount;
  }
  ASSERT_FALSE(watch.seen.empty()) << "the anatomical M image's transmitter tells of no new depth";
  EXPECT_EQ(watch.seen.front(), (std::array<int32_t, 2>{1, 1})) << "controller's, image's";
  watch.UnsubscribeMail(HDepth::kTargetMailId, AM_IMAGE_TRANSMITTER_ID);
}

// Colour switched on and off in B leaves the picture as it was: anatomical M
// entered then samples the B scan along its line and the strip shows the
// tissue and the vessel, as when entered straight from B.
TEST_F(AnatomicMLive, AfterColourOnAndOffTheStripShowsTheTissue) {
  Pump();
  ASSERT_EQ(Mode(), 0x1101);
  constexpr int32_t kBWithColour = 8;
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == kBWithColour; })) << "no colour";
  ASSERT_TRUE(UntilProbeSent(10)) << "no colour frames come";
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 0; })) << GetFeParaInfo().CurScanMode;
  ASSERT_TRUE(Eventually([] {
    const auto* b = dynamic_cast<const HBCImg*>(FindObjectById(HBackendControllers::kFirstBImageId));
    return b && b->GetQueryProxy() && b->GetQueryProxy()->GetColorMode() == 0;
  })) << "the B image keeps the colour mode";
  ASSERT_TRUE(UntilProbeSent(10)) << "no B frames come after the colour";
  PostUiInput(IMG_FUNC_AM, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0xA000; })) << "the AM key gives no anatomical M";
  const HImgRect strip = AmRect();
  ASSERT_GT(strip.right - strip.left, 200) << "the strip has no window";
  auto outside = [] {
    int32_t n = 0;
    for (const HAMSamplePoint& p : Points()) n += p.line < 0 || p.sample < 0;
    return n;
  };
  EXPECT_TRUE(Eventually([&] { return outside() == 0; })) << outside() << " of the line's points lie off the scan";
  ASSERT_TRUE(Eventually([] { return AmLines() > 300; })) << "no trace lines come";
  EXPECT_TRUE(Eventually([&] { return LitColumns(strip) > 250; })) << "the strip stays dark";
  const HAMSamplingParams::Points along = Points();
  HAMSamplingParams::Points beside = along;
  for (HAMSamplePoint& p : beside) p.line += 30;
  const std::vector<uint8_t> last = AmLine(AmLines() - 1);
  EXPECT_LT(Mismatch(last, along) * 2, Mismatch(last, beside)) << "the trace is not taken along the line";
  EXPECT_GE(LumenPoints(last), 20) << "the trace shows no vessel";
}

// Anatomical M begun while the scan-conversion area holds no lines yet: the
// lines are placed once it has them, and the strip shows the tissue.
TEST_F(AnatomicMLive, TheLinesArePlacedOnceTheScanHasLines) {
  Pump();
  ASSERT_EQ(Mode(), 0x1101);
  HDscParamFacade::GetInstance()->SetBLineCount(0, 0);
  PostUiInput(IMG_FUNC_AM, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0xA000; })) << "the AM key gives no anatomical M";
  // Placed, the middle line samples the middle of the picture's lines.
  const double middle = (HFeImgParam::GetInstance().m_Bc.BLineCount - 1) / 2.0;
  EXPECT_TRUE(Eventually([&] { return Points()[240].line > middle * 0.8; })) << "no line is placed: " << Points()[240].line;
  ASSERT_TRUE(Eventually([] { return AmLines() > 300; }));
  EXPECT_TRUE(Eventually([&] { return LitColumns(AmRect()) > 250; })) << "the strip stays dark";
  // The line placed late is edited as any: the trackball moves it.
  const double placed = Points()[240].line;
  WindowInputCapture().CaptureMouse();
  for (int32_t i = 0; i < 20; ++i) {
    WindowInputCapture().MouseMoveBy(4, 0);
    Pump();
  }
  EXPECT_TRUE(Eventually([&] { return Points()[240].line > placed + 10; }))
      << "the placed line does not follow the trackball: " << placed << " " << Points()[240].line;
}

// The middle line stands down the middle of the AM+B picture and samples
// the middle scan line, though it was placed while the picture still had
// the whole B window: the lines count their x from the window's centre.
// The trace's lines come at its time base, from the B picture's rate, and
// follow the rate when it changes.
TEST_F(AnatomicMLive, TheMiddleLineStandsInTheMiddleOfThePicture) {
  Pump();
  PostUiInput(IMG_FUNC_AM, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0xA000; }));
  ASSERT_TRUE(Eventually([] { return AmLines() > 10; }));
  HObject* layer = FindObjectById(IMAGE_LAYER_ID);
  HBImageArea* area = layer ? FindBArea(layer) : nullptr;
  ASSERT_TRUE(area && area->GetAmLines() && area->GetAmLines()->GetLine(1));
  const HSinglePtn* p = area->GetAmLines()->GetLine(1)->GetPattern();
  ASSERT_GT(p->GetPointCount(), 0);
  int32_t left = 1 << 30, right = -(1 << 30);
  for (int32_t i = 0; i < p->GetPointCount(); ++i) {
    left = std::min<int32_t>(left, p->GetPoint(i).x);
    right = std::max<int32_t>(right, p->GetPoint(i).x);
  }
  HViewRect picture;
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    picture = HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
  }
  EXPECT_NEAR((left + right) / 2, (picture.left + picture.right) / 2, 4) << "the line stands aside";
  EXPECT_NEAR(Points()[240].line, (HFeImgParam::GetInstance().m_Bc.BLineCount - 1) / 2.0, 1.0)
      << "the trace is not of the middle scan line";
  // A line every T ms of the B picture's frames, T the sweep speed's (4,
  // 8, 16 ms for speeds 1 to 3): at its frame rate F, a frame gives
  // 1000 / (T F) lines on the average.
  const float rate = HAMSamplingParams::GetInstance().Get().frameRate;
  ASSERT_GT(rate, 0);
  EXPECT_NE(rate, 50.0f) << "the B picture's own rate is not taken";
  constexpr int32_t kMsPerColumn[] = {0, 4, 8, 16};
  const int32_t speed = static_cast<int32_t>(HObject().SendMail(HMDESpeed::kObjectId, HMDESpeed::kMailId, 9, 0));
  ASSERT_TRUE(speed >= 1 && speed <= 3) << speed;
  const int32_t period = kMsPerColumn[speed];
  EXPECT_EQ(HAMSamplingParams::GetInstance().Get().linePeriod, period);
  auto frames = [] {
    HCineMemoryAccess cine(CINE_KIND_2D, 0);
    return cine && cine->GetFrameCount() > 0 ? cine->GetLastWritten() + 1 : 0;
  };
  const int32_t f0 = frames(), l0 = AmLines();
  ASSERT_TRUE(Eventually([&] { return frames() > f0 + 40; }));
  const int32_t f1 = frames(), l1 = AmLines();
  EXPECT_NEAR(static_cast<double>(l1 - l0) / (f1 - f0), 1000.0 / (period * rate), 0.5);
  // The front end held to fewer frames a second: the trace's time base takes
  // the picture's new rate, with the lines where they were.
  HFeParamFacade::SetMaxFrameRate(12.0f);
  const auto* shown = dynamic_cast<HAMImg*>(FindObjectById(HAMImg::kObjectId));
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(Eventually([&] {
    const float held = shown->GetParaRec().frameRate, taken = HAMSamplingParams::GetInstance().Get().frameRate;
    return held > 0 && held < rate - 5 && std::fabs(taken - held) < 1e-3f;
  })) << "the trace keeps " << HAMSamplingParams::GetInstance().Get().frameRate << " frames a second, the picture has "
      << shown->GetParaRec().frameRate;
  HFeParamFacade::SetMaxFrameRate(0.0f);
}

// On a mirrored picture the line goes the way the hand goes on the screen:
// the trackball moved right takes the drawn line right, and the knob
// turned one way slants it on the screen as on the picture shown straight.
TEST_F(AnatomicMLive, OnAMirroredPictureTheLineFollowsTheHandAsTheScreenShowsIt) {
  Pump();
  PostUiInput(IMG_FUNC_AM, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0xA000; }));
  ASSERT_TRUE(Eventually([] { return AmLines() > 10; }));
  const auto drawn = EditedLineDrawn;
  auto turnKnob = [this](int32_t notches) {
    for (int32_t i = 0; i < std::abs(notches); ++i) {
      WindowInputCapture().Wheel(notches < 0 ? -120 : 120);
      Pump();
    }
  };
  ASSERT_GT(drawn().count, 0) << "no line drawn";
  // Straight: the knob slants the drawn line one way, and back upright.
  const DrawnLine upright = drawn();
  turnKnob(-10);
  ASSERT_TRUE(Eventually([&] { return std::abs(drawn().topX - drawn().bottomX) > 6; })) << "the knob does not turn";
  const bool leansRight = drawn().topX > drawn().bottomX;
  turnKnob(10);
  ASSERT_TRUE(Eventually([&] { return std::abs(drawn().topX - drawn().bottomX) <= std::abs(upright.topX - upright.bottomX) + 1; }))
      << "the knob does not turn the line back";
  // The page's "Angle" turns the edited line as the knob does, a degree a
  // step: up one way, down the other, and back upright each time.
  {
    constexpr int32_t kAngleFunction = 53552;
    const auto uprightAgain = [&] {
      return Eventually([&] {
        return std::abs(drawn().topX - drawn().bottomX) <= std::abs(upright.topX - upright.bottomX) + 1;
      });
    };
    PostUiInput(kAngleFunction, UI_INC_DEC, 10);
    Pump();
    ASSERT_TRUE(Eventually([&] { return std::abs(drawn().topX - drawn().bottomX) > 6; })) << "the key does not turn";
    const bool upLeansRight = drawn().topX > drawn().bottomX;
    PostUiInput(kAngleFunction, UI_INC_DEC, -10);
    Pump();
    ASSERT_TRUE(uprightAgain()) << "the key does not turn the line back";
    PostUiInput(kAngleFunction, UI_INC_DEC, -10);
    Pump();
    ASSERT_TRUE(Eventually([&] { return std::abs(drawn().topX - drawn().bottomX) > 6; }));
    EXPECT_NE(drawn().topX > drawn().bottomX, upLeansRight) << "a step down turns the line the same way";
    PostUiInput(kAngleFunction, UI_INC_DEC, 10);
    Pump();
    ASSERT_TRUE(uprightAgain());
  }

  // Mirrored left to right the trackball's right runs along lower scan
  // lines; upside down along higher ones, as shown straight.
  const struct {
    const char* name;
    int32_t key;
    bool h, v;
    int32_t lineStep;
  } cases[] = {{"left to right", SDLK_BACKSLASH, true, false, -1}, {"upside down", SDLK_QUOTE, false, true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Key(c.key, kCtrl);
    ASSERT_TRUE(Eventually([&] {
      HBeImgParamLock lock(HBeImgParam::GetInstance());
      const HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(0);
      return (r->mirrorH != 0) == c.h && (r->mirrorV != 0) == c.v;
    })) << "the picture is not mirrored";
    // Mirrored left to right, the drawn line mirrors about the picture's
    // middle, where it stands.
    ASSERT_TRUE(Eventually([&] { return drawn().count > 0 && std::fabs(drawn().x - upright.x) < 4; }))
        << "the middle line leaves the middle";
    const DrawnLine mirrored = drawn();
    const double line = Points()[240].line;
    WindowInputCapture().CaptureMouse();
    for (int32_t i = 0; i < 20; ++i) {
      WindowInputCapture().MouseMoveBy(4, 0);
      Pump();
    }
    ASSERT_TRUE(Eventually([&] { return std::fabs(drawn().x - mirrored.x) > 20; })) << "the trackball leaves the line";
    EXPECT_GT(drawn().x, mirrored.x + 20) << "moved right, the line goes left on the screen";
    EXPECT_TRUE(Eventually([&] { return (Points()[240].line - line) * c.lineStep > 10; }))
        << "the trace is not taken along the line drawn: " << line << " " << Points()[240].line;
    turnKnob(-10);
    ASSERT_TRUE(Eventually([&] { return std::abs(drawn().topX - drawn().bottomX) > 6; })) << "the knob does not turn";
    EXPECT_EQ(drawn().topX > drawn().bottomX, leansRight) << "mirrored, the knob turns the line the other way";
    // Back upright, straight and at the middle for the next case.
    turnKnob(10);
    for (int32_t i = 0; i < 20; ++i) {
      WindowInputCapture().MouseMoveBy(-4, 0);
      Pump();
    }
    ASSERT_TRUE(Eventually([&] { return std::fabs(drawn().x - mirrored.x) < 4; })) << "the line does not come back";
    Key(c.key, kCtrl);
    ASSERT_TRUE(Eventually([] {
      HBeImgParamLock lock(HBeImgParam::GetInstance());
      const HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(0);
      return r->mirrorH == 0 && r->mirrorV == 0;
    })) << "the picture stays mirrored";
  }
}

// An edit reaches the image's line and the trace half a second after its
// last step, once for a run of steps, while the drawn line follows every
// step at once: five trackball steps 100 ms apart, then knob turns (the
// program's timers on the test's clock).
TEST_F(AnatomicMLive, AnEditReachesTheImageAndTheTraceHalfASecondAfterItsLastStep) {
  ASSERT_NO_FATAL_FAILURE(EnterAM());
  const HAnatomicMMarkCtrl* ctrl = LineCtrl();
  const HAMImg* image = AMImage();
  ASSERT_EQ(ctrl->GetLines()->activeIndex, 1);
  const auto drawn = EditedLineDrawn;
  const auto imageLine = [&] { return image->GetLineSet().GetModel(1).points; };
  const auto slant = [] {
    const HAMSamplingParams::Points p = Points();
    return p[40].line - p[440].line;
  };
  WindowInputCapture().CaptureMouse();
  // The program's timers on the test's clock until the case ends.
  struct TestClock {
    TestClock() { InstallCommonTimer(&clock); }
    ~TestClock() { InstallCommonTimer(&GetMonotonicCommonTimer()); }
    HManualCommonTimerImp clock;
  } timers;
  HManualCommonTimerImp& clock = timers.clock;
  // A pass takes the timers over to the test's clock.
  Pump();
  const auto held = [&](const char* when) {
    EXPECT_TRUE(ctrl->IsSettling()) << when;
    EXPECT_FALSE(image->GetLineSet().Equals(*ctrl->GetLines())) << when << ": the image took the edit";
  };
  const auto taken = [&](const char* when) {
    EXPECT_FALSE(ctrl->IsSettling()) << when;
    EXPECT_TRUE(image->GetLineSet().Equals(*ctrl->GetLines())) << when << ": the image keeps the line as it was";
  };

  const DrawnLine upright = drawn();
  ASSERT_GT(upright.count, 0) << "no line drawn";
  const auto lineBefore = imageLine();
  const HAMSamplingParams::Points before = Points();
  double last = upright.x;
  for (int32_t step = 1; step <= 5; ++step) {
    SCOPED_TRACE(step);
    Trackball(4, 0);
    Pump();
    EXPECT_GT(drawn().x, last + 1) << "the drawn line does not follow the step";
    last = drawn().x;
    EXPECT_EQ(imageLine(), lineBefore) << "the image takes the step at once";
    EXPECT_NEAR(Points()[240].line, before[240].line, 1e-6) << "the trace is taken along the step at once";
    clock.Advance(100000);
    Pump();
  }
  clock.Advance(399000);
  Pump();
  held("499 ms after the last step");
  EXPECT_NEAR(Points()[240].line, before[240].line, 1e-6);
  clock.Advance(1000);
  Pump();
  taken("500 ms after the last step");
  EXPECT_TRUE(Eventually([&] { return Points()[240].line > before[240].line + 1; }))
      << "the trace stays where the line was: " << before[240].line << " " << Points()[240].line;
  // Moved, the line is drawn where it was moved to, also after the image
  // took it.
  EXPECT_DOUBLE_EQ(drawn().x, last);

  // The knob: the drawn line slants at once, the trace follows later.
  const HAMSamplingParams::Points moved = Points();
  for (int32_t i = 0; i < 5; ++i) {
    WindowInputCapture().Wheel(-120);
    Pump();
  }
  EXPECT_GT(std::abs(drawn().Slant() - upright.Slant()), 3) << "the drawn line does not turn";
  held("the knob turned");
  EXPECT_NEAR(slant(), moved[40].line - moved[440].line, 1e-6) << "the trace is taken along the turn at once";
  clock.Advance(HAnatomicMMarkCtrl::kSettleMicroseconds);
  Pump();
  taken("half a second after the knob");
  EXPECT_TRUE(Eventually([&] { return std::fabs(slant() - (moved[40].line - moved[440].line)) > 2; }))
      << "the trace does not follow the turn";
  WindowInputCapture().ReleaseMouse();
}

// The turn mail turns the edited line as the knob does, a degree a step,
// the other way on a picture mirrored once; questions of it are answered
// 0, and without anatomical M it does nothing.
TEST_F(AnatomicMLive, TheTurnMailTurnsTheEditedLineAsTheKnobDoes) {
  HObject asker;
  EXPECT_EQ(asker.SendMail(HAnatomicMMarkCtrl::kObjectId, AM_MAIL_ROTATE, 2, 3), 0);
  ASSERT_NO_FATAL_FAILURE(EnterAM());
  const HAnatomicMMarkCtrl* ctrl = LineCtrl();
  const HAMImg* image = AMImage();
  const auto angle = [&] {
    const HAnatomicMMarkModel& line = ctrl->GetLines()->GetModel(ctrl->GetLines()->activeIndex);
    return AMLineGeometry::LineAngle(line.points[0], line.points[1]);
  };
  for (const uint16_t op : {9, 76, 77, 78}) {
    const double was = angle();
    EXPECT_EQ(asker.SendMail(HAnatomicMMarkCtrl::kObjectId, AM_MAIL_ROTATE, op, 3), 0) << op;
    EXPECT_DOUBLE_EQ(angle(), was) << op;
  }
  const struct {
    const char* name;
    int32_t mirror;  // the key that mirrors the picture, 0 none
    uint16_t param;
    double turn;
  } cases[] = {{"parameter 2", 0, 2, 3},
               {"another parameter", 0, 3, -3},
               {"mirrored, parameter 2", SDLK_BACKSLASH, 2, -3},
               {"mirrored, another parameter", SDLK_BACKSLASH, 3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.mirror) {
      Key(c.mirror, kCtrl);
      ASSERT_TRUE(Eventually([] {
        HBeImgParamLock lock(HBeImgParam::GetInstance());
        return HBeImgParam::GetInstance()->GetRecord(0)->mirrorH != 0;
      })) << "the picture is not mirrored";
    }
    const double was = angle();
    asker.SendMail(HAnatomicMMarkCtrl::kObjectId, AM_MAIL_ROTATE, c.param, 3);
    EXPECT_NEAR(angle() - was, c.turn, 0.6);
    // The image and the trace take the turn as they take the knob's.
    EXPECT_TRUE(Eventually([&] { return image->GetLineSet().Equals(*ctrl->GetLines()); })) << "the image stays";
    const HAnatomicMMarkModel& line = image->GetLineSet().GetModel(image->GetLineSet().activeIndex);
    EXPECT_NEAR(AMLineGeometry::LineAngle(line.points[0], line.points[1]) - was, c.turn, 0.6);
    if (c.mirror) {
      Key(c.mirror, kCtrl);
      ASSERT_TRUE(Eventually([] {
        HBeImgParamLock lock(HBeImgParam::GetInstance());
        return HBeImgParam::GetInstance()->GetRecord(0)->mirrorH == 0;
      }));
    }
  }
}

// With two lines on, each has its button on the imaging cursor bar, the one
// edited lit; the trackball's key hands the editing to the other line: the
// trackball then moves that line and leaves the first where it stands, and
// with "Display" set to the edited line alone the trace is taken along the
// line the key chose.
TEST_F(AnatomicMLive, TheTrackballsKeyHandsTheEditingFromLineToLine) {
  Pump();
  PostUiInput(IMG_FUNC_AM, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0xA000; }));
  ASSERT_TRUE(Eventually([] { return AmLines() > 10; }));
  const auto* ctrl = dynamic_cast<const HAnatomicMMarkCtrl*>(FindObjectById(HAnatomicMMarkCtrl::kObjectId));
  const auto* image = dynamic_cast<const HAMImg*>(FindObjectById(HAMImg::kObjectId));
  ASSERT_TRUE(ctrl && image);
  PostUiInput(IMG_FUNC_AM_LINE_1, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Points()[240].line == -1; })) << "no second line";
  ASSERT_TRUE(ctrl->GetLines());
  ASSERT_EQ(ctrl->GetLines()->activeIndex, 0) << "the line switched on is not edited";
  // The cursor bar's buttons of the two lines, the edited one lit.
  auto lit = [] {
    const auto* bar = dynamic_cast<const HCursorToolBar*>(FindObjectById(IMAGE_BAR_ID));
    return bar && bar->GetActive() ? std::string(bar->GetActive()->GetPictureName()) : std::string();
  };
  {
    const auto* bar = dynamic_cast<const HCursorToolBar*>(FindObjectById(IMAGE_BAR_ID));
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> names;
    for (HToolButton* b : bar->Buttons()) names.emplace_back(b->GetPictureName());
    EXPECT_EQ(std::count(names.begin(), names.end(), "SampleCubage1"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "SampleCubage2"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "SampleCubage3"), 0) << "a button for the line off";
  }
  EXPECT_TRUE(Eventually([&] { return lit() == "SampleCubage1"; })) << "lit: " << lit();
  // The first line's points are the list's first 235, the second's follow
  // the ten gap points.
  constexpr size_t kFirst = 117, kSecond = 245 + 117;
  auto move = [this](int32_t dx) {
    WindowInputCapture().CaptureMouse();
    for (int32_t i = 0; i < 20; ++i) {
      WindowInputCapture().MouseMoveBy(dx, 0);
      Pump();
    }
  };
  // The trackball's key as the panel hands it to the trackball's manager.
  auto setKey = [this] {
    HObject sender;
    sender.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_LEFT_BUTTON, 0, 0);
    sender.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_LEFT_BUTTON + 1, 0, 0);
    Pump();
  };
  HAMSamplingParams::Points before = Points();
  move(4);
  ASSERT_TRUE(Eventually([&] { return Points()[kFirst].line > before[kFirst].line + 10; })) << "the first line stays";
  EXPECT_NEAR(Points()[kSecond].line, before[kSecond].line, 0.01) << "the second line moves with the first";

  setKey();
  ASSERT_TRUE(Eventually([&] { return ctrl->GetLines()->activeIndex == 1; })) << "the key leaves the editing";
  EXPECT_TRUE(Eventually([&] { return image->GetLineSet().activeIndex == 1; })) << "the image keeps the first line edited";
  EXPECT_EQ(ctrl->GetLines()->GetModel(1).state, 1);
  EXPECT_EQ(ctrl->GetLines()->GetModel(0).state, 2);
  EXPECT_TRUE(Eventually([&] { return lit() == "SampleCubage2"; })) << "lit: " << lit();
  before = Points();
  move(4);
  ASSERT_TRUE(Eventually([&] { return Points()[kSecond].line > before[kSecond].line + 10; })) << "the second line stays";
  EXPECT_NEAR(Points()[kFirst].line, before[kFirst].line, 0.01) << "the first line moves with the second";

  // Alone, the trace is the edited line's; the key gives it the other's.
  const double first = Points()[kFirst].line, second = Points()[kSecond].line;
  ASSERT_GT(std::fabs(first - second), 20) << "the two lines stand too close to tell apart";
  PostUiInput(IMG_FUNC_AM_DISPLAY, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return Points()[240].line != -1 && std::fabs(Points()[240].line - second) < 1; }))
      << "alone, the trace is not the second line's: " << Points()[240].line;
  setKey();
  EXPECT_TRUE(Eventually([&] { return std::fabs(Points()[240].line - first) < 1; }))
      << "the key leaves the trace on the second line: " << Points()[240].line << ", the first at " << first;
  EXPECT_EQ(ctrl->GetLines()->activeIndex, 0);
}

// The exam's image preset says which lines are on as they are first
// placed: here the first and the third, the first of them edited (drawn in
// the moving colour, sampled in the upper strip), the third beside it; the
// middle line, the one on when a preset names none, stays off.
TEST_F(AnatomicMLive, TheLinesThePresetSwitchesOnArePlacedOnTheFirstOfThemEdited) {
  Pump();
  ASSERT_NO_FATAL_FAILURE(StoreImgPresetValues({{ImgPresetWord::kAmLine1Shown, 1},
                                                {ImgPresetWord::kAmLine2Shown, 0},
                                                {ImgPresetWord::kAmLine3Shown, 1}}));
  ASSERT_NO_FATAL_FAILURE(EnterAM());
  const HAnatomicMMarkModelPack* lines = LineCtrl()->GetLines();
  EXPECT_EQ(lines->GetModel(0).state, 1) << "the first line is not the edited one";
  EXPECT_EQ(lines->GetModel(1).state, 0) << "the middle line is on";
  EXPECT_EQ(lines->GetModel(2).state, 2) << "the third line is not on";
  EXPECT_EQ(lines->activeIndex, 0);
  HObject* layer = FindObjectById(IMAGE_LAYER_ID);
  HBImageArea* area = layer ? FindBArea(layer) : nullptr;
  ASSERT_TRUE(area && area->GetAmLines());
  ASSERT_TRUE(Eventually([&] { return area->GetAmLines()->GetLine(0) && area->GetAmLines()->GetLine(2); }))
      << "the preset's lines are not drawn";
  EXPECT_EQ(area->GetAmLines()->GetLine(1), nullptr) << "the middle line is drawn";
  EXPECT_EQ(area->GetAmLines()->GetLine(0)->GetPattern()->GetColor(),
            static_cast<uint32_t>(::Layout("Kavrin_MOVE_LINE_COLOR")));
  EXPECT_EQ(area->GetAmLines()->GetLine(2)->GetPattern()->GetColor(), AM_LINE_COLOR);
  const auto middleX = [](const HSinglePtn* p) {
    int32_t left = 1 << 30, right = -(1 << 30);
    for (int32_t i = 0; i < p->GetPointCount(); ++i) {
      left = std::min<int32_t>(left, p->GetPoint(i).x);
      right = std::max<int32_t>(right, p->GetPoint(i).x);
    }
    return (left + right) / 2;
  };
  EXPECT_LT(middleX(area->GetAmLines()->GetLine(0)->GetPattern()) + 40,
            middleX(area->GetAmLines()->GetLine(2)->GetPattern()))
      << "the first line does not stand left of the third";
  // Two strips: 235 points along each line, ten gap points between them.
  ASSERT_TRUE(Eventually([] { return Points()[240].line == -1; })) << "the trace is taken along one line";
  const HAMSamplingParams::Points two = Points();
  for (size_t i = 235; i < 245; ++i) EXPECT_EQ(two[i].line, -1) << i;
  EXPECT_LT(two[117].line + 20, two[245 + 117].line) << "the upper strip is not the first line's";
}

// The strip of the middle line stands with its time ticks along its bottom,
// its depth beside it along the line's length, the line under the strip of
// the current line, and the AM values in the parameter column: the B gain
// the trace is taken from, which follows the gain knob, and the sweep
// speed. Frozen, the decorations stand as their committed frames.
TEST_F(AnatomicMLive, TheStripStandsWithItsAxesAndTheGainAndSpeedRows) {
  Pump();
  PostUiInput(IMG_FUNC_AM, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0xA000; }));
  ASSERT_TRUE(Eventually([] { return AmLines() > 300; })) << "no trace lines come";
  HAMImageView* view = nullptr;
  ASSERT_TRUE(Eventually([&] {
    view = AmView();
    return view && view->GetAxis() && view->GetParaArea();
  })) << "the AM view has no axes or values";
  const HAMImageAxis* axis = view->GetAxis();
  const HImgRect image = HBaseImgParam::GetAmRect(HBaseImgParam::GetAmSn(0));
  // One line on: its strip is the whole image; the others have no axes.
  int32_t active = -1;
  for (int32_t i = 0; i < HAMImageAxis::kLines; ++i)
    if (axis->GetTimeAxis(i)) {
      EXPECT_EQ(active, -1) << "a second set of axes";
      active = i;
    }
  ASSERT_GE(active, 0) << "no strip has axes";
  const HStripRect strip = axis->StripOf(active);
  EXPECT_EQ(strip.y, image.top);
  EXPECT_EQ(strip.y + strip.height, image.bottom);
  ASSERT_NE(axis->GetDepthAxis(active), nullptr);
  EXPECT_GT(axis->GetTimeAxis(active)->GetScale().ticks.size(), 10u) << "no time ticks along the strip";
  const HEquidistanceScale& depth = axis->GetDepthAxis(active)->GetScale();
  ASSERT_GT(depth.pixelsPerUnit, 0) << "no depth along the line";
  EXPECT_EQ(depth.firstPixel, strip.y);
  EXPECT_GT(depth.ticks.size(), 2u);
  EXPECT_EQ(axis->GetStripMarks()->GetPointCount(), strip.width) << "the current strip's line";
  // The rows: the gain follows the knob.
  const HAMParaArea* values = view->GetParaArea();
  ASSERT_TRUE(values->GetGainItem() && values->GetSpeedItem());
  HObject asker;
  auto gain = [&] { return static_cast<int32_t>(asker.SendMail(HBGain::kObjectId, HBGain::kMailId, 9, 0)); };
  const int32_t before = gain();
  EXPECT_EQ(values->GetGainItem()->GetValueText(), std::to_string(before));
  EXPECT_FALSE(values->GetSpeedItem()->GetValueText().empty());
  // The strip's grey, two sweeps' lines after a change: its mean over the
  // strip's window on the screen.
  const auto sweptGrey = [&] {
    const int32_t at = AmLines();
    EXPECT_TRUE(Eventually([&] { return AmLines() > at + 2 * (image.right - image.left); }));
    double sum = 0;
    const std::vector<uint32_t> shown = Strip(image);
    for (uint32_t p : shown) sum += p & 0xFF;
    return sum / static_cast<double>(shown.size());
  };
  const double greyBefore = sweptGrey();
  PostUiInput(IMG_FUNC_GAIN, UI_INC_DEC, 10);
  ASSERT_TRUE(Eventually([&] { return gain() != before; })) << "the knob does not step the gain";
  EXPECT_TRUE(Eventually([&] { return values->GetGainItem()->GetValueText() == std::to_string(gain()); }))
      << "the gain row stays at " << values->GetGainItem()->GetValueText();
  // Taken from the B picture, the trace brightens with it (some 48 to 59
  // for ten steps up from 0).
  const double greyUp = sweptGrey();
  EXPECT_GT(greyUp, greyBefore + 5) << "the strip's grey stays at " << greyBefore;
  PostUiInput(IMG_FUNC_GAIN, UI_INC_DEC, -10);
  ASSERT_TRUE(Eventually([&] { return gain() == before; }));
  ASSERT_TRUE(Eventually([&] { return values->GetGainItem()->GetValueText() == std::to_string(before); }));
  EXPECT_NEAR(sweptGrey(), greyBefore, 2.0) << "the strip's grey does not come back with the gain";
  // The strip's "Time Mark" key: dots where the time ticks cross the depth
  // ticks inside the strip, gone again at the second press.
  constexpr int32_t kTimeMarkFunction = 53540;
  const auto dots = [&] {
    const HAxisGrid* grid = axis->GetGrid(active);
    const HSinglePtn* p = grid ? grid->GetPattern() : nullptr;
    return p ? p->GetPointCount() : 0;
  };
  EXPECT_EQ(dots(), 0) << "marks before the key";
  Press(kTimeMarkFunction);
  ASSERT_TRUE(Eventually([&] { return dots() > 0; })) << "no marks after the key";
  {
    const HSinglePtn* p = axis->GetGrid(active)->GetPattern();
    const HEquidistanceScale& time = axis->GetTimeAxis(active)->GetScale();
    for (int32_t i = 0; i < p->GetPointCount(); ++i) {
      const HPatternPoint d = p->GetPoint(i);
      EXPECT_GT(d.x, strip.x);
      EXPECT_LT(d.x, strip.x + strip.width);
      EXPECT_GT(d.y, strip.y);
      EXPECT_LT(d.y, strip.y + strip.height);
      bool onTick = false;
      for (const auto& t : time.ticks) onTick = onTick || (t.major && std::abs(t.pixel - d.x) <= 1);
      EXPECT_TRUE(onTick) << "a mark off the time axis's major ticks at x " << d.x;
    }
    // On the screen, over the strip.
    const HPatternPoint first = p->GetPoint(0);
    EXPECT_TRUE(Eventually([&] {
      Pump();
      return (Drawn(HRect(first.x, first.y, first.x + 1, first.y + 1))[0] & 0xFFFFFF) == HAxisGrid::kColor;
    })) << "the first mark is not on the screen";
  }
  Press(kTimeMarkFunction);
  EXPECT_TRUE(Eventually([&] { return dots() == 0; })) << "the marks stay after the second press";
  // The strip page's "Speed" steps the one sweep speed of the time-line
  // modes: the front end takes it and the speed row shows it; the opposite
  // step brings both back. The strip sweeps at it: a column a trace line,
  // T ms a column (4, 8, 16 for speeds 1 to 3), so that a B frame at F
  // frames a second gives 1000 / (T F) columns, and the time axis counts
  // 1000 / T columns a second.
  auto speed = [&] { return static_cast<int32_t>(asker.SendMail(HMDESpeed::kObjectId, HMDESpeed::kMailId, 9, 0)); };
  constexpr int32_t kMsPerColumn[] = {0, 4, 8, 16};
  const auto expectSweepAt = [&](int32_t ms) {
    ASSERT_TRUE(Eventually([&] { return HAMSamplingParams::GetInstance().Get().linePeriod == ms; }))
        << "the trace keeps a line every " << HAMSamplingParams::GetInstance().Get().linePeriod << " ms, not " << ms;
    EXPECT_TRUE(Eventually([&] {
      return std::abs(axis->GetTimeAxis(active)->GetScale().pixelsPerUnit - 1000.0f / ms) < 0.01f;
    })) << "the time axis counts " << axis->GetTimeAxis(active)->GetScale().pixelsPerUnit << " columns a second";
    // Columns of the lines made after the period was in force.
    const int32_t skip = BFrames() + 2;
    ASSERT_TRUE(Eventually([&] { return BFrames() >= skip; }));
    const int32_t f0 = BFrames(), l0 = AmLines();
    ASSERT_TRUE(Eventually([&] { return BFrames() > f0 + 30; }));
    const double perFrame = static_cast<double>(AmLines() - l0) / (BFrames() - f0);
    const float rate = HAMSamplingParams::GetInstance().Get().frameRate;
    EXPECT_NEAR(perFrame, 1000.0 / (ms * rate), 0.1 * 1000.0 / (ms * rate) + 0.2)
        << "columns a frame at " << ms << " ms a column and " << rate << " frames a second";
  };
  const int32_t pace = speed();
  ASSERT_TRUE(pace >= 1 && pace <= 3) << pace;
  ASSERT_NO_FATAL_FAILURE(expectSweepAt(kMsPerColumn[pace]));
  for (const int32_t step : {1, -1}) {
    PostUiInput(53772, UI_INC_DEC, step);
    ASSERT_TRUE(Eventually([&] { return speed() != pace || step < 0; })) << "the strip's Speed steps nothing";
    ASSERT_TRUE(Eventually([&] { return step > 0 || speed() == pace; }));
    EXPECT_EQ(GetFeParaInfo().M_LineCount, HMDESpeed::SpeedFactor(speed()));
    EXPECT_TRUE(Eventually([&] { return values->GetSpeedItem()->GetValueText() == std::to_string(speed()); }))
        << "the speed row stays at " << values->GetSpeedItem()->GetValueText();
    ASSERT_NO_FATAL_FAILURE(expectSweepAt(kMsPerColumn[speed()]));
  }

  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually(Frozen));
  // The strip and its axes' margins; the values' rows; each once the frozen
  // display's redraw has left it standing.
  const HRect around(image.left, image.top, std::min(image.right + 45, GetDisplayDevice(0)->GetWidth()), image.bottom);
  StillFrame axes;
  ASSERT_TRUE(Eventually([&] { return axes.Stands(Drawn(around)); })) << "the strip's margins never stand";
  ExpectGoldenFrame(AppGoldenPath("am_strip_axes.png"), axes.Frame(), around.Width(), around.Height());
  const HRect rows = values->GetRect();
  StillFrame valueRows;
  ASSERT_TRUE(Eventually([&] { return valueRows.Stands(Drawn(rows)); })) << "the values never stand";
  ExpectGoldenFrame(AppGoldenPath("am_values.png"), valueRows.Frame(), rows.Width(), rows.Height());

  // Frozen, the strip alone reviews the stored trace over the whole area,
  // with its axes and values.
  ASSERT_TRUE(FormatKeyTo(0xA004)) << std::hex << Mode();
  EXPECT_TRUE(Frozen());
  const HImgRect alone = AmRect();
  ASSERT_GT(alone.right - alone.left, image.right - image.left + 100);
  EXPECT_TRUE(Eventually([&] { return LitColumns(alone) > 250; })) << "the stored trace is not shown";
  // Between the value column and the thumbnails, under the top bar.
  const HRect area(140, 60, 845, 640);
  StillFrame single;
  ASSERT_TRUE(Eventually([&] { return single.Stands(Drawn(area)); })) << "the display never stands";
  ExpectGoldenFrame(AppGoldenPath("single_am.png"), single.Frame(), area.Width(), area.Height());
}

// The share of two pictures' pixels that agree, each colour channel to
// within tolerance.
double SameShare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int32_t tolerance = 0) {
  if (a.empty() || a.size() != b.size()) return 0;
  size_t same = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    bool near = true;
    for (int32_t shift : {0, 8, 16})
      near = near && std::abs(static_cast<int32_t>(a[i] >> shift & 0xFF) - static_cast<int32_t>(b[i] >> shift & 0xFF)) <=
                         tolerance;
    same += near;
  }
  return static_cast<double>(same) / static_cast<double>(a.size());
}

// On the dual display's right picture, or a quadrant of the quad display,
// the AM key gives that picture's anatomical M: its trace is sampled from
// that picture's B frames into its area's own cine (the first area's takes
// no line) and fills the strip on the screen. Frozen, the trace is the
// area's frozen cine, which reviews with its picture: stepped back, the
// strip and the picture show the earlier moment, and at the last frame
// again the strip as it stood.
TEST_F(AnatomicMLive, OnADualOrQuadPictureTheStripIsTakenFromThatPicture) {
  const auto quadKey = [this] {
    SetPanelSecondFunctionHeld(true);
    Key(SDLK_q);
    SetPanelSecondFunctionHeld(false);
  };
  struct Row {
    const char* what;
    int32_t area;
    std::function<void()> key;
    std::vector<int32_t> modes;  // the displays each press leads to
  };
  const Row rows[] = {{"dual display, right picture", 1, [this] { Key(SDLK_d, kCtrl); }, {0x1211, 0x1212}},
                      {"quad display, fourth quadrant", 3, quadKey, {0x1301, 0x1302, 0x1303, 0x1304}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    if (Frozen()) PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([] { return !Frozen(); }));
    Key(SDLK_F1);
    ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; })) << std::hex << Mode();
    for (const int32_t mode : r.modes) {
      r.key();
      ASSERT_TRUE(Eventually([mode] { return Mode() == mode; })) << std::hex << Mode() << " for " << mode;
    }
    const int32_t k = r.area;
    ASSERT_TRUE(Eventually([k] { return BFrames(k) > 12; })) << "the picture does not scan";
    const int32_t firstLines = AmLines(0);
    PostUiInput(IMG_FUNC_AM, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([k] { return Mode() == 0xA000 + k; })) << "no anatomical M of the picture: " << std::hex
                                                                  << Mode();
    const auto* image = dynamic_cast<const HAMImg*>(FindObjectById(HAMImg::kObjectId + k));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->IsActive()) << "the area's strip is not the one shown";
    ASSERT_TRUE(Eventually([k] { return AmLines(k) > 300; })) << "no trace lines of the picture";
    EXPECT_EQ(AmLines(0), firstLines) << "the first area's trace took lines";
    EXPECT_EQ(HBeImgParam::GetAmBCineNum(0), k) << "the strip samples another picture";
    const HImgRect strip = AmRect();
    ASSERT_GT(strip.right - strip.left, 200) << "the strip has no window";
    EXPECT_TRUE(Eventually([&] { return LitColumns(strip) > 250; })) << "the strip stays dark";
    EXPECT_TRUE(Eventually([] { return EditedLineDrawn().count > 0; })) << "no line drawn over the picture";
    // The trace is the picture along the line: its newest line matches the
    // frame it names in that picture's cine at the line's points far better
    // than thirty scan lines beside them, and crosses the vessel.
    const HAMSamplingParams::Points along = Points();
    HAMSamplingParams::Points beside = along;
    for (HAMSamplePoint& p : beside) p.line += 30;
    const std::vector<uint8_t> newest = AmLine(AmLines(k) - 1, k);
    const double mismatch = Mismatch(newest, along, k);
    EXPECT_LT(mismatch * 2, Mismatch(newest, beside, k)) << "the trace is not the picture's: " << mismatch;
    EXPECT_GE(LumenPoints(newest), 20) << "the trace shows no vessel";

    // More lines than the strip is wide, so that a moment reviewed earlier
    // shows another window of them.
    const int32_t width = strip.right - strip.left;
    ASSERT_TRUE(Eventually([&] { return AmLines(k) > width * 3 / 2; })) << AmLines(k) << " lines";
    PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
    ASSERT_TRUE(Eventually(Frozen));
    ASSERT_TRUE(Eventually([&] { return HCineInterface::GetInstance().GetFrozenRange(HCineFamily::Am, k).count > 300; }));
    EXPECT_EQ(Mode(), 0xA000 + k) << std::hex << Mode();
    EXPECT_GT(HCineInterface::GetInstance().GetFrozenRange(HCineFamily::Am, k).count, 300)
        << "the area's trace is not frozen";
    auto* control = dynamic_cast<HCinePlayerCtrl*>(FindObjectById(HCinePlayerCtrl::kObjectId));
    ASSERT_TRUE(control && control->GetPlayer());
    HCinePlayer* player = control->GetPlayer();
    ASSERT_GE(player->GetFrameCount(), 8);
    HViewRect picture{};
    {
      HBeImgParamLock lock(HBeImgParam::GetInstance());
      picture = HBeImgParam::GetInstance()->GetRecord(k)->imageRect;
    }
    const HViewRect stripRect{strip.left, strip.top, strip.right, strip.bottom};
    // The linked player steps the picture and the strip together.
    auto showAt = [&](int32_t frame) {
      player->SetCurrent(frame);
      Pump();
      return player->GetCurrent() == frame;
    };
    ASSERT_TRUE(showAt(player->GetLast()));
    // What the last frame shows, once the strip and the picture stand.
    StillFrame stripStands, pictureStands;
    ASSERT_TRUE(Eventually([&] {
      const bool stripStood = stripStands.Stands(ScreenArea::Pixels(stripRect));
      const bool pictureStood = pictureStands.Stands(ScreenArea::Pixels(picture));
      return stripStood && pictureStood;
    })) << "the last frame's strip and picture never stand";
    const std::vector<uint32_t> stripLast = stripStands.Frame(), pictureLast = pictureStands.Frame();
    const int32_t back = player->GetFirst() + player->GetFrameCount() / 3;
    // The simulated scan stands still: the trace's lines of two moments
    // differ in their speckle alone, so pixels are compared exactly.
    ASSERT_TRUE(showAt(back));
    EXPECT_TRUE(Eventually([&] { return SameShare(ScreenArea::Pixels(stripRect), stripLast) < 0.95; }))
        << "stepped back, the strip stands as it was";
    EXPECT_TRUE(Eventually([&] { return SameShare(ScreenArea::Pixels(picture), pictureLast) < 0.95; }))
        << "stepped back, the picture stands as it was";
    ASSERT_TRUE(showAt(player->GetLast()));
    EXPECT_TRUE(Eventually([&] { return SameShare(ScreenArea::Pixels(stripRect), stripLast) > 0.99; }))
        << "at the last frame again the strip shows " << SameShare(ScreenArea::Pixels(stripRect), stripLast)
        << " of what it showed";
  }
}

// Anatomical M stored and reviewed: frozen, the cine is stored; the system
// scans on; opened from its thumbnail, the cine comes back as anatomical M
// beside B, frozen, with the strip and the picture as the screen showed
// them when it was stored. Over colour flow anatomical M is not offered: the
// AM key leaves B with colour as it is, so no colour anatomical M is ever
// stored.
TEST_F(AnatomicMLive, AStoredCineOpensFromItsThumbnailAsItWasAndIsNotMadeOverColour) {
  Pump();
  ASSERT_EQ(Mode(), 0x1101);
  constexpr int32_t kBWithColour = 8;
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == kBWithColour; })) << "no colour";
  PostUiInput(IMG_FUNC_AM, UI_CLICK, 0);
  // A refused key leaves no state of its own: once the key and what it
  // posted are taken, a wrong switch would have been made.
  ASSERT_TRUE(UntilTaken());
  EXPECT_EQ(Mode(), 0x1101) << "anatomical M over colour";
  EXPECT_EQ(GetFeParaInfo().CurScanMode, kBWithColour);
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 0; })) << GetFeParaInfo().CurScanMode;

  EnterAM();
  if (HasFatalFailure()) return;
  const HImgRect strip = AmRect();
  ASSERT_TRUE(Eventually([&] { return LitColumns(strip) > 250; })) << "the strip stays dark";
  HViewRect picture{};
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    picture = HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
  }
  const HViewRect stripRect{strip.left, strip.top, strip.right, strip.bottom};
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually(Frozen));
  const std::vector<uint32_t> stripStored = StandingPixels(stripRect), pictureStored = StandingPixels(picture);
  ASSERT_FALSE(stripStored.empty() || pictureStored.empty()) << "the frozen display never stands";
  const auto savedCines = [&] {
    int32_t n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root.Path())) n += e.path().extension() == ".MFR";
    return n;
  };
  Key(SDLK_s, kCtrl);
  ASSERT_TRUE(Eventually([&] { return savedCines() == 1; })) << "Save stored no cine";
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  // Scanned on, the strip sweeps over what was stored.
  const int32_t lines = AmLines();
  ASSERT_TRUE(Eventually([&] { return AmLines() > lines + 200; })) << "no scan after the save";
  // More than one pixel in a hundred over two grey levels apart: another
  // strip. The screen draws the engine's lines a little later than it
  // counts them, and under load later still.
  double liveSame = 1;
  EXPECT_TRUE(Eventually([&] { return (liveSame = SameShare(ScreenArea::Pixels(stripRect), stripStored, 2)) < 0.99; }))
      << "the live strip still shows the stored one: " << liveSame;

  auto* list = dynamic_cast<HImageListWindow*>(FindObjectById(HImageListWindow::kObjectId));
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(Eventually([&] { return list->GetThumbCtrl()->GetRowCount() == 1; })) << "no thumbnail";
  HChildMessage activated{HImageListWindow::kListId, IV_ACTIVATED, 0, 0, 0};
  list->OnChildMail(activated);
  ASSERT_TRUE(Eventually([] { return Frozen() && Mode() == 0xA000; })) << "the review is no anatomical M: "
                                                                       << std::hex << Mode();
  // The strip is drawn again from the file's trace lines: a grey level or
  // two apart here and there, under a pixel in a hundred further; the
  // picture is the stored frame itself.
  double stripNear = 0, pictureSame = 0;
  EXPECT_TRUE(Eventually([&] {
    stripNear = SameShare(ScreenArea::Pixels(stripRect), stripStored, 2);
    pictureSame = SameShare(ScreenArea::Pixels(picture), pictureStored);
    return stripNear > 0.99 && pictureSame > 0.995;
  })) << "of the stored screen the strip shows " << stripNear << " to two grey levels, the picture " << pictureSame;
}

// A frozen anatomical M of the dual display's right picture, stored: the
// file keeps the right area's trace beside its picture; the system scans
// on in single B; opened from its thumbnail, the cine comes back frozen as
// the right picture's anatomical M, its trace in the right area's cine and
// the strip as the screen showed it when it was stored.
TEST_F(AnatomicMLive, TheRightPicturesStoredCineOpensFromItsThumbnailAsItWas) {
  ASSERT_NO_FATAL_FAILURE(ScanTheDualDisplaysRightPicture());
  PostUiInput(IMG_FUNC_AM, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0xA001; })) << std::hex << Mode();
  ASSERT_TRUE(Eventually([] { return AmLines(1) > 300; })) << "no trace lines of the right picture";
  const HImgRect strip = AmRect();
  ASSERT_TRUE(Eventually([&] { return LitColumns(strip) > 250; })) << "the strip stays dark";
  const HViewRect stripRect{strip.left, strip.top, strip.right, strip.bottom};
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually(Frozen));
  const std::vector<uint32_t> stripStored = StandingPixels(stripRect);
  ASSERT_FALSE(stripStored.empty()) << "the frozen strip never stands";
  const std::string host = SaveFrozenCine(root, [this](const std::function<bool()>& done) { return Eventually(done); });
  ASSERT_FALSE(host.empty()) << "no cine saved";
  std::string file = "D:\\" + std::filesystem::relative(host, root.Host("D:\\")).string();
  std::replace(file.begin(), file.end(), '/', '\\');
  HCineFileContent content;
  ASSERT_TRUE(content.Load(file, nullptr, nullptr));
  EXPECT_EQ(content.display.values[0], 0xA001);
  ASSERT_EQ(content.parts.amCount, 2) << "the file holds no trace of the right area";
  EXPECT_EQ(content.parts.am[0].frameCount, 0) << "the left area's trace is kept too";
  EXPECT_GT(content.parts.am[1].frameCount, 100);
  ASSERT_EQ(content.images.amCount, 2);
  const auto* image = dynamic_cast<const HAMImg*>(FindObjectById(HAMImg::kObjectId + 1));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(content.images.am[1].second.lineSet, image->GetLineSet().ToInfo()) << "the right area's lines";
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  Key(SDLK_F1);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; })) << "not back in B: " << std::hex << Mode();

  auto* list = dynamic_cast<HImageListWindow*>(FindObjectById(HImageListWindow::kObjectId));
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(Eventually([&] { return list->GetThumbCtrl()->GetRowCount() == 1; })) << "no thumbnail";
  HChildMessage activated{HImageListWindow::kListId, IV_ACTIVATED, 0, 0, 0};
  list->OnChildMail(activated);
  ASSERT_TRUE(Eventually([] { return Frozen() && Mode() == 0xA001; }))
      << "the review is no anatomical M of the right picture: " << std::hex << Mode();
  EXPECT_EQ(HCineInterface::GetInstance().GetFrozenRange(HCineFamily::Am, 1).count, content.parts.am[1].frameCount)
      << "the right area's trace did not come back";
  double stripNear = 0;
  EXPECT_TRUE(Eventually([&] {
    stripNear = SameShare(ScreenArea::Pixels(stripRect), stripStored, 2);
    return stripNear > 0.99;
  })) << "of the stored strip the review shows " << stripNear << " to two grey levels";
}

// On a touch screen a finger dragged over the B picture carries what the
// picture's marks let it move. In anatomical M, the edited line: the drawn
// line goes as far as the finger went on the screen, the trace follows the
// line once the finger has rested, and the line stands where the finger
// left it.
class MarksOnTouchScreen : public AnatomicMLive {
 protected:
  MarksOnTouchScreen() : AnatomicMLive(&WithTouchScreen) {}
  ~MarksOnTouchScreen() override { SetProjectOptionNumber(PROJECT_OPTION_TOUCH_SCREEN, 0); }
  static void WithTouchScreen(const TempRoot& root) {
    WithProbeData(root);
    LoadProjectOptions();
    SetProjectOptionNumber(PROJECT_OPTION_TOUCH_SCREEN, 1);
  }
  void Touch(HInputCapture::TouchPhase phase, int32_t x, int32_t y) {
    m_touchMs += 20;
    WindowInputCapture().Touch(phase, x, y, m_touchMs);
    Pump();
  }
  uint32_t m_touchMs = 0;
};

TEST_F(MarksOnTouchScreen, AFingerDraggedOverThePictureCarriesTheEditedLine) {
  ASSERT_NO_FATAL_FAILURE(EnterAM());
  const HAnatomicMMarkCtrl* ctrl = LineCtrl();
  const HAMImg* image = AMImage();
  const HViewRect picture = [] {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    return HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
  }();
  ASSERT_GT(picture.Width(), 100);
  const DrawnLine before = EditedLineDrawn();
  ASSERT_GT(before.count, 0) << "no line drawn";
  const double traceLine = Points()[240].line;
  // Down a quarter of the picture's width left of the line, dragged right
  // and a little down, the way a hand goes.
  const int32_t x = static_cast<int32_t>(std::lround(before.x)) - picture.Width() / 4;
  const int32_t y = (picture.top + picture.bottom) / 2;
  constexpr int32_t kTravel = 48, kSteps = 6;
  ASSERT_GT(x, picture.left + 2);
  Touch(HInputCapture::TOUCH_MOVE, x, y);
  Touch(HInputCapture::TOUCH_DOWN, x, y);
  for (int32_t step = 1; step <= kSteps; ++step) Touch(HInputCapture::TOUCH_MOVE, x + kTravel * step / kSteps, y + step);
  // A finger resting at its end carries the rest of the travel the view
  // held back between moves.
  const int32_t endX = x + kTravel, endY = y + kSteps;
  ASSERT_TRUE(Eventually([&] {
    Touch(HInputCapture::TOUCH_MOVE, endX, endY);
    return std::fabs(EditedLineDrawn().x - (before.x + kTravel)) <= 1.5;
  })) << "the line is drawn at " << EditedLineDrawn().x << ", the finger took it from " << before.x << " by "
      << kTravel;
  EXPECT_NEAR(EditedLineDrawn().Slant(), before.Slant(), 1) << "the drag turns the line";
  Touch(HInputCapture::TOUCH_UP, endX, endY);
  // Resting, the image takes the line and the trace is sampled along it.
  EXPECT_TRUE(Eventually([&] { return !ctrl->IsSettling() && image->GetLineSet().Equals(*ctrl->GetLines()); }))
      << "the image keeps the line where it was";
  EXPECT_TRUE(Eventually([&] { return Points()[240].line > traceLine + 5; }))
      << "the trace stays where the line was: " << traceLine << " " << Points()[240].line;
  // Lifted, the finger leaves the line where it took it.
  EXPECT_NEAR(EditedLineDrawn().x, before.x + kTravel, 1.5);
  EXPECT_EQ(ctrl->GetLines()->activeIndex, 1) << "the drag edits the line being edited";
}

// In B with colour the finger moves the colour box, as the trackball does
// over the picture: the front end scans the box's new lines.
TEST_F(MarksOnTouchScreen, AFingerDraggedOverTheColourPictureMovesTheColourBox) {
  Pump();
  HViewRect picture;
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    picture = HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
  }
  ASSERT_GT(picture.Width(), 100);
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] {
    const auto* b = dynamic_cast<const HBCImg*>(FindObjectById(HBackendControllers::kFirstBImageId));
    return GetFeParaInfo().CurScanMode != 0 && b && b->GetQueryProxy() && b->GetQueryProxy()->GetColorMode() != 0;
  })) << "no colour";
  HObject* layer = FindObjectById(IMAGE_LAYER_ID);
  HBImageArea* area = layer ? FindBArea(layer) : nullptr;
  ASSERT_NE(area, nullptr);
  ASSERT_TRUE(Eventually([&] { return area->GetColorBoxFinder() && area->GetColorBoxFinder()->GetFinderState() == 1; }))
      << "the colour box is not the picture's moving mark";
  const int32_t boxLine = GetFeParaInfo().C_DispLineStart;
  constexpr int32_t kTravel = 48;
  const int32_t x = (picture.left + picture.right) / 2 - kTravel / 2, y = (picture.top + picture.bottom) / 2;
  Touch(HInputCapture::TOUCH_MOVE, x, y);
  Touch(HInputCapture::TOUCH_DOWN, x, y);
  for (int32_t step = 1; step <= 4; ++step) Touch(HInputCapture::TOUCH_MOVE, x + kTravel * step / 4, y);
  // A finger resting at its end carries what the view held back between
  // moves; the probe takes the box once it rests.
  EXPECT_TRUE(Eventually([&] {
    Touch(HInputCapture::TOUCH_MOVE, x + kTravel, y);
    return GetFeParaInfo().C_DispLineStart > boxLine + 5;
  })) << "the front end's colour box stays at line " << GetFeParaInfo().C_DispLineStart << ", was " << boxLine;
  Touch(HInputCapture::TOUCH_UP, x + kTravel, y);
}

}  // namespace
