/*
 * Links clicks in the template tree to the two report texts, findings and prompt, of which the
 * panel holds working copies. OnChildMail sends a selection to ApplySelected, which finds the
 * template in the store by the texts of the node and its parent, replaces or extends the copies
 * and has WriteReportTexts hand both over. EditDiagnosis changes the same copies through a dialog,
 * while Maintain changes the store and so needs a new tree. The panel owns the nodes and the tree
 * view merely shows them, so a root must be detached before it is deleted.
 */
#include "zivudid/application/report/HDiagnosTemplateTreeView.h"

#include "zivudid/application/report/HDiagnosMaintainDlg.h"
#include "zivudid/application/report/HReportDataHandler.h"
#include "zivudid/application/report/HReportDataManager.h"
#include "zivudid/component/report/presets/HReportTemplate.h"
#include "zivudid/framework/commontool/ui/HInfoHandlerBox.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HTreeNode.h"
#include "zivudid/framework/widgets/HTreeView.h"
#include "zivudid/framework/widgets/HTreeViewMail.h"

// Without a given store the shared instance is taken, so m_store is never null. A null reportData
// is allowed: the texts then start empty and live in the panel alone.
HDiagnosTemplateTreeView::HDiagnosTemplateTreeView(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                                   int32_t height, HReportDataHandler* reportData,
                                                   DigTemplateStore* store)
    : HWidget(parent, id, x, y, width, height),
      m_reportData(reportData),
      m_store(store ? store : &DigTemplateStore::Instance()) {
  // The panel answers its own controls' mails; without a queue of its own
  // they would pass it by on their way to the report.
  CreateChildMailQueue(kChildMails);
  HCtrlAbstractFactory* f = HCtrlAbstractFactory::GetFactory(0);
  // Whole-number thirds: a width of 302 gives 100, so the controls start at 1, 100 and 200, each
  // 99 wide, and the remainder stays free at the right.
  const int32_t third = width / 3;
  m_tree = f->CreateTreeView(this, TREE, 4, 4, width - 8, height - 44);
  m_add = f->CreateCheckBox(this, ADD_CHECK, 1, height - 40, third - 1, 40);
  m_add->SetText(Translate("Add"));
  f->CreateButton(this, SELECT_BUTTON, third, height - 40, third - 1, 40)->SetText(Translate("Select"));
  f->CreateButton(this, MAINTAIN_BUTTON, 2 * third, height - 40, third - 1, 40)->SetText(Translate("Maintain"));
  // Needs m_tree and m_store to be set. m_root is still null here, so the delete inside does
  // nothing.
  RebuildTree();
  if (m_reportData) {
    m_reportData->GetData(REPORT_ITEM_PROMPT, REPORT_DATA_COMMENT, 0, m_prompt);
    m_reportData->GetData(REPORT_ITEM_FINDINGS, REPORT_DATA_COMMENT, 0, m_findings);
  }
}

// Detaching first keeps the tree view, which is not destroyed here, from pointing at freed nodes.
HDiagnosTemplateTreeView::~HDiagnosTemplateTreeView() {
  m_tree->SetRootNode(nullptr);
  delete m_root;
  m_store->SaveAll();
}

// Every node is made anew, so a node pointer kept from before the call is dangling afterwards.
void HDiagnosTemplateTreeView::RebuildTree() {
  m_tree->SetRootNode(nullptr);
  delete m_root;
  m_root = BuildTemplateTree(*m_store);
  m_tree->SetRootNode(m_root);
  m_tree->SetShowRoot(true);
  m_root->SetExpanded(true);
  m_tree->SetTopNode(nullptr);
  m_tree->MarkLayoutDirty();
}

// A tick of "Add" gets no handling here and goes to the base; ApplySelected reads its state when a
// template is applied.
void HDiagnosTemplateTreeView::OnChildMail(HChildMessage& record) {
  if ((record.mailId == WN_CLICK && record.senderId == SELECT_BUTTON) ||
      (record.mailId == TV_NODE_SELECTED && record.senderId == TREE)) {
    ApplySelected();
    record.result = 1;
    return;
  }
  if (record.mailId == WN_CLICK && record.senderId == MAINTAIN_BUTTON) {
    Maintain();
    record.result = 1;
    return;
  }
  HWidget::OnChildMail(record);
}

// The inner block ends the dialog's life before the tree is rebuilt: its destructor writes the
// store, and the new tree has to show the final state.
void HDiagnosTemplateTreeView::Maintain() {
  {
    HDiagnosMaintainDlg dialog(this, DIAG_MAINTAIN_DIALOG_ID, *m_store);
    m_maintaining = &dialog;
    dialog.DoModal();
    m_maintaining = nullptr;
  }
  RebuildTree();
}

void HDiagnosTemplateTreeView::ApplySelected() {
  HTreeNode* node = m_tree->GetSelectedNode();
  if (!node) return;
  auto* parent = dynamic_cast<HTreeNode*>(node->GetParent());
  // Templates stand on the third level. The root has no tree node as parent and a type has the
  // root, so both just open or close.
  if (node == m_root || parent == m_root || !parent) {
    node->ToggleExpanded();
    m_tree->MarkLayoutDirty();
    return;
  }
  auto chosen = std::make_unique<DigTemplateElem>();
  chosen->name = node->GetText();
  chosen->typeName = parent->GetText();
  m_store->GetTemplate(chosen->typeName, chosen->name, *chosen);
  if (m_add->GetCheck()) {
    // Both sums are checked before either text changes, so a refusal leaves everything as it was.
    // With 1000 bytes held, 21 more make 1023 and pass, while 22 make 1024 and are refused.
    // Replacing has no such limit.
    if (m_findings.size() + 2 + chosen->findings.size() >= kMaxAppendedText ||
        m_prompt.size() + 2 + chosen->prompt.size() >= kMaxAppendedText) {
      GetInfoHandlerBox().ShowMessage(Translate("String is too long!"), Translate("Warning"));
      return;
    }
    m_findings += "\r\n" + chosen->findings;
    m_prompt += "\r\n" + chosen->prompt;
  } else {
    m_findings = chosen->findings;
    m_prompt = chosen->prompt;
  }
  // Remembered as the template that EditDiagnosis names and saves to; a refused append does not
  // get this far.
  m_lastApplied = std::move(chosen);
  WriteReportTexts();
}

void HDiagnosTemplateTreeView::EditDiagnosis() {
  DigTemplateElem edited;
  if (m_lastApplied) {
    edited.name = m_lastApplied->name;
    edited.typeName = m_lastApplied->typeName;
  }
  edited.findings = m_findings;
  edited.prompt = m_prompt;
  // Fetched before the dialog runs and written after it, so the manager's template must stay alive
  // throughout DoModal.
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
  // Saved into the template applied last: the edited texts after OK, the
  // texts the dialog opened with after Cancel.
  if (dialog.IsSaveRequested() && m_lastApplied) m_store->UpdateTemplate(edited.typeName, edited.name, edited);
}

// The parent is told after both texts are set, so it finds the pair complete; it is told even
// without a data handler.
void HDiagnosTemplateTreeView::WriteReportTexts() {
  if (m_reportData) {
    m_reportData->SetData(REPORT_ITEM_PROMPT, REPORT_DATA_COMMENT, 0, m_prompt);
    m_reportData->SetData(REPORT_ITEM_FINDINGS, REPORT_DATA_COMMENT, 0, m_findings);
  }
  NotifyParent(REPORT_NOTIFY_CONTENT_CHANGED, 0, 0);
}
