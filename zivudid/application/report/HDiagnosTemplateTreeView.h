#pragma once
// The diagnosis panel of the report screen: it keeps the report's findings
// and prompt, read from the report's data when it is made, and writes them
// back (then tells its parent that the report changed) whenever they are
// edited.
#include <cstdint>
#include <memory>
#include <string>

#include "zivudid/application/report/HDiagnosEditDlg.h"
#include "zivudid/framework/widgets/HWidget.h"

class HReportDataHandler;

// The child notification of a changed report content.
constexpr int32_t REPORT_NOTIFY_CONTENT_CHANGED = 26676;

class HDiagnosTemplateTreeView : public HWidget {
 public:
  HDiagnosTemplateTreeView(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                           HReportDataHandler* reportData);
  const char* GetClassName() const override { return "HDiagnosTemplateTreeView"; }
  // Child mails of its own controls; 0 when the mail is not its.
  intptr_t OnChildMail(HChildMessage& record, bool fromParent);
  using HWidget::OnChildMail;
  // Runs the "Diagnostic" dialog over the report's texts.
  void EditDiagnosis();

  const std::string& GetFindings() const { return m_findings; }
  const std::string& GetPrompt() const { return m_prompt; }
  // The "Diagnostic" dialog while it runs, else none.
  HDiagnosEditDlg* GetEditDialog() const { return m_editing; }

 private:
  void WriteReportTexts();

  HReportDataHandler* m_reportData;
  std::string m_prompt;
  std::string m_findings;
  std::string m_reportName;
  std::unique_ptr<DigTemplateElem> m_lastApplied;
  HDiagnosEditDlg* m_editing = nullptr;
};
