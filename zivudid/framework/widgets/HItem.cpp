/*
 * Turns a press and release on a row into one click mail to the parent, and keeps the label and
 * value that the look paints. The subclasses differ in how they make the value text and where it
 * goes; each change of it ends in Invalidate, so the row is painted again.
 */
#include "zivudid/framework/widgets/HItem.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "zivudid/framework/arch/HParamToStr.h"
#include "zivudid/framework/commontool/HTranslate.h"

HItem::HItem(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const char* label,
             const char*, int32_t style)
    : HColorChangableWidget(parent, id, x, y, width, height), m_style(style) {
  SetCursorShape(4);
  SetTextAlign(0, 1);
  SetText(label);
  // Style 1 and the others: light text on grey; style 2 the dark row.
  const bool dark = style == 2;
  m_ownColour = dark ? 0x1E1E1E : 0xC8C8C8;
  SetTextColor(dark ? 0xB4B4B4 : 0x1E1E1E);
  SetBackColor(dark ? 0x1E1E1E : 0x828282);
  const int32_t border = style == 1 ? 0 : style == 2 ? 1 : 2;
  SetBorder(border, border == 0 ? 0 : 1);
}

void HItem::OnMouseEnter(HMessage& mail) {
  HColorChangableWidget::OnMouseEnter(mail);
  if (!IsDisabled()) Invalidate();
}

void HItem::OnMouseLeave() {
  HColorChangableWidget::OnMouseLeave();
  if (!IsDisabled()) Invalidate();
}

// The row takes no focus and sends none of the widget's button notices:
// only its own click mails, once per press on it.
void HItem::OnLButtonDown(HMessage&) { m_leftPressed = 1; }
void HItem::OnRButtonDown(HMessage&) { m_rightPressed = 1; }
// Touch and left button share one flag, so if both releases arrive for one press, the first posts
// the click and the second finds the flag cleared.
void HItem::OnTouchDown(HMessage&) { m_leftPressed = 1; }
void HItem::OnLButtonUp(HMessage&) { EndClick(m_leftPressed, true); }
void HItem::OnPointerUp(HMessage&) { EndClick(m_leftPressed, true); }
void HItem::OnRButtonUp(HMessage&) { EndClick(m_rightPressed, false); }

// A release without a press on this row posts nothing. ClickMail is virtual, so an on/off row
// reports its state at the time of release.
void HItem::EndClick(uint8_t& flag, bool left) {
  if (!flag) return;
  flag = 0;
  NotifyParentAsync(ClickMail(left), 0, 0);
}

// With left 100, width 200, border 2 and a text 50 wide, x is 104 for alignment 0, 246 for 2 and
// 175 otherwise. Without a font the line height counts as 0.
void HItem::GetTextOrigin(int32_t& x, int32_t& y, const char* text) {
  const int32_t b = GetBorderWidth(), t = TextWidth(m_font, text), l = m_font ? m_font->GetHeight() : 0;
  switch (GetHAlign()) {
    case 0: x = m_rect.left + b + 2; break;
    case 2: x = m_rect.left + GetWidth() - t - (b + 2); break;
    default: x = m_rect.left + (GetWidth() - t) / 2; break;
  }
  switch (GetVAlign()) {
    case 0: y = l > b ? m_rect.top + b : m_rect.top; break;
    // The label's line sits on the inner side of the lower border.
    case 2: y = m_rect.top + GetHeight() - b - l; break;
    default: y = m_rect.top + (GetHeight() - l) / 2; break;
  }
}

int32_t HItem::GetValueX(int32_t valueWidth) { return m_rect.left + GetWidth() - valueWidth - 1; }

void HStringItem::SetValueText(const char* text) {
  // Null means no value at all, while an empty text is a value that happens to be blank.
  m_hasValue = text != nullptr;
  m_value = text ? text : "";
  Invalidate();
}

HBoolStringItem::HBoolStringItem(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                 const char* label, const char* unused, int32_t style, const char* onText,
                                 const char* offText, bool valueOnLeft)
    : HStringItem(parent, id, x, y, width, height, label, unused, style),
      m_onText(onText),
      m_offText(offText),
      m_valueOnLeft(valueOnLeft) {}

int32_t HBoolStringItem::GetValueX(int32_t valueWidth) {
  return m_valueOnLeft ? m_rect.left + 2 : HStringItem::GetValueX(valueWidth);
}

// Sends no mail to the parent. GetValueText reads m_state directly; SetValueText is what brings
// the repaint.
void HBoolStringItem::SetState(bool on) {
  m_state = on;
  const char* text = on ? m_onText : m_offText;
  SetValueText(text ? text : "");
}

// HBoolItemTexts is the first base, so both strings exist before their c_str pointers are handed
// on, and they are destroyed after the row part that keeps those pointers.
HBoolItem::HBoolItem(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                     const char* label, const char* unused, int32_t style)
    : HBoolItemTexts{Translate("On"), Translate("Off")},
      HBoolStringItem(parent, id, x, y, width, height, label, unused, style, on.c_str(), off.c_str(), false) {}

HParamItem::HParamItem(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                       const char* label, const char* unit, int32_t style)
    : HItem(parent, id, x, y, width, height, label, unit, style), m_unit(unit ? unit : "") {}

void HParamItem::ShowText(const char* text, size_t limit) {
  std::string shown(text ? text : "");
  // The limit counts bytes and applies before the unit is added. The buffer then holds at most 63
  // bytes, so a 62-byte text with the unit "mm" shows only one m.
  if (shown.size() > limit) shown.resize(limit);
  shown += m_unit;
  std::snprintf(m_text, kTextSize, "%s", shown.c_str());
  m_hasValue = true;
  Invalidate();
}

void HParamItem::SetValue(int32_t value) {
  m_value = value;
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  ShowText(text, kTextSize);
}

// Leaves m_value alone, so GetValue still returns the raw value. Without isFloat the fraction is
// dropped: 3.9 shows as 3.
void HParamItem::SetDisplayValue(double shown, bool isFloat) {
  if (!isFloat) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(shown));
    ShowText(text, kTextSize);
    return;
  }
  const std::unique_ptr<char[]> text(HFloatToStr().FloatToStr(static_cast<float>(shown)));
  ShowText(text.get(), kTextSize);
}

void HParamItem::SetValueWithConverter(int32_t value, const HParamToStr* converter) {
  if (!converter) {
    SetValue(value);
    return;
  }
  m_value = value;
  const std::unique_ptr<char[]> text(converter->Convert(value));
  ShowText(text.get(), kTextSize);
}
