#pragma once
// The pane that the Setup tree shows for "System Preset": five pages behind
// tabs and one "Apply" button. The pages' edits reach the stores on "Apply"
// or when the tree asks the pane to save as it is left.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HPageCtrl.h"
#include "zivudid/application/setup/HUserAccounts.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HButton;
class HCheckBox;
class HListView;
class HSystemPresetDlg;
class HOBInfoPresetPage;
class HOBPresetPanelPage;

constexpr int32_t SYSTEM_PRESET_PAGE_ID = 875;
constexpr int32_t kSysPresetApplyId = 0x8000, kSysPresetPagesId = 0x8001;
constexpr int32_t kLoadFactoryButtonId = 320;
constexpr int32_t kUserLoginCheckId = 32913;

// The question before "Load Factory" of a page over one store: the store
// must have factory data ("No Factory Data!" otherwise) and the user agree.
bool ConfirmFactoryRestore(HObject& asker, int32_t storeId);

// A page of the pane: its title above what it edits.
class HSystemPresetPage : public HAbstractPage {
 public:
  HSystemPresetPage(int32_t id, const char* title) : HAbstractPage(id), m_title(title) {}
  const char* GetClassName() const override { return "HSystemPresetPage"; }
  void CreateContent() override;
  virtual bool IsPageModified() { return false; }
  // False when the page could not store its edits.
  virtual bool ApplyPage() { return true; }
  // True when the factory data were restored.
  virtual bool LoadFactory() { return false; }
  const char* GetTitle() const { return m_title; }
  // The tab's controls are built when it is shown and go when it is left.
  void CreatePage() { CreateContent(); }
  void ReleasePage() { ReleaseContent(); }

 private:
  const char* m_title;
};

// True when a comes before b in the account list: the higher role-table row
// first (a role outside the table counts as row 0), then by name in byte
// order.
bool CompareAccountsForList(const HUser& a, const HUser& b);

// "Admin": whether the scanner asks for an account at start-up, and the
// accounts with their buttons to add one, delete one or set its password.
class HUserEditorPage : public HSystemPresetPage {
 public:
  enum : int32_t { kUserList = 32908, kAdd = 32909, kDelete = 32910, kChangePassword = 32911 };
  HUserEditorPage();
  const char* GetClassName() const override { return "HUserEditorPage"; }
  void CreateContent() override;
  void ReleaseContent() override;
  void OnChildMail(HChildMessage& record) override;
  bool IsPageModified() override;
  bool ApplyPage() override;
  HCheckBox* GetCheck() const { return m_check; }
  HListView* GetList() const { return m_list; }
  int32_t GetRequested() const { return m_requested; }
  // The account names in the order the list shows them.
  std::vector<std::string> ListedNames() const;

 private:
  void FillList();
  void AddAccount();
  void DeleteAccount();
  void ChangePassword();
  // The account of the selected row; null with no row selected.
  const HUser* Selected() const;

  int32_t m_requested = -1;
  int32_t m_stored = 0;
  HCheckBox* m_check = nullptr;
  HListView* m_list = nullptr;
  std::vector<HUser> m_users;
};

// The pane's controls; one layout serves every interface language.
struct HSystemPresetUI {
  static constexpr int32_t kLanguages = 17;
  using Layout = void (*)(HSystemPresetDlg* dialog);
  static Layout LayoutFor(int32_t language);
  static void SetupDialog(HSystemPresetDlg* dialog);
  // The pages' layouts: each builds its page's controls with their ids,
  // texts, rectangles and focus order; the page finds them by id.
  static void SetupGeneralPage(HAbstractPage* page);
  static void SetupLocalePage(HAbstractPage* page);
  static void SetupPuncturePage(HAbstractPage* page);
  static void SetupObFormulaPage(HAbstractPage* page);
  static void SetupUserEditorPage(HAbstractPage* page);
  // The OB table pages' panels, each inside its page.
  static HOBPresetPanelPage* SetupObGaPanel(HOBInfoPresetPage* page);
  static HOBPresetPanelPage* SetupObFgPanel(HOBInfoPresetPage* page);
  static HOBPresetPanelPage* SetupObFwPanel(HOBInfoPresetPage* page);
  // The one of the three for the page's category.
  static HOBPresetPanelPage* SetupObPanel(HOBInfoPresetPage* page);

  HSystemPresetDlg* dialog = nullptr;
  int32_t language = 0;
  HButton* applyButton = nullptr;
  HPageCtrl* pageCtrl = nullptr;
  HSystemPresetPage* localePage = nullptr;
  HSystemPresetPage* generalPage = nullptr;
  HSystemPresetPage* obFormulaPage = nullptr;
  HSystemPresetPage* puncturePage = nullptr;
  HUserEditorPage* userPage = nullptr;
};

class HSystemPresetDlg : public HPanelCtrl {
 public:
  static constexpr int32_t kWidth = 824, kHeight = 738;
  HSystemPresetDlg(HObject* parent, int32_t id, int32_t x, int32_t y);
  const char* GetClassName() const override { return "HSystemPresetDlg"; }
  void OnChildMail(HChildMessage& record) override;
  bool HasUnsavedChanges() override;
  void SaveChanges() override { Apply(); }
  bool Apply();
  void ShowObFormulaPage();
  void LoadFactoryForCurrentPage();
  HSystemPresetUI& GetUI() { return m_ui; }

 private:
  HSystemPresetUI m_ui;
};

// Makes "System Preset" open the pane; at start-up, before Setup is entered.
void RegisterSystemPresetPage();
