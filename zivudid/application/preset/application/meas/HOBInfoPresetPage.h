#pragma once
// The three pages of the OB setup, one per OB category (growth, gestational
// age, fetal weight): the category's OB items, the authors each may compute
// by (built-in formulas and tables, the user's tables and formulas) with the
// item's default marked, and the buttons that choose the default, add,
// edit or browse and delete authors. Edits go into the page's OB data and
// reach the OB formula configuration page (object 2128) when the page is
// left or that page saves.
#include <cstdint>
#include <memory>

#include "zivudid/component/measure/presets/obtable/HObEditorData.h"
#include "zivudid/framework/widgets/HPageCtrl.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HButton;
class HCheckBox;
class HComboBox;
class HListView;
struct HObTableList;

// The pages' ids; the category each stands for.
enum HObInfoPageId : int32_t { OB_PAGE_GA = 32854, OB_PAGE_FG = 32856, OB_PAGE_FW = 32858 };
// Mails of the configuration page for the pages' display options.
enum HObDisplayMail : int32_t {
  OB_MAIL_EDD_DISPLAY = 26535,
  OB_MAIL_SET_EDD_DISPLAY = 26536,
  OB_MAIL_SD_DISPLAY = 26537,
  OB_MAIL_SET_SD_DISPLAY = 26538,
  OB_MAIL_GRAPH_LAYOUT = 26539,
  OB_MAIL_SET_GRAPH_LAYOUT = 26540,
  OB_MAIL_PAGE_MODIFIED = 26526,
  OB_MAIL_FW_PAGE = 26470,
  OB_MAIL_REFRESH_AUTHORS = 26448,
};

class HOBPresetPanelPage : public HPanelCtrl {
 public:
  enum Control : int32_t {
    kLoadFactory = 32768,
    kDefault = 32769,
    kAdd = 32770,
    kEdit = 32771,
    kDelete = 32772,
    kAuthorLabel = 32773,
    kAuthors = 32774,
    kItems = 32775,
    kItemsLabel = 32776,
    kResultGroup = 32777,
    kSdDisplay = 32778,
    kEddDisplay = 32779,
    kOption = 32780,
    kOptionLabel = 32781,
  };
  // The author list's default mark (the font's mark glyph).
  static constexpr char kDefaultMark = 0x19;
  static constexpr int32_t kMaxAuthors = 20;

  HOBPresetPanelPage(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HOBPresetPanelPage"; }
  void OnChildMail(HChildMessage& record) override;
  // A control that stays hidden while the panel is shown.
  static void KeepHidden(HGraphObject* control);
  // Whether an edit was made since the last question (the flag is shared by
  // every panel and cleared by the question).
  bool IsModified();
  static void ClearModified();

  void SetInterface(HOBPresetDataInterface* data);
  HOBPresetDataInterface* GetInterface() const { return m_data; }
  void FillItems();
  void RefreshAuthors();
  void SelectAuthorById(int32_t id);
  void SelectDefaultAuthor();
  void UpdateButtons();
  void SetDefaultAuthor();
  void AutoDefaultAuthor();
  void AddAuthor();
  void EditAuthor();
  void ConfirmDelete();
  void DeleteSelected();
  // The editors of a formula or table the data was told of; true on OK.
  bool EditFormula(HCustomObFormulaInfo* record);
  bool EditTable(HCustomObTable* table);
  // The item's user tables and formulas, for the name checks.
  void ListItemTables(HObTableList* list);
  // The item shown selected (the first one when none is); -1 without items.
  int32_t SelectedItem() const;
  // The first selected author; -1 when none is.
  int32_t SelectedAuthor() const;
  int32_t GetColumnMode() const { return m_columnMode; }
  HListView* GetItemList() const { return m_items; }
  HListView* GetAuthorList() const { return m_authors; }
  HButton* GetButton(int32_t id) const;
  HComboBox* GetOptionBox() const { return m_option; }
  HCheckBox* GetSdBox() const { return m_sd; }
  HCheckBox* GetEddBox() const { return m_edd; }
  static void MarkModified();

 private:
  void BuildLayout();
  void SetupColumns();
  bool IsRestrictedItem(int32_t item) const;
  bool HasBuiltInRows(int32_t item, int32_t author) const;
  void OnButton(int32_t id);

  HOBPresetDataInterface* m_data = nullptr;
  int16_t m_columnMode = 1;
  HListView* m_items = nullptr;
  HListView* m_authors = nullptr;
  HComboBox* m_option = nullptr;
  HCheckBox* m_sd = nullptr;
  HCheckBox* m_edd = nullptr;
};

class HOBInfoPresetPage : public HAbstractPage {
 public:
  // The layout that makes the page's panel (the setup pane's, which knows
  // each category's panel id and rectangle); null or a layout that answers
  // null leaves the page without a panel.
  using PanelLayout = HOBPresetPanelPage* (*)(HOBInfoPresetPage* page);
  HOBInfoPresetPage(int32_t pageId, PanelLayout layout);
  ~HOBInfoPresetPage() override;
  const char* GetClassName() const override { return "HOBInfoPresetPage"; }
  // Builds the category's data and panel.
  void OnPageShow() override;
  // Hands the edits to the configuration page; the data goes with the page.
  void OnPageHide() override;
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  bool IsModified();
  int32_t GetCategory() const;
  // The panel's display option and the data's edits to the configuration
  // page.
  void CommitToFormulaPage();
  HOBPresetPanelPage* GetPanel() const { return m_panel; }
  HOBPresetDataInterface* GetInterface() const { return m_data.get(); }

 private:
  void LoadOptions();

  PanelLayout m_layout;
  HOBPresetPanelPage* m_panel = nullptr;
  std::unique_ptr<HOBPresetDataInterface> m_data;
};
