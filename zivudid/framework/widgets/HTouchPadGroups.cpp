#include "zivudid/framework/widgets/HTouchPadGroups.h"

#include <algorithm>

#include "src/kernel/HInputQueues.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

// A value list longer than this is not believed.
constexpr int32_t kMaxTouchPadValues = 4096;
// Option buttons: pitch across and down.
constexpr int32_t kOptionPitchX = 163, kOptionPitchY = 86, kOptionsPerRow = 5;
// Selectable grids share the page's cell pitch.
constexpr int32_t kGridPitchX = 157, kGridPitchY = 100;
// The pad an option list must stay on.
constexpr int32_t kPadRight = 801, kPadRightInside = 787, kPadBottom = 600;

// Pop-ups open above their siblings: the last sibling draws on top.
void BringToTop(HWidget* widget) {
  widget->SetVisibleFlag(true);
  widget->Show();
  widget->MoveToBack();
}

void PutAway(HWidget* widget) {
  widget->SetVisibleFlag(false);
  widget->Hide();
}

HWidget* ParentWidget(const HObject* object) { return dynamic_cast<HWidget*>(object->GetParent()); }

int32_t RelativeX(const HWidget* w) {
  const HWidget* p = ParentWidget(w);
  return w->GetX() - (p ? p->GetX() : 0);
}
int32_t RelativeY(const HWidget* w) {
  const HWidget* p = ParentWidget(w);
  return w->GetY() - (p ? p->GetY() : 0);
}

}  // namespace

void PlaceInParent(HWidget* widget, int32_t x, int32_t y, int32_t width, int32_t height) {
  const HWidget* p = ParentWidget(widget);
  const int32_t px = p ? p->GetX() : 0, py = p ? p->GetY() : 0;
  widget->SetGeometry(px + x, py + y, width, height);
}

std::vector<intptr_t> QueryTouchPadValues(int32_t funcId) {
  HFuncItem item;
  GetFuncItemCatalog().Find(item, funcId);
  if (item.id == FUNC_ITEM_NOT_FOUND || !IsObjectIdRegistered(item.receiver)) return {};
  HObject asker;
  const intptr_t answer = asker.SendMail(item.receiver, item.mail,
                                         static_cast<uint16_t>((item.param & 0xFF) << 8 | TOUCHPAD_OP_VALUES), 0);
  if (!answer) return {};
  const auto* list = reinterpret_cast<const int32_t*>(answer);
  if (list[0] < 0 || list[0] > kMaxTouchPadValues) return {};
  return std::vector<intptr_t>(list + 1, list + 1 + list[0]);
}

// ------------------------------------------------------------ container

HGroupButtonContainer::HGroupButtonContainer(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                             int32_t height)
    : HColorChangableWidget(parent, id, x, y, width, height) {
  SetBackColor(TOUCHPAD_CONTAINER_COLOUR);
  SetStyle(2);
}

void HGroupButtonContainer::OnChildNotify(HChildMessage& record) {
  HColorChangableWidget::OnChildNotify(record);
  if (record.mailId != WN_LEFT_RELEASE && record.mailId != WN_TOUCH_RELEASE) return;
  if (m_owner && (!m_filter || m_filter())) m_owner->SelectIndex(record.senderId - TOUCHPAD_CHILD_ID_BASE);
}

// ---------------------------------------------------------------- group

HGroupTouchPadButton::HGroupTouchPadButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                           int32_t height, int32_t direction)
    : HTouchPadButton(parent, id, x, y, width, height), m_direction(direction) {
  CreateContainer(x, y);
  SetStyle(2);
}

void HGroupTouchPadButton::CreateContainer(int32_t x, int32_t y) {
  const int32_t f = m_margin, w = 2 * f + TOUCHPAD_BUTTON_WIDTH;
  const int32_t left = x - w, right = x + GetWidth();
  const int32_t above = y - (5 * f + 2 * TOUCHPAD_BUTTON_HEIGHT), level = y - f,
                centred = y - (3 * f + TOUCHPAD_BUTTON_HEIGHT);
  struct Place {
    int32_t x, y;
  };
  const Place places[] = {{left, above}, {left, level}, {right, above}, {right, level},
                          {left, centred}, {right, centred}, {right, above}};
  const Place at = m_direction >= 0 && m_direction <= 6 ? places[m_direction] : Place{right, level};
  const int32_t h = m_direction == 6 ? 8 * f + 4 * TOUCHPAD_BUTTON_HEIGHT : 6 * f + 3 * TOUCHPAD_BUTTON_HEIGHT;
  m_container = new HGroupButtonContainer(GetParent(), 0, at.x, at.y, w, h);
  PutAway(m_container);
}

void HGroupTouchPadButton::OnLButtonUp(HMessage& mail) {
  m_closed = !m_closed;
  if (m_closed)
    PutAway(m_container);
  else
    BringToTop(m_container);
  HButton::OnLButtonUp(mail);
}

void HGroupTouchPadButton::ChooseDirection(int32_t column, int32_t row, int32_t columns, int32_t rows, bool wide) {
  const bool right = column < columns - 2 || (column == columns - 2 && !wide);
  // 0 top-aligned, 1 centred, 2 bottom-aligned.
  const int32_t align = row == 0 ? 0 : row <= rows - 3 ? 1 : 2;
  static constexpr int32_t kRight[] = {3, 5, 2}, kLeft[] = {1, 4, 0};
  SetDirection(right ? kRight[align] : kLeft[align]);
}

void HGroupTouchPadButton::SetDirection(int32_t direction) {
  if (direction == m_direction) return;
  PutAway(m_container);
  delete m_container;  // with the buttons in it
  m_children.clear();
  m_direction = direction;
  CreateContainer(RelativeX(this), RelativeY(this));
}

void HGroupTouchPadButton::AddChild(HTouchPadButton* button) {
  if (!button) return;
  const auto n = static_cast<int32_t>(m_children.size());
  button->SetVisibleFlag(true);
  button->SetParent(m_container);
  button->MoveTo(m_margin, m_margin + (button->GetHeight() + 2 * m_margin) * n);
  m_children.push_back(button);
}

// ------------------------------------------------------- option lists

void HNChoose1GroupPosiCal_XY::Place(HNChoose1Button* button) {
  HGroupButtonContainer* c = button ? button->GetContainer() : nullptr;
  if (!c) return;
  const int32_t bx = RelativeX(button), by = RelativeY(button);
  const int32_t cw = c->GetWidth(), ch = c->GetHeight();
  const int32_t x = bx + cw < kPadRight ? bx - 5 : kPadRightInside - cw;
  int32_t y = by + button->GetHeight() + 5;
  if (y + ch > kPadBottom) y = by - ch;
  PlaceInParent(c, x, y, cw, ch);
}

HNChoose1Button::HNChoose1Button(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HParamTouchPadButton(parent, id, x, y, width, height) {
  SetTextAlign(1, 0);
}

HNChoose1Button::~HNChoose1Button() { delete m_calculator; }

void HNChoose1Button::SetPositionCalculator(HNChoose1GroupPosiCal* calculator) {
  if (calculator == m_calculator) return;
  delete m_calculator;
  m_calculator = calculator;
}

void HNChoose1Button::OnMail(HMessage& record) {
  if (record.mailId == LOOP_MAIL_IDLE_TICKS) {
    if (!m_closed) {
      m_openTicks = m_openTicks == 0 ? 1 : m_openTicks + static_cast<int32_t>(record.data);
      if (m_openTicks >= TOUCHPAD_OPTIONS_OPEN_TICKS) {
        Close();
        Invalidate();
      }
    }
    HFuncTouchPadButton::OnMail(record);
    return;
  }
  HParamTouchPadButton::OnMail(record);
}

void HNChoose1Button::Close() {
  if (m_container) PutAway(m_container);
  m_closed = true;
  SetTicking(m_ticking, false);
}

void HNChoose1Button::OnLButtonUp(HMessage& mail) {
  if (IsPressed()) {
    if (m_closed) {
      if (m_calculator) m_calculator->Place(this);
      if (m_container) BringToTop(m_container);
      SetTicking(m_ticking, true);
      m_openTicks = 0;
      m_closed = false;
    } else {
      Close();
    }
    Invalidate();
  }
  HButton::OnLButtonUp(mail);
}

void HNChoose1Button::SetEnabled(bool enabled) {
  if (enabled == !IsDisabled()) return;
  HParamTouchPadButton::SetEnabled(enabled);
}

void HNChoose1Button::SetSelectionFilter(HTouchPadSelectionFilter filter) {
  if (m_container) m_container->SetSelectionFilter(filter);
}

void HNChoose1Button::AddOption(intptr_t value) {
  if (!m_container) {
    m_container = new HGroupButtonContainer(GetParent(), TOUCHPAD_CHILD_ID_BASE, 0, 50, 0, 0);
    m_container->SetOwner(this);
  }
  const auto n = static_cast<int32_t>(m_options.size());
  auto* option = new HTouchPadButton(m_container, TOUCHPAD_CHILD_ID_BASE + n, 0, 0, TOUCHPAD_BUTTON_WIDTH,
                                     TOUCHPAD_BUTTON_HEIGHT);
  option->SetText(TouchPadValueText(GetConverter(), value).c_str());
  m_options.push_back(option);
  m_values.push_back(value);
  LayoutOptions();
}

void HNChoose1Button::LayoutOptions() {
  const auto n = static_cast<int32_t>(m_options.size());
  if (n == 0 || !m_container) return;
  const int32_t rows = (n - 1) / kOptionsPerRow + 1;
  const int32_t columns = (n - 1) / rows + 1;
  for (int32_t i = 0; i < n; ++i)
    m_options[static_cast<size_t>(i)]->MoveTo((i % columns) * kOptionPitchX + 5, (i / columns) * kOptionPitchY + 5);
  PlaceInParent(m_container, RelativeX(m_container), RelativeY(m_container), kOptionPitchX * columns - 7,
                kOptionPitchY * rows);
  PutAway(m_container);
}

void HNChoose1Button::SelectIndex(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(m_values.size())) return;
  m_selected = index;
  const intptr_t value = m_values[static_cast<size_t>(index)];
  // The choice shows at once; the parameter's announcement confirms it.
  ShowValue(value);
  PostUiInput(GetFuncId(), UI_SET_VALUE, value);
  Close();
}

// ----------------------------------------------------------- selectable

HSelectableTouchPadButton::HSelectableTouchPadButton(HObject* parent, int32_t id, int32_t x, int32_t y,
                                                     int32_t width, int32_t height)
    : HParamTouchPadButton(parent, id, x, y, width, height) {
  SetTextAlign(1, 1);
}

void HSelectableTouchPadButton::RefreshItem() {
  uint16_t itemParam = 0;
  if (!ReadItem(itemParam)) return;
  m_high = static_cast<uint8_t>(itemParam >> 8);
  if (GetTargetId() == TOUCHPAD_TARGET_OF_ITEM || IsObjectIdRegistered(GetTargetId())) SubscribeValueMail();
}

void HSelectableTouchPadButton::OnValueChanged(const HMessage&) { UpdateHighlight(); }

void HSelectableTouchPadButton::OnLButtonUp(HMessage& mail) {
  if (IsPressed()) PostUiInput(GetFuncId(), UI_SET_VALUE, m_value);
  HButton::OnLButtonUp(mail);
}

void HSelectableTouchPadButton::SetValue(intptr_t value) {
  m_value = value;
  UpdateHighlight();
  ShowValue(value);
  SetText(GetValueText());
}

void HSelectableTouchPadButton::UpdateHighlight() {
  const bool current = AskParameter(GetItemReceiverId(), m_high, TOUCHPAD_OP_VALUE) == m_value;
  SetHighlighted(current);
  if (current) NotifyParent(TOUCHPAD_NOTIFY_SELECTED, 0, reinterpret_cast<intptr_t>(this));
}

HSelectableButtonGroup::HSelectableButtonGroup(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                               int32_t height)
    : HColorChangableWidget(parent, id, x, y, width, height) {
  SetBackColor(TOUCHPAD_CONTAINER_COLOUR);
  SetStyle(2);
}

HSelectableButtonGroup::~HSelectableButtonGroup() = default;

void HSelectableButtonGroup::OnChildNotify(HChildMessage& record) {
  if (record.mailId == TOUCHPAD_NOTIFY_SELECTED) {
    m_selected = reinterpret_cast<HSelectableTouchPadButton*>(record.data);
    return;
  }
  HColorChangableWidget::OnChildNotify(record);
}

void HSelectableButtonGroup::LayoutChildren(const std::vector<HSelectableTouchPadButton*>& children) {
  m_children = children;
  if (children.empty()) return;
  const int32_t w = children.front()->GetWidth(), h = children.front()->GetHeight();
  PlaceInParent(this, RelativeX(this), RelativeY(this), m_columns * kGridPitchX + w - 155,
                m_rows * kGridPitchY + h - 98);
  SetBorder(3, 1);
  SetCornerRadius(20, 20);
  SetEdgeVisible(4, true);
  const auto n = static_cast<int32_t>(children.size());
  if (m_columns <= 0 || m_rows <= 0 || m_columns * m_rows < n) return;
  for (int32_t i = 0; i < n; ++i)
    children[static_cast<size_t>(i)]->MoveTo((i % m_columns) * kGridPitchX + 1, (i / m_columns) * kGridPitchY + 1);
}

void HSelectableButtonGroup::ClearChildren() {
  for (HSelectableTouchPadButton* child : m_children) delete child;
  m_children.clear();
  m_selected = nullptr;
}
