// The mode keys of the PC keyboard in the whole running program on the
// simulated probe: PW shows the B side of PW+B with the live picture moved
// into its B window and still scanning, Update starts the spectrum, whose
// lines keep coming, and the B key gives the whole B window back; "2B" in
// M/B splits the screen into two pairs, each with its B picture in its own
// window; a saved cine opened from its thumbnail plays with its marker.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AppFixture.h"
#include "src/kernel/HInputQueues.h"
#include "src/kernel/KernelGlue.h"
#include "support/FindBArea.h"
#include "support/RunProgram.h"
#include "zivudid/application/UltraSys/Image/HImagingStarter.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/Gui/HKeyPresetQuery.h"
#include "zivudid/application/HShellObjects.h"
#include "zivudid/application/UltraSys/HImgMenuCtrl.h"
#include "zivudid/application/UltraSys/HModeOnOffs.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/maintenance/HVersionSources.h"
#include "zivudid/application/Gui/HSoftKeyIds.h"
#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/application/UltraSys/SysCtrl/HZivudidProcTable.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/cine/HCinePlayerCtrl.h"
#include "zivudid/component/imaging/cine/HCinemaState.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/dispmode/HDispModeIds.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/views/HMenuFunctionItems.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HBPseudoColor.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/views/HImageAxes.h"
#include "zivudid/component/imaging/views/HImageLayer.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HTimeLineViews.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/component/imaging/marks/HMarkControls.h"
#include "zivudid/component/imaging/marks/HScanLineMarking.h"
#include "zivudid/component/imaging/presets/HExamImgPresetServer.h"
#include "zivudid/application/preset/HPresetTreeDlg.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/widgets/HTreeNode.h"
#include "zivudid/framework/widgets/HTreeView.h"
#include "zivudid/application/patient/HImageListWindow.h"
#include "zivudid/component/measure/presets/HPWParameterServices.h"
#include "zivudid/component/imaging/views/HCineProgressGraph.h"
#include "CineBars.h"
#include "SetupRoad.h"
#include "StoredImgPreset.h"
#include "zivudid/framework/commontool/ui/HThumbCtrl.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"

namespace {

class ModeKeysLive : public AppFixture {
 protected:
  // The probe's real geometry, which the pictures' scan conversion needs.
  ModeKeysLive() : AppFixture(WithProbeData) {}
  explicit ModeKeysLive(void (*prepare)(const TempRoot& root)) : AppFixture(prepare) {}
  // The screen rectangle of a window given by its layout keys.
  // A side's keys end in the side's suffix ("_L", "_R").
  static HViewRect LayoutWindow(const std::string& stem, const std::string& side = "") {
    const HLayoutInfoFile& l = HLayoutInfoFile::Instance();
    auto value = [&](const char* what) { return l.GetValue((stem + what + side).c_str()); };
    const int32_t x = value("StartX"), y = value("StartY");
    return HViewRect{x, y, x + value("Width"), y + value("Height")};
  }
  static HViewRect LivePicture(int32_t area = 0) {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    return HBeImgParam::GetInstance()->GetRecord(area)->imageRect;
  }
  static bool AreaShown(int32_t area) {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    return HBeImgParam::GetInstance()->GetRecord(area)->active;
  }
  // The pictures the area's display cine was given so far.
  static int32_t AreaFrames(int32_t area) {
    HCineMemoryAccess cine(CINE_KIND_2D, area);
    return cine && cine->GetFrameCount() > 0 ? cine->GetLastWritten() + 1 : 0;
  }
  // Whether the area's scan conversion has tables to draw with.
  static bool HasScanTables(int32_t area) {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    const HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(area);
    return std::any_of(r->bTables.begin(), r->bTables.end(), [](const auto& t) { return !t.empty(); });
  }
  // The lines the M traces were given so far.
  static int32_t MLines() {
    int32_t lines = 0;
    for (int32_t trace : {0, 1}) {
      HCineMemoryAccess cine(CINE_KIND_M, trace);
      if (cine && cine->GetFrameCount() > 0) lines += cine->GetLastWritten() + 1;
    }
    return lines;
  }
  static int32_t PwLines() {
    HCineMemoryAccess cine(CINE_KIND_PW, 0);
    return cine && cine->GetFrameCount() > 0 ? cine->GetLastWritten() + 1 : 0;
  }
  // On the screen: the cursor's pixels in the moving colour over the live
  // picture, the trackball's line; -1 without a picture.
  static int64_t CursorPixels() {
    const HViewRect r = LivePicture();
    HFrameDevice* device = GetFrameDeviceRegistry().Get(0);
    if (!device || r.right <= r.left || r.bottom <= r.top) return -1;
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    std::vector<uint32_t> picture(static_cast<size_t>(w) * static_cast<size_t>(h));
    device->ReadBlockEx(r.left, r.top, w, h, picture.data(), w);
    const auto moving = static_cast<uint32_t>(::Layout("Kavrin_MOVE_LINE_COLOR")) & 0xFFFFFF;
    return std::count_if(picture.begin(), picture.end(), [&](uint32_t p) { return (p & 0xFFFFFF) == moving; });
  }
  static const HCurrentMarkControl* Cursor() {
    auto* marking = dynamic_cast<HScanLineMarking*>(FindObjectById(HScanLineMarking::kObjectId));
    return marking ? marking->GetControl() : nullptr;
  }
};

// Items the parameter-adjust switch releases by image kind: the depth (B,
// M, colour) and a PW item.
constexpr int32_t kAdjustDepthItem = 53282, kAdjustPwItem = 53465;

TEST_F(ModeKeysLive, PwThenUpdateRunsTheSpectrumBesideTheLiveBAndBReturns) {
  Pump();
  ASSERT_EQ(Mode(), 0x1101);
  const HViewRect whole = LivePicture();
  PwKeysToPwB();
  ASSERT_EQ(Mode(), 0x4008) << "PW: the B side of PW+B";
  EXPECT_EQ(LivePicture(), LayoutWindow("DB_BWin")) << "the picture moves into its window";
  // The B picture's depth numbers stand left of the spectrum's strip.
  const HBImageAxis* axis = FindFirstOf<HBImageAxis>(FindObjectById(IMAGE_LAYER_ID));
  ASSERT_TRUE(axis && axis->GetVerticalAxis() && axis->GetVerticalAxis()->IsShownFlag());
  EXPECT_LE(axis->GetVerticalAxis()->GetAxisRect().right, LayoutWindow("DB_DWin").left);
  // The B side scans on.
  const int32_t frames = HImagingStarter::Instance().FramesStored2d();
  EXPECT_TRUE(Eventually([&] { return HImagingStarter::Instance().FramesStored2d() > frames + 2; }))
      << "the B picture stands still";
  // The depth item serves every 2-D picture, the PW items the running
  // spectrum: the gate is placed over a B scan alone.
  const HFuncItemCatalog& items = GetFuncItemCatalog();
  EXPECT_FALSE(items.IsItemMasked(kAdjustDepthItem));
  EXPECT_TRUE(items.IsItemMasked(kAdjustPwItem));
  Key(SDLK_F6);
  ASSERT_EQ(Mode(), 0x4004) << "Update: the spectrum side";
  EXPECT_EQ(GetFeParaInfo().CurScanMode, 5);
  EXPECT_TRUE(items.IsItemMasked(kAdjustDepthItem)) << "the spectrum alone has no depth to adjust";
  EXPECT_FALSE(items.IsItemMasked(kAdjustPwItem));
  const int32_t lines = PwLines();
  EXPECT_TRUE(Eventually([&] { return PwLines() > lines + 10; })) << "no spectral lines come";
  Key(SDLK_F1);
  EXPECT_EQ(Mode(), 0x1101) << "B: back to the single B picture";
  EXPECT_EQ(LivePicture(), whole);
  EXPECT_FALSE(items.IsItemMasked(kAdjustDepthItem));
  EXPECT_TRUE(items.IsItemMasked(kAdjustPwItem)) << "no spectrum in single B";
}

// The preset's direct setting ("Enter 1D mode Directly"), which a preset
// file brings in (no page of this unit writes it), stored for the exam and
// probe in use and read as the program starts again. Set, single B draws
// the PW cursor over the live picture from the start, the Update key takes
// it into PW+B and then runs the spectrum, and M starts its line on the
// picture's first line; clear, single B shows no cursor, Update there does
// nothing, and the M line starts in the middle. The front end fires the M
// line where the line is.
TEST_F(ModeKeysLive, ThePresetsDirectSettingShowsThePwCursorInSingleBAndStartsTheMLineAtTheFirst) {
  struct Row {
    const char* name;
    int16_t direct;
    bool cursor;
    intptr_t afterUpdate, afterSecondUpdate;
    bool mLineAtTheEdge;
  };
  const Row rows[] = {{"indirect", 0, false, 0x1101, 0x1101, false}, {"direct", 1, true, 0x4008, 0x4004, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Pump();
    ASSERT_NO_FATAL_FAILURE(StoreImgPresetWord(ImgPresetWord::kOtherEnter1D, row.direct));
    Restart();
    Pump();
    ASSERT_EQ(Mode(), 0x1101);
    auto* marking = dynamic_cast<HScanLineMarking*>(FindObjectById(HScanLineMarking::kObjectId));
    ASSERT_TRUE(marking && marking->GetControl());
    EXPECT_EQ(marking->GetControl()->IsMarkVisible(), row.cursor) << "the PW cursor in single B";
    if (row.cursor) {
      EXPECT_EQ(marking->GetControl()->GetKind(), MARK_KIND_PW);
    }
    Pump();
    const int64_t cursorPixels = CursorPixels();
    if (row.cursor) {
      EXPECT_GT(cursorPixels, 100) << "no PW cursor on the picture";
    } else {
      EXPECT_EQ(cursorPixels, 0) << "a cursor on the picture";
    }
    Key(SDLK_F6);
    EXPECT_EQ(Mode(), row.afterUpdate) << "Update in single B";
    Key(SDLK_F6);
    EXPECT_EQ(Mode(), row.afterSecondUpdate) << "Update again";
    if (row.afterSecondUpdate == 0x4004) {
      EXPECT_EQ(GetFeParaInfo().CurScanMode, 5);
      const int32_t lines = PwLines();
      EXPECT_TRUE(Eventually([&] { return PwLines() > lines + 10; })) << "no spectral lines come";
    }
    Key(SDLK_F1);
    ASSERT_EQ(Mode(), 0x1101);
    // Clear, the first M press shows the M cursor over the B picture.
    if (!row.direct) Key(SDLK_F2);
    Key(SDLK_F2);
    ASSERT_EQ(Mode(), 0x2001);
    // Transmit lines count from the face's or fan's centre line.
    const int32_t edge = (GetFeParaInfo().B_LineCount - 1) / 2;
    ASSERT_GT(edge, 4);
    const int32_t fired = GetFeParaInfo().M_TxLineNum;
    if (row.mLineAtTheEdge) {
      EXPECT_LE(fired, -edge + 1) << "the M line starts on the picture's first line";
    } else {
      EXPECT_LE(std::abs(fired), 1) << "the M line starts on the middle line";
    }
    Key(SDLK_F1);
  }
}

// A direct setting that reaches the presets in Setup (a record stored
// there, as "Load Factory" or an import with Apply stores one) is what the
// mode keys follow once Setup is left, with the display mode unchanged and
// no restart: set, single B shows the PW cursor at once and one PW press
// enters PW+B, whose spectrum Update runs; cleared again, the cursor goes
// and the first press shows it while single B scans on alone.
TEST_F(ModeKeysLive, TheDirectSettingStoredInSetupIsWhatTheModeKeysFollowOnceSetupIsLeft) {
  for (const int16_t direct : {1, 0}) {
    SCOPED_TRACE(direct ? "set" : "cleared");
    Pump();
    ASSERT_EQ(Mode(), 0x1101);
    bool stored = false;
    SetupRoad::SetupUser user({
        [&] {
          if (!FindObjectById(SETUP_TREE_DIALOG_ID)) return false;
          StoreImgPresetWord(ImgPresetWord::kOtherEnter1D, direct);
          stored = !HasFatalFailure();
          return true;
        },
        [] { return SetupRoad::ClickSetupEntry("Exit"); },
    });
    WindowInputCapture().KeyDown(SDLK_g, 4, false, false);
    Pump();
    ASSERT_EQ(user.done, 2u) << "the user did not get through Setup";
    ASSERT_TRUE(stored);
    ASSERT_TRUE(Eventually([] { return Mode() == 0x1101 && GetFeParaInfo().CurScanMode == 0; })) << std::hex << Mode();
    ASSERT_TRUE(Cursor());
    EXPECT_EQ(Cursor()->IsMarkVisible(), direct != 0) << "the PW cursor in single B";
    Pump();
    if (direct) {
      EXPECT_GT(CursorPixels(), 100) << "no PW cursor on the picture";
    } else {
      EXPECT_EQ(CursorPixels(), 0) << "a cursor on the picture";
    }
    Key(SDLK_F5);
    if (direct) {
      EXPECT_EQ(Mode(), 0x4008) << "one PW press did not enter PW+B";
      Key(SDLK_F6);
      EXPECT_EQ(Mode(), 0x4004) << "Update";
      const int32_t lines = PwLines();
      EXPECT_TRUE(Eventually([&] { return PwLines() > lines + 10; })) << "no spectral lines come";
      EXPECT_EQ(GetFeParaInfo().CurScanMode, 5);
    } else {
      EXPECT_EQ(Mode(), 0x1101) << "the first press left single B";
      EXPECT_TRUE(Cursor()->IsMarkVisible()) << "no cursor over the B picture";
      EXPECT_EQ(GetFeParaInfo().CurScanMode, 0) << "the probe left B";
    }
    Key(SDLK_F1);
    ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; })) << std::hex << Mode();
  }
}

// The mode keys go to the cursor over the B picture first, on the phased
// probe, which sends CW as well. In the presets' indirect setting (the one
// exams open with) the first press in live single B shows the key's cursor
// over the picture while the probe goes on scanning B alone; the second
// enters the mode, and another mode key while a cursor shows switches the
// cursor to its own. In the direct setting the press enters at once. From
// dual B either setting's press brings single B back with its cursor
// showing (the direct setting's is PW's) and enters nothing; the next press
// enters.
class ModeKeysOnThePhasedProbe : public ModeKeysLive {
 protected:
  ModeKeysOnThePhasedProbe() : ModeKeysLive(&WithPhasedProbe) {}
  ~ModeKeysOnThePhasedProbe() override { unsetenv("HALCYRA_SIM_PROBE"); }
  void ModeKey(int32_t kind) {
    if (kind == MARK_KIND_CW)
      CwKey();
    else
      Key(kind == MARK_KIND_M ? SDLK_F2 : SDLK_F5);
  }
};

TEST_F(ModeKeysOnThePhasedProbe, TheFirstKeyShowsTheCursorInTheIndirectSettingAndEntersInTheDirectOne) {
  enum From { kSingleB, kDualB, kMCursor };
  struct Press {
    const char* name;
    int32_t kind;      // the key, and the cursor it shows
    intptr_t mode;     // the mode it enters
    int32_t scanMode;  // the front end's there
    From from;
  };
  const Press presses[] = {
      {"PW", MARK_KIND_PW, 0x4008, 0, kSingleB},
      {"M", MARK_KIND_M, 0x2001, 9, kSingleB},
      {"CW", MARK_KIND_CW, 0x5004, 4, kSingleB},
      {"PW from dual B", MARK_KIND_PW, 0x4008, 0, kDualB},
      {"M from dual B", MARK_KIND_M, 0x2001, 9, kDualB},
      {"CW over the M cursor", MARK_KIND_CW, 0x5004, 4, kMCursor},
  };
  constexpr int32_t kBScanMode = 0, kDualBItem = 53252;
  for (const int16_t direct : {0, 1}) {
    SCOPED_TRACE(direct ? "direct" : "indirect");
    Pump();
    ASSERT_NO_FATAL_FAILURE(StoreImgPresetWord(ImgPresetWord::kOtherEnter1D, direct));
    Restart();
    Pump();
    for (const Press& p : presses) {
      // The direct setting shows no M cursor to start from.
      if (direct && p.from == kMCursor) continue;
      SCOPED_TRACE(p.name);
      ASSERT_EQ(Mode(), 0x1101);
      const HViewRect whole = LivePicture();
      if (p.from == kDualB) {
        PostUiInput(kDualBItem, UI_CLICK, 0);
        ASSERT_TRUE(Eventually([] { return Mode() == 0x1211; })) << std::hex << Mode();
      } else if (p.from == kMCursor) {
        ModeKey(MARK_KIND_M);
        ASSERT_EQ(Mode(), 0x1101);
        ASSERT_TRUE(Cursor() && Cursor()->IsMarkVisible() && Cursor()->GetKind() == MARK_KIND_M);
      }
      ASSERT_TRUE(Cursor());
      const bool cursorFirst = !direct || p.from != kSingleB;
      ModeKey(p.kind);
      if (cursorFirst) {
        EXPECT_EQ(Mode(), 0x1101) << "the key left single B";
        EXPECT_EQ(LivePicture(), whole) << "the picture left its whole window";
        EXPECT_TRUE(Cursor()->IsMarkVisible()) << "no cursor over the B picture";
        EXPECT_EQ(Cursor()->GetKind(), direct ? MARK_KIND_PW : p.kind) << "the cursor of another key";
        Pump();
        EXPECT_GT(CursorPixels(), 100) << "no cursor on the picture";
        EXPECT_EQ(GetFeParaInfo().CurScanMode, kBScanMode) << "the probe left B";
        const int32_t frames = AreaFrames(0);
        EXPECT_TRUE(Eventually([&] { return AreaFrames(0) > frames + 2; })) << "B stopped scanning";
        ModeKey(p.kind);
      }
      EXPECT_EQ(Mode(), p.mode) << "the key did not enter its mode";
      EXPECT_NE(LivePicture(), whole) << "the picture stays in its whole window";
      EXPECT_EQ(GetFeParaInfo().CurScanMode, p.scanMode);
      Key(SDLK_F1);
      ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; })) << std::hex << Mode();
    }
  }
}

// The phased probe cannot be slid into a panorama: its wide-view item is
// greyed, so a click leaves live single B as it was; the switch's own key
// (a panel key bound to it reaches it past the item) tells the user so and
// changes nothing either.
TEST_F(ModeKeysOnThePhasedProbe, TheWideViewKeyIsRefusedWithItsNoteAndBScansOn) {
  Pump();
  ASSERT_EQ(Mode(), 0x1101);
  EXPECT_TRUE(GetFuncItemCatalog().IsItemMasked(MENU_FUNC_LORVEX)) << "the wide view offered";
  const HViewRect whole = LivePicture();
  const auto stillB = [&](const char* how) {
    SCOPED_TRACE(how);
    EXPECT_EQ(Mode(), 0x1101) << "the display went to " << std::hex << Mode();
    EXPECT_EQ(HObject().SendMail(HWVOnOff::kObjectId, HWVOnOff::kMail, ParaOp::kQuery, 0), 0) << "the switch is on";
    EXPECT_EQ(LivePicture(), whole);
    EXPECT_EQ(GetFeParaInfo().CurScanMode, 0) << "the probe left B";
    const int32_t frames = AreaFrames(0);
    EXPECT_TRUE(Eventually([&] { return AreaFrames(0) > frames + 2; })) << "B stopped scanning";
  };
  PostUiInput(MENU_FUNC_LORVEX, UI_CLICK, 0);
  Pump();
  stillB("the item clicked");
  const size_t before = boxes.shown.size();
  HObject().SendMail(HWVOnOff::kObjectId, HWVOnOff::kMail, ParaOp::kToggle, 0);
  Pump();
  ASSERT_EQ(boxes.shown.size(), before + 1) << "no note for the user";
  EXPECT_EQ(boxes.shown.back(), "Information: Lorvex not available on this probe");
  stillB("the switch's key");
}

// The display format the exam's preset names (the "Other" page's "Default
// Disp Mode": 0 B, 1 Dual, 2 Quad) is the one the program opens in once
// started again: its mode, its pictures in their windows with the first one
// scanning; a format the list does not hold opens single B.
TEST_F(ModeKeysLive, TheProgramOpensInThePresetsDefaultDisplayFormat) {
  auto window = [](const std::string& start, const std::string& size) {
    const HLayoutInfoFile& l = HLayoutInfoFile::Instance();
    const int32_t x = l.GetValue((start + "StartX").c_str()), y = l.GetValue((start + "StartY").c_str());
    return HViewRect{x, y, x + l.GetValue((size + "Width").c_str()), y + l.GetValue((size + "Height").c_str())};
  };
  struct Row {
    const char* name;
    int16_t format;
    intptr_t mode;
    int32_t pictures;
    const char *start, *size;
  };
  const Row rows[] = {{"dual", 1, 0x1211, 2, "BBLWin", "BBWin"},
                      {"quad", 2, 0x1301, 4, "FourB_B1_Win", "FourB_Win"},
                      {"single", 0, 0x1101, 1, "SingleBWin", "SingleBWin"},
                      {"beyond the list", 3, 0x1101, 1, "SingleBWin", "SingleBWin"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Pump();
    ASSERT_NO_FATAL_FAILURE(StoreImgPresetWord(ImgPresetWord::kOtherDisplayMode, row.format));
    Restart();
    Pump();
    EXPECT_EQ(Mode(), row.mode);
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(AreaShown(k), k < row.pictures) << "picture " << k + 1;
    EXPECT_EQ(LivePicture(0), window(row.start, row.size));
    const int32_t frames = AreaFrames(0);
    EXPECT_TRUE(Eventually([&] { return AreaFrames(0) > frames + 3; })) << "the first picture stands still";
  }
}

// In M/B and PW+B, side by side and stacked, the B picture's depth numbers
// never stand in the strip beside it, whatever the depth makes of their
// widths and places: at three depths (one-digit and two-digit ones among
// them), not a point of the axis's ticks or labels that the screen shows
// falls inside the strip, and the axis still labels its depths. Each
// depth step rebuilds the picture's scan conversion, the dearest thing
// here: the cases walk deeper and back in turn rather than each from the
// preset's depth and home again.
TEST_F(ModeKeysLive, TheBDepthNumbersStayOutOfTheStripAtEveryDepth) {
  struct Case {
    const char* name;
    int32_t key, presses;  // the cursor over single B first
    intptr_t mode;
    int32_t formatParameter, formatMail, format;
    int32_t view;
    const char* picture;
    const char* strip;
  };
  // PW+B on its B side, where the depth keys reach the B picture.
  const Case cases[] = {
      {"M/B side by side", SDLK_F2, 2, 0x2001, 3836, 25059, 0, VIEW_ID_MB_B, "MB_BWin", "MB_MWin"},
      {"M/B stacked", SDLK_F2, 2, 0x2001, 3836, 25059, 1, VIEW_ID_MB_B, "MBUp11Win", "MBDown11Win"},
      {"PW+B side by side", SDLK_F5, 2, 0x4008, 3834, 25057, 0, VIEW_ID_TRACE_B, "DB_BWin", "DB_DWin"},
      {"PW+B stacked", SDLK_F5, 2, 0x4008, 3834, 25057, 1, VIEW_ID_TRACE_B, "MBUp11Win", "DBDown11Win"},
  };
  constexpr uint8_t kCtrl = 4;
  constexpr uint16_t kSet = 4;
  float preset = -1;
  bool deeper = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t i = 0; i < c.presses; ++i) Key(c.key);
    ASSERT_EQ(Mode(), c.mode);
    HObject asker;
    asker.SendMail(c.formatParameter, c.formatMail, kSet, c.format);
    Pump();
    ASSERT_EQ(LivePicture(), LayoutWindow(c.picture));
    const HViewRect w = LayoutWindow(c.strip);
    const HRect strip(w.left, w.top, w.right, w.bottom);
    std::vector<float> depths;
    auto depth = [&c] {
      auto* view = dynamic_cast<HBImageView*>(FindObjectById(c.view));
      return view && view->GetBProxy() ? view->GetBProxy()->GetDepthValue() : -1.0f;
    };
    if (preset < 0) preset = depth();
    // A depth key, and the loop's passes until the depth follows it.
    auto step = [&](bool down) {
      const float before = depth();
      WindowInputCapture().KeyDown(down ? SDLK_PERIOD : SDLK_COMMA, kCtrl, false, false);
      for (int32_t pass = 0; pass < 60 && depth() == before; ++pass) app->RunPass();
    };
    // Where the case starts, four steps on, four more.
    for (int32_t steps : {0, 4, 4}) {
      for (int32_t i = 0; i < steps; ++i) step(deeper);
      Pump();
      auto* view = dynamic_cast<HBImageView*>(FindObjectById(c.view));
      ASSERT_TRUE(view && view->GetDepthAxis() && view->GetBProxy());
      depths.push_back(view->GetBProxy()->GetDepthValue());
      SCOPED_TRACE(depths.back());
      const HVerticalAxis* axis = view->GetDepthAxis()->GetVerticalAxis();
      ASSERT_TRUE(axis->IsShownFlag());
      for (const HSinglePtn* pattern : {axis->GetTickPattern(), axis->GetLabelPattern()}) {
        ASSERT_NE(pattern, nullptr);
        const HRect drawn = axis->GetAxisRect();
        int32_t inside = 0;
        for (int32_t i = 0; i < pattern->GetPointCount(); ++i) {
          const HPatternPoint p = pattern->GetPoint(i);
          const HRect dot(p.x, p.y, p.x + 1, p.y + 1);
          if (drawn.Overlaps(dot) && strip.Overlaps(dot)) ++inside;
        }
        EXPECT_EQ(inside, 0) << "points of the B axis inside the strip";
      }
      EXPECT_GT(axis->GetLabelPattern()->GetPointCount(), 0) << "the depth numbers are gone";
    }
    if (!deeper) std::reverse(depths.begin(), depths.end());
    EXPECT_LT(depths[0], depths[1]);
    EXPECT_LT(depths[1], depths[2]);
    EXPECT_LT(depths[0], 10) << "no one-digit depths";
    EXPECT_GE(depths[2], 10) << "no two-digit depths";
    deeper = !deeper;
    asker.SendMail(c.formatParameter, c.formatMail, kSet, 0);
    Key(SDLK_F1);
  }
  // The depth outlives the program's run in the process: the walks end at
  // the preset's.
  MKeysToMB();
  auto* view = dynamic_cast<HBImageView*>(FindObjectById(VIEW_ID_MB_B));
  ASSERT_TRUE(view && view->GetBProxy());
  EXPECT_EQ(view->GetBProxy()->GetDepthValue(), preset);
  Key(SDLK_F1);
}

// F2 gives M/B, "2B" the two M/B pairs: the left B picture scans in its
// window and the right one waits in its own; "2B" again hands the scanning
// to the right picture while the left one stands; B leaves for the single
// B picture and the right picture's area stops.
TEST_F(ModeKeysLive, DualMBScansEachPairsBPictureInItsOwnWindow) {
  Pump();
  const HViewRect whole = LivePicture();
  MKeysToMB();
  ASSERT_EQ(Mode(), 0x2001);
  HObject dualKey;
  dualKey.SendMail(3803, 25038, 0, 0);
  Pump();
  ASSERT_EQ(Mode(), 0xC002);
  EXPECT_EQ(LivePicture(0), LayoutWindow("DualMBUp11Win", "_L"));
  EXPECT_TRUE(AreaShown(1));
  EXPECT_EQ(LivePicture(1), LayoutWindow("DualMBUp11Win", "_R"));
  const int32_t left = AreaFrames(0);
  EXPECT_TRUE(Eventually([&] { return AreaFrames(0) > left + 2; })) << "the left picture stands still";
  EXPECT_EQ(AreaFrames(1), 0) << "the right picture waits";
  dualKey.SendMail(3803, 25038, 0, 0);
  Pump();
  ASSERT_EQ(Mode(), 0xC005);
  EXPECT_TRUE(Eventually([&] { return AreaFrames(1) > 2; })) << "the right picture does not scan";
  Key(SDLK_F1);
  EXPECT_EQ(Mode(), 0x1101);
  EXPECT_FALSE(AreaShown(1));
  EXPECT_EQ(LivePicture(), whole);
  // Entered again, the right picture comes back in its window, with the
  // scan conversion it draws through, and scans.
  MKeysToMB();
  dualKey.SendMail(3803, 25038, 0, 0);
  Pump();
  dualKey.SendMail(3803, 25038, 0, 0);
  Pump();
  ASSERT_EQ(Mode(), 0xC005);
  EXPECT_TRUE(AreaShown(1));
  EXPECT_EQ(LivePicture(1), LayoutWindow("DualMBUp11Win", "_R"));
  EXPECT_TRUE(HasScanTables(1)) << "the right picture would stay black";
  const int32_t right = AreaFrames(1);
  EXPECT_TRUE(Eventually([&] { return AreaFrames(1) > right + 2; })) << "the right picture does not scan again";
}

// The "CW Mode" key is offered: the front end here has its CW board, so
// Ctrl+W reaches the display modes (with a phased probe it enters CW+B).
// The dual key splits the screen: the active image scans in its half and
// the key moves the scan to the other half, the first picture standing
// beside it; the quad key (Fn+Q) shows the four quadrants, the first one
// scanning, and B gives the whole window back.
TEST_F(ModeKeysLive, DualAndQuadKeysScanTheActiveImageInItsWindow) {
  constexpr uint8_t kCtrl = 4;
  auto window = [](const std::string& start, const std::string& size) {
    const HLayoutInfoFile& l = HLayoutInfoFile::Instance();
    const int32_t x = l.GetValue((start + "StartX").c_str()), y = l.GetValue((start + "StartY").c_str());
    return HViewRect{x, y, x + l.GetValue((size + "Width").c_str()), y + l.GetValue((size + "Height").c_str())};
  };
  auto scans = [this](int32_t area) {
    const int32_t frames = AreaFrames(area);
    return Eventually([&] { return AreaFrames(area) > frames + 3; });
  };
  // The engine's B and colour blocks are shared out among the images shown:
  // equal shares in area order, none beyond them; a channel keeps as many
  // frames as its share holds.
  auto expectShares = [](int32_t n) {
    for (int32_t k = 0; k < 4; ++k)
      for (const auto& [kind, block] : {std::pair{CINE_KIND_2D, 52428800}, std::pair{CINE_KIND_COLOUR, 10485760}}) {
        HCineMemoryAccess cine(kind, k);
        ASSERT_TRUE(cine);
        const int64_t share = k < n ? block / n : 0;
        EXPECT_EQ(cine->GetTotalBytes(), share) << n << " images, kind " << kind << " area " << k;
        if (cine->GetFrameSize() > 0) {
          EXPECT_EQ(cine->GetCapacity(), share / cine->GetFrameSize());
        }
      }
  };
  Pump();
  ASSERT_EQ(Mode(), 0x1101);
  ASSERT_TRUE(scans(0));
  expectShares(1);

  Key(SDLK_d, kCtrl);
  ASSERT_EQ(Mode(), 0x1211) << "2B: the left image active";
  expectShares(2);
  EXPECT_EQ(LivePicture(0), window("BBLWin", "BBWin"));
  EXPECT_TRUE(scans(0)) << "the left picture stands still";

  Key(SDLK_d, kCtrl);
  ASSERT_EQ(Mode(), 0x1212) << "2B again: the right image active";
  EXPECT_EQ(LivePicture(1), window("BBRWin", "BBWin"));
  EXPECT_TRUE(scans(1)) << "the right picture stands still";
  EXPECT_TRUE(AreaShown(0)) << "the left picture leaves the screen";
  const int32_t standing = AreaFrames(0);
  EXPECT_TRUE(scans(1));
  EXPECT_EQ(AreaFrames(0), standing) << "the partner scans on";

  auto quadKey = [this] {
    SetPanelSecondFunctionHeld(true);
    Key(SDLK_q);
    SetPanelSecondFunctionHeld(false);
  };
  quadKey();
  ASSERT_EQ(Mode(), 0x1301) << "4B: the first quadrant active";
  EXPECT_EQ(LivePicture(0), window("FourB_B1_Win", "FourB_Win"));
  EXPECT_TRUE(scans(0)) << "the first quadrant stands still";
  // Each quadrant has its own picture in its own window: the key hands the
  // scan on, and the quadrant left stands on its last picture.
  for (int32_t k = 1; k < 4; ++k) {
    SCOPED_TRACE(testing::Message() << "quadrant " << k + 1);
    quadKey();
    ASSERT_EQ(Mode(), 0x1301 + k);
    const std::string quadrant = "FourB_B" + std::to_string(k + 1) + "_Win";
    EXPECT_TRUE(AreaShown(k));
    EXPECT_EQ(LivePicture(k), window(quadrant, "FourB_Win"));
    EXPECT_TRUE(HasScanTables(k)) << "the quadrant's picture would stay black";
    const int32_t left = AreaFrames(k - 1);
    EXPECT_TRUE(scans(k)) << "the active quadrant stands still";
    EXPECT_EQ(AreaFrames(k - 1), left) << "the quadrant left scans on";
  }
  for (int32_t k = 0; k < 4; ++k) EXPECT_TRUE(AreaShown(k)) << "quadrant " << k + 1 << " left the screen";
  expectShares(4);
  // The scanning quadrant's cine fills its quarter and then keeps that many.
  const int32_t capacity = [] {
    HCineMemoryAccess cine(CINE_KIND_2D, 3);
    return cine->GetCapacity();
  }();
  ASSERT_GT(capacity, 0);
  EXPECT_TRUE(Eventually([&] { return StoredFrames(CINE_KIND_2D, 3) == capacity; }, 60));
  // Frozen, every quadrant holds its own cine: the key walks all four.
  ToggleFreeze();
  ASSERT_TRUE(Frozen());
  EXPECT_EQ(HCineInterface::GetInstance().GetFrozenFrameCount(HCineFamily::Bc, 3), capacity);
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t frozen = HCineInterface::GetInstance().GetFrozenFrameCount(HCineFamily::Bc, k);
    EXPECT_GT(frozen, 0) << "quadrant " << k + 1;
    EXPECT_LE(frozen, capacity) << "quadrant " << k + 1;
  }
  for (const int32_t next : {0x1301, 0x1302, 0x1303, 0x1304}) {
    quadKey();
    EXPECT_EQ(Mode(), next) << "a quadrant without its frozen pictures";
  }
  ToggleFreeze();
  ASSERT_FALSE(Frozen());

  Key(SDLK_F1);
  EXPECT_EQ(Mode(), 0x1101) << "B: back to the single B picture";
  EXPECT_EQ(LivePicture(0), window("SingleBWin", "SingleBWin"));
  for (int32_t k = 1; k < 4; ++k) EXPECT_FALSE(AreaShown(k)) << "quadrant " << k + 1 << " stays on the screen";
  EXPECT_TRUE(scans(0));
}

TEST_F(ModeKeysLive, TheCwModeKeyIsOffered) {
  Pump();
  EXPECT_FALSE(GetFuncItemCatalog().IsItemMasked(53274));
}

// Live on the convex probe, which cannot send CW, the key is refused: B
// stays as it was, scanning in its whole window.
TEST_F(ModeKeysLive, TheConvexProbeRefusesCwAndBStays) {
  Pump();
  ASSERT_EQ(Mode(), 0x1101);
  const HViewRect before = LivePicture();
  WindowInputCapture().Character(23, 4, false);  // Ctrl+W: CW Mode
  Pump();
  EXPECT_EQ(Mode(), 0x1101);
  EXPECT_EQ(GetFeParaInfo().CurScanMode, 0) << "the front end left B";
  EXPECT_EQ(LivePicture(), before);
  const int32_t frames = AreaFrames(0);
  EXPECT_TRUE(Eventually([&] { return AreaFrames(0) > frames + 2; })) << "B stopped scanning";
}

// A unit without the CW board, on the phased probe that sends CW where the
// board is fitted: the "CW Mode" key is greyed, and Ctrl+W leaves B as it
// was, scanning in its whole window with the front end in B; the key
// preset pages and the version screen find no CW board either.
class ModeKeysWithoutCwBoard : public ModeKeysLive {
 protected:
  ModeKeysWithoutCwBoard() : ModeKeysLive(&WithPhasedProbeWithoutCwBoard) {}
  ~ModeKeysWithoutCwBoard() override {
    unsetenv("HALCYRA_SIM_PROBE");
    unsetenv("HALCYRA_SIM_CW_BOARD");
  }
  static void WithPhasedProbeWithoutCwBoard(const TempRoot& root) {
    setenv("HALCYRA_SIM_CW_BOARD", "0", 1);
    WithPhasedProbe(root);
  }
};

// The "Other" menu's title as the imaging tree fills it: which of the
// imaging modes' menu titles it heads the menu's pages with.
template <class PumpFn>
std::vector<int32_t> OtherMenuTitles(PumpFn pump) {
  PostUiInput(MENU_FUNC_OTHER, UI_CLICK, 0);
  pump();
  std::vector<int32_t> listed;
  auto* other = dynamic_cast<HOtherMenuMng*>(FindObjectById(OTHER_MENU_MANAGER_ID));
  const auto* title =
      other && other->GetSpec() ? dynamic_cast<const HMenuElemPackageSpec*>(other->GetSpec()->GetHeaderSpec()) : nullptr;
  if (!title) return listed;
  // B, M, PW, CW, C, P, Freeze, the wide view, Contrast, TVI, TEI, TVD and
  // the menu's own title.
  for (int32_t function :
       {53378, 53379, 53382, 53452, 53380, 53381, 53383, 53438, 53515, 53566, 53567, 53616, 53388}) {
    std::map<int32_t, int32_t> path;
    if (title->FindFunctionPath(path, function) >= 0) listed.push_back(function);
  }
  return listed;
}

// The "Other" menu's title lists the imaging modes' titles, CW among them
// on a unit with the CW board, neither the wide view's (B shows) nor its
// own. A title taken there opens that mode's image menu, as the image
// menu's own tabs do.
TEST_F(ModeKeysLive, TheOtherMenuListsTheImagingModesTitles) {
  Pump();
  const std::vector<int32_t> listed = OtherMenuTitles([this] { Pump(); });
  EXPECT_EQ(listed, (std::vector<int32_t>{53378, 53379, 53382, 53452, 53380, 53381, 53383, 53515, 53566, 53567, 53616}));
  // The CW menu (index 3) and the colour menu (4) leave their own titles out.
  for (const auto& [index, own] : {std::pair{3, 53452}, std::pair{4, 53380}}) {
    HMenuTitleSpec package("");
    HObject().SendMail(IMAGING_TREE_ROOT_ID, IMAGING_MAIL_COMPONENT_MENU, static_cast<uint16_t>(index),
                       reinterpret_cast<intptr_t>(&package));
    std::map<int32_t, int32_t> path;
    EXPECT_LT(package.FindFunctionPath(path, own), 0) << "menu " << index << " lists itself";
    EXPECT_GE(package.FindFunctionPath(path, 53378), 0) << "menu " << index << " without B";
  }
  // With colour on, the first title left free of a menu other than the one
  // shown opens its menu: B's, then colour's.
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 8; })) << "no colour";
  Pump();
  OtherMenuTitles([this] { Pump(); });
  auto* menu = dynamic_cast<HImgMenuCtrl*>(FindObjectById(HImgMenuCtrl::kObjectId));
  ASSERT_NE(menu, nullptr);
  const std::pair<int32_t, int32_t> kTitleMenus[] = {{53378, 1}, {53380, 7}};
  const auto* taken = std::find_if(std::begin(kTitleMenus), std::end(kTitleMenus), [&](const auto& t) {
    return !GetFuncItemCatalog().IsItemMasked(t.first) && t.second != menu->GetMenuKind();
  });
  ASSERT_NE(taken, std::end(kTitleMenus)) << "every title greyed";
  PostUiInput(taken->first, UI_CLICK, 0);
  Pump();
  EXPECT_TRUE(Eventually([&] { return menu->GetMenuKind() == taken->second; }))
      << taken->first << " left the menu at " << menu->GetMenuKind();
}

TEST_F(ModeKeysWithoutCwBoard, TheCwModeKeyIsGreyedAndCtrlWLeavesBScanning) {
  Pump();
  ASSERT_EQ(Mode(), 0x1101);
  EXPECT_TRUE(GetFuncItemCatalog().IsItemMasked(53274)) << "the CW Mode key offered without the CW board";
  HObject asker;
  EXPECT_FALSE(QueryKeyPresetHardware(asker).cwBoard);
  EXPECT_EQ(HVersionFromAdrress().GetVersion(0xF072), "Unconnected") << "the version screen's CW board";
  const HViewRect before = LivePicture();
  WindowInputCapture().Character(23, 4, false);  // Ctrl+W: CW Mode
  Pump();
  EXPECT_EQ(Mode(), 0x1101) << "CW+B without the CW board";
  EXPECT_EQ(GetFeParaInfo().CurScanMode, 0) << "the front end left B";
  EXPECT_EQ(LivePicture(), before);
  const int32_t frames = AreaFrames(0);
  EXPECT_TRUE(Eventually([&] { return AreaFrames(0) > frames + 2; })) << "B stopped scanning";
  const std::vector<int32_t> titles = OtherMenuTitles([this] { Pump(); });
  EXPECT_EQ(std::count(titles.begin(), titles.end(), 53452), 0) << "the Other menu offers CW";
  EXPECT_EQ(std::count(titles.begin(), titles.end(), 53382), 1) << "the Other menu lost PW";
}

// Update leaves the left pair showing its trace only: its B picture stands
// on the frames its area held. "2B" then hands that picture over to the
// right pair, which shows its trace only too. While the traces scan, and
// through a freeze and back, both pictures keep their frames in the engine
// and in review.
TEST_F(ModeKeysLive, StandingDualMBPicturesHoldTheirFrames) {
  Pump();
  MKeysToMB();
  HObject dualKey;
  dualKey.SendMail(3803, 25038, 0, 0);
  Pump();
  ASSERT_EQ(Mode(), 0xC002);
  ASSERT_TRUE(Eventually([&] { return AreaFrames(0) > 2; }));
  Key(SDLK_F6);
  ASSERT_EQ(Mode(), 0xC003) << "the left pair shows M only";
  auto* context = dynamic_cast<HDispModeContext*>(FindObjectById(HDispModeContext::kObjectId));
  ASSERT_TRUE(context);
  HDispModeRes* res = context->GetRes();
  HCineInterface& cines = HCineInterface::GetInstance();
  HModeImage* left = res->GetBImg(0);
  const int32_t kept = left->GetCineObject()->GetFrameCount();
  ASSERT_GT(kept, 0) << "the reference picture holds no frames";
  std::vector<uint8_t> frame;
  ASSERT_TRUE(cines.CopyFrame(0, left->GetCinePlayer().GetCurrentFrame(), frame));
  const uint32_t shown = GetLE32(frame.data());
  dualKey.SendMail(3803, 25038, 0, 0);
  Pump();
  ASSERT_EQ(Mode(), 0xC00C) << "the right pair shows M only";
  const int32_t lines = MLines();
  ASSERT_TRUE(Eventually([&] { return MLines() > lines + 20; })) << "the trace does not scan";
  auto holds = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(left->GetCineObject()->GetFrameCount(), kept);
    EXPECT_TRUE(cines.CopyFrame(0, kept, frame)) << "the reference picture lost its frames";
    HModeImage* right = res->GetBImg(1);
    ASSERT_FALSE(right->HasNoReviewData()) << "nothing handed over";
    EXPECT_EQ(right->GetCineObject()->GetFrameCount(), 1);
    ASSERT_TRUE(cines.CopyFrame(1, 1, frame)) << "the handed-over picture lost its frame";
    EXPECT_EQ(GetLE32(frame.data()), shown) << "the picture the left pair showed";
    EXPECT_EQ(AreaFrames(1), 1);
  };
  holds("live");
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return context->IsFrozen(); }));
  holds("frozen");
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return !context->IsFrozen(); }));
  const int32_t again = MLines();
  ASSERT_TRUE(Eventually([&] { return MLines() > again + 20; })) << "the trace does not scan again";
  holds("live again");
}

// Every key order that reaches PW+B shows the spectrum's view with its
// velocity scale and angle on both sides once the spectrum has run: on the
// spectrum side its lines keep coming, on the B side the last spectrum
// stands beside the scanning B picture. From M/B the PW key starts the
// spectrum at once; from B it first shows the cursor.
struct PwBKeyOrder {
  const char* name;
  std::vector<int32_t> keys;
  std::vector<intptr_t> modes;  // the mode after each key
};

class PwBKeyOrders : public ModeKeysLive {
 protected:
  static HPwImageView* PwView() {
    HObject* layer = FindObjectById(IMAGE_LAYER_ID);
    return layer ? FindFirstOf<HPwImageView>(layer) : nullptr;
  }
  static bool ScaleShown() {
    const HPwImageView* view = PwView();
    const HPwImageAxis* axis = view ? view->GetAxis() : nullptr;
    return axis && axis->GetValueAxis() && axis->GetUnitText() && view->GetAngleItem();
  }
};

// The orders one after the other in one program, each from live B again.
TEST_F(PwBKeyOrders, TheSpectrumKeepsItsScaleOnBothSides) {
  const PwBKeyOrder orders[] = {
      {"FromB", {SDLK_F5, SDLK_F5, SDLK_F6}, {0x1101, 0x4008, 0x4004}},
      {"FromMB", {SDLK_F2, SDLK_F2, SDLK_F5}, {0x1101, 0x2001, 0x4004}},
      {"FromMBToB", {SDLK_F2, SDLK_F2, SDLK_F5, SDLK_F6}, {0x1101, 0x2001, 0x4004, 0x4008}},
      {"FromColourB", {SDLK_F3, SDLK_F5, SDLK_F5, SDLK_F6}, {0x1101, 0x1101, 0x4008, 0x4004}},
  };
  Pump();
  for (const PwBKeyOrder& order : orders) {
    SCOPED_TRACE(order.name);
    if (Mode() != 0x1101) Key(SDLK_F1);
    ASSERT_EQ(Mode(), 0x1101) << "B again";
    for (size_t i = 0; i < order.keys.size(); ++i) {
      Key(order.keys[i]);
      ASSERT_EQ(Mode(), order.modes[i]) << "after key " << i + 1;
    }
    const bool spectrumSide = order.modes.back() == 0x4004;
    EXPECT_TRUE(ScaleShown()) << "no velocity scale beside the spectrum";
    if (spectrumSide) {
      const int32_t lines = PwLines();
      EXPECT_TRUE(Eventually([&] { return PwLines() > lines + 10; })) << "the spectrum stands still";
    } else {
      const int32_t frames = HImagingStarter::Instance().FramesStored2d();
      EXPECT_TRUE(Eventually([&] { return HImagingStarter::Instance().FramesStored2d() > frames + 2; }))
          << "the B picture stands still";
    }
    // Update swaps the sides; the scale stays through it.
    Key(SDLK_F6);
    ASSERT_EQ(Mode(), spectrumSide ? 0x4008 : 0x4004);
    EXPECT_TRUE(ScaleShown()) << "the velocity scale went with the swap";
  }
}

// The user inside Setup: once its screen is up, clicks "Exit" in its tree
// with the pointer (Setup runs its own loop, inside the key that opened it).
class SetupExitClicker : public HObject {
 public:
  SetupExitClicker() : HObject(nullptr, HObject::AutoId{}) {
    for (int32_t idle : {LOOP_MAIL_IDLE, LOOP_MAIL_IDLE_TICKS, LOOP_MAIL_LONG_IDLE}) SubscribeMail(idle, ANY_SENDER);
  }
  void OnMail(HMessage&) override {
    auto* dialog = dynamic_cast<HPresetTreeDlg*>(FindObjectById(SETUP_TREE_DIALOG_ID));
    if (clicked || !dialog) return;
    HTreeView* view = dialog->GetTreeView();
    int32_t row = 0;
    HTreeNode* n = dialog->GetRoot();
    for (; n && std::string(n->GetText()) != "Exit"; n = view->NextVisibleNode(n)) ++row;
    if (!n) return;
    const int32_t h = view->GetRowHeight();
    const int32_t x = view->GetX() + 60, y = view->GetY() + view->GetBorderWidth() + row * h + h / 2;
    HInputCapture& mouse = WindowInputCapture();
    mouse.MouseMove(x, y);
    mouse.ButtonDown(HInputCapture::BUTTON_LEFT, x, y, 0, false);
    mouse.ButtonUp(HInputCapture::BUTTON_LEFT, x, y, 0);
    clicked = true;
  }
  bool clicked = false;
};

// The keys of a round through the modes with the 10-ms timer running.
class CineRounds : public ModeKeysLive {
 protected:
  static constexpr uint8_t kShift = 1, kCtrl = 4;
  // Playback steps on the loop's tick mails, which the 10-ms timer drives
  // as it does in the program.
  CineRounds() { KernelStartDisplayTimer(); }
  ~CineRounds() override { KernelStopDisplayTimer(); }
  void Press(int32_t key, uint8_t mods) {
    WindowInputCapture().KeyDown(key, mods, false, false);
    Pump();
  }
  // The display state the mode machine stands in.
  static int32_t StateShown() {
    auto* context = dynamic_cast<HDispModeContext*>(FindObjectById(HDispModeContext::kObjectId));
    return context ? context->GetCurrentModeId() : -2;
  }
  static bool Frozen() {
    HObject asker;
    return asker.SendMail(IMAGING_SYSTEM_ID, MAIL_IMAGING_STOPPED, 0, 0) != 0;
  }
  // The trackball as a steady hand turns it: a few counts, which the
  // review's 20 ms tick takes before the next. Counts piled up within one
  // tick are a fling, which plays the cine: single moves, one a pass, stepped
  // or played by how many passes a loaded machine ran between two ticks.
  void SteadyTrackball(int16_t dx) {
    for (int32_t i = 0; i < 10; ++i) Trackball(dx, 0);
    const auto pending = [] {
      auto* ctrl = dynamic_cast<HCinePlayerCtrl*>(FindObjectById(HCinePlayerCtrl::kObjectId));
      const auto* manual = ctrl ? dynamic_cast<const HCinemaStateManual*>(ctrl->GetState()) : nullptr;
      return manual && manual->GetSum() != 0;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pending() && std::chrono::steady_clock::now() < until) app->RunPass();
  }
  // Steps enough for a review that goes one line a turn or more to go
  // round twice each way: the cine's length is what it recorded, which a
  // loaded machine stretches.
  static int32_t TurnsFor(const std::vector<HCineProgressGraph*>& bars) {
    return 4 * (bars[0]->GetPlayer()->GetFrameCount() + bars[1]->GetPlayer()->GetFrameCount()) + 100;
  }
  // The shown cine bars, the picture's (kind 0) first, then the trace's.
  static std::vector<HCineProgressGraph*> PictureThenTraceBars() {
    std::vector<HCineProgressGraph*> bars = ShownCineBars();
    std::sort(bars.begin(), bars.end(), [](const HCineProgressGraph* a, const HCineProgressGraph* b) {
      return a->GetPlayer()->GetPartitionKind() < b->GetPlayer()->GetPartitionKind();
    });
    return bars;
  }
  // The trackball steps the review forward past the cine's end twice, then
  // back past its start twice. The picture never leaves its frames (never
  // -1, the frame of none) and the trace moves with it, on or round.
  void StepsRoundBothWaysInStep(const std::vector<HCineProgressGraph*>& bars) {
    const HViewCinePlayer* picture = bars[0]->GetPlayer();
    const int32_t first = picture->GetFirstFrame();
    const int32_t lastFrame = picture->GetLastFrame();
    ASSERT_LT(first, lastFrame);
    const auto frames = [&] {
      return std::array<int32_t, 2>{bars[0]->GetPlayer()->GetCurrentFrame(), bars[1]->GetPlayer()->GetCurrentFrame()};
    };
    for (const int16_t dx : {int16_t{1}, int16_t{-1}}) {
      std::array<int32_t, 2> last = frames();
      int32_t rounds = 0;
      for (int32_t i = 0; i < TurnsFor(bars) && rounds < 2 && !HasFailure(); ++i) {
        SteadyTrackball(dx);
        const std::array<int32_t, 2> now = frames();
        if (now == last) continue;
        SCOPED_TRACE(testing::Message() << "step " << dx << " from " << last[0] << ", " << last[1] << " to " << now[0]
                                        << ", " << now[1]);
        EXPECT_GE(now[0], first);
        EXPECT_LE(now[0], lastFrame);
        const bool on = dx > 0 ? now[1] > last[1] && now[0] >= last[0] : now[1] < last[1] && now[0] <= last[0];
        if (!on) {
          // Round from the end it stopped on: forward from the trace's last
          // line to the first picture, back from the first picture to the
          // trace's last line (whose picture may come before the last one:
          // the pictures went on after the trace's last line).
          ++rounds;
          const int32_t traceLast = bars[1]->GetPlayer()->GetLastFrame();
          if (dx > 0) {
            EXPECT_EQ(last[1], traceLast) << "a step past the end stops there first";
            EXPECT_EQ(now[0], first) << "the picture goes round with the trace";
            EXPECT_LT(now[1], last[1]);
          } else {
            EXPECT_EQ(last[0], first) << "a step back past the first picture stops there first";
            EXPECT_GT(now[0], last[0]) << "the picture goes round with the trace";
            EXPECT_EQ(now[1], traceLast);
          }
        }
        last = now;
      }
      EXPECT_EQ(rounds, 2) << "step " << dx;
    }
  }
  static int32_t MarkerX(const HCineProgressGraph* bar) { return bar->GetBar()->GetWidget()->GetX(); }
  // The column the bar means its marker to be drawn at.
  static int32_t MarkerCentre(const HCineProgressGraph* bar) {
    return MarkerX(bar) + bar->GetBar()->GetWidget()->GetWidth() / 2;
  }
  // Cine plays: on some bar the frame on show and the marker both move on,
  // and on none does one move without the other. Cine again stops it.
  bool PlaysWithTheMarker() {
    struct Seen {
      HCineProgressGraph* bar;
      int32_t frame, x;
    };
    std::vector<Seen> before;
    for (HCineProgressGraph* bar : ShownCineBars()) before.push_back({bar, bar->GetPlayer()->GetCurrentFrame(), MarkerX(bar)});
    Press(SDLK_F4, kShift);
    bool played = false, apart = false;
    Eventually([&] {
      for (const Seen& s : before) {
        const bool frame = s.bar->GetPlayer()->GetCurrentFrame() != s.frame, x = MarkerX(s.bar) != s.x;
        played = played || (frame && x);
        apart = apart || (frame && !x);
      }
      return played;
    });
    Press(SDLK_F4, kShift);
    EXPECT_FALSE(apart) << "a marker stands while its frames run";
    return played;
  }
  int32_t SavedCines() const {
    int32_t n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root.Path()))
      n += e.path().extension() == ".MFR";
    return n;
  }
  // Freeze, Ctrl+S for the one cine of the test, and live again.
  void FreezeSaveTheCineAndUnfreeze() {
    Press(SDLK_f, kCtrl);
    ASSERT_TRUE(Eventually(Frozen)) << "Freeze";
    Press(SDLK_s, kCtrl);
    ASSERT_TRUE(Eventually([&] { return SavedCines() == 1; })) << "Save stored no cine";
    Press(SDLK_f, kCtrl);
    ASSERT_TRUE(Eventually([] { return !Frozen(); })) << "Freeze does not answer";
  }
  // The first saved cine, opened from its thumbnail as the user does.
  void OpenFirstThumbnail() {
    auto* strip = dynamic_cast<HImageListWindow*>(FindObjectById(HImageListWindow::kObjectId));
    ASSERT_NE(strip, nullptr);
    HThumbCtrl* thumbs = strip->GetThumbCtrl();
    ASSERT_TRUE(Eventually([&] { return thumbs->GetRowCount() == 1; }));
    HChildMessage activated{HImageListWindow::kListId, IV_ACTIVATED, 0, 0, 0};
    strip->OnChildMail(activated);
    Pump();
  }
};

using RoundsFromB = CineRounds;

// What the bar's counter counts: the frame on show ("12/40"), or the time
// into the cine ("1.2/3.4" seconds), here in milliseconds.
int32_t CounterValue(const HCineProgressGraph* bar) {
  const HViewCinePlayer* player = bar->GetPlayer();
  return player->CountsInFrames() ? player->GetCurrentFrame() : player->GetCurrentTimeMs();
}

// A saved cine of one display, opened from its thumbnail after the system
// scanned on (so its frames come from the file), and played.
struct SavedCineKind {
  const char* name;
  std::vector<int32_t> modeKeys;  // pressed live before the freeze
  bool spectrum = false;          // the display shows a spectrum
};

class SavedCineReview : public CineRounds, public ::testing::WithParamInterface<SavedCineKind> {};

// Every bar whose counter runs paints its marker further along the line for
// every later count, and the marker leaves the line's start.
TEST_P(SavedCineReview, ThePaintedMarkerFollowsTheCounter) {
  Pump();
  ASSERT_EQ(Mode(), 0x1101);
  // Pictures and trace lines acquired so far.
  auto scanned = [] { return HImagingStarter::Instance().FramesStored2d() + MLines() + PwLines(); };
  const int32_t start = scanned();
  ASSERT_TRUE(Eventually([&] { return scanned() > start + 20; }));
  for (const int32_t key : GetParam().modeKeys) Key(key);
  const int32_t shown = scanned(), lines = PwLines();
  // The spectrum's own lines too: on a loaded machine the B pictures alone
  // came to the count while the spectrum had hardly begun.
  ASSERT_TRUE(Eventually([&] { return scanned() > shown + 40 && (!GetParam().spectrum || PwLines() > lines + 40); }))
      << "the display does not scan";
  ASSERT_NO_FATAL_FAILURE(FreezeSaveTheCineAndUnfreeze());
  const int32_t more = scanned();
  ASSERT_TRUE(Eventually([&] { return scanned() > more + 20; })) << "no scan after the save";
  OpenFirstThumbnail();
  ASSERT_TRUE(Eventually([] { return !ShownCineBars().empty(); })) << "the file's review has no cine bar";
  Pump();

  const std::vector<HCineProgressGraph*> bars = ShownCineBars();
  std::vector<std::map<int32_t, int32_t>> columnOf(bars.size());  // count -> painted column
  Press(SDLK_F4, kShift);
  Eventually([&] {
    bool enough = false;
    // The screen is looked at after every pass of the loop: the pass that
    // repaints leaves it showing where the marker stands, and the next tick
    // may already move the marker on. Looks only after whole pumps found
    // the screen up to date so seldom while a spectrum's counter ran (it
    // counts milliseconds) that a loaded machine took a minute and a half.
    for (int32_t pass = 0; pass < 60 && !enough; ++pass) {
      app->RunPass();
      for (size_t i = 0; i < bars.size(); ++i) {
        const int32_t count = CounterValue(bars[i]);
        const int32_t column = PaintedMarkerColumn(bars[i]);
        // Only a screen that already shows where the bar put its marker for
        // this count is read: on a loaded machine the first count of the
        // play was seen with the marker still painted at the line's end,
        // where the review stood before it (a stale screen, not the marker
        // going back).
        if (count >= 0 && column >= 0 && column == MarkerCentre(bars[i])) columnOf[i].emplace(count, column);
        enough = enough || columnOf[i].size() >= 8;
      }
    }
    return enough;
  }, 90);
  Press(SDLK_F4, kShift);
  size_t ran = 0;
  for (size_t i = 0; i < bars.size(); ++i) {
    if (columnOf[i].size() < 4) continue;
    ++ran;
    SCOPED_TRACE(testing::Message() << "bar " << i << " of " << bars.size());
    const HRect line = bars[i]->GetLine()->GetWidget()->GetRect();
    // On a loaded machine the screen may still show frames from before the
    // count (seen under the sanitizers on a busy host, up to four frames
    // behind): a few frames' step back is that, not the marker going back.
    const int32_t frames = std::max(bars[i]->GetPlayer()->GetCapacity() - 1, 1);
    const int32_t step = 8 * line.Width() / frames + 1;
    int32_t previous = -1;
    for (const auto& [count, column] : columnOf[i]) {
      SCOPED_TRACE(testing::Message() << "count " << count << " at column " << column);
      EXPECT_GE(column, line.left - 1);
      EXPECT_LE(column, line.right);
      EXPECT_GE(column + step, previous) << "the marker goes back while the counter goes on";
      previous = std::max(previous, column);
    }
    EXPECT_GT(columnOf[i].rbegin()->second - columnOf[i].begin()->second, line.Width() / 10)
        << "the marker stays near the line's start while the counter runs";
  }
  EXPECT_GT(ran, 0u) << "no counter runs";
}

INSTANTIATE_TEST_SUITE_P(All, SavedCineReview,
                         ::testing::Values(SavedCineKind{"B", {}}, SavedCineKind{"MB", {SDLK_F2, SDLK_F2}},
                                           SavedCineKind{"PwSpectrum", {SDLK_F5, SDLK_F5, SDLK_F6}, true}),
                         [](const ::testing::TestParamInfo<SavedCineKind>& info) {
                           return std::string(info.param.name);
                         });

// A cine recorded while M/B scans ("Save Cine(Retrospective)"), opened
// from its thumbnail after the scan went on: its review stands on the last
// picture and trace line it kept, and the trace follows the picture, as a
// live file's review builds its one sync group from the frames loaded.
TEST_F(RoundsFromB, ALiveRecordedMBCineReviewsItsTraceInStepWithThePicture) {
  Pump();
  ASSERT_EQ(Mode(), 0x1101);
  for (const int32_t key : {SDLK_F2, SDLK_F2}) Key(key);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x2001; })) << std::hex << Mode();
  auto scanned = [] { return HImagingStarter::Instance().FramesStored2d() + MLines(); };
  const int32_t start = scanned();
  ASSERT_TRUE(Eventually([&] { return scanned() > start + 60; })) << "M/B does not scan";
  PostUiInput(53557, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return SavedCines() == 1; }, 60)) << "no live cine was saved";
  ASSERT_FALSE(Frozen()) << "a recording keeps the scan live";
  const int32_t more = scanned();
  ASSERT_TRUE(Eventually([&] { return scanned() > more + 20; })) << "no scan after the save";
  OpenFirstThumbnail();
  ASSERT_TRUE(Eventually([] { return Frozen() && Mode() == 0x2001 && ShownCineBars().size() == 2; }))
      << std::hex << Mode() << ", " << ShownCineBars().size() << " cine bars";
  Pump();
  // The picture's bar first, then the trace's.
  const std::vector<HCineProgressGraph*> bars = PictureThenTraceBars();
  ASSERT_EQ(bars[0]->GetPlayer()->GetPartitionKind(), 0);
  const auto frames = [&] {
    std::vector<int32_t> at;
    for (const HCineProgressGraph* bar : bars) at.push_back(bar->GetPlayer()->GetCurrentFrame());
    return at;
  };
  // Review stands where the recording ended: on the trace's last line and
  // the picture beside it, the last one or, when the pictures went on a
  // little after the trace's last line (under load a frame or two), the one
  // before.
  for (const HCineProgressGraph* bar : bars) ASSERT_GT(bar->GetPlayer()->GetFrameCount(), 1);
  const HViewCinePlayer* picture = bars[0]->GetPlayer();
  EXPECT_EQ(bars[1]->GetPlayer()->GetCurrentFrame(), bars[1]->GetPlayer()->GetLastFrame()) << "the trace";
  EXPECT_LE(picture->GetCurrentFrame(), picture->GetLastFrame());
  EXPECT_GT(picture->GetCurrentFrame(), picture->GetLastFrame() - 3) << "the picture";
  // Stepped back to the first picture, the trace steps back with each
  // picture, and the picture never forward. A trace holds several lines a
  // picture, so a short step may move the trace alone. (The trace's lines
  // from before the first picture have no picture: the walk ends there
  // too.)
  const int32_t first = bars[0]->GetPlayer()->GetFirstFrame();
  std::vector<int32_t> last = frames();
  int32_t steps = 0;
  for (int32_t i = 0; i < TurnsFor(bars) && last[0] > first; ++i) {
    SteadyTrackball(-1);
    const std::vector<int32_t> now = frames();
    if (now == last) continue;
    if (now[0] < first) break;
    SCOPED_TRACE(testing::Message() << "from " << last[0] << ", " << last[1] << " to " << now[0] << ", " << now[1]);
    EXPECT_LE(now[0], last[0]);
    EXPECT_LT(now[1], last[1]);
    if (now[0] < last[0]) ++steps;
    last = now;
  }
  EXPECT_GE(steps, 2) << "the trackball steps nothing";
  // Past either end the review goes round on the pictures' frames.
  StepsRoundBothWaysInStep(bars);
}

// Frozen while it scans, M/B reviews its trace from lines before the first
// picture: stepped past either end, it goes round on the pictures' frames
// with the trace in step.
TEST_F(RoundsFromB, AFrozenMBReviewGoesRoundOnThePicturesFrames) {
  Pump();
  ASSERT_EQ(Mode(), 0x1101);
  MKeysToMB();
  ASSERT_TRUE(Eventually([] { return Mode() == 0x2001; })) << std::hex << Mode();
  auto scanned = [] { return HImagingStarter::Instance().FramesStored2d() + MLines(); };
  const int32_t start = scanned();
  ASSERT_TRUE(Eventually([&] { return scanned() > start + 60; })) << "M/B does not scan";
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return Frozen() && ShownCineBars().size() == 2; })) << ShownCineBars().size();
  Pump();
  const std::vector<HCineProgressGraph*> bars = PictureThenTraceBars();
  ASSERT_EQ(bars[0]->GetPlayer()->GetPartitionKind(), 0);
  StepsRoundBothWaysInStep(bars);
  // Played, it goes round on the pictures' frames as well.
  const HViewCinePlayer* picture = bars[0]->GetPlayer();
  const HViewCinePlayer* trace = bars[1]->GetPlayer();
  int32_t line = trace->GetCurrentFrame();
  int32_t rounds = 0;
  std::vector<int32_t> outside;
  Press(SDLK_F4, kShift);
  EXPECT_TRUE(Eventually([&] {
    const int32_t at = picture->GetCurrentFrame();
    if (at < picture->GetFirstFrame() || at > picture->GetLastFrame()) outside.push_back(at);
    rounds += trace->GetCurrentFrame() < line;
    line = trace->GetCurrentFrame();
    return rounds >= 2;
  })) << "the cine does not play round";
  Press(SDLK_F4, kShift);
  EXPECT_TRUE(outside.empty()) << "played onto frame " << outside.front();
}

// A cine keeps the PW parameters' units and names as they stood at its
// save: changed before Ctrl+S and back to the built-in ones after, they
// come back when the cine is opened from its thumbnail; the file holds
// the changed entry. The B picture's name goes the same way.
TEST_F(CineRounds, ACineKeepsThePwParameterMapAndItsOpeningRestoresIt) {
  Pump();
  ASSERT_EQ(Mode(), 0x1101);
  const int32_t start = HImagingStarter::Instance().FramesStored2d();
  ASSERT_TRUE(Eventually([&] { return HImagingStarter::Instance().FramesStored2d() > start + 20; }));
  constexpr int32_t kPS = 100136;
  HPWParameterMapTable::Reset();
  HPWParameterMapTable* map = HPWParameterMapTable::GetInstance();
  const std::string builtInName = map->FindByItem(kPS);
  const int32_t builtInUnit = map->GetUnit(0);
  ASSERT_NE(builtInUnit, 5001);
  map->SetUnit(kPS, 5001);
  map->SetName(kPS, "Peak S");
  ASSERT_NO_FATAL_FAILURE(FreezeSaveTheCineAndUnfreeze());
  HPWParameterMapTable::Reset();
  map = HPWParameterMapTable::GetInstance();
  ASSERT_EQ(map->FindByItem(kPS), builtInName);
  ASSERT_EQ(map->GetUnit(0), builtInUnit);
  std::string saved;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root.Path()))
    if (e.path().extension() == ".MFR") saved = e.path().string();
  // The file's own reader, outside the program, finds the changed entry.
  const ProgramResult read = RunProgram(
      {"/usr/bin/python3", std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/component/imaging/cine/own_file_reader.py",
       saved});
  ASSERT_EQ(read.status, 0) << read.out;
  EXPECT_NE(read.out.find("100136:5001:Peak S;"), std::string::npos) << read.out;
  // The file keeps the name the B picture was known by as it was saved
  // (its kind, 0, first); its review gives it back.
  HObject asker;
  constexpr int32_t kFirstBImage = 3737;
  const std::string keptName = reinterpret_cast<const char*>(asker.SendMail(kFirstBImage, 25272, 0, 0));
  EXPECT_EQ(keptName.rfind("0-", 0), 0U) << keptName;
  EXPECT_NE(read.out.find("bc-image 0 label " + keptName + "\n"), std::string::npos) << keptName << "\n" << read.out;
  asker.SendMail(kFirstBImage, 25273, 0, reinterpret_cast<intptr_t>("0-0-known-since"));
  OpenFirstThumbnail();
  EXPECT_TRUE(Eventually([&] { return std::string(map->FindByItem(kPS)) == "Peak S"; })) << "the name is not restored";
  EXPECT_EQ(map->GetUnit(0), 5001);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(asker.SendMail(kFirstBImage, 25272, 0, 0))), keptName)
      << "the reviewed B picture is known by the name the file kept";
  HPWParameterMapTable::Reset();
}

// A PW cine keeps the processing set its spectrum was drawn with (the
// values the spectrum's gain, compression, trace and sound settings are
// taken from): saved while the set's gain curve stood apart from the
// probe's, as a tuned or another probe's would, and opened from its
// thumbnail with the probe's set back, the review has the saved set; live
// again, the probe's set is back.
TEST_F(CineRounds, APwCineKeepsItsProcessingSetForItsReview) {
  Pump();
  ASSERT_EQ(Mode(), 0x1101);
  PwKeysToPwB();
  Key(SDLK_F6);
  ASSERT_EQ(Mode(), 0x4004);
  const int32_t lines = PwLines();
  ASSERT_TRUE(Eventually([&] { return PwLines() > lines + 40; })) << "the spectrum does not scan";
  HZivudidProcSet& table = GetZivudidProcTable()->first;
  const auto same = [&table](const HZivudidProcSet& set) { return std::memcmp(&table, &set, sizeof set) == 0; };
  Press(SDLK_f, kCtrl);
  ASSERT_TRUE(Eventually(Frozen)) << "Freeze";
  const HZivudidProcSet probe = table;
  HZivudidProcSet saved = probe;
  // A rising curve of its own, which the gain takes as it takes a probe's.
  for (int32_t i = 0; i < 31; ++i) saved.gainCurve1[i] = 0.5f + 0.25f * static_cast<float>(i);
  saved.compression[3] = probe.compression[3] + 1.0f;
  table = saved;
  Press(SDLK_s, kCtrl);
  ASSERT_TRUE(Eventually([&] { return SavedCines() == 1; })) << "Save stored no cine";
  table = probe;
  Press(SDLK_f, kCtrl);
  ASSERT_TRUE(Eventually([] { return !Frozen(); })) << "Freeze does not answer";
  ASSERT_TRUE(same(probe));
  OpenFirstThumbnail();
  EXPECT_TRUE(Eventually([&] { return same(saved); })) << "the review has not the saved set";
  Press(SDLK_f, kCtrl);
  EXPECT_TRUE(Eventually([&] { return !Frozen() && same(probe); })) << "live has not the probe's set back";
}

// A user's round from live B: first the Dual key in single B and B again,
// and a freeze there, then Setup and back, and a freeze there; then M/B, the
// spectrum, Freeze with its cine bar, Cine on both sides of PW+B, Save, and
// the saved cine opened from its thumbnail and played. Each step is judged
// by what the picture, the engine or the cine bar does.
TEST_F(RoundsFromB, EveryStepAnswersOnTheScreen) {
  Pump();
  ASSERT_EQ(Mode(), 0x1101);
  // Both ways away from B and back in the one program, each followed by
  // live B and a freeze.
  for (const bool throughSetup : {false, true}) {
    SCOPED_TRACE(throughSetup ? "Setup and back" : "Dual and back");
    if (throughSetup) {
      SetupExitClicker user;
      Press(SDLK_g, kCtrl);  // Preset: Setup runs until the user leaves it
      ASSERT_TRUE(user.clicked) << "no Setup";
      ASSERT_EQ(FindObjectById(SETUP_TREE_DIALOG_ID), nullptr) << "Setup is still open";
    } else {
      Press(SDLK_d, kCtrl);
      EXPECT_EQ(StateShown(), 0x1211) << "2B";
      Key(SDLK_F1);
    }
    EXPECT_EQ(StateShown(), 0x1101) << "not back in B";
    EXPECT_FALSE(Frozen()) << "a still picture";
    const int32_t frames = HImagingStarter::Instance().FramesStored2d();
    EXPECT_TRUE(Eventually([&] { return HImagingStarter::Instance().FramesStored2d() > frames + 2; }))
        << "the B picture stands still";
    // Frozen there, the B picture is reviewed with its bar, and scans again.
    Press(SDLK_f, kCtrl);
    ASSERT_TRUE(Eventually(Frozen)) << "Freeze";
    ASSERT_TRUE(Eventually([] { return !ShownCineBars().empty(); })) << "no cine bar";
    EXPECT_TRUE(PlaysWithTheMarker()) << "Cine plays nothing";
    Press(SDLK_f, kCtrl);
    ASSERT_TRUE(Eventually([] { return !Frozen(); })) << "Freeze does not answer";
  }

  MKeysToMB();
  ASSERT_EQ(Mode(), 0x2001) << "B&M";
  const int32_t lines = MLines(), pictures = AreaFrames(0);
  EXPECT_TRUE(Eventually([&] { return MLines() > lines + 20 && AreaFrames(0) > pictures + 2; }))
      << "M/B does not scan";

  Key(SDLK_F5);
  ASSERT_EQ(Mode(), 0x4004) << "PW from M/B: the spectrum";
  const int32_t spectrum = PwLines();
  EXPECT_TRUE(Eventually([&] { return PwLines() > spectrum + 10; })) << "no spectral lines";

  Press(SDLK_f, kCtrl);
  ASSERT_TRUE(Eventually(Frozen)) << "Freeze";
  ASSERT_TRUE(Eventually([] { return !ShownCineBars().empty(); })) << "no cine bar";
  EXPECT_TRUE(PlaysWithTheMarker()) << "Cine plays nothing";
  // Update: the B picture beside the spectrum plays on its own side.
  Key(SDLK_F6);
  ASSERT_EQ(StateShown(), 0x4008);
  EXPECT_TRUE(PlaysWithTheMarker()) << "the B side's cine plays nothing";
  // The B side's "Gray Map" key twice before the save and once after, as
  // the spectrum's below.
  constexpr int32_t kBGrayMapItem = 53306;
  auto* bImage = dynamic_cast<HBCImg*>(FindObjectById(HBackendControllers::kFirstBImageId));
  ASSERT_NE(bImage, nullptr);
  const auto bPalette = [bImage] {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    const HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(bImage->GetImgIndex());
    return r ? r->grayPalette : std::array<uint32_t, 256>{};
  };
  const std::array<uint32_t, 256> bBefore = bPalette();
  PostUiInput(kBGrayMapItem, UI_CLICK, 0);
  PostUiInput(kBGrayMapItem, UI_CLICK, 0);
  Pump();
  const int32_t bSavedMap = bImage->GetDispParaRec().graySelection;
  const std::array<uint32_t, 256> bSaved = bPalette();
  ASSERT_NE(bSaved, bBefore) << "the B map key left the picture's palette";
  Key(SDLK_F6);
  ASSERT_EQ(StateShown(), 0x4004);

  // The spectrum's "Gray Map" key twice before the save and once after:
  // the saved cine comes back through the map it was saved with.
  constexpr int32_t kPwImage = 3811, kGrayMapItem = 53619, kGrayMapMail = 25155;
  HObject asker;
  const auto spectrumMap = [] {
    const uint32_t* m = HBeImgParam::GetPwColorMap(HBaseImgParam::GetPwSn(0));
    return m ? std::vector<uint32_t>(m, m + 256) : std::vector<uint32_t>{};
  };
  const std::vector<uint32_t> before = spectrumMap();
  PostUiInput(kGrayMapItem, UI_CLICK, 0);
  PostUiInput(kGrayMapItem, UI_CLICK, 0);
  Pump();
  const intptr_t savedMap = asker.SendMail(kPwImage, kGrayMapMail, 9, 0);
  const std::vector<uint32_t> saved = spectrumMap();
  ASSERT_NE(saved, before) << "the map key left the spectrum's map";

  Press(SDLK_s, kCtrl);
  ASSERT_TRUE(Eventually([&] { return SavedCines() == 1; })) << "Save stored no cine";
  // The saved map's "Gray Rejection" stepped live before the next map is
  // shown: that edit outlives the review of the saved cine.
  constexpr int32_t kRejectionItem = 53647, kRejectionMail = 25158;
  const intptr_t savedRejection = asker.SendMail(kPwImage, kRejectionMail, 9, 0);
  PostUiInput(kRejectionItem, UI_INC_DEC, 1);
  Pump();
  const intptr_t liveRejection = asker.SendMail(kPwImage, kRejectionMail, 9, 0);
  ASSERT_NE(liveRejection, savedRejection) << "the rejection key left the spectrum's map";
  const std::vector<uint32_t> edited = spectrumMap();
  ASSERT_NE(edited, saved);
  PostUiInput(kGrayMapItem, UI_CLICK, 0);
  Pump();
  ASSERT_NE(spectrumMap(), saved);
  ASSERT_NE(spectrumMap(), edited);
  Key(SDLK_F6);
  ASSERT_EQ(StateShown(), 0x4008);
  PostUiInput(kBGrayMapItem, UI_CLICK, 0);
  Pump();
  ASSERT_NE(bPalette(), bSaved);
  Key(SDLK_F6);

  // The saved cine, opened from its thumbnail, plays with its bar.
  OpenFirstThumbnail();
  ASSERT_TRUE(Eventually([] { return !ShownCineBars().empty(); })) << "the file's review has no cine bar";
  EXPECT_EQ(asker.SendMail(kPwImage, kGrayMapMail, 9, 0), savedMap);
  EXPECT_EQ(spectrumMap(), saved) << "the saved spectrum is not drawn through the map it was saved with";
  // The number the key steps on from, as well as the record's.
  auto* bTint = dynamic_cast<HBPseudoColor*>(bImage->FindChildById(HBPseudoColor::kLocalId));
  ASSERT_NE(bTint, nullptr);
  EXPECT_EQ(bTint->GetGrayMaps()->GetNumber(), bSavedMap);
  EXPECT_EQ(bImage->GetDispParaRec().graySelection, bSavedMap);
  EXPECT_EQ(bPalette(), bSaved) << "the saved B picture is not drawn through the map it was saved with";
  EXPECT_TRUE(PlaysWithTheMarker()) << "the saved cine does not play";
  EXPECT_EQ(asker.SendMail(kPwImage, kRejectionMail, 9, 0), savedRejection);

  // Live again, the review over: a step back to the saved map's number
  // shows it with the rejection given it live, not the saved cine's.
  Press(SDLK_f, kCtrl);
  ASSERT_TRUE(Eventually([] { return !Frozen(); })) << "Freeze does not answer";
  ASSERT_EQ(StateShown(), 0x4004);
  PostUiInput(kGrayMapItem, UI_INC_DEC, -1);
  Pump();
  ASSERT_EQ(asker.SendMail(kPwImage, kGrayMapMail, 9, 0), savedMap);
  EXPECT_EQ(asker.SendMail(kPwImage, kRejectionMail, 9, 0), liveRejection);
  EXPECT_EQ(spectrumMap(), edited) << "the live edit of the saved map is lost";
}

}  // namespace

namespace {

// The items the UI centre announces lit (the panel's key lights and the
// parameter rows follow its announcements).
class LitItems : public HObject {
 public:
  LitItems() : HObject(nullptr, HObject::AutoId{}) { SubscribeMail(UI_MAIL_OFF_STATES, ANY_SENDER); }
  ~LitItems() override { UnsubscribeMail(UI_MAIL_OFF_STATES, ANY_SENDER); }
  void OnMail(HMessage& r) override {
    const auto* ids = reinterpret_cast<const int32_t*>(r.data);
    for (int32_t i = 0; ids && i < (r.param & 0xFF); ++i) {
      if (r.param >> 8) lit.push_back(ids[i]);
      else lit.erase(std::remove(lit.begin(), lit.end(), ids[i]), lit.end());
    }
  }
  bool Lit(int32_t item) const { return std::find(lit.begin(), lit.end(), item) != lit.end(); }
  std::vector<int32_t> lit;
};

intptr_t Query(int32_t object, int32_t mail) {
  HObject asker;
  return asker.SendMail(object, mail, 9, 0);
}

// The gain knob follows the mode: in B it steps the B gain with the B
// column's gain row lit; on the spectrum side of PW+B the PW gain with the
// PW row lit and the B gain left as it is (the gain key has no other gain
// to give there: the B picture stands); back in B the B gain again.
TEST_F(ModeKeysLive, TheGainKnobStepsTheGainOfTheModeAndLightsItsRow) {
  constexpr int32_t kPwImage = 3811, kPwGainMail = 25206;
  const auto bGain = [] { return GetFeParaInfo().B_GainIndex; };
  LitItems items;
  const auto Lit = [&](int32_t item) { return items.Lit(item); };
  Pump();
  ASSERT_EQ(Mode(), 0x1101);
  int32_t b = bGain();
  PostUiInput(IMG_FUNC_GAIN, UI_INC_DEC, 2);
  Pump();
  EXPECT_NE(bGain(), b) << "the knob left the B gain";
  EXPECT_TRUE(Lit(IMG_FUNC_GAIN));

  PwKeysToPwB();
  Key(SDLK_F6);
  ASSERT_EQ(Mode(), 0x4004) << "the spectrum side of PW+B";
  b = bGain();
  const intptr_t pw = Query(kPwImage, kPwGainMail);
  PostUiInput(IMG_FUNC_GAIN, UI_INC_DEC, -2);
  Pump();
  EXPECT_NE(Query(kPwImage, kPwGainMail), pw) << "the knob left the PW gain";
  EXPECT_EQ(bGain(), b);
  EXPECT_TRUE(Lit(IMG_FUNC_GAIN_PW));
  EXPECT_FALSE(Lit(IMG_FUNC_GAIN));
  PostUiInput(IMG_FUNC_GAIN_KEY, UI_CLICK, 0);
  Pump();
  EXPECT_TRUE(Lit(IMG_FUNC_GAIN_PW)) << "the gain key gave away the PW gain";

  // "Duplex" scans both: the gain key hands the knob from the PW gain to
  // the B gain and back, and the lit row follows.
  PostUiInput(IMG_FUNC_DUPLEX, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x400C && GetFeParaInfo().CurScanMode == 7; })) << "both live";
  const auto stepsOnly = [&](bool pwGain) {
    const int32_t bBefore = bGain();
    const intptr_t pwBefore = Query(kPwImage, kPwGainMail);
    PostUiInput(IMG_FUNC_GAIN, UI_INC_DEC, pwGain ? 1 : -1);
    Pump();
    EXPECT_EQ(Query(kPwImage, kPwGainMail) != pwBefore, pwGain) << "the PW gain";
    EXPECT_EQ(bGain() != bBefore, !pwGain) << "the B gain";
  };
  stepsOnly(true);
  EXPECT_TRUE(Lit(IMG_FUNC_GAIN_PW));
  for (const bool pwNext : {false, true, false}) {
    SCOPED_TRACE(pwNext);
    PostUiInput(IMG_FUNC_GAIN_KEY, UI_CLICK, 0);
    Pump();
    EXPECT_EQ(Lit(IMG_FUNC_GAIN_PW), pwNext);
    EXPECT_EQ(Lit(IMG_FUNC_GAIN), !pwNext);
    stepsOnly(pwNext);
  }
  PostUiInput(IMG_FUNC_DUPLEX, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x4004; })) << "the picture stands again";
  b = bGain();

  Key(SDLK_F1);
  ASSERT_EQ(Mode(), 0x1101);
  PostUiInput(IMG_FUNC_GAIN, UI_INC_DEC, 2);
  Pump();
  EXPECT_EQ(bGain(), b + 2) << "back in B the knob steps the B gain";
  EXPECT_TRUE(Lit(IMG_FUNC_GAIN));
  EXPECT_FALSE(Lit(IMG_FUNC_GAIN_PW));
}

}  // namespace
