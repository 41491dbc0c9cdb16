#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/component/imaging/views/HMenuFunctionItems.h"
#include "zivudid/component/imaging/image/HPunctureDialog.h"
#include "zivudid/component/imaging/image/HPunctureShelf.h"
#include "zivudid/component/VolumeImaging/HVolumeCapture.h"
#include "zivudid/component/patient/annotation/HBodyMarkBrowser.h"
#include "zivudid/component/patient/annotation/HBodyMarkLayer.h"
#include "zivudid/component/patient/annotation/HCommentServices.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/widgets/HMenuOperate.h"
#include "zivudid/framework/widgets/HMenuResManager.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

// Addressees of the rows.
constexpr int32_t kPresetManager = 870;
// Published: the demo player starts the demo folder.
constexpr int32_t kPublish = -10;
// The comment keys: text comments, arrows; Clear, which the comments and
// then the body marks take in that order, and Clear All for both.
constexpr int32_t kCommentItem = COMMENT_KEY_ITEM, kArrowItem = 45064, kClearItem = MENU_FUNC_CLEAR, kClearAllItem = MENU_FUNC_CLEAR_ALL;
// The display-mode context takes the quad key as this mail.
constexpr int32_t kQuadKeyMail = 25039;
// The wide view's switch asks the display modes and shows their answer.
constexpr int32_t kWideViewSwitch = WIDE_VIEW_SWITCH_ID, kWideViewKeyMail = WIDE_VIEW_SWITCH_MAIL,
                  kWideViewChange = WIDE_VIEW_SWITCH_CHANGED;
constexpr int32_t kQuadDisplayItem = 53253, kPowerModeItem = 53281, kExamItem = 53305, kBodyMarkItem = 45065;

// Commands (kind 0: a press arrives as param 2, data 1); bit 0 of the flags
// marks an ordinary command row, bit 1 a row that cannot be chosen.
constexpr uint8_t kCommand = 1;
constexpr uint8_t kMasked = 2;

HFuncItem Item(int32_t id, int32_t receiver, int32_t mail, const char* name, uint8_t flags) {
  HFuncItem item;
  item.Set(id, 0, 0, receiver, mail, 0, 0, 0, name, flags, "", 0);
  return item;
}

// A command whose receiver announces its value as `notice`.
HFuncItem AnnouncedItem(int32_t id, int32_t receiver, int32_t mail, int32_t notice, const char* name) {
  HFuncItem item;
  item.Set(id, 0, 0, receiver, mail, notice, 0, 0, name, kCommand, "", 0);
  return item;
}

// A parameter key's item (kind 19): its receiver answers parameter 9 with
// the value the key prints and announces a change as `notice` (parameter
// 65, the new value as data), which the key listens for.
constexpr int32_t kParameterKind = 19;
HFuncItem ParamItem(int32_t id, int32_t receiver, int32_t mail, int32_t notice, int32_t data, const char* name) {
  HFuncItem item;
  item.Set(id, kParameterKind, 0, receiver, mail, notice, data, 0, name, kCommand, "", 0);
  return item;
}

// An item (kind 6) whose press always carries the same parameter.
constexpr int32_t kFixedKind = 6;
HFuncItem FixedItem(int32_t id, int32_t receiver, int32_t mail, uint16_t param, const char* name) {
  HFuncItem item;
  item.Set(id, kFixedKind, 0, receiver, mail, 0, 0, param, name, kCommand, "", 0);
  return item;
}

}  // namespace

std::vector<HFuncItem> MenuFunctionItems() {
  return {
      // The menu's hot area asks the menu manager to show the menu.
      Item(MENU_SHOW_FUNCTION, kMenuManagerId, MENU_RES_SHOW, "Menu", kCommand),
      Item(MENU_FUNC_REPRISE, kPublish, MEDIA_MAIL_DEMO_START, "Reprise", kCommand),
      Item(SETUP_FUNC_ENTER, kPresetManager, MAIL_SETUP, "Setup", kCommand),
      Item(MENU_FUNC_BIOPSY, UltraImgSysChiefCtrl::kObjectId, HPuncture::kOpenMail, "Biopsy", kCommand),
      Item(BIOPSY_FUNC_EXIT, UltraImgSysChiefCtrl::kObjectId, HPuncture::kExitMail, "Exit", kCommand),
      Item(HPunctureDialog::kVerifyItem, UltraImgSysChiefCtrl::kObjectId, HPuncture::kVerifyMail, "Verify", kCommand),
      Item(HPunctureCalibrateDialog::kSaveItem, UltraImgSysChiefCtrl::kObjectId, HPuncture::kSaveMail, "Save", kCommand),
      Item(HPunctureCalibrateDialog::kFactoryItem, UltraImgSysChiefCtrl::kObjectId, HPuncture::kFactoryMail, "Load Factory", kCommand),
      Item(HPunctureCalibrateDialog::kExitItem, UltraImgSysChiefCtrl::kObjectId, HPuncture::kVerifyExitMail, "Exit", kCommand),
      // The biopsy dialog's lists set the bracket, the guide line and the
      // dot size; verifying steps the position and the angle. Through the
      // chief controller, so that each change is one batch the images hear.
      Item(HPunctureDialog::kBracketItem, UltraImgSysChiefCtrl::kObjectId, HPunctureShelf::kBracketMail, "Bracket", kCommand),
      Item(HPunctureDialog::kGuideItem, UltraImgSysChiefCtrl::kObjectId, HPunctureShelf::kChannelMail, "Guideline", kCommand),
      Item(HPunctureCalibrateDialog::kGuideItem, UltraImgSysChiefCtrl::kObjectId, HPunctureShelf::kChannelMail, "Guideline", kCommand),
      Item(HPunctureCalibrateDialog::kPositionItem, UltraImgSysChiefCtrl::kObjectId, HPunctureShelf::kPositionMail, "Position", kCommand),
      Item(HPunctureCalibrateDialog::kAngleItem, UltraImgSysChiefCtrl::kObjectId, HPunctureShelf::kAngleMail, "Angle", kCommand),
      Item(HPunctureDialog::kDotSizeItem, UltraImgSysChiefCtrl::kObjectId, HPuncturePilot::kStyleMail, "Dot Size", kCommand),
      // 3D/4D toggles the imaging tree's volume on/off through the chief.
      Item(MENU_FUNC_VOLUME, UltraImgSysChiefCtrl::kObjectId, VolumeCaptureMail::kVolumeOnOffMail, "Volumo", kCommand),
      // The wide view: on, or off again, through the display modes.
      // The row stays a command; the switch's keys hear its change.
      AnnouncedItem(MENU_FUNC_LORVEX, kWideViewSwitch, kWideViewKeyMail, kWideViewChange, "Lorvex"),
      // The main menu's last row opens the "Other" menu.
      Item(MENU_FUNC_OTHER, OTHER_MENU_MANAGER_ID, OTHER_MENU_MAIL_SHOW, "Other", kCommand),
      // The Measure row is the measurement runtime's own key (it registers
  // it). Main-menu rows whose functions take their input from the UI queue
      // themselves (or are not in this program): the catalogue gives them
      // their captions, and a press is posted as before.
      Item(kPowerModeItem, HFuncItem::kNoReceiver, 0, "Power", kCommand),
      // The Exam key: the probe slots run the probe and exam choice on it.
      Item(kExamItem, kPublish, PROBE_MAIL_KEY_EVENT, "Exam", kCommand),
      // The quad display: the next quadrant, or the quad display from another.
      Item(kQuadDisplayItem, DISP_MODE_CONTEXT_ID, kQuadKeyMail, "4B", kCommand),
      // The body-mark layer turns body-mark mode on and off on this mail.
      Item(kBodyMarkItem, kPublish, BODYMARK_MAIL_TOGGLE, "Body Mark", kCommand),
      // The soft keys of body-mark mode: the next library, the marks shown or
      // hidden; each shows its value.
      ParamItem(BODYMARK_FUNC_LIBRARY, BODY_MARK_LAYER_MNG_ID, BODYMARK_MAIL_SELECT_LIBRARY, BODYMARK_MAIL_LIBRARY_SHOWN,
                1, "Library"),
      ParamItem(BODYMARK_FUNC_DISPLAY, BODY_MARK_LAYER_MNG_ID, BODYMARK_MAIL_SHOWN_SWITCH, BODYMARK_MAIL_SHOWN_NOTICE, 1,
                "Display"),
      Item(kCommentItem, kPublish, COMMENT_MAIL_TEXT_KEY, "Comment", kCommand),
      Item(kArrowItem, kPublish, COMMENT_MAIL_ARROW_KEY, "arrow", kCommand),
      Item(COMMENT_FUNC_TRACE, COMMENT_BOARD_ID, COMMENT_MAIL_TRACE_KEY, "Trace", kCommand),
      // The comment board's own keys (soft keys, and keys the user assigns);
      // the sizes, the comments shown and the English texts show their
      // values (the board publishes a size under the size's own mail).
      ParamItem(COMMENT_FUNC_ARROW_SIZE, COMMENT_BOARD_ID, COMMENT_MAIL_ARROW_SIZE, COMMENT_MAIL_ARROW_SIZE, 0,
                "Arrow Size"),
      ParamItem(COMMENT_FUNC_FONT_SIZE, COMMENT_BOARD_ID, COMMENT_MAIL_FONT_SIZE, COMMENT_MAIL_FONT_SIZE, 0, "Font Size"),
      Item(COMMENT_FUNC_ERASE_ALL, COMMENT_BOARD_ID, COMMENT_MAIL_ERASE_ALL, "Erase All Text", kCommand),
      ParamItem(COMMENT_FUNC_ABC_DISPLAY, COMMENT_BOARD_ID, COMMENT_MAIL_SHOWN_SWITCH, COMMENT_MAIL_SHOWN, 0,
                "ABC Display"),
      Item(COMMENT_FUNC_SET_HOME, COMMENT_BOARD_ID, COMMENT_MAIL_SET_HOME, "Set Home", kCommand),
      Item(COMMENT_FUNC_HOME, COMMENT_BOARD_ID, COMMENT_MAIL_HOME, "Home", kCommand),
      Item(COMMENT_FUNC_LIBRARY, COMMENT_BOARD_ID, COMMENT_MAIL_LIBRARY_STEP, "Library", kCommand),
      ParamItem(COMMENT_FUNC_ENGLISH, COMMENT_BOARD_ID, COMMENT_MAIL_ENGLISH, COMMENT_MAIL_ENGLISH_SHOWN, 0, "English"),
      Item(COMMENT_FUNC_DELETE_WORD, COMMENT_BOARD_ID, COMMENT_MAIL_DELETE_WORD, "Delete Word", kCommand),
      // The comment library page in Setup, for the current exam (it stays
      // offered while Setup is up).
      FixedItem(COMMENT_FUNC_PRESET, COMMENT_BOARD_ID, COMMENT_MAIL_OPEN_PRESET, COMMENT_PRESET_FOR_CURRENT_EXAM,
                "Comment Preset"),
      // Clear goes to the comment board first, which passes it on to the
      // body marks when it has no comment to take.
      Item(kClearItem, COMMENT_BOARD_ID, COMMENT_MAIL_CLEAR, "Clear", kCommand),
      Item(kClearAllItem, kPublish, COMMENT_MAIL_CLEAR_ALL, "Clear All", kCommand),
      Item(FUNC_CHANGE_KEY, kPublish, WN_LEFT_RELEASE, "Change", kCommand),
      // The comment menu's rows: a text to type, a library to show.
      Item(COMMENT_FUNC_INSERT_TEXT, COMMENT_BOARD_ID, COMMENT_MAIL_INSERT_LIBRARY_TEXT, "Comment Text", kCommand),
      Item(COMMENT_FUNC_PICK_LIBRARY, COMMENT_BOARD_ID, COMMENT_MAIL_SHOW_LIBRARY, "Comment Library", kCommand),
      // At the gray curve editor, the B image's open mail opens the dialog.
      Item(FUNC_GRAY_CURVE, GRAY_CURVE_EDITOR_ID, IMG_MAIL_GRAY_MAP, "Gray Curve", kCommand),
      // And the anatomical M strip's open mail the strip's.
      Item(FUNC_AM_GRAY_CURVE, GRAY_CURVE_EDITOR_ID, AM_MAIL_GRAY_CURVE_DIALOG, "Curve", kCommand),
      // And the PW and the CW spectrum's theirs, the PW's in its tissue
      // mode the tissue maps'.
      Item(FUNC_PW_GRAY_CURVE, GRAY_CURVE_EDITOR_ID, PW_MAIL_GRAY_CURVE_DIALOG, "Curve", kCommand),
      Item(FUNC_CW_GRAY_CURVE, GRAY_CURVE_EDITOR_ID, CW_MAIL_GRAY_CURVE_DIALOG, "Curve", kCommand),
      Item(FUNC_TVD_GRAY_CURVE, GRAY_CURVE_EDITOR_ID, TVD_MAIL_GRAY_CURVE_DIALOG, "Curve", kCommand),
  };
}

void RegisterMenuFunctionItems() { GetFuncItemCatalog().AddItems(MenuFunctionItems()); }
