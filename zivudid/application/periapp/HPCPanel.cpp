#include "zivudid/application/periapp/HPCPanel.h"

#include "src/kernel/HInterrupt.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HCursor.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/simulator/HInputEventRing.h"

namespace {
constexpr int32_t kOperationLogger = 42;
constexpr uint32_t kKeyLine = 0x2000;
constexpr int32_t kWheelEncoder = 0x1001;
constexpr int32_t kMainKnobManager = 11;
constexpr int16_t kLeftButton = 256;
constexpr int16_t kRightButton = 257;

// The pointer of the window goes to the mouse manager, which hands it to
// the holder of the mouse. The window's pointer is absolute: the program's
// cursor is put where the host's pointer is (the host has accelerated it
// already), and the holder is told that the pointer moved there.
void MovePointerTo(HObject& sender, int32_t packed) {
  HAbstractScreen* screen = HMsgManager::Instance() ? HMsgManager::Instance()->GetScreen() : nullptr;
  HCursor* cursor = screen ? screen->GetCursor() : nullptr;
  if (!cursor) return;
  const auto x = static_cast<int16_t>(packed & 0xFFFF);
  const auto y = static_cast<int16_t>((packed >> 16) & 0xFFFF);
  if (x == cursor->GetX() && y == cursor->GetY()) return;
  cursor->MoveTo(x, y);
  sender.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, 0);
}

void SendButton(HObject& sender, int32_t mail) { sender.SendMail(MOUSE_MANAGER_ID, mail, 0, 0); }
}  // namespace

void KavrinLogicalPanel::MapToUiRecord(const HStandardKio& record) {
  HObject sender;
  switch (record.type) {
    case INPUT_ADJUST:
      PostUiInput2(0xd103, UI_SET_VALUE, record.value);
      return;
    case INPUT_POINTER_ABS:
      MovePointerTo(sender, record.value);
      return;
    case INPUT_LEFT_DOWN:
    case INPUT_LEFT_UP:
    case INPUT_LEFT_DOUBLE:
    case INPUT_RIGHT_DOWN:
      // The button acts where the window saw it.
      MovePointerTo(sender, record.value);
      SendButton(sender, record.type == INPUT_LEFT_DOWN     ? int32_t{GM_LBUTTON_DOWN}
                         : record.type == INPUT_LEFT_UP     ? int32_t{GM_LBUTTON_UP}
                         : record.type == INPUT_LEFT_DOUBLE ? int32_t{GM_LBUTTON_EXTRA}
                                                            : int32_t{INPUT_MAIL_RIGHT_BUTTON});
      return;
    case INPUT_POINTER_REL:
      if (record.value) sender.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, record.value);
      return;
    case INPUT_BUTTON_REL:
      // Captured buttons: 0 press, 1 release, 3 double click.
      if (record.key == kLeftButton)
        SendButton(sender, record.value == 0 ? GM_LBUTTON_DOWN : record.value == 1 ? GM_LBUTTON_UP : GM_LBUTTON_EXTRA);
      else if (record.key == kRightButton && record.value == 0)
        SendButton(sender, INPUT_MAIL_RIGHT_BUTTON);
      return;
    case INPUT_ENCODER: {
      int32_t item = -10;
      // The wheel turns the main knob unless the key presets gave it an item.
      if (record.key == kWheelEncoder && !LookupKey(record.key, item)) {
        sender.SendMail(kMainKnobManager, INPUT_MAIL_KNOB_STEP, record.value > 0 ? 2 : 3, 1);
        return;
      }
      break;
    }
    default:
      break;
  }
  HLogicalPanel::MapToUiRecord(record);
}

void RegisterWindowCharacterItem() {
  // Characters and keys typed on the window go to the holder of the focus
  // as key mails (modifiers in the high byte of the param).
  HFuncItem item;
  item.Set(WINDOW_CHARACTER_ITEM, 14, 0, FOCUS_MANAGER_ID, INPUT_MAIL_KEY, 0, 0, 0, "Character", 0, "", 0);
  GetFuncItemCatalog().AddItem(item);
}

HPCPanel::HPCPanel(HObject* parent) : HObject(parent, PANEL_OBJECT_ID), HAbstractPanel(nullptr, nullptr) {
  auto* logical = new KavrinLogicalPanel;
  logical->SetKeyTable(static_cast<int32_t>(m_keyTable.size()), m_keyTable.data());
  SetLogicalPanel(logical);
  // Raised by the input ring when the window delivers keys and pointer moves.
  InstallInterrupt(kKeyLine, 0, PANEL_OBJECT_ID, PANEL_MAIL_PUMP, 0, 0);
}

HPCPanel::~HPCPanel() { RemoveInterrupt(kKeyLine); }

void HPCPanel::SetKeyLight(int32_t key, int32_t value) {
  SendMail(kOperationLogger, 0x408a, 8, key);
  (void)value;
}

void HPCPanel::OnMail(HMessage& record) {
  HLogicalPanel* logical = GetLogicalPanel();
  HObject* sender = record.sender;
  switch (record.mailId) {
    case PANEL_MAIL_PUMP:
      DrainInputRing();  // window keys and pointer reach the key queue through the input ring
      PumpInput();
      return;
    case PANEL_MAIL_SET_TARGET:
      if (sender) logical->SetKeyTarget(sender->GetObjectId());
      return;
    case PANEL_MAIL_RELEASE_TARGET:
      if (sender) logical->ReleaseKeyTarget(sender->GetObjectId());
      return;
    case PANEL_MAIL_ADD_KEY_MAP:
      logical->AddKeyMap(record.param, reinterpret_cast<const HKeyPair*>(record.data));
      return;
    case PANEL_MAIL_REMOVE_KEY_MAP:
      logical->RemoveKeyMap(record.param, reinterpret_cast<const uint8_t*>(record.data));
      return;
    case PANEL_MAIL_LOOKUP_KEY: {
      int32_t item = -10;
      logical->LookupKey(static_cast<int32_t>(record.data), item);
      record.result = item;
      return;
    }
    case PANEL_MAIL_SET_KEY_ITEM:
      record.result = logical->SetKeyItem(record.param, static_cast<int32_t>(record.data)) ? 1 : 0;
      return;
    case PANEL_MAIL_SWALLOW:
      record.result = 0;  // no record is swallowed
      return;
    default:
      HObject::OnMail(record);
  }
}
