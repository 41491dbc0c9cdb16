#include "zivudid/application/report/HDiagnosMaintainDlg.h"

#include <string>

#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/ui/HInfoHandlerBox.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HTreeNode.h"
#include "zivudid/framework/widgets/HTreeView.h"
#include "zivudid/framework/widgets/HTreeViewMail.h"

namespace {
// Numbers of the names given to new types and templates: they run on for
// the whole run, so a name deleted once is not offered again.
int32_t g_newTypes = 0;
int32_t g_newTemplates = 0;
}  // namespace

HTreeNode* BuildTemplateTree(const DigTemplateStore& store) {
  auto* root = new HTreeNode(nullptr, Translate("Diagnos Template"), nullptr, false);
  for (const DigTemplateType* type : store.GetTypes()) {
    auto* node = new HTreeNode(root, type->name.c_str(), nullptr, false);
    for (const auto& elem : type->elems) new HTreeNode(node, elem->name.c_str(), nullptr, false);
  }
  return root;
}

HDiagnosMaintainDlg::HDiagnosMaintainDlg(HObject* parent, int32_t id, DigTemplateStore& store)
    : HBaseDialog(parent, id, 0, 0, kWidth, kHeight), m_store(store) {
  SetTitle(Translate("Maintain"));
  HCtrlAbstractFactory* f = HCtrlAbstractFactory::GetFactory(0);
  m_tree = f->CreateTreeView(this, DIAG_MAINTAIN_TREE, 4, 25, 350, kHeight - 80);
  m_tree->SetBorder(1, 1);
  const struct {
    int32_t id, x, y, width;
    const char* caption;
  } labels[] = {{32769, 374, 40, 80, "Type"},
                {32771, 569, 40, 80, "Template Name"},
                {32775, 374, 90, 100, "Prompt"},
                {32773, 374, 320, 100, "Findings"}};
  for (const auto& l : labels) f->CreateLabel(this, l.id, l.x, l.y, l.width, 40)->SetText(Translate(l.caption));
  // The toolkit's focus order is the order of creation: the two name
  // editors, findings, prompt, then the buttons.
  m_type = f->CreateEditText(this, DIAG_MAINTAIN_TYPE, 454, 40, 100, 40);
  m_name = f->CreateEditText(this, DIAG_MAINTAIN_NAME, 654, 40, 250, 40);
  m_findings = f->CreateEditBox(this, DIAG_MAINTAIN_FINDINGS, 374, 360, kWidth - 375, 180);
  m_prompt = f->CreateEditBox(this, DIAG_MAINTAIN_PROMPT, 374, 130, kWidth - 375, 180);
  m_type->SetEnabled(false);
  m_name->SetEnabled(false);
  const struct {
    int32_t id, x;
    const char* caption;
    HButton** kept;
  } buttons[] = {{DIAG_MAINTAIN_SAVE, 374, "Save", &m_save},
                 {DIAG_MAINTAIN_DELETE, 494, "Delete", &m_delete},
                 {DIAG_MAINTAIN_ADD_TYPE, 614, "Add Type", &m_addType},
                 {DIAG_MAINTAIN_ADD_TEMPLATE, 734, "Add TMP", &m_addTemplate},
                 {DIAG_MAINTAIN_COMPLETE, 854, "Complete", nullptr}};
  for (const auto& b : buttons) {
    HButton* button = f->CreateButton(this, b.id, b.x, 580, 100, 45);
    button->SetText(Translate(b.caption));
    if (b.kept) {
      *b.kept = button;
      button->SetEnabled(false);
    }
  }
  m_root = BuildTemplateTree(m_store);
  m_tree->SetRootNode(m_root);
  m_tree->SetShowRoot(true);
  m_root->SetExpanded(true);
  m_tree->SetTopNode(nullptr);
}

HDiagnosMaintainDlg::~HDiagnosMaintainDlg() {
  m_store.SaveAll();
  m_tree->SetRootNode(nullptr);
  delete m_root;
}

HWidget* HDiagnosMaintainDlg::GetControl(int32_t id) {
  switch (id) {
    case DIAG_MAINTAIN_TYPE: return m_type;
    case DIAG_MAINTAIN_NAME: return m_name;
    case DIAG_MAINTAIN_FINDINGS: return m_findings;
    case DIAG_MAINTAIN_PROMPT: return m_prompt;
    case DIAG_MAINTAIN_TREE: return m_tree;
    case DIAG_MAINTAIN_SAVE: return m_save;
    case DIAG_MAINTAIN_DELETE: return m_delete;
    case DIAG_MAINTAIN_ADD_TYPE: return m_addType;
    case DIAG_MAINTAIN_ADD_TEMPLATE: return m_addTemplate;
    default: return dynamic_cast<HWidget*>(FindChildById(id));
  }
}

void HDiagnosMaintainDlg::OnChildMail(HChildMessage& record) {
  if (record.mailId == TV_NODE_SELECTED && record.senderId == DIAG_MAINTAIN_TREE) return OnSelectionChanged();
  if (record.mailId == WN_CLICK) {
    switch (record.senderId) {
      case DIAG_MAINTAIN_SAVE: return OnSave();
      case DIAG_MAINTAIN_DELETE: return OnDelete();
      case DIAG_MAINTAIN_ADD_TYPE: return OnAddType();
      case DIAG_MAINTAIN_ADD_TEMPLATE: return OnAddTemplate();
      case DIAG_MAINTAIN_COMPLETE:
        OnSave();
        return OnOK();
      default: break;
    }
  }
  HBaseDialog::OnChildMail(record);
}

HTreeNode* HDiagnosMaintainDlg::Selected() const { return m_tree->GetSelectedNode(); }

HTreeNode* HDiagnosMaintainDlg::ParentOf(HTreeNode* node) const {
  return node ? dynamic_cast<HTreeNode*>(node->GetParent()) : nullptr;
}

void HDiagnosMaintainDlg::EnableButtons(bool save, bool del, bool addTemplate) {
  m_save->SetEnabled(save);
  m_delete->SetEnabled(del);
  m_addTemplate->SetEnabled(addTemplate);
}

void HDiagnosMaintainDlg::OnSelectionChanged() {
  HTreeNode* node = Selected();
  if (!node) {
    m_current = DigTemplateElem{};
    m_currentType.clear();
    m_typeSelected = false;
    EnableButtons(false, false, false);
    ShowFields();
  } else if (node == m_root) {
    m_current = DigTemplateElem{};
    m_currentType.clear();
    m_typeSelected = true;
    ShowFields();
    m_typeSelected = false;
    EnableButtons(true, false, false);
    m_addType->SetEnabled(true);
    node->ToggleExpanded();
  } else if (ParentOf(node) == m_root) {
    m_currentType = node->GetText();
    m_typeSelected = true;
    EnableButtons(true, true, true);
    ShowFields();
    node->ToggleExpanded();
  } else {
    m_current = DigTemplateElem{};
    m_current.typeName = ParentOf(node)->GetText();
    m_current.name = node->GetText();
    m_store.GetTemplate(m_current.typeName, m_current.name, m_current);
    m_typeSelected = false;
    EnableButtons(true, true, true);
    ShowFields();
  }
  m_tree->MarkLayoutDirty();
  m_tree->SetTopNode(nullptr);
}

void HDiagnosMaintainDlg::ShowFields() {
  if (m_typeSelected) {
    m_type->SetText(m_currentType.c_str());
    m_type->SetEnabled(true);
    m_name->SetText("");
    m_name->SetEnabled(false);
    m_findings->SetText("");
    m_prompt->SetText("");
    m_findings->SetReadOnly(true);
    m_prompt->SetReadOnly(true);
    return;
  }
  m_type->SetText(m_current.typeName.c_str());
  m_type->SetEnabled(false);
  m_name->SetText(m_current.name.c_str());
  m_name->SetEnabled(true);
  m_findings->SetText(m_current.findings.c_str());
  m_prompt->SetText(m_current.prompt.c_str());
  m_findings->SetReadOnly(false);
  m_prompt->SetReadOnly(false);
}

void HDiagnosMaintainDlg::OnSave() {
  HTreeNode* node = Selected();
  if (m_typeSelected) {
    const std::string typed = m_type->GetText();
    if (typed.empty() || typed == m_currentType) return;
    // A name the store refuses (or a file it cannot rename) leaves the type,
    // its node and the editor's old name as they were.
    m_store.RenameType(m_currentType, typed);
    if (m_store.FindType(m_currentType)) {
      m_type->SetText(m_currentType.c_str());
      return;
    }
    m_currentType = typed;
    if (node) {
      node->SetText(typed.c_str());
      m_tree->InvalidateNode(node);
    }
    return;
  }
  DigTemplateElem edited;
  edited.name = m_name->GetText();
  if (edited.name.empty()) return;
  edited.typeName = m_current.typeName;
  edited.findings = m_findings->GetText();
  edited.prompt = m_prompt->GetText();
  // A text the file could not give back, or a name another template of the
  // type has, is not taken: what is shown stays the stored template.
  const DigTemplateElem* other = DigTemplateStore::FindElem(m_store.FindType(edited.typeName), edited.name);
  if ((other && edited.name != m_current.name) ||
      !m_store.UpdateTemplate(m_current.typeName, m_current.name, edited)) {
    ShowFields();
    return;
  }
  m_current = edited;
  if (node && node != m_root && ParentOf(node) != m_root) {
    node->SetText(edited.name.c_str());
    m_tree->InvalidateNode(node);
  }
}

void HDiagnosMaintainDlg::OnDelete() {
  HTreeNode* node = Selected();
  const char* question =
      m_typeSelected ? "Are you sure to delete the selected type?" : "Are you sure to delete the selected template?";
  if (node && node != m_root &&
      GetInfoHandlerBox().Confirm(Translate(question), Translate("Confirm"), Translate("OK"), Translate("Cancel"))) {
    const bool deleted = m_typeSelected ? m_store.DeleteType(m_currentType)
                                        : m_store.DeleteTemplate(m_current.typeName, m_current.name);
    if (deleted) m_tree->DeleteSelectedNode();
  }
  m_tree->MarkLayoutDirty();
  m_tree->SetTopNode(nullptr);
  OnSelectionChanged();
}

void HDiagnosMaintainDlg::SelectNew(HTreeNode* node) {
  m_tree->AddNode(ParentOf(node), node);
  ParentOf(node)->SetExpanded(true);
  m_tree->SetNodeSelected(node, true);
  m_tree->MarkLayoutDirty();
  m_tree->SetTopNode(nullptr);
  OnSelectionChanged();
}

void HDiagnosMaintainDlg::OnAddType() {
  for (;;) {
    const std::string name = std::string(Translate("new type")) + std::to_string(g_newTypes);
    if (m_store.AddType(name)) {
      m_type->SetText(name.c_str());
      SelectNew(new HTreeNode(m_root, name.c_str(), nullptr, false));
      // The selection change opened the new type's node: it stays as made.
      ++g_newTypes;
      return;
    }
    if (m_store.LastResult() != DigTemplateStore::RESULT_TYPE_EXISTS) return;
    ++g_newTypes;
  }
}

void HDiagnosMaintainDlg::OnAddTemplate() {
  HTreeNode* node = Selected();
  if (!node || node == m_root) return;
  HTreeNode* typeNode = ParentOf(node) == m_root ? node : ParentOf(node);
  for (;;) {
    DigTemplateElem elem;
    elem.name = std::string(Translate("new elem")) + std::to_string(g_newTemplates);
    elem.typeName = typeNode->GetText();
    if (m_store.AddTemplate(elem.typeName, elem)) {
      SelectNew(new HTreeNode(typeNode, elem.name.c_str(), nullptr, false));
      ++g_newTemplates;
      return;
    }
    if (m_store.LastResult() != DigTemplateStore::RESULT_NAME_EXISTS) return;
    ++g_newTemplates;
  }
}
