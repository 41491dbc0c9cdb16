#pragma once
// The "Maintain" dialog of the diagnosis templates: the store's types and
// templates as a tree, with editors for the selected one. Types and
// templates are added, renamed, changed and deleted in the store; closing the
// dialog in any way writes every change.
#include <cstdint>
#include <string>

#include "zivudid/application/report/DigTemplateStore.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class HButton;
class HEditBox;
class HEditText;
class HTreeNode;
class HTreeView;

enum HDiagnosMaintainControl : int32_t {
  DIAG_MAINTAIN_TYPE = 32770,
  DIAG_MAINTAIN_NAME = 32772,
  DIAG_MAINTAIN_FINDINGS = 32774,
  DIAG_MAINTAIN_PROMPT = 32776,
  DIAG_MAINTAIN_TREE = 32777,
  DIAG_MAINTAIN_SAVE = 32778,
  DIAG_MAINTAIN_DELETE = 32779,
  DIAG_MAINTAIN_ADD_TYPE = 32780,
  DIAG_MAINTAIN_ADD_TEMPLATE = 32781,
  DIAG_MAINTAIN_COMPLETE = 32782,
};

constexpr int32_t DIAG_MAINTAIN_DIALOG_ID = 2171;

// A new root "Diagnos Template" over one node per type of the store and,
// under each, one per template, in the store's order.
HTreeNode* BuildTemplateTree(const DigTemplateStore& store);

class HDiagnosMaintainDlg : public HBaseDialog {
 public:
  static constexpr int32_t kWidth = 1024, kHeight = 768;

  HDiagnosMaintainDlg(HObject* parent, int32_t id, DigTemplateStore& store);
  // Writes the store.
  ~HDiagnosMaintainDlg() override;
  const char* GetClassName() const override { return "HDiagnosMaintainDlg"; }
  void OnChildMail(HChildMessage& record) override;

  HTreeView* GetTree() const { return m_tree; }
  HTreeNode* GetRoot() const { return m_root; }
  HWidget* GetControl(int32_t id);

 private:
  void OnSelectionChanged();
  void ShowFields();
  void OnSave();
  void OnDelete();
  void OnAddType();
  void OnAddTemplate();
  // The selected node and what it is.
  HTreeNode* Selected() const;
  HTreeNode* ParentOf(HTreeNode* node) const;
  void SelectNew(HTreeNode* node);
  void EnableButtons(bool save, bool del, bool addTemplate);

  DigTemplateStore& m_store;
  DigTemplateElem m_current;
  std::string m_currentType;
  bool m_typeSelected = false;

  HTreeView* m_tree = nullptr;
  HTreeNode* m_root = nullptr;
  HEditText* m_type = nullptr;
  HEditText* m_name = nullptr;
  HEditBox* m_prompt = nullptr;
  HEditBox* m_findings = nullptr;
  HButton* m_save = nullptr;
  HButton* m_delete = nullptr;
  HButton* m_addType = nullptr;
  HButton* m_addTemplate = nullptr;
};
