/*
 * Shows a small fixed-size dialog with one combo box of regulation names, OK and Cancel. The combo
 * index is itself the value kept, so a choice travels as a bare number: a click arrives in
 * OnChildMail, OnOK mails the index to the law store, and the base class then finishes the dialog.
 */
#include "zivudid/application/preset/HLawTypeSelectDlg.h"

#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

// Names of regulations: the same in every language.
const char kLawTypeTexts[kLawTypeCount][32] = {"FDA", "SFDA", "CE"};

namespace {
constexpr int32_t kScreenW = 1368, kScreenH = 768;
}  // namespace

HLawTypeSelectDlg::HLawTypeSelectDlg() : HBaseDialog(nullptr, 0, 20, 20, kWidth, kHeight, GetDialogFactory(0)) {
  CreateChildMailQueue(32);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  SetTitle(Translate("Law Select"));
  HLabel* label = f->CreateLabel(this, LAWSEL_LABEL, 30, 90, 111, 30);
  label->SetText(Translate("Law Type"));
  label->Show();
  m_combo = f->CreateComboBox(this, LAWSEL_COMBO, 150, 90, 180, 30);
  m_combo->Show();
  const struct {
    int32_t id, x;
    const char* text;
  } buttons[] = {{LAWSEL_OK, 58, "OK"}, {LAWSEL_CANCEL, 190, "Cancel"}};
  for (const auto& b : buttons) {
    HButton* button = f->CreateButton(this, b.id, b.x, 180, 113, 38);
    button->SetText(Translate(b.text));
    button->Show();
  }
  // A dialog of 360 by 270 lands at (504, 249).
  MoveTo((kScreenW - GetWidth()) / 2, (kScreenH - GetHeight()) / 2);
  // The items must keep the order of kLawTypeTexts, since OnOK sends the index and not the text.
  for (int16_t i = 0; i < kLawTypeCount; ++i) m_combo->InsertItem(kLawTypeTexts[i], i, i, nullptr, 0);
  m_combo->SetCurSel(0);
}

void HLawTypeSelectDlg::OnChildMail(HChildMessage& r) {
  if (r.mailId == WN_CLICK && r.senderId == LAWSEL_OK) OnOK();
  else if (r.mailId == WN_CLICK && r.senderId == LAWSEL_CANCEL) OnCancel();
  HBaseDialog::OnChildMail(r);
}

void HLawTypeSelectDlg::OnOK() {
  const int16_t index = m_combo->GetCurSel();
  // With no selection nothing is sent and the base OnOK is not reached.
  if (index == -1) return;
  SendMail(LAW_STORE_ID, MAIL_LAW_SET, 0, index);
  HBaseDialog::OnOK();
}
