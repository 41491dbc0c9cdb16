/*
 * Runs the life of a sub-menu that hangs on a menu row: opening, placing, paging and closing it.
 * The row hands clicks, pointer moves, focus changes and unclaimed mails to its current state
 * object, which may put another state in its place through SetPopupState. The open state's
 * constructor and destructor call OpenSubMenu and CloseSubMenu, so swapping states creates and
 * deletes the menu. The sub-menu knows its row by object id and asks it by mail to close. A state
 * is deleted by its own transition and must touch no member afterwards.
 */
#include "zivudid/framework/widgets/HMenuPopup.h"

#include <algorithm>

#include "src/kernel/HObject.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HCursor.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"
#include "zivudid/framework/widgets/HMenuSteering.h"

namespace {

constexpr int32_t kArrowSide = 16;

int32_t PopupRowHeight() { return Layout("MUF_MENU_ITEM_HEIGHT"); }

// A graph object's position inside the topmost layer.
void MoveInTopmostLayer(HGraphObject* object, int32_t x, int32_t y) {
  const HGraphObject* layer = GetTopmostGraphObject();
  object->MoveTo(x - (layer ? layer->GetX() : 0), y - (layer ? layer->GetY() : 0));
}

bool PointerAt(int32_t& x, int32_t& y) {
  HAbstractScreen* screen = GetTheScreen();
  HCursor* cursor = screen ? screen->GetCursor() : nullptr;
  if (!cursor) return false;
  x = cursor->GetX();
  y = cursor->GetY();
  return true;
}

}  // namespace

// ------------------------------------------------------------ sub-menu

HPopupCascadingMenu::HPopupCascadingMenu(const HMenuElemPackageSpec* spec, int32_t rows,
                                         const HMenuElemSpec* headerSpec)
    : HCascadingMenu(GetTopmostGraphObject(), -2, spec, rows, headerSpec) {}

// Sent at once, so the row hears of it while the address still identifies this menu; the row
// compares it with its own pointer and clears that only on a match.
HPopupCascadingMenu::~HPopupCascadingMenu() {
  if (m_ownerId) SendMail(m_ownerId, MENU_MAIL_SUBMENU_GONE, 0, reinterpret_cast<intptr_t>(static_cast<HObject*>(this)));
}

// PageSize leaves one row free, so with 10 rows and one column this adds up to 9 items and then
// Return. The navigation is rebuilt last because Return has to be part of it.
void HPopupCascadingMenu::BuildPage(int32_t start) {
  if (!GetSpec()) return;
  BuildRows(start, PageSize());
  m_returnItem = new HMenuItemElem(nullptr, kMenuReturnItemId, 0, 0, Layout("MUF_MENU_ITEM_WIDTH"), PopupRowHeight());
  m_returnItem->SetText(Translate("Return"));
  m_returnItem->SetSignColumn(HasSignColumn());
  AddElement(m_returnItem);
  m_returnItem->MoveToFront();
  RebuildNavigation();
  Invalidate();
}

void HPopupCascadingMenu::ClearPage() {
  m_returnItem = nullptr;
  HCascadingMenu::ClearPage();
}

// The new page may have another height, so the menu is laid out anew and put back at its old
// corner; the pointer then lands in the middle of the top row.
void HPopupCascadingMenu::TurnPage(bool next) {
  const int32_t x = GetX(), y = GetY();
  HCascadingMenu::TurnPage(next);
  Reposition();
  MoveInTopmostLayer(this, x, y);
  MoveScreenPointer(x + GetWidth() / 2, y + PopupRowHeight() / 2);
}

// Posted, not sent: the row's Close deletes this menu, and callers such as OnChildMail go on to
// run base class code on it.
void HPopupCascadingMenu::CloseFromInside() {
  if (m_ownerId) PostMail(m_ownerId, MENU_MAIL_CLOSE_SUBMENU, 0, 0);
}

void HPopupCascadingMenu::OnChildMail(HChildMessage& record) {
  if (record.mailId == MENU_MAIL_EXECUTED) CloseFromInside();
  HCascadingMenu::OnChildMail(record);
}

void HPopupCascadingMenu::OnChildNotify(HChildMessage& record) {
  const int32_t code = record.mailId;
  if (record.senderId == kMenuReturnItemId && (code == 75 || code == WN_LEFT_RELEASE || code == WN_TOUCH_RELEASE)) {
    CloseFromInside();
    return;
  }
  if (code == MENU_NOTIFY_SIZE_CHANGED) {
    const int32_t x = GetX(), y = GetY();
    HCascadingMenu::OnChildNotify(record);
    Reposition();
    MoveInTopmostLayer(this, x, y);
    return;
  }
  HCascadingMenu::OnChildNotify(record);
}

// A click on the menu's own frame, beside its rows, closes it.
void HPopupCascadingMenu::OnLButtonUp(HMessage& mail) {
  CloseFromInside();
  HCascadingMenu::OnLButtonUp(mail);
}

// -------------------------------------------------------------- states

void HMenuPopupItemState::OnMail(HMessage& mail) { m_item->HMenuItemElem::OnMail(mail); }

void HMenuPopupItemState::OnFocusChanged(bool on) {
  if (HMenuOperateStrategy* s = m_item->GetStrategy()) s->OnItemShown(m_item, on);
}

void HMenuPopupItemInactive::OnClick() { m_item->SetPopupState(new HMenuPopupItemPopup(m_item)); }

void HMenuPopupItemInactive::OnPointerEnter(HMessage&) { m_item->SetPopupState(new HMenuPopupItemActive(m_item)); }

HMenuPopupItemActive::HMenuPopupItemActive(HMenuPopupItem* item)
    : HMenuPopupItemState(item), m_delay(Layout("PopupMenu_Delay_Time")) {}

void HMenuPopupItemActive::OnClick() { m_item->SetPopupState(new HMenuPopupItemPopup(m_item)); }

void HMenuPopupItemActive::OnPointerLeave() { m_item->SetPopupState(new HMenuPopupItemInactive(m_item)); }

void HMenuPopupItemActive::OnMail(HMessage& mail) {
  if (mail.mailId != LOOP_MAIL_IDLE_TICKS) {
    HMenuPopupItemState::OnMail(mail);
    return;
  }
  // The delay is compared with the plain tick count and must be exceeded: with a delay of 50 and
  // mails of 10 ticks, the sixth mail opens the menu.
  m_elapsed += static_cast<int32_t>(mail.data);
  if (m_elapsed > m_delay) m_item->SetPopupState(new HMenuPopupItemPopup(m_item));
}

HMenuPopupItemPopup::HMenuPopupItemPopup(HMenuPopupItem* item)
    : HMenuPopupItemState(item), m_duration(Layout("SubMenuDuration_WithoutMouse")) {
  item->OpenSubMenu();
}

HMenuPopupItemPopup::~HMenuPopupItemPopup() { m_item->CloseSubMenu(); }

// Goes to the counting state, not to the inactive one: the sub-menu closes, but unless the pointer
// leaves the row first, the delay opens it again.
void HMenuPopupItemPopup::OnClick() { m_item->SetPopupState(new HMenuPopupItemActive(m_item)); }

void HMenuPopupItemPopup::OnMail(HMessage& mail) {
  if (mail.mailId == DLG_MAIL_SHOWN) {
    m_item->Close();
    return;
  }
  if (mail.mailId != LOOP_MAIL_IDLE_TICKS) {
    HMenuPopupItemState::OnMail(mail);
    return;
  }
  // Ticks are 10 ms; the duration is in milliseconds.
  if (m_item->IsCurrent() || m_item->PointerOverItemOrSubMenu()) {
    m_elapsed = 0;
    return;
  }
  m_elapsed += static_cast<int32_t>(mail.data);
  // With a duration of 3000, 299 ticks make 2990 and keep the menu, 300 ticks close it. Close
  // deletes this state, so it comes last.
  if (m_elapsed * 10 >= m_duration) m_item->Close();
}

// Answers true when the pointer was moved, and the row then skips its normal move handling. It
// needs the layout switch at 1, an enabled row and a sub-menu row to land on.
bool HMenuPopupItemPopup::Accelerate(int32_t) {
  HPopupCascadingMenu* sub = m_item->GetSubMenu();
  HMenuElement* first = sub ? sub->FirstNavigable(true) : nullptr;
  if (Layout("AccelerateToSubMenu") != 1 || m_item->IsDisabled() || !first) return false;
  // Throw the pointer into the sub-menu and let its row see it at once.
  MoveScreenPointer(first->GetX() + first->GetWidth() / 2, first->GetY() + first->GetHeight() / 2);
  HObject().SendMail(SCREEN_OBJECT_ID, INPUT_MAIL_POINTER_ACTIVITY, 0, 0);
  return true;
}

// The strategy hears of the change first, since Close deletes this state.
void HMenuPopupItemPopup::OnFocusChanged(bool on) {
  HMenuPopupItemState::OnFocusChanged(on);
  if (!on) m_item->Close();
}

// ---------------------------------------------------------- popup row

HMenuPopupItem::HMenuPopupItem(HObject* parent, int32_t, HCascadingMenuSpec* subMenuSpec)
    : HMenuItemElem(parent, AllocateDynamicObjectId(), 0, 0, Layout("MUF_MENU_ITEM_WIDTH"), PopupRowHeight()),
      m_subMenuSpec(subMenuSpec) {
  // The id passed in is ignored. The sub-menu addresses its mails to this allocated id, so it must
  // be registered before a menu can open.
  RegisterDynamicObject(GetObjectId(), this);
  SetFullRow(true);
  CreateChildMailQueue(32);
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  SubscribeMail(DLG_MAIL_SHOWN, ANY_SENDER);
  m_arrow = new HMenuMark(this, HMenuMark::RIGHT_ARROW, 0, (PopupRowHeight() - kArrowSide) / 2, kArrowSide, kArrowSide);
  // The width stays the same; the call is made to place the new arrow.
  SetWidth(GetWidth());
  m_state = new HMenuPopupItemInactive(this);
  RecolourArrow();
}

HMenuPopupItem::~HMenuPopupItem() {
  // With the state pointer cleared, mails that come in during the closing go to HMenuItemElem. The
  // sub-menu was built from the spec, so the spec is deleted last.
  HMenuPopupItemState* state = m_state;
  m_state = nullptr;
  delete state;  // closes an open sub-menu
  delete m_subMenu;
  m_subMenu = nullptr;
  ReleaseDynamicObjectId(GetObjectId(), this);
  delete m_subMenuSpec;
}

// The new state is in place before the old one is deleted, so code run by the old destructor, such
// as CloseSubMenu, already finds the new state.
void HMenuPopupItem::SetPopupState(HMenuPopupItemState* state) {
  HMenuPopupItemState* old = m_state;
  m_state = state;
  delete old;
}

// Disabled wins over pressed, and pressed over highlighted. An open row counts as highlighted even
// when it is not the current one.
int32_t HMenuPopupItem::GetDrawState() {
  if (IsDisabled()) return 1;
  if (IsPressed()) return 3;
  return m_isOpen || (IsCurrent() && IsKnobActive()) ? 2 : 0;
}

void HMenuPopupItem::GetOccupiedRegion(HRegion& region) {
  region.UnionWith(GetRect());
  if (m_isOpen && m_subMenu) m_subMenu->GetOccupiedRegion(region);
}

int32_t HMenuPopupItem::GetPreferredWidth() {
  return HMenuItemElem::GetPreferredWidth() + kArrowSide + Layout("MUF_Menu_Caption_Indent") +
         Layout("MUF_Menu_TitleSymbol_Interval");
}

int32_t HMenuPopupItem::GetTextAreaWidth() { return HMenuItemElem::GetTextAreaWidth() - GetBorderWidth() - kArrowSide; }

void HMenuPopupItem::SetWidth(int32_t w) {
  HMenuItemElem::SetWidth(w);
  // The arrow keeps its distance from the right edge: with width 200 and indent 8 it stands at
  // 176.
  if (m_arrow) m_arrow->MoveTo(w - Layout("MUF_Menu_Caption_Indent") - kArrowSide, (PopupRowHeight() - kArrowSide) / 2);
}

void HMenuPopupItem::SetEnabled(bool on) {
  if (on == !IsDisabled()) return;
  HMenuItemElem::SetEnabled(on);
  RecolourArrow();
  Invalidate();
}

void HMenuPopupItem::RecolourArrow() {
  if (m_arrow) m_arrow->SetColour(MenuMarkColour(GetDrawState(), GetStyle()));
}

void HMenuPopupItem::Execute(int32_t) {
  if (m_state) m_state->OnClick();
}

void HMenuPopupItem::OnFocusChanged(bool on) {
  if (m_state) m_state->OnFocusChanged(on);
}

void HMenuPopupItem::OnMail(HMessage& record) {
  switch (record.mailId) {
    case MENU_MAIL_REPOSITION_SUBMENU:
      if (!m_subMenu) return;
      m_subMenu->Reposition();
      PositionSubMenu();
      MoveScreenPointer(m_subMenu->GetX() + m_subMenu->GetWidth() / 2, m_subMenu->GetY() + PopupRowHeight() / 2);
      return;
    case MENU_MAIL_SUBMENU_GONE:
      // A menu that was already replaced or let go does not match and must not clear the pointer
      // to a newer one.
      if (record.data == reinterpret_cast<intptr_t>(static_cast<HObject*>(m_subMenu))) m_subMenu = nullptr;
      return;
    case MENU_MAIL_CLOSE_SUBMENU: Close(); return;
    default:
      // States pass what they do not use straight to HMenuItemElem::OnMail; calling the row's own
      // OnMail there would come back here without end.
      if (m_state) {
        m_state->OnMail(record);
      } else {
        HMenuItemElem::OnMail(record);
      }
      return;
  }
}

void HMenuPopupItem::OnMouseEnter(HMessage& mail) {
  m_enterX = PointerX(mail);
  HMenuItemElem::OnMouseEnter(mail);
  if (!IsDisabled() && m_state) m_state->OnPointerEnter(mail);
}

void HMenuPopupItem::OnMouseLeave() {
  m_enterX = 0;
  HMenuItemElem::OnMouseLeave();
  if (!IsDisabled() && m_state) m_state->OnPointerLeave();
}

void HMenuPopupItem::OnMouseMove(HMessage& mail) {
  if (m_state && m_state->Accelerate(PointerX(mail))) return;
  HMenuItemElem::OnMouseMove(mail);
}

void HMenuPopupItem::OnTouchMove(HMessage& mail) {
  if (m_state && m_state->Accelerate(PointerX(mail))) return;
  HMenuItemElem::OnTouchMove(mail);
}

// A click on the row opens or closes at once.
void HMenuPopupItem::OnLButtonUp(HMessage& mail) {
  const bool pressed = IsPressed();
  HMenuItemElem::OnLButtonUp(mail);
  if (pressed) Execute(0);
}

void HMenuPopupItem::OnPointerUp(HMessage& mail) {
  const bool pressed = IsPressed();
  HMenuItemElem::OnPointerUp(mail);
  if (pressed) Execute(0);
}

void HMenuPopupItem::OpenSubMenu() {
  delete m_subMenu;
  m_subMenu = nullptr;
  // The menu closes every other open sub-menu of its page first.
  NotifyParent(MENU_NOTIFY_CLOSE_POPUPS, 0, 0);
  auto* sub = new HPopupCascadingMenu(m_subMenuSpec, Layout("MUF_VisibleMenu_MaxNum"), nullptr);
  // Stays hidden until it is filled, sized and placed, so no half-built menu is seen.
  sub->Hide();
  sub->SetSignColumn(HasSignColumn());
  sub->SetActive(true);
  sub->SetOwnerId(GetObjectId());
  sub->SetTitleOnPage(false);
  sub->BuildPage(0);
  sub->RebuildNavigation();
  // PositionSubMenu works on the member, so it is set before placing; Reposition comes first
  // because the place depends on the size.
  m_subMenu = sub;
  sub->Reposition();
  m_isOpen = 1;
  PositionSubMenu();
  if (auto* first = dynamic_cast<HMenuItemElem*>(sub->FirstNavigable(true))) first->RequestCurrent(true);
  sub->Show();
  if (HMenuElement* preferred = sub->FirstDefaultItem()) sub->SetCurrentItem(preferred);
  sub->ClaimKnob(0, 4);
  RecolourArrow();
  Invalidate();
}

void HMenuPopupItem::CloseSubMenu() {
  m_isOpen = 0;
  // The member is cleared before the delete, so the dying menu's farewell mail matches nothing.
  // With nothing open, the delete does nothing.
  HPopupCascadingMenu* sub = m_subMenu;
  m_subMenu = nullptr;
  delete sub;
  RecolourArrow();
  Invalidate();
}

void HMenuPopupItem::PositionSubMenu() {
  if (!m_subMenu) return;
  const int32_t height = m_subMenu->GetHeight(), width = m_subMenu->GetWidth();
  int32_t y = GetY() + m_yOffset;
  // If the bottom would pass the footer, the bottoms are aligned: with the footer at 900, a row at
  // 800 of height 30 and a menu of 200, y becomes 630. A taller menu stops at 0.
  if (Layout("MUF_FOOTER_POSI_Y") < y + height) y = std::max(0, GetY() + GetHeight() - height);
  int32_t x = GetX() + GetWidth();
  if (x + width > kScreenWidth) x = GetX() - width;
  MoveInTopmostLayer(m_subMenu, x, y);
}

bool HMenuPopupItem::PointerOverItemOrSubMenu() const {
  int32_t x = 0, y = 0;
  if (!PointerAt(x, y)) return false;
  return GetRect().ContainsPoint(x, y) || (m_subMenu && m_subMenu->GetRect().ContainsPoint(x, y));
}

// ------------------------------------------------------ selectable title

HMenuSelectableTitle::HMenuSelectableTitle(HObject* parent, int32_t id, HCascadingMenuSpec* subMenuSpec)
    : HMenuPopupItem(parent, id, subMenuSpec) {
  // The catalogue's enabling does not reach a title.
  UnsubscribeMail(UI_MAIL_ITEM_STATES, ANY_SENDER);
  m_yOffset = static_cast<int16_t>(Layout("MUF_MENU_LEFT_INDENT"));
  // The base constructor made a right arrow, which is replaced here. The SetWidth below then
  // places the new one by this class's rule; the base constructor could only reach its own
  // SetWidth.
  delete m_arrow;
  m_arrow = new HMenuMark(this, HMenuMark::DOWN_ARROW, 0, 2, kArrowSide, kArrowSide);
  SetCornerRadius(8, 8);
  SetWidth(GetWidth());
  RecolourArrow();
}

void HMenuSelectableTitle::SetWidth(int32_t w) {
  HMenuPopupItem::SetWidth(w);
  if (m_arrow) m_arrow->MoveTo(w - 2 * Layout("MUF_MENU_LEFT_INDENT") - 18, 2);
}

void HMenuSelectableTitle::OnLButtonUp(HMessage& mail) {
  const bool pressed = IsPressed();
  // Skips HMenuPopupItem's version, whose Execute would let the state decide; a title asks for the
  // open state directly.
  HMenuItemElem::OnLButtonUp(mail);
  if (pressed) SetPopupState(new HMenuPopupItemPopup(this));
}

void HMenuSelectableTitle::OnPointerUp(HMessage& mail) {
  const bool pressed = IsPressed();
  HMenuItemElem::OnPointerUp(mail);
  if (pressed) SetPopupState(new HMenuPopupItemPopup(this));
}
