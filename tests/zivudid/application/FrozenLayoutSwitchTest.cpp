// A mode key while frozen in the whole running program on the simulated
// probe: the frozen pictures go over to the other layout for review. What
// the layout before showed must leave the screen, and the frozen B picture
// and strip must stand in the new layout's windows (nothing scans to draw
// them again).
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "zivudid/application/UltraSys/Para/HContrastDestructer.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"
#include "support/ImageArea.h"
#include "zivudid/component/imaging/cine/HCinePartition.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/dispmode/HContrastPostProc.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HContrastSwitches.h"
#include "zivudid/component/imaging/image/HContrastTimerCtrl.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/marks/HModeKeyCtrl.h"
#include "zivudid/component/imaging/views/HBParaArea.h"
#include "zivudid/component/imaging/views/HContrastTimerView.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HPresenter.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

constexpr int32_t kContrastKey = 53514, kDualLiveKey = 53517;
constexpr int32_t kTimerItem = 53518;
// The tissue picture's grey map changed, as the contrast relay says it.
constexpr int32_t kTissueMapChanged = 2398;
constexpr int32_t kPowerItem = 53502;
constexpr int32_t kContrastGainItem = 53644;
constexpr int32_t kContrastDynamicItem = 53651, kContrastNoiseItem = 53653, kContrastIpItem = 53654;
constexpr int32_t kDestructPowerItem = 53519, kDestructTimeItem = 53520, kDestructItem = 53521;
// The pulser's supply, a link register of the probe.
constexpr int32_t kSupplyRegister = HSimProbe::kSupplyRegister;
// The probe's register that tells it what to scan.
constexpr int32_t kScanCodeRegister = 1;
// The B transmitter and what it asks its picture: the grey map chosen and
// the tint switch.
constexpr int32_t kBTransmitter = 3794, kGrayMapMail = 24986, kTintOnMail = 25028;
constexpr int32_t kTintItem = 53303;

class FrozenLayoutSwitch : public AppFixture {
 protected:
  // The pictures go to the screen's main layer, which needs a display.
  FrozenLayoutSwitch() : AppFixture(WithProbeData) { started = StartDisplay(&presenter); }
  ~FrozenLayoutSwitch() override {
    // The views leave the display before it stops.
    app->ReleaseUiSources();
    if (started) StopDisplay();
  }
  void SetUp() override { ASSERT_TRUE(started); }
  static HViewRect LayoutWindow(const std::string& stem) {
    const HLayoutInfoFile& l = HLayoutInfoFile::Instance();
    auto value = [&](const char* what) { return l.GetValue((stem + what).c_str()); };
    const int32_t x = value("StartX"), y = value("StartY");
    return HViewRect{x, y, x + value("Width"), y + value("Height")};
  }
  // A window of the two-B layout: its own start, the pair's size.
  static HViewRect PairWindow(const std::string& start) {
    const HLayoutInfoFile& l = HLayoutInfoFile::Instance();
    const int32_t x = l.GetValue((start + "StartX").c_str()), y = l.GetValue((start + "StartY").c_str());
    return HViewRect{x, y, x + l.GetValue("BBWinWidth"), y + l.GetValue("BBWinHeight")};
  }
  // Pixels of rect that differ from before.
  static int32_t Changed(const std::vector<uint32_t>& before, const HViewRect& rect) {
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const size_t width = static_cast<size_t>(GetDisplayDevice(0)->GetWidth());
    int32_t changed = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
      for (int32_t x = rect.left; x < rect.right; ++x) {
        const size_t i = static_cast<size_t>(y) * width + static_cast<size_t>(x);
        if (layer[i] != before[i]) ++changed;
      }
    return changed;
  }
  // Pixels where the picture in b differs from the one in a (same size).
  static int32_t Mismatched(const HViewRect& a, const HViewRect& b) {
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const size_t width = static_cast<size_t>(GetDisplayDevice(0)->GetWidth());
    int32_t mismatched = 0;
    for (int32_t y = 0; y < a.Height(); ++y)
      for (int32_t x = 0; x < a.Width(); ++x)
        if (layer[static_cast<size_t>(a.top + y) * width + static_cast<size_t>(a.left + x)] !=
            layer[static_cast<size_t>(b.top + y) * width + static_cast<size_t>(b.left + x)])
          ++mismatched;
    return mismatched;
  }
  void Trackball(int16_t dx, int16_t dy) {
    HObject sender;
    sender.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0,
                    static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(dy)) << 16 |
                                          static_cast<uint16_t>(dx)));
    Pump();
  }
  static int32_t ReviewedFrame(int32_t image) {
    auto* picture = dynamic_cast<HImg*>(FindObjectById(image));
    auto* player = picture ? dynamic_cast<HCinePlayer*>(picture->GetCinePlayer()) : nullptr;
    return player ? player->GetCurrent() : -1;
  }
  // The cine compare switch's value (object 3934).
  static intptr_t CompareSwitch() {
    HObject asker;
    return asker.SendMail(3934, 25220, 9, 0);
  }
  static HViewRect Picture() {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    return HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
  }
  // The strip's window while it is shown, else empty.
  static HViewRect Strip(bool m) {
    const int32_t sn = m ? HBaseImgParam::GetInstance()->GetCurMSn() : HBaseImgParam::GetPwSn(0);
    const bool shown = m ? HBaseImgParam::IsMShow(sn) : HBaseImgParam::IsPwShow(sn);
    const HImgRect r = m ? HBaseImgParam::GetMRect(sn) : HBaseImgParam::GetPwRect(sn);
    return shown ? HViewRect{r.left, r.top, r.right, r.bottom} : HViewRect{0, 0, 0, 0};
  }
  static int32_t StoredLines(bool m) { return StoredFrames(m ? CINE_KIND_M : CINE_KIND_PW); }
  // Pixels of the main layer inside rect (and outside the skipped ones)
  // that are not black.
  static int32_t Lit(const HViewRect& rect, const std::vector<HViewRect>& skip = {}) {
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    auto skipped = [&](int32_t x, int32_t y) {
      return std::any_of(skip.begin(), skip.end(),
                         [&](const HViewRect& s) { return x >= s.left && x < s.right && y >= s.top && y < s.bottom; });
    };
    int32_t lit = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
      for (int32_t x = rect.left; x < rect.right; ++x)
        if (!skipped(x, y) && (layer[static_cast<size_t>(y) * width + x] & 0xFFFFFF) != 0) ++lit;
    return lit;
  }
  // The mean green level of rect (the pictures are grey).
  static double Mean(const HViewRect& rect) {
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    double sum = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
      for (int32_t x = rect.left; x < rect.right; ++x) sum += (layer[static_cast<size_t>(y) * width + x] >> 8) & 0xFF;
    const double n = static_cast<double>(rect.Width()) * rect.Height();
    return n > 0 ? sum / n : 0;
  }
  // Lit pixels of rect that still hold what they held in before.
  static int32_t Unchanged(const std::vector<uint32_t>& before, const HViewRect& rect) {
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const size_t width = static_cast<size_t>(GetDisplayDevice(0)->GetWidth());
    int32_t same = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
      for (int32_t x = rect.left; x < rect.right; ++x) {
        const size_t i = static_cast<size_t>(y) * width + static_cast<size_t>(x);
        if ((before[i] & 0xFFFFFF) != 0 && layer[i] == before[i]) ++same;
      }
    return same;
  }
  // What the front end scans with: the scan mode, harmonic, equalisation
  // and acoustic power parameters, and the probe's scan-code and supply
  // registers.
  struct ScanState {
    intptr_t mode, harmonic, teq, power;
    uint32_t scanCode, supply;
  };
  static ScanState Scanning(HSimProbe& probe) {
    HObject asker;
    const auto value = [&asker](int32_t id, int32_t mail) { return asker.SendMail(id, mail, ParaOp::kQuery, 0); };
    return {value(HScanModePara::kObjectId, HScanModePara::kMailId), value(3634, 24429), value(3697, 24476),
            value(3604, 24413), probe.Register(kScanCodeRegister), probe.Register(kSupplyRegister)};
  }
  // What the gain row of a B view shows.
  static std::string GainRow(int32_t viewId) {
    auto* view = dynamic_cast<HBImageView*>(FindObjectById(viewId));
    HBParaArea* area = view ? view->GetBParaArea() : nullptr;
    HImageParameterItem* row = area ? area->GetGainItem() : nullptr;
    return row ? row->GetValueText() : std::string();
  }
  // The text of a gain index: its table entry.
  static std::string GainText(int32_t index) { return std::to_string(100 * index / 53); }
  // The colours the first B picture's grey levels are drawn in.
  static std::vector<uint32_t> Palette() {
    auto* b = dynamic_cast<HBCImg*>(FindObjectById(3737));
    const uint32_t* colours = b ? b->GrayColours() : nullptr;
    return colours ? std::vector<uint32_t>(colours, colours + 256) : std::vector<uint32_t>{};
  }
  static intptr_t AskB(int32_t mail, uint16_t op = ParaOp::kQuery, intptr_t data = 0) {
    HObject asker;
    return asker.SendMail(kBTransmitter, mail, op, data);
  }
  // The frozen acquisition stamp of a frame (1-based) of a channel as review
  // reads it; 0 outside the frames.
  static uint32_t StampAt(HCineFamily family, int32_t position) {
    const std::vector<HFrozenFrame>& frames = HCineInterface::GetInstance().GetFrozenRange(family, 0).frames;
    return position >= 1 && position <= static_cast<int32_t>(frames.size())
               ? static_cast<uint32_t>(frames[static_cast<size_t>(position - 1)].stamp)
               : 0;
  }
  // The review position of a cine partition (-1 without it).
  static int32_t PartitionAt(int32_t partition) {
    const auto* cine = dynamic_cast<HCinePartition*>(FindObjectById(partition));
    return cine ? cine->GetPosition() : -1;
  }
  // Whether the trace's frame at its position was taken while B showed its
  // frame at b: between the B frames before and after it.
  static ::testing::AssertionResult TakenWithB(HCineFamily trace, int32_t position, int32_t b) {
    const uint32_t t = StampAt(trace, position), from = StampAt(HCineFamily::Bc, b - 1),
                   to = StampAt(HCineFamily::Bc, b + 1);
    if (t != 0 && t >= from && (to == 0 || t <= to)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "trace frame " << position << " taken at " << t << ", B frame " << b
                                         << " between " << from << " and " << to;
  }
  // "Cine Compare" switched on from frozen B, or off back to it.
  void Compare(bool on) {
    PostUiInput(IMG_FUNC_CINE_COMPARE, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([on] { return Mode() == (on ? 0xB000 : 0x1101); })) << std::hex << Mode();
    Pump();
  }
  // In cine compare: the two sides' copies of a trace beside B (partitions
  // copies and copies + 1) start at one moment (*entered); Update hands the
  // trackball to side 1, stepped on until its frame changes, and side 1's
  // copy alone moves with it.
  void StepSideOne(int32_t copies, int32_t* entered) {
    *entered = PartitionAt(copies);
    ASSERT_GT(*entered, 0) << "no copy of the trace";
    EXPECT_EQ(PartitionAt(copies + 1), *entered) << "the sides start at two moments";
    PostUiInput(HModeKeyCtrl::kUpdateItem, UI_CLICK, 0);
    Pump();
    // The sides are the compare's own pictures.
    const int32_t frame = ReviewedFrame(3915), other = ReviewedFrame(3914);
    for (int32_t steps = 0; ReviewedFrame(3915) == frame && steps < 40; ++steps) Trackball(30, 0);
    ASSERT_NE(ReviewedFrame(3915), frame) << "side 1 does not step";
    EXPECT_EQ(ReviewedFrame(3914), other) << "side 0 moved with side 1";
    EXPECT_NE(PartitionAt(copies + 1), *entered) << "side 1's trace does not step with its frames";
    EXPECT_EQ(PartitionAt(copies), *entered) << "side 0's trace moved with side 1";
  }
  HHeadlessPresenter presenter;
  bool started = false;
};

// Frozen, the B key shows the B picture alone in the whole B window and the
// time-line key brings the display back: the strip's old place is blank in
// B, and back again the B picture and the strip stand in their windows.
TEST_F(FrozenLayoutSwitch, TheFrozenPicturesFollowTheLayoutBothWays) {
  struct Case {
    const char* name;
    std::vector<int32_t> liveKeys;  // into the time-line display, live
    intptr_t liveMode;
    int32_t backKey;  // back from frozen B
    std::vector<intptr_t> backModes;
    bool m;  // the M strip, else the PW spectrum
  };
  const Case cases[] = {
      {"M/B", {SDLK_F2, SDLK_F2}, 0x2001, SDLK_F2, {0x2001}, true},
      {"PW+B", {SDLK_F5, SDLK_F5, SDLK_F6}, 0x4004, SDLK_F5, {0x4004, 0x400C}, false},
  };
  const HViewRect single = LayoutWindow("SingleBWin");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t key : c.liveKeys) Key(key);
    ASSERT_EQ(Mode(), c.liveMode);
    const HViewRect picture = Picture();
    const HViewRect strip = Strip(c.m);
    ASSERT_GT(strip.Width(), 0);
    ASSERT_TRUE(Eventually([&] { return StoredLines(c.m) > strip.Width(); }));
    ToggleFreeze();
    const int32_t lit = Lit(strip);
    ASSERT_GT(lit, 0) << "the frozen strip is not on the screen";
    const std::vector<uint32_t> frozen = ScreenArea::Layer();

    Key(SDLK_F1);
    ASSERT_EQ(Mode(), 0x1101);
    // The pictures were drawn again for the layout alone: no reader holds
    // the redraw buffer, so none is left behind.
    EXPECT_EQ(HRealImgTool::GetInstance()->GetRedrawBuffer(), nullptr) << "the layout's redraw keeps its buffer";
    EXPECT_EQ(Picture(), single);
    EXPECT_EQ(Strip(c.m).Width(), 0);
    EXPECT_EQ(Lit(strip, {single}), 0) << "the strip stays beside the B picture";
    EXPECT_GT(Lit(single), 0) << "no frozen B picture in the B window";
    EXPECT_LT(Unchanged(frozen, strip), lit / 20) << "the frozen strip is still on the screen";

    Key(c.backKey);
    EXPECT_NE(std::find(c.backModes.begin(), c.backModes.end(), Mode()), c.backModes.end()) << Mode();
    EXPECT_EQ(Picture(), picture);
    EXPECT_EQ(Strip(c.m), strip);
    EXPECT_GT(Lit(strip), 0) << "the strip is empty";
    EXPECT_GT(Lit(picture), 0) << "no B picture in its window";
    // The B picture drawn at its single-B size would reach beyond its window.
    EXPECT_EQ(Lit(single, {picture, strip}), 0) << "a picture outside the layout's windows";

    ToggleFreeze();
    Key(SDLK_F1);
    ASSERT_EQ(Mode(), 0x1101);
  }

  // "Cine Compare" on the frozen B picture: two moments of the loop side by
  // side, the trackball reviewing one side at a time and Update handing it
  // to the other; off again, the single picture stands on the last side's
  // frame.
  ASSERT_TRUE(Eventually([] { return StoredFrames(CINE_KIND_2D) > 10; }));
  ToggleFreeze();
  PostUiInput(IMG_FUNC_CINE_COMPARE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0xB000; }));
  Pump();
  EXPECT_EQ(CompareSwitch(), 1);
  const HViewRect left = PairWindow("BBLWin"), right = PairWindow("BBRWin");
  ASSERT_GT(Lit(left), left.Width() * left.Height() / 20) << "no frozen picture on the left";
  ASSERT_GT(Lit(right), right.Width() * right.Height() / 20) << "no frozen picture on the right";
  EXPECT_EQ(Mismatched(left, right), 0) << "both sides start on the loop's last frame, converted alike";
  for (int32_t side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    if (side == 1) PostUiInput(HModeKeyCtrl::kUpdateItem, UI_CLICK, 0);
    Pump();
    const std::vector<uint32_t> before = ScreenArea::Layer();
    const int32_t frame = ReviewedFrame(3914 + side), other = ReviewedFrame(3915 - side);
    Trackball(side == 0 ? -12 : 12, 0);
    ASSERT_TRUE(Eventually([&] { return ReviewedFrame(3914 + side) != frame; })) << "the trackball steps nothing";
    // The stepped frame is drawn by the 2-D thread in its own time.
    EXPECT_TRUE(Eventually([&] { return Changed(before, side == 0 ? left : right) > 0; }))
        << "the reviewed side's picture stays";
    EXPECT_EQ(Changed(before, side == 0 ? right : left), 0) << "the other side moved with it";
    EXPECT_EQ(ReviewedFrame(3915 - side), other);
  }
  EXPECT_GT(Mismatched(left, right), 0) << "two moments of the loop look alike";
  const int32_t kept = ReviewedFrame(3915);
  PostUiInput(IMG_FUNC_CINE_COMPARE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; }));
  auto* cine = dynamic_cast<HCinePartition*>(FindObjectById(3746));
  ASSERT_NE(cine, nullptr);
  EXPECT_EQ(cine->GetPosition(), kept) << "the single picture is not on the last side's frame";
  EXPECT_EQ(ReviewedFrame(3737), kept);
  EXPECT_EQ(FindObjectById(3924), nullptr) << "the copies outlive the display";
  EXPECT_EQ(CompareSwitch(), 0);
  ToggleFreeze();
  ASSERT_FALSE(Frozen());
  EXPECT_TRUE(Eventually([] { return StoredFrames(CINE_KIND_2D) > 3; })) << "B does not scan after the compare";
  // Live there is nothing to compare: the switch goes off again.
  PostUiInput(IMG_FUNC_CINE_COMPARE, UI_CLICK, 0);
  Pump();
  EXPECT_EQ(Mode(), 0x1101);
  EXPECT_TRUE(Eventually([] { return CompareSwitch() == 0; })) << "the switch stays on beside live B";

  // "Contrast": the tissue picture beside the contrast one, both of one
  // frame (frozen, alike to the pixel); "DualLive" leaves the contrast
  // picture alone; "Contrast" again goes back to B.
  // The front end scans for the agent: the contrast scan mode on the
  // probe, harmonic on, the contrast set's acoustic power (the preset names
  // none: the lowest) at a lower supply; B gets its own back on leaving.
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  // The user's B power first, well above the lowest.
  PostUiInput(kPowerItem, UI_INC_DEC, 10);
  ASSERT_TRUE(Eventually([&] { return Scanning(*probe).power >= 10; }));
  ASSERT_TRUE(Eventually([&] { return StoredFrames(CINE_KIND_2D) > 3; }));
  const ScanState b = Scanning(*probe);
  ASSERT_EQ(b.mode, 0);
  const intptr_t bMap = AskB(kGrayMapMail);
  const std::vector<uint32_t> bPalette = Palette();
  ASSERT_EQ(bPalette.size(), 256u);
  PostUiInput(kContrastKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x9001; }));
  ASSERT_TRUE(Eventually([] { return StoredFrames(CINE_KIND_2D) > 3; }));
  const auto contrastScan = [&] {
    const ScanState s = Scanning(*probe);
    EXPECT_EQ(s.mode, HBContrastSwitch::kContrastScanMode);
    EXPECT_EQ(s.scanCode, static_cast<uint32_t>(HBContrastSwitch::kContrastScanMode));
    EXPECT_EQ(s.harmonic, 1);
    EXPECT_EQ(s.teq, 0);
    EXPECT_EQ(s.power, 0);
    EXPECT_LT(s.supply >> 8, b.supply >> 8) << "the agent is scanned at the B supply";
  };
  contrastScan();
  ToggleFreeze();
  ASSERT_TRUE(Frozen());
  ASSERT_GT(Lit(left), left.Width() * left.Height() / 20) << "no contrast picture";
  ASSERT_GT(Lit(right), right.Width() * right.Height() / 20) << "no tissue picture";
  EXPECT_EQ(Mismatched(left, right), 0) << "the tissue picture is not of the contrast picture's frame";
  ToggleFreeze();
  ASSERT_EQ(Mode(), 0x9001);
  ASSERT_TRUE(Eventually([] { return StoredFrames(CINE_KIND_2D) > 3; }));
  {
    SCOPED_TRACE("live again");
    contrastScan();
  }
  // The gain knob turns the contrast picture's own gain: the picture
  // brightens and its gain row shows the contrast gain, B's gain stays as
  // the user left it.
  int32_t leftContrastGain = -1, shownBGain = -1;
  {
    const FeParaInfo& fe = GetFeParaInfo();
    const int32_t bGain = fe.B_GainIndex, contrastGain = fe.Contrast_GainIndex;
    ASSERT_EQ(contrastGain, bGain) << "the contrast gain starts at B's";
    ASSERT_LE(contrastGain, 33);
    EXPECT_TRUE(Eventually([&] { return GainRow(VIEW_ID_DUAL_B_LEFT) == GainText(contrastGain); }))
        << GainRow(VIEW_ID_DUAL_B_LEFT);
    const double dim = Mean(left);
    PostUiInput(IMG_FUNC_GAIN, UI_INC_DEC, 20);
    ASSERT_TRUE(Eventually([&] { return fe.Contrast_GainIndex == contrastGain + 20; })) << fe.Contrast_GainIndex;
    EXPECT_EQ(fe.B_GainIndex, bGain);
    EXPECT_TRUE(Eventually([&] { return Mean(left) > dim * 1.3 + 1; })) << dim << " -> " << Mean(left);
    EXPECT_TRUE(Eventually([&] { return GainRow(VIEW_ID_DUAL_B_LEFT) == GainText(contrastGain + 20); }))
        << "the gain row stands while the knob turns the contrast gain: " << GainRow(VIEW_ID_DUAL_B_LEFT);
    PostUiInput(IMG_FUNC_GAIN, UI_INC_DEC, -20);
    ASSERT_TRUE(Eventually([&] { return fe.Contrast_GainIndex == contrastGain; }));
    EXPECT_TRUE(Eventually([&] { return GainRow(VIEW_ID_DUAL_B_LEFT) == GainText(contrastGain); }))
        << GainRow(VIEW_ID_DUAL_B_LEFT);
    // The contrast touch page's "Gain" steps the same gain.
    PostUiInput(kContrastGainItem, UI_INC_DEC, 20);
    ASSERT_TRUE(Eventually([&] { return fe.Contrast_GainIndex == contrastGain + 20; })) << fe.Contrast_GainIndex;
    EXPECT_EQ(fe.B_GainIndex, bGain);
    EXPECT_TRUE(Eventually([&] { return Mean(left) > dim * 1.3 + 1; })) << dim << " -> " << Mean(left);
    EXPECT_TRUE(Eventually([&] { return GainRow(VIEW_ID_DUAL_B_LEFT) == GainText(contrastGain + 20); }))
        << GainRow(VIEW_ID_DUAL_B_LEFT);
    PostUiInput(kContrastGainItem, UI_INC_DEC, -20);
    ASSERT_TRUE(Eventually([&] { return fe.Contrast_GainIndex == contrastGain; }));
    // Out of contrast the row is B's again: the contrast gain set apart
    // from B's first, so the two texts differ.
    PostUiInput(IMG_FUNC_GAIN, UI_INC_DEC, 7);
    ASSERT_TRUE(Eventually([&] { return fe.Contrast_GainIndex == contrastGain + 7; }));
    leftContrastGain = contrastGain + 7;
    shownBGain = bGain;
  }
  // The contrast page's dynamic range and noise resistance: the widest
  // range brightens the faint echoes, and the noise resistance sends more
  // of them as black, each while B's own values stay.
  {
    HObject asker;
    const auto value = [&asker](int32_t id, int32_t mail) {
      return asker.SendMail(id, mail, ParaOp::kQuery, 0);
    };
    const intptr_t bDynamic = value(HBDynamic::kObjectId, HBDynamic::kMailId);
    ASSERT_EQ(value(HContrastHemoDynamic::kObjectId, HContrastHemoDynamic::kMailId), 65) << "the fallback row's";
    ASSERT_EQ(value(HContrastHemoNoiseResist::kObjectId, HContrastHemoNoiseResist::kMailId), 2);
    PostUiInput(kContrastNoiseItem, UI_INC_DEC, -2);
    ASSERT_TRUE(Eventually([&] { return GetFeParaInfo().Contrast_NoiseResist == 0; }));
    const double narrow = Mean(left);
    PostUiInput(kContrastDynamicItem, UI_INC_DEC, 11);
    ASSERT_TRUE(Eventually([&] { return value(HContrastHemoDynamic::kObjectId, HContrastHemoDynamic::kMailId) == 120; }));
    EXPECT_TRUE(Eventually([&] { return Mean(left) > narrow * 1.2 + 1; })) << narrow << " -> " << Mean(left);
    EXPECT_EQ(value(HBDynamic::kObjectId, HBDynamic::kMailId), bDynamic);
    Pump();
    const int32_t lit = Lit(left);
    PostUiInput(kContrastNoiseItem, UI_INC_DEC, 3);
    ASSERT_TRUE(Eventually([&] { return GetFeParaInfo().Contrast_NoiseResist == 3; }));
    EXPECT_TRUE(Eventually([&] { return Lit(left) < lit * 9 / 10; })) << lit << " -> " << Lit(left);
    PostUiInput(kContrastNoiseItem, UI_INC_DEC, -1);
    PostUiInput(kContrastDynamicItem, UI_INC_DEC, -11);
    ASSERT_TRUE(Eventually([&] { return value(HContrastHemoDynamic::kObjectId, HContrastHemoDynamic::kMailId) == 65; }));
    // "IP" chooses a processing set: set 4's wider range, enhancement and
    // lower rejection brighten the picture; set 1 gives its values back.
    const auto set = [&] {
      return std::vector<intptr_t>{value(HContrastHemoDynamic::kObjectId, HContrastHemoDynamic::kMailId),
                                   value(HContrastHemoImgEnhance::kObjectId, HContrastHemoImgEnhance::kMailId),
                                   value(HContrastHemoNoiseResist::kObjectId, HContrastHemoNoiseResist::kMailId)};
    };
    ASSERT_EQ(value(HContrastHemoIP::kObjectId, HContrastHemoIP::kMailId), 1);
    Pump();
    const double first = Mean(left);
    PostUiInput(kContrastIpItem, UI_INC_DEC, 3);
    EXPECT_TRUE(Eventually([&] { return set() == std::vector<intptr_t>{80, 2, 1}; })) << set()[0];
    EXPECT_TRUE(Eventually([&] { return Mean(left) > first * 1.05 + 0.5; })) << first << " -> " << Mean(left);
    PostUiInput(kContrastIpItem, UI_INC_DEC, -3);
    EXPECT_TRUE(Eventually([&] { return set() == std::vector<intptr_t>{65, 0, 2}; })) << set()[0];
  }
  // "HImgPos": the engine draws the tissue picture in the left window and
  // the contrast picture in the right one; again, and they are back.
  {
    const auto tissueAt = [] {
      int32_t w[4] = {};
      return HBaseImgParam::GetBcTwin(0, w) ? HViewRect{w[0], w[1], w[2], w[3]} : HViewRect{0, 0, 0, 0};
    };
    ASSERT_EQ(tissueAt(), right);
    ASSERT_EQ(Picture(), left);
    for (const std::pair<HViewRect, HViewRect>& at : {std::pair{left, right}, std::pair{right, left}}) {
      PostUiInput(HContrastBImgOnLeft::kItem, UI_CLICK, 0);
      EXPECT_TRUE(Eventually([&] { return tissueAt() == at.first && Picture() == at.second; }))
          << "the tissue picture at " << tissueAt().left << ", the contrast picture at " << Picture().left;
    }
  }
  intptr_t contrastMap = 0, tissueMap = 0;
  std::vector<uint32_t> contrastPalette;
  // Each picture's grey map on its own: a request for the tissue picture
  // changes its map alone and is heard under the tissue picture's id; the
  // display-mode context answers each picture's choice.
  {
    struct Ear : HObject {
      Ear() : HObject(nullptr, HObject::AutoId{}) { SubscribeMail(kTissueMapChanged, HContrastPostProcMsgManager::kObjectId); }
      void OnMail(HMessage& r) override { heard.push_back(r.data); }
      std::vector<intptr_t> heard;
    } ear;
    HObject asker;
    const auto chosen = [&](int32_t query) { return asker.SendMail(HDispModeContext::kObjectId, query, ParaOp::kQuery, 0); };
    const intptr_t tissue = chosen(25111), contrast = chosen(25112);
    ASSERT_GE(tissue, 1);
    ASSERT_GE(contrast, 1);
    const intptr_t other = tissue < 18 ? tissue + 1 : tissue - 1;
    asker.SendMail(HContrastPostProcMsgManager::kObjectId, 25167, ParaOp::kSet, other);
    EXPECT_EQ(chosen(25111), other) << "the tissue picture keeps its map";
    EXPECT_EQ(chosen(25112), contrast) << "the contrast picture's map changes with it";
    EXPECT_EQ(ear.heard, std::vector<intptr_t>{other});
    asker.SendMail(HContrastPostProcMsgManager::kObjectId, 25167, ParaOp::kSet, tissue);
    ASSERT_EQ(chosen(25111), tissue);
    // The contrast picture's own map, other than B's and the tissue
    // picture's, kept for the next contrast display.
    contrastMap = 1;
    while (contrastMap == tissue || contrastMap == bMap) ++contrastMap;
    asker.SendMail(HContrastPostProcMsgManager::kObjectId, 25168, ParaOp::kSet, contrastMap);
    ASSERT_EQ(AskB(kGrayMapMail), contrastMap);
    contrastPalette = Palette();
    ASSERT_NE(contrastPalette, bPalette);
    tissueMap = tissue;
  }
  int32_t twin[4];
  EXPECT_TRUE(HBaseImgParam::GetBcTwin(0, twin));
  PostUiInput(kDualLiveKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return !HBaseImgParam::GetBcTwin(0, twin); })) << "the tissue picture stays";
  EXPECT_EQ(Picture(), single) << "the contrast picture alone is not in the single window";
  // "Destruct", with "DestructAP" at its top and "DestructTime" at its
  // shortest: the pulser's supply rises above the acoustic power's for the
  // destruction and the acoustic power's comes back after it; the switch
  // reads off again.
  {
    HObject asker;
    const auto value = [&asker](int32_t mail) {
      return asker.SendMail(HContrastDestructer::kObjectId, mail, ParaOp::kQuery, 0);
    };
    // A second at half power, as they start.
    ASSERT_EQ(value(HContrastDestructer::kTimeMail), HContrastDestructTime::kStart);
    ASSERT_EQ(value(HContrastDestructer::kPowerMail), HContrastDestructAP::kStart);
    PostUiInput(kDestructTimeItem, UI_INC_DEC, -9);
    PostUiInput(kDestructPowerItem, UI_INC_DEC, 6);
    ASSERT_TRUE(Eventually([&] {
      return value(HContrastDestructer::kTimeMail) == 100 && value(HContrastDestructer::kPowerMail) == 80;
    })) << value(HContrastDestructer::kTimeMail) << " ms at " << value(HContrastDestructer::kPowerMail);
    const uint32_t live = probe->Register(kSupplyRegister);
    ASSERT_NE(live, 0u);
    probe->TakeWriteLog();
    PostUiInput(kDestructItem, UI_CLICK, 0);
    std::vector<uint32_t> supply;
    ASSERT_TRUE(Eventually([&] {
      for (const HSimProbe::RegisterWrite& w : probe->TakeWriteLog())
        if (w.address == HSimProbe::kRegisterBase + 4 * kSupplyRegister) supply.push_back(w.value);
      return supply.size() >= 2;
    })) << "the supply is not set for a destruction and back";
    EXPECT_GT(supply.front() >> 8, live >> 8) << "the destruction fires no harder than the acoustic power";
    EXPECT_EQ(supply.back(), live) << "the acoustic power's supply is not back";
    EXPECT_EQ(probe->Register(kSupplyRegister), live);
    EXPECT_EQ(value(HContrastDestructer::kMailId), 0) << "the switch stays on";
  }
  // "Timer": the agent's stopwatch starts; its view comes on the screen
  // with the clock time it started at and counts the seconds since. Frozen
  // it stops and leaves the screen, and the key cannot start it until the
  // picture is live again; leaving the contrast display stops it too.
  {
    auto* view = dynamic_cast<HContrastTimerView*>(FindObjectById(HContrastTimerView::kObjectId));
    auto* timer = dynamic_cast<HContrastTimerCtrl*>(FindObjectById(HContrastTimerCtrl::kObjectId));
    ASSERT_NE(timer, nullptr);
    ASSERT_NE(view, nullptr);
    const HRect& at = view->GetRect();
    const auto drawn = [&](const std::vector<uint32_t>& before) {
      const std::vector<uint32_t> ui = ScreenArea::UiLayer();
      const size_t width = static_cast<size_t>(GetDisplayDevice(0)->GetWidth());
      int32_t changed = 0;
      for (int32_t y = at.top; y < at.bottom; ++y)
        for (int32_t x = at.left; x < at.right; ++x)
          changed += ui[static_cast<size_t>(y) * width + static_cast<size_t>(x)] !=
                     before[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
      return changed;
    };
    Pump();
    const std::vector<uint32_t> hidden = ScreenArea::UiLayer();
    EXPECT_FALSE(view->IsShown());
    PostUiInput(kTimerItem, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([&] { return timer->IsRunning(); })) << "the key does not start the stopwatch";
    char clock[16];
    HContrastTimerView::FormatClock(timer->GetStartMs(), clock);
    EXPECT_STREQ(view->GetStartText(), clock);
    EXPECT_TRUE(Eventually([&] { return std::string(view->GetElapsedText()) >= "00:01"; }))
        << "the view does not count: " << view->GetElapsedText();
    EXPECT_TRUE(Eventually([&] { return drawn(hidden) > 20; })) << "the stopwatch is not on the screen";
    const std::vector<uint32_t> counting = ScreenArea::UiLayer();
    EXPECT_TRUE(Eventually([&] { return drawn(counting) > 0; })) << "the screen's seconds stand still";
    ToggleFreeze();
    ASSERT_TRUE(Frozen());
    EXPECT_FALSE(timer->IsRunning()) << "frozen, it stops";
    EXPECT_TRUE(Eventually([&] { return drawn(hidden) == 0; })) << "frozen, its view stays";
    PostUiInput(kTimerItem, UI_CLICK, 0);
    Pump();
    EXPECT_FALSE(timer->IsRunning()) << "the key starts it over a frozen picture";
    ToggleFreeze();
    ASSERT_EQ(Mode(), 0x9001);
    PostUiInput(kTimerItem, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([&] { return timer->IsRunning(); })) << "live again, the key does not start it";
  }
  PostUiInput(kContrastKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; }));
  ASSERT_TRUE(Eventually([&] { return Scanning(*probe).supply == b.supply; })) << "B's supply is not back";
  const ScanState back = Scanning(*probe);
  EXPECT_EQ(back.mode, 0);
  EXPECT_EQ(back.scanCode, 0u);
  EXPECT_EQ(back.harmonic, b.harmonic);
  EXPECT_EQ(back.power, b.power) << "B's acoustic power is not back";
  EXPECT_FALSE(dynamic_cast<HContrastTimerCtrl*>(FindObjectById(HContrastTimerCtrl::kObjectId))->IsRunning())
      << "left, the contrast display leaves its stopwatch running";
  EXPECT_EQ(GetFeParaInfo().Contrast_GainIndex, leftContrastGain);
  EXPECT_TRUE(Eventually([&] { return GainRow(VIEW_ID_SINGLE_B) == GainText(shownBGain); }))
      << "B's gain row shows the contrast gain: " << GainRow(VIEW_ID_SINGLE_B);

  // Each display keeps its pictures' own grey maps: B shows by B's again,
  // and the contrast pair by the ones it kept, with the tint switch turned
  // on in B (the fixture has no tint maps: the switch alone is seen).
  EXPECT_EQ(AskB(kGrayMapMail), bMap) << "B shows by the contrast picture's map";
  EXPECT_EQ(Palette(), bPalette);
  PostUiInput(kTintItem, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return AskB(kTintOnMail) == 1; })) << "the tint key does not reach B";
  PostUiInput(kContrastKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x9001; }));
  {
    SCOPED_TRACE("contrast again");
    HObject asker;
    EXPECT_EQ(AskB(kGrayMapMail), contrastMap) << "the contrast picture lost its map";
    EXPECT_EQ(Palette(), contrastPalette);
    EXPECT_EQ(asker.SendMail(HDispModeContext::kObjectId, 25111, ParaOp::kQuery, 0), tissueMap)
        << "the tissue picture lost its map";
    EXPECT_EQ(AskB(kTintOnMail), 1) << "B's tint switch stays behind";
  }
  PostUiInput(kContrastKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; }));
  EXPECT_EQ(AskB(kGrayMapMail), bMap);
  EXPECT_EQ(Palette(), bPalette);
  EXPECT_EQ(AskB(kTintOnMail), 1);
}


// Cine compare of a B loop recorded beside the M strip: each side's copy of
// the strip steps with that side's frames alone, and leaving, the strip
// stands at the moment of the side last controlled, with B, in the display
// the loop came from. Round 0 leaves with side 0, which stayed; round 1
// with side 1, which stepped. (The strip's window holds the whole loop
// here, so the strip's picture is the same at either moment; its position
// is what differs.)
TEST_F(FrozenLayoutSwitch, CineCompareLeavesTheStripAtTheMomentOfTheSideLastControlled) {
  // The M partition of area 0 and its compare copies.
  constexpr int32_t kStrip = 3750, kCopies = 3932;
  Key(SDLK_F2);
  Key(SDLK_F2);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x2001; })) << std::hex << Mode();
  ASSERT_TRUE(Eventually([] { return Strip(true).Width() > 0; }));
  const HViewRect strip = Strip(true);
  ASSERT_TRUE(Eventually([&] { return StoredLines(true) > strip.Width() && StoredFrames(CINE_KIND_2D) > 20; }));
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  // Reviewed back a little: the sides can step either way from there.
  for (int32_t steps = 0; steps < 4; ++steps) Trackball(-12, 0);
  std::vector<uint32_t> first;
  for (int32_t kept = 0; kept < 2; ++kept) {
    SCOPED_TRACE(kept);
    Key(SDLK_F1);
    ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; })) << std::hex << Mode();
    const int32_t stripEntered = PartitionAt(kStrip);
    Compare(true);
    int32_t entered = 0;
    ASSERT_NO_FATAL_FAILURE(StepSideOne(kCopies, &entered));
    if (kept == 0) {
      PostUiInput(HModeKeyCtrl::kUpdateItem, UI_CLICK, 0);
      Pump();
    }
    const int32_t bKept = ReviewedFrame(3914 + kept), stripKept = PartitionAt(kCopies + kept);
    Compare(false);
    EXPECT_EQ(PartitionAt(3746), bKept);
    EXPECT_EQ(PartitionAt(kStrip), stripKept) << "the strip is not at the moment of the side last controlled";
    if (kept == 1) {
      EXPECT_NE(PartitionAt(kStrip), stripEntered) << "the strip stays at the moment side 0 showed";
    }
    Key(SDLK_F2);
    ASSERT_TRUE(Eventually([] { return Mode() == 0x2001; })) << std::hex << Mode();
    Pump();
    EXPECT_EQ(PartitionAt(3746), bKept);
    EXPECT_EQ(PartitionAt(kStrip), stripKept) << "the display beside B moved the strip off the kept moment";
    if (kept == 0) {
      first = ScreenArea::Pixels(Picture());
      continue;
    }
    EXPECT_TRUE(Eventually([&] { return ScreenArea::Pixels(Picture()) != first; })) << "B shows side 0's moment";
    // Stepped on together from there (either way round the loop): the
    // strip was at B's moment.
    const int32_t b = PartitionAt(3746), m = PartitionAt(kStrip);
    Trackball(-12, 0);
    ASSERT_NE(PartitionAt(3746), b);
    EXPECT_EQ(PartitionAt(3746) < b, PartitionAt(kStrip) < m) << "the strip does not step with B";
  }
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
}

// Frozen PW+B scanned together (Duplex): the trackball steps the picture and
// the spectrum beside it together, each frame of the spectrum from the
// picture's moment. Twice, the second after a spell of live scanning, which
// starts the acquisition's count again.
TEST_F(FrozenLayoutSwitch, FrozenDuplexReviewStepsThePictureAndTheSpectrumTogether) {
  constexpr int32_t kB = 3746, kSpectrum = 3815;
  PwKeysToPwB();
  Key(SDLK_F6);
  ASSERT_EQ(Mode(), 0x4004);
  PostUiInput(IMG_FUNC_DUPLEX, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x400C && GetFeParaInfo().CurScanMode == 7; })) << std::hex << Mode();
  for (int32_t round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(Eventually([&] { return StoredFrames(CINE_KIND_2D) > 20 && StoredLines(false) > 300; }));
    ToggleFreeze();
    ASSERT_TRUE(Eventually(Frozen));
    ASSERT_EQ(Mode(), 0x400C);
    // The spectrum leads, a few of its lines a step; the picture comes
    // along at the moments of its frames.
    for (int32_t frames = 0; frames < 2; ++frames) {
      const int32_t b = PartitionAt(kB);
      for (int32_t steps = 0; PartitionAt(kB) == b && steps < 300; ++steps) {
        const int32_t pw = PartitionAt(kSpectrum);
        Trackball(-12, 0);
        ASSERT_LT(PartitionAt(kSpectrum), pw) << "the spectrum does not step back";
      }
      ASSERT_LT(PartitionAt(kB), b) << "the picture stands while the spectrum steps back";
      EXPECT_TRUE(TakenWithB(HCineFamily::Pw, PartitionAt(kSpectrum), PartitionAt(kB)));
    }
    ToggleFreeze();
    ASSERT_TRUE(Eventually([] { return !Frozen(); }));
    ASSERT_TRUE(UntilProbeSent(kFreshCineFrames)) << "the probe sends nothing";
  }
}

// Cine compare of a loop recorded beside the PW spectrum (Duplex) or the
// anatomical M trace: each side's copy of the trace steps with that side's
// frames, and leaving with side 1 after it stepped, the trace stands at
// side 1's moment with B back in the display beside it, and they step on
// together.
TEST_F(FrozenLayoutSwitch, CineCompareBesideASpectrumOrAnAnatomicalMTraceKeepsTheSideLastControlled) {
  struct Case {
    const char* name;
    HCineFamily trace;
    int32_t partition, copies;  // the trace's partition and its compare copies
    intptr_t mode;
  };
  const Case cases[] = {{"PW+B", HCineFamily::Pw, 3815, 3930, 0x400C}, {"AM", HCineFamily::Am, 3885, 3926, 0xA000}};
  constexpr int32_t kB = 3746, kBCopies = 3924;
  const auto enter = [this](const Case& c) {
    if (c.trace == HCineFamily::Pw) {
      PwKeysToPwB();
      Key(SDLK_F6);
      PostUiInput(IMG_FUNC_DUPLEX, UI_CLICK, 0);
    } else {
      PostUiInput(IMG_FUNC_AM, UI_CLICK, 0);
    }
    Pump();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enter(c);
    ASSERT_TRUE(Eventually([&] { return Mode() == c.mode; })) << std::hex << Mode();
    const int32_t traceKind = c.trace == HCineFamily::Pw ? CINE_KIND_PW : CINE_KIND_AM;
    // Frozen once and scanned on: the loop is of the second start of the
    // acquisition, whose count starts again.
    for (int32_t start = 0; start < 2; ++start) {
      if (start == 1) {
        ToggleFreeze();
        ASSERT_TRUE(Eventually([] { return !Frozen(); }));
        ASSERT_TRUE(UntilProbeSent(kFreshCineFrames)) << "the probe sends nothing";
      }
      ASSERT_TRUE(Eventually([&] { return StoredFrames(CINE_KIND_2D) > 30 && StoredFrames(traceKind) > 100; }))
          << "start " << start << ": " << StoredFrames(CINE_KIND_2D) << " pictures, " << StoredFrames(traceKind) << " lines";
      ToggleFreeze();
      ASSERT_TRUE(Eventually(Frozen));
    }
    // Reviewed back a little: the sides can step either way from there.
    for (int32_t steps = 0; steps < 4; ++steps) Trackball(-12, 0);
    Key(SDLK_F1);
    ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; })) << std::hex << Mode();
    Compare(true);
    int32_t entered = 0;
    ASSERT_NO_FATAL_FAILURE(StepSideOne(c.copies, &entered));
    EXPECT_TRUE(TakenWithB(c.trace, PartitionAt(c.copies + 1), PartitionAt(kBCopies + 1)));
    const int32_t bKept = ReviewedFrame(3915), traceKept = PartitionAt(c.copies + 1);
    Compare(false);
    EXPECT_EQ(PartitionAt(kB), bKept);
    EXPECT_EQ(PartitionAt(c.partition), traceKept) << "the trace is not at the moment of the side last controlled";
    // Back in the display the loop came from (frozen, PW+B comes back on
    // its spectrum side).
    if (c.trace == HCineFamily::Pw)
      Key(SDLK_F5);
    else
      PostUiInput(IMG_FUNC_AM, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([&] { return Mode() == c.mode || (c.mode == 0x400C && Mode() == 0x4004); }))
        << std::hex << Mode();
    Pump();
    EXPECT_EQ(PartitionAt(kB), bKept);
    EXPECT_EQ(PartitionAt(c.partition), traceKept) << "the display beside B moved the trace off the kept moment";
    const int32_t b = PartitionAt(kB), t = PartitionAt(c.partition);
    Trackball(-12, 0);
    Pump();
    ASSERT_NE(PartitionAt(kB), b) << "B does not step";
    EXPECT_EQ(PartitionAt(kB) < b, PartitionAt(c.partition) < t) << "the trace does not step with B";
    EXPECT_TRUE(TakenWithB(c.trace, PartitionAt(c.partition), PartitionAt(kB)));
    ToggleFreeze();
    ASSERT_TRUE(Eventually([] { return !Frozen(); }));
    Key(SDLK_F1);
    ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; })) << std::hex << Mode();
  }
}

}  // namespace
