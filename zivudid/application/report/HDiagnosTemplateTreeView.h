#pragma once
// The diagnosis panel of the report screen: the diagnosis templates as a
// tree of types and their templates; choosing a template puts its findings
// and prompt into the report (in place of the report's texts, or after them
// with "Add" ticked). The panel keeps the report's texts, read when it is
// made, and writes them back (then tells its parent that the report
// changed) whenever a template is applied or they are edited.
#include <cstdint>
#include <memory>
#include <string>

#include "zivudid/application/report/HDiagnosEditDlg.h"
#include "zivudid/framework/widgets/HWidget.h"

class HCheckBox;
class HDiagnosMaintainDlg;
class HReportDataHandler;
class HTreeNode;
class HTreeView;

// The child notification of a changed report content.
constexpr int32_t REPORT_NOTIFY_CONTENT_CHANGED = 26676;

class HDiagnosTemplateTreeView : public HWidget {
 public:
  enum Control : int32_t {
    SELECT_BUTTON = 33025,
    MAINTAIN_BUTTON = 33027,
    TREE = 33028,
    ADD_CHECK = 33029,
  };
  static constexpr int32_t kChildMails = 32;
  // Longest report text an append may make (bytes, exclusive).
  static constexpr size_t kMaxAppendedText = 1024;

  // The store is the program's unless one is given.
  HDiagnosTemplateTreeView(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                           HReportDataHandler* reportData, DigTemplateStore* store = nullptr);
  // The templates changed in the store are written.
  ~HDiagnosTemplateTreeView() override;
  const char* GetClassName() const override { return "HDiagnosTemplateTreeView"; }
  void OnChildMail(HChildMessage& record) override;
  // Applies the selected template node; a type node or the root opens or
  // closes instead.
  void ApplySelected();
  void RebuildTree();
  HTreeView* GetTree() const { return m_tree; }
  HCheckBox* GetAddCheck() const { return m_add; }
  // Runs the "Maintain" dialog over the store, then shows the store again.
  void Maintain();
  // The "Maintain" dialog while it runs, else none.
  HDiagnosMaintainDlg* GetMaintainDialog() const { return m_maintaining; }
  // Runs the "Diagnostic" dialog over the report's texts.
  void EditDiagnosis();

  const std::string& GetFindings() const { return m_findings; }
  const std::string& GetPrompt() const { return m_prompt; }
  // The "Diagnostic" dialog while it runs, else none.
  HDiagnosEditDlg* GetEditDialog() const { return m_editing; }

 private:
  void WriteReportTexts();

  HTreeView* m_tree = nullptr;
  HTreeNode* m_root = nullptr;
  HCheckBox* m_add = nullptr;

  HReportDataHandler* m_reportData;
  DigTemplateStore* m_store;
  std::string m_prompt;
  std::string m_findings;
  std::string m_reportName;
  std::unique_ptr<DigTemplateElem> m_lastApplied;
  HDiagnosEditDlg* m_editing = nullptr;
  HDiagnosMaintainDlg* m_maintaining = nullptr;
};
