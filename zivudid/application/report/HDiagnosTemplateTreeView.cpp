#include "zivudid/application/report/HDiagnosTemplateTreeView.h"

#include "zivudid/application/report/HReportDataHandler.h"
#include "zivudid/application/report/HReportDataManager.h"
#include "zivudid/component/report/presets/HReportTemplate.h"

HDiagnosTemplateTreeView::HDiagnosTemplateTreeView(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                                   int32_t height, HReportDataHandler* reportData)
    : HWidget(parent, id, x, y, width, height), m_reportData(reportData) {
  if (m_reportData) {
    m_reportData->GetData(REPORT_ITEM_PROMPT, REPORT_DATA_COMMENT, 0, m_prompt);
    m_reportData->GetData(REPORT_ITEM_FINDINGS, REPORT_DATA_COMMENT, 0, m_findings);
  }
}

intptr_t HDiagnosTemplateTreeView::OnChildMail(HChildMessage&, bool) { return 0; }

void HDiagnosTemplateTreeView::EditDiagnosis() {
  DigTemplateElem edited;
  if (m_lastApplied) {
    edited.name = m_lastApplied->name;
    edited.typeName = m_lastApplied->typeName;
  }
  edited.findings = m_findings;
  edited.prompt = m_prompt;
  HReportTemplate* current =
      m_reportData && m_reportData->GetManager() ? m_reportData->GetManager()->GetTemplate() : nullptr;
  const std::string reportName = current ? current->name : std::string();
  HDiagnosEditDlg dialog(this, 0, 20, 50, 600, 600, edited, reportName);
  m_editing = &dialog;
  const intptr_t result = dialog.DoModal();
  m_editing = nullptr;
  if (result == DIALOG_OK) {
    m_findings = edited.findings;
    m_prompt = edited.prompt;
    m_reportName = dialog.GetReportName();
    if (current) current->name = m_reportName;
    WriteReportTexts();
  }
}

void HDiagnosTemplateTreeView::WriteReportTexts() {
  if (m_reportData) {
    m_reportData->SetData(REPORT_ITEM_PROMPT, REPORT_DATA_COMMENT, 0, m_prompt);
    m_reportData->SetData(REPORT_ITEM_FINDINGS, REPORT_DATA_COMMENT, 0, m_findings);
  }
  NotifyParent(REPORT_NOTIFY_CONTENT_CHANGED, 0, 0);
}
