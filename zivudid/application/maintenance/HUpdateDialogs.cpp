/*
 * Builds two dialogs for an update: a warning that only shows a text, and a question with a
 * countdown. The question subscribes to the loop's tick mails while it exists; every tick lowers
 * m_countdown, and once that falls below zero the dialog ends as if OK had been chosen.
 */
#include "zivudid/application/maintenance/HUpdateDialogs.h"

#include <string>

#include "src/kernel/HLoopMails.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

// For 1368 by 768 this gives a box of 819 by 192 at (274, 288); w / 5 is rounded down first. The
// sizes are computed again in the body to centre the text.
HTipDlg::HTipDlg(int32_t w, int32_t h)
    : HBaseDialog(nullptr, 0, (w - 3 * (w / 5)) / 2, (h - h / 4) / 2, 3 * (w / 5), h / 4, true, GetDialogFactory(0)) {
  const int32_t width = 3 * (w / 5), height = h / 4;
  m_text = new HColorChangableWidget(this, 0x8000, (width - 610) / 2, (height - 100) / 2, 610, 100);
  m_text->SetText(Translate("Warning:updating now, please don't power off, shutdown or reboot the system."));
  m_text->SetTextColor(0xFF0000);
  m_text->Show();
}

HUpdateConfirmDlg::HUpdateConfirmDlg() : HBaseDialog(nullptr, 0, 200, 200, 375, 176, GetDialogFactory(0)) {
  SetTitle(Translate("Information"));
  HCtrlAbstractFactory* f = GetFactory();
  HButton* ok = f->CreateButton(this, kOkId, 40, 110, 113, 38);
  ok->SetText(Translate("OK"));
  HButton* cancel = f->CreateButton(this, kCancelId, 200, 110, 113, 38);
  cancel->SetText(Translate("Cancel"));
  HLabel* question = f->CreateLabel(this, kQuestionId, 20, 30, 321, 23);
  question->SetText(Translate("Download is over,are you sure to update?"));
  m_countdownLabel = f->CreateLabel(this, kCountdownId, 20, 68, 261, 21);
  for (HWidget* w : {static_cast<HWidget*>(ok), static_cast<HWidget*>(cancel), static_cast<HWidget*>(question),
                     static_cast<HWidget*>(m_countdownLabel)})
    w->Show();
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
}

HUpdateConfirmDlg::~HUpdateConfirmDlg() { UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER); }

void HUpdateConfirmDlg::OnMail(HMessage& record) {
  if (record.mailId != LOOP_MAIL_IDLE_TICKS) {
    HBaseDialog::OnMail(record);
    return;
  }
  --m_countdown;
  // The label changes every 50 ticks. It stays empty until the count reaches 1450, which shows 29;
  // at 0 it shows 0, and the next tick, the 1501st, ends the dialog.
  if (m_countdown >= 0 && m_countdown % 50 == 0) {
    std::string text = Translate("After %d seonds,upgrade is going on.");
    const size_t at = text.find("%d");
    // The number is put in by replacement, so a translation without "%d" is simply shown as it is.
    if (at != std::string::npos) text.replace(at, 2, std::to_string(m_countdown / 50));
    m_countdownLabel->SetText(text.c_str());
  }
  if (m_countdown < 0) OnOK();
}

void HUpdateConfirmDlg::OnChildMail(HChildMessage& record) {
  if (!EndOnButtonClick(record, kOkId, kCancelId)) HBaseDialog::OnChildMail(record);
}
