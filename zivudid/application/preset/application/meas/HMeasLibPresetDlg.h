#pragma once
// The "Measure Preset" dialog of Setup (object 2153): one exam mode at a
// time, chosen at the top, with the pages "Measure#01" (the exam mode's
// application package), "Caliper" (its general package), "Report" and
// "Parameter" (which results the automatic PW calculation shows). Edits stay
// in the pages and the in-memory stores until "Apply"; leaving the dialog
// with edits that were not applied reloads the stores from their files.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/preset/application/meas/HMeasPresetEdits.h"
#include "zivudid/application/preset/application/meas/HMeasPresetTree.h"
#include "zivudid/component/measure/presets/HPWParameterServices.h"
#include "zivudid/component/measure/presets/wizard/HMeasPoolDefAccessor.h"
#include "zivudid/component/report/presets/HReportTemplate.h"
#include "zivudid/framework/widgets/HPageCtrl.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HButton;
class HCheckBox;
class HComboBox;
class HEditText;
class HListView;
class HMeasLibPresetDlgEx;
class HMeasPackDefEx;
class HGroupBox;
class HLabel;
class HCtrlAbstractFactory;
class HParameterPresetPage;
class HTreeView;

// Notifications the pages send up to the dialog.
enum HMeasPresetNotify : int32_t {
  MEAS_PRESET_NOTIFY_EXAM_MODE = HAppPresetPackageState::kGetExamMode,
  MEAS_PRESET_NOTIFY_CUSTOM_BUTTONS = 26675,
};

// Scan-mode keys of a package's studies.
enum HMeasScanKey : int32_t { MEAS_KEY_2D = 0, MEAS_KEY_M = 1, MEAS_KEY_PW = 3 };

// The panel over one study of a package.
class HMeasPresetItemPanel : public HPanelCtrl {
 public:
  using HPanelCtrl::HPanelCtrl;
  // The study of that scan-mode key of the package; none empties the panel.
  virtual void ShowStudy(HMeasPackDefEx* package, int32_t key) = 0;
};
// The "Caliper" page's panel: which measurements and calculations of the
// general study one scan mode offers, in which order, with which default
// item and measure sequence. Both sides are flat lists; the choice is held by
// the hosting page, which hands it over at the filling and takes it back on
// Save; the definitions themselves are never changed here.
class HMeasPresetGenPanel : public HMeasPresetItemPanel {
 public:
  enum : int32_t {
    kProperty = 0x8000,
    kDefault,
    kUp,
    kDown,
    kSequenceLabel,
    kSelectedLabel,
    kSequence,
    kAvailable,
    kAvailableLabel,
    kAdd,
    kAddAll,
    kRemove,
    kRemoveAll,
    kSelected,
  };
  // The notifications the panel asks its page with (parameter: the key).
  enum : int32_t {
    kStoreChoice = 26504,
    kGetChoice = 26505,
    kGetSequence = HAppPresetPackageState::kGetValueA,
    kStoreSequence = HAppPresetPackageState::kSetValueA,
    kStoreDefaultRow = 26513,
    kChanged = HAppPresetPackageState::kSetModified,
    kGetDefaultRow = 26613,
  };
  HMeasPresetGenPanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HMeasPresetGenPanel() override;
  const char* GetClassName() const override { return "HMeasPresetGenPanel"; }
  // The key set, the exam mode asked of the page, the first filling.
  void ShowStudy(HMeasPackDefEx* package, int32_t key) override;
  void SetModeKey(int32_t key);
  void SetExamMode(int32_t examMode) { m_examMode = examMode; }
  int32_t GetExamMode() const { return m_examMode; }
  void Initialize();
  void Reload();
  // The chosen ids, the sequence and the default row to the page; nothing
  // when an id names no operation of the pool.
  void Save();
  bool HandleChildMail(HChildMessage& record);
  void OnChildMail(HChildMessage& record) override;
  void UpdateButtons();
  virtual void AddSelected();
  virtual void AddAll();
  virtual void RemoveSelected();
  virtual void RemoveAll();
  virtual void MoveUp();
  virtual void MoveDown();
  virtual void AvailableRowActivated();
  virtual void SelectedRowActivated();
  void ToggleDefault();
  bool IsModified() const { return m_modified != 0; }
  int32_t GetDefaultRow() const { return m_defaultRow; }
  HListView* GetAvailable() const { return m_available; }
  HListView* GetSelected() const { return m_selected; }
  HComboBox* GetSequence() const { return m_sequence; }
  HButton* GetButton(int32_t which) const;

 private:
  void SelectStudy();
  void FillLists();
  void ShowDefaultMark();
  void MarkModified();
  void OnButton(int32_t id);
  void EditProperty();
  void Move(bool up);
  void InsertSelectedRow(int32_t id, int32_t at);
  void InsertAvailableRow(int32_t id, int32_t at);

  HListView* m_available = nullptr;
  HListView* m_selected = nullptr;
  HComboBox* m_sequence = nullptr;
  std::vector<HButton*> m_buttons;
  HGenPanelDataInterface m_data;
  std::vector<int32_t> m_ids;
  int32_t m_examMode = -1;
  int32_t m_defaultRow = -1;
  uint8_t m_modified = 0;
};
// The "Measure#01" page's panel: the study as a tree on the right, on the
// left the items of one source package's study for the same scan mode,
// filtered by kind; buttons copy items into the tree, remove, order, mark the
// default, open the property dialogs and the wizard, and delete user items
// from the system. Every change but a move tells the page (26515); the
// source package row and the filter row are kept per scan mode by the page.
class HMeasPresetAppPanel : public HMeasPresetItemPanel {
 public:
  enum : int32_t {
    kAvailableLabel = 0x8000,
    kSelectedLabel,
    kAvailable,
    kRemoveAll,
    kRemove,
    kAddAll,
    kAdd,
    kTree,
    kSource,
    kFilter,
    kSequenceLabel,
    kSequence,
    kNew,
    kProperty,
    kDown,
    kUp,
    kDefault,
    kDelete,
    // A study named in an input box, nested where the selection is.
    kNewStudy,
  };
  // The notifications the panel asks the page with.
  enum : int32_t {
    kGetSourceRow = HAppPresetPackageState::kGetValueB,
    kSetSourceRow = HAppPresetPackageState::kSetValueB,
    kGetFilterRow = HAppPresetPackageState::kGetValueC,
    kSetFilterRow = HAppPresetPackageState::kSetValueC,
    kAskSameMenu = 26522,
  };
  // The package the wizard is given when no source package is chosen.
  static constexpr int32_t kWizardFirstPackage = 9;
  static constexpr int32_t kGeneralPackage = 1;
  HMeasPresetAppPanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HMeasPresetAppPanel() override;
  const char* GetClassName() const override { return "HMeasPresetAppPanel"; }
  // The package's study of the key in the tree, the lists refilled with the
  // page's stored rows (the first time) or the rows shown.
  void ShowStudy(HMeasPackDefEx* package, int32_t key) override;
  // The root's text, when the package is renamed.
  void ShowName(const char* text);
  void SetRootText(const char* text) { ShowName(text); }
  void SetModeKey(int32_t key);
  // The study edited, without rebuilding the tree.
  void SetStudyId(int32_t id) { m_binding->SetStudyId(id); }
  void Reload();
  void RefreshLists();
  void SetPackageAndFilter(int32_t packageRow, int32_t filterRow);
  void SetFilter(int32_t filterRow);
  void SaveFilterSelection();
  int32_t GetPackageRow() const;
  int32_t GetFilterRow() const;
  bool IsModified() const { return m_modified != 0; }
  void UpdateButtons();
  bool HandleChildMail(HChildMessage& record);
  void OnChildMail(HChildMessage& record) override;
  HTreeView* GetTree() const { return m_tree; }
  HListView* GetAvailable() const { return m_available; }
  HComboBox* GetSource() const { return m_source; }
  HComboBox* GetFilter() const { return m_filter; }
  HComboBox* GetSequence() const { return m_sequence; }
  HButton* GetButton(int32_t which) const;
  HMeasPresetTreeBinding* GetBinding() const { return m_binding.get(); }
  // Which definitions "Property" opens a dialog for.
  static bool CanEditProperty(int32_t id);

 private:
  bool Editable() const;
  void OnButton(int32_t id);
  int32_t SourcePackageId() const;
  // The page's stored source row of the key, else the exam mode's default
  // package's row (the row count when it lists none), kept in range.
  int32_t ChooseSourceRow();
  void FillAvailableList(int32_t filterRow);
  void FillSequence();
  void Changed();
  void AdvanceListSelection(int32_t row);
  void AddSelected();
  void AddAll();
  void RemoveSelected();
  void RemoveAll();
  void Move(bool up);
  void ToggleDefault();
  void SetSequence();
  void NewStudy();
  void DeleteItem();
  // The "Property" dialog of the selected node; true when OK changed it.
  bool EditProperty();
  // The dialog for the selected node's definition (a user calculation's
  // wizard, an item's or a study's property dialog) under its parent study.
  bool OpenPropertyDialog(int32_t id, int32_t parentId);
  // "New": the custom measurement wizard; what it made joins the study.
  bool NewItem();
  // A user calculation's formula, name and operations changed in the
  // wizard; the calculations built on its old form go.
  bool ModifyCalculation(int32_t id);

  HTreeView* m_tree = nullptr;
  HListView* m_available = nullptr;
  HComboBox* m_source = nullptr;
  HComboBox* m_filter = nullptr;
  HComboBox* m_sequence = nullptr;
  std::vector<HButton*> m_buttons;
  std::unique_ptr<HMeasPresetTreeBinding> m_binding;
  HMeasPackDefEx* m_package = nullptr;
  int32_t m_key = 0;
  bool m_filled = false;
  uint8_t m_modified = 0;
};

// A scan-mode page of the "Measure#01" or "Caliper" page: one panel over
// the study of its key.
class HScanModeStudyPage : public HAbstractPage {
 public:
  HScanModeStudyPage(int32_t id, int32_t panelId, int32_t key, int32_t panelHeight, int32_t focus);
  const char* GetClassName() const override { return "HScanModeStudyPage"; }
  void OnPageShow() override;
  // An application panel leaves its filter row with the page.
  void OnPageHide() override;
  void SetPackage(HMeasPackDefEx* package);
  int32_t GetKey() const { return m_key; }
  HMeasPresetItemPanel* GetPanel() const { return m_panel; }

 protected:
  // The page's own panel at its place.
  virtual HMeasPresetItemPanel* CreatePanel(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) = 0;

 private:
  int32_t m_panelId, m_key, m_panelHeight, m_focus;
  HMeasPackDefEx* m_package = nullptr;
  HMeasPresetItemPanel* m_panel = nullptr;
};
// A scan-mode page of "Measure#01": the application package's study, edited.
class HAppPresetPage final : public HScanModeStudyPage {
 public:
  using HScanModeStudyPage::HScanModeStudyPage;
  const char* GetClassName() const override { return "HAppPresetPage"; }

 protected:
  HMeasPresetItemPanel* CreatePanel(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) override;
};
// A scan-mode page of "Caliper": the general package's study, listed.
class HGeneralPresetPage final : public HScanModeStudyPage {
 public:
  using HScanModeStudyPage::HScanModeStudyPage;
  const char* GetClassName() const override { return "HGeneralPresetPage"; }

 protected:
  HMeasPresetItemPanel* CreatePanel(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) override;
};

// "Measure#01": the exam mode's application package, its name (a user
// package can be renamed, at most 20 characters), the switch between one
// menu for all scan modes and one page per scan mode.
class HAppPresetTopPage : public HAbstractPage {
 public:
  enum : int32_t {
    kPackLabel = 32773,
    kNameEdit = 32774,
    kAdvanced = 16394,
    kTopPanel = 32776,
    kSplitLine = 32777,
    kSameMenu = 32778,
    kScanPages = 32779,
    kNewPackage = 32825,
  };
  static constexpr uint16_t kMaxNameChars = 20;
  explicit HAppPresetTopPage(int32_t id) : HAbstractPage(id) {}
  const char* GetClassName() const override { return "HAppPresetTopPage"; }
  void OnPageShow() override;
  void OnPageHide() override;
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;

  // Another exam mode: its package, and none of the rows the panels kept
  // for the one before. The name typed for the old package stays with it.
  void SetExamMode(int32_t examMode);
  // The exam mode's package looked up and shown anew, after the stores
  // changed under it.
  void RefreshForExamMode();
  // The exam mode's package made by the page and never touched goes, when
  // the dialog closes with nothing to apply.
  void DropUntouchedPackage();
  // "New": the package shown is committed first; a new user package with
  // empty studies under the scan-mode keys takes its place.
  void NewPackage();
  // The package's name rules before it is left or saved, then its one-menu
  // setting; false keeps it, with the name edit focused when shown.
  bool CommitPackage();
  // The name rules alone (Apply with nothing to apply); the package made on
  // show and never touched has no name to check yet.
  bool ValidatePackage();
  // "Advanced": the exam mode's user packages in the package dialog; after
  // OK the dialog's default package (else its first) is shown.
  void Advanced();
  bool IsModified() const { return m_modified; }
  void SetModified() { m_modified = true; }
  void ClearModified() { m_modified = false; }
  bool UsesSameMenu() const { return m_sameMenu; }
  HMeasPackDefEx* GetPackage() const { return m_package; }
  HEditText* GetNameEdit() const { return m_name; }
  HCheckBox* GetSameMenuBox() const { return m_sameMenuBox; }
  HPageCtrl* GetScanPages() const { return m_scanPages; }
  HMeasPresetAppPanel* GetTopPanel() const { return m_top; }
  HAppPresetPackageState& GetState() { return m_state; }

 private:
  void ApplyMenuMode();
  // One menu for all scan modes, ticked or unticked.
  void ToggleSameMenu();
  // The typed name becomes the package's and its studies'.
  void RenamePackage();
  std::string ExamModeName();
  // The package the page edits (a factory one only shown), its one-menu
  // setting, name and studies shown.
  void SelectPackage(HMeasPackDefEx* package);
  // The package's name in the edit and its 2D study in the top panel.
  void RefreshName();
  // A fresh user package of the exam mode, shown and counted as a change.
  void CreateDefaultPackageAndShow();

  int32_t m_examMode = -1;
  HMeasPackDefEx* m_package = nullptr;
  bool m_sameMenu = false;
  bool m_modified = false;
  HEditText* m_name = nullptr;
  HCheckBox* m_sameMenuBox = nullptr;
  HMeasPresetAppPanel* m_top = nullptr;
  HAppPresetPackageState m_state;
  HPageCtrl* m_scanPages = nullptr;
};

// "Caliper": the exam mode's general package, one page per scan mode. The
// page holds each scan mode's choice (ids in order, sequence, default row)
// that its panels show and change; Apply writes the choice into the exam
// mode's own general package, made on the first Apply when it has none.
class HGeneralPresetTopPage : public HAbstractPage {
 public:
  enum : int32_t { kScanPages = 32787 };
  // The package whose studies a new general package's studies are named after.
  static constexpr int32_t kTemplatePackage = 6;
  explicit HGeneralPresetTopPage(int32_t id) : HAbstractPage(id) {}
  const char* GetClassName() const override { return "HGeneralPresetTopPage"; }
  void OnPageShow() override;
  void OnPageHide() override { m_scanPages = nullptr; }
  void OnChildNotify(HChildMessage& record) override;
  void SetExamMode(int32_t examMode);
  // The choice loaded again from the exam mode's general package.
  void Reload();
  // The shown panel's choice taken, then written into the package (in
  // memory: the stores write it when the dialog's edits are applied).
  void CommitGeneral();
  // A choice changed since the last commit, or committed and not applied.
  bool IsModified() const { return m_modified != 0 || m_committed; }
  bool HasUncommittedChoice() const { return m_modified != 0; }
  void ClearModified() {
    m_modified = 0;
    m_committed = false;
  }
  const HMeasPackDefEx* GetPackage() const { return m_package; }
  HPageCtrl* GetScanPages() const { return m_scanPages; }
  // The choice held for a scan-mode key (0-3).
  const std::vector<int32_t>& GetChoice(int32_t key) const { return m_choices[Slot(key)].ids; }

 private:
  struct Choice {
    std::vector<int32_t> ids;
    int32_t sequence = 2;
    int32_t defaultRow = -1;
  };
  static size_t Slot(int32_t key) { return key >= 0 && key < 4 ? static_cast<size_t>(key) : 0; }
  void WriteStudy(HMeasStudyDefEx& study, int32_t key);
  HMeasStudyDefEx* CreateStudy(int32_t key);

  int32_t m_examMode = -1;
  HMeasPackDefEx* m_package = nullptr;
  Choice m_choices[4];
  uint8_t m_modified = 0;
  bool m_committed = false;
  HPageCtrl* m_scanPages = nullptr;
};

// "Report": the report templates offered to the exam mode.
class HReportPresetPage : public HAbstractPage, public HReportItemRemovalListener {
 public:
  enum : int32_t {
    kListLabel = 32795,
    kDefault = 32796,
    kMoveUp = 32797,
    kMoveDown = 32798,
    kNew = 32799,
    kEdit = 32800,
    kDelete = 32801,
    kExport = 32802,
    kImport = 32803,
    kTemplateList = 32804,
  };
  // The most templates the store takes.
  static constexpr int32_t kMaxTemplates = 50;
  static constexpr char kDefaultMark[] = "\x19";
  // The store's templates, each exam mode's own marked by the exam modes'
  // map.
  explicit HReportPresetPage(int32_t id);
  ~HReportPresetPage() override;
  const char* GetClassName() const override { return "HReportPresetPage"; }
  void OnPageShow() override;
  void OnPageHide() override;
  void OnChildMail(HChildMessage& record) override;
  void SetExamMode(int32_t examMode);
  // The rows afresh from the templates, the row given selected (-1: the
  // exam mode's own); an exam mode without one takes the first template.
  void LoadTemplates(int32_t row);
  void UpdateButtons();
  // At the limit: says so, and "New" and "Import" stay off.
  void CheckTemplateLimit();
  void SetDefaultTemplate();
  void MoveTemplateUp();
  void MoveTemplateDown();
  // "New" and "Edit" in the template editor; OK takes its template.
  void NewTemplate();
  void EditTemplate();
  // After the confirmation: the selected templates go.
  void DeleteTemplates();
  // The selected templates to a file chosen.
  void ExportTemplates();
  // The templates of a file chosen, each under a key of its own, without
  // the items the definitions do not know; one named as a template here
  // takes that template's place when the user agrees.
  void ImportTemplates();
  // "Apply": the templates to the store, and each exam mode's own (the
  // first template for one that has none) to the exam modes' map.
  void SaveTemplates(const std::vector<int32_t>& examModes);
  bool IsModified() const { return m_modified; }
  HListView* GetList() const { return m_list; }
  HButton* GetButton(int32_t id) const;
  const HReportTemplateList& GetTemplates() const { return m_templates; }
  // The list the definitions' deletions take report items out of while
  // the dialog is open.
  HReportTemplateList& EditedTemplates() { return m_templates; }
  // A template lost an item with its measurement: "Apply" writes the
  // templates again.
  void OnReportItemRemoved(const HReportItemDataDef& item, int32_t parentId) override;
  // The user's own report studies the editors offer and add to.
  HCompatibleItemManager& GetCustomStudies() { return m_customStudies; }

 private:
  void MarkDefault(const std::string& key, int32_t examMode);
  void InsertRow(const HReportTemplate& t, int32_t index);
  int32_t SelectedRow() const;
  bool RunEditor(HReportTemplate& report);
  HReportTemplate* FindTemplate(const std::string& key) const;

  int32_t m_examMode = -1;
  HListView* m_list = nullptr;
  std::vector<HButton*> m_buttons;
  HReportTemplateList m_templates;
  // A copy of the store's, handed back on Apply.
  HCompatibleItemManager m_customStudies;
  bool m_modified = false;
};


// The screen-layout variant the preset screens are built in (1 at start).
int32_t& LayoutVariant();

// The "Measure Preset" dialog's layout: one builder per screen-layout
// variant (every variant has the same one), the factory the controls come
// from, the widget being built and the controls the builders made. The
// "Parameter" page keeps a copy and builds its boxes through it.
struct HMeasLibPresetLayout {
  static constexpr int32_t kVariants = 17;
  using Builder = void (*)(HMeasLibPresetLayout&);
  HMeasLibPresetLayout();
  // Keeps the variant in force and runs its dialog builder on the dialog.
  void BuildDialog(HMeasLibPresetDlgEx* owner);
  // The same for the "Parameter" page's boxes.
  void BuildParameterPage(HParameterPresetPage* owner);
  Builder dialogBuilders[kVariants];
  Builder parameterBuilders[kVariants];
  HCtrlAbstractFactory* factory;
  HMeasLibPresetDlgEx* dialog = nullptr;
  HParameterPresetPage* parameterPage = nullptr;
  // The dialog's pages, made before its controls.
  HAbstractPage* pageObjects[4] = {};
  HComboBox* examCombo = nullptr;
  HLabel* examLabel = nullptr;
  HButton* apply = nullptr;
  HButton* importCustom = nullptr;
  HButton* exportCustom = nullptr;
  HPageCtrl* pages = nullptr;
  HGroupBox* parameterGroup = nullptr;
  std::vector<HCheckBox*> parameterBoxes;
  int32_t variant = 1;

 private:
  int32_t Entry();
};
void BuildMeasLibPresetDlg(HMeasLibPresetLayout& layout);
void BuildParameterPresetPage(HMeasLibPresetLayout& layout);

// "Parameter": which results the automatic PW spectrum calculation shows,
// one record per exam mode visited; "PV#04" excludes every other result.
class HParameterPresetPage : public HAbstractPage {
 public:
  enum : int32_t { kGroup = 32806, kFirstBox = 32807, kPVBox = 32819 };
  // The page builds its boxes through its own copy of the dialog's layout.
  HParameterPresetPage(int32_t id, const HMeasLibPresetLayout& layout);
  const char* GetClassName() const override { return "HParameterPresetPage"; }
  void OnPageShow() override;
  void OnPageHide() override;
  void OnChildMail(HChildMessage& record) override;

  // The exam mode's record: from the cache, else read from its preset.
  void ShowExamMode(int32_t examMode);
  // Every cached record goes to its exam mode's preset.
  void SaveValues();
  bool IsModified() const { return m_modified; }
  const std::vector<HPWParameterValues>& GetCache() const { return m_cache; }
  HCheckBox* GetBox(int32_t id) const;

 private:
  HPWParameterValues* Find(int32_t examMode);
  void ShowRecord(const HPWParameterValues& record);
  void ToggleValue(int32_t boxId);

  std::vector<HPWParameterValues> m_cache;
  HMeasLibPresetLayout m_layout;
  int32_t m_examMode = -1;
  bool m_modified = false;
};

class HMeasLibPresetDlgEx : public HPanelCtrl {
 public:
  static constexpr int32_t kObjectId = MEAS_PRESET_DIALOG_ID;
  static constexpr int32_t kBuiltWidth = 824, kBuiltHeight = 738;
  enum : int32_t {
    kExamCombo = 32768,
    kExamLabel = 32769,
    kApply = 32770,
    kPages = 32771,
    kMeasurePage = 32772,
    kCaliperPage = 32786,
    kReportPage = 32794,
    kParameterPage = 32805,
    kImportCustom = 32822,
    kExportCustom = 32823,
    kObFormula = 32824,
  };
  // Mails the pages and panels send to the dialog.
  enum : int32_t { MAIL_CURRENT_EXAM_MODE = 26563 };

  HMeasLibPresetDlgEx(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                      int32_t examMode);
  ~HMeasLibPresetDlgEx() override;
  const char* GetClassName() const override { return "HMeasLibPresetDlgEx"; }
  void Show() override;
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  bool HasUnsavedChanges() override { return IsModified(); }
  void SaveChanges() override { SaveData(); }

  bool IsModified();
  // "Apply": every page's edits go to the stores, which are saved.
  void SaveData();
  // The row of the exam-mode box; by the user: the edits of the old exam
  // mode are kept first.
  void SelectExamMode(int16_t row, bool byUser);
  int32_t GetExamMode() const { return m_examMode; }
  // "Export Custom": the user measurements' file copied to a file chosen,
  // through the staging folder and a burn job onto a disc.
  void ExportCustomMeasure();
  // "Import Custom": a file chosen read in place of the user measurements'
  // own; the pages show what it holds, saved only by "Apply".
  void ImportCustomMeasure();

  HComboBox* GetExamCombo() const { return m_examCombo; }
  HPageCtrl* GetPages() const { return m_pages; }
  HButton* GetApplyButton() const { return m_apply; }
  HAppPresetTopPage* GetMeasurePage() const { return m_measure; }
  HGeneralPresetTopPage* GetCaliperPage() const { return m_caliper; }
  HReportPresetPage* GetReportPage() const { return m_report; }
  HParameterPresetPage* GetParameterPage() const { return m_parameter; }
  const HMeasLibPresetLayout* GetLayout() const { return m_layout.get(); }
  const HMeasPresetEdits& GetEdits() const { return m_edits; }

 private:
  void Build();
  void FillExamCombo();
  void ShowCustomButtons(bool on);
  // Every page takes the exam mode edited afresh.
  void ShowExamMode();
  // A refused package name: the measure page shown, its name edit focused.
  void ShowRefusedPackageName();

  HPageCtrl* m_pages = nullptr;
  HComboBox* m_examCombo = nullptr;
  HButton* m_apply = nullptr;
  HButton* m_import = nullptr;
  HButton* m_export = nullptr;
  HAppPresetTopPage* m_measure = nullptr;
  HGeneralPresetTopPage* m_caliper = nullptr;
  HReportPresetPage* m_report = nullptr;
  HParameterPresetPage* m_parameter = nullptr;
  HMeasPresetEdits m_edits;
  int16_t m_selectedRow = -1;
  int32_t m_examMode = -1;
  bool m_built = false;
  std::unique_ptr<HMeasLibPresetLayout> m_layout;
};

// The exam-mode ids the dialog offers, in the exam-mode library's order.
std::vector<int32_t> MeasPresetExamModeIds();
