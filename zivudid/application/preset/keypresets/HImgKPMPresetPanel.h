#pragma once
// The editor of one imaging category's image menu and soft-key bar: the
// functions still to be placed on the left ("Available Items"), four
// buttons that move them, and two pages on the right, "Menu" (an ordered
// list) and "softkey" (the bar's grid of keys). The panel edits the two
// item sets its parent answers for (2521 the set being edited, 2516 the
// pool of what is left) in place; it neither loads nor saves.
#include <cstdint>
#include <vector>

#include "zivudid/application/preset/keypresets/HImgKPMPreset.h"
#include "zivudid/framework/widgets/HPageCtrl.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HButton;
class HLabel;
class HListView;
class HSoftKeyViewBox;
class HSoftKeyViewCtrl;

// The panel's notifications to its parent and from its pages.
constexpr int32_t MAIL_KPM_AVAILABLE_SET = 2516;
constexpr int32_t MAIL_KPM_CAPTION = 2517;
constexpr int32_t MAIL_KPM_PAGE_DATA = 2519;
constexpr int32_t MAIL_KPM_EDITED_SET = 2521;
constexpr int32_t MAIL_KPM_RELOAD = 2561;
constexpr int32_t MAIL_KPM_MODIFIED = 2573;

class HImgKPMPresetPanel;
class HImgMenuPresetSubPage;
class HImgKeyPresetSubPage;
class HCtrlAbstractFactory;

// Builds the panel's controls and its pages' controls (each page when it is
// shown) through one control factory, and keeps what it built.
struct HImgKPMPresetLayout {
  // One builder per language number; every language lays the panel and its
  // pages out alike. The pages' tables leave entry 0 empty.
  static constexpr int32_t kLanguages = 17;
  using PanelBuilder = void (HImgKPMPresetLayout::*)(HImgKPMPresetPanel*);
  using MenuBuilder = void (HImgKPMPresetLayout::*)(HImgMenuPresetSubPage*);
  using KeyBuilder = void (HImgKPMPresetLayout::*)(HImgKeyPresetSubPage*);

  HImgKPMPresetLayout();
  PanelBuilder panelBuilders[kLanguages] = {};
  MenuBuilder menuBuilders[kLanguages] = {};
  KeyBuilder keyBuilders[kLanguages] = {};
  int32_t language = 1;  // the language number of the last build
  HCtrlAbstractFactory* factory = nullptr;
  HListView* available = nullptr;
  HPageCtrl* pages = nullptr;
  HImgMenuPresetSubPage* menuPage = nullptr;
  HImgKeyPresetSubPage* keyPage = nullptr;

  // Build through the current language's entry (the first language's for
  // a number outside the tables or an empty entry).
  void Build(HImgKPMPresetPanel* panel);
  void Build(HImgMenuPresetSubPage* page);
  void Build(HImgKeyPresetSubPage* page);
  void BuildPanel(HImgKPMPresetPanel* panel);
  void BuildMenuPage(HImgMenuPresetSubPage* page);
  void BuildKeyPage(HImgKeyPresetSubPage* page);
};

class HImgMenuPresetSubPage : public HAbstractPage {
 public:
  static constexpr int32_t kPageId = 32773, kCaption = 32774, kList = 32775, kMoveUp = 32776, kMoveDown = 32777;
  explicit HImgMenuPresetSubPage(HImgKPMPresetLayout* layout) : HAbstractPage(kPageId), m_layout(layout) {}
  const char* GetClassName() const override { return "HImgMenuPresetSubPage"; }
  void CreateContent() override;
  void ReleaseContent() override;
  void OnChildMail(HChildMessage& record) override;

  void Init(bool refetch);
  void FillList();
  void UpdateButtons();
  HListView* List() const { return m_list; }
  std::vector<int32_t>* Ids() const { return m_ids; }

 private:
  friend struct HImgKPMPresetLayout;
  void Fetch();
  HImgKPMPresetLayout* m_layout;  // the panel's
  HListView* m_list = nullptr;
  HLabel* m_caption = nullptr;
  HButton* m_up = nullptr;
  HButton* m_down = nullptr;
  const char* m_captionText = nullptr;
  std::vector<int32_t>* m_ids = nullptr;
};

class HImgKeyPresetSubPage : public HAbstractPage {
 public:
  static constexpr int32_t kPageId = 32778, kLeft = 32779, kAddRow = 32780, kDown = 32781, kRight = 32782,
                           kUp = 32783, kRemoveRow = 32784, kGroup = 32785, kView = 32786;
  explicit HImgKeyPresetSubPage(HImgKPMPresetLayout* layout) : HAbstractPage(kPageId), m_layout(layout) {}
  const char* GetClassName() const override { return "HImgKeyPresetSubPage"; }
  void CreateContent() override;
  void ReleaseContent() override;
  void OnChildMail(HChildMessage& record) override;

  void Init(bool refetch);
  // The box's layout back into the set's soft keys.
  void CopyBack();
  void UpdateMoveButtons();
  void UpdateRowButtons();
  HSoftKeyViewBox* Box() const { return m_box; }
  std::vector<int32_t>* Ids() const { return m_ids; }
  HButton* Button(int32_t id) const;

 private:
  friend struct HImgKPMPresetLayout;
  void Fetch();
  HImgKPMPresetLayout* m_layout;  // the panel's
  HSoftKeyViewCtrl* m_view = nullptr;
  HSoftKeyViewBox* m_box = nullptr;
  const char* m_captionText = nullptr;
  std::vector<int32_t>* m_ids = nullptr;
};

class HImgKPMPresetPanel : public HPanelCtrl {
 public:
  static constexpr int32_t kWidth = 944, kHeight = 455;
  static constexpr int32_t kAvailableLabel = 32768, kAdd = 32769, kRemove = 32770, kRemoveAll = 32771,
                           kPages = 32772, kAvailable = 32795, kAddAll = 32796;
  HImgKPMPresetPanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h);
  const char* GetClassName() const override { return "HImgKPMPresetPanel"; }
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;

  void Reload(bool refetch);
  void FillAvailableList();
  void ReloadCurrentPage(bool refetch);
  void UpdateButtons();
  bool CanAdd() const;
  bool CanAddAll() const;
  bool CanRemove() const;
  bool CanRemoveAll() const;
  void AddSelected();
  void AddAll();
  void RemoveSelected();
  void RemoveAll();

  HPageCtrl* Pages() const { return m_layout.pages; }
  HListView* AvailableList() const { return m_layout.available; }
  HButton* Button(int32_t id) const;
  HItemSet* CurrentSet() const { return m_current; }
  HItemSet* AvailableSet() const { return m_pool; }
  HImgMenuPresetSubPage* MenuPage() const { return m_layout.menuPage; }
  const HImgKPMPresetLayout& Layout() const { return m_layout; }
  // The available ids of the page shown; none on another page.
  std::vector<int32_t>* PoolIds() const;
  HImgKeyPresetSubPage* KeyPage() const { return m_layout.keyPage; }

 private:
  // The available list: one column, single selection.
  void InitAvailableList();
  int32_t CurrentPageId() const;
  // Puts a function on the page shown; false when the page cannot take it.
  bool Place(int32_t id);

  HItemSet* m_current = nullptr;  // the parent's
  HItemSet* m_pool = nullptr;     // the parent's
  HImgKPMPresetLayout m_layout;
};

// Fills a list with one row per id, each the function's catalogue name
// (blank and unknown ids give an empty row).
void FillFunctionList(HListView* list, const std::vector<int32_t>& ids);
