#include "zivudid/framework/widgets/HEditTextField.h"

#include <algorithm>
#include <cstring>

#include "graphics/src/HPainterFontAdapter.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/widgets/HWidget.h"

// --------------------------------------------------------------- validator

bool HIntValidator::IsAcceptableInput(const char* text, const char* placeholder) {
  if (!text) return false;
  const char first = placeholder ? placeholder[0] : 0;
  for (const char* p = text; *p; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') continue;
    if (c == '-') {
      // Only at the start, only for a range that reaches below zero, and
      // only where the placeholder itself shows the sign.
      if (p != text || m_min >= 0 || first != '-') return false;
      continue;
    }
    if (first == 0 || c != first) return false;
  }
  return true;
}

int32_t HIntValidator::Validate(const char* text, const char* placeholder) {
  if (!text) return 0;
  const std::string ph = placeholder ? placeholder : "";
  if (!*text || ph == text) return 1;
  const std::string all = text;
  if (all.size() > ph.size()) return 0;
  size_t i = 0;
  bool negative = false;
  if (all[0] == '-') {
    negative = true;
    if (m_min > 0) return 0;
    i = 1;
  } else if (all[0] == '+') {
    i = 1;
  }
  if (!negative && m_max < 0) return 0;
  const size_t n = all.size() - i;
  // v is the leading number of the first k characters: digits after a
  // placeholder character no longer add to it.
  int64_t v = 0;
  bool sawPlaceholder = false;
  for (size_t k = 1; k <= n; ++k) {
    const char c = all[i + k - 1];
    if (c >= '0' && c <= '9') {
      if (!sawPlaceholder) v = v * 10 + (c - '0');
      if (v > 0x7FFFFFFFll) return 0;
      if (!ph.empty()) {
        int64_t scale = 1;
        for (size_t e = k; e < n && scale < 1000000000000LL; ++e) scale *= 10;  // beyond any 32-bit range
        int64_t low = v * scale, high = (v + 1) * scale - 1;
        if (negative) {
          const int64_t l = -high, h = -low;
          low = l;
          high = h;
        }
        if (high < m_min || low > m_max) return 0;
      }
    } else {
      if (ph.empty()) return 0;
      if (i + k - 1 >= ph.size() || c != ph[i + k - 1]) return 0;
      sawPlaceholder = true;
      if (k == n) return 1;
    }
  }
  if (sawPlaceholder) return 2;
  const int64_t value = negative ? -v : v;
  if (value < m_min) return 1;
  if (value > m_max) return 0;
  return 2;
}

// ------------------------------------------------------------------- field

HEditTextField::HEditTextField(int32_t width, const char* text, bool literal)
    : m_validator(new HValidator),
      m_length(static_cast<int16_t>(width)),
      m_font(HWidget::GetDefaultFont()),
      m_placeholder(text && !literal ? text : ""),
      m_value(text ? text : ""),
      m_literal(literal) {
  if (!m_placeholder.empty()) m_length = static_cast<int16_t>(GetCharCount(m_placeholder.c_str()));
}

HEditTextField::~HEditTextField() { delete m_validator; }

void HEditTextField::SetValidator(HValidator* validator) {
  delete m_validator;
  m_validator = validator ? validator : new HValidator;
}

int32_t HEditTextField::CharLength(const char* p) const {
  if (!*p) return 0;
  return m_font ? m_font->GetCodec()->CharLength(p) : 1;
}

int32_t HEditTextField::GetCharCount(const char* text) const {
  int32_t n = 0;
  for (const char* p = text; p && *p; p += CharLength(p)) ++n;
  return n;
}

int32_t HEditTextField::Offset(const std::string& text, int32_t position) const {
  if (position < 0) return -1;
  const char* p = text.c_str();
  for (int32_t i = 0; i < position; ++i) {
    if (!*p) return -1;
    p += CharLength(p);
  }
  return static_cast<int32_t>(p - text.c_str());
}

int32_t HEditTextField::TextWidth(const std::string& text) const { return HWidget::TextWidth(m_font, text.c_str()); }

bool HEditTextField::InsertChar(char ch) {
  if (m_cursor >= m_length || m_cursor < 0 || m_literal) return false;
  const std::string copy = m_value;
  const int32_t at = Offset(m_value, m_cursor);
  if (at < 0) return false;
  if (!m_placeholder.empty() && at < static_cast<int32_t>(m_value.size()))
    m_value.erase(static_cast<size_t>(at), static_cast<size_t>(CharLength(m_value.c_str() + at)));
  m_value.insert(static_cast<size_t>(at), 1, ch);
  if (!m_validator->IsAcceptableInput(m_value.c_str(), m_placeholder.c_str())) {
    m_value = copy;
    return false;
  }
  ++m_cursor;
  return true;
}

bool HEditTextField::InsertText(const char* text) {
  if (!text || !*text || m_literal || m_cursor < 0 || m_cursor > m_length) return false;
  if (m_cursor == m_length) return true;
  const int32_t n = GetCharCount(text);
  if (m_cursor + n > m_length) return false;
  const std::string copy = m_value;
  const int32_t at = Offset(m_value, m_cursor);
  if (at < 0) return false;
  if (!m_placeholder.empty()) {
    const int32_t end = Offset(m_value, m_cursor + n);
    m_value.erase(static_cast<size_t>(at), static_cast<size_t>((end < 0 ? static_cast<int32_t>(m_value.size()) : end) - at));
  }
  m_value.insert(static_cast<size_t>(at), text);
  if (!m_validator->IsAcceptableInput(m_value.c_str(), m_placeholder.c_str())) {
    m_value = copy;
    return false;
  }
  m_cursor = static_cast<int16_t>(m_cursor + n);
  return true;
}

void HEditTextField::Blank(int32_t from, int32_t n) {
  const int32_t a = Offset(m_value, from), b = Offset(m_value, from + n);
  if (a < 0) return;
  const int32_t end = b < 0 ? static_cast<int32_t>(m_value.size()) : b;
  std::string replacement;
  if (!m_placeholder.empty()) {
    const int32_t pa = PlaceholderOffset(from), pb = PlaceholderOffset(from + n);
    if (pa >= 0) replacement = m_placeholder.substr(static_cast<size_t>(pa), static_cast<size_t>((pb < 0 ? static_cast<int32_t>(m_placeholder.size()) : pb) - pa));
  }
  m_value.replace(static_cast<size_t>(a), static_cast<size_t>(end - a), replacement);
}

void HEditTextField::DeleteForward() {
  if (m_literal || m_cursor < 0 || m_cursor > m_length - 1) return;
  if (Offset(m_value, m_cursor) < 0 || Offset(m_value, m_cursor) >= static_cast<int32_t>(m_value.size())) return;
  Blank(m_cursor, 1);
  if (!m_placeholder.empty()) ++m_cursor;
}

void HEditTextField::DeleteBackward() {
  if (m_literal || m_cursor < 1 || m_cursor > m_length) return;
  --m_cursor;
  Blank(m_cursor, 1);
}

void HEditTextField::MoveCursor(int32_t delta, bool extend) {
  if (m_cursor < 0 || !m_selectable || delta == 0) return;
  if (!extend) ClearSelection();
  const int32_t from = m_cursor;
  int32_t to = from;
  if (delta < 0) {
    if (from < 1 || from > m_length) return;
    to = std::max(0, from + delta);
  } else {
    if (from >= m_length) return;
    to = std::min<int32_t>(m_length, from + delta);
  }
  if (extend) {
    if (m_selStart < 0 || m_selEnd < 0) {
      m_selStart = m_selEnd = static_cast<int16_t>(from);
    }
    // The end at the old cursor moves with it.
    if (m_selEnd == from) {
      m_selEnd = static_cast<int16_t>(to);
    } else {
      m_selStart = static_cast<int16_t>(to);
    }
    if (m_selStart > m_selEnd) std::swap(m_selStart, m_selEnd);
  }
  m_cursor = static_cast<int16_t>(to);
}

bool HEditTextField::SetCursor(int32_t position) {
  if (!m_selectable || position < 0 || position > GetCharCount(m_value.c_str())) return false;
  m_cursor = static_cast<int16_t>(position);
  return true;
}

bool HEditTextField::IsFull() const {
  if (!m_placeholder.empty()) return m_cursor == m_length;
  return m_cursor == static_cast<int32_t>(m_value.size());
}

bool HEditTextField::HasValidSelection() const {
  return m_selStart >= 0 && m_selStart < m_selEnd && m_selEnd <= m_length;
}

bool HEditTextField::ClearSelection() {
  const bool had = HasValidSelection();
  m_selStart = m_selEnd = -1;
  return had;
}

void HEditTextField::SetSelection(int32_t a, int32_t b) {
  if (!m_selectable) return;
  if (a == -1 || b == -1) {
    m_selStart = m_selEnd = -1;
    return;
  }
  m_selStart = static_cast<int16_t>(std::max(0, std::min(a, b)));
  int32_t end = std::max(a, b);
  if (end > m_length) end = GetCharCount(m_value.c_str());
  m_selEnd = static_cast<int16_t>(end);
  m_cursor = static_cast<int16_t>(end);
}

void HEditTextField::SelectAll(bool on) {
  if (on) {
    SetSelection(0, GetCharCount(m_value.c_str()));
  } else {
    SetSelection(-1, -1);
  }
}

bool HEditTextField::DeleteSelection() {
  if (m_literal || m_selStart < 0 || m_selEnd <= 0 || m_selEnd > GetCharCount(m_value.c_str()) ||
      m_selStart >= m_selEnd)
    return false;
  const int32_t n = m_selEnd - m_selStart;
  Blank(m_selStart, n);
  if (!m_placeholder.empty()) {
    if (m_cursor >= 0) m_cursor = m_selStart;
  } else if (m_cursor >= m_selEnd) {
    m_cursor = static_cast<int16_t>(m_cursor - n);
  } else if (m_cursor > m_selStart) {
    m_cursor = m_selStart;
  }
  m_selStart = m_selEnd = -1;
  return true;
}

std::string HEditTextField::GetSelectedText() const {
  if (m_selStart < 0 || m_selStart >= m_selEnd || m_selEnd > GetCharCount(m_value.c_str())) return "";
  const int32_t a = Offset(m_value, m_selStart), b = Offset(m_value, m_selEnd);
  return m_value.substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
}

int32_t HEditTextField::Validate() { return m_validator ? m_validator->Validate(m_value.c_str(), m_placeholder.c_str()) : 2; }

int32_t HEditTextField::CharIndexFromX(int32_t x) const {
  int32_t sum = 0, index = 0;
  for (const char* p = m_value.c_str(); *p; p += CharLength(p), ++index) {
    const int32_t w = m_font ? m_font->GetCharExtent(p).width : 0;
    if (x < sum + w / 2) return index;
    sum += w;
  }
  return static_cast<int32_t>(m_value.size());
}

int32_t HEditTextField::GetCursorX() const {
  if (m_cursor <= 0) return 0;
  const int32_t at = Offset(m_value, m_cursor);
  return HWidget::TextWidth(m_font, m_value.c_str(), at < 0 ? static_cast<int32_t>(m_value.size()) : at);
}

int32_t HEditTextField::Paint(HPainter& painter, int32_t x, int32_t y, uint32_t textColour, uint32_t selectionBack,
                              uint32_t selectionText) {
  if (m_value.empty()) return 0;
  auto draw = [&](const std::string& piece, uint32_t colour, bool selected) {
    const int32_t w = TextWidth(piece);
    if (selected) {
      painter.SetBackColor(selectionBack);
      painter.FillRect(x, y, x + w - 1, y + (m_font ? m_font->GetHeight() : 0) - 1);
    }
    painter.SetColor(colour);
    painter.DrawText(x, y, piece.c_str(), static_cast<int32_t>(piece.size()));
    x += w;
    return w;
  };
  if (HasValidSelection() && m_selEnd <= GetCharCount(m_value.c_str())) {
    const int32_t a = Offset(m_value, m_selStart), b = Offset(m_value, m_selEnd);
    int32_t drawn = draw(m_value.substr(0, static_cast<size_t>(a)), textColour, false);
    drawn += draw(m_value.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)), selectionText, true);
    drawn += draw(m_value.substr(static_cast<size_t>(b)), textColour, false);
    return drawn;
  }
  return draw(m_value, textColour, false);
}
