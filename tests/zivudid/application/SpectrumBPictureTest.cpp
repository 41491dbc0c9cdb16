// The B picture beside a spectrum in the whole running program on the
// simulated phased probe: in CW+B (Ctrl+W) and PW+B (PW) the B window keeps
// only part of the single display's width, and the image is shown smaller
// by as much: the whole sector lies inside the window, its apex under the
// window's middle, and the spectrum's cursor runs down a ray from the apex
// wherever the trackball steers it. The display-format key steps both
// pairs through their three layouts to the spectrum alone. The convex probe
// cannot do CW: the key leaves B as it was.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "AppFixture.h"
#include "UltraSys/ImagingTreeSupport.h"
#include "zivudid/application/UltraSys/HImgProxyForApp.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/dispmode/HModeObjects.h"
#include "support/GoldenFrame.h"
#include "support/ImageArea.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/simulator/HPresenter.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

struct SpectrumCase {
  const char* name;
  bool cw;
  int32_t mode;
  const char* golden;  // of the B window, or null
  int32_t formatKey, singleMode;
  const char* singleGolden;  // of the image area of the spectrum alone, or null
  int32_t grayMapKey, rejectionKey, tintKey;
  int32_t gammaKey, gammaMail;  // the page's grey gamma and the link's mail of it
};

class SpectrumBPicture : public AppFixture, public testing::WithParamInterface<SpectrumCase> {
 protected:
  SpectrumBPicture() : AppFixture(WithPhasedProbe) { started = StartDisplay(&presenter); }
  ~SpectrumBPicture() override {
    unsetenv("HALCYRA_SIM_PROBE");
    app->ReleaseUiSources();
    if (started) StopDisplay();
  }
  static HViewRect Window() {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    return HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
  }
  static HViewRect LayoutWindow(const std::string& stem) {
    const HLayoutInfoFile& l = HLayoutInfoFile::Instance();
    auto value = [&](const char* what) { return l.GetValue((stem + what).c_str()); };
    const int32_t x = value("StartX"), y = value("StartY");
    return HViewRect{x, y, x + value("Width"), y + value("Height")};
  }
  // Where the engine draws the spectrum's strip, and whether it does.
  static HViewRect Strip(bool cw) {
    const int32_t sn = cw ? HBaseImgParam::GetCwSn(0) : HBaseImgParam::GetPwSn(0);
    const bool shown = cw ? HBaseImgParam::IsCwShow(sn) : HBaseImgParam::IsPwShow(sn);
    const HImgRect r = cw ? HBaseImgParam::GetCwRect(sn) : HBaseImgParam::GetPwRect(sn);
    return shown ? HViewRect{r.left, r.top, r.right, r.bottom} : HViewRect{};
  }
  // The spectral lines the strip's cine was given so far.
  static int32_t Lines(bool cw) {
    HCineMemoryAccess cine(cw ? CINE_KIND_CW : CINE_KIND_PW, 0);
    return cine && cine->GetFrameCount() > 0 ? cine->GetLastWritten() + 1 : 0;
  }
  void Enter() {
    Pump();
    if (GetParam().cw) {
      CwKeysToCwB();
    } else {
      PwKeysToPwB();
    }
  }
  // Steps of the trackball through the pointer manager.
  void Trackball(int32_t dx, int32_t steps) {
    HObject panel;
    for (int32_t i = 0; i < steps; ++i) {
      panel.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, static_cast<intptr_t>(static_cast<uint16_t>(dx)));
      Pump();
    }
  }
  // Where the picture reaches inside the window, and its apex: the middle
  // of its first row.
  struct Reach {
    int32_t left = 1 << 30, right = -1, top = -1, bottom = -1;
    double apexX = 0;
  };
  static Reach PictureReach(const HViewRect& w) {
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t pitch = GetDisplayDevice(0)->GetWidth();
    Reach r;
    for (int32_t y = w.top; y < w.bottom; ++y) {
      int32_t first = -1, last = -1;
      for (int32_t x = w.left; x < w.right; ++x) {
        if ((layer[static_cast<size_t>(y) * pitch + x] & 0xFFFFFF) == 0) continue;
        if (first < 0) first = x;
        last = x;
      }
      if (first < 0) continue;
      if (r.top < 0) {
        r.top = y;
        r.apexX = (first + last) / 2.0;
      }
      r.bottom = y;
      r.left = std::min(r.left, first);
      r.right = std::max(r.right, last);
    }
    return r;
  }
  // The user interface's frame (the picture lies on a layer of its own
  // under it).
  std::vector<uint32_t> UiFrame() {
    Pump();
    return ScreenArea::UiLayer();
  }
  // The window as the screen shows it, what the interface draws over the
  // picture, with the picture as the pixels its scan-conversion table
  // fills (the echoes in them change from frame to frame): where the
  // sector lies and the cursor over it. The window shows the picture's
  // middle columns at one screen pixel each.
  std::vector<uint32_t> Outline(const HViewRect& w) {
    std::vector<bool> filled(DSC_PIXELS, false);
    {
      HBeImgParamLock lock(HBeImgParam::GetInstance());
      const HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(0);
      int64_t n = 0;
      for (int32_t count : r->bLineCounts[0]) n += count;
      for (int64_t i = 0; i < n; ++i) {
        const auto dst = static_cast<size_t>(r->bTables[0][static_cast<size_t>(i)].dst);
        if (dst < filled.size()) filled[dst] = true;
      }
    }
    const std::vector<uint32_t> ui = UiFrame();
    const int32_t pitch = GetDisplayDevice(0)->GetWidth(), from = (DSC_WIDTH - w.Width()) / 2;
    std::vector<uint32_t> out;
    for (int32_t y = w.top; y < w.bottom; ++y)
      for (int32_t x = w.left; x < w.right; ++x) {
        const uint32_t drawn = ui[static_cast<size_t>(y) * pitch + x] & 0xFFFFFF;
        const bool sector = filled[static_cast<size_t>(y - w.top) * DSC_WIDTH + from + (x - w.left)];
        out.push_back(drawn != 0 ? drawn : sector ? 0x404040u : 0u);
      }
    return out;
  }
  // The pixels drawn over the picture inside the window, right of the
  // grey bar that reaches into its left edge and left of the depth axis at
  // its right edge: the cursor and its marks.
  std::vector<std::pair<int32_t, int32_t>> Overlay(const HViewRect& w) {
    const std::vector<uint32_t> ui = UiFrame();
    const int32_t pitch = GetDisplayDevice(0)->GetWidth();
    std::vector<std::pair<int32_t, int32_t>> points;
    for (int32_t y = w.top; y < w.bottom; ++y)
      for (int32_t x = w.left + 10; x < w.right - 40; ++x)
        if ((ui[static_cast<size_t>(y) * pitch + x] & 0xFFFFFF) != 0) points.emplace_back(x, y);
    return points;
  }
  // The share of the overlay's pixels within 1.5 pixels of the ray from
  // the apex through the overlay's lowest pixel.
  static double OnRay(const std::vector<std::pair<int32_t, int32_t>>& points, double apexX, double apexY) {
    if (points.empty()) return 0;
    const auto low = *std::max_element(points.begin(), points.end(), [](auto a, auto b) { return a.second < b.second; });
    const double dx = low.first - apexX, dy = low.second - apexY;
    const double length = std::hypot(dx, dy);
    if (length <= 0) return 0;
    int64_t near = 0;
    for (const auto& [x, y] : points) near += std::fabs((x - apexX) * dy - (y - apexY) * dx) / length <= 1.5;
    return static_cast<double>(near) / static_cast<double>(points.size());
  }
  static int32_t BFrames() {
    HCineMemoryAccess cine(CINE_KIND_2D, 0);
    return cine && cine->GetFrameCount() > 0 ? cine->GetLastWritten() + 1 : 0;
  }
  // The picture layer inside the B window.
  static std::vector<uint32_t> Picture() {
    const HViewRect w = Window();
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t pitch = GetDisplayDevice(0)->GetWidth();
    std::vector<uint32_t> out;
    for (int32_t y = w.top; y < w.bottom; ++y)
      out.insert(out.end(), layer.begin() + y * pitch + w.left, layer.begin() + y * pitch + w.right);
    return out;
  }
  // From the spectrum side, "Duplex" scans the spectrum and the picture
  // together: both cines grow, the picture on the screen changes, at the
  // frame rate of the sequence that interleaves them; a second press stands
  // the picture still beside the spectrum again.
  void ExpectDuplexScansBothAndBack(HObject& sender) {
    PressFunctionKey(sender, IMG_FUNC_DUPLEX);
    Pump();
    ASSERT_EQ(Mode(), 0x400C) << "both live";
    EXPECT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 7; })) << "B and PW not scanned together";
    const int32_t frames = BFrames(), lines = Lines(false);
    const std::vector<uint32_t> before = Picture();
    EXPECT_TRUE(Eventually([&] { return BFrames() > frames + 5 && Lines(false) > lines + 10; }))
        << "B frames " << frames << " -> " << BFrames() << ", PW lines " << lines << " -> " << Lines(false);
    EXPECT_TRUE(Eventually([&] {
      Pump();
      return Picture() != before;
    })) << "the picture stands";
    auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
    ASSERT_NE(probe, nullptr);
    const HSimProbe::SequenceTiming timing = probe->Timing();
    EXPECT_GT(timing.zivudidPulses, 0) << "the sequence fires no Doppler pulse";
    ASSERT_GT(timing.FramePeriodUs(), 0.0) << "the sequence completes no B frame";
    const double stated = GetFeParaInfo().FrameRate;
    EXPECT_NEAR(stated, 1e6 / timing.FramePeriodUs(), 0.1 * stated) << "the stated B rate is not the scanned one";
    EXPECT_EQ(probe->BFramePeriodUs(), static_cast<int32_t>(std::lround(timing.FramePeriodUs())))
        << "the probe scans B at another period";
    PressFunctionKey(sender, IMG_FUNC_DUPLEX);
    Pump();
    ASSERT_EQ(Mode(), 0x4004) << "the spectrum side again";
    EXPECT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 5; }));
    // Once the probe scans the spectrum alone (its scan-mode register), it
    // makes no B frame while the spectrum runs on. (A count of the
    // picture's frames after a fixed wait took a frame still on its way
    // on a loaded machine.)
    constexpr int32_t kScanModeRegister = 1;
    ASSERT_TRUE(Eventually([&] { return probe->Register(kScanModeRegister) == 5u; }))
        << "the probe scans mode " << probe->Register(kScanModeRegister);
    const uint32_t made = probe->FramesMade();
    const int32_t pwLines = Lines(false);
    EXPECT_TRUE(Eventually([&] { return Lines(false) > pwLines + 10; })) << "the spectrum stands still";
    EXPECT_EQ(probe->FramesMade(), made) << "the picture scans on beside the spectrum alone";
  }
  HHeadlessPresenter presenter;
  bool started = false;
};

TEST_P(SpectrumBPicture, TheWholeSectorLiesInTheBWindowAndTheCursorOnARayFromTheApex) {
  ASSERT_TRUE(started);
  const SpectrumCase& c = GetParam();
  Enter();
  ASSERT_EQ(Mode(), c.mode);
  const HViewRect w = Window();
  ASSERT_LT(w.Width(), 400) << "the B window beside the spectrum";
  Reach r;
  ASSERT_TRUE(Eventually([&] {
    Pump();
    r = PictureReach(w);
    return r.top >= 0 && r.left > w.left && r.right < w.right - 1;
  })) << "the sector runs past the window: " << r.left << ".." << r.right << " in " << w.left << ".." << w.right;
  EXPECT_NEAR(r.apexX, (w.left + w.right - 1) / 2.0, 2.0) << "the apex is not under the window's middle";
  EXPECT_LE(r.top, w.top + 2) << "the apex is not at the window's top";
  EXPECT_LT(r.bottom, w.bottom - 1) << "the picture was not made smaller";

  // The cursor down the middle, then steered to the right.
  auto onRay = [&] { return OnRay(Overlay(w), r.apexX, r.top); };
  EXPECT_GT(Overlay(w).size(), 100u) << "no cursor over the picture";
  EXPECT_GT(onRay(), 0.9);
  ASSERT_EQ(w.Height(), DSC_HEIGHT);
  if (c.golden) ExpectGoldenFrame(AppGoldenPath(c.golden), Outline(w), w.Width(), w.Height());
  const std::vector<std::pair<int32_t, int32_t>> before = Overlay(w);
  Trackball(8, 6);
  const std::vector<std::pair<int32_t, int32_t>> steered = Overlay(w);
  ASSERT_NE(steered, before) << "the trackball did not move the cursor";
  const auto low = *std::max_element(steered.begin(), steered.end(), [](auto a, auto b) { return a.second < b.second; });
  EXPECT_GT(low.first, r.apexX + 10) << "the cursor was not steered";
  EXPECT_GT(OnRay(steered, r.apexX, r.top), 0.9) << "the steered cursor is off the apex";
}

// The display-format key: the B picture and the spectrum's strip move into
// the windows of each layout (beside each other, then the strip under the
// picture in two heights), the spectrum scanning on in each, and the
// fourth step shows the spectrum alone, still scanning.
TEST_P(SpectrumBPicture, TheFormatKeyStepsThroughTheLayoutsToTheSpectrumAlone) {
  ASSERT_TRUE(started);
  const SpectrumCase& c = GetParam();
  Enter();
  ASSERT_EQ(Mode(), c.mode);
  HObject sender;
  if (!c.cw) {
    // The B picture stands still beside the scanning spectrum: when the
    // change completes the application is told its record again, frozen.
    struct Refreshed : HObject {
      Refreshed() { SubscribeMail(APP_IMG_RECORD_REFRESHED, HImgProxyForApp::kObjectId); }
      ~Refreshed() override { UnsubscribeAllMails(); }
      void OnMail(HMessage& r) override {
        const auto* rec = reinterpret_cast<const HAppImgRec*>(r.data);
        heard.push_back({rec->imageId, rec->type, rec->live, rec->frozen});
      }
      std::vector<std::array<int32_t, 4>> heard;  // {image, type, live, frozen}
    } refreshed;
    Key(SDLK_F6);  // Update: the spectrum scans
    ASSERT_EQ(Mode(), 0x4004);
    const auto* modes = dynamic_cast<HDispModeContext*>(FindObjectById(HDispModeContext::kObjectId));
    ASSERT_NE(modes, nullptr);
    const int32_t b = modes->GetRes()->GetBImg(0)->GetObjectId();
    EXPECT_EQ(refreshed.heard, (std::vector<std::array<int32_t, 4>>{{b, APP_IMG_REC_B, 0, 1}}));
    ExpectDuplexScansBothAndBack(sender);
  }
  auto scans = [&] {
    const int32_t lines = Lines(c.cw);
    return Eventually([&] { return Lines(c.cw) > lines + 10; });
  };
  struct Layout {
    const char *picture, *strip;
  };
  const Layout layouts[] = {{"DB_BWin", "DB_DWin"}, {"MBUp11Win", "DBDown11Win"}, {"MBUp12Win", "DBDown12Win"}};
  for (int32_t format = 0; format < 3; ++format) {
    SCOPED_TRACE(testing::Message() << "format " << format);
    if (format > 0) PressFunctionKey(sender, c.formatKey);
    Pump();
    EXPECT_EQ(Window(), LayoutWindow(layouts[format].picture));
    EXPECT_EQ(Strip(c.cw), LayoutWindow(layouts[format].strip));
    EXPECT_TRUE(scans()) << "the spectrum stands still";
    if (c.cw) {
      // What each layout draws around the picture and the strip (their
      // axes, the cursor, the values), between the value column and the
      // thumbnails, under the top bar and its clock.
      constexpr int32_t kLeft = 140, kTop = 60, kRight = 845, kBottom = 640;
      const auto area = [] {
        const std::vector<uint32_t> ui = ScreenArea::UiLayer();
        std::vector<uint32_t> out;
        for (int32_t y = kTop; y < kBottom; ++y)
          for (int32_t x = kLeft; x < kRight; ++x) out.push_back(ui[static_cast<size_t>(y) * kScreenWidth + x]);
        return out;
      };
      std::vector<uint32_t> last, now;
      ASSERT_TRUE(Eventually([&] {
        Pump();
        now = area();
        return std::exchange(last, now) == now;
      })) << "the screen does not stand";
      ExpectGoldenFrame(AppGoldenPath(("cwb_format" + std::to_string(format) + ".png").c_str()), last,
                        kRight - kLeft, kBottom - kTop);
    }
  }
  PressFunctionKey(sender, c.formatKey);
  Pump();
  ASSERT_EQ(Mode(), c.singleMode) << "the spectrum alone";
  EXPECT_EQ(Strip(c.cw), LayoutWindow("SingleDWin"));
  EXPECT_TRUE(scans()) << "the spectrum alone stands still";

  // The page's "Gray Map" and "Gray Rejection": the strip is drawn through
  // the spectrum's grey map, which rejects at level 2 after two presses.
  const int32_t sn = c.cw ? HBaseImgParam::GetCwSn(0) : HBaseImgParam::GetPwSn(0);
  const auto engineMap = [&] {
    const uint32_t* m = c.cw ? HBeImgParam::GetCwColorMap(sn) : HBeImgParam::GetPwColorMap(sn);
    std::array<uint32_t, 256> out{};
    if (m) std::copy_n(m, 256, out.begin());
    return out;
  };
  const std::array<uint32_t, 256> straight = engineMap();
  PressFunctionKey(sender, c.grayMapKey);
  Pump();
  EXPECT_NE(engineMap(), straight) << "the map key left the spectrum's map";
  PressFunctionKey(sender, c.rejectionKey);
  PressFunctionKey(sender, c.rejectionKey);
  Pump();
  const std::array<uint32_t, 256> rejected = engineMap();
  for (int32_t level = 1; level <= 21; ++level) EXPECT_EQ(rejected[static_cast<size_t>(level)], 0u) << level;
  const HViewRect strip = Strip(c.cw);
  std::pair<int32_t, int32_t> seen;
  EXPECT_TRUE(Eventually([&] {
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t pitch = GetDisplayDevice(0)->GetWidth();
    seen = {0, 0};
    for (int32_t y = strip.top; y < strip.bottom; ++y)
      for (int32_t x = strip.left; x < strip.right; ++x) {
        const uint32_t p = layer[static_cast<size_t>(y) * pitch + x] & 0xFFFFFF;
        if (p == 0) continue;
        ++seen.second;
        seen.first += std::find(rejected.begin(), rejected.end(), p) != rejected.end();
      }
    return seen.second > 500 && seen.first == seen.second;
  })) << seen.first << " of " << seen.second << " lit pixels of the strip drawn through the spectrum's map";
  // The page's gamma key: the spectrum's grey map takes the next of its
  // tables, and the engine draws through the map that makes; then back.
  const int32_t link = c.cw ? 3812 : 3811;
  const intptr_t gamma = sender.SendMail(link, c.gammaMail, ParaOp::kQuery, 0);
  PressFunctionKey(sender, c.gammaKey);
  Pump();
  EXPECT_NE(sender.SendMail(link, c.gammaMail, ParaOp::kQuery, 0), gamma) << "the gamma key left the spectrum's table";
  EXPECT_NE(engineMap(), rejected) << "the gamma key left the spectrum's map";
  sender.SendMail(link, c.gammaMail, ParaOp::kSet, gamma);
  Pump();
  EXPECT_EQ(engineMap(), rejected) << "the table set back gives the map again";
  // "Colorize Map" chooses the spectrum's first tint and switches it on
  // (what the engine then draws is the colour-map store's tint for the
  // exam, which the unit cases check).
  PressFunctionKey(sender, c.tintKey);
  Pump();
  EXPECT_EQ(sender.SendMail(link, 24994, 9, 0), 1);
  EXPECT_EQ(sender.SendMail(link, 25030, 9, 0), 1);
  if (!c.singleGolden) return;
  // Its view: the strip's axes and scale over the image area, between the
  // value column and the thumbnails, once the screen stands.
  constexpr int32_t kAreaLeft = 140, kAreaTop = 60, kAreaRight = 845, kAreaBottom = 640;
  const int32_t pitch = GetDisplayDevice(0)->GetWidth();
  auto area = [&] {
    const std::vector<uint32_t> ui = UiFrame();
    std::vector<uint32_t> out;
    for (int32_t y = kAreaTop; y < kAreaBottom; ++y)
      for (int32_t x = kAreaLeft; x < kAreaRight; ++x) out.push_back(ui[static_cast<size_t>(y) * pitch + x]);
    return out;
  };
  std::vector<uint32_t> last = area();
  ASSERT_TRUE(Eventually([&] {
    // The same view over a few more of the probe's lines and frames.
    if (!UntilProbeSent(6)) return false;
    std::vector<uint32_t> now = area();
    const bool same = now == last;
    last = std::move(now);
    return same;
  })) << "the screen does not stand";
  ExpectGoldenFrame(AppGoldenPath(c.singleGolden), last, kAreaRight - kAreaLeft, kAreaBottom - kAreaTop);
}

INSTANTIATE_TEST_SUITE_P(Spectra, SpectrumBPicture,
                         testing::Values(SpectrumCase{"CwB", true, 0x5004, "cwb_phased_line.png", IMG_FUNC_CWB_FORMAT, 0x500C,
                                                      "single_cw.png", 53714, 53713, 53450, 53715, 25203},
                                         SpectrumCase{"PwB", false, 0x4008, nullptr, IMG_FUNC_PWB_FORMAT, 0x400D, nullptr,
                                                      53619, 53647, 53348, 53620, 25157}),
                         [](const testing::TestParamInfo<SpectrumCase>& info) { return std::string(info.param.name); });

}  // namespace
