// Body marks and comments in the whole program on the shipped drive C, as
// the user reaches them on a frozen B image: the Body Mark key (Ctrl+B) lays
// the dog in the image area's dock, the touch panel shows it, and the
// encoder turns its probe marker; the mark's pixels on the screen are held
// against their committed picture.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "SavedStills.h"
#include "zivudid/component/imaging/views/HHeartRateMark.h"
#include "SetupRoad.h"
#include "zivudid/application/Gui/HBodyMarkInterfaceImp.h"
#include "zivudid/application/preset/HAppTempStore.h"
#include "zivudid/application/preset/HBodyMarkPresetDlg.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HCursor.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HListView.h"
#include "support/GoldenFrame.h"
#include "zivudid/application/Gui/HMultiButtonElem.h"
#include "zivudid/application/Gui/HMultiButtonResManager.h"
#include "zivudid/application/Gui/HParamMultiButton.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/application/Gui/TouchScreen/HBodyMarkPanel.h"
#include "zivudid/application/Gui/TouchScreen/HTouchManager.h"
#include "zivudid/component/patient/annotation/HAnnotationConverters.h"
#include "zivudid/component/patient/annotation/HBodyMarkBrowser.h"
#include "zivudid/component/patient/annotation/HBodyMarkLayer.h"
#include "zivudid/component/patient/annotation/HCommentBoard.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HSystemBodyMarkParaKeeper.h"
#include "zivudid/component/patient/annotation/HCommentCells.h"
#include "zivudid/component/patient/annotation/HCommentLib.h"
#include "zivudid/component/imaging/views/HMenuFunctionItems.h"
#include "zivudid/framework/widgets/HMenuItemTexts.h"
#include "zivudid/framework/widgets/HMenuPopup.h"
#include "zivudid/framework/widgets/HMenuResManager.h"
#include "zivudid/component/patient/annotation/HAnnotationFile.h"
#include "zivudid/application/patient/HImageListWindow.h"
#include "zivudid/application/preset/HCommentExamModes.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/Gui/HAppLayer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/framework/commontool/ui/HThumbCtrl.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"
#include "support/RunProgram.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HPresenter.h"
#include "zivudid/peripheral/file/HResourcePack.h"
#include "src/kernel/HProjectOption.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kRoadScreenWidth = 1368, kRoadScreenHeight = 768;
constexpr uint8_t kRoadCtrl = 4;

class AnnotationRoad : public AppFixture {
 protected:
  AnnotationRoad() : AppFixture(&WithShippedDriveC) {}
  explicit AnnotationRoad(void (*prepare)(const TempRoot& root)) : AppFixture(prepare) {}
  ~AnnotationRoad() override {
    app->ReleaseUiSources();
    StopDisplay();
    ResourcePackInstance().Unload();
  }
  // Marks and comments go on a frozen picture: the freeze waits for the
  // first live frame (frozen before it, the display holds none to save).
  bool FreezeAPicture() {
    if (!UntilLive()) return false;
    ToggleFreeze();
    return Eventually(Frozen);
  }
  // The user interface's own layer, without the picture under it.
  std::vector<uint32_t> UiFrame() {
    Pump();
    std::vector<uint32_t> frame(size_t(kRoadScreenWidth) * size_t(kRoadScreenHeight));
    HFrameDevice* device = GetFrameDeviceRegistry().Get(0);
    EXPECT_NE(device, nullptr);
    if (device) device->ReadBlockEx(0, 0, kRoadScreenWidth, kRoadScreenHeight, frame.data(), kRoadScreenWidth);
    return frame;
  }
  // The w x h block of the frame at (x, y).
  static std::vector<uint32_t> Crop(const std::vector<uint32_t>& frame, int32_t x, int32_t y, int32_t w, int32_t h) {
    std::vector<uint32_t> out;
    for (int32_t r = y; r < y + h; ++r)
      for (int32_t c = x; c < x + w; ++c) out.push_back(frame[size_t(r) * size_t(kRoadScreenWidth) + size_t(c)]);
    return out;
  }
  static HBodyMarkLayer* Layer() { return dynamic_cast<HBodyMarkLayer*>(FindObjectById(BODY_MARK_LAYER_ID)); }
  static HBodyMarkCtrl* Mark() {
    HBodyMarkLayer* layer = Layer();
    return layer && layer->GetDock(0) ? layer->GetDock(0)->GetMark(0) : nullptr;
  }
  // One notch of the mouse wheel, the main knob.
  void Notch(int32_t amount) {
    WindowInputCapture().Wheel(amount);
    Pump();
  }
  // Characters as the window types them (Enter is 13).
  void Type(const std::string& text) {
    for (char c : text) {
      WindowInputCapture().Character(static_cast<uint8_t>(c == '\r' ? 13 : c), 0, false);
      Pump();
    }
  }
  static std::string Golden(const char* name) {
    return std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/golden/" + name;
  }
  // The free pointer put on a point of the screen and clicked there.
  void ClickAt(int32_t x, int32_t y) {
    WindowInputCapture().MouseMove(x, y);
    Pump();
    WindowInputCapture().ButtonDown(HInputCapture::BUTTON_LEFT, x, y, 0, false);
    Pump();
    WindowInputCapture().ButtonUp(HInputCapture::BUTTON_LEFT, x, y, 0);
    Pump();
  }
  // The shown menu's title row (a library's name), null without one.
  static HMenuSelectableTitle* MenuTitle(const HMenuResManager& menus) {
    if (!menus.GetMenu()) return nullptr;
    for (HMenuElement* e : menus.GetMenu()->Elements())
      if (auto* t = dynamic_cast<HMenuSelectableTitle*>(e)) return t;
    return nullptr;
  }
  // A click on the shown menu's title opens its list of the other
  // libraries: their rows; false when no list opened.
  bool OpenMenuTitle(const HMenuResManager& menus, std::vector<HMenuShareFuncItem*>& rows) {
    rows.clear();
    HMenuSelectableTitle* title = MenuTitle(menus);
    if (!title) return false;
    const HRect at = title->GetRect();
    ClickAt((at.left + at.right) / 2, (at.top + at.bottom) / 2);
    if (!Eventually([&] {
          Pump();
          return MenuTitle(menus) && MenuTitle(menus)->GetSubMenu();
        }))
      return false;
    for (HMenuElement* e : MenuTitle(menus)->GetSubMenu()->Elements())
      if (auto* row = dynamic_cast<HMenuShareFuncItem*>(e)) rows.push_back(row);
    return true;
  }
  // The first of the title's other libraries clicked; its name answered.
  std::string PickFromMenuTitle(const HMenuResManager& menus) {
    std::vector<HMenuShareFuncItem*> rows;
    if (!OpenMenuTitle(menus, rows)) return "<no list>";
    if (rows.empty()) return "<no other library>";
    const std::string picked = rows.front()->GetText();
    const HRect r = rows.front()->GetRect();
    ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return picked;
  }
  // The trackball (the window holding the mouse) rolled by (dx, dy) in
  // small steps, and its button pressed.
  void Roll(int32_t dx, int32_t dy, int32_t steps) {
    WindowInputCapture().CaptureMouse();
    for (int32_t i = 0; i < steps; ++i) {
      WindowInputCapture().MouseMoveBy(dx, dy);
      Pump();
    }
  }
  void TrackballClick() {
    WindowInputCapture().ButtonDown(HInputCapture::BUTTON_LEFT, 0, 0, 0, false);
    Pump();
    WindowInputCapture().ButtonUp(HInputCapture::BUTTON_LEFT, 0, 0, 0);
    Pump();
    WindowInputCapture().ReleaseMouse();
  }
  // The body-mark block and the comment group of a saved still as the
  // image reader reads them.
  static void ReadStill(const TempRoot& root, const fs::path& still, HBodyMarkFileBlock* marks,
                        HCommentRecords& comments) {
    HOwnFileInfo info;
    std::string relative = fs::relative(still, root.Host("D:\\")).string();
    std::replace(relative.begin(), relative.end(), '/', '\\');
    const std::string path = "D:\\" + relative;
    ASSERT_TRUE(HOwnFile::Load(path, info));
    HFile file;
    ASSERT_TRUE(file.Open(path.c_str(), HFile::MODE_READ));
    ASSERT_EQ(file.Seek(static_cast<int64_t>(info.appStart), 0), static_cast<int64_t>(info.appStart));
    HDataSet groups(TAG_KIND_INT);
    groups.SetReadEnd(file.GetSize());
    ASSERT_TRUE(groups.Read(file));
    if (marks) {
      ASSERT_EQ(HAnnotationFile::ReadBodyMarkBlock(&groups, file, *marks), HAnnotationRead::kRead);
    }
    ASSERT_EQ(HAnnotationFile::ReadCommentGroup(&groups, file, comments), HAnnotationRead::kRead);
  }
  // The image runs again and the strip's one thumbnail opens its still.
  void ReopenTheOnlyStill() {
    ToggleFreeze();
    HImageListWindow* strip = ImageStrip();
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->GetThumbCtrl()->GetRowCount(), 1);
    ActivateStripThumbnail(*strip);
    Pump();
  }
  // A body mark laid (the key twice) and "Liver" typed in text mode.
  void LayAMarkAndTypeLiver(const HCommentBoard& board) {
    Key(SDLK_b, kRoadCtrl);
    Key(SDLK_b, kRoadCtrl);
    ASSERT_NE(Mark(), nullptr);
    Key(SDLK_t, kRoadCtrl);
    Type("Liver\r");
    ASSERT_EQ(board.CommentCount(), 1);
  }
  // In body-mark mode the browser's thumbnail at `item` pressed and moved:
  // it is dragged out of the strip.
  void PickThumbnail(int32_t item) {
    auto* browser = dynamic_cast<HBodyMarkBrowser*>(FindObjectById(BODYMARK_BROWSER_ID));
    ASSERT_NE(browser, nullptr);
    HBodyMarkBrowserItem* thumbnail = browser->Item(item);
    ASSERT_NE(thumbnail, nullptr);
    const int32_t x = thumbnail->GetX() + 28, y = thumbnail->GetY() + 20;
    WindowInputCapture().MouseMove(x - 8, y);
    Pump();
    WindowInputCapture().MouseMove(x, y);
    Pump();
    WindowInputCapture().ButtonDown(HInputCapture::BUTTON_LEFT, x, y, 0, false);
    Pump();
    WindowInputCapture().MouseMove(x + 5, y);
    Pump();
    WindowInputCapture().ButtonUp(HInputCapture::BUTTON_LEFT, x + 5, y, 0);
    Pump();
  }
  // No pixel of the user interface's layer is lit there.
  static bool Blank(const std::vector<uint32_t>& block) {
    return std::all_of(block.begin(), block.end(), [](uint32_t p) { return (p & 0xFFFFFF) == 0; });
  }
};

namespace {
// The lamps the UI centre announces for the "Body Mark" key: true lit.
class BodyMarkKeyLamps : public HObject {
 public:
  BodyMarkKeyLamps() { SubscribeMail(UI_MAIL_OFF_STATES, ANY_SENDER); }
  ~BodyMarkKeyLamps() override { UnsubscribeMail(UI_MAIL_OFF_STATES, ANY_SENDER); }
  void OnMail(HMessage& record) override {
    const auto* ids = reinterpret_cast<const int32_t*>(record.data);
    for (int32_t i = 0; ids && i < (record.param & 0xFF); ++i)
      if (ids[i] == BODYMARK_KEY_FUNCTION) lit.push_back((record.param >> 8) == 0);
  }
  std::vector<bool> lit;
};
}  // namespace

TEST_F(AnnotationRoad, CtrlBLaysTheDogOnTheFrozenImageAndTheKnobTurnsItsMarker) {
  ASSERT_TRUE(FreezeAPicture());
  BodyMarkKeyLamps lamps;
  Key(SDLK_b, kRoadCtrl);
  EXPECT_EQ(lamps.lit, std::vector<bool>{true}) << "the key's lamp follows body-mark mode";
  HBodyMarkCtrl* mark = Mark();
  ASSERT_NE(mark, nullptr) << "no body mark was laid";
  EXPECT_EQ(mark->BodyMarkId(), 6);
  EXPECT_TRUE(Layer()->IsActive());
  EXPECT_EQ(mark->GetStateId(), 2) << "the probe marker is being edited";
  const auto* appLayer = dynamic_cast<const HGraphObject*>(FindObjectById(APP_LAYER_OBJECT));
  ASSERT_NE(appLayer, nullptr);
  EXPECT_EQ(appLayer->GraphChildren().back(), Layer()) << "the marks are drawn over the other layers";
  const int32_t x = mark->GetX(), y = mark->GetY();
  ExpectGoldenFrame(Golden("body_mark_dog_6.png"), Crop(UiFrame(), x, y, 56, 70), 56, 70);
  for (int32_t i = 0; i < 3; ++i) Notch(-1);
  EXPECT_EQ(mark->GetProbeDirection(), 9) << "three steps of 15 degrees";
  ExpectGoldenFrame(Golden("body_mark_dog_9.png"), Crop(UiFrame(), x, y, 56, 70), 56, 70);

  // The key again ends body-mark mode; the mark stays where it is.
  Key(SDLK_b, kRoadCtrl);
  EXPECT_FALSE(Layer()->IsActive());
  EXPECT_EQ(Mark(), mark);
  EXPECT_EQ(mark->GetStateId(), 0);
  EXPECT_EQ(Layer()->GetDock(0)->Record(0).direction, 9) << "the image keeps the turned marker";
  EXPECT_EQ(lamps.lit, (std::vector<bool>{true, false}));
}

// While the marker is edited the trackball carries it over its mark and the
// help bar says so; the trackball's button puts it down there, the marker's
// picture stands at its new place and the saved image keeps that place.
TEST_F(AnnotationRoad, TheTrackballCarriesTheEditedMarkerAndTheImageKeepsItWhereItWasPutDown) {
  ASSERT_TRUE(FreezeAPicture());
  Key(SDLK_b, kRoadCtrl);
  HBodyMarkCtrl* mark = Mark();
  ASSERT_NE(mark, nullptr);
  ASSERT_EQ(mark->GetStateId(), 2);
  auto* bars = dynamic_cast<HHelpBarResManager*>(FindObjectById(HELP_BAR_MANAGER_ID));
  ASSERT_TRUE(bars && bars->GetHelpBar());
  const char* hint = bars->GetHelpBar()->GetText();
  EXPECT_STREQ(hint ? hint : "", "[TB] Position; [Knob] Direction");

  HBodyMarkProbeCtrl* probe = mark->GetProbe();
  ASSERT_NE(probe, nullptr);
  const int32_t w = probe->GetRect().Width(), h = probe->GetRect().Height();
  // The marker's own pixels in its block: lit in `colour`, else not.
  auto marker = [&](uint32_t colour) {
    std::vector<uint32_t> block = Crop(UiFrame(), probe->GetX(), probe->GetY(), w, h);
    for (uint32_t& p : block) p = (p & 0xFFFFFF) == colour ? 1 : 0;
    return block;
  };
  const std::vector<uint32_t> before = marker(HBodyMarkGeometry::kEditingColour);
  ASSERT_GT(std::count(before.begin(), before.end(), 1u), 0);
  const int32_t x0 = probe->GetX() - mark->GetX(), y0 = probe->GetY() - mark->GetY();

  // The pointer on the marker, then a pixel a roll of the trackball (how
  // far one roll carries depends on the pointer's acceleration) until the
  // marker stands 7 left and 9 down of its start.
  for (int32_t i = 0; i < 2; ++i) {
    WindowInputCapture().MouseMove(probe->GetX() + w / 2, probe->GetY() + h / 2);
    Pump();
  }
  EXPECT_EQ(mark->GetStateId(), 2);
  WindowInputCapture().CaptureMouse();
  int32_t rolls = 0;
  for (;;) {
    const int32_t dx = x0 - 7 - (probe->GetX() - mark->GetX()), dy = y0 + 9 - (probe->GetY() - mark->GetY());
    if ((dx == 0 && dy == 0) || ++rolls > 200) break;
    WindowInputCapture().MouseMoveBy((dx > 0) - (dx < 0), (dy > 0) - (dy < 0));
    Pump();
  }
  ASSERT_LE(rolls, 200) << "the trackball did not carry the marker";
  EXPECT_EQ(mark->GetStateId(), 2) << "still edited";
  TrackballClick();
  EXPECT_EQ(mark->GetStateId(), 0) << "the button puts the marker down";
  EXPECT_FALSE(Layer()->IsActive()) << "and ends body-mark mode";
  EXPECT_EQ(probe->GetX() - mark->GetX(), x0 - 7);
  EXPECT_EQ(probe->GetY() - mark->GetY(), y0 + 9);
  EXPECT_EQ(marker(HBodyMarkGeometry::kProbeColour), before) << "the marker is drawn where it was put";
  const char* after = bars->GetHelpBar()->GetText();
  EXPECT_STRNE(after ? after : "", "[TB] Position; [Knob] Direction");
  EXPECT_EQ(Layer()->GetDock(0)->Record(0).probeX, x0 - 7) << "the image's record follows";
  EXPECT_EQ(Layer()->GetDock(0)->Record(0).probeY, y0 + 9);
  // The image proxy hands the placed record on to the marks' keeper too.
  auto* keeper = dynamic_cast<HSystemBodyMarkParaKeeper*>(FindObjectById(HSystemBodyMarkParaKeeper::kObjectId));
  ASSERT_NE(keeper, nullptr);
  BodyMarkRecord kept;
  ASSERT_TRUE(kept.Decode(keeper->GetSlot(0).data()));
  EXPECT_EQ(kept.probeX, x0 - 7);
  EXPECT_EQ(kept.probeY, y0 + 9);

  Key(SDLK_F10);
  std::vector<fs::path> stills;
  ASSERT_TRUE(Eventually([&] {
    stills = SavedStills(root.Path());
    return !stills.empty();
  }));
  const ProgramResult read = ReadOwnImageFile(stills[0]);
  ASSERT_EQ(read.status, 0) << read.out;
  const std::string expected = "bc-part 0 mark 0 id=6 probe=" + std::to_string(x0 - 7) + "," + std::to_string(y0 + 9) +
                               " direction=6 library=" + std::to_string(mark->LibraryId()) + "\n";
  EXPECT_NE(read.out.find(expected), std::string::npos) << read.out;
}

// Rolled down past its mark, the edited marker stops at the mark's bottom
// and the pointer goes onto the browser strip under the image, whose
// thumbnails the knob then walks.
TEST_F(AnnotationRoad, TheMarkerRolledBelowItsMarkHandsThePointerToTheBrowser) {
  ASSERT_TRUE(FreezeAPicture());
  Key(SDLK_b, kRoadCtrl);
  HBodyMarkCtrl* mark = Mark();
  ASSERT_NE(mark, nullptr);
  HBodyMarkProbeCtrl* probe = mark->GetProbe();
  ASSERT_NE(probe, nullptr);
  for (int32_t i = 0; i < 2; ++i) {
    WindowInputCapture().MouseMove(probe->GetX() + 4, probe->GetY() + 4);
    Pump();
  }
  ASSERT_TRUE(probe->IsDragging());
  WindowInputCapture().CaptureMouse();
  for (int32_t rolls = 0; probe->IsDragging() && rolls < 200; ++rolls) {
    WindowInputCapture().MouseMoveBy(0, 1);
    Pump();
  }
  WindowInputCapture().ReleaseMouse();
  ASSERT_FALSE(probe->IsDragging()) << "the marker never let the pointer go";
  EXPECT_EQ(probe->GetRect().bottom, mark->GetRect().bottom) << "back at the mark's bottom";
  const HCursor* cursor = GetTheScreen() ? GetTheScreen()->GetCursor() : nullptr;
  ASSERT_NE(cursor, nullptr);
  const HRect strip(HBodyMarkBrowser::kX, HBodyMarkBrowser::kY, HBodyMarkBrowser::kX + HBodyMarkBrowser::kWidth,
                    HBodyMarkBrowser::kY + HBodyMarkBrowser::kHeight);
  EXPECT_TRUE(strip.ContainsPoint(cursor->GetX(), cursor->GetY())) << cursor->GetX() << "," << cursor->GetY();
  const int32_t direction = mark->GetProbeDirection();
  Notch(-1);
  EXPECT_EQ(mark->GetProbeDirection(), direction);
}

// Body-mark mode shows the library's thumbnails under the image: a click on
// one lays that mark, the knob over the strip walks the pointer from
// thumbnail to thumbnail and over the page's end, and the page button turns
// the page; its help text names the library and the page.
TEST_F(AnnotationRoad, TheBrowserLaysAClickedThumbnailsMarkAndTheKnobWalksTheStrip) {
  ASSERT_TRUE(FreezeAPicture());
  Key(SDLK_b, kRoadCtrl);
  auto* browser = dynamic_cast<HBodyMarkBrowser*>(FindObjectById(BODYMARK_BROWSER_ID));
  ASSERT_NE(browser, nullptr) << "no browser in body-mark mode";
  ASSERT_NE(Mark(), nullptr);
  HBodyMarkLibDef* library = browser->Library();
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(library->Id(), Mark()->LibraryId());
  ASSERT_GT(library->VisibleCount(), HBodyMarkBrowser::kPerPage) << "a library of more than one page";
  EXPECT_EQ(browser->PageCount(), (library->VisibleCount() + 8) / 9);
  const std::string help = browser->HelpText();
  EXPECT_EQ(help, library->GetName() + " (1/" + std::to_string(browser->PageCount()) + ")");
  ASSERT_NE(AnnotationConverters(), nullptr) << "made at start-up";
  EXPECT_EQ(AnnotationConverters()->libraryPage.Page(), 1) << "the page the soft keys print";
  EXPECT_EQ(AnnotationConverters()->libraryPage.Count(), browser->PageCount());

  // Every thumbnail of the page is drawn in the strip.
  const std::vector<uint32_t> frame = UiFrame();
  ExpectGoldenFrame(Golden("body_mark_browser.png"),
                    Crop(frame, HBodyMarkBrowser::kX, HBodyMarkBrowser::kY, HBodyMarkBrowser::kWidth,
                         HBodyMarkBrowser::kHeight),
                    HBodyMarkBrowser::kWidth, HBodyMarkBrowser::kHeight);
  for (int32_t i = 0; i < HBodyMarkBrowser::kPerPage; ++i) {
    HBodyMarkBrowserItem* item = browser->Item(i);
    ASSERT_NE(item, nullptr) << i;
    const HSinglePtn* p = item->GetPicture();
    ASSERT_NE(p, nullptr);
    EXPECT_LE(p->GetHeight(), 40);
    EXPECT_FALSE(Blank(Crop(frame, p->GetX(), p->GetY(), p->GetWidth(), p->GetHeight()))) << i;
  }

  // A click on the third thumbnail lays its mark, whose marker is edited.
  HBodyMarkBrowserItem* third = browser->Item(2);
  ClickAt(third->GetX() + 28, third->GetY() + 20);
  ASSERT_NE(Mark(), nullptr);
  EXPECT_EQ(Mark()->BodyMarkId(), library->GetVisibleDef(2)->Id());
  EXPECT_EQ(Mark()->GetStateId(), 2);
  EXPECT_EQ(browser->SelectedItem(), 2);

  // The pointer back on the strip takes the knob: a notch forward from the
  // eighth thumbnail goes to the ninth, two more over the page's end.
  HBodyMarkBrowserItem* eighth = browser->Item(7);
  const int32_t ex = eighth->GetX() + 28, ey = eighth->GetY() + 20;
  WindowInputCapture().MouseMove(ex - 8, ey);
  Pump();
  WindowInputCapture().MouseMove(ex, ey);
  Pump();
  const int32_t direction = Mark()->GetProbeDirection();
  HCursor* cursor = GetTheScreen()->GetCursor();
  ASSERT_NE(cursor, nullptr);
  Notch(-1);
  EXPECT_EQ(Mark()->GetProbeDirection(), direction) << "the knob walks the strip, not the marker";
  EXPECT_EQ(cursor->GetX(), browser->Item(8)->GetX() + browser->Item(8)->GetWidth() / 2);
  EXPECT_EQ(browser->CurrentPage(), 0);
  Notch(-1);
  EXPECT_EQ(browser->CurrentPage(), 1) << "the walk turns the page";
  EXPECT_EQ(cursor->GetX(), browser->Item(0)->GetX() + browser->Item(0)->GetWidth() / 2);
  EXPECT_EQ(browser->HelpText(),
            library->GetName() + " (2/" + std::to_string(browser->PageCount()) + ")");
  Notch(1);
  EXPECT_EQ(browser->CurrentPage(), 0) << "and back";

  // The page button: a click on "next" shows the second page, whose first
  // thumbnail lays the tenth mark.
  HButton* next = browser->PageButton(true);
  ASSERT_NE(next, nullptr);
  ClickAt(next->GetX() + 20, next->GetY() + 20);
  EXPECT_EQ(browser->CurrentPage(), 1);
  EXPECT_EQ(browser->PageButton(true)->IsDisabled(), browser->PageCount() == 2);
  EXPECT_FALSE(browser->PageButton(false)->IsDisabled());
  HBodyMarkBrowserItem* first = browser->Item(0);
  ASSERT_NE(first, nullptr);
  ClickAt(first->GetX() + 28, first->GetY() + 20);
  EXPECT_EQ(Mark()->BodyMarkId(), library->GetVisibleDef(9)->Id());
  // The select key (the multifunction control's press) lays the mark of
  // the thumbnail under the pointer.
  ASSERT_GT(library->VisibleCount(), 10);
  HBodyMarkBrowserItem* second = browser->Item(1);
  WindowInputCapture().MouseMove(second->GetX() + 20, second->GetY() + 20);
  Pump();
  WindowInputCapture().MouseMove(second->GetX() + 28, second->GetY() + 20);
  Pump();
  HObject panel;
  panel.PublishMail(INPUT_MAIL_SELECT, 0, 0);
  Pump();
  EXPECT_EQ(Mark()->BodyMarkId(), library->GetVisibleDef(10)->Id());

  // The "Change" key (Ctrl+Enter) shows the exam mode's other libraries in
  // turn, each from its first page, and comes round to this one again.
  std::vector<int32_t> seen{library->Id()};
  for (int32_t i = 0; i < 12 && (seen.size() == 1 || seen.back() != library->Id()); ++i) {
    Key(SDLK_RETURN, kRoadCtrl);
    ASSERT_NE(browser->Library(), nullptr);
    EXPECT_EQ(browser->CurrentPage(), 0);
    EXPECT_GT(browser->Library()->VisibleCount(), 0);
    EXPECT_EQ(browser->Item(0)->GetPicture() != nullptr, true);
    seen.push_back(browser->Library()->Id());
  }
  ASSERT_GT(seen.size(), 2u) << "more than one library";
  EXPECT_NE(seen[1], seen[0]);
  EXPECT_EQ(seen.back(), library->Id()) << "round again";

  // The right button over the strip takes the newest mark away.
  const int32_t rx = browser->Item(4)->GetX() + 28, ry = browser->Item(4)->GetY() + 20;
  WindowInputCapture().MouseMove(rx, ry);
  Pump();
  WindowInputCapture().ButtonDown(HInputCapture::BUTTON_RIGHT, rx, ry, 0, false);
  WindowInputCapture().ButtonUp(HInputCapture::BUTTON_RIGHT, rx, ry, 0);
  Pump();
  EXPECT_EQ(Mark(), nullptr);
  EXPECT_EQ(Layer()->MarkCount(), 0);

  // Leaving body-mark mode takes the strip away.
  Key(SDLK_b, kRoadCtrl);
  EXPECT_EQ(FindObjectById(BODYMARK_BROWSER_ID), nullptr);
}

// A thumbnail pressed and moved is dragged out of the strip: its picture
// follows the trackball, with a red sign where it may not be dropped and
// the image area outlined in green where it may; the next press lays the
// mark there, in the dock's second slot, its marker edited.
TEST_F(AnnotationRoad, AThumbnailDraggedOutOfTheStripIsLaidWhereItIsDropped) {
  ASSERT_TRUE(FreezeAPicture());
  Key(SDLK_b, kRoadCtrl);
  auto* browser = dynamic_cast<HBodyMarkBrowser*>(FindObjectById(BODYMARK_BROWSER_ID));
  ASSERT_NE(browser, nullptr);
  ASSERT_NE(Mark(), nullptr);
  HBodyMarkDock* dock = Layer()->GetDock(0);
  ASSERT_NE(dock, nullptr);
  EXPECT_EQ(dock->GetMark(1), nullptr);
  const HBodyMarkDef* dragged = browser->Library()->GetVisibleDef(3);
  ASSERT_NE(dragged, nullptr);
  ASSERT_NO_FATAL_FAILURE(PickThumbnail(3));
  HFloatingBodyMark* floating = Layer()->GetFloating();
  ASSERT_NE(floating, nullptr) << "pressed and moved, the thumbnail is dragged";
  EXPECT_EQ(Mark()->BodyMarkId(), HBodyMarkLayer::kDefaultBodyMark) << "nothing laid by the press";
  const HRect start = floating->GetRect();

  // Further down, over the strip: not to be dropped there.
  Roll(0, 4, 2);
  EXPECT_GT(floating->GetRect().top, start.top) << "the picture follows the trackball";
  EXPECT_FALSE(floating->IsAccepted());
  ASSERT_NE(floating->GetSign(), nullptr);
  EXPECT_FALSE(dock->DropHighlightShown());
  const HRect over = floating->GetRect();
  ExpectGoldenFrame(Golden("body_mark_drag_refused.png"), Crop(UiFrame(), over.left, over.top, over.Width(), over.Height()),
                    over.Width(), over.Height());
  // Up over the image: there it may.
  Roll(-10, -10, 20);
  EXPECT_TRUE(floating->IsAccepted());
  EXPECT_EQ(floating->GetSign(), nullptr);
  EXPECT_TRUE(dock->DropHighlightShown());
  const HRect at = floating->GetRect();
  EXPECT_LT(at.left, start.left);
  EXPECT_LT(at.bottom, dock->GetRect().bottom);
  TrackballClick();
  Pump();
  HBodyMarkCtrl* laid = dock->GetMark(1);
  ASSERT_NE(laid, nullptr) << "dropped into the free slot";
  EXPECT_EQ(laid->BodyMarkId(), dragged->Id());
  EXPECT_EQ(laid->GetX(), at.left);
  EXPECT_EQ(laid->GetY(), std::min(at.top, dock->GetRect().bottom - 70)) << "where it lies, inside the image";
  EXPECT_EQ(laid->GetStateId(), 2) << "its marker edited";
  EXPECT_EQ(dock->GetMark(0)->BodyMarkId(), HBodyMarkLayer::kDefaultBodyMark) << "the first stays";
  EXPECT_EQ(Layer()->GetFloating(), nullptr);
  EXPECT_FALSE(dock->DropHighlightShown());
  EXPECT_FALSE(Blank(Crop(UiFrame(), at.left, at.top, 56, 70)));
}

// In body-mark mode the soft keys offer Exit, Library, Display and Clear
// All: Library shows the next library in the strip, Display hides the marks
// (and no thumbnail lays one then) and shows them again; the mode's menu
// picks another library; Exit ends the mode.
TEST_F(AnnotationRoad, TheBodyMarkSoftKeysTurnTheLibraryHideTheMarksAndExit) {
  ASSERT_TRUE(FreezeAPicture());
  Key(SDLK_b, kRoadCtrl);
  ASSERT_NE(Mark(), nullptr);
  auto* browser = dynamic_cast<HBodyMarkBrowser*>(FindObjectById(BODYMARK_BROWSER_ID));
  ASSERT_NE(browser, nullptr);
  auto* bar = dynamic_cast<HMultiButtonResManager*>(FindObjectById(SOFTKEY_BAR_ID));
  ASSERT_NE(bar, nullptr);
  auto key = [&](int32_t function) -> HMultiButtonElem* {
    for (int32_t r = 0; r < 2; ++r)
      for (int32_t c = 0; c < SOFTKEY_COLUMNS; ++c)
        if (HMultiButtonElem* k = bar->GetKey(r, c); k && k->IsShown() && k->GetFunctionId() == function) return k;
    return nullptr;
  };
  auto press = [&](int32_t function) {
    HMultiButtonElem* k = key(function);
    ASSERT_NE(k, nullptr) << function;
    const HRect at = k->GetRect();
    ClickAt((at.left + at.right) / 2, (at.top + at.bottom) / 2);
  };
  for (int32_t function : {45120, BODYMARK_FUNC_LIBRARY, BODYMARK_FUNC_DISPLAY, 45129})
    EXPECT_NE(key(function), nullptr) << function;
  // The library and display keys print their values, and follow them.
  auto value = [&](int32_t function) -> std::string {
    const auto* k = dynamic_cast<HParamMultiButton*>(key(function));
    return !k ? "<no parameter key>" : k->GetValueText() ? k->GetValueText() : "<no value>";
  };
  EXPECT_EQ(value(BODYMARK_FUNC_LIBRARY), browser->Library()->GetName());
  EXPECT_EQ(value(BODYMARK_FUNC_DISPLAY), "On");

  const int32_t first = browser->Library()->Id();
  const std::string firstName = browser->Library()->GetName();
  press(BODYMARK_FUNC_LIBRARY);
  EXPECT_NE(browser->Library()->Id(), first) << "the next library";
  EXPECT_EQ(value(BODYMARK_FUNC_LIBRARY), browser->Library()->GetName());
  EXPECT_NE(value(BODYMARK_FUNC_LIBRARY), firstName);

  const int32_t x = Mark()->GetX(), y = Mark()->GetY();
  const int32_t laid = Mark()->BodyMarkId();
  ASSERT_FALSE(Blank(Crop(UiFrame(), x, y, 56, 70)));
  press(BODYMARK_FUNC_DISPLAY);
  EXPECT_FALSE(Layer()->MarksShown());
  EXPECT_TRUE(Blank(Crop(UiFrame(), x, y, 56, 70))) << "the marks are hidden";
  EXPECT_EQ(value(BODYMARK_FUNC_DISPLAY), "Off");
  {
    // The two keys as the bar draws them: the library's name, "Off" (the
    // pointer waits over another key).
    const HRect away = key(45129)->GetRect();
    WindowInputCapture().MouseMove((away.left + away.right) / 2, (away.top + away.bottom) / 2);
    Pump();
    HRect keys = key(BODYMARK_FUNC_LIBRARY)->GetRect();
    keys.UnionWith(key(BODYMARK_FUNC_DISPLAY)->GetRect());
    ExpectGoldenFrame(Golden("body_mark_value_keys.png"), Crop(UiFrame(), keys.left, keys.top, keys.Width(), keys.Height()),
                      keys.Width(), keys.Height());
  }
  HBodyMarkBrowserItem* item = browser->Item(1);
  ClickAt(item->GetX() + 28, item->GetY() + 20);
  EXPECT_EQ(Mark()->BodyMarkId(), laid) << "hidden, no thumbnail lays a mark";
  press(BODYMARK_FUNC_DISPLAY);
  EXPECT_TRUE(Layer()->MarksShown());
  EXPECT_FALSE(Blank(Crop(UiFrame(), x, y, 56, 70))) << "shown again";
  EXPECT_EQ(value(BODYMARK_FUNC_DISPLAY), "On");

  {
    // The Menu key shows body-mark mode's menu: a title with the shown
    // library's name opens the exam mode's other libraries; a click on one
    // shows it in the browser and on the title.
    auto* menus = dynamic_cast<HMenuResManager*>(FindObjectById(HMenuResManager::kId));
    ASSERT_NE(menus, nullptr);
    Key(SDLK_x, kRoadCtrl);
    ASSERT_TRUE(menus->IsMenuShown());
    ASSERT_NE(MenuTitle(*menus), nullptr);
    const std::string shownName = browser->Library()->ShownName();
    EXPECT_EQ(MenuTitle(*menus)->GetText(), shownName);
    const std::string picked = PickFromMenuTitle(*menus);
    EXPECT_NE(picked, shownName) << "the shown library is not offered";
    ASSERT_TRUE(Eventually([&] {
      Pump();
      return picked == browser->Library()->ShownName();
    })) << picked;
    ASSERT_NE(MenuTitle(*menus), nullptr);
    EXPECT_EQ(MenuTitle(*menus)->GetText(), picked);
    if (menus->IsMenuShown()) Key(SDLK_x, kRoadCtrl);
  }
  press(45120);
  EXPECT_FALSE(Layer()->IsActive()) << "Exit ends body-mark mode";
  EXPECT_EQ(FindObjectById(BODYMARK_BROWSER_ID), nullptr);
  EXPECT_EQ(key(BODYMARK_FUNC_LIBRARY), nullptr) << "and its soft keys";
}

// Where the user left a mark is where the next one stands, also after the
// program ended: the place goes through the application's temporary data,
// which keeps it on file.
// The stored place lies in the drive C's preset folder, which the other
// tests' programs write too: this program has a drive C of its own.
class AnnotationRoadOwnDrive : public AnnotationRoad {
 protected:
  AnnotationRoadOwnDrive() : AnnotationRoad(&WithOwnDriveAndNoStoredPlaces) {}
  // The build's copy of the temporary application data holds whatever
  // places earlier programs on the shared drive left; the test starts from
  // none. A file the program wrote itself (no longer linked to the build's)
  // stays for the restart.
  static void WithOwnDriveAndNoStoredPlaces(const TempRoot& root) {
    WithShippedDriveC(root);
    const std::string stored = root.Host("C:\\Corbanite\\app\\exe\\T7\\Preset\\Current\\EMDataPreset0_23.PSD");
    std::error_code ec;
    if (std::filesystem::hard_link_count(stored, ec) > 1) std::filesystem::remove(stored);
  }
  // The program ends and starts again; on a frozen picture Ctrl+B lays a
  // mark.
  bool LayAMarkAfterARestart() {
    app->ReleaseUiSources();
    StopDisplay();
    Restart();
    if (!FreezeAPicture()) return false;
    Key(SDLK_b, kRoadCtrl);
    return Mark() != nullptr;
  }
};

TEST_F(AnnotationRoadOwnDrive, AMovedBodyMarkStandsWhereItWasLeftAfterARestart) {
  ASSERT_TRUE(FreezeAPicture());
  Key(SDLK_b, kRoadCtrl);
  ASSERT_NE(Mark(), nullptr);
  const int32_t x = Mark()->GetX() + 60, y = Mark()->GetY() - 50;
  // The mark moved as the trackball moves it while it is edited; ending
  // body-mark mode keeps every mark's place.
  Mark()->MoveBy(60, -50);
  Key(SDLK_b, kRoadCtrl);
  EXPECT_FALSE(Layer()->IsActive());

  ASSERT_TRUE(LayAMarkAfterARestart());
  EXPECT_EQ(Mark()->BodyMarkId(), 6);
  EXPECT_EQ(Mark()->GetX(), x);
  EXPECT_EQ(Mark()->GetY(), y);
}

// The comment menu's English switch is kept for the next run.
TEST_F(AnnotationRoadOwnDrive, TheEnglishSwitchIsStillOnAfterARestart) {
  ASSERT_TRUE(FreezeAPicture());
  auto board = [] { return dynamic_cast<HCommentBoard*>(FindObjectById(COMMENT_BOARD_ID)); };
  ASSERT_NE(board(), nullptr);
  EXPECT_FALSE(board()->IsEnglish());
  Key(SDLK_t, kRoadCtrl);
  PostUiInput(COMMENT_FUNC_ENGLISH, UI_CLICK, 0);
  Pump();
  ASSERT_TRUE(board()->IsEnglish());
  HObject asker;
  EXPECT_EQ(asker.SendMail(APP_TEMP_STORE_ID, MAIL_APPTEMP_GET_MENU_LANGUAGE, 0, 0), 1) << "kept";
  ASSERT_TRUE(LayAMarkAfterARestart());
  ASSERT_NE(board(), nullptr);
  EXPECT_EQ(asker.SendMail(APP_TEMP_STORE_ID, MAIL_APPTEMP_GET_MENU_LANGUAGE, 0, 0), 1) << "kept over the restart";
  EXPECT_TRUE(board()->IsEnglish()) << "restored";
}

// In body-mark mode a click picks a laid mark up, the trackball carries it
// and its button puts it down: the mark's picture stands at the new place,
// the old one is empty, and the next program lays the mark where it was put.
TEST_F(AnnotationRoadOwnDrive, TheTrackballCarriesAMarkAndTheNextProgramLaysItThere) {
  ASSERT_TRUE(FreezeAPicture());
  Key(SDLK_b, kRoadCtrl);
  Key(SDLK_b, kRoadCtrl);
  // Body-mark mode again: the mark laid before is not edited this time.
  Key(SDLK_b, kRoadCtrl);
  ASSERT_TRUE(Layer()->IsActive());
  HBodyMarkCtrl* mark = Mark();
  ASSERT_NE(mark, nullptr);
  ASSERT_EQ(mark->GetStateId(), 0);
  const int32_t x0 = mark->GetX(), y0 = mark->GetY();
  const std::vector<uint32_t> picture = Crop(UiFrame(), x0, y0, 56, 70);
  ASSERT_FALSE(Blank(picture));

  ClickAt(x0 + 28, y0 + 35);
  EXPECT_EQ(mark->GetStateId(), 1) << "a click selects the mark";
  Roll(4, -3, 1);
  EXPECT_EQ(mark->GetStateId(), 3) << "the pointer moved carries it";
  Roll(10, -8, 12);
  TrackballClick();
  EXPECT_EQ(mark->GetStateId(), 0) << "the button puts it down";
  EXPECT_TRUE(Layer()->IsActive());
  const int32_t x1 = mark->GetX(), y1 = mark->GetY();
  EXPECT_GE(x1, x0 + 60);
  EXPECT_LE(y1, y0 - 40);
  const std::vector<uint32_t> frame = UiFrame();
  EXPECT_EQ(Crop(frame, x1, y1, 56, 70), picture) << "the mark is drawn at its new place";
  EXPECT_TRUE(Blank(Crop(frame, x0, y0, 56, 70))) << "and no longer at the old one";
  HBodyMarkDock* dock = Layer()->GetDock(0);
  const std::vector<HBodyMarkPosiMng::PosiPara> kept = Layer()->Positions().List();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].xposi, x1 - dock->GetX());
  EXPECT_EQ(kept[0].yposi, y1 - dock->GetY());
  Key(SDLK_b, kRoadCtrl);
  EXPECT_FALSE(Layer()->IsActive());

  ASSERT_TRUE(LayAMarkAfterARestart());
  EXPECT_EQ(Mark()->GetX(), x1);
  EXPECT_EQ(Mark()->GetY(), y1);
}

TEST_F(AnnotationRoad, CtrlTTypesACommentCtrlADropsAnArrowAndCtrlSemicolonClearsInTurn) {
  ASSERT_TRUE(FreezeAPicture());
  auto* board = dynamic_cast<HCommentBoard*>(FindObjectById(COMMENT_BOARD_ID));
  ASSERT_NE(board, nullptr);
  // The "Comment" and "arrow" keys are on while their modes are.
  auto keyOn = [](int32_t item) {
    HFuncItem found;
    GetFuncItemCatalog().Find(found, item);
    return (found.flags & FUNC_FLAG_OFF) == 0;
  };
  // A comment mode raises the comment layer over the others (the last
  // child), wherever it had been put.
  auto* appLayer = dynamic_cast<HGraphObject*>(FindObjectById(APP_LAYER_OBJECT));
  ASSERT_NE(appLayer, nullptr);
  auto topLayer = [&] { return appLayer->GraphChildren().back()->GetObjectId(); };
  HObject lowerer;
  lowerer.SendMail(APP_LAYER_OBJECT, APP_LAYER_MAIL_TO_FRONT, 0, COMMENT_LAYER_ID);
  ASSERT_NE(topLayer(), COMMENT_LAYER_ID);
  Key(SDLK_t, kRoadCtrl);
  EXPECT_EQ(board->GetMode(), HCommentBoard::kText);
  EXPECT_TRUE(keyOn(45060));
  EXPECT_EQ(topLayer(), COMMENT_LAYER_ID);
  Type("Liver\r");
  EXPECT_EQ(board->GetComments(), std::vector<std::string>{"Liver"});
  {
    // With nothing typed the arrow keys walk the pointer a letter across
    // and a line down, and back.
    const HCursor* cursor = GetTheScreen()->GetCursor();
    const int32_t cx = cursor->GetX(), cy = cursor->GetY();
    Key(SDLK_RIGHT);
    Key(SDLK_DOWN);
    EXPECT_GT(cursor->GetX(), cx);
    EXPECT_GT(cursor->GetY(), cy + 4);
    EXPECT_TRUE(board->GetRect().ContainsPoint(cursor->GetX(), cursor->GetY()));
    Key(SDLK_LEFT);
    Key(SDLK_UP);
    EXPECT_EQ(cursor->GetX(), cx);
    EXPECT_EQ(cursor->GetY(), cy);
    EXPECT_EQ(board->GetTypedComment(), nullptr) << "nothing typed";
  }
  // The arrow: four notches back from angle 3 give 23; Enter drops it.
  Key(SDLK_a, kRoadCtrl);
  EXPECT_EQ(board->GetMode(), HCommentBoard::kArrow);
  EXPECT_FALSE(keyOn(45060));
  EXPECT_TRUE(keyOn(45064));
  for (int32_t i = 0; i < 4; ++i) Notch(1);
  EXPECT_EQ(board->GetNextArrowAngle(), 23);
  Type("\r");
  const HCommentRecords placed = board->Collect();
  ASSERT_EQ(placed.arrows.size(), 1u);
  EXPECT_EQ(placed.arrows[0].angle, 23);
  EXPECT_EQ(placed.arrows[0].size, 2);
  const HRect& area = board->GetRect();
  const int32_t x = area.left + placed.texts[0].x - 40, y = area.top + placed.texts[0].y - 10;
  // Enter left the pointer (in arrow mode an arrow itself) on the line
  // below the text; it goes out of the picture.
  WindowInputCapture().MouseMove(x + 300, y + 200);
  Pump();
  WindowInputCapture().MouseMove(x + 310, y + 200);
  Pump();
  ExpectGoldenFrame(Golden("comment_liver_arrow.png"), Crop(UiFrame(), x, y, 160, 120), 160, 120);
  // A click on the picture drops another arrow with its tip there; Clear
  // takes it, the newest, away again.
  WindowInputCapture().ButtonDown(HInputCapture::BUTTON_LEFT, x + 310, y + 200, 0, false);
  WindowInputCapture().ButtonUp(HInputCapture::BUTTON_LEFT, x + 310, y + 200, 0);
  Pump();
  const HCommentRecords clicked = board->Collect();
  ASSERT_EQ(clicked.arrows.size(), 2u);
  const HArrowDef glyph(clicked.arrows[1].angle, clicked.arrows[1].size);
  EXPECT_EQ(area.left + clicked.arrows[1].x - glyph.HotX(), x + 310);
  EXPECT_EQ(area.top + clicked.arrows[1].y - glyph.HotY(), y + 200);
  // The right button, even over the older arrow, takes the newest away; a
  // click drops it again.
  HGraphObject* older = nullptr;
  for (HGraphObject* c : board->GraphChildren())
    if (dynamic_cast<HCommentArrowCell*>(c) && !older) older = c;
  ASSERT_NE(older, nullptr);
  const HRect olderAt = older->GetRect();
  const int32_t ox = (olderAt.left + olderAt.right) / 2, oy = (olderAt.top + olderAt.bottom) / 2;
  WindowInputCapture().MouseMove(ox, oy);
  Pump();
  WindowInputCapture().ButtonDown(HInputCapture::BUTTON_RIGHT, ox, oy, 0, false);
  WindowInputCapture().ButtonUp(HInputCapture::BUTTON_RIGHT, ox, oy, 0);
  Pump();
  EXPECT_EQ(board->Collect().arrows, placed.arrows) << "the newest went";
  WindowInputCapture().MouseMove(x + 310, y + 200);
  Pump();
  WindowInputCapture().ButtonDown(HInputCapture::BUTTON_LEFT, x + 310, y + 200, 0, false);
  WindowInputCapture().ButtonUp(HInputCapture::BUTTON_LEFT, x + 310, y + 200, 0);
  Pump();
  ASSERT_EQ(board->Collect().arrows, clicked.arrows);
  Key(SDLK_SEMICOLON, kRoadCtrl);
  EXPECT_EQ(board->Collect().arrows, placed.arrows);
  Key(SDLK_a, kRoadCtrl);
  EXPECT_EQ(board->GetMode(), HCommentBoard::kOff);
  EXPECT_FALSE(keyOn(45064));

  // A body mark to clear as well; in arrow mode Clear takes the newest
  // comment first, then the older one, and only then the body marks.
  Key(SDLK_b, kRoadCtrl);
  Key(SDLK_b, kRoadCtrl);
  ASSERT_NE(Mark(), nullptr);
  Key(SDLK_a, kRoadCtrl);
  ASSERT_EQ(board->GetMode(), HCommentBoard::kArrow);
  Key(SDLK_SEMICOLON, kRoadCtrl);
  EXPECT_TRUE(board->Collect().arrows.empty());
  EXPECT_EQ(board->GetComments(), std::vector<std::string>{"Liver"});
  Key(SDLK_SEMICOLON, kRoadCtrl);
  EXPECT_EQ(board->CommentCount(), 0);
  EXPECT_NE(Mark(), nullptr);
  Key(SDLK_SEMICOLON, kRoadCtrl);
  EXPECT_EQ(Mark(), nullptr);
}

// With comment mode off Clear (Ctrl+;) passes the comments by and takes the
// body marks, the newest per press: of the dog and the mark dragged beside
// it, the dragged one goes first and the dog with the next press; the
// comment stays until comment mode is on again.
TEST_F(AnnotationRoad, WithCommentsOffClearTakesTheNewestBodyMarkPerPress) {
  ASSERT_TRUE(FreezeAPicture());
  auto* board = dynamic_cast<HCommentBoard*>(FindObjectById(COMMENT_BOARD_ID));
  ASSERT_NE(board, nullptr);
  Key(SDLK_b, kRoadCtrl);
  ASSERT_NE(Mark(), nullptr);
  // The fourth thumbnail dragged up over the image and dropped there.
  ASSERT_NO_FATAL_FAILURE(PickThumbnail(3));
  ASSERT_NE(Layer()->GetFloating(), nullptr);
  Roll(-10, -10, 20);
  ASSERT_TRUE(Layer()->GetFloating()->IsAccepted());
  TrackballClick();
  Pump();
  HBodyMarkDock* dock = Layer()->GetDock(0);
  ASSERT_NE(dock->GetMark(1), nullptr);
  Key(SDLK_b, kRoadCtrl);
  ASSERT_FALSE(Layer()->IsActive());
  Key(SDLK_t, kRoadCtrl);
  Type("Liver\r");
  Key(SDLK_t, kRoadCtrl);
  ASSERT_EQ(board->GetMode(), HCommentBoard::kOff);
  const int32_t dogX = dock->GetMark(0)->GetX(), dogY = dock->GetMark(0)->GetY();
  const int32_t dragX = dock->GetMark(1)->GetX(), dragY = dock->GetMark(1)->GetY();
  const std::vector<uint32_t> dog = Crop(UiFrame(), dogX, dogY, 56, 70);
  ASSERT_FALSE(Blank(dog));
  ASSERT_FALSE(Blank(Crop(UiFrame(), dragX, dragY, 56, 70)));

  Key(SDLK_SEMICOLON, kRoadCtrl);
  EXPECT_EQ(dock->GetMark(1), nullptr) << "the newest mark goes";
  ASSERT_NE(dock->GetMark(0), nullptr) << "the older one stays";
  EXPECT_TRUE(Blank(Crop(UiFrame(), dragX, dragY, 56, 70))) << "its picture with it";
  EXPECT_EQ(Crop(UiFrame(), dogX, dogY, 56, 70), dog);
  EXPECT_EQ(board->GetComments(), std::vector<std::string>{"Liver"});
  Key(SDLK_SEMICOLON, kRoadCtrl);
  EXPECT_EQ(Layer()->MarkCount(), 0);
  EXPECT_TRUE(Blank(Crop(UiFrame(), dogX, dogY, 56, 70)));
  Key(SDLK_SEMICOLON, kRoadCtrl);
  EXPECT_EQ(board->GetComments(), std::vector<std::string>{"Liver"}) << "comments off, the comment stays";

  Key(SDLK_t, kRoadCtrl);
  Key(SDLK_SEMICOLON, kRoadCtrl);
  EXPECT_EQ(board->CommentCount(), 0) << "in comment mode the key takes it";
}

// End Exam (Ctrl+N) takes the body marks and the comments away and ends
// comment mode; a layout change (the dual key, Ctrl+D) takes the marks of
// the layout before to the dock of their picture.
TEST_F(AnnotationRoad, EndExamTakesTheMarksAwayAndALayoutChangeMovesThemWithTheirPicture) {
  ASSERT_TRUE(FreezeAPicture());
  auto* board = dynamic_cast<HCommentBoard*>(FindObjectById(COMMENT_BOARD_ID));
  ASSERT_NE(board, nullptr);
  ASSERT_NO_FATAL_FAILURE(LayAMarkAndTypeLiver(*board));
  const int32_t x = Mark()->GetX(), y = Mark()->GetY();
  const HRect text = board->Comments().at(0)->GetRect();
  ASSERT_FALSE(Blank(Crop(UiFrame(), x, y, 56, 70)));
  ASSERT_FALSE(Blank(Crop(UiFrame(), text.left, text.top, text.Width(), text.Height())));
  // A saved still opens the exam that End Exam then ends.
  Key(SDLK_F10);
  ASSERT_TRUE(Eventually([&] { return !SavedStills(root.Path()).empty(); }));
  ASSERT_EQ(board->GetMode(), HCommentBoard::kText);
  Key(SDLK_n, kRoadCtrl);
  ASSERT_TRUE(Eventually([&] { return Layer()->MarkCount() == 0; })) << "End Exam takes the marks";
  EXPECT_EQ(board->CommentCount(), 0);
  EXPECT_EQ(board->GetMode(), HCommentBoard::kOff);
  const std::vector<uint32_t> frame = UiFrame();
  EXPECT_TRUE(Blank(Crop(frame, x, y, 56, 70)));
  EXPECT_TRUE(Blank(Crop(frame, text.left, text.top, text.Width(), text.Height())));

  ASSERT_TRUE(Frozen() || FreezeAPicture());
  Key(SDLK_b, kRoadCtrl);
  Key(SDLK_b, kRoadCtrl);
  ASSERT_NE(Mark(), nullptr);
  ASSERT_EQ(Layer()->DockCount(), 1);
  Key(SDLK_d, kRoadCtrl);
  ASSERT_TRUE(Eventually([&] { return Layer()->DockCount() == 2; })) << "the new layout's docks, one over each image";
  EXPECT_EQ(Layer()->MarkCount(), 1);
  const HBodyMarkDock* first = Layer()->DockForArea(HBackendControllers::kFirstBImageId);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->GetMark(0), nullptr) << "the mark goes over with its picture";
  EXPECT_TRUE(first->GetRect().ContainsPoint(first->GetMark(0)->GetX(), first->GetMark(0)->GetY()));
}

TEST_F(AnnotationRoad, F10KeepsTheBodyMarksAndCommentsAndTheStripsThumbnailBringsThemBack) {
  ASSERT_TRUE(FreezeAPicture());
  Key(SDLK_b, kRoadCtrl);
  for (int32_t i = 0; i < 3; ++i) Notch(-1);
  Key(SDLK_b, kRoadCtrl);
  auto* board = dynamic_cast<HCommentBoard*>(FindObjectById(COMMENT_BOARD_ID));
  ASSERT_NE(board, nullptr);
  Key(SDLK_t, kRoadCtrl);
  Type("Liver\r");
  Key(SDLK_t, kRoadCtrl);
  Key(SDLK_a, kRoadCtrl);
  for (int32_t i = 0; i < 4; ++i) Notch(1);
  Type("\r");
  Key(SDLK_a, kRoadCtrl);
  const HCommentRecords comments = board->Collect();
  ASSERT_EQ(comments.texts.size(), 1u);
  ASSERT_EQ(comments.arrows.size(), 1u);
  const HBodyMarkFileBlock marks = HAnnotationFile::CollectBodyMarks(*Layer(), Layer()->Positions().List());
  ASSERT_EQ(marks.defs.size(), 1u);
  ASSERT_NE(Mark(), nullptr);
  const int32_t markX = Mark()->GetX(), markY = Mark()->GetY();
  const int32_t markerX = Mark()->GetProbe()->GetX(), markerY = Mark()->GetProbe()->GetY();
  const int32_t direction = Mark()->GetProbe()->GetDirection();
  ASSERT_NE(direction, 6) << "the knob turned the marker off the mark's own direction";
  // The heart-rate mark as an image with ECG scanning gives it back (this
  // machine has no ECG module to switch it on): the still keeps it.
  HObject sender;
  auto* heart = dynamic_cast<HHeartRateMark*>(FindObjectById(HHeartRateMark::kObjectId));
  ASSERT_NE(heart, nullptr) << "the image layer made no heart-rate mark";
  EXPECT_FALSE(heart->IsShown()) << "without ECG the mark covers nothing";
  sender.SendMail(HHeartRateMark::kObjectId, HHeartRateMark::kRestoreMail, 1, 72);
  ASSERT_NE(heart->GetHeart(), nullptr);

  Key(SDLK_F10);
  std::vector<fs::path> stills;
  ASSERT_TRUE(Eventually([&] {
    stills = SavedStills(root.Path());
    return !stills.empty();
  }));
  ASSERT_EQ(stills.size(), 1u);

  // The file's groups as the image reader reads them.
  HBodyMarkFileBlock storedMarks;
  HCommentRecords storedComments;
  ASSERT_NO_FATAL_FAILURE(ReadStill(root, stills[0], &storedMarks, storedComments));
  EXPECT_TRUE(storedMarks == marks) << "the body-mark block comes back equal";
  EXPECT_TRUE(storedComments == comments) << "the comment group comes back equal";
  // The reader of our own, outside the program, agrees.
  const ProgramResult read = ReadOwnImageFile(stills[0]);
  ASSERT_EQ(read.status, 0) << read.out;
  const HBodyMarkFileDef& dog = marks.defs[0];
  int64_t sum = 0;
  for (int32_t i = 0; i < HPointListPicture::Count(dog.picture); ++i)
    sum += HPointListPicture::X(dog.picture, i) + HPointListPicture::Y(dog.picture, i);
  const std::string dogLine = "body-mark id=6 probe=1 at=28,35 direction=6 picture=56x70 points=" +
                              std::to_string(HPointListPicture::Count(dog.picture)) + " sum=" + std::to_string(sum) +
                              " name=\n";
  EXPECT_NE(read.out.find("body-marks 1\n" + dogLine), std::string::npos) << read.out;
  const HCommentTextRecord& t = comments.texts[0];
  const HCommentArrowRecord& a = comments.arrows[0];
  EXPECT_NE(read.out.find("comment-text at=" + std::to_string(t.x) + "," + std::to_string(t.y) + " font=0 text=Liver\n"),
            std::string::npos)
      << read.out;
  EXPECT_NE(read.out.find("comment-arrow at=" + std::to_string(a.x) + "," + std::to_string(a.y) + " size=2 angle=23\n"),
            std::string::npos)
      << read.out;

  // The strip's thumbnail opens the still: the comments of the image now
  // shown are the ones it was saved with.
  sender.SendMail(HHeartRateMark::kObjectId, HHeartRateMark::kRestoreMail, 0, 0);
  ASSERT_EQ(heart->GetHeart(), nullptr);
  ASSERT_NO_FATAL_FAILURE(ReopenTheOnlyStill());
  EXPECT_TRUE(board->Collect() == comments) << "the comments are back";
  // The still's heart and rate, red at the mark's place.
  ASSERT_TRUE(Eventually([&] { return heart->GetHeart() && heart->GetRateText(); })) << "the heart did not come back";
  EXPECT_STREQ(heart->GetRateText()->GetText(), " 72 bpm");
  {
    const HRect& at = heart->GetHeart()->GetRect();
    const std::vector<uint32_t> ui = UiFrame();
    const int32_t width = kRoadScreenWidth;
    int32_t red = 0;
    for (int32_t y = at.top; y < at.top + 10; ++y)
      for (int32_t x = at.left; x < at.left + 10; ++x)
        red += (ui[static_cast<size_t>(y) * width + x] & 0xFFFFFF) == HHeartRateMark::kHeartColour;
    EXPECT_EQ(red, 57) << "the heart's points on the screen";
  }
  // The marks of the live image went with it; the still's are laid again
  // where they were, their marker turned as it was, and drawn.
  ASSERT_TRUE(Eventually([&] { return Layer()->MarkCount() == 1; })) << "the still's mark is back";
  ASSERT_NE(Mark(), nullptr);
  EXPECT_EQ(Mark()->BodyMarkId(), 6);
  EXPECT_EQ(Mark()->GetProbe()->GetDirection(), direction);
  using Place = std::pair<int32_t, int32_t>;
  EXPECT_EQ(Place(Mark()->GetX(), Mark()->GetY()), Place(markX, markY));
  EXPECT_EQ(Place(Mark()->GetProbe()->GetX(), Mark()->GetProbe()->GetY()), Place(markerX, markerY));
  EXPECT_TRUE(HAnnotationFile::CollectBodyMarks(*Layer(), Layer()->Positions().List()) == marks)
      << "the body-mark block the image would be saved with again is the one read";
  EXPECT_FALSE(Blank(Crop(UiFrame(), markX, markY, 56, 70)));
}

TEST_F(AnnotationRoad, OnATouchScreenThePanelShowsTheDogAndItsButtonsTurnTheMarker) {
  HProjectOption::GetInstance().SetNumber(PROJECT_OPTION_TOUCH_SCREEN, 1);
  ASSERT_TRUE(FreezeAPicture());
  Key(SDLK_b, kRoadCtrl);
  HBodyMarkCtrl* mark = Mark();
  ASSERT_NE(mark, nullptr);
  auto* panel = dynamic_cast<HBodyMarkPanel*>(FindObjectById(TOUCH_BODYMARK_PANEL_ID));
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->IsShown());
  ASSERT_NE(panel->GetPictureName(), nullptr);
  EXPECT_STREQ(panel->GetPictureName(), "DOG_1.bmp");
  EXPECT_EQ(panel->GetBodyMarkCtrl(), mark);
  EXPECT_EQ(mark->GetStateId(), 0) << "the panel, not the encoder, turns the marker";
  for (int32_t i = 0; i < 3; ++i) {
    HChildMessage press;
    press.senderId = BODYMARK_PANEL_ROTATE_CW;
    press.mailId = WN_TOUCH_PRESS;
    panel->OnChildMail(press);
    Pump();
  }
  EXPECT_EQ(mark->GetProbeDirection(), 9);
  EXPECT_EQ(panel->GetProbeMark()->GetDirection(), 9) << "the panel's marker follows";
  HProjectOption::GetInstance().SetNumber(PROJECT_OPTION_TOUCH_SCREEN, 0);
}

// In text mode the comment menu shows the exam's library in two columns
// under its name; a click on a row types that text, and the knob walks the
// same library's texts.
TEST_F(AnnotationRoad, TheCommentMenuShowsTheExamsLibraryAndAClickedRowIsTyped) {
  ASSERT_TRUE(FreezeAPicture());
  auto* board = dynamic_cast<HCommentBoard*>(FindObjectById(COMMENT_BOARD_ID));
  auto* menus = dynamic_cast<HMenuResManager*>(FindObjectById(HMenuResManager::kId));
  ASSERT_NE(board, nullptr);
  ASSERT_NE(menus, nullptr);
  Key(SDLK_t, kRoadCtrl);
  ASSERT_EQ(board->GetMode(), HCommentBoard::kText);
  ASSERT_NE(board->GetCurrentLibrary(), nullptr);
  EXPECT_EQ(board->GetCurrentLibrary()->GetId(), 1020);
  // The knob offers the library's texts one by one in a new comment.
  Notch(-1);
  ASSERT_NE(board->GetTypedComment(), nullptr);
  EXPECT_EQ(*board->GetTypedComment(), "Liver");
  Notch(-1);
  EXPECT_EQ(*board->GetTypedComment(), "Lt Lobe");
  Type("\r");
  EXPECT_EQ(board->GetComments(), std::vector<std::string>{"Lt Lobe"});

  HCascadingMenu* menu = menus->GetMenu();
  ASSERT_NE(menu, nullptr) << "no menu in text mode";
  // The Menu key (Ctrl+X) shows it, as the text mode's hint says.
  Key(SDLK_x, kRoadCtrl);
  ASSERT_TRUE(menus->IsMenuShown());
  ASSERT_EQ(menus->GetMenu(), menu);
  EXPECT_EQ(menu->GetColumns(), 2);
  std::vector<HMenuElement*> rows;
  for (HMenuElement* e : menu->Elements())
    if (dynamic_cast<HCommentMenuItem*>(e)) rows.push_back(e);
  ASSERT_GE(rows.size(), 4u);
  EXPECT_STREQ(rows[0]->GetText(), "Liver");
  // The full text where it takes at most half the row, else the short one.
  EXPECT_STREQ(rows[1]->GetText(), "Lt Lobe");
  EXPECT_EQ(rows[0]->GetRect().top, rows[1]->GetRect().top) << "two columns";
  EXPECT_LT(rows[0]->GetRect().left, rows[1]->GetRect().left);
  const HRect whole = menu->GetRect();
  ExpectGoldenFrame(Golden("comment_menu_abdomen.png"),
                    Crop(UiFrame(), whole.left, whole.top, whole.Width(), whole.Height()), whole.Width(),
                    whole.Height());

  // A click on a row types its text, with a blank behind it.
  const HRect at = rows[2]->GetRect();
  const int32_t x = (at.left + at.right) / 2, y = (at.top + at.bottom) / 2;
  WindowInputCapture().MouseMove(x, y);
  Pump();
  WindowInputCapture().ButtonDown(HInputCapture::BUTTON_LEFT, x, y, 0, false);
  Pump();
  WindowInputCapture().ButtonUp(HInputCapture::BUTTON_LEFT, x, y, 0);
  ASSERT_TRUE(Eventually([&] {
    Pump();
    return board->GetTypedComment() != nullptr;
  }));
  EXPECT_EQ(*board->GetTypedComment(), std::string(rows[2]->GetText()) + " ");
  EXPECT_EQ(*board->GetTypedComment(), "Rt Lobe ");

  // After the texts, the board's sizes as rows that print and step them
  // (the English row only for a user language other than English).
  Key(SDLK_x, kRoadCtrl);
  ASSERT_TRUE(menus->IsMenuShown());
  menu = menus->GetMenu();
  std::vector<HMenuElement*> sizes;
  // They follow the library's many texts, on the menu's last page.
  for (int32_t page = 0; page < 8 && sizes.empty(); ++page) {
    menu->ShowPagePath({page});
    Pump();
    for (HMenuElement* e : menu->Elements())
      if (e->GetFunctionId() == COMMENT_FUNC_ARROW_SIZE || e->GetFunctionId() == COMMENT_FUNC_FONT_SIZE ||
          e->GetFunctionId() == COMMENT_FUNC_ENGLISH)
        sizes.push_back(e);
  }
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0]->GetFunctionId(), COMMENT_FUNC_ARROW_SIZE);
  EXPECT_EQ(sizes[1]->GetFunctionId(), COMMENT_FUNC_FONT_SIZE);
  auto valueOf = [](HMenuElement* e) -> std::string {
    auto* texts = dynamic_cast<HMenuItemTexts*>(e);
    return texts && texts->GetValueText() ? texts->GetValueText() : "<no value>";
  };
  EXPECT_EQ(valueOf(sizes[0]), "Big");
  EXPECT_EQ(valueOf(sizes[1]), "Small");
  // A click's release steps the row by one, as the soft key does.
  auto* fontRow = dynamic_cast<HMenuItemElem*>(sizes[1]);
  ASSERT_NE(fontRow, nullptr);
  fontRow->Execute(1);
  ASSERT_TRUE(Eventually([&] {
    Pump();
    return board->GetFontSize() == 1;
  }));
  ASSERT_EQ(menus->GetMenu(), menu);
  EXPECT_EQ(valueOf(sizes[1]), "Mid") << "the row prints the board's new size";
  // The title names the library and opens the list of the exam mode's
  // other libraries (back on the first page, laid out as the page keys
  // leave it).
  menu->ShowPagePath({0});
  menu->Reposition();
  Pump();
  ASSERT_NE(MenuTitle(*menus), nullptr);
  EXPECT_STREQ(MenuTitle(*menus)->GetText(), "Abdomen");
  std::vector<HMenuShareFuncItem*> others;
  EXPECT_TRUE(OpenMenuTitle(*menus, others)) << "the title opens its list";
  for (HMenuShareFuncItem* row : others) EXPECT_STRNE(row->GetText(), "Abdomen");
  Key(SDLK_t, kRoadCtrl);
  EXPECT_EQ(board->GetMode(), HCommentBoard::kOff);
  EXPECT_EQ(board->GetComments(), (std::vector<std::string>{"Lt Lobe", "Rt Lobe "}));
  // Off, the comments no longer hold the keyboard: what is typed next is
  // no comment and turns no comment mode on.
  auto* layer = dynamic_cast<HGraphObject*>(board->GetParent());
  ASSERT_NE(layer, nullptr);
  EXPECT_FALSE(layer->IsFocused());
  Type("Spleen");
  EXPECT_EQ(board->GetMode(), HCommentBoard::kOff);
  EXPECT_EQ(board->GetComments(), (std::vector<std::string>{"Lt Lobe", "Rt Lobe "}));
}

// The comment libraries take an exam mode's standard library from its
// category and look at the connected probe's other exam modes, both as the
// exam-mode library holds them.
TEST_F(AnnotationRoad, EachExamModesStandardCommentLibraryFollowsItsCategory) {
  ExamModeConfigLib library;
  app->SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_COPY_LIBRARY, 0, reinterpret_cast<intptr_t>(&library));
  ASSERT_FALSE(library.modes.empty());
  std::vector<int32_t> standards;
  for (const ExamModeRecord* mode : library.modes) {
    const int32_t got = HCommentLibDefPool::GetInstance().GetStandardLibraryOfExamMode(mode->id);
    EXPECT_EQ(got, CommentLibraryOfCategory(mode->application)) << mode->id;
    standards.push_back(got);
  }
  std::sort(standards.begin(), standards.end());
  EXPECT_GT(std::unique(standards.begin(), standards.end()) - standards.begin(), 1) << "every exam mode abdominal";
  const std::vector<int32_t> probeModes = HCommentExamModes().GetProbeExamModes();
  ASSERT_FALSE(probeModes.empty());
  for (int32_t id : probeModes)
    EXPECT_TRUE(std::any_of(library.modes.begin(), library.modes.end(),
                            [&](const ExamModeRecord* m) { return m->id == id; }))
        << id;
}

// Placed comments are carried the same way while their mode is on: the
// text in text mode, the arrow in arrow mode, each by a click, the
// trackball and its button; the picture and the image's records follow.
TEST_F(AnnotationRoad, TheTrackballCarriesAPlacedTextAndArrowAndTheImageKeepsTheirPlaces) {
  ASSERT_TRUE(FreezeAPicture());
  auto* board = dynamic_cast<HCommentBoard*>(FindObjectById(COMMENT_BOARD_ID));
  ASSERT_NE(board, nullptr);
  // Drawn where it stands, carried by (dx, dy) steps, drawn the same there.
  auto carry = [&](HGraphObject* comment, int32_t dx, int32_t dy) {
    const HRect at = comment->GetRect();
    const std::vector<uint32_t> picture = Crop(UiFrame(), at.left, at.top, at.Width(), at.Height());
    ASSERT_FALSE(Blank(picture));
    ClickAt(at.left + 3, at.top + at.Height() / 2);
    Roll(dx, dy, 10);
    TrackballClick();
    const HRect now = comment->GetRect();
    EXPECT_EQ(Crop(UiFrame(), now.left, now.top, now.Width(), now.Height()), picture) << comment->GetClassName();
  };
  Key(SDLK_t, kRoadCtrl);
  Type("Liver\r");
  const HCommentRecords typed = board->Collect();
  ASSERT_EQ(typed.texts.size(), 1u);
  carry(board->Comments()[0], 0, 9);
  const HCommentRecords moved = board->Collect();
  ASSERT_EQ(moved.texts.size(), 1u);
  EXPECT_EQ(moved.texts[0].x, typed.texts[0].x);
  EXPECT_GT(moved.texts[0].y, typed.texts[0].y) << "the text went down";
  EXPECT_EQ(moved.texts[0].text, "Liver");

  Key(SDLK_a, kRoadCtrl);
  ASSERT_EQ(board->GetMode(), HCommentBoard::kArrow);
  Type("\r");
  const HCommentRecords dropped = board->Collect();
  ASSERT_EQ(dropped.arrows.size(), 1u);
  carry(board->Comments()[1], -9, 0);
  // Picked up again, two notches of the knob turn it about its tip; put
  // down, it is drawn turned.
  HGraphObject* arrow = board->Comments()[1];
  const HRect straight = arrow->GetRect();
  const std::vector<uint32_t> before = Crop(UiFrame(), straight.left, straight.top, straight.Width(), straight.Height());
  ClickAt(straight.left + 3, straight.top + straight.Height() / 2);
  Notch(-1);
  Notch(-1);
  TrackballClick();
  EXPECT_NE(Crop(UiFrame(), straight.left, straight.top, straight.Width(), straight.Height()), before)
      << "the turned arrow looks otherwise";
  Key(SDLK_a, kRoadCtrl);
  ASSERT_EQ(board->GetMode(), HCommentBoard::kOff);
  const HCommentRecords after = board->Collect();
  ASSERT_EQ(after.arrows.size(), 1u);
  EXPECT_EQ(after.arrows[0].angle, (dropped.arrows[0].angle + 2) % 24) << "two notches on";
  const HArrowDef was(dropped.arrows[0].angle, dropped.arrows[0].size), is(after.arrows[0].angle, after.arrows[0].size);
  EXPECT_LT(after.arrows[0].x - is.HotX(), dropped.arrows[0].x - was.HotX()) << "the arrow went left";
  EXPECT_EQ(after.arrows[0].y - is.HotY(), dropped.arrows[0].y - was.HotY());
  EXPECT_EQ(after.texts, moved.texts) << "the text stayed where it was put";
}

// A text cell on the screen: cyan while it is typed or carried, yellow when
// off or under the pointer. Picked up, typing replaces its text; a double
// click types on into it; Backspace that empties it takes it away; the
// secondary button takes the newest comment.
TEST_F(AnnotationRoad, ATextIsHoveredCarriedTypedOverAndTypedIntoWithItsColours) {
  ASSERT_TRUE(FreezeAPicture());
  auto* board = dynamic_cast<HCommentBoard*>(FindObjectById(COMMENT_BOARD_ID));
  ASSERT_NE(board, nullptr);
  auto cells = [&] {
    std::vector<HCommentTextCell*> out;
    for (HGraphObject* c : board->Comments())
      if (auto* t = dynamic_cast<HCommentTextCell*>(c)) out.push_back(t);
    return out;
  };
  // How many of the cell's pixels on the screen are of that colour.
  auto lit = [&](const HCommentTextCell* cell, uint32_t colour) {
    const HRect r = cell->GetRect();
    const std::vector<uint32_t> block = Crop(UiFrame(), r.left, r.top, r.Width(), r.Height());
    return std::count_if(block.begin(), block.end(), [&](uint32_t p) { return (p & 0xFFFFFF) == colour; });
  };
  constexpr uint32_t kYellow = 0xFFFF00, kCyan = 0x00FFFF;
  auto press = [&](HCommentTextCell* cell, bool twice) {
    const HRect r = cell->GetRect();
    const int32_t x = r.left + 4, y = r.top + r.Height() / 2;
    WindowInputCapture().MouseMove(x, y);
    Pump();
    WindowInputCapture().ButtonDown(HInputCapture::BUTTON_LEFT, x, y, 0, false);
    WindowInputCapture().ButtonUp(HInputCapture::BUTTON_LEFT, x, y, 0);
    Pump();
    if (!twice) return;
    WindowInputCapture().ButtonDown(HInputCapture::BUTTON_LEFT, x, y, 0, true);
    WindowInputCapture().ButtonUp(HInputCapture::BUTTON_LEFT, x, y, 0);
    Pump();
  };

  Key(SDLK_t, kRoadCtrl);
  Type("Liver\r");
  Type("Spleen");
  ASSERT_EQ(cells().size(), 2u);
  HCommentTextCell* liver = cells()[0];
  HCommentTextCell* spleen = cells()[1];
  EXPECT_EQ(spleen->GetCellState(), HCommentTextCell::kStateEditing);
  EXPECT_GT(lit(spleen, kCyan), 0) << "the text being typed is cyan";
  EXPECT_EQ(lit(spleen, kYellow), 0);
  Type("\r");
  EXPECT_EQ(spleen->GetCellState(), HCommentTextCell::kStateOff);
  EXPECT_GT(lit(spleen, kYellow), 0) << "placed, it is yellow";

  // Under the pointer: hovered, still yellow.
  // The pointer comes from beside the text (one move straight after
  // typing left the pointer where it stood).
  const HRect at = liver->GetRect();
  WindowInputCapture().MouseMove(at.left - 20, at.top + at.Height() / 2);
  Pump();
  WindowInputCapture().MouseMove(at.left + 4, at.top + at.Height() / 2);
  Pump();
  EXPECT_EQ(liver->GetCellState(), HCommentTextCell::kStateHovered);
  EXPECT_GT(lit(liver, kYellow), 0);
  EXPECT_EQ(lit(liver, kCyan), 0);
  // Picked up: carried, cyan; typing replaces its text where it stands.
  press(liver, false);
  EXPECT_EQ(liver->GetCellState(), HCommentTextCell::kStateDragging);
  EXPECT_GT(lit(liver, kCyan), 0);
  Type("Kidney\r");
  EXPECT_EQ(board->GetComments(), (std::vector<std::string>{"Kidney", "Spleen"}));
  EXPECT_EQ(liver->GetRect().left, at.left);
  EXPECT_EQ(liver->GetRect().top, at.top);

  // A double click types on into a placed text.
  press(spleen, true);
  EXPECT_EQ(spleen->GetCellState(), HCommentTextCell::kStateEditing);
  // The caret stands where the pointer pressed; End takes it to the end.
  Key(SDLK_END);
  Type("s");
  ASSERT_NE(board->GetTypedComment(), nullptr);
  EXPECT_EQ(*board->GetTypedComment(), "Spleens");
  // Backspace that empties it takes it away.
  const HRect gone = spleen->GetRect();
  Type(std::string(7, '\b'));
  ASSERT_EQ(cells().size(), 1u);
  EXPECT_EQ(board->GetTypedComment(), nullptr);
  EXPECT_EQ(GetTheScreen()->GetCursor()->GetX(), gone.left) << "the pointer waits where it began";

  // The secondary button on a placed text takes the newest comment.
  const HRect k = cells()[0]->GetRect();
  WindowInputCapture().MouseMove(k.left + 4, k.top + k.Height() / 2);
  Pump();
  WindowInputCapture().ButtonDown(HInputCapture::BUTTON_RIGHT, k.left + 4, k.top + k.Height() / 2, 0, false);
  WindowInputCapture().ButtonUp(HInputCapture::BUTTON_RIGHT, k.left + 4, k.top + k.Height() / 2, 0);
  Pump();
  EXPECT_TRUE(cells().empty());
}

// The text being typed shows its caret (a cyan line of the cell's height)
// and asks for the help bar with how to finish it; the arrow keys move the caret and
// typing goes in there; Enter places it without caret or hint. Clear takes
// a text being typed into, though it is not the newest; so does the right
// button.
TEST_F(AnnotationRoad, ATextIsTypedAtItsCaretWhichTheArrowKeysMoveAndEnterFinishes) {
  ASSERT_TRUE(FreezeAPicture());
  auto* board = dynamic_cast<HCommentBoard*>(FindObjectById(COMMENT_BOARD_ID));
  ASSERT_NE(board, nullptr);
  auto* bars = dynamic_cast<HHelpBarResManager*>(FindObjectById(HELP_BAR_MANAGER_ID));
  ASSERT_TRUE(bars && bars->GetHelpBar());
  // The cell's own request holds the help bar (which shows only its status
  // texts) while it is typed.
  auto hintOf = [&](const HCommentTextCell* cell) {
    Pump();
    const ResUserInfo* holder = bars->GetHolder();
    return holder && holder->applicant ==
                         reinterpret_cast<const HResourceApplicant*>(static_cast<const HObject*>(cell));
  };
  constexpr uint32_t kCyan = 0x00FFFF;
  // Every pixel of the column inside the cell lit cyan on the screen.
  auto caretAt = [&](const HCommentTextCell* cell, int32_t x) {
    const HRect r = cell->GetRect();
    const std::vector<uint32_t> column = Crop(UiFrame(), x, r.top + 1, 1, r.Height() - 2);
    return !column.empty() && std::all_of(column.begin(), column.end(), [&](uint32_t p) { return (p & 0xFFFFFF) == kCyan; });
  };

  Key(SDLK_t, kRoadCtrl);
  Type("Lver");
  ASSERT_FALSE(board->Comments().empty());
  auto* liver = dynamic_cast<HCommentTextCell*>(board->Comments().back());
  ASSERT_NE(liver, nullptr);
  EXPECT_TRUE(hintOf(liver));
  const int32_t end = liver->CaretX();
  EXPECT_TRUE(caretAt(liver, end)) << "the caret after the last letter";
  for (int i = 0; i < 3; ++i) Key(SDLK_LEFT);
  EXPECT_EQ(liver->Caret(), 1u);
  EXPECT_LT(liver->CaretX(), end);
  EXPECT_TRUE(caretAt(liver, liver->CaretX())) << "the caret after the L";
  Type("i");
  ASSERT_NE(board->GetTypedComment(), nullptr);
  EXPECT_EQ(*board->GetTypedComment(), "Liver");
  Key(SDLK_HOME);
  Key(SDLK_DELETE);
  Type("L");
  Key(SDLK_END);
  Type("s\b");
  EXPECT_EQ(*board->GetTypedComment(), "Liver");
  Type("\r");
  EXPECT_EQ(board->GetComments(), std::vector<std::string>{"Liver"});
  EXPECT_EQ(liver->GetCellState(), HCommentTextCell::kStateOff);
  EXPECT_FALSE(caretAt(liver, liver->CaretX())) << "placed, it has no caret";
  EXPECT_FALSE(hintOf(liver));

  // A double click types into the older text, at the pointer; Clear takes
  // it and leaves the newer one.
  Type("Spleen\r");
  ASSERT_EQ(board->GetComments(), (std::vector<std::string>{"Liver", "Spleen"}));
  const HRect r = liver->GetRect();
  WindowInputCapture().MouseMove(r.left - 20, r.top + r.Height() / 2);
  Pump();
  WindowInputCapture().MouseMove(r.left + 2, r.top + r.Height() / 2);
  Pump();
  for (const bool twice : {false, true}) {
    WindowInputCapture().ButtonDown(HInputCapture::BUTTON_LEFT, r.left + 2, r.top + r.Height() / 2, 0, twice);
    WindowInputCapture().ButtonUp(HInputCapture::BUTTON_LEFT, r.left + 2, r.top + r.Height() / 2, 0);
    Pump();
  }
  ASSERT_EQ(liver->GetCellState(), HCommentTextCell::kStateEditing);
  EXPECT_EQ(liver->Caret(), 0u) << "pressed on the L's left edge";
  EXPECT_TRUE(hintOf(liver));
  const HCommentTextCell* cleared = liver;
  Key(SDLK_SEMICOLON, kRoadCtrl);
  EXPECT_EQ(board->GetComments(), std::vector<std::string>{"Spleen"});
  EXPECT_EQ(board->GetTypedComment(), nullptr);
  EXPECT_FALSE(hintOf(cleared)) << "a cell that went gives the bar back";

  // The select key ends typing as a press on the text does.
  Type("Kidney");
  ASSERT_NE(board->GetTypedComment(), nullptr);
  HObject panel;
  panel.PublishMail(INPUT_MAIL_SELECT, 0, 0);
  Pump();
  EXPECT_EQ(board->GetTypedComment(), nullptr);
  EXPECT_EQ(board->GetComments(), (std::vector<std::string>{"Spleen", "Kidney"}));

  // The right button on the text being typed takes that text away; the
  // pointer waits where it began.
  Type("Aorta");
  ASSERT_NE(board->GetTypedComment(), nullptr);
  const HRect a = board->Comments().back()->GetRect();
  WindowInputCapture().MouseMove(a.left + 3, a.top + a.Height() / 2);
  Pump();
  WindowInputCapture().ButtonDown(HInputCapture::BUTTON_RIGHT, a.left + 3, a.top + a.Height() / 2, 0, false);
  WindowInputCapture().ButtonUp(HInputCapture::BUTTON_RIGHT, a.left + 3, a.top + a.Height() / 2, 0);
  Pump();
  EXPECT_EQ(board->GetTypedComment(), nullptr);
  EXPECT_EQ(board->GetComments(), (std::vector<std::string>{"Spleen", "Kidney"}));
  EXPECT_EQ(GetTheScreen()->GetCursor()->GetX(), a.left);

  // So on a text picked up: the older one goes, not the newest.
  auto* spleen = dynamic_cast<HCommentTextCell*>(board->Comments().front());
  ASSERT_NE(spleen, nullptr);
  const HRect sp = spleen->GetRect();
  const int32_t sx = sp.left + 3, sy = sp.top + sp.Height() / 2;
  WindowInputCapture().MouseMove(sx - 20, sy);
  Pump();
  WindowInputCapture().MouseMove(sx, sy);
  Pump();
  WindowInputCapture().ButtonDown(HInputCapture::BUTTON_LEFT, sx, sy, 0, false);
  WindowInputCapture().ButtonUp(HInputCapture::BUTTON_LEFT, sx, sy, 0);
  Pump();
  ASSERT_EQ(spleen->GetCellState(), HCommentTextCell::kStateDragging);
  const HCursor* at = GetTheScreen()->GetCursor();
  WindowInputCapture().ButtonDown(HInputCapture::BUTTON_RIGHT, at->GetX(), at->GetY(), 0, false);
  WindowInputCapture().ButtonUp(HInputCapture::BUTTON_RIGHT, at->GetX(), at->GetY(), 0);
  Pump();
  EXPECT_EQ(board->GetComments(), std::vector<std::string>{"Kidney"});
}

// The knob continues what is typed with the library's texts that begin so;
// Enter takes the pointer to the next line, where the next text starts; a
// click on the text being typed takes it just after the text. A double
// click into a text being typed puts the caret at the end of the word.
TEST_F(AnnotationRoad, TheKnobContinuesATypedTextAndEnterOrAClickTakeThePointerOn) {
  ASSERT_TRUE(FreezeAPicture());
  auto* board = dynamic_cast<HCommentBoard*>(FindObjectById(COMMENT_BOARD_ID));
  ASSERT_NE(board, nullptr);
  auto newest = [&] {
    return board->Comments().empty() ? nullptr : dynamic_cast<HCommentTextCell*>(board->Comments().back());
  };
  auto pointer = [&] {
    Pump();
    const HCursor* c = GetTheScreen()->GetCursor();
    return std::make_pair(int32_t{c->GetX()}, int32_t{c->GetY()});
  };
  Key(SDLK_t, kRoadCtrl);
  Type("sp");
  HCommentTextCell* spleen = newest();
  // The wheel turned down walks forward.
  ASSERT_NE(spleen, nullptr);
  for (const auto& [notch, text] : std::vector<std::pair<int32_t, std::string>>{
           {-1, "Spleen"}, {-1, "Splenic A"}, {-1, "Splenic V"}, {1, "Splenic A"}, {1, "Spleen"}}) {
    Notch(notch);
    ASSERT_NE(board->GetTypedComment(), nullptr);
    EXPECT_EQ(*board->GetTypedComment(), text) << notch;
  }
  EXPECT_EQ(board->CommentCount(), 1) << "the typed text takes the offers";
  Type("\r");
  const HRect s = spleen->GetRect();
  EXPECT_EQ(pointer(), std::make_pair(s.left, s.top + s.Height() * 3 / 2)) << "the next line";
  Type("Rt Kidney\r");
  HCommentTextCell* kidney = newest();
  ASSERT_NE(kidney, spleen);
  EXPECT_EQ(kidney->GetRect().left, s.left);
  EXPECT_EQ(kidney->GetRect().top, s.bottom) << "on the line below";
  const HRect k = kidney->GetRect();
  ExpectGoldenFrame(Golden("comment_next_line.png"), Crop(UiFrame(), s.left - 2, s.top - 2, 120, k.bottom - s.top + 4),
                    120, k.bottom - s.top + 4);

  // A double click types into it at the pointer; a double press while it
  // is typed puts the caret at the end of the word there.
  const int32_t y = k.top + k.Height() / 2;
  WindowInputCapture().MouseMove(k.left - 20, y);
  Pump();
  WindowInputCapture().MouseMove(k.left + 3, y);
  Pump();
  for (const bool twice : {false, true, true}) {
    WindowInputCapture().ButtonDown(HInputCapture::BUTTON_LEFT, k.left + 3, y, 0, twice);
    WindowInputCapture().ButtonUp(HInputCapture::BUTTON_LEFT, k.left + 3, y, 0);
    Pump();
    if (twice && kidney->Caret() == 0) {
      EXPECT_EQ(kidney->GetCellState(), HCommentTextCell::kStateEditing) << "at the pointer, before the R";
    }
  }
  ASSERT_EQ(kidney->GetCellState(), HCommentTextCell::kStateEditing);
  EXPECT_EQ(kidney->Caret(), 2u) << "after \"Rt\"";
  Type(".");
  ASSERT_NE(board->GetTypedComment(), nullptr);
  EXPECT_EQ(*board->GetTypedComment(), "Rt. Kidney");

  // A click on it places it; the pointer waits just after it, and the
  // next text starts there.
  const HRect k2 = kidney->GetRect();
  WindowInputCapture().ButtonDown(HInputCapture::BUTTON_LEFT, k.left + 3, y, 0, false);
  WindowInputCapture().ButtonUp(HInputCapture::BUTTON_LEFT, k.left + 3, y, 0);
  Pump();
  EXPECT_EQ(board->GetTypedComment(), nullptr);
  EXPECT_NE(kidney->GetCellState(), HCommentTextCell::kStateEditing);
  EXPECT_EQ(pointer(), std::make_pair(k2.right + 2, k2.top + k2.Height() / 2));
  Type("Cyst\r");
  EXPECT_EQ(board->GetComments(), (std::vector<std::string>{"Spleen", "Rt. Kidney", "Cyst"}));
  EXPECT_EQ(newest()->GetRect().left, k2.right + 2);
  EXPECT_EQ(newest()->GetRect().top, k2.top);

  // Wherever the trackball takes the pointer on the board, typing starts
  // there: the pointer at the middle of the text's line.
  const int32_t tx = board->GetRect().left + 100, ty = board->GetRect().top + 60;
  WindowInputCapture().MouseMove(tx + 10, ty);
  Pump();
  WindowInputCapture().MouseMove(tx, ty);
  Pump();
  Type("Aorta");
  HCommentTextCell* aorta = newest();
  ASSERT_NE(board->GetTypedComment(), nullptr);
  EXPECT_EQ(*board->GetTypedComment(), "Aorta");
  EXPECT_EQ(aorta->GetRect().left, tx);
  EXPECT_EQ(aorta->GetRect().top, ty - aorta->GetRect().Height() / 2);
}

// Near the board's right edge the knob offers only the library's texts that
// fit there; the text never runs past the edge.
TEST_F(AnnotationRoad, NearTheRightEdgeTheKnobOffersOnlyLibraryTextsThatFit) {
  ASSERT_TRUE(FreezeAPicture());
  auto* board = dynamic_cast<HCommentBoard*>(FindObjectById(COMMENT_BOARD_ID));
  ASSERT_NE(board, nullptr);
  Key(SDLK_t, kRoadCtrl);
  // The pointer near the right edge: the knob's text starts there.
  const int32_t px = board->GetRect().right - 70, py = board->GetRect().top + 100;
  WindowInputCapture().MouseMove(px - 10, py);
  Pump();
  WindowInputCapture().MouseMove(px, py);
  Pump();
  Notch(1);
  ASSERT_FALSE(board->Comments().empty());
  auto* cell = dynamic_cast<HCommentTextCell*>(board->Comments().back());
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->GetRect().left, px);
  const HCommentLibDef* library = board->GetCurrentLibrary();
  ASSERT_NE(library, nullptr);
  int32_t tooWide = 0;
  for (int32_t i = 0; i < library->GetRowCount(); ++i)
    if (const HCommentDef* d = library->GetRow(i); d && d->GetText() && !cell->Fits(d->GetText(), board->GetRect()))
      ++tooWide;
  ASSERT_GT(tooWide, 0) << "the library holds texts too wide for the place";
  std::set<std::string> offered;
  for (int32_t i = 0; i < library->GetRowCount(); ++i) {
    Notch(1);
    ASSERT_NE(board->GetTypedComment(), nullptr);
    offered.insert(cell->GetText());
    EXPECT_LE(cell->GetRect().right + 2, board->GetRect().right) << cell->GetText();
  }
  EXPECT_GT(offered.size(), 1u) << "the texts that fit are still offered";
}

// Clear All takes every comment; in a comment mode it stops there, so the
// body marks stay; with comment mode off it takes them too. The comment and
// body-mark keys end each other's modes.
TEST_F(AnnotationRoad, ClearAllStopsAtTheCommentsInCommentModeAndTakesTheMarksOtherwise) {
  ASSERT_TRUE(FreezeAPicture());
  auto* board = dynamic_cast<HCommentBoard*>(FindObjectById(COMMENT_BOARD_ID));
  ASSERT_NE(board, nullptr);
  ASSERT_NO_FATAL_FAILURE(LayAMarkAndTypeLiver(*board));
  PostUiInput(45129, UI_CLICK, 0);
  Pump();
  EXPECT_EQ(board->CommentCount(), 0);
  EXPECT_NE(Mark(), nullptr) << "comment mode keeps the key";
  Type("Spleen\r");
  Key(SDLK_t, kRoadCtrl);
  ASSERT_EQ(board->GetMode(), HCommentBoard::kOff);
  PostUiInput(45129, UI_CLICK, 0);
  Pump();
  EXPECT_EQ(board->CommentCount(), 0);
  EXPECT_EQ(Mark(), nullptr) << "off, the key goes on to the body marks";
  // One mode runs at a time: the comment key ends body-mark mode, the
  // body-mark key ends comment mode.
  Key(SDLK_b, kRoadCtrl);
  ASSERT_TRUE(Layer()->IsActive());
  Key(SDLK_t, kRoadCtrl);
  EXPECT_EQ(board->GetMode(), HCommentBoard::kText);
  EXPECT_FALSE(Layer()->IsActive()) << "the comments took the run mode";
  Key(SDLK_b, kRoadCtrl);
  EXPECT_TRUE(Layer()->IsActive());
  EXPECT_EQ(board->GetMode(), HCommentBoard::kOff) << "the body marks took it";
  Key(SDLK_b, kRoadCtrl);
  EXPECT_FALSE(Layer()->IsActive());
}

// In the dual layout (Ctrl+D) each B image has a dock of its own: the Body
// Mark key lays the mark over the image being worked on, and after the dual
// key hands the work to the other image the next mark goes there; the
// first stays.
TEST_F(AnnotationRoad, InTheDualLayoutEachImageTakesItsOwnMarks) {
  ASSERT_TRUE(UntilLive());
  Key(SDLK_d, kRoadCtrl);
  ASSERT_TRUE(Eventually([&] { return Layer()->DockCount() == 2; })) << "a dock over each B image";
  HBodyMarkDock* docks[2] = {Layer()->GetDock(0), Layer()->GetDock(1)};
  EXPECT_NE(docks[0]->AreaId(), docks[1]->AreaId());
  EXPECT_LE(docks[0]->GetRect().right, docks[1]->GetRect().left + 1) << "side by side";
  auto layAndEnd = [&]() -> HBodyMarkDock* {
    Key(SDLK_b, kRoadCtrl);
    Key(SDLK_b, kRoadCtrl);
    for (HBodyMarkDock* d : docks)
      if (d->AreaId() == Layer()->ActiveAreaId()) return d;
    return nullptr;
  };
  HBodyMarkDock* first = layAndEnd();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->GetMark(0), nullptr) << "laid over the current image";
  EXPECT_EQ(Layer()->MarkCount(), 1);
  Key(SDLK_d, kRoadCtrl);
  ASSERT_TRUE(Eventually([&] { return Layer()->ActiveAreaId() != first->AreaId(); })) << "the other image is current";
  ASSERT_EQ(Layer()->DockCount(), 2) << "the same layout keeps its docks";
  HBodyMarkDock* second = layAndEnd();
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  ASSERT_NE(second->GetMark(0), nullptr);
  ASSERT_NE(first->GetMark(0), nullptr) << "the first image keeps its mark";
  EXPECT_EQ(Layer()->MarkCount(), 2);
  const std::vector<uint32_t> frame = UiFrame();
  for (HBodyMarkDock* d : {first, second}) {
    const HBodyMarkCtrl* m = d->GetMark(0);
    EXPECT_TRUE(d->GetRect().ContainsPoint(m->GetX(), m->GetY())) << "inside its image";
    EXPECT_FALSE(Blank(Crop(frame, m->GetX(), m->GetY(), 56, 70))) << "and drawn";
  }
}

// The comment soft keys on the image: Font Size types the next text bigger,
// Arrow Size drops a smaller arrow, ABC Display hides the comments and
// shows them again, Set Home and Home bring the pointer back, Library and
// English change the menu, Delete Word takes the word typed last, the
// Change key (Ctrl+Enter) carries the newest comment and Erase All Text
// takes every comment.
TEST_F(AnnotationRoad, TheCommentSoftKeysActOnTheCommentsOnTheImage) {
  ASSERT_TRUE(FreezeAPicture());
  auto* board = dynamic_cast<HCommentBoard*>(FindObjectById(COMMENT_BOARD_ID));
  ASSERT_NE(board, nullptr);
  auto* bar = dynamic_cast<HMultiButtonResManager*>(FindObjectById(SOFTKEY_BAR_ID));
  ASSERT_NE(bar, nullptr);
  auto shownKeys = [&] {
    std::vector<int32_t> ids;
    for (int32_t r = 0; r < 2; ++r)
      for (int32_t c = 0; c < SOFTKEY_COLUMNS; ++c) {
        HMultiButtonElem* k = bar->GetKey(r, c);
        ids.push_back(k && k->IsShown() ? k->GetFunctionId() : 0);
      }
    return ids;
  };
  // The key clicked, the bar's pages turned by its navigation key until it
  // shows.
  auto press = [&](int32_t function) {
    for (int32_t page = 0; page < 4; ++page) {
      for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < SOFTKEY_COLUMNS; ++c)
          if (HMultiButtonElem* k = bar->GetKey(r, c); k && k->IsShown() && k->GetFunctionId() == function) {
            const HRect at = k->GetRect();
            ClickAt((at.left + at.right) / 2, (at.top + at.bottom) / 2);
            return;
          }
      const HRect nav = bar->GetNavigationKey()->GetRect();
      ClickAt((nav.left + nav.right) / 2, (nav.top + nav.bottom) / 2);
    }
    ADD_FAILURE() << "no soft key " << function;
  };
  // What a parameter key prints, wherever on the bar's pages it is.
  auto value = [&](int32_t function) -> std::string {
    for (int32_t page = 0; page < 4; ++page) {
      for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < SOFTKEY_COLUMNS; ++c)
          if (auto* k = dynamic_cast<HParamMultiButton*>(bar->GetKey(r, c));
              k && k->IsShown() && k->GetFunctionId() == function)
            return k->GetValueText() ? k->GetValueText() : "<no value>";
      const HRect nav = bar->GetNavigationKey()->GetRect();
      ClickAt((nav.left + nav.right) / 2, (nav.top + nav.bottom) / 2);
    }
    return "<no parameter key>";
  };
  Key(SDLK_t, kRoadCtrl);
  ASSERT_EQ(board->GetMode(), HCommentBoard::kText);
  const std::vector<int32_t> firstPage = shownKeys();
  EXPECT_EQ(std::vector<int32_t>(firstPage.begin(), firstPage.begin() + SOFTKEY_COLUMNS),
            (std::vector<int32_t>{45120, COMMENT_FUNC_FONT_SIZE, 45061, COMMENT_FUNC_ERASE_ALL,
                                  COMMENT_FUNC_ABC_DISPLAY, COMMENT_FUNC_TRACE}));
  // The menu: the exam's one library stays round; its texts in English.
  const HCommentLibDef* only = board->GetCurrentLibrary();
  ASSERT_EQ(HCommentLibDefPool::ProbeLibIteratorForMenu(board->GetExamMode(), true).GetCount(), 1);
  press(COMMENT_FUNC_LIBRARY);
  EXPECT_EQ(board->GetCurrentLibrary(), only);
  EXPECT_EQ(board->LibraryMenuIndex(), 0);
  EXPECT_EQ(value(COMMENT_FUNC_ENGLISH), Translate("Chinese#02"));
  press(COMMENT_FUNC_ENGLISH);
  EXPECT_TRUE(board->IsEnglish());
  EXPECT_EQ(value(COMMENT_FUNC_ENGLISH), "English");
  press(COMMENT_FUNC_ENGLISH);
  EXPECT_FALSE(board->IsEnglish());
  EXPECT_EQ(value(COMMENT_FUNC_ENGLISH), Translate("Chinese#02"));

  const HRect area = board->GetRect();
  // The screen without comments, the pointer away from where they go.
  WindowInputCapture().MouseMove(area.left + 600, area.top + 400);
  Pump();
  const std::vector<uint32_t> without = UiFrame();
  WindowInputCapture().MouseMove(area.left + 300, area.top + 150);
  Pump();
  Type("Kidney\r");
  EXPECT_EQ(value(COMMENT_FUNC_FONT_SIZE), "Small");
  press(COMMENT_FUNC_FONT_SIZE);
  EXPECT_EQ(board->GetFontSize(), 1);
  EXPECT_EQ(value(COMMENT_FUNC_FONT_SIZE), "Mid");
  Type("Liver\r");
  Key(SDLK_a, kRoadCtrl);
  ASSERT_EQ(board->GetMode(), HCommentBoard::kArrow);
  EXPECT_EQ(value(COMMENT_FUNC_ARROW_SIZE), "Big");
  press(COMMENT_FUNC_ARROW_SIZE);
  EXPECT_EQ(board->GetArrowSize(), 0) << "Big steps round to Small";
  EXPECT_EQ(value(COMMENT_FUNC_ARROW_SIZE), "Small");
  Type("\r");
  // Comments off: the menu goes from over the image.
  Key(SDLK_a, kRoadCtrl);
  ASSERT_EQ(board->GetMode(), HCommentBoard::kOff);
  const HCommentRecords placed = board->Collect();
  ASSERT_EQ(placed.texts.size(), 2u);
  EXPECT_EQ(placed.texts[0].font, 0);
  EXPECT_EQ(placed.texts[1].font, 1);
  ASSERT_EQ(placed.arrows.size(), 1u);
  EXPECT_EQ(placed.arrows[0].size, 0);
  const std::vector<HGraphObject*> all = board->Comments();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_GT(all[1]->GetRect().Height(), all[0]->GetRect().Height()) << "the bigger font";
  HRect around = all[0]->GetRect();
  for (HGraphObject* c : all) around.UnionWith(c->GetRect());
  WindowInputCapture().MouseMove(area.left + 600, area.top + 400);
  Pump();
  const std::vector<uint32_t> comments = Crop(UiFrame(), around.left, around.top, around.Width(), around.Height());
  ExpectGoldenFrame(Golden("comment_sizes.png"), comments, around.Width(), around.Height());
  Key(SDLK_a, kRoadCtrl);
  ASSERT_EQ(board->GetMode(), HCommentBoard::kArrow);
  WindowInputCapture().MouseMove(area.left + 600, area.top + 400);
  Pump();

  const std::vector<uint32_t> none = Crop(without, around.left, around.top, around.Width(), around.Height());
  ASSERT_NE(comments, none);
  EXPECT_EQ(value(COMMENT_FUNC_ABC_DISPLAY), "On");
  press(COMMENT_FUNC_ABC_DISPLAY);
  EXPECT_FALSE(board->CommentsShown());
  EXPECT_EQ(Crop(UiFrame(), around.left, around.top, around.Width(), around.Height()), none) << "hidden";
  EXPECT_EQ(value(COMMENT_FUNC_ABC_DISPLAY), "Off");
  press(COMMENT_FUNC_ABC_DISPLAY);
  EXPECT_EQ(Crop(UiFrame(), around.left, around.top, around.Width(), around.Height()), comments) << "shown again";

  // Home: the pointer where Set Home was pressed with it on the board (as a
  // key does; a click on the soft key would take the pointer off it).
  HCursor* cursor = GetTheScreen()->GetCursor();
  ASSERT_NE(cursor, nullptr);
  WindowInputCapture().MouseMove(area.left + 321, area.top + 123);
  Pump();
  PostUiInput(COMMENT_FUNC_SET_HOME, UI_CLICK, 0);
  Pump();
  WindowInputCapture().MouseMove(area.left + 500, area.top + 300);
  Pump();
  PostUiInput(COMMENT_FUNC_HOME, UI_CLICK, 0);
  Pump();
  EXPECT_EQ(cursor->GetX(), area.left + 321);
  EXPECT_EQ(cursor->GetY(), area.top + 123);

  // Delete Word: typed into, the text loses its last word.
  Key(SDLK_t, kRoadCtrl);
  ASSERT_EQ(board->GetMode(), HCommentBoard::kText);
  Type("Left kidney");
  PostUiInput(COMMENT_FUNC_DELETE_WORD, UI_CLICK, 0);
  Pump();
  ASSERT_NE(board->GetTypedComment(), nullptr);
  EXPECT_EQ(*board->GetTypedComment(), "Left");
  Type("\r");
  // The panel's Change key: the newest comment is carried.
  PostUiInput(FUNC_CHANGE_KEY, UI_CLICK, 0);
  Pump();
  const std::vector<HGraphObject*> now = board->Comments();
  ASSERT_FALSE(now.empty());
  EXPECT_TRUE(IsCommentCarried(*now.back()));
  Type("\r");
  EXPECT_FALSE(IsCommentCarried(*now.back())) << "Enter puts it down";

  press(COMMENT_FUNC_ERASE_ALL);
  EXPECT_EQ(board->CommentCount(), 0);
  WindowInputCapture().MouseMove(area.left + 600, area.top + 400);
  Pump();
  EXPECT_EQ(Crop(UiFrame(), around.left, around.top, around.Width(), around.Height()), none);
}

// A still whose comment group was damaged on the disc opens from the strip
// with its picture; the comments do not come back and the user is told the
// file is damaged.
TEST_F(AnnotationRoad, ADamagedCommentGroupIsReportedWhenTheStillOpens) {
  ASSERT_TRUE(FreezeAPicture());
  auto* board = dynamic_cast<HCommentBoard*>(FindObjectById(COMMENT_BOARD_ID));
  ASSERT_NE(board, nullptr);
  Key(SDLK_t, kRoadCtrl);
  Type("Pancreas\r");
  Key(SDLK_t, kRoadCtrl);
  Key(SDLK_F10);
  std::vector<fs::path> stills;
  ASSERT_TRUE(Eventually([&] {
    stills = SavedStills(root.Path());
    return !stills.empty();
  }));
  // The text's ending NUL goes: the text no longer ends inside its record.
  {
    std::fstream file(stills[0], std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string text("Pancreas\0", 9);
    const size_t at = bytes.find(text);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(bytes.find(text, at + 1), std::string::npos);
    file.seekp(static_cast<std::streamoff>(at + 8));
    file.put('X');
  }
  board->ClearAll();
  ASSERT_NO_FATAL_FAILURE(ReopenTheOnlyStill());
  EXPECT_EQ(board->CommentCount(), 0);
  EXPECT_EQ(boxes.errors, std::vector<std::string>{"Cine file format error."});
}

}  // namespace

namespace {

// In text mode the "Trace" soft key lets the trackball draw a line over the
// image: a press starts it, each roll draws on, the next press ends it. The
// line is drawn green where its points are; F10 keeps it with the still and
// the strip's thumbnail brings it back.
TEST_F(AnnotationRoad, TheTraceSoftKeyLetsTheTrackballDrawALineThatF10Keeps) {
  ASSERT_TRUE(FreezeAPicture());
  auto* board = dynamic_cast<HCommentBoard*>(FindObjectById(COMMENT_BOARD_ID));
  ASSERT_NE(board, nullptr);
  Key(SDLK_t, kRoadCtrl);
  ASSERT_EQ(board->GetMode(), HCommentBoard::kText);
  auto* bar = dynamic_cast<HMultiButtonResManager*>(FindObjectById(SOFTKEY_BAR_ID));
  ASSERT_NE(bar, nullptr);
  HMultiButtonElem* traceKey = nullptr;
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t c = 0; c < SOFTKEY_COLUMNS; ++c)
      if (HMultiButtonElem* k = bar->GetKey(r, c); k && k->IsShown() && k->GetFunctionId() == COMMENT_FUNC_TRACE)
        traceKey = k;
  ASSERT_NE(traceKey, nullptr) << "the soft keys offer the line";
  const HRect keyAt = traceKey->GetRect();
  ClickAt((keyAt.left + keyAt.right) / 2, (keyAt.top + keyAt.bottom) / 2);
  ASSERT_EQ(board->GetMode(), HCommentBoard::kTextTrace);

  const HRect area = board->GetRect();
  ClickAt(area.left + 200, area.top + 150);
  Roll(3, 0, 10);
  Roll(0, 3, 10);
  TrackballClick();
  const HCommentRecords drawn = board->Collect();
  ASSERT_EQ(drawn.traces.size(), 1u);
  const std::vector<HPatternPoint>& line = drawn.traces[0].points;
  ASSERT_GE(line.size(), 3u);
  EXPECT_EQ(line.front().x, 200);
  EXPECT_EQ(line.front().y, 150);
  EXPECT_GT(line.back().x, 215) << "it went right";
  EXPECT_GT(line.back().y, 165) << "then down";
  auto expectDrawn = [&](const char* when) {
    const std::vector<uint32_t> frame = UiFrame();
    for (const HPatternPoint& p : line)
      EXPECT_EQ(frame[size_t(area.top + p.y) * size_t(kRoadScreenWidth) + size_t(area.left + p.x)] & 0xFFFFFF,
                HCommentTrace::kColour)
          << when << " at " << p.x << "," << p.y;
    // Inside the bend nothing is drawn.
    EXPECT_TRUE(Blank(Crop(frame, area.left + 202, area.top + 152, line.back().x - 204, line.back().y - 154))) << when;
  };
  // The pointer, left where the line began, is moved off it first.
  WindowInputCapture().MouseMove(area.left + 600, area.top + 400);
  Pump();
  expectDrawn("drawn");
  // The next line waits; the text key ends comments.
  ASSERT_NE(board->GetOpenTrace(), nullptr);
  EXPECT_FALSE(board->GetOpenTrace()->IsStarted());
  Key(SDLK_t, kRoadCtrl);
  ASSERT_EQ(board->GetMode(), HCommentBoard::kOff);
  EXPECT_TRUE(board->Collect() == drawn);

  Key(SDLK_F10);
  std::vector<fs::path> stills;
  ASSERT_TRUE(Eventually([&] {
    stills = SavedStills(root.Path());
    return !stills.empty();
  }));
  HCommentRecords stored;
  ASSERT_NO_FATAL_FAILURE(ReadStill(root, stills[0], nullptr, stored));
  EXPECT_TRUE(stored == drawn) << "the file keeps the line";
  int64_t sum = 0;
  for (const HPatternPoint& p : line) sum += p.x + p.y;
  const ProgramResult read = ReadOwnImageFile(stills[0]);
  ASSERT_EQ(read.status, 0) << read.out;
  EXPECT_NE(read.out.find("comment-trace points=" + std::to_string(line.size()) + " sum=" + std::to_string(sum) + "\n"),
            std::string::npos)
      << read.out;

  ToggleFreeze();
  board->ClearAll();
  HImageListWindow* strip = ImageStrip();
  ASSERT_NE(strip, nullptr);
  ActivateStripThumbnail(*strip);
  Pump();
  EXPECT_TRUE(board->Collect() == drawn) << "the line is back";
  expectDrawn("reopened");
}

// Setup's body-mark page places the dog's probe marker on its preview: the
// trackball carries it, the knob turns it and its button puts it down;
// Apply makes the dog the exam mode's first mark with that marker. Ctrl+B
// on the frozen image lays it so, and F10 keeps the marker's place and
// direction in the image file's body-mark group. Entering Setup changes the
// look of later programs in the process: the case runs with the other
// Setup roads, on a drive C of its own (Apply writes the exam mode's
// preset there).
class BodyMarkSetupRoad : public AnnotationRoad {
 protected:
  BodyMarkSetupRoad() : AnnotationRoad(&WithShippedDriveC) {}
  static HBodyMarkPresetDlg* Page() { return dynamic_cast<HBodyMarkPresetDlg*>(CurrentSetupPage); }
  // The dog's row of a list, scrolled to the top of the list (its tall
  // rows leave the dog below the first six) and clicked.
  static bool ClickDogRow(HListView* list) {
    for (int32_t row = 0; row < list->GetItemCount(); ++row)
      if (list->GetItem(row)->GetUserData() == kDog) {
        list->SetTopIndex(row);
        const HRect r = list->GetItemRect(row);
        SetupRoad::ClickAt(list->GetX() + 40, (r.top + r.bottom) / 2);
        return true;
      }
    return false;
  }
  // The preview as the screen shows it.
  static std::vector<uint32_t> PreviewPixels() {
    if (auto* screen = dynamic_cast<HAbstractScreen*>(FindObjectById(SCREEN_OBJECT_ID))) screen->Repaint();
    HSinglePtn* preview = Page()->Preview();
    std::vector<uint32_t> block(size_t(HBodyMarkGeometry::kWidth) * size_t(HBodyMarkGeometry::kHeight));
    GetFrameDeviceRegistry().Get(0)->ReadBlockEx(preview->GetX(), preview->GetY(), HBodyMarkGeometry::kWidth,
                                                 HBodyMarkGeometry::kHeight, block.data(), HBodyMarkGeometry::kWidth);
    return block;
  }
  static constexpr int32_t kDog = 6;
};

TEST_F(BodyMarkSetupRoad, ThePagePlacesTheDogsMarkerAndCtrlBAndF10KeepItsPlaceAndDirection) {
  Pump();
  using SetupRoad::ClickCentre;
  int32_t exam = -1, placedX = 0, placedY = 0, placedDirection = 0, startX = 0;
  int32_t startY = 0, rolls = 0;
  SetupRoad::SetupUser user({
      [] { return SetupRoad::ClickSetupEntry("BodyMark Preset"); },
      [&] {
        if (!Page()) return false;
        exam = Page()->CurrentExamMode();
        return ClickDogRow(Page()->AvailableList());
      },
      [&] {
        ClickCentre(Page()->Button(HBodyMarkPresetDlg::kAddSelected));
        return true;
      },
      [&] { return ClickDogRow(Page()->SelectedList()); },
      [&] {
        if (!Page()->Marker()) return false;
        ClickCentre(Page()->Button(HBodyMarkPresetDlg::kDefault));
        return true;
      },
      [&] {
        startX = Page()->Marker()->GetX();
        startY = Page()->Marker()->GetY();
        ClickCentre(Page()->Marker());
        return true;
      },
      [&] {
        // The trackball: the window holds the mouse and it rolls left and
        // down, a pixel a turn of the loop, until the marker stands 6 left
        // and 6 down of its start (how far one roll carries depends on what
        // the process's earlier rolls left over); three notches of the knob
        // turn the marker.
        WindowInputCapture().CaptureMouse();
        return true;
      },
      [&] {
        HGraphObject* marker = Page()->Marker();
        const int32_t dx = startX - 6 - marker->GetX(), dy = startY + 6 - marker->GetY();
        if ((dx == 0 && dy == 0) || ++rolls > 200) return true;
        WindowInputCapture().MouseMoveBy((dx > 0) - (dx < 0), (dy > 0) - (dy < 0));
        return false;
      },
      [&] {
        for (int32_t i = 0; i < 3; ++i) WindowInputCapture().Wheel(-1);
        return true;
      },
      [&] {
        WindowInputCapture().ButtonDown(HInputCapture::BUTTON_LEFT, 0, 0, 0, false);
        WindowInputCapture().ButtonUp(HInputCapture::BUTTON_LEFT, 0, 0, 0);
        WindowInputCapture().ReleaseMouse();
        return true;
      },
      [&] {
        HBodyMarkPresetDlg::HProbeCtrl* marker = Page()->Marker();
        EXPECT_TRUE(marker->IsIdle()) << "the trackball's button put it down";
        EXPECT_EQ(marker->GetX(), startX - 6) << "the trackball carried it";
        EXPECT_EQ(marker->GetY(), startY + 6);
        placedX = marker->GetX() - Page()->Preview()->GetX();
        placedY = marker->GetY() - Page()->Preview()->GetY();
        placedDirection = marker->GetDirection();
        ExpectGoldenFrame(Golden("body_mark_page_preview.png"), PreviewPixels(), HBodyMarkGeometry::kWidth,
                          HBodyMarkGeometry::kHeight);
        ClickCentre(Page()->Button(HBodyMarkPresetDlg::kApply));
        return true;
      },
      [] { return SetupRoad::ClickSetupEntry("Exit"); },
  });
  WindowInputCapture().KeyDown(SDLK_g, kRoadCtrl, false, false);
  Pump();
  ASSERT_EQ(user.done, 12u) << "the user did not get through Setup";
  EXPECT_LE(rolls, 200) << "the marker did not reach its place";
  ASSERT_GE(exam, 0);
  EXPECT_EQ(placedDirection, 9) << "three notches on from the dog's own 6";

  ASSERT_TRUE(FreezeAPicture());
  Key(SDLK_b, kRoadCtrl);
  Key(SDLK_b, kRoadCtrl);
  HBodyMarkCtrl* mark = Mark();
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->BodyMarkId(), kDog);
  EXPECT_EQ(mark->LibraryId(), exam + 1) << "the exam mode's own library";
  int32_t px = 0, py = 0;
  mark->GetProbePosition(px, py);
  EXPECT_EQ(px - mark->GetX(), placedX);
  EXPECT_EQ(py - mark->GetY(), placedY);
  EXPECT_EQ(mark->GetProbeDirection(), placedDirection);
  ExpectGoldenFrame(Golden("body_mark_dog_placed.png"), Crop(UiFrame(), mark->GetX(), mark->GetY(), 56, 70), 56, 70);

  Key(SDLK_F10);
  std::vector<fs::path> stills;
  ASSERT_TRUE(Eventually([&] {
    stills = SavedStills(root.Path());
    return !stills.empty();
  }));
  HBodyMarkFileBlock stored;
  HCommentRecords comments;
  ASSERT_NO_FATAL_FAILURE(ReadStill(root, stills[0], &stored, comments));
  ASSERT_EQ(stored.defs.size(), 1u);
  const ProgramResult read = ReadOwnImageFile(stills[0]);
  ASSERT_EQ(read.status, 0) << read.out;
  // The image's record of the mark: its marker where the page put it.
  const std::string expected = "bc-part 0 mark 0 id=6 probe=" + std::to_string(placedX) + "," +
                               std::to_string(placedY) + " direction=" + std::to_string(placedDirection) +
                               " library=" + std::to_string(exam + 1) + "\n";
  EXPECT_NE(read.out.find(expected), std::string::npos) << read.out;
}

}  // namespace

// A mark laid on the first B picture stays on it through the layouts the
// mode keys put up: the dual display and its other side, the quad display
// and its next quadrant, M/B and PW+B, and back to B after each, drawn as
// it was laid; no other picture takes it. Live, then laid on the frozen
// picture that scans again.
TEST_F(AnnotationRoad, AMarkOnTheFirstPictureStaysWithItThroughTheLayouts) {
  constexpr int32_t kFirstB = HBackendControllers::kFirstBImageId;
  auto quadKey = [this] {
    SetPanelSecondFunctionHeld(true);
    Key(SDLK_q);
    SetPanelSecondFunctionHeld(false);
  };
  auto dual = [this] { Key(SDLK_d, kRoadCtrl); };
  auto b = [this] { Key(SDLK_F1); };
  struct Step {
    const char* name;
    std::function<void()> keys;
    std::vector<intptr_t> modes;
  };
  const std::vector<Step> steps = {
      {"dual", dual, {0x1211}},
      {"the dual display's right side", dual, {0x1212}},
      {"B from dual", b, {0x1101}},
      {"quad", quadKey, {0x1301}},
      {"the next quadrant", quadKey, {0x1302}},
      {"B from quad", b, {0x1101}},
      {"M/B", [this] { MKeysToMB(); }, {0x2001}},
      {"B from M/B", b, {0x1101}},
      {"PW+B", [this] {
         PwKeysToPwB();
         Key(SDLK_F6);
       }, {0x4004, 0x400C}},
      {"B from PW+B", b, {0x1101}},
  };
  std::vector<uint32_t> laid;
  // The first picture's dock shows the dog inside it, drawn as laid.
  auto expectShown = [&](const char* where) {
    SCOPED_TRACE(where);
    Pump();
    HBodyMarkDock* dock = nullptr;
    ASSERT_TRUE(Eventually([&] {
      Pump();
      dock = Layer()->DockForArea(kFirstB);
      return dock && dock->GetMark(0);
    })) << "the first picture shows no mark";
    const HBodyMarkCtrl* mark = dock->GetMark(0);
    EXPECT_EQ(mark->BodyMarkId(), 6);
    EXPECT_EQ(Layer()->MarkCount(), 1) << "another picture took the mark";
    EXPECT_TRUE(dock->GetRect().ContainsPoint(mark->GetX(), mark->GetY()));
    EXPECT_EQ(Crop(UiFrame(), mark->GetX(), mark->GetY(), 56, 70), laid) << "not drawn as it was laid";
  };
  auto walk = [&] {
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      step.keys();
      ASSERT_TRUE(Eventually([&] { return std::find(step.modes.begin(), step.modes.end(), Mode()) != step.modes.end(); }))
          << Mode();
      expectShown(step.name);
    }
  };

  ASSERT_TRUE(UntilLive());
  ASSERT_EQ(Mode(), 0x1101);
  Key(SDLK_b, kRoadCtrl);
  Key(SDLK_b, kRoadCtrl);
  ASSERT_NE(Mark(), nullptr);
  laid = Crop(UiFrame(), Mark()->GetX(), Mark()->GetY(), 56, 70);
  ASSERT_FALSE(Blank(laid));
  ASSERT_NO_FATAL_FAILURE(walk());

  // Laid on the frozen picture: scanning again, its capture starts over
  // and the mark still goes over to the next layout.
  Key(SDLK_SEMICOLON, kRoadCtrl);
  ASSERT_EQ(Layer()->MarkCount(), 0);
  ASSERT_TRUE(FreezeAPicture());
  Key(SDLK_b, kRoadCtrl);
  Key(SDLK_b, kRoadCtrl);
  ASSERT_NE(Mark(), nullptr);
  ToggleFreeze();
  ASSERT_FALSE(Frozen());
  expectShown("scanning again");
  dual();
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1211; }));
  expectShown("dual after the freeze");
  b();
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; }));
  expectShown("B after the freeze");
}
