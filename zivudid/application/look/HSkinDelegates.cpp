/*
 * Maps widget kind numbers to the skinned delegates that paint them and hands one delegate per
 * kind to the UI manager. The kind list decides what is registered and in which order, and the
 * factory switch decides what object a kind gets, so the two have to name the same kinds. A kind
 * with a case but no list entry could still be made on request, yet registration would pass it by.
 * The style table that the delegates read is ready by the time registration returns.
 */
#include "zivudid/application/look/HSkinDelegates.h"

#include "zivudid/application/look/HControlDelegates.h"
#include "zivudid/application/look/HFieldDelegates.h"
#include "zivudid/application/look/HItemViewDelegates.h"
#include "zivudid/application/look/HPanelDelegates.h"
#include "zivudid/application/look/HMenuDelegates.h"
#include "zivudid/application/look/HUiInfoTable.h"
#include "zivudid/framework/simulator/HUIManager.h"

namespace {

// A number listed here needs a case in NewSkinDelegate; without one, RegisterSkinDelegates would
// pass a null delegate for it.
constexpr int32_t kKinds[] = {2, 6, 7, 49, 50, 17, 16, 21, 26, 27, 43, 38, 11, 14, 22,
                              29, 30, 31, 32, 33, 34, 35, 36, 37, 4,  5,  39, 8,  53, 56, 59, 25, 15,
                              44, 45, 63, 51, 42, 23, 24, 52, 40, 41, 55, 65, 60, 62, 10, 12, 13, 3,  75, 76,
                              77, 78, 79, 80, 57, 58, 9,  48, 19, 54, 20, 64, 28, 67, 47, 46, 18};

}  // namespace

std::span<const int32_t> SkinDelegateKinds() { return kKinds; }

// Returns a new heap object on each call and keeps no pointer to it, so whoever receives it
// decides its lifetime. A kind without a case gives null, which a caller has to expect.
HAbstractUIDelegate* NewSkinDelegate(int32_t kind) {
  switch (kind) {
    // The number passed on becomes m_kind, from which HSkinUIDelegate::Create builds widgets, so
    // it has to match the case.
    case 2: return new HSkinUIDelegate(2);
    case 6: return new HColorChangableWidgetUIDel(6);
    case 7: return new HButtonUIDelegate(7);
    case 49: return new HButtonWithPtnUIDel;
    case 50: return new HHeadButtonUIDel;
    // The argument is not the kind: 16 passes 1 and 17 passes 0, and that value is what tells the
    // two apart within one class. Kinds 44 and 45 share their class the same way.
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
    case 4: case 5: case 39: return new HParentFillUIDel(kind);
    case 8: return new HEditTextUIDelegate;
    case 53: return new HFormatEditTextUIDel;
    case 56: return new HComboBoxLabelUIDel;
    case 59: return new HSpinBoxUIDel;
    case 25: return new HGroupBoxUIDel;
    case 15: return new HProgressCtrlUIDelegate;
    case 44: return new HScrollBarUIDel(1);
    case 45: return new HScrollBarUIDel(0);
    case 63: return new HHSliderBarUIDel;
    case 51: return new HSlideBlockUIDel;
    case 42: return new HPageUIDel;
    case 23: case 24: return new HPictureTextUIDel(kind, true);
    case 52: return new HPictureTextUIDel(kind, false);
    case 40: return new HToolButtonUIDel;
    case 41: return new HCursorToolButtonUIDel;
    case 55: return new HToolBarUIDel;
    case 65: return new HCoolBarUIDel;
    case 60: return new HBackTextUIDel(60);
    case 62: return new HTouchKeyBoardUIDel;
    case 10: return new HTableViewUIDel;
    case 48: return new HNewListViewUIDel;
    case 47: return new HNewTreeViewUIDel;
    case 46: return new HTreeViewUIdel;
    case 18: return new HSkinListViewUIDel;
    case 19: return new HEditBoxUIDel;
    case 54: return new HHelpBarUIDel;
    case 20: return new HSkinCalendarUIDel;
    case 12: return new HDialogTitleUIDelegate;
    case 13: return new HMessageDialogUIdel;
    case 3: return new HViewHeaderUIdel;
    // The kind is passed through because HResultUIDel picks the edges it draws by it.
    case 75: case 76: case 77: case 78: return new HResultUIDel(kind);
    case 79: return new HBodyMarkBrowserUIDel;
    case 80: return new HBitmapItemUIDel;
    case 64: return new HCustomPanelUIDel;
    case 28: return new HSkinItemUIDel;
    case 67: return new HCommentTextCellUIDel;
    case 57: return new HPanelCtrlUIDel(57);
    case 58: case 9: return new HSkinUIDelegate(kind);
    default: return nullptr;
  }
}

void RegisterSkinDelegates(HUIManager& ui) {
  for (int32_t kind : kKinds) ui.RegisterDelegate(kind, NewSkinDelegate(kind));
  // Instance already builds the table on first use, so Build finds it done here.
  HUiInfoTable::Instance().Build();
}
