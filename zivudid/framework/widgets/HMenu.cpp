#include "zivudid/framework/widgets/HMenu.h"

#include <algorithm>
#include <cstdlib>

#include "src/kernel/HInputQueues.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"

namespace {

int32_t ItemWidth() { return Layout("MUF_MENU_ITEM_WIDTH"); }
int32_t ItemHeight() { return Layout("MUF_MENU_ITEM_HEIGHT"); }
int32_t LeftIndent() { return Layout("MUF_MENU_LEFT_INDENT"); }
int32_t RightIndent() { return Layout("MUF_MENU_RIGHT_INDENT"); }

}  // namespace

// ------------------------------------------------------------ element

HMenuElement::HMenuElement(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HWidget(parent, id, x, y, width, height) {
  SetBorder(1, 1);
  SetStyle(1);
  SetTextAlign(0, 1);
  SetCornerRadius(0, 0);
  SetRoundedFlag(false);
}

int32_t HMenuElement::CaptionIndent() const {
  return Layout("MUF_Menu_Caption_Indent") + (m_signColumn ? Layout("MUF_MENU_SIGN_WIDTH") : 0);
}

void HMenuElement::GetTextOrigin(int32_t& x, int32_t& y, const char* text) {
  x = m_rect.left + CaptionIndent();
  y = m_rect.top + (GetHeight() - (m_font ? m_font->GetHeight() : 0)) / 2;
}

int32_t HMenuElement::GetTextAreaWidth() { return GetWidth() - CaptionIndent(); }

int32_t HMenuElement::GetPreferredWidth() {
  return TextWidth(m_font, GetText()) + CaptionIndent() + 2 * GetBorderWidth();
}

void HMenuElement::SetGeometry(int32_t x, int32_t y, int32_t width, int32_t height) {
  MoveTo(x, y);
  SetWidth(width);
  if (height != -1) SetHeight(height);
}

// ----------------------------------------------------------------- items

HMenuItemElem::HMenuItemElem(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HMenuElement(parent, id, x, y, width, height) {
  SetCursorShape(4);
  // Function items are enabled and disabled by the catalogue's list.
  SubscribeMail(14, -1);
  SubscribeMail(21, -1);
}

int32_t HMenuItemElem::GetDrawState() {
  if (IsDisabled()) return 1;
  if (m_pressed) return 3;
  return m_isCurrent && IsKnobActive() ? 2 : 0;
}

bool HMenuItemElem::SetCurrent(bool on) {
  if ((m_isCurrent != 0) == on) return false;
  m_isCurrent = on ? 1 : 0;
  if (on) m_currentLook = IsKnobActive() ? 1 : 0;
  Invalidate();
  return true;
}

void HMenuItemElem::RequestCurrent(bool) {
  if (!IsDisabled()) NotifyParent(MENU_NOTIFY_MAKE_CURRENT, 0, reinterpret_cast<intptr_t>(this));
}

void HMenuItemElem::Execute(int32_t) { NotifyParentAsync(MENU_MAIL_EXECUTED, 0, reinterpret_cast<intptr_t>(this)); }

void HMenuItemElem::MoveByKey(int32_t type, int32_t count) {
  if (!m_isCurrent || count <= 0) return;
  if (type == 2) NotifyParent(MENU_NOTIFY_MOVE_FORWARD, 1, count);
  if (type == 3) NotifyParent(MENU_NOTIFY_MOVE_BACK, 1, count);
}

void HMenuItemElem::OnMail(HMessage& record) {
  if (record.mailId == 14 && record.data) {
    // Records of 8 bytes: the function id, then the enabled byte.
    const auto* bytes = reinterpret_cast<const uint8_t*>(record.data);
    for (int32_t i = 0; i < record.param; ++i) {
      const uint8_t* r = bytes + 8 * i;
      const int32_t id = static_cast<int32_t>(static_cast<uint32_t>(r[0]) | static_cast<uint32_t>(r[1]) << 8 |
                                              static_cast<uint32_t>(r[2]) << 16 | static_cast<uint32_t>(r[3]) << 24);
      if (id != m_functionId) continue;
      SetEnabled(r[4] != 0);
      Invalidate();
      break;
    }
    return;
  }
  HMenuElement::OnMail(record);
}

void HMenuItemElem::OnMouseEnter(HMessage& mail) {
  HMenuElement::OnMouseEnter(mail);
  RequestCurrent(true);
  if (!IsDisabled()) Invalidate();
}

void HMenuItemElem::OnMouseMove(HMessage& mail) {
  const int32_t at = PointerY(mail) << 16 | (PointerX(mail) & 0xFFFF);
  if (at != m_lastPointer) RequestCurrent(true);
  m_lastPointer = at;
  HMenuElement::OnMouseMove(mail);
}

void HMenuItemElem::OnMouseLeave() {
  HMenuElement::OnMouseLeave();
  m_pressed = 0;
  NotifyParent(MENU_NOTIFY_POINTER_LEFT, 0, reinterpret_cast<intptr_t>(this));
  if (!IsDisabled()) Invalidate();
}

void HMenuItemElem::OnLButtonDown(HMessage& mail) {
  RequestCurrent(true);
  m_pressed = 1;
  HMenuElement::OnLButtonDown(mail);
  Invalidate();
}

void HMenuItemElem::OnTouchDown(HMessage& mail) {
  RequestCurrent(true);
  m_pressed = 1;
  HMenuElement::OnTouchDown(mail);
  Invalidate();
}

bool HMenuItemElem::EndPress(HMessage& mail) {
  RequestCurrent(true);
  if (!m_pressed) return false;
  m_pressed = 0;
  Invalidate();
  return true;
}

void HMenuItemElem::OnLButtonUp(HMessage& mail) {
  if (EndPress(mail)) HMenuElement::OnLButtonUp(mail);
}

void HMenuItemElem::OnPointerUp(HMessage& mail) {
  if (EndPress(mail)) HMenuElement::OnPointerUp(mail);
}

HMenuCmdItem::HMenuCmdItem(HObject* parent, int32_t id, int32_t functionId)
    : HMenuItemElem(parent, id, 0, 0, ItemWidth(), ItemHeight()) {
  SetFunctionId(functionId);
}

void HMenuCmdItem::Execute(int32_t arg) {
  PostUiInput(GetFunctionId(), 2, 0);
  HMenuItemElem::Execute(arg);
}

// A release over the item runs it even when the press began elsewhere.
void HMenuCmdItem::OnLButtonUp(HMessage& mail) {
  HMenuItemElem::OnLButtonUp(mail);
  Execute(0);
}

void HMenuCmdItem::OnPointerUp(HMessage& mail) {
  HMenuItemElem::OnPointerUp(mail);
  Execute(0);
}

HMenuStaticItem::HMenuStaticItem(HObject* parent, int32_t id)
    : HMenuItemElem(parent, id, LeftIndent(), 0, ItemWidth(), ItemHeight()) {
  SetCursorShape(0);
}

HMenuSeparator::HMenuSeparator(HObject* parent, int32_t id) : HMenuStaticItem(parent, id) {
  SetFullRow(true);
  SetHeight(1);
}

HMenuPageItem::HMenuPageItem(HObject* parent, int32_t id, bool isNext)
    : HMenuItemElem(parent, id, 0, 0, ItemWidth(), ItemHeight() * 4 / 10), m_next(isNext) {}

void HMenuPageItem::Execute(int32_t) {
  NotifyParentAsync(m_next ? MENU_MAIL_NEXT_PAGE : MENU_MAIL_PREVIOUS_PAGE, 0, 0);
}

void HMenuPageItem::OnLButtonUp(HMessage& mail) {
  const bool pressed = IsPressed();
  if (pressed) Execute(0);
  HMenuItemElem::OnLButtonUp(mail);
}

void HMenuPageItem::OnPointerUp(HMessage& mail) {
  const bool pressed = IsPressed();
  if (pressed) Execute(0);
  HMenuItemElem::OnPointerUp(mail);
}

HMenuPageSwitcher::HMenuPageSwitcher(HObject* menu, int32_t id, bool hasPrevious, bool hasNext)
    : HMenuElement(menu, id, 0, 0, ItemWidth(), ItemHeight() * 4 / 10) {
  SetFullRow(true);
  // The switcher hands its items' page mails on to the menu.
  CreateChildMailQueue(8);
  if (hasPrevious) m_previous = new HMenuPageItem(this, -2, false);
  if (hasNext) m_next = new HMenuPageItem(this, -2, true);
  SetWidth(GetWidth());
}

int32_t HMenuPageSwitcher::GetPreferredWidth() {
  return (m_previous ? m_previous->GetPreferredWidth() : 0) + (m_next ? m_next->GetPreferredWidth() : 0);
}

void HMenuPageSwitcher::CollectNavigable(std::vector<HMenuElement*>& out) {
  if (m_previous) out.push_back(m_previous);
  if (m_next) out.push_back(m_next);
}

void HMenuPageSwitcher::SetWidth(int32_t w) {
  HMenuElement::SetWidth(w);
  const int32_t h = GetHeight();
  if (m_previous && m_next) {
    m_previous->SetGeometry(0, 0, w / 2, h);
    m_next->SetGeometry(w / 2, 0, w / 2, h);
  } else if (HMenuPageItem* only = m_previous ? m_previous : m_next) {
    only->SetGeometry(0, 0, w, h);
  }
}

// ------------------------------------------------------- cascading menu

HCascadingMenu::HCascadingMenu(HObject* parent, int32_t id, const HMenuElemPackageSpec* spec, int32_t rows,
                               const HMenuElemSpec* headerSpec)
    : HMenuElement(parent, id, 0, 0, ItemWidth(),
                   Layout("MUF_MENU_LAYER_HEADER_INDENT") + Layout("MUF_MENU_LAYER_FOOTER_INDENT")),
      m_spec(spec),
      m_headerSpec(headerSpec),
      m_baseHeight(static_cast<int16_t>(Layout("MUF_MENU_LAYER_HEADER_INDENT") + Layout("MUF_MENU_LAYER_FOOTER_INDENT"))) {
  CreateChildMailQueue(32);
  SetBorder(0, 1);
  int32_t fit = (Layout("MUF_MENU_HEIGHT") - 2 * ItemHeight() - m_baseHeight) / std::max(1, ItemHeight());
  if (headerSpec && headerSpec->GetRowCount() > 1) fit -= headerSpec->GetRowCount();
  m_rows = std::max(1, std::min(rows, fit));
  m_columnWidth = (GetWidth() - RightIndent()) / m_columns;
}

HCascadingMenu::~HCascadingMenu() {
  // The children go with the widget; the lists must not outlive them.
  m_current = nullptr;
  m_lastExecuted = nullptr;
  m_navigation.clear();
  m_elements.clear();
}

int32_t HCascadingMenu::ChildCount() const { return m_spec ? m_spec->GetChildCount() : 0; }

void HCascadingMenu::SetWidth(int32_t w) {
  HMenuElement::SetWidth(w);
  m_columnWidth = (w - RightIndent()) / m_columns;
}

void HCascadingMenu::SetColumns(int32_t n) {
  m_columns = std::max(1, n);
  m_columnWidth = (GetWidth() - RightIndent()) / m_columns;
  if (!GetParent()) return;
  ClearPage();
  if (m_titleOnPage) BeginPage();
  BuildPage(m_first);
  RebuildNavigation();
}

void HCascadingMenu::ClearPage() {
  m_lastExecuted = nullptr;
  std::vector<HMenuElement*> old;
  old.swap(m_elements);
  m_navigation.clear();
  m_current = nullptr;
  m_rowCount = 0;
  for (HMenuElement* e : old) delete e;
  DeleteChildren();
  SetHeight(m_baseHeight);
}

void HCascadingMenu::BeginPage() {
  ClearPage();
  HMenuElement* title = nullptr;
  if (m_headerSpec) {
    title = m_headerSpec->CreateElement();
  } else if (m_spec && m_spec->GetTitle()) {
    title = new HMenuStaticItem(nullptr, -1);
    title->SetText(m_spec->GetTitle());
  }
  if (!title) return;
  title->SetFullRow(true);
  AddElement(title);
}

void HCascadingMenu::AddElement(HMenuElement* element) {
  if (!element) return;
  // Whether the element opens a row: counted from the elements before it.
  int32_t fill = 0;
  bool previousFull = true;
  for (HMenuElement* e : m_elements) {
    if (e->IsFullRow() || m_columns == 1) {
      fill = 0;
      previousFull = true;
    } else {
      fill = previousFull || fill >= m_columns ? 1 : fill + 1;
      previousFull = false;
    }
  }
  const bool newRow = element->IsFullRow() || m_columns == 1 || previousFull || fill >= m_columns;
  if (newRow) {
    SetHeight(GetHeight() + element->GetHeight());
    if (element->IsCountedRow()) ++m_rowCount;
  }
  element->SetParent(this);
  m_elements.push_back(element);
}

void HCascadingMenu::AddPageSwitcher() {
  const bool next = m_first == 0 || PageSize() < ChildCount() - m_first;
  AddElement(new HMenuPageSwitcher(nullptr, -2, m_first != 0, next));
}

void HCascadingMenu::BuildPage(int32_t start) {
  if (!m_spec) return;
  m_first = start;
  const bool paged = PageSize() < ChildCount();
  if (paged) AddPageSwitcher();
  for (int32_t i = start, placed = 0; i < ChildCount() && placed < PageSize(); ++i, ++placed) {
    HMenuElement* e = m_spec->GetChild(i)->CreateElement();
    if (!e) continue;
    e->SetSignColumn(HasSignColumn());
    AddElement(e);
    e->MoveToFront();
  }
  if (paged) AddPageSwitcher();
  Invalidate();
}

void HCascadingMenu::SetGeometry(int32_t x, int32_t y, int32_t width, int32_t height) {
  MoveTo(x, y);
  int32_t top = height >= 0 ? height : Layout("MUF_MENU_LAYER_HEADER_INDENT") + GetBorderWidth();
  SetWidth(width);
  int32_t column = 0;
  bool rowStarted = false;
  for (HMenuElement* e : m_elements) {
    if (e->GetParent() != this) e->SetParent(this);
    int32_t ex = LeftIndent(), ey = top, ew = GetWidth() - LeftIndent() - RightIndent();
    bool newRow = true;
    if (e->IsFullRow() || m_columns == 1) {
      column = 0;
      rowStarted = true;
    } else {
      ++column;
      newRow = column == 1 || !rowStarted || column > m_columns;
      if (column > m_columns) column = 1;
      if (column == 1) newRow = true;
      rowStarted = true;
      ex = LeftIndent() + (column - 1) * m_columnWidth;
      ey = newRow ? top : top - e->GetHeight();
      ew = m_columnWidth - LeftIndent();
    }
    e->SetGeometry(ex, ey, ew, -1);
    if (newRow) top += e->GetHeight();
    if (e->IsFullRow() || m_columns == 1) column = 0;
    SetHeight(Layout("MUF_MENU_LAYER_FOOTER_INDENT") + GetBorderWidth() + top);
  }
}

int32_t HCascadingMenu::GetPreferredWidth() {
  int32_t widest = 0;
  for (HMenuElement* e : m_elements) {
    int32_t w = e->GetPreferredWidth() + LeftIndent();
    if (!e->IsFullRow()) w *= m_columns;
    widest = std::max(widest, w);
  }
  return widest + RightIndent();
}

HMenuElement* HCascadingMenu::FindElementById(int32_t id) {
  for (HMenuElement* e : m_navigation)
    if (HMenuElement* found = e ? e->FindElementById(id) : nullptr) return found;
  return nullptr;
}

void HCascadingMenu::CollectNavigable(std::vector<HMenuElement*>& out) {
  for (HMenuElement* e : m_elements) e->CollectNavigable(out);
}

void HCascadingMenu::RebuildNavigation() {
  m_navigation.clear();
  CollectNavigable(m_navigation);
}

int32_t HCascadingMenu::IndexOf(const HMenuElement* item) const {
  const auto it = std::find(m_navigation.begin(), m_navigation.end(), item);
  return it == m_navigation.end() ? -1 : static_cast<int32_t>(it - m_navigation.begin());
}

HMenuElement* HCascadingMenu::Candidate(size_t i, bool skipDisabled, bool forward) {
  HMenuElement* e = m_navigation[i];
  if (!e || (skipDisabled && e->IsDisabled()) || e->GetKind() == MENU_KIND_STATIC) return nullptr;
  if (e->GetKind() == MENU_KIND_CASCADING) {
    auto* inner = static_cast<HCascadingMenu*>(e);
    return forward ? inner->FirstNavigable(skipDisabled) : inner->LastNavigable(skipDisabled);
  }
  return e;
}

HMenuElement* HCascadingMenu::FirstNavigable(bool skipDisabled) {
  for (size_t i = 0; i < m_navigation.size(); ++i)
    if (HMenuElement* e = Candidate(i, skipDisabled, true)) return e;
  return nullptr;
}

HMenuElement* HCascadingMenu::LastNavigable(bool skipDisabled) {
  for (size_t i = m_navigation.size(); i-- > 0;)
    if (HMenuElement* e = Candidate(i, skipDisabled, false)) return e;
  return nullptr;
}

HMenuElement* HCascadingMenu::NextNavigable(bool skipDisabled) {
  if (m_navigation.empty()) return nullptr;
  for (size_t i = static_cast<size_t>(IndexOf(m_current) + 1); i < m_navigation.size(); ++i)
    if (HMenuElement* e = Candidate(i, skipDisabled, true)) return e;
  return FirstNavigable(true);
}

HMenuElement* HCascadingMenu::PreviousNavigable(bool skipDisabled) {
  const int32_t at = IndexOf(m_current);
  for (int32_t i = (at < 0 ? static_cast<int32_t>(m_navigation.size()) : at) - 1; i >= 0; --i)
    if (HMenuElement* e = Candidate(static_cast<size_t>(i), skipDisabled, false)) return e;
  return LastNavigable(skipDisabled);
}

void HCascadingMenu::SetCurrentItem(HMenuElement* item) {
  if (item && IndexOf(item) < 0) return;
  if (item && item == m_current) return;
  if (m_current) m_current->SetCurrent(false);
  m_current = item;
  if (item) item->SetCurrent(true);
}

void HCascadingMenu::MoveCurrent(int32_t direction, bool skipDisabled, int32_t count) {
  if (!m_current) return;
  for (int32_t i = 0; i < count; ++i) {
    HMenuElement* e = direction > 0 ? NextNavigable(skipDisabled) : PreviousNavigable(skipDisabled);
    if (!e) return;
    SetCurrentItem(e);
  }
}

HMenuElement* HCascadingMenu::FirstDefaultItem() {
  for (HMenuElement* e : m_navigation) {
    if (!e || e->IsDisabled()) continue;
    if (e->GetKind() == MENU_KIND_CASCADING) {
      if (HMenuElement* inner = static_cast<HCascadingMenu*>(e)->FirstNavigable(true)) return inner;
      continue;
    }
    if (e->GetFunctionId() != kNoFunction && e->IsDefaultCandidate()) return e;
  }
  return nullptr;
}

int32_t HCascadingMenu::ShownHeight() const {
  int32_t h = m_baseHeight;
  for (HMenuElement* e : m_elements)
    if (e->IsShown() || e->GetParent() == this) h += e->GetHeight();
  return h;
}

void HCascadingMenu::TurnPage(bool next) {
  if (next) {
    if (m_first + PageSize() >= ChildCount()) return;
    m_first += PageSize();
  } else {
    m_first = std::max(0, m_first - PageSize());
  }
  const bool hadCurrent = m_current != nullptr;
  ClearPage();
  if (m_titleOnPage) BeginPage();
  BuildPage(m_first);
  RebuildNavigation();
  NotifyParent(MENU_NOTIFY_SIZE_CHANGED, 0, 0);
  PostMail(-20, next ? MENU_MAIL_PAGE_SHOWN_NEXT : MENU_MAIL_PAGE_SHOWN_PREVIOUS, 0, 0);
  if (hadCurrent) SetCurrentItem(FirstNavigable(true));
}

void HCascadingMenu::OnChildMail(HChildMessage& record) {
  switch (record.mailId) {
    case MENU_MAIL_EXECUTED:
      if (m_active) m_lastExecuted = reinterpret_cast<HMenuElement*>(record.data);
      return;
    case MENU_MAIL_PREVIOUS_PAGE:
    case MENU_MAIL_NEXT_PAGE: TurnPage(record.mailId == MENU_MAIL_NEXT_PAGE); return;
    default: HMenuElement::OnChildMail(record); return;
  }
}

void HCascadingMenu::OnChildNotify(HChildMessage& record) {
  switch (record.mailId) {
    case MENU_NOTIFY_MAKE_CURRENT:
      if (m_active) SetCurrentItem(reinterpret_cast<HMenuElement*>(record.data));
      return;
    case MENU_NOTIFY_MOVE_BACK:
    case MENU_NOTIFY_MOVE_FORWARD:
      if (m_active && m_current && record.data >= 1)
        MoveCurrent(record.mailId == MENU_NOTIFY_MOVE_FORWARD ? 1 : -1, record.param == 1,
                    static_cast<int32_t>(record.data));
      return;
    case MENU_NOTIFY_SIZE_CHANGED:
      RebuildNavigation();
      SetHeight(ShownHeight());
      if (m_active) NotifyParent(MENU_NOTIFY_SIZE_CHANGED, 0, 0);
      return;
    default: HMenuElement::OnChildNotify(record); return;
  }
}

void HCascadingMenu::Reposition() {
  const int32_t width = std::clamp(GetPreferredWidth(), Layout("MUF_Min_Menu_Width"),
                                   std::max(Layout("MUF_Min_Menu_Width"), Layout("MUF_Max_Menu_Width")));
  const bool shown = IsShown();
  if (shown) Hide();
  SetGeometry(Layout("MUF_MENU_POSI_X"), Layout("MUF_MENU_POSI_Y") + 1, width, -1);
  if (shown) Show();
}

int32_t HCascadingMenu::GetVisibleItemCount() {
  int32_t n = 0;
  for (HMenuElement* e : m_elements) {
    if (e->IsFullRow()) continue;
    n += e->GetKind() == MENU_KIND_CASCADING ? static_cast<HCascadingMenu*>(e)->GetVisibleItemCount() : 1;
  }
  return n;
}

HMenuElement* HCascadingMenu::GetFirstVisibleItem() {
  for (HMenuElement* e : m_elements) {
    if (e->IsFullRow()) continue;
    return e->GetKind() == MENU_KIND_CASCADING ? static_cast<HCascadingMenu*>(e)->GetFirstVisibleItem() : e;
  }
  return nullptr;
}

int32_t HCascadingMenu::LastIndexOnPage() const { return std::min(ChildCount(), m_first + m_rows - 1); }
