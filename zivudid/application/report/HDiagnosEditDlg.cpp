#include "zivudid/application/report/HDiagnosEditDlg.h"

#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

HDiagnosEditDlg::HDiagnosEditDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                 DigTemplateElem& edited, const std::string& reportName)
    : HBaseDialog(parent, id, x, y, width, height), m_template(edited), m_reportName(reportName) {
  SetTitle(Translate("Diagnostic"));
  HCtrlAbstractFactory* f = HCtrlAbstractFactory::GetFactory(0);
  const int32_t k = (height - 200) / 2;
  // The toolkit's focus order is the order of creation: prompt, findings,
  // the buttons, then the report name.
  f->CreateLabel(this, 32791, 5, 35, 80, 40)->SetText(Translate("Report Name"));
  f->CreateLabel(this, 32772, 5, 80, 100, 20)->SetText(Translate("Findings"));
  f->CreateLabel(this, 32771, 5, k + 100, 100, 20)->SetText(Translate("Prompt"));
  m_prompt = f->CreateEditBox(this, DIAG_EDIT_PROMPT, 5, k + 120, width - 10, k);
  m_findings = f->CreateEditBox(this, DIAG_EDIT_FINDINGS, 5, 100, width - 10, k);
  m_findings->SetText(edited.findings.c_str());
  m_prompt->SetText(edited.prompt.c_str());
  const struct {
    int32_t id, x;
    const char* caption;
  } buttons[] = {{DIAG_EDIT_CANCEL, 50, "Cancel"}, {DIAG_EDIT_OK, 150, "OK"}, {DIAG_EDIT_SAVE, 250, "Save"}};
  for (const auto& b : buttons) f->CreateButton(this, b.id, b.x, 2 * k + 130, 75, 40)->SetText(Translate(b.caption));
  m_name = f->CreateEditText(this, DIAG_EDIT_REPORT_NAME, 85, 35, 300, 40);
  m_name->SetText(reportName.c_str());
}

void HDiagnosEditDlg::OnOK() {
  m_template.findings = m_findings->GetText();
  m_template.prompt = m_prompt->GetText();
  m_reportName = m_name->GetText();
  HBaseDialog::OnOK();
}

void HDiagnosEditDlg::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK) {
    switch (record.senderId) {
      case DIAG_EDIT_OK: return OnOK();
      case DIAG_EDIT_CANCEL: return OnCancel();
      case DIAG_EDIT_SAVE: m_save = true; return;
      default: break;
    }
  }
  HBaseDialog::OnChildMail(record);
}
