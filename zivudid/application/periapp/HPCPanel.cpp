#include "zivudid/application/periapp/HPCPanel.h"

#include "src/kernel/HInterrupt.h"
#include "zivudid/framework/simulator/HInputEventRing.h"

namespace {
constexpr int32_t kOperationLogger = 42;
constexpr uint32_t kKeyLine = 0x2000;
}  // namespace

void KavrinLogicalPanel::MapToUiRecord(const HStandardKio& record) {
  if (record.type == 2) {
    PostUiInput2(0xd103, UI_SET_VALUE, record.value);
    return;
  }
  HLogicalPanel::MapToUiRecord(record);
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
