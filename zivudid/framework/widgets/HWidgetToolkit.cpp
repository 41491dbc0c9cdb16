/*
 * Connects the widget classes to the system layer and the screen through three callbacks, and
 * builds the tool bars from layout values. Installing only stores the callbacks; the managers, the
 * menu hot area and the tool bars come into being when the system layer runs its builder. The two
 * exported create functions make their bar on demand under the parent they are given. Positions,
 * sizes and on/off switches are read from the layout by name.
 */
#include "zivudid/framework/widgets/HWidgetToolkit.h"

#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HCommonDlgManager.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"
#include "zivudid/framework/widgets/HMenu.h"
#include "zivudid/framework/widgets/HMenuHotspot.h"
#include "zivudid/framework/widgets/HMenuResManager.h"
#include "zivudid/framework/widgets/HProgressBarResManager.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HSysToolBar.h"
#include "zivudid/framework/widgets/HToolBar.h"

namespace {

// The function tool bar that components fill with their buttons, the system
// tool bar of status icons, and the cool bar with one cursor tool bar per
// imaging context. All stay empty until a component or a trackball claim
// adds buttons.
void BuildToolBars(HSysLayer* layer) {
  if (Layout("MUF_FUNC_TOOLBAR_ON") == 1) {
    // The bar starts with width 0, and the layout supplies the upper limit set below.
    auto* bar = new HToolBar(layer, 23, Layout("MUF_FUNC_TOOLBAR_POSI_X"), Layout("MUF_FOOTER_POSI_Y"), 0,
                             Layout("MUF_FOOTER_HEIGHT"), Layout("MUF_FUNC_TOOLBUTTON_WIDTH"),
                             Layout("MUF_FUNC_TOOLBUTTON_HEIGHT"));
    bar->SetMaxWidth(Layout("MUF_FUNC_TOOLBAR_MAXWIDTH"));
  }
  if (Layout("MUF_CURSOR_COOLBAR_ON") == 1) CreateCursorCoolBar(layer, Layout("MUF_CURSOR_COOLBAR_POSI_Y"));
}

void BuildSystemLayer(HSysLayer* layer) {
  new HMenuResManager(layer);
  // Until a screen places its own, the system menu opens from the hot area
  // the layout gives it.
  const int32_t hotspotId = AllocateDynamicObjectId();
  // The same id goes into the object and its registration, so it is allocated before either.
  RegisterDynamicObject(hotspotId, new HMenuHotspot(layer, hotspotId, Layout("MENU_HOTSPOT_X"), Layout("MENU_HOTSPOT_Y"),
                                                    Layout("MENU_HOTSPOT_WIDTH"), Layout("MENU_HOTSPOT_HEIGHT")));
  new HHelpBarResManager(layer);
  new HProgressBarResManager(layer);
  BuildToolBars(layer);
  new HCommonDlgManager(layer);
}

// Returns null when the factory makes no picture; otherwise the pixels are handed over before the
// caller sees it.
HGraphObject* MakeOverlayPicture(HGraphObject* layer, int32_t id, int32_t width, int32_t height,
                                 const uint32_t* pixels) {
  HPicture* picture = HUltraCtrlFactory4Dlg::Instance()->CreatePicture(layer, id, 0, 0, width, height);
  if (picture) picture->SetPixels(pixels);
  return picture;
}

void RelayoutSystemMenu(HObject* menu, int32_t& visibleCount, int32_t& firstId) {
  auto* m = dynamic_cast<HCascadingMenu*>(menu);
  // For null or another kind of menu both results keep the caller's values, so the caller has to
  // set them beforehand.
  if (!m) return;
  // Laid out first, so that the count and the first item read below belong to the new layout.
  m->Reposition();
  visibleCount = m->GetVisibleItemCount();
  HMenuElement* first = m->GetFirstVisibleItem();
  // With nothing visible there is no element to ask, and kNoFunction stands in for the id.
  firstId = first ? first->GetFunctionId() : kNoFunction;
}

}  // namespace

HSysToolBar* CreateSystemToolBar(HGraphObject* parent) {
  // Grows up and to the left from its corner; overflow goes to its popup.
  auto* bar = new HSysToolBar(parent, 24, Layout("MUF_SYS_RES_TOOLBAR_POSI_X"), Layout("MUF_SYS_RES_TOOLBAR_POSI_Y"),
                              Layout("MUF_SYSRES_TOOLBUTTON_WIDTH"), Layout("MUF_SYSRES_TOOLBUTTON_HEIGHT"));
  bar->SetMaxWidth(Layout("MUF_SYS_RES_TOOLBAR_MAXWIDTH"));
  return bar;
}

HCoolBar* CreateCursorCoolBar(HGraphObject* parent, int32_t y) {
  // The cursor tool bars share the button size of the function tool bar.
  const int32_t buttonWidth = Layout("MUF_FUNC_TOOLBUTTON_WIDTH"), buttonHeight = Layout("MUF_FUNC_TOOLBUTTON_HEIGHT");
  auto* cool = new HCursorCoolBar(parent, 25, Layout("MUF_CURSOR_COOLBAR_POSI_X"), y,
                                  Layout("MUF_CURSOR_COOLBAR_WIDTH"), Layout("MUF_CURSOR_COOLBAR_HEIGHT"));
  cool->SetBackColor(static_cast<uint32_t>(Layout("Main_Color_Dark")));
  cool->MoveToFront();
  // The bars are created in table order, which differs from id order: 32 comes third, before 30
  // and 31.
  static const struct {
    int32_t id;
    const char* on;
    const char* maxWidth;
  } kBars[] = {
      {28, "IMG_CURSOR_TOOLBAR_ON", "IMG_CURSOR_TOOLBAR_MAXWIDTH"},
      {29, "CINEMA_CURSOR_TOOLBAR_ON", "CINEMA__CURSOR_TOOLBAR_MAXWIDTH"},
      {32, "MEAS_CURSOR_TOOLBAR_ON", "MEAS_CURSOR_TOOLBAR_MAXWIDTH"},
      {30, "COMMENT_CURSOR_TOOLBAR_ON", "COMMENT_CURSOR_TOOLBAR_MAXWIDTH"},
      {31, "BODYMARK_CURSOR_TOOLBAR_ON", "BODYMARK_CURSOR_TOOLBAR_MAXWIDTH"},
  };
  for (const auto& b : kBars) {
    // A value other than 1 leaves the bar out; with all five off the cool bar is still returned,
    // without bars.
    if (Layout(b.on) != 1) continue;
    auto* bar = new HCursorToolBar(cool, b.id, 0, 0, 0, Layout("MUF_FOOTER_HEIGHT"), buttonWidth, buttonHeight);
    bar->SetMaxWidth(Layout(b.maxWidth));
  }
  return cool;
}

void InstallWidgetToolkit() {
  HSysLayer::SetBuilder(&BuildSystemLayer);
  HSysLayer::SetMenuRelayout(&RelayoutSystemMenu);
  HScreen::SetOverlayMaker(&MakeOverlayPicture);
}
