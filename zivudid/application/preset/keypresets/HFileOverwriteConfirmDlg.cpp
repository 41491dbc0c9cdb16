/*
 * Lays out the overwrite question with its four answer buttons and a prompt text, and turns a
 * button click into the stored answer. Every answer, a "No" included, closes the dialog through
 * OnOK, so the caller has to read GetResult to tell them apart.
 */
#include "zivudid/application/preset/keypresets/HFileOverwriteConfirmDlg.h"

#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

HFileOverwriteConfirmDlg::HFileOverwriteConfirmDlg(HObject* owner, int32_t id, int32_t x, int32_t y, int16_t answer)
    : HBaseDialog(owner, id, x, y, 640, 480, GetDialogFactory(0)), m_answer(answer) {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  SetWidth(543);
  SetHeight(278);
  SetTitle(Translate("Operation prompt information"));
  const struct {
    int32_t id;
    int32_t x;
    const char* text;
  } kButtons[] = {{kNoButton, 280, "No#01"},
                  {kNoToAllButton, 410, "No to all"},
                  {kYesToAllButton, 150, "Yes to all"},
                  {kYesButton, 20, "Yes#01"}};
  // The table is not in screen order: the buttons stand at 20, 150, 280 and 410, and the last ends
  // at 410 + 113 = 523, 20 short of the width of 543.
  for (const auto& b : kButtons) {
    HButton* button = f->CreateButton(this, b.id, b.x, 220, 113, 38);
    button->SetText(Translate(b.text));
    button->Show();
  }
  HLabel* label = f->CreateLabel(this, kLabel, 30, 140, 400, 23);
  label->SetText(Translate("The file or files already exist, overwrite?"));
  label->Show();
  HMultiText* prompt = f->CreateMultiText(this, kPrompt, 30, 41, 400, 61);
  prompt->Show();
}

void HFileOverwriteConfirmDlg::SetPromptText(const char* text) {
  if (auto* prompt = dynamic_cast<HWidget*>(FindChildById(kPrompt))) prompt->SetText(text ? text : "");
}

void HFileOverwriteConfirmDlg::OnChildMail(HChildMessage& r) {
  if (r.mailId != WN_CLICK) return;
  switch (r.senderId) {
    case kNoButton: m_answer = kNo; break;
    case kNoToAllButton: m_answer = kNoToAll; break;
    case kYesToAllButton: m_answer = kYesToAll; break;
    case kYesButton: m_answer = kYes; break;
    // A click from another child neither changes the answer nor closes the dialog.
    default: return;
  }
  HBaseDialog::OnOK();
}
