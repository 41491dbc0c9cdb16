// B with colour flow in the whole running program on the simulated convex
// probe: colour starts at the medium-flow state's scale, so that its frames
// come at a usable rate, and the screen shows them at the rate the front end
// states; the colour bar's end labels are the velocities of
// the pulse rate and transmit frequency the front end scans colour with (as
// Python computes them from those two), and follow the scale knob. The
// power key shows the flow's power through a one-sided map, on the screen
// and on the bar, and the board scans power; "Power IP" smooths it. The
// trackball moves the colour box: its outline on the screen and the colour
// lines and points the front end scans follow; the Set key toggles it to sizing and back. "Priority"
// at 0 keeps all flow off the tissue; each level's table reaches the probe.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AppFixture.h"
#include "UltraSys/ImagingTreeSupport.h"
#include "support/FindBArea.h"
#include "support/ImageArea.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "support/RunProgram.h"
#include "SavedCineRecords.h"
#include "zivudid/component/imaging/cine/HCineFileContent.h"
#include "zivudid/application/UltraSys/FeCalc/HFeImgFacade.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Image/Algm/HCPhaseSmoothAlgm.h"
#include "zivudid/application/UltraSys/Image/PostProc/HImgPostProcAlgm.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HCDspPara.h"
#include "zivudid/application/UltraSys/Para/HCScanPara.h"
#include "zivudid/application/UltraSys/Para/HDepth.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/UltraSys/Para/HParaBCSync.h"
#include "zivudid/application/UltraSys/Para/HScanZoom.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/HPlatDepBCDscParam.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HImgParaRecordBC.h"
#include "zivudid/component/imaging/marks/HImgZoomCtrl.h"
#include "zivudid/component/imaging/marks/HCDDispRange.h"
#include "zivudid/application/UltraSys/probedata/HProbePodSet.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/imaging/views/HComboColorBar.h"
#include "zivudid/component/imaging/views/HParamViewItems.h"
#include "zivudid/framework/arch/HAcceleratorStrategy.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HOutputDevice.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/simulator/HRegion.h"
#include "zivudid/component/imaging/views/HMarkLineShowing.h"
#include "zivudid/component/imaging/views/HMarkLines.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/imaging/dispmode/HImgParaTransmitter.h"
#include "zivudid/application/Gui/HMultiButtonResManager.h"
#include "zivudid/application/Gui/HParamMultiButton.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimPhantom.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

// The colour enhancement image processing holds, as the probe's record of
// the colour type, frequency, steering and smoothing in force would be
// packed; empty when the probe has none there.
std::vector<uint8_t> ExpectedColourEnhancement(int32_t type) {
  const FeParaInfo& fe = GetFeParaInfo();
  const HProbePodSet* set = GetCurProbePodSet();
  const int32_t n = std::clamp(fe.C_SmoothLevel, 0, 4) + 20 * type + 10 * fe.C_Freq + (fe.C_SteerLevel != 1 ? 5 : 0);
  if (!set || n < 0 || static_cast<uint32_t>(n + 1) * 56 > set->m_CEnhance.GetSize()) return {};
  const uint8_t* r = set->m_CEnhance.Data() + 56 * n;
  uint8_t out[HFeImgFacade::kCEnhanceOut];
  HFeImgFacade::PackCImgEnhance(static_cast<int32_t>(GetLE32(r)), r, out);
  return std::vector<uint8_t>(out, out + sizeof out);
}
std::vector<uint8_t> HeldColourEnhancement() {
  const uint8_t* c = HFeImgParam::GetInstance().m_Fe.cEnhance;
  return std::vector<uint8_t>(c, c + HFeImgFacade::kCEnhanceOut);
}

class ColourScaleLive : public AppFixture {
 protected:
  static constexpr uint8_t kCtrl = 4;
  // "Rotation": the B picture a quarter turned each step.
  static constexpr int32_t kRotationItem = 53319;
  // B with colour flow, as the colour key enters it from B.
  static constexpr int32_t kColourScanMode = 8;
  // The frames are counted as the screen shows them, which needs a display.
  // The convex probe unless a prepare step puts another in the socket.
  explicit ColourScaleLive(void (*prepare)(const TempRoot&) = WithProbeData) : AppFixture(prepare) {
    started = StartDisplay(&presenter);
  }
  // The box's outline is redrawn a little after the box moves: on a loaded
  // machine an outline read too soon is missing or still the old one, and
  // its mirror image is then somewhere else. True once it is drawn and two
  // reads a pass apart agree.
  bool OutlineSettles(const HViewRect& rect);
  void UpdateToDuplexKey();
  // The triplex: B, colour and the spectrum scanned together.
  void PressDuplex();
  // The mean velocity step (0..63 a direction) of the flow's pixels over a
  // few pictures, read back through the picture's palette; -1 with too
  // little flow to tell.
  double MeanFlowStep(const HViewRect& rect);
  // The flow the probe sends aliases at the velocity the bar's ends read
  // (Python's, from the front end's colour pulse rate and frequency).
  static bool AliasesAtTheEnds(HSimProbe& probe) {
    const double endMs = PythonEnds().first / 100.0;
    // The pulse is played in whole 160-MHz ticks, a few per cent off.
    return std::abs(probe.ColourNyquistMs() - endMs) < 0.03 * endMs;
  }
  ~ColourScaleLive() override {
    app->ReleaseUiSources();
    if (started) StopDisplay();
  }
  void SetUp() override { ASSERT_TRUE(started); }
  static int64_t Rendered() { return HImgDisplayRenderer::GetInstance()->RenderedCount(); }
  // Runs the program until the screen shows another picture.
  void NextPicture() {
    for (const int64_t at = Rendered(); Rendered() == at;) Pump();
  }
  // Each call runs the program until the screen shows another picture, the
  // first after passing over three (those made before a change); false
  // after ten seconds without one.
  auto SettledPictures() {
    return [this, skipped = 0]() mutable {
      using Clock = std::chrono::steady_clock;
      const auto deadline = Clock::now() + std::chrono::seconds(10);
      for (; skipped < 3; ++skipped)
        for (const int64_t seen = Rendered(); Rendered() == seen && Clock::now() < deadline;) Pump();
      for (const int64_t seen = Rendered(); Rendered() == seen;)
        if (Pump(), Clock::now() > deadline) return false;
      return true;
    };
  }
  HHeadlessPresenter presenter;
  bool started = false;
  void EnterColour() {
    Pump();
    Key(SDLK_F3);
    ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == kColourScanMode; })) << "B with colour";
  }
  void EnterPower() {
    Pump();
    Key(SDLK_q, kCtrl);
    ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == kColourScanMode; })) << "B with power";
  }
  static HComboColorBar* Bar() { return FindFirstOf<HComboColorBar>(HMsgManager::Instance()); }
  static std::string Label(const HValueItem* label) { return label ? label->GetValueText() : std::string(); }
  // The ends Python gives for the front end's colour pulse rate and transmit
  // frequency (velocity map) with the base line baseLine sixteenths of the
  // span from the top: their values, and their texts as a label writes a
  // value (beyond 100 whole, else with one decimal).
  struct PythonEndsRecord {
    double top = 0, bottom = 0;
    std::string topText, bottomText;
  };
  static PythonEndsRecord PythonEndsAt(int32_t baseLine) {
    const ProgramResult r = RunProgram(
        {"python3", "-c",
         "import sys\nprf, f, b = float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])\n"
         "span = prf * 154000.0 / (round(f) * 2)\n"
         "top, bottom = span * (16 - b) / 16, -span * b / 16\n"
         "text = lambda v: str(int(v)) if abs(v) > 100 else '%.1f' % v\n"
         "print(top, bottom, text(top), text(bottom))",
         std::to_string(HFeParamFacade::GetColourPrfHz()), std::to_string(HFeParamFacade::GetColourTxFreqHz()),
         std::to_string(baseLine)});
    PythonEndsRecord ends;
    char top[32] = {}, bottom[32] = {};
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(std::sscanf(r.out.c_str(), "%lf %lf %31s %31s", &ends.top, &ends.bottom, top, bottom), 4) << r.out;
    ends.topText = top;
    ends.bottomText = bottom;
    return ends;
  }
  // The bar's end labels as the screen shows them, against Python's texts
  // drawn in the program's own font and in the label's colour: where the
  // two differ, and how the colour stands out from what lies around it.
  struct DrawnLabel {
    int64_t textPixels = 0;
    std::string shown, expected;
    double contrast = 0;
  };
  static DrawnLabel LabelAsShown(const HValueItem& label, const std::string& text);
  // Both ends drawn as Python's texts with the base line where it is, and
  // legible: text reads at a contrast of 4.5 to 1 and more against its
  // ground.
  void ExpectEndsDrawnAsPythons(int32_t baseLine, const char* when);
  void EndsAsDrawnFollowScaleAndBaseLine();
  // The ends Python gives with the base line in the middle: "top bottom".
  static std::pair<double, double> PythonEnds() {
    const PythonEndsRecord ends = PythonEndsAt(8);
    return {ends.top, ends.bottom};
  }
  // The labels' values against Python's, to the labels' own rounding.
  static void ExpectLabelsArePythons(const char* when) {
    SCOPED_TRACE(when);
    HComboColorBar* bar = Bar();
    ASSERT_NE(bar, nullptr) << "no colour bar";
    const auto [top, bottom] = PythonEnds();
    ASSERT_GT(top, 1.0);
    const std::string t = Label(bar->GetTopLabel()), b = Label(bar->GetBottomLabel());
    EXPECT_NEAR(std::atof(t.c_str()), top, 1.0) << "top label '" << t << "'";
    EXPECT_NEAR(std::atof(b.c_str()), bottom, 1.0) << "bottom label '" << b << "'";
  }
};

// The relative luminance of a colour on an sRGB screen, 0 for black and 1
// for white, as legibility is judged.
double Luminance(uint32_t colour) {
  const auto channel = [](uint32_t c) {
    const double v = static_cast<double>(c & 0xFF) / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour >> 16) + 0.7152 * channel(colour >> 8) + 0.0722 * channel(colour);
}

// The pixels of a mask inside its bounding box, row by row ('#' set): the
// text it holds wherever the row placed it.
std::string Cropped(const std::vector<bool>& mask, int32_t w, int32_t h) {
  int32_t left = w, right = -1, top = h, bottom = -1;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (mask[static_cast<size_t>(y) * w + x])
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  std::string out;
  for (int32_t y = top; y <= bottom; ++y, out += '\n')
    for (int32_t x = left; x <= right; ++x) out += mask[static_cast<size_t>(y) * w + x] ? '#' : '.';
  return out;
}

ColourScaleLive::DrawnLabel ColourScaleLive::LabelAsShown(const HValueItem& label, const std::string& text) {
  int32_t left = 0, top = 0;
  label.GetRelativePosition(left, top);
  const int32_t w = label.GetWidth(), h = label.GetHeight();
  const uint32_t colour = label.GetFontColor() & 0xFFFFFF;
  std::vector<uint32_t> drawn(static_cast<size_t>(w) * h, 0);
  {
    HGRamDevice device(drawn.data(), w, nullptr);
    HRegion clip(HRect(0, 0, w, h));
    HPainter painter(&device, nullptr, &clip, 0, 0);
    painter.SetColor(colour);
    painter.DrawText(0, 0, text.c_str(), static_cast<int32_t>(text.size()));
  }
  // What the screen shows there: the interface's pixels over the picture,
  // which shows through the interface's clear and key pixels.
  const std::vector<uint32_t> ui = ScreenArea::UiLayer(), picture = ScreenArea::Layer();
  const int32_t width = GetDisplayDevice(0)->GetWidth();
  std::vector<bool> expected(drawn.size()), shown(drawn.size());
  double ground = 0;
  DrawnLabel d;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const size_t at = static_cast<size_t>(top + y) * width + left + x, i = static_cast<size_t>(y) * w + x;
      const uint32_t over = ui[at] & 0xFFFFFF;
      const bool clear = ui[at] == 0xFFFFFFFF || over == 0 || over == 0x010101;
      const uint32_t pixel = clear ? picture[at] & 0xFFFFFF : over;
      expected[i] = (drawn[i] & 0xFFFFFF) == colour;
      shown[i] = pixel == colour;
      d.textPixels += shown[i];
      if (!shown[i]) ground = std::max(ground, Luminance(pixel));
    }
  // The row places its text (a value stands at its right end): the glyphs
  // are compared where each stands.
  d.shown = Cropped(shown, w, h);
  d.expected = Cropped(expected, w, h);
  d.contrast = (Luminance(colour) + 0.05) / (ground + 0.05);
  return d;
}

void ColourScaleLive::ExpectEndsDrawnAsPythons(int32_t baseLine, const char* when) {
  SCOPED_TRACE(when);
  const PythonEndsRecord ends = PythonEndsAt(baseLine);
  const std::string& top = ends.topText;
  const std::string& bottom = ends.bottomText;
  HComboColorBar* bar = Bar();
  ASSERT_NE(bar, nullptr);
  // A label is redrawn a pass after its value changed.
  const auto asPythons = [](const HValueItem* label, const std::string& text) {
    if (!label) return false;
    const DrawnLabel d = LabelAsShown(*label, text);
    return d.shown == d.expected;
  };
  EXPECT_TRUE(Eventually([&] { return asPythons(bar->GetTopLabel(), top) && asPythons(bar->GetBottomLabel(), bottom); }))
      << "the ends do not show Python's " << top << " / " << bottom << " (their values: "
      << Label(bar->GetTopLabel()) << " / " << Label(bar->GetBottomLabel()) << ")";
  for (const auto& [label, text] :
       {std::make_pair(bar->GetTopLabel(), top), std::make_pair(bar->GetBottomLabel(), bottom)}) {
    ASSERT_NE(label, nullptr);
    const DrawnLabel d = LabelAsShown(*label, text);
    EXPECT_EQ(d.shown, d.expected) << text;
    EXPECT_GT(d.textPixels, 20) << text;
    EXPECT_GE(d.contrast, 4.5) << "'" << text << "' in " << std::hex << label->GetFontColor() << std::dec
                               << " stands out by " << d.contrast << " to 1 only";
  }
}

// Where the colour box's outline stands on the screen: the mean place of
// the pixels in the outline's moving colour over the picture.
struct Outline {
  int64_t pixels = 0;
  double x = 0, y = 0;
};
Outline BoxOutline(const HViewRect& rect) {
  const std::vector<uint32_t> ui = ScreenArea::UiLayer();
  const int32_t width = GetDisplayDevice(0)->GetWidth();
  const auto moving = static_cast<uint32_t>(::Layout("Kavrin_MOVE_LINE_COLOR")) & 0xFFFFFF;
  Outline o;
  for (int32_t y = rect.top; y < rect.bottom; ++y)
    for (int32_t x = rect.left; x < rect.right; ++x)
      if ((ui[static_cast<size_t>(y) * width + x] & 0xFFFFFF) == moving) ++o.pixels, o.x += x, o.y += y;
  if (o.pixels > 0) o.x /= static_cast<double>(o.pixels), o.y /= static_cast<double>(o.pixels);
  return o;
}

bool ColourScaleLive::OutlineSettles(const HViewRect& rect) {
  double last = -1;
  return Eventually([&] {
    const Outline now = BoxOutline(rect);
    const bool same = now.pixels > 0 && std::fabs(now.x - last) < 1;
    last = now.pixels > 0 ? now.x : -1;
    return same;
  }, 10);
}

// The flow the picture shows over a few pictures, inside the colour box's
// outline and outside it: a row's inside lies between its outermost outline
// pixels (with the rows next to it, and a margin for the outline's width).
struct FlowPlaces {
  int64_t inside = 0, outside = 0;
};
std::vector<bool> ColouredPixels(const HViewRect& rect);
template <class Next, class Each>
void ForFlowPixels(const HViewRect& rect, int32_t pictures, Next next, Each each);
// The flow shown over up to `pictures` pictures.
template <class Picture>
std::vector<bool> FlowShownOver(const HViewRect& rect, Picture nextPicture, int32_t pictures = 8) {
  std::vector<bool> shown(static_cast<size_t>(rect.bottom - rect.top) * (rect.right - rect.left), false);
  for (int32_t n = 0; n < pictures && nextPicture(); ++n) {
    const std::vector<bool> now = ColouredPixels(rect);
    for (size_t i = 0; i < now.size(); ++i) shown[i] = shown[i] || now[i];
  }
  return shown;
}
// The flow shown against the outline the screen shows now.
FlowPlaces FlowAroundOutline(const HViewRect& rect, const std::vector<bool>& shown) {
  constexpr int32_t kMargin = 3;
  const std::vector<uint32_t> ui = ScreenArea::UiLayer();
  const int32_t width = GetDisplayDevice(0)->GetWidth();
  const auto moving = static_cast<uint32_t>(::Layout("Kavrin_MOVE_LINE_COLOR")) & 0xFFFFFF;
  const int32_t rows = rect.bottom - rect.top, columns = rect.right - rect.left;
  std::vector<std::pair<int32_t, int32_t>> span(static_cast<size_t>(rows), {columns, -1});
  for (int32_t y = 0; y < rows; ++y)
    for (int32_t x = 0; x < columns; ++x)
      if ((ui[static_cast<size_t>(y + rect.top) * width + x + rect.left] & 0xFFFFFF) == moving)
        for (int32_t r = std::max(0, y - kMargin); r <= std::min(rows - 1, y + kMargin); ++r) {
          auto& [lo, hi] = span[static_cast<size_t>(r)];
          lo = std::min(lo, x - kMargin), hi = std::max(hi, x + kMargin);
        }
  FlowPlaces f;
  for (int32_t y = 0; y < rows; ++y)
    for (int32_t x = 0; x < columns; ++x) {
      if (!shown[static_cast<size_t>(y) * columns + x]) continue;
      const auto [lo, hi] = span[static_cast<size_t>(y)];
      ++(x >= lo && x <= hi ? f.inside : f.outside);
    }
  return f;
}
template <class Picture>
FlowPlaces FlowAroundOutline(const HViewRect& rect, Picture nextPicture) {
  return FlowAroundOutline(rect, FlowShownOver(rect, nextPicture));
}

TEST_F(ColourScaleLive, TheTrackballMovesTheBoxAndTheBarsEndsAreThePulseRatesVelocities) {
  EnterColour();
  // In B with colour the trackball moves the box: the outline is drawn in
  // its moving style, and it and the front end's colour lines and points
  // follow the trackball, right and down, then back left and up.
  HViewRect rect{};
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    rect = HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
  }
  HBImageArea* area = FindBArea(HMsgManager::Instance());
  ASSERT_NE(area, nullptr);
  ASSERT_TRUE(Eventually([&] { return area->GetColorBoxFinder() && area->GetColorBoxFinder()->GetFinderState() == 1; }))
      << "the colour box does not hold the trackball";
  // The box's factor moves the trackball along its own curve, the layout's
  // moving speeds, and sizing along the sizing speeds.
  auto* mouse = dynamic_cast<HMouseResManager*>(FindObjectById(MOUSE_MANAGER_ID));
  ASSERT_NE(mouse, nullptr);
  auto curve = [mouse]() -> std::vector<double> {
    const auto* claim = dynamic_cast<const MouseResUserInfo*>(mouse->GetHolder());
    const auto* three = claim ? dynamic_cast<const HThreeAreaMouseAcceleratorStrategy*>(claim->accelerator) : nullptr;
    if (!three) return {};
    return {three->GetLower(), three->GetUpper(), three->GetGain()};
  };
  auto layoutCurve = [](const char* stem) {
    std::vector<double> v;
    for (int32_t i = 1; i <= 3; ++i) v.push_back(::Layout((std::string(stem) + std::to_string(i)).c_str()));
    return v;
  };
  EXPECT_EQ(curve(), layoutCurve("MA_ViewFindingDrag_Param"));
  struct Placed {
    Outline outline;
    int32_t line = 0, point = 0;
  };
  auto moveBox = [&](int16_t dx, int16_t dy, int32_t steps = 4) {
    const FeParaInfo before = GetFeParaInfo();
    for (int32_t i = 0; i < steps; ++i) Trackball(dx, dy);
    // The probe takes the box once the trackball rests.
    EXPECT_TRUE(Eventually([&] {
      return GetFeParaInfo().C_DispLineStart != before.C_DispLineStart ||
             GetFeParaInfo().C_DispPointStart != before.C_DispPointStart;
    })) << "the front end's colour box stays at lines " << before.C_DispLineStart << ", points "
        << before.C_DispPointStart;
    // The outline the loop draws after the box's last step.
    EXPECT_TRUE(OutlineSettles(rect)) << "the outline does not settle";
    return Placed{BoxOutline(rect), GetFeParaInfo().C_DispLineStart, GetFeParaInfo().C_DispPointStart};
  };
  // Flow shows only inside the outline, wherever the box stands.
  auto flow = [&](const char* where) {
    SCOPED_TRACE(where);
    // The pictures made before the box settled are passed over.
    auto nextPicture = SettledPictures();
    const FlowPlaces f = FlowAroundOutline(rect, nextPicture);
    EXPECT_LE(f.outside, f.inside / 100) << f.outside << " flow pixels outside the box, " << f.inside << " inside";
    return f;
  };
  const FlowPlaces centred = flow("where colour starts");
  EXPECT_GT(centred.inside, 200) << "no flow inside the box on the vessel";
  // "Priority": at 0 the tissue wins everywhere and no flow is drawn; any
  // level above shows the flow over the vessel's black lumen again. The
  // engine takes tenths of the grey range.
  {
    HObject asker;
    const auto priority = [&asker] { return asker.SendMail(HCPriority::kObjectId, HCPriority::kMailId, ParaOp::kQuery, 0); };
    const auto engine = [] {
      HBeImgParamLock lock(HBeImgParam::GetInstance());
      return HBeImgParam::GetInstance()->GetRecord(0)->colourPriority;
    };
    // The level's table reaches the probe: its first 256 words are the
    // front end's colour-priority section.
    auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
    ASSERT_NE(probe, nullptr);
    const auto sectionOf = [](intptr_t level) {
      const std::vector<uint8_t> table = ColourPriorityLut(static_cast<float>(level) / 10);
      std::vector<uint32_t> words(HSimProbe::kColourPriorityWords);
      for (size_t w = 0; w < words.size(); ++w) words[w] = GetLE32(table.data() + 4 * w);
      return words;
    };
    const intptr_t start = priority();
    ASSERT_GT(start, 0);
    ASSERT_LT(start, HCPriority::kTop);
    EXPECT_FLOAT_EQ(engine(), static_cast<float>(start) / 10);
    EXPECT_EQ(probe->ColourPrioritySection(), sectionOf(start)) << "the probe lacks the table of level " << start;
    PostUiInput(53342, UI_INC_DEC, -static_cast<int32_t>(start));
    ASSERT_TRUE(Eventually([&] { return priority() == 0 && engine() == 0.0f; })) << "priority " << priority();
    EXPECT_EQ(probe->ColourPrioritySection(), sectionOf(0));
    EXPECT_EQ(flow("priority 0").inside, 0) << "flow drawn over tissue at priority 0";
    PostUiInput(53342, UI_INC_DEC, HCPriority::kTop);
    EXPECT_TRUE(Eventually([&] { return priority() == HCPriority::kTop && engine() == 1.0f; }));
    EXPECT_EQ(probe->ColourPrioritySection(), sectionOf(HCPriority::kTop));
    PostUiInput(53342, UI_INC_DEC, static_cast<int32_t>(start) - HCPriority::kTop);
    ASSERT_TRUE(Eventually([&] { return priority() == start; }));
    EXPECT_FLOAT_EQ(engine(), static_cast<float>(start) / 10);
    EXPECT_EQ(probe->ColourPrioritySection(), sectionOf(start));
    EXPECT_GT(flow("priority back").inside, centred.inside / 2) << "the flow does not come back";
  }
  const Placed right = moveBox(10, 10);
  ASSERT_GT(right.outline.pixels, 100) << "no outline of the box on the screen";
  flow("moved right and down");
  // Ctrl+\ mirrors the picture with its flow: the outline mirrors with it at
  // the key, and again back at a second press. Two steps of "Rotation" turn
  // the picture half round: the outline turns with it about the middle.
  const struct {
    const char* name;
    bool turn;
  } presses[] = {{"mirrored", false}, {"mirrored back", false}, {"half a turn", true}, {"a whole turn", true}};
  for (const auto& press : presses) {
    SCOPED_TRACE(press.name);
    ASSERT_TRUE(OutlineSettles(rect)) << "no box outline drawn";
    const Outline before = BoxOutline(rect);
    if (press.turn)
      for (int32_t step = 0; step < 2; ++step) PostUiInput(kRotationItem, UI_INC_DEC, 1);
    else
      Key(SDLK_BACKSLASH, kCtrl);
    const double middle = (rect.left + rect.right - 1) / 2.0, centre = (rect.top + rect.bottom - 1) / 2.0;
    // The outline is redrawn after the picture's geometry changes: on a
    // loaded machine that can take longer than a few ticks.
    Eventually([&] { return std::fabs(BoxOutline(rect).x - middle - (middle - before.x)) <= 3; }, 10);
    const Outline after = BoxOutline(rect);
    EXPECT_NEAR(after.x - middle, middle - before.x, 3) << "the outline does not mirror about the picture's middle";
    EXPECT_NEAR(after.y - centre, press.turn ? centre - before.y : before.y - centre, 3);
    EXPECT_GT(flow(press.name).inside, centred.inside / 4) << "no flow inside the turned outline";
  }
  // On a mirrored, upside-down or turned picture the trackball still moves
  // the box the way it goes on the screen, while the front end's lines and
  // points run the other way along the flipped axis, or across the turned
  // ones. The box stands at its last line and point here: each drag leads
  // away from both (turned a quarter clockwise, the hand's right is up the
  // scan's depth and its up is back along the lines).
  {
    const struct {
      const char* name;
      int32_t key, turn;  // the flip's key, the quarters turned
      int16_t dx, dy;
    } drags[] = {{"mirrored, right and up", SDLK_BACKSLASH, 0, 10, -10},
                 {"upside down, left and down", SDLK_QUOTE, 0, -10, 10},
                 {"a quarter turn, right and up", 0, 1, 10, -10}};
    for (const auto& d : drags) {
      SCOPED_TRACE(d.name);
      const Outline unflipped = BoxOutline(rect);
      if (d.key) Key(d.key, kCtrl);
      if (d.turn) PostUiInput(kRotationItem, UI_INC_DEC, d.turn);
      const double middle = (rect.left + rect.right - 1) / 2.0, centre = (rect.top + rect.bottom - 1) / 2.0;
      Eventually([&] {
        const Outline o = BoxOutline(rect);
        if (d.turn) return std::fabs(o.x - unflipped.x) + std::fabs(o.y - unflipped.y) > 10;
        return d.key == SDLK_BACKSLASH ? std::fabs(o.x - middle - (middle - unflipped.x)) <= 3
                                       : std::fabs(o.y - centre - (centre - unflipped.y)) <= 3;
      }, 10);
      const Placed before{BoxOutline(rect), GetFeParaInfo().C_DispLineStart, GetFeParaInfo().C_DispPointStart};
      const Placed moved = moveBox(d.dx, d.dy);
      EXPECT_GT((moved.outline.x - before.outline.x) * d.dx, 10 * 10) << "the outline goes against the hand across";
      EXPECT_GT((moved.outline.y - before.outline.y) * d.dy, 5 * 10) << "the outline goes against the hand up or down";
      EXPECT_LT(moved.line, before.line) << "the front end's colour lines move the wrong way";
      EXPECT_LT(moved.point, before.point) << "the front end's colour points move the wrong way";
      flow(d.name);
      moveBox(static_cast<int16_t>(-d.dx), static_cast<int16_t>(-d.dy));
      if (d.key) Key(d.key, kCtrl);
      if (d.turn) PostUiInput(kRotationItem, UI_INC_DEC, -d.turn);
      // The next drag starts from the outline drawn unturned again.
      Eventually([&] {
        const Outline o = BoxOutline(rect);
        return std::fabs(o.x - unflipped.x) + std::fabs(o.y - unflipped.y) <= 3;
      }, 10);
    }
  }
  const Placed left = moveBox(-10, -10);
  EXPECT_LT(left.outline.x, right.outline.x - 10) << "the outline moves left on the screen";
  EXPECT_LT(left.outline.y, right.outline.y - 5) << "the outline moves up on the screen";
  EXPECT_LT(left.line, right.line) << "the colour lines the front end scans move left";
  EXPECT_LT(left.point, right.point) << "the colour points the front end scans move up";
  // Down as far as it goes, the box ends on the last of the 480 points the
  // front end divides the depth into, and keeps its height.
  const int32_t height = GetFeParaInfo().C_DispPointEnd - GetFeParaInfo().C_DispPointStart;
  const Placed bottom = moveBox(0, 10, 60);
  EXPECT_EQ(GetFeParaInfo().C_DispPointEnd, 479) << "the box's last point";
  EXPECT_EQ(GetFeParaInfo().C_DispPointEnd - bottom.point, height);
  EXPECT_GT(bottom.outline.y, left.outline.y + 5) << "the outline moves down on the screen";
  flow("at the bottom");

  // The Set key (the trackball's button) toggles the box to sizing: the
  // trackball now widens the lines the front end scans from a fixed start,
  // and the Set key again gives the moving back.
  auto* finder = area->GetColorBoxFinder();
  auto setKey = [&] {
    HObject sender;
    sender.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_LEFT_BUTTON, 0, 0);
    sender.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_LEFT_BUTTON + 1, 0, 0);
    app->RunPass();
  };
  setKey();
  ASSERT_TRUE(Eventually([&] { return finder->GetFinderState() == 2; })) << "the Set key does not size the box";
  EXPECT_EQ(curve(), layoutCurve("MA_ViewFindingSize_Param"));
  EXPECT_NE(curve(), layoutCurve("MA_ViewFindingDrag_Param")) << "the two curves must differ to prove anything";
  const FeParaInfo unsized = GetFeParaInfo();
  for (int32_t i = 0; i < 4; ++i) Trackball(-10, 0);
  ASSERT_TRUE(Eventually([&] {
    const FeParaInfo now = GetFeParaInfo();
    return now.C_DispLineEnd - now.C_DispLineStart != unsized.C_DispLineEnd - unsized.C_DispLineStart;
  })) << "sizing keeps the box's width at lines " << unsized.C_DispLineStart << ".." << unsized.C_DispLineEnd;
  EXPECT_EQ(GetFeParaInfo().C_DispPointStart, unsized.C_DispPointStart) << "sizing does not move the box";
  setKey();
  EXPECT_TRUE(Eventually([&] { return finder->GetFinderState() == 1; })) << "the Set key again moves the box";

  ASSERT_TRUE(Eventually([] { return Bar() && std::atof(Label(Bar()->GetTopLabel()).c_str()) > 1.0; }))
      << "the colour bar shows no scale";
  ExpectLabelsArePythons("on entering colour");
  const std::string top = Label(Bar()->GetTopLabel());
  const int32_t level = GetFeParaInfo().C_Scale_Level;
  Key(SDLK_RIGHTBRACKET, kCtrl);
  ASSERT_TRUE(Eventually([&] { return GetFeParaInfo().C_Scale_Level != level; })) << "the knob steps the scale";
  ASSERT_TRUE(Eventually([&] { return Label(Bar()->GetTopLabel()) != top; })) << "the labels stand still";
  ExpectLabelsArePythons("after a scale step");

  // The scan zoom chosen, the zoom key over colour scans the colour box
  // with a margin at once; the B/colour holder keeps the image as it was
  // before (its snapshot) until the key scans the whole field again.
  HObject asker;
  asker.SendMail(SYSTEM_STORE_ID, HImgZoomCtrl::kZoomModeMail, ParaOp::kSet, 1);
  auto scanZoomOn = [&] { return asker.SendMail(HScanZoom::kObjectId, HScanZoom::kMailId, ParaOp::kQuery, 0) != 0; };
  const auto* holders = dynamic_cast<const HFeHolderManager*>(FindObjectById(HFeHolderManager::kObjectId));
  ASSERT_NE(holders, nullptr);
  const auto colourLines = static_cast<uint32_t>(asker.SendMail(HCDispLineRange::kObjectId, HCDispLineRange::kMailId, ParaOp::kQuery, 0));
  const auto* image = dynamic_cast<const HBCImg*>(FindObjectById(HBackendControllers::kFirstBImageId));
  ASSERT_NE(image, nullptr);
  const int32_t index = image->GetImgIndex();
  const HBImageSettings unzoomed = *HDscParamFacade::GetInstance()->GetBImage(index);
  std::vector<uint8_t> tables(HPlatDepBCDscParam::kValuesAt);
  HBePostParams post;
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    std::copy_n(HBeImgParam::GetDscPriorityLut(index), kPriorityLutBytes, tables.begin());
    std::copy_n(HBeImgParam::GetDscPriorityInd(index), kPriorityIndBytes, tables.begin() + kPriorityLutBytes);
    post = {HBeImgParam::GetDscCUploadDotPerLine(index), HBeImgParam::GetDscBEnhancePara(index),
            HBeImgParam::GetDscBSpatCompPara(index), HBeImgParam::GetDscPostBlock4(index),
            HBeImgParam::GetDscPostValue9(index)};
  }
  Key(SDLK_z, kCtrl);
  ASSERT_TRUE(Eventually([&] { return scanZoomOn(); })) << "no scan zoom of the colour box";
  EXPECT_NE(holders->BC()->Snapshot(), nullptr) << "no snapshot of the image before the zoom";
  // The snapshot holds the frame as it was: the engine's two decision
  // tables and the area's post-processing values, at their places in the
  // block; through a file and back it is the same, and one byte tells it
  // apart.
  {
    ASSERT_NE(image->GetParaRec().Snapshot(), nullptr) << "the image keeps no snapshot";
    const HFrameDataBeforeScanZoom& snapshot = *image->GetParaRec().Snapshot();
    EXPECT_TRUE(std::equal(tables.begin(), tables.end(), snapshot.block.begin())) << "the decision tables";
    EXPECT_GT(std::count_if(tables.begin(), tables.end(), [](uint8_t v) { return v != 0; }), 0);
    // The front end's depth and colour mode reach the facade's settings of
    // the image the snapshot is taken from.
    EXPECT_EQ(unzoomed.displayDepth, image->GetParaRec().depthValue) << "display depth";
    EXPECT_GT(unzoomed.displayDepth, 0.0f) << "the depth shown";
    EXPECT_TRUE(unzoomed.colourLayer) << "the colour layer on in colour";
    HPlatDepBCDscParam stored;
    stored.FromBytes(snapshot.block.data());
    EXPECT_TRUE(stored.post.Values() == post) << "the post-processing values before the key";
    EXPECT_NE(stored.post.Values().block2, HBePostParams{}.block2) << "the front end's enhancement block";
    EXPECT_NE(stored.post.Values().block3, HBePostParams{}.block3) << "the front end's compounding block";
    constexpr size_t kValueBytes = 21 + 312;
    EXPECT_TRUE(std::all_of(snapshot.block.begin() + HPlatDepBCDscParam::kValuesAt + kValueBytes, snapshot.block.end(),
                            [](uint8_t v) { return v == 0; }))
        << "nothing past the values";
    EXPECT_EQ(GetLE32(snapshot.descriptor.data()), static_cast<uint32_t>(index));
    EXPECT_EQ(static_cast<int32_t>(GetLE32(snapshot.descriptor.data() + 4)), unzoomed.cineMemory);

    HDataSet set(TAG_KIND_INT);
    ASSERT_TRUE(image->GetParaRec().WriteElement(&set, 1));
    HFile out;
    ASSERT_TRUE(out.Open("D:\\zoom_snapshot.bin", HFile::MODE_CREATE_TRUNCATE) && set.Write(out) && out.Close());
    HFile in;
    ASSERT_TRUE(in.Open("D:\\zoom_snapshot.bin", HFile::MODE_READ));
    // Read as the image files are: long values are left on file.
    HDataSet read(TAG_KIND_INT);
    read.SetLazyLoadThreshold(257);
    ASSERT_TRUE(read.Read(in));
    HBCImgParaRec back;
    ASSERT_TRUE(back.ReadElement(&read, 1, &in));
    ASSERT_NE(back.Snapshot(), nullptr);
    EXPECT_TRUE(back.Snapshot()->block == snapshot.block) << "the block";
    EXPECT_TRUE(back.Snapshot()->descriptor == snapshot.descriptor) << "the descriptor";
    EXPECT_TRUE(back.Snapshot()->Equals(snapshot)) << "the whole snapshot";
    // Its record holds values, never an address: what the address mails
    // pointed at is held, the TGC curve as the sliders made it.
    for (const auto& [mail, value] : snapshot.record.values)
      EXPECT_EQ(value, static_cast<int32_t>(value)) << "mail " << mail << " keeps an address";
    std::set<int32_t> held;
    for (const auto& [mail, bytes] : snapshot.held) held.insert(mail);
    EXPECT_EQ(held, (std::set<int32_t>{1897, 1942, 1962, 2039, 2042, 2043}));
    const auto* tgc = dynamic_cast<const HDigitalTGC*>(FindObjectById(HDigitalTGC::kObjectId));
    ASSERT_NE(tgc, nullptr);
    const std::vector<uint8_t> curve(tgc->GetOutput().begin(), tgc->GetOutput().end());
    EXPECT_EQ(snapshot.held.count(HDigitalTGC::kTargetMailId) ? snapshot.held.at(HDigitalTGC::kTargetMailId)
                                                               : std::vector<uint8_t>{},
              curve);
    HFrameDataBeforeScanZoom changed = *back.Snapshot();
    EXPECT_TRUE(changed.Equals(*back.Snapshot()));
    changed.block[HPlatDepBCDscParam::kValuesAt + 21] ^= 1;
    EXPECT_FALSE(changed.Equals(*back.Snapshot())) << "one byte of the post-processing values";
  }
  // Frozen and saved, the cine file gives the zoomed image's snapshot back
  // equal to the one it holds.
  ToggleFreeze();
  ASSERT_TRUE(Frozen());
  {
    const std::string host = SaveFrozenCine(root, [this](const std::function<bool()>& done) { return Eventually(done); });
    ASSERT_FALSE(host.empty()) << "no cine saved while zoomed";
    std::string file = "D:\\" + std::filesystem::relative(host, root.Host("D:\\")).string();
    std::replace(file.begin(), file.end(), '/', '\\');
    HCineFileContent content;
    ASSERT_TRUE(content.Load(file, nullptr, nullptr));
    ASSERT_GE(content.images.bcCount, 1);
    ASSERT_NE(content.images.bc[0].record.Snapshot(), nullptr) << "the file keeps no snapshot";
    ASSERT_NE(image->GetParaRec().Snapshot(), nullptr);
    EXPECT_TRUE(content.images.bc[0].record.Snapshot()->Equals(*image->GetParaRec().Snapshot()))
        << "the saved cine's snapshot";
  }
  ToggleFreeze();
  ASSERT_FALSE(Frozen());
  ASSERT_TRUE(scanZoomOn()) << "live again, still zoomed";
  const auto zoomed = static_cast<uint32_t>(asker.SendMail(HScanZoom::kObjectId, HScanZoom::kBoxLinesMail, 0, 0));
  EXPECT_LT(zoomed & 0xFFFF, colourLines >> 16) << "the box starts before the colour box";
  EXPECT_GT(zoomed >> 16, colourLines & 0xFFFF) << "and ends past it";
  EXPECT_TRUE(HFeParamFacade::GetZoomView().on);
  Key(SDLK_z, kCtrl);
  ASSERT_TRUE(Eventually([&] { return !scanZoomOn() && holders->BC()->Snapshot() == nullptr; }));
  EXPECT_FALSE(HFeParamFacade::GetZoomView().on);
  asker.SendMail(SYSTEM_STORE_ID, HImgZoomCtrl::kZoomModeMail, ParaOp::kSet, 0);

  // PW's B side with colour (the cursor over colour B until the spectrum
  // starts): the trackball moves the D line, which takes the box along
  // once dragged past its right edge (on this convex probe the edge
  // stays four lines past the line, the width kept); the front end scans
  // the moved box once the trackball rests.
  PwKeysToPwB();
  ASSERT_EQ(Mode(), 0x4008);
  ASSERT_EQ(GetFeParaInfo().CurScanMode, HCDDispRange::kBColourScanMode) << "colour goes on beside the PW cursor";
  const auto* range = dynamic_cast<const HCDDispRange*>(FindObjectById(HCDDispRange::kObjectId));
  ASSERT_NE(range, nullptr);
  ASSERT_TRUE(Eventually([&] { return range->GetLinkage().GetKind() == CD_LINK_PW_GATE; }))
      << "the box and the PW cursor are not linked";
  const HCDispLineRange& box = range->LineRangeParameter();
  const FeParaInfo linked = GetFeParaInfo();
  const float width = box.Last() - box.First(), past = box.Last() + 6;
  const int32_t start = range->GetLine();
  for (int32_t i = 0; i < 300 && static_cast<float>(range->GetLine()) / 16 < past; ++i) Trackball(4, 0);
  const float line = static_cast<float>(range->GetLine()) / 16;
  ASSERT_GE(line, past) << "the trackball does not move the D line";
  EXPECT_NEAR(box.Last(), line + 4, 0.1) << "the box's edge a margin past the line";
  EXPECT_NEAR(box.Last() - box.First(), width, 0.1) << "the box keeps its width";
  ASSERT_TRUE(Eventually([&] { return range->GetAdjustState() == HCDDispRange::kIdle; }));
  const FeParaInfo moved = GetFeParaInfo();
  EXPECT_GT(moved.C_DispLineStart, linked.C_DispLineStart) << "the front end's colour lines move right";
  EXPECT_EQ(moved.C_DispLineStart, static_cast<int32_t>(std::lround(box.First())) + 1);
  EXPECT_EQ(moved.C_DispLineEnd - moved.C_DispLineStart, linked.C_DispLineEnd - linked.C_DispLineStart);
  // Mirrored, the D line is drawn over the mirrored picture, with the box
  // around it, and back again at the second press.
  auto dLineX = [&] {
    // The PW display built its own views.
    HBImageArea* shown = FindBArea(HMsgManager::Instance());
    const HMarkLine* d = shown && shown->GetMarkLines() ? shown->GetMarkLines()->GetLine() : nullptr;
    const HSinglePtn* points = d ? d->GetLayers()[HDMarkLine::CURSOR] : nullptr;
    double x = 0;
    for (int32_t i = 0; points && i < points->GetPointCount(); ++i) x += points->GetPoint(i).x;
    return points && points->GetPointCount() > 0 ? x / points->GetPointCount() : -1.0;
  };
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    rect = HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
  }
  for (const char* press : {"PW mirrored", "PW mirrored back"}) {
    SCOPED_TRACE(press);
    ASSERT_TRUE(OutlineSettles(rect)) << "no box outline drawn";
    const double before = dLineX();
    const Outline outlineBefore = BoxOutline(rect);
    ASSERT_GT(before, 0) << "no D line drawn";
    const double middle = (rect.left + rect.right - 1) / 2.0;
    ASSERT_GT(std::fabs(before - middle), 10) << "a line in the middle mirrors onto itself";
    Key(SDLK_BACKSLASH, kCtrl);
    Eventually([&] {
      return std::fabs(dLineX() - middle - (middle - before)) <= 3 &&
             std::fabs(BoxOutline(rect).x - middle - (middle - outlineBefore.x)) <= 3;
    }, 10);
    EXPECT_NEAR(dLineX() - middle, middle - before, 3) << "the D line does not mirror about the picture's middle";
    EXPECT_NEAR(BoxOutline(rect).x - middle, middle - outlineBefore.x, 3) << "the box does not mirror with the line";
  }
  // The line back where it started (the front end's state outlives the
  // program in this test process), then B again: the link ends with the PW
  // cursor.
  for (int32_t i = 0; i < 300 && range->GetLine() > start; ++i) Trackball(-4, 0);
  ASSERT_TRUE(Eventually([&] { return range->GetAdjustState() == HCDDispRange::kIdle; }));
  Key(SDLK_F1);
  ASSERT_EQ(Mode(), 0x1101);
  EXPECT_TRUE(Eventually([&] { return range->GetLinkage().GetKind() == CD_LINK_NONE; }));
}

// The colour key waits while a scan holds the second volume channel (the
// 4D sweep's; its screen greys the key, so the case holds the channel
// itself): the front end stays in B and no box comes over the picture. With
// the channel free the same key enters colour and the box shows.
// Over the simulated probe's USB link the colour box spans at most half
// the B lines and half the picture's points: sized out as far as the
// trackball takes it, the front end colours half the lines and half the
// points, and no more however far the trackball goes on.
TEST_F(ColourScaleLive, OverTheUsbProbesLinkTheColourBoxSpansHalfTheLinesAndPointsAtMost) {
  ASSERT_EQ(HProbeLink::GetInstance().GetLinkType(), 4) << "the simulated probe is on the USB link";
  EnterColour();
  HBImageArea* area = FindBArea(HMsgManager::Instance());
  ASSERT_NE(area, nullptr);
  ASSERT_TRUE(Eventually([&] { return area->GetColorBoxFinder() && area->GetColorBoxFinder()->GetFinderState() == 1; }))
      << "the colour box does not hold the trackball";
  // The Set key (the trackball's button) sizes the box.
  HObject sender;
  sender.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_LEFT_BUTTON, 0, 0);
  sender.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_LEFT_BUTTON + 1, 0, 0);
  app->RunPass();
  ASSERT_TRUE(Eventually([&] { return area->GetColorBoxFinder()->GetFinderState() == 2; })) << "no sizing";
  // The box as the front end colours it: its lines (the front end's lie one
  // inside the box's ends) and its points.
  const auto size = [] {
    const FeParaInfo& fe = GetFeParaInfo();
    return std::pair<int32_t, int32_t>(fe.C_DispLineEnd - fe.C_DispLineStart + 2, fe.C_DispPointEnd - fe.C_DispPointStart + 1);
  };
  const auto shown = [&] {
    return testing::Message() << "lines " << GetFeParaInfo().C_DispLineStart << ".." << GetFeParaInfo().C_DispLineEnd
                              << " of " << HFeParamFacade::GetBLineCount() << ", points " << GetFeParaInfo().C_DispPointStart
                              << ".." << GetFeParaInfo().C_DispPointEnd;
  };
  const int32_t halfLines = HFeParamFacade::GetBLineCount() / 2, halfPoints = 480 / 2;
  // The preset's box is as large as that already: narrower and shorter
  // first, then wider and taller, step by step, well past half the picture.
  const auto steps = [&](int16_t dx, int16_t dy) {
    for (int32_t step = 0; step < 30; ++step) {
      Trackball(dx, dy);
      RunFor(20);
    }
  };
  steps(-10, -10);
  ASSERT_TRUE(Eventually([&] { return size().first < halfLines - 4 && size().second < halfPoints - 8; }))
      << "sized in: " << shown();
  steps(10, 10);
  steps(10, 10);
  EXPECT_TRUE(Eventually([&] { return size().first >= halfLines - 1 && size().second >= halfPoints - 1; }))
      << "sized out: " << shown();
  EXPECT_LE(size().first, halfLines + 1) << shown();
  EXPECT_LE(size().second, halfPoints) << shown();
}

TEST_F(ColourScaleLive, TheColourKeyWaitsWhileTheSecondVolumeChannelIsInUse) {
  constexpr int32_t kBScanMode = 0;
  HViewRect rect{};
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    rect = HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
  }
  HBImageArea* area = FindBArea(HMsgManager::Instance());
  ASSERT_NE(area, nullptr);
  const auto boxHeld = [area] { return area->GetColorBoxFinder() && area->GetColorBoxFinder()->GetFinderState() == 1; };
  Pump();
  ASSERT_EQ(GetFeParaInfo().CurScanMode, kBScanMode);
  HFeImgParam& channels = HFeImgParam::GetInstance();
  channels.EnableMode(FE_IMG_VOL2);
  Key(SDLK_F3);
  NextPicture();
  NextPicture();
  const bool stillHeld = channels.IsModeOn(FE_IMG_VOL2), boxWasHeld = boxHeld();
  const int32_t scanMode = GetFeParaInfo().CurScanMode;
  const int64_t outline = BoxOutline(rect).pixels;
  channels.DisableMode(FE_IMG_VOL2);
  EXPECT_EQ(scanMode, kBScanMode) << "colour came on beside the volume channel";
  EXPECT_FALSE(boxWasHeld) << "the colour box holds the trackball";
  EXPECT_EQ(outline, 0) << "a colour box over the picture";
  if (scanMode == kBScanMode) {
    ASSERT_TRUE(stillHeld) << "the front end let the channel go by itself";
  }

  EnterColour();
  EXPECT_TRUE(Eventually(boxHeld)) << "the colour box does not hold the trackball";
  EXPECT_TRUE(OutlineSettles(rect)) << "no colour box over the picture";
}

TEST_F(ColourScaleLive, ColourStartsAtTheFlowStatesScaleAndComesAtAUsableRate) {
  EnterColour();
  EXPECT_GT(GetFeParaInfo().C_Scale_Level, 0) << "the scale of the blood-flow state, not the slowest";
  // The rate the front end states is the one its sequence scans at: the
  // probe's own count of the pulse periods a frame takes.
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  ASSERT_TRUE(UntilProbeSent(10)) << "no colour frames come";
  const HSimProbe::SequenceTiming timing = probe->Timing();
  ASSERT_GT(timing.FramePeriodUs(), 0.0) << "the sequence completes no frame";
  const double stated = GetFeParaInfo().FrameRate;
  EXPECT_NEAR(stated, 1e6 / timing.FramePeriodUs(), 0.1 * stated) << timing.FramePeriodUs() << " us a frame";
  // The screen shows every frame the front end makes: the distinct pictures
  // over the window come at the stated rate, within a tenth (what the box's
  // width, the pulse rate and the ensemble give, not a fixed figure), and
  // never fewer than a few a second.
  HViewRect rect{};
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    rect = HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
  }
  auto picture = [&] {
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    std::vector<uint32_t> shown;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
      shown.insert(shown.end(), layer.begin() + y * width + rect.left, layer.begin() + y * width + rect.right);
    return shown;
  };
  // Counted against the colour frames the host read meanwhile, not against
  // the wall clock: a loaded machine's threads read fewer of the frames the
  // probe makes on its clock, and the screen can show only those.
  std::vector<uint32_t> last = picture();
  int64_t distinct = 0;
  const uint32_t readFrom = probe->ColourFramesRead();
  constexpr uint32_t kFramesLooked = 60;
  // (The limit is a safety net only.)
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  for (int64_t seen = Rendered(); probe->ColourFramesRead() - readFrom < kFramesLooked;) {
    ASSERT_TRUE(std::chrono::steady_clock::now() < until) << "the host reads no colour frames";
    Pump();
    if (Rendered() == seen) continue;
    seen = Rendered();
    std::vector<uint32_t> now = picture();
    if (now != last) ++distinct, last = std::move(now);
  }
  const auto read = static_cast<double>(probe->ColourFramesRead() - readFrom);
  EXPECT_GT(stated, 3.0) << "the front end scans fewer than a few frames a second";
  EXPECT_NEAR(static_cast<double>(distinct), read, 0.1 * read + 2) << distinct << " pictures of " << read
                                                                     << " colour frames read";

  // The scale knob: Ctrl+] up to the fastest scale, where the vessel's flow
  // keeps to the slow steps, then Ctrl+[ down to the slowest: at each the
  // probe's flow aliases at the velocity the bar's ends read, and the
  // vessel's flow, now far above the scale, wraps over every colour step.
  const auto aliasesAtTheEnds = [&] { return AliasesAtTheEnds(*probe); };
  const auto meanStep = [&] { return MeanFlowStep(rect); };
  // Colour frames the host reads from the probe after now: on a loaded
  // machine a few hundred milliseconds may bring none.
  const auto colourFramesCome = [&](uint32_t frames) {
    const uint32_t read = probe->ColourFramesRead();
    return Eventually([&] { return probe->ColourFramesRead() >= read + frames; });
  };
  const int32_t first = GetFeParaInfo().C_Scale_Level;
  for (int32_t i = 0; i < 40; ++i) Key(SDLK_RIGHTBRACKET, kCtrl);
  ASSERT_TRUE(UntilTaken()) << "the knob's steps are not all taken";
  const int32_t fastest = GetFeParaInfo().C_Scale_Level;
  ASSERT_GT(fastest, first) << "the knob does not step the scale up";
  ASSERT_TRUE(Eventually([&] { return aliasesAtTheEnds(); })) << probe->ColourNyquistMs() << " m/s";
  ExpectLabelsArePythons("at the fastest scale");
  // A picture scanned before the last step still shows the slower scale's
  // larger steps, and one scanned in systole the peak's: the readings start
  // once frames the probe scanned at the fastest scale have come, go on
  // over the frames of a whole beat (counted as they come, whatever the
  // machine's load), and the smallest is the fastest scale's in diastole.
  ASSERT_TRUE(colourFramesCome(4)) << "no colour frames come at the fastest scale";
  const auto beatFrames = static_cast<uint32_t>(std::ceil(stated * HSimHeart::kPeriodMs / 1000.0)) + 1;
  double stepBefore = -1.0;
  for (const uint32_t from = probe->ColourFramesRead(); probe->ColourFramesRead() < from + beatFrames;) {
    const double step = meanStep();
    if (step >= 0.0 && (stepBefore < 0.0 || step < stepBefore)) stepBefore = step;
    ASSERT_TRUE(colourFramesCome(1)) << "no colour frames come at the fastest scale";
  }
  ASSERT_GE(stepBefore, 0.0) << "no flow in the picture";
  for (int32_t i = 0; i < 40 && GetFeParaInfo().C_Scale_Level > 0; ++i) Key(SDLK_LEFTBRACKET, kCtrl);
  ASSERT_EQ(GetFeParaInfo().C_Scale_Level, 0) << "the knob does not step the scale down";
  ASSERT_TRUE(Eventually([&] { return aliasesAtTheEnds(); })) << probe->ColourNyquistMs() << " m/s";
  ExpectLabelsArePythons("at the slowest scale");
  double stepAfter = 0.0;
  EXPECT_TRUE(Eventually([&] { return (stepAfter = meanStep()) > stepBefore + 8.0; }))
      << "the flow's mean step: " << stepBefore << " at scale " << fastest << ", " << stepAfter << " at 0";
  std::printf("colour scale %d -> 0: the flow's mean step %.1f -> %.1f of 63\n", fastest, stepBefore, stepAfter);
}

// The colour frequency key: colour fires at the other transmit frequency
// and keeps the scale's velocities, so its pulse rate moves with the
// frequency; at each the probe fires the pulse rate the front end works
// out, its flow aliases at the velocity the bar's ends read (from that
// rate and the frequency of the pulse the probe plays), and the picture
// shows the vessel's flow.
TEST_F(ColourScaleLive, TheFrequencyKeyMovesThePulseRateWithItAndTheFlowAliasesAtTheBarsEnds) {
  EnterColour();
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  HViewRect rect{};
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    rect = HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
  }
  struct Fired {
    int32_t index;
    double txHz, prfHz, probePrfHz;
  };
  const auto fired = [&](const char* when) {
    SCOPED_TRACE(when);
    const double prfHz = HFeParamFacade::GetColourPrfHz();
    const auto probePrf = [&] { return 4e7 / static_cast<double>(probe->CtrlWord(2) & 0x7FFFF); };
    EXPECT_TRUE(Eventually([&] { return std::abs(probePrf() - prfHz) < 0.01 * prfHz && AliasesAtTheEnds(*probe); }))
        << "the probe fires at " << probePrf() << " Hz, aliases at " << probe->ColourNyquistMs() << " m/s, the front end's "
        << prfHz << " Hz at " << HFeParamFacade::GetColourTxFreqHz() << " Hz";
    ExpectLabelsArePythons(when);
    EXPECT_GE(MeanFlowStep(rect), 0.0) << "no flow in the picture";
    return Fired{GetFeParaInfo().C_Freq, HFeParamFacade::GetColourTxFreqHz(), prfHz, probePrf()};
  };
  const Fired before = fired("at the first frequency");
  PostUiInput(53483, UI_INC_DEC, 1);
  ASSERT_TRUE(Eventually([&] { return GetFeParaInfo().C_Freq != before.index; })) << "the key keeps the frequency";
  const Fired after = fired("at the other frequency");
  ASSERT_GT(std::abs(after.txHz - before.txHz), 0.1 * before.txHz) << "the probe's colour frequencies";
  EXPECT_NEAR(after.prfHz / before.prfHz, after.txHz / before.txHz, 0.02 * after.txHz / before.txHz)
      << "the pulse rate does not follow the frequency";
  EXPECT_NEAR(after.probePrfHz / before.probePrfHz, after.txHz / before.txHz, 0.02 * after.txHz / before.txHz)
      << "the probe fires at " << after.probePrfHz << " Hz after " << before.probePrfHz;
}

// The colour word the board converts colour data by: bit 4 the power type.
constexpr int32_t kColourWord = 45;
uint32_t Red(uint32_t p) { return p >> 16 & 0xFF; }
uint32_t Green(uint32_t p) { return p >> 8 & 0xFF; }
uint32_t Blue(uint32_t p) { return p & 0xFF; }
bool Grey(uint32_t p) { return Red(p) == Green(p) && Green(p) == Blue(p); }
uint32_t Brightness(uint32_t p) { return Red(p) + Green(p) + Blue(p); }

// The pixels of the colour bar's middle column, top to bottom, as the
// screen shows them.
std::vector<uint32_t> BarColumn(const HComboColorBar* bar) {
  std::vector<uint32_t> column;
  if (!bar || !bar->GetColorBar()) return column;
  const HRect r = bar->GetColorBar()->GetRect();
  const std::vector<uint32_t> ui = ScreenArea::UiLayer();
  const int32_t width = GetDisplayDevice(0)->GetWidth();
  for (int32_t y = r.top; y < r.bottom; ++y) column.push_back(ui[static_cast<size_t>(y) * width + (r.left + r.right) / 2]);
  return column;
}


// The coloured pixels of the picture on the screen: those of the power
// map's colours (red above green above blue) and those of flow away in the
// velocity map (blue above red).
struct FlowPixels {
  int64_t power = 0;
  int64_t away = 0;
};
FlowPixels FlowShown(const HViewRect& rect) {
  const std::vector<uint32_t> layer = ScreenArea::Layer();
  const int32_t width = GetDisplayDevice(0)->GetWidth();
  FlowPixels n;
  for (int32_t y = rect.top; y < rect.bottom; ++y)
    for (int32_t x = rect.left; x < rect.right; ++x) {
      const uint32_t p = layer[static_cast<size_t>(y) * width + x];
      if (Grey(p)) continue;
      n.power += Red(p) > Green(p) && Green(p) >= Blue(p);
      n.away += Blue(p) > Red(p);
    }
  return n;
}

// Each coloured pixel of the picture over the next pictures (next() waits
// for one).
template <class Next, class Each>
void ForFlowPixels(const HViewRect& rect, int32_t pictures, Next next, Each each) {
  for (int32_t n = 0; n < pictures; ++n) {
    next();
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    for (int32_t y = rect.top; y < rect.bottom; ++y)
      for (int32_t x = rect.left; x < rect.right; ++x) {
        const uint32_t p = layer[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
        if (!Grey(p)) each(p);
      }
  }
}

double ColourScaleLive::MeanFlowStep(const HViewRect& rect) {
  std::array<uint32_t, 256> palette{};
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    palette = HBeImgParam::GetInstance()->GetRecord(0)->colourPalette;
  }
  std::map<uint32_t, int32_t> steps;
  std::set<uint32_t> twice;
  for (uint32_t code = kColourAwayFirst; code < 256; ++code)
    if (!steps.emplace(palette[code] & 0xFFFFFF, (code - kColourAwayFirst) % kColourCodesPerSide).second)
      twice.insert(palette[code] & 0xFFFFFF);
  int64_t sum = 0, n = 0;
  ForFlowPixels(rect, 8, [this] { NextPicture(); }, [&](uint32_t p) {
    const auto it = steps.find(p);
    if (it == steps.end() || twice.count(p)) return;
    sum += it->second;
    ++n;
  });
  return n > 200 ? static_cast<double>(sum) / static_cast<double>(n) : -1.0;
}

// The window of "<start>StartX/StartY" with the size "<size>Width/Height".
HViewRect LayoutRect(const std::string& start, const std::string& size) {
  const HLayoutInfoFile& l = HLayoutInfoFile::Instance();
  const int32_t x = l.GetValue((start + "StartX").c_str()), y = l.GetValue((start + "StartY").c_str());
  return HViewRect{x, y, x + l.GetValue((size + "Width").c_str()), y + l.GetValue((size + "Height").c_str())};
}

// The picture's pixels that are not grey, row by row.
std::vector<bool> ColouredPixels(const HViewRect& rect) {
  const std::vector<uint32_t> layer = ScreenArea::Layer();
  const int32_t width = GetDisplayDevice(0)->GetWidth();
  std::vector<bool> shown;
  for (int32_t y = rect.top; y < rect.bottom; ++y)
    for (int32_t x = rect.left; x < rect.right; ++x) shown.push_back(!Grey(layer[static_cast<size_t>(y) * width + x]));
  return shown;
}

// The grey pixels of the picture that show an echo, and its coloured ones.
int64_t EchoCount(const HViewRect& r) {
  int64_t n = 0;
  for (bool coloured : ColouredPixels(r)) n += !coloured;
  const std::vector<uint32_t> layer = ScreenArea::Layer();
  const int32_t width = GetDisplayDevice(0)->GetWidth();
  int64_t lit = 0;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) lit += (layer[static_cast<size_t>(y) * width + x] & 0xFFFFFF) > 0x202020;
  return std::min(n, lit);
}
int64_t FlowCount(const HViewRect& r) {
  int64_t n = 0;
  for (bool coloured : ColouredPixels(r)) n += coloured;
  return n;
}

TEST_F(ColourScaleLive, ThePowerKeyShowsTheFlowsPowerThroughAOneSidedMapAndTheBoardScansPower) {
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  EnterPower();
  EXPECT_EQ(GetFeParaInfo().C_PowerMode, 1) << "the front end's colour type is power";
  ASSERT_FALSE(ExpectedColourEnhancement(1).empty());
  EXPECT_TRUE(Eventually([] { return HeldColourEnhancement() == ExpectedColourEnhancement(1); }))
      << "image processing enhances power as the probe's power record says";
  const std::vector<uint8_t> powerEnhancement = HeldColourEnhancement();
  // "Power IP" chooses power's image-processing set: set 4 smooths and
  // correlates the frames, and image processing takes the probe's power
  // record for that smoothing; back at the first set, none of either.
  {
    HObject asker;
    const auto set = [&asker] { return asker.SendMail(HCIP::kObjectId, HCIP::kMailId, ParaOp::kQuery, 0); };
    ASSERT_EQ(set(), 1);
    EXPECT_EQ(GetFeParaInfo().C_SmoothLevel, 0);
    PostUiInput(53488, UI_INC_DEC, 3);
    ASSERT_TRUE(Eventually([&] { return set() == 4; })) << "set " << set();
    EXPECT_EQ(GetFeParaInfo().C_SmoothLevel, 2);
    EXPECT_EQ(GetFeParaInfo().VTP_Average_Level, 1);
    EXPECT_TRUE(Eventually([] { return HeldColourEnhancement() == ExpectedColourEnhancement(1); }));
    EXPECT_NE(HeldColourEnhancement(), powerEnhancement) << "the smoothing's record is the unsmoothed one";
    PostUiInput(53488, UI_INC_DEC, -3);
    EXPECT_TRUE(Eventually([&] { return set() == 1 && HeldColourEnhancement() == powerEnhancement; }));
    EXPECT_EQ(GetFeParaInfo().VTP_Average_Level, 0);
  }
  ASSERT_TRUE(Eventually([&] { return (probe->CtrlWord(kColourWord) >> 4 & 1) == 1; })) << "the board scans velocity";
  ASSERT_TRUE(Eventually([] { return BarColumn(Bar()).size() > 16; })) << "no colour bar";
  // One-sided: the bar brightens from no flow at the bottom to the
  // strongest on top, red above green above blue all the way.
  ASSERT_TRUE(Eventually([] {
    const std::vector<uint32_t> c = BarColumn(Bar());
    return !c.empty() && Red(c.back()) > Blue(c.back()) && Brightness(c.front()) > Brightness(c.back()) + 200;
  })) << "the bar shows no power map";
  const std::vector<uint32_t> column = BarColumn(Bar());
  for (size_t i = 1; i < column.size(); ++i) {
    EXPECT_GE(Brightness(column[i - 1]), Brightness(column[i])) << "row " << i;
    EXPECT_GE(Red(column[i]), Green(column[i])) << "row " << i;
    EXPECT_GE(Green(column[i]), Blue(column[i])) << "row " << i;
  }
  HViewRect rect{};
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    rect = HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
  }
  // Power shows the whole lumen in every phase of the heart: the pictures
  // that come show it, and none of the velocity map's flow away.
  const int64_t drawn = Rendered();
  ASSERT_TRUE(Eventually([&] { return Rendered() > drawn + 6 && FlowShown(rect).power > 200; })) << "no power shown";
  const FlowPixels power = FlowShown(rect);
  EXPECT_EQ(power.away, 0) << power.power << " power pixels";
  const std::vector<bool> powerMask = ColouredPixels(rect);

  // The colour key from power goes to velocity: the board, the bar and the
  // picture follow.
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([&] { return (probe->CtrlWord(kColourWord) >> 4 & 1) == 0; })) << "the board scans power";
  EXPECT_EQ(GetFeParaInfo().C_PowerMode, 0);
  EXPECT_TRUE(Eventually([] { return HeldColourEnhancement() == ExpectedColourEnhancement(0); }))
      << "and velocity as its velocity record says";
  EXPECT_NE(HeldColourEnhancement(), powerEnhancement);
  ASSERT_TRUE(Eventually([] {
    const std::vector<uint32_t> c = BarColumn(Bar());
    return !c.empty() && Blue(c.back()) > Red(c.back());
  })) << "the bar's bottom shows no flow away";
  EXPECT_GT(Red(BarColumn(Bar()).front()), Blue(BarColumn(Bar()).front())) << "towards on top";
  // Where the velocity map showed flow over a heart period and a half, the
  // power map showed it too: both lie on the vessel.
  std::vector<bool> velocityShown(powerMask.size(), false);
  const auto start = std::chrono::steady_clock::now();
  const auto period = std::chrono::milliseconds(static_cast<int64_t>(1.5 * HSimHeart{}.periodMs));
  for (int64_t seen = Rendered(), pictures = 0; pictures < 12 || std::chrono::steady_clock::now() - start < period;) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) break;
    Pump();
    if (Rendered() == seen) continue;
    seen = Rendered();
    ++pictures;
    const std::vector<bool> now = ColouredPixels(rect);
    for (size_t i = 0; i < now.size(); ++i) velocityShown[i] = velocityShown[i] || now[i];
  }
  int64_t velocity = 0, onPower = 0;
  for (size_t i = 0; i < velocityShown.size(); ++i) {
    velocity += velocityShown[i];
    onPower += velocityShown[i] && powerMask[i];
  }
  ASSERT_GT(velocity, 200) << "no velocity shown";
  EXPECT_GT(onPower, velocity * 7 / 10) << onPower << " of " << velocity << " velocity pixels lie in the power shown";

  // "Dual Live", clicked as the page's key is: the picture with its flow
  // on the right, the same frames without colour on the left, both
  // running; clicked again, B alone.
  PostUiInput(IMG_FUNC_DUAL_LIVE, UI_CLICK, 0);
  Pump();
  ASSERT_EQ(Mode(), 0x1401) << "B beside its twin";
  const HViewRect right = LayoutRect("BBRWin", "BBWin"), left = LayoutRect("BBLWin", "BBWin");
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    EXPECT_EQ(HBeImgParam::GetInstance()->GetRecord(0)->imageRect, right);
  }
  ASSERT_TRUE(Eventually([&] {
    Pump();
    return FlowCount(right) > 200 && EchoCount(left) > 2000;
  })) << "right: " << FlowCount(right) << " flow pixels, left: " << EchoCount(left) << " echo pixels";
  const std::vector<uint32_t> layer = ScreenArea::Layer();
  const int64_t seen = Rendered();
  EXPECT_TRUE(Eventually([&] {
    Pump();
    return Rendered() > seen + 6 && ScreenArea::Layer() != layer;
  })) << "the pictures stand";
  // Over several pictures the twin never shows flow.
  for (int64_t at = Rendered(), pictures = 0; pictures < 6;) {
    Pump();
    if (Rendered() == at) continue;
    at = Rendered();
    ++pictures;
    EXPECT_EQ(FlowCount(left), 0) << "the twin shows colour";
  }
  // Frozen, the review shows the twin beside its picture; live again with
  // colour on, the display stays.
  ToggleFreeze();
  ASSERT_TRUE(Frozen());
  ASSERT_EQ(Mode(), 0x1401);
  EXPECT_TRUE(Eventually([&] {
    Pump();
    return FlowCount(right) > 200 && EchoCount(left) > 2000 && FlowCount(left) == 0;
  })) << "the review: " << FlowCount(right) << " flow pixels right, " << EchoCount(left) << " echo and "
      << FlowCount(left) << " flow pixels left";
  ToggleFreeze();
  ASSERT_FALSE(Frozen());
  EXPECT_EQ(Mode(), 0x1401);
  PostUiInput(IMG_FUNC_DUAL_LIVE, UI_CLICK, 0);
  Pump();
  ASSERT_EQ(Mode(), 0x1101) << "B alone again";
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    EXPECT_EQ(HBeImgParam::GetInstance()->GetRecord(0)->imageRect, LayoutRect("SingleBWin", "SingleBWin"));
  }
  int32_t twin[4];
  EXPECT_FALSE(HBaseImgParam::GetBcTwin(0, twin)) << "the engine still draws the twin";
}

// "Dual Live" on the frozen flow picture: the review shows the same frame
// without colour on the left beside the frozen picture on the right, and a
// second click gives the picture its single window back. Beside the
// spectrum (its cursor over B, then both scanning) and the M trace the key
// is not offered: a click leaves the display and the switch as they were,
// and back in B it works again, as it does in dual B.
TEST_F(ColourScaleLive, DualLiveShowsTheFrozenFramesTwinAndIsNotOfferedBesideATrace) {
  constexpr int32_t kDualBKey = 53252;
  ASSERT_NO_FATAL_FAILURE(EnterColour());
  const HViewRect single = LayoutRect("SingleBWin", "SingleBWin");
  const HViewRect right = LayoutRect("BBRWin", "BBWin"), left = LayoutRect("BBLWin", "BBWin");
  const auto click = [this] {
    PostUiInput(IMG_FUNC_DUAL_LIVE, UI_CLICK, 0);
    Pump();
  };
  const auto pictureRect = [] {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    return HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
  };
  HObject asker;
  const auto synced = [&asker] { return asker.SendMail(HParaBCSync::kObjectId, HParaBCSync::kMail, ParaOp::kQuery, 0); };
  int32_t twin[4];
  ASSERT_TRUE(Eventually([&] { return FlowCount(single) > 200; })) << "no flow shown";
  ToggleFreeze();
  ASSERT_TRUE(Frozen());
  click();
  ASSERT_EQ(Mode(), 0x1401) << "B beside its twin";
  EXPECT_TRUE(Frozen());
  EXPECT_EQ(synced(), 1);
  EXPECT_EQ(pictureRect(), right);
  EXPECT_TRUE(Eventually([&] { return FlowCount(right) > 200 && EchoCount(left) > 2000 && FlowCount(left) == 0; }))
      << FlowCount(right) << " flow pixels right, " << EchoCount(left) << " echo and " << FlowCount(left)
      << " flow pixels left";
  click();
  ASSERT_EQ(Mode(), 0x1101) << "B alone again";
  EXPECT_EQ(synced(), 0);
  EXPECT_EQ(pictureRect(), single);
  EXPECT_FALSE(HBaseImgParam::GetBcTwin(0, twin)) << "the engine still draws the twin";
  EXPECT_TRUE(Eventually([&] { return FlowCount(single) > 200; })) << "the frozen picture left its window";
  ToggleFreeze();
  ASSERT_FALSE(Frozen());
  struct Trace {
    const char* name;
    std::vector<int32_t> keys;
    intptr_t mode;
  };
  const Trace traces[] = {{"PW cursor over B", {SDLK_F5, SDLK_F5}, 0x4008},
                          {"PW + B", {SDLK_F5, SDLK_F5, SDLK_F6}, 0x4004},
                          {"M/B", {SDLK_F2, SDLK_F2}, 0x2001}};
  for (const Trace& t : traces) {
    SCOPED_TRACE(t.name);
    for (int32_t key : t.keys) Key(key);
    ASSERT_TRUE(Eventually([&] { return Mode() == t.mode; })) << std::hex << Mode();
    click();
    EXPECT_EQ(Mode(), t.mode);
    EXPECT_EQ(synced(), 0) << "the switch turned";
    EXPECT_FALSE(HBaseImgParam::GetBcTwin(0, twin)) << "the engine draws a twin";
    Key(SDLK_F1);
    ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; })) << std::hex << Mode();
  }
  click();
  EXPECT_EQ(Mode(), 0x1401) << "B does not offer the key again";
  click();
  EXPECT_EQ(Mode(), 0x1101);
  // From dual B the scanned picture goes beside its twin, and from there
  // to B alone.
  PostUiInput(kDualBKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1211; })) << std::hex << Mode();
  click();
  EXPECT_EQ(Mode(), 0x1401);
  EXPECT_EQ(pictureRect(), right);
  click();
  EXPECT_EQ(Mode(), 0x1101);
}

// The power page's "Dynamic Range" spreads power's map over the flow's
// power: from the stored map's own spread (50) to the widest (70) the
// picture keeps to the map's weaker half, and at the narrowest (10, one
// step on: it wraps) half the codes take the map's strongest colour. The
// engine colours power through the palette spread so, the key shows the
// range, and the bar keeps showing the map itself.
TEST_F(ColourScaleLive, ThePowerPagesDynamicRangeSpreadsPowersMapInThePicture) {
  EnterPower();
  ASSERT_TRUE(Eventually([] { return BarColumn(Bar()).size() > 16; })) << "no colour bar";
  HObject asker;
  const auto range = [&asker] {
    return asker.SendMail(HCPowerDynamic::kObjectId, HCPowerDynamic::kMailId, ParaOp::kQuery, 0);
  };
  ASSERT_EQ(range(), HCPowerDynamic::kStartValue);
  HViewRect rect{};
  // The map's palette, and the colours the picture's power codes get.
  const auto record = [] {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    const HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(0);
    std::array<uint32_t, 256> shown{};
    for (size_t i = 0x80; i < 256; ++i) shown[i] = r->displayMap[i] & 0xFFFFFF;
    return std::make_pair(r->colourPalette, shown);
  };
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    rect = HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
  }
  ASSERT_TRUE(Eventually([&] { return Rendered() > 6 && FlowShown(rect).power > 200; })) << "no power shown";
  const std::array<uint32_t, 256> stored = record().first;
  // The colours of the map's stronger half that its weaker half lacks, and
  // its strongest.
  std::vector<uint32_t> strong;
  for (uint32_t k = 64; k < 128; ++k)
    if (std::find(stored.begin() + 0x80, stored.begin() + 0xC0, stored[0x80 + k]) == stored.begin() + 0xC0)
      strong.push_back(stored[0x80 + k] & 0xFFFFFF);
  ASSERT_GT(strong.size(), 16u);
  const uint32_t strongest = stored[0xFF] & 0xFFFFFF;
  // Over some pictures: the power pixels, those in the strong colours and
  // those in the strongest.
  struct Seen {
    int64_t power = 0, strong = 0, strongest = 0;
  };
  const auto look = [&] {
    Seen seen;
    ForFlowPixels(rect, 8, [&] { NextPicture(); }, [&](uint32_t p) {
      ++seen.power;
      seen.strong += std::find(strong.begin(), strong.end(), p) != strong.end();
      seen.strongest += p == strongest;
    });
    return seen;
  };
  const Seen asStored = look();
  ASSERT_GT(asStored.strong, 0) << "no strong flow in " << asStored.power << " power pixels";
  // The key on power's soft-key bar.
  constexpr int32_t kDynamicRangeKey = 53324;
  const auto text = [] {
    auto* bar = dynamic_cast<HMultiButtonResManager*>(FindObjectById(SOFTKEY_BAR_ID));
    for (int32_t r = 0; bar && r < bar->GetRowCount(); ++r)
      for (int32_t c = 0; c < SOFTKEY_COLUMNS; ++c)
        if (auto* k = dynamic_cast<HParamMultiButton*>(bar->GetKey(r, c));
            k && k->GetFunctionId() == kDynamicRangeKey && k->GetValueText())
          return std::string(k->GetValueText());
    return std::string();
  };
  EXPECT_TRUE(Eventually([&] { return text() == "50"; })) << text();
  const std::vector<uint32_t> bar = BarColumn(Bar());
  struct Step {
    int32_t presses, range;
  };
  for (const Step step : {Step{4, 70}, Step{1, 10}}) {
    SCOPED_TRACE(step.range);
    PostUiInput(kDynamicRangeKey, UI_INC_DEC, step.presses);
    ASSERT_TRUE(Eventually([&] { return range() == step.range; })) << range();
    std::array<uint32_t, 256> spread = stored;
    ASSERT_TRUE(StretchPowerPalette(spread, step.range));
    for (uint32_t& c : spread) c &= 0xFFFFFF;
    EXPECT_TRUE(Eventually([&] {
      const auto [map, shown] = record();
      return map == stored && std::equal(shown.begin() + 0x80, shown.end(), spread.begin() + 0x80);
    })) << "the engine colours power as before";
    EXPECT_TRUE(Eventually([&] { return text() == std::to_string(step.range); })) << text();
    EXPECT_EQ(BarColumn(Bar()), bar) << "the bar shows another map";
    const Seen now = look();
    ASSERT_GT(now.power, 200);
    if (step.range == 70) {
      EXPECT_EQ(now.strong, 0) << "of " << now.power << " power pixels";
    } else {
      EXPECT_GT(now.strongest * asStored.power, 2 * asStored.strongest * now.power)
          << now.strongest << " of " << now.power << " against " << asStored.strongest << " of " << asStored.power;
    }
  }
}

// The colour page's "BaseLine" parts the velocity span: four steps up give
// three quarters of it to flow away. The bar's zero moves up to a quarter
// from its top and its ends are the velocities Python parts the span into.
// Four steps more give the whole span to flow away: the bar shows no flow
// towards the probe, and the picture shows the flow towards it (most of
// the simulated vessel's) in the colours of flow away, as aliased. Over
// the inverted map the same steps take the base line down.
TEST_F(ColourScaleLive, TheColourPagesBaseLinePartsTheVelocitySpanInThePictureAndTheBar) {
  EnterColour();
  ASSERT_TRUE(Eventually([] { return BarColumn(Bar()).size() > 16; })) << "no colour bar";
  constexpr int32_t kBaseLineKey = 53491, kBaseLineMail = 24996;
  HObject asker;
  const auto baseLine = [&asker] { return asker.SendMail(HColorMsgTransmitter::kObjectId, kBaseLineMail, ParaOp::kQuery, 0); };
  ASSERT_EQ(baseLine(), 8);
  HViewRect rect{};
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    rect = HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
  }
  // The share of the bar's rows, and of the flow the pictures show, in the
  // colours of flow towards the probe (red above blue).
  const auto towardsRows = [] {
    const std::vector<uint32_t> c = BarColumn(Bar());
    int64_t n = 0;
    for (uint32_t p : c) n += Red(p) > Blue(p);
    return c.empty() ? 0.0 : static_cast<double>(n) / static_cast<double>(c.size());
  };
  const auto towardsFlow = [&] {
    int64_t towards = 0, all = 0;
    ForFlowPixels(rect, 12, [&] { NextPicture(); }, [&](uint32_t p) {
      ++all;
      towards += Red(p) > Blue(p);
    });
    return std::make_pair(towards, all);
  };
  ASSERT_TRUE(Eventually([&] { return Rendered() > 6 && std::abs(towardsRows() - 0.5) < 0.05; })) << towardsRows();
  const auto [towardsBefore, flowBefore] = towardsFlow();
  ASSERT_GT(flowBefore, 500);
  ASSERT_GT(towardsBefore, flowBefore / 2) << "little flow towards the probe";
  PostUiInput(kBaseLineKey, UI_INC_DEC, 4);
  ASSERT_TRUE(Eventually([&] { return baseLine() == 12; })) << baseLine();
  EXPECT_TRUE(Eventually([&] { return std::abs(towardsRows() - 0.25) < 0.05; })) << "towards rows " << towardsRows();
  // The ends Python parts the span into: a quarter above zero, three below.
  const PythonEndsRecord quarter = PythonEndsAt(12);
  double top = quarter.top, bottom = quarter.bottom;
  const auto endsRead = [&] {
    return std::abs(std::atof(Label(Bar()->GetTopLabel()).c_str()) - top) < 1.0 &&
           std::abs(std::atof(Label(Bar()->GetBottomLabel()).c_str()) - bottom) < 1.0;
  };
  EXPECT_TRUE(Eventually(endsRead)) << Label(Bar()->GetTopLabel()) << " / " << Label(Bar()->GetBottomLabel())
                                    << " against " << top << " / " << bottom;
  // Four more: the whole span away from the probe, all flow shown so.
  PostUiInput(kBaseLineKey, UI_INC_DEC, 4);
  ASSERT_TRUE(Eventually([&] { return baseLine() == 16; })) << baseLine();
  EXPECT_TRUE(Eventually([&] { return towardsRows() < 0.02; })) << "towards rows " << towardsRows();
  const auto [towardsAway, flowAway] = towardsFlow();
  ASSERT_GT(flowAway, 500);
  EXPECT_LT(towardsAway * 50, flowAway) << towardsAway << " of " << flowAway << " towards";
  // "Invert" turns the map over: the flow towards the probe takes the
  // colours of flow away. Over the inverted map the zero stands the other
  // way up the screen: the same four steps take the base line down, and
  // the bar stands the other way up (flow away, now red, on top), so that
  // it and its ends read a quarter of the span above zero again.
  asker.SendMail(HColorMsgTransmitter::kObjectId, kBaseLineMail, ParaOp::kSet, 8);
  ASSERT_TRUE(Eventually([&] { return std::abs(towardsRows() - 0.5) < 0.05; })) << towardsRows();
  constexpr int32_t kInvertKey = 53345;
  PostUiInput(kInvertKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return asker.SendMail(HColorMsgTransmitter::kObjectId, 24995, ParaOp::kQuery, 0) == 1; }));
  const auto redOnTop = [] {
    const std::vector<uint32_t> c = BarColumn(Bar());
    return c.size() > 16 && Red(c.front()) > Blue(c.front()) && Blue(c.back()) > Red(c.back());
  };
  const auto [towardsInverted, flowInverted] = towardsFlow();
  ASSERT_GT(flowInverted, 500);
  EXPECT_LT(2 * towardsInverted, flowInverted) << towardsInverted << " of " << flowInverted << " still red";
  PostUiInput(kBaseLineKey, UI_INC_DEC, 4);
  EXPECT_TRUE(Eventually([&] { return baseLine() == 4; })) << baseLine();
  EXPECT_TRUE(Eventually([&] { return std::abs(towardsRows() - 0.25) < 0.05 && redOnTop(); }))
      << "red rows " << towardsRows();
  EXPECT_TRUE(Eventually(endsRead)) << Label(Bar()->GetTopLabel()) << " / " << Label(Bar()->GetBottomLabel())
                                    << " against " << top << " / " << bottom;
  // "Invert" again, the base line where it is: the bar turns back over at
  // once, three quarters of the span above zero.
  PostUiInput(kInvertKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return asker.SendMail(HColorMsgTransmitter::kObjectId, 24995, ParaOp::kQuery, 0) == 0; }));
  std::swap(top, bottom);
  top = -top;
  bottom = -bottom;
  EXPECT_TRUE(Eventually([&] { return std::abs(towardsRows() - 0.75) < 0.05 && endsRead(); }))
      << "red rows " << towardsRows() << ", " << Label(Bar()->GetTopLabel()) << " / " << Label(Bar()->GetBottomLabel());
}

// "B Display" on the colour page: on (as the program starts) the tissue
// shows under the flow; off, the flow stands on black and stays as it
// was, while plain B (colour left) keeps its tissue and colour entered
// again is black again; on again, the tissue comes back.
TEST_F(ColourScaleLive, TheColourPagesBDisplayKeyTakesTheTissueFromUnderTheFlow) {
  EnterColour();
  constexpr int32_t kBDisplayKey = 53366;
  HObject asker;
  const auto shown = [&asker] {
    return asker.SendMail(HBColor_Realtime::kObjectId, HBColor_Realtime::kMailId, ParaOp::kQuery, 0);
  };
  ASSERT_EQ(shown(), 1);
  HViewRect rect{};
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    rect = HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
  }
  // The lit grey pixels and the flow pixels of the newest picture.
  struct Seen {
    int64_t tissue = 0, flow = 0;
  };
  const auto look = [&] {
    NextPicture();
    NextPicture();
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    Seen seen;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
      for (int32_t x = rect.left; x < rect.right; ++x) {
        const uint32_t p = layer[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
        if (!Grey(p))
          ++seen.flow;
        else
          seen.tissue += p > 0x202020;
      }
    return seen;
  };
  ASSERT_TRUE(Eventually([&] { return Rendered() > 6 && look().flow > 200; })) << "no flow shown";
  const Seen on = look();
  ASSERT_GT(on.tissue, 5000);
  PostUiInput(kBDisplayKey, UI_INC_DEC, 1);
  ASSERT_TRUE(Eventually([&] { return shown() == 0; }));
  EXPECT_TRUE(Eventually([&] { return look().tissue == 0; })) << look().tissue << " tissue pixels";
  // The flow beats: a picture late in diastole may show little of it, so the
  // flow is there when some picture of the next beats shows it whole.
  Seen under;
  EXPECT_TRUE(Eventually([&] { return (under = look()).flow > 200; })) << under.flow << " flow pixels: the flow went too";
  for (const bool colour : {false, true}) {
    SCOPED_TRACE(colour ? "colour again" : "plain B");
    Key(SDLK_F3);
    ASSERT_TRUE(Eventually([&] { return (GetFeParaInfo().CurScanMode == kColourScanMode) == colour; }));
    ASSERT_EQ(shown(), 0);
    Seen seen;
    if (colour) {
      EXPECT_TRUE(Eventually([&] { return (seen = look()).tissue == 0 && seen.flow > 200; }))
          << seen.tissue << " tissue pixels, " << seen.flow << " flow pixels";
    } else {
      EXPECT_TRUE(Eventually([&] { return (seen = look()).tissue > on.tissue / 2 && seen.flow == 0; }))
          << seen.tissue << " tissue pixels, " << seen.flow << " flow pixels";
    }
  }
  PostUiInput(kBDisplayKey, UI_INC_DEC, 1);
  ASSERT_TRUE(Eventually([&] { return shown() == 1; }));
  EXPECT_TRUE(Eventually([&] { return look().tissue > on.tissue / 2; })) << look().tissue << " tissue pixels";
}

// The newest frame the first area drew and wrote back, and the acquired
// frame it was made from, each spread into lines as the area spreads them;
// with how the area's record had it smooth the flow then.
struct DrawnColourFrame {
  bool found = false;
  HBcAreaFrames drawn, acquired;
  HColourSmoothing smoothing;
  HColourWindow window;
  bool relative = false, power = false;
};
DrawnColourFrame NewestDrawnColourFrame() {
  DrawnColourFrame f;
  HBcFrameGeometry g;
  int32_t image = 0;
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    const HBeImgRecord* R = HBeImgParam::GetInstance()->GetRecord(0);
    if (!R || !R->colourOn) return f;
    g = HImgPostProcAbstract::Geometry(*R, 0);
    f.smoothing = HColourSmoothing::Of(*R);
    f.window = R->colourWindow;
    f.relative = R->colourSampleCount >= 512;
    f.power = R->powerDisplay;
    image = R->imageId;
  }
  const auto take = [](HBcAreaFrames& into, HCineMemoryAccess& cine, int32_t index) {
    const int32_t size = cine->GetFrameSize();
    into.recordCopy.assign(static_cast<size_t>(size), 0);
    if (!cine->ReadFrame(into.recordCopy.data(), size, index)) return false;
    into.recordSize = size;
    return true;
  };
  HCineMemoryAccess drawn(CINE_KIND_2D, 0);
  HCineMemoryAccess acquired(CINE_KIND_PRE_2D, image);
  if (!drawn || !acquired || !take(f.drawn, drawn, -1)) return f;
  const uint32_t number = GetLE32(f.drawn.recordCopy.data());
  for (int32_t i = acquired->GetLastIndex(); i >= acquired->GetFirstIndex() && !f.found; --i)
    f.found = take(f.acquired, acquired, i) && GetLE32(f.acquired.recordCopy.data()) == number;
  if (!f.found) return f;
  SpreadBcRecord(f.drawn, g, true);
  SpreadBcRecord(f.acquired, g, false);
  return f;
}

// "Smooth" on the colour page smooths the flow the picture shows around the
// phase circle inside the colour box: each level takes the probe's colour
// enhancement record for it, whose switch and two values reach the area,
// and the frame drawn and kept for review holds the smoothing of the frame
// acquired (as the smoothing itself makes it, within the box's lines); at
// level 0 it holds the acquired flow unchanged.
TEST_F(ColourScaleLive, TheSmoothKeySmoothsTheFlowDrawnAroundThePhaseCircle) {
  constexpr int32_t kSmooth = 53339;
  EnterColour();
  HObject asker;
  const auto level = [&asker] { return asker.SendMail(HCSmooth::kObjectId, HCSmooth::kMailId, ParaOp::kQuery, 0); };
  ASSERT_EQ(level(), 0);
  // The box's lines of the flow shown: velocity, or power when power is.
  const auto boxLines = [](const DrawnColourFrame& f, const HBcAreaFrames& from) {
    const std::vector<uint8_t>& lines = f.power ? from.power : from.velocity;
    const auto first = static_cast<size_t>(f.window.firstLine), last = static_cast<size_t>(f.window.lastLine);
    return std::vector<uint8_t>(lines.begin() + static_cast<std::ptrdiff_t>(first * 512),
                                lines.begin() + static_cast<std::ptrdiff_t>((last + 1) * 512));
  };
  const auto flowPixels = [](const std::vector<uint8_t>& lines) {
    return std::count_if(lines.begin(), lines.end(), [](uint8_t v) { return v != 0; });
  };
  struct Step {
    int32_t to;
    bool on;
    int32_t iterations, kernel;
  };
  for (const Step& step : {Step{3, true, 2, 5}, Step{1, true, 1, 1}, Step{0, false, 0, 0}}) {
    SCOPED_TRACE(step.to);
    PostUiInput(kSmooth, UI_INC_DEC, step.to - level());
    ASSERT_TRUE(Eventually([&] { return level() == step.to; })) << "level " << level();
    EXPECT_EQ(GetFeParaInfo().C_SmoothLevel, step.to);
    // Frames drawn after the record came hold its smoothing. The flow
    // beats: a frame of the heart's slow phase holds too little of it to
    // tell smoothing from none, so the look waits for one with flow.
    DrawnColourFrame f;
    ASSERT_TRUE(Eventually([&] {
      for (int32_t i = 0; i < 3; ++i) NextPicture();
      f = NewestDrawnColourFrame();
      return f.found && f.smoothing.on == step.on && f.window.lastLine > f.window.firstLine + 4 &&
             flowPixels(boxLines(f, f.acquired)) > 100;
    })) << "the area's colour switch " << f.smoothing.on << ", a drawn frame found " << f.found;
    EXPECT_EQ(f.smoothing.iterations, step.iterations);
    EXPECT_EQ(f.smoothing.level, step.kernel);
    ASSERT_GT(f.window.lastLine, f.window.firstLine + 4) << "no colour box";
    const std::vector<uint8_t> acquired = boxLines(f, f.acquired), drawn = boxLines(f, f.drawn);
    ASSERT_GT(flowPixels(acquired), 100) << "too little flow to smooth";
    if (!step.on) {
      EXPECT_TRUE(drawn == acquired) << "the flow drawn is not the flow acquired";
      continue;
    }
    std::vector<uint8_t> model = f.power ? f.acquired.power : f.acquired.velocity;
    HCPhaseSmoothAlgm smoothing;
    smoothing.SmoothRegion(model.data(), 512, 256, f.window.firstSample, f.window.lastSample, f.window.firstLine,
                           f.window.lastLine, f.relative, f.smoothing.iterations, f.smoothing.level);
    HBcAreaFrames expected;
    (f.power ? expected.power : expected.velocity) = model;
    EXPECT_TRUE(drawn == boxLines(f, expected)) << "the flow drawn is not the smoothing of the flow acquired";
    EXPECT_FALSE(drawn == acquired) << "the smoothing changed nothing";
  }
}

// The bar's end labels as the screen shows them, on the convex probe and on
// the linear one: the text drawn at each end is the velocity Python gives for
// the pulse rate and frequency the front end scans colour with, legible on
// the black around it, and it follows the scale knob and the base line.
void ColourScaleLive::EndsAsDrawnFollowScaleAndBaseLine() {
  EnterColour();
  ExpectEndsDrawnAsPythons(8, "on entering colour");
  const int32_t level = GetFeParaInfo().C_Scale_Level;
  Key(SDLK_RIGHTBRACKET, kCtrl);
  ASSERT_TRUE(Eventually([&] { return GetFeParaInfo().C_Scale_Level != level; })) << "the knob steps the scale";
  ExpectEndsDrawnAsPythons(8, "after a scale step");
  constexpr int32_t kBaseLineKey = 53491, kBaseLineMail = 24996;
  HObject asker;
  PostUiInput(kBaseLineKey, UI_INC_DEC, 4);
  ASSERT_TRUE(Eventually([&] {
    return asker.SendMail(HColorMsgTransmitter::kObjectId, kBaseLineMail, ParaOp::kQuery, 0) == 12;
  })) << "the base line stays";
  ExpectEndsDrawnAsPythons(12, "with the base line a quarter of the span from the top");
}

TEST_F(ColourScaleLive, TheBarsEndsDrawPythonsVelocitiesLegiblyAndFollowScaleAndBaseLine) {
  EndsAsDrawnFollowScaleAndBaseLine();
}

class ColourScaleLinearLive : public ColourScaleLive {
 protected:
  ColourScaleLinearLive() : ColourScaleLive(WithLinearProbe) {}
  ~ColourScaleLinearLive() override { unsetenv("HALCYRA_SIM_PROBE"); }
};

TEST_F(ColourScaleLinearLive, TheBarsEndsDrawPythonsVelocitiesLegiblyAndFollowScaleAndBaseLine) {
  EndsAsDrawnFollowScaleAndBaseLine();
}

// A depth step leaves the colour box over the tissue it coloured: its
// points move to the new depth scale, so the box's top and bottom stay at
// their depths in mm (within a point), as the front end samples them.
TEST_F(ColourScaleLive, ADepthStepLeavesTheColourBoxAtItsDepthsInTheTissue) {
  EnterColour();
  const auto boxMm = [] {
    const FeParaInfo& fe = GetFeParaInfo();
    return std::pair<float, float>(static_cast<float>(fe.C_DispPointStart) * fe.DisplayScale,
                                   static_cast<float>(fe.C_DispPointEnd) * fe.DisplayScale);
  };
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().C_DispPointEnd > GetFeParaInfo().C_DispPointStart; }));
  HObject asker;
  const intptr_t level = asker.SendMail(HDepth::kObjectId, HDepth::kMailId, ParaOp::kQuery, 0);
  const intptr_t deepest = asker.SendMail(HDepth::kObjectId, HDepth::kMailId, ParaOp::kMaximum, 0);
  ASSERT_GT(deepest, level + 1);
  const float top = boxMm().first, bottom = boxMm().second;
  // Deeper, then back to the depth it started at.
  for (const intptr_t to : {level + 2, level}) {
    SCOPED_TRACE(testing::Message() << "depth level " << to << " from " << level);
    const float scale = GetFeParaInfo().DisplayScale;
    asker.SendMail(HDepth::kObjectId, HDepth::kMailId, ParaOp::kSet, to);
    ASSERT_TRUE(Eventually([&] { return GetFeParaInfo().DisplayScale != scale; })) << "the depth did not change";
    const float point = GetFeParaInfo().DisplayScale;
    EXPECT_TRUE(Eventually([&] {
      return std::fabs(boxMm().first - top) <= point && std::fabs(boxMm().second - bottom) <= point;
    })) << "the box lies at " << boxMm().first << ".." << boxMm().second << " mm, not " << top << ".." << bottom;
  }
}

// From PW over B with colour: Update (the spectrum side), then the soft
// keys paged with the panel's rocker keys until "Duplex" shows on them.
void ColourScaleLive::UpdateToDuplexKey() {
  Key(SDLK_F6);
  ASSERT_EQ(Mode(), 0x4004) << "Update: the spectrum side";
  auto* bar = dynamic_cast<HMultiButtonResManager*>(FindObjectById(SOFTKEY_BAR_ID));
  ASSERT_NE(bar, nullptr);
  // "Duplex" is on the fourth column: the fifth rocker presses it.
  constexpr int32_t kColumn = 3;
  const auto duplexShown = [&] {
    const int32_t rows = std::max(bar->GetRowCount(), 1);
    const HMultiButtonElem* k = bar->GetKey((bar->GetFirstRow() + bar->GetSelectedRow()) % rows, kColumn);
    return k && k->GetFunctionId() == IMG_FUNC_DUPLEX;
  };
  for (int32_t page = 0; page < SOFTKEY_ROWS && !duplexShown(); ++page) Key(SDLK_KP_6, kCtrl);
  ASSERT_TRUE(duplexShown()) << "no page of the soft keys offers Duplex";
}

void ColourScaleLive::PressDuplex() {
  Key(SDLK_7, kCtrl);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 10; })) << "no triplex scan";
}

// From B with colour, PW (whose layout draws the colour picture smaller),
// Update and then "Duplex" on the soft keys (paged to and pressed with the
// panel's rocker keys) run the triplex: the flow the smaller picture showed
// is drawn at its new scale, inside the box the triplex draws over the
// vessel, and nowhere outside it.
TEST_F(ColourScaleLive, TheTriplexDrawsTheFlowInsideItsBoxOverTheVessel) {
  EnterColour();
  PwKeysToPwB();
  ASSERT_EQ(Mode(), 0x4008) << "PW: the cursor over the live picture";
  HViewRect rect{};
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    rect = HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
  }
  // The flow the live colour picture shows in the smaller layout over a
  // heart period and more (the pictures made before are passed over).
  const std::vector<bool> shown = FlowShownOver(rect, SettledPictures(), 40);
  UpdateToDuplexKey();
  const int64_t lineOnly = BoxOutline(rect).pixels;
  PressDuplex();
  // The triplex draws the box (with the PW line, which goes with it, in
  // the moving style; the line adds a few pixels either side of it to the
  // inside): the flow lay inside it, over the vessel.
  ASSERT_TRUE(Eventually([&] { return BoxOutline(rect).pixels > lineOnly + 100; })) << "no colour box in the triplex";
  const FlowPlaces f = FlowAroundOutline(rect, shown);
  EXPECT_GT(f.inside, 200) << "no flow inside the box on the vessel";
  EXPECT_LE(f.outside, f.inside / 100) << f.outside << " flow pixels outside the box, " << f.inside << " inside";
}

// The triplex scans B and colour between the spectrum's pulses: the B cine
// (whose frames hold the colour) keeps storing frames and the colour picture
// the screen shows keeps following the probe's flow, as in B with colour.
TEST_F(ColourScaleLive, TheTriplexKeepsStoringAndShowingLiveBAndColourFrames) {
  EnterColour();
  PwKeysToPwB();
  UpdateToDuplexKey();
  PressDuplex();
  HViewRect rect{};
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    rect = HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
  }
  auto nextPicture = SettledPictures();
  ASSERT_TRUE(nextPicture()) << "no picture in the triplex";
  const int32_t b = StoredFrames(CINE_KIND_2D);
  const std::vector<bool> first = ColouredPixels(rect);
  EXPECT_TRUE(Eventually([&] { return StoredFrames(CINE_KIND_2D) > b + 3; }))
      << "the B cine stays at " << StoredFrames(CINE_KIND_2D) << " frames";
  bool changed = false;
  for (int32_t n = 0; n < 40 && !changed && nextPicture(); ++n) changed = ColouredPixels(rect) != first;
  EXPECT_TRUE(changed) << "the colour picture stands still";
}

}  // namespace
