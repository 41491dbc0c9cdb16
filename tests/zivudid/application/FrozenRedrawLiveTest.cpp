// A frozen B picture in the whole running program on the simulated probe:
// the "Gray Map" and "Colorize Map" keys change the picture on the screen
// there and then, each press drawing it again once, from the frame it
// stands at; a press that changes no display table draws nothing. The cine
// page's "Colorize Map" and "Colorize" tint the picture the mode is about,
// and the Colorize lamp follows the tint. The cine page's keys on the
// soft-key bar move the frame the screen shows and mark the range. In cine
// compare the tint follows the side it is set on, and leaving takes the
// controlled side's into B.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "CineBars.h"
#include "LiveDisplayFixture.h"
#include "SavedStills.h"
#include "support/ImageArea.h"
#include "zivudid/application/Gui/HMultiButtonElem.h"
#include "zivudid/application/Gui/HMultiButtonResManager.h"
#include "zivudid/application/Gui/HParamMultiButton.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/cine/HCinePlayerCtrl.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBeGeomTransPara.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/marks/HModeKeyCtrl.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgDisplayRenderer.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"

namespace {

class FrozenRedraw : public LiveDisplayFixture {
 protected:
  static constexpr int32_t kGrayMapFunction = 53306, kTintFunction = 53303;
  static constexpr int32_t kCineTintMapFunction = 53469, kCineTintFunction = 53468;
  FrozenRedraw() : LiveDisplayFixture(WithProbeDataAndProgramFolder) {}
  static int64_t Rendered() { return HImgDisplayRenderer::GetInstance()->RenderedCount(); }
  static HBCImg* Image(int32_t index = 0) {
    return dynamic_cast<HBCImg*>(FindObjectById(HBackendControllers::kFirstBImageId + index));
  }
  // A side of the cine compare: a picture of its own while the compare stands.
  static HBCImg* Side(int32_t side) { return dynamic_cast<HBCImg*>(FindObjectById(3914 + side)); }
  // The picture rectangle of a B area as the engine draws it now.
  static HViewRect AreaRect(int32_t area) {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    return HBeImgParam::GetInstance()->GetRecord(area)->imageRect;
  }
  std::vector<uint32_t> Picture() const { return ScreenArea::Pixels(rect); }
  static bool Tinted(const std::vector<uint32_t>& picture) {
    for (const uint32_t p : picture)
      if (((p >> 16) & 0xFF) != (p & 0xFF)) return true;
    return false;
  }
  static bool ColorizeLit() {
    HFuncItem item;
    GetFuncItemCatalog().Find(item, kCineTintFunction);
    return (item.flags & FUNC_FLAG_OFF) == 0;
  }
  // The share of pixels two pictures of one size hold alike.
  static double Share(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    size_t same = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) same += a[i] == b[i];
    return a.empty() || a.size() != b.size() ? 0.0 : static_cast<double>(same) / static_cast<double>(a.size());
  }
  // The dual display scanning its right picture, whose loop (and the left
  // one's, standing beside it) is frozen.
  void FreezeTheRightPicturesLoop() {
    Key(SDLK_d, kCtrl);
    ASSERT_TRUE(Eventually([] { return Mode() == 0x1211; })) << std::hex << Mode();
    ASSERT_TRUE(Eventually([] { return StoredFrames(CINE_KIND_2D, 0) > 10; }));
    Key(SDLK_d, kCtrl);
    ASSERT_TRUE(Eventually([] { return Mode() == 0x1212; })) << std::hex << Mode();
    ASSERT_TRUE(Eventually([] { return StoredFrames(CINE_KIND_2D, 1) > 12; }));
    ToggleFreeze();
    ASSERT_TRUE(Eventually(Frozen));
    Pump();
  }
  // Ctrl+S writes one frozen cine; scanning on in single B (the display's
  // own cines split in one), its thumbnail opens it frozen in mode.
  void SaveAndOpenOverSingleB(intptr_t mode) {
    Key(SDLK_s, kCtrl);
    ASSERT_TRUE(Eventually([&] { return SavedCines() == 1; })) << "no cine saved";
    ToggleFreeze();
    ASSERT_TRUE(Eventually([] { return !Frozen(); }));
    if (Mode() != 0x1101) Key(SDLK_F1);
    ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; })) << std::hex << Mode();
    HImageListWindow* strip = ImageStrip();
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(Eventually([&] { return strip->GetThumbCtrl()->GetRowCount() == 1; })) << "no thumbnail";
    ActivateStripThumbnail(*strip);
    ASSERT_TRUE(Eventually([mode] { return Frozen() && Mode() == mode; }))
        << "the file is not opened: " << std::hex << Mode();
    Pump();
  }
  // The player shows the frame, as the screen shows it.
  bool ShownAt(HCinePlayer* player, int32_t frame) {
    player->SetCurrent(frame);
    Pump();
    return Eventually([&] { return player->GetShown() == frame; });
  }
  // The frozen cines saved under the root.
  int32_t SavedCines() const {
    int32_t n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root.Path()))
      n += e.path().extension() == ".MFR";
    return n;
  }
  static HCinePlayerCtrl* Control() {
    return dynamic_cast<HCinePlayerCtrl*>(FindObjectById(HCinePlayerCtrl::kObjectId));
  }
  HViewRect rect{};
};

TEST_F(FrozenRedraw, TheMapKeysRedrawTheFrozenPictureOnceAPress) {
  ExpectBImaging(rect);
  ASSERT_NE(Image(), nullptr);
  const int64_t live = Rendered();
  ASSERT_TRUE(Eventually([&] { return Rendered() > live + 3; })) << "no pictures come";
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  ASSERT_FALSE(Image()->IsLive());
  Pump();
  const int64_t frozen = Rendered();
  const std::vector<uint32_t> before = Picture();

  // The batch ends after the thread drew the picture again: nothing is
  // waited for.
  const int32_t map = Image()->GetDispParaRec().graySelection;
  Press(kGrayMapFunction);
  ASSERT_NE(Image()->GetDispParaRec().graySelection, map);
  EXPECT_EQ(Rendered(), frozen + 1) << "not drawn again once";
  const std::vector<uint32_t> mapped = Picture();
  EXPECT_NE(mapped, before) << "the frozen picture kept its old map";
  EXPECT_FALSE(Tinted(mapped));

  Press(kTintFunction);
  ASSERT_NE(Image()->GetDispParaRec().pseudoColorOn, 0);
  EXPECT_EQ(Rendered(), frozen + 2);
  EXPECT_TRUE(Tinted(Picture())) << "the tint did not reach the frozen picture";

  // The picture is drawn again from the frame it stands at: stepped past
  // the last tint and round to the first map, it is the picture of before.
  const int64_t tinted = Rendered();
  int32_t presses = 0;
  for (; Image()->GetDispParaRec().pseudoColorOn != 0 && presses < 40; ++presses) Press(kTintFunction);
  for (; Image()->GetDispParaRec().graySelection != map && presses < 80; ++presses) Press(kGrayMapFunction);
  ASSERT_EQ(Image()->GetDispParaRec().pseudoColorOn, 0);
  ASSERT_EQ(Image()->GetDispParaRec().graySelection, map);
  EXPECT_EQ(Rendered(), tinted + presses);
  EXPECT_EQ(Picture(), before);

  // The cine page's keys reach the B picture's tint: the map key chooses
  // the first tint and switches it on, the switch turns it off again.
  EXPECT_FALSE(ColorizeLit());
  Press(kCineTintMapFunction);
  EXPECT_EQ(Image()->GetDispParaRec().pseudoColorOn, 1);
  EXPECT_EQ(Image()->GetDispParaRec().pseudoColorMap, 1);
  EXPECT_TRUE(Tinted(Picture())) << "the cine page's map key did not tint the frozen picture";
  EXPECT_TRUE(ColorizeLit());
  Press(kCineTintFunction);
  EXPECT_EQ(Image()->GetDispParaRec().pseudoColorOn, 0);
  EXPECT_EQ(Picture(), before);
  EXPECT_FALSE(ColorizeLit());
  EXPECT_EQ(Rendered(), tinted + presses + 2);

  // No display table changed, nothing drawn.
  const int64_t still = Rendered();
  Pump();
  EXPECT_EQ(Rendered(), still);
}

// The frozen cine's keys, pressed on the soft-key bar: the jumps put the
// last and the first frame on the screen, the manual play keys one frame on
// and back; the range marks are set at the frame on show; "Auto Play" shows
// the speed it plays at and the frames move on by themselves.
TEST_F(FrozenRedraw, TheCineKeysOfTheBarMoveTheFrameOnTheScreenAndMarkTheRange) {
  constexpr int32_t kSetFirst = 53385, kSetEnd = 53386, kAutoPlay = 53387, kJumpFirst = 53733, kJumpLast = 53734,
                    kForward = 53781, kBackward = 53782;
  const auto key = [](int32_t funcId) -> HMultiButtonElem* {
    auto* bar = dynamic_cast<HMultiButtonResManager*>(FindObjectById(SOFTKEY_BAR_ID));
    for (int32_t r = 0; bar && r < bar->GetRowCount(); ++r)
      for (int32_t c = 0; c < SOFTKEY_COLUMNS; ++c)
        if (HMultiButtonElem* k = bar->GetKey(r, c); k && k->GetFunctionId() == funcId) return k;
    return nullptr;
  };
  const auto press = [&](int32_t funcId, int32_t times = 1) {
    for (int32_t i = 0; i < times; ++i) {
      key(funcId)->Press(0);
      Pump();
    }
  };
  ExpectBImaging(rect);
  ASSERT_TRUE(Eventually([] { return StoredFrames(CINE_KIND_2D) >= 12; }));
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  ASSERT_TRUE(Eventually([&] {
    for (int32_t id : {kSetFirst, kSetEnd, kAutoPlay, kJumpFirst, kJumpLast, kForward, kBackward})
      if (!key(id) || key(id)->IsDisabled()) return false;
    return ShownCineBars().size() == 1;
  })) << "the cine page's keys are not on the bar";
  HCineProgressGraph* bar = ShownCineBars()[0];
  auto* control = dynamic_cast<HCinePlayerCtrl*>(FindObjectById(HCinePlayerCtrl::kObjectId));
  ASSERT_TRUE(control && control->GetPlayer());
  HCinePlayer* player = control->GetPlayer();
  const int32_t first = player->GetFirst(), last = player->GetLast();
  ASSERT_GE(last - first, 8);
  ASSERT_EQ(player->GetCurrent(), last) << "a fresh freeze stands at its last frame";
  // The frame the keys ask for is the one the player draws; the picture
  // and the cine bar's text under it are checked beside.
  const auto shows = [&](int32_t frame) {
    return Eventually([&] { return player->GetCurrent() == frame && player->GetShown() == frame; });
  };
  Pump();
  const std::vector<uint32_t> atLast = Picture();
  // The cine bar's text under the picture: the frame on show.
  const auto label = [bar] { return std::string(bar->GetLabel()->GetText()); };
  const std::string labelAtLast = label();
  press(kJumpFirst);
  ASSERT_TRUE(shows(first)) << "at frame " << player->GetCurrent();
  EXPECT_TRUE(Eventually([&] { return Picture() != atLast; })) << "the picture stays the last frame's";
  EXPECT_TRUE(Eventually([&] { return label() != labelAtLast; })) << "the cine bar still reads " << labelAtLast;
  const std::vector<uint32_t> atFirst = Picture();
  press(kForward, 2);
  EXPECT_TRUE(shows(first + 2)) << "at frame " << player->GetCurrent();
  EXPECT_TRUE(Eventually([&] { return Picture() != atFirst; }));
  press(kBackward, 2);
  EXPECT_TRUE(shows(first)) << "at frame " << player->GetCurrent();
  EXPECT_TRUE(Eventually([&] { return Picture() == atFirst; })) << "back at the first frame, not its picture";
  press(kJumpLast);
  EXPECT_TRUE(shows(last)) << "at frame " << player->GetCurrent();
  EXPECT_TRUE(Eventually([&] { return Picture() == atLast; })) << "at the last frame, not its picture";
  EXPECT_TRUE(Eventually([&] { return label() == labelAtLast; })) << "the cine bar reads " << label();

  // The range: its end three frames back, its start two frames on.
  press(kBackward, 3);
  ASSERT_TRUE(shows(last - 3));
  press(kSetEnd);
  EXPECT_EQ(player->GetRangeEnd(), last - 3);
  press(kJumpFirst);
  press(kForward, 2);
  ASSERT_TRUE(shows(first + 2));
  press(kSetFirst);
  EXPECT_EQ(player->GetRangeStart(), first + 2);
  EXPECT_EQ(player->GetRangeEnd(), last - 3) << "the start mark moved the end";
  EXPECT_EQ(bar->GetPlayer()->GetRegionStart(), first + 2) << "the cine bar's range";
  EXPECT_EQ(bar->GetPlayer()->GetRegionEnd(), last - 3) << "the cine bar's range";

  // Still, the speed key shows nought; a press plays the cine, and the key
  // shows the speed it plays at.
  auto* speed = dynamic_cast<HParamMultiButton*>(key(kAutoPlay));
  ASSERT_NE(speed, nullptr);
  const auto speedText = [speed] { return std::string(speed->GetValueText() ? speed->GetValueText() : ""); };
  EXPECT_EQ(speedText(), " X 0");
  TickTimer ticks;
  ASSERT_TRUE(ticks.started);
  const int32_t still = player->GetCurrent();
  press(kAutoPlay);
  EXPECT_TRUE(Eventually([&] { return player->GetCurrent() != still; })) << "the cine does not play";
  const std::string texts[] = {" X 0", " X 1/4", " X 1/2", " X 1", " X 2", " X 3"};
  const int32_t index = player->GetSpeedIndex() + 1;
  ASSERT_GT(index, 0);
  ASSERT_LT(index, 6);
  EXPECT_TRUE(Eventually([&] { return speedText() == texts[index]; })) << "the key shows " << speedText();
}

// Cine compare of the frozen B loop: the tint set on the second side
// colours that side alone; leaving with it controlled (by the compare
// switch, or by unfreezing), the B picture shows by its display record,
// frozen and live on, and the second area's picture has its own record
// back. Entered again, both sides show by the B picture's record.
TEST_F(FrozenRedraw, LeavingCineCompareShowsBByTheControlledSidesDisplayRecord) {
  ExpectBImaging(rect);
  ASSERT_TRUE(Eventually([] { return StoredFrames(CINE_KIND_2D) > 10; }));
  ASSERT_FALSE(Tinted(Picture()));
  const uint8_t ownTint = Image(1)->GetDispParaRec().pseudoColorOn;
  ASSERT_EQ(ownTint, 0);
  const auto compare = [this](bool on) {
    PostUiInput(IMG_FUNC_CINE_COMPARE, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([on] { return Mode() == (on ? 0xB000 : 0x1101); })) << std::hex << Mode();
    Pump();
  };
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  compare(true);
  const HViewRect left = AreaRect(0), right = AreaRect(1);
  ASSERT_GT(right.Width(), 0);
  ASSERT_NE(left.left, right.left);
  PostUiInput(HModeKeyCtrl::kUpdateItem, UI_CLICK, 0);
  Pump();
  Press(kTintFunction);
  ASSERT_EQ(Side(1)->GetDispParaRec().pseudoColorOn, 1) << "the tint key does not reach the controlled side";
  EXPECT_EQ(Side(0)->GetDispParaRec().pseudoColorOn, 0);
  EXPECT_TRUE(Eventually([&] { return Tinted(ScreenArea::Pixels(right)); })) << "the controlled side is not tinted";
  EXPECT_FALSE(Tinted(ScreenArea::Pixels(left))) << "the other side took the tint";

  compare(false);
  EXPECT_EQ(Image(0)->GetDispParaRec().pseudoColorOn, 1) << "B does not show by the controlled side's record";
  EXPECT_EQ(Image(1)->GetDispParaRec().pseudoColorOn, ownTint) << "the second area keeps the compare's record";
  EXPECT_TRUE(Eventually([&] { return Tinted(Picture()); })) << "the frozen B picture is not tinted";
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  const int64_t drawn = Rendered();
  ASSERT_TRUE(Eventually([&] { return Rendered() > drawn + 3; })) << "no live pictures come";
  EXPECT_TRUE(Tinted(Picture())) << "live B is not tinted";
  EXPECT_EQ(Image(0)->GetDispParaRec().pseudoColorOn, 1);

  // Again: both sides start by B's tinted record; the second side's tint
  // taken off there and the loop unfrozen with that side controlled, live B
  // is grey again and the second area has its own record back.
  ASSERT_TRUE(Eventually([] { return StoredFrames(CINE_KIND_2D) > 10; }));
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  compare(true);
  EXPECT_EQ(Side(1)->GetDispParaRec().pseudoColorOn, 1);
  EXPECT_TRUE(Eventually([&] { return Tinted(ScreenArea::Pixels(left)) && Tinted(ScreenArea::Pixels(right)); }))
      << "a side is not shown by B's record";
  PostUiInput(HModeKeyCtrl::kUpdateItem, UI_CLICK, 0);
  Pump();
  for (int32_t presses = 0; Side(1)->GetDispParaRec().pseudoColorOn != 0 && presses < 40; ++presses)
    Press(kTintFunction);
  ASSERT_EQ(Side(1)->GetDispParaRec().pseudoColorOn, 0);
  EXPECT_TRUE(Eventually([&] { return !Tinted(ScreenArea::Pixels(right)); })) << "the second side stays tinted";
  EXPECT_TRUE(Tinted(ScreenArea::Pixels(left))) << "the first side lost its tint";
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen() && Mode() == 0x1101; })) << std::hex << Mode();
  EXPECT_EQ(Image(0)->GetDispParaRec().pseudoColorOn, 0) << "B does not show by the controlled side's record";
  EXPECT_EQ(Image(1)->GetDispParaRec().pseudoColorOn, ownTint);
  const int64_t again = Rendered();
  ASSERT_TRUE(Eventually([&] { return Rendered() > again + 3; })) << "no live pictures come";
  EXPECT_FALSE(Tinted(Picture())) << "live B is still tinted";
}

// A still of cine compare with the second side controlled, opened after
// the first side was controlled again and the compare left: its review
// shows both pictures with the second side controlled, so that the tint
// key reaches the right picture, which is drawn tinted, and leaves the
// left one grey.
TEST_F(FrozenRedraw, AStillOfCineCompareOpensWithItsControlledSide) {
  ExpectBImaging(rect);
  ASSERT_TRUE(Eventually([] { return StoredFrames(CINE_KIND_2D) > 10; }));
  const auto compare = [this](bool on) {
    PostUiInput(IMG_FUNC_CINE_COMPARE, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([on] { return Mode() == (on ? 0xB000 : 0x1101); })) << std::hex << Mode();
    Pump();
  };
  const auto update = [this] {
    PostUiInput(HModeKeyCtrl::kUpdateItem, UI_CLICK, 0);
    Pump();
  };
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  compare(true);
  update();
  Key(SDLK_F10);
  ASSERT_TRUE(Eventually([&] { return !SavedStills(root.Path()).empty(); })) << "no still saved";
  update();
  compare(false);
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  HImageListWindow* strip = ImageStrip();
  ASSERT_NE(strip, nullptr);
  ASSERT_TRUE(Eventually([&] { return strip->GetThumbCtrl()->GetRowCount() == 1; }));
  ActivateStripThumbnail(*strip);
  ASSERT_TRUE(Eventually([] { return Frozen() && Mode() == 0xB001; })) << std::hex << Mode();
  Pump();
  const HViewRect left = AreaRect(0), right = AreaRect(1);
  ASSERT_NE(left.left, right.left);
  ASSERT_EQ(Image(0)->GetDispParaRec().pseudoColorOn, 0);
  ASSERT_EQ(Image(1)->GetDispParaRec().pseudoColorOn, 0);
  Press(kTintFunction);
  Pump();
  EXPECT_EQ(Image(1)->GetDispParaRec().pseudoColorOn, 1) << "the tint key does not reach the right picture";
  EXPECT_EQ(Image(0)->GetDispParaRec().pseudoColorOn, 0) << "the left picture took the tint";
  EXPECT_FALSE(Tinted(ScreenArea::Pixels(left))) << "the left picture is drawn tinted";
  // The right picture reviews the still's second side: its tint is drawn.
  EXPECT_NE(Image(1)->GetCineObject(), nullptr) << "the right picture has no cine to review";
  EXPECT_TRUE(Eventually([&] { return Tinted(ScreenArea::Pixels(right)); })) << "the right picture is drawn grey";
}

// A frozen cine saved in cine compare with the second side controlled and
// stood three frames back: its thumbnail opens one B cine of the compared
// loop, at the frame that side stood at, not the first side's, and steps on
// through the loop's frames.
TEST_F(FrozenRedraw, AFrozenCineOfCineCompareReviewsItsControlledSide) {
  ExpectBImaging(rect);
  ASSERT_TRUE(Eventually([] { return StoredFrames(CINE_KIND_2D) > 10; }));
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  HCinePlayerCtrl* control = Control();
  ASSERT_TRUE(control && control->GetPlayer());
  // The frozen loop's pictures at its last frame and three before it.
  HCinePlayer* bPlayer = control->GetPlayer();
  const int32_t frames = bPlayer->GetFrameCount(), last = bPlayer->GetLast();
  ASSERT_GE(frames, 8);
  ASSERT_TRUE(ShownAt(bPlayer, last - 3));
  const std::vector<uint32_t> atBack = Picture();
  ASSERT_TRUE(ShownAt(bPlayer, last));
  const std::vector<uint32_t> atLast = Picture();
  ASSERT_NE(atBack, atLast) << "two frames of the loop look alike";

  PostUiInput(IMG_FUNC_CINE_COMPARE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0xB000; })) << std::hex << Mode();
  Pump();
  PostUiInput(HModeKeyCtrl::kUpdateItem, UI_CLICK, 0);
  Pump();
  HCinePlayer* side = control->GetPlayer();
  ASSERT_NE(side, nullptr);
  ASSERT_EQ(side->GetCurrent(), last) << "the second side starts elsewhere";
  ASSERT_TRUE(ShownAt(side, last - 3));
  Key(SDLK_s, kCtrl);
  ASSERT_TRUE(Eventually([&] { return SavedCines() == 1; })) << "no cine saved in compare";
  PostUiInput(IMG_FUNC_CINE_COMPARE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; })) << std::hex << Mode();
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  HImageListWindow* strip = ImageStrip();
  ASSERT_NE(strip, nullptr);
  ASSERT_TRUE(Eventually([&] { return strip->GetThumbCtrl()->GetRowCount() == 1; })) << "no thumbnail";
  ActivateStripThumbnail(*strip);
  ASSERT_TRUE(Eventually([] { return Frozen() && Mode() == 0x1101; })) << std::hex << Mode();
  Pump();
  HCinePlayer* review = control->GetPlayer();
  ASSERT_NE(review, nullptr);
  EXPECT_EQ(review->GetFrameCount(), frames) << "the file holds another cine";
  EXPECT_EQ(review->GetCurrent() - review->GetFirst(), last - 3 - bPlayer->GetFirst())
      << "the review stands where the first side stood";
  // Nine pixels in ten the same: the picture of the frame side two showed.
  ASSERT_LT(Share(atBack, atLast), 0.9) << "the two frames are too alike to tell apart";
  EXPECT_TRUE(Eventually([&] { return Share(Picture(), atBack) > 0.9; }))
      << "the review shows " << Share(Picture(), atBack) << " of side two's frame, " << Share(Picture(), atLast)
      << " of side one's";
  // Stepped on to the loop's end: the last frame's picture.
  ASSERT_TRUE(ShownAt(review, review->GetLast()));
  EXPECT_TRUE(Eventually([&] { return Share(Picture(), atLast) > 0.9; })) << Share(Picture(), atLast);
}

// The compare's sides are pictures of their own: the left/right flip set on
// the second side (drawn where the second area's picture stands) turns that
// side's picture and the engine area it is drawn in, while the second area's
// own picture keeps its transform; leaving, the area is drawn by that
// picture's transform again and the side's pictures are gone.
TEST_F(FrozenRedraw, ACompareSidesFlipIsItsOwnAndLeavesTheMainPictureAsItWas) {
  ExpectBImaging(rect);
  ASSERT_TRUE(Eventually([] { return StoredFrames(CINE_KIND_2D) > 10; }));
  const auto mirrored = [](int32_t area) {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    return HDscCoefParam::GetInstance()->Area(area).m_bMirrorH != 0;
  };
  const auto flipped = [](const HBCImg* image) { return image->GetGeomTrans()->GetRecord().flags[0] != 0; };
  ASSERT_FALSE(flipped(Image(1)));
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  PostUiInput(IMG_FUNC_CINE_COMPARE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0xB000; })) << std::hex << Mode();
  Pump();
  ASSERT_NE(Side(1), nullptr) << "no picture of its own for the second side";
  EXPECT_EQ(Side(1)->GetImgIndex(), Image(1)->GetImgIndex()) << "drawn elsewhere than the second area";
  const HViewRect right = AreaRect(1);
  ASSERT_GT(right.Width(), 0);
  PostUiInput(HModeKeyCtrl::kUpdateItem, UI_CLICK, 0);
  Pump();
  HObject().SendMail(B_TRANSMITTER_ID, HBeGeomTransPara::kFlipHMail, ParaOp::kToggle, 0);
  Pump();
  EXPECT_TRUE(flipped(Side(1))) << "the flip does not reach the controlled side";
  EXPECT_TRUE(mirrored(1)) << "the side's engine area is not mirrored";
  EXPECT_FALSE(flipped(Image(1))) << "the second area's own picture took the side's flip";
  EXPECT_FALSE(flipped(Image(0)));

  PostUiInput(IMG_FUNC_CINE_COMPARE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; })) << std::hex << Mode();
  Pump();
  EXPECT_EQ(FindObjectById(3914), nullptr);
  EXPECT_EQ(FindObjectById(3915), nullptr);
  EXPECT_FALSE(flipped(Image(1))) << "the second area's picture keeps the compare's flip";
  EXPECT_FALSE(mirrored(1)) << "the second area is drawn by the side's transform";
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
}

// The B loop frozen under a tint and compared: both sides start from B's
// display record, so both pictures are drawn tinted, the second one too.
TEST_F(FrozenRedraw, CineCompareOfATintedLoopTintsBothSides) {
  ExpectBImaging(rect);
  ASSERT_TRUE(Eventually([] { return StoredFrames(CINE_KIND_2D) > 10; }));
  Press(kTintFunction);
  ASSERT_EQ(Image(0)->GetDispParaRec().pseudoColorOn, 1);
  const int64_t drawn = Rendered();
  ASSERT_TRUE(Eventually([&] { return Rendered() > drawn + 3 && Tinted(Picture()); })) << "live B is not tinted";
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  PostUiInput(IMG_FUNC_CINE_COMPARE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0xB000; })) << std::hex << Mode();
  Pump();
  const HViewRect left = AreaRect(0), right = AreaRect(1);
  ASSERT_GT(right.Width(), 0);
  ASSERT_NE(left.left, right.left);
  EXPECT_EQ(Side(1)->GetDispParaRec().pseudoColorOn, 1) << "the second side does not take B's record";
  EXPECT_TRUE(Eventually([&] { return Tinted(ScreenArea::Pixels(left)); })) << "the first side is not tinted";
  EXPECT_TRUE(Eventually([&] { return Tinted(ScreenArea::Pixels(right)); })) << "the second side is not tinted";
  // The second side controlled and drawn again: still tinted.
  PostUiInput(HModeKeyCtrl::kUpdateItem, UI_CLICK, 0);
  Pump();
  EXPECT_TRUE(Eventually([&] { return Tinted(ScreenArea::Pixels(right)); })) << "the controlled second side is grey";
  EXPECT_TRUE(Tinted(ScreenArea::Pixels(left))) << "the first side lost its tint";
}

// A frozen cine of the dual display, saved from either picture's loop,
// opened while a single picture scans: its display comes back with both
// pictures' frames where they stood (before, the second picture had no
// partition to take its frames and nothing opened).
TEST_F(FrozenRedraw, ADualDisplaysCineOpensOverASinglePicturesLiveScan) {
  ExpectBImaging(rect);
  ASSERT_NO_FATAL_FAILURE(FreezeTheRightPicturesLoop());
  const HViewRect left = AreaRect(0), right = AreaRect(1);
  ASSERT_NE(left.left, right.left);
  const std::vector<uint32_t> leftShown = ScreenArea::Pixels(left), rightShown = ScreenArea::Pixels(right);
  ASSERT_LT(Share(leftShown, rightShown), 0.9) << "the two loops stand on alike pictures";
  ASSERT_NO_FATAL_FAILURE(SaveAndOpenOverSingleB(0x1212));
  EXPECT_TRUE(Eventually([&] { return Share(ScreenArea::Pixels(right), rightShown) > 0.9; }))
      << "the right picture shows " << Share(ScreenArea::Pixels(right), rightShown) << " of its saved frame";
  EXPECT_TRUE(Eventually([&] { return Share(ScreenArea::Pixels(left), leftShown) > 0.9; }))
      << "the left picture shows " << Share(ScreenArea::Pixels(left), leftShown) << " of its saved frame";
}

// Cine compare of the second picture's loop (frozen dual display, B on the
// right picture): both sides start on its frame, the second side steps
// alone; Ctrl+S with it three frames back keeps that side, which opens,
// over single B scanning, as the second picture's B review at the frame
// that side stood at.
TEST_F(FrozenRedraw, CineCompareOfTheSecondPicturesLoopSavesTheControlledSide) {
  ExpectBImaging(rect);
  ASSERT_NO_FATAL_FAILURE(FreezeTheRightPicturesLoop());
  Key(SDLK_F1);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1102; })) << std::hex << Mode();
  Pump();
  const HViewRect own = AreaRect(1);
  HCinePlayerCtrl* control = Control();
  ASSERT_TRUE(control && control->GetPlayer());
  HCinePlayer* bPlayer = control->GetPlayer();
  const int32_t frames = bPlayer->GetFrameCount(), first = bPlayer->GetFirst(), last = bPlayer->GetLast();
  ASSERT_GE(frames, 8);
  ASSERT_TRUE(ShownAt(bPlayer, last - 3));
  const std::vector<uint32_t> atBack = ScreenArea::Pixels(own);
  ASSERT_TRUE(ShownAt(bPlayer, last));
  const std::vector<uint32_t> atLast = ScreenArea::Pixels(own);
  ASSERT_LT(Share(atBack, atLast), 0.9) << "the two frames are too alike to tell apart";

  PostUiInput(IMG_FUNC_CINE_COMPARE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0xB000; })) << std::hex << Mode();
  Pump();
  const HViewRect sides[2] = {AreaRect(0), AreaRect(1)};
  ASSERT_NE(sides[0].left, sides[1].left);
  EXPECT_GT(Share(ScreenArea::Pixels(sides[0]), ScreenArea::Pixels(sides[1])), 0.99)
      << "the sides start on two frames of the loop";
  PostUiInput(HModeKeyCtrl::kUpdateItem, UI_CLICK, 0);
  Pump();
  HCinePlayer* side = control->GetPlayer();
  ASSERT_NE(side, nullptr);
  ASSERT_EQ(side->GetCurrent(), last) << "the second side starts elsewhere";
  const std::vector<uint32_t> firstSide = ScreenArea::Pixels(sides[0]);
  ASSERT_TRUE(ShownAt(side, last - 3));
  EXPECT_EQ(ScreenArea::Pixels(sides[0]), firstSide) << "the first side moved with the second";
  EXPECT_LT(Share(ScreenArea::Pixels(sides[1]), firstSide), 0.9) << "the second side does not show its frame";
  ASSERT_NO_FATAL_FAILURE(SaveAndOpenOverSingleB(0x1102));
  HCinePlayer* review = control->GetPlayer();
  ASSERT_NE(review, nullptr);
  EXPECT_EQ(review->GetFrameCount(), frames) << "the file holds another cine";
  EXPECT_EQ(review->GetCurrent() - review->GetFirst(), last - 3 - first) << "the review stands elsewhere";
  EXPECT_TRUE(Eventually([&] { return Share(ScreenArea::Pixels(AreaRect(1)), atBack) > 0.9; }))
      << "the review shows " << Share(ScreenArea::Pixels(AreaRect(1)), atBack) << " of the second side's frame";
}

// A single picture's frozen cine opened while the dual display scans its
// right picture: reviewed in single B; unfrozen, the dual display comes
// back with its two pictures, the right one scanning again.
TEST_F(FrozenRedraw, ASinglePicturesCineOpenedOverTheDualDisplayGivesItBack) {
  ExpectBImaging(rect);
  ASSERT_TRUE(Eventually([] { return StoredFrames(CINE_KIND_2D) > 10; }));
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  Key(SDLK_s, kCtrl);
  ASSERT_TRUE(Eventually([&] { return SavedCines() == 1; })) << "no cine saved";
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  Key(SDLK_d, kCtrl);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1211; })) << std::hex << Mode();
  Key(SDLK_d, kCtrl);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1212 && StoredFrames(CINE_KIND_2D, 1) > 10; })) << std::hex << Mode();
  HImageListWindow* strip = ImageStrip();
  ASSERT_NE(strip, nullptr);
  ASSERT_TRUE(Eventually([&] { return strip->GetThumbCtrl()->GetRowCount() == 1; })) << "no thumbnail";
  ActivateStripThumbnail(*strip);
  ASSERT_TRUE(Eventually([] { return Frozen() && Mode() == 0x1101; })) << std::hex << Mode();
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  EXPECT_TRUE(Eventually([] { return Mode() == 0x1212; })) << "live comes back in " << std::hex << Mode();
  const int32_t scanned = StoredFrames(CINE_KIND_2D, 1);
  EXPECT_TRUE(Eventually([&] { return StoredFrames(CINE_KIND_2D, 1) > scanned + 10; }))
      << "the right picture does not scan";
  const auto lit = [](const HViewRect& r) {
    const std::vector<uint32_t> pixels = ScreenArea::Pixels(r);
    return std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; });
  };
  for (const int32_t area : {0, 1}) {
    const HViewRect r = AreaRect(area);
    EXPECT_GT(lit(r), r.Width() * r.Height() / 10) << "picture " << area << " is empty";
  }
}

}  // namespace
