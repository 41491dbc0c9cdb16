/*
 * Builds the System Preset pane, with five tabs above one Apply button, and holds the account tab
 * in full. The pane's constructor runs a layout that creates the page objects, while a page's
 * controls exist just as long as its tab is shown. Pages therefore keep pending edits in members,
 * and Apply has them written out from there. On the account tab, adding and deleting an account go
 * round Apply: they take effect at once, after the session manager has granted the right. The
 * login option is put to the session manager at the click but stored on Apply.
 */
#include "zivudid/application/setup/HSystemPresetDlg.h"

#include <algorithm>

#include "zivudid/application/look/HLanguageFiles.h"
#include "zivudid/application/preset/HPresetPageParts.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/application/preset/HSiteStores.h"
#include "zivudid/application/setup/HLoginDialogs.h"
#include "zivudid/application/setup/HSessionManager.h"
#include "zivudid/application/setup/HObFormulaConfigPage.h"
#include "zivudid/application/setup/HSystemPresetPages.h"
#include "zivudid/component/measure/presets/obtable/HObEditorData.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/arch/HLogicalPanel.h"
#include "src/kernel/HInputMails.h"

namespace {
constexpr int32_t kPageTitleId = 0x8100;
constexpr int32_t kObFormulaObjectId = kObFormulaConfigPageId;
}  // namespace

// The account, general, hospital and biopsy pages override this without calling it, so they show
// no title label and their title serves as the tab's text.
void HSystemPresetPage::CreateContent() {
  HCtrlAbstractFactory* f = GetFactory() ? GetFactory() : GetDialogFactory(0);
  HLabel* title = f->CreateLabel(this, kPageTitleId, 20, 20, 400, 30);
  title->SetText(Translate(m_title));
  title->Show();
}

// ------------------------------------------------------------ Admin page

HUserEditorPage::HUserEditorPage() : HSystemPresetPage(32906, "Admin") {}

namespace {
// While the page is built, Alt+/ offers to clear the default
// administrator's password.
const HKeyPair kClearAdminKey[] = {{0x10BF, SESSION_FUNC_CLEAR_ADMIN_PASSWORD}};
}  // namespace

void HSystemPresetUI::SetupUserEditorPage(HAbstractPage* page) {
  HCtrlAbstractFactory* f = page->GetFactory() ? page->GetFactory() : GetDialogFactory(0);
  HGroupBox* access = f->CreateGroupBox(page, 32912, 20, 10, 744, 73);
  access->SetText(Translate("Access Control"));
  access->Show();
  HCheckBox* check = f->CreateCheckBox(access, kUserLoginCheckId, 20, 30, 311, 23);
  check->SetText(Translate("Enable User Account Control"));
  check->SetFocusIndex(70);
  check->Show();
  HGroupBox* users = f->CreateGroupBox(page, 32907, 20, 98, 744, 475);
  users->SetText(Translate("User List"));
  users->Show();
  HListView* list = f->CreateListView(users, HUserEditorPage::kUserList, 20, 40, 700, 311);
  // The two columns share the width inside the borders. With a list 700 wide and a border of 2,
  // each gets (700 - 4) / 2 = 348.
  const int16_t half = static_cast<int16_t>((list->GetWidth() - 2 * list->GetBorderWidth()) / 2);
  const int16_t widths[] = {half, half};
  const char* titles[] = {Translate("User Name"), Translate("User Type")};
  list->SetHeaderTitles(2, widths, titles);
  list->SetSortable(false);
  list->SetSelectionMode(1);
  list->SetFocusIndex(72);
  list->Show();
  // The rows stand in focus order, not screen order: focus runs from Add (x 40) to Change Password
  // (x 360) and then to Delete (x 200).
  const struct {
    int32_t id, x, focus;
    const char* text;
  } buttons[] = {{HUserEditorPage::kAdd, 40, 73, "Add"},
                 {HUserEditorPage::kChangePassword, 360, 74, "Change Password"},
                 {HUserEditorPage::kDelete, 200, 75, "Delete"}};
  for (const auto& b : buttons) {
    HButton* button = f->CreateButton(users, b.id, b.x, 380, 130, 38);
    button->SetText(Translate(b.text));
    button->SetFocusIndex(b.focus);
    button->Show();
  }
}

void HUserEditorPage::CreateContent() {
  // ReleaseContent takes the key map away with the same array and count, so the two calls must
  // stay a pair. The array is static and its address stays valid in between.
  SendMail(PANEL_OBJECT_ID, PANEL_MAIL_ADD_KEY_MAP, 1, reinterpret_cast<intptr_t>(kClearAdminKey));
  HSystemPresetUI::SetupUserEditorPage(this);
  m_stored = SendMail(ADMIN_PRESET_ID, MAIL_ADMIN_LOGIN_OPTION, ADMIN_GET, 0) != 0 ? 1 : 0;
  // -1 means the tab was never shown. On a later visit a choice not yet applied is kept: with 0
  // stored and the box ticked, m_requested stays 1 when the user leaves and returns, and the box
  // is ticked again.
  if (m_requested == -1) m_requested = m_stored;
  m_check = dynamic_cast<HCheckBox*>(SetupFindDescendant(this, kUserLoginCheckId));
  m_check->SetCheck(m_requested == 1);
  m_list = dynamic_cast<HListView*>(SetupFindDescendant(this, kUserList));
  // The page works on its own copy of the accounts, so AddAccount and DeleteAccount must repeat in
  // m_users what they change in the collection.
  HUserCollection::Instance().CopyUsers(m_users, false);
  FillList();
}

// The order is that of the last FillList, which sorts m_users itself.
std::vector<std::string> HUserEditorPage::ListedNames() const {
  std::vector<std::string> names;
  for (const HUser& u : m_users) names.push_back(u.GetName());
  return names;
}

// RoleRowOf can give a negative row, which max lifts to 0, so an unlisted role ties with row 0 and
// the names decide. Two equal accounts give false both ways, as std::stable_sort needs.
bool CompareAccountsForList(const HUser& a, const HUser& b) {
  const int32_t ra = std::max(RoleRowOf(a.GetRole()), 0), rb = std::max(RoleRowOf(b.GetRole()), 0);
  return ra != rb ? ra > rb : a.GetName() < b.GetName();
}

void HUserEditorPage::FillList() {
  // Administrators before operators, each by name in byte order.
  std::stable_sort(m_users.begin(), m_users.end(), &CompareAccountsForList);
  // The sort comes before this test, so m_users is in order even while the tab has no list.
  if (!m_list) return;
  std::vector<HPresetPageParts::Row> rows;
  // Nothing here reads the item data, hence the 0. A row is matched to its account by position, so
  // m_users must not be reordered without filling the list again.
  for (const HUser& u : m_users) rows.push_back({0, {u.GetName(), Translate(u.GetRole().c_str())}});
  HPresetPageParts::FillList(m_list, rows);
}

// The pointer leads into m_users. Adding, erasing or sorting makes it stale, so callers must copy
// what they need before they do so.
const HUser* HUserEditorPage::Selected() const {
  const int32_t row = m_list ? m_list->GetFirstSelectedIndex() : -1;
  return row >= 0 && row < static_cast<int32_t>(m_users.size()) ? &m_users[static_cast<size_t>(row)] : nullptr;
}

// Right 3 is asked for before the dialog opens, as in DeleteAccount. The dialog reports just a
// name, and the account is read back from the collection; if it is not found there, the list is
// filled again unchanged.
void HUserEditorPage::AddAccount() {
  if (SendMail(HSessionManager::kId, SESSION_MAIL_HAS_RIGHT, 0, 3) == 0) {
    ShowErrorBoxUi(Translate("Permission denied!"));
    return;
  }
  HAddUserDlg dialog;
  if (dialog.DoModal() != ADD_USER_OK) return;
  HUser added;
  if (HUserCollection::Instance().GetUser(dialog.GetAddedName(), added)) m_users.push_back(added);
  FillList();
}

void HUserEditorPage::ChangePassword() {
  const HUser* picked = Selected();
  if (!picked) {
    ShowErrorBoxUi(Translate("Please select an user first!"));
    return;
  }
  const auto* current = reinterpret_cast<const HUser*>(SendMail(HSessionManager::kId, SESSION_MAIL_CURRENT_USER, 0, 0));
  if (!current) return;
  // Users may change their own password without right 4; it is needed for someone else's. The
  // reserved account is refused even to those who hold the right.
  if (picked->GetName() != current->GetName() && SendMail(HSessionManager::kId, SESSION_MAIL_HAS_RIGHT, 0, 4) == 0) {
    ShowErrorBoxUi(Translate("Permission denied!"));
    return;
  }
  if (picked->IsReserved()) {
    ShowErrorBoxUi(Translate("Emergency user should not be edited"));
    return;
  }
  HResetPasswordForceDlg dialog(picked->GetName());
  dialog.DoModal();
}

void HUserEditorPage::DeleteAccount() {
  if (SendMail(HSessionManager::kId, SESSION_MAIL_HAS_RIGHT, 0, 3) == 0) {
    ShowErrorBoxUi(Translate("Permission denied!"));
    return;
  }
  const HUser* picked = Selected();
  if (!picked) {
    ShowErrorBoxUi(Translate("Please select an user first!"));
    return;
  }
  const auto* current = reinterpret_cast<const HUser*>(SendMail(HSessionManager::kId, SESSION_MAIL_CURRENT_USER, 0, 0));
  // The first matching reason wins: someone logged in as "Admin" who picks "Admin" is told that
  // the current user can't be deleted. A null refusal means the account may go. With no current
  // user the first test is skipped and the other two still apply.
  const char* refusal = current && picked->GetName() == current->GetName() ? "Current user could not be deleted!"
                        : picked->GetName() == "Admin"                     ? "Default administrator could not be deleted"
                        : picked->IsReserved()                             ? "Emergency user should not be deleted!"
                                                                           : nullptr;
  if (refusal) {
    ShowErrorBoxUi(Translate(refusal));
    return;
  }
  // A copy is needed, because picked points into m_users and the erase below moves or destroys
  // that element while the name is still being compared.
  const std::string name = picked->GetName();
  const std::string question = std::string(Translate("Are you sure to delete user ")) + "\"" + name + "\"?";
  if (!ShowConfirmBoxUi(question.c_str(), Translate("Deleting User"), Translate("OK"), Translate("Cancel"))) return;
  // The collection decides first. If it declines, m_users and the list stay as they were.
  if (!HUserCollection::Instance().DeleteUser(name)) return;
  std::erase_if(m_users, [&](const HUser& u) { return u.GetName() == name; });
  FillList();
}

void HUserEditorPage::OnChildMail(HChildMessage& r) {
  if (r.mailId == WN_CLICK && r.senderId == kAdd) return AddAccount();
  if (r.mailId == WN_CLICK && r.senderId == kDelete) return DeleteAccount();
  if (r.mailId == WN_CLICK && r.senderId == kChangePassword) return ChangePassword();
  if (r.mailId == WN_CHECK_TOGGLED && r.senderId == kUserLoginCheckId && m_check) {
    const int32_t wanted = m_check->GetCheck() ? 1 : 0;
    // This also stops the echo of a SetCheck made by the page, since the box then agrees with
    // m_requested.
    if (wanted == m_requested) return;
    // The session manager asks for an administrator before it switches.
    if (SendMail(HSessionManager::kId, SESSION_MAIL_SET_LOGIN, 0, wanted) == 0) {
      // After a refusal the box goes back to the last accepted choice. m_check is tested again
      // because ReleaseContent may have cleared it since the mail was sent.
      if (m_check) m_check->SetCheck(m_requested == 1);
    } else {
      m_requested = wanted;
    }
    return;
  }
  HSystemPresetPage::OnChildMail(r);
}

// The pointers are dropped because the controls go with the tab. m_requested stays, so
// IsPageModified and ApplyPage still work while another tab is shown.
void HUserEditorPage::ReleaseContent() {
  SendMail(PANEL_OBJECT_ID, PANEL_MAIL_REMOVE_KEY_MAP, 1, reinterpret_cast<intptr_t>(kClearAdminKey));
  m_check = nullptr;
  m_list = nullptr;
}

// A change counts when the tab has been shown, the accepted choice differs from the stored one,
// and the box, if there is one, shows that choice. A tick still waiting for the session manager's
// answer is therefore not reported.
bool HUserEditorPage::IsPageModified() {
  return m_requested != -1 && m_requested != m_stored && (!m_check || m_check->GetCheck() == (m_requested == 1));
}

bool HUserEditorPage::ApplyPage() {
  if (m_requested == -1 || m_requested == m_stored) return true;
  // When the store declines, m_stored keeps its old value and the page goes on counting as
  // modified.
  if (SendMail(ADMIN_PRESET_ID, MAIL_ADMIN_LOGIN_OPTION, ADMIN_SET, m_requested) == 0) return false;
  m_stored = m_requested;
  return true;
}

// ---------------------------------------------------------------- pane

HSystemPresetUI::Layout HSystemPresetUI::LayoutFor(int32_t language) {
  // The index is the language code, 0 to 16, so the table needs exactly kLanguages entries. Code
  // 17 or -1 would fall outside and becomes 1.
  static const Layout layouts[kLanguages] = {
      &SetupDialog, &SetupDialog, &SetupDialog, &SetupDialog, &SetupDialog, &SetupDialog,
      &SetupDialog, &SetupDialog, &SetupDialog, &SetupDialog, &SetupDialog, &SetupDialog,
      &SetupDialog, &SetupDialog, &SetupDialog, &SetupDialog, &SetupDialog};
  // A code the table does not know takes the English layout.
  if (language < 0 || language >= kLanguages) language = 1;
  return layouts[language];
}

void HSystemPresetUI::SetupDialog(HSystemPresetDlg* dialog) {
  HSystemPresetUI& ui = dialog->GetUI();
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  // This replaces the 640 x 455 given to the base class. The tabs end at y 10 + 671 = 681, just
  // above the button at 685, which ends at 730 of 738.
  dialog->SetWidth(HSystemPresetDlg::kWidth);
  dialog->SetHeight(HSystemPresetDlg::kHeight);
  ui.applyButton = f->CreateButton(dialog, kSysPresetApplyId, 670, 685, 130, 45);
  ui.applyButton->SetText(Translate("Apply"));
  ui.applyButton->SetFocusIndex(65);
  ui.applyButton->Show();
  ui.pageCtrl = f->CreatePageCtrl(dialog, kSysPresetPagesId, 15, 10, 790, 671);
  ui.pageCtrl->SetFocusIndex(1);
  ui.pageCtrl->Show();
  ui.localePage = new HPageLocalePreset();
  ui.generalPage = new HPageGeneralPreset();
  ui.obFormulaPage = new HObFormulaConfigPage();
  ui.puncturePage = new HPagePuncturePreset();
  ui.userPage = new HUserEditorPage();
  // The array sets the tab order. LoadFactoryForCurrentPage reaches pages by this position, with
  // the hospital page as entry 0 and the measurement page as entry 2.
  HSystemPresetPage* const pages[] = {ui.localePage, ui.generalPage, ui.obFormulaPage, ui.puncturePage, ui.userPage};
  for (HSystemPresetPage* p : pages) ui.pageCtrl->AddPage(Translate(p->GetTitle()), p);
}

HSystemPresetDlg::HSystemPresetDlg(HObject* parent, int32_t id, int32_t x, int32_t y)
    : HPanelCtrl(parent, id, x, y, 640, 455) {
  CreateChildMailQueue(32);
  m_ui.dialog = this;
  m_ui.language = CurrentLanguageCode();
  HSystemPresetUI::LayoutFor(m_ui.language)(this);
  // The page object exists only once the layout has run, so its id is set last.
  if (m_ui.obFormulaPage) m_ui.obFormulaPage->SetObjectId(kObFormulaObjectId);
}

bool HSystemPresetDlg::HasUnsavedChanges() {
  bool modified = false;
  HSystemPresetPage* const pages[] = {m_ui.localePage, m_ui.generalPage, m_ui.puncturePage, m_ui.obFormulaPage,
                                      m_ui.userPage};
  // Every page is asked, as each may note its state when asked.
  for (HSystemPresetPage* p : pages)
    if (p && p->IsPageModified()) modified = true;
  return modified;
}

// The hospital and general pages both write the locale record. Each first fetches the other's
// fields from the store, so neither undoes what the other has just stored. The answer is that of
// the account page.
bool HSystemPresetDlg::Apply() {
  HSystemPresetPage* const pages[] = {m_ui.localePage, m_ui.generalPage, m_ui.puncturePage, m_ui.obFormulaPage};
  for (HSystemPresetPage* p : pages)
    if (p) p->ApplyPage();
  return m_ui.userPage ? m_ui.userPage->ApplyPage() : true;
}

void HSystemPresetDlg::ShowObFormulaPage() {
  if (m_ui.pageCtrl && m_ui.obFormulaPage) m_ui.pageCtrl->SetCurrentPage(m_ui.obFormulaPage);
}

void HSystemPresetDlg::LoadFactoryForCurrentPage() {
  if (!m_ui.pageCtrl) return;
  HAbstractPage* current = m_ui.pageCtrl->GetCurrentPage();
  if (current == m_ui.puncturePage) m_ui.puncturePage->LoadFactory();
  // The measurement page is shown anew, so that its controls show the
  // restored options; it reports the change until they are applied.
  if (current == m_ui.obFormulaPage && m_ui.obFormulaPage->LoadFactory() && m_ui.pageCtrl->GetPageCount() > 1) {
    // Showing the current page again takes a detour over another tab, which releases and rebuilds
    // its controls. Entry 0 serves for that unless it is the current page itself, in which case
    // entry 1 does; hence the test for more than one page.
    m_ui.pageCtrl->SetCurrentPage(m_ui.pageCtrl->GetEntry(0)->GetPage() == current ? m_ui.pageCtrl->GetEntry(1)->GetPage()
                                                                                     : m_ui.pageCtrl->GetEntry(0)->GetPage());
    m_ui.pageCtrl->SetCurrentPage(current);
  }
}

void HSystemPresetDlg::OnChildMail(HChildMessage& r) {
  if (r.mailId == WN_CLICK && r.senderId == kSysPresetApplyId) {
    Apply();
    return;
  }
  // The biopsy page gives its button this id when it is built and leaves the click to its base
  // class.
  if (r.mailId == WN_CLICK && r.senderId == kLoadFactoryButtonId) {
    LoadFactoryForCurrentPage();
    return;
  }
  HPanelCtrl::OnChildMail(r);
}

namespace {
HWidget* MakeSystemPresetPane(HObject* dialog, int32_t pageId, int32_t x, int32_t y) {
  return new HSystemPresetDlg(dialog, pageId, x, y);
}
}  // namespace

void RegisterSystemPresetPage() {
  // No pane is made here; Setup gets the function that makes one.
  RegisterSetupPage({SETUP_FUNC_SYSTEM, SYSTEM_PRESET_PAGE_ID, "", &MakeSystemPresetPane});
}
