#include "zivudid/application/preset/HPresetTreeDlg.h"

#include <iterator>

#include "src/kernel/HInputQueues.h"
#include "zivudid/application/preset/HNetAdapter.h"
#include "zivudid/application/preset/HPresetDataManagerDlg.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HPresetServerMng.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HTreeNode.h"
#include "zivudid/framework/widgets/HTreeView.h"
#include "zivudid/framework/widgets/HTreeViewMail.h"

namespace {


// Kept for the Setup screen while it is modal: the Setup and system menu
// entries, maintenance, logs, updates, user data, logins, calibration, page
// navigation, print and brightness keys.
const int32_t kSetupKeepList[] = {
    36871, 45097, 45096, 36895, 57438, 36886, 36887, 36888, 36921, 49245, 49321, 49322, 49323, 45110, 36916, 32776,
    32778, 45131, 45163, 49185, 49186, 49187, 49207, 49206, 49189, 49190, 49191, 49210, 49209, 49193, 49184, 49194,
    49205, 49204, 49201, 49202, 49192, 49203, 45077, 49242, 49243, 49246, 49265, 49266, 49267, 69634, 49326, 49359,
    49244, 45098, 45089, 36870, 49166, 49167, 49164, 45101, 45102, 45120, 36876, 36917, 49208, 49211, 49212, 49213,
    49214, 49324, 49239, 49248, 49215, 49168, 49169, 49170, 49171, 36889, 49249, 45072, 45093, 49314, 49315, 32783,
    32782, 49229, 49230, 49250, 45143, 49231, 49232, 49233, 49234, 49317, 49318, 49319, 49172, 49235, 49228, 49237,
    49238, 49240, 57452, 36905, 36910, 36908, 36909, 49236, 49353, 49352, 49351, 49325, 45145, 57440, 57441, 57442,
    57443, 57444, 57445, 57446, 57447, 57448, 57449, 49327, 49328, 49329, 49330, 49331, 49332, 49333, 49334, 49335,
    49336, 49337, 49340, 49341, 49344, 49348, 49349, 49350, 49360, 36912, 49269};
static_assert(sizeof kSetupKeepList / sizeof kSetupKeepList[0] == 139);

HTreeNodeForPreset* AddEntry(HTreeNode* root, const char* text, int32_t functionId, int32_t pageId) {
  HTreeNodeForPreset* node = AddPresetNode(root, Translate(text), pageId);
  node->SetFunction(functionId);
  return node;
}

}  // namespace

HPresetTreeDlg::HPresetTreeDlg(HObject* screen, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HBaseDialog(screen, id, x, y, width, height, GetDialogFactory(0)) {
  CreateChildMailQueue(32);
  SetWidth(kWidth);
  SetHeight(kHeight);
  SetTitle(Translate("Dialog"));
  m_tree = GetDialogFactory(0)->CreateTreeView(this, kSetupTreeViewId, 0, 0, kTreeWidth, kHeight);
  SetModalMailFilter(kSetupKeepList, static_cast<int32_t>(std::size(kSetupKeepList)), false);
  // Pages other components add must be reachable while the screen is modal.
  for (const HSetupPageSpec& extra : ExtraSetupEntries()) SetModalMailFilter(&extra.functionId, 1, true);
  BuildTree();
  m_tree->Show();
  // The first page is shown at once; it is the current one from then on.
  CloseSetupPage();
  OpenSetupPage(SETUP_FUNC_SYSTEM);
}

HPresetTreeDlg::~HPresetTreeDlg() {
  CloseSetupPage();
  if (m_batchUpdate) SendMail(MAINTENANCE_ID, MAIL_LEAVE_MAINTENANCE, 0, 0);
  SendMail(PRESET_MANAGER_ID, MAIL_END_SETUP, 0, 0);
  // The dialog owns its entries; the view only shows them.
  m_tree->SetRootNode(nullptr);
  delete m_root;
  m_root = nullptr;
}

void HPresetTreeDlg::BuildTree() {
  m_root = new HTreeNode(nullptr, Translate("Setup"), nullptr, false);
  m_tree->SetRootNode(m_root);
  m_tree->SetShowRoot(true);
  const bool adapters = !HNetAdapterMng::GetInstance().Backend().ListAdapters().empty();
  for (const HSetupTreeEntry& e : SetupTreeEntries()) {
    if (e.needsNetworkAdapter && !adapters) continue;
    // Pages that other components add stand above "Exit", which stays last.
    if (e.functionId == SETUP_FUNC_EXIT)
      for (const HSetupPageSpec& extra : ExtraSetupEntries())
        AddEntry(m_root, extra.text.c_str(), extra.functionId, extra.pageId);
    AddEntry(m_root, e.text, e.functionId, e.pageId);
  }
  m_root->SetExpanded(true);
  ResetFirstRow();
}

void HPresetTreeDlg::ResetFirstRow() { m_tree->SetTopNode(nullptr); }

void HPresetTreeDlg::LeaveSetup() {
  PostUiInput(SETUP_FUNC_EXIT, UI_CLICK, 0);
  OnOK();
}

void HPresetTreeDlg::OnMail(HMessage& r) {
  if (r.mailId == INPUT_MAIL_CLOSE || r.mailId == MAIL_END_SETUP) {
    LeaveSetup();
    return;
  }
  HBaseDialog::OnMail(r);
}

void HPresetTreeDlg::OnChildMail(HChildMessage& r) {
  if (!m_root) return;
  const bool fromTree = r.senderId == kSetupTreeViewId;
  if (fromTree && (r.mailId == TV_ACTIVATED || r.mailId == TV_NODE_SELECTED || r.mailId == TV_NODE_EXPANDED)) {
    HTreeNode* node = m_tree->GetSelectedNode();
    if (!node) {
      if (!m_root->IsExpanded()) m_root->SetExpanded(true);
      return;
    }
    if (node != m_root && !node->IsLeaf())
      node->ToggleExpanded();
    else if (node == m_root && !node->IsExpanded())
      node->SetExpanded(true);
    ResetFirstRow();
    if (r.mailId != TV_NODE_EXPANDED && node != m_root) OpenEntry(dynamic_cast<HTreeNodeForPreset*>(node));
    return;
  }
  // The pointer coming or going and a scroll only move the tree's first shown row.
  if (fromTree && (r.mailId == WN_POINTER_ENTERED || r.mailId == WN_POINTER_LEFT || r.mailId == WN_SCROLL_POS)) {
    ResetFirstRow();
    return;
  }
  HBaseDialog::OnChildMail(r);
}

void HPresetTreeDlg::OpenEntry(const HTreeNodeForPreset* entry) {
  if (!entry) return;
  const int32_t f = entry->GetFunctionId();
  if (!GetFuncItemCatalog().Exists(f)) return;
  if (f == SETUP_FUNC_EXIT) {
    CloseSetupPage();
    LeaveSetup();
    return;
  }
  // The manual's browser is modal over Setup: the page shown stays.
  if (f == SETUP_FUNC_HELP_MANUAL) {
    RunHelpManualOpener();
    return;
  }
  if (f == SETUP_FUNC_BATCH_UPDATE) {
    if (m_batchUpdate) return;
    CloseSetupPage();
    PostUiInput(f, UI_CLICK, 0);
    m_batchUpdate = true;
    return;
  }
  if (entry->GetValue() == CurrentSetupPageId) return;
  if (m_batchUpdate) {
    SendMail(MAINTENANCE_ID, MAIL_LEAVE_MAINTENANCE, 0, 0);
    m_batchUpdate = false;
  }
  CloseSetupPage();
  PostUiInput(f, UI_CLICK, 0);
}

HObject* RunSetupTreeDialog() {
  auto* dialog = new HPresetTreeDlg(GetSystemLayer(), SETUP_TREE_DIALOG_ID, 0, 0, HPresetTreeDlg::kWidth,
                                    HPresetTreeDlg::kHeight);
  dialog->DoModal();
  return dialog;
}

void InstallSetupTree() {
  RegisterSetupFunctionItems();
  // The backup page has no Setup menu to come from here: the tree offers it.
  RegisterSetupPage({SETUP_FUNC_MANAGE_SETTINGS, PRESET_DATA_MANAGER_PAGE_ID, "Manage Settings", &MakePresetDataManagerPage});
  SetSetupTreeRunner(&RunSetupTreeDialog);
}
