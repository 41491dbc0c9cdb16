// The gray curve dialog in the whole running program on the simulated
// probe: Ctrl+Shift+G opens it over live B; pulling every point of the
// curve to black turns the live picture black; Cancel gives back the B
// image's map record byte for byte (compared by cmp) and the picture's
// palette. In anatomical M the strip's "Curve" opens the strip's own
// dialog, which blackens the strip alone and gives its record back; the PW
// page's "Curve" the same with the spectrum's.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "GrayCurveSteps.h"
#include "UltraSys/ImagingTreeSupport.h"
#include "src/kernel/HLoopMails.h"
#include "support/GoldenFrame.h"
#include "support/ImageArea.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"
#include "support/StillFrame.h"
#include "zivudid/application/colormap/HGrayCurveGraphs.h"
#include "zivudid/application/colormap/HGrayTransDlg.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/component/imaging/views/HMenuFunctionItems.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

constexpr uint8_t kShift = 1;

std::vector<uint32_t> Pixels(int32_t x, int32_t y, int32_t w, int32_t h) {
  std::vector<uint32_t> out(static_cast<size_t>(w) * static_cast<size_t>(h));
  GetFrameDeviceRegistry().Get(0)->ReadBlockEx(x, y, w, h, out.data(), w);
  return out;
}

// Pixels of the middle of the live B picture (on the screen's main layer,
// where the engine draws it) brighter than a dark gray.
int32_t BrightPixels() {
  auto* view = dynamic_cast<HBImageView*>(FindObjectById(VIEW_ID_SINGLE_B));
  const HBCImgQueryProxy* proxy = view ? view->GetBProxy() : nullptr;
  if (!proxy) return -1;
  const std::vector<uint32_t> layer = ScreenArea::Layer();
  const int32_t w = proxy->GetRectWidth() / 2, h = proxy->GetRectHeight() / 2;
  const int32_t x0 = proxy->GetRectX() + w / 2, y0 = proxy->GetRectY() + h / 2;
  int32_t bright = 0;
  for (int32_t y = y0; y < y0 + h; ++y)
    for (int32_t x = x0; x < x0 + w; ++x)
      if ((layer[static_cast<size_t>(y) * 1368 + static_cast<size_t>(x)] & 0xFF) > 24) ++bright;
  return bright;
}

int32_t BrightStripPixels() {
  const HImgRect strip = HBaseImgParam::GetAmRect(HBaseImgParam::GetAmSn(0));
  return BrightPixelsIn(strip.left, strip.top, strip.right, strip.bottom);
}

int32_t BrightTracePixels() {
  if (HBaseImgParam::GetMCount() < 1) return -1;
  const HImgRect trace = HBaseImgParam::GetMRect(HBaseImgParam::GetMSn(0));
  return BrightPixelsIn(trace.left, trace.top, trace.right, trace.bottom);
}


// The map record as its bytes: the curve, then the rejection and the gamma
// (32 bits each, little-endian).
std::string WriteRecord(const HBGrayCurveTarget::Record& r, const std::string& folder, const std::string& name) {
  const std::string path = folder + "/" + name;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(r.curve.data()), static_cast<std::streamsize>(r.curve.size()));
  for (int32_t v : {r.rejection, r.gamma})
    for (int b = 0; b < 4; ++b) out.put(static_cast<char>((static_cast<uint32_t>(v) >> (8 * b)) & 0xFF));
  return path;
}

// The two records written out are the same byte for byte, as cmp sees them.
void ExpectSameBytes(const HBGrayCurveTarget::Record& before, const HBGrayCurveTarget::Record& after,
                     const std::string& name) {
  const ScratchFolder folder("gray-record");
  const std::string a = WriteRecord(before, folder.Path(), name + "_before.bin");
  const std::string b = WriteRecord(after, folder.Path(), name + "_after.bin");
  const ProgramResult cmp = RunProgram({"cmp", a, b});
  EXPECT_EQ(cmp.status, 0) << cmp.out;
}

class GrayCurveRoad : public AppFixture {
 protected:
  // The shipped look, so that the dialog's frame shows it as the user sees
  // it, and the probe data for the live picture.
  static void Prepare(const TempRoot& root) {
    WithShippedProgramFolder(root);
    WithProbeData(root);
  }
  // The picture is looked at as the screen shows it, which needs a display.
  GrayCurveRoad() : AppFixture(Prepare) { started = StartDisplay(&presenter); }
  ~GrayCurveRoad() override {
    app->ReleaseUiSources();
    if (started) StopDisplay();
  }
  void SetUp() override { ASSERT_TRUE(started); }
  HHeadlessPresenter presenter;
  bool started = false;
};

TEST_F(GrayCurveRoad, TheCurveTurnsTheLivePictureAndCancelGivesBackTheMapRecord) {
  const bool seen = Eventually([] { return BrightPixels() > 1000; });
  ASSERT_TRUE(seen) << "no live picture " << BrightPixels();
  HBGrayCurveTarget::Record before;
  ASSERT_TRUE(HBGrayCurveTarget::Read(before));
  std::array<uint32_t, 256> paletteBefore{};
  ASSERT_TRUE(HBGrayCurveTarget::ReadPalette(paletteBefore));

  HGrayTransDlg* dialog = nullptr;
  StillFrame dialogFrame;
  std::array<uint32_t, 256> paletteBlack{};
  HBGrayCurveTarget::Record black;
  StepsWhileOpen steps(
      app, HGrayTransDlg::kId,
      {
          [&] {
            dialog = dynamic_cast<HGrayTransDlg*>(FindObjectById(HGrayTransDlg::kId));
            if (!dialog || !dialog->IsInitialised()) return false;
            // The screen is composed on the display's tick, not in the
            // loop's pass: the dialog's frame is taken once it has stood
            // still over several ticks (at once it was still black).
            if (!dialogFrame.Stands(Pixels(dialog->GetX(), dialog->GetY(), dialog->GetWidth(), dialog->GetHeight())))
              return false;
            EXPECT_EQ(dialog->GetGraph()->GetMap(), std::vector<uint8_t>(before.curve.begin(), before.curve.end()));
            PullEveryPointToBlack(*dialog);
            return true;
          },
          // The picture follows at its next frames.
          [&] {
            if (BrightPixels() != 0) return false;
            EXPECT_TRUE(HBGrayCurveTarget::Read(black));
            EXPECT_TRUE(HBGrayCurveTarget::ReadPalette(paletteBlack));
            dialog->OnCancel();
            return true;
          },
      },
      10000);
  Key(SDLK_g, kCtrl | kShift);
  ASSERT_TRUE(Eventually([&] { return steps.done == 2 || ::testing::Test::HasFailure(); }));
  ASSERT_FALSE(::testing::Test::HasFailure());
  EXPECT_EQ(FindObjectById(HGrayTransDlg::kId), nullptr);
  EXPECT_EQ(black.curve, (std::array<uint8_t, 256>{})) << "every point at black";
  EXPECT_EQ(paletteBlack, (std::array<uint32_t, 256>{}));
  ExpectGoldenFrame(AppGoldenPath("gray_curve_dialog.png"), dialogFrame.Frame(), HGrayTransDlg::kWidth,
                    HGrayTransDlg::kHeight);

  // Cancelled: the record of before, byte for byte, and the palette.
  HBGrayCurveTarget::Record after;
  ASSERT_TRUE(HBGrayCurveTarget::Read(after));
  ExpectSameBytes(before, after, "gray_record");
  std::array<uint32_t, 256> paletteAfter{};
  ASSERT_TRUE(HBGrayCurveTarget::ReadPalette(paletteAfter));
  EXPECT_EQ(paletteAfter, paletteBefore);
  EXPECT_TRUE(Eventually([] { return BrightPixels() > 1000; })) << "the picture is back";

  // Anatomical M: the strip's "Curve" opens the strip's dialog over the
  // strip's own map; black there blackens the strip while the B picture
  // beside keeps its tissue, and Cancel gives the strip's record back. Then
  // the same on the frozen strip, which is drawn again from its cine.
  PostUiInput(IMG_FUNC_AM, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0xA000; })) << "no anatomical M";
  ASSERT_TRUE(Eventually([] { return BrightStripPixels() > 1000; })) << "no strip " << BrightStripPixels();
  const HGrayCurveTarget strip(kAMGrayCurve);
  for (const bool frozen : {false, true}) {
    SCOPED_TRACE(frozen ? "frozen" : "live");
    if (frozen) {
      PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
      ASSERT_TRUE(Eventually(Frozen));
    }
    HGrayCurveTarget::Record stripBefore, stripBlack;
    ASSERT_TRUE(strip.Read(stripBefore));
    int32_t besideBlack = -1;
    StepsWhileOpen stripSteps(
        app, kAMGrayCurve.dialogId,
        {
            [&] {
              dialog = dynamic_cast<HGrayTransDlg*>(FindObjectById(kAMGrayCurve.dialogId));
              if (!dialog || !dialog->IsInitialised()) return false;
              EXPECT_EQ(dialog->GetGraph()->GetMap(),
                        std::vector<uint8_t>(stripBefore.curve.begin(), stripBefore.curve.end()));
              PullEveryPointToBlack(*dialog);
              return true;
            },
            [&] {
              if (BrightStripPixels() != 0) return false;
              EXPECT_TRUE(strip.Read(stripBlack));
              besideBlack = BrightBesidePixels();
              dialog->OnCancel();
              return true;
            },
        },
        10000);
    HObject presser;
    PressFunctionKey(presser, FUNC_AM_GRAY_CURVE);
    ASSERT_TRUE(Eventually([&] { return stripSteps.done == 2 || ::testing::Test::HasFailure(); }));
    ASSERT_FALSE(::testing::Test::HasFailure());
    EXPECT_EQ(FindObjectById(kAMGrayCurve.dialogId), nullptr);
    EXPECT_EQ(stripBlack.curve, (std::array<uint8_t, 256>{})) << "every point at black";
    EXPECT_GT(besideBlack, 1000) << "the B picture went black with the strip";
    HBGrayCurveTarget::Record bAfterStrip;
    ASSERT_TRUE(HBGrayCurveTarget::Read(bAfterStrip));
    EXPECT_EQ(bAfterStrip.curve, before.curve) << "the strip's dialog edited the B picture's map";
    HGrayCurveTarget::Record stripAfter;
    ASSERT_TRUE(strip.Read(stripAfter));
    ExpectSameBytes(stripBefore, stripAfter, "strip_record");
    EXPECT_TRUE(Eventually([] { return BrightStripPixels() > 1000; })) << "the strip is back";
  }

  // The PW page's "Curve" opens the spectrum's own dialog the same way.
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  Key(SDLK_F1);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; })) << std::hex << Mode();
  PwKeysToPwB();
  Key(SDLK_F6);
  ExpectSpectrumCurveDarkens(
      app, kPwGrayCurve, FUNC_PW_GRAY_CURVE,
      {[] {
         const HImgRect r = HBaseImgParam::GetPwRect(HBaseImgParam::GetPwSn(0));
         return BrightPixelsIn(r.left, r.top, r.right, r.bottom);
       },
       [] { return HBeImgParam::GetPwColorMap(HBaseImgParam::GetPwSn(0)); }, BrightBesidePixels},
      [&](const std::function<bool()>& done) { return Eventually(done, 60); });
}

// In M/B the gray curve key opens the M trace's own dialog over the
// trace's map: every point pulled to black blackens the trace (live once
// the sweep has crossed it, frozen at once, drawn again from its cine)
// while the B picture beside keeps its tissue and its map, and Cancel gives
// the trace's record back byte for byte.
TEST_F(GrayCurveRoad, InMBTheKeyOpensTheTracesDialogWhichDarkensTheTraceLiveAndFrozen) {
  ASSERT_TRUE(Eventually([] { return BrightPixels() > 1000; })) << "no live picture";
  HBGrayCurveTarget::Record bBefore;
  ASSERT_TRUE(HBGrayCurveTarget::Read(bBefore));
  MKeysToMB();
  ASSERT_TRUE(Eventually([] { return Mode() == 0x2001; })) << "no M/B " << std::hex << Mode();
  ASSERT_TRUE(Eventually([] { return BrightTracePixels() > 1000; })) << "no trace " << BrightTracePixels();
  const HGrayCurveTarget trace(kMGrayCurve);
  for (const bool frozen : {false, true}) {
    SCOPED_TRACE(frozen ? "frozen" : "live");
    if (frozen) {
      PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
      ASSERT_TRUE(Eventually(Frozen));
    }
    HGrayCurveTarget::Record before, black;
    ASSERT_TRUE(trace.Read(before));
    int32_t besideBlack = -1;
    HGrayTransDlg* dialog = nullptr;
    // The B picture's dialog in its place is a failure, and is let go.
    StepsWhileOpen notB(app, kBGrayCurve.dialogId, {[] {
                          ADD_FAILURE() << "the key opened the B picture's dialog";
                          return true;
                        }},
                        0);
    StepsWhileOpen steps(
        app, kMGrayCurve.dialogId,
        {
            [&] {
              dialog = dynamic_cast<HGrayTransDlg*>(FindObjectById(kMGrayCurve.dialogId));
              if (!dialog || !dialog->IsInitialised()) return false;
              EXPECT_EQ(dialog->GetGraph()->GetMap(), std::vector<uint8_t>(before.curve.begin(), before.curve.end()));
              PullEveryPointToBlack(*dialog);
              return true;
            },
            [&] {
              if (BrightTracePixels() != 0) return false;
              EXPECT_TRUE(trace.Read(black));
              besideBlack = BrightBesidePixels();
              dialog->OnCancel();
              return true;
            },
        },
        // The sweep paints the strip again only after its width.
        30000);
    Key(SDLK_g, kCtrl | kShift);
    ASSERT_TRUE(Eventually([&] { return steps.done == 2 || ::testing::Test::HasFailure(); }, 60));
    ASSERT_FALSE(::testing::Test::HasFailure()) << BrightTracePixels() << " lit trace pixels";
    EXPECT_EQ(FindObjectById(kMGrayCurve.dialogId), nullptr);
    EXPECT_EQ(black.curve, (std::array<uint8_t, 256>{})) << "every point at black";
    EXPECT_GT(besideBlack, 1000) << "the B picture went black with the trace";
    HBGrayCurveTarget::Record bAfter;
    ASSERT_TRUE(HBGrayCurveTarget::Read(bAfter));
    EXPECT_EQ(bAfter.curve, bBefore.curve) << "the trace's dialog edited the B picture's map";
    HGrayCurveTarget::Record after;
    ASSERT_TRUE(trace.Read(after));
    ExpectSameBytes(before, after, "trace_record");
    EXPECT_TRUE(Eventually([] { return BrightTracePixels() > 1000; }, 60)) << "the trace is back";
  }
}

}  // namespace

// The contrast page's "Curve" opens the B picture's dialog over the
// contrast picture's map: black there darkens the contrast picture and the
// engine's map, and Cancel gives the contrast picture's record back. (The
// tissue picture beside is drawn from the same frame through the same
// engine map, so it darkens with it.)
TEST_F(GrayCurveRoad, TheContrastPagesCurveDarkensTheContrastPicture) {
  constexpr int32_t kContrastKey = 53514, kContrastCurve = 53641;
  ASSERT_TRUE(Eventually([] { return BrightPixels() > 1000; })) << "no live picture";
  PostUiInput(kContrastKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x9001; })) << std::hex << Mode();
  // The contrast picture is made at its own, higher frequency, and darker
  // deep down: its brightness is taken once the probe scans with it.
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  ASSERT_TRUE(Eventually([&] { return probe->TransmitFrequencyRatio() > 1.0; })) << "no contrast transmit";
  const uint32_t made = probe->FramesMade();
  ASSERT_TRUE(Eventually([&] { return probe->FramesRead() > made + 6; }));
  static std::array<uint32_t, 256> palette{};
  ExpectSpectrumCurveDarkens(
      app, kBGrayCurve, kContrastCurve,
      {BrightBesidePixels, [] { return HBGrayCurveTarget::ReadPalette(palette) ? palette.data() : nullptr; }, {}},
      [&](const std::function<bool()>& done) { return Eventually(done, 60); });
}

// The contrast touch page's "Curve" opens the same dialog over the tissue
// picture: while it is open the B transmitter serves the tissue picture,
// every point pulled to black turns the tissue picture's palette black and
// leaves the contrast picture's as it was, Cancel gives the tissue palette
// back, and the transmitter serves the contrast picture again.
TEST_F(GrayCurveRoad, TheContrastTouchPagesCurveEditsTheTissuePicture) {
  constexpr int32_t kContrastKey = 53514, kTissueCurve = 53638;
  constexpr int32_t kTissue = HBCSyncSlaverImg::kObjectId, kContrast = 3737;
  ASSERT_TRUE(Eventually([] { return BrightPixels() > 1000; })) << "no live picture";
  PostUiInput(kContrastKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x9001; })) << std::hex << Mode();
  const auto palette = [](int32_t image) {
    auto* b = dynamic_cast<HBCImg*>(FindObjectById(image));
    const uint32_t* colours = b ? b->GrayColours() : nullptr;
    return colours ? std::vector<uint32_t>(colours, colours + 256) : std::vector<uint32_t>{};
  };
  const auto served = [] {
    HObject asker;
    const auto* proxy =
        reinterpret_cast<const HImgQueryProxy*>(asker.SendMail(B_TRANSMITTER_ID, IMG_MAIL_QUERY_PROXY, 0, 0));
    return proxy ? proxy->GetImgId() : 0;
  };
  const auto black = [](const std::vector<uint32_t>& p) {
    return !p.empty() && std::all_of(p.begin(), p.end(), [](uint32_t c) { return (c & 0xFFFFFF) == 0; });
  };
  const std::vector<uint32_t> tissueBefore = palette(kTissue), contrastBefore = palette(kContrast);
  ASSERT_FALSE(tissueBefore.empty());
  ASSERT_FALSE(black(tissueBefore));
  ASSERT_EQ(served(), kContrast);
  int32_t servedOpen = 0;
  std::vector<uint32_t> contrastOpen;
  HGrayTransDlg* dialog = nullptr;
  StepsWhileOpen steps(app, kBGrayCurve.dialogId,
                       {
                           [&] {
                             dialog = dynamic_cast<HGrayTransDlg*>(FindObjectById(kBGrayCurve.dialogId));
                             if (!dialog || !dialog->IsInitialised()) return false;
                             servedOpen = served();
                             PullEveryPointToBlack(*dialog);
                             return true;
                           },
                           [&] {
                             if (!black(palette(kTissue))) return false;
                             contrastOpen = palette(kContrast);
                             dialog->OnCancel();
                             return true;
                           },
                       },
                       10000);
  HObject presser;
  PressFunctionKey(presser, kTissueCurve);
  ASSERT_TRUE(Eventually([&] { return steps.done == 2 || ::testing::Test::HasFailure(); }))
      << "the key opens no dialog";
  ASSERT_FALSE(::testing::Test::HasFailure());
  EXPECT_EQ(FindObjectById(kBGrayCurve.dialogId), nullptr);
  EXPECT_EQ(servedOpen, kTissue) << "the dialog edits another picture";
  EXPECT_EQ(contrastOpen, contrastBefore) << "the contrast picture darkened with the tissue picture";
  EXPECT_EQ(served(), kContrast);
  EXPECT_TRUE(Eventually([&] { return palette(kTissue) == tissueBefore; })) << "the tissue palette is not back";
}
