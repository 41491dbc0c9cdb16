#pragma once
// Tabbed pages: a page control shows one page at a time with a strip of tabs
// along its top or down its left edge. A page builds its widgets only while
// it is current and drops them when another page becomes current, so a
// control holds the widgets of one page. Top tabs that do not fit scroll tab
// by tab behind a left/right scroller at the strip's right end.
#include <cstdint>
#include <vector>

#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/widgets/HPageTab.h"
#include "zivudid/framework/widgets/HWidget.h"

class HCtrlAbstractFactory;
class HLeftRight;

// Notices and child mails of the page control.
constexpr int32_t PAGE_SWITCHED = 22;
constexpr int32_t PAGE_ACTIVE_TAB_SPAN = 87;
constexpr int32_t PAGE_HAS_SCROLLER = 88;

class HAbstractPage : public HWidget {
 public:
  explicit HAbstractPage(int32_t id);
  const char* GetClassName() const override { return "HAbstractPage"; }
  int32_t GetKind() const override { return 42; }
  void SetParent(HObject* parent) override;
  // A click on the page's background neither notifies nor takes the focus.
  void OnLButtonDown(HMessage&) override {}

  // Builds the page's widgets as its children. A page may instead say what
  // it does on showing and before hiding under those names; the control
  // deletes the children right after ReleaseContent either way.
  virtual void CreateContent() { OnPageShow(); }
  // Drops the page's references to its widgets; the caller deletes them next.
  virtual void ReleaseContent() { OnPageHide(); }
  virtual void OnPageShow() {}
  virtual void OnPageHide() {}
  virtual void OnPageShown() {}
  virtual void OnPageLeaving() {}

  // The active tab's left and right edges, relative to the control.
  void GetActiveTabSpan(int32_t& left, int32_t& right);
  HCtrlAbstractFactory* GetFactory() const { return m_factory; }
  void SetFactory(HCtrlAbstractFactory* factory) { m_factory = factory; }
  bool IsActive() const { return m_active != 0; }
  void SetActive(bool active) { m_active = active ? 1 : 0; }

 private:
  HCtrlAbstractFactory* m_factory = nullptr;
  uint8_t m_active = 0;
};

class HPageCtrl;

// A page and its tab, switched together between active and inactive.
class HPageAndTab : public HGraphGroup {
 public:
  HPageAndTab(HPageCtrl* control, int32_t id, int32_t width, int32_t height, HPageTab* tab, HAbstractPage* page,
              int32_t orientation);
  const char* GetClassName() const override { return "HPageAndTab"; }
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  // Builds the page's widgets and raises the tab.
  void Activate();
  // Deletes the page's widgets and lowers the tab.
  void Deactivate();
  HPageTab* GetTab() const { return m_tab; }
  HAbstractPage* GetPage() const { return m_page; }

 private:
  HPageTab* m_tab;
  HAbstractPage* m_page;
  int32_t m_orientation;
};

class HPageCtrl : public HWidget {
 public:
  HPageCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
            HCtrlAbstractFactory* factory, int32_t orientation);
  ~HPageCtrl() override;
  const char* GetClassName() const override { return "HPageCtrl"; }
  int32_t GetKind() const override { return 39; }
  void SetBorder(int32_t style, int32_t width) override;
  void TakeFocus(int32_t code) override;
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;

  void AddPage(const char* text, HAbstractPage* page);
  void AddPageWithTab(HAbstractPage* page, HPageTab* tab);
  void AddPages(const char* const* texts, HAbstractPage* const* pages, int32_t n);
  void RemovePage(HAbstractPage* page);
  void RemovePageById(int32_t id) { RemovePage(FindPageById(id)); }
  HAbstractPage* FindPageById(int32_t id) const;
  int32_t GetPageCount() const { return static_cast<int32_t>(m_entries.size()); }
  HAbstractPage* GetCurrentPage() const { return m_current ? m_current->GetPage() : nullptr; }
  HPageTab* GetCurrentTab() const { return m_current ? m_current->GetTab() : nullptr; }
  HPageAndTab* GetCurrentEntry() const { return m_current; }
  HPageAndTab* GetEntry(int32_t i) const { return m_entries[static_cast<size_t>(i)]; }
  HLeftRight* GetScroller() const { return m_scroller; }
  int32_t GetFirstShownTab() const { return m_firstShown; }
  int32_t GetTabGap() const { return m_tabGap; }
  void SetTabGap(int32_t gap) { m_tabGap = gap; }
  int32_t GetStripMargin() const { return m_stripMargin; }
  void SetStripMargin(int32_t margin) { m_stripMargin = margin; }
  int32_t GetOrientation() const { return m_orientation; }
  // Only before the first page is added: the kind's factory makes top tabs.
  void SetOrientation(int32_t orientation) {
    if (m_entries.empty()) m_orientation = orientation;
  }

  void SetCurrentPage(HAbstractPage* page);
  void SetCurrentPageById(int32_t id) { SetCurrentPage(FindPageById(id)); }
  // The next or previous page becomes current and its tab takes the focus;
  // no wrap-round at either end.
  void SwitchPage(bool forward);
  void EnableScroller(bool on);
  int32_t GetVisibleTabCount();
  int32_t GetTotalTabWidth() const;
  void UpdateScroller();
  void UpdateScrollerButtons();
  void PlaceTabs();
  void LayoutTabs();
  bool EnsureTabVisible(HPageAndTab* entry);
  void ScrollTabsLeft();
  void ScrollTabsRight();

 private:
  int32_t IndexOf(const HPageAndTab* entry) const;
  HPageAndTab* EntryOf(const HAbstractPage* page) const;
  // Adds the pair without laying out or telling the parent.
  bool Append(HAbstractPage* page, HPageTab* tab);
  // The entry's page becomes current as a chosen tab does: the parent and the
  // operation log hear of it.
  void ChooseEntry(HPageAndTab* entry);
  void FocusToEntry(HChildMessage& record);
  // Width of the tabs from the first shown one to the last.
  int32_t WidthFromFirstShown() const;
  void DropScroller();

  int32_t m_tabGap = 0;
  int32_t m_stripMargin = 0;
  HPageAndTab* m_current = nullptr;
  HLeftRight* m_scroller = nullptr;
  int32_t m_firstShown = 0;
  std::vector<HPageAndTab*> m_entries;
  HCtrlAbstractFactory* m_factory;
  int32_t m_orientation;
};
