/*
 * Turns mouse, touch and Enter into click notices for the parent and picks the bitmap, icon and
 * border for the state being drawn. Mouse and touch share one gate: Press must succeed before
 * Release can, and only a successful Release leads to OnClick. The derived classes build on this,
 * with a node that repeats its click while held, a header button that fits a sort mark beside its
 * text, and a button that carries a coloured pattern. In the base setters for icons and bitmap
 * names, index kStates stands for all states at once.
 */
#include "zivudid/framework/widgets/HButton.h"

#include <algorithm>

#include "src/kernel/HInputMails.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

constexpr uint16_t kLogButton = 15;
constexpr int32_t kCursorHand = 4;


}  // namespace

// The endings complete the bitmap names built from the button's height. State 0 and anything above
// 3 give "Normal".
const char* DrawStateSuffix(int32_t state) {
  switch (state) {
    case 1: return "Disable";
    case 2: return "Float";
    case 3: return "Sink";
    default: return "Normal";
  }
}

// ------------------------------------------------------------------ button

HButton::HButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HWidget(parent, id, x, y, width, height) {
  SetBorder(BorderFor(false), 1);
  SetFocusable();
  SetCursorShape(kCursorHand);
  SetCornerRadiusX(12);
  SetCornerRadiusY(12);
}

// Bit 1 of the flags gives style 1 at rest, bit 2 gives 3, and pressed with either gives 2. Flags
// of 3 yield 1 at rest because the first bit is tested first; with neither bit the style is 0.
int32_t HButton::BorderFor(bool pressed) const {
  if (!pressed) return (m_borderFlags & 1) ? 1 : (m_borderFlags & 2) ? 3 : 0;
  return (m_borderFlags & 3) ? 2 : 0;
}

void HButton::OnKey(HMessage& key) {
  // Answers Enter only when the button itself, not a child of it, has the focus. The notice goes
  // straight to the parent, so this click is not logged as OnClick would do.
  if (key.mailId == INPUT_MAIL_KEY && KeyCodeOf(key) == KEY_ENTER && m_focused && !m_focusedChild) {
    NotifyParentAsync(WN_CLICK, 0, 0);
    return;
  }
  HWidget::OnKey(key);
}

void HButton::OnMail(HMessage& record) {
  if (record.mailId == 0x403e) {
    OnTouchHold(record);
    return;
  }
  HWidget::OnMail(record);
}

void HButton::OnMouseEnter(HMessage& mail) {
  HWidget::OnMouseEnter(mail);
  if (IsDisabled()) return;
  if (m_hasBorder) SetBorder(m_borderStyle, 1);
  RepaintWidget();
}

void HButton::OnMouseLeave() {
  HWidget::OnMouseLeave();
  if (IsDisabled()) return;
  m_pressed = false;  // a press that leaves the button is cancelled
  if (m_hasBorder) SetBorder(BorderFor(false), 1);
  RepaintWidget();
}

// False means the press must be ignored: the button is disabled or already down. A second press by
// touch while the mouse holds it therefore changes nothing.
bool HButton::Press() {
  if (m_pressed || IsDisabled()) return false;
  m_pressed = true;
  if (m_hasBorder) SetBorder(BorderFor(true), 1);
  return true;
}

// Succeeds only after a Press that still stands. A release after the pointer left, or after a
// press made elsewhere, gives false and so no click.
bool HButton::Release() {
  if (!m_pressed || IsDisabled()) return false;
  m_pressed = false;
  if (m_hasBorder) SetBorder(BorderFor(false), 1);
  return true;
}

void HButton::OnLButtonDown(HMessage& mail) {
  if (!Press()) return;
  HWidget::OnLButtonDown(mail);
  RepaintWidget();
}

void HButton::OnLButtonUp(HMessage& mail) {
  if (!Release()) return;
  HWidget::OnLButtonUp(mail);
  RepaintWidget();
  // Sent last, when the pressed flag and the border are already back at rest.
  OnClick(mail);
}

void HButton::TouchEnterHook() {
  if (IsDisabled()) return;
  if (m_hasBorder) SetBorder(m_borderStyle, 1);
  RepaintWidget();
}

void HButton::TouchLeaveHook() {
  if (IsDisabled()) return;
  m_pressed = false;
  if (m_hasBorder) SetBorder(BorderFor(false), 1);
  RepaintWidget();
}

void HButton::OnTouchDown(HMessage& mail) {
  if (!Press()) return;
  HWidget::OnTouchDown(mail);
  RepaintWidget();
}

void HButton::OnPointerUp(HMessage& mail) {
  if (!Release()) return;
  HWidget::OnPointerUp(mail);
  RepaintWidget();
  OnClick(mail);
}

void HButton::OnTouchHold(HMessage&) { NotifyParentAsync(WN_TOUCH_HOLD, 0, reinterpret_cast<intptr_t>(this)); }

void HButton::OnClick(HMessage& mail) {
  // Only the low 16 bits of the param travel, as a signed value: 0x12345 arrives as 0x2345.
  NotifyParentAsync(WN_CLICK, 0, static_cast<int16_t>(mail.param));
  LogOperation(kLogButton, reinterpret_cast<intptr_t>(this));
}

int32_t HButton::GetIconX(int32_t index) {
  return index >= 0 && index < kStates ? m_icons[index].x : 0;
}

// A name set for the state wins, then the base class's name, taken without an ending. Failing
// both, the height decides: with limits of 40, 30 and 24, a hovered button 34 high gets
// "Button_Float", one 26 high a "MiddleButton_" name and one 20 high a "SmallButton_" name.
void HButton::GetSkinBitmapName(std::string& out) {
  const int32_t state = GetDrawState();
  if (state >= 0 && state < kStates && !m_bitmapNames[state].empty()) {
    out = m_bitmapNames[state];
    return;
  }
  HWidget::GetSkinBitmapName(out);
  if (!out.empty()) return;
  // Static locals are read once for the whole process, so later layout changes do not reach these
  // limits.
  static const int32_t big = Layout("BigButtonHeight");
  static const int32_t normal = Layout("NormalButtonHeight");
  static const int32_t middle = Layout("MiddleButtonHeight");
  const int32_t h = GetHeight();
  if (h >= big) {
    out = "BigButton_";
  } else if (h >= normal) {
    out = "Button_";
  } else if (h < middle) {
    out = "SmallButton_";
  } else {
    out = "MiddleButton_";
  }
  out += DrawStateSuffix(state);
}

void HButton::SetIcon(const char* bitmapName, int16_t x, uint32_t transparent, int32_t index) {
  // Must come before the names are stored, because SetIconImage clears them.
  SetIconImage(bitmapName && *bitmapName ? HIconLib::Instance().GetIcon(bitmapName, true) : nullptr, x,
               transparent, index);
  if (index < 0 || index > kStates) return;
  const int32_t first = index == kStates ? 0 : index, last = index == kStates ? kStates - 1 : index;
  for (int32_t i = first; i <= last; ++i) m_icons[i].name = bitmapName ? bitmapName : "";
}

// Tries the library again when an icon was named but had no image at that time, and keeps its own
// copy. The index is not checked: it must lie between 0 and kStates - 1.
const ButtonIconInfo& HButton::GetIcon(int32_t index) const {
  ButtonIconInfo& icon = m_icons[index];
  if (!icon.image && !icon.name.empty())
    if (const HImage* image = HIconLib::Instance().GetIcon(icon.name.c_str(), true)) icon.image.reset(new HImage(*image));
  return icon;
}

void HButton::SetIconImage(const HImage* image, int16_t x, uint32_t transparent, int32_t index) {
  if (index < 0 || index > kStates) return;
  const int32_t first = index == kStates ? 0 : index, last = index == kStates ? kStates - 1 : index;
  for (int32_t i = first; i <= last; ++i) {
    // Each state gets its own copy, so the caller's image is not held on to. A null image removes
    // the icon.
    m_icons[i].image.reset(image ? new HImage(*image) : nullptr);
    m_icons[i].x = x;
    m_icons[i].transparent = transparent;
    // Without this, GetIcon would bring back the earlier named icon after a null image had removed
    // it.
    m_icons[i].name.clear();
  }
  RepaintWidget();
}

void HButton::SetStateBitmapName(int32_t index, const char* name) {
  if (index < 0 || index > kStates) return;
  const int32_t first = index == kStates ? 0 : index, last = index == kStates ? kStates - 1 : index;
  // A null name clears the entry, which sends GetSkinBitmapName back to its later choices.
  for (int32_t i = first; i <= last; ++i) m_bitmapNames[i] = name ? name : "";
}

void HButton::SetHot(bool hot) {
  m_hot = hot;
  RepaintWidget();
}

void HButton::SetBorderFlags(int32_t flags) {
  m_borderFlags = flags;
  SetBorder(BorderFor(m_pressed), 1);
}

// -------------------------------------------------------------- click node

HClickNodeT::HClickNodeT(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HButton(parent, id, x, y, width, height) {
  // Undoes the focusable setting that the HButton constructor has just made.
  SetFocusableFlag(false);
  LoadColours(GetStyle());
  UpdateStateIcon();
}

void HClickNodeT::LoadColours(int32_t style) {
  const HColorRoleLib& lib = HColorRoleLib::Instance();
  for (int32_t i = 0; i < kStates; ++i) {
    // States not named below share role 309.
    int32_t role = 309;
    if (i == 1) role = 313;
    if (i == 2) role = 317;
    if (i == 3) role = 321;
    if (i == 7) role = 325;
    m_colours[i] = lib.GetColor(role, style);
  }
  m_extraColour = lib.GetColor(118, style);
}

void HClickNodeT::SetNodeStyle(int32_t style) {
  if (style == GetStyle()) return;
  SetStyle(style);
  LoadColours(style);
  UpdateStateIcon();
}

// Puts the current state's icon into every slot, so it must run again after each change of draw
// state. That is why the overrides below call it after the base class. A state with no name leaves
// the present icon.
void HClickNodeT::UpdateStateIcon() {
  const int32_t state = GetDrawState();
  if (state < 0 || state >= kStates || m_iconNames[state].empty()) return;
  HImage* image = HIconLib::Instance().GetIcon(m_iconNames[state].c_str(), true);
  SetIconImage(image, 0, 0, kStates);
}

void HClickNodeT::SetStateIconName(int32_t index, const char* name) {
  // Here kStates is refused: icon names are set one state at a time.
  if (index < 0 || index >= kStates) return;
  m_iconNames[index] = name ? name : "";
  HImage* image = name && *name ? HIconLib::Instance().GetIcon(name, true) : nullptr;
  SetIconImage(image, 0, 0x010101, index);
}

void HClickNodeT::GetSkinBitmapName(std::string& out) {
  const int32_t state = GetDrawState();
  out = state >= 0 && state < kStates ? m_iconNames[state] : std::string();
}

int32_t HClickNodeT::GetIconX(int32_t index) {
  if (index < 0 || index >= kStates) return 0;
  const ButtonIconInfo& icon = m_icons[index];
  // Centres the icon: a node 40 wide with an icon of 16 gives 12. Without an image the stored
  // offset is used.
  return icon.image ? (GetWidth() - icon.image->GetWidth()) / 2 : icon.x;
}

void HClickNodeT::SetRepeating(bool on) { SetTicking(m_repeating, on); }

void HClickNodeT::OnMail(HMessage& record) {
  if (record.mailId == LOOP_MAIL_IDLE_TICKS && m_repeating) {
    m_elapsed += static_cast<int32_t>(record.data);
    // Counting by ones from 0, the first repeat comes at 20. The count then returns to 15, so the
    // next ones follow every 5. With larger steps a repeat waits until the sum lands on a multiple
    // of 5.
    if (m_elapsed >= 16 && m_elapsed % 5 == 0) {
      HMessage click = record;
      // Calls the HButton versions, since this class's own OnLButtonUp would stop the repetition.
      // Up and then down makes one click and leaves the node pressed for the next.
      HButton::OnLButtonUp(click);
      HButton::OnLButtonDown(click);
      m_elapsed = 15;
    }
    return;
  }
  HButton::OnMail(record);
}

void HClickNodeT::OnMouseMove(HMessage& mail) {
  HButton::OnMouseMove(mail);
  NotifyParentAsync(WN_NODE_MOVE, mail.param, mail.data);
}

void HClickNodeT::OnMouseEnter(HMessage& mail) {
  HButton::OnMouseEnter(mail);
  UpdateStateIcon();
}

void HClickNodeT::OnMouseLeave() {
  // A press that leaves the node must stop repeating as well as being cancelled.
  SetRepeating(false);
  HButton::OnMouseLeave();
  UpdateStateIcon();
}

void HClickNodeT::OnLButtonDown(HMessage& mail) {
  if (!m_repeating && !IsDisabled()) SetRepeating(true);
  HButton::OnLButtonDown(mail);
}

void HClickNodeT::OnLButtonUp(HMessage& mail) {
  SetRepeating(false);
  HButton::OnLButtonUp(mail);
}

void HClickNodeT::OnTouchDown(HMessage& mail) {
  // A touch press does not repeat; it also ends a repetition the mouse had started.
  SetRepeating(false);
  HButton::OnTouchDown(mail);
}

void HClickNodeT::OnPointerUp(HMessage& mail) { HButton::OnPointerUp(mail); }

void HClickNodeT::SetEnabled(bool enabled) {
  HButton::SetEnabled(enabled);
  UpdateStateIcon();
}

void HClickNodeT::SetHighlight(bool on) {
  HButton::SetHighlight(on);
  UpdateStateIcon();
}

// ------------------------------------------------------------- header button

void HHeadButton::GetTextOrigin(int32_t& x, int32_t& y, const char* text) {
  HWidget::GetTextOrigin(x, y, text);
  const int32_t b = m_borderStyle != 0 ? 1 : 0;
  const int32_t tw = TextWidth(m_font, text);
  const int32_t left = LeftInset();
  if (m_hAlign == 2) {
    // Counts back from the right edge and keeps 15 for a sort mark. With right 200, border 1,
    // margin 4, text 50, no inset and a mark, the text starts at 130.
    x = m_rect.right - b - m_textMarginX - tw - RightInset() - (m_mark ? 15 : 0);
  } else {
    // A left inset replaces the text margin; the two are not added.
    x = m_rect.left + b + (left > 0 ? left : m_textMarginX);
  }
  // Text too wide for the button starts at its left edge, so its beginning stays visible.
  if (x < m_x) x = m_x;
  if (x >= GetWidth() + m_x - b) x = GetWidth() + m_x - b;
}

int32_t HHeadButton::GetTextAreaWidth() {
  int32_t x = 0, y = 0;
  GetTextOrigin(x, y, m_text);
  const int32_t end = m_mark ? m_mark->GetX() : m_rect.right;
  // Text that begins beyond the end gives 0 and not a negative width.
  return std::max(0, end - x);
}

void HHeadButton::SetWidth(int32_t w) {
  HButton::SetWidth(w);
  LayoutSortMark();
}

void HHeadButton::SetSortMark(HSinglePtn* mark) {
  m_mark = mark;
  LayoutSortMark();
}

void HHeadButton::LayoutSortMark() {
  if (!m_mark) return;
  const int32_t w = GetWidth(), mw = m_mark->GetWidth();
  // A button without room for the mark plus 4 hides it; widening the button lays it out again and
  // shows it.
  if (w < mw + 4) {
    m_mark->Hide();
    return;
  }
  int32_t x = 0, y = 0;
  GetTextOrigin(x, y, m_text);
  const int32_t tx = x - m_x, tw = m_textWidth;
  const int32_t state = std::clamp(GetDrawState(), 0, kStates - 1);
  const int32_t iw = m_icons[state].image ? m_icons[state].image->GetWidth() : 0;
  // The mark follows icon and text with a gap of 2, or is held 4 from the right edge if that does
  // not fit. At width 100, mark 9, text offset 5 and no icon, a text of 40 puts it at 47 and one
  // of 90 at 87.
  const int32_t mx = w < iw + mw + tw + tx + 4 ? w - mw - 4 : tw + iw + tx + 2;
  m_mark->SetPosition(mx, (GetHeight() - m_mark->GetHeight()) / 2);
  m_mark->Show();
}

// ------------------------------------------------------- button with pattern

HButtonWithPtn::HButtonWithPtn(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HButton(parent, id, x, y, width, height) {
  const HColorRoleLib& lib = HColorRoleLib::Instance();
  for (int32_t i = 0; i < kStates; ++i) m_colours[i] = lib.GetColor(i == 1 ? 12 : 4, GetStyle());
}

void HButtonWithPtn::GetSkinBitmapName(std::string& out) {
  const int32_t state = std::clamp(GetDrawState(), 0, kStates - 1);
  // An empty name is returned as it is; nothing is derived from the height here.
  out = m_names[state];
}

std::string HButtonWithPtn::GetSkinBitmapNameString() {
  std::string s;
  HWidget::GetSkinBitmapName(s);
  return s;
}

void HButtonWithPtn::SetEnabled(bool enabled) {
  HButton::SetEnabled(enabled);
  // Runs after the base call, which changes the draw state. State 1 is the one with a different
  // colour, so recolouring on this change is enough.
  if (m_pattern) m_pattern->ApplyColor(m_colours[std::clamp(GetDrawState(), 0, kStates - 1)]);
}

void HButtonWithPtn::CreatePattern(const uint8_t* record, size_t size, int32_t x, int32_t y, int32_t width,
                                   int32_t height) {
  // The first pattern stays; later calls are ignored, whatever their record or place.
  if (m_pattern) return;
  m_pattern = new HSinglePtn(this, 0, x, y, width, height);
  if (record) m_pattern->LoadRecord(record, size);
  m_pattern->ApplyColor(m_colours[std::clamp(GetDrawState(), 0, kStates - 1)]);
}

void HButtonWithPtn::SetStateBitmapName(int32_t index, const char* name) {
  // A null name is ignored here, while the HButton version takes it as a request to clear.
  if (!name || index < 0 || index > kStates) return;
  if (index == kStates) {
    for (auto& n : m_names) n = name;
  } else {
    m_names[index] = name;
  }
}
