#include "zivudid/framework/widgets/HMenu.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HResManager.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/arch/HParamToStr.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HMenuPopup.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"
#include "zivudid/framework/widgets/HMenuSteering.h"

namespace {

// The enabled state of a function in the catalogue's state list (mail 14:
// records of 8 bytes, the function id, then the enabled byte).
bool FindItemState(const HMessage& list, int32_t functionId, bool& enabled) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(list.data);
  for (int32_t i = 0; bytes && i < list.param; ++i) {
    const uint8_t* r = bytes + 8 * i;
    const int32_t id = static_cast<int32_t>(static_cast<uint32_t>(r[0]) | static_cast<uint32_t>(r[1]) << 8 |
                                            static_cast<uint32_t>(r[2]) << 16 | static_cast<uint32_t>(r[3]) << 24);
    if (id != functionId) continue;
    enabled = r[4] != 0;
    return true;
  }
  return false;
}

int32_t ItemWidth() { return Layout("MUF_MENU_ITEM_WIDTH"); }
int32_t ItemHeight() { return Layout("MUF_MENU_ITEM_HEIGHT"); }
int32_t LeftIndent() { return Layout("MUF_MENU_LEFT_INDENT"); }
int32_t RightIndent() { return Layout("MUF_MENU_RIGHT_INDENT"); }

// Functions whose run changes what other rows offer: the menus are told
// to look at the catalogue again.
constexpr int32_t kListChangingFunctions[] = {53280, 53252, 53253, 53270, 53275, 53281, 53279, 45065, 53305, 53276};

}  // namespace

HMenuOperateStrategy* g_menuCmdItemStrategy = nullptr;
HMenuOperateStrategy* g_menuItemStrategy = nullptr;
HMenuOperateStrategy* g_menuParamItemStrategy = nullptr;
HMenuOperateStrategy* g_menuOnOffItemStrategy = nullptr;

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
    : HMenuElement(parent, id, x, y, width, height), m_strategy(g_menuItemStrategy) {
  SetCursorShape(4);
  // Function items are enabled and disabled by the catalogue's list.
  SubscribeMail(14, ANY_SENDER);
  SubscribeMail(21, ANY_SENDER);
}

int32_t HMenuItemElem::GetDrawState() {
  if (IsDisabled()) return 1;
  if (m_pressed || m_rightPressed) return 3;
  return m_isCurrent && IsKnobActive() ? 2 : 0;
}

bool HMenuItemElem::SetCurrent(bool on) {
  if ((m_isCurrent != 0) == on) return false;
  m_isCurrent = on ? 1 : 0;
  if (m_strategy) m_strategy->OnItemActiveChanged(this);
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

void HMenuItemElem::OnFocusChanged(bool on) {
  if (m_strategy) m_strategy->OnItemShown(this, on);
}

void HMenuItemElem::OnMail(HMessage& record) {
  if (m_strategy && m_strategy->OnItemMail(record, this)) return;
  if (record.mailId == MENU_MAIL_FOCUS) {
    OnFocusChanged(record.data != 0);
    return;
  }
  if (record.mailId == UI_MAIL_ITEM_STATES) {
    bool enabled = false;
    if (FindItemState(record, m_functionId, enabled)) {
      SetEnabled(enabled);
      Invalidate();
    }
    return;
  }
  HMenuElement::OnMail(record);
}

void HMenuItemElem::OnBroadcast(HMessage& record) {
  if (m_strategy && m_strategy->OnItemBroadcast(record, this)) return;
  HMenuElement::OnBroadcast(record);
}

void HMenuItemElem::OnChildMail(HChildMessage& record) {
  if (m_strategy && m_strategy->OnItemChildMail(record, this)) return;
  HMenuElement::OnChildMail(record);
}

void HMenuItemElem::OnChildNotify(HChildMessage& record) {
  if (m_strategy && m_strategy->OnItemChildNotify(record, this)) return;
  HMenuElement::OnChildNotify(record);
}

void HMenuItemElem::OnMouseEnter(HMessage& mail) {
  // Snap the pointer to the row's middle height, so that the smoothing
  // starts from there and the pointer glides along the row.
  const int32_t x = PointerX(mail), middle = m_rect.top + GetHeight() / 2;
  HCursorMoveStrategy4* smoothing = GetSmoothingCursorStrategy();
  if (m_pointerFollows && GetInstalledCursorStrategy() == smoothing && VisibleRegion().ContainsPoint(x, middle)) {
    MoveScreenPointer(x, middle);
    smoothing->Restart(static_cast<int16_t>(x), static_cast<int16_t>(middle));
  }
  HMenuElement::OnMouseEnter(mail);
  RequestCurrent(true);
  if (!IsDisabled()) Invalidate();
}

void HMenuItemElem::OnMouseMove(HMessage& mail) {
  const int32_t at = PointerY(mail) << 16 | (PointerX(mail) & 0xFFFF);
  if (at != m_lastPointer) RequestCurrent(true);
  m_lastPointer = at;
  HCursorMoveStrategy* steering = GetInstalledCursorStrategy();
  if (m_pointerFollows && steering) {
    steering->MovePointer(PointerX(mail), PointerY(mail), m_rect.left + GetWidth() / 2, m_rect.top + GetHeight() / 2);
    return;
  }
  HMenuElement::OnMouseMove(mail);
}

void HMenuItemElem::OnMouseLeave() {
  HMenuElement::OnMouseLeave();
  m_pressed = 0;
  m_rightPressed = 0;
  NotifyParent(WN_POINTER_LEFT, 0, reinterpret_cast<intptr_t>(this));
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

void HMenuItemElem::LogChoice() { LogOperation(14, reinterpret_cast<intptr_t>(GetText())); }

void HMenuItemElem::OnLButtonUp(HMessage& mail) {
  if (!EndPress(mail)) return;
  HMenuElement::OnLButtonUp(mail);
  LogChoice();
}

void HMenuItemElem::OnRButtonDown(HMessage& mail) {
  RequestCurrent(true);
  m_rightPressed = 1;
  HMenuElement::OnRButtonDown(mail);
  Invalidate();
}

void HMenuItemElem::OnRButtonUp(HMessage& mail) {
  RequestCurrent(true);
  if (!m_rightPressed) return;
  m_rightPressed = 0;
  HMenuElement::OnRButtonUp(mail);
  Invalidate();
}

void HMenuItemElem::OnPointerUp(HMessage& mail) {
  if (EndPress(mail)) HMenuElement::OnPointerUp(mail);
}

// ------------------------------------------------------------- marks

HMenuMark::HMenuMark(HObject* parent, Shape shape, int32_t x, int32_t y, int32_t width, int32_t height)
    : HWidget(parent, -2, x, y, width, height), m_shape(shape) {
  SetBorder(0, 0);
  // Only the shape is the mark's: around it the row's face shows, not
  // whatever lies beneath the menu.
  SetSeeThrough(true);
}

void HMenuMark::SetColour(uint32_t colour) {
  if (colour == m_colour) return;
  m_colour = colour;
  Invalidate();
}

void HMenuMark::Paint(HPainter& painter) {
  const int32_t w = GetWidth(), h = GetHeight();
  if (w <= 0 || h <= 0) return;
  painter.SetColor(m_colour);
  switch (m_shape) {
    case CHECK: {
      // A short stroke down to the lower third, then a long one up.
      const int32_t low = h * 3 / 4, knee = w / 3;
      for (int32_t x = 1; x <= knee; ++x) painter.DrawVLine(x, low - (knee - x), low - (knee - x) + 1);
      for (int32_t x = knee; x < w - 1; ++x) {
        const int32_t y = low - (x - knee) * (low - 1) / std::max(1, w - 2 - knee);
        painter.DrawVLine(x, y, y + 1);
      }
      return;
    }
    // Triangles: each line shorter by one at both ends until they meet.
    case RIGHT_ARROW:
      for (int32_t i = 0; i < w / 2 && h / 4 + i <= h - 1 - h / 4 - i; ++i)
        painter.DrawVLine(w / 4 + i, h / 4 + i, h - 1 - h / 4 - i);
      return;
    case DOWN_ARROW:
    case UP_ARROW:
      for (int32_t i = 0; i < h / 2 && w / 4 + i <= w - 1 - w / 4 - i; ++i) {
        const int32_t y = m_shape == DOWN_ARROW ? h / 4 + i : h - 1 - h / 4 - i;
        painter.DrawHLine(w / 4 + i, w - 1 - w / 4 - i, y);
      }
      return;
  }
}

uint32_t MenuMarkColour(int32_t drawState, int32_t style) {
  const int32_t entry = drawState == 1 ? 12 : drawState == 2 ? 233 : 225;
  return HColorRoleLib::Instance().GetColor(entry, style);
}

// ------------------------------------------------------------ command row

HMenuCmdItem::HMenuCmdItem(HObject* parent, int32_t id, int32_t functionId, const HMenuIconSpec* icon)
    : HMenuItemElem(parent, id, 0, 0, ItemWidth(), ItemHeight()) {
  SetStrategy(g_menuCmdItemStrategy);
  SetFunctionId(functionId);
  SubscribeMail(MENU_MAIL_CHECK_SIGN, ANY_SENDER);
  SubscribeMail(UI_MAIL_OFF_STATES, ANY_SENDER);
  if (icon && icon->width > 0 && icon->height > 0) {
    m_iconWidth = static_cast<int16_t>(icon->width);
    m_icon = new HMenuMark(this, icon->shape, 0, 0, icon->width, icon->height);
    SetWidth(GetWidth());
  }
  HFuncItem function;
  GetFuncItemCatalog().Find(function, functionId);
  const bool known = function.id != FUNC_ITEM_NOT_FOUND;
  // A function the catalogue masks is shown but cannot be chosen until the
  // catalogue's state list enables it.
  if (GetFuncItemCatalog().IsItemMasked(functionId) && !IsDisabled()) SetEnabled(false);
  if (known && (function.flags & 4)) ShowSign(true);
  m_selectedLook = known && !(function.flags & 1) ? 1 : 0;
  RecolourIcon();
}

// The selected look yields to the disabled, pressed and lit looks, as in the
// single-selected cells, so that the row the knob is on always shows.
int32_t HMenuCmdItem::GetDrawState() {
  const int32_t state = HMenuItemElem::GetDrawState();
  return state == 0 && m_selectedLook ? 7 : state;
}

int32_t HMenuCmdItem::GetPreferredWidth() {
  const int32_t base = HMenuItemElem::GetPreferredWidth();
  if (!m_icon) return base;
  return base + Layout("MUF_Menu_Caption_Indent") + m_iconWidth + Layout("MUF_Menu_TitleSymbol_Interval");
}

int32_t HMenuCmdItem::GetTextAreaWidth() {
  const int32_t w = HMenuItemElem::GetTextAreaWidth();
  return m_icon ? w - Layout("MUF_Menu_Caption_Indent") - m_iconWidth : w;
}

void HMenuCmdItem::SetWidth(int32_t w) {
  HMenuItemElem::SetWidth(w);
  if (!m_icon) return;
  const int32_t b = GetBorderWidth();
  m_icon->MoveTo(w - m_icon->GetWidth() - Layout("MUF_Menu_Caption_Indent"),
                 b + (GetHeight() - 2 * b - m_icon->GetHeight()) / 2);
}

void HMenuCmdItem::SetEnabled(bool on) {
  HMenuItemElem::SetEnabled(on);
  RecolourIcon();
}

void HMenuCmdItem::RecolourIcon() {
  if (m_icon) m_icon->SetColour(MenuMarkColour(GetDrawState(), GetStyle()));
}

void HMenuCmdItem::ShowSign(bool on) {
  if (on && !m_sign) {
    const int32_t side = Layout("MUF_MENU_SIGN_WIDTH");
    m_sign = new HMenuMark(this, HMenuMark::CHECK, 0, (GetHeight() - side) / 2, side, side);
    m_sign->SetColour(HColorRoleLib::Instance().GetColor(2, GetStyle()));
  }
  if (!m_sign) return;
  if (on) {
    m_sign->Show();
  } else {
    m_sign->Hide();
  }
}

void HMenuCmdItem::OnMail(HMessage& record) {
  if (record.mailId == UI_MAIL_OFF_STATES) {
    const auto* id = reinterpret_cast<const int32_t*>(record.data);
    if (id && *id == LookFunctionId()) {
      m_selectedLook = (record.param >> 8) == 0 ? 1 : 0;
      Invalidate();
    }
    return;
  }
  if (record.mailId == MENU_MAIL_CHECK_SIGN) {
    if (record.data != LookFunctionId()) return;
    ShowSign(record.param != 0);
    if (record.param != 0) m_selectedLook = 0;
    Invalidate();
    return;
  }
  HMenuItemElem::OnMail(record);
}

void HMenuCmdItem::Execute(int32_t arg) {
  const int32_t function = GetFunctionId();
  PostUiInput(function, 2, 0);
  HMenuItemElem::Execute(arg);
  if (std::find(std::begin(kListChangingFunctions), std::end(kListChangingFunctions), function) !=
      std::end(kListChangingFunctions))
    PublishMail(MENU_MAIL_FUNCTION_LIST_CHANGED, 0, 0);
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
    : HMenuReleaseItem(parent, id, 0, 0, ItemWidth(), ItemHeight() * 4 / 10), m_next(isNext) {}

void HMenuPageItem::Execute(int32_t) {
  NotifyParentAsync(m_next ? MENU_MAIL_NEXT_PAGE : MENU_MAIL_PREVIOUS_PAGE, 0, 0);
}

void HMenuReleaseItem::OnLButtonUp(HMessage& mail) {
  if (IsPressed()) Execute(0);
  HMenuItemElem::OnLButtonUp(mail);
}

void HMenuReleaseItem::OnPointerUp(HMessage& mail) {
  if (IsPressed()) Execute(0);
  HMenuItemElem::OnPointerUp(mail);
}

HMenuShareFuncItem::HMenuShareFuncItem(int32_t functionId, const char* text, int32_t value)
    : HMenuReleaseItem(nullptr, -1, 0, 0, ItemWidth(), ItemHeight()), m_value(value) {
  SetFunctionId(functionId);
  SetText(text);
}

void HMenuShareFuncItem::Execute(int32_t arg) {
  PostUiInput(GetFunctionId(), 5, m_value);
  HMenuItemElem::Execute(arg);
}


// ------------------------------------------------------ single selection

HSingleSelectedMenuCell::HSingleSelectedMenuCell(HObject* menu, int32_t id, int32_t x, int32_t y, int32_t width,
                                                 int32_t height)
    : HMenuItemElem(menu, id, x, y, width, height) {
  SetCursorShape(4);
  SetTextAlign(1, 1);
}

int32_t HSingleSelectedMenuCell::GetDrawState() {
  if (IsDisabled()) return 1;
  if (IsPressed()) return 3;
  if (IsCurrent() && IsKnobActive()) return 2;
  return m_selected ? 7 : 0;
}

HMenuElement* HSingleSelectedMenuCell::FindElementById(int32_t id) {
  auto* row = dynamic_cast<HSingleSelectedMenu*>(GetParent());
  return row && row->GetFunctionId() == id && m_selected ? this : nullptr;
}

void HSingleSelectedMenuCell::GetTextOrigin(int32_t& x, int32_t& y, const char* text) {
  HMenuItemElem::GetTextOrigin(x, y, text);
  const int32_t half = (GetWidth() - TextWidth(m_font, text)) / 2;
  if (half > 0) x = m_rect.left + half;
}

HSingleSelectedMenu::HSingleSelectedMenu(int32_t functionId, const HParamToStr* converter, const int32_t* values,
                                         int32_t count)
    : HMenuItemElem(nullptr, -1, 0, 0, ItemWidth(), ItemHeight()) {
  CreateChildMailQueue(32);
  SetFunctionId(functionId);
  HFuncItem function;
  GetFuncItemCatalog().Find(function, functionId);
  const intptr_t current =
      SendMail(function.receiver, function.mail, static_cast<uint16_t>((function.param >> 8) << 8 | 9), 0);
  m_notifyMail = function.stateMail;
  if (m_notifyMail > 0) SubscribeMail(m_notifyMail, ANY_SENDER);
  count = std::max(0, count);
  const int32_t cellWidth = count > 0 ? GetWidth() / count : 0;
  for (int32_t i = 0; i < count; ++i) {
    auto* cell = new HSingleSelectedMenuCell(this, kFirstCellId + i, i * cellWidth, 0, cellWidth, GetHeight());
    if (values && converter) {
      m_values.push_back(values[i]);
      char* text = converter->Convert(values[i]);
      cell->SetText(text);
      delete[] text;
    }
    m_cells.push_back(cell);
  }
  for (size_t i = 0; i < m_values.size() && m_selection < 0; ++i)
    if (m_values[i] == current) m_selection = static_cast<int32_t>(i);
  if (m_selection >= 0) m_cells[static_cast<size_t>(m_selection)]->SetSelected(true);
  if (GetFuncItemCatalog().IsItemMasked(functionId)) SetEnabled(false);
}

void HSingleSelectedMenu::CollectNavigable(std::vector<HMenuElement*>& out) {
  out.insert(out.end(), m_cells.begin(), m_cells.end());
}

void HSingleSelectedMenu::SetWidth(int32_t w) {
  HMenuItemElem::SetWidth(w);
  if (m_cells.empty()) return;
  // Equal cells; what the division leaves over at the right stays uncovered.
  const int32_t cellWidth = w / static_cast<int32_t>(m_cells.size());
  for (size_t i = 0; i < m_cells.size(); ++i) {
    m_cells[i]->MoveTo(static_cast<int32_t>(i) * cellWidth, 0);
    m_cells[i]->SetWidth(cellWidth);
  }
}

void HSingleSelectedMenu::SelectCell(int32_t index) {
  if (index == m_selection || index < 0 || index >= static_cast<int32_t>(m_cells.size())) return;
  if (m_selection >= 0) {
    m_cells[static_cast<size_t>(m_selection)]->SetSelected(false);
    m_cells[static_cast<size_t>(m_selection)]->Invalidate();
  }
  m_cells[static_cast<size_t>(index)]->SetSelected(true);
  m_cells[static_cast<size_t>(index)]->Invalidate();
  m_selection = index;
}

void HSingleSelectedMenu::Execute(int32_t arg) {
  if (m_selection >= 0 && m_selection < static_cast<int32_t>(m_values.size()))
    PostUiInput(GetFunctionId(), 5, m_values[static_cast<size_t>(m_selection)]);
  HMenuItemElem::Execute(arg);
}

void HSingleSelectedMenu::OnMail(HMessage& record) {
  if (record.mailId == m_notifyMail && m_notifyMail != 0) {
    const auto at = std::find(m_values.begin(), m_values.end(), record.data);
    if (at != m_values.end()) SelectCell(static_cast<int32_t>(at - m_values.begin()));
    return;
  }
  HMenuItemElem::OnMail(record);
}

int32_t HSingleSelectedMenu::CellOf(int32_t senderId) const {
  const int32_t index = senderId - kFirstCellId;
  return index >= 0 && index < static_cast<int32_t>(m_cells.size()) ? index : -1;
}

void HSingleSelectedMenu::OnChildMail(HChildMessage& record) {
  const int32_t cell = CellOf(record.senderId);
  if (record.mailId == MENU_MAIL_EXECUTED && cell >= 0) {
    SelectCell(cell);
    Execute(0);
    return;
  }
  HMenuItemElem::OnChildMail(record);
}

void HSingleSelectedMenu::OnChildNotify(HChildMessage& record) {
  const int32_t cell = CellOf(record.senderId);
  if ((record.mailId == WN_LEFT_RELEASE || record.mailId == WN_TOUCH_RELEASE) && cell >= 0) {
    SelectCell(cell);
    Execute(0);
    return;
  }
  HMenuItemElem::OnChildNotify(record);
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
  SubscribeMail(DLG_MAIL_SHOWN, ANY_SENDER);
  SetBorder(0, 1);
  int32_t fit = (Layout("MUF_MENU_HEIGHT") - 2 * ItemHeight() - m_baseHeight) / std::max(1, ItemHeight());
  if (headerSpec && headerSpec->GetRowCount() > 1) fit -= headerSpec->GetRowCount();
  m_rows = std::max(1, std::min(rows, fit));
  m_columnWidth = (GetWidth() - RightIndent()) / m_columns;
}

HCascadingMenu::~HCascadingMenu() {
  delete m_knob;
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
  if (GetParent()) RebuildPage();
}

void HCascadingMenu::ClearPage() {
  m_lastExecuted = nullptr;
  std::vector<HMenuElement*> old;
  old.swap(m_elements);
  m_pageRows.clear();
  m_navigation.clear();
  m_current = nullptr;
  m_rowCount = 0;
  m_pinButton = nullptr;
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
  BuildRows(start, PageSize());
  Invalidate();
}

void HCascadingMenu::RebuildPage() {
  ClearPage();
  if (m_titleOnPage) BeginPage();
  BuildPage(m_first);
  RebuildNavigation();
}

void HCascadingMenu::BuildRows(int32_t start, int32_t size) {
  m_first = start;
  const bool paged = size < ChildCount();
  if (paged) AddPageSwitcher();
  for (int32_t i = start, placed = 0; i < ChildCount() && placed < size; ++i, ++placed) {
    HMenuElement* e = m_spec->GetChild(i)->CreateElement();
    if (!e) continue;
    e->SetSignColumn(HasSignColumn());
    AddElement(e);
    e->MoveToFront();
    m_pageRows.push_back(e);
  }
  if (paged) AddPageSwitcher();
}

bool HCascadingMenu::ShowPagePath(const std::vector<int32_t>& pages) {
  if (pages.empty()) return false;
  const int32_t first = std::max(0, PageSize() * pages[0]);
  if (first != m_first) {
    m_first = first;
    RebuildPage();
  }
  const std::vector<int32_t> rest(pages.begin() + 1, pages.end());
  for (HMenuElement* e : m_elements)
    if (e->GetKind() == MENU_KIND_CASCADING) static_cast<HCascadingMenu*>(e)->ShowPagePath(rest);
  return true;
}

void HCascadingMenu::CloseOtherPopups(HMenuElement* keep) {
  // Collected first: closing a sub-menu may post, never rebuild this page.
  std::vector<HMenuPopupItem*> open;
  for (HMenuElement* e : m_navigation) {
    auto* popup = e && e != keep && e->IsPopupItem() ? dynamic_cast<HMenuPopupItem*>(e) : nullptr;
    if (popup && popup->IsOpen()) open.push_back(popup);
  }
  for (HMenuPopupItem* popup : open) popup->Close();
}

void HCascadingMenu::GetOccupiedRegion(HRegion& region) {
  region.UnionWith(GetRect());
  for (HMenuElement* e : m_elements) e->GetOccupiedRegion(region);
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
  UpdatePinButton();
}

void HCascadingMenu::UpdatePinButton() {
  HObject asker;
  const auto owner = static_cast<int32_t>(asker.SendMail(kMenuManagerId, MENU_MAIL_PIN_OWNER, 0, 0));
  if (!owner) return;
  delete m_pinButton;
  m_pinButton = nullptr;
  if (asker.SendMail(kMenuManagerId, MENU_MAIL_ACTIVE_MENU, 0, 0) != reinterpret_cast<intptr_t>(static_cast<HObject*>(this)))
    return;
  m_pinButton = HCtrlAbstractFactory::GetFactory(0)->CreateButton(
      this, kMenuPinButtonId, GetWidth() - 2 * LeftIndent() - 38, (ItemHeight() - 8) / 2, 16, 16);
  if (!m_pinButton) return;
  SetPinIcon(static_cast<int32_t>(asker.SendMail(owner, MENU_MAIL_PIN_STATE, 0, 0)));
  m_pinButton->SetEnabled(asker.SendMail(owner, MENU_MAIL_PIN_CHANGEABLE, 0, 0) != 0);
}

void HCascadingMenu::SetPinIcon(int32_t state) {
  static const char* const kIcons[] = {"fixedpin", "unfixedpin", "UnChangefixed"};
  static const char* const kStates[] = {"_Normal", "_Disable", "_Float", "_Sink"};
  if (!m_pinButton || state < 0 || state > 2) return;
  for (int32_t i = 0; i < 4; ++i)
    m_pinButton->SetStateBitmapName(i, (std::string(kIcons[state]) + kStates[i]).c_str());
  if (const HImage* icon = HIconLib::Instance().GetIcon((std::string(kIcons[state]) + kStates[0]).c_str(), true)) {
    m_pinButton->SetWidth(icon->GetWidth());
    m_pinButton->SetHeight(icon->GetHeight());
  }
  m_pinButton->Invalidate();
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
  if (item) {
    CloseOtherPopups(item);
    item->SetCurrent(true);
  }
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
  // The operated menu's current row goes with the old page when it stood
  // on it, whichever menu that is (this one may be embedded in it).
  auto* active = reinterpret_cast<HCascadingMenu*>(HObject().SendMail(kMenuManagerId, MENU_MAIL_ACTIVE_MENU, 0, 0));
  // A menu operated without the manager: the outermost active menu around.
  for (HObject* up = this; !active && up; up = up->GetParent()) {
    auto* around = dynamic_cast<HCascadingMenu*>(up);
    if (around && around->m_active) active = around;
  }
  if (!active) active = this;
  const bool hadCurrent = active->m_current && IndexOf(active->m_current) >= 0;
  if (hadCurrent) active->SetCurrentItem(nullptr);
  RebuildPage();
  NotifyParent(MENU_NOTIFY_SIZE_CHANGED, 0, 0);
  PostMail(MAIL_BROADCAST, next ? MENU_MAIL_PAGE_SHOWN_NEXT : MENU_MAIL_PAGE_SHOWN_PREVIOUS, 0, 0);
  if (!hadCurrent) return;
  if (auto* first = dynamic_cast<HMenuItemElem*>(FirstNavigable(true))) first->RequestCurrent(true);
}

void HCascadingMenu::OnChildMail(HChildMessage& record) {
  switch (record.mailId) {
    case MENU_MAIL_EXECUTED:
      if (m_active) m_lastExecuted = reinterpret_cast<HMenuElement*>(record.data);
      return;
    case MENU_MAIL_PREVIOUS_PAGE:
    case MENU_MAIL_NEXT_PAGE: TurnPage(record.mailId == MENU_MAIL_NEXT_PAGE); return;
    case WN_POINTER_ENTERED:
      if (m_active) ClaimKnob(1, 4);
      return;
    case WN_CLICK: {
      if (record.senderId != kMenuPinButtonId) break;
      HObject asker;
      const auto owner = static_cast<int32_t>(asker.SendMail(kMenuManagerId, MENU_MAIL_PIN_OWNER, 0, 0));
      asker.SendMail(owner, MENU_MAIL_PIN_PRESSED, 0, reinterpret_cast<intptr_t>(static_cast<HObject*>(this)));
      SetPinIcon(static_cast<int32_t>(asker.SendMail(owner, MENU_MAIL_PIN_STATE, 0, 0)));
      return;
    }
    default: break;
  }
  HMenuElement::OnChildMail(record);
}

void HCascadingMenu::OnChildNotify(HChildMessage& record) {
  switch (record.mailId) {
    // An embedded menu is not operated itself: what its rows ask travels on
    // to the menu that is.
    case MENU_NOTIFY_MAKE_CURRENT:
      if (!m_active) break;
      SetCurrentItem(reinterpret_cast<HMenuElement*>(record.data));
      return;
    case MENU_NOTIFY_MOVE_BACK:
    case MENU_NOTIFY_MOVE_FORWARD:
      if (!m_active) break;
      if (m_current && record.data >= 1)
        MoveCurrent(record.mailId == MENU_NOTIFY_MOVE_FORWARD ? 1 : -1, record.param == 1,
                    static_cast<int32_t>(record.data));
      return;
    case WN_POINTER_LEFT:
      if (!m_active) break;
      if (m_knob) m_knob->Release(1);
      return;
    case MENU_NOTIFY_CLOSE_POPUPS: CloseOtherPopups(nullptr); return;
    case MENU_NOTIFY_REPOSITION:
      if (!m_active) break;
      Reposition();
      return;
    case MENU_NOTIFY_KNOB_ACTIVE:
      if (!m_active) break;
      record.result = HoldsKnob() ? 1 : HObject().SendMail(kMenuManagerId, MENU_MAIL_KNOB_HELD, 0, 0);
      return;
    case MENU_NOTIFY_SIZE_CHANGED:
      RebuildNavigation();
      SetHeight(ShownHeight());
      if (m_active) NotifyParent(MENU_NOTIFY_SIZE_CHANGED, 0, 0);
      return;
    default: break;
  }
  HMenuElement::OnChildNotify(record);
}

// ------------------------------------------------------------------ knob

void HCascadingMenu::ClaimKnob(uint16_t encoder, int32_t value) {
  if (!m_knob) m_knob = new HMultiEncoderResApplicant(this, KNOB_MANAGER_ID);
  if (HoldsKnob()) return;
  m_knob->Apply(encoder, value, nullptr, new HMultiEncStepOnDispatchStrategy);
}

bool HCascadingMenu::HoldsKnob() { return m_knob && m_knob->Query(RES_TAG_ANY) == 2; }

void HCascadingMenu::ReleaseKnob() {
  if (m_knob) m_knob->Release(RES_TAG_ANY);
}

void HCascadingMenu::Hide() {
  if (m_active) ReleaseKnob();
  HMenuElement::Hide();
}

void HCascadingMenu::RepaintCurrent() {
  if (m_current) m_current->Invalidate();
}

void HCascadingMenu::OnKnobStep(HMessage& step) {
  if (!m_current) {
    // The first step only lights a row, and only when no row has a
    // function that wants the knob for itself (flag bit 0 clear).
    for (HMenuElement* e : m_navigation) {
      if (!e || e->GetFunctionId() == kNoFunction) continue;
      HFuncItem item;
      GetFuncItemCatalog().Find(item, e->GetFunctionId());
      if (!(item.flags & 1)) return;
    }
    SetCurrentItem(FirstNavigable(false));
    return;
  }
  if (step.param != 2 && step.param != 3) return;
  const intptr_t count = step.data < 0 ? -step.data : step.data;
  MoveCurrent(step.param == 2 ? 1 : -1, true, static_cast<int32_t>(count));
}

void HCascadingMenu::OnBroadcast(HMessage& record) {
  if (record.mailId == INPUT_MAIL_KNOB_STEP) {
    OnKnobStep(record);
    return;
  }
  HMenuElement::OnBroadcast(record);
}

void HCascadingMenu::OnMail(HMessage& record) {
  switch (record.mailId) {
    case DLG_MAIL_SHOWN:
      if (m_active) ReleaseKnob();
      return;
    case RES_MAIL_LOST:
    case RES_MAIL_GAINED:
      if (m_active && record.data == KNOB_MANAGER_ID) RepaintCurrent();
      return;
    default: HMenuElement::OnMail(record); return;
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

HMenuElement* HCascadingMenu::RestorePath(const std::map<int32_t, int32_t>& path, int32_t level) {
  const auto at = path.find(level);
  if (at == path.end() || at->second < 0 || PageSize() <= 0) return nullptr;
  const int32_t index = at->second;
  if (index < m_first || index >= m_first + PageSize()) m_first = index / PageSize() * PageSize();
  ClearPage();
  if (m_titleOnPage) BeginPage();
  BuildPage(m_first);
  HMenuElement* row = nullptr;
  const size_t onPage = static_cast<size_t>(index - m_first);
  if (onPage < m_pageRows.size()) {
    row = m_pageRows[onPage];
    if (path.count(level + 1) && row->GetKind() == MENU_KIND_CASCADING)
      row = static_cast<HCascadingMenu*>(row)->RestorePath(path, level + 1);
  }
  RebuildNavigation();
  Invalidate();
  return row;
}

int32_t HCascadingMenu::LastIndexOnPage() const { return std::min(ChildCount(), m_first + m_rows - 1); }

// ------------------------------------------------------------ title menu

HMenuTitle::HMenuTitle(const HMenuElemPackageSpec* spec)
    : HCascadingMenu(nullptr, -1, spec, spec ? spec->GetChildCount() : 0, nullptr),
      m_package(spec),
      m_separatorSpec(new HMenuSeparatorSpec) {
  SubscribeMail(UI_MAIL_ITEM_STATES, ANY_SENDER);
}

HMenuTitle::~HMenuTitle() { delete m_separatorSpec; }

void HMenuTitle::AddTitleText() {
  if (!m_package || !m_package->GetTitle()) return;
  auto* title = new HMenuStaticItem(nullptr, -1);
  title->SetText(m_package->GetTitle());
  title->SetFullRow(true);
  AddElement(title);
}

void HMenuTitle::BuildAll() {
  for (int32_t i = 0; m_package && i < m_package->GetChildCount(); ++i) {
    HMenuElement* e = m_package->GetChild(i)->CreateElement();
    if (!e) continue;
    AddElement(e);
    e->MoveToFront();
  }
  AddElement(m_separatorSpec->CreateElement());
}

void HMenuTitle::SetGeometry(int32_t x, int32_t y, int32_t width, int32_t height) {
  MoveTo(x, y);
  SetWidth(width);
  int32_t top = height >= 0 ? height : Layout("MUF_MENU_LAYER_HEADER_INDENT") + GetBorderWidth();
  const auto& rows = Elements();
  m_hidden.assign(rows.size(), false);
  for (size_t i = 0; i < rows.size(); ++i) {
    HMenuElement* e = rows[i];
    if (e->GetParent() != this) e->SetParent(this);
    // A disabled function's row collapses; rows of no function keep theirs.
    int32_t h = e->GetHeight();
    if (e->IsDisabled()) {
      h = 0;
      m_hidden[i] = true;
    } else if (e->GetFunctionId() != kNoFunction) {
      h = ItemHeight();
    }
    e->SetGeometry(LeftIndent(), top, GetWidth() - RightIndent() - LeftIndent(), h);
    top += h;
  }
  SetHeight(Layout("MUF_MENU_LAYER_FOOTER_INDENT") + GetBorderWidth() + top);
  UpdatePinButton();
}

void HMenuTitle::CollectNavigable(std::vector<HMenuElement*>& out) {
  for (HMenuElement* e : Elements())
    if (!e->IsDisabled()) e->CollectNavigable(out);
}

void HMenuTitle::OnMail(HMessage& record) {
  if (record.mailId != UI_MAIL_ITEM_STATES) {
    HCascadingMenu::OnMail(record);
    return;
  }
  const auto& rows = Elements();
  if (m_hidden.size() != rows.size()) return;
  bool changed = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    bool enabled = false;
    if (rows[i]->GetFunctionId() == kNoFunction || !FindItemState(record, rows[i]->GetFunctionId(), enabled)) continue;
    if (m_hidden[i] != !enabled) {
      // The row takes its new state now, so that the layout that follows
      // sees it whichever of the two hears the list first.
      rows[i]->SetEnabled(enabled);
      m_hidden[i] = !enabled;
      changed = true;
    }
  }
  if (changed) NotifyParent(MENU_NOTIFY_REPOSITION, 0, 0);
}

// A title menu's rows are never made current by default, and what they run
// is none of its business.
void HMenuTitle::OnChildMail(HChildMessage& record) {
  if (record.mailId == MENU_MAIL_EXECUTED) return;
  HCascadingMenu::OnChildMail(record);
}

void HMenuTitle::OnChildNotify(HChildMessage& record) {
  if (record.mailId == MENU_NOTIFY_NO_DEFAULT) {
    record.result = 1;
    return;
  }
  HCascadingMenu::OnChildNotify(record);
}
