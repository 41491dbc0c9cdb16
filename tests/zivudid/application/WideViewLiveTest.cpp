// The wide view in the whole running program on the simulated linear probe:
// the main menu's "Lorvex" row starts the capture display, the probe slides
// while the frames are stitched, each where its tissue is found; frozen the
// whole panorama stands fitted in the B picture's place (numpy's model of
// the renderer gives the same bytes); the frozen panorama is the wide-view
// image, with the B picture's values and a scale of its own that follows the
// review's zoom, and the calipers measure on it with that scale; its keys
// turn it, tint it and show its curved scales, a tick a centimetre; the sweep's B
// frames are browsed and Update shows the panorama again; F10 keeps it as a
// still, which goes to a USB stick as a JPEG picture and a DICOM image
// (djpeg, dcmdump, dcmj2pnm), and Ctrl+S keeps the sweep's frames with the
// panorama; unfrozen a new capture starts, and left sweeping it ends by
// itself when the B cine is full;
// the row again goes back to B, which scans again; the strip's thumbnail
// shows the kept panorama as it was, measured with its scale, and the kept
// cine its panorama and the sweep to browse. On the convex probe the sweep
// slides the fan across the tissue and the panorama keeps the tissue's
// shape.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <array>
#include <set>
#include <numeric>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LiveDisplayFixture.h"
#include "ProbeHeld.h"
#include "SavedCineRecords.h"
#include "UsbStick.h"
#include "SavedStills.h"
#include "support/ImageArea.h"
#include "support/RunProgram.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/HImgMenuCtrl.h"
#include "zivudid/application/UltraSys/HImgProxyForApp.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/Para/HECGScanPara.h"
#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HEcgCtrl.h"
#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HSimEcgModule.h"
#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/application/UltraSys/probedata/HProbeData.h"
#include "zivudid/application/patient/HSendToDialog.h"
#include "zivudid/component/imaging/cine/HSysFileHandler.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/component/imaging/cine/HCineFileContent.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/dispmode/HScanGeometryFill.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HBeGeomTransPara.h"
#include "zivudid/component/imaging/image/HWVImg.h"
#include "zivudid/component/imaging/image/HBPseudoColor.h"
#include "zivudid/component/imaging/image/HMGrayMap.h"
#include "zivudid/component/measure/HMeasLayer.h"
#include "zivudid/component/measure/calipers/HRuler.h"
#include "zivudid/component/imaging/dispmode/HWideViewModeStates.h"
#include "zivudid/component/imaging/marks/HModeKeyCtrl.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/component/imaging/views/HMenuFunctionItems.h"
#include "zivudid/component/imaging/views/HImageParameterItem.h"
#include "zivudid/component/imaging/views/HBParaArea.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HPansweepViews.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgDisplayRenderer.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWideCapBuf.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepPara.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepReal.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HPresenter.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"
#include "zivudid/framework/widgets/HMenuResManager.h"
#include "zivudid/framework/widgets/HProgressBarResManager.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

using AuxImaging::HAuxImagePara;
using Ticks = std::vector<int16_t>;
constexpr float kZoomOn = HWideViewReconstructMode::kZoomOnFactor;

class WideViewLive : public LiveDisplayFixture {
 protected:
  // The shipped configuration names the panorama's stitching.
  WideViewLive() : LiveDisplayFixture(&WithLinearProbeAndProgramFolder) {}
  explicit WideViewLive(void (*prepare)(const TempRoot& root)) : LiveDisplayFixture(prepare) {}
  static void WithLinearProbeAndProgramFolder(const TempRoot& root) {
    WithLinearProbe(root);
    WithShippedProgramFolder(root);
  }
  ~WideViewLive() override { unsetenv("HALCYRA_SIM_PROBE"); }
  // Update as the panel's key gives it.
  void Update() {
    PostUiInput(HModeKeyCtrl::kUpdateItem, UI_CLICK, 0);
    Pump();
  }
  // The menu's row, a sweep that keeps that many frames, frozen into the
  // result display.
  void SweepIntoTheResult(int32_t frames) {
    Press(MENU_FUNC_LORVEX);
    ASSERT_EQ(Mode(), HWideViewCaptureMode::kId);
    Update();
    ASSERT_EQ(Capturing(), 1);
    ASSERT_TRUE(Eventually([&] { return BFrames() >= frames; }, 60)) << "the sweep keeps " << BFrames() << " frames";
    Update();
    ASSERT_TRUE(Eventually(Frozen)) << "the second Update does not end the capture";
    ASSERT_TRUE(Eventually([] { return Mode() == HWideViewReconstructMode::kId; })) << "no result display";
  }
  // What the menu's "Start/Stop Capture" asks the capture display.
  static intptr_t Capturing() {
    return HObject().SendMail(HWideViewCaptureMode::kObjectId, HWideViewCaptureMode::kCapturingMail, 0, 0);
  }
  static std::string HelpText() {
    auto* help = dynamic_cast<HHelpBarResManager*>(FindObjectById(HELP_BAR_MANAGER_ID));
    HHelpBar* bar = help ? help->GetHelpBar() : nullptr;
    return std::string(bar && bar->IsShown() && bar->GetText() ? bar->GetText() : "");
  }
  // Whether the single B picture's gain value takes a touch.
  static bool BGainTakesTouches() {
    auto* view = dynamic_cast<HBImageView*>(FindObjectById(VIEW_ID_SINGLE_B));
    HBParaArea* area = view ? view->GetBParaArea() : nullptr;
    return area && area->GetGainItem() && !area->IsPointerTransparent(area->GetGainItem());
  }
  static int32_t MenuKind() {
    auto* menu = dynamic_cast<HImgMenuCtrl*>(FindObjectById(HImgMenuCtrl::kObjectId));
    return menu ? menu->GetMenuKind() : -1;
  }
  static int32_t BFrames() {
    HCineMemoryAccess cine(CINE_KIND_2D, 0);
    return cine && cine->GetFrameCount() > 0 ? cine->GetLastWritten() + 1 : 0;
  }
  // The probe's stamp on the newest (or the oldest) picture of the B
  // display cine, or of another cine (0: none).
  static uint32_t NewestBStamp(bool oldest = false, int32_t kind = CINE_KIND_2D) {
    HCineMemoryAccess cine(kind, 0);
    if (!cine || cine->GetFrameCount() <= 0) return 0;
    std::vector<uint8_t> frame(static_cast<size_t>(cine->GetFrameSize()));
    if (!cine->ReadFrame(frame.data(), cine->GetFrameSize(), oldest ? cine->GetFirstIndex() : cine->GetLastIndex()))
      return 0;
    return static_cast<uint32_t>(frame[0] | frame[1] << 8 | frame[2] << 16) | static_cast<uint32_t>(frame[3]) << 24;
  }
  // The millimetres of one of the B picture's pixels.
  static double BPixelMm() {
    auto* modes = dynamic_cast<HDispModeContext*>(FindObjectById(HDispModeContext::kObjectId));
    const auto* b = modes ? dynamic_cast<const HBCImg*>(modes->GetRes()->GetBImg(0)->GetImage()) : nullptr;
    if (!b) return 0.0;
    HScanGeometry g;
    FillScanGeometry(b->GetQueryProxy(), &g);
    return HCoordiConvert(&g).PixelsToDistance(1.0);
  }
  // How far the simulated hand moves the probe a frame: the sweep's lines
  // a frame, as far apart as the frame's lines lie on the face (fewer than
  // the face's full set, so further apart); a curved face's lines lie its
  // radius times their angle apart there. 0 without the simulated probe.
  static double HandStepMm(int32_t probeId) {
    auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
    const int32_t frameLines = probe ? probe->BFrameLines() : 0;
    if (frameLines <= 2) return 0.0;
    const HSimScanHead head = ScanHeadOf(FindSimulatedProbe(probeId));
    const double facePitch =
        head.kind == HSimScanHead::Kind::Convex ? head.radiusMm * head.lineAngle : head.linePitchMm;
    return HAuxImagePara::kSweepLinesPerFrame * facePitch * (HSimPhantom::kLines - 1) / (frameLines - 1);
  }
  // Down the panorama the phantom's point targets, in its first `across`
  // columns: the rows whose brightest pixel stands out, 2 mm below the
  // bright skin line (from row `face` down), in stretches of a target's
  // height; their middles.
  static std::vector<double> TargetRows(const uint8_t* pano, int32_t w, int32_t h, int32_t across, double bPixelMm,
                                        int32_t face = 0) {
    const int32_t skin = face + static_cast<int32_t>(2.0 / bPixelMm), gap = static_cast<int32_t>(3.0 / bPixelMm);
    if (skin >= h || across <= 0) return {};
    std::vector<int32_t> rowMax(static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* row = pano + static_cast<size_t>(y) * w;
      rowMax[static_cast<size_t>(y)] = *std::max_element(row, row + across);
    }
    std::vector<int32_t> below(rowMax.begin() + skin, rowMax.end());
    std::nth_element(below.begin(), below.begin() + below.size() / 2, below.end());
    const int32_t typical = below[below.size() / 2], top = *std::max_element(below.begin(), below.end());
    std::vector<double> middles;
    int32_t first = -1, last = -1;
    for (int32_t y = skin; y < h; ++y) {
      if (rowMax[static_cast<size_t>(y)] * 2 < typical + top) continue;
      if (first >= 0 && y - last > gap) middles.push_back((first + last) / 2.0), first = -1;
      if (first < 0) first = y;
      last = y;
    }
    if (first >= 0) middles.push_back((first + last) / 2.0);
    std::string depths;
    for (double m : middles) depths += " " + std::to_string(m * bPixelMm);
    std::printf("point targets at (mm)%s, levels %d to %d\n", depths.c_str(), typical, top);
    return middles;
  }
  // Each frame of the panorama stands where the stitching found its
  // tissue: the simulated hand slides a step a frame it sends (a frame lost
  // on the way makes a move of whole steps), and each move is found within
  // `within` pixels. A hand that may stand at the tissue's end moves no
  // more once it stood. The hand's steps over the frames, and the last
  // frame's place.
  static std::pair<int32_t, int32_t> ExpectFramesMoveByWholeSteps(const HAuxImagePara& p, double stepPx,
                                                                  double within = 1.0, bool mayStand = false) {
    int32_t frame = 0, place = 0, lastFrame = 0, lastPlace = 0, handSteps = 0;
    bool stood = false;
    EXPECT_TRUE(p.GetFramePlace(0, lastFrame, lastPlace));
    EXPECT_EQ(lastPlace, 0);
    for (int32_t i = 1; i < p.FrameTableSize(); ++i) {
      EXPECT_TRUE(p.GetFramePlace(i, frame, place));
      EXPECT_GT(frame, lastFrame);
      const int32_t moved = place - lastPlace;
      const auto steps = static_cast<int32_t>(std::lround(moved / stepPx));
      if (mayStand && steps == 0) stood = true;
      if (stood) {
        EXPECT_EQ(steps, 0) << "frame " << frame << " moved " << moved << " after the hand stood";
      } else {
        EXPECT_GE(steps, 1) << "frame " << frame << " moved " << moved;
      }
      EXPECT_LE(std::abs(moved - steps * stepPx), within)
          << "frame " << frame << " moved " << moved << ", step " << stepPx;
      handSteps += steps;
      lastFrame = frame;
      lastPlace = place;
    }
    return {handSteps, lastPlace};
  }
};

// The same on the simulated convex probe, the one the program starts with.
class WideViewConvexLive : public WideViewLive {
 protected:
  static constexpr int32_t kConvexProbe = 33;
  WideViewConvexLive() : WideViewLive(&WithProbeDataAndProgramFolder) {}
  struct Slid {
    double handMm = 0, bPixelMm = 0;
    int32_t frames = 0;  // the hand's steps over its whole way
  };
  // The menu's row and Update start a capture; the hand slides the fan
  // about travelMm in whole steps and stands, a few frames more come, and
  // Update ends the capture in the result display.
  // The probe is held from before the capture starts until the hand's way
  // is set: the hand moves a step with every frame the probe makes, and the
  // frames made before the way was set (more on a loaded machine) took it
  // that much further, over tissue that a later frame then laid over the
  // first one's middle.
  void SlideTheFan(double travelMm, Slid& slid) {
    ASSERT_EQ(ScanHeadOf(FindSimulatedProbe(kConvexProbe)).kind, HSimScanHead::Kind::Convex);
    Press(MENU_FUNC_LORVEX);
    ASSERT_EQ(Mode(), HWideViewCaptureMode::kId);
    auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
    ASSERT_NE(probe, nullptr);
    {
      const ProbeHeld held;
      Update();
      ASSERT_EQ(Capturing(), 1);
      ASSERT_TRUE(HAuxImagePara::Instance().ScanArea().set) << "the capture's region is not the fan's box";
      slid.bPixelMm = BPixelMm();
      ASSERT_GT(slid.bPixelMm, 0.0);
      slid.handMm = HandStepMm(kConvexProbe);
      ASSERT_GT(slid.handMm, 0.0);
      slid.frames = static_cast<int32_t>(std::lround(travelMm / slid.handMm));
      probe->ChangeSlidePace(HAuxImagePara::kSweepLinesPerFrame, slid.frames * HAuxImagePara::kSweepLinesPerFrame);
    }
    ASSERT_TRUE(Eventually([&] { return probe->SlideEnded(); })) << "the hand does not reach its way's end";
    {
      // The frame made at the way's end is in the sweep before Update ends
      // it: with the probe held, the last frame made has been acquired and
      // has reached the sweep's B cine.
      ProbeHeld held;
      ASSERT_TRUE(Eventually([&] {
        return held.Drained() && NewestBStamp() == NewestBStamp(false, CINE_KIND_PRE_2D);
      })) << "the way's end does not reach the sweep: B " << NewestBStamp() << ", acquired "
          << NewestBStamp(false, CINE_KIND_PRE_2D);
    }
    Update();
    ASSERT_TRUE(Eventually(Frozen)) << "the second Update does not end the capture";
    ASSERT_TRUE(Eventually([] { return Mode() == HWideViewReconstructMode::kId; })) << "no result display";
  }
  // The hand's steps at the sweep's first frame (-1: not found). When the
  // capture takes its first frame depends on when the imaging threads
  // turned to the sweep and on its capture rate, not on the hand, so the
  // hand's way is counted from there: the frame in the acquisition cine,
  // and the probe's counter in its first line's header.
  static int32_t HandStepsAtTheFirstFrame(const HAuxImagePara& p) {
    auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
    int32_t frame = 0, place = 0;
    if (!probe || !p.GetFramePlace(0, frame, place)) return -1;
    HCineMemoryAccess cine(CINE_KIND_PRE_2D, 0);
    if (!cine || cine->GetFrameSize() <= AuxImaging::HWideCapBuf::kFrameHeaderBytes + HSimPhantom::kHeaderBytes)
      return -1;
    std::vector<uint8_t> bytes(static_cast<size_t>(cine->GetFrameSize()));
    if (!cine->ReadFrame(bytes.data(), cine->GetFrameSize(), frame)) return -1;
    return probe->SlideStepsAt(HSimProbe::LineCounter(bytes.data() + AuxImaging::HWideCapBuf::kFrameHeaderBytes));
  }
};

}  // namespace

// What would change the picture under a sweep stops while the wide view
// lasts: frame compounding and persistence are held at 0 in the front end
// and come back on leaving, the biopsy guide goes, the front end scans
// unsteered at the probe's own frame rate and the image list takes no click
// until the wide view ends.
// The zoom stays
// greyed under a sweep, but the flip keys do not: a flip of the B picture
// during a sweep turns what the frames show over, and the capture starts
// over on the flipped picture, its B cine and its progress empty again;
// frozen, the sweep and its panorama hold only frames scanned after the
// flip.
TEST_F(WideViewLive, TheSweepHoldsWhatWouldChangeItsPictureAndAFlipStartsItOver) {
  HViewRect rect;
  ExpectBImaging(rect);
  HObject asker;
  const auto* b = dynamic_cast<const HBCImg*>(FindObjectById(HBackendControllers::kFirstBImageId));
  ASSERT_NE(b, nullptr);
  const FeParaInfo& fe = GetFeParaInfo();
  constexpr int32_t kPersistence = 3;
  asker.SendMail(HBFrameCorre::kObjectId, HBFrameCorre::kMailId, ParaOp::kSet, kPersistence);
  asker.SendMail(HBFrameComp::kObjectId, HBFrameComp::kMailId, ParaOp::kSet, 1);
  Key(SDLK_y, kCtrl);
  Pump();
  ASSERT_EQ(b->GetDispParaRec().guideShown, 1) << "the biopsy key shows no guide";
  ASSERT_EQ(fe.B_PersistLevel, kPersistence);
  ASSERT_EQ(fe.Strovi_On, 1);
  // Steered one step (the front end's level counts from -1 as 0): the
  // steered frames are not compounded.
  asker.SendMail(HBSteer::kObjectId, HBSteer::kMailId, ParaOp::kSet, 1);
  ASSERT_EQ(fe.B_SteerLevel, 2);
  EXPECT_EQ(fe.Strovi_On, 0) << "compounded steered frames";
  auto* list = dynamic_cast<HWidget*>(FindObjectById(IMAGE_LIST_WINDOW_ID));
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->IsOwnEnabled());
  // A capture before left the scan a frame rate of its own: the sweep's
  // frames come at the probe's.
  const float ownRate = GetFeRegImage().GetFrameRate();
  constexpr float kSlowRate = 5.0f;
  HFeParamFacade::SetAcquisitionRate(kSlowRate);
  ASSERT_LE(GetFeRegImage().GetFrameRate(), kSlowRate);
  ASSERT_GT(ownRate, 2 * kSlowRate);
  // The persistence ("Frame Average") and compounding rows, held at 0 under
  // the sweep, are greyed there: a step would weigh or compound its frames.
  // (Steered, B's compounding row is greyed already.)
  constexpr int32_t kPersistenceRow = 53301, kCompoundingRow = 53492;
  constexpr int32_t kHeldRows[] = {kPersistenceRow, kCompoundingRow};
  ASSERT_FALSE(GetFuncItemCatalog().IsItemMasked(kPersistenceRow)) << "persistence greyed in B";
  Press(MENU_FUNC_LORVEX);
  ASSERT_EQ(Mode(), HWideViewCaptureMode::kId);
  EXPECT_GT(GetFeRegImage().GetFrameRate(), 2 * kSlowRate) << "the sweep scans at an earlier capture's rate";
  EXPECT_EQ(fe.B_PersistLevel, 0) << "frames weighed together under the sweep";
  EXPECT_EQ(fe.Strovi_On, 0) << "compounded frames under the sweep";
  for (int32_t item : kHeldRows) EXPECT_TRUE(GetFuncItemCatalog().IsItemMasked(item)) << item << " offered under the sweep";
  EXPECT_EQ(fe.B_SteerLevel, 1) << "steered frames under the sweep";
  EXPECT_FALSE(list->IsOwnEnabled()) << "the image list opens a file over the sweep";
  EXPECT_TRUE(Eventually([&] { return b->GetDispParaRec().guideShown == 0; })) << "the guide stays over the sweep";
  Update();
  ASSERT_EQ(Capturing(), 1);
  auto progress = [] {
    auto* bars = dynamic_cast<HProgressBarResManager*>(FindObjectById(PROGRESS_BAR_MANAGER_ID));
    return bars && bars->GetProgressCtrl() ? bars->GetProgressCtrl()->GetPos() : -1;
  };
  auto flipped = [] {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    const HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(0);
    return r && r->mirrorH != 0;
  };
  ASSERT_FALSE(flipped());
  // A few frames in, long before the cine is full (whose filling would end
  // the capture by itself).
  ASSERT_TRUE(Eventually([&] { return BFrames() >= 5 && progress() > 0; }, 30)) << "the sweep keeps no frames";
  ASSERT_EQ(Capturing(), 1) << "the capture ended before the flip";
  const uint32_t beforeFlip = NewestBStamp();
  Key(SDLK_BACKSLASH, kCtrl);
  ASSERT_TRUE(Eventually(flipped)) << "the flip key does not turn the B picture over while sweeping";
  EXPECT_EQ(Capturing(), 1) << "the flip ended the capture";
  // Started over, the sweep's B cine holds only frames scanned after the
  // flip (on a loaded machine it may hold some again when first looked at).
  EXPECT_TRUE(Eventually([&] { return NewestBStamp(true) > beforeFlip; }))
      << "the capture goes on from before the flip: " << BFrames() << " frames, progress " << progress();
  EXPECT_EQ(HelpText(), HWideViewCaptureMode::kCapturingPrompt);
  ASSERT_TRUE(Eventually([] { return BFrames() >= 12; }, 60)) << "the sweep keeps " << BFrames() << " frames";
  Update();
  ASSERT_TRUE(Eventually(Frozen)) << "the second Update does not end the capture";
  ASSERT_TRUE(Eventually([] { return Mode() == HWideViewReconstructMode::kId; })) << "no result display";
  HAuxImagePara& p = HAuxImagePara::Instance();
  const HFrozenRange& sweep = HCineInterface::GetInstance().GetFrozenRange(HCineFamily::Bc, 0);
  ASSERT_GT(sweep.count, 0);
  EXPECT_GT(static_cast<uint32_t>(sweep.frames.front().stamp), beforeFlip) << "a frame from before the flip";
  ASSERT_GT(p.FrameTableSize(), 0) << "no panorama after the flip";
  EXPECT_GE(sweep.count, p.FrameTableSize()) << "frames stitched but not kept";
  EXPECT_TRUE(list->IsOwnEnabled()) << "the panorama keeps the image list locked";
  Press(MENU_FUNC_LORVEX);
  ASSERT_EQ(Mode(), 0x1101);
  EXPECT_TRUE(list->IsOwnEnabled()) << "the image list stays locked in B";
  EXPECT_EQ(fe.B_PersistLevel, kPersistence) << "the persistence is not given back";
  // Back in B straight, steered before the sweep and held under it, the
  // compounding comes back as chosen; steered again it stops again.
  ASSERT_EQ(fe.B_SteerLevel, 1);
  EXPECT_EQ(fe.Strovi_On, 1) << "the compounding is not given back";
  asker.SendMail(HBSteer::kObjectId, HBSteer::kMailId, ParaOp::kSet, 1);
  ASSERT_EQ(fe.B_SteerLevel, 2);
  EXPECT_EQ(fe.Strovi_On, 0) << "compounded steered frames";
  EXPECT_FALSE(GetFuncItemCatalog().IsItemMasked(kPersistenceRow)) << "persistence greyed back in B";
  Key(SDLK_BACKSLASH, kCtrl);
  EXPECT_TRUE(Eventually([&] { return !flipped(); })) << "the flip stays";
  asker.SendMail(HBFrameCorre::kObjectId, HBFrameCorre::kMailId, ParaOp::kSet, 0);
  asker.SendMail(HBFrameComp::kObjectId, HBFrameComp::kMailId, ParaOp::kSet, 0);
}

// The panorama grows from the B picture's echo levels and shows them as
// the picture did: with B's most lifting grey map chosen, the sweep's
// panorama on the screen is drawn in that map's greys, not the straight
// ramp's, and the frozen panorama keeps the map.
TEST_F(WideViewLive, TheGrowingPanoramaShowsThroughTheBPicturesGreyMap) {
  HViewRect rect;
  ExpectBImaging(rect);
  auto* b = dynamic_cast<HBCImg*>(FindObjectById(HBackendControllers::kFirstBImageId));
  ASSERT_NE(b, nullptr);
  constexpr int32_t kGrayMapFunction = 53306;
  Press(kGrayMapFunction, HPostProcess::kMaps - HMGrayMap::kDefaultPosition + 1);
  ASSERT_EQ(b->GetDispParaRec().graySelection, 1) << "the most lifting map";
  std::array<uint32_t, 256> palette{};
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    palette = HBeImgParam::GetInstance()->GetRecord(0)->grayPalette;
  }
  // The panorama keeps every other level: the colours it can show through
  // B's map, and those the straight ramp would give.
  std::set<uint32_t> mapped, ramp;
  for (uint32_t k = 0; k < 128; ++k) {
    mapped.insert(palette[2 * k] & 0xFFFFFF);
    ramp.insert(2 * k * 0x010101u);
  }
  ASSERT_GT(std::count_if(mapped.begin(), mapped.end(), [&](uint32_t c) { return !ramp.count(c); }), 32)
      << "the map is too near the ramp to tell them apart";
  Press(MENU_FUNC_LORVEX);
  ASSERT_EQ(Mode(), HWideViewCaptureMode::kId);
  Update();
  ASSERT_EQ(Capturing(), 1);
  HAuxImagePara& p = HAuxImagePara::Instance();
  ASSERT_TRUE(p.View(0).on);
  // The panorama's pixels on the screen, as it grows.
  struct Shown {
    int64_t lit = 0, mapOnly = 0, foreign = 0;
  };
  const auto shown = [&] {
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    Shown s;
    for (int32_t y = p.View(0).y; y < p.View(0).y + p.View(0).height; ++y)
      for (int32_t x = p.View(0).x; x < p.View(0).x + p.View(0).width; ++x) {
        const uint32_t c = layer[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
        if (c == 0) continue;
        ++s.lit;
        s.mapOnly += mapped.count(c) && !ramp.count(c);
        s.foreign += !mapped.count(c);
      }
    return s;
  };
  // The panorama grows as the sweep keeps frames: it is looked at once the
  // sweep has kept a few and pictures were drawn since. (Until then the view
  // may still show the B picture the capture display started with.)
  const auto rendered = [] { return HImgDisplayRenderer::GetInstance()->RenderedCount(); };
  int64_t drawnAtKept = -1;
  Shown growing;
  ASSERT_TRUE(Eventually([&] {
    if (drawnAtKept < 0 && BFrames() >= 5) drawnAtKept = rendered();
    if (drawnAtKept < 0 || rendered() <= drawnAtKept + 1) return false;
    growing = shown();
    return growing.lit > 1000;
  }, 60)) << "no panorama on the screen: the sweep keeps " << BFrames() << " frames";
  std::printf("the growing panorama: %lld lit pixels, %lld in the map's greys alone, %lld in neither\n",
              static_cast<long long>(growing.lit), static_cast<long long>(growing.mapOnly),
              static_cast<long long>(growing.foreign));
  EXPECT_GT(growing.mapOnly, growing.lit / 4) << "the panorama is not drawn through B's map";
  EXPECT_LT(growing.foreign, growing.lit / 100) << "greys that B's map does not give";
  const auto* wide = dynamic_cast<const HWVImg*>(FindObjectById(HWVImg::kObjectId));
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->GetParaRec().graySelection, 1) << "the wide view's map";
  EXPECT_TRUE(std::equal(b->GetDispParaRec().grayCurve, b->GetDispParaRec().grayCurve + 256,
                         wide->GetParaRec().grayCurve))
      << "the wide view's curve is not the B picture's";
  Update();
  ASSERT_TRUE(Eventually(Frozen));
  ASSERT_TRUE(Eventually([] { return Mode() == HWideViewReconstructMode::kId; })) << "no result display";
  Shown frozen;
  EXPECT_TRUE(Eventually([&] {
    frozen = shown();
    return frozen.lit > 1000 && frozen.mapOnly > frozen.lit / 4;
  })) << "the frozen panorama lost B's map: " << frozen.mapOnly << " of " << frozen.lit;
  EXPECT_EQ(wide->GetParaRec().graySelection, 1);
  // Live again and back to B, the panorama gives the picture's place back.
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return Mode() == HWideViewCaptureMode::kId; }));
  Press(MENU_FUNC_LORVEX);
  ASSERT_EQ(Mode(), 0x1101);
  EXPECT_FALSE(p.View(0).on);
}

// The zoom key over the frozen panorama brings it a quarter closer and
// gives it the knob and the trackball, the key's lamp lit; again, and the
// whole panorama shows fitted once more and they are given back. Without
// the zoom the knob brings the panorama no closer and the trackball moves
// nothing.
TEST_F(WideViewLive, TheZoomKeyBringsThePanoramaCloserAndGivesItTheKnobAndTheTrackball) {
  HViewRect rect;
  ExpectBImaging(rect);
  SweepIntoTheResult(20);
  ASSERT_FALSE(HasFatalFailure());
  HAuxImagePara& p = HAuxImagePara::Instance();
  const auto* wide = dynamic_cast<const HWVImg*>(FindObjectById(HWVImg::kObjectId));
  ASSERT_NE(wide, nullptr);
  // The box of the panorama's lit pixels in its view on the screen.
  struct Size {
    int32_t width, height;
  };
  const auto drawn = [&] {
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t screenWidth = GetDisplayDevice(0)->GetWidth();
    const AuxImaging::HAuxViewPara& v = p.View(0);
    int32_t left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN;
    for (int32_t y = v.y; y < v.y + v.height; ++y)
      for (int32_t x = v.x; x < v.x + v.width; ++x)
        if ((layer[static_cast<size_t>(y) * screenWidth + x] & 0xFFFFFF) != 0) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    return left > right ? Size{0, 0} : Size{right - left + 1, bottom - top + 1};
  };
  const auto lamp = [] {
    HFuncItem item;
    GetFuncItemCatalog().Find(item, DispModeIds::kZoomKeyItem);
    return item.id == DispModeIds::kZoomKeyItem && (item.flags & FUNC_FLAG_OFF) == 0;
  };
  // Two knob steps closer, then the trackball to the right and down.
  WindowInputCapture().CaptureMouse();
  const auto turnAndMove = [&] {
    for (int32_t i = 0; i < 2; ++i) {
      WindowInputCapture().Wheel(-120);
      Pump();
    }
    for (int32_t i = 0; i < 5; ++i) {
      WindowInputCapture().MouseMoveBy(8, 8);
      Pump();
    }
  };
  ASSERT_TRUE(Eventually([&] { return HImgDisplayRenderer::GetInstance()->RenderedCount() > 0; }));
  Pump();
  const float fit = p.View(0).zoom;
  const Size fitted = drawn();
  const AuxImaging::HAuxViewPara view = p.View(0);
  std::printf("fitted at %.4f: %d x %d of a %d x %d view\n", static_cast<double>(fit), fitted.width, fitted.height,
              view.width, view.height);
  ASSERT_GT(fitted.width, 100) << "no panorama on the screen";
  ASSERT_LT(fitted.width * kZoomOn, view.width * 2) << "a panorama this short leaves the zoom nothing to show";
  const auto expectWhole = [&](const char* when) {
    EXPECT_FLOAT_EQ(p.View(0).zoom, fit) << when;
    EXPECT_EQ(std::vector<int32_t>({p.View(0).panX, p.View(0).panY}), std::vector<int32_t>({0, 0})) << when;
    EXPECT_EQ(FindObjectById(HWVZoomCtrl::kObjectId), nullptr) << when;
    EXPECT_FALSE(lamp()) << when;
    EXPECT_EQ(wide->GetParaRec().zoomOn, 0) << when;
    const Size shown = drawn();
    EXPECT_EQ(std::vector<int32_t>({shown.width, shown.height}), std::vector<int32_t>({fitted.width, fitted.height}))
        << when;
  };
  turnAndMove();
  expectWhole("before the zoom key");

  Press(DispModeIds::kZoomKeyItem);
  EXPECT_NE(FindObjectById(HWVZoomCtrl::kObjectId), nullptr) << "the zoom does not take the knob and the trackball";
  EXPECT_TRUE(lamp()) << "the zoom key's lamp";
  EXPECT_EQ(HelpText(), HWVZoomCtrl::kPrompt);
  EXPECT_EQ(wide->GetParaRec().zoomOn, 1);
  EXPECT_NEAR(p.View(0).zoom, fit * kZoomOn, 1e-5F) << "a quarter closer";
  EXPECT_FLOAT_EQ(wide->GetParaRec().zoomFactor, p.View(0).zoom) << "the record's zoom";
  {
    // Grown by a quarter each way, as far as the view reaches.
    const Size want{std::min(view.width, static_cast<int32_t>(fitted.width * kZoomOn)),
                    std::min(view.height, static_cast<int32_t>(fitted.height * kZoomOn))};
    Size shown{};
    EXPECT_TRUE(Eventually([&] {
      shown = drawn();
      return std::abs(shown.width - want.width) <= 2 && std::abs(shown.height - want.height) <= 2;
    })) << "drawn " << shown.width << " x " << shown.height << ", not " << want.width << " x " << want.height;
  }
  turnAndMove();
  EXPECT_NEAR(p.View(0).zoom, fit * kZoomOn * 1.1F * 1.1F, 1e-4F) << "the knob brings it no closer";
  EXPECT_NE(std::vector<int32_t>({p.View(0).panX, p.View(0).panY}), std::vector<int32_t>({0, 0}))
      << "the trackball moves nothing";
  // A zoom step asked of the B picture, as the zoom view's buttons ask it,
  // goes to what the knob zooms: the panorama comes a step closer, once,
  // and a step down takes it 0.9 back.
  {
    const float knobbed = p.View(0).zoom;
    HObject asker;
    constexpr uint16_t kStepUp = 2, kStepDown = 3;
    asker.SendMail(B_TRANSMITTER_ID, HBeGeomTransPara::kZoomIndexMail, kStepUp, 1);
    EXPECT_TRUE(Eventually([&] { return std::fabs(p.View(0).zoom - knobbed * 1.1F) < 1e-4F; }))
        << "the step leaves the panorama at " << p.View(0).zoom << " of " << knobbed;
    asker.SendMail(B_TRANSMITTER_ID, HBeGeomTransPara::kZoomIndexMail, kStepDown, 1);
    EXPECT_TRUE(Eventually([&] { return std::fabs(p.View(0).zoom - knobbed * 1.1F * 0.9F) < 1e-4F; }))
        << "the step back leaves the panorama at " << p.View(0).zoom << " of " << knobbed;
    EXPECT_FLOAT_EQ(wide->GetParaRec().zoomFactor, p.View(0).zoom) << "the record's zoom";
  }

  Press(DispModeIds::kZoomKeyItem);
  Eventually([&] { return drawn().height == fitted.height; });
  expectWhole("the zoom key again");
  EXPECT_EQ(HelpText(), HWideViewReconstructMode::kPrompt) << "the result's prompt does not come back";
  turnAndMove();
  expectWhole("after the zoom");
  WindowInputCapture().ReleaseMouse();
  // Left zoomed, back to B: the zoom goes with the panorama.
  Press(DispModeIds::kZoomKeyItem);
  ASSERT_TRUE(lamp());
  Press(MENU_FUNC_LORVEX);
  ASSERT_EQ(Mode(), 0x1101);
  EXPECT_EQ(FindObjectById(HWVZoomCtrl::kObjectId), nullptr);
  EXPECT_FALSE(lamp()) << "the zoom key's lamp outlives the panorama";
  EXPECT_FALSE(p.View(0).on);
}

// The result's menu shows as the panorama comes, though it was put away
// under the sweep, with the result's rows; so again when the panorama
// comes back from the sweep's frames.
TEST_F(WideViewLive, TheResultShowsItsMenu) {
  HViewRect rect;
  ExpectBImaging(rect);
  auto* menus = dynamic_cast<HMenuResManager*>(FindObjectById(HMenuResManager::kId));
  ASSERT_NE(menus, nullptr);
  HObject asker;
  constexpr int32_t kReviewCineItem = 53436;
  const auto resultMenuShown = [&] {
    HCascadingMenu* menu = menus->GetMenu();
    return menus->IsMenuShown() && asker.SendMail(kMenuManagerId, MENU_RES_IS_SHOWN, 0, 0) == 1 && menu &&
           menu->FindElementById(kReviewCineItem) != nullptr;
  };
  Press(MENU_FUNC_LORVEX);
  ASSERT_EQ(Mode(), HWideViewCaptureMode::kId);
  Update();
  ASSERT_EQ(Capturing(), 1);
  asker.SendMail(kMenuManagerId, MENU_RES_SHOW, 0, 0);
  Pump();
  ASSERT_FALSE(menus->IsMenuShown());
  ASSERT_TRUE(UntilProbeSent(kFreshCineFrames)) << "the probe sends nothing";
  Update();
  ASSERT_TRUE(Eventually([] { return Mode() == HWideViewReconstructMode::kId; })) << "no result display";
  EXPECT_TRUE(resultMenuShown()) << "the result's menu stays put away";
  EXPECT_EQ(HelpText(), HWideViewReconstructMode::kPrompt);
  Press(kReviewCineItem);
  ASSERT_EQ(Mode(), HWideViewFrameBrowseMode::kId);
  asker.SendMail(kMenuManagerId, MENU_RES_SHOW, 0, 0);
  Pump();
  ASSERT_FALSE(menus->IsMenuShown());
  Update();
  ASSERT_TRUE(Eventually([] { return Mode() == HWideViewReconstructMode::kId; }));
  EXPECT_TRUE(resultMenuShown()) << "the panorama again, its menu put away";
}

// A program that ended on the panorama leaves nothing of it to the next
// start: the capture display there shows the B picture ready for a sweep,
// no panorama before Update.
TEST_F(WideViewLive, AStartAfterAProgramEndedOnThePanoramaIsReadyOverTheBPicture) {
  HViewRect rect;
  ExpectBImaging(rect);
  ASSERT_NO_FATAL_FAILURE(SweepIntoTheResult(12));
  ASSERT_TRUE(HAuxImagePara::Instance().View(0).on) << "the result shows no panorama";
  Restart();
  ExpectBImaging(rect);
  Press(MENU_FUNC_LORVEX);
  ASSERT_EQ(Mode(), HWideViewCaptureMode::kId);
  Pump();
  EXPECT_FALSE(HAuxImagePara::Instance().View(0).on) << "the last program's panorama before Update";
  EXPECT_EQ(Capturing(), 0);
}

// ECG-triggered scanning, asked for with the module plugged in, rests
// while the frozen panorama or its sweep's frames show, as under the sweep,
// and the front end takes it up again back in B.
TEST_F(WideViewLive, EcgScanningRestsWhileThePanoramaOrItsFramesShow) {
  HViewRect rect;
  ExpectBImaging(rect);
  const FeParaInfo& fe = GetFeParaInfo();
  HObject asker;
  ASSERT_TRUE(HSimEcgPeer::Instance().IsRunning());
  asker.SendMail(HECGScanSwitch::kObjectId, HECGScanSwitch::kMailId, ParaOp::kSet, 1);
  HSimEcgPeer::Instance().Plug(true);
  ASSERT_TRUE(Eventually([&] { return fe.AuxChannel == 1; })) << "no ECG scanning in B";
  SweepIntoTheResult(12);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(fe.AuxChannel, 0) << "ECG scanning under the panorama";
  Press(53436);
  ASSERT_EQ(Mode(), HWideViewFrameBrowseMode::kId);
  EXPECT_EQ(fe.AuxChannel, 0) << "ECG scanning under the sweep's frames";
  Update();
  ASSERT_TRUE(Eventually([] { return Mode() == HWideViewReconstructMode::kId; }));
  EXPECT_EQ(fe.AuxChannel, 0) << "ECG scanning under the panorama shown again";
  Press(MENU_FUNC_LORVEX);
  ASSERT_EQ(Mode(), 0x1101);
  EXPECT_TRUE(Eventually([&] { return fe.AuxChannel == 1; })) << "no ECG scanning back in B";
  HSimEcgPeer::Instance().Plug(false);
  asker.SendMail(HECGScanSwitch::kObjectId, HECGScanSwitch::kMailId, ParaOp::kSet, 0);
  HEcgCtrl::GetInstance().Device().SetPower(false);
}

TEST_F(WideViewLive, TheMenuRowSweepsAndFrozenThePanoramaStandsFittedInThePicturesPlace) {
  HViewRect rect;
  ExpectBImaging(rect);
  // The row's switch shows the wide view on while it lasts.
  auto switchedOn = [] { return HObject().SendMail(3942, 25249, 9, 0) != 0; };
  ASSERT_FALSE(switchedOn());
  const uint32_t beforeSweep = NewestBStamp();
  ASSERT_GT(beforeSweep, 0U);
  Press(MENU_FUNC_LORVEX);
  ASSERT_EQ(Mode(), HWideViewCaptureMode::kId);
  EXPECT_TRUE(switchedOn());
  // Ready: the B picture scans on as it was, and Update starts the sweep.
  // Each phase greys what would change the picture under it: ready, the
  // other modes and storing; capturing, also the depth and the calipers.
  // Where each is greyed: ready, capturing, and over the result (the other
  // imaging modes only).
  struct Greyed {
    int32_t item;
    bool ready, capturing, result;
  };
  constexpr int32_t kPwKey = 0xD01F, kSaveCine = 0xB023, kDepth = 0xD022, kCaliper = 0xAFB9;
  const Greyed greyed[] = {{kPwKey, true, true, true},
                           {kSaveCine, true, true, false},
                           {kDepth, false, true, false},
                           {kCaliper, false, true, false}};
  const auto expectGreyed = [&](bool capturing) {
    for (const Greyed& g : greyed)
      EXPECT_EQ(GetFuncItemCatalog().IsItemMasked(g.item), capturing ? g.capturing : g.ready)
          << std::hex << g.item << (capturing ? " capturing" : " ready");
  };
  EXPECT_EQ(HelpText(), HWideViewCaptureMode::kReadyPrompt);
  EXPECT_EQ(Capturing(), 0) << "the menu's key would say \"Stop Capture\"";
  expectGreyed(false);
  // Ready, B's values take touches and the user may open another page of
  // the image menu; the sweep takes both back (below).
  EXPECT_TRUE(BGainTakesTouches());
  EXPECT_EQ(MenuKind(), HWideViewCaptureMode::kCaptureMenuKind);
  constexpr int32_t kBMenuKey = 53378;
  Press(kBMenuKey);
  ASSERT_TRUE(Eventually([] { return MenuKind() == 1; })) << "the B page's key: page " << MenuKind();
  // Where the B picture has echoes on the screen: the scan's box.
  HViewRect echoes{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  std::vector<double> bRowMeans;
  {
    HViewRect picture;
    {
      HBeImgParamLock lock(HBeImgParam::GetInstance());
      picture = HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
    }
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    for (int32_t y = picture.top; y < picture.bottom; ++y)
      for (int32_t x = picture.left; x < picture.right; ++x)
        if ((layer[static_cast<size_t>(y) * width + x] & 0xFF) > 0) {
          echoes.left = std::min(echoes.left, x), echoes.right = std::max(echoes.right, x);
          echoes.top = std::min(echoes.top, y), echoes.bottom = std::max(echoes.bottom, y);
        }
    ASSERT_LT(echoes.left, echoes.right) << "no B picture";
    for (int32_t y = echoes.top; y <= echoes.bottom; ++y) {
      double sum = 0;
      for (int32_t x = echoes.left; x <= echoes.right; ++x) sum += layer[static_cast<size_t>(y) * width + x] & 0xFF;
      bRowMeans.push_back(sum / (echoes.right - echoes.left + 1));
    }
  }
  {
    // The user stands ready a while, here a dozen frames: the probe is
    // not moved before the sweep starts, which starts over the tissue the
    // ready picture shows (the simulated hand, had it slid from here, would
    // have carried the point targets below out of the picture).
    const int32_t frames = BFrames();
    EXPECT_TRUE(Eventually([&] { return BFrames() > frames + 12; })) << "the ready display's B picture stands still";
    EXPECT_FALSE(HAuxImagePara::Instance().View(0).on) << "a panorama before Update";
    EXPECT_EQ(dynamic_cast<HProgressBarResManager*>(FindObjectById(PROGRESS_BAR_MANAGER_ID))->GetProgressCtrl(), nullptr)
        << "a capture's progress before Update";
  }
  Update();
  EXPECT_EQ(HelpText(), HWideViewCaptureMode::kCapturingPrompt);
  EXPECT_EQ(Capturing(), 1);
  expectGreyed(true);
  EXPECT_FALSE(BGainTakesTouches()) << "B's gain on the picture takes a touch under the sweep";
  EXPECT_TRUE(Eventually([] { return MenuKind() == HWideViewCaptureMode::kCaptureMenuKind; }))
      << "the sweep under the B page: page " << MenuKind();
  HAuxImagePara& p = HAuxImagePara::Instance();
  EXPECT_TRUE(p.View(0).on) << "the panorama does not take the picture's place";
  const int32_t vw = p.View(0).width, vh = p.View(0).height;
  const double step = p.m_SweepStepPx;
  {
    // Each frame's region is where the B picture has its scan, to a pixel.
    const int32_t x0 = p.View(0).x, y0 = p.View(0).y;
    EXPECT_NEAR(x0 + p.m_RoiLeft, echoes.left, 1);
    EXPECT_NEAR(x0 + p.m_RoiRight, echoes.right, 1);
    EXPECT_NEAR(y0 + p.m_RoiTop, echoes.top, 1);
    EXPECT_NEAR(y0 + p.m_RoiBottom, echoes.bottom, 1);
  }
  {
    // The panorama takes the B picture's place on the screen.
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    const HViewRect picture = HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
    EXPECT_EQ(p.View(0).x, picture.left);
    EXPECT_EQ(p.View(0).y, picture.top);
    EXPECT_EQ(vw, picture.Width());
  }
  // The hand slides the probe a few lines a frame: as many pitches of the
  // frame's lines on the B picture's scale (the frame's lines lie across
  // the face as the face's full set does, fewer and further apart).
  const double bPixelMm = BPixelMm();
  ASSERT_GT(bPixelMm, 0.0);
  constexpr int32_t kLinearProbe = 5;
  const double slideMm = HandStepMm(kLinearProbe);
  ASSERT_GT(slideMm, 0.0);
  {
    const double slide = slideMm / bPixelMm;
    EXPECT_NEAR(step, slide, slide * 0.02) << "the panorama's columns are not the B picture's";
  }
  ASSERT_GT(step, 0);
  // Two seconds of sweep at about 30 frames a second, as many as the cine
  // keeps, and the progress bar counting them.
  const auto counted = [] {
    auto* bars = dynamic_cast<HProgressBarResManager*>(FindObjectById(PROGRESS_BAR_MANAGER_ID));
    return bars && bars->GetProgressCtrl() ? bars->GetProgressCtrl()->GetPos() : 0;
  };
  ASSERT_TRUE(Eventually([&] { return BFrames() >= 60 && counted() > 0; }, 60))
      << "the sweep keeps " << BFrames() << " frames, progress " << counted();
  {
    // The read thread keeps the capture's frames at the capture's own rate
    // and tells how full the B cine is: the progress bar shows it, in
    // thousandths. The cine takes each frame only as the stitching reaches
    // it, which on a loaded machine lags the read thread by ten frames and
    // more, so the bar is not compared with the frames the cine holds at
    // this moment (the frozen cine's frames are checked after the freeze).
    auto* bars = dynamic_cast<HProgressBarResManager*>(FindObjectById(PROGRESS_BAR_MANAGER_ID));
    ASSERT_NE(bars, nullptr);
    ASSERT_NE(bars->GetProgressCtrl(), nullptr) << "no progress bar while capturing";
    const int32_t shown = bars->GetProgressCtrl()->GetPos();
    HCineMemoryAccess cine(CINE_KIND_2D, 0);
    ASSERT_TRUE(cine);
    const int32_t kept = cine->GetFrameCount(), capacity = cine->GetCapacity();
    std::printf("capture progress %d of %d, %d of %d frames kept\n", shown, bars->GetProgressCtrl()->GetMax(), kept,
                capacity);
    EXPECT_EQ(bars->GetProgressCtrl()->GetMax(), HWideViewCaptureMode::kProgressSteps);
    EXPECT_GT(shown, 0) << "the capture's frames are not counted";
    EXPECT_LE(shown, HWideViewCaptureMode::kProgressSteps);
  }
  // The second Update ends the sweep.
  Update();
  ASSERT_TRUE(Eventually(Frozen)) << "the second Update does not end the capture";
  ASSERT_TRUE(Eventually([] { return Mode() == HWideViewReconstructMode::kId; })) << "no result display";
  for (const Greyed& g : greyed)
    EXPECT_EQ(GetFuncItemCatalog().IsItemMasked(g.item), g.result) << std::hex << g.item << " after the capture";
  EXPECT_EQ(dynamic_cast<HProgressBarResManager*>(FindObjectById(PROGRESS_BAR_MANAGER_ID))->GetProgressCtrl(), nullptr)
      << "the capture's progress bar stays after the freeze";
  int32_t w = 0, h = 0;
  const uint8_t* pano = p.GetImage(w, h);
  ASSERT_NE(pano, nullptr) << "no panorama after the sweep";
  EXPECT_EQ(h, p.RoiHeight()) << "the capture region's rows";
  // The capture takes the columns the B picture's lines fill: the black
  // beside them would not slide with the tissue.
  EXPECT_LT(p.RoiWidth(), vw) << "the linear probe's lines fill less than the view: the black beside them is captured";
  EXPECT_GT(w, p.RoiWidth() + 10 * step) << "the panorama grew by fewer than ten frames";
  ASSERT_GT(p.FrameTableSize(), 10);
  const auto [handSteps, lastPlace] = ExpectFramesMoveByWholeSteps(p, step);
  // The moves add up: the panorama's length on the B picture's scale is
  // the hand's travel over those frames, to a millimetre.
  EXPECT_NEAR(lastPlace * bPixelMm, handSteps * slideMm, 1.0) << handSteps << " steps of " << slideMm << " mm";
  EXPECT_EQ(w, lastPlace + p.RoiWidth()) << "the panorama ends with the last frame";
  {
    // Only the first frame's columns: the targets stand down the middle of
    // the tissue the sweep starts over; a long sweep (a loaded machine ends
    // it late) goes on over other tissue.
    const std::vector<double> middles = TargetRows(pano, w, h, std::min(w, p.RoiWidth()), bPixelMm);
    ASSERT_GE(middles.size(), 2U) << "fewer than two point targets";
    // The panorama's top row is the skin line, as the B picture's is.
    EXPECT_NEAR(middles[0] * bPixelMm, 10.0, 0.3) << "the first target's depth";
    for (size_t k = 1; k < middles.size(); ++k)
      EXPECT_NEAR((middles[k] - middles[k - 1]) * bPixelMm, 10.0, 0.3) << "targets " << k - 1 << " and " << k;
  }
  {
    // The top rows of both pictures are the scan's first echoes: a line's
    // header (its number, then zeros and the frame counter) is no echo, and
    // drawn there it would leave dark rows over the skin.
    std::vector<double> panoRowMeans(static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* row = pano + static_cast<size_t>(y) * w;
      panoRowMeans[static_cast<size_t>(y)] = std::accumulate(row, row + w, 0.0) / w;
    }
    const auto darkTopRows = [&](std::vector<double> means) {
      std::vector<int32_t> dark;
      if (means.empty()) return std::vector<int32_t>{-1};
      std::vector<double> sorted = means;
      std::nth_element(sorted.begin(), sorted.begin() + static_cast<ptrdiff_t>(sorted.size() / 2), sorted.end());
      const double typical = sorted[sorted.size() / 2];
      const auto rows = std::min(means.size(), static_cast<size_t>(3.0 / bPixelMm));
      for (size_t y = 0; y < rows; ++y)
        if (means[y] * 2 < typical) dark.push_back(static_cast<int32_t>(y));
      return dark;
    };
    EXPECT_EQ(darkTopRows(bRowMeans), std::vector<int32_t>{}) << "the B picture's dark top rows";
    EXPECT_EQ(darkTopRows(panoRowMeans), std::vector<int32_t>{}) << "the panorama's dark top rows";
  }
  {
    // The frozen B cine is the sweep: every frame the panorama was stitched
    // from, and none scanned before it.
    const HFrozenRange& sweep = HCineInterface::GetInstance().GetFrozenRange(HCineFamily::Bc, 0);
    EXPECT_GE(sweep.count, p.FrameTableSize()) << "frames stitched but not kept";
    ASSERT_GT(sweep.count, 0);
    EXPECT_GT(static_cast<uint32_t>(sweep.frames.front().stamp), beforeSweep) << "a frame from before the sweep";
  }
  EXPECT_EQ(p.GetStatus(), AuxImaging::HWidesweepReal::kFollowing) << "the last frame's outline: a steady slide";
  EXPECT_FALSE(p.m_RealTime);

  // The screen shows the fitted panorama; numpy renders it from the same
  // panorama at the same zoom and pan.
  const std::vector<uint8_t> stitched(pano, pano + static_cast<size_t>(w) * h);
  auto expectScreenIsTheModel = [&](const char* what) {
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    if (const char* dump = std::getenv("HALCYRA_SCREEN_DUMP"))
      WritePngFile(std::string(dump) + "/wide_" + what + ".png", layer.data(), width,
                   GetDisplayDevice(0)->GetHeight(), width);
    std::vector<uint8_t> shown(static_cast<size_t>(vw) * vh);
    for (int32_t y = 0; y < vh; ++y)
      for (int32_t x = 0; x < vw; ++x) {
        const uint32_t px = layer[static_cast<size_t>(p.View(0).y + y) * width + p.View(0).x + x];
        // Through the gray ramp: level k shows as 2k.
        shown[static_cast<size_t>(y) * vw + x] = static_cast<uint8_t>((px & 0xFF) / 2);
      }
    std::ofstream(root.Path() + "/pano.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(stitched.data()), static_cast<std::streamsize>(stitched.size()));
    std::ofstream(root.Path() + "/shown.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(shown.data()), static_cast<std::streamsize>(shown.size()));
    char zoom[32];
    std::snprintf(zoom, sizeof zoom, "%.9g", static_cast<double>(p.View(0).zoom));
    const std::string check = R"(
import sys, numpy as np
sys.path.insert(0, sys.argv[1] + "/tests/support")
import wideview_model as m
d, w, h, vw, vh, px, py, angle = sys.argv[2], *map(int, sys.argv[3:7]), *map(int, sys.argv[8:11])
zoom = np.float32(float(sys.argv[7]))
pano = np.fromfile(d + "/pano.bin", np.uint8).reshape(h, w)
view, place = m.render_view(pano, zoom, angle, (px, py), (vw, vh))
shown = np.fromfile(d + "/shown.bin", np.uint8).reshape(vh, vw)
bad = np.count_nonzero(view != shown)
assert bad == 0, "%d pixels on the screen differ from the model" % bad
assert view[place[1] + int(h * zoom) // 2].any() if angle == 0 else view.any()
print("screen ok", zoom, place)
)";
    const ProgramResult r =
        RunProgram({"/usr/bin/python3", "-c", check, HALCYRA_SOURCE_DIR, root.Path(), std::to_string(w),
                    std::to_string(h), std::to_string(vw), std::to_string(vh), zoom, std::to_string(p.View(0).panX),
                    std::to_string(p.View(0).panY), std::to_string(p.View(0).angle)});
    EXPECT_EQ(r.status, 0) << what << ": " << r.out;
    EXPECT_NE(r.out.find("screen ok"), std::string::npos) << what << ": " << r.out;
  };
  ASSERT_TRUE(Eventually([&] { return HImgDisplayRenderer::GetInstance()->RenderedCount() > 0; }));
  expectScreenIsTheModel("fitted");
  const float fit = p.View(0).zoom;
  EXPECT_LE(fit, 1.0F);
  EXPECT_FALSE(p.View(1).on) << "no thumbnail while the whole panorama shows";

  // The measurements see one image, the panorama: a screen pixel spans the
  // B picture's millimetres over the display scale it was swept at and the
  // zoom it is shown at.
  auto* modes = dynamic_cast<HDispModeContext*>(FindObjectById(HDispModeContext::kObjectId));
  ASSERT_NE(modes, nullptr);
  const auto* b = dynamic_cast<const HBCImg*>(modes->GetRes()->GetBImg(0)->GetImage());
  const auto* wide = dynamic_cast<const HWVImg*>(modes->GetRes()->GetWVImg()->GetImage());
  ASSERT_TRUE(b && wide);
  EXPECT_STREQ(wide->GetParaRec().probeName, b->GetParaRec().probeName);
  EXPECT_EQ(wide->GetParaRec().depthValue, b->GetParaRec().depthValue);
  // At zoom 1 a pixel of the panorama spans what a pixel of the B picture
  // does.
  {
    HScanGeometry g;
    FillScanGeometry(b->GetQueryProxy(), &g);
    HCoordiConvert convert(&g);
    const double bPixel = convert.PixelsToDistance(1.0);
    ASSERT_GT(bPixel, 0.0);
    EXPECT_NEAR(wide->GetParaRec().depthScale / wide->GetParaRec().displayScale, bPixel, bPixel * 1e-6);
  }
  const auto expectPanoramaRecord = [&](const char* what) -> float {
    HObject asker;
    const auto* set = reinterpret_cast<const HAppImgSet*>(asker.SendMail(HImgProxyForApp::kObjectId, APP_IMG_QUERY_SET, 0, 0));
    const float want = wide->GetParaRec().depthScale / (wide->GetParaRec().displayScale * p.View(0).zoom) / 10.0F;
    if (!set || set->count != 1 || set->items[0]->type != APP_IMG_REC_WIDE_VIEW) {
      ADD_FAILURE() << what << ": the set does not hold the panorama alone";
      return 0;
    }
    const auto* rec = static_cast<const HAppWideViewRec*>(set->items[0]);
    EXPECT_EQ(set->layout, 12) << what;
    EXPECT_EQ(rec->imageId, HWVImg::kObjectId) << what;
    EXPECT_EQ(std::vector<int32_t>({rec->left, rec->top, rec->width}), std::vector<int32_t>({p.View(0).x, p.View(0).y, vw}))
        << what;
    EXPECT_FLOAT_EQ(rec->scale, want) << what;
    return rec->scale;
  };
  const float fittedScale = expectPanoramaRecord("fitted");

  // The zoom key brings it a quarter closer and gives it the knob, which
  // brings it closer still (the thumbnail then frames the part shown), and
  // the trackball, which moves the view along it.
  EXPECT_EQ(FindObjectById(HWVZoomCtrl::kObjectId), nullptr) << "the panorama zoomed before the zoom key";
  Press(DispModeIds::kZoomKeyItem);
  ASSERT_NE(FindObjectById(HWVZoomCtrl::kObjectId), nullptr) << "no review of the panorama";
  WindowInputCapture().CaptureMouse();
  for (int32_t i = 0; i < 3; ++i) {
    WindowInputCapture().Wheel(-120);
    Pump();
  }
  EXPECT_NEAR(p.View(0).zoom, fit * kZoomOn * 1.1F * 1.1F * 1.1F, 0.001F) << "three steps closer";
  EXPECT_TRUE(p.View(1).on) << "the thumbnail shows the part in view";
  {
    // Where the layout puts the zoom's navigation picture, beside the
    // panorama: all of the panorama's view stays the panorama.
    const HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
    const AuxImaging::HAuxViewPara& t = p.View(1);
    EXPECT_EQ(std::vector<int32_t>({t.x, t.y, t.width, t.height}),
              std::vector<int32_t>({layout.GetValue("Kavrin_ZOOM_NAVI_IMG_X"), layout.GetValue("Kavrin_ZOOM_NAVI_IMG_Y"),
                                    layout.GetValue("Kavrin_ZOOM_NAVI_IMG_WIDTH"),
                                    layout.GetValue("Kavrin_ZOOM_NAVI_IMG_HEIGHT")}))
        << "the thumbnail's place";
    EXPECT_TRUE(t.x + t.width <= p.View(0).x || t.x >= p.View(0).x + p.View(0).width ||
                t.y + t.height <= p.View(0).y || t.y >= p.View(0).y + p.View(0).height)
        << "the thumbnail over the panorama";
  }
  EXPECT_NEAR(expectPanoramaRecord("closer") * kZoomOn * 1.331F, fittedScale, fittedScale * 1e-3F) << "the zoom's scale";
  const int32_t panX = p.View(0).panX;
  for (int32_t i = 0; i < 5; ++i) {
    WindowInputCapture().MouseMoveBy(8, 0);
    Pump();
  }
  EXPECT_NE(p.View(0).panX, panX) << "the trackball moved nothing";
  Pump();
  expectScreenIsTheModel("closer_and_moved");
  {
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    int32_t green = 0;
    for (int32_t y = p.View(1).y; y < p.View(1).y + p.View(1).height; ++y)
      for (int32_t x = p.View(1).x; x < p.View(1).x + p.View(1).width; ++x)
        green += (layer[static_cast<size_t>(y) * width + x] & 0xFFFFFF) == 0x00FF00;
    EXPECT_GT(green, 100) << "the thumbnail's navigation frame";
  }
  WindowInputCapture().ReleaseMouse();

  // The calipers on the panorama measure in its pixels at its scale.
  auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
  ASSERT_NE(layer, nullptr);
  Key(SDLK_c, 4);
  ASSERT_TRUE(Eventually([&] { return layer->GetCaliper() != nullptr; })) << "no calipers on the panorama";
  ASSERT_NE(layer->GetView(0), nullptr);
  EXPECT_STREQ(layer->GetView(0)->GetClassName(), "HExtImgMeasView");
  EXPECT_FLOAT_EQ(layer->GetCaliper()->GetMmPerPixel(), expectPanoramaRecord("measured") * 10.0F);
  Key(SDLK_c, 4);
  ASSERT_TRUE(Eventually([&] { return layer->GetCaliper() == nullptr; })) << "the calipers do not end";

  // The rotation key turns the panorama 5 degrees a press, shown the other
  // way round; the screen is the model's turned picture.
  HObject asker;
  Press(53442);
  EXPECT_EQ(p.View(0).angle, -5) << "the engine's view";
  EXPECT_EQ(wide->GetParaRec().rotation, -5);
  EXPECT_EQ(asker.SendMail(HWVImg::kObjectId, HWVImg::kRotateKeyMail, 9, 0), 5) << "the angle shown";
  Pump();
  expectScreenIsTheModel("turned");
  PostUiInput(53442, UI_INC_DEC, -1);
  ASSERT_TRUE(Eventually([&] { return p.View(0).angle == 0; })) << "the key the other way";

  // "Colorize" tints the panorama's levels; again, and it is the gray
  // picture of before.
  auto tinted = [&] {
    const std::vector<uint32_t> screen = ScreenArea::Layer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    int32_t n = 0;
    for (int32_t y = p.View(0).y; y < p.View(0).y + vh; ++y)
      for (int32_t x = p.View(0).x; x < p.View(0).x + vw; ++x) {
        const uint32_t px = screen[static_cast<size_t>(y) * width + x];
        n += ((px >> 16) & 0xFF) != (px & 0xFF);
      }
    return n;
  };
  ASSERT_EQ(tinted(), 0);
  Press(53430);
  EXPECT_EQ(wide->GetParaRec().pseudoColorOn, 1);
  EXPECT_TRUE(Eventually([&] { return tinted() > vw * vh / 10; })) << "the tint on the screen";
  {
    // "Colorize Map" tints it through the next map, and back.
    const int32_t map = wide->GetParaRec().pseudoColorMap;
    const std::vector<uint32_t> first = ScreenArea::Layer();
    Press(53431);
    EXPECT_NE(wide->GetParaRec().pseudoColorMap, map);
    EXPECT_TRUE(Eventually([&] { return ScreenArea::Layer() != first; })) << "the same tint on the screen";
    PostUiInput(53431, UI_INC_DEC, -1);
    Pump();
    EXPECT_EQ(wide->GetParaRec().pseudoColorMap, map);
  }
  Press(53430);
  EXPECT_EQ(wide->GetParaRec().pseudoColorOn, 0);
  ASSERT_TRUE(Eventually([&] { return tinted() == 0; }));
  expectScreenIsTheModel("untinted");

  // The "Ruler" key shows the panorama's three curved scales, each a tick a
  // centimetre of panorama, in the scales' colour on the screen; again, and
  // they are gone.
  auto* panView = dynamic_cast<HPansweepImageView*>(FindObjectById(VIEW_ID_PANSWEEP));
  ASSERT_NE(panView, nullptr) << "the result shows the panorama's view";
  auto* area = dynamic_cast<HPansweepImageArea*>(panView->GetImageArea());
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->GetScale(0), nullptr) << "no scales before the key";
  // The zoom key again: the whole panorama, fitted, the knob and the
  // trackball given back.
  Press(DispModeIds::kZoomKeyItem);
  // (The turn there and back leaves the panorama's extent a pixel or so
  // off what it was.)
  EXPECT_NEAR(p.View(0).zoom, fit, fit * 0.01F) << "fitted again";
  EXPECT_EQ(std::vector<int32_t>({p.View(0).panX, p.View(0).panY}), std::vector<int32_t>({0, 0})) << "fitted again";
  EXPECT_EQ(FindObjectById(HWVZoomCtrl::kObjectId), nullptr) << "the zoom ended, its review stays";
  // Beside it the B values it was swept with; "Actual Size" shows it 1:1,
  // zoomed, and the zoom's row joins them.
  ASSERT_NE(panView->GetParaArea(), nullptr);
  ASSERT_NE(panView->GetParaArea()->GetDepthItem(), nullptr);
  char depth[16];
  std::snprintf(depth, sizeof depth, "%.1f", static_cast<double>(b->GetParaRec().depthValue));
  EXPECT_EQ(panView->GetParaArea()->GetDepthItem()->GetValueText(), depth);
  ASSERT_NE(panView->GetZoomArea(), nullptr);
  EXPECT_FALSE(panView->GetZoomArea()->IsInColumn()) << "not zoomed yet";
  const int32_t valuesHeight = panView->GetParaArea()->GetHeight();
  Press(53433);
  EXPECT_FLOAT_EQ(p.View(0).zoom, 1.0F) << "actual size";
  EXPECT_NE(FindObjectById(HWVZoomCtrl::kObjectId), nullptr) << "the actual size does not zoom";
  EXPECT_EQ(wide->GetParaRec().zoomFactor, 1.0F);
  ASSERT_TRUE(panView->GetZoomArea()->IsInColumn());
  ASSERT_NE(panView->GetZoomArea()->GetZoomItem(), nullptr);
  EXPECT_EQ(panView->GetZoomArea()->GetZoomItem()->GetValueText(), "1.00");
  EXPECT_LT(panView->GetParaArea()->GetHeight(), valuesHeight) << "the values give their footer up";
  auto scalePixels = [&] {
    const std::vector<uint32_t> screen = ScreenArea::UiLayer();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    int32_t n = 0;
    for (int32_t y = p.View(0).y; y < p.View(0).y + vh; ++y)
      for (int32_t x = p.View(0).x; x < p.View(0).x + vw; ++x)
        n += (screen[static_cast<size_t>(y) * width + x] & 0xFFFFFF) == HCurveScale::kColour;
    return n;
  };
  Press(53725);
  Pump();
  const float mmPerScreenPixel = expectPanoramaRecord("ruler") * 10.0F;
  for (int32_t i = 0; i < HPansweepImageArea::kScales; ++i) {
    SCOPED_TRACE(i);
    const HCurveScale* scale = area->GetScale(i);
    ASSERT_NE(scale, nullptr);
    ASSERT_NE(scale->GetPattern(), nullptr);
    EXPECT_TRUE(scale->GetPattern()->IsShown());
    const Ticks& ticks = scale->GetTickPoints();
    ASSERT_GE(ticks.size(), 3U) << "a panorama of several centimetres";
    const int32_t n = wide->GetQueryProxy()->GetTraceLength(i);
    ASSERT_GT(n, 0);
    std::vector<int16_t> tx(static_cast<size_t>(n)), ty(static_cast<size_t>(n));
    std::vector<int32_t> td(static_cast<size_t>(n));
    ASSERT_TRUE(wide->GetQueryProxy()->GetTrace(i, n, tx.data(), ty.data(), td.data()));
    // The path's points lie a step of 8 columns of panorama apart, so each
    // tick stands within one such step of its centimetre (and a screen
    // pixel, where the zoomed point was cut to one).
    const float step = (8 * p.View(0).zoom + 1) * mmPerScreenPixel;
    for (size_t k = 1; k < ticks.size(); ++k) {
      const float mm = static_cast<float>(tx[static_cast<size_t>(ticks[k])] - tx[static_cast<size_t>(ticks[k - 1])]) *
                       mmPerScreenPixel;
      EXPECT_NEAR(mm, 10.0F, step) << "tick " << k;
    }
  }
  EXPECT_GT(scalePixels(), 3 * 100) << "the scales on the screen";
  Press(53725);
  Pump();
  EXPECT_EQ(area->GetScale(0), nullptr);
  EXPECT_EQ(scalePixels(), 0) << "the scales off the screen";
  // "Fit Size" fits the whole panorama again; "Actual Size" back to 1:1.
  Press(53434);
  EXPECT_NEAR(p.View(0).zoom, fit, fit * 0.01F) << "fitted";
  Press(53433);
  EXPECT_FLOAT_EQ(p.View(0).zoom, 1.0F) << "actual size again";

  // "Review Cine": the sweep's B frames on the frozen B picture, reviewed
  // by the trackball; Update shows the panorama again, as it stood.
  const std::vector<uint32_t> panoramaScreen = ScreenArea::Layer();
  Press(53436);
  ASSERT_EQ(Mode(), HWideViewFrameBrowseMode::kId);
  EXPECT_TRUE(Eventually([&] { return ScreenArea::Layer() != panoramaScreen; })) << "the B picture in its place";
  {
    const auto* set = reinterpret_cast<const HAppImgSet*>(asker.SendMail(HImgProxyForApp::kObjectId, APP_IMG_QUERY_SET, 0, 0));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->count, 1);
    EXPECT_NE(set->items[0]->type, APP_IMG_REC_WIDE_VIEW) << "the B picture is measured while browsing";
  }
  EXPECT_EQ(FindObjectById(VIEW_ID_PANSWEEP), nullptr) << "the B picture's views instead";
  const std::vector<uint32_t> browsed = ScreenArea::Layer();
  PostUiInput(HModeKeyCtrl::kUpdateItem, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == HWideViewReconstructMode::kId; })) << "Update: the panorama again";
  ASSERT_TRUE(Eventually([&] { return ScreenArea::Layer() != browsed; }));
  Pump();
  expectScreenIsTheModel("again");
  EXPECT_NE(FindObjectById(HWVZoomCtrl::kObjectId), nullptr) << "the panorama comes back unzoomed";

  // F10 keeps the panorama as a still: no frames, its record with the
  // picture, the view and the values it is measured with.
  const HFuncItemCatalog& items = GetFuncItemCatalog();
  EXPECT_FALSE(items.IsItemMasked(HWideViewReconstructMode::kReturnToCaptureItem)) << "a capture to go back to";
  const float savedScale = expectPanoramaRecord("saved");
  const AuxImaging::HAuxViewPara savedView = p.View(0);
  Key(SDLK_F10);
  std::vector<std::filesystem::path> stills;
  ASSERT_TRUE(Eventually([&] {
    stills = SavedStills(root.Path());
    return !stills.empty();
  })) << "F10 kept no still";
  ASSERT_EQ(stills.size(), 1U);
  {
    // As the independent reader reads it.
    const ProgramResult read = ReadOwnImageFile(stills[0]);
    ASSERT_EQ(read.status, 0) << read.out;
    uint64_t sum = 0;
    for (const uint8_t v : stitched) sum += v;
    EXPECT_NE(read.out.find("kind SFR\n"), std::string::npos) << read.out;
    EXPECT_NE(read.out.find("display-code 0x8001\n"), std::string::npos) << read.out;
    EXPECT_EQ(read.out.find("bc-part"), std::string::npos) << read.out;
    EXPECT_NE(read.out.find("wv-image " + std::to_string(w) + "x" + std::to_string(h) + " sum=" + std::to_string(sum)),
              std::string::npos)
        << read.out;
    EXPECT_NE(read.out.find("frame-region empty\n"), std::string::npos) << read.out;
    EXPECT_NE(read.out.find("\ncover "), std::string::npos) << "the strip's thumbnail: " << read.out;
  }
  {
    std::string relative = std::filesystem::relative(stills[0], root.Host("D:\\")).string();
    std::replace(relative.begin(), relative.end(), '/', '\\');
    HCineFileContent kept;
    ASSERT_TRUE(kept.Load("D:\\" + relative, nullptr));
    EXPECT_EQ(kept.info.fileKind, 1);
    EXPECT_EQ(kept.display.values[0], HWideViewReconstructMode::kId);
    EXPECT_EQ(kept.parts.bcCount, 0) << "no frames";
    ASSERT_EQ(kept.images.wvPresent, 1);
    const HWVImgParaRec& r = kept.images.wv;
    EXPECT_STREQ(r.probeName, wide->GetParaRec().probeName);
    EXPECT_EQ(r.depthScale, wide->GetParaRec().depthScale);
    EXPECT_EQ(r.displayScale, wide->GetParaRec().displayScale);
    EXPECT_EQ(r.zoomFactor, savedView.zoom);
    EXPECT_EQ(std::vector<int32_t>({r.rotation, r.pan[0], r.pan[1]}),
              std::vector<int32_t>({savedView.angle, savedView.panX, savedView.panY}));
    ASSERT_EQ(r.EngineState().size(), stitched.size() + 8);
    EXPECT_TRUE(std::equal(stitched.begin(), stitched.end(), r.EngineState().begin() + 8)) << "the panorama itself";
    EXPECT_GT(r.StoredTrace(0).length, 0) << "the scales' paths";
  }
  // Sent to a USB stick, the panorama still goes out as a JPEG picture and
  // as a DICOM image of the picture it was kept with (its cover), as the
  // peers read them.
  {
    // The DICOM conversion asks the application thread on its idle ticks.
    const TickTimer ticks;
    UsbStick stick(root.Path() + "/usbstick");
    ASSERT_NE(stick.letter, 0);
    std::string relative = std::filesystem::relative(stills[0], root.Host("D:\\")).string();
    std::replace(relative.begin(), relative.end(), '/', '\\');
    const std::string still = "D:\\" + relative;
    HDIB cover;
    HDibPixelHolder holder;
    ASSERT_TRUE(HSysFileHandler::ReadCoverPicture(still.c_str(), cover, holder, 0));
    const std::string size = std::to_string(cover.GetWidth()) + " " + std::to_string(cover.GetHeight());
    const auto send = [&](int32_t type, const char* extension) -> std::string {
      HPatientRecord current;
      HPatientManager::Instance()->GetCurrentRecord(current);
      HPatientArchives* archives = HPatientArchivesManager::Instance()->GetCurrentArchives(nullptr);
      if (!archives) return "";
      HExamNodeData exam;
      exam.TAG_PatientIndex = current.basic->TAG_PatientIndex;
      exam.TAG_StudyIndex = current.study->TAG_StudyIndex;
      exam.TAG_SeriesIndex = current.series->TAG_SeriesIndex;
      exam.TAG_PatientID = current.basic->TAG_PatientID;
      const std::string folder = archives->GetFolder();
      HPatientArchivesManager::Instance()->ReleaseArchives(archives);
      // The Send To dialog's choice made: the USB stick, one picture type.
      HSendRequest request;
      request.medium = SEND_MEDIUM_USB;
      request.destination = std::string(1, stick.letter) + ":";
      request.singleType = type;
      if (!request.Queue({ExamInfoOf(exam, folder, {still})}, nullptr)) return "";
      std::string sent;
      Eventually([&] {
        for (const auto& e : std::filesystem::recursive_directory_iterator(root.Path() + "/usbstick"))
          if (e.path().extension() == extension) sent = e.path().string();
        return !sent.empty();
      });
      return sent;
    };
    const std::string jpeg = send(SEND_TYPE_JPG, ".JPG");
    ASSERT_FALSE(jpeg.empty()) << "no JPEG picture on the stick";
    const ProgramResult ppm = RunProgram({"djpeg", "-pnm", jpeg});
    ASSERT_EQ(ppm.status, 0);
    EXPECT_EQ(ppm.out.substr(0, 3 + size.size()), "P6\n" + size) << "the cover's size";
    const std::string dicom = send(SEND_TYPE_DCM, ".DCM");
    ASSERT_FALSE(dicom.empty()) << "no DICOM image on the stick";
    const ProgramResult dump = RunProgram({"dcmdump", "+P", "0008,0060", "+P", "0028,0010", "+P", "0028,0011", dicom});
    ASSERT_EQ(dump.status, 0) << dump.out;
    for (const std::string& field : {std::string("[US]"), "US " + std::to_string(cover.GetHeight()),
                                     "US " + std::to_string(cover.GetWidth())})
      EXPECT_NE(dump.out.find(field), std::string::npos) << field << " in\n" << dump.out;
    const ProgramResult pnm = RunProgram({"dcmj2pnm", "--write-raw-pnm", dicom});
    ASSERT_EQ(pnm.status, 0) << "dcmj2pnm cannot decode it";
    EXPECT_EQ(pnm.out.substr(0, 3 + size.size()), "P6\n" + size) << "dcmj2pnm's picture";
    // Both pictures are the panorama's screen: the same bytes (the JPEG
    // within its loss) where the panorama stands.
    const size_t jpegAt = ppm.out.size() - size_t(3) * cover.GetWidth() * cover.GetHeight();
    const size_t dicomAt = pnm.out.size() - size_t(3) * cover.GetWidth() * cover.GetHeight();
    int64_t far = 0;
    for (int32_t y = savedView.y; y < savedView.y + savedView.height; y += 7)
      for (int32_t x = savedView.x; x < savedView.x + savedView.width; x += 7) {
        const size_t at = (static_cast<size_t>(y) * cover.GetWidth() + x) * 3;
        far += std::abs(static_cast<uint8_t>(ppm.out[jpegAt + at]) - static_cast<uint8_t>(pnm.out[dicomAt + at])) > 48;
      }
    EXPECT_LT(far, 100) << "the JPEG and the DICOM pictures differ";
  }

  // Ctrl+S keeps the frozen cine: the whole sweep's B frames, and beside
  // them the panorama stitched from them.
  const int32_t sweepFrames = HCineInterface::GetInstance().GetFrozenRange(HCineFamily::Bc, 0).count;
  ASSERT_GT(sweepFrames, 10);
  Key(SDLK_s, kCtrl);
  std::vector<std::string> cines;
  ASSERT_TRUE(Eventually([&] {
    cines = SavedCineFiles(root);
    return !cines.empty();
  })) << "Ctrl+S kept no cine";
  ASSERT_EQ(cines.size(), 1U);
  EXPECT_EQ(Mode(), HWideViewReconstructMode::kId);
  {
    const ProgramResult read = ReadOwnImageFile(cines[0]);
    ASSERT_EQ(read.status, 0) << read.out;
    uint64_t sum = 0;
    for (const uint8_t v : stitched) sum += v;
    for (const std::string& line :
         {std::string("kind MFR\n"), std::string("display-code 0x8001\n"),
          std::string("bc-part 0 position="), "wv-image " + std::to_string(w) + "x" + std::to_string(h) + " sum=" + std::to_string(sum)})
      EXPECT_NE(read.out.find(line), std::string::npos) << line << " in\n" << read.out;
    std::string relative = std::filesystem::relative(cines[0], root.Host("D:\\")).string();
    std::replace(relative.begin(), relative.end(), '/', '\\');
    HCineFileContent kept;
    ASSERT_TRUE(kept.Load("D:\\" + relative, nullptr));
    EXPECT_EQ(kept.info.fileKind, 2);
    ASSERT_EQ(kept.parts.bcCount, 1);
    EXPECT_EQ(kept.parts.bc[0].frameCount, sweepFrames) << "the whole sweep";
    ASSERT_EQ(kept.images.wvPresent, 1);
    ASSERT_EQ(kept.images.wv.EngineState().size(), stitched.size() + 8);
    EXPECT_TRUE(std::equal(stitched.begin(), stitched.end(), kept.images.wv.EngineState().begin() + 8));
  }

  // The row again: B, scanning in its picture.
  ToggleFreeze();
  ASSERT_FALSE(Frozen());
  ASSERT_TRUE(Eventually([] { return Mode() == HWideViewCaptureMode::kId; })) << "unfrozen, a new capture";
  EXPECT_TRUE(switchedOn()) << "frozen and reviewed, still the wide view";
  {
    const auto* set = reinterpret_cast<const HAppImgSet*>(asker.SendMail(HImgProxyForApp::kObjectId, APP_IMG_QUERY_SET, 0, 0));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->count, 0) << "live again, nothing stands still to measure";
  }
  // Left sweeping, the capture ends by itself once it has filled the B
  // cine, as a freeze ends it; unfrozen, the next capture is ready. The
  // system's axis setting on, that panorama shows its curved scales on the
  // screen without the key.
  EXPECT_EQ(HelpText(), HWideViewCaptureMode::kReadyPrompt);
  asker.SendMail(SYSTEM_STORE_ID, HPansweepAxisDispSwitch::kSystemAxisMail, ParaOp::kSet, 1);
  Update();
  ASSERT_TRUE(Eventually(Frozen, 60)) << "a full B cine does not end the capture";
  ASSERT_TRUE(Eventually([] { return Mode() == HWideViewReconstructMode::kId; })) << "no result display";
  {
    auto* shown = dynamic_cast<HPansweepImageView*>(FindObjectById(VIEW_ID_PANSWEEP));
    ASSERT_NE(shown, nullptr);
    auto* scales = dynamic_cast<HPansweepImageArea*>(shown->GetImageArea());
    ASSERT_NE(scales, nullptr);
    EXPECT_TRUE(Eventually([&] { return scales->GetScale(0) != nullptr; })) << "the system's setting shows no scales";
    Pump();
    EXPECT_GT(scalePixels(), 3 * 100) << "the scales on the screen";
  }
  asker.SendMail(SYSTEM_STORE_ID, HPansweepAxisDispSwitch::kSystemAxisMail, ParaOp::kSet, 0);
  {
    HCineMemoryAccess cine(CINE_KIND_2D, 0);
    ASSERT_TRUE(cine);
    EXPECT_EQ(cine->GetFrameCount(), cine->GetCapacity()) << "frozen before the cine was full";
  }
  ToggleFreeze();
  ASSERT_FALSE(Frozen());
  ASSERT_TRUE(Eventually([] { return Mode() == HWideViewCaptureMode::kId; })) << "unfrozen, a new capture";
  {
    // The help bar tells the hand how it slides: held still, then faster
    // than the stitching can follow, then at the steady pace again. Leaving
    // mid-sweep takes the prompt along.
    auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
    ASSERT_NE(probe, nullptr);
    Update();
    ASSERT_EQ(Capturing(), 1);
    // Held still where the hand stands (sent back to the tissue's start it
    // would make a frame that fits nowhere, which the stitching leaves out,
    // and every frame after it); faster from there; the steady pace again
    // from the start, near where the stitching's last frame lies.
    struct Pace {
      int32_t linesPerFrame, span;
      bool fromStart;
      const char* prompt;
    };
    const Pace paces[] = {{0, 0, false, HWideViewCaptureMode::kTooSlowPrompt},
                          {p.m_LineCount, 4096, false, HWideViewCaptureMode::kTooFastPrompt},
                          {HAuxImagePara::kSweepLinesPerFrame, 1024, true, HWideViewCaptureMode::kCapturingPrompt}};
    const auto setPace = [&](const Pace& pace) {
      if (pace.fromStart) {
        probe->SetSliding(pace.linesPerFrame, pace.span);
      } else {
        probe->ChangeSlidePace(pace.linesPerFrame, pace.span);
      }
    };
    // The stitching judges the pace from the frames it has taken; on a
    // loaded machine it falls behind the B cine, whose filling ends the
    // capture: a capture that ends before the pace is judged is started
    // again at the same pace.
    auto captureAgain = [&] {
      ASSERT_TRUE(Eventually(Frozen, 60)) << "a full B cine does not end the capture";
      ToggleFreeze();
      ASSERT_TRUE(Eventually([] { return Mode() == HWideViewCaptureMode::kId; })) << "unfrozen, a new capture";
      Update();
      ASSERT_EQ(Capturing(), 1);
    };
    for (const Pace& pace : paces) {
      setPace(pace);
      bool shown = false;
      for (int32_t capture = 0; capture < 3 && !shown; ++capture) {
        // A sweep started again starts the hand at the program's pace.
        if (capture > 0) {
          captureAgain();
          setPace(pace);
        }
        Eventually([&] { return HelpText() == pace.prompt || Capturing() != 1; }, 20);
        shown = HelpText() == pace.prompt;
      }
      EXPECT_TRUE(shown) << pace.linesPerFrame << " lines a frame: " << HelpText();
    }
    if (Capturing() != 1) captureAgain();
  }
  Press(MENU_FUNC_LORVEX);
  ASSERT_EQ(Mode(), 0x1101);
  EXPECT_EQ(HelpText(), "") << "the sweep's prompt outlives the wide view";
  EXPECT_TRUE(Eventually(BGainTakesTouches)) << "left mid-sweep, B's gain takes no touch";
  EXPECT_FALSE(switchedOn());
  const int32_t frames = BFrames();
  EXPECT_TRUE(Eventually([&] { return BFrames() > frames + 3; })) << "B does not scan after the wide view";

  // The strip's thumbnail opens the kept panorama, over a new capture's:
  // the result display with the picture, view and scale it was kept with,
  // and the calipers measure with that scale.
  HImageListWindow* strip = ImageStrip();
  ASSERT_NE(strip, nullptr);
  ASSERT_TRUE(Eventually([&] { return strip->GetThumbCtrl()->GetRowCount() == 2; })) << "no thumbnails";
  auto rowOf = [&](const char* extension) {
    std::string path;
    for (int32_t row = 0; row < strip->GetThumbCtrl()->GetRowCount(); ++row)
      if (strip->GetThumbCtrl()->GetPath(row, path) && std::filesystem::path(path).extension() == extension) return row;
    return -1;
  };
  ASSERT_GE(rowOf(".SFR"), 0);
  ActivateStripThumbnail(*strip, rowOf(".SFR"));
  Pump();
  ASSERT_TRUE(Eventually([] { return Mode() == HWideViewReconstructMode::kId; })) << "the panorama's display";
  pano = p.GetImage(w, h);
  ASSERT_NE(pano, nullptr);
  ASSERT_EQ(static_cast<size_t>(w) * h, stitched.size());
  EXPECT_TRUE(std::equal(stitched.begin(), stitched.end(), pano)) << "the kept panorama";
  EXPECT_EQ(p.View(0).zoom, savedView.zoom);
  EXPECT_EQ(std::vector<int32_t>({p.View(0).angle, p.View(0).panX, p.View(0).panY}),
            std::vector<int32_t>({savedView.angle, savedView.panX, savedView.panY}));
  ASSERT_TRUE(Eventually([&] { return ScreenArea::Layer() != browsed; }));
  Pump();
  expectScreenIsTheModel("reopened");
  EXPECT_FLOAT_EQ(expectPanoramaRecord("reopened"), savedScale);
  Key(SDLK_c, 4);
  ASSERT_TRUE(Eventually([&] { return layer->GetCaliper() != nullptr; })) << "no calipers on the kept panorama";
  EXPECT_FLOAT_EQ(layer->GetCaliper()->GetMmPerPixel(), savedScale * 10.0F);
  Key(SDLK_c, 4);
  ASSERT_TRUE(Eventually([&] { return layer->GetCaliper() == nullptr; }));
  EXPECT_TRUE(items.IsItemMasked(HWideViewReconstructMode::kReturnToCaptureItem)) << "a kept panorama has no capture";
  // The kept cine opens on its panorama, and "Review Cine" browses its
  // sweep's frames. The engine as a fresh start has it (no sweep placed its
  // views): the panorama still takes the B picture's place.
  p.ResetAll();
  ASSERT_GE(rowOf(".MFR"), 0);
  ActivateStripThumbnail(*strip, rowOf(".MFR"));
  Pump();
  ASSERT_TRUE(Eventually([] { return Mode() == HWideViewReconstructMode::kId; })) << "the cine's panorama";
  EXPECT_EQ(std::vector<int32_t>({p.View(0).x, p.View(0).y, p.View(0).width, p.View(0).height}),
            std::vector<int32_t>({savedView.x, savedView.y, savedView.width, savedView.height}));
  pano = p.GetImage(w, h);
  ASSERT_NE(pano, nullptr) << "no panorama from the cine";
  ASSERT_EQ(static_cast<size_t>(w) * h, stitched.size());
  EXPECT_TRUE(std::equal(stitched.begin(), stitched.end(), pano)) << "the cine's panorama";
  Press(53436);
  ASSERT_EQ(Mode(), HWideViewFrameBrowseMode::kId);
  EXPECT_EQ(HCineInterface::GetInstance().GetFrozenRange(HCineFamily::Bc, 0).count, sweepFrames) << "the sweep browsed";
  // Live again the file's review ends, and the grey with it.
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  EXPECT_TRUE(Eventually([&] { return !items.IsItemMasked(HWideViewReconstructMode::kReturnToCaptureItem); }));
}

// On the convex probe the hand slides the curved face across the tissue:
// the tissue moves under the whole fan by the hand's travel, so each frame
// stands a whole number of the hand's steps along, the panorama is as long
// as the hand went, the point targets stand 10 mm apart down it and the
// phantom's straight vessel, sloping 30 degrees down towards the sweep,
// runs straight at that slope down the panorama's columns, all on the B
// picture's scale. A face turned about the fan's apex instead would move
// the deep tissue further than the shallow one, and its frames would fit
// nowhere.
TEST_F(WideViewConvexLive, TheSlidFanStitchesAPanoramaOfTheTissuesTrueShape) {
  HViewRect rect;
  ExpectBImaging(rect);
  HAuxImagePara& p = HAuxImagePara::Instance();
  // The hand goes 40 mm and stands: the point targets, the cyst and the
  // inclusion stay in the fan that far.
  Slid slid;
  ASSERT_NO_FATAL_FAILURE(SlideTheFan(40.0, slid));
  const double bPixelMm = slid.bPixelMm, handMm = slid.handMm, handPx = handMm / bPixelMm;
  const int32_t frames = slid.frames;
  int32_t w = 0, h = 0;
  const uint8_t* pano = p.GetImage(w, h);
  ASSERT_NE(pano, nullptr) << "no panorama after the sweep";
  ASSERT_GT(p.FrameTableSize(), 5);
  std::printf("convex sweep: %d frames, the hand %.3f mm (%.2f px) a frame, %.4f mm a pixel, panorama %d x %d\n",
              p.FrameTableSize(), handMm, handPx, bPixelMm, w, h);
  // Each move of whole steps is found within a pixel, and the moves add up
  // to the hand's way.
  const auto [handSteps, lastPlace] = ExpectFramesMoveByWholeSteps(p, handPx, 1.0, true);
  // The sweep's first frame is one the hand reached already on its way;
  // from there the moves add up to the rest of it.
  const int32_t before = HandStepsAtTheFirstFrame(p);
  ASSERT_GE(before, 0) << "the sweep's first frame is not in the acquisition cine";
  EXPECT_EQ(before + handSteps, frames) << "the hand's steps to the end of its way";
  EXPECT_NEAR(lastPlace * bPixelMm, handSteps * handMm, 1.0) << handSteps << " steps of " << handMm << " mm";
  {
    // The point targets down the first frame stand 10 mm apart on the B
    // picture's scale, below the curved face, whose middle lies lowest: the
    // deepest first echo across the middle third of the first frame.
    int32_t face = 0;
    for (int32_t x = p.RoiWidth() / 3; x < 2 * p.RoiWidth() / 3 && x < w; ++x) {
      int32_t y = 0;
      while (y < h && pano[static_cast<size_t>(y) * w + x] == 0) ++y;
      if (y < h) face = std::max(face, y);
    }
    // They lie down one column: the one of the brightest echo below the
    // face, give or take 1.5 mm (elsewhere a speckle as coarse as the beam
    // may stand out as far as a deep target).
    int32_t column = 0;
    uint8_t brightest = 0;
    for (int32_t y = face + static_cast<int32_t>(2.0 / bPixelMm); y < h; ++y)
      for (int32_t x = 0; x < std::min(w, p.RoiWidth()); ++x)
        if (const uint8_t v = pano[static_cast<size_t>(y) * w + x]; v > brightest) brightest = v, column = x;
    const int32_t reach = static_cast<int32_t>(1.5 / bPixelMm), from = std::max(column - reach, 0);
    const std::vector<double> middles =
        TargetRows(pano + from, w, h, std::min({w, p.RoiWidth(), column + reach + 1}) - from, bPixelMm, face);
    ASSERT_GE(middles.size(), 4U) << "fewer than four point targets";
    for (size_t k = 1; k < middles.size(); ++k)
      EXPECT_NEAR((middles[k] - middles[k - 1]) * bPixelMm, 10.0, 0.3) << "targets " << k - 1 << " and " << k;
  }
  // The lumen down the columns from the first frame's middle on (the cyst,
  // as dark, lies left of the middle): in each column the first darkest
  // 3 mm between the tissue 4 to 7 mm above and below (the lumen is 7 mm
  // high), not beside the black outside the scan; each over 1 mm across,
  // wider than a speckle near the lumen.
  const int32_t side = std::max(static_cast<int32_t>(0.5 / bPixelMm), 1);
  const auto mean = [&](int32_t x, int32_t y0, int32_t y1) {
    double sum = 0;
    int32_t count = 0;
    for (int32_t c = std::max(x - side, 0); c <= std::min(x + side, w - 1); ++c)
      for (int32_t y = y0; y < y1; ++y) sum += pano[static_cast<size_t>(y) * w + c], ++count;
    return sum / std::max(count, 1);
  };
  const auto rows = [&](double mm) { return static_cast<int32_t>(std::lround(mm / bPixelMm)); };
  const int32_t band = std::max(rows(3.0), 3);
  std::vector<double> xs, zs;
  // Column by column the lumen is followed: within 2 mm of where the last
  // column had it (a dark speckle elsewhere is no lumen).
  double last = -1;
  for (int32_t x = p.RoiWidth() / 2; x < w; ++x) {
    double best = 1e9, at = -1;
    // The scan's last row down the column.
    int32_t bottom = h - 1;
    while (bottom > 0 && pano[static_cast<size_t>(bottom) * w + x] == 0) --bottom;
    for (int32_t y = rows(7.0); y + band + rows(7.0) < h; ++y) {
      if (last >= 0 && std::fabs(y + band / 2.0 - last) > rows(2.0)) continue;
      const double m = mean(x, y, y + band);
      if (m >= best) continue;
      const int32_t centre = y + band / 2;
      const double tissue =
          std::min(mean(x, centre - rows(7.0), centre - rows(4.0)), mean(x, centre + rows(4.0), centre + rows(7.0)));
      if (tissue > 0 && centre + rows(7.0) <= bottom && m < 0.5 * tissue) best = m, at = y + band / 2.0;
    }
    if (at >= 0) xs.push_back(x * bPixelMm), zs.push_back(at * bPixelMm), last = at;
  }
  ASSERT_GT(xs.size(), 2U) << "no lumen in the panorama's middle";
  const double span = xs.back() - xs.front();
  EXPECT_GT(span, 20.0) << "the vessel followed over only " << span << " mm";
  double n = 0, sx = 0, sz = 0, sxx = 0, sxz = 0;
  for (size_t i = 0; i < xs.size(); ++i) n += 1, sx += xs[i], sz += zs[i], sxx += xs[i] * xs[i], sxz += xs[i] * zs[i];
  const double slope = (n * sxz - sx * sz) / (n * sxx - sx * sx), cut = (sz - slope * sx) / n;
  double worst = 0;
  for (size_t i = 0; i < xs.size(); ++i) worst = std::max(worst, std::fabs(zs[i] - (cut + slope * xs[i])));
  std::printf("the lumen over %.1f mm: %.2f mm down a mm across (%.1f degrees), at most %.2f mm off the line\n", span,
              slope, std::atan(slope) * 180 / 3.14159265358979, worst);
  EXPECT_NEAR(std::atan(slope) * 180 / 3.14159265358979, 30.0, 2.0) << "the vessel's slope on the panorama";
  // The darkest band finds the lumen within about a speckle, which the
  // beam makes a millimetre wide at the vessel's depth.
  EXPECT_LT(worst, 1.5) << "the vessel bends on the panorama";
}

// A long sweep over a limb: the fan slides 110 mm, far past the phantom's
// point targets, cyst and inclusion, over tissue that only its speckle
// tells apart, and the panorama grows with the hand all the way: each
// frame a whole number of the hand's steps along, the frames covering the
// hand's whole way from the sweep's first frame on, however late the
// capture took that one, the panorama as long as the hand went.
TEST_F(WideViewConvexLive, ALongSweepsPanoramaGrowsAsFarAsTheHandWent) {
  HViewRect rect;
  ExpectBImaging(rect);
  HAuxImagePara& p = HAuxImagePara::Instance();
  Slid slid;
  ASSERT_NO_FATAL_FAILURE(SlideTheFan(110.0, slid));
  const double handPx = slid.handMm / slid.bPixelMm;
  int32_t w = 0, h = 0;
  ASSERT_NE(p.GetImage(w, h), nullptr) << "no panorama after the sweep";
  std::printf("long convex sweep: %d frames placed, the hand %d steps of %.3f mm, panorama %d x %d\n",
              p.FrameTableSize(), slid.frames, slid.handMm, w, h);
  const auto [handSteps, lastPlace] = ExpectFramesMoveByWholeSteps(p, handPx, 1.0, true);
  const int32_t before = HandStepsAtTheFirstFrame(p);
  ASSERT_GE(before, 0) << "the sweep's first frame is not in the acquisition cine";
  std::printf("the sweep's first frame %d steps along the hand's way\n", before);
  EXPECT_EQ(before + handSteps, slid.frames) << "the panorama stops short of the hand's way";
  EXPECT_NEAR(lastPlace * slid.bPixelMm, handSteps * slid.handMm, 2.0) << handSteps << " steps";
  EXPECT_NEAR((w - p.RoiWidth()) * slid.bPixelMm, handSteps * slid.handMm, 2.0) << "the panorama's length";
}

// The capture takes the sweep's frames at the wide view's own rate, 20 a
// second, however fast the probe scans. Counted on the probe's clock: each
// frame of the acquisition cine from the sweep's first on carries, in its
// first line's header, the probe's millisecond stamp and frame counter; the
// stamps of the frames taken lie 50 ms a frame apart on the whole, and the
// counter shows the frames the probe sent between them that were not taken.
// A stalled imaging thread takes fewer (the capture does not catch up), so
// the frames may lie a little further apart, never closer: over five
// seconds a late start or end weighs little.
TEST_F(WideViewConvexLive, TheCaptureTakesTwentyFramesASecondOfTheProbesClock) {
  constexpr int32_t kFrames = 100;
  Press(MENU_FUNC_LORVEX);
  ASSERT_EQ(Mode(), HWideViewCaptureMode::kId);
  Update();
  ASSERT_EQ(Capturing(), 1);
  struct Taken {
    uint32_t counter;
    uint16_t stamp;
  };
  std::vector<Taken> taken;
  // The sweep's frames: the capture writes only the frames it takes, so the
  // newest frames of the acquisition cine, as many as the sweep's B cine
  // (emptied when the capture started) holds.
  const auto read = [&] {
    taken.clear();
    int32_t kept = 0;
    if (HCineMemoryAccess display(CINE_KIND_2D, 0); display) kept = display->GetFrameCount();
    HCineMemoryAccess cine(CINE_KIND_PRE_2D, 0);
    constexpr int32_t kLine = AuxImaging::HWideCapBuf::kFrameHeaderBytes;
    if (!cine || kept <= 0 || cine->GetFrameSize() <= kLine + HSimPhantom::kHeaderBytes) return false;
    const int32_t first = cine->GetLastIndex() - kept + 1;
    if (first < cine->GetFirstIndex()) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(cine->GetFrameSize()));
    for (int32_t i = first; i <= cine->GetLastIndex(); ++i) {
      if (!cine->ReadFrame(bytes.data(), cine->GetFrameSize(), i)) return false;
      taken.push_back({HSimProbe::LineCounter(bytes.data() + kLine),
                       static_cast<uint16_t>(bytes[kLine + 6] | bytes[kLine + 7] << 8)});
    }
    return true;
  };
  ASSERT_TRUE(Eventually([&] { return read() && static_cast<int32_t>(taken.size()) >= kFrames; }, 60))
      << "the capture keeps " << taken.size() << " frames";
  Update();
  ASSERT_TRUE(Eventually(Frozen)) << "the second Update does not end the capture";
  ASSERT_TRUE(read());
  const auto n = static_cast<int32_t>(taken.size());
  // The stamps wrap after 65.536 s; the frames follow each other far sooner.
  int64_t span = 0, sent = 0;
  for (int32_t i = 1; i < n; ++i) {
    const auto gap = static_cast<uint16_t>(taken[size_t(i)].stamp - taken[size_t(i - 1)].stamp);
    const uint32_t counted = (taken[size_t(i)].counter - taken[size_t(i - 1)].counter) & 0x1FFFFFF;
    EXPECT_GE(counted, 1u) << "frame " << i << " was taken twice";
    span += gap;
    sent += counted;
  }
  const double perFrame = static_cast<double>(span) / (n - 1), probeMs = static_cast<double>(span) / sent;
  std::printf("%d frames taken over %lld ms of the probe's clock (%.2f ms a frame); the probe sent %lld (%.2f ms "
              "a frame)\n",
              n, static_cast<long long>(span), perFrame, static_cast<long long>(sent), probeMs);
  EXPECT_GE(sent, (n - 1) * 5 / 4) << "the probe scans no faster than the capture takes: nothing to show";
  EXPECT_GE(perFrame, 47.5) << "more than 20 frames a second";
  EXPECT_LE(perFrame, 57.5) << "far fewer than 20 frames a second";
}
