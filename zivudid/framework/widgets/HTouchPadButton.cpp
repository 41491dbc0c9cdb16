#include "zivudid/framework/widgets/HTouchPadButton.h"

#include <initializer_list>
#include <utility>

#include "src/kernel/HInputQueues.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HPainter.h"

namespace {

constexpr uint8_t kFlagOff = 1;
constexpr uint8_t kFlagDisabled = 2;

void SetupPaging(HNextTouchPadButton* button, const char* text, const char* normal, const char* sunk) {
  if (!button) return;
  button->SetText(Translate(text));
  for (int32_t state : {0, 1, 2, 7}) button->HButtonWithPtn::SetStateBitmapName(state, normal);
  button->HButtonWithPtn::SetStateBitmapName(3, sunk);
}

// Lines of a bar: offset from its middle and colour.
void DrawBarLines(HPainter& painter, int32_t x1, int32_t x2, int32_t y,
                  std::initializer_list<std::pair<int32_t, uint32_t>> lines) {
  for (const auto& [dy, colour] : lines) {
    painter.SetColor(colour);
    painter.DrawHLine(x1, x2, y + dy);
  }
}

}  // namespace

// ------------------------------------------------------------------- base

HTouchPadButton::HTouchPadButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HButtonWithPtn(parent, id, x, y, width, height) {
  SetCursorShape(1);
  SetEdgeVisible(4, true);
  SetStyle(2);
  SetFontGroup("TouchPadButton");
}

void HTouchPadButton::OnLButtonDown(HMessage& mail) {
  PressFeedback();
  HButton::OnLButtonDown(mail);
  Invalidate();
}

int32_t HTouchPadButton::GetDrawState() {
  if (IsDisabled()) return 1;
  if (IsPressed()) return 3;
  if (m_padHighlight) return 7;
  return HWidget::GetDrawState();
}

void HTouchPadButton::SetHighlighted(bool on) {
  if (on == m_padHighlight) return;
  m_padHighlight = on;
  Invalidate();
}

intptr_t HTouchPadButton::PressFeedback() {
  if (IsDisabled()) return 0;
  return SendMail(TOUCHPAD_FEEDBACK_ID, TOUCHPAD_MAIL_FEEDBACK, 0, 0);
}

// ------------------------------------------------------- function-bound

HFuncTouchPadButton::HFuncTouchPadButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                         int32_t height, int32_t funcId)
    : HTouchPadButton(parent, id, x, y, width, height), m_funcId(funcId) {
  SetFocusableFlag(false);
  SubscribeMail(UI_MAIL_ITEM_STATES, ANY_SENDER);
}

HFuncTouchPadButton::~HFuncTouchPadButton() { UnsubscribeMail(UI_MAIL_ITEM_STATES, ANY_SENDER); }

bool HFuncTouchPadButton::ApplyItemState(const HFuncItemState& record) {
  const bool enabled = record.enabled != 0;
  if (record.id != m_funcId || enabled == !IsDisabled()) return false;
  SetEnabled(enabled);
  return true;
}

void HFuncTouchPadButton::OnMail(HMessage& record) {
  if (record.mailId != UI_MAIL_ITEM_STATES) {
    HWidget::OnMail(record);
    return;
  }
  const auto* states = reinterpret_cast<const HFuncItemState*>(record.data);
  if (!states) return;
  for (uint16_t i = 0; i < record.param; ++i) {
    if (ApplyItemState(states[i])) {
      Invalidate();
      return;
    }
  }
}

// ---------------------------------------------------------------- command

HCmdTouchPadButton::HCmdTouchPadButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HFuncTouchPadButton(parent, id, x, y, width, height) {
  SubscribeMail(UI_MAIL_OFF_STATES, ANY_SENDER);
  SetStyle(2);
}

HCmdTouchPadButton::HCmdTouchPadButton(int32_t funcId, HObject* parent, int32_t x, int32_t y)
    : HCmdTouchPadButton(parent, -1, x, y, TOUCHPAD_BUTTON_WIDTH, TOUCHPAD_BUTTON_HEIGHT) {
  SetFuncId(funcId);
  RefreshItem();
}

HCmdTouchPadButton::~HCmdTouchPadButton() { UnsubscribeMail(UI_MAIL_OFF_STATES, ANY_SENDER); }

void HCmdTouchPadButton::OnMail(HMessage& record) {
  if (record.mailId != UI_MAIL_OFF_STATES) {
    HFuncTouchPadButton::OnMail(record);
    return;
  }
  // Only the first id of the list counts.
  const auto* ids = reinterpret_cast<const int32_t*>(record.data);
  if (ids && (record.param & 0xFF) > 0 && ids[0] == GetFuncId()) SetHighlighted((record.param >> 8) == 0);
}

void HCmdTouchPadButton::OnLButtonUp(HMessage& mail) {
  // The input goes on the queue before the parent hears of the click.
  if (IsPressed()) PostUiInput(GetFuncId(), UI_CLICK, 0);
  HButton::OnLButtonUp(mail);
}

void HCmdTouchPadButton::RefreshItem() {
  SetTextAlign(1, 1);
  HFuncItem item;
  GetFuncItemCatalog().Find(item, GetFuncId());
  if (item.id == FUNC_ITEM_NOT_FOUND) return;
  SetText(Translate(item.name.c_str()));
  if (item.flags & kFlagDisabled) SetEnabled(false);
  SetHighlighted((item.flags & kFlagOff) == 0);
}

// ----------------------------------------------------------- plain kinds

HNextTouchPadButton::HNextTouchPadButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t)
    : HTouchPadButton(parent, id, x, y, width, TOUCHPAD_PAGING_HEIGHT) {
  SetTextAlign(1, 1);
  SetStyle(2);
}

void SetupNextButton(HNextTouchPadButton* button) {
  SetupPaging(button, "Next", "TouchPadNextButton_Normal", "TouchPadNextButton_Sink");
}

void SetupPrevButton(HNextTouchPadButton* button) {
  SetupPaging(button, "Prev Page", "TouchPadPrevButton_Normal", "TouchPadPrevButton_Sink");
}

HNullBottomButton::HNullBottomButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t)
    : HTouchPadButton(parent, id, x, y, width, TOUCHPAD_BOTTOM_HEIGHT) {
  SetTextAlign(1, 1);
  SetStyle(2);
}

void HExamModeButton::OnLButtonUp(HMessage& mail) {
  if (IsPressed()) {
    const HObject* parent = GetParent();
    NotifyParentAsync(TOUCHPAD_EXAM_MODE_CHOSEN, static_cast<uint16_t>(parent ? parent->GetObjectId() : 0),
                      m_examMode);
  }
  HButton::OnLButtonUp(mail);
}

HCommentTouchPadButton::HCommentTouchPadButton(HObject* parent, int32_t x, int32_t y, int32_t funcId)
    : HTouchPadButton(parent, -1, x, y, TOUCHPAD_COMMENT_WIDTH, TOUCHPAD_COMMENT_HEIGHT), m_funcId(funcId) {
  SetFontGroup("TouchPadButtonComment");
}

void HCommentTouchPadButton::OnLButtonUp(HMessage& mail) {
  // The record is handled after the click reaches the parent, which may
  // close the page with this button: the text travels as a copy.
  if (IsPressed()) PostUiInputText(m_funcId, UI_SET_VALUE, GetText());
  HButton::OnLButtonUp(mail);
}

// ---------------------------------------------------------------- helpers

void SetTouchPadTitleFont(HWidget* widget) {
  if (widget) widget->SetFontGroup("TouchPadTitle");
}

void DrawTouchPadBar5(HPainter& painter, int32_t x1, int32_t x2, int32_t y) {
  DrawBarLines(painter, x1, x2, y, {{0, 0x828282}, {-1, 0x646464}, {1, 0x646464}, {-2, 0x464646}, {2, 0x464646}});
}

void DrawTouchPadBar3(HPainter& painter, int32_t x1, int32_t x2, int32_t y) {
  DrawBarLines(painter, x1, x2, y, {{0, 0x828282}, {-1, 0x464646}, {1, 0x464646}});
}
