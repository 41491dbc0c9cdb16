// The gray curve dialog's store keys and histogram in the whole running
// program on the simulated probe. Without the right the dialog has no
// store keys; an engineer's dialog stores the edited curve with Save under
// the shown map's number and with Save As under the number chosen, into
// the store's files as an independent reader reads them, and after a
// restart the dialog starts from the levels stored. On the frozen picture
// "Show Hist Graph" shows the histogram of the picture under the map, as
// numpy counts it, and the pseudo colour paints the band of levels chosen
// on the picture until it is switched off. The M trace's positions show
// the maps the store names for the exam in use, also after the user takes
// another probe, and the grey map and tint the exam's image preset names.
// A map stored while a still is reviewed is what the live picture shows
// after the review.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <numeric>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "DialogStepDriver.h"
#include "FrameStands.h"
#include "GrayCurveSteps.h"
#include "LoginSteps.h"
#include "MeasImgFacadeRecorder.h"
#include "PointerClick.h"
#include "SavedStills.h"
#include "support/ImageArea.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"
#include "zivudid/application/UltraSys/HProbeSelectDlg.h"
#include "zivudid/application/UltraSys/HProbeSlotManager.h"
#include "zivudid/application/UltraSys/probedata/HProbeData.h"
#include "zivudid/application/colormap/HGrayCurveGraphs.h"
#include "zivudid/application/colormap/HGrayMapStore.h"
#include "zivudid/application/colormap/HGrayTransDlg.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HExamPodMap.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HSettingsPresetServers.h"
#include "zivudid/application/preset/imgpreset/HExamImgDlg.h"
#include "zivudid/application/preset/imgpreset/HImgPresetPages.h"
#include "zivudid/application/preset/imgpreset/HProbeIdMap.h"
#include "zivudid/application/setup/HUserAccounts.h"
#include "zivudid/component/imaging/cine/HReviewFileState.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBPseudoColor.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HMGrayMap.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/views/HImageLayer.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/imaging/views/HTimeLineViews.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HPageCtrl.h"

namespace gray_map_store_road {

constexpr uint8_t kShift = 1;
constexpr const char* kGrayMaps = "C:\\Corbanite\\res\\GrayMap\\BGrayMap.bin";
constexpr const char* kXNodes = "C:\\Corbanite\\res\\GrayMap\\BXNode.bin";

// Map n of a B gray-map file and its x-node record, as Python reads the
// bytes: the curve, the remap and reject bytes, then the nine levels, on
// one line of numbers.
std::vector<int32_t> ReadStoredMap(const std::string& maps, const std::string& nodes, int32_t n) {
  const ProgramResult r = RunProgram(
      {"/usr/bin/python3", "-c",
       "import sys\n"
       "m = open(sys.argv[1], 'rb').read()\n"
       "x = open(sys.argv[2], 'rb').read()\n"
       "n = int(sys.argv[3]) - 1\n"
       "c = m[8]\n"
       "assert len(m) == 9 + 278 * c, len(m)\n"
       "curve = m[9 + 256 * n: 9 + 256 * (n + 1)]\n"
       "tail = 9 + 276 * c\n"
       "levels = x[8 + 9 * n: 8 + 9 * (n + 1)]\n"
       "print(' '.join(str(v) for v in list(curve) + [m[tail + n], m[tail + c + n]] + list(levels)))\n",
       maps, nodes, std::to_string(n)});
  EXPECT_EQ(r.status, 0) << r.out;
  std::vector<int32_t> values;
  std::istringstream in(r.out);
  for (int32_t v = 0; in >> v;) values.push_back(v);
  return values;
}

// What the reader should find for a map stored from the record.
std::vector<int32_t> Expected(const HGrayCurveTarget::Record& r, const std::array<int32_t, 9>& levels) {
  std::vector<int32_t> values(r.curve.begin(), r.curve.end());
  values.push_back(r.gamma);
  values.push_back(r.rejection);
  values.insert(values.end(), levels.begin(), levels.end());
  return values;
}

class GrayMapStoreRoad : public AppFixture {
 protected:
  static void Prepare(const TempRoot& root) {
    WithShippedProgramFolder(root);
    WithProbeData(root);
  }
  GrayMapStoreRoad() : AppFixture(Prepare) { started = StartDisplay(&presenter); }
  // A prepare step of a shipped drive C, which starts the display itself.
  struct OnShippedDrive {};
  GrayMapStoreRoad(void (*prepare)(const TempRoot& root), OnShippedDrive) : AppFixture(prepare) {
    started = DisplayStartedForTheProgram();
  }
  ~GrayMapStoreRoad() override {
    HCurrentUser::Instance().Logout();
    app->ReleaseUiSources();
    if (started) StopDisplay();
  }
  void SetUp() override { ASSERT_TRUE(started); }
  // An engineer's service session, through the login dialog.
  void LogInAsEngineer() {
    ::LogInAsEngineer(app, [this](const std::function<bool()>& done) { return Eventually(done, 10); });
  }
  // Opens the dialog with its keys (the B picture's unless another is
  // named) and runs the steps in it; the dialog must be closed by the last
  // of them. Another curve dialog opened in its place fails and is let go.
  void RunInDialog(std::vector<StepsWhileOpen::Step> steps, int32_t id = HGrayTransDlg::kId) {
    // A step that fails ends a Save As dialog first: the curve dialog's
    // loop runs below it.
    for (StepsWhileOpen::Step& step : steps)
      step = [inner = std::move(step), id] {
        const bool done = inner();
        HGrayTransDlg* dialog = Dialog(id);
        if (::testing::Test::HasFailure() && dialog && dialog->GetSaveAsDialog())
          dialog->GetSaveAsDialog()->EndDialog(DIALOG_CANCEL);
        return done;
      };
    const size_t count = steps.size();
    const int32_t other = id == HGrayTransDlg::kId ? kMGrayCurve.dialogId : HGrayTransDlg::kId;
    StepsWhileOpen wrong(app, other, {[other] {
                           ADD_FAILURE() << "the key opened dialog " << other;
                           return true;
                         }},
                         0);
    // The trace's sweep shows an edit only after the strip's width.
    StepsWhileOpen running(app, id, std::move(steps), 30000);
    Key(SDLK_g, kCtrl | kShift);
    ASSERT_TRUE(Eventually([&] { return running.done == count || ::testing::Test::HasFailure(); }, 60));
    ASSERT_FALSE(::testing::Test::HasFailure());
    EXPECT_TRUE(Eventually([id] { return FindObjectById(id) == nullptr; }));
  }
  static HGrayTransDlg* Dialog(int32_t id = HGrayTransDlg::kId) {
    auto* dialog = dynamic_cast<HGrayTransDlg*>(FindObjectById(id));
    return dialog && dialog->IsInitialised() ? dialog : nullptr;
  }
  // The Save As dialog's OK, clicked once the dialog runs (its number set
  // first); a failed step ends it, so that no loop stays open.
  static bool AnswerSaveAs(int32_t number, int32_t id = HGrayTransDlg::kId) {
    HGrayMapSaveAsDlg* saveAs = Dialog(id)->GetSaveAsDialog();
    if (!saveAs || !saveAs->IsRunning()) return false;
    HComboBox* numbers = saveAs->GetNumberCombo();
    EXPECT_EQ(numbers->GetCount(), HGrayMapStore::Instance().GetMapCount(0));
    numbers->SetCurSel(static_cast<int16_t>(number - 1));
    ClickOn(dynamic_cast<HGraphObject*>(saveAs->FindChildById(DIALOG_OK_ID)));
    return true;
  }
  // M/B from the F2 key, with its trace.
  void EnterM() {
    MKeysToMB();
    ASSERT_TRUE(Eventually([] { return Mode() == 0x2001; })) << "M/B, not " << std::hex << Mode();
    ASSERT_TRUE(Eventually([] {
      return HBaseImgParam::GetMCount() > 0 && FindObjectById(HMImg::kObjectId) != nullptr;
    }));
  }
  // An engineer in M/B with the trace on the screen; number: the store's
  // number of the map the trace shows.
  void EngineerInMWithTheTrace(int32_t& number);
  // The program restarted: in M/B the trace is drawn through the map, from
  // the store's files.
  void ExpectTheTraceThroughAfterARestart(const std::array<uint8_t, 256>& map);
  // A map of four levels, its steps far apart.
  static std::array<uint8_t, 256> FourLevels() {
    std::array<uint8_t, 256> map{};
    for (int32_t i = 0; i < 256; ++i) map[static_cast<size_t>(i)] = static_cast<uint8_t>(i / 64 * 85);
    return map;
  }
  // The map, neither remapped nor rejected, stored from the B picture with
  // Save As under the number.
  void StoreWithSaveAs(const std::array<uint8_t, 256>& map, int32_t number) {
    const HGrayCurveTarget b(kBGrayCurve);
    RunInDialog({
        [&] {
          if (!Dialog()) return false;
          b.SetCurve(map.data());
          b.SetGamma(0);
          b.SetRejection(0);
          ClickOn(Dialog()->GetSaveAsButton());
          return true;
        },
        [&] { return AnswerSaveAs(number); },
        [&] {
          if (Dialog()->GetSaveAsDialog()) return false;
          Dialog()->OnCancel();
          return true;
        },
    });
    uint8_t stored[256] = {}, remap = 9, reject = 9;
    ASSERT_TRUE(HGrayMapStore::Instance().GetStoredMap(0, number, stored, remap, reject));
    ASSERT_TRUE(std::equal(map.begin(), map.end(), stored)) << "map " << number << " not stored";
  }
  HHeadlessPresenter presenter;
  bool started = false;
};

TEST_F(GrayMapStoreRoad, SaveAndSaveAsStoreTheCurveWhereTheRightAllowsItAndItComesBackAfterARestart) {
  ASSERT_TRUE(UntilLive());
  // Nobody logged in: no store keys, the dialog as high as without them.
  RunInDialog({[&] {
    HGrayTransDlg* dialog = Dialog();
    if (!dialog) return false;
    EXPECT_EQ(dialog->GetSaveButton(), nullptr);
    EXPECT_EQ(dialog->GetHeight(), HGrayTransDlg::kHeight);
    ClickOn(dynamic_cast<HGraphObject*>(dialog->FindChildById(DIALOG_CANCEL_ID)));
    return true;
  }});

  LogInAsEngineer();
  const std::string maps = root.Host(kGrayMaps), nodes = root.Host(kXNodes);
  const int32_t count = HGrayMapStore::Instance().GetMapCount(0);
  ASSERT_GE(count, 2) << "the shipped store";
  int32_t current = 0, other = 0;
  HGrayCurveTarget::Record saved;
  std::array<int32_t, 9> levels{};
  std::vector<int32_t> otherBefore;
  RunInDialog({
      [&] {
        HGrayTransDlg* dialog = Dialog();
        if (!dialog) return false;
        EXPECT_EQ(dialog->GetHeight(), HGrayTransDlg::kStoreHeight);
        current = dialog->GetCurrentMapNumber();
        EXPECT_GE(current, 1) << "the shown map has a stored number";
        other = current % count + 1;
        otherBefore = ReadStoredMap(maps, nodes, other);
        // The fourth point picked, then typed a little to the left and up
        // once its edits show it: a curve of its own.
        dialog->GetGraph()->OnGraspNotice(3, GRASP_GRABBED, 0);
        dialog->GetGraph()->OnGraspNotice(3, GRASP_RELEASED, 0);
        return true;
      },
      [&] {
        HGrayTransDlg* dialog = Dialog();
        if (std::string(dialog->GetXEdit()->GetText()) != "96") return false;
        HGrayTransGraph* graph = dialog->GetGraph();
        for (const auto& [id, text] : {std::pair{HGrayTransDlg::kXEdit, "81"}, std::pair{HGrayTransDlg::kYEdit, "140"}}) {
          (id == HGrayTransDlg::kXEdit ? dialog->GetXEdit() : dialog->GetYEdit())->SetText(text);
          HChildMessage typed;
          typed.senderId = id;
          typed.mailId = WN_FOCUS_LOST;
          dialog->OnChildMail(typed);
        }
        graph->GetLevels(levels.data());
        EXPECT_EQ(levels[3], 81);
        return true;
      },
      [&] {
        // The picture's map is the edited curve once its change has come.
        HGrayTransDlg* dialog = Dialog();
        if (!HGrayCurveTarget(kBGrayCurve).Read(saved)) return false;
        if (std::vector<uint8_t>(saved.curve.begin(), saved.curve.end()) != dialog->GetGraph()->GetMap()) return false;
        ClickOn(dialog->GetSaveButton());
        return true;
      },
      [&] {
        // Save stored the curve shown under the shown map's number.
        if (ReadStoredMap(maps, nodes, current) != Expected(saved, levels)) return false;
        ClickOn(Dialog()->GetSaveAsButton());
        return true;
      },
      [&] { return AnswerSaveAs(other); },
      [&] {
        if (Dialog()->GetSaveAsDialog()) return false;
        EXPECT_EQ(ReadStoredMap(maps, nodes, other), Expected(saved, levels));
        EXPECT_NE(otherBefore, Expected(saved, levels));
        ClickOn(dynamic_cast<HGraphObject*>(Dialog()->FindChildById(DIALOG_OK_ID)));
        return true;
      },
  });
  EXPECT_EQ(ReadStoredMap(maps, nodes, current), Expected(saved, levels)) << "Save";

  // The machine off and on: the store reads its files again and the
  // dialog over the same map starts from the levels stored with it.
  HCurrentUser::Instance().Logout();
  Restart();
  ASSERT_TRUE(UntilLive());
  LogInAsEngineer();
  uint8_t stored[9] = {};
  ASSERT_TRUE(HGrayMapStore::Instance().GetStoredLevels(0, current, stored));
  EXPECT_EQ(stored[3], 81);
  RunInDialog({[&] {
    HGrayTransDlg* dialog = Dialog();
    if (!dialog) return false;
    EXPECT_EQ(dialog->GetCurrentMapNumber(), current);
    std::array<int32_t, 9> shown{};
    dialog->GetGraph()->GetLevels(shown.data());
    EXPECT_EQ(shown, levels);
    dialog->OnCancel();
    return true;
  }});
  EXPECT_EQ(ReadStoredMap(maps, nodes, other), Expected(saved, levels)) << "Save As";
}

// Pixels of the B picture's rectangle, and those among them where the
// picture after shows the map's level of the one before (the picture
// before drawn through the straight map: its grays are the echo levels),
// as numpy compares the two frames; changed: those that differ.
struct ThroughTheMap {
  int64_t pixels = 0, matching = 0, changed = 0;
  bool Holds() const { return pixels > 10000 && matching == pixels && changed > 10000; }
};
HViewRect BPictureRect() {
  HBeImgParamLock lock(HBeImgParam::GetInstance());
  return HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
}
// A trackball step as the panel hands it to the pointer manager.
void TrackballStep(int16_t dx, int16_t dy) {
  HObject sender;
  sender.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0,
                  static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(dy)) << 16 |
                                        static_cast<uint16_t>(dx)));
}
constexpr int32_t kMiddle = 4;
ThroughTheMap NumpyThroughTheMap(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after,
                                 const std::array<uint8_t, 256>& map) {
  const ScratchFolder dir("through-map");
  const std::string files[] = {dir / "through_before.bin", dir / "through_after.bin", dir / "through_map.bin"};
  std::ofstream(files[0], std::ios::binary)
      .write(reinterpret_cast<const char*>(before.data()), static_cast<std::streamsize>(before.size() * 4));
  std::ofstream(files[1], std::ios::binary)
      .write(reinterpret_cast<const char*>(after.data()), static_cast<std::streamsize>(after.size() * 4));
  std::ofstream(files[2], std::ios::binary).write(reinterpret_cast<const char*>(map.data()), 256);
  const HViewRect r = BPictureRect();
  const ProgramResult run = RunProgram(
      {"/usr/bin/python3", "-c",
       "import sys, numpy as np\n"
       "l, t, r, b = map(int, sys.argv[4:8])\n"
       "shape = (768, 1368)\n"
       "before = np.fromfile(sys.argv[1], dtype='<u4').reshape(shape)[t:b, l:r] & 0xFFFFFF\n"
       "after = np.fromfile(sys.argv[2], dtype='<u4').reshape(shape)[t:b, l:r] & 0xFFFFFF\n"
       "level = np.fromfile(sys.argv[3], dtype=np.uint8).astype(np.uint32)\n"
       "gray = level[(before & 0xFF).astype(np.intp)] * 0x010101\n"
       "print(before.size, int(np.count_nonzero(after == gray)), int(np.count_nonzero(after != before)))\n",
       files[0], files[1], files[2], std::to_string(r.left), std::to_string(r.top), std::to_string(r.right),
       std::to_string(r.bottom)});
  EXPECT_EQ(run.status, 0) << run.out;
  ThroughTheMap t;
  std::istringstream(run.out) >> t.pixels >> t.matching >> t.changed;
  return t;
}

// An engineer rolls the B map's middle point up with the trackball and stores it with Save and Save As:
// the frozen picture shows its grays through the new map; Cancel gives the
// straight map back, and choosing the map stored with Save As shows the
// stored one again. After a restart the picture comes up through the map
// Save stored, and with the straight map back its grays are those the
// stored map makes of it.
TEST_F(GrayMapStoreRoad, TheMapStoredIsWhatThePictureShowsAlsoAfterARestart) {
  ASSERT_TRUE(UntilLive());
  LogInAsEngineer();
  const HGrayCurveTarget b(kBGrayCurve);
  std::array<uint8_t, 256> straight{};
  for (int32_t i = 0; i < 256; ++i) straight[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  // The shown map straight, with neither gamma nor rejection: the picture's
  // grays are its echo levels.
  const auto showStraight = [&] {
    b.SetCurve(straight.data());
    b.SetGamma(0);
    b.SetRejection(0);
    b.ApplyPalette();
  };
  HObject asker;
  const auto shownColumn = [&] {
    return static_cast<int32_t>(asker.SendMail(B_TRANSMITTER_ID, kBPostProcMode.numberMail, ParaOp::kQuery, 0));
  };
  const int32_t first = shownColumn();
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually(Frozen));
  showStraight();
  ASSERT_TRUE(Eventually(MainLayerStands())) << "the picture never stands";
  const std::vector<uint32_t> echoes = ScreenArea::Layer();
  const int32_t count = HGrayMapStore::Instance().GetMapCount(0);
  ASSERT_GE(count, 2) << "the shipped store";
  int32_t current = 0, other = 0;
  std::array<uint8_t, 256> steep{};
  std::vector<uint32_t> steeper;
  const auto pictureThrough = [](const std::vector<uint32_t>& before, const std::array<uint8_t, 256>& map) {
    const std::vector<uint32_t> now = ScreenArea::Layer();
    const HViewRect r = BPictureRect();
    int64_t pixels = 0, matching = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) {
        const size_t at = static_cast<size_t>(y) * 1368 + static_cast<size_t>(x);
        ++pixels;
        if ((now[at] & 0xFFFFFF) == map[before[at] & 0xFF] * 0x010101u) ++matching;
      }
    return pixels > 0 && matching == pixels;
  };
  RunInDialog({
      [&] {
        HGrayTransDlg* dialog = Dialog();
        if (!dialog) return false;
        current = dialog->GetCurrentMapNumber();
        EXPECT_GE(current, 1) << "the shown map has a stored number";
        other = current % count + 1;
        // The middle point clicked: the trackball's moves go to it.
        ClickOn(dialog->GetGraph()->GetHandle(kMiddle));
        return true;
      },
      [&] {
        HPointGrasp* middle = Dialog()->GetGraph()->GetHandle(kMiddle);
        if (!middle->IsGrabbed()) return false;
        // The trackball rolled up, then a click where the point now is lets
        // it go: the weak echoes lifted, a steeper map.
        for (int32_t i = 0; i < 10; ++i) TrackballStep(0, -5);
        const int32_t x = middle->GetX() + middle->GetWidth() / 2, y = middle->GetY() + middle->GetHeight() / 2;
        WindowInputCapture().ButtonDown(HInputCapture::BUTTON_LEFT, x, y, 0, false);
        WindowInputCapture().ButtonUp(HInputCapture::BUTTON_LEFT, x, y, 0);
        return true;
      },
      [&] {
        HGrayCurveTarget::Record shown;
        HGrayTransDlg* dialog = Dialog();
        if (dialog->GetGraph()->GetHandle(kMiddle)->IsGrabbed()) return false;
        const std::vector<uint8_t>& map = dialog->GetGraph()->GetMap();
        if (!b.Read(shown) || std::vector<uint8_t>(shown.curve.begin(), shown.curve.end()) != map) return false;
        steep = shown.curve;
        EXPECT_GT(steep[128], 128 + 10) << "the middle point rolled up";
        return true;
      },
      [&] {
        steeper = ScreenArea::Layer();
        if (steeper == echoes) return false;
        ClickOn(Dialog()->GetSaveButton());
        return true;
      },
      [&] {
        uint8_t stored[256] = {}, remap = 9, reject = 9;
        if (!HGrayMapStore::Instance().GetStoredMap(0, current, stored, remap, reject)) return false;
        if (!std::equal(steep.begin(), steep.end(), stored)) return false;
        EXPECT_EQ(remap, 0);
        EXPECT_EQ(reject, 0);
        ClickOn(Dialog()->GetSaveAsButton());
        return true;
      },
      [&] { return AnswerSaveAs(other); },
      [&] {
        if (Dialog()->GetSaveAsDialog()) return false;
        Dialog()->OnCancel();
        return true;
      },
  });
  const ThroughTheMap edited = NumpyThroughTheMap(echoes, steeper, steep);
  EXPECT_TRUE(edited.Holds()) << edited.pixels << " " << edited.matching << " " << edited.changed;
  // Cancelled: the straight map again.
  EXPECT_TRUE(Eventually([&] { return pictureThrough(echoes, straight); }));
  // The map Save As stored under its number, chosen.
  int32_t column = 0;
  for (int32_t c = 1; c <= 18 && !column; ++c)
    if (HGrayMapStore::Instance().GetMapNumber(QueryExamKey(*app), c, 0) == other) column = c;
  ASSERT_GE(column, 1) << "no column names map " << other;
  asker.SendMail(B_TRANSMITTER_ID, kBPostProcMode.numberMail, ParaOp::kSet, column);
  b.ApplyPalette();
  EXPECT_TRUE(Eventually([&] { return pictureThrough(echoes, steep); })) << "map " << other << " as stored";

  // The first map shown again, straight as the edit left it, when the
  // machine goes off; on again, the picture comes up through the map Save
  // stored under its number.
  asker.SendMail(B_TRANSMITTER_ID, kBPostProcMode.numberMail, ParaOp::kSet, first);
  showStraight();
  ASSERT_EQ(shownColumn(), first);
  HCurrentUser::Instance().Logout();
  Restart();
  ASSERT_TRUE(UntilLive());
  HGrayCurveTarget::Record shown;
  ASSERT_TRUE(b.Read(shown));
  EXPECT_EQ(shownColumn(), first);
  EXPECT_EQ(shown.curve, steep);
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually(Frozen));
  ASSERT_TRUE(Eventually(MainLayerStands())) << "the picture never stands";
  const std::vector<uint32_t> stored = ScreenArea::Layer();
  showStraight();
  ASSERT_TRUE(Eventually([&] { return ScreenArea::Layer() != stored; })) << "the straight map changed nothing";
  ASSERT_TRUE(Eventually(MainLayerStands())) << "the picture never stands";
  const std::vector<uint32_t> levels = ScreenArea::Layer();
  const ThroughTheMap restarted = NumpyThroughTheMap(levels, stored, steep);
  EXPECT_TRUE(restarted.Holds()) << restarted.pixels << " " << restarted.matching << " " << restarted.changed;
}

// The pixels of a screen rectangle against a map: those showing none of
// its levels (or a colour), and those showing one above black.
struct TraceLevels {
  int64_t outside = 0, lit = 0;
};
TraceLevels LevelsAgainst(const std::array<uint8_t, 256>& map, int32_t left, int32_t top, int32_t right,
                          int32_t bottom) {
  std::array<bool, 256> shown{};
  for (const uint8_t level : map) shown[level] = true;
  const std::vector<uint32_t> layer = ScreenArea::Layer();
  TraceLevels t;
  for (int32_t y = top; y < bottom; ++y)
    for (int32_t x = left; x < right; ++x) {
      const uint32_t p = layer[static_cast<size_t>(y) * 1368 + static_cast<size_t>(x)] & 0xFFFFFF;
      const uint32_t level = p & 0xFF;
      if (p != level * 0x010101u || !shown[level])
        ++t.outside;
      else if (level > 0)
        ++t.lit;
    }
  return t;
}
// The M trace's strip against a map.
TraceLevels TraceAgainst(const std::array<uint8_t, 256>& map) {
  const HImgRect r = HBaseImgParam::GetMRect(HBaseImgParam::GetMSn(0));
  return LevelsAgainst(map, r.left, r.top, r.right, r.bottom);
}

// Whether every pixel of the strip is one of the map's levels, many of
// them lit (t: what was counted).
bool TraceDrawnThrough(const std::array<uint8_t, 256>& map, TraceLevels& t) {
  t = TraceAgainst(map);
  return t.outside == 0 && t.lit > 1000;
}

void GrayMapStoreRoad::EngineerInMWithTheTrace(int32_t& number) {
  ASSERT_TRUE(UntilLive());
  LogInAsEngineer();
  EnterM();
  if (HasFatalFailure()) return;
  const int32_t position = dynamic_cast<HMImg*>(FindObjectById(HMImg::kObjectId))->GetGrayMap()->GetPosition();
  number = HGrayMapStore::Instance().GetMapNumber(QueryExamKey(*app), position, 0);
  ASSERT_GE(number, 1) << "the shipped store names the trace's map " << position;
  ASSERT_TRUE(Eventually([] { return TraceAgainst({}).outside > 1000; })) << "no trace on the screen";
}

void GrayMapStoreRoad::ExpectTheTraceThroughAfterARestart(const std::array<uint8_t, 256>& map) {
  HCurrentUser::Instance().Logout();
  Restart();
  ASSERT_TRUE(UntilLive());
  EnterM();
  if (HasFatalFailure()) return;
  TraceLevels t;
  EXPECT_TRUE(Eventually([&] { return TraceDrawnThrough(map, t); }, 20))
      << "after a restart: " << t.outside << " pixels off the map, " << t.lit << " lit";
}

// A map of four levels stored with Save As over the B picture, under the
// number of the map the M trace shows: in M/B the trace is drawn through
// it, every pixel of the strip one of its levels, and so again after a
// restart, from the store's files.
TEST_F(GrayMapStoreRoad, AMapStoredOverTheBPictureIsWhatTheMTraceShowsAlsoAfterARestart) {
  int32_t number = 0;
  EngineerInMWithTheTrace(number);
  if (HasFatalFailure()) return;
  Key(SDLK_F1);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; })) << "B";

  const std::array<uint8_t, 256> fourLevels = FourLevels();
  StoreWithSaveAs(fourLevels, number);
  if (HasFatalFailure()) return;

  // The trace is drawn through it once the sweep has crossed the strip.
  TraceLevels t;
  const auto throughTheMap = [&] { return TraceDrawnThrough(fourLevels, t); };
  EnterM();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(Eventually(throughTheMap, 20)) << t.outside << " pixels off the map, " << t.lit << " lit";

  ExpectTheTraceThroughAfterARestart(fourLevels);
}

// A map of four levels set in the M trace's own dialog, which the gray
// curve key opens in M/B, is what the trace is drawn through at once, every
// pixel of the strip one of its levels; stored with Save As under the
// number of the trace's map, it is what the trace shows after a restart,
// from the store's files.
TEST_F(GrayMapStoreRoad, AMapStoredFromTheTracesDialogIsWhatTheTraceShowsAlsoAfterARestart) {
  int32_t number = 0;
  EngineerInMWithTheTrace(number);
  if (HasFatalFailure()) return;

  const std::array<uint8_t, 256> fourLevels = FourLevels();
  const HGrayCurveTarget m(kMGrayCurve);
  TraceLevels t;
  const auto throughTheMap = [&] { return TraceDrawnThrough(fourLevels, t); };
  const int32_t id = kMGrayCurve.dialogId;
  RunInDialog(
      {
          [&] {
            if (!Dialog(id)) return false;
            EXPECT_EQ(Dialog(id)->GetCurrentMapNumber(), number);
            m.SetCurve(fourLevels.data());
            m.SetGamma(0);
            m.SetRejection(0);
            return true;
          },
          // Drawn through it once the sweep has crossed the strip.
          [&] { return throughTheMap(); },
          [&] {
            ClickOn(Dialog(id)->GetSaveAsButton());
            return true;
          },
          [&] { return AnswerSaveAs(number, id); },
          [&] {
            if (Dialog(id)->GetSaveAsDialog()) return false;
            ClickOn(dynamic_cast<HGraphObject*>(Dialog(id)->FindChildById(DIALOG_OK_ID)));
            return true;
          },
      },
      id);
  if (HasFatalFailure()) return;
  uint8_t stored[256] = {}, remap = 9, reject = 9;
  ASSERT_TRUE(HGrayMapStore::Instance().GetStoredMap(0, number, stored, remap, reject));
  EXPECT_TRUE(std::equal(fourLevels.begin(), fourLevels.end(), stored)) << "map " << number << " not stored";
  EXPECT_EQ(remap, 0);
  EXPECT_EQ(reject, 0);
  EXPECT_TRUE(Eventually(throughTheMap, 20)) << "kept with OK: " << t.outside << " pixels off the map";

  ExpectTheTraceThroughAfterARestart(fourLevels);
}

// The same program with the convex and the linear probe in two sockets,
// started on the convex one.
class GrayMapStoreTwoProbes : public GrayMapStoreRoad {
 protected:
  static constexpr int32_t kConvexProbe = 33, kLinearProbe = 5;
  // The shipped store names one map for a column whatever the exam; here
  // each group of exams names the maps one column further on than the one
  // before it.
  static void TwoSockets(const TempRoot& root) {
    WithTwoProbesOnShippedDriveC(root);
    const std::string groups = root.Host("C:\\Corbanite\\res\\GrayMap\\BGrayMapGroupIndex.bin");
    std::vector<char> bytes;
    {
      std::ifstream in(groups, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    constexpr size_t kTable = 8 + HGrayMapStore::kKeys;
    ASSERT_EQ(bytes.size(), kTable + HGrayMapStore::kGroups * HGrayMapStore::kColumns) << groups;
    for (int32_t g = 0; g < HGrayMapStore::kGroups; ++g)
      for (int32_t c = 0; c < HGrayMapStore::kColumns; ++c)
        bytes[kTable + static_cast<size_t>(g * HGrayMapStore::kColumns + c)] =
            static_cast<char>((c + g) % HGrayMapStore::kColumns + 1);
    // The shipped file is a link to the build's: this drive gets its own.
    std::remove(groups.c_str());
    std::ofstream(groups, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  GrayMapStoreTwoProbes() : GrayMapStoreRoad(&TwoSockets, OnShippedDrive{}) {
    RestartOnDefaultProbe(kConvexProbe, false);
  }
  ~GrayMapStoreTwoProbes() override {
    unsetenv("HALCYRA_SIM_PROBES");
    ResourcePackInstance().Unload();
  }
  static HProbeSlotManager* Slots() {
    return dynamic_cast<HProbeSlotManager*>(FindObjectById(HProbeSlotManager::kObjectId));
  }
};

// The stored maps a trace's position shows are those of the exam in use:
// a map of four levels stored on the convex probe under the number the
// linear probe's exam names for the trace's position leaves the convex
// trace alone, and once the user takes the linear probe in Probe & Exam
// its trace is drawn through that map.
TEST_F(GrayMapStoreTwoProbes, AfterTheOtherProbeIsChosenTheMTraceShowsTheMapsItsExamStores) {
  ASSERT_TRUE(UntilLive());
  ASSERT_EQ(Slots()->CurrentProbe(), kConvexProbe);
  LogInAsEngineer();
  const auto tracePosition = [] {
    return dynamic_cast<HMImg*>(FindObjectById(HMImg::kObjectId))->GetGrayMap()->GetPosition();
  };
  EnterM();
  if (HasFatalFailure()) return;
  const int32_t position = tracePosition();
  HObject asker;
  const int32_t convexKey = QueryExamKey(*app);
  // The linear probe's exams in the pattern after the convex one's.
  asker.SendMail(EXAM_MODE_MANAGER_ID, MAIL_POD_SET, 0, (intptr_t{kLinearProbe} << 16) | (convexKey + 1));
  const auto linearKey = static_cast<int32_t>(asker.SendMail(EXAM_MODE_MANAGER_ID, EXAM_MAIL_POD_GET, 0, kLinearProbe));
  const int32_t shown = HGrayMapStore::Instance().GetMapNumber(convexKey, position, 0);
  const int32_t number = HGrayMapStore::Instance().GetMapNumber(linearKey, position, 0);
  ASSERT_GE(number, 1) << "the shipped store names the linear probe's map " << position;
  ASSERT_NE(number, shown) << "keys " << convexKey << " and " << linearKey << " name one map";
  Key(SDLK_F1);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; })) << "B";

  const std::array<uint8_t, 256> fourLevels = FourLevels();
  StoreWithSaveAs(fourLevels, number);
  if (HasFatalFailure()) return;

  // The linear probe's first exam, clicked in Probe & Exam.
  DialogStepDriver user(app, {HProbeSelectDlg::kObjectId});
  user.OnNextDialog([&] {
    auto* d = dynamic_cast<HProbeSelectDlg*>(FindObjectById(HProbeSelectDlg::kObjectId));
    ASSERT_NE(d, nullptr);
    for (int32_t c = 0; c < d->FilledColumns(); ++c) {
      HListView* list = d->GetList(c);
      if (d->ColumnSlot(c) == 1 && list->GetItemCount() > 0) ClickOn(list->GetItemRect(0));
    }
  });
  Key(SDLK_e, kCtrl);
  ASSERT_TRUE(Eventually([&] { return user.ran; })) << "no Probe & Exam";
  ASSERT_TRUE(Eventually([] { return FindObjectById(HProbeSelectDlg::kObjectId) == nullptr; }));
  ASSERT_TRUE(Eventually([&] { return Slots()->CurrentProbe() == kLinearProbe && !Frozen(); }))
      << "still on probe " << Slots()->CurrentProbe();
  ASSERT_EQ(QueryExamKey(*app), linearKey);

  TraceLevels t;
  const auto throughTheMap = [&] { return TraceDrawnThrough(fourLevels, t); };
  EnterM();
  if (HasFatalFailure()) return;
  ASSERT_EQ(tracePosition(), position);
  EXPECT_TRUE(Eventually(throughTheMap, 20)) << t.outside << " pixels off the map, " << t.lit << " lit";
}

// The B picture against a map.
TraceLevels PictureAgainst(const std::array<uint8_t, 256>& map) {
  const HViewRect r = BPictureRect();
  return LevelsAgainst(map, r.left, r.top, r.right, r.bottom);
}

// A map of four levels stored with Save As over a still opened from the
// strip, under the number of the map the live picture shows: once the user
// scans again the live picture is drawn through it, as it is when the map
// is stored over the live picture.
TEST_F(GrayMapStoreRoad, AMapStoredOverAReviewedStillIsWhatTheLivePictureShowsAfterTheReview) {
  ASSERT_TRUE(UntilLive());
  LogInAsEngineer();
  HObject asker;
  const auto shownNumber = [&] {
    const auto position = static_cast<int32_t>(asker.SendMail(B_TRANSMITTER_ID, HPostProcess::kNumberMail, 9, 0));
    return HGrayMapStore::Instance().GetMapNumber(QueryExamKey(*app), position, 0);
  };
  const int32_t number = shownNumber();
  ASSERT_GE(number, 1) << "the shipped store names no map for the picture's";
  const std::array<uint8_t, 256> fourLevels = FourLevels();
  ASSERT_TRUE(Eventually([&] { return PictureAgainst(fourLevels).outside > 10000; })) << "no scan on the screen";
  ToggleFreeze();
  ASSERT_TRUE(Frozen());
  ProgramResult read;
  ASSERT_NO_FATAL_FAILURE(SaveTheOneStill(read));
  HImageListWindow* strip = ImageStrip();
  ASSERT_NE(strip, nullptr);
  ASSERT_TRUE(Eventually([&] { return strip->GetThumbCtrl()->GetRowCount() == 1; }));
  ActivateStripThumbnail(*strip);
  ASSERT_TRUE(Eventually([] { return GetReviewFileState().IsReviewing(); })) << "the still does not open";
  ASSERT_EQ(shownNumber(), number) << "the still shows another map";

  StoreWithSaveAs(fourLevels, number);
  if (HasFatalFailure()) return;
  ToggleFreeze();
  ASSERT_FALSE(Frozen());
  ASSERT_TRUE(Eventually([] { return !GetReviewFileState().IsReviewing(); })) << "the review goes on";
  TraceLevels t;
  EXPECT_TRUE(Eventually(
      [&] {
        t = PictureAgainst(fourLevels);
        return t.outside == 0 && t.lit > 10000;
      },
      20))
      << "live again: " << t.outside << " pixels off the map stored, " << t.lit << " lit";
}

// The M page of the image preset panel and the user's Probe & Exam: a grey
// map or tint the page stores for an exam is what the trace shows once the
// user takes that exam, and the trace shows none of it in an exam whose
// preset names none.
class GrayMapMPreset : public GrayMapStoreRoad {
 protected:
  static constexpr int32_t kGrayMapBox = 2, kTintBox = 3;
  static uint32_t CurrentSelection() {
    return static_cast<uint32_t>(HObject().SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_CURRENT, 0, 0));
  }
  static int32_t CurrentExam() { return static_cast<int16_t>(CurrentSelection() & 0xFFFF); }
  static int16_t CurrentProbe() { return static_cast<int16_t>(CurrentSelection() >> 16); }
  // An exam of the probe in use other than the current one (-1: none).
  static int32_t OtherExam() {
    std::vector<HExamModeDesc> modes;
    HObject().SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_PROBE_MODES, static_cast<uint16_t>(MapProbeId(CurrentProbe())),
                       reinterpret_cast<intptr_t>(&modes));
    for (const HExamModeDesc& d : modes)
      if (d.id != CurrentExam()) return d.id;
    return -1;
  }
  // The value chosen in a box of a page of the panel (the M page unless
  // told) for the exam on the probe in use, and applied.
  static void StoreInBox(int32_t exam, int32_t box, int32_t value, int32_t pageId = kMPresetPageId) {
    StoreOnPage(exam, pageId, {{box, value}});
  }
  // Values chosen in boxes of one page (box, value), applied together.
  static void StoreOnPage(int32_t exam, int32_t pageId, const std::vector<std::pair<int32_t, int32_t>>& chosen) {
    HExamImgDlg panel(nullptr, kImgPresetDlgId, 200, 0, static_cast<int16_t>(exam), CurrentProbe());
    ASSERT_EQ(panel.GetExamMode(), exam);
    panel.GetPageCtrl()->SetCurrentPageById(pageId);
    HPresetPageBase* page = panel.CurrentPage();
    ASSERT_NE(page, nullptr);
    for (const auto& [box, value] : chosen) {
      ParamBoxInfo* info = page->Box(box);
      ASSERT_NE(info, nullptr);
      ASSERT_NE(info->combo, nullptr);
      const auto at = std::find(info->itemValues.begin(), info->itemValues.end(), value);
      ASSERT_NE(at, info->itemValues.end()) << "box " << box << " lists no " << value;
      info->combo->SetCurSel(static_cast<int16_t>(at - info->itemValues.begin()));
      HChildMessage m;
      m.senderId = info->combo->GetObjectId();
      m.mailId = COMBO_MAIL_CHOSEN;
      page->OnChildMail(m);
    }
    panel.Apply();
  }
  // The exam clicked in Probe & Exam from B (or from M/B, which the switch
  // keeps), live again on it and in M/B (or left in B).
  void ChooseExam(int32_t exam, bool fromB = true, bool thenM = true) {
    if (fromB) {
      Key(SDLK_F1);
      ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; })) << "B";
    }
    DialogStepDriver user(app, {HProbeSelectDlg::kObjectId});
    bool clicked = false;
    user.OnNextDialog([&] {
      auto* d = dynamic_cast<HProbeSelectDlg*>(FindObjectById(HProbeSelectDlg::kObjectId));
      ASSERT_NE(d, nullptr);
      for (int32_t c = 0; c < d->FilledColumns() && !clicked; ++c) {
        HListView* list = d->GetList(c);
        for (int32_t i = 0; i < list->GetItemCount() && !clicked; ++i)
          if (static_cast<int32_t>(list->GetItemData(i)) == exam) {
            ClickOn(list->GetItemRect(i));
            clicked = true;
          }
      }
    });
    Key(SDLK_e, kCtrl);
    ASSERT_TRUE(Eventually([&] { return user.ran; })) << "no Probe & Exam";
    ASSERT_TRUE(clicked) << "Probe & Exam lists no exam " << exam;
    ASSERT_TRUE(Eventually([] { return FindObjectById(HProbeSelectDlg::kObjectId) == nullptr; }));
    ASSERT_TRUE(Eventually([&] { return CurrentExam() == exam && !Frozen(); })) << "still in exam " << CurrentExam();
    if (fromB && thenM) EnterM();
  }
  static HMImg* Trace() { return dynamic_cast<HMImg*>(FindObjectById(HMImg::kObjectId)); }
  // The 2-D map the store keeps for a position in the exam in use, which
  // neither remaps nor rejects.
  void StoredPlainMap(int32_t position, std::array<uint8_t, 256>& map) {
    const int32_t number = HGrayMapStore::Instance().GetMapNumber(QueryExamKey(*app), position, 0);
    uint8_t remap = 9, reject = 9;
    ASSERT_TRUE(HGrayMapStore::Instance().GetStoredMap(0, number, map.data(), remap, reject)) << number;
    ASSERT_EQ(remap, 0);
    ASSERT_EQ(reject, 0);
  }
  using Against = TraceLevels (*)(const std::array<uint8_t, 256>&);
  // Live in M/B with its trace on the screen (or in B with its picture), in
  // the first exam of two.
  void LiveWithAnotherExam(int32_t& first, int32_t& other, bool inM = true) {
    ASSERT_TRUE(UntilLive());
    if (inM) EnterM();
    if (HasFatalFailure()) return;
    first = CurrentExam();
    other = OtherExam();
    ASSERT_GE(other, 0) << "the probe offers one exam";
    const Against against = inM ? TraceAgainst : PictureAgainst;
    ASSERT_TRUE(Eventually([&] { return against({}).outside > 1000; })) << "nothing scanned on the screen";
  }
  // The strip's (or the picture's) pixels in a colour that is no grey.
  static int64_t TintedPixels(Against against = TraceAgainst) {
    std::array<uint8_t, 256> everyLevel{};
    std::iota(everyLevel.begin(), everyLevel.end(), uint8_t{0});
    return against(everyLevel).outside;
  }
};

// A grey map far from the straight one chosen for another exam: once the
// user takes that exam, every pixel of the trace is one of that map's
// levels; back in the first exam the trace shows levels the map has none of.
TEST_F(GrayMapMPreset, TheMGrayMapTheExamsPresetNamesIsWhatTheTraceShowsInThatExam) {
  int32_t first = -1, other = -1;
  LiveWithAnotherExam(first, other);
  if (HasFatalFailure()) return;
  constexpr int32_t kMap = 18;
  ASSERT_NE(Trace()->GetGrayMap()->GetPosition(), kMap);
  StoreInBox(other, kGrayMapBox, kMap);
  if (HasFatalFailure()) return;

  ChooseExam(other);
  if (HasFatalFailure()) return;
  std::array<uint8_t, 256> map{};
  StoredPlainMap(kMap, map);
  if (HasFatalFailure()) return;
  TraceLevels t;
  ASSERT_TRUE(Eventually([&] { return TraceDrawnThrough(map, t); }, 20))
      << "map " << Trace()->GetGrayMap()->GetPosition() << ": " << t.outside << " pixels off map " << kMap << ", "
      << t.lit << " lit";

  ChooseExam(first);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(Eventually(
      [&] {
        t = TraceAgainst(map);
        return t.outside > 1000;
      },
      20))
      << "back in exam " << first << ": " << t.outside << " pixels off map " << kMap;
}

// The first tint chosen for another exam: once the user takes that exam
// the trace is drawn in colour; back in the first exam, whose preset names
// no tint, it is grey again, as the user left it there.
TEST_F(GrayMapMPreset, TheMTintTheExamsPresetNamesIsWhatTheTraceIsDrawnInInThatExam) {
  int32_t first = -1, other = -1;
  LiveWithAnotherExam(first, other);
  if (HasFatalFailure()) return;
  ASSERT_EQ(TintedPixels(), 0) << "the trace starts in colour";
  StoreInBox(other, kTintBox, 1);
  if (HasFatalFailure()) return;

  ChooseExam(other);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(Eventually([] { return TintedPixels() > 1000; }, 20)) << TintedPixels() << " pixels in colour";

  ChooseExam(first);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(Eventually([] { return TintedPixels() == 0 && TraceAgainst({}).outside > 1000; }, 20))
      << TintedPixels() << " pixels in colour";
}

// The B page's grey map and tint, as the M page's: chosen for another exam,
// they are what the B picture shows once the user takes that exam, and
// back in the first exam, whose preset names neither, it shows neither.
class GrayMapBPreset : public GrayMapMPreset {
 public:
  static constexpr int32_t kBGrayMapBox = 3, kThiGrayMapBox = 4, kBTintBox = 2;

 protected:
  static int32_t BPosition() {
    return static_cast<int32_t>(HObject().SendMail(B_TRANSMITTER_ID, HPostProcess::kNumberMail, 9, 0));
  }
  // The "Contrast" key from B, and the contrast display scanning.
  void EnterContrast() {
    PostUiInput(kContrastKey, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([] { return Mode() == 0x9001; })) << "no contrast display";
    ASSERT_TRUE(Eventually([] { return StoredFrames(CINE_KIND_2D) > 3; })) << "contrast does not scan";
  }
  static constexpr int32_t kContrastKey = 53514;
  // Live in B over the first exam of two, then in the contrast display.
  void InContrastWithAnotherExam(int32_t& first, int32_t& other) {
    LiveWithAnotherExam(first, other, false);
    if (HasFatalFailure()) return;
    EnterContrast();
  }
  // Another exam taken and then the first one again, and contrast entered
  // in it.
  void InContrastOnceTheExamStartsOver(int32_t first, int32_t other) {
    ChooseExam(other, true, false);
    if (HasFatalFailure()) return;
    ChooseExam(first, true, false);
    if (HasFatalFailure()) return;
    EnterContrast();
  }
  // "Record Current" in the image preset panel, applied, over the exam in
  // use.
  void RecordCurrent(int32_t exam) {
    HExamImgDlg panel(nullptr, kImgPresetDlgId, 200, 0, -1, -1);
    ASSERT_EQ(panel.GetExamMode(), exam);
    panel.RecordCurrent();
    panel.Apply();
  }
};

// With a harmonic frequency the picture takes the page's THI map, and the
// B map only without.
struct BMapCase {
  int32_t box, frequency;
};
void PrintTo(const BMapCase& c, std::ostream* os) { *os << "box " << c.box << ", frequency " << c.frequency; }
class GrayMapBPresetMaps : public GrayMapBPreset, public ::testing::WithParamInterface<BMapCase> {};

TEST_P(GrayMapBPresetMaps, TheBGrayMapTheExamsPresetNamesIsWhatThePictureShowsInThatExam) {
  int32_t first = -1, other = -1;
  LiveWithAnotherExam(first, other, false);
  if (HasFatalFailure()) return;
  constexpr int32_t kMap = 18, kFrequencyBox = 7;
  const int32_t firstPosition = BPosition();
  ASSERT_NE(firstPosition, kMap);
  StoreOnPage(other, HPageBPreset::kId, {{kFrequencyBox, GetParam().frequency}, {GetParam().box, kMap}});
  if (HasFatalFailure()) return;

  ChooseExam(other, true, false);
  if (HasFatalFailure()) return;
  std::array<uint8_t, 256> map{};
  StoredPlainMap(kMap, map);
  if (HasFatalFailure()) return;
  TraceLevels t;
  ASSERT_TRUE(Eventually(
      [&] {
        t = PictureAgainst(map);
        return t.outside == 0 && t.lit > 10000;
      },
      20))
      << "map " << BPosition() << ": " << t.outside << " pixels off map " << kMap << ", " << t.lit << " lit";

  ChooseExam(first, true, false);
  if (HasFatalFailure()) return;
  EXPECT_EQ(BPosition(), firstPosition);
  EXPECT_TRUE(Eventually(
      [&] {
        t = PictureAgainst(map);
        return t.outside > 10000;
      },
      20))
      << "back in exam " << first << ": " << t.outside << " pixels off map " << kMap;
}

INSTANTIATE_TEST_SUITE_P(BAndThi, GrayMapBPresetMaps,
                         ::testing::Values(BMapCase{GrayMapBPreset::kBGrayMapBox, 1},
                                           BMapCase{GrayMapBPreset::kThiGrayMapBox, 3}));

TEST_F(GrayMapBPreset, TheBTintTheExamsPresetNamesIsWhatThePictureIsDrawnInInThatExam) {
  int32_t first = -1, other = -1;
  LiveWithAnotherExam(first, other, false);
  if (HasFatalFailure()) return;
  ASSERT_EQ(TintedPixels(PictureAgainst), 0) << "the picture starts in colour";
  StoreInBox(other, kBTintBox, 1, HPageBPreset::kId);
  if (HasFatalFailure()) return;

  ChooseExam(other, true, false);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(Eventually([] { return TintedPixels(PictureAgainst) > 10000; }, 20))
      << TintedPixels(PictureAgainst) << " pixels in colour";

  ChooseExam(first, true, false);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(Eventually([] { return TintedPixels(PictureAgainst) == 0 && PictureAgainst({}).outside > 10000; }, 20))
      << TintedPixels(PictureAgainst) << " pixels in colour";
}

TEST_F(GrayMapStoreRoad, TheFrozenPicturesHistogramIsCountedUnderTheMapAndItsBandIsPaintedOnThePicture) {
  ASSERT_TRUE(UntilLive());
  LogInAsEngineer();
  // Live, the box is not offered.
  RunInDialog({[&] {
    HGrayTransDlg* dialog = Dialog();
    if (!dialog) return false;
    EXPECT_NE(dialog->GetSaveButton(), nullptr);
    EXPECT_EQ(dialog->GetHistogramBox(), nullptr);
    dialog->OnCancel();
    return true;
  }});
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually(Frozen));
  ASSERT_TRUE(Eventually(MainLayerStands())) << "the picture never stands";
  const std::vector<uint32_t> frozen = ScreenArea::Layer();
  // The picture counted is the one the 2-D thread draws again into its copy
  // of the screen, asked for through the imaging side's facade and given
  // back once read.
  MeasImgFacadeRecorder facade;
  const ScratchFolder scratch("gray-histogram");
  const std::string frame = scratch / "gray_histogram_frame.bin";
  const std::string curve = scratch / "gray_histogram_curve.bin";
  std::array<int32_t, 256> counted{};
  int32_t x = 0, y = 0, w = 0, h = 0, dialogY = 0;
  int32_t red = 0, changedGray = 0;
  bool backToGray = false;
  const auto picture = [&] { return ScreenArea::Layer(); };
  // Pixels of the image rectangle that show the band's red, and those that
  // are neither red nor as frozen; the darkest frozen gray of the red ones
  // and the brightest of the others (the band holds the upper levels).
  int32_t darkestRed = 256, brightestGray = -1;
  const auto look = [&](const std::vector<uint32_t>& now) {
    red = changedGray = 0;
    darkestRed = 256;
    brightestGray = -1;
    for (int32_t py = y; py < y + h; ++py)
      for (int32_t px = x; px < x + w; ++px) {
        const size_t at = static_cast<size_t>(py) * 1368 + static_cast<size_t>(px);
        const int32_t was = static_cast<int32_t>(frozen[at] & 0xFF);
        if ((now[at] & 0xFFFFFF) == HGrayTransDlg::kBandColours[1]) {
          ++red;
          darkestRed = std::min(darkestRed, was);
        } else {
          brightestGray = std::max(brightestGray, was);
          if ((now[at] & 0xFFFFFF) != (frozen[at] & 0xFFFFFF)) ++changedGray;
        }
      }
  };
  RunInDialog({
      [&] {
        HGrayTransDlg* dialog = Dialog();
        if (!dialog) return false;
        if (!dialog->GetHistogramBox()) {
          ADD_FAILURE() << "no histogram box on the frozen picture";
          return true;
        }
        dialogY = dialog->GetY();
        ClickOn(dialog->GetHistogramBox());
        return true;
      },
      [&] {
        HGrayTransDlg* dialog = Dialog();
        if (!dialog->GetHistogram()) return false;
        EXPECT_EQ(dialog->GetY(), 5);
        EXPECT_EQ(dialog->GetHeight(), HGrayTransDlg::kHistogramHeight);
        dialog->GetHistogramRegion(x, y, w, h);
        EXPECT_GT(w * h, 10000);
        EXPECT_EQ(dialog->GetHistogramSource(), frozen) << "the picture the histogram counts is the frozen one";
        EXPECT_EQ(facade.heard, (std::vector<std::string>{"EndImageData", "BeginImageData", "GetDisplayBuffer",
                                                          "EndImageData"}));
        counted = dialog->GetHistogram()->GetCounts();
        std::ofstream(frame, std::ios::binary)
            .write(reinterpret_cast<const char*>(frozen.data()), static_cast<std::streamsize>(frozen.size() * 4));
        const std::vector<uint8_t>& map = dialog->GetGraph()->GetMap();
        std::ofstream(curve, std::ios::binary).write(reinterpret_cast<const char*>(map.data()), 256);
        const auto type = [&](int32_t id, const char* text) {
          (id == HGrayTransDlg::kStartEdit ? dialog->GetStartEdit() : dialog->GetEndEdit())->SetText(text);
          HChildMessage commit;
          commit.senderId = id;
          commit.mailId = WN_FOCUS_LOST;
          dialog->OnChildMail(commit);
        };
        // An end below the start puts both back to the whole range.
        type(HGrayTransDlg::kStartEdit, "60");
        type(HGrayTransDlg::kEndEdit, "30");
        EXPECT_STREQ(dialog->GetStartEdit()->GetText(), "0");
        EXPECT_STREQ(dialog->GetEndEdit()->GetText(), "255");
        EXPECT_EQ(dialog->GetHistogram()->GetEnd(), 255);
        // The band: levels 60 to 255 in red.
        type(HGrayTransDlg::kStartEdit, "60");
        EXPECT_EQ(dialog->GetHistogram()->GetStart(), 60);
        dialog->GetPseudoColourCombo()->SetCurSel(1);
        HChildMessage chosen;
        chosen.senderId = HGrayTransDlg::kPseudoColourCombo;
        chosen.mailId = COMBO_MAIL_CHOSEN;
        dialog->OnChildMail(chosen);
        return true;
      },
      [&] {
        look(picture());
        if (red < 1000) return false;
        EXPECT_EQ(changedGray, 0) << "pixels outside the band changed";
        EXPECT_GT(brightestGray, 0) << "levels below the band stay gray";
        EXPECT_LE(brightestGray, darkestRed) << "the band is the picture's upper levels";
        ClickOn(Dialog()->GetHistogramBox());
        return true;
      },
      [&] {
        HGrayTransDlg* dialog = Dialog();
        if (dialog->GetHistogram()) return false;
        EXPECT_EQ(dialog->GetY(), 5 + 245);
        EXPECT_EQ(dialog->GetHeight(), HGrayTransDlg::kStoreHeight);
        // Unticked, the band goes: the picture is as frozen again.
        look(picture());
        if (red != 0 || changedGray != 0) return false;
        backToGray = true;
        dialog->OnCancel();
        return true;
      },
  });
  EXPECT_TRUE(backToGray);
  EXPECT_GT(dialogY, 5);

  // numpy's count of the frozen picture's levels under the map, on the
  // dialog's scale: 40 log10(c) / log10(1.1), half away from zero.
  const ProgramResult r = RunProgram(
      {"/usr/bin/python3", "-c",
       "import sys, numpy as np\n"
       "x, y, w, h = map(int, sys.argv[3:7])\n"
       "frame = np.fromfile(sys.argv[1], dtype='<u4').reshape(768, 1368)\n"
       "curve = np.fromfile(sys.argv[2], dtype=np.uint8)\n"
       "levels = curve[(frame[y:y + h, x:x + w] & 0xFF).astype(np.intp)]\n"
       "c = np.bincount(levels.ravel(), minlength=256).astype(np.float64)\n"
       "base = np.float64(np.log10(np.float32(1.1)))\n"
       "v = np.where(c > 0, 40.0 * np.log10(np.maximum(c, 1)) / base, 0.0)\n"
       "print(' '.join(str(int(np.sign(t) * np.floor(abs(t) + 0.5))) for t in v))\n",
       frame, curve, std::to_string(x), std::to_string(y), std::to_string(w), std::to_string(h)});
  ASSERT_EQ(r.status, 0) << r.out;
  std::array<int32_t, 256> numpy{};
  std::istringstream in(r.out);
  for (int32_t& v : numpy) in >> v;
  EXPECT_EQ(counted, numpy);
  EXPECT_GT(*std::max_element(counted.begin(), counted.end()), 0);
}

// "Record Current" in the image preset panel takes the grey map and the
// tint the B picture (or the M trace) shows, the trace's time marks and the
// THI key: chosen with the key, recorded and applied, and the key then moved
// on, they are what the image shows again when the exam starts over
// (another exam taken, then this one). With harmonic imaging on (the THI
// key, a harmonic frequency) B's map is the preset's THI map, which the exam
// takes with that frequency. The contrast picture's map and tint, chosen
// over the contrast display, come back to it when contrast is entered in
// the exam started over, though the display was left with others and the
// B picture shows others.
enum class Shows { kGreyMap, kTint, kTimeMarks, kHarmonics };
// How the case sets harmonic imaging up: the THI key and the frequency
// are set apart, so either can be harmonic without the other.
enum class Harmonic { kNo, kKeyAndFrequency, kFrequencyAlone, kKeyAlone };
struct RecordedCase {
  const char* name;
  bool inM;
  Harmonic harmonic;
  int32_t function, role, mail, value, movedTo;
  Shows shows;
  // Chosen and recorded over the contrast display, and looked at in it
  // once the exam starts over; the B transmitter serves its contrast
  // picture.
  bool inContrast = false;
};
void PrintTo(const RecordedCase& c, std::ostream* os) { *os << c.name; }
class GrayMapRecordCurrent : public GrayMapBPreset, public ::testing::WithParamInterface<RecordedCase> {
 protected:
  static intptr_t Shown(int32_t role, int32_t mail) { return HObject().SendMail(role, mail, 9, 0); }
  // The image's key clicked until the image shows the value.
  void StepTo(const RecordedCase& c, int32_t value) {
    for (int32_t i = 0; i < 40 && Shown(c.role, c.mail) != value; ++i) {
      PostUiInput(c.function, UI_CLICK, 0);
      Pump();
    }
    ASSERT_EQ(Shown(c.role, c.mail), value) << c.name << ": the key does not reach " << value;
  }
  // The dots of the time marks over the strip, on the screen's interface
  // layer.
  int64_t TimeMarkDots() {
    Pump();
    const HImgRect r = HBaseImgParam::GetMRect(HBaseImgParam::GetMSn(0));
    HFrameDevice* device = GetFrameDeviceRegistry().Get(0);
    if (!device || r.right <= r.left || r.bottom <= r.top) return 0;
    const int32_t w = r.right - r.left;
    std::vector<uint32_t> area(static_cast<size_t>(w) * static_cast<size_t>(r.bottom - r.top));
    device->ReadBlockEx(r.left, r.top, w, r.bottom - r.top, area.data(), w);
    return std::count_if(area.begin(), area.end(), [](uint32_t p) { return (p & 0xFFFFFF) == HAxisGrid::kColor; });
  }
  // The image shows the recorded value: the time marks, the harmonic
  // picture, the tint or every pixel on the recorded map.
  void ExpectShowsRecorded(const RecordedCase& c) {
    const Against against = c.inM ? TraceAgainst : PictureAgainst;
    const int64_t many = c.inM ? 1000 : 10000;
    if (c.shows == Shows::kTimeMarks) {
      EXPECT_TRUE(Eventually([this] { return TimeMarkDots() >= 2; }, 20)) << TimeMarkDots() << " time mark dots";
      return;
    }
    if (c.shows == Shows::kHarmonics) {
      const auto* b = dynamic_cast<const HBCImg*>(FindObjectById(HBackendControllers::kFirstBImageId));
      ASSERT_NE(b, nullptr);
      EXPECT_NE(Shown(c.role, c.mail), 0) << "the THI key";
      EXPECT_TRUE(Eventually([&] { return b->GetParaRec().thi != 0; })) << "the picture is not harmonic";
      return;
    }
    if (c.shows == Shows::kTint) {
      EXPECT_TRUE(Eventually([&] { return TintedPixels(against) > many; }, 20))
          << "tint " << Shown(c.role, c.mail) << ": " << TintedPixels(against) << " pixels in colour";
      return;
    }
    std::array<uint8_t, 256> map{};
    StoredPlainMap(c.value, map);
    if (HasFatalFailure()) return;
    TraceLevels t;
    EXPECT_TRUE(Eventually(
        [&] {
          t = against(map);
          return t.outside == 0 && t.lit > many;
        },
        20))
        << "map " << Shown(c.role, c.mail) << ": " << t.outside << " pixels off map " << c.value << ", " << t.lit
        << " lit";
  }
  // The THI key, and the frequency knob turned up to a harmonic entry.
  void HarmonicImaging(Harmonic how) {
    if (how == Harmonic::kNo) return;
    if (how != Harmonic::kFrequencyAlone) {
      PostUiInput(IMG_TOUCH_THI, UI_CLICK, 0);
      ASSERT_TRUE(Eventually([] { return Shown(3634, 24429) != 0; })) << "the THI key does not switch harmonics on";
    }
    if (how == Harmonic::kKeyAlone) {
      ASSERT_LT(Shown(3633, 24497), 3) << "the probe starts on a harmonic frequency";
      return;
    }
    for (int32_t i = 0; i < 6 && Shown(3633, 24497) < 3; ++i) {
      PostUiInput(IMG_TOUCH_FREQUENCY, UI_INC_DEC, 1);
      Pump();
    }
    ASSERT_GE(Shown(3633, 24497), 3) << "the probe has no harmonic frequency";
  }
};

TEST_P(GrayMapRecordCurrent, WhatTheImageShowsWhenRecordedIsWhatItShowsWhenTheExamStartsOver) {
  const RecordedCase& c = GetParam();
  int32_t first = -1, other = -1;
  LiveWithAnotherExam(first, other, c.inM);
  if (HasFatalFailure()) return;
  HarmonicImaging(c.harmonic);
  if (HasFatalFailure()) return;
  if (c.inContrast) EnterContrast();
  if (HasFatalFailure()) return;
  StepTo(c, c.value);
  if (HasFatalFailure()) return;
  RecordCurrent(first);
  if (HasFatalFailure()) return;
  StepTo(c, c.movedTo);
  if (HasFatalFailure()) return;
  ChooseExam(other, true, c.inM);
  if (HasFatalFailure()) return;
  ChooseExam(first, true, c.inM);
  if (HasFatalFailure()) return;
  if (c.inContrast) {
    // The B picture shows another: the contrast picture's is its own.
    StepTo(c, c.movedTo);
    if (HasFatalFailure()) return;
    EnterContrast();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Shown(c.role, c.mail), c.value) << "the contrast picture's";
  }

  ExpectShowsRecorded(c);
  if (!c.inContrast || HasFatalFailure()) return;
  // Left with another and entered again in the same exam, the contrast
  // picture shows what it was left with, not the preset's.
  StepTo(c, c.movedTo);
  if (HasFatalFailure()) return;
  Key(SDLK_F1);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; })) << "B";
  EnterContrast();
  if (HasFatalFailure()) return;
  EXPECT_EQ(Shown(c.role, c.mail), c.movedTo) << "entered again, the contrast picture's";
}

INSTANTIATE_TEST_SUITE_P(
    BAndM, GrayMapRecordCurrent,
    ::testing::Values(
        RecordedCase{"BGrayMap", false, Harmonic::kNo, 53306, B_TRANSMITTER_ID, 24986, 18, 1, Shows::kGreyMap},
        RecordedCase{"BGrayMapWithThi", false, Harmonic::kKeyAndFrequency, 53306, B_TRANSMITTER_ID, 24986, 18, 1,
                     Shows::kGreyMap},
        RecordedCase{"BGrayMapWithAHarmonicFrequencyAlone", false, Harmonic::kFrequencyAlone, 53306,
                     B_TRANSMITTER_ID, 24986, 18, 1, Shows::kGreyMap},
        RecordedCase{"BGrayMapWithTheThiKeyAlone", false, Harmonic::kKeyAlone, 53306, B_TRANSMITTER_ID, 24986, 18, 1,
                     Shows::kGreyMap},
        RecordedCase{"BTint", false, Harmonic::kNo, 53303, B_TRANSMITTER_ID, 24975, 1, 0, Shows::kTint},
        RecordedCase{"MGrayMap", true, Harmonic::kNo, 53373, 3795, 24987, 18, 1, Shows::kGreyMap},
        RecordedCase{"MTint", true, Harmonic::kNo, 53362, 3795, 24976, 1, 0, Shows::kTint},
        RecordedCase{"MTimeMark", true, Harmonic::kNo, 53363, 3795, 24977, 1, 0, Shows::kTimeMarks},
        RecordedCase{"ThiKey", false, Harmonic::kKeyAndFrequency, IMG_TOUCH_THI, 3634, 24429, 1, 0,
                     Shows::kHarmonics},
        RecordedCase{"ContrastGrayMap", false, Harmonic::kNo, 53306, B_TRANSMITTER_ID, 24986, 18, 1, Shows::kGreyMap,
                     true},
        RecordedCase{"ContrastTint", false, Harmonic::kNo, 53303, B_TRANSMITTER_ID, 24975, 1, 0, Shows::kTint, true}),
    [](const ::testing::TestParamInfo<RecordedCase>& info) { return std::string(info.param.name); });

// The B page's THI gain is B's gain under the harmonic frequencies: chosen
// with a harmonic frequency for another exam, B opens that exam at it, the
// front end's gain too, and the frequency turned down to a fundamental
// entry brings the page's B gain.
TEST_F(GrayMapBPreset, TheBPagesThiGainIsTheGainOfTheHarmonicFrequencies) {
  constexpr int32_t kFrequencyBox = 7, kBGainBox = 13, kThiGainBox = 16, kBGain = 20, kThiGain = 40;
  const auto frequency = [] { return HObject().SendMail(HBProbeFrq::kObjectId, HBProbeFrq::kOrdinaryIndexMail, 9, 0); };
  const auto gain = [] { return GetFeParaInfo().B_GainIndex; };
  int32_t first = -1, other = -1;
  LiveWithAnotherExam(first, other, false);
  if (HasFatalFailure()) return;
  ASSERT_NE(gain(), kThiGain);
  StoreOnPage(other, HPageBPreset::kId, {{kFrequencyBox, 3}, {kBGainBox, kBGain}, {kThiGainBox, kThiGain}});
  if (HasFatalFailure()) return;
  ChooseExam(other, true, false);
  if (HasFatalFailure()) return;
  ASSERT_EQ(frequency(), 3) << "the exam's harmonic frequency";
  EXPECT_TRUE(Eventually([&] { return gain() == kThiGain; })) << "the front end's gain " << gain();
  for (int32_t i = 0; i < 6 && frequency() >= 3; ++i) {
    PostUiInput(IMG_TOUCH_FREQUENCY, UI_INC_DEC, -1);
    Pump();
  }
  ASSERT_LT(frequency(), 3) << "no fundamental frequency";
  EXPECT_TRUE(Eventually([&] { return gain() == kBGain; })) << "the front end's gain " << gain();
}

// The B page's thermal index chosen for another exam: once the user takes
// that exam the index panel shows the MI and that index alone; back in the
// first exam, whose preset names none, every index again.
TEST_F(GrayMapBPreset, TheBPagesThermalIndexIsTheOneTheScreenShowsBesideTheMi) {
  constexpr int32_t kCommonGroup = 0x40D2, kThermalGroup = 32784, kTib = 3;
  const auto text = [] {
    auto* panel = dynamic_cast<HMITIPanelCtrl*>(FindObjectById(HMITIPanelCtrl::kObjectId));
    return std::string(panel && panel->GetText() ? panel->GetText() : "");
  };
  const auto showing = [&](bool tic, bool tis, bool tib) {
    const std::string t = text();
    return t.rfind("MI ", 0) == 0 && (t.find("TIC ") != std::string::npos) == tic &&
           (t.find("TIS ") != std::string::npos) == tis && (t.find("TIB ") != std::string::npos) == tib;
  };
  int32_t first = -1, other = -1;
  LiveWithAnotherExam(first, other, false);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(Eventually([&] { return showing(true, true, true); })) << "'" << text() << "'";
  {
    HExamImgDlg panel(nullptr, kImgPresetDlgId, 200, 0, static_cast<int16_t>(other), CurrentProbe());
    panel.GetPageCtrl()->SetCurrentPageById(HPageBPreset::kId);
    HPresetPageBase* page = panel.CurrentPage();
    ASSERT_NE(page, nullptr);
    // The radios stand in the page's group of the exam mode's values.
    HObject* common = page->FindChildById(kCommonGroup);
    ASSERT_NE(common, nullptr);
    auto* thermal = dynamic_cast<HGroupBox*>(common->FindChildById(kThermalGroup));
    ASSERT_NE(thermal, nullptr);
    ASSERT_EQ(thermal->GetCheckedIndex(), 1) << "the page opens on TIS";
    thermal->SetCheckedIndex(kTib);
    panel.Apply();
  }
  ChooseExam(other, true, false);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(Eventually([&] { return showing(false, false, true); })) << "'" << text() << "'";

  ChooseExam(first, true, false);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(Eventually([&] { return showing(true, true, true); })) << "'" << text() << "'";
}

// "Record Current" over the contrast display keeps each picture's tint its
// own. The B transmitter serves the contrast picture there, whose tint the
// contrast pictures' entry takes; B's entry takes the tint the B picture
// had and shows again once contrast is left. So once the exam starts over,
// B shows the tint it was recorded with, not the contrast picture's, and
// the contrast picture its own.
TEST_F(GrayMapBPreset, RecordedOverContrastTheBPictureKeepsItsOwnTint) {
  constexpr int32_t kTintKey = 53303, kTintMail = 24975, kBTint = 2, kContrastTint = 1;
  const auto tint = [] { return HObject().SendMail(B_TRANSMITTER_ID, kTintMail, 9, 0); };
  const auto stepTo = [&](intptr_t value) {
    for (int32_t i = 0; i < 40 && tint() != value; ++i) {
      PostUiInput(kTintKey, UI_CLICK, 0);
      Pump();
    }
    ASSERT_EQ(tint(), value) << "the tint key does not reach " << value;
  };
  int32_t first = -1, other = -1;
  LiveWithAnotherExam(first, other, false);
  if (HasFatalFailure()) return;
  stepTo(kBTint);
  if (HasFatalFailure()) return;
  EnterContrast();
  if (HasFatalFailure()) return;
  stepTo(kContrastTint);
  if (HasFatalFailure()) return;
  RecordCurrent(first);
  if (HasFatalFailure()) return;
  ChooseExam(other, true, false);
  if (HasFatalFailure()) return;
  ChooseExam(first, true, false);
  if (HasFatalFailure()) return;
  EXPECT_EQ(tint(), kBTint) << "B starts with the contrast picture's tint";
  EXPECT_TRUE(Eventually([] { return TintedPixels(PictureAgainst) > 10000; }, 20))
      << TintedPixels(PictureAgainst) << " pixels in colour";
  EnterContrast();
  if (HasFatalFailure()) return;
  EXPECT_EQ(tint(), kContrastTint) << "the contrast picture's";
}

// "Record Current" in contrast imaging takes its dual live display: with
// the contrast picture recorded alone, contrast opens with it alone once
// the exam starts over, though the user had both pictures live again.
TEST_F(GrayMapBPreset, ContrastRecordedWithItsPictureAloneOpensWithItAloneWhenTheExamStartsOver) {
  constexpr int32_t kDualLiveKey = 53517;
  int32_t first = -1, other = -1;
  InContrastWithAnotherExam(first, other);
  if (HasFatalFailure()) return;
  int32_t twin[4];
  const auto tissuePictureShown = [&twin] { return HBaseImgParam::GetBcTwin(0, twin); };
  ASSERT_TRUE(Eventually(tissuePictureShown)) << "contrast opens with the contrast picture alone";
  PostUiInput(kDualLiveKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return !tissuePictureShown(); })) << "the tissue picture stays";
  RecordCurrent(first);
  if (HasFatalFailure()) return;
  PostUiInput(kDualLiveKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually(tissuePictureShown)) << "the tissue picture does not come back";
  InContrastOnceTheExamStartsOver(first, other);
  if (HasFatalFailure()) return;
  EXPECT_FALSE(tissuePictureShown()) << "contrast opens with both pictures live";
}

// "Save" in Probe & Exam over the contrast display, which scans harmonic
// whatever the THI key said, stores the THI key ordinary imaging goes back
// to: with the key on in B when contrast was entered, B starts with it on
// once the exam starts over, though the user had switched it off.
TEST_F(GrayMapBPreset, SavedOverContrastTheThiKeyIsTheOneBGoesBackTo) {
  int32_t first = -1, other = -1;
  LiveWithAnotherExam(first, other, false);
  if (HasFatalFailure()) return;
  HObject asker;
  const auto thi = [&asker] { return asker.SendMail(3634, 24429, 9, 0) != 0; };
  ASSERT_FALSE(thi()) << "B starts harmonic";
  PostUiInput(IMG_TOUCH_THI, UI_CLICK, 0);
  ASSERT_TRUE(Eventually(thi)) << "the THI key does not switch harmonics on";
  EnterContrast();
  if (HasFatalFailure()) return;
  {
    // The user answers "OK" to the question whether to cover the preset.
    Stub confirm(nullptr, COMMON_DLG_MANAGER_ID, COMMON_DLG_MAIL_CONFIRM, DLG_RESULT_OK);
    DialogStepDriver user(app, {HProbeSelectDlg::kObjectId});
    user.OnNextDialog([&] {
      auto* d = dynamic_cast<HProbeSelectDlg*>(FindObjectById(HProbeSelectDlg::kObjectId));
      ASSERT_NE(d, nullptr);
      // "Save", then "Exit", as their buttons announce a click.
      for (const int32_t button : {HProbeSelectDlg::kSaveId, HProbeSelectDlg::kExitId}) {
        HChildMessage click;
        click.senderId = button;
        click.mailId = WN_CLICK;
        d->OnChildMail(click);
      }
    });
    Key(SDLK_e, kCtrl);
    ASSERT_TRUE(Eventually([&] { return user.ran; })) << "no Probe & Exam";
    ASSERT_TRUE(Eventually([] { return FindObjectById(HProbeSelectDlg::kObjectId) == nullptr; }));
    ASSERT_FALSE(std::none_of(confirm.mails.begin(), confirm.mails.end(),
                              [](const Stub::Got& g) { return g.mail == COMMON_DLG_MAIL_CONFIRM; }))
        << "Save asks nothing";
  }
  // The dialog froze the contrast display; the Freeze key scans again.
  if (Frozen()) ToggleFreeze();
  ASSERT_FALSE(Frozen());
  Key(SDLK_F1);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; })) << "B";
  ASSERT_TRUE(Eventually(thi)) << "B comes back from contrast without harmonics";
  PostUiInput(IMG_TOUCH_THI, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return !thi(); })) << "the THI key does not switch harmonics off";
  ChooseExam(other, true, false);
  if (HasFatalFailure()) return;
  ChooseExam(first, true, false);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(Eventually(thi)) << "the exam starts B without harmonics";
}

// "Record Current" over the contrast display takes its processing set ("IP")
// with the dynamic range the user gave it: the set chosen again, and the
// exam started over, contrast opens in that set with that range, which the
// front end takes.
TEST_F(GrayMapBPreset, ContrastRecordedInAProcessingSetOpensInItWhenTheExamStartsOver) {
  constexpr int32_t kIpItem = 53654, kDynamicItem = 53651;
  int32_t first = -1, other = -1;
  InContrastWithAnotherExam(first, other);
  if (HasFatalFailure()) return;
  HObject asker;
  const auto ip = [&asker] { return asker.SendMail(3724, 24516, 9, 0); };
  const auto dynamic = [&asker] { return asker.SendMail(3721, 24513, 9, 0); };
  ASSERT_EQ(ip(), 1);
  PostUiInput(kIpItem, UI_INC_DEC, 2);
  ASSERT_TRUE(Eventually([&] { return ip() == 3; })) << "IP " << ip();
  const intptr_t setsOwn = dynamic();
  PostUiInput(kDynamicItem, UI_INC_DEC, 2);
  ASSERT_TRUE(Eventually([&] { return dynamic() == setsOwn + 10; })) << "dynamic range " << dynamic();
  RecordCurrent(first);
  if (HasFatalFailure()) return;
  PostUiInput(kIpItem, UI_INC_DEC, -2);
  ASSERT_TRUE(Eventually([&] { return ip() == 1; })) << "IP " << ip();
  InContrastOnceTheExamStartsOver(first, other);
  if (HasFatalFailure()) return;
  EXPECT_EQ(ip(), 3) << "the processing set";
  EXPECT_EQ(dynamic(), setsOwn + 10) << "the set's dynamic range";
  // The front end counts the range in steps of 5 dB from 30 dB.
  EXPECT_TRUE(Eventually([&] { return GetFeParaInfo().Contrast_DR_Level == (setsOwn + 10 - 30) / 5; }))
      << "the front end's contrast range level " << GetFeParaInfo().Contrast_DR_Level;
}

// "Record Current" over the contrast display takes the contrast picture's
// own gain: turned back to where contrast opened and the exam started
// over, contrast opens with the recorded gain, which the front end's depth
// gain takes, not with B's.
TEST_F(GrayMapBPreset, ContrastRecordedWithItsGainOpensWithItWhenTheExamStartsOver) {
  int32_t first = -1, other = -1;
  InContrastWithAnotherExam(first, other);
  if (HasFatalFailure()) return;
  const FeParaInfo& fe = GetFeParaInfo();
  const int32_t opened = fe.Contrast_GainIndex;
  ASSERT_LE(opened, 40);
  PostUiInput(IMG_FUNC_GAIN, UI_INC_DEC, 7);
  ASSERT_TRUE(Eventually([&] { return fe.Contrast_GainIndex == opened + 7; })) << fe.Contrast_GainIndex;
  RecordCurrent(first);
  if (HasFatalFailure()) return;
  PostUiInput(IMG_FUNC_GAIN, UI_INC_DEC, -7);
  ASSERT_TRUE(Eventually([&] { return fe.Contrast_GainIndex == opened; })) << fe.Contrast_GainIndex;
  InContrastOnceTheExamStartsOver(first, other);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(Eventually([&] { return fe.Contrast_GainIndex == opened + 7; }))
      << "the front end's contrast gain " << fe.Contrast_GainIndex << ", opened at " << opened;
  EXPECT_NE(fe.B_GainIndex, opened + 7) << "B's gain is the recorded one too: the case tells nothing";
}

// Another exam chosen in Probe & Exam while M/B runs: the mode stays and
// the trace sweeps the strip again, and so after a second switch.
TEST_F(GrayMapMPreset, AnExamChosenWhileMBRunsKeepsTheTraceSweeping) {
  int32_t first = -1, other = -1;
  LiveWithAnotherExam(first, other);
  if (HasFatalFailure()) return;
  for (const int32_t exam : {other, first}) {
    SCOPED_TRACE(exam);
    ChooseExam(exam, false);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Mode(), 0x2001) << "the switch left M/B";
    // The strip is cleared with the switch and swept again.
    ASSERT_TRUE(Eventually([] { return TraceAgainst({}).outside > 1000; }, 20))
        << "the strip stays black: " << TraceAgainst({}).outside << " pixels lit";
  }
}

}  // namespace gray_map_store_road
