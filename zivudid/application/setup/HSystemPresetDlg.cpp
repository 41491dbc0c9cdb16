#include "zivudid/application/setup/HSystemPresetDlg.h"

#include "zivudid/application/look/HLanguageFiles.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/application/preset/HSiteStores.h"
#include "zivudid/application/setup/HSessionManager.h"
#include "zivudid/application/setup/HObFormulaConfigPage.h"
#include "zivudid/application/setup/HSystemPresetPages.h"
#include "zivudid/component/measure/presets/obtable/HObEditorData.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"

namespace {
constexpr int32_t kPageTitleId = 0x8100;
constexpr int32_t kObFormulaObjectId = kObFormulaConfigPageId;
}  // namespace

void HSystemPresetPage::CreateContent() {
  HCtrlAbstractFactory* f = GetFactory() ? GetFactory() : GetDialogFactory(0);
  HLabel* title = f->CreateLabel(this, kPageTitleId, 20, 20, 400, 30);
  title->SetText(Translate(m_title));
  title->Show();
}

// ------------------------------------------------------------ Admin page

HUserEditorPage::HUserEditorPage() : HSystemPresetPage(32906, "Admin") {}

void HUserEditorPage::CreateContent() {
  HSystemPresetPage::CreateContent();
  HCtrlAbstractFactory* f = GetFactory() ? GetFactory() : GetDialogFactory(0);
  HLabel* group = f->CreateLabel(this, kPageTitleId + 1, 20, 70, 400, 30);
  group->SetText(Translate("Access Control"));
  group->Show();
  m_stored = SendMail(ADMIN_PRESET_ID, MAIL_ADMIN_LOGIN_OPTION, ADMIN_GET, 0) != 0 ? 1 : 0;
  if (m_requested == -1) m_requested = m_stored;
  m_check = f->CreateCheckBox(this, kUserLoginCheckId, 40, 110, 400, 36);
  m_check->SetText(Translate("Enable User Account Control"));
  m_check->SetCheck(m_requested == 1);
  m_check->Show();
}

void HUserEditorPage::OnChildMail(HChildMessage& r) {
  if (r.mailId == WN_CHECK_TOGGLED && r.senderId == kUserLoginCheckId && m_check) {
    const int32_t wanted = m_check->GetCheck() ? 1 : 0;
    if (wanted == m_requested) return;
    // The session manager asks for an administrator before it switches.
    if (SendMail(HSessionManager::kId, SESSION_MAIL_SET_LOGIN, 0, wanted) == 0) {
      if (m_check) m_check->SetCheck(m_requested == 1);
    } else {
      m_requested = wanted;
    }
    return;
  }
  HSystemPresetPage::OnChildMail(r);
}

bool HUserEditorPage::IsPageModified() {
  return m_requested != -1 && m_requested != m_stored && (!m_check || m_check->GetCheck() == (m_requested == 1));
}

bool HUserEditorPage::ApplyPage() {
  if (m_requested == -1 || m_requested == m_stored) return true;
  if (SendMail(ADMIN_PRESET_ID, MAIL_ADMIN_LOGIN_OPTION, ADMIN_SET, m_requested) == 0) return false;
  m_stored = m_requested;
  return true;
}

// ---------------------------------------------------------------- pane

HSystemPresetUI::Layout HSystemPresetUI::LayoutFor(int32_t language) {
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
  HSystemPresetPage* const pages[] = {ui.localePage, ui.generalPage, ui.obFormulaPage, ui.puncturePage, ui.userPage};
  for (HSystemPresetPage* p : pages) ui.pageCtrl->AddPage(Translate(p->GetTitle()), p);
}

HSystemPresetDlg::HSystemPresetDlg(HObject* parent, int32_t id, int32_t x, int32_t y)
    : HPanelCtrl(parent, id, x, y, 640, 455) {
  CreateChildMailQueue(32);
  m_ui.dialog = this;
  m_ui.language = CurrentLanguageCode();
  HSystemPresetUI::LayoutFor(m_ui.language)(this);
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
  if (current == m_ui.puncturePage || current == m_ui.obFormulaPage)
    static_cast<HSystemPresetPage*>(current)->LoadFactory();
}

void HSystemPresetDlg::OnChildMail(HChildMessage& r) {
  if (r.mailId == WN_CLICK && r.senderId == kSysPresetApplyId) {
    Apply();
    return;
  }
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
  RegisterSetupPage({SETUP_FUNC_SYSTEM, SYSTEM_PRESET_PAGE_ID, "", &MakeSystemPresetPane});
}
