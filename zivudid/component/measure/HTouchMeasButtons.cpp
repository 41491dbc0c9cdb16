/*
 * Turns a release on a touch-pad button into a measurement start and keeps highlights and check
 * marks in step with mails. A list button builds its pop-up container as a sibling and fills it
 * with child buttons; opening it means placing it, laying out a page and only then showing it. A
 * spread child notifies the container, which clears the other highlights, and mails its index to
 * the owning button, which measures that item on later presses. That index must be the item's
 * position in both the id list and the child list, since paging and highlighting rely on it.
 */
#include "zivudid/component/measure/HTouchMeasButtons.h"

#include <algorithm>

#include "src/kernel/HInputQueues.h"
#include "zivudid/component/measure/HMeasDefHelpers.h"
#include "zivudid/component/measure/HMeasMenuFuncPackage.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

constexpr uint8_t kItemOff = 1, kItemDisabled = 2, kItemChecked = 4;
constexpr int32_t kMeasWidth = 146, kMeasHeight = 74, kChildWidth = 154;
constexpr int32_t kContainerWidth = 790, kContainerHeight = 172;
constexpr uint32_t kContainerColour = 0x41412D;
// Children of a page: five to the top row, the rest beside the paging buttons.
constexpr int32_t kChildPitchX = 158, kChildPitchY = 88, kChildrenPerRow = 5;
// A container must end above this line of the pad.
constexpr int32_t kPadBottom = 601;
// The right end of a spread button that opens its list.
constexpr int32_t kListOpener = 50;

// Null when the parent is no widget; PlaceMeasContainer then takes 0, 0 as the origin.
HWidget* ParentOf(const HObject* o) { return dynamic_cast<HWidget*>(o->GetParent()); }

void ShowAsOpen(HWidget* w, bool open) {
  w->SetVisibleFlag(open);
  if (open)
    w->Show();
  else
    w->Hide();
}

}  // namespace

bool StartTouchMeasure(int32_t funcId) {
  // The definition id only decides who takes the measurement; what gets posted is the function id
  // itself.
  const int32_t defId = HMeasMenuFuncPackage::Instance().FindFuncItemByObject(funcId);
  if (CanOfferOperation(defId)) return false;
  // A measurement nobody else takes always starts through the UI centre.
  PostUiInput(funcId, UI_CLICK, 0);
  return true;
}

// ------------------------------------------------------------- command

HMeasCmdButton::HMeasCmdButton(HObject* parent, int32_t x, int32_t y, int32_t funcId, bool showArrow)
    : HFuncTouchPadButton(parent, -1, x, y, kMeasWidth, kMeasHeight, funcId), m_showArrow(showArrow) {
  SetTextAlign(1, 1);
  SubscribeMail(MEAS_TOUCH_MAIL_CHECKED, ANY_SENDER);
  SubscribeMail(UI_MAIL_OFF_STATES, ANY_SENDER);
  HFuncItem item;
  GetFuncItemCatalog().Find(item, funcId);
  if (item.id != FUNC_ITEM_NOT_FOUND) {
    SetText(item.name.c_str());
    // Calls HButtonWithPtn by name, so the SetEnabled override of this class is not run.
    if ((item.flags & kItemDisabled) && !IsDisabled()) HButtonWithPtn::SetEnabled(false);
    if (item.flags & kItemChecked) ShowCheckMark();
    // The bit means "off", so a clear bit lights the button. An item with flags 4 gets both a
    // check mark and the highlight.
    SetHighlighted((item.flags & kItemOff) == 0);
  }
  SetFontGroup("TouchPadButtonMeas");
}

void HMeasCmdButton::ShowCheckMark() {
  m_checked = true;
  Invalidate();
}

void HMeasCmdButton::HideCheckMark() {
  m_checked = false;
  Invalidate();
}

void HMeasCmdButton::SetEnabled(bool enabled) {
  if (enabled == !IsDisabled()) return;
  HFuncTouchPadButton::SetEnabled(enabled);
}

void HMeasCmdButton::OnMail(HMessage& record) {
  if (record.mailId == UI_MAIL_OFF_STATES) {
    // For this mail data carries a pointer to function ids, of which only the first is compared;
    // for the checked mail below it is the function id itself.
    const auto* ids = reinterpret_cast<const int32_t*>(record.data);
    // Only the bits of param above the low byte count: 0x0100 gives 1 and turns the highlight off,
    // 0x00FF gives 0 and turns it on.
    if (ids && ids[0] == GetFuncId()) SetHighlighted((record.param >> 8) == 0);
    return;
  }
  if (record.mailId == MEAS_TOUCH_MAIL_CHECKED) {
    if (record.data != GetFuncId()) return;
    if (record.param != 0) {
      ShowCheckMark();
      // A finished item trades its highlight for the check mark; removing the mark leaves the
      // highlight as it is.
      SetHighlighted(false);
    } else {
      HideCheckMark();
    }
    return;
  }
  HFuncTouchPadButton::OnMail(record);
}

void HMeasCmdButton::OnLButtonUp(HMessage& mail) {
  if (IsPressed()) {
    // Lit before the start, then put out again if nothing was posted to the UI centre. After a
    // post it stays lit until a mail reports the state.
    SetHighlighted(true);
    if (!StartTouchMeasure(GetFuncId())) SetHighlighted(false);
  }
  HButton::OnLButtonUp(mail);
}

// ------------------------------------------------------------ container

HTouchMeasSpreadContainer::HTouchMeasSpreadContainer(HObject* parent, int32_t id, int32_t x, int32_t y)
    : HColorChangableWidget(parent, id, x, y, kContainerWidth, kContainerHeight) {
  SetBackColor(kContainerColour);
  SetStyle(2);
  // The paging buttons fill columns 2 to 4 of the second child row: x = 2 * 158 + 2 = 318, then
  // 476 and 634, at y = 88 + 5 = 93. Two columns stay free there, which with the five above make
  // the seven children of a page.
  auto paging = [this](int32_t id, int32_t px, const char* text) {
    auto* b = new HTouchPadButton(this, id, px, 93, kChildWidth, kMeasHeight);
    b->SetText(Translate(text));
    return b;
  };
  m_prev = paging(MEAS_TOUCH_PREV_ID, 318, "Prev Page");
  m_next = paging(MEAS_TOUCH_NEXT_ID, 476, "Next");
  m_return = paging(MEAS_TOUCH_RETURN_ID, 634, "Return");
  m_return->SetVisibleFlag(true);
}

HTouchMeasSpreadChildButton* HTouchMeasSpreadContainer::MakeChild(int32_t funcId, int32_t index, int32_t ownerFuncId,
                                                                  bool highlighted) {
  return new HTouchMeasSpreadChildButton(this, 0, 0, funcId, index, ownerFuncId, highlighted);
}

// Reached through AddChild because the trace button fills the list after the container is fully
// built; a call from the base constructor would create spread children instead.
HTouchMeasSpreadChildButton* HTouchMeasTraceContainer::MakeChild(int32_t funcId, int32_t index, int32_t ownerFuncId,
                                                                 bool highlighted) {
  return new HTouchMeasTraceChildButton(this, 0, 0, funcId, index, ownerFuncId, highlighted);
}

// The index has to equal the position the child gets in m_children: ShowPage picks children by
// position, ShowPageOf highlights by index. The child starts at 0, 0 and is moved when its page is
// laid out.
void HTouchMeasSpreadContainer::AddChild(int32_t funcId, int32_t index, int32_t ownerFuncId, bool highlighted) {
  m_children.push_back(MakeChild(funcId, index, ownerFuncId, highlighted));
}

// Children are created with id -1, so a release from one matches neither paging id and takes the
// closing branch. Whatever was done here, the record still goes on to the base class.
void HTouchMeasSpreadContainer::OnChildNotify(HChildMessage& record) {
  if (record.mailId == WN_LEFT_RELEASE) {
    if (record.senderId == MEAS_TOUCH_PREV_ID) {
      ShowPage(m_first - MEAS_TOUCH_PER_PAGE);
    } else if (record.senderId == MEAS_TOUCH_NEXT_ID) {
      ShowPage(m_first + MEAS_TOUCH_PER_PAGE);
    } else {
      // Return, or a measurement chosen: the list closes.
      SetVisibleFlag(false);
      Hide();
    }
  } else if (record.mailId == MEAS_TOUCH_CHILD_CHOSEN) {
    for (HTouchMeasSpreadChildButton* child : m_children)
      if (child->GetIndex() != record.data) child->SetHighlighted(false);
  }
  HColorChangableWidget::OnChildNotify(record);
}

void HTouchMeasSpreadContainer::Show() {
  NotifyParent(MEAS_TOUCH_CONTAINER_SHOWN, 0, 0);
  HColorChangableWidget::Show();
  MoveToBack();  // the last sibling draws on top
  m_open = true;
}

void HTouchMeasSpreadContainer::Hide() {
  NotifyParent(MEAS_TOUCH_CONTAINER_HIDDEN, 0, 0);
  HColorChangableWidget::Hide();
  m_open = false;
}

void HTouchMeasSpreadContainer::ShowPageOf(int32_t index) {
  // Integer division rounds down to the start of the page: index 9 gives 9 / 7 * 7 = 7.
  ShowPage(index / MEAS_TOUCH_PER_PAGE * MEAS_TOUCH_PER_PAGE);
  for (HTouchMeasSpreadChildButton* child : m_children) child->SetHighlighted(child->GetIndex() == index);
}

void HTouchMeasSpreadContainer::ShowPage(int32_t first) {
  const auto n = static_cast<int32_t>(m_children.size());
  // Hiding all children first means that those of the previous page cannot stay visible under the
  // new one.
  for (HTouchMeasSpreadChildButton* child : m_children) ShowAsOpen(child, false);
  // The inner max keeps the upper bound at 0 for an empty list, as std::clamp needs bounds in
  // order.
  m_first = std::clamp(first, 0, std::max(n - 1, 0));
  int32_t end = std::min(m_first + MEAS_TOUCH_PER_PAGE, n);
  // Nine is the limit because items 7 and 8 land on the places of the Prev and Next buttons, which
  // are hidden when all items show; a tenth would cover Return. With 10 items, paging starts and
  // the second page holds three.
  if (n < 10) {
    // A short list fits on one page.
    m_first = 0;
    end = n;
  }
  for (int32_t i = m_first; i < end; ++i) {
    const int32_t k = i - m_first;
    HTouchMeasSpreadChildButton* child = m_children[static_cast<size_t>(i)];
    child->MoveTo((k % kChildrenPerRow) * kChildPitchX + 2, (k / kChildrenPerRow) * kChildPitchY + 5);
    ShowAsOpen(child, true);
  }
  ShowAsOpen(m_prev, m_first > 0);
  ShowAsOpen(m_next, end != n);
}

// The parent's offset cancels out vertically. For a button 74 high and a container 172 high, a
// button at y 349 ends the list at 349 + 74 + 5 + 172 = 600, so it goes below at 428; at y 350 the
// sum is 601 and it goes above, at 350 - 172 - 5 = 173.
void PlaceMeasContainer(HWidget* button, HWidget* container) {
  const HWidget* parent = ParentOf(button);
  const int32_t parentY = parent ? parent->GetY() : 0, parentX = parent ? parent->GetX() : 0;
  const int32_t below = button->GetY() - parentY + button->GetHeight() + 5;
  const int32_t y = parentY + below + container->GetHeight() >= kPadBottom
                        ? button->GetY() - parentY - container->GetHeight() - 5
                        : below;
  container->SetGeometry(parentX + 5, parentY + y, container->GetWidth(), container->GetHeight());
}

// ---------------------------------------------------------------- lists

HTouchMeasSpreadButton::HTouchMeasSpreadButton(HObject* parent, int32_t x, int32_t y, const int32_t* ids,
                                               int32_t count, int32_t funcId)
    : HMeasCmdButton(parent, x, y, funcId, false),
      m_container(new HTouchMeasSpreadContainer(parent, -1, 0, 0)) {
  m_container->SetVisibleFlag(false);
  // A null id array gives an empty list. Item 0 is the current one at first, so its child starts
  // highlighted.
  for (int32_t i = 0; ids && i < count; ++i) {
    m_ids.push_back(ids[i]);
    m_container->AddChild(ids[i], i, funcId, i == m_current);
  }
  SetTextAlign(0, 0);
  SubscribeMail(MEAS_TOUCH_MAIL_CURRENT, ANY_SENDER);
  SetFontGroup("TouchPadButtonMeasSmall");
}

void HTouchMeasSpreadButton::OnMail(HMessage& record) {
  // The index is stored unchecked; OnLButtonUp tests it against m_ids before using it.
  if (record.mailId == MEAS_TOUCH_MAIL_CURRENT && record.data == GetFuncId()) m_current = record.param;
  HMeasCmdButton::OnMail(record);
}

void HTouchMeasSpreadButton::SetParent(HObject* parent) {
  HMeasCmdButton::SetParent(parent);
  // The container is a sibling, not a child, so it has to be moved to the new parent separately.
  m_container->SetParent(parent);
}

void HTouchMeasSpreadButton::OnLButtonUp(HMessage& mail) {
  if (!IsPressed()) return;
  HButton::OnLButtonUp(mail);
  const int32_t x = PointerX(mail) - GetX(), y = PointerY(mail) - GetY();
  // With a width of 146 the measuring part ends at 96: a release at x 95 measures the current
  // item, one at x 96 opens the list.
  if (!(x >= 0 && x < GetWidth() - kListOpener && y >= 0 && y < GetHeight())) {
    OpenList();
    return;
  }
  SetHighlighted(true);
  if (m_current >= 0 && m_current < static_cast<int32_t>(m_ids.size()))
    StartTouchMeasure(m_ids[static_cast<size_t>(m_current)]);
}

// The list at the page of an item, that item highlighted.
void OpenMeasList(HWidget* button, HTouchMeasSpreadContainer* list, int32_t index) {
  PlaceMeasContainer(button, list);
  list->ShowPageOf(index);
  list->SetVisibleFlag(true);
  list->Show();
}

void HTouchMeasSpreadButton::OpenList() { OpenMeasList(this, m_container, m_current); }

HTouchMeasTraceButton::HTouchMeasTraceButton(HObject* parent, int32_t x, int32_t y, const int32_t* ids,
                                             int32_t count, int32_t funcId)
    : HMeasCmdButton(parent, x, y, funcId, false), m_container(new HTouchMeasTraceContainer(parent, -1, 0, 0)) {
  m_container->SetVisibleFlag(false);
  for (int32_t i = 0; ids && i < count; ++i) {
    m_ids.push_back(ids[i]);
    m_container->AddChild(ids[i], i, funcId, false);
  }
  SetShowArrow(true);
}

void HTouchMeasTraceButton::OnMail(HMessage& record) {
  // The off-state mail is dealt with entirely here and never reaches HMeasCmdButton, so it does
  // not change this button's own highlight.
  if (record.mailId != UI_MAIL_OFF_STATES) {
    HMeasCmdButton::OnMail(record);
    return;
  }
  if ((record.param >> 8) != 0 && m_container->IsShown()) {
    // The list stays open, with no item marked.
    for (HTouchMeasSpreadChildButton* child : m_container->GetChildren()) child->SetHighlighted(false);
    return;
  }
  const auto* ids = reinterpret_cast<const int32_t*>(record.data);
  if (!ids) return;
  // The position in m_ids serves as child index, as the constructor fills both in the same order.
  // An id listed twice resolves to its first place.
  const auto at = std::find(m_ids.begin(), m_ids.end(), ids[0]);
  if (at != m_ids.end()) {
    OpenMeasList(this, m_container, static_cast<int32_t>(at - m_ids.begin()));
  } else if (m_container->IsOpen()) {
    m_container->SetVisibleFlag(false);
    m_container->Hide();
  }
}

void HTouchMeasTraceButton::SetParent(HObject* parent) {
  HMeasCmdButton::SetParent(parent);
  m_container->SetParent(parent);
}

void HTouchMeasTraceButton::OnLButtonUp(HMessage& mail) {
  if (!IsPressed()) return;
  HButton::OnLButtonUp(mail);
  PlaceMeasContainer(this, m_container);
  // Opens at the first page whatever was shown before, and leaves the children's highlights alone,
  // unlike ShowPageOf.
  m_container->ShowPage(0);
  m_container->SetVisibleFlag(true);
  m_container->Show();
}

// -------------------------------------------------------------- children

HTouchMeasSpreadChildButton::HTouchMeasSpreadChildButton(HObject* container, int32_t x, int32_t y, int32_t funcId,
                                                         int32_t index, int32_t ownerFuncId, bool highlighted)
    : HFuncTouchPadButton(container, -1, x, y, kChildWidth, kMeasHeight, funcId),
      m_index(index),
      m_ownerFuncId(ownerFuncId) {
  HFuncItem item;
  GetFuncItemCatalog().Find(item, funcId);
  if (item.id != FUNC_ITEM_NOT_FOUND) SetText(item.name.c_str());
  SetHighlighted(highlighted);
}

void HTouchMeasSpreadChildButton::OnLButtonUp(HMessage& mail) {
  if (IsPressed()) {
    // A child already lit skips the notification, as the others are dark by then, but still starts
    // its measurement and publishes its index.
    if (!IsHighlighted()) {
      SetHighlighted(true);
      NotifyParent(MEAS_TOUCH_CHILD_CHOSEN, 0, m_index);
    }
    StartTouchMeasure(GetFuncId());
    // The owner (and anyone else showing this list) remembers the choice.
    PublishMail(MEAS_TOUCH_MAIL_CURRENT, static_cast<uint16_t>(m_index), m_ownerFuncId);
  }
  HButton::OnLButtonUp(mail);
}

// Posts directly instead of asking StartTouchMeasure, and neither notifies the container nor
// publishes an index; the trace button follows the running item through the off-state mail.
void HTouchMeasTraceChildButton::OnLButtonUp(HMessage& mail) {
  if (IsPressed()) {
    SetHighlighted(true);
    PostUiInput(GetFuncId(), UI_CLICK, 0);
  }
  HButton::OnLButtonUp(mail);
}
