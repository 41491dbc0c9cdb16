/*
 * Implements a check box, a radio button and the group box that keeps one radio button chosen.
 * Both buttons derive a draw state from their flags and load the icon named for it, so a change of
 * flag or enabling has to be followed by UpdateIcon. A check box changes itself and tells its
 * parent, whereas a radio button just reports the click and leaves the selecting to the group box.
 * The group box uses m_focusedChild both as focus target and as the checked button, switches
 * buttons through visitors, and tells its parent the new 1-based index.
 */
#include "zivudid/framework/widgets/HCheckBox.h"

#include <algorithm>

#include "src/kernel/HInputMails.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"

namespace {

constexpr uint16_t kLogRadioSelected = 16, kLogRadioUnselected = 17, kLogChecked = 18, kLogUnchecked = 19;
constexpr int32_t kCursorHand = 4;

// Gives null for a state out of range as well as for the unused states 4 to 7.
const char* StateName(const char* const names[12], int32_t state) {
  return state >= 0 && state < 12 ? names[state] : nullptr;
}

// Indexed by draw state, so the order must follow CheckedState. The checked half runs normal,
// sink, float, disable, which is not the order of the first half.
constexpr const char* kCheckNames[12] = {"CheckBox_Normal",          "CheckBox_Disable",         "CheckBox_Float",
                                         "CheckBox_Sink",            nullptr,                    nullptr,
                                         nullptr,                    nullptr,                    "CheckBox_Normal_Selected",
                                         "CheckBox_Sink_Selected",   "CheckBox_Float_Selected", "CheckBox_Disable_Selected"};
constexpr const char* kRadioNames[12] = {
    "RadioButton_Normal", "RadioButton_Disable", "RadioButton_Float", "RadioButton_Sink",
    nullptr,              nullptr,               nullptr,             nullptr,
    "RadioButton_Normal_Selected", "RadioButton_Sink_Selected", "RadioButton_Float_Selected",
    "RadioButton_Disable_Selected"};

// Draw state of a control with a checked look: 8..11 stand for 0, 3, 2, 1
// while checked.
int32_t CheckedState(HWidget* w, bool checked, bool pressed) {
  // The order of the tests is the priority: a checked control that is disabled while pressed and
  // hovered gives 11, not 9 or 10.
  if (w->IsDisabled()) return checked ? 11 : 1;
  if (pressed) return checked ? 9 : 3;
  if (w->IsHover() || w->IsHighlighted()) return checked ? 10 : 2;
  return checked ? 8 : 0;
}

// The state picture as icon, centred vertically when it exists.
void ApplyStateIcon(HLabel* label, const char* name) {
  // The name is set first so that the height below is that of the new picture. A label of 30 with
  // an icon of 16 puts it at 7.
  label->SetIconName(name, HColorRoleLib::Instance().GetColor(384, 0));
  if (HImage* icon = label->GetIconImage())
    label->SetIconOffset(label->GetIconX(), static_cast<int16_t>((label->GetHeight() - icon->GetHeight()) / 2));
}

void SetupChoice(HLabel* label) {
  label->SetFocusable();
  label->SetCursorShape(kCursorHand);
  label->SetTextAlign(0, 1);
}

}  // namespace

// --------------------------------------------------------------- check box

HCheckBox::HCheckBox(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HLabel(parent, id, x, y, width, height),
      m_gap(static_cast<int16_t>(HLayoutInfoFile::Instance().GetValue("MUF_CHECKBOX_TEXT_INTERVAL"))) {
  SetupChoice(this);
  // A virtual call from a constructor stays in the class being built, so the first icon comes from
  // HCheckBox::GetDrawState even in a derived object.
  UpdateIcon();
}

int32_t HCheckBox::GetDrawState() { return CheckedState(this, m_checked, m_pressed); }

void HCheckBox::GetTextOrigin(int32_t& x, int32_t& y, const char* text) {
  // Text begins after the icon and the gap: m_x 10, icon offset 0, icon width 16 and gap 4 give 36
  // - 6 = 30.
  x = m_x + m_iconX + IconWidth() + m_gap;
  y = m_y + GetHeight() / 2 - LineHeight() / 2;
}

// Subtracts the same three parts that GetTextOrigin adds, so both have to change together.
int32_t HCheckBox::GetTextAreaWidth() { return GetWidth() - m_gap - m_iconX - IconWidth(); }

void HCheckBox::UpdateIcon() { ApplyStateIcon(this, StateName(kCheckNames, GetDrawState())); }

// Silent setter: it neither tells the parent nor logs, unlike Toggle and SetAndTell.
void HCheckBox::SetCheck(bool checked) {
  m_checked = checked;
  UpdateIcon();
}

// Flips and logs but does not tell the parent; its callers send WN_CHECK_TOGGLED themselves
// afterwards, so that the mail carries the new state.
void HCheckBox::Toggle() {
  m_checked = !m_checked;
  UpdateIcon();
  LogOperation(m_checked ? kLogChecked : kLogUnchecked, reinterpret_cast<intptr_t>(GetText()));
}

// Tells and logs even when the state stays the same: '+' on a checked box sends 1 again.
void HCheckBox::SetAndTell(bool checked) {
  m_checked = checked;
  UpdateIcon();
  NotifyParentAsync(WN_CHECK_TOGGLED, m_checked ? 1 : 0, reinterpret_cast<intptr_t>(this));
  LogOperation(m_checked ? kLogChecked : kLogUnchecked, reinterpret_cast<intptr_t>(GetText()));
}

void HCheckBox::OnKey(HMessage& key) {
  // Keys count only while the box itself has the focus and no child of it does; the rest go on to
  // HLabel.
  if (key.mailId == INPUT_MAIL_KEY && m_focused && !m_focusedChild) {
    switch (KeyCodeOf(key)) {
      case KEY_SPACE:
        Toggle();
        NotifyParentAsync(WN_CHECK_TOGGLED, m_checked ? 1 : 0, reinterpret_cast<intptr_t>(this));
        return;
      case '+': case '=':
        SetAndTell(true);
        return;
      case '-': case '_':
        SetAndTell(false);
        return;
      default:
        break;
    }
  }
  HLabel::OnKey(key);
}

void HCheckBox::OnMouseEnter(HMessage& mail) {
  HLabel::OnMouseEnter(mail);
  UpdateIcon();
}

void HCheckBox::OnMouseLeave() {
  // Leaving cancels the press, so a later release finds m_pressed false and does not toggle.
  m_pressed = false;
  HLabel::OnMouseLeave();
  UpdateIcon();
}

void HCheckBox::OnLButtonDown(HMessage& mail) {
  m_pressed = true;
  HLabel::OnLButtonDown(mail);
  UpdateIcon();
}

void HCheckBox::OnTouchDown(HMessage& mail) {
  m_pressed = true;
  HLabel::OnTouchDown(mail);
  UpdateIcon();
}

void HCheckBox::Released() {
  const int32_t state = GetDrawState();
  // A disabled box does nothing on release, whether checked (11) or not (1).
  if (state == 1 || state == 11) return;
  if (m_pressed) {
    Toggle();
    NotifyParentAsync(WN_CHECK_TOGGLED, m_checked ? 1 : 0, reinterpret_cast<intptr_t>(this));
  }
  // Toggle has drawn its icon with m_pressed still set, which is the sunk look; clearing the flag
  // and updating again brings the released look.
  m_pressed = false;
  UpdateIcon();
}

// HLabel's release handler is not called, so the parent hears of the click through
// WN_CHECK_TOGGLED.
void HCheckBox::OnLButtonUp(HMessage& mail) { Released(); }
void HCheckBox::OnPointerUp(HMessage& mail) { Released(); }

void HCheckBox::SetEnabled(bool enabled) {
  // The base goes first because the draw state asks IsDisabled.
  HLabel::SetEnabled(enabled);
  UpdateIcon();
}

// ------------------------------------------------------------ radio button

HRadioButton::HRadioButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HLabel(parent, id, x, y, width, height),
      m_gap(HLayoutInfoFile::Instance().GetValue("MUF_RADIOBUTTON_TEXT_INTERVAL")) {
  SetupChoice(this);
  UpdateIcon();
}

void HRadioButton::Accept(HObjectVisitor& visitor) {
  visitor.VisitRadioButton(this);
  HLabel::Accept(visitor);
}

int32_t HRadioButton::GetDrawState() { return CheckedState(this, m_selected, m_pressed); }

void HRadioButton::GetTextOrigin(int32_t& x, int32_t& y, const char* text) {
  x = m_x + m_iconX + IconWidth() + m_gap;
  y = m_y + (GetHeight() - LineHeight()) / 2;
}

int32_t HRadioButton::GetTextAreaWidth() { return GetWidth() - m_gap - m_iconX - IconWidth(); }

void HRadioButton::UpdateIcon() { ApplyStateIcon(this, StateName(kRadioNames, GetDrawState())); }

void HRadioButton::SetSelected(bool selected) {
  if (m_selected == selected) return;
  m_selected = selected;
  UpdateIcon();
}

void HRadioButton::OnMouseEnter(HMessage& mail) {
  HLabel::OnMouseEnter(mail);
  UpdateIcon();
}

void HRadioButton::OnMouseLeave() {
  m_pressed = false;
  HLabel::OnMouseLeave();
  UpdateIcon();
}

void HRadioButton::OnLButtonDown(HMessage& mail) {
  m_pressed = true;
  HLabel::OnLButtonDown(mail);
  UpdateIcon();
}

void HRadioButton::OnTouchDown(HMessage& mail) {
  m_pressed = true;
  HLabel::OnTouchDown(mail);
  UpdateIcon();
}

// Ends a press without selecting the button. The result says whether there was a press, so that
// the callers pass only a real click on to HLabel; it is true for a disabled button too, which
// just skips focus and log.
bool HRadioButton::Released() {
  if (!m_pressed) return false;
  m_pressed = false;
  if (!IsDisabled()) {
    // Focus comes before the log, so a selection made while the focus moves is already in the
    // logged state.
    SetFocus();
    LogOperation(m_selected ? kLogRadioSelected : kLogRadioUnselected, reinterpret_cast<intptr_t>(GetText()));
  }
  UpdateIcon();
  return true;
}

void HRadioButton::OnLButtonUp(HMessage& mail) {
  if (Released()) HLabel::OnLButtonUp(mail);
}

void HRadioButton::OnPointerUp(HMessage& mail) {
  if (Released()) HLabel::OnPointerUp(mail);
}

void HRadioButton::LoseFocus() {
  HLabel::LoseFocus();
  UpdateIcon();
}

void HRadioButton::SetEnabled(bool enabled) {
  HLabel::SetEnabled(enabled);
  UpdateIcon();
}

// The cast holds because HRadioButton::Accept passes itself; no other type may be handed in.
void HRadioButtonSelectedVisitor::VisitRadioButton(HObject* button) {
  static_cast<HRadioButton*>(button)->SetSelected(true);
}
void HRadioButtonUnselectedVisitor::VisitRadioButton(HObject* button) {
  static_cast<HRadioButton*>(button)->SetSelected(false);
}

// --------------------------------------------------------------- group box

namespace {
void Select(HGraphObject* o, bool on) {
  // Null is accepted, so callers can pass m_focusedChild when nothing is checked yet.
  if (!o) return;
  if (on) {
    HRadioButtonSelectedVisitor v;
    o->Accept(v);
  } else {
    HRadioButtonUnselectedVisitor v;
    o->Accept(v);
  }
}
bool IsRadio(HGraphObject* o) { return o && o->GetKind() == 27; }
}  // namespace

HGroupBox::HGroupBox(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                     HCtrlAbstractFactory* factory)
    : HWidget(parent, id, x, y, width, height), m_factory(factory ? factory : HCtrlAbstractFactory::GetFactory(0)) {
  SetFocusable();
  SetFocusStrategy(GetByIndexStrategy());
  m_keepsFocus = false;
  CreateChildMailQueue(32);
  SetBorder(3, 1);
  SetRoundedFlag(false);
}

// Collects the focus indexes of the children afresh on each call, so children added or renumbered
// since are followed. A negative index keeps a child out; 30, 10, 20 becomes 10, 20, 30.
void HGroupBox::RebuildList() {
  m_indexes.clear();
  for (HGraphObject* c : GraphChildren())
    if (c->GetFocusIndex() >= 0) m_indexes.push_back(c->GetFocusIndex());
  std::sort(m_indexes.begin(), m_indexes.end());
}

int32_t HGroupBox::GetCheckedIndex() {
  if (!m_focusedChild) return -1;
  RebuildList();
  auto it = std::find(m_indexes.begin(), m_indexes.end(), m_focusedChild->GetFocusIndex());
  // The position counts from 1: a checked button with focus index 20 among 10, 20, 30 gives 2.
  // With nothing checked or not found it is -1.
  return it == m_indexes.end() ? -1 : static_cast<int32_t>(it - m_indexes.begin()) + 1;
}

void HGroupBox::Tell() {
  // The index travels as 16 unsigned bits, so -1 reaches the parent as 65535.
  NotifyParentAsync(WN_GROUP_CHANGED, static_cast<uint16_t>(GetCheckedIndex()), reinterpret_cast<intptr_t>(this));
}

// Moves the check from the old button to the new one, and the keyboard focus too if the box has
// it. It does not tell the parent.
void HGroupBox::SelectRadio(HGraphObject* button) {
  if (m_focusedChild) {
    Select(m_focusedChild, false);
    if (m_focused) m_focusedChild->LoseFocus();
  }
  m_focusedChild = button;
  Select(button, true);
  if (m_focused && button) button->TakeFocus(GN_FOCUS_REQUEST);
}

void HGroupBox::SetCheckedIndex(int32_t index) {
  // Below 1 clears the choice; an index beyond the list is ignored further down and leaves the
  // choice alone. The parent is not told in either case.
  if (index < 1) {
    if (m_focusedChild) Select(m_focusedChild, false);
    m_focusedChild = nullptr;
    return;
  }
  if (index == GetCheckedIndex()) return;
  RebuildList();
  if (static_cast<int32_t>(m_indexes.size()) < index) return;
  const int32_t wanted = m_indexes[index - 1];
  for (HGraphObject* c : GraphChildren())
    if (c->GetFocusIndex() == wanted) {
      SelectRadio(c);
      return;
    }
}

void HGroupBox::OnChildNotify(HChildMessage& record) {
  auto* child = reinterpret_cast<HGraphObject*>(record.data);
  // The mail id is tested first, since only then is the data looked at as a child.
  if (record.mailId == GN_FOCUS_REQUEST && IsRadio(child)) {
    if (child != m_focusedChild) {
      Select(m_focusedChild, false);
      Select(child, true);
      if (m_focused) {
        if (m_focusedChild) m_focusedChild->LoseFocus();
        m_focusedChild = child;
        child->TakeFocus(GN_FOCUS_REQUEST);
      } else {
        // Set before the request: TakeFocus hands the focus to m_focusedChild, so it has to be the
        // new button by then.
        m_focusedChild = child;
        NotifyParent(GN_FOCUS_REQUEST, 0, reinterpret_cast<intptr_t>(this));
      }
      // Comes after m_focusedChild has changed, because the index sent is worked out from it.
      Tell();
    } else if (!m_focused) {
      // The checked button asked again from outside the box (a click on it,
      // or into an edit it carries): the box takes the focus back to it.
      NotifyParent(GN_FOCUS_REQUEST, 0, reinterpret_cast<intptr_t>(this));
    }
    return;
  }
  if ((record.mailId == WN_LEFT_RELEASE || record.mailId == WN_TOUCH_RELEASE) && IsRadio(child)) {
    Select(child, true);
    // A click that also brought a focus request can tell the parent the same index twice, so the
    // receiver must accept repeats.
    Tell();
    return;
  }
  HWidget::OnChildNotify(record);
}

// Counts the shown children that can take the focus. Equal counts mean that nothing but radio
// buttons can be reached, which decides how focus moves through the box.
void HGroupBox::CountChildren(int32_t& focusable, int32_t& radios) {
  focusable = radios = 0;
  for (HGraphObject* c : GraphChildren())
    if (c->IsShown() && c->CanTakeFocus()) {
      ++focusable;
      if (IsRadio(c)) ++radios;
    }
}

void HGroupBox::StepSelection(HChildMessage& record, bool forward) {
  HGraphObject* next = forward ? NextFocusable() : PrevFocusable();
  if (!next) return;
  if (m_focusedChild) {
    m_focusedChild->LoseFocus();
    Select(m_focusedChild, false);
  }
  m_focusedChild = next;
  next->TakeFocus(record.mailId);
  Select(next, true);
  Tell();
}

void HGroupBox::FocusNext(HChildMessage& record) {
  int32_t focusable = 0, radios = 0;
  CountChildren(focusable, radios);
  // A box of radio buttons alone is one stop: moving to the next control leaves it, while the
  // arrow keys below change the choice. With no focusable child both counts are 0 and the box is
  // passed over as well.
  if (record.mailId == GN_FOCUS_NEXT && focusable == radios) {
    NotifyParent(GN_FOCUS_NEXT, 0, reinterpret_cast<intptr_t>(this));
    return;
  }
  if (record.mailId == GN_FOCUS_RIGHT || record.mailId == GN_FOCUS_DOWN) {
    StepSelection(record, true);
    return;
  }
  HWidget::FocusNext(record);
}

void HGroupBox::FocusPrevious(HChildMessage& record) {
  int32_t focusable = 0, radios = 0;
  CountChildren(focusable, radios);
  if (record.mailId == GN_FOCUS_PREV && focusable == radios) {
    NotifyParent(GN_FOCUS_PREV, 0, reinterpret_cast<intptr_t>(this));
    return;
  }
  // The backward twin of FocusNext: left and up step the choice back.
  if (record.mailId == GN_FOCUS_LEFT || record.mailId == GN_FOCUS_UP) {
    StepSelection(record, false);
    return;
  }
  HWidget::FocusPrevious(record);
}

void HGroupBox::TakeFocus(int32_t code) {
  int32_t focusable = 0, radios = 0;
  CountChildren(focusable, radios);
  // Focus coming back to such a box goes to the checked button, not to one found by position.
  // Mixed or empty boxes, or ones with nothing checked, use the base handling.
  if (focusable > 0 && focusable == radios && m_focusedChild && m_focusedChild->CanTakeFocus()) {
    m_focused = true;
    m_focusedChild->TakeFocus(GN_FOCUS_REQUEST);
    return;
  }
  HWidget::TakeFocus(code);
}

void HGroupBox::SetText(const char* text) {
  SetFontGroup("GroupBox");
  SetTextImpl(text);
  const int32_t margin = HLayoutInfoFile::Instance().GetValue("GroupBox_Label_Margin");
  // The inset is at least 5: a rounded corner of 12 gives 12, one of 3 gives 5.
  const int32_t c = IsRounded() && RadiusX() >= 5 ? RadiusX() : 5;
  // Text of 80 with margin 6 wants 92; a box of 200 with inset 5 allows 185, so 92 is taken.
  const int32_t w = std::min(m_textWidth + 2 * margin, GetWidth() - 2 * c - 5);
  if (!m_title) {
    m_title = m_factory->CreateLabel(this, 0, c, 0, w, LineHeight());
    // Used when the factory makes no label.
    if (!m_title) m_title = new HLabel(this, 0, c, 0, w, LineHeight());
    m_title->SetTextAlign(1, 1);
  } else {
    m_title->SetWidth(w);
  }
  m_title->SetHeight(2 * m_textHeight);
  m_title->SetFontGroup("GroupBox");
  m_title->SetColoredText(static_cast<uint32_t>(HLayoutInfoFile::Instance().GetValue("Dialog_Title_Color")), text);
}

void HGroupBox::ShowTitle(bool show) {
  // Has no effect before the first SetText, which creates the title.
  if (!m_title) return;
  if (show) {
    m_title->SetVisibleFlag(true);
    m_title->Show();
  } else {
    m_title->Hide();
    m_title->SetVisibleFlag(false);
  }
}

void HGroupBox::SetRoundedFlag(bool flag) {
  HWidget::SetRoundedFlag(flag);
  // Runs after the base call because the layout reads the new rounded flag.
  LayoutTitle();
}

void HGroupBox::SetGroupCornerRadius(int32_t x, int32_t y) {
  SetCornerRadius(x, y);
  LayoutTitle();
}

void HGroupBox::LayoutTitle() {
  if (!m_title || !m_title->GetText() || !m_title->GetText()[0]) return;
  const int32_t margin = HLayoutInfoFile::Instance().GetValue("GroupBox_Label_Margin");
  // Radius 12 and text height 16 give 12 + 8 = 20, which clears the curve; a square box puts the
  // title at 0.
  const int32_t x = IsRounded() ? std::max(5, RadiusX() + m_textHeight / 2) : 0;
  m_title->SetPosition(x, 0);
  m_title->SetWidth(std::min(GetWidth() - 5, m_textWidth + 2 * margin));
  m_title->SetHeight(2 * m_textHeight);
}
