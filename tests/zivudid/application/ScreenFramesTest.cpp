// The main screen as the user sees it: the program on the shipped drive C
// (configuration, resource pack, layout and skin), drawn into its frame
// device. What a dialog leaves behind when it closes, where the system tool
// bar stands, and the screen's furniture against the committed frame.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "AppFixture.h"
#include "CineBars.h"
#include "UltraSys/ImagingTreeSupport.h"
#include "support/GoldenFrame.h"
#include "support/ImageArea.h"
#include "zivudid/application/Gui/HMultiButtonElem.h"
#include "zivudid/application/Gui/HMultiButtonResManager.h"
#include "zivudid/application/Gui/HZoomScrnPic.h"
#include "zivudid/application/HZivudidView.h"
#include "zivudid/application/periapp/player/HMediaPlayers.h"
#include "zivudid/application/periapp/HStandbyDlg.h"
#include "zivudid/component/imaging/views/HTimeLineViews.h"
#include "zivudid/application/UltraSys/Para/HAMOnOff.h"
#include "zivudid/component/imaging/dispmode/HBiPlaneModeStates.h"
#include "zivudid/component/imaging/dispmode/HCompareModeStates.h"
#include "zivudid/component/imaging/dispmode/HContrastModeStates.h"
#include "zivudid/component/imaging/dispmode/HImgParaBackup.h"
#include "zivudid/component/imaging/dispmode/HWideViewModeStates.h"
#include "zivudid/component/imaging/views/HMenuFunctionItems.h"
#include "zivudid/component/imaging/marks/HModeKeyCtrl.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/component/imaging/views/HComboColorBar.h"
#include "zivudid/component/imaging/views/HImageAxes.h"
#include "zivudid/component/imaging/views/HImageLayer.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HMarkLines.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/imaging/image/HContrastSwitches.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/application/Gui/HSysTimeFuncToolButton.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HCursor.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HPatternManager.h"
#include "zivudid/framework/simulator/HPresenter.h"
#include "zivudid/peripheral/file/HResourcePack.h"
#include "zivudid/peripheral/file/HWinFile.h"

namespace {

constexpr const char* kProgramFolder = "C:\\Corbanite\\app\\exe\\";
constexpr int32_t kScreenWidth = 1368, kScreenHeight = 768;

// Where a widget stands on the screen.
HRect OnScreen(HObject* object) {
  HGraphObject* g = AsGraphObject(object);
  if (!g) return HRect();
  HRect r(0, 0, g->GetWidth(), g->GetHeight());
  for (HGraphObject* at = g; at && !at->IsScreen(); at = AsGraphObject(at->GetParent())) {
    r.left += at->GetX();
    r.right += at->GetX();
    r.top += at->GetY();
    r.bottom += at->GetY();
  }
  return r;
}

// Where two frames differ: the count of pixels and their bounding box,
// empty when they are the same.
std::string Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size()) return "frames of different sizes";
  int64_t count = 0;
  HRect box;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    const int32_t x = static_cast<int32_t>(i % kScreenWidth), y = static_cast<int32_t>(i / kScreenWidth);
    box.UnionWith(HRect(x, y, x + 1, y + 1));
    ++count;
  }
  if (count == 0) return "";
  return std::to_string(count) + " pixels in (" + std::to_string(box.left) + ", " + std::to_string(box.top) + ") - (" +
         std::to_string(box.right) + ", " + std::to_string(box.bottom) + ")";
}

bool Overlap(HRect a, const HRect& b) {
  a.IntersectWith(b);
  return !a.IsEmpty();
}

std::string Text(const HRect& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ") - (" + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

class ScreenFrames : public AppFixture {
 protected:
  explicit ScreenFrames(void (*prepare)(const TempRoot& root) = &WithShippedDriveC) : AppFixture(prepare) {}
  ~ScreenFrames() override {
    // The views leave the display before it stops.
    app->ReleaseUiSources();
    StopDisplay();
    ResourcePackInstance().Unload();
  }

  // The composed frame, the clocks blanked: they move on by themselves (the
  // system tool bar's clock lays its bar out anew as its caption changes).
  std::vector<uint32_t> Frame() {
    // Only what the program itself repaints: a full repaint would hide
    // what an expose forgets.
    Pump();
    return Presented();
  }

  // The frame as the first repaint tick after what was invalidated left
  // it: the passes of Frame may end just as the loop's idle wait does,
  // before the tick it waited for, and further passes would bring later
  // repaints.
  std::vector<uint32_t> RepaintedFrame() {
    EXPECT_TRUE(Eventually([this] { return app->GetScreen()->IsInvalidRegionEmpty(); }));
    return Presented();
  }

  std::vector<uint32_t> Presented() {
    PresentNow();
    std::vector<uint32_t> frame;
    int32_t width = 0, height = 0;
    EXPECT_TRUE(ShippedDrivePresenter().CopyFrame(frame, width, height));
    return Kept(std::move(frame));
  }

  // The user interface's own layer once it has stopped changing.
  std::vector<uint32_t> SettledUiFrame() {
    std::vector<uint32_t> last;
    EXPECT_TRUE(Settle([this] { return UiFrame(); }, last));
    return last;
  }

  // The user interface's own layer (no picture under it), clocks blanked.
  std::vector<uint32_t> UiFrame(bool blankClocks = true) {
    Pump();
    HFrameDevice* device = GetFrameDeviceRegistry().Get(0);
    EXPECT_NE(device, nullptr);
    if (!device) return {};
    std::vector<uint32_t> frame(size_t(kScreenWidth) * size_t(kScreenHeight));
    device->ReadBlockEx(0, 0, kScreenWidth, kScreenHeight, frame.data(), kScreenWidth);
    return blankClocks ? Kept(std::move(frame)) : Dumped(std::move(frame));
  }

  std::vector<uint32_t> Kept(std::vector<uint32_t> frame) {
    if (frame.size() != size_t(kScreenWidth) * size_t(kScreenHeight)) return frame;
    for (int32_t id : {2490, 2491, SYS_TOOL_BAR_ID}) {
      HRect r = OnScreen(FindObjectById(id));
      r.IntersectWith(HRect(0, 0, kScreenWidth, kScreenHeight));
      for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) frame[size_t(y) * size_t(kScreenWidth) + size_t(x)] = 0x808080;
    }
    return Dumped(std::move(frame));
  }

  // The frame with the cine bars cleared: their counters show how many
  // frames the freeze caught, which the host's speed decides; where they
  // stand and what they follow has its own case.
  static std::vector<uint32_t> WithoutCineBars(std::vector<uint32_t> frame) {
    if (frame.size() != size_t(kScreenWidth) * size_t(kScreenHeight)) return frame;
    for (HCineProgressGraph* bar : ShownCineBars()) {
      HRect r = OnScreen(bar);
      r.IntersectWith(HRect(0, 0, kScreenWidth, kScreenHeight));
      for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) frame[size_t(y) * size_t(kScreenWidth) + size_t(x)] = 0;
    }
    return frame;
  }

  // HALCYRA_SCREEN_DUMP names a folder that receives every frame a test looks at.
  std::vector<uint32_t> Dumped(std::vector<uint32_t> frame) {
    if (const char* dump = std::getenv("HALCYRA_SCREEN_DUMP"))
      WritePngFile(std::string(dump) + "/" + std::to_string(m_dumps++) + ".png", frame.data(), kScreenWidth,
                   kScreenHeight, kScreenWidth);
    return frame;
  }

  // Frozen, and drawn to the end: what a freeze changes on the screen (the
  // keys' page, the cine bar) comes in over several passes, later on a
  // loaded machine.
  void Freeze() {
    ToggleFreeze();
    ASSERT_TRUE(Eventually(&Frozen));
    std::vector<uint32_t> last;
    ASSERT_TRUE(Settle([this] { return Frame(); }, last));
  }

  // Takes frames until two in a row agree; false when they never do.
  bool Settle(const std::function<std::vector<uint32_t>()>& take, std::vector<uint32_t>& last) {
    last.clear();
    return Eventually([&] {
      std::vector<uint32_t> now = take();
      const bool same = now == last;
      last = std::move(now);
      return same;
    });
  }

  // What the safety-index panel shows.
  static std::string MitiText() {
    auto* panel = dynamic_cast<HWidget*>(FindObjectById(HMITIPanelCtrl::kObjectId));
    return panel && panel->GetText() ? panel->GetText() : "";
  }

  int m_dumps = 0;
};

TEST_F(ScreenFrames, ADialogOpenedAndClosedLeavesTheScreenAsItWas) {
  Freeze();
  const std::vector<uint32_t> before = Frame();
  // In the middle, over the soft keys and the page key between them, over
  // the corner buttons.
  const struct {
    int32_t x, y;
  } places[] = {{506, 309}, {400, 600}, {1013, 0}};
  for (const auto& at : places) {
    SCOPED_TRACE(testing::Message() << at.x << "," << at.y);
    auto* dialog = new HStandbyDlg;
    dialog->MoveTo(at.x, at.y);
    dialog->Show();
    // The first repaint after the show draws the dialog, the first after
    // the delete gives back everything under it: a frame is compared once.
    EXPECT_NE(Differences(RepaintedFrame(), before), "") << "the dialog was drawn";
    delete dialog;
    EXPECT_EQ(Differences(RepaintedFrame(), before), "");
  }
}

// A dialog is drawn whole wherever it stands: the system tool bar, which
// stands above every layer, steps aside while a dialog covers it and comes
// back when the dialog goes.
TEST_F(ScreenFrames, ADialogOverTheSystemToolBarIsDrawnWholeAndTheBarComesBack) {
  Freeze();
  const HRect bar = OnScreen(FindObjectById(SYS_TOOL_BAR_ID));
  ASSERT_FALSE(bar.IsEmpty());
  auto dialogPixels = [&](int32_t x, int32_t y, HRect& where) {
    auto* dialog = new HStandbyDlg;
    dialog->MoveTo(x, y);
    dialog->Show();
    where = OnScreen(dialog);
    // Drawn to the end: on a loaded machine the dialog comes in over passes.
    std::vector<uint32_t> frame = UiFrame(false);
    EXPECT_TRUE(Eventually([&] {
      std::vector<uint32_t> now = UiFrame(false);
      const bool same = now == frame;
      frame = std::move(now);
      return same;
    }));
    delete dialog;
    std::vector<uint32_t> inside;
    for (int32_t row = where.top; row < where.bottom; ++row)
      for (int32_t col = where.left; col < where.right; ++col)
        inside.push_back(frame[size_t(row) * size_t(kScreenWidth) + size_t(col)]);
    return inside;
  };
  HRect free, overBar;
  // Away from the pointer, which the frame shows too.
  const std::vector<uint32_t> alone = dialogPixels(100, 300, free);
  const std::vector<uint32_t> before = UiFrame(false);
  const std::vector<uint32_t> covering = dialogPixels(bar.right - free.Width(), kScreenHeight - free.Height(), overBar);
  ASSERT_TRUE(Overlap(overBar, bar)) << Text(overBar) << " " << Text(bar);
  ASSERT_EQ(covering.size(), alone.size());
  int64_t differing = 0;
  for (size_t i = 0; i < alone.size(); ++i) differing += covering[i] != alone[i];
  EXPECT_EQ(differing, 0) << "the dialog over the bar at " << Text(overBar) << " is not the dialog alone at "
                          << Text(free);
  EXPECT_EQ(Differences(UiFrame(false), before), "") << "the bar did not come back as it was";
}

TEST_F(ScreenFrames, TheExitButtonsQuestionCancelledLeavesTheScreenAsItWas) {
  // The question puts the pointer on its middle when its loop starts, and
  // it stays there: the pointer waits there from the start, so that only
  // what the question leaves behind can differ.
  Freeze();
  {
    HStandbyDlg question;
    int32_t x = 0, y = 0;
    question.GetPointerHome(x, y);
    HCursor* cursor = app->GetScreen()->GetCursor();
    ASSERT_NE(cursor, nullptr);
    cursor->MoveTo(static_cast<int16_t>(x), static_cast<int16_t>(y));
  }
  const std::vector<uint32_t> before = Frame();
  auto* view = dynamic_cast<HZivudidView*>(app->GetScreen());
  ASSERT_NE(view, nullptr);
  // Waiting in the queue: the question's loop takes it as a cancel.
  HObject poster;
  poster.PostMail(SCREEN_OBJECT_ID, DLG_MAIL_CLOSE_7, 0, 0);
  HChildMessage click{VIEW_EXIT_BUTTON_ID, 4, 0, 0, 0};
  view->OnChildMail(click);
  EXPECT_EQ(HBaseDialog::GetModalCount(), 0);
  EXPECT_EQ(Differences(Frame(), before), "");
}

TEST_F(ScreenFrames, TheSystemToolBarAndAReviewedPictureKeepOutOfTheKeysAndTheInformationBar) {
  auto* keys = dynamic_cast<HMultiButtonResManager*>(FindObjectById(SOFTKEY_BAR_ID));
  ASSERT_NE(keys, nullptr);
  std::vector<HRect> furniture = {keys->GetNavRect()};
  for (int32_t i = 0; i < HMultiButtonResManager::kVisibleKeyRects; ++i)
    if (!keys->GetKeyRect(i).IsEmpty()) furniture.push_back(keys->GetKeyRect(i));
  ASSERT_EQ(furniture.size(), 1u + SOFTKEY_COLUMNS) << "the image menu's row of six keys and the page key";
  auto* view = dynamic_cast<HZivudidView*>(app->GetScreen());
  ASSERT_NE(view, nullptr);
  for (int32_t id : {VIEW_BACK_BUTTON_ID, VIEW_EXIT_BUTTON_ID}) furniture.push_back(OnScreen(view->FindChildById(id)));

  const HRect bar = OnScreen(FindObjectById(SYS_TOOL_BAR_ID));
  ASSERT_FALSE(bar.IsEmpty());
  HRect onScreen = bar;
  onScreen.IntersectWith(HRect(0, 0, kScreenWidth, kScreenHeight));
  EXPECT_EQ(Text(onScreen), Text(bar));
  for (const HRect& r : furniture) EXPECT_FALSE(Overlap(bar, r)) << "bar " << Text(bar) << " over " << Text(r);

  // A picture opened for review, and its Exit button.
  const std::vector<uint32_t> grey(64 * 48, 0x404040);
  HImage picture(64, 48, grey.data());
  HObject asker;
  asker.SendMail(HUltraPlayer::kId, MEDIA_MAIL_SHOW_IMAGE, 0, reinterpret_cast<intptr_t>(&picture));
  auto* player = dynamic_cast<HUltraPlayer*>(FindObjectById(HUltraPlayer::kId));
  ASSERT_NE(player, nullptr);
  ASSERT_NE(player->GetPictureCtrl(), nullptr);
  const HRect shown = OnScreen(player->GetPictureCtrl()->FindChildById(-2));
  const HRect exit = OnScreen(player->GetPictureCtrl()->FindChildById(ZOOMPIC_EXIT_BUTTON_ID));
  ASSERT_FALSE(shown.IsEmpty());
  ASSERT_FALSE(exit.IsEmpty());
  const HRect informationBar(0, 0, kScreenWidth, HLayoutInfoFile::Instance().GetValue("MUF_HEADER_HEIGHT"));
  for (const HRect& r : {shown, exit}) {
    EXPECT_FALSE(Overlap(r, informationBar)) << Text(r);
    for (const HRect& f : furniture) EXPECT_FALSE(Overlap(r, f)) << Text(r) << " over " << Text(f);
  }
  player->Close();
}

// The spectrum's update button at the top right shows its picture: a mark
// on a key face, not an empty button.
TEST_F(ScreenFrames, TheSpectrumsUpdateButtonShowsItsMark) {
  PwKeysToPwB();
  HObject* button = nullptr;
  ASSERT_TRUE(Eventually([&] { return (button = FindObjectById(HPwImageView::kUpdateButtonId)) != nullptr; }))
      << "no update button in PW";
  const HRect at = OnScreen(button);
  ASSERT_EQ(Text(at), "(1140, 5) - (1200, 50)");
  const std::vector<uint32_t> frame = UiFrame();
  // The mark's light pixels over the face's darker ones.
  int32_t light = 0, face = 0;
  for (int32_t y = at.top + 4; y < at.bottom - 4; ++y)
    for (int32_t x = at.left + 4; x < at.right - 4; ++x) {
      const uint32_t c = frame[size_t(y) * size_t(kScreenWidth) + size_t(x)];
      const int32_t level = int32_t((c >> 16) & 0xFF) + int32_t((c >> 8) & 0xFF) + int32_t(c & 0xFF);
      light += level > 600;
      face += level > 120 && level <= 600;
    }
  EXPECT_GT(light, 40) << "no mark";
  EXPECT_GT(face, 1000) << "no key face";
}

// The soft-key bar's freeze key stands clear of the other keys and the
// system tool bar; a click on it freezes, and its picture says what a press
// will do.
TEST_F(ScreenFrames, TheFreezeKeyFreezesAndShowsWhatItWillDo) {
  auto* keys = dynamic_cast<HMultiButtonResManager*>(FindObjectById(SOFTKEY_BAR_ID));
  ASSERT_NE(keys, nullptr);
  HSingleMultiButton* freeze = keys->GetFreezeKey();
  ASSERT_NE(freeze, nullptr);
  const HRect at = freeze->ShapeRegion().GetExtents();
  HRect onScreen = at;
  onScreen.IntersectWith(HRect(0, 0, kScreenWidth, kScreenHeight));
  EXPECT_EQ(Text(onScreen), Text(at)) << "the key is not whole on the screen";
  EXPECT_FALSE(Overlap(at, OnScreen(FindObjectById(SYS_TOOL_BAR_ID))));
  for (int32_t i = 0; i < HMultiButtonResManager::kVisibleKeyRects; ++i)
    EXPECT_FALSE(Overlap(at, keys->GetKeyRect(i))) << Text(keys->GetKeyRect(i));
  EXPECT_EQ(freeze->GetSkinBitmapNameString(), "single_freeze");
  // The key's pixels on the screen, as the program itself repaints them.
  const auto keyPixels = [&] {
    const std::vector<uint32_t> frame = Frame();
    std::vector<uint32_t> out;
    for (int32_t y = onScreen.top; y < onScreen.bottom; ++y)
      for (int32_t x = onScreen.left; x < onScreen.right; ++x)
        out.push_back(frame[size_t(y) * size_t(kScreenWidth) + size_t(x)]);
    return out;
  };
  const int32_t x = (at.left + at.right) / 2, y = (at.top + at.bottom) / 2;
  WindowInputCapture().MouseMove(x, y);
  WindowInputCapture().ButtonDown(HInputCapture::BUTTON_LEFT, x, y, 0, false);
  WindowInputCapture().ButtonUp(HInputCapture::BUTTON_LEFT, x, y, 0);
  ASSERT_TRUE(Eventually(&Frozen));
  EXPECT_EQ(freeze->GetSkinBitmapNameString(), "single_unfreeze");
  // Frozen, the mouse drives the cine as a trackball: the key runs again.
  ToggleFreeze();
  EXPECT_TRUE(Eventually([] { return !Frozen(); }));
  EXPECT_EQ(freeze->GetSkinBitmapNameString(), "single_freeze");
  // Frozen and run again from the keyboard, away from the key, the screen
  // shows the key's new picture too, not only the name its next drawing
  // would take.
  WindowInputCapture().MouseMove(x, 300);
  const std::vector<uint32_t> live = keyPixels();
  ToggleFreeze();
  ASSERT_TRUE(Eventually(&Frozen));
  const std::vector<uint32_t> frozen = keyPixels();
  EXPECT_NE(frozen, live) << "the freeze key still shows its live picture";
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  EXPECT_EQ(keyPixels(), live) << "the freeze key still shows its frozen picture";
}

TEST_F(ScreenFrames, EveryRowOfTheMainMenuHasACaption) {
  const std::unique_ptr<HCascadingMenuSpec> spec = HZivudidView::BuildMainMenu();
  ASSERT_GT(spec->GetChildCount(), 0);
  for (int32_t i = 0; i < spec->GetChildCount(); ++i) {
    const int32_t function = static_cast<const HMenuItemSpec*>(spec->GetChild(i))->GetFunctionId();
    HFuncItem item;
    GetFuncItemCatalog().Find(item, function);
    EXPECT_FALSE(item.name.empty()) << function;
  }
}


// The furniture of the live screen (the picture is on a layer of its own),
// and the same with the shut-down question over it.
TEST_F(ScreenFrames, TheMainScreenAndADialogOverItMatchTheCommittedFrames) {
  // The indices settle once the front end has its start values.
  ASSERT_TRUE(Eventually([] { return std::string(MitiText()).rfind("MI ", 0) == 0; }));
  std::string text = MitiText();
  ASSERT_TRUE(Eventually([&] {
    // The same text over a few more of the probe's frames.
    if (!UntilProbeSent(3)) return false;
    const std::string now = MitiText();
    const bool same = now == text;
    text = now;
    return same;
  }));
  ExpectGoldenFrame(AppGoldenPath("main_screen.png"), UiFrame(), kScreenWidth, kScreenHeight);
  auto* dialog = new HStandbyDlg;
  dialog->Show();
  ExpectGoldenFrame(AppGoldenPath("main_screen_dialog.png"), UiFrame(), kScreenWidth, kScreenHeight);
  delete dialog;
}

// The dual display with the left image scanning beside its frozen partner,
// and the quad display with each quadrant active in turn: the views, titles,
// axes and value areas each layout puts over its pictures.
TEST_F(ScreenFrames, TheDualAndQuadLayoutsMatchTheCommittedFrames) {
  constexpr uint8_t kCtrl = 4;
  // 2B twice hands the scan to the right and back: the right picture stays.
  for (int32_t i = 0; i < 3; ++i) Key(SDLK_d, kCtrl);
  ExpectGoldenFrame(AppGoldenPath("twob1_partner.png"), SettledUiFrame(), kScreenWidth, kScreenHeight);
  auto quadKey = [&] {
    SetPanelSecondFunctionHeld(true);
    Key(SDLK_q);
    SetPanelSecondFunctionHeld(false);
  };
  quadKey();
  ASSERT_EQ(Mode(), 0x1301);
  ExpectGoldenFrame(AppGoldenPath("fourb1.png"), SettledUiFrame(), kScreenWidth, kScreenHeight);
  // Moving the active quadrant keeps the layout; each quadrant that scanned
  // keeps its axes and values over its standing picture.
  for (const auto& [next, golden] : {std::pair{0x1302, "fourb2.png"}, std::pair{0x1303, "fourb3.png"},
                                     std::pair{0x1304, "fourb4.png"}}) {
    quadKey();
    ASSERT_EQ(Mode(), next);
    ExpectGoldenFrame(AppGoldenPath(golden), SettledUiFrame(), kScreenWidth, kScreenHeight);
  }
  // From B, "Dual Live": B on the right, its twin on the left, the twin's
  // window with B's values in its own block.
  Key(SDLK_F1);
  ASSERT_EQ(Mode(), 0x1101);
  HObject sender;
  PressFunctionKey(sender, IMG_FUNC_DUAL_LIVE);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1401; }));
  const auto* b = dynamic_cast<const HBCImg*>(FindObjectById(3737));
  const auto* twin = dynamic_cast<const HBCImg*>(FindObjectById(3817));
  ASSERT_TRUE(b && twin);
  EXPECT_EQ(twin->GetQueryProxy()->GetDepthValue(), b->GetQueryProxy()->GetDepthValue());
  EXPECT_EQ(twin->GetQueryProxy()->GetBGain(), b->GetQueryProxy()->GetBGain());
  EXPECT_STREQ(twin->GetQueryProxy()->GetBProbeFrqText(), b->GetQueryProxy()->GetBProbeFrqText());
  ExpectGoldenFrame(AppGoldenPath("bcsync1.png"), SettledUiFrame(), kScreenWidth, kScreenHeight);
  PressFunctionKey(sender, IMG_FUNC_DUAL_LIVE);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; }));
  EXPECT_EQ(FindObjectById(3817), nullptr);
}

// Contrast imaging with its tissue picture beside it, frozen and turned to
// the time-intensity review (both pictures small in the upper half), and a
// frozen B cine compared with itself: the windows, titles, axes and value
// areas each display puts over its pictures.
TEST_F(ScreenFrames, TheContrastAndCompareDisplaysMatchTheCommittedFrames) {
  HObject sender;
  // The compare keys step through the cine: frozen on its first frame
  // alone, they stand greyed, and the frame would show a cine too short to
  // compare rather than the display.
  ASSERT_TRUE(Eventually([] { return StoredFrames(CINE_KIND_2D) >= 10; }));
  Freeze();
  PressFunctionKey(sender, IMG_FUNC_CINE_COMPARE);
  ASSERT_TRUE(Eventually([] { return Mode() == HCompareTwoBMode::kId; })) << std::hex << Mode();
  ExpectGoldenFrame(AppGoldenPath("compare.png"), WithoutCineBars(SettledUiFrame()), kScreenWidth, kScreenHeight);
  PressFunctionKey(sender, IMG_FUNC_CINE_COMPARE);
  ASSERT_TRUE(Eventually([] { return Mode() == HDispModeContext::kB1; })) << std::hex << Mode();
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));

  PressFunctionKey(sender, 53514);
  ASSERT_TRUE(Eventually([] { return Mode() == HContrastMode::kId; })) << std::hex << Mode();
  ExpectGoldenFrame(AppGoldenPath("contrast_dual.png"), SettledUiFrame(), kScreenWidth, kScreenHeight);
  // Frozen on the contrast cine's first frame or two, the review would not
  // take the trackball and the screen's pointer would stay on the review's
  // frame; the live picture is frozen once its cine holds frames to review.
  ASSERT_TRUE(Eventually([] { return StoredFrames(CINE_KIND_2D) >= 10; }));
  Freeze();
  // The bar's "TIC" tab; the review shows no bar, so the way back is the
  // same function.
  PressFunctionKey(sender, HModeKeyCtrl::kTicReviewItem);
  ASSERT_TRUE(Eventually([] { return Mode() == HContrastTICMode::kId; })) << std::hex << Mode();
  ExpectGoldenFrame(AppGoldenPath("contrast_tic.png"), WithoutCineBars(SettledUiFrame()), kScreenWidth, kScreenHeight);
  {
    // Below the two small pictures, where the dual display's right picture
    // stood, the picture layer holds nothing of it.
    const HLayoutInfoFile& l = HLayoutInfoFile::Instance();
    const int32_t top = l.GetValue("FourB_B2_WinStartY") + l.GetValue("FourB_WinHeight");
    const int32_t left = l.GetValue("BBRWinStartX"), bottom = l.GetValue("BBRWinStartY") + l.GetValue("BBWinHeight");
    const std::vector<uint32_t> below =
        ScreenArea::Pixels(HViewRect{left, top, left + l.GetValue("BBWinWidth"), bottom});
    ASSERT_FALSE(below.empty());
    EXPECT_EQ(std::count(below.begin(), below.end(), 0u), static_cast<std::ptrdiff_t>(below.size()))
        << "the dual display's right picture stays under the review's";
  }
  PressFunctionKey(sender, HModeKeyCtrl::kTicReviewItem);
  ASSERT_TRUE(Eventually([] { return Mode() == HContrastMode::kId; })) << std::hex << Mode();
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  PressFunctionKey(sender, 53514);
  ASSERT_TRUE(Eventually([] { return Mode() == HDispModeContext::kB1; })) << std::hex << Mode();
}

// Where a cine bar stands on the screen and whose picture it reviews.
struct ShownBar {
  int32_t x, y, imageId;
  auto operator<=>(const ShownBar&) const = default;
};
std::vector<ShownBar> BarsOnScreen() {
  std::vector<ShownBar> shown;
  for (HCineProgressGraph* bar : ShownCineBars()) {
    const HRect r = OnScreen(bar);
    const auto* view = dynamic_cast<const HImageView*>(bar->GetParent());
    shown.push_back({r.left, r.top, view ? view->GetImgId() : 0});
  }
  std::sort(shown.begin(), shown.end());
  return shown;
}
ShownBar LayoutBar(const std::string& stem, int32_t imageId) {
  const HLayoutInfoFile& l = HLayoutInfoFile::Instance();
  return {l.GetValue((stem + "_X").c_str()), l.GetValue((stem + "_Y").c_str()), imageId};
}
std::string Text(const std::vector<ShownBar>& bars) {
  std::string text;
  for (const ShownBar& b : bars)
    text += "(" + std::to_string(b.x) + ", " + std::to_string(b.y) + ") of " + std::to_string(b.imageId) + " ";
  return text;
}

// Frozen, the compare display and the contrast review stand with the cine
// bars the layout file puts under their pictures (their layouts come up
// after the review began), and a trackball step moves the marker painted on
// the controlled picture's bar with the frame on show.
TEST_F(ScreenFrames, TheFrozenCompareAndContrastReviewShowTheirCineBarsWhereTheLayoutPutsThem) {
  constexpr int32_t kContrastKey = 53514, kTicMail = 24968, kFirstB = 3737;
  HObject sender;
  // Steps the review by trackball until the bar of imageId shows another
  // frame; that bar's painted marker must stand where its frame puts it,
  // elsewhere than before.
  const auto stepsTheBarOf = [&](int32_t imageId) {
    HCineProgressGraph* bar = nullptr;
    for (HCineProgressGraph* b : ShownCineBars())
      if (const auto* view = dynamic_cast<const HImageView*>(b->GetParent()); view && view->GetImgId() == imageId) bar = b;
    if (!bar) return testing::AssertionFailure() << "no bar for " << imageId;
    const auto centre = [bar] { return bar->GetBar()->GetWidget()->GetX() + bar->GetBar()->GetWidget()->GetWidth() / 2; };
    Pump();
    const int32_t frame = bar->GetPlayer()->GetCurrentFrame(), before = PaintedMarkerColumn(bar);
    if (before != centre()) return testing::AssertionFailure() << "the marker is painted at " << before << ", not " << centre();
    for (int32_t i = 0; i < 8 && bar->GetPlayer()->GetCurrentFrame() == frame; ++i) {
      sender.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, static_cast<intptr_t>(static_cast<uint16_t>(-6)));
      Pump();
    }
    if (bar->GetPlayer()->GetCurrentFrame() == frame) return testing::AssertionFailure() << "the step leaves frame " << frame;
    int32_t after = -1;
    Eventually([&] {
      Pump();
      after = PaintedMarkerColumn(bar);
      return after == centre();
    });
    if (after != centre() || after == before)
      return testing::AssertionFailure() << "the marker stays painted at " << after << " (was " << before << ", meant " << centre() << ")";
    return testing::AssertionSuccess();
  };

  ASSERT_TRUE(Eventually([] { return StoredFrames(CINE_KIND_2D) >= 10; }));
  Freeze();
  PressFunctionKey(sender, IMG_FUNC_CINE_COMPARE);
  ASSERT_TRUE(Eventually([] { return Mode() == HCompareTwoBMode::kId; })) << std::hex << Mode();
  // Each side's bar reviews its own copy of the cine, shown by the
  // compare's own pictures.
  constexpr int32_t kLeftSide = 3914, kRightSide = 3915;
  const std::vector<ShownBar> compared = {LayoutBar("CineBarPos_DualB_Left", kLeftSide),
                                          LayoutBar("CineBarPos_DualB_Right", kRightSide)};
  EXPECT_TRUE(Eventually([&] { return BarsOnScreen() == compared; })) << Text(BarsOnScreen());
  EXPECT_TRUE(stepsTheBarOf(kLeftSide)) << "the controlled left side";
  PressFunctionKey(sender, IMG_FUNC_CINE_COMPARE);
  ASSERT_TRUE(Eventually([] { return Mode() == HDispModeContext::kB1; })) << std::hex << Mode();
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));

  PressFunctionKey(sender, kContrastKey);
  ASSERT_TRUE(Eventually([] { return Mode() == HContrastMode::kId; })) << std::hex << Mode();
  ASSERT_TRUE(Eventually([] { return StoredFrames(CINE_KIND_2D) >= 10; }));
  Freeze();
  sender.SendMail(HModeKeyCtrl::kObjectId, kTicMail, 0, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == HContrastTICMode::kId; })) << std::hex << Mode();
  // The contrast picture is the one reviewed: its bar stands under it, where
  // the quad display has its upper bar on that side.
  const auto* left = dynamic_cast<const HBImageView*>(FindObjectById(VIEW_ID_DUAL_B_LEFT));
  ASSERT_NE(left, nullptr);
  const std::vector<ShownBar> reviewed = {
      LayoutBar(left->GetImgId() == kFirstB ? "CineBarPos_QuadB_LT" : "CineBarPos_QuadB_RT", kFirstB)};
  EXPECT_TRUE(Eventually([&] { return BarsOnScreen() == reviewed; })) << Text(BarsOnScreen());
  EXPECT_TRUE(stepsTheBarOf(kFirstB)) << "the contrast picture";
  sender.SendMail(HModeKeyCtrl::kObjectId, kTicMail, 0, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == HContrastMode::kId; })) << std::hex << Mode();
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  PressFunctionKey(sender, kContrastKey);
  ASSERT_TRUE(Eventually([] { return Mode() == HDispModeContext::kB1; })) << std::hex << Mode();
}

// The lit pixels of the picture layer inside a window: how many, and where
// their middle lies.
struct LitArea {
  int64_t count = 0;
  double x = 0, y = 0;
};
LitArea LitPixels(const HViewRect& rect) {
  const std::vector<uint32_t> p = ScreenArea::Pixels(rect);
  LitArea lit;
  const int32_t width = rect.right - rect.left;
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] == 0) continue;
    ++lit.count;
    lit.x += rect.left + static_cast<int32_t>(i % size_t(width));
    lit.y += rect.top + static_cast<int32_t>(i / size_t(width));
  }
  if (lit.count > 0) {
    lit.x /= double(lit.count);
    lit.y /= double(lit.count);
  }
  return lit;
}
HViewRect LayoutWindow(const std::string& start, const std::string& size) {
  const HLayoutInfoFile& l = HLayoutInfoFile::Instance();
  const int32_t x = l.GetValue((start + "StartX").c_str()), y = l.GetValue((start + "StartY").c_str());
  return HViewRect{x, y, x + l.GetValue((size + "Width").c_str()), y + l.GetValue((size + "Height").c_str())};
}

// The left picture of a side-by-side display and its grey-map legend: the
// screen rectangle its depth numbers take (their points' bounds), the
// legend's shown bars, and the grey pixels (the bar's levels) inside the
// numbers' rectangle on the user interface's layer.
struct LeftLegend {
  HRect numbers;
  std::vector<HRect> bars;
  int64_t greyOverNumbers = 0;
};
template <class T>
T* FindBelow(HObject* o) {
  if (auto* t = dynamic_cast<T*>(o)) return t;
  HObject* first = o->GetFirstChild();
  for (HObject* c = first; c; c = c->NextSibling()) {
    if (T* t = FindBelow<T>(c)) return t;
    if (c->NextSibling() == first) break;
  }
  return nullptr;
}
LeftLegend LeftPictureLegend(const std::vector<uint32_t>& ui) {
  LeftLegend legend;
  auto* view = dynamic_cast<HBImageView*>(FindObjectById(VIEW_ID_DUAL_B_LEFT));
  if (!view) return legend;
  if (const HBImageAxis* axes = FindBelow<HBImageAxis>(view); axes && axes->GetVerticalAxis())
    if (const HSinglePtn* labels = axes->GetVerticalAxis()->GetLabelPattern())
      for (int32_t i = 0; i < labels->GetPointCount(); ++i) {
        const HPatternPoint p = labels->GetPoint(i);
        legend.numbers.UnionWith(HRect(p.x, p.y, p.x + 1, p.y + 1));
      }
  if (const HComboColorBar* bars = view->GetColorLegend())
    for (HColorMapBar* bar : {bars->GetGrayBar(), bars->GetColorBar()})
      if (bar && bar->IsShown()) legend.bars.push_back(OnScreen(bar));
  for (int32_t y = legend.numbers.top; y < legend.numbers.bottom; ++y)
    for (int32_t x = legend.numbers.left; x < legend.numbers.right; ++x) {
      const uint32_t v = ui[size_t(y) * size_t(kScreenWidth) + size_t(x)];
      const uint32_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
      if (r == g && g == b && r > 8 && r < 248) ++legend.greyOverNumbers;
    }
  return legend;
}

// In every side-by-side display whose left picture carries its depth
// numbers outside its left edge (two B, contrast beside its tissue picture,
// and the frozen contrast review with both pictures small in the upper
// half), the grey-map bar stands inside the left picture, clear of the
// numbers, and no longer than the picture is high.
TEST_F(ScreenFrames, TheGreyMapBarStandsClearOfTheLeftPicturesDepthNumbers) {
  constexpr uint8_t kCtrl = 4;
  constexpr int32_t kContrastKey = 53514;
  HObject sender;
  const auto expectClear = [&](const char* display, const HViewRect& window) {
    SCOPED_TRACE(display);
    const std::vector<uint32_t> ui = SettledUiFrame();
    const LeftLegend legend = LeftPictureLegend(ui);
    ASSERT_FALSE(legend.numbers.IsEmpty()) << "no depth numbers on the left picture";
    ASSERT_FALSE(legend.bars.empty()) << "no grey-map bar beside the left picture";
    EXPECT_LT(legend.numbers.right, window.left + 2) << "the numbers stand inside the picture";
    for (const HRect& bar : legend.bars) {
      EXPECT_FALSE(Overlap(bar, legend.numbers)) << Text(bar) << " over the numbers at " << Text(legend.numbers);
      EXPECT_GE(bar.left, window.left) << Text(bar);
      EXPECT_GE(bar.top, window.top) << Text(bar);
      EXPECT_LE(bar.bottom, window.bottom) << Text(bar) << " runs on below the picture";
    }
    EXPECT_EQ(legend.greyOverNumbers, 0) << "grey-map pixels over the depth numbers";
  };
  const HViewRect twoB = LayoutWindow("BBLWin", "BBWin");
  Key(SDLK_d, kCtrl);
  ASSERT_TRUE(Eventually([] { return FindObjectById(VIEW_ID_DUAL_B_LEFT) != nullptr; }));
  expectClear("two B", twoB);
  Key(SDLK_F1);
  ASSERT_TRUE(Eventually([] { return Mode() == HDispModeContext::kB1; })) << std::hex << Mode();

  PressFunctionKey(sender, kContrastKey);
  ASSERT_TRUE(Eventually([] { return Mode() == HContrastMode::kId; })) << std::hex << Mode();
  expectClear("contrast", twoB);
  ASSERT_TRUE(Eventually([] { return StoredFrames(CINE_KIND_2D) >= 10; }));
  Freeze();
  sender.SendMail(HModeKeyCtrl::kObjectId, 24968, 0, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == HContrastTICMode::kId; })) << std::hex << Mode();
  expectClear("contrast review", LayoutWindow("FourB_B1_Win", "FourB_Win"));
}

// The contrast display puts up the screen format its code names, and the
// pictures and the views over them follow it: both pictures side by side
// (12), the contrast picture alone in the single window (13) once "DualLive"
// is off, "HImgPos" moving the tissue picture across, and, frozen, both
// small in the upper half for the time-intensity review (19).
TEST_F(ScreenFrames, TheContrastFormatsPutTheirPicturesWhereTheirCodesSay) {
  constexpr int32_t kContrastKey = 53514, kDualLiveKey = 53517;
  constexpr int32_t kTissue = 3817, kContrast = 3737;
  HObject sender;
  const auto* context = dynamic_cast<const HDispModeContext*>(FindObjectById(HDispModeContext::kObjectId));
  ASSERT_NE(context, nullptr);
  const auto code = [context] {
    const HDispFormatInfo* f = context->GetAnnouncedFormat();
    return f ? f->Code() : -1;
  };
  const auto shows = [](int32_t viewId) {
    const auto* view = dynamic_cast<const HBImageView*>(FindObjectById(viewId));
    return view ? view->GetImgId() : 0;
  };
  // A picture stands in a window when its lit pixels gather about the
  // window's middle.
  const auto centred = [](const LitArea& lit, const HViewRect& w) {
    return lit.count > w.Width() * w.Height() / 10 && std::abs(lit.x - (w.left + w.right) / 2.0) < 12;
  };
  const HViewRect left = LayoutWindow("BBLWin", "BBWin"), right = LayoutWindow("BBRWin", "BBWin");
  const HViewRect single = LayoutWindow("SingleBWin", "SingleBWin");

  PressFunctionKey(sender, kContrastKey);
  ASSERT_TRUE(Eventually([&] { return Mode() == HContrastMode::kId && code() == 12; }))
      << std::hex << Mode() << std::dec << " format " << code();
  ASSERT_TRUE(Eventually([&] { return centred(LitPixels(left), left) && centred(LitPixels(right), right); }))
      << "the two pictures do not stand side by side";
  EXPECT_EQ(shows(VIEW_ID_DUAL_B_LEFT), kContrast);
  EXPECT_EQ(shows(VIEW_ID_DUAL_B_RIGHT), kTissue);
  PressFunctionKey(sender, HContrastBImgOnLeft::kItem);
  ASSERT_TRUE(Eventually([&] { return shows(VIEW_ID_DUAL_B_LEFT) == kTissue; })) << "the tissue picture stays right";
  EXPECT_EQ(context->GetAnnouncedFormat()->slots[7], 1);
  EXPECT_EQ(shows(VIEW_ID_DUAL_B_RIGHT), kContrast);

  PressFunctionKey(sender, kDualLiveKey);
  ASSERT_TRUE(Eventually([&] { return code() == 13; })) << "format " << code();
  // One picture across the single window: its left half is no picture of
  // its own.
  ASSERT_TRUE(Eventually([&] { return centred(LitPixels(single), single) && !centred(LitPixels(left), left); }))
      << "the contrast picture does not stand alone in the single window";
  EXPECT_EQ(shows(VIEW_ID_SINGLE_B), kContrast);
  EXPECT_EQ(FindObjectById(VIEW_ID_DUAL_B_RIGHT), nullptr);

  PressFunctionKey(sender, kDualLiveKey);
  ASSERT_TRUE(Eventually([&] { return code() == 12; })) << "format " << code();
  Freeze();
  sender.SendMail(HModeKeyCtrl::kObjectId, 24968, 0, 0);
  ASSERT_TRUE(Eventually([&] { return Mode() == HContrastTICMode::kId && code() == 19; }))
      << std::hex << Mode() << std::dec << " format " << code();
  const HViewRect first = LayoutWindow("FourB_B1_Win", "FourB_Win"), second = LayoutWindow("FourB_B2_Win", "FourB_Win");
  ASSERT_TRUE(Eventually([&] { return centred(LitPixels(first), first) && centred(LitPixels(second), second); }))
      << "the review's pictures do not stand in the upper half";
  EXPECT_EQ(LitPixels(HViewRect{left.left, first.bottom, right.right, left.bottom}).count, 0)
      << "a picture reaches below the upper half";
  EXPECT_EQ(shows(VIEW_ID_DUAL_B_LEFT), kTissue);
  EXPECT_EQ(shows(VIEW_ID_DUAL_B_RIGHT), kContrast);
  sender.SendMail(HModeKeyCtrl::kObjectId, 24968, 0, 0);
  ASSERT_TRUE(Eventually([&] { return Mode() == HContrastMode::kId && code() == 12; }));
}

// With the shipped biplane probe as the program's probe.
class BiplaneScreenFrames : public ScreenFrames {
 protected:
  BiplaneScreenFrames() : ScreenFrames(&Prepare) {}
  ~BiplaneScreenFrames() override { unsetenv("HALCYRA_SIM_PROBE"); }
  static void Prepare(const TempRoot& root) {
    WithShippedDriveC(root);
    setenv("HALCYRA_SIM_PROBE", "150", 1);
    HProbeDataEntry probe;
    probe.id = 150;
    probe.model = "BP-150 BiP";
    HPodProbeDirectory::GetInstance().SetProbeData({probe});
  }
  // Near-black pixels of a B window on the picture layer.
  static int64_t DarkPixels(const char* start) {
    const HLayoutInfoFile& l = HLayoutInfoFile::Instance();
    const int32_t x = l.GetValue((std::string(start) + "StartX").c_str());
    const int32_t y = l.GetValue((std::string(start) + "StartY").c_str());
    const std::vector<uint32_t> p =
        ScreenArea::Pixels(HViewRect{x, y, x + l.GetValue("BBWinWidth"), y + l.GetValue("BBWinHeight")});
    return std::count_if(p.begin(), p.end(), [](uint32_t v) { return (v & 0xFF) < 24; });
  }
  // Of the user interface's layer beside the left window's left edge: the
  // grey-map bar's pixels (grey, neither black nor white), their distinct
  // levels, and the depth numbers' white ones, in the columns from `from`
  // to `to` pixels right of the edge, down the window.
  struct Band {
    int64_t grey = 0, levels = 0, numbers = 0;
  };
  static Band LeftEdgeBand(const std::vector<uint32_t>& ui, int32_t from, int32_t to) {
    const HLayoutInfoFile& l = HLayoutInfoFile::Instance();
    const int32_t edge = l.GetValue("BBLWinStartX"), top = l.GetValue("BBLWinStartY");
    Band band;
    std::vector<bool> seen(256, false);
    for (int32_t y = top; y < top + l.GetValue("BBWinHeight"); ++y)
      for (int32_t x = edge + from; x < edge + to; ++x) {
        const uint32_t v = ui[size_t(y) * size_t(kScreenWidth) + size_t(x)];
        const uint32_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
        if (r == g && g == b && r > 8 && r < 248) {
          ++band.grey;
          if (!seen[r]) ++band.levels;
          seen[r] = true;
        }
        if (v == 0xFFFFFFu) ++band.numbers;
      }
    return band;
  }
};

// The biplane switch puts the probe's two planes side by side: the second
// plane on the left under "BiPlane", the first on the right. The first
// plane runs along the phantom's vessel and through its cyst; the second
// crosses the vessel only, so far less of its window is black, live and
// in review.
TEST_F(BiplaneScreenFrames, TheSwitchShowsBothPlanesOfTheProbe) {
  HObject sender;
  ASSERT_TRUE(UntilLive());
  sender.SendMail(HRTBIPOnOff::kObjectId, HRTBIPOnOff::kMail, ParaOp::kToggle, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == HBiPlaneSyncMode::kId; })) << std::hex << Mode();
  EXPECT_EQ(sender.SendMail(HRTBIPOnOff::kObjectId, HRTBIPOnOff::kMail, ParaOp::kQuery, 0), 1);
  int64_t left = 0, right = 0;
  ASSERT_TRUE(Eventually([&] {
    left = DarkPixels("BBLWin");
    right = DarkPixels("BBRWin");
    return right > left + 2000;
  })) << "left " << left << " right " << right;
  const std::vector<uint32_t> ui = SettledUiFrame();
  // The left plane's depth numbers stand clear left of its edge, the
  // grey-map bar just inside it.
  const Band numbers = LeftEdgeBand(ui, -30, 0), inside = LeftEdgeBand(ui, 0, 60);
  EXPECT_EQ(numbers.grey, 0) << "the grey-map bar stands over the depth numbers";
  EXPECT_GT(numbers.numbers, 40) << "no depth numbers left of the left plane";
  EXPECT_GT(inside.levels, 100) << "no grey-map bar beside the left plane";
  ExpectGoldenFrame(AppGoldenPath("biplane.png"), ui, kScreenWidth, kScreenHeight);
  Freeze();
  EXPECT_TRUE(Eventually([&] {
    left = DarkPixels("BBLWin");
    right = DarkPixels("BBRWin");
    return right > left + 2000;
  })) << "frozen: left " << left << " right " << right;
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  // Off: one plane in the single window, then the other; each shows its
  // own plane's frames alone.
  sender.SendMail(HRTBIPOnOff::kObjectId, HRTBIPOnOff::kMail, ParaOp::kToggle, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == HBiPSingleBMode::kFirstId; })) << std::hex << Mode();
  EXPECT_EQ(sender.SendMail(HRTBIPOnOff::kObjectId, HRTBIPOnOff::kMail, ParaOp::kQuery, 0), 0);
  // The window may still show the frame drawn before the switch: the
  // counts start once the probe has sent ten frames of the plane since, and
  // take a look every few of its frames.
  auto singleDark = [&] {
    std::vector<int64_t> seen;
    if (!UntilProbeSent(10)) return seen;
    for (int32_t i = 0; i < 6 && UntilProbeSent(3); ++i) seen.push_back(DarkPixels("SingleBWin"));
    return seen;
  };
  const std::vector<int64_t> first = singleDark();
  sender.SendMail(HDispModeContext::kObjectId, 2455, 0, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == HBiPSingleBMode::kFirstId + 1; })) << std::hex << Mode();
  const std::vector<int64_t> second = singleDark();
  ASSERT_EQ(first.size(), 6u) << "the probe sends no frames";
  ASSERT_EQ(second.size(), 6u) << "the probe sends no frames";
  EXPECT_GT(*std::min_element(first.begin(), first.end()), *std::max_element(second.begin(), second.end()) + 10000)
      << ::testing::PrintToString(first) << " " << ::testing::PrintToString(second);
}

// In biplane the zoom key zooms the plane it serves and the other plane
// takes that plane's whole transform: both pictures show their middle 1.2
// times as large, the depth axis beside each counts 1.2 times the pixels a
// centimetre, and the key again gives both their whole field back.
TEST_F(BiplaneScreenFrames, TheZoomKeyZoomsBothPlanesAlike) {
  constexpr uint8_t kCtrl = 4;
  HObject sender;
  ASSERT_TRUE(UntilLive());
  sender.SendMail(HRTBIPOnOff::kObjectId, HRTBIPOnOff::kMail, ParaOp::kToggle, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == HBiPlaneSyncMode::kId; })) << std::hex << Mode();
  struct Plane {
    const char* name;
    int32_t image, view;
  };
  const Plane planes[] = {{"right", 3737, VIEW_ID_DUAL_B_RIGHT}, {"left", 3738, VIEW_ID_DUAL_B_LEFT}};
  const auto windowWidth = [](const Plane& p) {
    const auto* b = dynamic_cast<const HBCImg*>(FindObjectById(p.image));
    if (!b) return -1;
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    const HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(b->GetImgIndex());
    return r ? r->zoomWindow[2] - r->zoomWindow[0] : -1;
  };
  const auto pixelsPerCm = [](const Plane& p) {
    const auto* v = dynamic_cast<const HBImageView*>(FindObjectById(p.view));
    return v && v->GetDepthAxis() && v->GetDepthAxis()->GetVerticalAxis()
               ? v->GetDepthAxis()->GetVerticalAxis()->GetScale().pixelsPerUnit
               : 0.0;
  };
  double unzoomed[2] = {};
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(planes[i].name);
    ASSERT_TRUE(Eventually([&] { return pixelsPerCm(planes[i]) > 0; })) << "no depth axis";
    unzoomed[i] = pixelsPerCm(planes[i]);
    EXPECT_EQ(windowWidth(planes[i]), DSC_WIDTH);
  }
  Key(SDLK_z, kCtrl);
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(planes[i].name);
    EXPECT_TRUE(Eventually([&] { return std::abs(windowWidth(planes[i]) - DSC_WIDTH * 5 / 6) <= 2; }))
        << "the engine shows " << windowWidth(planes[i]) << " of " << DSC_WIDTH << " columns";
    EXPECT_TRUE(Eventually([&] { return std::fabs(pixelsPerCm(planes[i]) - unzoomed[i] * 1.2) < 0.01 * unzoomed[i]; }))
        << pixelsPerCm(planes[i]) << " pixels a centimetre, " << unzoomed[i] << " unzoomed";
  }
  Key(SDLK_z, kCtrl);
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(planes[i].name);
    EXPECT_TRUE(Eventually([&] { return windowWidth(planes[i]) == DSC_WIDTH; }));
    EXPECT_TRUE(Eventually([&] { return std::fabs(pixelsPerCm(planes[i]) - unzoomed[i]) < 0.01 * unzoomed[i]; }));
  }
}

// Back from the contrast display, the biplane switch gives each plane the
// display record its picture of the contrast display was kept with: the
// left plane the tissue picture's, the right one the contrast picture's,
// whose grey map was stepped there.
TEST_F(BiplaneScreenFrames, AfterContrastEachPlaneTakesItsPictureOfTheContrastDisplay) {
  constexpr int32_t kContrastKey = 53514, kGrayMapFunction = 53306;
  const auto grayMap = [](int32_t id) {
    const auto* b = dynamic_cast<const HBCImg*>(FindObjectById(id));
    return b ? b->GetDispParaRec().graySelection : -1;
  };
  HObject sender;
  ASSERT_TRUE(UntilLive());
  PressFunctionKey(sender, kContrastKey);
  ASSERT_TRUE(Eventually([] { return Mode() == HContrastMode::kId; })) << std::hex << Mode();
  const int32_t before = grayMap(3737);
  PressFunctionKey(sender, kGrayMapFunction);
  ASSERT_TRUE(Eventually([&] { return grayMap(3737) != before; })) << "the contrast picture's map did not step";
  const int32_t contrastMap = grayMap(3737);
  PressFunctionKey(sender, kContrastKey);
  ASSERT_TRUE(Eventually([] { return Mode() == HDispModeContext::kB1; })) << std::hex << Mode();
  const HImgParaBackup& kept = GetImgParaBackup();
  ASSERT_TRUE(kept.contrast[0].present && kept.contrast[1].present);
  ASSERT_EQ(kept.contrastDisp[1].graySelection, contrastMap);
  const int32_t tissueMap = kept.contrastDisp[0].graySelection;
  sender.SendMail(HRTBIPOnOff::kObjectId, HRTBIPOnOff::kMail, ParaOp::kToggle, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == HBiPlaneSyncMode::kId; })) << std::hex << Mode();
  EXPECT_EQ(grayMap(3738), tissueMap) << "the left plane";
  EXPECT_EQ(grayMap(3737), contrastMap) << "the right plane";
}

// The B values and the information line drawn again once a pattern (the M
// line of M/B) has brought up the screen's pattern layers, back in B, give
// the pixels of their first drawing: the text does not draw heavier.
TEST_F(ScreenFrames, TheValuesDrawAgainAsTheyFirstDrew) {
  ASSERT_TRUE(UntilLive());
  auto* screen = dynamic_cast<HAbstractScreen*>(FindObjectById(SCREEN_OBJECT_ID));
  ASSERT_TRUE(screen && screen->GetPatternManager());
  // The B value column and the line with the power and the safety indices.
  const HRect areas[] = {HRect(0, 60, 140, 240), OnScreen(FindObjectById(HMITIPanelCtrl::kObjectId))};
  const auto text = [&] {
    const std::vector<uint32_t> ui = SettledUiFrame();
    std::vector<uint32_t> out;
    for (const HRect& r : areas)
      for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) out.push_back(ui[size_t(y) * size_t(kScreenWidth) + size_t(x)]);
    return out;
  };
  ASSERT_FALSE(screen->GetPatternManager()->HasLayer(0)) << "the layers were up before the first drawing";
  const std::vector<uint32_t> first = text();
  ASSERT_NE(std::count(first.begin(), first.end(), 0u), static_cast<std::ptrdiff_t>(first.size())) << "no text";
  MKeysToMB();
  ASSERT_TRUE(Eventually([] { return FindObjectById(VIEW_ID_MB_B) != nullptr; })) << std::hex << Mode();
  ASSERT_TRUE(Eventually([&] { return screen->GetPatternManager()->HasLayer(0); })) << "no pattern layer came up";
  Key(SDLK_F1);
  ASSERT_TRUE(Eventually([] { return Mode() == HDispModeContext::kB1; })) << std::hex << Mode();
  ASSERT_TRUE(screen->GetPatternManager()->HasLayer(0));
  const std::vector<uint32_t> again = text();
  ASSERT_EQ(again.size(), first.size());
  size_t changed = 0;
  for (size_t i = 0; i < first.size(); ++i) changed += first[i] != again[i];
  EXPECT_EQ(changed, 0u) << "pixels of the values drawn otherwise than at first";
}

// The dual M/B display, entered from M/B with the dual key: both pairs
// stacked, each B picture at half its size with a depth axis at the
// picture's own scale, the second pair's M column showing the values it
// will scan with, and no stray label in the corner.
TEST_F(ScreenFrames, TheDualMBLayoutMatchesTheCommittedFrame) {
  constexpr uint8_t kCtrl = 4;
  MKeysToMB();
  Key(SDLK_d, kCtrl);
  ASSERT_TRUE(Eventually([] { return FindObjectById(VIEW_ID_MB_B_SECOND) != nullptr; })) << std::hex << Mode();
  std::vector<uint32_t> last;
  ASSERT_TRUE(Settle([this] { return UiFrame(); }, last));
  // Half the picture's pixels to the millimetre: the axis's ticks stand as
  // far apart as the picture's centimetres.
  auto* view = dynamic_cast<HBImageView*>(FindObjectById(VIEW_ID_MB_B));
  ASSERT_TRUE(view && view->GetDepthAxis());
  const double perCm = 0.5 * 10.0 / HDscCoefParam::GetInstance()->Area(0).m_PixelSize;
  EXPECT_NEAR(std::fabs(view->GetDepthAxis()->GetVerticalAxis()->GetScale().pixelsPerUnit), perCm, 0.02 * perCm);
  auto* first = dynamic_cast<HMImg*>(FindObjectById(HMImg::kObjectId));
  auto* second = dynamic_cast<HMImg*>(FindObjectById(HMImg::kSecondObjectId));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(second->GetParaRec().mDynamic, first->GetParaRec().mDynamic);
  EXPECT_NE(second->GetParaRec().mDynamic, 0) << "the second trace's column reads DR 0";
  ExpectGoldenFrame(AppGoldenPath("dual_mb.png"), last, kScreenWidth, kScreenHeight);

  // The right pair, empty until it first scans, takes its axis at the same
  // scale once the dual key hands it the scan; the M line the trackball
  // moves, down the middle of the active pair's B window, is drawn in the
  // moving colour and the standing pair's in the idle one, both ways.
  const auto lineColours = [&](const char* side) {
    const HLayoutInfoFile& l = HLayoutInfoFile::Instance();
    const std::string key = std::string("DualMBUp11Win");
    const int32_t x = l.GetValue((key + "StartX_" + side).c_str()) + l.GetValue((key + "Width_" + side).c_str()) / 2;
    const int32_t top = l.GetValue((key + "StartY_" + side).c_str());
    std::vector<uint32_t> seen;
    for (int32_t y = top; y < top + l.GetValue((key + "Height_" + side).c_str()); ++y)
      for (int32_t dx = -2; dx <= 2; ++dx)
        if (const uint32_t c = last[static_cast<size_t>(y) * kScreenWidth + x + dx] & 0xFFFFFF;
            c && std::find(seen.begin(), seen.end(), c) == seen.end())
          seen.push_back(c);
    return seen;
  };
  const std::vector<uint32_t> moving{static_cast<uint32_t>(Layout("Kavrin_MOVE_LINE_COLOR")) & 0xFFFFFF},
      idle{MARK_IDLE_COLOR};
  ASSERT_NE(moving, idle);
  EXPECT_EQ(lineColours("L"), moving);
  for (const auto& [mode, active, standing] : {std::tuple{0xC005, "R", "L"}, std::tuple{0xC002, "L", "R"}}) {
    SCOPED_TRACE(std::string("active pair ") + active);
    Key(SDLK_d, kCtrl);
    ASSERT_TRUE(Eventually([m = mode] { return Mode() == m; })) << std::hex << Mode();
    ASSERT_TRUE(Settle([this] { return UiFrame(); }, last));
    auto* right = dynamic_cast<HBImageView*>(FindObjectById(VIEW_ID_MB_B_SECOND));
    ASSERT_TRUE(right && right->GetDepthAxis());
    EXPECT_NEAR(std::fabs(right->GetDepthAxis()->GetVerticalAxis()->GetScale().pixelsPerUnit), perCm, 0.02 * perCm);
    EXPECT_EQ(lineColours(active), moving);
    EXPECT_EQ(lineColours(standing), idle);
  }
}

// Anatomical M beside B, entered with the AM key: the B picture keeps the
// left window with its depth axis and the edited line down its middle in
// the moving colour, the strip's window its axes and values on the right.
// The panorama's result display, reached from the main menu's "Lorvex"
// row, Update, a second of the simulated hand's sweep and Update again:
// the result's menu, its prompt and what stands over the panorama. The
// panorama itself lies under the interface's layer: how far the hand went
// in that second is the host's speed, measured by the wide-view cases.
TEST_F(ScreenFrames, TheWideViewResultMatchesTheCommittedFrame) {
  HObject sender;
  const auto update = [&] {
    PostUiInput(HModeKeyCtrl::kUpdateItem, UI_CLICK, 0);
    Pump();
  };
  PressFunctionKey(sender, MENU_FUNC_LORVEX);
  ASSERT_TRUE(Eventually([] { return Mode() == HWideViewCaptureMode::kId; })) << std::hex << Mode();
  update();
  ASSERT_TRUE(UntilProbeSent(kFreshCineFrames)) << "the probe sends nothing";
  update();
  ASSERT_TRUE(Eventually([] { return Mode() == HWideViewReconstructMode::kId; })) << "no result display " << std::hex
                                                                                 << Mode();
  ExpectGoldenFrame(AppGoldenPath("wide_view_result.png"), SettledUiFrame(), kScreenWidth, kScreenHeight);
}

TEST_F(ScreenFrames, TheAnatomicalMAndBLayoutMatchesTheCommittedFrame) {
  Pump();
  PostUiInput(IMG_FUNC_AM, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0xA000; })) << std::hex << Mode();
  const HViewRect picture = [] {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    return HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
  }();
  ASSERT_GT(picture.Width(), 0);
  const auto moving = static_cast<uint32_t>(Layout("Kavrin_MOVE_LINE_COLOR")) & 0xFFFFFF;
  const auto lineRows = [&](const std::vector<uint32_t>& ui) {
    int32_t rows = 0;
    for (int32_t y = picture.top; y < picture.bottom; ++y)
      for (int32_t x = picture.left; x < picture.right; ++x)
        if ((ui[static_cast<size_t>(y) * kScreenWidth + x] & 0xFFFFFF) == moving) {
          EXPECT_NEAR(x, (picture.left + picture.right) / 2, 8) << "row " << y;
          ++rows;
          break;
        }
    return rows;
  };
  std::vector<uint32_t> last;
  ASSERT_TRUE(Eventually([&] { return Settle([this] { return UiFrame(); }, last) && lineRows(last) > 0; }))
      << "no line drawn over the picture";
  EXPECT_GT(lineRows(last), picture.Height() / 2);
  ExpectGoldenFrame(AppGoldenPath("amb.png"), last, kScreenWidth, kScreenHeight);
}

// The M trace alone and the PW spectrum alone, each reached from its pair
// with B by the display-format key: the strip's view, its axes and scale
// fill the image area.
TEST_F(ScreenFrames, TheSingleTraceDisplaysMatchTheCommittedFrames) {
  struct Case {
    const char* golden;
    std::vector<int32_t> keys;
    int32_t format;
    int32_t pairMode, singleMode;
  };
  const Case cases[] = {
      {"single_m.png", {SDLK_F2, SDLK_F2}, IMG_FUNC_MB_FORMAT, 0x2001, 0x3000},
      {"single_pw.png", {SDLK_F5, SDLK_F5, SDLK_F6}, IMG_FUNC_PWB_FORMAT, 0x4004, 0x400D},
  };
  // Between the value column and the thumbnails, under the top bar.
  constexpr int32_t kAreaLeft = 140, kAreaTop = 60, kAreaRight = 845, kAreaBottom = 640;
  HObject sender;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    for (const int32_t key : c.keys) Key(key);
    ASSERT_EQ(Mode(), c.pairMode);
    for (int32_t step = 0; step < 3; ++step) PressFunctionKey(sender, c.format);
    ASSERT_EQ(Mode(), c.singleMode);
    std::vector<uint32_t> last;
    EXPECT_TRUE(Settle([this] { return UiFrame(); }, last));
    // The image area only: the value column left of it shows the PW gate
    // wherever an earlier program left it.
    std::vector<uint32_t> area;
    for (int32_t y = kAreaTop; y < kAreaBottom; ++y)
      for (int32_t x = kAreaLeft; x < kAreaRight; ++x) area.push_back(last[size_t(y) * size_t(kScreenWidth) + size_t(x)]);
    ExpectGoldenFrame(AppGoldenPath(c.golden), area, kAreaRight - kAreaLeft, kAreaBottom - kAreaTop);
    Key(SDLK_F1);
    ASSERT_EQ(Mode(), 0x1101);
  }
}

}  // namespace
