#pragma once
// The pane that the Setup tree shows for "System Preset": five pages behind
// tabs and one "Apply" button. The pages' edits reach the stores on "Apply"
// or when the tree asks the pane to save as it is left.
#include <cstdint>

#include "zivudid/framework/widgets/HPageCtrl.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HButton;
class HCheckBox;
class HSystemPresetDlg;

constexpr int32_t SYSTEM_PRESET_PAGE_ID = 875;
constexpr int32_t kSysPresetApplyId = 0x8000, kSysPresetPagesId = 0x8001;
constexpr int32_t kLoadFactoryButtonId = 320;
constexpr int32_t kUserLoginCheckId = 32913;

// A page of the pane: its title above what it edits.
class HSystemPresetPage : public HAbstractPage {
 public:
  HSystemPresetPage(int32_t id, const char* title) : HAbstractPage(id), m_title(title) {}
  const char* GetClassName() const override { return "HSystemPresetPage"; }
  void CreateContent() override;
  virtual bool IsPageModified() { return false; }
  // False when the page could not store its edits.
  virtual bool ApplyPage() { return true; }
  virtual void LoadFactory() {}
  const char* GetTitle() const { return m_title; }

 private:
  const char* m_title;
};

// "Admin": whether the scanner asks for an account at start-up.
class HUserEditorPage : public HSystemPresetPage {
 public:
  HUserEditorPage();
  const char* GetClassName() const override { return "HUserEditorPage"; }
  void CreateContent() override;
  void ReleaseContent() override { m_check = nullptr; }
  void OnChildMail(HChildMessage& record) override;
  bool IsPageModified() override;
  bool ApplyPage() override;
  HCheckBox* GetCheck() const { return m_check; }
  int32_t GetRequested() const { return m_requested; }

 private:
  int32_t m_requested = -1;
  int32_t m_stored = 0;
  HCheckBox* m_check = nullptr;
};

// The pane's controls; one layout serves every interface language.
struct HSystemPresetUI {
  static constexpr int32_t kLanguages = 17;
  using Layout = void (*)(HSystemPresetDlg* dialog);
  static Layout LayoutFor(int32_t language);
  static void SetupDialog(HSystemPresetDlg* dialog);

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
