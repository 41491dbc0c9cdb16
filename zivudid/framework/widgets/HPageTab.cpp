/*
 * Makes page tabs in two ways, from an explicit size or from layout values, and adjusts their
 * width, corners, keys and selected state. Widths pass through the class's own SetWidth, which
 * applies the layout minimum and widens an active tab. A focused tab passes keys to its focused
 * child first and otherwise turns a plain Enter into a notice to the parent.
 */
#include "zivudid/framework/widgets/HPageTab.h"

#include <algorithm>

#include "src/kernel/HInputMails.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

// Read once: the narrowest tab a page control makes for a short text.
int32_t MinTabWidth() {
  static const int32_t width = Layout("MinTabWidth");
  return width;
}

}  // namespace

HPageTab::HPageTab(const char* text, int32_t id, int32_t width, int32_t height)
    : HWidget(nullptr, id, 0, 0, width, height),
      m_baseWidth(static_cast<int16_t>(width)),
      m_baseHeight(static_cast<int16_t>(height)) {
  // The widget may end up wider than m_baseWidth, which keeps the width as it was asked for,
  // because SetWidth raises small values to the layout minimum.
  SetWidth(width);
  SetText(text);
  SetFocusable();
  SetFocusIndex(0);
  SetCursorShape(4);
  SetCornerRadius(width / 4, height / 4);
}

HPageTab::HPageTab(const char* text, int32_t orientation)
    : HWidget(nullptr, -2, 0, 0, 0, 0), m_orientation(orientation) {
  if (orientation == PAGE_TABS_TOP) {
    // A null text is measured as empty. With a margin of 10 and a text 45 wide the sum is 65, so a
    // minimum of 80 wins.
    const int32_t width = std::max(2 * Layout("MUF_TabTextMargin") + TextWidth(GetFont(), text ? text : ""),
                                   MinTabWidth());
    m_baseWidth = static_cast<int16_t>(width);
    m_baseHeight = static_cast<int16_t>(Layout("MUF_HORIZONTAL_TAB_HEIGHT"));
  } else {
    m_baseWidth = static_cast<int16_t>(Layout("VERTICAL_TAB_WIDTH"));
    m_baseHeight = static_cast<int16_t>(Layout("MUF_VERTICAL_TAB_HEIGHT"));
  }
  SetWidth(m_baseWidth);
  SetHeight(m_baseHeight);
  SetText(text);
  SetFocusable();
  SetFocusIndex(0);
  SetCursorShape(4);
  // The radii are computed from the current size, so this has to follow SetWidth and SetHeight.
  SetRoundCorners();
}

void HPageTab::SetRoundCorners() {
  if (m_orientation != PAGE_TABS_TOP) return;
  SetCornerRadius(std::min(GetWidth() / 2, Layout("MUF_PAGETAB_CORNER_LONGRADIUS")),
                  std::min(GetHeight() - 2 * GetBorderWidth(), Layout("MUF_PAGETAB_CORNER_SHORTRADIUS")));
}

void HPageTab::SetParent(HObject* parent) {
  HWidget::SetParent(parent);
  SetFocusIndex(0);
}

void HPageTab::SetWidth(int32_t w) {
  w = std::max(w, Layout("MUF_MinHorizonalTabWidth"));
  // Callers pass the width without the widening. Passing the GetWidth() of an active tab back in
  // would widen it a second time.
  if (m_active) w += 2 * Layout("MUF_ActiveTabWiden");
  HWidget::SetWidth(w);
}

void HPageTab::Hide() { HGraphObject::Hide(); }

void HPageTab::OnKey(HMessage& key) {
  if (!m_focused) return;
  if (m_focusedChild) {
    m_focusedChild->OnKey(key);
    return;
  }
  // Enter with a modifier doesn't match and goes to the base class like other keys.
  if (key.mailId == INPUT_MAIL_KEY && KeyCodeOf(key) == KEY_ENTER && KeyModifiersOf(key) == 0) {
    NotifyParent(GN_FOCUS_NEXT, 0, reinterpret_cast<intptr_t>(this));
    return;
  }
  HWidget::OnKey(key);
}

void HPageTab::OnMouseEnter(HMessage& mail) {
  Invalidate();
  HWidget::OnMouseEnter(mail);
}

void HPageTab::OnMouseLeave() {
  Invalidate();
  HWidget::OnMouseLeave();
}

int32_t HPageTab::GetDrawState() { return m_active ? 4 : HWidget::GetDrawState(); }

void HPageTab::SetSelected(bool selected) {
  if (IsActive() == selected) return;
  SetActive(selected);
  RepaintWidget();
}
