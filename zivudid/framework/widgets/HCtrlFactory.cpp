/*
 * Builds controls by widget kind and keeps the registry of which factory serves dialogs and which
 * the other screens. A typed create method passes its kind to CreateByKind, which adds the
 * factory's style and the factory itself and lets the UI manager build the widget; the result is
 * then cast to the class asked for, or becomes nullptr. Callers usually get their factory from the
 * registry, which falls back to built-in ones while its places are empty.
 */
#include "zivudid/framework/widgets/HCtrlFactory.h"

#include "zivudid/framework/simulator/HUIManager.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HNewListView.h"
#include "zivudid/framework/widgets/HPageCtrl.h"
#include "zivudid/framework/widgets/HScrollBar.h"
#include "zivudid/framework/widgets/HScrollView.h"
#include "zivudid/framework/widgets/HSpinBox.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HTable.h"
#include "zivudid/framework/widgets/HTreeView.h"

// A function-local static is built once, on the first call, even when several threads arrive
// together. The object is shared and must not be deleted by callers.
HUltraCtrlFactory4Dlg* HUltraCtrlFactory4Dlg::Instance() {
  static HUltraCtrlFactory4Dlg factory;
  return &factory;
}
HUltraCtrlFactory4Img* HUltraCtrlFactory4Img::Instance() {
  static HUltraCtrlFactory4Img factory;
  return &factory;
}
// Carries the same style value as the imaging factory but is a separate object, so the UI manager
// receives a different factory pointer.
HUltraCtrlFactoryTouch* HUltraCtrlFactoryTouch::Instance() {
  static HUltraCtrlFactoryTouch factory;
  return &factory;
}

HCtrlAbstractFactory* GetDlgCtrlFactory() { return HUltraCtrlFactory4Dlg::Instance(); }
HCtrlAbstractFactory* GetImgCtrlFactory() { return HUltraCtrlFactory4Img::Instance(); }
HCtrlAbstractFactory* GetTouchCtrlFactory() { return HUltraCtrlFactoryTouch::Instance(); }

namespace {
// Place 0 serves kind 0, place 1 every other kind. The pointers are not owned, so a registered
// factory must outlive its registration.
HCtrlAbstractFactory* g_registered[2] = {nullptr, nullptr};
}  // namespace

// Any kind but 0 lands in place 1, negative ones included: kinds 1, 5 and -1 all get the same
// factory. The touch factory is never a fallback here; it has to be registered or fetched by its
// own function.
HCtrlAbstractFactory* GetDialogFactory(int32_t kind) {
  const int slot = kind == 0 ? 0 : 1;
  if (g_registered[slot]) return g_registered[slot];
  return slot == 0 ? GetDlgCtrlFactory() : GetImgCtrlFactory();
}

// Uses the same mapping as the lookup, so registering for kind 3 also replaces the factory for
// kind 1. Passing nullptr empties the place and brings the built-in factory back.
void RegisterDialogFactory(int32_t kind, HCtrlAbstractFactory* factory) { g_registered[kind == 0 ? 0 : 1] = factory; }

HCtrlAbstractFactory* HCtrlAbstractFactory::GetFactory(int32_t index) { return GetDialogFactory(index); }

// Passes this factory along with its style, so the receiver knows both the look and who asked for
// it.
HWidget* HCtrlAbstractFactory::CreateByKind(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                            int32_t height, int32_t kind) {
  return HUIManager::Instance().CreateWidget(kind, m_style, parent, id, x, y, width, height, this);
}

namespace {
// The delegate of a kind may build another class than the one asked for
// (a stand-in look); the caller then gets none rather than a wrong pointer.
template <class T>
T* As(HWidget* w) {
  // A null widget stays null, and so does one of an unrelated class; a subclass of T passes. The
  // cast needs the full class definition, which is why the header of every control class used
  // below is included.
  return dynamic_cast<T*>(w);
}
}  // namespace

// Nothing ties Type to Kind at compile time: a wrong pairing builds without complaint and shows up
// only as nullptr at run time. A new line also needs a matching declaration in the class.
#define HAL_CREATE(Name, Type, Kind)                                                                            \
  Type* HCtrlAbstractFactory::Name(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,       \
                                   int32_t height) {                                                            \
    return As<Type>(CreateByKind(parent, id, x, y, width, height, Kind));                                      \
  }
// Here KIND_BUTTON, 7, goes to CreateByKind and the widget comes back as an HButton or nullptr.
// Lines below that name HWidget as the type accept whatever widget was built, so their callers
// learn nothing about its class.
HAL_CREATE(CreateButton, HButton, KIND_BUTTON)
HAL_CREATE(CreateCheckBox, HCheckBox, KIND_CHECK_BOX)
HAL_CREATE(CreateClickNode, HClickNodeT, KIND_CLICK_NODE)
HAL_CREATE(CreateComboBox, HComboBox, KIND_COMBO_BOX)
HAL_CREATE(CreateListView, HListView, KIND_LIST_VIEW)
HAL_CREATE(CreateEditBox, HEditBox, KIND_EDIT_BOX)
HAL_CREATE(CreateEditText, HEditText, KIND_EDIT_TEXT)
HAL_CREATE(CreateGroupBox, HGroupBox, KIND_GROUP_BOX)
HAL_CREATE(CreateHScrollBar, HHScrollBar, KIND_HSCROLL_BAR)
HAL_CREATE(CreateHeadButton, HHeadButton, KIND_HEAD_BUTTON)
HAL_CREATE(CreateItem, HWidget, KIND_ITEM)
HAL_CREATE(CreateLabel, HLabel, KIND_LABEL)
HAL_CREATE(CreateLeftRight, HLeftRight, KIND_LEFT_RIGHT)
HAL_CREATE(CreateMultiText, HMultiText, KIND_MULTI_TEXT)
HAL_CREATE(CreateNewListView, HNewListView, KIND_NEW_LIST_VIEW)
HAL_CREATE(CreateNewTreeView, HWidget, KIND_NEW_TREE_VIEW)
HAL_CREATE(CreatePanelCtrl, HPanelCtrl, KIND_PANEL)
HAL_CREATE(CreatePicture, HPicture, KIND_PICTURE)
HAL_CREATE(CreateProgressCtrl, HProgressCtrl, KIND_PROGRESS)
HAL_CREATE(CreateRadioButton, HRadioButton, KIND_RADIO_BUTTON)
HAL_CREATE(CreateScrollView, HScrollView, KIND_SCROLL_VIEW)
HAL_CREATE(CreateSlideBlock, HSlideBlock, KIND_SLIDE_BLOCK)
HAL_CREATE(CreateSpinBox, HSpinBox, KIND_SPIN_BOX)
HAL_CREATE(CreateSplitHLine, HSplitHLine, KIND_SPLIT_HLINE)
HAL_CREATE(CreateSplitVLine, HSplitVLine, KIND_SPLIT_VLINE)
HAL_CREATE(CreateTable, HTable, KIND_TABLE)
HAL_CREATE(CreateTableView, HWidget, KIND_TABLE_VIEW)
HAL_CREATE(CreateTouchButton, HWidget, KIND_TOUCH_BUTTON)
HAL_CREATE(CreateTouchKeyBoard, HWidget, KIND_TOUCH_KEYBOARD)
HAL_CREATE(CreateTreeView, HTreeView, KIND_TREE_VIEW)
HAL_CREATE(CreateUpDown, HUpDown, KIND_UP_DOWN)
HAL_CREATE(CreateVScrollBar, HVScrollBar, KIND_VSCROLL_BAR)
#undef HAL_CREATE

HPageCtrl* HCtrlAbstractFactory::CreatePageCtrl(HGraphObject* parent, int32_t id, int32_t x, int32_t y,
                                                int32_t width, int32_t height, int32_t orientation) {
  // Written out by hand because CreateByKind has no place for an orientation. It is applied after
  // building, and only if the cast gave a page control.
  auto* control = As<HPageCtrl>(CreateByKind(parent, id, x, y, width, height, KIND_PAGE_CTRL));
  if (control) control->SetOrientation(orientation);
  return control;
}
