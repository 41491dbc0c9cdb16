// The render display in the whole program on the simulated mechanical
// volume probe: the 3D/4D key (F12) shows the live preview, [Update] (F6)
// starts the capture and shows the rendered volume in the imaging area, the trackball turns it (a quick
// working copy, then the full picture once it rests), and the key again
// goes back to B with the area given back to the scan.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "AppFixture.h"
#include "DialogSteps.h"
#include "GrayCurveSteps.h"
#include "LoginSteps.h"
#include "PointerClick.h"
#include "SweepWedge.h"
#include "PhysioLamps.h"
#include "UsbStick.h"
#include "support/RunProgram.h"
#include "zivudid/application/periapp/player/HAnimationHandler.h"
#include "zivudid/application/UltraSys/Image/Volume/HVolumeFrameCollector.h"
#include "zivudid/application/UltraSys/Para/HSysCtrlFacade.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/imgpreset/HExamImgDlg.h"
#include "zivudid/application/preset/imgpreset/HPresetPageBase.h"
#include "zivudid/component/imaging/presets/HExamImgPresetServer.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/component/imaging/cine/HCinePartition.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/cine/HCinePlayerCtrl.h"
#include "zivudid/component/imaging/cine/HCinemaState.h"
#include "zivudid/component/imaging/cine/HReviewFileState.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/application/colormap/HGrayMapStore.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "VolumeProbeFixture.h"
#include "zivudid/component/VolumeImaging/HVolumeCapture.h"
#include "zivudid/component/VolumeImaging/HVolumeDataBuffer.h"
#include "zivudid/component/VolumeImaging/HVolumeDataClip.h"
#include "zivudid/component/VolumeAlgorithm/screens/H3DAutoRotation.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeCutModel.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeCutTools.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderFuncSelection.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderImage.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeInchingVoi.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderKeyPad.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeImageAxis.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeVoiFinder.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderEngineAdapter.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/VolumeImaging/HVolumeRoi.h"
#include "zivudid/application/UltraSys/HImgProxyForApp.h"
#include "zivudid/application/UltraSys/HProbeSlotManager.h"
#include "zivudid/application/UltraSys/Para/HVolumeCaptureFrontEnd.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/HPowerIds.h"
#include "src/kernel/KernelGlue.h"
#include "support/GoldenFrame.h"
#include "zivudid/application/Gui/HMultiButtonElem.h"
#include "zivudid/application/Gui/HMultiButtonResManager.h"
#include "zivudid/application/Gui/HParamMultiButton.h"
#include "zivudid/application/Gui/HParamPanel.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/component/imaging/marks/HMarkControls.h"
#include "zivudid/component/imaging/marks/HModeKeyCtrl.h"
#include "zivudid/component/imaging/views/HBImageArea.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/imaging/views/HParamViewItems.h"
#include "zivudid/component/imaging/views/HVolumeParaAreas.h"
#include "zivudid/component/imaging/views/HImageAxes.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"
#include "zivudid/application/UltraSys/HPhysioCtrl.h"
#include "zivudid/component/imaging/image/HECGImg.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/application/UltraSys/UltraSys.h"
#include "zivudid/application/UltraSys/SysCtrl/HParaAdjustSwitch.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/framework/widgets/HWidget.h"
#include "zivudid/framework/widgets/HProgressBarResManager.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/application/board4d/HSimFourDBoard.h"
#include "zivudid/application/periapp/serial/HPeriPortManager.h"

namespace {

constexpr int32_t kWidth = 1368, kHeight = 768;
// The imaging area of the single display.
constexpr int32_t kAreaLeft = 160, kAreaTop = 60, kAreaWidth = 640, kAreaHeight = 480;

class VolumeRenderDisplay : public AppFixture {
 protected:
  VolumeRenderDisplay() : AppFixture(Prepare) {}
  explicit VolumeRenderDisplay(void (*prepare)(const TempRoot&)) : AppFixture(prepare) {}
  // From the B scan through the 4D preview ([Update]) to the render display
  // of the sweep.
  void EnterFourDRenderDisplay() {
  Pump();
  ASSERT_TRUE(Eventually([&] { return Lit(Area(Frame())) > 5000; }, 60)) << "no B scan before";
  Key(SDLK_F12);
  ASSERT_EQ(Mode(), 0x7002) << "the preview";
  Key(SDLK_F6);
  ASSERT_EQ(Mode(), 0x7000) << "the render display";
  }
  ~VolumeRenderDisplay() override {
    unsetenv("HALCYRA_SIM_PROBE");
    unsetenv("HALCYRA_SIM_STILL_VOLUME");
  }
  static void Prepare(const TempRoot& root) {
    WithShippedDriveC(root);
    WithProbeData(root);
    // The 4D board is the program's own simulated one.
    WithSimulatedVolumeProbe();
  }
  std::vector<uint32_t> Frame() {
    Pump();
    PresentNow();
    std::vector<uint32_t> frame;
    int32_t w = 0, h = 0;
    EXPECT_TRUE(ShippedDrivePresenter().CopyFrame(frame, w, h));
    if (const char* dump = std::getenv("HALCYRA_SCREEN_DUMP"))
      WritePngFile(std::string(dump) + "/volume" + std::to_string(m_dumps++) + ".png", frame.data(), w, h, w);
    return frame;
  }
  // The imaging area's pixels of a frame.
  static std::vector<uint32_t> Area(const std::vector<uint32_t>& frame) {
    std::vector<uint32_t> out;
    for (int32_t y = kAreaTop; y < kAreaTop + kAreaHeight; ++y)
      for (int32_t x = kAreaLeft; x < kAreaLeft + kAreaWidth; ++x) out.push_back(frame[size_t(y) * kWidth + size_t(x)]);
    return out;
  }
  static int32_t Lit(const std::vector<uint32_t>& area) {
    int32_t n = 0;
    for (uint32_t p : area) n += (p & 0xFF) > 40;
    return n;
  }
  // The rendered sections take the section colours; the scan's picture,
  // and the 3D view, are grey.
  static int32_t Coloured(const std::vector<uint32_t>& area) {
    int32_t n = 0;
    for (uint32_t p : area) n += (p >> 16 & 0xFF) != (p & 0xFF);
    return n;
  }
  // The grey pixels not black beside the sections: the 3D view's.
  static int32_t GreyLit(const std::vector<uint32_t>& area) {
    int32_t n = 0;
    for (uint32_t p : area) {
      const uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
      n += r == g && g == b && b > 0;
    }
    return n;
  }
  // The imaging area once a rendered volume (its sections drawn) stands
  // still on it, and differs from unlike when that is given: until the
  // engine's render lands the area still holds the scan's last picture,
  // which stands still too.
  bool StillVolume(std::vector<uint32_t>& area, int32_t seconds, const std::vector<uint32_t>& unlike = {}) {
    std::vector<uint32_t> last;
    return Eventually([&] {
      RunFor(500);
      area = Area(Frame());
      const bool still = Coloured(area) > 5000 && area == last && area != unlike;
      last = area;
      return still;
    }, seconds);
  }
  // The reviewed volume stays as shown: once the program has taken what
  // the review posted and the render thread's picture stands again, it is
  // still the shown one.
  bool KeptVolumeStands(const std::vector<uint32_t>& shown) {
    std::vector<uint32_t> now;
    return UntilTaken() && StillVolume(now, 60) && now == shown;
  }
  // The one still's thumbnail opened: the still (or cine) is reviewed.
  void ReviewTheOneStill(int16_t kind = HReviewFileState::kSingleFrame) {
    HImageListWindow* strip = ImageStrip();
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(Eventually([&] { return strip->GetThumbCtrl()->GetRowCount() == 1; })) << "no thumbnail";
    ActivateStripThumbnail(*strip, 0);
    Pump();
    ASSERT_TRUE(Eventually([&] { return GetReviewFileState().GetKind() == kind; }, 30)) << "the file is not reviewed";
  }
  // The sum of the voxels the engine renders, as the reader sums a kept
  // volume's.
  static uint64_t VoxelSum() {
    const HVolumeGrid grid = HVolumeRenderEngineAdapter::GetInstance().GridCopy();
    uint64_t sum = 0;
    for (const uint8_t v : grid.voxels) sum += v;
    return sum;
  }
  // The frame, the clock blanked (it moves on by itself).
  std::vector<uint32_t> Kept() {
    std::vector<uint32_t> frame = Frame();
    for (int32_t y = 0; y < kAreaTop; ++y)
      for (int32_t x = 0; x < kWidth; ++x) frame[size_t(y) * kWidth + size_t(x)] = 0x808080;
    return frame;
  }
  // The frame with only what is drawn over the live scan kept in the
  // imaging area: the scan's grey speckle changes from frame to frame, and
  // so do the scan values left of it (the frame rate).
  std::vector<uint32_t> KeptOverlay() {
    std::vector<uint32_t> frame = Kept();
    for (int32_t y = kAreaTop; y < kAreaTop + kAreaHeight; ++y)
      for (int32_t x = 0; x < kAreaLeft + kAreaWidth; ++x) {
        uint32_t& p = frame[size_t(y) * kWidth + size_t(x)];
        const uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        if (r == g && g == b) p = 0;
      }
    return frame;
  }
  // Renders land on their own thread: the frame is compared once it has
  // become the committed one (or the deadline passed).
  void ExpectGoldenScreen(const char* name, bool overlayOnly = false) {
    auto take = [&] { return overlayOnly ? KeptOverlay() : Kept(); };
    const std::string golden = std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/golden/" + name;
    std::vector<uint32_t> frame, committed;
    int32_t w = 0, h = 0;
    if (std::getenv("HALCYRA_UPDATE_GOLDEN")) {
      RunFor(1500);
      frame = take();
    } else if (ReadPngFile(golden, committed, w, h)) {
      Eventually([&] { frame = take(); return frame == committed; }, 60);
      if (frame.size() == committed.size() && frame != committed) {
        // Where they differ says what did not settle.
        int32_t left = kWidth, top = kHeight, right = -1, bottom = -1;
        for (int32_t y = 0; y < kHeight; ++y)
          for (int32_t x = 0; x < kWidth; ++x)
            if (frame[size_t(y) * kWidth + size_t(x)] != committed[size_t(y) * kWidth + size_t(x)]) {
              left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
            }
        ADD_FAILURE() << name << " differs within (" << left << ", " << top << ")-(" << right << ", " << bottom << ")";
      }
    }
    ExpectGoldenFrame(golden, frame, kWidth, kHeight);
  }
  // The trackball's steps until the pointer stands at (x, y) of the pad's
  // view; false when it never gets there.
  static bool PointPadTo(const HVolumeCutTracingPad& pad, int32_t x, int32_t y) {
    HObject asker;
    for (int32_t i = 0; i < 400; ++i) {
      const int32_t dx = pad.GetX() + x - pad.Pointer().x, dy = pad.GetY() + y - pad.Pointer().y;
      if (dx == 0 && dy == 0) return true;
      asker.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, PackStep(std::clamp(dx, -2, 2), std::clamp(dy, -2, 2)));
    }
    return false;
  }
  // A press and release of the trackball's button (the right one, or the left).
  static void ClickTrackball(bool right = false) {
    HObject asker;
    const int32_t button = right ? INPUT_MAIL_RIGHT_BUTTON : INPUT_MAIL_LEFT_BUTTON;
    asker.SendMail(MOUSE_MANAGER_ID, button, 0, 0);
    asker.SendMail(MOUSE_MANAGER_ID, button + 1, 0, 0);
  }
  // The render view's parameter area, and one of its lines as shown
  // ("none" without the line, "hidden" while it is not shown).
  static const HVolumeRenderParaArea* RenderParaArea() {
    const auto* view = dynamic_cast<const HGraphObject*>(FindObjectById(VIEW_ID_VOLUME));
    for (HGraphObject* c : view ? view->GraphChildren() : std::vector<HGraphObject*>{})
      if (const auto* area = dynamic_cast<const HVolumeRenderParaArea*>(c)) return area;
    return nullptr;
  }
  static std::string RenderParaLine(int32_t line) {
    const HVolumeRenderParaArea* area = RenderParaArea();
    const HValueItem* row = area ? area->GetRow(line) : nullptr;
    if (!row) return "none";
    return row->IsShown() ? row->GetLabel() + row->GetValueText() + row->GetUnit() : "hidden";
  }
  static HMultiButtonResManager* Bar() {
    return dynamic_cast<HMultiButtonResManager*>(FindObjectById(SOFTKEY_BAR_ID));
  }
  // Where the bar holds a function's soft key (row, column; -1 none).
  static std::pair<int32_t, int32_t> KeyPlace(int32_t funcId) {
    for (int32_t r = 0; Bar() && r < Bar()->GetRowCount(); ++r)
      for (int32_t c = 0; c < SOFTKEY_COLUMNS; ++c)
        if (HMultiButtonElem* k = Bar()->GetKey(r, c); k && k->GetFunctionId() == funcId) return {r, c};
    return {-1, -1};
  }
  static const HParamMultiButton* ParamKey(int32_t funcId) {
    const auto [row, column] = KeyPlace(funcId);
    return row < 0 ? nullptr : dynamic_cast<HParamMultiButton*>(Bar()->GetKey(row, column));
  }
  static std::string KeyValue(int32_t funcId) {
    const HParamMultiButton* key = ParamKey(funcId);
    return key && key->GetValueText() ? key->GetValueText() : "none";
  }
  // The panel's rocker key under a function's soft key, as the PC keyboard
  // gives it (Ctrl with the digit row), after turning the bar's pages
  // (Ctrl+keypad 6) until the key's row is the one the rockers press.
  void PressSoftKey(int32_t funcId) {
    constexpr uint8_t kCtrl = 4;
    const auto [row, column] = KeyPlace(funcId);
    ASSERT_GE(row, 0) << "no soft key of " << funcId;
    static constexpr int32_t kRockerUp[] = {SDLK_1, SDLK_3, SDLK_5, SDLK_7, SDLK_9};
    ASSERT_LT(column, 5) << "no rocker under column " << column;
    const auto selected = [] { return (Bar()->GetFirstRow() + Bar()->GetSelectedRow()) % Bar()->GetRowCount(); };
    for (int32_t turns = 0; selected() != row && turns < SOFTKEY_ROWS; ++turns) {
      Key(SDLK_KP_6, kCtrl);
      Pump();
    }
    ASSERT_EQ(selected(), row) << "the bar's pages never reached row " << row;
    Key(kRockerUp[column], kCtrl);
    Pump();
  }
  // The rockers reach the bar's first five columns; a key beyond them is
  // touched.
  void PressOrTouchKey(int32_t funcId) {
    if (KeyPlace(funcId).second < 5) {
      PressSoftKey(funcId);
      return;
    }
    PostUiInput(funcId, UI_CLICK, 0);
    Pump();
  }
  int32_t m_dumps = 0;
};

// Where the capture box is drawn on the screen: the bounds of the pixels in
// the box's moving colour (empty when none is).
struct HDrawnBox {
  int32_t left = kWidth, top = kHeight, right = -1, bottom = -1, pixels = 0;
};
HDrawnBox DrawnBox(const std::vector<uint32_t>& frame) {
  const auto colour = static_cast<uint32_t>(::Layout("Kavrin_MOVE_LINE_COLOR")) & 0xFFFFFF;
  HDrawnBox b;
  for (int32_t y = kAreaTop; y < kAreaTop + kAreaHeight; ++y)
    for (int32_t x = kAreaLeft; x < kAreaLeft + kAreaWidth; ++x)
      if ((frame[size_t(y) * kWidth + size_t(x)] & 0xFFFFFF) == colour) {
        b.left = std::min(b.left, x), b.top = std::min(b.top, y);
        b.right = std::max(b.right, x), b.bottom = std::max(b.bottom, y);
        ++b.pixels;
      }
  return b;
}

// The box as its adjuster holds it: first and last line, first and last
// sample.
struct HBoxWindow {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
HBoxWindow BoxWindow() {
  HBoxWindow w;
  HObject asker;
  asker.SendMail(VolumeRenderMail::kCaptureBoxId, VolumeRenderMail::kCaptureBoxRoiMail, 79, reinterpret_cast<intptr_t>(&w));
  return w;
}

// The object id of the panel that holds the box's view find: -1 when there
// is no find.
int32_t BoxFindPanel() {
  const HObject* find = FindObjectById(VolumeRenderMail::kCaptureBoxFindId);
  return !find ? -1 : find->GetParent() ? find->GetParent()->GetObjectId() : 0;
}

uint32_t ProbeRegister(int32_t r) {
  uint32_t value = 0;
  EXPECT_TRUE(HBackboneDev::Instance().ReadCtrlReg(0, r, &value, 32));
  return value;
}

// The capture the sweeps go through.
const HVolumeCapture* TheVolumeCapture() {
  return dynamic_cast<const HVolumeCapture*>(FindObjectById(HVolumeCapture::kObjectId));
}

// Cuts the 3D view's square from first to last (pixels, both ways) at once.
void CutSquareAtOnce(int32_t first, int32_t last) {
  HVolumeCutRegion square;
  square.inside = 1;
  for (int32_t y = first; y <= last; ++y) {
    square.rows.push_back(y);
    square.runs.emplace_back(first, last);
  }
  HObject asker;
  asker.SendMail(VolumeRenderMail::kRenderTransmitterId, VolumeCutMail::kCutAtOnce, 0, reinterpret_cast<intptr_t>(&square));
}

// The committed frames of the rendered volume come first in the run: the
// simulated sweep restarts on the wall clock, and a capture before it would
// change which slices the first volume holds.
TEST_F(VolumeRenderDisplay, TheKeyShowsTheVolumeAndTheTrackballTurnsIt) {
  Pump();
  ASSERT_TRUE(Eventually([&] { return Lit(Area(Frame())) > 5000; }, 60)) << "no B scan before";
  const std::vector<uint32_t> scan = Area(Frame());
  Key(SDLK_F12);
  EXPECT_EQ(Mode(), 0x7002) << "the preview";
  {
    // The box over the whole scan: the sweep takes every line and sample.
    HObject asker;
    auto* roi = reinterpret_cast<const HVolumeRoi*>(
        asker.SendMail(VolumeRenderMail::kCaptureBoxId, VolumeRenderMail::kCaptureBoxRoiMail, 9, 0));
    ASSERT_NE(roi, nullptr);
    HVolumeRoi whole = *roi;
    whole.box = {0.0F, 0.0F, 1.0F, 1.0F};
    asker.SendMail(VolumeRenderMail::kCaptureBoxId, VolumeRenderMail::kCaptureBoxRoiMail, 4, reinterpret_cast<intptr_t>(&whole));
  }
  Key(SDLK_F6);  // [Update] starts the capture
  EXPECT_EQ(Mode(), 0x7000) << "the render display";
  std::vector<uint32_t> volume;
  // The scan's picture leaves the area as the display starts: until the
  // render lands it stands black.
  ASSERT_TRUE(Eventually([&] { volume = Area(Frame()); return volume != scan && Lit(volume) > 5000; }, 120))
      << "no volume shown: " << Lit(volume) << " pixels of the phantom's echoes";
  // The B picture scans on under the volume, but without its cine: the
  // rendered volume's is the one attached.
  const auto* bImage = dynamic_cast<const HBCImg*>(FindObjectById(3737));
  ASSERT_NE(bImage, nullptr);
  EXPECT_EQ(bImage->GetCineObject(), nullptr) << "the B picture kept its cine under the volume";
  HObject asker;
  // The front end sweeps for 4D, and the line parameters were put aside
  // with the capture (the B line density among them).
  EXPECT_EQ(HFeParamFacade::GetVolumeScanKind(), 1);
  // ... with the probe's data of its 4D folder.
  ASSERT_NE(HFeParamCalc::Existing(), nullptr);
  EXPECT_EQ(HFeParamCalc::Existing()->CurPodDir(), "VV-216\\pattern0\\4D");
  EXPECT_EQ(GetFeParaInfo().ModeIndex, 1);
  constexpr int32_t kLineDensity = 3594, kLineDensityMail = 24368;
  const auto lineDensity = [&](uint8_t op, intptr_t value = 0) {
    return asker.SendMailPackParam(kLineDensity, kLineDensityMail, 0, op, value);
  };
  const intptr_t density = lineDensity(ParaOp::kQuery);
  {
    // The help bar says how to go back, and the rendered volume answers for
    // the capture it came from.
    auto* help = dynamic_cast<HHelpBarResManager*>(FindObjectById(HELP_BAR_MANAGER_ID));
    ASSERT_NE(help, nullptr);
    HHelpBar* bar = help->GetHelpBar();
    EXPECT_STREQ(bar && bar->IsShown() && bar->GetText() ? bar->GetText() : "", "Volume Update To Return");
    const auto* proxy = dynamic_cast<const HVolumeRenderImgQueryProxy*>(reinterpret_cast<const IVolumeRenderQuery*>(
        asker.SendMail(VolumeRenderMail::kRenderTransmitterId, IMG_MAIL_QUERY_PROXY, 6, 0)));
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->GetCaptureMode(), 1) << "a 4D sweep";
    EXPECT_EQ(proxy->GetCapturedSplayAngle(),
              asker.SendMail(VolumeCaptureMail::kSplayId, VolumeCaptureMail::kSplayMail, 9, 0));
    EXPECT_EQ(proxy->GetCapturedScanQuality(),
              asker.SendMail(VolumeCaptureMail::kQualityId, VolumeCaptureMail::kQualityMail, 9, 0));
    // Beside it, its values: the capture, the splay angle it was swept
    // through, the render mode.
    const HVolumeRenderParaAreaSpec names;
    EXPECT_EQ(RenderParaLine(0), names.volumeKindNames[1]);
    EXPECT_EQ(RenderParaLine(3), "Q " + names.qualityNames[proxy->GetCapturedScanQuality()]);
    EXPECT_EQ(RenderParaLine(4), "A " + std::to_string(proxy->GetCapturedSplayAngle()) + "\x0c");
    EXPECT_EQ(RenderParaLine(5), HVolumeRenderParaArea::RenderModeText(0));
    EXPECT_EQ(RenderParaLine(6).substr(0, 3), "FR ") << "a 4D capture's rate";
    // The volume keeps the B values it was swept under, for its file.
    const auto* image = dynamic_cast<const HVolumeRenderImage*>(FindObjectById(VolumeRenderMail::kRenderImageId));
    ASSERT_NE(image, nullptr);
    const HBCImgParaRec& swept = image->ImageRecord().bc;
    const HBCImgParaRec& b = bImage->GetParaRec();
    EXPECT_NE(b.probeId, 0);
    EXPECT_EQ(swept.probeId, b.probeId) << "the volume keeps no B probe";
    EXPECT_STREQ(swept.probeName, b.probeName);
    EXPECT_EQ(swept.depthLevel, b.depthLevel);
    // It answers for them when asked, as B does.
    HImgParaValue depth{24343, 0, -1};
    asker.SendMail(VolumeRenderMail::kRenderImageId, IMG_MAIL_GET_VALUE, 0, reinterpret_cast<intptr_t>(&depth));
    EXPECT_EQ(depth.value, b.depthLevel) << "the depth level the volume was swept at";
    // The front end keeps the box of lines and samples and the splay of the
    // volume shown; the volume cine's slices, while the probe sweeps, are of
    // the lines and samples it sweeps.
    const HVolumeImgParaRec& captured = image->ImageRecord();
    const HBcFePara& fe = HFeImgParam::GetInstance().m_Bc;
    const std::vector<int32_t> box{fe.RoiFirstLine, fe.RoiLastLine, fe.RoiFirstSample, fe.RoiLastSample};
    EXPECT_EQ(box, (std::vector<int32_t>{captured.pair2001[0], captured.pair2001[1], captured.sampleRange[0],
                                         captured.sampleRange[1]}));
    EXPECT_GT(box[1], box[0]) << "no lines in the box";
    EXPECT_GT(box[3], box[2]) << "no samples in the box";
    int32_t slices[4] = {};
    HSysCtrlFacade::GetInstance().GetFrontEndRanges(slices[0], slices[1], slices[2], slices[3]);
    const uint32_t lines = ProbeRegister(11), points = ProbeRegister(13);
    EXPECT_EQ(std::vector<int32_t>(slices, slices + 4),
              (std::vector<int32_t>{int32_t((lines & 0xFFFF) / 16), int32_t((lines >> 16) / 16),
                                    int32_t(points & 0xFFFF), int32_t(points >> 16)}));
    EXPECT_EQ(HFeImgParam::GetInstance().m_Volume.ProbeSplayAngle, proxy->GetCapturedSplayAngle());
  }
  {
    // The bar's tabs are the render display's functions, the 4D sweep's
    // current; the "B" tab selects the function of that name, whose title
    // becomes the current one, and "4D" takes the render function back.
    auto* bar = dynamic_cast<HMultiButtonResManager*>(FindObjectById(SOFTKEY_BAR_ID));
    ASSERT_NE(bar, nullptr);
    const auto* selection =
        dynamic_cast<const HVolumeRenderFuncSelectionCtrl*>(FindObjectById(HVolumeRenderFuncSelectionCtrl::kObjectId));
    ASSERT_NE(selection, nullptr);
    auto tabs = [&] {
      std::string named;
      for (HModeTab* t : bar->GetTabs())
        if (t->IsShown()) named += std::string(t->IsSelected() ? "*" : "") + (t->GetText() ? t->GetText() : "") + " ";
      return named;
    };
    auto click = [&](const char* caption) {
      for (HModeTab* t : bar->GetTabs())
        if (t->GetText() && std::string(t->GetText()) == caption)
          asker.SendMail(SOFTKEY_BAR_ID, SK_MAIL_TAB_CLICK, static_cast<uint16_t>(t->index), 9);
      Pump();
    };
    EXPECT_EQ(tabs(), "*4D B ");
    EXPECT_EQ(selection->Selected(), HVolumeRenderFuncSelectionCtrl::kRender);
    click("B");
    EXPECT_EQ(selection->Selected(), 0) << "the B tab";
    EXPECT_EQ(tabs(), "4D *B ");
    click("4D");
    EXPECT_EQ(selection->Selected(), HVolumeRenderFuncSelectionCtrl::kRender) << "the 4D tab";
    EXPECT_EQ(tabs(), "*4D B ");
  }
  // The 3D view's find turns the volume a tenth of a degree a count (the
  // pointer's curve makes 28 or 29 counts of a step of 40); the frames
  // below are taken at 28 degrees across.
  asker.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, PackStep(40, 0));
  {
    const auto* image = dynamic_cast<const HVolumeRenderImage*>(FindObjectById(VolumeRenderMail::kRenderImageId));
    ASSERT_NE(image, nullptr);
    float turn[3];
    image->GetTurn(turn);
    EXPECT_NEAR(turn[1], 2.85F, 0.1F) << "the 3D view's find";
    EXPECT_EQ(turn[0], 0.0F);
    const float rest[3] = {0.0F, 28.0F - turn[1], 0.0F};
    asker.SendMail(VolumeRenderMail::kRenderTransmitterId, VolumeGeometryMail::kRotate, 0, reinterpret_cast<intptr_t>(rest));
  }
  std::vector<uint32_t> turned;
  ASSERT_TRUE(Eventually([&] { turned = Area(Frame()); return turned != volume; }, 60)) << "the trackball turned nothing";
  // The full picture once the turn has rested, in each arrangement: the
  // 3D view alone, section C left of it, the three sections round it.
  // The application side's image set lists the views shown, each where
  // the volume draws it.
  struct Layout {
    int32_t select;
    const char* golden;
    std::vector<int32_t> views;
  } layouts[] = {{0, "volume_render_single.png", {3509}},
                 {1, "volume_render_dual.png", {3509, 3512}},
                 {2, "volume_render_quad.png", {3509, 3510, 3511, 3512}}};
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.golden);
    asker.SendMail(VolumeRenderMail::kRenderTransmitterId, 24920, 4, l.select);
    if (l.select == 1) asker.SendMail(VolumeRenderMail::kRenderTransmitterId, 24906, 4, 3);
    ExpectGoldenScreen(l.golden);
    const auto* set = reinterpret_cast<const HAppImgSet*>(asker.SendMail(HImgProxyForApp::kObjectId, APP_IMG_QUERY_SET, 0, 0));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->layout, 18 + l.select);
    const auto* render = reinterpret_cast<const IVolumeRenderQuery*>(
        asker.SendMail(VolumeRenderMail::kRenderImageId, IMG_MAIL_QUERY_PROXY, IVolumeRenderQuery::kProxyKind, 0));
    const auto* image = dynamic_cast<const HImg*>(FindObjectById(VolumeRenderMail::kRenderImageId));
    ASSERT_TRUE(render && image);
    std::vector<int32_t> views;
    for (int32_t i = 0; i < set->count; ++i) {
      const HAppImgRec& view = *set->items[i];
      views.push_back(view.imageId);
      int32_t drawn[4] = {};
      ASSERT_TRUE(render->GetRenderRect(view.imageId - 3509, drawn));
      EXPECT_EQ(std::vector<int32_t>({view.left, view.top, view.width, view.height}),
                std::vector<int32_t>({image->GetRectX() + drawn[0], image->GetRectY() + drawn[1], drawn[2] - drawn[0],
                                      drawn[3] - drawn[1]}))
          << view.imageId;
    }
    EXPECT_EQ(views, l.views);
  }
  {
    // The capture in quad turned the slice marks on: on the screen each
    // section shows the other two sections' planes in their colours, the
    // centre dot at their crossing; the selected view's indicator (C, since
    // the dual arrangement) is lit, the others' dark.
    const auto* image = dynamic_cast<const HVolumeRenderImage*>(FindObjectById(VolumeRenderMail::kRenderImageId));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(asker.SendMail(VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kShowSliceMarkMail, 9, 0), 1);
    const std::vector<uint32_t> frame = Frame();
    const auto at = [&](int32_t x, int32_t y) { return frame[size_t(y) * kWidth + size_t(x)] & 0xFFFFFF; };
    for (int32_t section = 1; section <= 3; ++section) {
      const HVolumeSectionArea* area = image->SectionArea(section);
      ASSERT_NE(area, nullptr) << section;
      int32_t cross[2] = {};
      ASSERT_TRUE(image->Proxy().GetSectionCrossPoint(cross, section));
      const int32_t x = area->GetX(), y = area->GetY(), w = area->GetWidth(), h = area->GetHeight();
      EXPECT_EQ(at(x + w / 32 + 2, y + cross[1]), HVolumeSectionArea::LineColour(section, false)) << section;
      EXPECT_EQ(at(x + cross[0], y + h - h / 32 - 2), HVolumeSectionArea::LineColour(section, true)) << section;
      // The dot lies under the lines: its corners show.
      EXPECT_EQ(at(x + cross[0] + 1, y + cross[1] + 1), HVolumeSectionArea::SectionColour(section)) << section;
      const HColorChangableWidget* lamp = area->Indicator();
      EXPECT_EQ(at(lamp->GetX() + 2, lamp->GetY() + 2),
                section == 3 ? HVolumeRenderArea::kActiveColour : HVolumeRenderArea::kInactiveColour)
          << section;
    }
    ASSERT_NE(image->RenderArea3D(), nullptr);
    const HColorChangableWidget* lamp = image->RenderArea3D()->Indicator();
    EXPECT_EQ(at(lamp->GetX() + 2, lamp->GetY() + 2), HVolumeRenderArea::kInactiveColour);
    EXPECT_EQ(lamp->GetX() - image->RenderArea3D()->GetX(), 3) << "the quad's 3D view has its indicator top left";
    // The selected view (C, in the left column) alone carries the distance
    // scale, on its left edge: a voxel of the volume as swept, over the
    // zoom it is drawn at; its ticks stand on the screen.
    const HVolumeSectionArea* c = image->SectionArea(3);
    ASSERT_NE(c->Axis(), nullptr);
    EXPECT_EQ(image->SectionArea(1)->Axis(), nullptr);
    EXPECT_EQ(image->RenderArea3D()->Axis(), nullptr);
    const float voxel = IVolumeRenderInterface::GetInstance().VoxelSizeMm();
    EXPECT_GT(voxel, 0.1F);
    EXPECT_FLOAT_EQ(image->Proxy().GetViewScale(3), voxel / image->Scene().zoom);
    EXPECT_FLOAT_EQ(c->Axis()->PixelMm(), image->Proxy().GetViewScale(3));
    // The scale is read from the render geometry the imaging core was just
    // told: the sweep as captured, the engine's voxel.
    const auto* core = dynamic_cast<const HVolumeCaptureFrontEnd*>(IVolumeRenderInterface::GetInstance().ImagingCore());
    ASSERT_NE(core, nullptr) << "no imaging core in the volume facade";
    const HVolumeRenderGeometry& told = core->State().geometry;
    EXPECT_FLOAT_EQ(told.voxelMm, voxel);
    EXPECT_EQ(told.kind, image->Proxy().GetCaptureMode());
    EXPECT_FLOAT_EQ(told.sweep, static_cast<float>(image->Proxy().GetCapturedSplayAngle()));
    EXPECT_FLOAT_EQ(told.sampleMm, 0.15F);
    EXPECT_FLOAT_EQ(told.lineSpacing, 0.5F);
    // Its clip: the lines from the first and the samples the probe swept.
    const uint32_t lines = ProbeRegister(11), samples = ProbeRegister(13);
    const std::vector<int32_t> swept{0, int32_t((lines >> 16) / 16 - (lines & 0xFFFF) / 16), int32_t(samples & 0xFFFF),
                                     int32_t(samples >> 16)};
    EXPECT_GT(swept[1], 0);
    EXPECT_EQ(std::vector<int32_t>(told.clip, told.clip + 4), swept);
    const HVerticalAxis& axis = *c->Axis()->GetAxis();
    ASSERT_TRUE(axis.IsShownFlag());
    EXPECT_EQ(axis.GetLine(), c->GetX());
    int32_t ticks = 0;
    for (const HEquidistanceScale::HScale& t : axis.GetScale().ticks) ticks += at(axis.GetLine() - 1, t.pixel) == AXIS_TICK_COLOR;
    EXPECT_EQ(ticks, int32_t(axis.GetScale().ticks.size())) << "ticks not on the screen";
    // Beside the parameters, the 3D view's colours (the grey ramp: its
    // pseudo colour is off), brightest at the top.
    const HVolumeRenderPseudoColorBar* bar = nullptr;
    if (const HObject* view = FindObjectById(VIEW_ID_VOLUME))
      for (HObject* child = view->GetFirstChild(); child && !bar; child = child->IsLastChild() ? nullptr : child->NextSibling())
        bar = dynamic_cast<const HVolumeRenderPseudoColorBar*>(child);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->ShownView(), 0);
    EXPECT_EQ(at(bar->GetX() + 2, bar->GetY()), bar->MapEntry(255) & 0xFFFFFF);
    EXPECT_EQ(at(bar->GetX() + 2, bar->GetY() + bar->GetHeight() / 2), bar->MapEntry(127) & 0xFFFFFF);
    EXPECT_GT(at(bar->GetX() + 2, bar->GetY()), at(bar->GetX() + 2, bar->GetY() + bar->GetHeight() - 1));
  }
  {
    // Adjusting the VOI in quad: each section's view find makes its VOI
    // find, and the section shows the VOI's rectangle by it, on the
    // volume's picture: the default VOI keeps a tenth of each side out of
    // the volume's extent along that axis, as the three sections show it
    // lit (each from its view's middle; a fan is narrower on some planes).
    const auto* finds = dynamic_cast<const HVolumeRenderViewFind*>(FindObjectById(HVolumeRenderViewFind::kObjectId));
    ASSERT_NE(finds, nullptr);
    const auto* image = dynamic_cast<const HVolumeRenderImage*>(FindObjectById(VolumeRenderMail::kRenderImageId));
    ASSERT_NE(image, nullptr);
    asker.SendMail(VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kShowSliceMarkMail, VolumeParaOp::kClear, 0);
    Pump();
    // Views A, B and C: the volume's axes across and down.
    const int32_t axes[3][2] = {{0, 1}, {2, 1}, {0, 2}};
    double extent[3][2] = {{1e9, -1e9}, {1e9, -1e9}, {1e9, -1e9}};
    {
      const std::vector<uint32_t> frame = Frame();
      for (int32_t section = 1; section <= 3; ++section) {
        const HVolumeSectionArea* area = image->SectionArea(section);
        ASSERT_NE(area, nullptr) << section;
        const int32_t x = area->GetX(), y = area->GetY(), w = area->GetWidth(), h = area->GetHeight();
        const HColorChangableWidget* lamp = area->Indicator();
        // Past the indicator and the distance scale on the left edge.
        const int32_t left = area->Axis() ? 16 : 2;
        int32_t b[4] = {w, h, -1, -1};
        for (int32_t py = 2; py < h - 2; ++py)
          for (int32_t px = left; px < w - 2; ++px) {
            if (lamp && x + px >= lamp->GetX() - 1 && x + px <= lamp->GetX() + lamp->GetWidth() &&
                y + py >= lamp->GetY() - 1 && y + py <= lamp->GetY() + lamp->GetHeight())
              continue;
            if ((frame[size_t(y + py) * kWidth + size_t(x + px)] & 0xFFFFFF) == 0) continue;
            b[0] = std::min(b[0], px), b[1] = std::min(b[1], py), b[2] = std::max(b[2], px), b[3] = std::max(b[3], py);
          }
        ASSERT_GT(b[2], b[0]) << "section " << section << " shows no volume";
        for (int32_t k = 0; k < 2; ++k) {
          double* e = extent[axes[section - 1][k]];
          const double middle = (k == 0 ? w : h) * 0.5;
          e[0] = std::min(e[0], b[k] - middle), e[1] = std::max(e[1], b[k + 2] + 1 - middle);
        }
      }
    }
    asker.SendMail(VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kShowSliceMarkMail, VolumeParaOp::kSetOn, 0);
    asker.SendMail(VolumeRenderMail::kRenderTransmitterId, 24905, VolumeParaOp::kSetOn, 0);
    for (int32_t section = 1; section <= 3; ++section) {
      ASSERT_NE(image->SectionArea(section), nullptr) << section;
      EXPECT_EQ(image->SectionArea(section)->BoundViewFind(), finds->SectionFind(section)) << section;
      ASSERT_NE(finds->SectionFind(section), nullptr) << section;
      EXPECT_TRUE(finds->SectionFind(section)->VoiFind() && image->SectionArea(section)->VoiFinder())
          << "no VOI finder on section " << section;
      int32_t voi[4] = {};
      ASSERT_TRUE(image->Proxy().GetSectionVoiRect(voi, section));
      const HVolumeSectionArea* area = image->SectionArea(section);
      for (int32_t k = 0; k < 2; ++k) {
        const double* e = extent[axes[section - 1][k]];
        const double middle = (k == 0 ? area->GetWidth() : area->GetHeight()) * 0.5;
        const double from = voi[k] - middle, to = voi[k + 2] + 1 - middle;
        const std::string what = "section " + std::to_string(section) + " axis " + std::to_string(k) + ": the VOI " +
                                 std::to_string(from) + " to " + std::to_string(to) + ", the volume " +
                                 std::to_string(e[0]) + " to " + std::to_string(e[1]);
        EXPECT_GE(from, e[0]) << what;
        EXPECT_LE(to, e[1]) << what;
        EXPECT_GT(to - from, 0.7 * (e[1] - e[0])) << what;
      }
    }
    ExpectGoldenScreen("volume_render_quad_voi.png");
    asker.SendMail(VolumeRenderMail::kRenderTransmitterId, 24905, VolumeParaOp::kClear, 0);
    ASSERT_NE(image->SectionArea(1), nullptr);
    EXPECT_EQ(finds->SectionFind(1)->VoiFind(), nullptr);
    EXPECT_EQ(image->SectionArea(1)->VoiFinder(), nullptr);
    // Dual and back to quad: the finds of the views no longer shown go, and
    // the areas made again find the new ones.
    asker.SendMail(VolumeRenderMail::kRenderTransmitterId, 24920, VolumeParaOp::kSet, 1);
    Pump();
    EXPECT_EQ(finds->SectionFind(2), nullptr);
    asker.SendMail(VolumeRenderMail::kRenderTransmitterId, 24920, VolumeParaOp::kSet, 2);
    Pump();
    for (int32_t section = 1; section <= 3; ++section) {
      ASSERT_NE(image->SectionArea(section), nullptr) << section;
      ASSERT_NE(finds->SectionFind(section), nullptr) << section;
      EXPECT_EQ(image->SectionArea(section)->BoundViewFind(), finds->SectionFind(section)) << "after dual: " << section;
    }
  }
  {
    // Each cut tool over the quad's 3D view while it is drawn: its outline
    // (or what it rubbed) and its cursor; a right click drops it uncut.
    ASSERT_EQ(asker.SendMail(VolumeRenderMail::kFunctionSelectionId, VolumeRenderMail::kFunctionSelectMail, 4, 2), 1);
    const auto* cut = dynamic_cast<const HVolumeCutCtrl*>(FindObjectById(VolumeCutMail::kControllerId));
    ASSERT_NE(cut, nullptr);
    ASSERT_NE(cut->Pad(), nullptr);
    const HVolumeCutTracingPad& pad = *cut->Pad();
    const int32_t w = pad.GetWidth(), h = pad.GetHeight();
    struct Drawing {
      int32_t tool;
      std::vector<std::pair<int32_t, int32_t>> clicks;  // the points clicked, then the one the pointer rests on
      const char* golden;
    } drawings[] = {
        {VolumeCutDraw::kInsideRect, {{w / 4, h / 4}, {w * 3 / 4, h * 3 / 4}}, "volume_cut_rect.png"},
        {VolumeCutDraw::kInsideContour, {{w / 4, h / 4}, {w / 2, h / 4}, {w / 2, h / 2}}, "volume_cut_contour.png"},
        {VolumeCutDraw::kInsidePolygon, {{w / 4, h / 2}, {w / 2, h / 4}, {w * 3 / 4, h / 2}}, "volume_cut_polygon.png"},
        {VolumeCutDraw::kBigRubber, {{w / 2, h / 2}, {w / 2 + 30, h / 2 + 10}}, "volume_cut_rubber.png"},
    };
    for (const Drawing& d : drawings) {
      asker.SendMail(HVolumeCutToolkit::kToolId, HVolumeCutToolkit::kToolMail, VolumeParaOp::kSet, d.tool);
      for (size_t i = 0; i < d.clicks.size(); ++i) {
        ASSERT_TRUE(PointPadTo(pad, d.clicks[i].first, d.clicks[i].second)) << d.golden;
        // The contour traces along the pointer; the others take a click at each point.
        if (i + 1 < d.clicks.size() && (i == 0 || d.tool == VolumeCutDraw::kInsidePolygon)) ClickTrackball();
      }
      ASSERT_EQ(pad.CurrentTool(), pad.Tool(d.tool)) << d.golden;
      ExpectGoldenScreen(d.golden);
      ClickTrackball(true);
      EXPECT_EQ(pad.CurrentTool(), nullptr) << d.golden << ": the right click kept the tool";
    }
    const auto* image = dynamic_cast<const HVolumeRenderImage*>(FindObjectById(VolumeRenderMail::kRenderImageId));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->CutHistory().Value(), HVolumeCutHistoryMark{}) << "a dropped tool cut";
    ASSERT_EQ(asker.SendMail(VolumeRenderMail::kFunctionSelectionId, VolumeRenderMail::kFunctionSelectMail, 4, 1), 1);
  }
  // The other ray-cast ways in the quad arrangement: the minimum, the
  // maximum and the mean (X-ray) of the samples along each ray.
  for (int32_t way : {1, 2, 3}) {
    // As the render mode's key sets it: inside one change of the imaging
    // system's chief controller, whose end tells the parameter area.
    UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance();
    ASSERT_NE(chief, nullptr);
    chief->BeginChange();
    asker.SendMail(VolumeRenderMail::kRenderTransmitterId, 24881, 4, way);
    chief->EndChange();
    EXPECT_EQ(RenderParaLine(5), HVolumeRenderParaArea::RenderModeText(way)) << "the render mode's line";
    ExpectGoldenScreen(("volume_render_way" + std::to_string(way) + ".png").c_str());
  }
  asker.SendMail(VolumeRenderMail::kRenderTransmitterId, 24881, 4, 0);
  {
    // The render display's key pad: the X rotation key turns the volume and
    // takes the knob, whose turns go on turning it; the zoom key (Ctrl+Z)
    // zooms to 120 % and takes the knob to step it, again goes back to
    // 100 %; adjusting the VOI on the single 3D view, the trackball inches it.
    const auto* pad = dynamic_cast<const HVolumeRenderKeyPad*>(FindObjectById(HVolumeRenderKeyPad::kObjectId));
    ASSERT_NE(pad, nullptr) << "no key pad in the render display";
    ASSERT_TRUE(pad->IsAssembled());
    const auto* image = dynamic_cast<const HVolumeRenderImage*>(FindObjectById(VolumeRenderMail::kRenderImageId));
    ASSERT_NE(image, nullptr);
    auto turnX = [&] {
      float turn[3];
      image->GetTurn(turn);
      return turn[0];
    };
    const float unturned = turnX();
    // The sections (C is selected since the dual arrangement) turn X the
    // other way round from the 3D view.
    const float sign = image->Proxy().GetRenderSelect() == 0 ? 1.0F : -1.0F;
    auto turnedBy = [&](float degrees) { return std::fmod(unturned + sign * degrees + 360.0F, 360.0F); };
    PostUiInput(53757, UI_INC_DEC, 1);
    Pump();
    EXPECT_EQ(pad->Rotation()->AxisMail(), VolumeRenderMail::kRotateXMail);
    EXPECT_FLOAT_EQ(turnX(), turnedBy(5.0F)) << "the X key's step";
    asker.SendMail(KNOB_MANAGER_ID, INPUT_MAIL_KNOB_STEP, 2, 2);
    Pump();
    EXPECT_FLOAT_EQ(turnX(), turnedBy(15.0F)) << "two knob steps on";
    EXPECT_EQ(RenderParaLine(7), "hidden") << "the zoom's line at 100 %";
    PostUiInput(53276, UI_CLICK, 0);  // the zoom key
    Pump();
    EXPECT_EQ(image->Proxy().GetZoom(), 120);
    EXPECT_EQ(RenderParaLine(7), "Z 1.2");
    EXPECT_TRUE(pad->Zoom()->HoldsKnob());
    asker.SendMail(KNOB_MANAGER_ID, INPUT_MAIL_KNOB_STEP, 2, 1);
    Pump();
    EXPECT_EQ(image->Proxy().GetZoom(), 140) << "the knob did not step the zoom";
    EXPECT_FLOAT_EQ(turnX(), turnedBy(15.0F)) << "the knob turned the volume while the zoom held it";
    PostUiInput(53276, UI_CLICK, 0);
    Pump();
    EXPECT_EQ(image->Proxy().GetZoom(), 100);
    EXPECT_EQ(RenderParaLine(7), "hidden");
    EXPECT_FALSE(pad->Zoom()->HoldsKnob());
    {
      // With section C selected the trackball moves C's plane through the
      // volume: the sections' origin moves, and where the planes cross on
      // another section moves with it, its line drawn there.
      asker.SendMail(VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kRenderSelectMail, VolumeParaOp::kSet, 3);
      int32_t before[4][2] = {}, after[4][2] = {};
      for (int32_t section = 1; section <= 3; ++section)
        ASSERT_TRUE(image->Proxy().GetSectionCrossPoint(before[section], section));
      // C's plane runs across the lines and the sweep, at a depth (y).
      const float depth = image->Record().coordinates[2][1];
      const float others[2] = {image->Record().coordinates[2][0], image->Record().coordinates[2][2]};
      asker.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, PackStep(30, 0));
      Pump();
      EXPECT_NE(image->Record().coordinates[2][1], depth) << "C's plane stayed";
      EXPECT_EQ(image->Record().coordinates[2][0], others[0]) << "B's plane moved";
      EXPECT_EQ(image->Record().coordinates[2][2], others[1]) << "A's plane moved";
      int32_t moved = 0;
      for (int32_t section = 1; section <= 3 && !moved; ++section) {
        ASSERT_TRUE(image->Proxy().GetSectionCrossPoint(after[section], section));
        if (after[section][0] != before[section][0] || after[section][1] != before[section][1]) moved = section;
      }
      ASSERT_NE(moved, 0) << "no section shows the plane moved";
      const HVolumeSectionArea* area = image->SectionArea(moved);
      ASSERT_NE(area, nullptr);
      const bool across = after[moved][0] != before[moved][0];
      EXPECT_TRUE(Eventually([&] {
        const std::vector<uint32_t> frame = Frame();
        const auto at = [&](int32_t x, int32_t y) { return frame[size_t(y) * kWidth + size_t(x)] & 0xFFFFFF; };
        const int32_t x = area->GetX(), y = area->GetY(), w = area->GetWidth(), h = area->GetHeight();
        return across ? at(x + after[moved][0], y + h - h / 32 - 2) == HVolumeSectionArea::LineColour(moved, true)
                      : at(x + w / 32 + 2, y + after[moved][1]) == HVolumeSectionArea::LineColour(moved, false);
      }, 30)) << "no line where the planes cross section " << moved << " now";
    }
    // [Reset] puts back the look the rendering started with, the sections
    // through the volume's middle.
    const int32_t moved[3] = {0, 0, 9};
    asker.SendMail(VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kSectionMove, 1 << 8,
                   reinterpret_cast<intptr_t>(moved));
    ASSERT_FALSE(image->Record().coordinates[2][0] == 0.0F && image->Record().coordinates[2][1] == 0.0F &&
                 image->Record().coordinates[2][2] == 0.0F)
        << "the section did not move";
    PostUiInput(53601, UI_CLICK, 0);
    Pump();
    float turn[3];
    image->GetTurn(turn);
    EXPECT_EQ(std::vector<float>(turn, turn + 3), std::vector<float>(3, 0.0F)) << "[Reset] kept the turn";
    EXPECT_EQ(std::vector<float>(std::begin(image->Record().coordinates[2]), std::end(image->Record().coordinates[2])),
              std::vector<float>(6, 0.0F))
        << "[Reset] left the sections where they were";
    {
      // Ten counts through C move its plane from the middle ten of C's
      // pixels down in depth (y): where it crosses A, as many of A's pixels
      // lower, on the voxel shown there; A's and B's planes stay.
      const std::array<int32_t, 3> sides = IVolumeRenderInterface::GetInstance().VolumeSides();
      ASSERT_GT(sides[1], 0);
      float unit[3] = {};
      image->Proxy().GetViewUnitSize(unit, 3);
      ASSERT_GT(unit[1], 0.0F);
      int32_t was[2] = {}, now[2] = {};
      ASSERT_TRUE(image->Proxy().GetSectionCrossPoint(was, 1));
      const int32_t step[3] = {0, 0, 10};
      asker.SendMail(VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kSectionMove, 3 << 8,
                     reinterpret_cast<intptr_t>(step));
      EXPECT_FLOAT_EQ(image->Record().coordinates[2][1], 10.0F * unit[1]);
      EXPECT_EQ(image->Record().coordinates[2][0], 0.0F);
      EXPECT_EQ(image->Record().coordinates[2][2], 0.0F);
      ASSERT_TRUE(image->Proxy().GetSectionCrossPoint(now, 1));
      EXPECT_EQ(now[0], was[0]);
      const float zoom = image->Scene().zoom;
      EXPECT_NEAR(now[1] - was[1], 10.0F * unit[1] * static_cast<float>(sides[1]) * zoom, zoom + 1.0F);
      const int32_t back[3] = {0, 0, -10};
      asker.SendMail(VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kSectionMove, 3 << 8,
                     reinterpret_cast<intptr_t>(back));
      ASSERT_EQ(image->Record().coordinates[2][1], 0.0F);
    }
    // Inching: only the single arrangement's 3D view lets the finder take
    // the trackball, only while the VOI is adjusted.
    const HSingle3DVoiViewFind& inching = *pad->InchingFinder();
    asker.SendMail(VolumeRenderMail::kRenderTransmitterId, 24905, VolumeParaOp::kSetOn, 0);
    Pump();
    EXPECT_TRUE(inching.IsEnabled());
    EXPECT_FALSE(inching.IsActive()) << "the quad arrangement inched";
    asker.SendMail(VolumeRenderMail::kRenderTransmitterId, 24920, 4, 0);
    Pump();
    ASSERT_TRUE(inching.IsActive()) << "no inching on the single 3D view";
    float voi[6], inched[6];
    image->Proxy().GetVoi(voi);
    asker.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, PackStep(12, 0));
    Pump();
    image->Proxy().GetVoi(inched);
    EXPECT_FALSE(std::equal(std::begin(voi), std::end(voi), std::begin(inched))) << "the trackball did not inch the VOI";
    asker.SendMail(VolumeRenderMail::kRenderTransmitterId, 24905, VolumeParaOp::kClear, 0);
    Pump();
    EXPECT_FALSE(inching.IsEnabled());
    EXPECT_FALSE(inching.IsActive());
    asker.SendMail(VolumeRenderMail::kRenderTransmitterId, 24920, 4, 2);
  }
  // The pad's 3D/4D belongs to the scan's pages: greyed here, its press
  // leaves the rendered volume where it is; the scan's depth key is greyed
  // too.
  EXPECT_TRUE(GetFuncItemCatalog().IsItemMasked(IMG_TOUCH_DEPTH));
  PostUiInput(IMG_TOUCH_VOLUME, UI_CLICK, 0);
  Pump();
  EXPECT_EQ(Mode(), 0x7000) << "the pad's 3D/4D went through in the render display";
  // Frozen, the 4D sweep stops; unfrozen, it sweeps again and the render
  // display stays.
  const HVolumeCapture* capture = TheVolumeCapture();
  ASSERT_NE(capture, nullptr);
  EXPECT_TRUE(capture->IsActive()) << "no 4D sweep";
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  EXPECT_FALSE(capture->IsActive()) << "the sweep went on while frozen";
  // A cut of the frozen volume and the auto rotation's switch end with the
  // freeze: the sweep goes on with new volumes.
  const auto* rendered = dynamic_cast<const HVolumeRenderImage*>(FindObjectById(VolumeRenderMail::kRenderImageId));
  ASSERT_NE(rendered, nullptr);
  CutSquareAtOnce(40, 79);
  EXPECT_EQ(rendered->CutHistory().Value().count, 1) << "no cut of the frozen volume";
  asker.SendMail(AutoRotationMail::kSwitchId, AutoRotationMail::kSwitchMail, VolumeParaOp::kSet, 1);
  EXPECT_EQ(asker.SendMail(AutoRotationMail::kSwitchId, AutoRotationMail::kSwitchMail, VolumeParaOp::kQuery, 0), 1);
  // A splay set while frozen frames the next sweep: the frozen volume keeps
  // the values it was swept with, and once unfrozen the volume and the 4D
  // cine's set show the splay the probe sweeps.
  const auto* fourD = dynamic_cast<const H4DCinePartition*>(FindObjectById(3544));
  ASSERT_NE(fourD, nullptr);
  const auto sweptSplay = static_cast<int32_t>(
      asker.SendMail(VolumeCaptureMail::kSplayId, VolumeCaptureMail::kSplayMail, VolumeParaOp::kQuery, 0));
  const int32_t nextSplay = sweptSplay < 70 ? sweptSplay + 5 : sweptSplay - 5;
  asker.SendMail(VolumeCaptureMail::kSplayId, VolumeCaptureMail::kSplayMail, VolumeParaOp::kSet, nextSplay);
  Pump();
  EXPECT_EQ(RenderParaLine(4), "A " + std::to_string(sweptSplay) + "\x0c") << "the frozen volume's splay";
  EXPECT_EQ(rendered->ImageRecord().capturedSplay, sweptSplay);
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  EXPECT_TRUE(Eventually([&] { return (ProbeRegister(10) & 0xFF) == uint32_t(nextSplay); }, 30)) << "the probe's sweep";
  EXPECT_TRUE(Eventually([&] { return RenderParaLine(4) == "A " + std::to_string(nextSplay) + "\x0c"; }, 30))
      << RenderParaLine(4) << ", the splay swept " << nextSplay;
  EXPECT_EQ(rendered->ImageRecord().capturedSplay, nextSplay);
  const auto* sweptSet = static_cast<const HVolumeImgParaRec*>(fourD->GetImageSet());
  ASSERT_NE(sweptSet, nullptr);
  EXPECT_EQ(sweptSet->capturedSplay, nextSplay) << "the 4D cine's set";
  asker.SendMail(VolumeCaptureMail::kSplayId, VolumeCaptureMail::kSplayMail, VolumeParaOp::kSet, sweptSplay);
  EXPECT_EQ(rendered->CutHistory().Value().count, 0) << "the frozen volume's cut outlived the freeze";
  EXPECT_EQ(asker.SendMail(AutoRotationMail::kSwitchId, AutoRotationMail::kSwitchMail, VolumeParaOp::kQuery, 0), 0)
      << "the auto rotation outlived the freeze";
  EXPECT_EQ(Mode(), 0x7000) << "unfrozen 4D left the render display";
  EXPECT_TRUE(capture->IsActive()) << "unfrozen, the 4D sweep did not start again";
  {
    // Live, the sweep's splay set anew reaches the rendered volume's values
    // through the front end's volume channel: its row beside the volume and
    // the description the engine makes the volume by; and back.
    const auto splay = static_cast<int32_t>(
        asker.SendMail(VolumeCaptureMail::kSplayId, VolumeCaptureMail::kSplayMail, VolumeParaOp::kQuery, 0));
    // The 4D cine records the sweep beside the set it was captured with,
    // which the channel's values change as they change the image's.
    const auto* cine = dynamic_cast<const H4DCinePartition*>(FindObjectById(3544));
    ASSERT_NE(cine, nullptr);
    const auto* kept = static_cast<const HVolumeImgParaRec*>(cine->GetImageSet());
    ASSERT_NE(kept, nullptr);
    for (const int32_t set : {splay < 70 ? splay + 5 : splay - 5, splay}) {
      asker.SendMail(VolumeCaptureMail::kSplayId, VolumeCaptureMail::kSplayMail, VolumeParaOp::kSet, set);
      EXPECT_TRUE(Eventually([&] { return RenderParaLine(4) == "A " + std::to_string(set) + "\x0c"; }, 30))
          << RenderParaLine(4) << " for " << set;
      EXPECT_EQ(rendered->ImageRecord().capturedSplay, set);
      EXPECT_FLOAT_EQ(IVolumeRenderInterface::GetInstance().CurrentData().CopyData().setting6, static_cast<float>(set));
      EXPECT_EQ(kept->capturedSplay, set) << "the 4D cine's set";
    }
    // Frozen, its review hands the renderer the volumes the sweep closed
    // since, each as the collector holds it. It is the rendered volume's
    // cine, which has them to review only then.
    ASSERT_TRUE(Eventually([] { return HSysCtrlFacade::GetInstance().GetVolumeCount() >= 2; }, 240))
        << "fewer than two volumes closed";
    EXPECT_EQ(rendered->GetCineObject(), static_cast<const HImgCinePartition*>(cine));
    EXPECT_TRUE(rendered->IsCineEmpty()) << "a live sweep has nothing to review";
    ToggleFreeze();
    ASSERT_TRUE(Eventually(Frozen));
    EXPECT_FALSE(rendered->IsCineEmpty()) << "the frozen 4D cine's volumes";
    const int32_t volumes = cine->GetFrameCount();
    EXPECT_GE(volumes, 2) << "the review holds the volumes closed";
    EXPECT_EQ(volumes, HSysCtrlFacade::GetInstance().GetVolumeCount());
    const auto* player = dynamic_cast<const HCinePlayer*>(rendered->GetCinePlayer());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetLast(), volumes);
    for (const int32_t v : {0, volumes - 1}) {
      asker.SendMail(HCinePlayerCtrl::kObjectId, v == 0 ? HCineMail::kFirst : HCineMail::kLast, 0, 0);
      HImgDef::VolumeInfo volume;
      ASSERT_TRUE(ProgramVolumeCollector().GetVolume(v, volume));
      EXPECT_TRUE(Eventually([&] {
        const HVolumeFrameStatus shown = IVolumeRenderInterface::GetInstance().CurrentData().CopyData().frameStatus;
        return shown.index == volume.firstFrame && shown.count == volume.frameCount;
      }, 120)) << "the review never showed volume " << v;
    }
    {
      // The Cine key plays the review on the loop's ticks, which the 10-ms
      // timer drives as it does in the program: from the first volume the
      // engine is handed the next by itself, and the key again stops it.
      // The simulated phantom stands still between sweeps, so the played
      // volume shows as the first did: whole, not a blank or half picture.
      struct Ticks {
        Ticks() { KernelStartDisplayTimer(); }
        ~Ticks() { KernelStopDisplayTimer(); }
      } ticks;
      constexpr uint8_t kShift = 1;
      asker.SendMail(HCinePlayerCtrl::kObjectId, HCineMail::kFirst, 0, 0);
      HImgDef::VolumeInfo first;
      ASSERT_TRUE(ProgramVolumeCollector().GetVolume(0, first));
      const auto shownIndex = [] {
        return IVolumeRenderInterface::GetInstance().CurrentData().CopyData().frameStatus.index;
      };
      ASSERT_TRUE(Eventually([&] { return shownIndex() == first.firstFrame; }, 120));
      const std::vector<uint32_t> before = Area(Frame());
      EXPECT_GT(Lit(before), 0);
      Key(SDLK_F4, kShift);
      EXPECT_TRUE(Eventually([&] { return shownIndex() != first.firstFrame; }, 60))
          << "the played review stays on the first volume";
      EXPECT_TRUE(Eventually([&] { return Area(Frame()) == before; }, 30)) << "the played volume does not show";
      const auto* ctrl = dynamic_cast<const HCinePlayerCtrl*>(FindObjectById(HCinePlayerCtrl::kObjectId));
      ASSERT_NE(ctrl, nullptr);
      EXPECT_EQ(ctrl->GetStateNumber(), HCinemaState::kAuto);
      Key(SDLK_F4, kShift);
      EXPECT_NE(ctrl->GetStateNumber(), HCinemaState::kAuto) << "the Cine key again does not stop the play";
    }
    ToggleFreeze();
    ASSERT_TRUE(Eventually([] { return !Frozen(); }));
    EXPECT_TRUE(capture->IsActive());
  }
  {
    // Swept live, the "B" function's bar holds the scan's own keys beside
    // the sections' grey map; each rocker press steps the scan under the
    // volume, which the front end takes and the key shows.
    constexpr int32_t kBFunctionTitle = 53762, kRenderTitle = 53767;
    PostUiInput(kBFunctionTitle, UI_CLICK, 0);
    Pump();
    ASSERT_EQ(asker.SendMail(VolumeRenderMail::kFunctionSelectionId, VolumeRenderMail::kFunctionSelectMail, 9, 0), 0)
        << "the B function";
    struct ScanKey {
      int32_t funcId;
      int32_t (*level)();
    };
    const ScanKey keys[] = {
        {53775, [] { return GetFeParaInfo().B_Freq; }},
        {53776, [] { return GetFeParaInfo().Cur_DR_Level; }},
        {53774, [] { return GetFeParaInfo().ApowerLevel; }},
        {53778, [] { return static_cast<int32_t>(GetFeParaInfo().TSI_Level); }},
    };
    for (const ScanKey& k : keys) {
      ASSERT_TRUE(Eventually([&] { return KeyPlace(k.funcId).first >= 0; }, 30)) << "no key " << k.funcId << " live";
      const int32_t was = k.level();
      const std::string shown = KeyValue(k.funcId);
      PressOrTouchKey(k.funcId);
      EXPECT_TRUE(Eventually([&] { return k.level() != was; }, 30)) << "key " << k.funcId << " left the front end";
      EXPECT_TRUE(Eventually([&] { return KeyValue(k.funcId) != shown; }, 30))
          << "key " << k.funcId << " still shows " << shown;
    }
    // The sweep goes on with the scan as the keys left it.
    EXPECT_TRUE(capture->IsActive()) << "the B keys stopped the 4D sweep";
    // Frozen, nothing sweeps for the scan's keys: the bar keeps only the
    // sections' own.
    ToggleFreeze();
    ASSERT_TRUE(Eventually(Frozen));
    PostUiInput(kBFunctionTitle, UI_CLICK, 0);
    Pump();
    ASSERT_EQ(asker.SendMail(VolumeRenderMail::kFunctionSelectionId, VolumeRenderMail::kFunctionSelectMail, 9, 0), 0)
        << "the B function frozen";
    EXPECT_TRUE(Eventually([] { return KeyPlace(53667).first >= 0; }, 30)) << "no grey map key frozen";
    for (const ScanKey& k : keys) EXPECT_LT(KeyPlace(k.funcId).first, 0) << "key " << k.funcId << " frozen";
    ToggleFreeze();
    ASSERT_TRUE(Eventually([] { return !Frozen(); }));
    PostUiInput(kRenderTitle, UI_CLICK, 0);
    Pump();
    EXPECT_EQ(asker.SendMail(VolumeRenderMail::kFunctionSelectionId, VolumeRenderMail::kFunctionSelectMail, 9, 0), 1)
        << "back to the render function";
  }
  {
    // Fitted again (no turn, zoom 100), the VOI of the volume the engine
    // holds is seen whole in the 3D view, as large as the view holds it:
    // on the view's tighter side it spans its share of the side; it stays
    // in the middle whatever the arrangement. (Beside the single view the
    // section C is selected, so that the scale stands beside it.)
    const intptr_t selected = asker.SendMail(VolumeRenderMail::kRenderTransmitterId,
                                             VolumeRenderMail::kRenderSelectMail, VolumeParaOp::kQuery, 0);
    asker.SendMail(VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kCoordinateReset, 0, -1);
    const auto* image = dynamic_cast<const HVolumeRenderImage*>(FindObjectById(VolumeRenderMail::kRenderImageId));
    ASSERT_NE(image, nullptr);
    const std::array<int32_t, 3> sides = IVolumeRenderInterface::GetInstance().VolumeSides();
    ASSERT_GT(sides[0] * sides[1] * sides[2], 0) << "the engine holds no volume";
    const float* voi = image->Record().voi;
    ASSERT_TRUE(voi[1] > voi[0] && voi[3] > voi[2]);
    for (int32_t layout : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << "layout " << layout);
      asker.SendMail(VolumeRenderMail::kRenderTransmitterId, 24920, VolumeParaOp::kSet, layout);
      asker.SendMail(VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kRenderSelectMail, VolumeParaOp::kSet,
                     layout == 0 ? 0 : 3);
      int32_t box[4] = {}, x = 0, y = 0, w = 0, h = 0;
      float reach = 0.0F;
      const auto fits = [&] {
        Pump();
        const H3DRenderArea* area = image->RenderArea3D();
        if (!area) return false;
        x = area->GetX(), y = area->GetY(), w = area->GetWidth(), h = area->GetHeight();
        const HColorChangableWidget* lamp = area->Indicator();
        const std::vector<uint32_t> frame = Frame();
        box[0] = kWidth, box[1] = kHeight, box[2] = -1, box[3] = -1;
        for (int32_t py = y + 2; py < y + h - 2; ++py)
          for (int32_t px = x + 2; px < x + w - 2; ++px) {
            if (lamp && px >= lamp->GetX() - 1 && px <= lamp->GetX() + lamp->GetWidth() && py >= lamp->GetY() - 1 &&
                py <= lamp->GetY() + lamp->GetHeight())
              continue;
            if ((frame[size_t(py) * kWidth + size_t(px)] & 0xFFFFFF) == 0) continue;
            box[0] = std::min(box[0], px), box[1] = std::min(box[1], py);
            box[2] = std::max(box[2], px), box[3] = std::max(box[3], py);
          }
        const float across = float(box[2] + 1 - box[0]) / ((voi[1] - voi[0]) * float(w));
        const float down = float(box[3] + 1 - box[1]) / ((voi[3] - voi[2]) * float(h));
        reach = std::max(across, down);
        return reach > 0.97F && reach < 1.03F && std::abs(box[0] + box[2] + 1 - 2 * x - w) <= 4 &&
               std::abs(box[1] + box[3] + 1 - 2 * y - h) <= 4;
      };
      EXPECT_TRUE(Eventually(fits, 30)) << "the volume lit " << box[0] << ", " << box[1] << " to " << box[2] << ", "
                                        << box[3] << " in the view " << x << ", " << y << ", " << w << " x " << h
                                        << " reaches " << reach << " of its share";
    }
    asker.SendMail(VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kRenderSelectMail, VolumeParaOp::kSet,
                   selected);
  }
  // A line density changed during the volume work is the capture's again
  // once B is back.
  const intptr_t other =
      lineDensity(ParaOp::kMinimum) == density ? lineDensity(ParaOp::kMaximum) : lineDensity(ParaOp::kMinimum);
  ASSERT_NE(other, density);
  lineDensity(ParaOp::kSet, other);
  ASSERT_EQ(lineDensity(ParaOp::kQuery), other);
  Key(SDLK_F12);
  EXPECT_EQ(Mode(), HDispModeContext::kB1) << "back in B";
  EXPECT_EQ(HFeParamFacade::GetVolumeScanKind(), 0) << "the front end still sweeps for a volume";
  EXPECT_EQ(HFeParamCalc::Existing()->CurPodDir(), "VV-216\\pattern0\\Normal") << "B scans with the normal data";
  EXPECT_EQ(lineDensity(ParaOp::kQuery), density) << "the line density of the volume work stayed";
  EXPECT_EQ(FindObjectById(HVolumeRenderKeyPad::kObjectId), nullptr) << "the key pad outlived the render display";
  EXPECT_EQ(FindObjectById(HSingle3DVoiViewFind::kObjectId), nullptr);
  ASSERT_TRUE(Eventually([&] { return Area(Frame()) != turned; }, 60)) << "the B scan did not come back";
  EXPECT_FALSE(GetFuncItemCatalog().IsItemMasked(IMG_TOUCH_VOLUME)) << "the pad's 3D/4D stayed greyed in B";
  EXPECT_FALSE(GetFuncItemCatalog().IsItemMasked(IMG_TOUCH_DEPTH));
  // B has its cine again: it records the scan, and frozen it reviews it.
  ASSERT_NE(bImage->GetCineObject(), nullptr) << "B lost its cine";
  const auto recorded = [] {
    HCineMemoryAccess cine(CINE_KIND_2D, 0);
    return cine ? cine->GetFrameCount() : -1;
  };
  ASSERT_TRUE(Eventually([&] { return recorded() >= 10; }, 120)) << "the B cine records nothing (" << recorded() << ")";
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  EXPECT_FALSE(bImage->IsCineEmpty()) << "the frozen B cine has nothing to review";
  const auto* bCine = dynamic_cast<const HCinePartition*>(bImage->GetCineObject());
  ASSERT_NE(bCine, nullptr);
  EXPECT_GE(bCine->GetFrameCount(), 10);
  const auto* bPlayer = dynamic_cast<const HCinePlayer*>(bImage->GetCinePlayer());
  ASSERT_NE(bPlayer, nullptr);
  EXPECT_GE(bPlayer->GetFrameCount(), 10) << "the B review";
  ToggleFreeze();
  EXPECT_TRUE(Eventually([] { return !Frozen(); }));
}

// Other lines the front end receives (a new line count gives them) make the
// volume cine again and the sweep goes on into it; the cine, then and after
// the next sweep, holds slices of the lines and samples the probe sweeps, and
// tells their size as they are recorded.
TEST_F(VolumeRenderDisplay, OtherReceiveLinesKeepTheVolumeCineToTheSweptSlices) {
  EnterFourDRenderDisplay();
  const auto* image = dynamic_cast<const HVolumeRenderImage*>(FindObjectById(VolumeRenderMail::kRenderImageId));
  ASSERT_NE(image, nullptr);
  const HVolumeImgParaRec& r = image->ImageRecord();
  HVolumeFrameCollector& cine = ProgramVolumeCollector();
  HSysCtrlFacade& facade = HSysCtrlFacade::GetInstance();
  const auto holdsTheSweptSlices = [&](const char* when) {
    SCOPED_TRACE(when);
    // The probe's window registers, in sixteenths of a line and in samples.
    const uint32_t lines = ProbeRegister(11), samples = ProbeRegister(13);
    const HVolumeLineWindow swept{int32_t((lines & 0xFFFF) / 16), int32_t((lines >> 16) / 16),
                                  int32_t(samples & 0xFFFF), int32_t(samples >> 16)};
    ASSERT_GT(swept.lastLine, swept.firstLine);
    ASSERT_TRUE(Eventually([&] { return cine.VolumeCount() > 0; }, 60)) << "no volume swept into the cine";
    HImgDef::VolumeInfo volume;
    ASSERT_TRUE(cine.GetVolume(0, volume));
    std::vector<uint8_t> slice(size_t(cine.RecordBytes()));
    ASSERT_TRUE(cine.ReadSlice(volume.firstFrame, slice.data(), int32_t(slice.size())));
    int32_t recordLines = 0, recordSamples = 0;
    std::memcpy(&recordLines, slice.data() + 16, 4);
    std::memcpy(&recordSamples, slice.data() + 20, 4);
    EXPECT_EQ((std::vector<int32_t>{recordLines, recordSamples}),
              (std::vector<int32_t>{swept.lastLine - swept.firstLine + 1, swept.lastSample - swept.firstSample + 1}))
        << "the slice recorded";
    EXPECT_EQ((std::vector<int32_t>{facade.GetLineCount(), facade.GetSampleCount()}),
              (std::vector<int32_t>{recordLines, recordSamples}))
        << "the cine's slices as the volume engine is told them";
    EXPECT_EQ(facade.GetVolumeSliceBytes(), cine.RecordBytes());
  };
  holdsTheSweptSlices("entered");
  // The volume's record keeps the capture's line range (in whole lines) and
  // point range as the probe sweeps them.
  const uint32_t lineRegister = ProbeRegister(11), pointRegister = ProbeRegister(13);
  EXPECT_EQ((std::vector<int32_t>{r.value2155, r.value2156}),
            (std::vector<int32_t>{int32_t((lineRegister >> 16) / 16 << 16 | (lineRegister & 0xFFFF) / 16),
                                  int32_t(pointRegister)}));
  const int32_t first = r.pair2001[0] + 16, last = r.pair2001[1] - 16;
  ASSERT_GT(last, first);
  HFeNotifier::GetInstance().PublishBRecvLines(first, last);
  Pump();
  EXPECT_EQ((std::vector<int32_t>{r.pair2001[0], r.pair2001[1]}), (std::vector<int32_t>{first, last}));
  holdsTheSweptSlices("other receive lines");
  HObject asker;
  const auto splay = static_cast<int32_t>(
      asker.SendMail(VolumeCaptureMail::kSplayId, VolumeCaptureMail::kSplayMail, VolumeParaOp::kQuery, 0));
  const int32_t other = splay < 60 ? splay + 10 : splay - 10;
  asker.SendMail(VolumeCaptureMail::kSplayId, VolumeCaptureMail::kSplayMail, VolumeParaOp::kSet, other);
  ASSERT_TRUE(Eventually([&] { return (ProbeRegister(10) & 0xFF) == uint32_t(other); }, 30)) << "the probe's sweep";
  holdsTheSweptSlices("the sweep after");
}

// Entered live from the preview, the sweep's values reach the rendered
// volume at once, before any freeze: a splay set then is the one the probe
// sweeps, the one the engine makes the volumes by and the one the 4D cine
// records beside them, and the volume's row shows it; and back.
TEST_F(VolumeRenderDisplay, ASplaySetLiveFramesTheVolumesFromTheFirstSweep) {
  Pump();
  ASSERT_TRUE(Eventually([&] { return Lit(Area(Frame())) > 5000; }, 60)) << "no B scan before";
  const std::vector<uint32_t> scan = Area(Frame());
  PostUiInput(IMG_TOUCH_VOLUME, UI_CLICK, 0);  // Pad -> "3D/4D"
  Pump();
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7002; }, 30)) << "no preview";
  Key(SDLK_F6);
  ASSERT_EQ(Mode(), 0x7000) << "the render display";
  ASSERT_TRUE(Eventually([&] {
    const std::vector<uint32_t> area = Area(Frame());
    return Lit(area) > 5000 && area != scan;
  }, 120)) << "no volume shown";
  HObject asker;
  const auto swept = static_cast<int32_t>(
      asker.SendMail(VolumeCaptureMail::kSplayId, VolumeCaptureMail::kSplayMail, VolumeParaOp::kQuery, 0));
  const auto* rendered = dynamic_cast<const HVolumeRenderImage*>(FindObjectById(VolumeRenderMail::kRenderImageId));
  ASSERT_NE(rendered, nullptr);
  const auto* cine = dynamic_cast<const H4DCinePartition*>(FindObjectById(3544));
  ASSERT_NE(cine, nullptr);
  // The volumes a second the probe sweeps, beside the volume.
  const auto* proxy = dynamic_cast<const HVolumeRenderImgQueryProxy*>(reinterpret_cast<const IVolumeRenderQuery*>(
      asker.SendMail(VolumeRenderMail::kRenderTransmitterId, IMG_MAIL_QUERY_PROXY, 6, 0)));
  ASSERT_NE(proxy, nullptr);
  const float rate = HFeImgParam::GetInstance().m_VolumeRate.load();
  ASSERT_GT(rate, 0.0F) << "the sweep has no rate";
  EXPECT_TRUE(Eventually([&] { return proxy->GetCaptureRate() == rate; }, 30))
      << "the volume shows a rate of " << proxy->GetCaptureRate() << " for the sweep's " << rate;
  for (const int32_t set : {swept < 60 ? swept + 20 : swept - 20, swept}) {
    SCOPED_TRACE(testing::Message() << "splay " << set);
    asker.SendMail(VolumeCaptureMail::kSplayId, VolumeCaptureMail::kSplayMail, VolumeParaOp::kSet, set);
    EXPECT_TRUE(Eventually([&] { return (ProbeRegister(10) & 0xFF) == uint32_t(set); }, 30)) << "the probe's sweep";
    EXPECT_FLOAT_EQ(IVolumeRenderInterface::GetInstance().CurrentData().CopyData().setting6, static_cast<float>(set));
    const auto* kept = static_cast<const HVolumeImgParaRec*>(cine->GetImageSet());
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(Eventually([&] { return kept->capturedSplay == set; }, 30))
        << "the 4D cine's set holds " << kept->capturedSplay;
    EXPECT_EQ(rendered->ImageRecord().capturedSplay, set);
    EXPECT_TRUE(Eventually([&] { return RenderParaLine(4) == "A " + std::to_string(set) + "\x0c"; }, 30))
        << RenderParaLine(4);
  }
}

TEST_F(VolumeRenderDisplay, TheTrackballFramesTheSweepWithTheBoxOnThePreview) {
  Pump();
  ASSERT_TRUE(Eventually([&] { return Lit(Area(Frame())) > 5000; }, 60)) << "no B scan before";
  EXPECT_EQ(DrawnBox(Frame()).pixels, 0) << "no box on plain B";
  EXPECT_EQ(BoxFindPanel(), -1) << "the box's view find outside the preview";
  Key(SDLK_F12);
  ASSERT_EQ(Mode(), 0x7002) << "the preview";
  EXPECT_EQ(BoxFindPanel(), VolumePreviewPanel::kAssemblyId) << "the preview's panel holds no view find";
  HDrawnBox first;
  ASSERT_TRUE(Eventually([&] { first = DrawnBox(Frame()); return first.pixels > 50; }, 30)) << "no box drawn";
  const HBoxWindow placed = BoxWindow();
  EXPECT_LT(placed.left, placed.right);
  EXPECT_LT(placed.top, placed.bottom);
  ExpectGoldenScreen("volume_preview_box.png", true);

  HObject asker;
  // Moving: the box and its outline go right, the same size.
  asker.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, PackStep(12, 0));
  const HBoxWindow moved = BoxWindow();
  EXPECT_GT(moved.left, placed.left);
  EXPECT_EQ(moved.right - moved.left, placed.right - placed.left);
  EXPECT_EQ(moved.top, placed.top);
  HDrawnBox right;
  ASSERT_TRUE(Eventually([&] { right = DrawnBox(Frame()); return right.left != first.left; }, 30)) << "the outline stayed";
  EXPECT_GT(right.left, first.left);
  // The trackball's key swaps to sizing: a step up shrinks the box about
  // its middle, shallower at the bottom and deeper at the top.
  asker.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_LEFT_BUTTON, 0, 0);
  asker.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_LEFT_BUTTON + 1, 0, 0);
  asker.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, PackStep(0, -20));
  const HBoxWindow sized = BoxWindow();
  EXPECT_EQ(sized.left, moved.left);
  EXPECT_GT(sized.top, moved.top);
  EXPECT_LT(sized.bottom, moved.bottom);
  HDrawnBox smaller;
  ASSERT_TRUE(Eventually([&] { smaller = DrawnBox(Frame()); return smaller.bottom < right.bottom; }, 30))
      << "the outline kept its size";

  // [Update]: the sweep takes the box's lines and samples, not the whole
  // scan, and the volume it closes is rendered.
  Key(SDLK_F6);
  EXPECT_EQ(Mode(), 0x7000) << "the render display";
  // The box's share of the B scan is its share of the sweep's slice.
  const auto* roi = reinterpret_cast<const HVolumeRoi*>(
      asker.SendMail(VolumeRenderMail::kCaptureBoxId, VolumeRenderMail::kCaptureBoxRoiMail, 9, 0));
  ASSERT_NE(roi, nullptr);
  auto index = [](float fraction, int32_t count) {
    return std::min(uint32_t(fraction * float(count) + 0.5F), uint32_t(count - 1));
  };
  const uint32_t lines[2] = {index(roi->box.left, 128), index(roi->box.right, 128)};
  const uint32_t samples[2] = {index(roi->box.top, 480), index(roi->box.bottom, 480)};
  EXPECT_GT(lines[0], 0u);
  EXPECT_LT(samples[1], 479u) << "shallower than the whole slice";
  EXPECT_EQ(ProbeRegister(11), lines[1] * 16 << 16 | lines[0] * 16) << "the box's lines";
  EXPECT_EQ(ProbeRegister(13), samples[1] << 16 | samples[0]) << "the box's samples";
  ASSERT_TRUE(Eventually([&] { return Lit(Area(Frame())) > 2000; }, 120)) << "no volume shown";
  EXPECT_EQ(DrawnBox(Frame()).pixels, 0) << "the box left with the preview";
  EXPECT_EQ(BoxFindPanel(), -1) << "the box's view find outlived the preview";
  // [Update] again frames the volume anew: the preview with its box.
  Key(SDLK_F6);
  EXPECT_EQ(Mode(), 0x7002) << "[Update] in the render display";
  EXPECT_TRUE(Eventually([&] { return DrawnBox(Frame()).pixels > 50; }, 30)) << "no box on the preview again";
}

}  // namespace

namespace {

// A frozen 4D sweep's cine plays in the cinema; live again, the sweep goes
// on and the cinema stands still over it.
TEST_F(VolumeRenderDisplay, LiveAgainTheFourDCineStopsPlaying) {
  const auto* cinema = dynamic_cast<const HCinePlayerCtrl*>(FindObjectById(HCinePlayerCtrl::kObjectId));
  ASSERT_NE(cinema, nullptr);
  HObject asker;
  const auto speed = [&] { return asker.SendMail(HCinePlayerCtrl::kObjectId, HCineMail::kSpeed, 9, 0); };
  ASSERT_NO_FATAL_FAILURE(EnterFourDRenderDisplay());
  const int32_t liveState = cinema->GetStateNumber();
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  EXPECT_TRUE(Eventually([&] { return cinema->GetStateNumber() != liveState; }, 30)) << "the frozen cine is not reviewed";
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  Pump();
  EXPECT_EQ(Mode(), 0x7000);
  EXPECT_EQ(cinema->GetStateNumber(), liveState) << "the cinema still reviews";
  EXPECT_EQ(speed(), 0) << "the cine plays on";
  EXPECT_TRUE(TheVolumeCapture()->IsActive()) << "the sweep did not go on";
}

// The render display ends only the 4D sweep it started live: entered
// frozen (back from the ROI reset), unfrozen (the sweep re-acquired) and
// left live for the preview, the sweep goes on and the 4D cine records on.
TEST_F(VolumeRenderDisplay, EnteredFrozenAndLeftLiveTheReacquiredSweepGoesOn) {
  constexpr int32_t kResetRoiKey = 53664, kRestartImagingKey = 53662;
  ASSERT_NO_FATAL_FAILURE(EnterFourDRenderDisplay());
  const HVolumeCapture* capture = TheVolumeCapture();
  ASSERT_NE(capture, nullptr);
  ASSERT_TRUE(capture->IsActive()) << "no 4D sweep";
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  EXPECT_FALSE(capture->IsActive()) << "the frozen 4D sweep went on";
  PostUiInput(kResetRoiKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7003; }, 30)) << "ReSet ROI left " << Mode();
  ASSERT_TRUE(Eventually([&] { return KeyPlace(kRestartImagingKey).first >= 0; }, 30)) << "no Restart Imaging key";
  PressSoftKey(kRestartImagingKey);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7000 && Frozen(); }, 30)) << "Restart Imaging left " << Mode();
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  ASSERT_EQ(Mode(), 0x7000) << "unfrozen 4D left the render display";
  ASSERT_TRUE(capture->IsActive()) << "unfrozen, the 4D sweep did not start again";
  Key(SDLK_F6);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7002; }, 30)) << "[Update] left " << Mode();
  EXPECT_TRUE(capture->IsActive()) << "the display entered frozen stopped the sweep";
  const auto* fourD = dynamic_cast<const H4DCinePartition*>(FindObjectById(3544));
  ASSERT_NE(fourD, nullptr);
  EXPECT_NE(fourD->GetState(), HCinePartition::kFrozen) << "the display entered frozen froze the 4D cine";
}

// The live 4D render page's ScanAngle and Scan Quality keys step the sweep
// the probe goes on with: the probe's swing (the splay) and the values the
// rendered volumes were swept with, shown beside them; the step down gives
// them back.
TEST_F(VolumeRenderDisplay, TheLiveFourDKeysSweepTheNextVolumesWithTheirSplayAndQuality) {
  struct KeyCase {
    const char* name;
    int32_t funcId, object, mail, step;
    int32_t line;  // the render parameter area's line that shows it
  };
  const KeyCase cases[] = {
      {"ScanAngle", 53630, VolumeCaptureMail::kSplayId, VolumeCaptureMail::kSplayMail, 5, 4},
      {"Scan Quality", 53629, VolumeCaptureMail::kQualityId, VolumeCaptureMail::kQualityMail, 1, 3},
  };
  ASSERT_NO_FATAL_FAILURE(EnterFourDRenderDisplay());
  HObject asker;
  const auto value = [&](const KeyCase& c) { return asker.SendMail(c.object, c.mail, 9, 0); };
  const auto* rendered = dynamic_cast<const HVolumeRenderImage*>(FindObjectById(VolumeRenderMail::kRenderImageId));
  ASSERT_NE(rendered, nullptr);
  const HVolumeRenderParaAreaSpec names;
  const auto shown = [&](const KeyCase& c, intptr_t v) {
    return c.line == 4 ? "A " + std::to_string(v) + "\x0c" : "Q " + names.qualityNames[v];
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Eventually([&] { return KeyPlace(c.funcId).first >= 0; }, 30)) << "no soft key";
    const intptr_t was = value(c);
    ASSERT_TRUE(Eventually([&] { return RenderParaLine(c.line) == shown(c, was); }, 30)) << RenderParaLine(c.line);
    const uint32_t swing = ProbeRegister(10) & 0xFF;
    for (const int32_t steps : {1, -1}) {
      PostUiInput(c.funcId, UI_INC_DEC, steps);
      Pump();
      const intptr_t now = was + (steps > 0 ? c.step : 0);
      EXPECT_EQ(value(c), now) << "the key's step";
      EXPECT_TRUE(Eventually([&] { return RenderParaLine(c.line) == shown(c, now); }, 30))
          << RenderParaLine(c.line) << ", swept " << now;
      if (c.line == 4) {
        EXPECT_TRUE(Eventually([&] { return (ProbeRegister(10) & 0xFF) == uint32_t(now); }, 30))
            << "the probe swings " << (ProbeRegister(10) & 0xFF);
        EXPECT_EQ(rendered->ImageRecord().capturedSplay, now);
      } else {
        EXPECT_EQ(ProbeRegister(10) & 0xFF, swing) << "the quality changed the swing";
        EXPECT_EQ(rendered->ImageRecord().capturedQuality, now);
      }
    }
  }
}

// The image touch pad's B page offers 3D/4D; its press (what the pad's
// command button posts) frames the volume on the preview as the panel's key
// does, and a second press goes back to B.
TEST_F(VolumeRenderDisplay, ThePadsKeyEntersThePreviewAsThePanelsKeyDoes) {
  const std::vector<HTouchPresetInfo> page = DefaultBTouchPage();
  EXPECT_TRUE(std::any_of(page.begin(), page.end(), [](const HTouchPresetInfo& c) {
    return c.funcId == IMG_TOUCH_VOLUME && c.type == TOUCH_CELL_COMMAND;
  })) << "no 3D/4D cell on the B page";
  EXPECT_NE(HMultiFuncLib::Instance().FindTouchItem(IMG_TOUCH_VOLUME, 0), nullptr);
  // The program stood its simulated 4D board behind the board's line, so
  // the installation has 4D.
  auto* line = dynamic_cast<CComPort*>(HPeriPortManager::Instance().GetPort(PORT_SLOT_4D_BOARD));
  ASSERT_NE(line, nullptr) << "no 4D board's line";
  EXPECT_EQ(line->GetDevicePath(), HSimFourDBoard::Instance().SlavePath());
  HFuncItem pad;
  GetFuncItemCatalog().Find(pad, IMG_TOUCH_VOLUME);
  EXPECT_EQ(pad.name, "3D/4D");
  Pump();
  ASSERT_TRUE(Eventually([&] { return Lit(Area(Frame())) > 5000; }, 60)) << "no B scan before";
  // The physio display lit in B (as the physio menu lights it)...
  const auto lamps = &PhysioLamps;
  HObject asker;
  asker.SendMail(PHYSIO_CONTROLLER_ID, HPhysioCtrl::kMenuShownMail, 0, 1);
  ASSERT_EQ(lamps(), "1111");
  PostUiInput(IMG_TOUCH_VOLUME, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return Mode() == 0x7002; }, 30)) << "the pad's 3D/4D did not frame the volume";
  EXPECT_TRUE(Eventually([&] { return DrawnBox(Frame()).pixels > 50; }, 30)) << "no box on the preview";
  // ...goes out in the preview, which sweeps no ECG, and the help bar says
  // how to start the sweep.
  EXPECT_EQ(lamps(), "0000") << "the preview kept the physio display";
  auto* help = dynamic_cast<HHelpBarResManager*>(FindObjectById(HELP_BAR_MANAGER_ID));
  ASSERT_NE(help, nullptr);
  const auto helpText = [help] {
    HHelpBar* bar = help->GetHelpBar();
    return std::string(bar && bar->IsShown() && bar->GetText() ? bar->GetText() : "");
  };
  EXPECT_EQ(helpText(), "3D Capture Ready: [Update] to start, [Update] to imaging");
  // The thumbnails take no click while a volume is framed, and the capture's
  // stop key has nothing to stop yet.
  auto* list = dynamic_cast<HWidget*>(FindObjectById(IMAGE_LIST_WINDOW_ID));
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(list->IsOwnEnabled()) << "the image list stays usable in the preview";
  constexpr int32_t kStopItem = 53680;
  EXPECT_TRUE(GetFuncItemCatalog().IsItemMasked(kStopItem));
  PostUiInput(IMG_TOUCH_VOLUME, UI_CLICK, 0);
  EXPECT_TRUE(Eventually([&] { return Mode() == HDispModeContext::kB1; }, 30)) << "the second press stayed";
  EXPECT_EQ(helpText(), "") << "the prompt outlived the preview";
  EXPECT_TRUE(list->IsOwnEnabled()) << "the image list stays locked in B";
}

}  // namespace

namespace {

// The preview's values stand beside the live picture while it lasts: the
// capture type's package chosen on entry frames the box by its share of
// the scan, and the steps of the preview's functions change the values the
// rows show, the box drawn and the pixels beside the picture.
class VolumePreviewValues : public VolumeRenderDisplay {
 protected:
  static const HVolumePreviewParaArea* Area() {
    const auto* view = dynamic_cast<const HBImageView*>(FindObjectById(VIEW_ID_SINGLE_B));
    return view ? view->GetVolumePreviewParaArea() : nullptr;
  }
  static std::string Row(int32_t line) {
    const HVolumePreviewParaArea* area = Area();
    const HValueItem* row = area ? area->GetRow(line) : nullptr;
    return row ? row->GetLabel() + "|" + row->GetValueText() + "|" + row->GetUnit() : "none";
  }
  // The pixels of the preview's rows.
  std::vector<uint32_t> Rows() {
    const std::vector<uint32_t> frame = Kept();
    std::vector<uint32_t> out;
    const HVolumePreviewParaArea* area = Area();
    for (int32_t line = 0; area && line < 6; ++line)
      if (const HValueItem* row = area->GetRow(line)) {
        const HRect& r = row->GetRect();
        for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, kHeight); ++y)
          for (int32_t x = std::max(r.left, 0); x < std::min(r.right, kWidth); ++x)
            out.push_back(frame[size_t(y) * kWidth + size_t(x)]);
      }
    return out;
  }
  // From the B scan (its lit pixels into lit, when given) through the
  // preview to the render display of a still volume: it stays as captured
  // while the keys work on it.
  void CaptureAStillVolume(int32_t* lit = nullptr) {
    Pump();
    ASSERT_TRUE(Eventually([&] { return Lit(VolumeRenderDisplay::Area(Frame())) > 5000; }, 60)) << "no B scan before";
    if (lit) *lit = Lit(VolumeRenderDisplay::Area(Frame()));
    Key(SDLK_F12);
    ASSERT_EQ(Mode(), 0x7002) << "the preview";
    ASSERT_TRUE(Eventually([&] { return KeyPlace(IMG_FUNC_VOLUME_MODE).first >= 0; }, 30)) << "no capture mode key";
    const HVolumePreviewParaAreaSpec names;
    PressSoftKey(IMG_FUNC_VOLUME_MODE);
    PressSoftKey(IMG_FUNC_VOLUME_MODE);
    ASSERT_TRUE(Eventually([&] { return Row(0) == "|" + names.volumeKindNames[0] + "|"; }, 30)) << Row(0);
    Key(SDLK_F6);
    ASSERT_EQ(Mode(), 0x7000) << "the render display";
  }
  // From the B scan to the preview of a 4D volume.
  void FrameAFourDVolume() {
    Pump();
    ASSERT_TRUE(Eventually([&] { return Lit(VolumeRenderDisplay::Area(Frame())) > 5000; }, 60)) << "no B scan before";
    Key(SDLK_F12);
    ASSERT_EQ(Mode(), 0x7002) << "the preview";
    const HVolumePreviewParaAreaSpec names;
    ASSERT_TRUE(Eventually([&] { return Row(0) == "|" + names.volumeKindNames[1] + "|"; }, 30)) << Row(0);
  }
  // A still volume captured (its picture into shown) and frozen.
  void FreezeAStillVolume(std::vector<uint32_t>& shown) {
    ASSERT_NO_FATAL_FAILURE(CaptureAStillVolume());
    ASSERT_TRUE(StillVolume(shown, 90)) << "no still volume";
    if (!Frozen()) ToggleFreeze();
    ASSERT_TRUE(Eventually(Frozen));
  }
  // A still volume captured, frozen (its picture into shown) and kept with
  // F10, as the independent reader reads the still.
  void KeepAFrozenStillVolume(std::vector<uint32_t>& shown, ProgramResult& read) {
    ASSERT_NO_FATAL_FAILURE(FreezeAStillVolume(shown));
    ASSERT_TRUE(StillVolume(shown, 60)) << "no frozen volume";
    ASSERT_NO_FATAL_FAILURE(SaveTheOneStill(read));
  }
  // A hand's sweep from the preview, ended with its Stop key: the render
  // display shows its volume, frozen.
  void SweepAHandsVolume() {
    Pump();
    ASSERT_TRUE(Eventually([&] { return Lit(VolumeRenderDisplay::Area(Frame())) > 5000; }, 60)) << "no B scan before";
    Key(SDLK_F12);
    ASSERT_EQ(Mode(), 0x7002) << "the preview";
    const HVolumePreviewParaAreaSpec names;
    ASSERT_TRUE(Eventually([&] { return KeyPlace(IMG_FUNC_VOLUME_MODE).first >= 0; }, 30)) << "no capture mode key";
    PressSoftKey(IMG_FUNC_VOLUME_MODE);
    ASSERT_EQ(Row(0), "|" + names.volumeKindNames[2] + "|");
    PressOrTouchKey(53588);
    ASSERT_TRUE(Eventually([&] { return !GetFuncItemCatalog().IsItemMasked(53680); }, 60)) << "no sweep";
    ASSERT_TRUE(Eventually([] { return StoredBModeFrames() >= 8; }, 120)) << "no B-mode frames";
    PressOrTouchKey(53680);
    ASSERT_TRUE(Eventually([] { return Mode() == 0x7000 && Frozen(); }, 60)) << "the render display";
    ASSERT_TRUE(Eventually([&] { return !HVolumeRenderEngineAdapter::GetInstance().GridCopy().Empty(); }, 60))
        << "nothing gathered";
  }
  static HVolumeRoi Roi() {
    HObject asker;
    const auto* roi = reinterpret_cast<const HVolumeRoi*>(
        asker.SendMail(VolumeRenderMail::kCaptureBoxId, VolumeRenderMail::kCaptureBoxRoiMail, 9, 0));
    return roi ? *roi : HVolumeRoi{};
  }
  static HVolumeRectF Box() {
    HObject asker;
    const auto* roi = reinterpret_cast<const HVolumeRoi*>(
        asker.SendMail(VolumeRenderMail::kCaptureBoxId, VolumeRenderMail::kCaptureBoxRoiMail, 9, 0));
    return roi ? roi->box : HVolumeRectF{};
  }
};

TEST_F(VolumePreviewValues, TheRowsAndTheBoxFollowThePreviewsFunctions) {
  constexpr int32_t kResetRoiKey = 53664, kRestartImagingKey = 53662, kReturnTo3D4DKey = 53663;
  const HVolumePreviewParaAreaSpec names;
  Pump();
  ASSERT_TRUE(Eventually([&] { return Lit(VolumeRenderDisplay::Area(Frame())) > 5000; }, 60)) << "no B scan before";
  EXPECT_EQ(Area(), nullptr) << "no preview values on plain B";
  Key(SDLK_F12);
  ASSERT_EQ(Mode(), 0x7002) << "the preview";
  ASSERT_TRUE(Eventually([&] { return Row(5) == "|Fetus|"; }, 30)) << Row(5) << ": the 4D package is not shown";
  // The volume probe captures 4D with the package's mode-1 values.
  EXPECT_EQ(Row(0), "|" + names.volumeKindNames[1] + "|");
  EXPECT_EQ(Row(1), "C |60|%");
  EXPECT_EQ(Row(2), "B |45|%");
  EXPECT_EQ(Row(3), "Q |" + names.qualityNames[2] + "|");
  EXPECT_EQ(Row(4), "A |45|\x0c");
  HVolumeRectF box = Box();
  EXPECT_NEAR(box.left, 0.15F, 1e-4F) << "70 % of the lines, centred";
  EXPECT_NEAR(box.right, 0.85F, 1e-4F);
  EXPECT_NEAR(box.top, 0.20F, 1e-4F) << "70 % of the depth about 55 %";
  EXPECT_NEAR(box.bottom, 0.90F, 1e-4F);
  HDrawnBox drawn;
  ASSERT_TRUE(Eventually([&] { drawn = DrawnBox(Frame()); return drawn.pixels > 50; }, 30)) << "no box drawn";
  // The VOI's corners are marked inside the box, but on its curved side
  // (the bottom, from the package's view direction).
  const auto* view = dynamic_cast<const HBImageView*>(FindObjectById(VIEW_ID_SINGLE_B));
  const auto* bArea = view ? dynamic_cast<const HBImageArea*>(view->GetImageArea()) : nullptr;
  ASSERT_NE(bArea, nullptr);
  ASSERT_NE(bArea->GetVoiEdge(), nullptr);
  EXPECT_EQ(bArea->GetVoiEdge()->Ticks(), 6) << "two ticks on each straight side";
  EXPECT_EQ(bArea->GetVoiEdge()->CurvedSideDrawn(), 2) << "the curved edge at the bottom";
  const HPoint upperLeft = bArea->GetVoiEdge()->Corners()[0];
  const auto boxColour = static_cast<uint32_t>(::Layout("Kavrin_MOVE_LINE_COLOR")) & 0xFFFFFF;
  EXPECT_TRUE(Eventually([&] {
    const std::vector<uint32_t> f = Frame();
    return (f[size_t(upperLeft.y) * kWidth + size_t(upperLeft.x)] & 0xFFFFFF) == boxColour;
  }, 30)) << "no tick at the VOI's upper left corner (" << upperLeft.x << ", " << upperLeft.y << ")";

  // The preview's soft keys: capture mode, package, splay angle and scan
  // quality, each showing its value.
  ASSERT_TRUE(Eventually([&] { return KeyPlace(IMG_FUNC_VOLUME_SPLAY).first >= 0; }, 30)) << "no splay key on the bar";
  for (int32_t f : {IMG_FUNC_VOLUME_MODE, IMG_FUNC_VOLUME_PACKAGE, IMG_FUNC_VOLUME_QUALITY})
    EXPECT_GE(KeyPlace(f).first, 0) << "no soft key of " << f;
  EXPECT_EQ(KeyPlace(IMG_FUNC_VOLUME_SWING_TYPE).first, -1) << "a freehand key while capturing 4D";
  const std::string splayShown = KeyValue(IMG_FUNC_VOLUME_SPLAY);
  EXPECT_NE(splayShown.find("45"), std::string::npos) << splayShown;

  // The splay angle's key one step up: its row and the row's pixels, and
  // the key's own value; the scan quality's key one step up.
  const std::vector<uint32_t> rows = Rows();
  ASSERT_FALSE(rows.empty());
  PressSoftKey(IMG_FUNC_VOLUME_SPLAY);
  ASSERT_TRUE(Eventually([&] { return Row(4) == "A |50|\x0c"; }, 30)) << Row(4);
  EXPECT_TRUE(Eventually([&] { return Rows() != rows; }, 30)) << "the angle row was not drawn again";
  EXPECT_TRUE(Eventually([&] { return KeyValue(IMG_FUNC_VOLUME_SPLAY).find("50") != std::string::npos; }, 30))
      << KeyValue(IMG_FUNC_VOLUME_SPLAY);
  PressSoftKey(IMG_FUNC_VOLUME_QUALITY);
  ASSERT_TRUE(Eventually([&] { return Row(3) == "Q |" + names.qualityNames[3] + "|"; }, 30)) << Row(3);

  // The next package: its name, texture, and box share (60 % wide, 40 %
  // deep about 70 %), drawn where the box now lies. The texture's two
  // levels reach their rows by their own changes: the package's change
  // refreshes its name alone.
  PressSoftKey(IMG_FUNC_VOLUME_PACKAGE);
  ASSERT_TRUE(Eventually([&] { return Row(5) == "|Small Parts Deep|"; }, 30)) << Row(5);
  EXPECT_EQ(Row(1), "C |35|%");
  EXPECT_EQ(Row(2), "B |70|%");
  EXPECT_EQ(Row(4), "A |25|\x0c") << "the package's mode-1 splay";
  box = Box();
  EXPECT_NEAR(box.left, 0.2F, 1e-4F);
  EXPECT_NEAR(box.top, 0.5F, 1e-4F);
  HDrawnBox moved;
  EXPECT_TRUE(Eventually([&] { moved = DrawnBox(Frame()); return moved.pixels > 50 && moved.top > drawn.top; }, 30))
      << "the drawn box did not follow the package";
  EXPECT_EQ(bArea->GetVoiEdge()->CurvedSideDrawn(), 3) << "the package looks from above: the curved edge on top";

  // Reset Curve hands the trackball the VOI's curve: a step up bends the
  // curved edge out of the box's top, and the edge is drawn through its
  // new middle.
  const HPoint flat = bArea->GetVoiEdge()->ControlPixel();
  PressSoftKey(IMG_FUNC_VOLUME_RESET_CURVE);
  HObject asker;
  asker.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, PackStep(0, -10));
  HPoint bent;
  ASSERT_TRUE(Eventually([&] {
    Frame();
    bent = bArea->GetVoiEdge()->ControlPixel();
    return bent.y < flat.y - 2;
  }, 30)) << "the curve's middle stayed at (" << flat.x << ", " << flat.y << ")";
  EXPECT_NEAR(bent.x, flat.x, 1) << "bent sideways";
  EXPECT_TRUE(Eventually([&] {
    const std::vector<uint32_t> f = Frame();
    return (f[size_t(bent.y) * kWidth + size_t(bent.x)] & 0xFFFFFF) == boxColour;
  }, 30)) << "no curve drawn through (" << bent.x << ", " << bent.y << ")";
  // The trackball's key goes back to moving the box.
  asker.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_LEFT_BUTTON, 0, 0);
  asker.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_LEFT_BUTTON + 1, 0, 0);

  // Freehand: the sweep's shape and angle take the rows, and their keys
  // take the quality's and the splay's places on the bar.
  PressSoftKey(IMG_FUNC_VOLUME_MODE);
  ASSERT_TRUE(Eventually([&] { return Row(0) == "|" + names.volumeKindNames[2] + "|"; }, 30)) << Row(0);
  EXPECT_EQ(Row(3), "|" + names.scanShapeNames[1] + "|");
  EXPECT_EQ(Row(4), "A |20|\x0c") << "the fan's angle";
  EXPECT_TRUE(Eventually([&] { return KeyPlace(IMG_FUNC_VOLUME_SWING_TYPE).first >= 0; }, 30)) << "no sweep shape key";
  EXPECT_EQ(KeyPlace(IMG_FUNC_VOLUME_QUALITY).first, -1) << "the quality key stayed for freehand";
  EXPECT_EQ(KeyPlace(IMG_FUNC_VOLUME_SPLAY).first, -1) << "the splay key stayed for freehand";
  EXPECT_GE(KeyPlace(IMG_FUNC_VOLUME_SWING_ANGLE).first, 0) << "no sweep angle key for the fan";
  PressSoftKey(IMG_FUNC_VOLUME_SWING_ANGLE);
  EXPECT_TRUE(Eventually([&] { return Row(4) != "A |20|\x0c"; }, 30)) << "the fan's angle key changed nothing";
  const std::string angleRow = Row(4);
  // The hand sweeps over the B scan: the probe stops its own sweep and B
  // frames reach the B cine again. [Update] starts the hand's sweep over
  // the live scan, [Update] again freezes it, and the render display shows
  // the volume made of the frozen frames, with the freehand volume's keys:
  // "ReSet ROI" sets the box again on the frozen B picture, "Return to
  // 3D/4D" frames the next volume.
  EXPECT_TRUE(Eventually([] { return ProbeRegister(1) == 0u; }, 30)) << "the probe still sweeps for freehand";
  ASSERT_TRUE(Eventually([] { return StoredBModeFrames() >= 8; }, 60)) << "no B frames for the hand's sweep";
  // B's grey map rejects the weak echoes at its highest level: the sections
  // of the volume must show them so too.
  constexpr int32_t kBGrayReject = 24981, kRejectAll = 5;
  const intptr_t bReject = asker.SendMail(B_TRANSMITTER_ID, kBGrayReject, 9, 0);
  asker.SendMail(B_TRANSMITTER_ID, kBGrayReject, 4, kRejectAll);
  ASSERT_EQ(asker.SendMail(B_TRANSMITTER_ID, kBGrayReject, 9, 0), kRejectAll);
  Key(SDLK_F6);
  EXPECT_EQ(Mode(), 0x7002) << "the hand's sweep runs over the live scan";
  EXPECT_FALSE(Frozen());
  // The system bar shows the sweep's time going by, and goes with it.
  const auto bar = [] {
    auto* bars = dynamic_cast<HProgressBarResManager*>(FindObjectById(PROGRESS_BAR_MANAGER_ID));
    return bars ? bars->GetProgressCtrl() : nullptr;
  };
  EXPECT_NE(bar(), nullptr) << "no bar over the sweep";
  const int32_t atStart = StoredBModeFrames();
  EXPECT_TRUE(Eventually([&] { return StoredBModeFrames() >= atStart + 16; }, 60)) << "the sweep's B frames";
  EXPECT_TRUE(Eventually([&] { return bar() && bar()->GetPos() > 0; }, 60)) << "the bar stands still";
  Key(SDLK_F6);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7000 && Frozen(); }, 30)) << "[Update] again left " << Mode();
  EXPECT_TRUE(Eventually([&] { return bar() == nullptr; }, 30)) << "the bar outlived the sweep";
  std::vector<uint32_t> swept;
  ASSERT_TRUE(StillVolume(swept, 90)) << "no volume of the hand's sweep";
  HObject renderAsker;
  EXPECT_EQ(renderAsker.SendMail(VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kCaptureModeMail, 9, 0),
            VolumeRenderMail::kFreehandCapture);
  {
    // The hand rocked the probe over the angle the row shows: the frames
    // are placed by B's geometry into equal-sided voxels, so the section
    // across the sweep (B) is a wedge widening with depth by 2 tan(angle / 2)
    // voxels a voxel (before: each frame one voxel, a rectangle).
    const int32_t rowAngle = std::atoi(angleRow.c_str() + angleRow.find('|') + 1);
    const auto* image = dynamic_cast<const HVolumeRenderImage*>(FindObjectById(VolumeRenderMail::kRenderImageId));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Record().sweepType, 1) << "rocked";
    EXPECT_EQ(image->Record().sweepAngle, rowAngle);
    HVolumeRenderEngineAdapter& engine = HVolumeRenderEngineAdapter::GetInstance();
    const HVolumeGrid grid = engine.GridCopy();
    ASSERT_FALSE(grid.Empty());
    ASSERT_NO_FATAL_FAILURE(ExpectSweepToScale(engine, grid, rowAngle, "the row " + angleRow));
  }
  {
    // The sections' grey map is B's: its number and rejection, and the
    // table the engine colours the sections with shows every level up to
    // the rejected ones as level 0 (a straight map shows each its own).
    const auto* colour =
        dynamic_cast<const HVolumeSectionPseudoColor*>(FindObjectById(HVolumeSectionPseudoColor::kObjectId));
    ASSERT_NE(colour, nullptr);
    const HGrayMapValue& set = colour->GrayMaps().GetSet();
    EXPECT_EQ(set.selection, asker.SendMail(B_TRANSMITTER_ID, 24986, 9, 0));
    ASSERT_GE(set.selection, 1);
    EXPECT_EQ(set.entries[set.selection - 1].second, kRejectAll);
    const std::vector<int32_t>& table = colour->Table();
    ASSERT_EQ(table.size(), 256U);
    for (int32_t level : {1, 20, 41}) EXPECT_EQ(table[size_t(level)], table[0]) << "level " << level << " shown";
    EXPECT_NE(table[200], table[0]) << "strong echoes rejected too";
    // The render record keeps that map, which an image file stores.
    const auto* image = dynamic_cast<const HVolumeRenderImage*>(FindObjectById(VolumeRenderMail::kRenderImageId));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Record().colourCount, set.selection);
    EXPECT_EQ(image->Record().lastColour[0], kRejectAll);
    // B as the rest of the case knows it.
    asker.SendMail(B_TRANSMITTER_ID, kBGrayReject, 4, bReject);
  }
  ASSERT_TRUE(Eventually([&] { return KeyPlace(kResetRoiKey).first >= 0; }, 30)) << "no ReSet ROI key";
  PressOrTouchKey(kResetRoiKey);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7003; }, 30)) << "ReSet ROI on the hand's sweep left " << Mode();
  EXPECT_TRUE(Frozen());
  ASSERT_TRUE(Eventually([&] { return KeyPlace(kReturnTo3D4DKey).first >= 0; }, 30)) << "no Return to 3D/4D key";
  PressOrTouchKey(kReturnTo3D4DKey);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7002 && !Frozen(); }, 30)) << "Return to 3D/4D left " << Mode();
  ASSERT_TRUE(Eventually([&] { return Row(0) == "|" + names.volumeKindNames[2] + "|"; }, 30)) << Row(0);

  // A deeper scan: the box stays over the same depths, a smaller share of
  // the samples that now show.
  const HVolumeRoi before = Roi();
  PostUiInput(IMG_TOUCH_DEPTH, UI_CLICK, 0);  // the pad's Depth one step deeper
  HVolumeRoi after;
  ASSERT_TRUE(Eventually([&] { after = Roi(); return after.scan.bottom > before.scan.bottom; }, 30))
      << "the box was not refitted to the deeper scan";
  const auto mm = [](const HVolumeRoi& r, float f) { return r.scan.top + f * (r.scan.bottom - r.scan.top); };
  EXPECT_NEAR(mm(after, after.box.top), mm(before, before.box.top), 0.05F);
  EXPECT_NEAR(mm(after, after.box.bottom), mm(before, before.box.bottom), 0.05F);
  EXPECT_LT(after.box.bottom, before.box.bottom);

  // Static 3D takes the package's mode-0 values, and [Update] sweeps with
  // them: the probe's motor word holds the splay angle and the quality.
  PressSoftKey(IMG_FUNC_VOLUME_MODE);
  ASSERT_TRUE(Eventually([&] { return Row(0) == "|" + names.volumeKindNames[0] + "|"; }, 30)) << Row(0);
  EXPECT_EQ(Row(3), "Q |" + names.qualityNames[4] + "|");
  EXPECT_EQ(Row(4), "A |25|\x0c");
  Key(SDLK_F6);
  EXPECT_EQ(Mode(), 0x7000) << "the render display";
  EXPECT_TRUE(Eventually([&] { return Area() == nullptr; }, 30)) << "the values stayed after the preview";
  EXPECT_EQ(ProbeRegister(10), 25u | 4u << 8) << "the sweep's splay and quality";
  EXPECT_TRUE(Eventually([&] { return RenderParaLine(4) == "A 25\x0c"; }, 30)) << RenderParaLine(4);
  // The render display's threshold and transparency keys follow the
  // rendered volume's texture mode and set.
  constexpr int32_t kThreshold = 53608, kTransparency = 53610;
  struct Texture {
    int32_t mode, set;
    bool threshold, transparency;
  } textures[] = {{0, 0, true, true}, {1, 0, false, false}, {1, 1, true, false}};
  for (const Texture& t : textures) {
    renderAsker.SendMail(VolumeRenderMail::kRenderTransmitterId, 24881, 4, t.mode);
    renderAsker.SendMail(VolumeRenderMail::kRenderTransmitterId, 24945, 4, t.set);
    EXPECT_TRUE(Eventually([&] {
      Pump();
      return (KeyPlace(kThreshold).first >= 0) == t.threshold && (KeyPlace(kTransparency).first >= 0) == t.transparency;
    }, 30)) << "texture mode " << t.mode << " set " << t.set << ": threshold key " << KeyPlace(kThreshold).first
            << ", transparency key " << KeyPlace(kTransparency).first;
  }
  // With the second set, turning level A renders quick pictures until it
  // rests, then the full one.
  const auto* shown = dynamic_cast<const HVolumeRenderImage*>(FindObjectById(VolumeRenderMail::kRenderImageId));
  ASSERT_NE(shown, nullptr);
  renderAsker.SendMail(VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kLevelA, 4, 40);
  renderAsker.SendMail(VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kLevelA, 4, 45);
  EXPECT_TRUE(shown->IsQuickRendering());
  EXPECT_TRUE(shown->Scene().quick) << "the engine renders quick pictures";
  EXPECT_TRUE(Eventually([&] {
    Pump();
    return !shown->IsQuickRendering() && !shown->Scene().quick;
  }, 30)) << "the full picture after level A rests";
  // Back to the grey set, which the second sweep below is shown in.
  renderAsker.SendMail(VolumeRenderMail::kRenderTransmitterId, 24945, 4, 0);
  // A still volume, unfrozen, is framed again on the preview.
  if (!Frozen()) ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  ToggleFreeze();
  EXPECT_TRUE(Eventually([] { return Mode() == 0x7002; }, 30)) << "unfrozen static 3D stayed in " << Mode();
  // Swept again and frozen once the volume shows.
  Key(SDLK_F6);
  ASSERT_EQ(Mode(), 0x7000);
  std::vector<uint32_t> whole;
  ASSERT_TRUE(StillVolume(whole, 120)) << "no still volume";
  // The preview kept the splay the still volume was swept with (it frames
  // the same volume again): the render display shows the splay the probe
  // swept.
  const uint32_t sweptSplay = ProbeRegister(10) & 0xFF;
  EXPECT_EQ(sweptSplay, 25u);
  EXPECT_EQ(RenderParaLine(4), "A " + std::to_string(sweptSplay) + "\x0c");
  // The volume of the second sweep, as the render display shows it.
  ExpectGoldenScreen("volume_render_reacquired.png");
  if (!Frozen()) ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  // Frozen, only a 4D sweep stops: the still volume's capture goes on.
  const HVolumeCapture* capture = TheVolumeCapture();
  ASSERT_NE(capture, nullptr);
  EXPECT_TRUE(capture->IsActive()) << "the frozen still volume's capture stopped";
  // "ReSet ROI": the frozen B picture the volume was taken over, with the
  // box on it and the ROI reset's keys; the box narrowed across, "Restart
  // Imaging" renders the same volume within it, still frozen: the VOI
  // follows the box.
  const auto* image = dynamic_cast<const HVolumeRenderImage*>(FindObjectById(VolumeRenderMail::kRenderImageId));
  ASSERT_NE(image, nullptr);
  const float voi[2] = {image->Record().voi[0], image->Record().voi[1]};
  PostUiInput(kResetRoiKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7003; }, 30)) << "ReSet ROI left " << Mode();
  EXPECT_TRUE(Frozen());
  EXPECT_TRUE(Eventually([&] { return DrawnBox(Frame()).pixels > 50; }, 30)) << "no box on the frozen B picture";
  EXPECT_EQ(BoxFindPanel(), VolumeResetRoiPanel::kAssemblyId) << "the ROI reset's panel holds no view find";
  ASSERT_TRUE(Eventually([&] { return KeyPlace(kRestartImagingKey).first >= 0; }, 30)) << "no Restart Imaging key";
  EXPECT_GE(KeyPlace(kReturnTo3D4DKey).first, 0) << "no Return to 3D/4D key";
  EXPECT_TRUE(GetFuncItemCatalog().IsItemMasked(IMG_TOUCH_DEPTH)) << "the depth offered over the frozen volume";
  // The trackball moves the box over the frozen picture as on the preview.
  HVolumeRoi narrowed = Roi();
  const HBoxWindow placed = BoxWindow();
  HObject roiAsker;
  roiAsker.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, PackStep(12, 0));
  EXPECT_GT(BoxWindow().left, placed.left) << "the trackball left the box where it was";
  EXPECT_EQ(BoxWindow().right - BoxWindow().left, placed.right - placed.left);
  const float quarter = (narrowed.box.right - narrowed.box.left) / 4;
  narrowed.box.left += quarter;
  narrowed.box.right -= quarter;
  roiAsker.SendMail(VolumeRenderMail::kCaptureBoxId, VolumeRenderMail::kCaptureBoxRoiMail, 4,
                    reinterpret_cast<intptr_t>(&narrowed));
  PressSoftKey(kRestartImagingKey);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7000; }, 30)) << "Restart Imaging left " << Mode();
  EXPECT_TRUE(Frozen());
  EXPECT_EQ(BoxFindPanel(), -1) << "the box's view find outlived the ROI reset";
  EXPECT_NEAR(image->Record().voi[0], voi[0] / 2, 1e-3F) << "the VOI across, half as wide";
  EXPECT_NEAR(image->Record().voi[1], voi[1] / 2, 1e-3F);
  std::vector<uint32_t> within;
  EXPECT_TRUE(StillVolume(within, 60, whole)) << "the volume was not rendered again within the box ("
                                              << Coloured(within) << " coloured)";
  // The sections pass through the whole volume; the 3D view shows the VOI,
  // now about half as wide.
  EXPECT_GT(GreyLit(within), 0) << "no 3D view within the box";
  EXPECT_LT(GreyLit(within), GreyLit(whole) * 3 / 4) << "the narrower VOI shows as much of the volume";
  // The frozen B picture mirrored and given its second tint: the volume
  // rendered again turns half round and its sections take B's tint.
  PostUiInput(kResetRoiKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7003; }, 30)) << "ReSet ROI again left " << Mode();
  constexpr int32_t kBTransmitter = 3794, kBFlip = 24990, kBTintIndex = 24975, kBTintOn = 25028;
  const std::vector<uint32_t> upright = VolumeRenderDisplay::Area(Frame());
  roiAsker.SendMail(kBTransmitter, kBFlip, 4, 1);
  roiAsker.SendMail(kBTransmitter, kBTintIndex, 4, 2);
  // The mirrored picture is drawn before the volume takes its place.
  EXPECT_TRUE(Eventually([&] { return VolumeRenderDisplay::Area(Frame()) != upright; }, 30))
      << "the frozen B picture was not mirrored";
  ASSERT_EQ(roiAsker.SendMail(kBTransmitter, kBFlip, 9, 0), 1) << "B is not mirrored";
  ASSERT_EQ(roiAsker.SendMail(kBTransmitter, kBTintOn, 9, 0), 1) << "B has no tint";
  ASSERT_EQ(image->Record().initialRotation, 0);
  ASSERT_NE(image->Record().sectionMap, 2);
  ASSERT_TRUE(Eventually([&] { return KeyPlace(kRestartImagingKey).first >= 0; }, 30)) << "no Restart Imaging key";
  PressSoftKey(kRestartImagingKey);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7000 && Frozen(); }, 30)) << "Restart Imaging left " << Mode();
  EXPECT_EQ(image->Record().initialRotation, 180) << "the mirrored picture's volume";
  EXPECT_EQ(image->Record().sectionMap, 2) << "the sections did not take B's tint";
  EXPECT_TRUE(image->Record().sectionColourOn);
  std::vector<uint32_t> tinted;
  EXPECT_TRUE(StillVolume(tinted, 60, within)) << "the turned and tinted volume was not rendered";
  roiAsker.SendMail(kBTransmitter, kBFlip, 4, 0);
  roiAsker.SendMail(kBTransmitter, kBTintOn, 4, 0);
  // The capture parameters move on to the next volume's splay while the
  // ROI is set again (the still volume's capture runs on): the volume
  // shown again is still the one captured, with the values it was
  // captured with.
  const int32_t splay = image->Proxy().GetCapturedSplayAngle();
  PostUiInput(kResetRoiKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7003; }, 30)) << "ReSet ROI again left " << Mode();
  roiAsker.SendMail(VolumeCaptureMail::kSplayId, VolumeCaptureMail::kSplayMail, 4, splay - 10);
  ASSERT_EQ(roiAsker.SendMail(VolumeCaptureMail::kSplayId, VolumeCaptureMail::kSplayMail, 9, 0), splay - 10);
  ASSERT_TRUE(Eventually([&] { return KeyPlace(kRestartImagingKey).first >= 0; }, 30)) << "no Restart Imaging key";
  PressSoftKey(kRestartImagingKey);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7000 && Frozen(); }, 30)) << "Restart Imaging left " << Mode();
  EXPECT_EQ(image->Proxy().GetCapturedSplayAngle(), splay) << "the frozen volume took the next capture's splay";
  std::vector<uint32_t> kept;
  EXPECT_TRUE(StillVolume(kept, 60)) << "the next capture's splay let the frozen volume go";
  EXPECT_TRUE(Eventually([&] { return RenderParaLine(4) == "A " + std::to_string(splay) + "\x0c"; }, 30))
      << RenderParaLine(4);
  roiAsker.SendMail(VolumeCaptureMail::kSplayId, VolumeCaptureMail::kSplayMail, 4, splay);
  // From the ROI reset, "Return to 3D/4D" unfreezes into the preview.
  PostUiInput(kResetRoiKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7003; }, 30)) << "ReSet ROI again left " << Mode();
  ASSERT_TRUE(Eventually([&] { return KeyPlace(kReturnTo3D4DKey).first >= 0; }, 30));
  PressSoftKey(kReturnTo3D4DKey);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7002 && !Frozen(); }, 30)) << "Return to 3D/4D left " << Mode();
  Key(SDLK_F6);
  ASSERT_EQ(Mode(), 0x7000);
  if (!Frozen()) ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  // The still volume's "Return" key unfreezes and frames the next volume on
  // the preview.
  ASSERT_TRUE(Eventually([&] { return KeyPlace(53598).first >= 0; }, 30)) << "no Return key";
  PressSoftKey(53598);
  EXPECT_TRUE(Eventually([] { return Mode() == 0x7002 && !Frozen(); }, 30)) << "Return left " << Mode();
}

// The cut keys of the render display against what the engine shows: a
// region the cut tools hand over shows as a preview, [Accept] makes it a
// cut step, [Undo] gives back the picture before the cut, [Redo] takes the
// cut again; leaving the display clears the cuts.
// A still volume: [Update] captures it live in the render display; the
// probe taken out of its slot freezes the system once, and the volume
// gathered stands frozen there.
TEST_F(VolumePreviewValues, AStillVolumesCaptureFreezesWhenItsProbeIsTakenAway) {
  const HVolumePreviewParaAreaSpec names;
  Pump();
  ASSERT_TRUE(Eventually([&] { return Lit(VolumeRenderDisplay::Area(Frame())) > 5000; }, 60)) << "no B scan before";
  Key(SDLK_F12);
  ASSERT_EQ(Mode(), 0x7002) << "the preview";
  ASSERT_TRUE(Eventually([&] { return KeyPlace(IMG_FUNC_VOLUME_MODE).first >= 0; }, 30)) << "no capture mode key";
  for (int32_t n = 0; n < 3 && Row(0) != "|" + names.volumeKindNames[0] + "|"; ++n) {
    PressSoftKey(IMG_FUNC_VOLUME_MODE);
    Eventually([&] { return Row(0) != "|" + names.volumeKindNames[(n + 2) % 3] + "|"; }, 30);
  }
  ASSERT_EQ(Row(0), "|" + names.volumeKindNames[0] + "|") << "no still volume to capture";
  Key(SDLK_F6);
  ASSERT_EQ(Mode(), 0x7000) << "the render display";
  HObject asker;
  EXPECT_EQ(asker.SendMail(VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kCaptureModeMail, 9, 0), 0);
  // The capture runs on frames the probe sends from its slot.
  ASSERT_TRUE(UntilProbeSent(kFreshCineFrames)) << "the probe sends nothing";
  EXPECT_FALSE(Frozen()) << "frozen with the probe in its slot";
  HProbeSlotManager::SetSlotSource([](HProbeSlotWords& words) { words = {}; });
  const bool froze = Eventually([] { return Frozen(); }, 30);
  HProbeSlotManager::SetSlotSource(nullptr);
  ASSERT_TRUE(froze) << "the capture ran on without its probe";
  EXPECT_EQ(Mode(), 0x7000) << "the gathered volume stands";
}

// While the preview lasts the front end's values reach the preview image
// too: it answers the B values the volume will be swept under (the depth
// level, the dynamic range) as the B picture does, also after the dynamic
// range key stepped.
TEST_F(VolumePreviewValues, ThePreviewImageHoldsTheBValuesTheVolumeWillBeSweptUnder) {
  Pump();
  ASSERT_TRUE(Eventually([&] { return Lit(VolumeRenderDisplay::Area(Frame())) > 5000; }, 60)) << "no B scan before";
  Key(SDLK_F12);
  ASSERT_EQ(Mode(), 0x7002) << "the preview";
  HObject asker;
  constexpr int32_t kDepthLevel = 24343, kDynamicRange = 24344, kDynamicRangeKey = 53291;
  const auto value = [&](int32_t transmitter, int32_t mail) { return asker.SendMail(transmitter, mail, 9, 0); };
  ASSERT_GT(value(B_TRANSMITTER_ID, kDepthLevel), 0);
  EXPECT_EQ(value(VolumeRenderMail::kPreviewTransmitterId, kDepthLevel), value(B_TRANSMITTER_ID, kDepthLevel))
      << "the preview's B record";
  const intptr_t before = value(B_TRANSMITTER_ID, kDynamicRange);
  EXPECT_EQ(value(VolumeRenderMail::kPreviewTransmitterId, kDynamicRange), before);
  PostUiInput(kDynamicRangeKey, UI_INC_DEC, before > 40 ? -1 : 1);
  ASSERT_TRUE(Eventually([&] { return value(B_TRANSMITTER_ID, kDynamicRange) != before; }, 30))
      << "the dynamic range did not change";
  EXPECT_TRUE(Eventually([&] {
    return value(VolumeRenderMail::kPreviewTransmitterId, kDynamicRange) == value(B_TRANSMITTER_ID, kDynamicRange);
  }, 30)) << "the preview answers " << value(VolumeRenderMail::kPreviewTransmitterId, kDynamicRange) << " for "
          << value(B_TRANSMITTER_ID, kDynamicRange);
}

// Other receive lines during a still volume's sweep make the volume cine
// again for the same kind of sweep: both ways of the motor still close
// volumes (a 4D cine would keep only the way out).
TEST_F(VolumePreviewValues, OtherReceiveLinesKeepAStillVolumesCineToBothWays) {
  ASSERT_NO_FATAL_FAILURE(CaptureAStillVolume());
  const auto* image = dynamic_cast<const HVolumeRenderImage*>(FindObjectById(VolumeRenderMail::kRenderImageId));
  ASSERT_NE(image, nullptr);
  HVolumeFrameCollector& cine = ProgramVolumeCollector();
  const auto closedTheWayBack = [&] {
    Pump();
    HImgDef::VolumeInfo v;
    for (int32_t n = 0; n < cine.VolumeCount(); ++n)
      if (cine.GetVolume(n, v) && v.value == 1) return true;
    return false;
  };
  ASSERT_TRUE(Eventually(closedTheWayBack, 60)) << "the still sweep closed no volume on its way back";
  const HVolumeImgParaRec& r = image->ImageRecord();
  const int32_t first = r.pair2001[0] + 16, last = r.pair2001[1] - 16;
  ASSERT_GT(last, first);
  HFeNotifier::GetInstance().PublishBRecvLines(first, last);
  Pump();
  ASSERT_EQ((std::vector<int32_t>{r.pair2001[0], r.pair2001[1]}), (std::vector<int32_t>{first, last}));
  EXPECT_LT(cine.VolumeCount(), 2) << "the cine was not made again";
  EXPECT_TRUE(Eventually(closedTheWayBack, 60)) << "made again, the cine keeps only the way out";
}

// A still volume stays shown while its sweep goes on live, and the volume
// cine's ring overwrites the slices it was gathered from after about
// fourteen sweeps (half a minute): frozen then, the ROI set again renders
// the same volume, not the frozen B picture alone.
TEST_F(VolumePreviewValues, AStillVolumeWhoseSlicesTheSweepOverwroteIsRenderedAgainFrozen) {
  constexpr int32_t kResetRoiKey = 53664, kRestartImagingKey = 53662;
  ASSERT_NO_FATAL_FAILURE(CaptureAStillVolume());
  std::vector<uint32_t> still;
  ASSERT_TRUE(StillVolume(still, 90)) << "no still volume";
  const HVolumeFrameStatus shown = IVolumeRenderInterface::GetInstance().CurrentData().CopyData().frameStatus;
  ASSERT_TRUE(shown.IsRenderable());
  ASSERT_TRUE(Eventually([&] { return !ProgramVolumeCollector().IsSliceAvailable(shown.index); }, 120))
      << "the sweep never overwrote the shown volume's slices";
  if (!Frozen()) ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  PostUiInput(kResetRoiKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7003; }, 30)) << "ReSet ROI left " << Mode();
  ASSERT_TRUE(Eventually([&] { return KeyPlace(kRestartImagingKey).first >= 0; }, 30)) << "no Restart Imaging key";
  PressSoftKey(kRestartImagingKey);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7000 && Frozen(); }, 30)) << "Restart Imaging left " << Mode();
  std::vector<uint32_t> again;
  EXPECT_TRUE(StillVolume(again, 60)) << "the frozen volume was lost (" << Coloured(again) << " coloured)";
  EXPECT_GT(GreyLit(again), GreyLit(still) / 2) << "no 3D view of the volume";
}

// F10 on a frozen still volume keeps it in a still of its own: no frames,
// the engine's voxels and the render image's records. Opened from the
// strip's thumbnail, the render display reviews it: the engine renders the
// kept volume in the arrangement it was kept in, whatever was shown since.
TEST_F(VolumePreviewValues, AStillVolumeKeptWithF10IsRenderedAgainFromItsThumbnail) {
  std::vector<uint32_t> shown;
  ProgramResult read;
  ASSERT_NO_FATAL_FAILURE(KeepAFrozenStillVolume(shown, read));
  IVolumeRenderInterface& facade = IVolumeRenderInterface::GetInstance();
  const std::array<int32_t, 3> sides = facade.VolumeSides();
  ASSERT_GT(sides[0] * sides[1] * sides[2], 0);
  EXPECT_NE(read.out.find("display-code 0x7000\n"), std::string::npos) << read.out;
  EXPECT_NE(read.out.find("volume-part position=1 frames=1\n"), std::string::npos) << read.out;
  const std::string grid = "volume-image " + std::to_string(sides[0]) + "x" + std::to_string(sides[1]) + "x" +
                           std::to_string(sides[2]) + " ";
  EXPECT_NE(read.out.find(grid), std::string::npos) << read.out;
  EXPECT_NE(read.out.find("frame-region empty\n"), std::string::npos) << read.out;
  EXPECT_EQ(read.out.find("bc-part"), std::string::npos) << "a B frame kept beside the volume: " << read.out;
  // The file keeps the name the rendered volume's image was known by as it
  // was saved (its kind, 6, first).
  HObject asker;
  const auto* image = dynamic_cast<const HVolumeRenderImage*>(FindObjectById(VolumeRenderMail::kRenderImageId));
  ASSERT_NE(image, nullptr);
  const std::string keptName = reinterpret_cast<const char*>(asker.SendMail(image->GetObjectId(), 25272, 0, 0));
  EXPECT_EQ(keptName.rfind("6-", 0), 0U) << keptName;
  EXPECT_NE(read.out.find("volume-label " + keptName + "\n"), std::string::npos) << keptName << "\n" << read.out;
  asker.SendMail(image->GetObjectId(), 25273, 0, reinterpret_cast<intptr_t>("6-0-known-since"));

  // Another arrangement of the views (with a section, which is coloured):
  // another picture.
  const int32_t kept = image->Proxy().GetLayoutSelect();
  asker.SendMail(VolumeRenderMail::kRenderTransmitterId, 24920, 4, kept == 1 ? 2 : 1);
  std::vector<uint32_t> changed;
  ASSERT_TRUE(StillVolume(changed, 60, shown)) << "the arrangement did not change the picture";

  ASSERT_NO_FATAL_FAILURE(ReviewTheOneStill());
  EXPECT_EQ(Mode(), 0x7000);
  EXPECT_EQ(image->Proxy().GetLayoutSelect(), kept) << "the kept arrangement";
  EXPECT_EQ(std::string(image->GetName()), keptName) << "the reviewed image is known by the name the file kept";
  std::vector<uint32_t> again;
  ASSERT_TRUE(StillVolume(again, 60, changed)) << "the kept volume was not rendered (" << Coloured(again)
                                                << " coloured)";
  EXPECT_EQ(facade.VolumeSides(), sides);
  EXPECT_EQ(Coloured(again), Coloured(shown)) << "the kept volume, as it was shown";
  EXPECT_TRUE(again == shown) << "the picture differs from the one kept";
  // Live again, the sweep's own volumes are taken, not the kept one.
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !GetReviewFileState().IsReviewing() && !Frozen(); }, 30)) << "still reviewed";
  EXPECT_TRUE(Eventually([&] {
    const HVolumeFrameStatus s = facade.CurrentData().CopyData().frameStatus;
    return s.IsRenderable() && s.index < INT32_MAX / 2;
  }, 60)) << "live again, the kept volume stands in for the sweep's";
}

// A frozen still volume turned with the trackball and kept with F10 keeps
// the scene it was shown in (the independent reader reads its rotation);
// turned on after the keep, the thumbnail's review shows it turned as kept.
TEST_F(VolumePreviewValues, AKeptVolumeIsReviewedTurnedAsItWasKept) {
  std::vector<uint32_t> upright;
  ASSERT_NO_FATAL_FAILURE(FreezeAStillVolume(upright));
  ASSERT_TRUE(StillVolume(upright, 60)) << "no frozen volume";
  const auto* image = dynamic_cast<const HVolumeRenderImage*>(FindObjectById(VolumeRenderMail::kRenderImageId));
  ASSERT_NE(image, nullptr);
  HObject asker;
  const auto turnBy = [&](std::vector<uint32_t>& picture, const std::vector<uint32_t>& before) {
    asker.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, PackStep(40, 0));
    return Eventually([&] { return !image->IsSettling(); }, 30) && StillVolume(picture, 60, before);
  };
  std::vector<uint32_t> turned;
  ASSERT_TRUE(turnBy(turned, upright)) << "the trackball did not turn the frozen volume";
  float keptTurn[3];
  image->GetTurn(keptTurn);
  ASSERT_GT(keptTurn[1], 1.0F);
  const HVolumeScene keptScene = image->Scene();
  ProgramResult read;
  ASSERT_NO_FATAL_FAILURE(SaveTheOneStill(read));
  char line[160];
  std::snprintf(line, sizeof line, "volume-scene carried=0 rotation=%.3f,%.3f,%.3f zoom=%.4f way=%d\n",
                double(keptScene.rotationDeg[0]), double(keptScene.rotationDeg[1]), double(keptScene.rotationDeg[2]),
                double(keptScene.zoom), keptScene.way);
  EXPECT_NE(read.out.find(line), std::string::npos) << line << read.out;
  EXPECT_NE(read.out.find("volume-annotation bytes=0\n"), std::string::npos) << read.out;
  std::vector<uint32_t> turnedOn;
  ASSERT_TRUE(turnBy(turnedOn, turned)) << "the second turn";

  ASSERT_NO_FATAL_FAILURE(ReviewTheOneStill());
  std::vector<uint32_t> again;
  ASSERT_TRUE(StillVolume(again, 60, turnedOn)) << "the review shows the volume turned on";
  float reviewed[3];
  image->GetTurn(reviewed);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(reviewed[i], keptTurn[i], 1e-3F) << "axis " << i;
  EXPECT_TRUE(again == turned) << "the picture differs from the one kept";
}

// A kept volume opened while B scans: the render display is entered as the
// file's review (its review keys, no capture), and renders the kept volume
// though the engine had stopped with the scan's.
TEST_F(VolumePreviewValues, AKeptVolumeOpenedFromTheBScanEntersTheRenderReview) {
  std::vector<uint32_t> shown;
  ProgramResult read;
  ASSERT_NO_FATAL_FAILURE(KeepAFrozenStillVolume(shown, read));
  PostUiInput(HModeKeyCtrl::kBItem, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; }, 30)) << "B left " << Mode();
  if (Frozen()) ToggleFreeze();
  ASSERT_TRUE(Eventually([&] { return !Frozen() && Lit(VolumeRenderDisplay::Area(Frame())) > 5000; }, 60))
      << "B does not scan";
  EXPECT_FALSE(IVolumeRenderInterface::GetInstance().IsVolumeActive()) << "the engine runs on under B";

  HImageListWindow* strip = ImageStrip();
  ASSERT_NE(strip, nullptr);
  ASSERT_TRUE(Eventually([&] { return strip->GetThumbCtrl()->GetRowCount() == 1; })) << "no thumbnail";
  ActivateStripThumbnail(*strip, 0);
  Pump();
  ASSERT_TRUE(Eventually([] { return GetReviewFileState().IsKind1() && Mode() == 0x7000; }, 30))
      << "not reviewed in the render display: " << Mode();
  EXPECT_TRUE(Frozen());
  std::vector<uint32_t> again;
  ASSERT_TRUE(StillVolume(again, 60)) << "the kept volume was not rendered (" << Coloured(again) << " coloured)";
  EXPECT_EQ(Coloured(again), Coloured(shown)) << "the kept volume, as it was shown";
  EXPECT_TRUE(again == shown) << "the picture differs from the one kept";
  // The review's keys: none that would go back to a live scan.
  EXPECT_TRUE(GetFuncItemCatalog().IsItemMasked(0xD15E)) << "the render display not entered as a review";
  // Under review the single arrangement shows the section chosen in quad,
  // not the 3D view in its place.
  const auto* image = dynamic_cast<const HVolumeRenderImage*>(FindObjectById(VolumeRenderMail::kRenderImageId));
  ASSERT_NE(image, nullptr);
  HObject asker;
  asker.SendMail(VolumeRenderMail::kRenderTransmitterId, 24920, 4, 2);
  asker.SendMail(VolumeRenderMail::kRenderTransmitterId, 24906, 4, 2);
  ASSERT_EQ(image->Proxy().GetRenderSelect(), 2);
  asker.SendMail(VolumeRenderMail::kRenderTransmitterId, 24920, 4, 0);
  ASSERT_EQ(image->Proxy().GetLayoutSelect(), 0);
  EXPECT_EQ(image->Proxy().GetRenderSelect(), 2) << "the reviewed section gave way to the 3D view";
}

// F10 on a hand's frozen volume keeps the frozen cine of the sweep: the B
// frames the volume was gathered from and, beside them, the volume's
// image: its records (the capture kept as a hand's) and the engine's
// voxels. Opened from the thumbnail while B scans, the render display
// reviews it: the cine holds the file's pictures again, and the volume is
// shown as it was kept (its voxels: the frames it was gathered from, before
// their scan conversion, are no part of a cine file).
TEST_F(VolumePreviewValues, AHandsVolumeKeptWithF10IsRenderedAgainFromItsThumbnail) {
  ASSERT_NO_FATAL_FAILURE(SweepAHandsVolume());
  std::vector<uint32_t> shown;
  ASSERT_TRUE(StillVolume(shown, 90)) << "no hand's volume";
  const uint64_t sum = VoxelSum();
  // The B cine the file keeps is the scan's pictures, as any frozen cine's.
  const int32_t pictures = StoredFrames(CINE_KIND_2D);
  ASSERT_GT(pictures, 0);
  ProgramResult read;
  ASSERT_NO_FATAL_FAILURE(SaveTheOneStill(read));
  EXPECT_NE(read.out.find("kind MFR\n"), std::string::npos) << read.out;
  EXPECT_NE(read.out.find("display-code 0x7000\n"), std::string::npos) << read.out;
  EXPECT_NE(read.out.find("bc-part 0 position="), std::string::npos) << read.out;
  EXPECT_NE(read.out.find(" frames=" + std::to_string(pictures) + "\n"), std::string::npos)
      << "not the cine's " << pictures << " pictures: " << read.out;
  EXPECT_EQ(read.out.find("volume-part"), std::string::npos) << "a hand's volume has no part: " << read.out;
  EXPECT_NE(read.out.find("volume-capture mode=2\n"), std::string::npos) << read.out;
  EXPECT_NE(read.out.find(" sum=" + std::to_string(sum) + " "), std::string::npos)
      << "not the shown volume's voxels (" << sum << "): " << read.out;

  const auto* image = dynamic_cast<const HVolumeRenderImage*>(FindObjectById(VolumeRenderMail::kRenderImageId));
  ASSERT_NE(image, nullptr);
  const int32_t kept = image->Proxy().GetLayoutSelect();
  // B scans on: its cine records other frames, the engine stops.
  PostUiInput(HModeKeyCtrl::kBItem, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; }, 30)) << "B left " << Mode();
  if (Frozen()) ToggleFreeze();
  ASSERT_TRUE(Eventually([&] { return !Frozen() && StoredFrames(CINE_KIND_2D) > pictures; }, 60)) << "B does not scan";

  ASSERT_NO_FATAL_FAILURE(ReviewTheOneStill(HReviewFileState::kCine));
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7000; }, 30)) << "not reviewed in the render display: " << Mode();
  EXPECT_TRUE(Frozen());
  EXPECT_EQ(StoredFrames(CINE_KIND_2D), pictures) << "the cine does not hold the file's pictures";
  EXPECT_EQ(image->Proxy().GetLayoutSelect(), kept) << "the kept arrangement";
  EXPECT_EQ(image->ImageRecord().dataCaptureMode, 2) << "not reviewed as a hand's volume";
  std::vector<uint32_t> again;
  ASSERT_TRUE(StillVolume(again, 60)) << "the kept volume was not rendered (" << Coloured(again) << " coloured)";
  EXPECT_TRUE(again == shown) << "the picture differs from the one kept";
  EXPECT_EQ(VoxelSum(), sum) << "the engine renders other voxels";
  EXPECT_TRUE(KeptVolumeStands(shown)) << "the kept volume gave way";
}

// The box on the preview moves on while a 4D sweep stands frozen; [Update]
// frames the next sweep on the preview (its package the capture type's
// own, which keeps the box) in the box the shown one was captured in.
TEST_F(VolumePreviewValues, BackOnThePreviewTheBoxIsTheOneTheVolumeWasCapturedIn) {
  ASSERT_NO_FATAL_FAILURE(FrameAFourDVolume());
  Key(SDLK_F6);
  ASSERT_EQ(Mode(), 0x7000) << "the render display";
  if (!Frozen()) ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  HObject asker;
  const auto* captured =
      reinterpret_cast<const HVolumeRoi*>(asker.SendMail(HRoi::kObjectId, VolumeRenderMail::kCaptureBoxRoiMail, 9, 0));
  ASSERT_NE(captured, nullptr);
  const HVolumeRectF box = captured->box;
  HVolumeRoi moved = Roi();
  moved.box = {box.left + 0.05F, box.top + 0.1F, box.right - 0.05F, box.bottom};
  asker.SendMail(VolumeRenderMail::kCaptureBoxId, VolumeRenderMail::kCaptureBoxRoiMail, 4,
                 reinterpret_cast<intptr_t>(&moved));
  ASSERT_FLOAT_EQ(Box().top, box.top + 0.1F) << "the box did not move";
  Key(SDLK_F6);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7002 && !Frozen(); }, 30)) << "[Update] left " << Mode();
  const HVolumeRectF framed = Box();
  EXPECT_FLOAT_EQ(framed.left, box.left);
  EXPECT_FLOAT_EQ(framed.top, box.top) << "the preview kept the box moved on";
  EXPECT_FLOAT_EQ(framed.right, box.right);
  EXPECT_FLOAT_EQ(framed.bottom, box.bottom);
}

// Back from the rendered 4D volume with [Update], the preview frames the
// next volume with the splay it was swept with (the render display hands it
// back and the preview keeps it); framed afresh from B, it takes its
// package's splay again.
TEST_F(VolumePreviewValues, BackOnThePreviewTheNextSweepKeepsTheSplayTheVolumeWasSweptWith) {
  ASSERT_NO_FATAL_FAILURE(FrameAFourDVolume());
  const std::string packaged = Row(4);
  HObject asker;
  const auto previewSplay = [&] {
    return asker.SendMail(VolumeRenderMail::kPreviewTransmitterId, VolumePreviewMail::kSplayAngle, 9, 0);
  };
  const intptr_t package = previewSplay();
  Key(SDLK_F6);
  ASSERT_EQ(Mode(), 0x7000) << "the render display";
  const int32_t other = package < 60 ? int32_t(package) + 10 : int32_t(package) - 10;
  asker.SendMail(VolumeCaptureMail::kSplayId, VolumeCaptureMail::kSplayMail, VolumeParaOp::kSet, other);
  ASSERT_TRUE(Eventually([&] { return (ProbeRegister(10) & 0xFF) == uint32_t(other); }, 30)) << "the probe's sweep";
  const auto* rendered = dynamic_cast<const HVolumeRenderImage*>(FindObjectById(VolumeRenderMail::kRenderImageId));
  ASSERT_NE(rendered, nullptr);
  ASSERT_TRUE(Eventually([&] { return rendered->ImageRecord().capturedSplay == other; }, 30))
      << "the volume's splay " << rendered->ImageRecord().capturedSplay;
  Key(SDLK_F6);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7002 && !Frozen(); }, 30)) << "[Update] left " << Mode();
  EXPECT_EQ(previewSplay(), other) << "the preview took its package's splay again";
  EXPECT_TRUE(Eventually([&] { return Row(4) == "A |" + std::to_string(other) + "|\x0c"; }, 30)) << Row(4);
  Key(SDLK_F6);
  ASSERT_EQ(Mode(), 0x7000);
  EXPECT_TRUE(Eventually([&] { return (ProbeRegister(10) & 0xFF) == uint32_t(other); }, 30))
      << "the next sweep's splay " << (ProbeRegister(10) & 0xFF);
  // Framed afresh from B, the package's splay.
  Key(SDLK_F12);
  ASSERT_TRUE(Eventually([] { return Mode() == HDispModeContext::kB1; }, 30)) << Mode();
  Key(SDLK_F12);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7002; }, 30)) << Mode();
  EXPECT_EQ(previewSplay(), package);
  EXPECT_TRUE(Eventually([&] { return Row(4) == packaged; }, 30)) << Row(4);
}

// The pad's 3D/4D, a still volume with another splay than its package's,
// Start, and on the frozen volume ReSet ROI, then "Return to 3D/4D": the
// preview frames the next volume with the splay the shown one was captured
// with (what the render display handed back before the ROI was set again),
// not its package's, and the next capture takes it.
TEST_F(VolumePreviewValues, BackFromTheRoiSetAgainThePreviewKeepsTheSplayTheVolumeWasCapturedWith) {
  constexpr int32_t kStart = 53588, kResetRoiKey = 53664, kReturnTo3D4DKey = 53663;
  Pump();
  ASSERT_TRUE(Eventually([&] { return Lit(VolumeRenderDisplay::Area(Frame())) > 5000; }, 60)) << "no B scan before";
  PostUiInput(IMG_TOUCH_VOLUME, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7002; }, 30)) << "the pad's 3D/4D left " << Mode();
  ASSERT_TRUE(Eventually([&] { return KeyPlace(IMG_FUNC_VOLUME_MODE).first >= 0; }, 30)) << "no capture mode key";
  const HVolumePreviewParaAreaSpec names;
  PressSoftKey(IMG_FUNC_VOLUME_MODE);
  PressSoftKey(IMG_FUNC_VOLUME_MODE);
  ASSERT_TRUE(Eventually([&] { return Row(0) == "|" + names.volumeKindNames[0] + "|"; }, 30)) << Row(0);
  HObject asker;
  const auto previewSplay = [&] {
    return asker.SendMail(VolumeRenderMail::kPreviewTransmitterId, VolumePreviewMail::kSplayAngle, 9, 0);
  };
  const intptr_t package = previewSplay();
  const int32_t other = package < 60 ? int32_t(package) + 10 : int32_t(package) - 10;
  asker.SendMail(VolumeRenderMail::kPreviewTransmitterId, VolumePreviewMail::kSplayAngle, VolumeParaOp::kSet, other);
  ASSERT_EQ(previewSplay(), other);
  PressOrTouchKey(kStart);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7000; }, 30)) << "Start left " << Mode();
  const auto* rendered = dynamic_cast<const HVolumeRenderImage*>(FindObjectById(VolumeRenderMail::kRenderImageId));
  ASSERT_NE(rendered, nullptr);
  ASSERT_TRUE(Eventually([&] { return rendered->ImageRecord().capturedSplay == other; }, 30))
      << "the volume's splay " << rendered->ImageRecord().capturedSplay;
  std::vector<uint32_t> shown;
  ASSERT_TRUE(StillVolume(shown, 90)) << "no still volume";
  if (!Frozen()) ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  PostUiInput(kResetRoiKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7003; }, 30)) << "ReSet ROI left " << Mode();
  ASSERT_TRUE(Eventually([&] { return KeyPlace(kReturnTo3D4DKey).first >= 0; }, 30)) << "no Return to 3D/4D key";
  PressOrTouchKey(kReturnTo3D4DKey);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7002 && !Frozen(); }, 30)) << "Return to 3D/4D left " << Mode();
  EXPECT_EQ(previewSplay(), other) << "the preview took its package's splay again";
  EXPECT_TRUE(Eventually([&] { return Row(4) == "A |" + std::to_string(other) + "|\x0c"; }, 30)) << Row(4);
  EXPECT_EQ(Row(0), "|" + names.volumeKindNames[0] + "|");
  PressOrTouchKey(kStart);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7000; }, 30)) << "Start again left " << Mode();
  EXPECT_TRUE(Eventually([&] { return (ProbeRegister(10) & 0xFF) == uint32_t(other); }, 30))
      << "the next capture's splay " << (ProbeRegister(10) & 0xFF);
}

// "Adjusting VOI" on a volume with a cut asks whether the cut may go:
// Cancel keeps the cut and leaves the VOI adjustment off; OK switches it on
// and the cut goes.
TEST_F(VolumePreviewValues, AdjustingTheVoiAsksBeforeTheCutGoes) {
  constexpr int32_t kAdjustVoiKey = 53599;
  ASSERT_NO_FATAL_FAILURE(CaptureAStillVolume());
  std::vector<uint32_t> still;
  ASSERT_TRUE(StillVolume(still, 90)) << "no still volume";
  const auto* image = dynamic_cast<const HVolumeRenderImage*>(FindObjectById(VolumeRenderMail::kRenderImageId));
  ASSERT_NE(image, nullptr);
  CutSquareAtOnce(40, 79);
  ASSERT_EQ(image->CutHistory().Value().count, 1) << "no cut";
  ASSERT_FALSE(image->Record().adjustingVoi);
  // The engine renders at half its level, and at the whole while the VOI
  // is adjusted.
  const auto level = [] { return HVolumeRenderEngineAdapter::GetInstance().RenderParameters().Param[7]; };
  EXPECT_TRUE(Eventually([&] { return level() == 0.5F; })) << "the engine's level " << level();
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    boxes.answer = ok;
    const size_t asked = boxes.questions.size();
    PostUiInput(kAdjustVoiKey, UI_CLICK, 0);
    Pump();
    ASSERT_EQ(boxes.questions.size(), asked + 1) << "not asked";
    EXPECT_EQ(boxes.questions.back(), "Confirm: This operation will clear all cut effect,are you sure to continue?");
    EXPECT_EQ(image->Record().adjustingVoi, ok);
    EXPECT_EQ(image->CutHistory().Value().count, ok ? 0 : 1);
    const float want = ok ? 1.0F : 0.5F;
    EXPECT_TRUE(Eventually([&] { return level() == want; })) << "the engine's level " << level();
  }
  boxes.answer = true;
}

// The freeze key on a frozen still volume with a cut asks once whether the
// cut may go: Cancel keeps the system frozen on the cut volume; OK takes the
// cut away and the volume is framed again on the live preview, without a
// second question from the display.
TEST_F(VolumePreviewValues, UnfreezingAStillVolumeWithACutAsksOnceWhetherTheCutMayGo) {
  std::vector<uint32_t> still;
  ASSERT_NO_FATAL_FAILURE(FreezeAStillVolume(still));
  const auto* image = dynamic_cast<const HVolumeRenderImage*>(FindObjectById(VolumeRenderMail::kRenderImageId));
  ASSERT_NE(image, nullptr);
  CutSquareAtOnce(40, 79);
  ASSERT_EQ(image->CutHistory().Value().count, 1) << "no cut";
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    boxes.answer = ok;
    const size_t asked = boxes.questions.size();
    PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
    Pump();
    if (ok) {
      EXPECT_TRUE(Eventually([] { return !Frozen() && Mode() == 0x7002; }, 30)) << "left " << Mode();
    } else {
      EXPECT_TRUE(Frozen()) << "unfrozen over the kept cut";
      EXPECT_EQ(Mode(), 0x7000);
    }
    ASSERT_EQ(boxes.questions.size(), asked + 1) << "not asked once";
    EXPECT_EQ(boxes.questions.back(), "Confirm: This operation will clear all cut effect,are you sure to continue?");
    EXPECT_EQ(image->CutHistory().Value().count, ok ? 0 : 1);
  }
  boxes.answer = true;
}

TEST_F(VolumePreviewValues, TheCutKeysAcceptUndoAndRedoACutOfTheRenderedVolume) {
  constexpr int32_t kCutKey = 53748, kExitKey = 53749;
  const auto press = [&](int32_t funcId) { PressOrTouchKey(funcId); };
  const auto differing = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int32_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
  };
  ASSERT_NO_FATAL_FAILURE(CaptureAStillVolume());
  // A live volume has no retrospective cine to save.
  EXPECT_TRUE(GetFuncItemCatalog().IsItemMasked(0xD135)) << "Save Cine(Retrospective) offered live";
  // The rendered picture (its sections coloured, where the scan was grey)
  // once it stands still.
  std::vector<uint32_t> before;
  ASSERT_TRUE(StillVolume(before, 90)) << "no still volume";
  ASSERT_TRUE(Eventually([&] { return KeyPlace(kCutKey).first >= 0; }, 30)) << "no Cut key on the render keys";
  press(kCutKey);
  HObject asker;
  ASSERT_EQ(asker.SendMail(VolumeRenderMail::kFunctionSelectionId, VolumeRenderMail::kFunctionSelectMail, 9, 0), 2)
      << "the cut function";
  ASSERT_TRUE(Eventually([&] { return KeyPlace(VolumeCutMail::kUndoItem).first >= 0; }, 30)) << "no cut keys";
  // The tracing pad covers the 3D view: [Inside Rect] is drawn with the
  // trackball from a quarter in to three quarters, a click at each corner,
  // and its rows go to the history as the preview (full depth, on at
  // first, would cut at once).
  const auto* proxy = reinterpret_cast<const IVolumeRenderQuery*>(asker.SendMail(
      VolumeRenderMail::kRenderTransmitterId, IMG_MAIL_QUERY_PROXY, IVolumeRenderQuery::kProxyKind, 0));
  ASSERT_NE(proxy, nullptr);
  int32_t rect[4] = {};
  ASSERT_TRUE(proxy->GetRenderRect(0, rect));
  const int32_t w = rect[2] - rect[0], h = rect[3] - rect[1];
  const auto* cutCtrl = dynamic_cast<const HVolumeCutCtrl*>(FindObjectById(VolumeCutMail::kControllerId));
  ASSERT_NE(cutCtrl, nullptr);
  ASSERT_NE(cutCtrl->Pad(), nullptr) << "no tracing pad over the 3D view";
  {
    // The single arrangement shows the 3D view alone: the pad covers it there.
    asker.SendMail(VolumeRenderMail::kRenderTransmitterId, 24920, VolumeParaOp::kSet, 0);
    int32_t single[4] = {};
    ASSERT_TRUE(proxy->GetRenderRect(0, single));
    ASSERT_GT(single[2] - single[0], w) << "the single arrangement's 3D view is no wider";
    ASSERT_NE(cutCtrl->Pad(), nullptr);
    EXPECT_EQ(cutCtrl->Pad()->GetWidth(), single[2] - single[0]) << "the pad stayed at the quad's 3D view";
    EXPECT_EQ(cutCtrl->Pad()->GetX(), kAreaLeft + single[0]);
    asker.SendMail(VolumeRenderMail::kRenderTransmitterId, 24920, VolumeParaOp::kSet, 2);
  }
  HVolumeCutTracingPad* pad = cutCtrl->Pad();
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->GetX(), kAreaLeft + rect[0]);
  EXPECT_EQ(pad->GetY(), kAreaTop + rect[1]);
  EXPECT_EQ(pad->GetWidth(), w);
  EXPECT_EQ(pad->GetHeight(), h);
  asker.SendMail(HVolumeCutToolkit::kToolId, HVolumeCutToolkit::kToolMail, VolumeParaOp::kSet, VolumeCutDraw::kInsideRect);
  ASSERT_EQ(asker.SendMail(HVolumeCutToolkit::kFullDepthId, HVolumeCutToolkit::kFullDepthMail, 9, 0), 1);
  asker.SendMail(HVolumeCutToolkit::kFullDepthId, HVolumeCutToolkit::kFullDepthMail, VolumeParaOp::kSet, 0);
  // The trackball's steps until the pointer stands at a place of the view.
  const auto pointTo = [&](int32_t x, int32_t y) { return PointPadTo(*pad, x, y); };
  const auto click = [] { ClickTrackball(); };
  ASSERT_TRUE(pointTo(w / 4, h / 4)) << "the pointer did not follow the trackball over the pad";
  click();
  ASSERT_EQ(pad->CurrentTool(), pad->Tool(VolumeCutDraw::kInsideRect)) << "the click started no rectangle";
  ASSERT_TRUE(pointTo(w * 3 / 4, h * 3 / 4));
  EXPECT_GT(pad->CurrentTool()->Pattern()->GetPointCount(), w) << "no outline while the rectangle is drawn";
  {
    // On the screen: the outline in the cut colour round the rectangle, its
    // corners included, and nothing of that colour outside it but the pen.
    const std::vector<uint32_t> frame = Frame();
    const int32_t left = pad->GetX() + w / 4, top = pad->GetY() + h / 4, right = pad->GetX() + w * 3 / 4,
                  bottom = pad->GetY() + h * 3 / 4;
    const auto at = [&](int32_t x, int32_t y) { return frame[size_t(y) * kWidth + size_t(x)] & 0xFFFFFF; };
    for (const auto& [x, y] : {std::pair{left, top}, std::pair{right, top}, std::pair{left, bottom},
                               std::pair{right, bottom}, std::pair{(left + right) / 2, top}, std::pair{left, (top + bottom) / 2}})
      EXPECT_EQ(at(x, y), VolumeCutDraw::kLineColour) << "the outline at " << x << ", " << y;
    int32_t stray = 0;
    for (int32_t y = kAreaTop; y < kAreaTop + kAreaHeight; ++y)
      for (int32_t x = kAreaLeft; x < kAreaLeft + kAreaWidth; ++x) {
        const bool onOutline = ((x == left || x == right) && y >= top && y <= bottom) ||
                               ((y == top || y == bottom) && x >= left && x <= right);
        const bool onPen = x - right == y - bottom && x >= right && x < right + VolumeCutDraw::kSmallShape;
        stray += at(x, y) == VolumeCutDraw::kLineColour && !onOutline && !onPen;
      }
    EXPECT_EQ(stray, 0) << "cut-coloured pixels off the outline and the pen";
  }
  click();
  EXPECT_EQ(pad->CurrentTool(), nullptr) << "the second click did not finish the rectangle";
  HVolumeCutRegion region;
  region.rows.clear();
  for (int32_t y = h * 3 / 4; y >= h / 4; --y) {
    region.rows.push_back(y);
    region.runs.emplace_back(w / 4, w * 3 / 4);
  }
  const auto mark = [&] {
    return *reinterpret_cast<const HVolumeCutHistoryMark*>(
        asker.SendMail(VolumeRenderMail::kRenderTransmitterId, VolumeCutMail::kHistoryMail, 9, 0));
  };
  EXPECT_TRUE(mark().IsPreviewPending());
  EXPECT_EQ(mark().region, region) << "the drawn rectangle's rows";
  std::vector<uint32_t> cut;
  ASSERT_TRUE(Eventually([&] { cut = VolumeRenderDisplay::Area(Frame()); return cut != before; }, 30))
      << "the preview cut nothing away";
  EXPECT_LT(Lit(cut), Lit(before)) << "the cut took echoes away";
  press(VolumeCutMail::kAcceptItem);
  EXPECT_EQ(mark().count, 1) << "[Accept] made no cut step";
  EXPECT_FALSE(mark().IsPreviewPending());
  int32_t count = -1, position = -1;
  IVolumeRenderInterface::GetInstance().GetCutHistory(&count, &position);
  EXPECT_EQ(count, 1) << "the engine's steps";
  EXPECT_EQ(position, 1);
  press(VolumeCutMail::kUndoItem);
  EXPECT_EQ(mark().position, 0);
  // The pad's idle cross stands at the pointer now: its pixels are not the
  // picture's.
  const auto offCursor = [&](std::vector<uint32_t> area) {
    const HSinglePtn* cross = pad->IdleCursor()->Pattern();
    for (int32_t i = 0; i < cross->GetPointCount(); ++i) {
      const int32_t x = cross->GetPoint(i).x - kAreaLeft, y = cross->GetPoint(i).y - kAreaTop;
      if (x >= 0 && y >= 0 && x < kAreaWidth && y < kAreaHeight) area[size_t(y) * kAreaWidth + size_t(x)] = 0;
    }
    return area;
  };
  EXPECT_GT(pad->IdleCursor()->Pattern()->GetPointCount(), 0) << "no idle cursor after the rectangle";
  before = offCursor(before);
  std::vector<uint32_t> undone;
  EXPECT_TRUE(Eventually([&] { undone = offCursor(VolumeRenderDisplay::Area(Frame())); return undone == before; }, 30))
      << "after [Undo] the picture is not the one before the cut: " << differing(undone, before) << " pixels differ, "
      << differing(undone, cut) << " from the cut one";
  press(VolumeCutMail::kRedoItem);
  EXPECT_EQ(mark().position, 1);
  EXPECT_TRUE(Eventually([&] { return VolumeRenderDisplay::Area(Frame()) == cut; }, 30))
      << "after [Redo] the picture is not the cut one";
  // The full-depth key reaches the cut tools.
  ASSERT_EQ(asker.SendMail(HVolumeCutToolkit::kFullDepthId, HVolumeCutToolkit::kFullDepthMail, 9, 0), 0);
  press(53660);
  EXPECT_EQ(asker.SendMail(HVolumeCutToolkit::kFullDepthId, HVolumeCutToolkit::kFullDepthMail, 9, 0), 1)
      << "[Full Depth] left full depth off";
  // With full depth the small eraser cuts at once what it rubbed: a click
  // rubs a disc, the trackball a band, the click after hands it over.
  asker.SendMail(HVolumeCutToolkit::kToolId, HVolumeCutToolkit::kToolMail, VolumeParaOp::kSet, VolumeCutDraw::kSmallRubber);
  EXPECT_EQ(pad->CurrentTool(), nullptr);
  ASSERT_TRUE(pointTo(w / 2, h / 2));
  click();
  ASSERT_EQ(pad->CurrentTool(), pad->Tool(VolumeCutDraw::kSmallRubber));
  ASSERT_TRUE(pointTo(w / 2 + 20, h / 2));
  EXPECT_GT(pad->CurrentTool()->Pattern()->GetPointCount(), 20 * 11) << "the band rubbed is not drawn";
  click();
  EXPECT_EQ(mark().count, 2) << "the eraser made no cut step";
  EXPECT_EQ(mark().position, 2);
  EXPECT_FALSE(mark().IsPreviewPending()) << "full depth previewed";
  IVolumeRenderInterface::GetInstance().GetCutHistory(&count, &position);
  EXPECT_EQ(count, 2) << "the engine's steps after the eraser";
  // A contour traced round a square closes by itself back near its start;
  // an outside polygon of three vertices closes on a double click.
  asker.SendMail(HVolumeCutToolkit::kToolId, HVolumeCutToolkit::kToolMail, VolumeParaOp::kSet, VolumeCutDraw::kInsideContour);
  ASSERT_TRUE(pointTo(w / 4, h / 4));
  click();
  ASSERT_EQ(pad->CurrentTool(), pad->Tool(VolumeCutDraw::kInsideContour));
  for (const auto& [x, y] : {std::pair{w / 4 + 30, h / 4}, std::pair{w / 4 + 30, h / 4 + 30}, std::pair{w / 4, h / 4 + 30},
                             std::pair{w / 4, h / 4 + 3}})
    ASSERT_TRUE(pointTo(x, y));
  EXPECT_EQ(pad->CurrentTool(), nullptr) << "the contour did not close by itself";
  EXPECT_EQ(mark().count, 3) << "the contour made no cut step";
  asker.SendMail(HVolumeCutToolkit::kToolId, HVolumeCutToolkit::kToolMail, VolumeParaOp::kSet, VolumeCutDraw::kOutsidePolygon);
  ASSERT_TRUE(pointTo(w / 4, h / 2));
  click();
  ASSERT_EQ(pad->CurrentTool(), pad->Tool(VolumeCutDraw::kOutsidePolygon));
  ASSERT_TRUE(pointTo(w / 2, h / 2));
  click();
  ASSERT_TRUE(pointTo(w / 2, h * 3 / 4));
  click();
  ASSERT_TRUE(pointTo(w / 4, h * 3 / 4));
  EXPECT_GT(static_cast<HVolumeCutPolygon*>(pad->CurrentTool())->Rubber()->GetPointCount(), w / 4 - 2)
      << "no rubber band to the pointer";
  asker.SendMail(MOUSE_MANAGER_ID, GM_LBUTTON_EXTRA, 0, 0);
  EXPECT_EQ(pad->CurrentTool(), nullptr) << "the double click did not close the polygon";
  EXPECT_EQ(mark().count, 4) << "the polygon made no cut step";
  IVolumeRenderInterface::GetInstance().GetCutHistory(&count, &position);
  EXPECT_EQ(count, 4) << "the engine's steps after the contour and the polygon";
  // [Undo All] gives the whole volume back for what follows; the steps stay.
  press(VolumeCutMail::kUndoAllItem);
  EXPECT_EQ(mark().position, 0) << "[Undo All]";
  EXPECT_EQ(mark().count, 4);
  press(kExitKey);
  EXPECT_EQ(asker.SendMail(VolumeRenderMail::kFunctionSelectionId, VolumeRenderMail::kFunctionSelectMail, 9, 0), 1)
      << "[Exit] left the cut function";
  // The render display's "B" keys work on the sections' grey map: "Curve"
  // opens the gray curve dialog over it, and the curve pulled to black
  // blackens the sections while the dialog is open; Cancel gives back the
  // map and the picture. "Gray Map" and "Gray Rejection" step the map's
  // number and rejection, which the keys show.
  {
    constexpr int32_t kBFunctionTitle = 53762, kCurveKey = 53668, kGrayMapKey = 53667, kRejectionKey = 53671;
    constexpr int32_t kRenderTitles[] = {53765, 53766, 53767};
    PostUiInput(kBFunctionTitle, UI_CLICK, 0);
    Pump();
    ASSERT_EQ(asker.SendMail(VolumeRenderMail::kFunctionSelectionId, VolumeRenderMail::kFunctionSelectMail, 9, 0), 0)
        << "the B function";
    ASSERT_TRUE(Eventually([&] { return KeyPlace(kCurveKey).first >= 0; }, 30)) << "no Curve key for the sections";
    const auto* colour =
        dynamic_cast<const HVolumeSectionPseudoColor*>(FindObjectById(HVolumeSectionPseudoColor::kObjectId));
    ASSERT_NE(colour, nullptr);
    std::vector<uint32_t> shownBefore;
    ASSERT_TRUE(StillVolume(shownBefore, 30)) << "no still volume for the B keys";
    const std::vector<int32_t> tableBefore = colour->Table();
    const HGrayCurveTarget sections(kVolumeSectionGrayCurve);
    HGrayCurveTarget::Record before;
    ASSERT_TRUE(sections.Read(before));
    // The screen as it stands, from inside the dialog's loop.
    const auto areaNow = [] {
      PresentNow();
      std::vector<uint32_t> frame;
      int32_t fw = 0, fh = 0;
      EXPECT_TRUE(ShippedDrivePresenter().CopyFrame(frame, fw, fh));
      return VolumeRenderDisplay::Area(frame);
    };
    const auto oneColour = [&] {
      const std::vector<int32_t>& t = colour->Table();
      return t.size() == 256 && std::all_of(t.begin(), t.end(), [&](int32_t c) { return c == t[0]; });
    };
    const auto dialog = [] {
      return dynamic_cast<HGrayTransDlg*>(FindObjectById(kVolumeSectionGrayCurve.dialogId));
    };
    std::vector<uint32_t> shownBlack;
    DialogSteps steps(app, {{kVolumeSectionGrayCurve.dialogId,
                             [&] {
                               EXPECT_EQ(dialog()->GetGraph()->GetMap(),
                                         std::vector<uint8_t>(before.curve.begin(), before.curve.end()));
                               PullEveryPointToBlack(*dialog());
                             },
                             [&] { return dialog()->IsInitialised(); }},
                            {kVolumeSectionGrayCurve.dialogId,
                             [&] {
                               shownBlack = areaNow();
                               dialog()->OnCancel();
                             },
                             [&] { return oneColour() && areaNow() != shownBefore; }}});
    press(kCurveKey);
    ASSERT_TRUE(Eventually([&] { return steps.Done() || ::testing::Test::HasFailure(); }, 30)) << "no dialog";
    ASSERT_FALSE(::testing::Test::HasFailure());
    EXPECT_EQ(FindObjectById(kVolumeSectionGrayCurve.dialogId), nullptr);
    EXPECT_LT(Coloured(shownBlack), Coloured(shownBefore) / 2) << "the black curve left the sections' echoes";
    HGrayCurveTarget::Record after;
    ASSERT_TRUE(sections.Read(after));
    EXPECT_EQ(after.curve, before.curve) << "Cancel kept the black curve";
    EXPECT_EQ(after.rejection, before.rejection);
    EXPECT_EQ(after.gamma, before.gamma);
    EXPECT_EQ(colour->Table(), tableBefore);
    EXPECT_TRUE(Eventually([&] { return VolumeRenderDisplay::Area(Frame()) == shownBefore; }, 30))
        << "the sections are not as before the dialog";
    for (const auto& [stepKey, mail] : {std::pair{kGrayMapKey, 24986}, std::pair{kRejectionKey, 24981}}) {
      const int32_t key = stepKey;
      const intptr_t was = asker.SendMail(VolumeRenderMail::kRenderTransmitterId, mail, 9, 0);
      press(key);
      const intptr_t now = asker.SendMail(VolumeRenderMail::kRenderTransmitterId, mail, 9, 0);
      EXPECT_NE(now, was) << "key " << key;
      EXPECT_TRUE(Eventually([&] { return KeyValue(key).find(std::to_string(now)) != std::string::npos; }, 30))
          << "key " << key << " shows " << KeyValue(key);
    }
    EXPECT_NE(colour->Table(), tableBefore) << "the rejection left the sections' colours";
    // "Gray Map" and "Colorize Map" are sliders: each key shows where its
    // map stands among the maps there are, also after "Colorize Map" took
    // the next map.
    {
      constexpr int32_t kColourMapKey = 53666;
      const intptr_t colourMap = asker.SendMail(VolumeRenderMail::kRenderTransmitterId, 24918, 9, 0);
      press(kColourMapKey);
      ASSERT_NE(asker.SendMail(VolumeRenderMail::kRenderTransmitterId, 24918, 9, 0), colourMap) << "no next map";
      struct Slider {
        int32_t key, mail;
        float first, last;
      } const sliders[] = {{kGrayMapKey, 24986, 1.0F, 18.0F},
                           {kColourMapKey, 24918, 0.0F, static_cast<float>(ProgramSectionPalette().CountMaps())}};
      for (const Slider& slider : sliders) {
        const auto at = static_cast<float>(asker.SendMail(VolumeRenderMail::kRenderTransmitterId, slider.mail, 9, 0));
        const float place = (at - slider.first) / (slider.last - slider.first);
        EXPECT_TRUE(Eventually(
            [&] {
              const HParamMultiButton* key = ParamKey(slider.key);
              return key && key->HasRange() && key->GetMinimum() == slider.first &&
                     key->GetMaximum() == slider.last && std::abs(key->PositionFraction() - place) < 1e-4F;
            },
            30))
            << "key " << slider.key << " does not show map " << at << " of " << slider.first << " to " << slider.last;
      }
      asker.SendMail(VolumeRenderMail::kRenderTransmitterId, 24918, VolumeParaOp::kSet, colourMap);
    }
    // The render function's title is the one of the volume's render mode
    // ("Static3D", "Volumo" or "4D"), the others are masked.
    int32_t renderTitle = 0;
    for (int32_t title : kRenderTitles)
      if (!GetFuncItemCatalog().IsItemMasked(title)) renderTitle = title;
    PostUiInput(renderTitle, UI_CLICK, 0);
    Pump();
    ASSERT_EQ(asker.SendMail(VolumeRenderMail::kFunctionSelectionId, VolumeRenderMail::kFunctionSelectMail, 9, 0), 1)
        << "back to the render function";
  }
  // The Y rotation key turns the volume 5 degrees a step about its axis.
  const auto* image = dynamic_cast<const HVolumeRenderImage*>(FindObjectById(VolumeRenderMail::kRenderImageId));
  ASSERT_NE(image, nullptr);
  constexpr int32_t kYRotationKey = 53758;
  ASSERT_TRUE(Eventually([&] { return KeyPlace(kYRotationKey).first >= 0; }, 30)) << "no Y Rotation key";
  const float y = image->Scene().rotationDeg[1];
  const std::vector<uint32_t> unturned = VolumeRenderDisplay::Area(Frame());
  press(kYRotationKey);
  EXPECT_FLOAT_EQ(std::fmod(image->Scene().rotationDeg[1] - y + 360.0F, 360.0F), 5.0F) << "[Y Rotation]";
  EXPECT_TRUE(Eventually([&] { return VolumeRenderDisplay::Area(Frame()) != unturned; }, 30))
      << "[Y Rotation] left the picture as it was";
  // [Adjusting VOI] with section A chosen by [Select Window]: the trackball
  // drags the VOI across in that section.
  constexpr int32_t kAdjustVoiKey = 53599, kSelectWindowKey = 53600;
  press(kAdjustVoiKey);
  EXPECT_TRUE(image->Record().adjustingVoi) << "[Adjusting VOI]";
  press(kSelectWindowKey);
  EXPECT_EQ(image->Record().renderSelect, 1) << "[Select Window]";
  const float left = image->Record().voi[0];
  asker.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, PackStep(10, 0));
  EXPECT_GT(image->Record().voi[0], left) << "the trackball left the VOI where it was";
  // The trackball's key twice: it bends the VOI's upper face; once more it
  // drags again. [Reset Curve] puts the face back straight and hands the
  // trackball the bend.
  const auto trackballKey = [&] {
    asker.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_LEFT_BUTTON, 0, 0);
    asker.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_LEFT_BUTTON + 1, 0, 0);
  };
  trackballKey();
  trackballKey();
  asker.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, PackStep(0, 6));
  EXPECT_NE(image->Record().camber[2], kInitialVoiCamber.z) << "the trackball did not bend the face";
  trackballKey();
  ASSERT_TRUE(Eventually([&] { return KeyPlace(IMG_FUNC_VOLUME_RESET_VOI_CURVE).first >= 0; }, 30))
      << "no Reset Curve key while adjusting";
  const std::vector<uint32_t> bentPicture = VolumeRenderDisplay::Area(Frame());
  press(IMG_FUNC_VOLUME_RESET_VOI_CURVE);
  EXPECT_FLOAT_EQ(image->Record().camber[2], kInitialVoiCamber.z) << "[Reset Curve]";
  EXPECT_TRUE(Eventually([&] { return VolumeRenderDisplay::Area(Frame()) != bentPicture; }, 30))
      << "[Reset Curve] left the picture as it was";
  const float across0 = image->Record().voi[0];
  asker.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, PackStep(0, 4));
  EXPECT_NE(image->Record().camber[2], kInitialVoiCamber.z) << "after [Reset Curve] the trackball does not bend";
  EXPECT_FLOAT_EQ(image->Record().voi[0], across0);
  // [Volume Auto Rotation]: [Set As Start Position], the trackball turns the
  // volume 10 degrees across, [Set As End Position]; turned on, it records a
  // frame each 2 degrees (the first back at the start) and then plays them.
  constexpr int32_t kAutoRotationKey = 53736, kSetStartKey = 53738, kSetEndKey = 53739, kRunKey = 53745,
                    kRotationExitKey = 53747;
  ASSERT_TRUE(Eventually([&] { return KeyPlace(kAutoRotationKey).first >= 0; }, 30)) << "no auto rotation key";
  press(kAutoRotationKey);
  ASSERT_EQ(asker.SendMail(VolumeRenderMail::kFunctionSelectionId, VolumeRenderMail::kFunctionSelectMail, 9, 0), 5);
  const auto* rotation = dynamic_cast<const H3DAutoRotationCtrl*>(FindObjectById(H3DAutoRotationCtrl::kObjectId));
  ASSERT_NE(rotation, nullptr);
  // The rotation turns the 3D view: its switch, on while it lasts, makes
  // the 3D view the selected one.
  EXPECT_EQ(asker.SendMail(AutoRotationMail::kSwitchId, AutoRotationMail::kSwitchMail, 9, 0), 1);
  EXPECT_EQ(image->Record().renderSelect, 0) << "the auto rotation left section A selected";
  ASSERT_TRUE(Eventually([&] { return KeyPlace(kSetStartKey).first >= 0; }, 30)) << "no auto rotation keys";
  // The help bar says which position is being set.
  const auto helpText = [] {
    auto* help = dynamic_cast<HHelpBarResManager*>(FindObjectById(HELP_BAR_MANAGER_ID));
    HHelpBar* bar = help ? help->GetHelpBar() : nullptr;
    return std::string(bar && bar->IsShown() && bar->GetText() ? bar->GetText() : "");
  };
  EXPECT_EQ(helpText(), "Setting Start Position of Left-Right Auto Rotating");
  press(kSetStartKey);
  EXPECT_EQ(rotation->StateNumber(), H3DAutoRotationCtrl::kLREnd) << "[Set As Start Position]";
  const float across = image->Scene().rotationDeg[1];
  const auto turned = [&] { return std::fmod(image->Scene().rotationDeg[1] - across + 360.0F, 360.0F); };
  asker.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, PackStep(80, 0));
  const float range = rotation->RangeAngle();
  EXPECT_GE(range, 4.0F) << "the trackball set no range";
  EXPECT_FLOAT_EQ(turned(), range);
  ASSERT_TRUE(Eventually([&] { return KeyPlace(kSetEndKey).first >= 0; }, 30)) << "no end to set";
  press(kSetEndKey);
  ASSERT_EQ(rotation->StateNumber(), H3DAutoRotationCtrl::kReady) << "[Set As End Position]";
  EXPECT_EQ(helpText(), "Ready for Auto Rotating");
  press(kRunKey);
  // The frames are taken on the loop's ticks, which move with the test.
  const auto ticking = [&](const std::function<bool()>& done) {
    return Eventually([&] {
      KernelTickIncrement();
      KernelTickIncrement();
      return done();
    }, 60);
  };
  ASSERT_TRUE(ticking([&] { return rotation->StateNumber() == H3DAutoRotationCtrl::kRotating; }))
      << "the frames were not recorded: state " << rotation->StateNumber() << ", frame " << rotation->FrameIndex();
  EXPECT_EQ(rotation->FrameCount(), static_cast<int32_t>(range / 2.0F) + 2);
  // Back to the start, then a step a frame: a range that is no multiple of
  // the step ends one step past it.
  EXPECT_NEAR(turned(), 2.0F * static_cast<float>(rotation->FrameCount() - 1), 1e-3F)
      << "the recording did not step from the start";
  const std::vector<uint32_t> played = VolumeRenderDisplay::Area(Frame());
  EXPECT_TRUE(ticking([&] { return VolumeRenderDisplay::Area(Frame()) != played; })) << "the playback stood still";
  // [Save as AVI] puts the played frames on the stick as a clip at the
  // playback's rate, there and back: 2N - 1 frames, the second half the
  // first played backwards. The recording stands still under the live scan,
  // so no freeze is asked for.
  constexpr int32_t kSaveAviKey = 53746;
  const UsbStick stick(root.Path() + "/usbstick");
  const auto clips = [&] {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(root.Path() + "/usbstick"))
      if (e.is_regular_file()) files.push_back(e.path().string());
    return files;
  };
  ASSERT_FALSE(Frozen());
  press(kSaveAviKey);
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
  EXPECT_EQ(boxes.errors, std::vector<std::string>{});
  ASSERT_EQ(clips().size(), 1u) << "no clip on the stick";
  EXPECT_EQ(std::filesystem::path(clips()[0]).extension(), ".AVI");
  const ProgramResult probe = RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                          "-show_entries", "stream=width,height,nb_read_frames,r_frame_rate", "-of",
                                          "default=noprint_wrappers=1", clips()[0]});
  ASSERT_EQ(probe.status, 0) << probe.out;
  const size_t n = static_cast<size_t>(rotation->FrameCount());
  EXPECT_EQ(probe.out, "width=1368\nheight=768\nr_frame_rate=16/1\nnb_read_frames=" + std::to_string(2 * n - 1) + "\n");
  // The imaging area of each frame, decoded.
  const ProgramResult sums = RunProgram({"ffmpeg", "-v", "error", "-i", clips()[0], "-vf", "crop=640:480:160:60", "-f",
                                         "framemd5", "-"});
  ASSERT_EQ(sums.status, 0) << sums.out;
  std::vector<std::string> md5;
  std::istringstream lines(sums.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line[0] != '#') md5.push_back(line.substr(line.find_last_of(' ') + 1));
  ASSERT_EQ(md5.size(), 2 * n - 1);
  EXPECT_NE(md5[0], md5[n - 1]) << "the clip does not turn";
  for (size_t k = 0; k + 1 < n; ++k) EXPECT_EQ(md5[k], md5[2 * n - 2 - k]) << "frame " << k + 1;
  EXPECT_EQ(asker.SendMail(CHIEF_CTRL_ID, HCineMail::kFrameCount, 0, 0), 1) << "the cinema kept the rotation's frames";
  EXPECT_EQ(rotation->StateNumber(), H3DAutoRotationCtrl::kRotating) << "the playback did not go on";
  press(kRotationExitKey);
  EXPECT_EQ(asker.SendMail(VolumeRenderMail::kFunctionSelectionId, VolumeRenderMail::kFunctionSelectMail, 9, 0), 1);
  EXPECT_EQ(FindObjectById(H3DAutoRotationCtrl::kObjectId), nullptr) << "[Exit] kept the auto rotation";
  EXPECT_EQ(asker.SendMail(AutoRotationMail::kSwitchId, AutoRotationMail::kSwitchMail, 9, 0), 0);
  {
    // [Section Help Line] steps how the sections show the others' planes
    // round: whole lines, their end pieces only, none, whole again (in
    // quad with the slice marks on, where the sections are drawn).
    asker.SendMail(VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kLayoutSelectMail, VolumeParaOp::kSet, 2);
    asker.SendMail(VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kShowSliceMarkMail, VolumeParaOp::kSetOn, 0);
    constexpr int32_t kSectionLineKey = 53679;
    ASSERT_TRUE(Eventually([&] { return KeyPlace(kSectionLineKey).first >= 0; }, 30)) << "no Section Help Line key";
    ASSERT_EQ(image->Record().sliceMarkStyle, 0);
    EXPECT_EQ(KeyValue(kSectionLineKey), "Entire");
    const auto linePoints = [&] {
      const HVolumeSectionArea* a = image->SectionArea(1);
      return a && a->CutLine(0) ? a->CutLine(0)->GetPointCount() : -1;
    };
    const int32_t whole = linePoints();
    ASSERT_GT(whole, 0) << "no cut line on section A";
    press(kSectionLineKey);
    EXPECT_EQ(image->Record().sliceMarkStyle, 1);
    EXPECT_EQ(KeyValue(kSectionLineKey), "Partialness");
    EXPECT_GT(linePoints(), 0);
    EXPECT_LT(linePoints(), whole / 2) << "the end pieces only";
    press(kSectionLineKey);
    EXPECT_EQ(image->Record().sliceMarkStyle, 2);
    EXPECT_EQ(KeyValue(kSectionLineKey), "Off");
    EXPECT_EQ(linePoints(), 0);
    press(kSectionLineKey);
    EXPECT_EQ(image->Record().sliceMarkStyle, 0) << "round to the whole lines";
    EXPECT_EQ(linePoints(), whole);
  }
  // Leaving the render display, the cut function on, clears the cuts; the
  // pad goes with its view.
  press(kCutKey);
  ASSERT_EQ(asker.SendMail(VolumeRenderMail::kFunctionSelectionId, VolumeRenderMail::kFunctionSelectMail, 9, 0), 2);
  ASSERT_NE(dynamic_cast<const HVolumeCutCtrl*>(FindObjectById(VolumeCutMail::kControllerId)), nullptr);
  Key(SDLK_F12);
  ASSERT_EQ(Mode(), HDispModeContext::kB1);
  EXPECT_EQ(FindObjectById(VolumeCutMail::kControllerId), nullptr) << "the cut function outlived the render display";
  EXPECT_EQ(image->CutHistory().Value(), HVolumeCutHistoryMark{})
      << "the cuts outlived the render display";
}

// The render display's texture keys step the texture the still volume is
// drawn with: the ray-cast way (its line shows it), the texture set (grey
// or inverted), the two surface values
// (their lines show them), the smoothing (which softens the 3D view), the
// tint (switched and chosen), the lowest level
// drawn and the transparency, the arrangement of the views, the direction
// the volume is looked at from and its quick turn (each draws another
// volume).
// A step down gives the value and the picture back.
TEST_F(VolumePreviewValues, TheRenderKeysStepTheTextureTheVolumeIsDrawnWith) {
  struct KeyCase {
    const char* name;
    int32_t funcId, mail;
    int32_t line;  // the parameter area's line that shows it, else -1
    bool drawn;    // the volume is drawn another way
  };
  const KeyCase cases[] = {
      {"Render Mode", 53606, VolumeRenderMail::kTextureMode, 5, true},
      {"Inversion", 53607, VolumeRenderMail::kTextureSet, -1, true},
      {"Gamma Bias", 53602, VolumePreviewMail::kSurfaceA, 1, false},
      {"Brightness", 53603, VolumePreviewMail::kSurfaceB, 2, false},
      {"Smooth", 53611, VolumeRenderMail::kTextureValue, -1, true},
      {"Colorize", 53621, VolumePreviewMail::kPseudoColourOn, -1, true},
      {"Threshold Min", 53608, VolumeRenderMail::kLevelA, -1, true},
      {"Transparency", 53610, VolumeRenderMail::kLevelB, -1, true},
      {"Volume Render Disp Format", 53674, VolumeRenderMail::kLayoutSelectMail, -1, true},
      {"Direction", 53625, 24901, -1, true},
      {"Quick Rot.", 53728, 24924, -1, true},
  };
  ASSERT_NO_FATAL_FAILURE(CaptureAStillVolume());
  HObject asker;
  const auto value = [&](int32_t mail) { return asker.SendMail(VolumeRenderMail::kRenderTransmitterId, mail, 9, 0); };
  const auto press = [&](int32_t funcId, int32_t steps) {
    PostUiInput(funcId, UI_INC_DEC, steps);
    Pump();
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> before;
    ASSERT_TRUE(StillVolume(before, 90)) << "no still volume";
    const intptr_t was = value(c.mail);
    const std::string line = c.line >= 0 ? RenderParaLine(c.line) : "";
    press(c.funcId, 1);
    EXPECT_NE(value(c.mail), was) << "the key does not step it";
    if (c.line >= 0) {
      EXPECT_TRUE(Eventually([&] { return RenderParaLine(c.line) != line; }, 10)) << "its line stays " << line;
    }
    if (c.drawn) {
      EXPECT_TRUE(Eventually([&] {
        RunFor(500);
        return VolumeRenderDisplay::Area(Frame()) != before;
      }, 60)) << "the volume is drawn as before";
    }
    press(c.funcId, -1);
    EXPECT_EQ(value(c.mail), was) << "the step down";
    EXPECT_TRUE(Eventually([&] {
      RunFor(500);
      return VolumeRenderDisplay::Area(Frame()) == before && (c.line < 0 || RenderParaLine(c.line) == line);
    }, 60)) << "the volume is not drawn as before";
  }
  // The tint's map, while the tint is on.
  press(53621, 1);
  ASSERT_EQ(value(VolumePreviewMail::kPseudoColourOn), 1);
  std::vector<uint32_t> tinted, other;
  ASSERT_TRUE(StillVolume(tinted, 60));
  const intptr_t map = value(VolumePreviewMail::kPseudoColourMap);
  press(53604, 1);
  EXPECT_NE(value(VolumePreviewMail::kPseudoColourMap), map);
  EXPECT_TRUE(StillVolume(other, 60, tinted)) << "the other map draws the volume as before";
}

// The render page's "Smooth" softens the rendered volume: ten steps up (to
// the top) leave less fine grain in the 3D view than the value it starts at,
// twenty down (to none) more, ten up again the picture it started with. The
// grain is the high-pass energy (each pixel less the mean of its four
// neighbours) over the 3D view's cast pixels: grey (the sections are
// coloured) and not the same with and without smoothing (what is drawn over
// the view, and the black around the volume, stay).
TEST_F(VolumePreviewValues, TheSmoothKeySoftensTheRenderedVolume) {
  ASSERT_NO_FATAL_FAILURE(CaptureAStillVolume());
  HObject asker;
  const auto value = [&] {
    return asker.SendMail(VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kTextureValue, 9, 0);
  };
  std::vector<uint32_t> start, top, none, back;
  ASSERT_TRUE(StillVolume(start, 90)) << "no still volume";
  ASSERT_GT(GreyLit(start), 2000) << "no 3D view beside the sections";
  const intptr_t was = value();
  ASSERT_GT(was, 0);
  ASSERT_LE(was, 10);
  const auto press = [&](int32_t steps) {
    PostUiInput(53611, UI_INC_DEC, steps);
    Pump();
  };
  press(20 - static_cast<int32_t>(was));
  ASSERT_EQ(value(), 20);
  ASSERT_TRUE(StillVolume(top, 60, start)) << "the top smoothing draws the volume as before";
  press(-20);
  ASSERT_EQ(value(), 0);
  ASSERT_TRUE(StillVolume(none, 60, top)) << "no smoothing draws the volume as the top does";
  const auto at = [](const std::vector<uint32_t>& area, int32_t x, int32_t y) {
    return area[size_t(y) * kAreaWidth + size_t(x)];
  };
  const auto cast = [&](int32_t x, int32_t y) {
    for (const auto* area : {&start, &top, &none}) {
      const uint32_t p = at(*area, x, y);
      if ((p >> 16 & 0xFF) != (p & 0xFF) || (p >> 8 & 0xFF) != (p & 0xFF)) return false;
    }
    return at(top, x, y) != at(none, x, y);
  };
  const auto grain = [&](const std::vector<uint32_t>& area) {
    const auto v = [&](int32_t x, int32_t y) { return static_cast<double>(at(area, x, y) & 0xFF); };
    double sum = 0.0;
    for (int32_t y = 1; y < kAreaHeight - 1; ++y)
      for (int32_t x = 1; x < kAreaWidth - 1; ++x)
        if (cast(x, y) && cast(x - 1, y) && cast(x + 1, y) && cast(x, y - 1) && cast(x, y + 1)) {
          const double d = v(x, y) - 0.25 * (v(x - 1, y) + v(x + 1, y) + v(x, y - 1) + v(x, y + 1));
          sum += d * d;
        }
    return sum;
  };
  const double atStart = grain(start), atTop = grain(top), atNone = grain(none);
  std::printf("grain: none %.0f, at %d %.0f, top %.0f\n", atNone, static_cast<int32_t>(was), atStart, atTop);
  EXPECT_LT(atTop, 0.8 * atStart) << "the top smoothing leaves the grain";
  EXPECT_GT(atNone, 1.2 * atStart) << "no smoothing keeps the grain away";
  press(static_cast<int32_t>(was));
  ASSERT_EQ(value(), was);
  EXPECT_TRUE(StillVolume(back, 60, none)) << "back at its value the volume stays unsmoothed";
  EXPECT_EQ(back, start) << "back at its value the volume is drawn otherwise";
}

// "Record Current" over the rendered volume keeps the texture group it is
// drawn with (the Surface way, grey) as the grey property set of the
// Surface way in the user volume preset of the package in force: the
// stored preset then holds the smoothing and the transparency the keys
// gave the volume. The 3D view's texture record the store fills comes from
// the first user preset: the factory sets (smoothing 2) until then.
TEST_F(VolumePreviewValues, RecordCurrentKeepsTheRenderedTextureInTheUserVolumePreset) {
  HObject asker;
  const auto value = [&](int32_t mail) { return asker.SendMail(VolumeRenderMail::kRenderTransmitterId, mail, 9, 0); };
  ASSERT_NO_FATAL_FAILURE(CaptureAStillVolume());
  ASSERT_EQ(value(VolumeRenderMail::kTextureMode), 0) << "the Surface way";
  ASSERT_EQ(value(VolumeRenderMail::kTextureSet), 0) << "grey";
  HVolumeTextureRecord filled;
  asker.SendMail(kVolumeParaPeers.presetProxy, VolumeRenderMail::kTextureRecord, 0, reinterpret_cast<intptr_t>(&filled));
  for (int32_t g = 0; g < 8; ++g) {
    EXPECT_EQ(filled.groups[g][2], g % 4 == 2 ? 0 : 2) << "the factory smoothing of group " << g;
    EXPECT_EQ(filled.groups[g][7], 40) << "the factory transparency of group " << g;
  }
  const intptr_t smooth = value(VolumeRenderMail::kTextureValue), clear = value(VolumeRenderMail::kLevelB);
  PostUiInput(53611, UI_INC_DEC, smooth < 17 ? 3 : -3);
  PostUiInput(53610, UI_INC_DEC, clear > 50 ? -1 : 1);
  Pump();
  const intptr_t smoothed = value(VolumeRenderMail::kTextureValue), cleared = value(VolumeRenderMail::kLevelB);
  ASSERT_NE(smoothed, smooth);
  ASSERT_NE(cleared, clear);
  {
    HExamImgDlg panel(nullptr, kImgPresetDlgId, 200, 0, -1, -1);
    panel.RecordCurrent();
    panel.Apply();
  }
  // The preset of the package in force: the n-th that holds a package,
  // past the last the one after those that hold one (a probe's first stored
  // preset holds none, so its first).
  const auto package = asker.SendMail(VolumePreviewMail::kPackageSelectId, VolumePreviewMail::kPackage, 9, 0);
  const auto current = static_cast<uint32_t>(asker.SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_CURRENT, 0, 0));
  std::unique_ptr<uint8_t[]> block(reinterpret_cast<uint8_t*>(asker.SendMail(
      EXAM_MODE_MANAGER_ID, IMG_PRESET_MAIL_FETCH, static_cast<uint16_t>(current & 0xFFFF), current >> 16)));
  ASSERT_NE(block, nullptr);
  const uint8_t* presets = block.get() + kImgPresetBlockBOffset + 832;
  size_t held = 0, k = 5;
  for (size_t i = 0; i < 5; ++i)
    if (GetLE16(presets + i * 336 + 332) != 0 && static_cast<intptr_t>(held++) == package) k = i;
  if (k == 5) k = held;
  ASSERT_LT(k, 5u);
  const uint8_t* set = presets + k * 336 + 44;
  const auto word = [set](size_t at) { return static_cast<int32_t>(GetLE32(set + at)); };
  EXPECT_EQ(word(8), smoothed) << "the recorded smoothing";
  EXPECT_EQ(word(28), cleared) << "the recorded transparency";
  EXPECT_EQ(word(24), value(VolumeRenderMail::kLevelA)) << "the recorded low threshold";
  EXPECT_EQ(word(0), value(VolumePreviewMail::kSurfaceA)) << "the recorded gamma bias";
  EXPECT_EQ(set[12], value(VolumePreviewMail::kPseudoColourOn)) << "the recorded tint";
}

// The preview's capture keys, each pressed from the preview (entered from
// live B with the capture kind the row asks for): "Start" and "Stop" do
// the halves of what [Update] does, "Exit" and the panel's Exit key leave
// 3D/4D or give a hand's sweep up, and what follows is the display mode,
// the help bar's prompt, the front end's volume scan and the keys offered.
TEST_F(VolumePreviewValues, TheCaptureKeysStartStopAndGiveUpTheSweep) {
  constexpr int32_t kStart = 53588, kStop = 53680, kExit = 53587;
  // The panel's Exit key (Esc) in place of a soft key.
  constexpr int32_t kExitKey = 0;
  constexpr int32_t kStill = 0, kHand = 2;
  constexpr const char* kReady = "3D Capture Ready: [Update] to start, [Update] to imaging";
  constexpr const char* kSweeping = "3D Capturing: [Update] or [Freeze] to imaging";
  constexpr const char* kRendered = "Volume Update To Return";
  struct KeyCase {
    const char* name;
    int32_t kind;    // the capture kind chosen on the preview
    bool sweep;      // "Start" first, until the sweep's keys are back
    int32_t key;     // then this key
    intptr_t mode;   // the display mode it leaves
    bool frozen;
    const char* help;
    int32_t scanKind;  // the front end's volume scan (-1: not asked)
  };
  const KeyCase cases[] = {
      {"Exit before a sweep leaves 3D/4D", kHand, false, kExit, HDispModeContext::kB1, false, "", -1},
      {"the Exit key before a sweep leaves 3D/4D", kHand, false, kExitKey, HDispModeContext::kB1, false, "", -1},
      {"Stop before a sweep starts none", kHand, false, kStop, 0x7002, false, kReady, -1},
      {"Start captures a still volume", kStill, false, kStart, 0x7000, false, kRendered, 2},
      {"Exit gives the hand's sweep up", kHand, true, kExit, 0x7002, false, kReady, 0},
      {"the Exit key gives the hand's sweep up", kHand, true, kExitKey, 0x7002, false, kReady, 0},
      {"Stop ends the hand's sweep", kHand, true, kStop, 0x7000, true, kRendered, -1},
  };
  auto* help = dynamic_cast<HHelpBarResManager*>(FindObjectById(HELP_BAR_MANAGER_ID));
  ASSERT_NE(help, nullptr);
  const auto helpText = [help] {
    HHelpBar* bar = help->GetHelpBar();
    return std::string(bar && bar->IsShown() && bar->GetText() ? bar->GetText() : "");
  };
  const auto masked = [](int32_t item) { return GetFuncItemCatalog().IsItemMasked(item); };
  const HVolumePreviewParaAreaSpec names;
  Pump();
  ASSERT_TRUE(Eventually([&] { return Lit(VolumeRenderDisplay::Area(Frame())) > 5000; }, 60)) << "no B scan before";
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // On the preview, entered from live B unless the row before stayed
    // there (once a hand's sweep was started, the 3D/4D key sweeps without
    // the preview).
    if (Mode() != 0x7002) {
      if (Mode() != HDispModeContext::kB1) Key(SDLK_F12);
      ASSERT_TRUE(Eventually([] { return Mode() == HDispModeContext::kB1 && !Frozen(); }, 30)) << "left in " << Mode();
      Key(SDLK_F12);
    }
    ASSERT_EQ(Mode(), 0x7002) << "the preview";
    ASSERT_TRUE(Eventually([&] { return KeyPlace(IMG_FUNC_VOLUME_MODE).first >= 0; }, 30)) << "no capture mode key";
    const std::string kind = "|" + names.volumeKindNames[c.kind] + "|";
    for (int32_t steps = 0; Row(0) != kind && steps < 3; ++steps) PressSoftKey(IMG_FUNC_VOLUME_MODE);
    ASSERT_EQ(Row(0), kind);
    ASSERT_EQ(helpText(), kReady);
    EXPECT_FALSE(masked(kStart));
    EXPECT_TRUE(masked(kStop)) << "nothing to stop yet";
    if (c.sweep) {
      PressOrTouchKey(kStart);
      ASSERT_TRUE(Eventually([&] { return helpText() == kSweeping; }, 30)) << "Start started no sweep";
      EXPECT_EQ(Mode(), 0x7002) << "the hand sweeps over the live B scan";
      EXPECT_EQ(HFeParamFacade::GetVolumeScanKind(), 3);
      ASSERT_TRUE(Eventually([&] { return !masked(kStop); }, 60)) << "the sweep's keys never came back";
      EXPECT_TRUE(masked(kStart)) << "a running sweep is not started again";
    }
    if (c.key == kExitKey)
      Key(SDLK_ESCAPE);
    else
      PressOrTouchKey(c.key);
    EXPECT_TRUE(Eventually([&] { return Mode() == c.mode && Frozen() == c.frozen; }, 60))
        << "mode " << Mode() << (Frozen() ? ", frozen" : ", live");
    EXPECT_TRUE(Eventually([&] { return helpText() == c.help; }, 30)) << helpText();
    if (c.scanKind >= 0) {
      EXPECT_EQ(HFeParamFacade::GetVolumeScanKind(), c.scanKind);
    }
    if (c.mode == 0x7002) {
      EXPECT_FALSE(masked(kStart)) << "no new sweep can start";
      EXPECT_TRUE(masked(kStop));
    }
  }
}

// The power saving asks before the standby: on the ready preview the
// answer is left to the others and the preview goes back to live B, as its
// Exit takes it; a hand's sweep under way refuses it and sweeps on.
TEST_F(VolumePreviewValues, TheStandbyWaitsForAHandsSweepAndTakesTheReadyPreviewBackToB) {
  constexpr int32_t kStart = 53588, kExit = 53587, kHand = 2;
  constexpr const char* kSweeping = "3D Capturing: [Update] or [Freeze] to imaging";
  auto* help = dynamic_cast<HHelpBarResManager*>(FindObjectById(HELP_BAR_MANAGER_ID));
  ASSERT_NE(help, nullptr);
  const auto helpText = [help] {
    HHelpBar* bar = help->GetHelpBar();
    return std::string(bar && bar->IsShown() && bar->GetText() ? bar->GetText() : "");
  };
  const auto standby = [] {
    HObject powerSave;
    return powerSave.PublishMail(POWER_SAVE_MAIL_VETO, 0, 1);
  };
  const HVolumePreviewParaAreaSpec names;
  Pump();
  ASSERT_TRUE(Eventually([&] { return Lit(VolumeRenderDisplay::Area(Frame())) > 5000; }, 60)) << "no B scan before";
  Key(SDLK_F12);
  ASSERT_EQ(Mode(), 0x7002) << "the preview";
  EXPECT_EQ(standby(), 0) << "the ready preview refuses the standby";
  EXPECT_TRUE(Eventually([] { return Mode() == HDispModeContext::kB1 && !Frozen(); }, 30)) << "left in " << Mode();
  Key(SDLK_F12);
  ASSERT_EQ(Mode(), 0x7002) << "the 3D/4D key does not enter the preview again";
  ASSERT_TRUE(Eventually([&] { return KeyPlace(IMG_FUNC_VOLUME_MODE).first >= 0; }, 30)) << "no capture mode key";
  const std::string kind = "|" + names.volumeKindNames[kHand] + "|";
  for (int32_t steps = 0; Row(0) != kind && steps < 3; ++steps) PressSoftKey(IMG_FUNC_VOLUME_MODE);
  ASSERT_EQ(Row(0), kind);
  PressOrTouchKey(kStart);
  ASSERT_TRUE(Eventually([&] { return helpText() == kSweeping; }, 30)) << "Start started no sweep";
  EXPECT_EQ(standby(), 1) << "the standby would end the sweep";
  Pump();
  EXPECT_EQ(Mode(), 0x7002);
  EXPECT_EQ(helpText(), kSweeping) << "the sweep did not go on";
  EXPECT_EQ(HFeParamFacade::GetVolumeScanKind(), 3);
  ASSERT_TRUE(Eventually([] { return !GetFuncItemCatalog().IsItemMasked(kExit); }, 60));
  PressOrTouchKey(kExit);
  EXPECT_TRUE(Eventually([] { return Mode() == 0x7002 && !Frozen(); }, 60)) << "the sweep was not given up";
}

// The preview's View Direction key steps the direction the next volume is
// looked at from: the VOI's curved edge is drawn on that direction's side
// of the box, and the step back draws it where it was.
TEST_F(VolumePreviewValues, ThePreviewsViewDirectionKeyMovesTheVoisCurvedEdge) {
  constexpr int32_t kViewDirectionKey = 53589;
  Pump();
  ASSERT_TRUE(Eventually([&] { return Lit(VolumeRenderDisplay::Area(Frame())) > 5000; }, 60)) << "no B scan before";
  Key(SDLK_F12);
  ASSERT_EQ(Mode(), 0x7002) << "the preview";
  const auto* view = dynamic_cast<const HBImageView*>(FindObjectById(VIEW_ID_SINGLE_B));
  const auto* bArea = view ? dynamic_cast<const HBImageArea*>(view->GetImageArea()) : nullptr;
  ASSERT_NE(bArea, nullptr);
  ASSERT_NE(bArea->GetVoiEdge(), nullptr);
  HObject asker;
  const auto direction = [&] {
    return asker.SendMail(VolumeRenderMail::kPreviewTransmitterId, VolumeControls::kViewDirection.paraMail, 9, 0);
  };
  ASSERT_TRUE(Eventually([&] { return DrawnBox(Frame()).pixels > 50 && bArea->GetVoiEdge()->CurvedSideDrawn() == 2; },
                         30)) << "the package's curved edge is not at the bottom";
  ASSERT_TRUE(Eventually([&] { return KeyPlace(kViewDirectionKey).first >= 0; }, 30)) << "no View Direction key";
  const intptr_t was = direction();
  PressSoftKey(kViewDirectionKey);
  EXPECT_NE(direction(), was) << "the key does not step it";
  EXPECT_TRUE(Eventually([&] { Frame(); return bArea->GetVoiEdge()->CurvedSideDrawn() == 3; }, 30))
      << "the curved edge is drawn on side " << bArea->GetVoiEdge()->CurvedSideDrawn() << ", direction " << was << " -> " << direction();
  PostUiInput(kViewDirectionKey, UI_INC_DEC, -1);
  Pump();
  EXPECT_EQ(direction(), was) << "the step down";
  EXPECT_TRUE(Eventually([&] {
    Frame();
    return bArea->GetVoiEdge()->CurvedSideDrawn() == 2;
  }, 30)) << "the curved edge did not come back to the bottom";
}

// On a hand's volume the freehand render page's sweep keys describe the
// sweep again and the frames are gathered anew by it: the ScanAngle key's
// steps make a rocked sweep's volume wider, the Swing Type key makes the
// sweep a straight one, whose section no longer widens with depth, and the
// Range key's steps make a straight sweep longer; each step back gathers
// the volume as it was.
TEST_F(VolumePreviewValues, TheFreehandRenderPagesSweepKeysGatherTheFramesAgainByTheirSweep) {
  constexpr int32_t kSwingTypeKey = 53626, kScanAngleKey = 53627, kRangeKey = 53628;
  using namespace VolumePreviewMail;
  HObject asker;
  Pump();
  HVolumeRenderEngineAdapter& engine = HVolumeRenderEngineAdapter::GetInstance();
  ASSERT_NO_FATAL_FAILURE(SweepAHandsVolume());
  {
    // The volume's record keeps the B frames it was made of, and the volume
    // is clipped within them: the box's share of their lines and samples.
    const auto* rendered = dynamic_cast<const HVolumeRenderImage*>(FindObjectById(VolumeRenderMail::kRenderImageId));
    ASSERT_NE(rendered, nullptr);
    ICineFrameSource& frames = CineFrameSource();
    frames.Lock();
    const std::vector<int32_t> made{0, frames.FrameLines() - 1, 0, frames.FrameSamples() - 1, 0,
                                    std::min(frames.FrameCount(), HVolumeCapture::kMaxFreehandFrames) - 1};
    frames.Unlock();
    const auto& kept = rendered->ImageRecord().handRanges;
    EXPECT_EQ(std::vector<int32_t>(&kept[0][0], &kept[0][0] + 6), made) << "the hand's frames";
    IVolumeRenderInterface& volume = IVolumeRenderInterface::GetInstance();
    const HVolumeScanRanges within{made[0], made[1], made[2], made[3]};
    int32_t clip[4];
    IVolumeRenderInterface::ComposeClip(2, volume.Roi().box, &within, clip);
    const HVolumeDescription d = volume.CurrentData().CopyData();
    EXPECT_EQ(std::vector<int32_t>(d.clip, d.clip + 4), std::vector<int32_t>(clip, clip + 4));
    EXPECT_GT(clip[1], clip[0]);
  }
  for (const int32_t key : {kSwingTypeKey, kScanAngleKey})
    EXPECT_TRUE(Eventually([&] { return KeyPlace(key).first >= 0; }, 30)) << "no soft key of " << key;
  const auto gathered = [&](const HVolumeGrid& before) {
    return Eventually([&] {
      const HVolumeGrid now = engine.GridCopy();
      return !now.Empty() && now.voxels != before.voxels;
    }, 60);
  };
  // The preview's fan, as the sweep was described.
  ASSERT_EQ(asker.SendMail(kSwingTypeId, kSwingType, 9, 0), 1) << "rocked";
  const auto swept = static_cast<int32_t>(asker.SendMail(kSwingAngleId, kSwingAngle, 9, 0));
  ASSERT_LE(swept, 60);
  const HVolumeGrid first = engine.GridCopy();
  const SweepWedge fan = WedgeAcrossTheSweep(engine, first);
  ASSERT_TRUE(fan.rendered);
  ASSERT_GT(fan.slope, 0.2) << "the fan's section does not widen:" << fan.widths;
  // Ten steps of 2 degrees: the volume is wider across the sweep.
  PostUiInput(kScanAngleKey, UI_INC_DEC, 10);
  Pump();
  EXPECT_EQ(asker.SendMail(kSwingAngleId, kSwingAngle, 9, 0), swept + 20) << "the key does not step the sweep's angle";
  ASSERT_TRUE(gathered(first)) << "the frames were not gathered again";
  const HVolumeGrid wide = engine.GridCopy();
  const SweepWedge wider = WedgeAcrossTheSweep(engine, wide);
  EXPECT_GT(wide.nz, first.nz * 5 / 4)
      << "no wider across the sweep: widths" << fan.widths << " at " << swept << " degrees," << wider.widths
      << " at " << swept + 20;
  PostUiInput(kScanAngleKey, UI_INC_DEC, -10);
  Pump();
  ASSERT_TRUE(gathered(wide));
  EXPECT_TRUE(engine.GridCopy().voxels == first.voxels) << "the step back gathered another volume";
  // A straight sweep: the frames stand side by side.
  PostUiInput(kSwingTypeKey, UI_INC_DEC, 1);
  Pump();
  EXPECT_EQ(asker.SendMail(kSwingTypeId, kSwingType, 9, 0), 0) << "the key does not step the sweep's type";
  ASSERT_TRUE(gathered(first)) << "the frames were not gathered again";
  const HVolumeGrid straight = engine.GridCopy();
  const SweepWedge flat = WedgeAcrossTheSweep(engine, straight);
  ASSERT_TRUE(flat.rendered);
  EXPECT_NEAR(flat.slope, 0.0, 0.08) << "the straight sweep's section widens:" << flat.widths;
  // The straight sweep 40 mm longer: its frames lie farther apart.
  const auto length = static_cast<int32_t>(asker.SendMail(kSwingRangeId, kSwingRange, 9, 0));
  PostUiInput(kRangeKey, UI_INC_DEC, 4);
  Pump();
  EXPECT_EQ(asker.SendMail(kSwingRangeId, kSwingRange, 9, 0), length + 40) << "the key does not step the length";
  ASSERT_TRUE(gathered(straight)) << "the frames were not gathered again";
  const HVolumeGrid longer = engine.GridCopy();
  EXPECT_GT(longer.nz, straight.nz) << "no longer across the sweep";
  PostUiInput(kRangeKey, UI_INC_DEC, -4);
  Pump();
  ASSERT_TRUE(gathered(longer));
  EXPECT_TRUE(engine.GridCopy().voxels == straight.voxels) << "the step back gathered another volume";
  PostUiInput(kSwingTypeKey, UI_INC_DEC, -1);
  Pump();
  EXPECT_EQ(asker.SendMail(kSwingTypeId, kSwingType, 9, 0), 1);
  ASSERT_TRUE(gathered(straight));
  EXPECT_TRUE(engine.GridCopy().voxels == first.voxels) << "rocked again, another volume";
}

// On the ROI reset page the View Direction key steps the direction the
// volume is rendered from within the box set again: Restart Imaging shows
// the frozen volume looked at from that direction.
TEST_F(VolumePreviewValues, TheRoiResetPagesViewDirectionKeyTurnsTheVolumeRenderedAgain) {
  constexpr int32_t kViewDirectionKey = 53589, kResetRoiKey = 53664, kRestartImagingKey = 53662;
  std::vector<uint32_t> before;
  ASSERT_NO_FATAL_FAILURE(FreezeAStillVolume(before));
  ASSERT_TRUE(StillVolume(before, 60)) << "no frozen volume";
  HObject asker;
  const auto direction = [&](int32_t transmitter) {
    return asker.SendMail(transmitter, VolumeControls::kViewDirection.paraMail, 9, 0);
  };
  PostUiInput(kResetRoiKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7003; }, 30)) << "ReSet ROI left " << Mode();
  ASSERT_TRUE(Eventually([&] { return KeyPlace(kViewDirectionKey).first >= 0; }, 30)) << "no View Direction key";
  const intptr_t framed = direction(VolumeRenderMail::kPreviewTransmitterId);
  PressSoftKey(kViewDirectionKey);
  const intptr_t turned = direction(VolumeRenderMail::kPreviewTransmitterId);
  EXPECT_NE(turned, framed) << "the key does not step it";
  ASSERT_TRUE(Eventually([&] { return KeyPlace(kRestartImagingKey).first >= 0; }, 30)) << "no Restart Imaging key";
  PressSoftKey(kRestartImagingKey);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7000 && Frozen(); }, 30)) << "Restart Imaging left " << Mode();
  EXPECT_EQ(direction(VolumeRenderMail::kRenderTransmitterId), turned) << "rendered from another direction";
  std::vector<uint32_t> after;
  EXPECT_TRUE(StillVolume(after, 90, before)) << "the volume is drawn as before";
}

// An engineer's Save in the gray curve dialog over the sections stores
// their map, pulled to black, under the number of the shown map, as Save
// over B does; the B picture, which shows the map of that number, takes it:
// back in B the scan is black.
TEST_F(VolumePreviewValues, TheSectionsMapSavedIsStoredAndTheBPictureShowsIt) {
  constexpr int32_t kBFunctionTitle = 53762, kCurveKey = 53668;
  LogInAsEngineer(app, [this](const std::function<bool()>& done) { return Eventually(done, 10); });
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  struct Logout {
    ~Logout() { HCurrentUser::Instance().Logout(); }
  } logout;
  int32_t litBefore = 0;
  ASSERT_NO_FATAL_FAILURE(CaptureAStillVolume(&litBefore));
  std::vector<uint32_t> still;
  ASSERT_TRUE(StillVolume(still, 90)) << "no still volume";
  PostUiInput(kBFunctionTitle, UI_CLICK, 0);
  Pump();
  ASSERT_TRUE(Eventually([&] { return KeyPlace(kCurveKey).first >= 0; }, 30)) << "no Curve key for the sections";
  const auto dialog = [] { return dynamic_cast<HGrayTransDlg*>(FindObjectById(kVolumeSectionGrayCurve.dialogId)); };
  int32_t current = 0;
  const auto storedBlack = [&] {
    uint8_t curve[256], remap = 0, reject = 0;
    if (!HGrayMapStore::Instance().GetStoredMap(0, current, curve, remap, reject)) return false;
    return std::all_of(std::begin(curve), std::end(curve), [](uint8_t v) { return v == 0; });
  };
  DialogSteps steps(app, {{kVolumeSectionGrayCurve.dialogId,
                           [&] {
                             current = dialog()->GetCurrentMapNumber();
                             ASSERT_GE(current, 1) << "the sections' map has no stored number";
                             ASSERT_NE(dialog()->GetSaveButton(), nullptr) << "no Save for the engineer";
                             EXPECT_FALSE(storedBlack());
                             PullEveryPointToBlack(*dialog());
                           },
                           [&] { return dialog()->IsInitialised(); }},
                          {kVolumeSectionGrayCurve.dialogId,
                           [&] { ClickOn(dialog()->GetSaveButton()); },
                           [&] {
                             const std::vector<uint8_t>& map = dialog()->GetGraph()->GetMap();
                             return std::all_of(map.begin(), map.end(), [](uint8_t v) { return v == 0; });
                           }},
                          {kVolumeSectionGrayCurve.dialogId,
                           [&] { ClickOn(dynamic_cast<HGraphObject*>(dialog()->FindChildById(DIALOG_OK_ID))); },
                           storedBlack}});
  PressOrTouchKey(kCurveKey);
  ASSERT_TRUE(Eventually([&] { return steps.Done() || ::testing::Test::HasFailure(); }, 60)) << "no dialog";
  ASSERT_FALSE(::testing::Test::HasFailure());
  EXPECT_TRUE(Eventually([] { return FindObjectById(kVolumeSectionGrayCurve.dialogId) == nullptr; }, 10));
  ASSERT_TRUE(storedBlack()) << "Save stored nothing under map " << current;
  // Back in B: the scan comes through the stored map, black.
  Key(SDLK_F12);
  ASSERT_EQ(Mode(), HDispModeContext::kB1);
  HGrayCurveTarget::Record shown;
  EXPECT_TRUE(Eventually([&] {
    return HGrayCurveTarget(kBGrayCurve).Read(shown) &&
           std::all_of(shown.curve.begin(), shown.curve.end(), [](uint8_t v) { return v == 0; });
  }, 30)) << "B's shown map is not the one stored";
  EXPECT_TRUE(Eventually([&] { return Lit(VolumeRenderDisplay::Area(Frame())) < litBefore / 10; }, 60))
      << "the B scan is still lit: " << Lit(VolumeRenderDisplay::Area(Frame())) << " of " << litBefore;
}

// The simulated phantom moves as a living one does (its sphere beats, an
// inclusion sways): live, the 4D display shows it move by itself, and the
// frozen review's volumes, each of its own sweep, show it where it stood.
class VolumeRenderMotion : public VolumeRenderDisplay {
 protected:
  VolumeRenderMotion() : VolumeRenderDisplay(Prepare) {}
  static void Prepare(const TempRoot& root) {
    WithShippedDriveC(root);
    WithProbeData(root);
    WithSimulatedVolumeProbe(true);
  }
  // The frozen cine stepped by the cine keys' mail (first or last volume):
  // the volume the engine then renders is that one of the volume cine, and
  // its picture stands, unlike the one given.
  bool StepToVolume(int32_t mail, std::vector<uint32_t>& picture, const std::vector<uint32_t>& unlike) {
    HObject asker;
    asker.SendMail(HCinePlayerCtrl::kObjectId, mail, 0, 0);
    const int32_t v = mail == HCineMail::kFirst ? 0 : HSysCtrlFacade::GetInstance().GetVolumeCount() - 1;
    HImgDef::VolumeInfo volume;
    if (!ProgramVolumeCollector().GetVolume(v, volume)) return false;
    const auto at = [&] {
      const HVolumeFrameStatus s = IVolumeRenderInterface::GetInstance().CurrentData().CopyData().frameStatus;
      return s.index == volume.firstFrame && s.count == volume.frameCount;
    };
    return Eventually(at, 120) && StillVolume(picture, 90, unlike);
  }
};

TEST_F(VolumeRenderMotion, SuccessiveFourDVolumesShowThePhantomMove) {
  Pump();
  ASSERT_TRUE(Eventually([&] { return Lit(Area(Frame())) > 5000; }, 60)) << "no B scan before";
  PostUiInput(IMG_TOUCH_VOLUME, UI_CLICK, 0);  // Pad -> "3D/4D"
  Pump();
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7002; }, 30)) << "no preview";
  Key(SDLK_F6);
  ASSERT_EQ(Mode(), 0x7000) << "the render display";
  const auto shown = [] { return IVolumeRenderInterface::GetInstance().CurrentData().CopyData().frameStatus; };
  ASSERT_TRUE(Eventually([&] { return shown().count > 0; }, 120)) << "no volume closed";
  // Live, with nothing touched, the rendered picture goes on changing:
  // the scan's last picture and one still volume make two at most.
  std::vector<std::vector<uint32_t>> pictures;
  EXPECT_TRUE(Eventually([&] {
    RunFor(50);
    const std::vector<uint32_t> area = Area(Frame());
    if (Lit(area) > 5000 && std::find(pictures.begin(), pictures.end(), area) == pictures.end()) pictures.push_back(area);
    return pictures.size() >= 4;
  }, 120)) << "the live 4D volume stood still: " << pictures.size() << " pictures";
  ASSERT_TRUE(Eventually([] { return HSysCtrlFacade::GetInstance().GetVolumeCount() >= 2; }, 240))
      << "fewer than two volumes closed";
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  // Frozen, the first and the last volume of the review differ, and so do
  // their pictures.
  HObject asker;
  std::vector<uint32_t> first;
  for (const int32_t mail : {HCineMail::kFirst, HCineMail::kLast}) {
    const int32_t v = mail == HCineMail::kFirst ? 0 : HSysCtrlFacade::GetInstance().GetVolumeCount() - 1;
    asker.SendMail(HCinePlayerCtrl::kObjectId, mail, 0, 0);
    HImgDef::VolumeInfo volume;
    ASSERT_TRUE(ProgramVolumeCollector().GetVolume(v, volume));
    ASSERT_TRUE(Eventually([&] { return shown().index == volume.firstFrame && shown().count == volume.frameCount; }, 120))
        << "the review never showed volume " << v;
    std::vector<uint32_t> area;
    ASSERT_TRUE(StillVolume(area, 60, first)) << "volume " << v << " shows as the first did";
    if (v == 0) first = area;
  }
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
}

// F10 on a frozen 4D volume keeps the volume the frozen cine shows, as a
// still: the current volume, its voxels and records, the capture kept as
// 4D. Opened from the thumbnail after the cine was stepped to another
// volume, the review renders the kept one, and it stands: no volume of
// the frozen sweep takes its place (the phantom moves: each volume shows it
// elsewhere).
TEST_F(VolumeRenderMotion, AFrozenFourDVolumeKeptWithF10IsRenderedAgainFromItsThumbnail) {
  ASSERT_NO_FATAL_FAILURE(EnterFourDRenderDisplay());
  HSysCtrlFacade& volumes = HSysCtrlFacade::GetInstance();
  ASSERT_TRUE(Eventually([&] { return volumes.GetVolumeCount() >= 2; }, 240)) << "fewer than two volumes closed";
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  IVolumeRenderInterface& facade = IVolumeRenderInterface::GetInstance();
  std::vector<uint32_t> shown, other;
  ASSERT_TRUE(StepToVolume(HCineMail::kLast, shown, {})) << "the last volume was not shown";
  const uint64_t sum = VoxelSum();
  const std::array<int32_t, 3> sides = facade.VolumeSides();
  ProgramResult read;
  ASSERT_NO_FATAL_FAILURE(SaveTheOneStill(read));
  EXPECT_NE(read.out.find("display-code 0x7000\n"), std::string::npos) << read.out;
  EXPECT_NE(read.out.find("volume-part position=1 frames=1\n"), std::string::npos) << read.out;
  EXPECT_NE(read.out.find("volume-capture mode=1\n"), std::string::npos) << read.out;
  const std::string grid = "volume-image " + std::to_string(sides[0]) + "x" + std::to_string(sides[1]) + "x" +
                           std::to_string(sides[2]) + " ";
  const size_t at = read.out.find(grid);
  ASSERT_NE(at, std::string::npos) << read.out;
  EXPECT_NE(read.out.find(" sum=" + std::to_string(sum) + " ", at), std::string::npos)
      << "not the shown volume's voxels (" << sum << "): " << read.out;
  EXPECT_EQ(read.out.find("bc-part"), std::string::npos) << "a B frame kept beside the volume: " << read.out;

  ASSERT_TRUE(StepToVolume(HCineMail::kFirst, other, shown)) << "the first volume shows as the last";
  ASSERT_NO_FATAL_FAILURE(ReviewTheOneStill());
  EXPECT_EQ(Mode(), 0x7000);
  std::vector<uint32_t> again;
  ASSERT_TRUE(StillVolume(again, 60, other)) << "the kept volume was not rendered (" << Coloured(again)
                                              << " coloured)";
  EXPECT_TRUE(again == shown) << "the picture differs from the one kept";
  EXPECT_EQ(VoxelSum(), sum) << "the engine renders other voxels";
  EXPECT_TRUE(KeptVolumeStands(shown)) << "the review's cine put another volume in the kept one's place";
}

// Ctrl+S on a frozen 4D sweep keeps its cine: beside the B frame and the
// volume shown, the volumes themselves, their slices and their table, as
// the independent reader finds them. Opened from the thumbnail once the
// scan has swept on, the review steps through the kept volumes again: the
// render display shows the volume the cine stands at, each step the
// picture the live frozen cine gave at that step (the phantom moves: each
// volume shows it elsewhere).
TEST_F(VolumeRenderMotion, AFrozenFourDCineKeptWithCtrlSIsSteppedThroughAgainFromItsThumbnail) {
  ASSERT_NO_FATAL_FAILURE(EnterFourDRenderDisplay());
  HSysCtrlFacade& volumes = HSysCtrlFacade::GetInstance();
  ASSERT_TRUE(Eventually([&] { return volumes.GetVolumeCount() >= 2; }, 240)) << "fewer than two volumes closed";
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  std::vector<uint32_t> first, last;
  ASSERT_TRUE(StepToVolume(HCineMail::kFirst, first, {})) << "the first volume was not shown";
  ASSERT_TRUE(StepToVolume(HCineMail::kLast, last, first)) << "the last volume shows as the first";
  // The kept volumes, their slices counted from the first one's. The last
  // slice of the newest, to tell the sweep that follows.
  const auto NewestSlice = [](const HImgDef::VolumeInfo& v) {
    std::vector<uint8_t> slice(static_cast<size_t>(std::max(v.frameSize, 0)));
    HCineMemoryAccess cine(CINE_KIND_4D, 0);
    if (!cine || slice.empty() || !cine->ReadFrame(slice.data(), v.frameSize, v.firstFrame + v.frameCount - 1))
      slice.clear();
    return slice;
  };
  const int32_t count = volumes.GetVolumeCount();
  std::vector<HImgDef::VolumeInfo> kept(static_cast<size_t>(count));
  for (int32_t v = 0; v < count; ++v) ASSERT_TRUE(ProgramVolumeCollector().GetVolume(v, kept[static_cast<size_t>(v)]));
  const auto savedCines = [&] {
    std::vector<std::filesystem::path> cines;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root.Path()))
      if (e.path().extension() == ".MFR") cines.push_back(e.path());
    return cines;
  };
  Key(SDLK_s, kCtrl);
  ASSERT_TRUE(Eventually([&] { return savedCines().size() == 1; }, 60)) << "Save stored no cine";
  const ProgramResult read = ReadOwnImageFile(savedCines()[0]);
  ASSERT_EQ(read.status, 0) << read.out;
  EXPECT_NE(read.out.find("display-code 0x7000\n"), std::string::npos) << read.out;
  EXPECT_NE(read.out.find("volume-part position=" + std::to_string(count) + " frames=" + std::to_string(count) + "\n"),
            std::string::npos)
      << "not the cine's " << count << " volumes, standing at the last: " << read.out;
  EXPECT_NE(read.out.find("volume-capture mode=1\n"), std::string::npos) << read.out;
  const int32_t base = kept.front().firstFrame;
  const HImgDef::VolumeInfo& newest = kept.back();
  EXPECT_NE(read.out.find("volume-section slices=" + std::to_string(newest.firstFrame + newest.frameCount - base) + " "),
            std::string::npos)
      << read.out;
  for (int32_t v = 0; v < count; ++v) {
    const HImgDef::VolumeInfo& k = kept[static_cast<size_t>(v)];
    EXPECT_NE(read.out.find("volume " + std::to_string(v) + " first=" + std::to_string(k.firstFrame - base) +
                            " slices=" + std::to_string(k.frameCount) + " "),
              std::string::npos)
        << "volume " << v << ": " << read.out;
  }

  // The scan sweeps on: the volume cine holds other volumes.
  const std::vector<uint8_t> keptSlice = NewestSlice(newest);
  ASSERT_FALSE(keptSlice.empty());
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  HImgDef::VolumeInfo live;
  ASSERT_TRUE(Eventually([&] {
    const bool any = ProgramVolumeCollector().GetVolume(INT32_MAX, live);
    return any && NewestSlice(live) != keptSlice;
  }, 240)) << "no volume swept after the save";
  ASSERT_NO_FATAL_FAILURE(ReviewTheOneStill(HReviewFileState::kCine));
  ASSERT_TRUE(Eventually([] { return Mode() == 0x7000 && Frozen(); }, 30)) << "not reviewed in the render display";
  ASSERT_EQ(volumes.GetVolumeCount(), count) << "the review's cine does not hold the kept volumes";
  std::vector<uint32_t> again;
  ASSERT_TRUE(StillVolume(again, 60)) << "no volume reviewed";
  EXPECT_TRUE(again == last) << "the review does not stand at the volume kept shown";
  std::vector<uint32_t> firstAgain, lastAgain;
  ASSERT_TRUE(StepToVolume(HCineMail::kFirst, firstAgain, last)) << "stepping the review changes nothing";
  EXPECT_TRUE(firstAgain == first) << "the first volume reviewed is not the one the frozen cine showed";
  ASSERT_TRUE(StepToVolume(HCineMail::kLast, lastAgain, firstAgain)) << "stepping back changes nothing";
  EXPECT_TRUE(lastAgain == last) << "the last volume reviewed is not the one the frozen cine showed";
  // Out of the review the 4D sweep goes on: the volume cine takes the
  // scan's volumes again.
  const std::vector<uint8_t> reviewed = NewestSlice(live);
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen() && GetReviewFileState().GetKind() == HReviewFileState::kNone; }, 30));
  EXPECT_TRUE(Eventually([&] {
    const bool any = ProgramVolumeCollector().GetVolume(INT32_MAX, live);
    return any && NewestSlice(live) != reviewed && NewestSlice(live) != keptSlice;
  }, 240)) << "no volume swept after the review";
}

}  // namespace

namespace {

// The imaging system's item switch is told while the render display is
// shown: frozen there, it still decides the scan's special items by their
// own rules (B's frame average stays offered, where a frozen scan greys
// every item); left, it is told again.
TEST_F(VolumeRenderDisplay, TheItemSwitchKnowsWhileTheRenderDisplayIsShown) {
  constexpr int32_t kFrameAverageItem = 53301;
  const auto* system = dynamic_cast<const UltraSys*>(FindObjectById(UltraSys::kObjectId));
  ASSERT_NE(system, nullptr);
  const HParaAdjustSwitch& items = *system->GetAdjustSwitch();
  EXPECT_FALSE(items.IsVolumeRenderActive());
  ASSERT_NO_FATAL_FAILURE(EnterFourDRenderDisplay());
  EXPECT_TRUE(items.IsVolumeRenderActive()) << "the switch was not told of the render display";
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  EXPECT_FALSE(GetFuncItemCatalog().IsItemMasked(kFrameAverageItem)) << "greyed as in a frozen scan";
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  Key(SDLK_F12);
  ASSERT_TRUE(Eventually([] { return Mode() != 0x7000; }, 30)) << "F12 left nothing";
  EXPECT_FALSE(items.IsVolumeRenderActive()) << "the switch was not told the render display was left";
}

}  // namespace
