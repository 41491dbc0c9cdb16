#include "zivudid/application/look/HSkinDelegates.h"

#include "zivudid/application/look/HControlDelegates.h"
#include "zivudid/application/look/HMenuDelegates.h"
#include "zivudid/application/look/HUiInfoTable.h"
#include "zivudid/framework/simulator/HUIManager.h"

namespace {

constexpr int32_t kKinds[] = {2, 6, 7, 49, 50, 17, 16, 21, 26, 27, 43, 38, 11, 14, 22,
                              29, 30, 31, 32, 33, 34, 35, 36, 37};

}  // namespace

std::span<const int32_t> SkinDelegateKinds() { return kKinds; }

HAbstractUIDelegate* NewSkinDelegate(int32_t kind) {
  switch (kind) {
    case 2: return new HSkinUIDelegate(2);
    case 6: return new HColorChangableWidgetUIDel(6);
    case 7: return new HButtonUIDelegate(7);
    case 49: return new HButtonWithPtnUIDel;
    case 50: return new HHeadButtonUIDel;
    case 16: return new HLineUIDelegate(1);
    case 17: return new HLineUIDelegate(0);
    case 21: return new HLabelUIDel(21);
    case 26: return new HCheckBoxUIDel;
    case 27: return new HRadioButtonUIDel;
    case 43: return new HPanelCtrlUIDel(43);
    case 38: return new HScrollViewUIDel;
    case 11: return new HDialogUIDelegate(11);
    case 14: return new HPictureUIDel;
    case 22: return new HMultiTextUIDel;
    case 29: return new HMenuItemElemUIdel;
    case 30: return new HMenuPageItemUIDel;
    case 31: return new HMenuCmdSelectableItemUIDel;
    case 32: return new HMenuSelectableTitleUIDel;
    case 33: return new HCascadingMenuUIDel;
    case 34: return new HMenuParamItemUIDel;
    case 35: return new HMenuSelectableParamItemUIDel;
    case 36: return new HMenuStaticItemUIDel;
    case 37: return new HSingleSelectedMenuCellUIDel;
    default: return nullptr;
  }
}

void RegisterSkinDelegates(HUIManager& ui) {
  for (int32_t kind : kKinds) ui.RegisterDelegate(kind, NewSkinDelegate(kind));
  HUiInfoTable::Instance().Build();
}
