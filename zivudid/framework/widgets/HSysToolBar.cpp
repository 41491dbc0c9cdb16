/*
 * Lays out a strip of icon buttons that grows from a fixed corner, and moves what does not fit
 * into a popup above it. Adding a button or bringing one into view changes the button list and
 * then calls Relayout; the layout decides which buttons the bar shows and whether an expand arrow
 * is needed. While the popup is open it is the parent of the overflowing buttons, and its
 * destructor hands them back, so it has to be closed before a new layout or the end of the bar. A
 * list of living bars lets the static dialog calls hide and restore each bar that a dialog covers.
 */
#include "zivudid/framework/widgets/HSysToolBar.h"

#include <algorithm>
#include <utility>

#include "src/kernel/HInputMails.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

// The function id that BringIntoView takes as no function at all, so that such a request ends at
// once.
constexpr int32_t kNotFound = -10;

bool IsPress(int32_t code) { return code == WN_LEFT_PRESS || code == WN_TOUCH_PRESS; }

// A local static exists from the first call on, so a bar can register whatever the order in which
// global objects are built.
std::vector<HSysToolBar*>& Bars() {
  static std::vector<HSysToolBar*> bars;
  return bars;
}

}  // namespace

// ------------------------------------------------------------------- bar

HSysToolBar::HSysToolBar(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t buttonWidth, int32_t rowHeight)
    : HToolBar(parent, id, x, y, 0, 1, buttonWidth, rowHeight),
      m_visibleCount(static_cast<int16_t>(std::max(Layout("MUF_SYSRES_TOOLBUTTON_NUM"), 2))) {
  // Backward layout grows from the anchor corner. The visible count set above, at least 2, is a
  // limit that LayoutForward reads; LayoutBackward replaces it with the number it really placed.
  SetForward(false);
  Bars().push_back(this);
}

HSysToolBar::~HSysToolBar() {
  // Leaves the list first, so that no dialog call reaches a bar that is being taken apart. The
  // popup must go while the button list still exists, because its destructor walks that list.
  std::erase(Bars(), this);
  ClosePopup();
  DeleteExpandButton();
}

void HSysToolBar::DialogShown(const HGraphObject* dialog) {
  if (!dialog || !dialog->IsShown()) return;
  const HRect covers = dialog->ShapeRegion().GetExtents();
  for (HSysToolBar* bar : Bars()) {
    // A dialog may be announced more than once; a second entry would serve no purpose, since
    // DialogGone removes by value.
    if (std::find(bar->m_coveringDialogs.begin(), bar->m_coveringDialogs.end(), dialog) !=
        bar->m_coveringDialogs.end())
      continue;
    if (bar->m_coveringDialogs.empty()) {
      if (!bar->IsShown()) continue;
      // The place is noted while the bar still stands there. Later dialogs are tested against this
      // note, because a bar that already stepped aside is hidden and would fail the shown test.
      bar->m_placeWhenStepping = bar->ShapeRegion().GetExtents();
    }
    if (!covers.Overlaps(bar->m_placeWhenStepping)) continue;
    // The first covering dialog does the hiding; further ones are just added, and the bar returns
    // when the list is empty again.
    if (bar->m_coveringDialogs.empty()) {
      bar->ClosePopup();
      bar->Hide();
    }
    bar->m_coveringDialogs.push_back(dialog);
  }
}

void HSysToolBar::DialogGone(const HGraphObject* dialog) {
  for (HSysToolBar* bar : Bars()) {
    // Nothing erased means this dialog never made the bar step aside, so the bar must not be shown
    // on its account. With two covering dialogs, the first to go leaves one entry and the bar
    // stays hidden.
    if (std::erase(bar->m_coveringDialogs, dialog) == 0 || !bar->m_coveringDialogs.empty()) continue;
    bar->Show();
  }
}

void HSysToolBar::DeleteExpandButton() {
  // Deleting null does nothing, so layouts may call this whether or not an arrow exists; the reset
  // to null keeps later picture changes off a deleted button.
  delete m_expand;
  m_expand = nullptr;
}

void HSysToolBar::ClosePopup() {
  delete m_popup;
  m_popup = nullptr;
}

void HSysToolBar::HideButton(HToolButton* b) {
  b->Hide();
  // A button that still counted as shown with the bar as its parent would be left out by the
  // popup's Layout.
  b->SetShownFlag(false);
}

void HSysToolBar::CreateExpandButton(int32_t x, int32_t y) {
  m_expand = new HToolButton(this, SYSBAR_EXPAND_BUTTON_ID, x, y, Layout("MUF_SYSRES_TOOLBUTTON_WIDTH"),
                             Layout("MUF_SYSRES_TOOLBUTTON_HEIGHT"));
  m_expand->SetPictureName("Expand_SysToolBar");
  m_expand->SetToolTipText(Translate("expandable arrow"));
  m_expand->SetToolTipPlacement(2);
  m_expand->Show();
}

namespace {

// A button that is not a function button has no place of its own and counts as ordinary.
HSysIconPlace PlaceOf(const HToolButton* b) {
  const auto* f = dynamic_cast<const HFuncToolButton*>(b);
  return f ? f->GetPlace() : HSysIconPlace::kOrdinary;
}

bool Resting(const HToolButton* b) { return PlaceOf(b) == HSysIconPlace::kResting; }

}  // namespace

void HSysToolBar::AddButtonBySpec(const HToolButtonSpec& spec) {
  HToolButton* button = spec.CreateButton();
  if (!button) return;
  button->SetHeight(m_rowHeight);
  size_t at = m_buttons.size();
  // A resting icon goes to the very end, another one in front of the resting ones there. With A,
  // B, R1, R2 where the last two rest, an ordinary C goes in at index 2 and a resting R3 at index
  // 4.
  if (!Resting(button))
    while (at > 0 && Resting(m_buttons[at - 1])) --at;
  Insert(button, static_cast<int32_t>(at));
  Relayout();
}

void HSysToolBar::LayoutForward() {
  DeleteExpandButton();
  if (m_buttons.empty()) {
    SetWidth(m_buttonWidth + 1);
    SetHeight(0);
    return;
  }
  for (HToolButton* b : m_buttons) HideButton(b);
  // When there are too many buttons, the arrow takes one of the allowed places: with 6 buttons and
  // a limit of 4, three are shown. The clamps keep a count of -1, left by an empty backward
  // layout, from turning into a huge unsigned number.
  const size_t n = m_buttons.size() > static_cast<size_t>(std::max<int16_t>(m_visibleCount, 0))
                       ? static_cast<size_t>(std::max(m_visibleCount - 1, 0))
                       : m_buttons.size();
  const int32_t m = Layout("MUF_TOOLBUTTON_H_MARGIN");
  int32_t x = 0;
  for (size_t i = 0; i < n; ++i) {
    m_buttons[i]->MoveTo(x, 0);
    m_buttons[i]->Show();
    x += m_buttons[i]->GetWidth() + m;
  }
  if (n < m_buttons.size()) {
    CreateExpandButton(x + m, (m_rowHeight - 24) / 2);
    SetWidth(x + m + m_expand->GetWidth());
  } else {
    SetWidth(x);
  }
  SetHeight(m_rowHeight);
}

void HSysToolBar::LayoutBackward() {
  // Remembered before closing, so that an open popup can be built again for the new set of hidden
  // buttons. Closing also brings the borrowed buttons back before they are measured and placed.
  const bool wasOpen = m_popup != nullptr;
  ClosePopup();
  DeleteExpandButton();
  if (m_buttons.empty()) {
    SetWidth(m_buttonWidth + 1);
    SetHeight(0);
    MoveTo(m_anchorX, m_anchorY);
    // Marks the empty bar; TogglePopup refuses to open on a negative count.
    m_visibleCount = -1;
    return;
  }
  for (HToolButton* b : m_buttons) {
    if (b->GetParent() != this) b->SetParent(this);
    HideButton(b);
  }
  const int32_t m = Layout("MUF_TOOLBUTTON_H_MARGIN"), maxRows = std::max(Layout("MUF_Visible_SysToolButton_RowNum"), 1);
  const size_t count = m_buttons.size();
  // The buttons in the order they take places: in button order, but where the
  // bar overflows the resting ones go behind the arrow first, then the last
  // ordinary ones, and the others move up into the places they leave.
  std::vector<HToolButton*> order = m_buttons;
  size_t next = 0;
  int32_t rows = 0, widest = 0;
  // Works out how many buttons fit, without moving any. With a maximum width of 100, buttons of
  // 28, a margin of 2 and two rows, each row takes 3 of 8 buttons. As 6 is too few, the last row
  // is counted again behind a 24 wide arrow: 26, 56, 86 leaves room for 2, so next ends at 5.
  const auto fill = [&] {
    // Fill rows in that order, at most maxRows of them.
    next = 0;
    rows = 0;
    widest = 0;
    size_t lastRowStart = 0;
    while (next < count && rows < maxRows) {
      lastRowStart = next;
      int32_t x = 0;
      // A row takes at least one button, however wide, so that the walk ends.
      while (next < count && (x == 0 || x + order[next]->GetWidth() + m <= m_maxWidth))
        x += order[next++]->GetWidth() + m;
      widest = std::max(widest, x);
      ++rows;
    }
    if (next < count) {
      // The last row again, leaving room for the expand button at its left.
      next = lastRowStart;
      int32_t x = Layout("MUF_SYSRES_TOOLBUTTON_WIDTH") + m;
      while (next < count && x + order[next]->GetWidth() + m <= m_maxWidth) x += order[next++]->GetWidth() + m;
      widest = std::max(widest, x);
    }
  };
  fill();
  if (next < count) {
    std::vector<bool> behind(count, false);
    // Resting icons are marked from the end, then ordinary ones from the end, until enough are
    // marked. If A, B, R, C, D, E must lose two, R goes first and then E.
    size_t left = count - next;
    for (HSysIconPlace goes : {HSysIconPlace::kResting, HSysIconPlace::kOrdinary})
      for (size_t i = count; i-- > 0 && left > 0;)
        if (PlaceOf(m_buttons[i]) == goes) {
          behind[i] = true;
          --left;
        }
    // Two passes keep the button order within the front group and within the group behind. The
    // fill runs again because the buttons that moved up may differ in width, which changes how
    // many fit.
    order.clear();
    for (bool back : {false, true})
      for (size_t i = 0; i < count; ++i)
        if (behind[i] == back) order.push_back(m_buttons[i]);
    fill();
  }
  const size_t shown = next;
  SetWidth(widest);
  SetHeight(m_rowHeight * rows);
  // Taking the size off the anchor keeps the bottom right corner still while the bar grows up and
  // to the left.
  MoveTo(m_anchorX - widest, m_anchorY - m_rowHeight * rows);
  // The first button at the bottom right; rows upwards without a gap.
  int32_t right = widest, y = (rows - 1) * m_rowHeight;
  for (size_t i = 0; i < shown; ++i) {
    HToolButton* b = order[i];
    const int32_t w = b->GetWidth();
    right -= w + m;
    // The row is used up, so the next one starts a row higher at the right edge. With a widest row
    // of 90 and steps of 30, the places are 60, 30 and 0, and the fourth button wraps to 60.
    if (right < 0) {
      right = widest - (w + m);
      y -= m_rowHeight;
    }
    b->MoveTo(right, y);
    b->Show();
  }
  if (shown < count) {
    // After the loop y belongs to the topmost row filled, whose left end the second count kept
    // free for the arrow.
    CreateExpandButton(0, y);
    if (wasOpen) {
      // TogglePopup takes the popup's height from this count, so it has to be current before the
      // popup opens again.
      m_visibleCount = static_cast<int16_t>(shown);
      TogglePopup();
    }
  }
  m_visibleCount = static_cast<int16_t>(shown);
}

void HSysToolBar::TogglePopup() {
  if (m_popup) {
    ClosePopup();
    if (m_expand) m_expand->SetPictureName("Expand_SysToolBar");
    return;
  }
  const int32_t item = Layout("MUF_MENU_ITEM_HEIGHT"), m = Layout("MUF_TOOLBUTTON_H_MARGIN");
  // One row for each button the bar does not show: 8 buttons with 5 shown, an item height of 30
  // and a margin of 2 give 3 * 32 = 96. The popup's bottom then lies one pixel above the bar.
  const int32_t h = (static_cast<int32_t>(m_buttons.size()) - m_visibleCount) * (item + m);
  if (m_visibleCount < 0 || h <= 0) return;
  HObject* layer = GetParent();
  const HGraphObject* origin = AsGraphObject(layer);
  // The layer's own origin is taken off below, since the popup is placed relative to its parent.
  const int32_t ox = origin ? origin->GetX() : 0, oy = origin ? origin->GetY() : 0;
  const int32_t x = (m_forward ? GetX() + GetWidth() : GetX()) - ox;
  m_popup = new HSysPopupToolBar(this, layer, x, GetY() - h - 1 - oy, GetWidth(), h, static_cast<int16_t>(m));
  m_popup->Layout();
  m_popup->Show();
  if (m_expand) m_expand->SetPictureName("Retract_SysToolBar");
}

void HSysToolBar::BringIntoView(int32_t funcId) {
  if (funcId == kNotFound || m_buttons.empty()) return;
  auto it = std::find_if(m_buttons.begin(), m_buttons.end(), [funcId](HToolButton* b) {
    auto* f = dynamic_cast<HFuncToolButton*>(b);
    return f && f->GetFuncId() == funcId;
  });
  if (it == m_buttons.end()) return;
  HToolButton* button = *it;
  // A button in the open popup is shown too, so the parent has to be checked as well.
  const auto shownHere = [&] { return button->IsShown() && button->GetParent() == this; };
  if (shownHere()) return;
  // Asked to be seen, an icon no longer merely rests: it can move up past
  // the others.
  if (auto* f = dynamic_cast<HFuncToolButton*>(button); f && f->GetPlace() == HSysIconPlace::kResting)
    f->SetPlace(HSysIconPlace::kOrdinary);
  // An open popup would be rebuilt by every Relayout in the loop, and would still hold the button.
  if (m_popup) TogglePopup();
  // Moves one place at a time, so the button passes no more neighbours than it must. With three
  // places for A, B, C, D, E, asking for E gives A, B, C, E, D and then A, B, E, C, D, where it
  // stops.
  for (size_t at = static_cast<size_t>(it - m_buttons.begin()); at > 0 && !shownHere(); --at) {
    std::swap(m_buttons[at], m_buttons[at - 1]);
    Relayout();
  }
}

void HSysToolBar::OnMail(HMessage& record) {
  switch (record.mailId) {
    case SYSBAR_BRING_INTO_VIEW: BringIntoView(static_cast<int32_t>(record.data)); return;
    case SYSBAR_TOGGLE_POPUP: TogglePopup(); return;
    case SYSBAR_ASK_Y: record.result = GetY(); return;
    default: HToolBar::OnMail(record); return;
  }
}

void HSysToolBar::OnChildMail(HChildMessage& record) {
  // The arrow is not in the button list, so its other mails end here instead of going to HToolBar.
  if (record.senderId == SYSBAR_EXPAND_BUTTON_ID) {
    if (record.mailId == WN_CLICK) TogglePopup();
    return;
  }
  HToolBar::OnChildMail(record);
}

void HSysToolBar::OnChildNotify(HChildMessage& record) {
  if (record.senderId == SYSBAR_EXPAND_BUTTON_ID && IsPress(record.mailId)) {
    TogglePopup();
    return;
  }
  HToolBar::OnChildNotify(record);
}

// ----------------------------------------------------------------- popup

HSysPopupToolBar::HSysPopupToolBar(HSysToolBar* owner, HObject* layer, int32_t x, int32_t y, int32_t width,
                                   int32_t height, int16_t rowGap)
    : HWidget(layer, -2, x, y, width, height), m_owner(owner), m_rowGap(rowGap) {
  CreateChildMailQueue(32);
}

HSysPopupToolBar::~HSysPopupToolBar() {
  // The layer may delete the popup before the bar does; without this the bar would keep a dead
  // pointer and delete it again.
  if (m_owner->m_popup == this) m_owner->m_popup = nullptr;
  // The buttons are just borrowed. They must leave before the base destructor runs, or they would
  // go with this widget as its children while the bar still lists them.
  for (HToolButton* b : m_owner->Buttons()) {
    if (b->GetParent() != this) continue;
    b->Hide();
    b->SetShownFlag(false);
    b->SetParent(m_owner);
  }
}

void HSysPopupToolBar::Layout() {
  const auto& buttons = m_owner->Buttons();
  // The leading :: is needed, because the member Layout hides the global function of that name.
  const int32_t step = ::Layout("MUF_MENU_ITEM_HEIGHT") + m_rowGap;
  int32_t y = 0;
  // The buttons the bar's row does not show, in button order.
  for (HToolButton* b : buttons) {
    // Goes by what is shown, not by index: after resting icons were moved behind, the bar's
    // buttons need not be the first ones in the list.
    if (b->GetParent() == m_owner && b->IsShown()) continue;
    if (b->GetParent() != this) b->SetParent(this);
    b->MoveTo(0, y);
    y += step;
    b->Show();
  }
}

// Closing deletes this popup, and the callers are its own handlers, so it sends the bar a mail
// instead of calling TogglePopup directly.
void HSysPopupToolBar::AskClose() { PostMail(m_owner->GetObjectId(), SYSBAR_TOGGLE_POPUP, 0, 0); }

void HSysPopupToolBar::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK) {
    AskClose();
    return;
  }
  HWidget::OnChildMail(record);
}

intptr_t HSysPopupToolBar::OnMouseButton(HMessage& mail) {
  // The popup claims every press while it is shown, wherever it lands.
  if (!IsShown()) return 0;
  // Other mouse mails that come here are claimed as well, but do not ask for closing.
  if (mail.mailId == INPUT_MAIL_LEFT_BUTTON || mail.mailId == INPUT_MAIL_RIGHT_BUTTON) AskClose();
  return 1;
}
