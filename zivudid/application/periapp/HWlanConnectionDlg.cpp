/*
 * Shows a waiting box with a countdown while a wireless connection is being made. Two subscribed
 * mails drive it: idle ticks move the countdown and end the wait at the timeout, and status mails
 * end it once the connection succeeds or fails. The Cancel button ends it by hand.
 */
#include "zivudid/application/periapp/HWlanConnectionDlg.h"

#include <cstdio>

#include "src/kernel/HLoopMails.h"
#include "zivudid/application/periapp/wlan/HWlanManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {
// The dialog is placed as if it were this tall, then laid out shorter.
constexpr int32_t kPlacedHeight = 195;
}  // namespace

HWlanConnectionDlg::HWlanConnectionDlg(HObject* parent)
    : HBaseDialog(parent, 0, (kScreenWidth - kWidth) / 2, (kScreenHeight - kPlacedHeight) / 2, kWidth, kHeight,
                  GetDialogFactory(0)) {
  CreateChildMailQueue(8);
  // Every interface language lays the dialog out the same way.
  Layout();
  // Subscribed after Layout, because a tick may write to m_countdown, which Layout creates.
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  SubscribeMail(WLAN_STATUS_MAIL, ANY_SENDER);
}

HWlanConnectionDlg::~HWlanConnectionDlg() {
  UnsubscribeMail(WLAN_STATUS_MAIL, ANY_SENDER);
  UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
}

void HWlanConnectionDlg::Layout() {
  SetTitle(Translate("Wirless connection"));
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  HButton* cancel = f->CreateButton(this, kCancelId, 420, 90, 101, 41);
  cancel->SetText(Translate("Cancel"));
  cancel->Show();
  HLabel* text = f->CreateLabel(this, kTextId, 120, 50, 341, 41);
  text->SetText(Translate("Connecting wirless network,please waiting..."));
  text->Show();
  m_countdown = f->CreateLabel(this, kCountdownId, 465, 50, 60, 41);
  m_countdown->Show();
}

void HWlanConnectionDlg::OnIdleTick() {
  // Tested before the increment, so a tick count of 0 takes a step too; the timeout is tested
  // after it and fires on the tick that completes kTimeoutTicks.
  if (m_ticks % kStepTicks == 0) {
    --m_countdownValue;
    // At 0 the label keeps its last second.
    if (m_countdownValue > 0) {
      char text[16];
      std::snprintf(text, sizeof text, "%d s", m_countdownValue);
      m_countdown->SetText(text);
    }
  }
  ++m_ticks;
  if (m_ticks % kTimeoutTicks == 0) {
    // Running out of time closes with OnOK, as a connected status does. m_ticks is not reset; the
    // modulo starts the next round.
    m_countdownValue = kCountdownStart;
    OnOK();
  }
}

void HWlanConnectionDlg::OnMail(HMessage& record) {
  if (record.mailId == LOOP_MAIL_IDLE_TICKS) {
    OnIdleTick();
    return;
  }
  if (record.mailId == WLAN_STATUS_MAIL) {
    // The status travels in data; a value not tested here leaves the dialog waiting.
    if (record.data == WLAN_STATUS_CONNECTED)
      OnOK();
    else if (record.data == WLAN_STATUS_FAILED || record.data == WLAN_STATUS_ADAPTER_GONE)
      OnCancel();
    return;
  }
  HBaseDialog::OnMail(record);
}

void HWlanConnectionDlg::OnChildMail(HChildMessage& record) {
  // Only button presses count here.
  if (record.mailId != WN_CLICK) return;
  // Clicks from other controls go on to the base.
  if (record.senderId == kCancelId) {
    OnCancel();
    return;
  }
  HBaseDialog::OnChildMail(record);
}
