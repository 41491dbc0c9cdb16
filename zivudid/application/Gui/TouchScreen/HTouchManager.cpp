/*
 * Builds the touch widgets once, hidden, and afterwards turns mails into calls on them. A mail has
 * to get past the panel's lock and the unit's touch-screen option before a widget is picked by
 * mail id. Panel makers sit in file-wide pointers that the manager's constructor reads, so one
 * registered later does not change an existing manager. The switch button stores the user's choice
 * in a settings file and mails each change to the manager, which works from its own copy of the
 * flag.
 */
#include "zivudid/application/Gui/TouchScreen/HTouchManager.h"

#include <array>

#include "zivudid/application/Gui/HGuiObjectIds.h"
#include "zivudid/application/Gui/TouchScreen/HImgParamTouchPanel.h"
#include "zivudid/application/Gui/TouchScreen/HTGCDialog.h"
#include "zivudid/application/Gui/TouchScreen/HTouchKeyBoard.h"
#include "zivudid/application/Gui/TouchScreen/HTouchSettingsFile.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/application/UltraSys/Para/HZivudidDspPara.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/arch/HLogicalPanel.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HWidget.h"
#include "src/kernel/HInputMails.h"

namespace {
constexpr uint16_t kPanelStatusLocked = 0x0400;

HTouchPanelMaker g_bodyMarkMaker = nullptr;
HTouchPanelMaker g_measMaker = nullptr;
HTouchPanelMaker g_imgParamMaker = nullptr;

// Gives null when there is no maker or the maker returns null, so callers must expect a missing
// panel.
HWidget* MakePanel(HTouchPanelMaker maker, HObject* layer, int32_t id, int32_t x, int32_t y) {
  HWidget* panel = maker ? maker(layer, id, x, y) : nullptr;
  if (panel) {
    panel->SetVisibleFlag(false);
    panel->Hide();
  }
  return panel;
}
}  // namespace

// An id other than these three is ignored; a second call for the same panel replaces its maker.
void SetTouchPanelMaker(int32_t panelId, HTouchPanelMaker maker) {
  if (panelId == TOUCH_BODYMARK_PANEL_ID) g_bodyMarkMaker = maker;
  if (panelId == TOUCH_MEAS_PANEL_ID) g_measMaker = maker;
  if (panelId == TOUCH_IMG_PARAM_PANEL_ID) g_imgParamMaker = maker;
}

// ----------------------------------------------------------------- switch

HTouchKBButton::HTouchKBButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HButton(parent, id, x, y, width, height), m_switchFilePath(TouchSettingsPath("TK_SWITCH_PATH")) {
  // The zero doubles as the default: an absent or empty file is created holding 0 and the keyboard
  // stays off. An unreadable file also leaves it off but is not written over, so the stored choice
  // survives a failed read.
  uint8_t state = 0;
  const int32_t got = ReadTouchSettings(m_switchFilePath, &state, 1);
  if (got == 1)
    m_enabled = state != 0;
  else if (got == SETTINGS_ABSENT || got == 0)
    WriteTouchSettings(m_switchFilePath, &state, 1);
  ShowStateIcon();
}

// The state's picture is the button's icon, over its face in every draw
// state. The skin is read later than the switch is made, so the icon is
// named here and found when first drawn: 32 pixels wide, keyed by the
// tool icons' near-black.
void HTouchKBButton::ShowStateIcon() {
  // Half of the width left over goes to each side: a button 48 wide gets its icon at (48 - 32) / 2
  // = 8.
  constexpr int32_t kIconWidth = 32;
  constexpr uint32_t kIconKey = 0x010101;
  std::string name;
  GetSkinBitmapName(name);
  // Setting the icon repaints the button.
  SetIcon(name.c_str(), static_cast<int16_t>((GetWidth() - kIconWidth) / 2), kIconKey, kStates);
}

void HTouchKBButton::GetSkinBitmapName(std::string& out) { out = m_enabled ? "touch_kb" : "touch_kb_disable"; }

void HTouchKBButton::OnTouchDown(HMessage& mail) {
  Toggle();
  HButton::OnTouchDown(mail);
}

void HTouchKBButton::Toggle() {
  m_enabled = !m_enabled;
  // The constructor may have found no path, so it is looked up again. If there is still none, the
  // write fails and the choice lasts only as long as this button.
  if (!m_switchFilePath) m_switchFilePath = TouchSettingsPath("TK_SWITCH_PATH");
  const uint8_t state = m_enabled ? 1 : 0;
  WriteTouchSettings(m_switchFilePath, &state, 1);
  ShowStateIcon();
  HObject sender;
  sender.SendMail(TOUCH_KEYBOARD_MANAGER_ID, TOUCH_MAIL_KEYBOARD_ALLOWED, state, 0);
}

// ---------------------------------------------------------------- manager

HTouchManager::HTouchManager(HObject* parent) : HObject(parent, TOUCH_KEYBOARD_MANAGER_ID) {
  auto* view = dynamic_cast<HScreen*>(parent);
  HWidget* made = GetTouchCtrlFactory()->CreateTouchKeyBoard(view, TOUCH_KEYBOARD_ID, 0, kScreenHeight - 240, 640,
                                                            240);
  m_keyboard = dynamic_cast<HTouchKeyBoard*>(made);
  // The factory may give null or a widget of another type. Either way a plain keyboard takes its
  // place, because the mail handling uses m_keyboard without a null check.
  if (!m_keyboard) {
    delete made;
    m_keyboard = new HTouchKeyBoard(view, TOUCH_KEYBOARD_ID, 0, kScreenHeight - 240, 640, 240);
  }
  m_keyboard->SetVisibleFlag(false);
  m_keyboard->Hide();
  HObject* layer = view ? static_cast<HObject*>(view->GetSystemLayer()) : nullptr;
  if (!layer) layer = view;
  m_tgcPanel = new HTGCDialog(layer, TOUCH_TGC_PANEL_ID, Layout("TGC_PANEL_X"), Layout("TGC_PANEL_Y"));
  m_tgcPanel->HidePanel();
  m_bodyMarkPanel = MakePanel(g_bodyMarkMaker, layer, TOUCH_BODYMARK_PANEL_ID, Layout("BODYMARK_PANEL_X"),
                              Layout("BODYMARK_PANEL_Y") + 40);
  m_measPanel = MakePanel(g_measMaker, layer, TOUCH_MEAS_PANEL_ID, Layout("MEAS_PANEL_X"), Layout("MEAS_PANEL_Y"));
  m_imgParamPanel = MakePanel(g_imgParamMaker, layer, TOUCH_IMG_PARAM_PANEL_ID, (kScreenWidth - 800) / 2, 24);
  m_switchButton = new HTouchKBButton(view, TOUCH_SWITCH_BUTTON_ID, 1320, 738, 48, 40);
  m_switchButton->Show();
  // Every request is ignored while the unit has no touch screen, so the
  // pad's switch is offered only when it has one: shown without it, the
  // switch would be a button that never opens anything.
  if (m_imgParamPanel && HProjectOption::GetInstance().GetValue(PROJECT_OPTION_TOUCH_SCREEN) != 0) {
    m_touchPadSwitch = new HTouchPadSwitchButton(view, 0, 1268, 738, 48, 30);
    m_touchPadSwitch->SetText(Translate("Pad"));
    m_touchPadSwitch->Show();
  }
  // Copied directly, since the button mails its state only on a toggle.
  m_keyboardEnabled = m_switchButton->IsEnabledState();
}

HTouchManager::~HTouchManager() {
  // Only the panels are deleted here; the keyboard and both switches are children of the main
  // view. Panels that were not made are null, which delete accepts.
  delete m_tgcPanel;
  delete m_bodyMarkPanel;
  delete m_measPanel;
  delete m_imgParamPanel;
}

bool HTouchManager::PanelLocked() {
  // The buffer holds more than the panel's status record; only its first
  // word is looked at.
  std::array<uint16_t, 32> status{};
  // Locked needs both an answer of 1 and the bit: a first word of 0x0402 counts as locked, 0x0002
  // does not. Any other answer reads as unlocked.
  return SendMail(PANEL_OBJECT_ID, PANEL_MAIL_ANSWER_2, 2, reinterpret_cast<intptr_t>(status.data())) == 1 &&
         (status[0] & kPanelStatusLocked);
}

void HTouchManager::HideKeyboardAndCloseInput() {
  m_keyboard->HideKeyboard();
  SendMail(IME_MANAGER_ID, INPUT_MAIL_CLOSE, 0, 0);
}

void HTouchManager::ForwardToPanel(HWidget* panel, HMessage& record) {
  if (!panel) return;
  panel->MoveToBack();
  panel->OnMail(record);
}

void HTouchManager::OnMail(HMessage& record) {
  // A locked panel drops the mail outright, without passing it to OnUnservedMail as the next check
  // does.
  if (PanelLocked()) return;
  if (HProjectOption::GetInstance().GetValue(PROJECT_OPTION_TOUCH_SCREEN) == 0) {
    OnUnservedMail(record);
    return;
  }
  switch (record.mailId) {
    case MAIL_TOUCH_KEYBOARD:
      if (record.param == 1) {
        // The switch blocks only showing; hiding and relabelling are served whether it is on or
        // off.
        if (m_keyboardEnabled) m_keyboard->ShowAt(static_cast<int32_t>(record.data));
      } else if (record.param == 0) {
        HideKeyboardAndCloseInput();
      } else if (record.param == 2) {
        m_keyboard->Relabel();
      }
      return;
    case HGainTableParameter::kTouchMail:
      ForwardToPanel(m_tgcPanel, record);
      return;
    case TOUCH_MAIL_BODYMARK_PANEL:
      ForwardToPanel(m_bodyMarkPanel, record);
      return;
    case TOUCH_MAIL_MEAS_PANEL:
      ForwardToPanel(m_measPanel, record);
      return;
    case TOUCH_MAIL_IMG_PARAM_PANEL:
      ForwardToPanel(m_imgParamPanel, record);
      return;
    case TOUCH_MAIL_KEYBOARD_ALLOWED:
      m_keyboardEnabled = record.param != 0;
      // Switching off also closes a keyboard that is open now, while switching on shows nothing
      // until the next show request.
      if (!m_keyboardEnabled) HideKeyboardAndCloseInput();
      return;
    default:
      OnUnservedMail(record);
  }
}
