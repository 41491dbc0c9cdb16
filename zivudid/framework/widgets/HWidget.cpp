
#include "zivudid/framework/widgets/HWidget.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "graphics/src/HFontConfig.h"
#include "graphics/src/HFontLibrary.h"
#include "graphics/src/HGridFontManager.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/simulator/HImageDevice.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HScreen.h"

namespace {

HFontDescriptor* g_defaultFont = nullptr;

int32_t TimeToShowTip() {
  static const int32_t value = HLayoutInfoFile::Instance().GetValue("TimeToShowTip");
  return value;
}

HFontManager& FontManager() {
  HFontManager* m = GetFontManager();
  return m ? *m : static_cast<HFontManager&>(HGridFontManager::Instance());
}

}  // namespace

HWidget* AsWidget(HObject* object) { return dynamic_cast<HWidget*>(object); }

void HWidget::SetDefaultFont(HFontDescriptor* font) { g_defaultFont = font; }

HFontDescriptor* HWidget::GetDefaultFont() { return g_defaultFont ? g_defaultFont : GetDefaultFontDescriptor(); }

int32_t HWidget::TextWidth(const HFontDescriptor* font, const char* text, int32_t length) {
  if (!font || !text || !font->IsBound()) return 0;
  return (length < 0 ? font->GetTextExtent(text) : font->GetTextExtentN(text, length)).width;
}

HWidget::HWidget(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, int32_t kind)
    : HRectView(parent, id, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(width),
                static_cast<int16_t>(height)),
      m_tipMaxLine(static_cast<int16_t>(HLayoutInfoFile::Instance().GetValue("MaxTipWidth"))),
      m_font(GetDefaultFont()),
      m_kind(kind) {}

HWidget::HWidget(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const char* face,
                 int32_t size, uint8_t bold, uint8_t italic, uint8_t underline, uint8_t strikeOut, int32_t extra)
    : HWidget(parent, id, x, y, width, height) {
  SetFontFace(face, size, bold, italic, underline, strikeOut, extra);
}

HWidget::~HWidget() {
  if (m_tip) {
    NotifyParentData(WN_TIP_SHOWN, 0);
    delete m_tip;
    m_tip = nullptr;
  }
  delete m_retiredTip;
  UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  delete[] m_tipText;
  delete[] m_text;
  delete[] m_displayText;
  if (m_font == &m_ownFont) FontManager().ReleaseFont(&m_ownFont);
}

void HWidget::Accept(HObjectVisitor& visitor) {
  visitor.VisitWidget(this);
  HObject::Accept(visitor);
}

void HWidget::OnMail(HMessage& record) {
  if (record.mailId == LOOP_MAIL_IDLE_TICKS && IsMouseOver()) {
    m_elapsed += static_cast<int32_t>(record.data);
    if (!m_tip && TimeToShowTip() < m_elapsed) ShowToolTip();
  }
  HObject::OnMail(record);
}

void HWidget::OnChildNotify(HChildMessage& record) {
  if (record.mailId == WN_BACK_COLOR) {
    record.result = static_cast<intptr_t>(GetBackColor());
    return;
  }
  HGraphObject::OnChildNotify(record);
}

void HWidget::SetWidth(int32_t w) {
  HRectView::SetWidth(w);
  if (m_text && m_textCutCheck) UpdateTextCut();
}

void HWidget::Hide() {
  HideToolTip();
  Erase();
  PassFocusBackward();
}

void HWidget::TakeFocus(int32_t code) {
  HGraphObject::TakeFocus(code);
  if (!m_focusedChild) RepaintWidget();
}

void HWidget::LoseFocus() {
  HGraphObject::LoseFocus();
  if (!m_focusedChild) RepaintWidget();
}

void HWidget::OnKey(HMessage& key) {
  if (!m_focused) return;
  if (m_focusedChild) {
    m_focusedChild->OnKey(key);
    return;
  }
  if (key.mailId != INPUT_MAIL_KEY) return;
  const int32_t code = KeyCodeOf(key), mods = KeyModifiersOf(key);
  int32_t move = 0;
  if (mods == 0) {
    switch (code) {
      case KEY_TAB: move = GN_FOCUS_NEXT; break;
      case KEY_LEFT: move = GN_FOCUS_LEFT; break;
      case KEY_RIGHT: move = GN_FOCUS_RIGHT; break;
      case KEY_UP: move = GN_FOCUS_UP; break;
      case KEY_DOWN: move = GN_FOCUS_DOWN; break;
      default: break;
    }
  } else if (mods == KEY_MOD_SHIFT && code == KEY_TAB) {
    move = GN_FOCUS_PREV;
  }
  if (move) NotifyParent(move, 0, 0);
}

void HWidget::ComputeShape() {
  HAbstractUIDelegate* d = GetUIDelegate();
  bool fromBitmap = false;
  if (d && d->UsesBitmapShape()) {
    std::string name = GetSkinBitmapNameString();
    auto* generator = new HImageRectGenerator(name.c_str());
    HRegion probe;
    if (generator->Generate(m_rect, probe)) {
      SetShapeGenerator(generator);
      fromBitmap = true;
    } else {
      delete generator;
    }
  }
  if (!fromBitmap && !m_generator) RebuildShapeGenerator();
  HRectView::ComputeShape();
}

intptr_t HWidget::OnMouseButton(HMessage& mail) {
  if (m_mouseTransparent) return 0;
  if (IsDisabled() && IsMouseOver()) return 5;
  return HGraphObject::OnMouseButton(mail);
}

void HWidget::OnMouseEnter(HMessage& mail) {
  if (m_tipEnabled) {
    SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
    m_elapsed = 0;
    if (NotifyParentData(WN_TIP_ARMED, 0) != 0) ShowToolTip();
  }
  if (m_enabled) NotifyParentAsync(WN_POINTER_ENTERED, mail.param, mail.data);
}

void HWidget::OnMouseLeave() {
  if (m_tipEnabled) {
    HideToolTip();
    UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  }
  if (m_enabled) NotifyParentAsync(WN_POINTER_LEFT, 0, 0);
}

void HWidget::OnLButtonDown(HMessage& mail) {
  NotifyParentData(WN_LEFT_PRESS, 0);
  const int32_t x = PointerX(mail), y = PointerY(mail);
  if (x >= m_rect.left && x < m_rect.right && y >= m_rect.top && y < m_rect.bottom && m_focusable && !m_focused)
    SetFocus();
  HGraphObject::OnLButtonDown(mail);
}

void HWidget::OnLButtonUp(HMessage& mail) {
  NotifyParentData(WN_LEFT_RELEASE, reinterpret_cast<intptr_t>(this));
  HGraphObject::OnLButtonUp(mail);
}

void HWidget::OnTouchDown(HMessage& mail) {
  NotifyParentData(WN_TOUCH_PRESS, 0);
  const int32_t x = PointerX(mail), y = PointerY(mail);
  if (x >= m_rect.left && x < m_rect.right && y >= m_rect.top && y < m_rect.bottom && m_focusable && !m_focused)
    SetFocus();
  HGraphObject::OnTouchDown(mail);
}

void HWidget::OnPointerUp(HMessage& mail) {
  NotifyParentData(WN_TOUCH_RELEASE, reinterpret_cast<intptr_t>(this));
  HGraphObject::OnPointerUp(mail);
}

// ------------------------------------------------------------ draw state

int32_t HWidget::GetDrawState() {
  if (IsDisabled()) return 1;
  if (IsSunk()) return 3;
  if (m_hover || m_highlight) return 2;
  return 0;
}

int32_t HWidget::LeftInset() const {
  return IsEdgeVisible(0) || IsEdgeVisible(2) ? RadiusX() : 0;
}

int32_t HWidget::RightInset() const {
  return IsEdgeVisible(1) || IsEdgeVisible(3) ? RadiusX() : 0;
}

void HWidget::GetTextOrigin(int32_t& x, int32_t& y, const char* text) {
  const int32_t b = m_borderStyle != 0 ? 1 : 0;
  const int32_t tw = TextWidth(m_font, text);
  const int32_t h = m_font ? m_font->GetHeight() : 0;
  const int32_t left = m_rect.left, top = m_rect.top, width = GetWidth(), height = GetHeight();
  switch (m_vAlign) {
    case 0: y = top + b + m_textMarginY; break;
    case 1: y = top + b + (height - 2 * b - h) / 2; break;
    case 2: y = m_rect.bottom - b - h - m_textMarginY; break;
    default: y = top + b; break;
  }
  switch (m_hAlign) {
    case 0: x = left + m_textMarginX + LeftInset() + b; break;
    case 1: x = left + (width - tw) / 2; break;
    case 2: x = m_rect.right - m_textMarginX - tw - RightInset() - b; break;
    default: x = left + b; break;
  }
  if (x < m_x) x = m_x;
  if (x >= width + m_x - b) x = width + m_x - b;
}

int32_t HWidget::GetTextAreaWidth() {
  switch (m_hAlign) {
    case 0: return GetWidth() - LeftInset();
    case 2: return GetWidth() - RightInset() - 4;
    default: return GetWidth();
  }
}

void HWidget::UpdateTextCut() {
  if (!m_text || !m_textCutCheck) return;
  int32_t x = 0, y = 0;
  GetTextOrigin(x, y, m_text);
  m_textCut = m_rect.right - m_borderWidth - x < m_textWidth;
}

void HWidget::SetTicking(bool& flag, bool on) {
  m_elapsed = 0;
  if (on == flag) return;
  flag = on;
  if (on) {
    SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  } else {
    UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  }
}

// --------------------------------------------------------------- texts

void HWidget::GrowBuffers(int32_t n) {
  if (n <= m_capacity) return;
  delete[] m_text;
  delete[] m_displayText;
  m_text = new char[n]();
  m_displayText = new char[n]();
  m_capacity = static_cast<int16_t>(n);
}

void HWidget::SetTextImpl(const char* text) {
  if (text) {
    const int32_t n = static_cast<int32_t>(std::min<size_t>(std::strlen(text) + 1, 0x7FFF));
    GrowBuffers(n);
    std::memcpy(m_text, text, n - 1);
    m_text[n - 1] = 0;
    HTextExtent e;
    if (m_font && m_font->IsBound()) e = m_font->GetTextExtentN(m_text, m_capacity);
    m_textWidth = e.width;
    m_textHeight = e.height;
    std::memcpy(m_displayText, m_text, n);
    UpdateTextCut();
  } else if (m_text) {
    m_text[0] = 0;
    m_displayText[0] = 0;
    m_capacity = std::max<int16_t>(m_capacity, 1);
    HTextExtent e;
    if (m_font && m_font->IsBound()) e = m_font->GetTextExtent("");
    m_textWidth = e.width;
    m_textHeight = e.height;
    m_textCut = false;
  }
  RepaintWidget();
}

void HWidget::SetColoredText(uint32_t colour, const char* text) {
  SetTextImpl(text);
  m_textColour = colour;
}

void HWidget::SetTextInt(int32_t value) {
  char buffer[12];
  std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value));
  SetText(buffer);
}

void HWidget::SetTextFloat(float value, int32_t decimals) {
  // The number of decimals is one digit of the format: anything else would
  // print an unbounded or malformed field, so it is held to 0..9, and the
  // text is cut to the 19 characters the field allows.
  decimals = std::clamp(decimals, 0, 9);
  char buffer[20];
  std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(decimals), static_cast<double>(value));
  SetText(buffer);
}

bool HWidget::GetTextAsInt(int32_t& out) {
  const char* t = GetText();
  out = t ? static_cast<int32_t>(std::strtol(t, nullptr, 10)) : 0;
  return true;
}

bool HWidget::GetTextAsFloat(float& out) {
  const char* t = GetText();
  out = t ? std::strtof(t, nullptr) : 0.0f;
  return true;
}

void HWidget::SetBorder(int32_t style, int32_t width) {
  const uint8_t w = style != 0 ? static_cast<uint8_t>(width) : 0;
  if (style == m_borderStyle && w == m_borderWidth) return;
  m_borderStyle = style;
  m_borderWidth = w;
  m_hasBorder = style != 0;
  RepaintWidget();
}

void HWidget::SetHighlight(bool on) {
  if (m_highlight == on) return;
  m_highlight = on;
  RepaintWidget();
}

void HWidget::SetTextAlign(int32_t horizontal, int32_t vertical) {
  if (horizontal == m_hAlign && vertical == m_vAlign) return;
  m_hAlign = horizontal;
  m_vAlign = vertical;
  RepaintWidget();
}

// --------------------------------------------------------------- fonts

void HWidget::SetFont(const HFontAttribute& latin, const HFontAttribute& other) {
  m_font = &m_ownFont;
  RepaintWidget();
  FontManager().LoadFontPair(latin, other, &m_ownFont);
  // A font group that cannot be loaded leaves the text readable in the
  // default font rather than drawing nothing.
  if (!m_ownFont.IsBound()) m_font = GetDefaultFont();
}

void HWidget::SetFontGroup(const char* group) {
  const HFontConfig& config = HFontConfig::Instance();
  SetFont(config.GetEnglishFont(group), config.GetChineseFont(group));
}

void HWidget::SetFontFace(const char* face, int32_t size, uint8_t bold, uint8_t italic, uint8_t underline,
                          uint8_t strikeOut, int32_t extra) {
  m_font = &m_ownFont;
  RepaintWidget();
  FontManager().LoadFont(face ? face : "", size, bold, italic, underline, strikeOut, 0, extra, 0, &m_ownFont);
  if (!m_ownFont.IsBound()) m_font = GetDefaultFont();
}

void HWidget::SetFontDescriptor(HFontDescriptor* font) {
  m_font = font;
  RepaintWidget();
}

// --------------------------------------------------------------- enable

void HWidget::SetEnabled(bool enabled) {
  if (m_enabled == enabled) return;
  m_enabled = enabled;
  if (!enabled) {
    PassFocusBackward();
    if (IsMouseOver() && m_state) m_state->OnLeave();
  }
  RepaintWidget();
  HWidgetEnableVisitor on;
  HWidgetDisableVisitor off;
  ForEachChild(
      [](HObject* child, intptr_t visitor) { child->Accept(*reinterpret_cast<HObjectVisitor*>(visitor)); },
      enabled ? reinterpret_cast<intptr_t>(static_cast<HObjectVisitor*>(&on))
              : reinterpret_cast<intptr_t>(static_cast<HObjectVisitor*>(&off)));
}

void HWidgetEnableVisitor::VisitWidget(HObject* widget) { static_cast<HWidget*>(widget)->SetEnabled(true); }
void HWidgetDisableVisitor::VisitWidget(HObject* widget) { static_cast<HWidget*>(widget)->SetEnabled(false); }

// --------------------------------------------------------------- skin

void HWidget::GetSkinBitmapName(std::string& out) {
  out.clear();
  if (HAbstractUIDelegate* d = GetUIDelegate()) d->GetBitmapName(out, GetKind(), GetDrawState());
}

std::string HWidget::GetSkinBitmapNameString() {
  std::string s;
  GetSkinBitmapName(s);
  return s;
}

uint32_t HWidget::GetBackColor() {
  if (HAbstractUIDelegate* d = GetUIDelegate()) return d->GetBackColor(this);
  return static_cast<uint32_t>(NotifyParentData(WN_BACK_COLOR, 0));
}

// --------------------------------------------------------------- tooltip

void HWidget::RetireToolTip() {
  delete m_retiredTip;
  m_retiredTip = m_tip;
  m_tip = nullptr;
  if (m_retiredTip) {
    m_retiredTip->Hide();
    m_retiredTip->DetachFromParent();
  }
}

void HWidget::HideToolTip() {
  if (m_tip) {
    NotifyParentData(WN_TIP_SHOWN, 0);
    RetireToolTip();
  }
  m_elapsed = 0;
}

void HWidget::SetToolTipText(const char* text) {
  if ((!text && !m_tipText) || (text && m_tipText && std::strcmp(text, m_tipText) == 0)) return;
  delete[] m_tipText;
  m_tipText = nullptr;
  if (text) {
    const size_t n = std::strlen(text) + 1;
    m_tipText = new char[n];
    std::memcpy(m_tipText, text, n);
  }
  m_tipWidth = m_tipHeight = -1;
  if (m_tip) ShowToolTip();
}

void HWidget::ShowToolTip() {
  if (!m_tipEnabled) return;
  RetireToolTip();
  if (!m_tipText || !m_tipText[0]) return;
  if (m_tipWidth == -1 || m_tipHeight == -1) {
    int32_t w = 0, h = 0;
    std::string_view all(m_tipText);
    size_t start = 0;
    while (start <= all.size()) {
      size_t end = all.find('\n', start);
      if (end == std::string_view::npos) end = all.size();
      std::string line(all.substr(start, end - start));
      const int32_t lw = TextWidth(m_font, line.c_str());
      if (lw > m_tipMaxLine && m_font) {
        int16_t ww = 0, wh = 0;
        m_font->MeasureWrapped(m_tipMaxLine, kScreenHeight, line.c_str(), 0, ww, wh);
        w = std::max<int32_t>(w, ww);
        h += wh;
      } else {
        w = std::max(w, lw);
        h += LineHeight();
      }
      start = end + 1;
    }
    m_tipWidth = static_cast<int16_t>(w + 8);
    m_tipHeight = static_cast<int16_t>(h + 4);
  }
  HGraphObject* layer = GetTopmostGraphObject();
  if (!layer) return;
  m_tip = new HMultiText(layer, -1, 0, 0, m_tipWidth, m_tipHeight);
  m_tip->SetEdgeVisible(4, false);
  m_tip->SetText(m_tipText);
  m_tip->SetBorder(3, 1);
  m_tip->SetMouseTransparent(true);
  m_tip->SetStyle(1);
  m_tip->SetFontDescriptor(m_font);
  int32_t x = 0, y = 0;
  GetToolTipPosition(x, y);
  m_tip->MoveTo(x - layer->GetX(), y - layer->GetY());
  m_tip->Show();
  NotifyParentData(WN_TIP_SHOWN, 1);
}

void HWidget::GetToolTipPosition(int32_t& x, int32_t& y) {
  int16_t px = 0, py = 0;
  int32_t cw = 0, ch = 0;
  GetMouseInfo(px, py, cw, ch);
  x = px + cw;
  y = py + ch;
  if (m_useFixedX) {
    x = m_tipFixedX;
  } else if (m_tipPlacement == 0) {
    x = m_x - m_tipWidth - 2;
  } else if (m_tipPlacement == 1) {
    x = m_x + GetWidth() + 2;
  }
  if (m_useFixedY) {
    y = m_tipFixedY;
  } else if (m_tipPlacement == 2) {
    y = m_y - m_tipHeight - 2;
  } else if (m_tipPlacement == 3) {
    y = m_y + GetHeight() + 2;
  }
  if (x + m_tipWidth > kScreenWidth)
    x = (m_useFixedX || m_tipPlacement == 1) ? kScreenWidth - m_tipWidth : px - m_tipWidth - 2;
  if (y + m_tipHeight > kScreenHeight)
    y = (m_useFixedY || m_tipPlacement == 3) ? kScreenHeight - m_tipHeight : y - m_tipHeight - 2;
  if (static_cast<int16_t>(x) < 0) x = 5;
  if (static_cast<int16_t>(y) < 0) y = 5;
}

// --------------------------------------------------------------- mails out

void HWidget::LogOperation(uint16_t type, intptr_t data) { SendMail(OPERATION_LOGGER_ID, UI_MAIL_LOG_INPUT, type, data); }

void HWidget::SendTouchKeyboard(uint16_t param, intptr_t data) {
  HObject sender;
  sender.SendMail(TOUCH_KEYBOARD_MANAGER_ID, MAIL_TOUCH_KEYBOARD, param, data);
}

// --------------------------------------------------------------- multi text

HMultiText::HMultiText(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HWidget(parent, id, x, y, width, height) {
  m_textMarginX = 4;
  m_textMarginY = 2;
}
