/*
 * Follows whether the ECG module is plugged in and passes its values and errors on to the user
 * interface and the change collector. Mail 539 makes it empty the communication buffer, and each
 * record leads to a handler that first asks whether imaging is frozen. While it is, the handlers
 * update the state but hold announcements back as pending flags, which OnFreezeState works off
 * when imaging resumes. Notices in the help bar are cleared by counting idle ticks, subscribed to
 * only while a notice is showing.
 */
#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HPhysioFuncMonitor.h"

#include "src/kernel/HLoopMails.h"
#include "src/kernel/HMail.h"
#include "src/kernel/HStateMails.h"
#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HEcgCtrl.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"

namespace {
constexpr int32_t kItemMaskMail = UI_MAIL_SET_MASKED, kFrozenQuery = MAIL_IMAGING_STOPPED;

// Opens a change batch of the chief controller, when there is one.
class ChiefChange {
 public:
  ChiefChange() : m_chief(UltraImgSysChiefCtrl::GetInstance()) {
    if (m_chief) m_chief->BeginChange();
  }
  ~ChiefChange() {
    if (m_chief) m_chief->EndChange();
  }
  // A copy would call EndChange a second time for a single BeginChange.
  ChiefChange(const ChiefChange&) = delete;
  ChiefChange& operator=(const ChiefChange&) = delete;

 private:
  UltraImgSysChiefCtrl* m_chief;
};
}  // namespace

HPhysioFuncMonitor::HPhysioFuncMonitor(HObject* parent, int32_t id) : HObject(parent, id) {
  {
    ChiefChange change;
    // A board that does not answer leaves 0: the module counts as there.
    uint8_t status = 0;
    HMultiFunDev::Instance().ReadReg(HEcgCtrl::kStatusRegister, &status);
    m_present = !(status & 1);
    SetItemAvailable(kPhysioItem, m_present);
    SubscribeMail(FREEZE_MAIL_ANNOUNCE, DISP_MODE_CONTEXT_ID);
  }
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance())
    chief->AddListener(GetObjectId(), HEcgComBuffer::kRecordMail);
}

HPhysioFuncMonitor::~HPhysioFuncMonitor() {
  UnsubscribeMail(FREEZE_MAIL_ANNOUNCE, DISP_MODE_CONTEXT_ID);
  if (m_ticking) UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance())
    chief->RemoveListener(GetObjectId(), HEcgComBuffer::kRecordMail);
}

void HPhysioFuncMonitor::OnMail(HMessage& record) {
  switch (record.mailId) {
    case LOOP_MAIL_IDLE_TICKS:
      if (m_ticking) CountTicks(static_cast<int32_t>(record.data));
      return;
    case HEcgComBuffer::kRecordMail: DrainRecords(); return;
    case kPresentMail: record.result = m_present ? 1 : 0; return;
    case FREEZE_MAIL_ANNOUNCE: OnFreezeState(record.data != 0); return;
    // Only the low byte counts: 0x101 means plugged in, and a low byte other than 1 means removed.
    case kPlugMail: OnPlugChange((record.data & 0xFF) == 1 ? 1 : 0); return;
    case kLastValueMail: record.result = m_lastValue; return;
    default: HObject::OnMail(record);
  }
}

bool HPhysioFuncMonitor::IsFrozen() { return SendMail(IMAGING_SYSTEM_ID, kFrozenQuery, 0, 0) != 0; }

void HPhysioFuncMonitor::SetItemAvailable(int32_t item, bool available) {
  SendMail(UI_CENTER_ID, kItemMaskMail, available ? 0 : 1, item);
}

void HPhysioFuncMonitor::RecordChange(int32_t message, int32_t value) {
  HChangeCollector::Record(HIdentifiableVariant(GetObjectId(), message, 0, value));
}

// Empties the queue on one mail, so the mails of records already taken here find nothing, which is
// harmless.
void HPhysioFuncMonitor::DrainRecords() {
  _ECG_COM_DATA r;
  while (HEcgComBuffer::GetInstance().PopRecord(r)) {
    switch (r.kind) {
      case HEcgComBuffer::kPluggedRecord: OnPlugChange(r.value); break;
      case HEcgComBuffer::kChannelByteRecord: OnChannelByte(r.value >> 8, r.value); break;
      // Undoes the packing of OnPacket: 0x10105 becomes channel 1 and value 0x105 = 261.
      case HEcgComBuffer::kChannelValueRecord: OnChannelValue(r.value >> 16, r.value & 0xFFFF); break;
      case HEcgComBuffer::kErrorRecord: OnModuleError(r.value); break;
      default: break;
    }
  }
}

// m_present follows at once even when frozen, so kPresentMail already answers the new state while
// the notice waits. A plug report for a module already present counts as a replug and gives both
// notices. A removal report for an absent module does nothing.
void HPhysioFuncMonitor::OnPlugChange(int32_t state) {
  ChiefChange change;
  const bool frozen = IsFrozen();
  if (state == 1 && !m_present) {
    m_present = true;
    if (frozen) {
      m_pendingRemoved = false;
      m_pendingPlugged = true;
    } else {
      SetItemAvailable(kPhysioItem, true);
      SetItemAvailable(kPhysioMenuItem, true);
      NotifyPlugged();
    }
  } else if (state == 1) {
    if (frozen) {
      m_pendingRemoved = m_pendingPlugged = false;
    } else {
      NotifyRemoved();
      NotifyPlugged();
    }
  } else if (m_present) {
    m_present = false;
    m_errorCode = 1;
    if (frozen) {
      m_pendingRemoved = true;
      m_pendingPlugged = false;
    } else {
      SetItemAvailable(kPhysioItem, false);
      SetItemAvailable(kPhysioMenuItem, false);
      NotifyRemoved();
    }
  }
}

void HPhysioFuncMonitor::OnChannelValue(int32_t channel, int32_t value) {
  m_lastValue = value;
  if (!IsFrozen()) {
    RecordChange(kValidChange, value > 0 ? 1 : 0);
    RecordChange(kValueChange, value);
  } else {
    m_pendingValue = true;
  }
  // Returned to the module in either state. The command carries no reply flag, so this thread does
  // not wait for an answer.
  HEcgCtrl::GetInstance().SetChannelValue(static_cast<uint8_t>(channel), static_cast<uint16_t>(value));
}

void HPhysioFuncMonitor::OnChannelByte(int32_t channel, int32_t value) {
  // Here a zero byte is reported as valid (1), whereas OnChannelValue reports 1 for values above
  // zero.
  m_zeroByte = (value & 0xFF) == 0;
  HEcgCtrl::GetInstance().SetChannelByte(static_cast<uint8_t>(channel), static_cast<uint8_t>(value));
  if (!IsFrozen())
    RecordChange(kValidChange, m_zeroByte ? 1 : 0);
  else
    m_pendingByte = true;
}

void HPhysioFuncMonitor::OnModuleError(int32_t code) {
  m_errorCode = code & 0xFF;
  if (IsFrozen()) {
    m_pendingPlugged = false;
    // An error from a module that is not present leaves no notice for later. m_present itself is
    // not changed by an error.
    m_pendingRemoved = m_present;
    return;
  }
  NotifyRemoved();
}

void HPhysioFuncMonitor::OnFreezeState(bool frozen) {
  if (frozen) {
    SetItemAvailable(kPhysioItem, true);
    return;
  }
  // A pending removal outranks the rest: held-back values are dropped with it. Otherwise the
  // plugged notice precedes the values, of which only the latest was kept.
  if (m_pendingRemoved) {
    NotifyRemoved();
  } else {
    if (m_pendingPlugged) NotifyPlugged();
    if (m_pendingByte) RecordChange(kValidChange, m_zeroByte ? 1 : 0);
    if (m_pendingValue) RecordChange(kValueChange, m_lastValue);
  }
  m_pendingPlugged = m_pendingByte = m_pendingValue = m_pendingRemoved = false;
  SetItemAvailable(kPhysioMenuItem, m_present);
}

// A new notice replaces the old text and restarts its time; the ticks are subscribed to once,
// however many notices follow each other.
void HPhysioFuncMonitor::Notice(const char* text) {
  ShowHelpBarText(this, Translate(text));
  m_helpTicks = 0;
  if (!m_ticking) {
    SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
    m_ticking = true;
  }
}

void HPhysioFuncMonitor::NotifyPlugged() {
  PublishMail(kPresentMail, 0, m_present ? 1 : 0);
  Notice(kPluggedText);
}

// The published code is 1 after an unplugging, or the low byte of the module's own error code.
void HPhysioFuncMonitor::NotifyRemoved() {
  PublishMail(kErrorMail, 0, m_errorCode);
  Notice(kRemovedText);
}

void HPhysioFuncMonitor::CountTicks(int32_t ticks) {
  m_helpTicks += ticks;
  if (m_helpTicks < kNoticeTicks) return;
  ClearHelpBarText(this);
  m_helpTicks = 0;
  UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  m_ticking = false;
}
