// The "Dual Probe" key in the whole running program, with the convex probe
// and the linear one in two sockets: in the dual-B layout the first press
// asks which other probe to take and scans the right picture with it while
// the left one stands; each press after that makes the other picture the
// scanning one again, with its own probe and the depth it was left at, and
// in colour with the colour gain, scale, wall filter and steering it was
// left with, in harmonic imaging with the gain of each frequency band and
// the harmonic dynamic range and persistence.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "AppFixture.h"
#include "DialogStepDriver.h"
#include "zivudid/application/UltraSys/HProbeSelectDlg.h"
#include "zivudid/application/UltraSys/HProbeSlotManager.h"
#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "zivudid/application/UltraSys/Para/HCDspPara.h"
#include "zivudid/application/UltraSys/Para/HDepth.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HSettingsPresetServers.h"
#include "zivudid/component/imaging/image/H2PQuickSwitchCtrl.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

constexpr int32_t kConvexProbe = 33, kLinearProbe = 5;
// B with colour flow, as the colour key enters it from B.
constexpr int32_t kBWithColour = 8;
// The colour page's gain, wall filter and steer keys.
constexpr int32_t kColourGainKey = 53284, kWallFilterKey = 53263, kSteerKey = 53264;
// The B page's frame average (persistence) key.
constexpr int32_t kFrameAverageKey = 53301;

class DualProbeLive : public AppFixture {
 protected:
  static void TwoSockets(const TempRoot& root) {
    setenv("HALCYRA_SIM_PROBES", "33,5", 1);
    WithShippedDriveC(root);
    HPodProbeDirectory::GetInstance().UseStore();
  }
  // The convex probe in slot 0 is made the default and the machine started
  // again on it.
  DualProbeLive() : AppFixture(&TwoSockets) { RestartOnDefaultProbe(kConvexProbe, true); }
  ~DualProbeLive() override {
    unsetenv("HALCYRA_SIM_PROBES");
    app->ReleaseUiSources();
    StopDisplay();
    ResourcePackInstance().Unload();
  }
  static HProbeSlotManager* Slots() {
    return dynamic_cast<HProbeSlotManager*>(FindObjectById(HProbeSlotManager::kObjectId));
  }
  static HSimProbe* Probe() { return dynamic_cast<HSimProbe*>(GetUsbTransport()); }
  static HBackendControllers* Backend() {
    return dynamic_cast<HBackendControllers*>(FindObjectById(HBackendControllers::kObjectId));
  }
  static int32_t Depth() {
    HObject asker;
    return static_cast<int32_t>(asker.SendMail(HDepth::kObjectId, HDepth::kMailId, ParaOp::kQuery, 0));
  }
  void PressDualProbe() {
    PostUiInput(H2PQuickSwitchCtrl::kKeyItem, UI_CLICK, 0);
    Pump();
  }
  // Scanning on the probe in the socket, in the layout, its frames read,
  // B image `scanning` live while the other one stands.
  void ExpectScanning(int32_t layout, int32_t probe, int32_t socket, int32_t scanning) {
    SCOPED_TRACE(testing::Message() << "layout " << layout << ", probe " << probe);
    ASSERT_TRUE(Eventually([&] { return Mode() == layout && Slots()->CurrentProbe() == probe && !Frozen(); }))
        << "layout " << Mode() << ", probe " << Slots()->CurrentProbe();
    EXPECT_EQ(GetFeParaInfo().ProbeCode, probe) << "the front end computes for another probe";
    EXPECT_TRUE(Eventually([&] { return Probe()->ActiveSocket() == socket; })) << "the frames are another probe's";
    const uint32_t frames = Probe()->FramesRead();
    EXPECT_TRUE(Eventually([&] { return Probe()->FramesRead() > frames + 2; })) << "no frames come";
    EXPECT_TRUE(Backend()->GetBImageAt(scanning)->IsLive()) << "the other picture scans";
    EXPECT_FALSE(Backend()->GetBImageAt(1 - scanning)->IsLive()) << "both pictures scan";
  }
  // Dual B on the convex probe a few steps deeper than its preset (and
  // what else the user does there); the first press finds nothing kept, so
  // the user picks the other probe (the one offered for the exam in use)
  // and the right picture scans with it.
  void FirstSwitchToTheLinearProbe(const std::function<void()>& onTheConvexProbe = {}) {
    Pump();
    ASSERT_NE(Probe(), nullptr);
    ASSERT_EQ(Slots()->CurrentProbe(), kConvexProbe);
    for (int32_t i = 0; i < 3; ++i) Key(SDLK_PERIOD, kCtrl);
    convexDepth = Depth();
    Key(SDLK_d, kCtrl);
    ExpectScanning(0x1211, kConvexProbe, 0, 0);
    if (onTheConvexProbe) onTheConvexProbe();
    DialogStepDriver user(app, {HProbeSelectDlg::kObjectId});
    int32_t offered = 0;
    user.OnNextDialog([&] {
      auto* d = dynamic_cast<HProbeSelectDlg*>(FindObjectById(HProbeSelectDlg::kObjectId));
      ASSERT_NE(d, nullptr);
      for (int32_t c = 0; c < d->FilledColumns(); ++c) {
        HListView* list = d->GetList(c);
        if (d->ColumnSlot(c) != 1 || list->GetItemCount() == 0) continue;
        ++offered;
        const HRect r = list->GetItemRect(0);
        const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        HInputCapture& mouse = WindowInputCapture();
        mouse.MouseMove(x, y);
        mouse.ButtonDown(HInputCapture::BUTTON_LEFT, x, y, 0, false);
        mouse.ButtonUp(HInputCapture::BUTTON_LEFT, x, y, 0);
      }
    });
    PressDualProbe();
    ASSERT_TRUE(Eventually([&] { return user.ran; })) << "no probe choice";
    ASSERT_EQ(offered, 1) << "the linear probe is not offered";
    ExpectScanning(0x1212, kLinearProbe, 1, 1);
    // Two steps shallower than the convex probe's.
    for (int32_t i = 0; Depth() > convexDepth - 2 && i < 8; ++i) Key(SDLK_COMMA, kCtrl);
    linearDepth = Depth();
    ASSERT_LT(linearDepth, convexDepth);
  }
  int32_t convexDepth = 0, linearDepth = 0;
};

TEST_F(DualProbeLive, EachPressScansTheOtherPictureWithItsOwnProbeAndDepth) {
  FirstSwitchToTheLinearProbe();
  // From here each press goes straight back to the other picture's probe
  // and the depth it was left at.
  PressDualProbe();
  ExpectScanning(0x1211, kConvexProbe, 0, 0);
  EXPECT_EQ(Depth(), convexDepth) << "the convex probe's depth";
  PressDualProbe();
  ExpectScanning(0x1212, kLinearProbe, 1, 1);
  EXPECT_EQ(Depth(), linearDepth) << "the linear probe's depth";
  PressDualProbe();
  ExpectScanning(0x1211, kConvexProbe, 0, 0);
  EXPECT_EQ(Depth(), convexDepth);
}

// Frozen, the key scans again: on the picture of the probe in use it
// switches to the other probe's picture as live; on the kept probe's
// picture (shown with the Dual key) it goes back to the other picture and
// scans on with the probe in use.
TEST_F(DualProbeLive, FrozenTheKeyScansAgainFromEitherPicture) {
  FirstSwitchToTheLinearProbe();
  ToggleFreeze();
  ASSERT_TRUE(Frozen());
  PressDualProbe();
  ExpectScanning(0x1211, kConvexProbe, 0, 0);
  EXPECT_EQ(Depth(), convexDepth) << "the convex probe's depth";

  ToggleFreeze();
  ASSERT_TRUE(Frozen());
  // The right picture, the linear probe's, shown standing.
  Key(SDLK_d, kCtrl);
  ASSERT_TRUE(Eventually([&] { return Mode() == 0x1212; })) << "layout " << Mode();
  ASSERT_TRUE(Frozen());
  PressDualProbe();
  ExpectScanning(0x1211, kConvexProbe, 0, 0);
  EXPECT_EQ(Depth(), convexDepth) << "still the convex probe";
}

// The convex probe's picture left in colour: the next press that scans it
// again scans colour with the gain, scale, wall filter and steering the
// user chose there, not the exam's presets, in the box where the user left
// it; the probe fires colour at the pulse rate it fired before.
TEST_F(DualProbeLive, ThePictureLeftInColourScansItAgainWithItsColourGainScaleWallFilterAndSteer) {
  struct Colour {
    int32_t gain, scale, wallFilter, steer;
    bool operator==(const Colour&) const = default;
  };
  const auto now = [] {
    const FeParaInfo& fe = GetFeParaInfo();
    return Colour{fe.C_GainLevel, fe.C_Scale_Level, fe.V_TH_Level, fe.C_SteerLevel};
  };
  struct Box {
    int32_t firstLine, lastLine, firstPoint, lastPoint;
    bool operator==(const Box&) const = default;
  };
  const auto box = [] {
    const FeParaInfo& fe = GetFeParaInfo();
    return Box{fe.C_DispLineStart, fe.C_DispLineEnd, fe.C_DispPointStart, fe.C_DispPointEnd};
  };
  Box placed{};
  const auto inColour = [] { return GetFeParaInfo().CurScanMode == kBWithColour; };
  Colour presets{}, chosen{};
  double nyquistMs = 0.0;
  FirstSwitchToTheLinearProbe([&] {
    Key(SDLK_F3);
    ASSERT_TRUE(Eventually(inColour)) << "B with colour";
    presets = now();
    // Gain, wall filter and steer from their keys, the scale by the knob.
    PostUiInput(kColourGainKey, UI_INC_DEC, -6);
    PostUiInput(kWallFilterKey, UI_INC_DEC, 2);
    PostUiInput(kSteerKey, UI_INC_DEC, 1);
    for (int32_t i = 0; i < 3; ++i) Key(SDLK_RIGHTBRACKET, kCtrl);
    Pump();
    chosen = now();
    // The box moved right and down; the probe takes it once the trackball
    // rests.
    const Box centred = box();
    for (int32_t i = 0; i < 4; ++i) Trackball(12, 8);
    ASSERT_TRUE(Eventually([&] { return box().firstLine != centred.firstLine && box().firstPoint != centred.firstPoint; }))
        << "the colour box stays at lines " << centred.firstLine << ", points " << centred.firstPoint;
    ASSERT_TRUE(UntilTaken());
    placed = box();
    ASSERT_NE(chosen.gain, presets.gain);
    ASSERT_NE(chosen.scale, presets.scale);
    ASSERT_NE(chosen.wallFilter, presets.wallFilter);
    ASSERT_NE(chosen.steer, presets.steer);
    ASSERT_TRUE(Eventually([&] { return Probe()->ColourFramesRead() > 2; })) << "the probe fires no colour";
    nyquistMs = Probe()->ColourNyquistMs();
  });
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FALSE(inColour()) << "the linear probe's picture starts in B";
  PressDualProbe();
  ExpectScanning(0x1211, kConvexProbe, 0, 0);
  ASSERT_TRUE(Eventually(inColour)) << "the picture comes back without colour";
  EXPECT_EQ(now(), chosen) << "presets: gain " << presets.gain << ", scale " << presets.scale << ", wall filter "
                           << presets.wallFilter << ", steer " << presets.steer << "; now: gain " << now().gain
                           << ", scale " << now().scale << ", wall filter " << now().wallFilter << ", steer "
                           << now().steer;
  EXPECT_EQ(box(), placed) << "the box: lines " << box().firstLine << ".." << box().lastLine << ", points "
                           << box().firstPoint << ".." << box().lastPoint << "; left at lines " << placed.firstLine
                           << ".." << placed.lastLine << ", points " << placed.firstPoint << ".." << placed.lastPoint;
  const uint32_t frames = Probe()->ColourFramesRead();
  EXPECT_TRUE(Eventually([&] { return Probe()->ColourFramesRead() > frames + 2; })) << "the probe fires no colour";
  EXPECT_NEAR(Probe()->ColourNyquistMs(), nyquistMs, 1e-6 + 1e-3 * nyquistMs) << "another pulse rate";
}

// The convex probe's picture left in harmonic imaging: the next press that
// scans it again scans with the gain the user left in each band of
// frequencies and the dynamic range and persistence chosen under
// harmonics, not the exam's presets.
TEST_F(DualProbeLive, ThePictureLeftInHarmonicImagingScansItAgainWithEachBandsGainAndItsProcessing) {
  struct Chosen {
    int32_t gain, dynamic, persistence;
    bool operator==(const Chosen&) const = default;
  };
  const auto now = [] {
    const FeParaInfo& fe = GetFeParaInfo();
    return Chosen{fe.B_GainIndex, fe.Cur_DR_Level, fe.B_PersistLevel};
  };
  const auto frequency = [] {
    HObject asker;
    return asker.SendMail(HBProbeFrq::kObjectId, HBProbeFrq::kOrdinaryIndexMail, ParaOp::kQuery, 0);
  };
  const auto harmonicOn = [] {
    HObject asker;
    return asker.SendMail(B_THI_PARAMETER_ID, B_THI_MAIL, ParaOp::kQuery, 0) != 0;
  };
  const auto stepFrequency = [&](int32_t by, const std::function<bool()>& until) {
    for (int32_t i = 0; i < 6 && !until(); ++i) {
      PostUiInput(IMG_TOUCH_FREQUENCY, UI_INC_DEC, by);
      Pump();
    }
  };
  int32_t fundamentalGain = 0;
  Chosen presets{}, chosen{};
  FirstSwitchToTheLinearProbe([&] {
    ASSERT_LT(frequency(), 3) << "the probe starts on a harmonic frequency";
    PostUiInput(IMG_FUNC_GAIN, UI_INC_DEC, 10);
    Pump();
    fundamentalGain = GetFeParaInfo().B_GainIndex;
    PostUiInput(IMG_TOUCH_THI, UI_CLICK, 0);
    ASSERT_TRUE(Eventually(harmonicOn)) << "the THI key does not switch harmonics on";
    stepFrequency(1, [&] { return frequency() >= 3; });
    ASSERT_GE(frequency(), 3) << "the probe has no harmonic frequency";
    presets = now();
    ASSERT_NE(presets.gain, fundamentalGain) << "the harmonic band takes the fundamental band's gain";
    PostUiInput(IMG_FUNC_GAIN, UI_INC_DEC, 4);
    PostUiInput(IMG_FUNC_DYNAMIC, UI_INC_DEC, 2);
    PostUiInput(kFrameAverageKey, UI_INC_DEC, 2);
    Pump();
    chosen = now();
    ASSERT_NE(chosen.gain, presets.gain);
    ASSERT_NE(chosen.dynamic, presets.dynamic);
    ASSERT_NE(chosen.persistence, presets.persistence);
  });
  ASSERT_FALSE(HasFatalFailure());
  PressDualProbe();
  ExpectScanning(0x1211, kConvexProbe, 0, 0);
  ASSERT_TRUE(harmonicOn()) << "the picture comes back without harmonics";
  ASSERT_GE(frequency(), 3);
  EXPECT_TRUE(Eventually([&] { return now() == chosen; }))
      << "presets: gain " << presets.gain << ", dynamic range " << presets.dynamic << ", persistence "
      << presets.persistence << "; chosen: gain " << chosen.gain << ", " << chosen.dynamic << ", "
      << chosen.persistence << "; now: gain " << now().gain << ", " << now().dynamic << ", " << now().persistence;
  stepFrequency(-1, [&] { return frequency() < 3; });
  ASSERT_LT(frequency(), 3);
  EXPECT_EQ(GetFeParaInfo().B_GainIndex, fundamentalGain) << "the fundamental band's gain";
}

}  // namespace
