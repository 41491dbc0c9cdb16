#pragma once
// The "Diagnostic" dialog: the report's name, findings and prompt in
// editors; OK takes the edited texts, Cancel leaves them, and Save asks the
// caller to save them back into the template applied last.
#include <cstdint>
#include <string>

#include "zivudid/application/report/DigTemplateStore.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class HEditBox;
class HEditText;

enum HDiagnosEditControl : int32_t {
  DIAG_EDIT_PROMPT = 32769,
  DIAG_EDIT_FINDINGS = 32770,
  DIAG_EDIT_OK = 32773,
  DIAG_EDIT_CANCEL = 32774,
  DIAG_EDIT_SAVE = 32785,
  DIAG_EDIT_REPORT_NAME = 32792,
};

class HDiagnosEditDlg : public HBaseDialog {
 public:
  // The template is the caller's: OK replaces its findings and prompt.
  HDiagnosEditDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                  DigTemplateElem& edited, const std::string& reportName);
  const char* GetClassName() const override { return "HDiagnosEditDlg"; }
  void OnChildMail(HChildMessage& record) override;
  void OnOK() override;

  bool IsSaveRequested() const { return m_save; }
  const std::string& GetReportName() const { return m_reportName; }
  HEditBox* GetFindingsEditor() const { return m_findings; }
  HEditBox* GetPromptEditor() const { return m_prompt; }

 private:
  DigTemplateElem& m_template;
  std::string m_reportName;
  bool m_save = false;
  HEditText* m_name = nullptr;
  HEditBox* m_findings = nullptr;
  HEditBox* m_prompt = nullptr;
};
