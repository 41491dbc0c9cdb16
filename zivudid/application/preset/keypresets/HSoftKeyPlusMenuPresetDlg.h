#pragma once
// "Soft-key and Menu Preset": which functions the image menu and the
// soft-key bar offer in each imaging context, per probe type and for live
// ("Active") and frozen ("Freeze#02") imaging. The layout store runs it on
// mail 1127 and keeps (OK) or drops (Cancel) what it edited. Three pages
// choose the context: "Image Params" by probe type, image mode and sub mode,
// "Cine Params" (context 8) and "Physio Params" (context 34); the preset
// panels on them edit a copy of each context the user visits, beside the
// library's functions not yet placed. OK writes every visited context back
// and saves, only when something changed or the factory layouts were taken.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/application/preset/keypresets/HImgKPMPreset.h"
#include "zivudid/application/preset/keypresets/HKeyPresetContexts.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HPageCtrl.h"

class HComboBox;
class HImgKPMPresetPanel;
class HLabel;

constexpr int32_t MAIL_KPM_CONTEXT = 2518;
constexpr int32_t MAIL_KPM_STATE = 2520;
constexpr int32_t MAIL_KPM_PROBE_TYPE = 2524;

// Where the dialog starts: the imaging situation when Setup was entered.
class HSoftKeyPlusMenuPresetDlgEx;
class HImgParaKPMCfgPage;
class HCinePlayBackKPMCfgPage;
class HPhysioParaKPMCfgPage;

// Builds the dialog's controls and each page's (when the page is shown)
// through one control factory.
struct HKPMPresetForm {
  HCtrlAbstractFactory* factory = nullptr;
  void BuildDialog(HSoftKeyPlusMenuPresetDlgEx* dialog);
  void BuildImageParamsPage(HImgParaKPMCfgPage* page);
  void BuildCineParamsPage(HCinePlayBackKPMCfgPage* page);
  void BuildPhysioParamsPage(HPhysioParaKPMCfgPage* page);
};

struct HKPMDialogStart {
  HKeyPresetContext context;
  int32_t probeType = kProbeTypeLinear;
  HKeyPresetHardware hardware;
};

// An Active or Freeze page holding one panel.
class HGeneralKPMCfgPage : public HAbstractPage {
 public:
  explicit HGeneralKPMCfgPage(int32_t id) : HAbstractPage(id) {}
  const char* GetClassName() const override { return "HGeneralKPMCfgPage"; }
  void CreateContent() override;
  void ReleaseContent() override { m_panel = nullptr; }
  void OnChildMail(HChildMessage& record) override;
  HImgKPMPresetPanel* Panel() const { return m_panel; }

 private:
  HImgKPMPresetPanel* m_panel = nullptr;
};

// What the three context pages share: a context, probe type and state of
// their own, given to the dialog and stamped on their panels' requests.
class HKPMCfgPageBase : public HAbstractPage {
 public:
  using HAbstractPage::HAbstractPage;
  void OnChildNotify(HChildMessage& record) override;
  int32_t Context() const { return m_context; }
  int32_t ProbeType() const { return m_probeType; }
  int32_t State() const { return m_state; }
  // The panel shown on the page, if any.
  virtual HImgKPMPresetPanel* ShownPanel() const = 0;
  void ReloadShownPanel();

 protected:
  // The state the page's Active/Freeze tabs choose; the page's own without them.
  virtual int32_t TabState() const { return m_state; }
  virtual const char* Caption(intptr_t which) const = 0;
  intptr_t AskDialog(int32_t mail) { return NotifyParent(mail, 9, 0); }
  void TellDialog(int32_t mail, int32_t value) { NotifyParent(mail, 4, value); }
  HPageCtrl* MakeStatePages(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t activeId,
                            int32_t freezeId);
  // Current page 'activeId' gives 1, 'freezeId' 2, any other 0.
  static int32_t StateOfTabs(const HPageCtrl* tabs, int32_t activeId, int32_t freezeId);
  static HImgKPMPresetPanel* PanelOfTabs(const HPageCtrl* tabs);

  int32_t m_context = 0, m_probeType = 0, m_state = 0;
  bool m_first = true;
};

class HImgParaKPMCfgPage : public HKPMCfgPageBase {
 public:
  static constexpr int32_t kPageId = 32772, kImageModeLabel = 32773, kProbeTypeLabel = 32774, kProbeType = 32775,
                           kImageMode = 32776, kStates = 32777, kActive = 32778, kFreeze = 32780, kLine = 32782,
                           kSubModeLabel = 32783, kSubMode = 32784;
  HImgParaKPMCfgPage(const HKeyPresetHardware& hardware, HKPMPresetForm* form);
  const char* GetClassName() const override { return "HImgParaKPMCfgPage"; }
  void CreateContent() override;
  void ReleaseContent() override;
  void OnChildMail(HChildMessage& record) override;
  HImgKPMPresetPanel* ShownPanel() const override { return PanelOfTabs(m_tabs); }

  void ApplyStateTabs();
  HComboBox* Combo(int32_t id) const;
  HPageCtrl* Tabs() const { return m_tabs; }
  const HKeyPresetModeTable& Modes() const { return m_modes; }
  static bool NeedsDeferredTabUpdate(int32_t context, bool volume);

 protected:
  int32_t TabState() const override;
  const char* Caption(intptr_t which) const override;

 private:
  void SyncWithDialog();
  void InitSelectors();
  void FillProbeTypeCombo();
  void FillImageModeCombo();
  void FillSubModeCombo(int32_t modeId);
  void SyncSelectors();
  void SetContext(int32_t context);
  void OnImageModeChosen();
  void OnProbeTypeChosen();
  void OnSubModeChosen();
  int32_t SelectedData(HComboBox* combo) const;
  friend struct HKPMPresetForm;
  HKPMPresetForm* m_form = nullptr;  // the dialog's

  HKeyPresetHardware m_hardware;
  HKeyPresetModeTable m_modes;
  HPageCtrl* m_tabs = nullptr;
  HComboBox* m_probeCombo = nullptr;
  HComboBox* m_modeCombo = nullptr;
  HComboBox* m_subCombo = nullptr;
  HLabel* m_subLabel = nullptr;
};

class HCinePlayBackKPMCfgPage : public HKPMCfgPageBase {
 public:
  static constexpr int32_t kPageId = 32785, kLabel = 32786, kLine = 32787, kPanel = 32788;
  explicit HCinePlayBackKPMCfgPage(HKPMPresetForm* form);
  const char* GetClassName() const override { return "HCinePlayBackKPMCfgPage"; }
  void CreateContent() override;
  void ReleaseContent() override { m_panel = nullptr; }
  HImgKPMPresetPanel* ShownPanel() const override { return m_panel; }

 protected:
  const char* Caption(intptr_t) const override { return "Cine"; }

 private:
  friend struct HKPMPresetForm;
  HKPMPresetForm* m_form;  // the dialog's
  HImgKPMPresetPanel* m_panel = nullptr;
};

class HPhysioParaKPMCfgPage : public HKPMCfgPageBase {
 public:
  static constexpr int32_t kPageId = 32789, kStates = 32790, kActive = 32791, kFreeze = 32793, kLine = 32795,
                           kLabel = 32796;
  explicit HPhysioParaKPMCfgPage(HKPMPresetForm* form);
  // Takes the state pages: the frozen state shows its page, then the shown
  // panel loads.
  void InitTabs(HPageCtrl* tabs);
  const char* GetClassName() const override { return "HPhysioParaKPMCfgPage"; }
  void CreateContent() override;
  void ReleaseContent() override { m_tabs = nullptr; }
  HImgKPMPresetPanel* ShownPanel() const override { return PanelOfTabs(m_tabs); }

 protected:
  int32_t TabState() const override;
  const char* Caption(intptr_t) const override { return "Physio"; }

 private:
  friend struct HKPMPresetForm;
  HKPMPresetForm* m_form;  // the dialog's
  HPageCtrl* m_tabs = nullptr;
};

class HSoftKeyPlusMenuPresetDlgEx : public HBaseDialog {
 public:
  static constexpr int32_t kObjectId = 851, kOk = 32768, kCancel = 32769, kLoadFactory = 32770, kPages = 32771;
  explicit HSoftKeyPlusMenuPresetDlgEx(const HKPMDialogStart& start);
  ~HSoftKeyPlusMenuPresetDlgEx() override;
  const char* GetClassName() const override { return "HSoftKeyPlusMenuPresetDlgEx"; }
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void OnOK() override;
  void OnCancel() override;

  void LoadFactory();
  HPageCtrl* Pages() const { return m_pages; }
  HImgParaKPMCfgPage* ImagePage() const { return m_image; }
  HKPMCfgPageBase* CurrentPage() const;
  int32_t GetContext() const { return m_context; }
  int32_t GetState() const { return m_state; }
  int32_t GetProbeType() const { return m_probeType; }
  bool IsModified() const { return m_modified; }
  size_t WorkingCount() const { return m_working.size(); }

 private:
  void BuildAvailableItems();
  void SelectContext(int32_t context);
  void RemoveUsedItems(const HContextItemsInfo& working);
  intptr_t AnswerItemSetRequest(int32_t mail, int32_t context, uint32_t key);
  // The current working entry's set of a probe type and state (made empty
  // when absent); none without a working entry.
  HItemSet* GetWorkingItemSet(int32_t probeType, int32_t state);
  void WriteBackContexts();
  void ChooseInitialPage();
  friend struct HKPMPresetForm;

  HKeyPresetHardware m_hardware;
  std::vector<std::unique_ptr<HContextItemsInfo>> m_working;
  std::vector<std::unique_ptr<HContextItemsInfo>> m_available;
  HContextItemsInfo* m_currentWorking = nullptr;
  HContextItemsInfo* m_currentAvailable = nullptr;
  int32_t m_context = 0, m_probeType = 0, m_state = 0, m_loaded = -1;
  bool m_modified = false, m_factory = false;
  HPageCtrl* m_pages = nullptr;
  HImgParaKPMCfgPage* m_image = nullptr;
  HCinePlayBackKPMCfgPage* m_cine = nullptr;
  HPhysioParaKPMCfgPage* m_physio = nullptr;
  HKPMPresetForm m_form;
};

// The item set of a probe type and state, made empty when the entry has
// none. Room is kept so that making one never moves the others, which the
// panels hold while they edit.
HItemSet& ItemSetOf(HContextItemsInfo& entry, int32_t probeType, int32_t state);

// Runs the dialog over the screen from the given start; its modal result.
intptr_t RunSoftKeyPlusMenuPresetDialog(const HKPMDialogStart& start);

// Setup's "Menu Preset": its function item asks the layout store to run the
// dialog.
constexpr int32_t FUNC_MENU_PRESET_PAGE = 0xC0F4;
void RegisterMenuPresetEntry();
