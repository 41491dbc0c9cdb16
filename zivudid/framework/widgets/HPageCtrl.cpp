#include "zivudid/framework/widgets/HPageCtrl.h"

#include <algorithm>

#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

constexpr int32_t PAGE_AND_TAB_ID = -88;
constexpr uint16_t LOG_TAB_CHOSEN = 24;

void DeletePageContent(HAbstractPage* page) {
  page->ReleaseContent();
  page->DeleteChildren();
  HChildMessage drop{page->GetObjectId(), GN_FOCUS_RELEASE, 0,
                     reinterpret_cast<intptr_t>(page->GetFocusedChild()), 0};
  page->FocusChildRemoved(drop);
}

}  // namespace

// ------------------------------------------------------------------- page

HAbstractPage::HAbstractPage(int32_t id) : HWidget(nullptr, id, 0, 0, 0, 0) {
  CreateChildMailQueue(32);
  SetFocusable();
  SetFocusIndex(1);
  SetFocusStrategy(GetByIndexStrategy());
}

void HAbstractPage::SetParent(HObject* parent) {
  HWidget::SetParent(parent);
  SetFocusIndex(1);
}

void HAbstractPage::GetActiveTabSpan(int32_t& left, int32_t& right) {
  const auto span = static_cast<uint32_t>(NotifyParentData(PAGE_ACTIVE_TAB_SPAN, 0));
  left = static_cast<int32_t>(span >> 16);
  right = static_cast<int32_t>(span & 0xFFFF);
}

// ------------------------------------------------------------ page and tab

HPageAndTab::HPageAndTab(HPageCtrl* control, int32_t id, int32_t width, int32_t height, HPageTab* tab,
                         HAbstractPage* page, int32_t orientation)
    : HGraphGroup(control, id, 0, 0, width, height), m_tab(tab), m_page(page), m_orientation(orientation) {
  tab->SetParent(this);
  page->SetParent(this);
  if (orientation == PAGE_TABS_TOP) {
    const int32_t top = tab->GetBaseHeight() + Layout("MUF_ActiveTabHeighten");
    page->MoveTo(0, top);
    page->SetWidth(width);
    page->SetHeight(height - top);
  } else {
    page->MoveTo(tab->GetBaseWidth(), 0);
    page->SetWidth(width - tab->GetWidth());
    page->SetHeight(height);
  }
  SetFocusable();
  SetFocusStrategy(GetByIndexStrategy());
  CreateChildMailQueue(32);
  // The group spans the whole control but has nothing of its own to click:
  // the pointer goes through it to the tabs and pages below.
  SetMouseTransparent(true);
}

void HPageAndTab::OnChildMail(HChildMessage& record) {
  if (record.mailId == PAGE_SWITCHED) {
    NotifyParentAsync(PAGE_SWITCHED, record.param, record.data);
    return;
  }
  HGraphGroup::OnChildMail(record);
}

void HPageAndTab::OnChildNotify(HChildMessage& record) {
  // The strip's arrows belong to the control while the tab holds the focus.
  const bool along = m_orientation == PAGE_TABS_TOP
                         ? record.mailId == GN_FOCUS_LEFT || record.mailId == GN_FOCUS_RIGHT
                         : record.mailId == GN_FOCUS_UP || record.mailId == GN_FOCUS_DOWN;
  if (along && m_tab->IsFocused()) {
    record.result = NotifyParent(record.mailId, record.param, record.data);
    return;
  }
  HGraphGroup::OnChildNotify(record);
}

void HPageAndTab::Activate() {
  if (m_page->IsActive()) return;
  Hide();
  m_page->SetActive(true);
  m_page->CreateContent();
  m_tab->SetActive(true);
  m_page->SetShownFlag(true);
  if (m_orientation == PAGE_TABS_TOP) {
    const int32_t widen = Layout("MUF_ActiveTabWiden"), heighten = Layout("MUF_ActiveTabHeighten");
    m_tab->SetWidth(m_tab->GetBaseWidth());  // the active tab adds its widening
    m_tab->SetHeight(m_tab->GetBaseHeight() + heighten);
    m_tab->MoveBy(-widen, -heighten);
  }
  MoveToBack();
  Show();
}

void HPageAndTab::Deactivate() {
  if (!m_page->IsActive()) return;
  Hide();
  DeletePageContent(m_page);
  m_page->SetActive(false);
  m_page->SetShownFlag(false);
  m_tab->SetActive(false);
  if (m_orientation == PAGE_TABS_TOP) {
    m_tab->SetWidth(m_tab->GetBaseWidth());
    m_tab->SetHeight(m_tab->GetBaseHeight());
    m_tab->MoveBy(Layout("MUF_ActiveTabWiden"), Layout("MUF_ActiveTabHeighten"));
  }
  Show();
}

// ----------------------------------------------------------- page control

HPageCtrl::HPageCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                     HCtrlAbstractFactory* factory, int32_t orientation)
    : HWidget(parent, id, x, y, width, height),
      m_factory(factory ? factory : HCtrlAbstractFactory::GetFactory(0)),
      m_orientation(orientation) {
  SetBorder(1, GetBorderWidth());
  CreateChildMailQueue(32);
  SetFocusable();
  SetFocusStrategy(GetByIndexStrategy());
}

HPageCtrl::~HPageCtrl() {
  if (HAbstractPage* page = GetCurrentPage()) DeletePageContent(page);
  m_entries.clear();
}

int32_t HPageCtrl::IndexOf(const HPageAndTab* entry) const {
  const auto it = std::find(m_entries.begin(), m_entries.end(), entry);
  return it == m_entries.end() ? -1 : static_cast<int32_t>(it - m_entries.begin());
}

HPageAndTab* HPageCtrl::EntryOf(const HAbstractPage* page) const {
  for (HPageAndTab* e : m_entries)
    if (page && e->GetPage() == page) return e;
  return nullptr;
}

HAbstractPage* HPageCtrl::FindPageById(int32_t id) const {
  for (HPageAndTab* e : m_entries)
    if (e->GetPage()->GetObjectId() == id) return e->GetPage();
  return nullptr;
}

void HPageCtrl::SetBorder(int32_t style, int32_t width) {
  HWidget::SetBorder(style, width);
  for (HPageAndTab* e : m_entries) {
    e->GetPage()->SetBorder(style, e->GetPage()->GetBorderWidth());
    e->GetTab()->SetBorder(style, e->GetTab()->GetBorderWidth());
  }
  if (m_scroller) m_scroller->SetBorder(style, m_scroller->GetBorderWidth());
  LayoutTabs();
}

// ------------------------------------------------------------------ pages

bool HPageCtrl::Append(HAbstractPage* page, HPageTab* tab) {
  if (!page || !tab) return false;
  page->SetFactory(m_factory);
  auto* entry = new HPageAndTab(this, PAGE_AND_TAB_ID, GetWidth(), GetHeight(), tab, page, m_orientation);
  entry->MoveToFront();
  page->SetBorder(GetBorderStyle(), page->GetBorderWidth());
  tab->SetBorder(GetBorderStyle(), tab->GetBorderWidth());
  m_entries.push_back(entry);
  page->SetShownFlag(false);
  return true;
}

void HPageCtrl::AddPage(const char* text, HAbstractPage* page) {
  if (!text && !page) return;
  AddPageWithTab(page, new HPageTab(text, m_orientation));
}

void HPageCtrl::AddPageWithTab(HAbstractPage* page, HPageTab* tab) {
  if (!page) {
    delete tab;
    return;
  }
  if (!Append(page, tab)) return;
  UpdateScroller();
  LayoutTabs();
  if (!m_current) SetCurrentPage(m_entries.front()->GetPage());
  NotifyParentData(PAGE_SWITCHED, 0);
}

void HPageCtrl::AddPages(const char* const* texts, HAbstractPage* const* pages, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (texts[i] && pages[i]) Append(pages[i], new HPageTab(texts[i], m_orientation));
  UpdateScroller();
  LayoutTabs();
  if (!m_current && !m_entries.empty()) SetCurrentPage(m_entries.front()->GetPage());
  NotifyParentData(PAGE_SWITCHED, 0);
}

void HPageCtrl::RemovePage(HAbstractPage* page) {
  HPageAndTab* entry = EntryOf(page);
  if (!entry) return;
  DeletePageContent(page);
  const bool wasCurrent = entry == m_current;
  const int32_t index = IndexOf(entry);
  m_entries.erase(m_entries.begin() + index);
  if (wasCurrent) m_current = nullptr;
  delete entry;
  if (GetTotalTabWidth() < GetWidth() && m_scroller) {
    DropScroller();
    m_firstShown = 0;
  }
  if (!wasCurrent) {
    LayoutTabs();
    return;
  }
  if (m_entries.empty()) return;
  const auto next = static_cast<size_t>(index) < m_entries.size() ? static_cast<size_t>(index) : 0;
  SetCurrentPage(m_entries[next]->GetPage());
  NotifyParentData(PAGE_SWITCHED, 0);
}

void HPageCtrl::SetCurrentPage(HAbstractPage* page) {
  HPageAndTab* entry = EntryOf(page);
  if (!entry) return;
  HPageAndTab* old = m_current;
  m_current = entry;
  const int32_t index = IndexOf(entry);
  if (index < m_firstShown || index >= m_firstShown + GetVisibleTabCount()) m_firstShown = index;
  if (m_scroller) {
    if (GetTotalTabWidth() < GetWidth()) DropScroller();
  } else {
    UpdateScroller();
  }
  if (old == entry) {
    if (m_scroller) {
      m_scroller->MoveToBack();
      m_scroller->Show();
    }
    return;
  }
  if (old) old->GetPage()->OnPageLeaving();
  entry->Activate();
  if (old) old->Deactivate();
  entry->GetPage()->OnPageShown();
  if (!EnsureTabVisible(entry)) LayoutTabs();
}

void HPageCtrl::SwitchPage(bool forward) {
  const int32_t i = IndexOf(m_current);
  if (i < 0) return;
  int32_t next = i;
  if (forward) {
    if (i + 1 >= GetPageCount()) return;
    next = i + 1;
  } else if (i > 0) {
    next = i - 1;
  }
  SetCurrentPage(m_entries[static_cast<size_t>(next)]->GetPage());
  m_current->GetTab()->SetFocus();
  NotifyParentData(PAGE_SWITCHED, 0);
}

void HPageCtrl::ChooseEntry(HPageAndTab* entry) {
  SetCurrentPage(entry->GetPage());
  NotifyParentData(PAGE_SWITCHED, 0);
  LogOperation(LOG_TAB_CHOSEN, reinterpret_cast<intptr_t>(entry->GetTab()));
}

// --------------------------------------------------------------- scroller

void HPageCtrl::EnableScroller(bool on) {
  if (on)
    UpdateScroller();
  else if (GetTotalTabWidth() < GetWidth())
    DropScroller();
}

void HPageCtrl::DropScroller() {
  delete m_scroller;
  m_scroller = nullptr;
}

int32_t HPageCtrl::GetVisibleTabCount() {
  if (m_orientation == PAGE_TABS_LEFT) return GetPageCount();
  if (m_orientation != PAGE_TABS_TOP) return 0;
  if (m_firstShown < 0 || m_firstShown > GetPageCount()) m_firstShown = 0;
  const int32_t room = GetWidth() - (m_scroller ? Layout("MUF_PAGECTRL_LEFTRIGHT_WIDTH") : 0);
  int32_t count = 0, before = 0;
  for (size_t i = static_cast<size_t>(m_firstShown); i < m_entries.size() && before <= room; ++i) {
    ++count;
    before += m_entries[i]->GetTab()->GetWidth();
  }
  return count;
}

int32_t HPageCtrl::GetTotalTabWidth() const {
  int32_t total = 0;
  for (HPageAndTab* e : m_entries) total += e->GetTab()->GetWidth();
  if (m_orientation == PAGE_TABS_TOP && m_entries.size() >= 2)
    total += static_cast<int32_t>(m_entries.size() - 1) * (Layout("MUF_ActiveTabWiden") + m_tabGap) + m_stripMargin;
  return total;
}

int32_t HPageCtrl::WidthFromFirstShown() const {
  int32_t width = 0;
  for (size_t i = static_cast<size_t>(std::max(m_firstShown, 0)); i < m_entries.size(); ++i)
    width += m_entries[i]->GetTab()->GetWidth();
  return width;
}

void HPageCtrl::UpdateScroller() {
  if (m_orientation != PAGE_TABS_TOP || m_scroller || GetTotalTabWidth() < GetWidth()) return;
  const int32_t w = Layout("MUF_PAGECTRL_LEFTRIGHT_WIDTH"), h = Layout("MUF_PAGECTRL_LEFTRIGHT_HEIGHT");
  m_scroller = m_factory->CreateLeftRight(this, -1, GetWidth() - w, 2, w, h);
  if (!m_scroller) return;
  m_scroller->SetBorder(GetBorderStyle(), m_scroller->GetBorderWidth());
  UpdateScrollerButtons();
}

void HPageCtrl::UpdateScrollerButtons() {
  if (!m_scroller) return;
  m_scroller->GetLeft()->SetEnabled(m_firstShown > 0);
  m_scroller->GetRight()->SetEnabled(WidthFromFirstShown() > m_scroller->GetX() - GetX());
}

// ----------------------------------------------------------------- layout

void HPageCtrl::PlaceTabs() {
  for (HPageAndTab* e : m_entries) {
    e->GetTab()->Hide();
    e->GetTab()->SetShownFlag(false);
  }
  const int32_t widen = Layout("MUF_ActiveTabWiden"), margin = Layout("MUF_HorizonalTabsMargin");
  int32_t x = widen + m_stripMargin;
  const int32_t count = GetVisibleTabCount();
  for (int32_t i = m_firstShown; i < m_firstShown + count && i < GetPageCount(); ++i) {
    HPageAndTab* e = m_entries[static_cast<size_t>(i)];
    HPageTab* tab = e->GetTab();
    if (m_orientation == PAGE_TABS_LEFT) {
      tab->MoveTo(GetBorderWidth(), (i - m_firstShown) * Layout("MUF_VERTICAL_TAB_HEIGHT") + GetBorderWidth());
    } else if (e == m_current) {
      tab->MoveTo(x - widen, 0);
      x += tab->GetWidth() + margin + m_tabGap - 2 * widen;
    } else {
      tab->MoveTo(x, Layout("MUF_ActiveTabHeighten"));
      x += margin + m_tabGap + tab->GetWidth();
    }
    tab->Show();
  }
}

void HPageCtrl::LayoutTabs() {
  PlaceTabs();
  std::vector<HPageAndTab*> shown;
  for (HPageAndTab* e : m_entries)
    if (e->GetTab()->IsShown()) shown.push_back(e);
  HPageTab* narrowed = nullptr;
  int32_t narrowedWidth = 0;
  const int32_t scrollerWidth = Layout("MUF_PAGECTRL_LEFTRIGHT_WIDTH");
  if (m_scroller && !shown.empty()) {
    int32_t width = 0;
    for (HPageAndTab* e : shown) width += e->GetTab()->GetWidth();
    if (width > GetWidth() - scrollerWidth) {
      // The last tab ends where the scroller begins.
      narrowed = shown.back()->GetTab();
      narrowedWidth = narrowed->GetWidth();
      narrowed->SetWidth(narrowedWidth - scrollerWidth + GetWidth() - width);
      narrowed->SetTextAlign(0, 1);
    }
  }
  for (HPageAndTab* e : shown) {
    e->Hide();
    if (e == m_current) e->MoveToBack();
    e->Show();
  }
  if (narrowed) {
    narrowed->HWidget::SetWidth(narrowedWidth);
    narrowed->SetTextAlign(1, 1);
  }
  if (m_scroller) {
    m_scroller->MoveToBack();
    UpdateScrollerButtons();
  }
}

bool HPageCtrl::EnsureTabVisible(HPageAndTab* entry) {
  if (!entry || !m_scroller) return false;
  const int32_t i = IndexOf(entry);
  if (i < 0) return false;
  if (entry->GetTab()->GetWidth() > GetWidth() || i < m_firstShown) {
    m_firstShown = i;
  } else {
    const int32_t room = GetWidth() - Layout("MUF_PAGECTRL_LEFTRIGHT_WIDTH");
    int32_t sum = 0;
    for (int32_t j = i; j >= 0; --j) {
      sum += m_entries[static_cast<size_t>(j)]->GetTab()->GetWidth();
      if (sum > room) {
        m_firstShown = std::max(m_firstShown, j + 1);
        break;
      }
    }
  }
  LayoutTabs();
  return true;
}

void HPageCtrl::ScrollTabsLeft() {
  if (m_firstShown <= 0) return;
  --m_firstShown;
  LayoutTabs();
}

void HPageCtrl::ScrollTabsRight() {
  if (!m_scroller) return;
  if (WidthFromFirstShown() > GetWidth() - Layout("MUF_PAGECTRL_LEFTRIGHT_WIDTH") && m_firstShown < GetPageCount() - 1) {
    ++m_firstShown;
    LayoutTabs();
  }
}

// ------------------------------------------------------- mails and focus

void HPageCtrl::OnChildMail(HChildMessage& record) {
  switch (record.mailId) {
    case WN_LEFT_RIGHT:
      if (record.data != 0)
        ScrollTabsLeft();
      else
        ScrollTabsRight();
      if (m_current) {
        m_current->Hide();
        m_current->Show();
      }
      return;
    case PAGE_SWITCHED:
      if (auto* entry = reinterpret_cast<HPageAndTab*>(record.data); IndexOf(entry) >= 0) ChooseEntry(entry);
      return;
    default: HWidget::OnChildMail(record); return;
  }
}

void HPageCtrl::TakeFocus(int32_t code) {
  HWidget::TakeFocus(code);
  if (!m_current || m_focusedChild == m_current) return;
  if (m_focusedChild) m_focusedChild->LoseFocus();
  m_focusedChild = m_current;
  m_current->TakeFocus(code);
}

void HPageCtrl::FocusToEntry(HChildMessage& record) {
  auto* entry = reinterpret_cast<HPageAndTab*>(record.data);
  if (IndexOf(entry) < 0) {
    HWidget::OnChildNotify(record);
    return;
  }
  if (!m_focused) {
    if (entry != m_current) ChooseEntry(entry);
    HWidget::OnChildNotify(record);
    return;
  }
  if (entry == m_current && m_focusedChild == entry) return;
  HGraphObject* old = m_focusedChild;
  if (old) {
    old->LoseFocus();
    // The switch runs on the next dispatch, after the focus has settled.
    HChildMessage later{old->GetObjectId(), PAGE_SWITCHED, 0, reinterpret_cast<intptr_t>(entry), 0};
    old->PostChildMail(later);
  } else {
    HChildMessage later{GetObjectId(), PAGE_SWITCHED, 0, reinterpret_cast<intptr_t>(entry), 0};
    PostChildMail(later);
  }
  m_focusedChild = entry;
  entry->TakeFocus(record.mailId);
}

void HPageCtrl::OnChildNotify(HChildMessage& record) {
  const bool top = m_orientation == PAGE_TABS_TOP;
  switch (record.mailId) {
    case GN_FOCUS_NEXT:
    case GN_FOCUS_PREV:
      record.result = NotifyParent(record.mailId, record.param, record.data);
      return;
    case GN_FOCUS_LEFT:
    case GN_FOCUS_RIGHT:
      if (top) {
        SwitchPage(record.mailId == GN_FOCUS_RIGHT);
        return;
      }
      break;
    case GN_FOCUS_UP:
    case GN_FOCUS_DOWN:
      if (!top) {
        SwitchPage(record.mailId == GN_FOCUS_DOWN);
        return;
      }
      break;
    case GN_FOCUS_REQUEST: FocusToEntry(record); return;
    case PAGE_ACTIVE_TAB_SPAN:
      if (m_current && m_current->GetTab()->IsShown()) {
        HPageTab* tab = m_current->GetTab();
        const int32_t left = tab->GetX() - GetX();
        record.result = (static_cast<intptr_t>(left) << 16) + left + tab->GetWidth();
      }
      return;
    case PAGE_HAS_SCROLLER: record.result = m_scroller ? 1 : 0; return;
    default: break;
  }
  HWidget::OnChildNotify(record);
}
