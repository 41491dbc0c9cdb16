/*
 * Lays out a small dialog with a type list and a name field, and turns a press of OK into a
 * checked result. The constructor sets the controls up for adding or for renaming by the sign of
 * own. OnChildMail hands the OK click to TakeName, which lets the editor judge the name and ends
 * the dialog only when no objection comes back. Name() and ChosenType() therefore hold a result
 * only after TakeName has returned true.
 */
#include "zivudid/application/periapp/media/HPrnSrvSelectDlg.h"

#include "zivudid/application/periapp/media/HPrintServiceEditor.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {
constexpr int32_t kSelectWidth = 420, kSelectHeight = 260;
}  // namespace

HPrnSrvSelectDlg::HPrnSrvSelectDlg(HObject* parent, const HPrintServiceEditor& editor, int32_t own)
    : HBaseDialog(parent, kId, (1368 - kSelectWidth) / 2, 200, kSelectWidth, kSelectHeight, GetDialogFactory(0)),
      m_editor(editor),
      m_own(own) {
  CreateChildMailQueue(16);
  SetTitle(Translate(own < 0 ? "Add Service" : "Rename Service"));
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  const struct {
    int32_t y;
    const char* text;
  } labels[] = {{40, "Service Type"}, {90, "Service Name"}};
  for (const auto& l : labels) {
    HLabel* label = f->CreateLabel(this, 0, 20, l.y, 130, 24);
    label->SetText(Translate(l.text));
    label->Show();
  }
  m_typeBox = f->CreateComboBox(this, kTypeBox, 160, 40, 230, 24);
  // The order of the two items matters: TakeName reads selection 1 as analog and any other as
  // digital.
  m_typeBox->InsertItem(Translate("Digital Image Print"), -1, 0, nullptr, 0);
  m_typeBox->InsertItem(Translate("Analog Image Print"), -1, 0, nullptr, 0);
  m_typeBox->SetCurSel(0);
  m_typeBox->Show();
  // A new name keeps the type the service has.
  if (own >= 0) m_typeBox->SetEnabled(false);
  m_nameBox = f->CreateEditBox(this, kNameBox, 160, 90, 230, 24);
  m_nameBox->SetMaxLength(127);
  if (own >= 0) m_nameBox->SetText(editor.Name(own).c_str());
  m_nameBox->Show();
  const struct {
    int32_t id, x;
    const char* text;
  } buttons[] = {{kOkButton, 60, "OK"}, {DIALOG_CANCEL_ID, 230, "Cancel"}};
  for (const auto& b : buttons) {
    HButton* button = f->CreateButton(this, b.id, b.x, 180, 130, 45);
    button->SetText(Translate(b.text));
    button->Show();
  }
}

bool HPrnSrvSelectDlg::TakeName() {
  const std::string name = m_nameBox->GetText() ? m_nameBox->GetText() : "";
  // CheckName gives the reason for a refusal, or null when the name may be used; m_own tells it
  // which entry is being renamed.
  if (const char* refused = m_editor.CheckName(name, m_own)) {
    ShowErrorBoxUi(Translate(refused));
    return false;
  }
  m_name = name;
  // After a rename m_type is still -1, so the caller must not read a type from it.
  if (m_own < 0) m_type = m_typeBox->GetCurSel() == 1 ? HPrintServiceEditor::kAnalog : HPrintServiceEditor::kDigital;
  EndDialog(DIALOG_OK);
  return true;
}

void HPrnSrvSelectDlg::OnChildMail(HChildMessage& record) {
  // OK is caught ahead of EndByButtons, which is given the same id, so that the name is checked
  // before the dialog can end.
  if (record.mailId == WN_CLICK && record.senderId == kOkButton) {
    TakeName();
    return;
  }
  if (EndByButtons(record, kOkButton, DIALOG_CANCEL_ID)) return;
  HBaseDialog::OnChildMail(record);
}
